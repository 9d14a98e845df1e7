// Kludge lines of the first 255 bytes of a message text, and the header
// addresses completed from them.
#include "netmail/kludges.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The window as the scan takes it: the first 255 bytes of the text, NUL
// bytes after a shorter text.
std::string Window(const std::string& text) {
  // Cutting and padding give exactly 255 characters for a text of any length, the empty one
  // included.
  std::string w = text.substr(0, 255);
  w.resize(255, '\0');
  return w;
}

// The order is fixed here and not taken from the text, so "FLAGS LOK TFS" gives "TFS LOK ". Each
// name brings a trailing blank, which the expected strings must have too.
std::string FlagNames(const Kludges& k) {
  std::string s;
  if (k.Immediate) s += "IMM ";
  if (k.TruncFileSent) s += "TFS ";
  if (k.DelFileSent) s += "KFS ";
  if (k.Direct) s += "DIR ";
  if (k.Locked) s += "LOK ";
  return s;
}

// Destination comes before origin in both pairs; the braced values in the table depend on this
// order.
struct Header {
  uint16_t DestZone, OrigZone, DestPoint, OrigPoint;
};

TEST(KludgesTest, CompletesZonesAndPointsAndReadsFlags) {
  const struct {
    const char* What;
    // A literal is split after \x01 when an F follows, since F is a hex digit and \x01F would be
    // read as one character. INTL and TOPT count at the start of the text or after a CR, with or
    // without ^A, and an LF may follow the CR. At the window's end, 247 + 1 + 7 = 255 characters
    // just hold "^ATOPT 6", while after 250 + 1 only "^ATOP" fits and the point stays 0.
    std::string Text;
    // Replaces a header zone of 0 or above 1000 when the text has no INTL line: with 3, zones 0
    // and 1001 both become 3. An INTL line whose zones are not numbers gives 0 and not this zone.
    uint16_t MainZone;
    // Zones from 1 to 1000 are kept even against an INTL line. Stored points are not kept: 5 and 6
    // become 0 without TOPT and FMPT.
    Header Stored;
    // INTL names the destination first, so "INTL 2:250/10 1:100/5" gives DestZone 2 and OrigZone
    // 1. TOPT sets the destination's point, FMPT the origin's.
    Header Completed;
    // A flag needs a blank before it, so "DIR,KFS" gives DIR alone. It must also end within the
    // first 40 characters of the FLAGS line, counting ^A: 6 + 30 + 4 = 40 is still read, 41 is
    // not. Unlike INTL, FLAGS needs its ^A but may stand inside a line.
    const char* Flags;
  } cases[] = {
      {"INTL fills zones of 0", "\x01INTL 2:250/10 1:100/5\rHello\r", 3, {0, 0, 0, 0},
       {2, 1, 0, 0}, ""},
      {"a header zone from 1 to 1000 stays", "\x01INTL 3:250/10 4:100/5\r", 2, {1, 1000, 0, 0},
       {1, 1000, 0, 0}, ""},
      {"zones above 1000 from INTL", "\x01INTL 3:250/10 4:100/5\r", 2, {1001, 65535, 0, 0},
       {3, 4, 0, 0}, ""},
      {"zones 0 and 1001 without INTL", "Hello\r", 3, {0, 1001, 0, 0}, {3, 3, 0, 0}, ""},
      {"INTL without ^A", "INTL 5:1/1 6:1/1\r", 2, {0, 0, 0, 0}, {5, 6, 0, 0}, ""},
      {"INTL at the end of the text", "Hello\r\x01INTL 7:1/1 8:1/1", 2, {0, 0, 0, 0},
       {7, 8, 0, 0}, ""},
      {"INTL zones that are no numbers", "\x01INTL x:1/1 y:1/1\r", 2, {0, 0, 0, 0},
       {0, 0, 0, 0}, ""},
      {"INTL zone 0", "\x01INTL 0:1/1 0:1/1\r", 2, {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {"points without TOPT and FMPT", "Hello\r", 2, {1, 1, 5, 6}, {1, 1, 0, 0}, ""},
      {"TOPT and FMPT", "\x01INTL 2:1/1 2:1/2\r\x01TOPT 3\r\x01" "FMPT 4\r", 2, {0, 0, 9, 9},
       {2, 2, 3, 4}, ""},
      {"TOPT that is no number", "\x01TOPT x\r", 2, {0, 0, 5, 0}, {2, 2, 0, 0}, ""},
      {"empty text", "", 4, {0, 0, 1, 1}, {4, 4, 0, 0}, ""},
      {"FLAGS as the first line", "\x01" "FLAGS KFS\rHello\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0},
       "KFS "},
      {"every flag", "\x01" "FLAGS IMM TFS KFS DIR LOK\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0},
       "IMM TFS KFS DIR LOK "},
      {"a flag right after FLAGS", "\x01" "FLAGSKFS\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"a flag after a comma", "\x01" "FLAGS DIR,KFS\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, "DIR "},
      {"FLAGS without ^A", "FLAGS KFS\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"only the first FLAGS", "\x01" "FLAGS DIR\r\x01" "FLAGS KFS\r", 2, {0, 0, 0, 0},
       {2, 2, 0, 0}, "DIR "},
      {"FLAGS ends at its CR", "\x01" "FLAGS DIR\r KFS\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, "DIR "},
      {"a flag ending at character 40", "\x01" "FLAGS" + std::string(30, 'X') + " KFS\r", 2,
       {0, 0, 0, 0}, {2, 2, 0, 0}, "KFS "},
      {"a flag ending after character 40", "\x01" "FLAGS" + std::string(31, 'X') + " KFS\r", 2,
       {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"a flag at character 45 of a 50-character line",
       "\x01" "FLAGS DIR" + std::string(35, 'X') + " IMM\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0},
       "DIR "},
      {"FLAGS after other kludges", "\x01INTL 2:1/1 2:1/1\r\x01" "FLAGS LOK TFS\r", 2,
       {0, 0, 0, 0}, {2, 2, 0, 0}, "TFS LOK "},
      {"INTL inside a line of prose", "Fly to the INTL airport.\r", 2, {0, 0, 0, 0},
       {2, 2, 0, 0}, ""},
      {"STOPTIME inside a line", "CHECK STOPTIME 5 TODAY\r", 2, {0, 0, 7, 7}, {2, 2, 0, 0}, ""},
      {"FMPT inside a line", "Hello\rSee FMPT 9 below\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"^A INTL inside a line", "Hello \x01INTL 5:1/1 6:1/1\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0},
       ""},
      {"INTL without ^A after a CR", "Hello\rINTL 5:1/1 6:1/1\r", 2, {0, 0, 0, 0},
       {5, 6, 0, 0}, ""},
      {"TOPT without ^A after a CR", "Hello\rTOPT 4\r", 2, {0, 0, 0, 0}, {2, 2, 4, 0}, ""},
      {"a kludge after CR LF", "Hello\r\n\x01TOPT 4\r", 2, {0, 0, 0, 0}, {2, 2, 4, 0}, ""},
      {"a kludge after a lone LF", "Hello\n\x01TOPT 4\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"INTL not followed by a blank", "\x01INTL\r\x01INTLX 5:1/1 6:1/1\r", 2, {0, 0, 0, 0},
       {2, 2, 0, 0}, ""},
      {"INTL followed by a tab", "\x01INTL\t5:1/1 6:1/1\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"lower-case intl", "\x01intl 5:1/1 6:1/1\r", 2, {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"the first INTL line counts", "\x01INTL 5:1/1 6:1/1\r\x01INTL 7:1/1 8:1/1\r", 2,
       {0, 0, 0, 0}, {5, 6, 0, 0}, ""},
      {"prose before the real line", "The INTL 9:1/1 9:1/1 word\r\x01INTL 5:1/1 6:1/1\r", 2,
       {0, 0, 0, 0}, {5, 6, 0, 0}, ""},
      {"the first TOPT line counts", "\x01TOPT 3\rTOPT 4\r", 2, {0, 0, 0, 0}, {2, 2, 3, 0}, ""},
      {"a kludge line ending at the window's last byte", std::string(247, 'x') + "\r\x01TOPT 6", 2,
       {0, 0, 0, 0}, {2, 2, 6, 0}, ""},
      {"a kludge name cut by the window's end", std::string(250, 'x') + "\r\x01TOPT 6\r", 2,
       {0, 0, 0, 0}, {2, 2, 0, 0}, ""},
      {"FLAGS inside a line as before", "Hello \x01" "FLAGS KFS\r", 2, {0, 0, 0, 0},
       {2, 2, 0, 0}, "KFS "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string w = Window(c.Text);
    const Kludges k = ParseKludges(w, c.MainZone);
    EXPECT_EQ(FlagNames(k), c.Flags);
    NetMsg m{};
    m.Dest_Zone = c.Stored.DestZone;
    m.Orig_Zone = c.Stored.OrigZone;
    m.Dest_Point = c.Stored.DestPoint;
    m.Orig_Point = c.Stored.OrigPoint;
    // These differ from the nets and nodes in the INTL lines, such as 2:250/10 1:100/5, so copying
    // more than the zones from there would show.
    m.Dest_Net = 250;
    m.Dest_Node = 99;
    m.Orig_Net = 251;
    m.Orig_Node = 123;
    CompleteAddresses(m, k);
    EXPECT_EQ(m.Dest_Zone, c.Completed.DestZone);
    EXPECT_EQ(m.Orig_Zone, c.Completed.OrigZone);
    EXPECT_EQ(m.Dest_Point, c.Completed.DestPoint);
    EXPECT_EQ(m.Orig_Point, c.Completed.OrigPoint);
    // Nets and nodes are never changed.
    EXPECT_EQ(m.Dest_Net, 250);
    EXPECT_EQ(m.Dest_Node, 99);
    EXPECT_EQ(m.Orig_Net, 251);
    EXPECT_EQ(m.Orig_Node, 123);
  }
}

}  // namespace
