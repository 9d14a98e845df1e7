// Route line conversion.
#include "config/routes.h"

#include "kit/strings.h"
#include "misc/address.h"
#include "misc/text.h"
#include "platform/console.h"

namespace {

// Turns the words of a ROUTE-FOR or EXCEPT line into rules of four numbers, and compares such
// rules with addresses and with each other. AddRouteLine passes each pattern word to
// ExpandPattern, splits the completed text into its parts and appends one rule. Partial words
// borrow their zone and net from the last stored rule, so the order in which lines are added
// affects the result. In a stored rule -1 stands for any value, and the comparisons rely on that.
bool Has(std::string_view t, char c) { return t.find(c) != std::string_view::npos; }

// True when the first "ALL" of t begins right after the first `sep`.
bool AllAfter(std::string_view t, char sep) {
  size_t s = t.find(sep);
  size_t a = t.find("ALL");
  return s != std::string_view::npos && a != std::string_view::npos && a == s + 1;
}

// One pattern part as a rule field: a number must lie in -1..32767; a text
// that is no number stores 0.
bool PatternPart(const std::string& text, int32_t& out) {
  int64_t v = 0;
  NumberText kind = ParseNumber(text, v);
  if (kind == NumberText::TooLarge) return false;
  if (kind == NumberText::None) {
    out = 0;
    return true;
  }
  if (v < -1 || v > 32767) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::optional<std::string> ExpandPattern(std::string_view word, uint16_t zone, uint16_t net,
                                         const RouteRec* previous) {
  // Each step may rewrite t for the next, so their order matters. After a rule for 2:250, the word
  // 10 becomes 2:250/10 and then 2:250/10.0, while 250/ALL becomes 2:250/ALL and then 2:250/-1.-1.
  std::string t = Upper(word);
  auto prevZone = [&]() { return Int_to_Str(previous->ForZone); };
  auto prevNet = [&]() { return Int_to_Str(previous->ForNet); };
  // These three words need no previous rule, so they can open a list.
  if (t == "ALL") t = "-1:-1/-1.-1";
  if (t == "MYZONE") t = Int_to_Str(zone) + ":-1/-1.-1";
  if (t == "MYNET") t = Int_to_Str(zone) + ":" + Int_to_Str(net) + "/-1.-1";
  if (!Has(t, ':') && !Has(t, '/') && !Has(t, '.')) {
    if (!previous) return std::nullopt;
    t = prevZone() + ":" + prevNet() + "/" + t;
  }
  if (Has(t, ':') && !Has(t, '/') && !Has(t, '.') && AllAfter(t, ':'))
    t = GetZone(t) + ":-1/-1.-1";
  if (!Has(t, ':') && Has(t, '/')) {
    if (!previous) return std::nullopt;
    t = prevZone() + ":" + t;
  }
  if (Has(t, ':') && Has(t, '/') && !Has(t, '.')) {
    if (AllAfter(t, '/'))
      t = GetZone(t) + ":" + GetNet(t) + "/-1.-1";
    else
      t = GetZone(t) + ":" + GetNet(t) + "/" + GetNode(t) + ".0";
  }
  if (Has(t, '.') && !Has(t, ':') && !Has(t, '/')) {
    if (!previous) return std::nullopt;
    t = prevZone() + ":" + prevNet() + "/" + t;
  }
  // A word such as 2:250 gets no node from the steps above and is refused here.
  if (!Has(t, ':') || !Has(t, '/') || !Has(t, '.')) return std::nullopt;
  return t;
}

std::vector<std::string> AddRouteLine(std::vector<RouteRec>& rules, std::string_view line,
                                      uint16_t zone, uint16_t net) {
  std::vector<std::string> dropped;
  const bool exceptLine = Upper(WordStr(line, 1)) == "EXCEPT";
  bool exception = exceptLine;
  const int words = WordCnt(line);
  for (int w = 2; w <= words; ++w) {
    std::string word = WordStr(line, w);
    std::string t = Upper(word);
    if (t == "EXCEPT") {
      // The separator: the patterns after it are except rules.
      exception = true;
      continue;
    }
    // Fetched anew for each word, since push_back may move the rules, and so that a word builds on
    // the one before it: 2:250/10 11 gives 2:250/10.0 and 2:250/11.0. A dropped word leaves this
    // base unchanged.
    const RouteRec* previous = rules.empty() ? nullptr : &rules.back();
    std::optional<std::string> full = ExpandPattern(t, zone, net, previous);
    RouteRec r{exception ? 'E' : 'I', 0, 0, 0, 0};
    if (!full || !PatternPart(GetZone(*full), r.ForZone) || !PatternPart(GetNet(*full), r.ForNet) ||
        !PatternPart(GetNode(*full), r.ForNode) || !PatternPart(GetPoint(*full), r.ForPoint)) {
      ConsoleLine("Warning: Route pattern \"" + word + "\" can't be completed! Ignored.");
      dropped.push_back(word);
      continue;
    }
    rules.push_back(r);
  }
  return dropped;
}


bool RuleMatches(const RouteRec& r, uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  auto field = [](int32_t pattern, uint16_t v) {
    // v is widened before the comparison, so 65535 stays 65535 and can't equal the -1 mark.
    return pattern == -1 || pattern == static_cast<int32_t>(v);
  };
  return field(r.ForZone, zone) && field(r.ForNet, net) && field(r.ForNode, node) &&
         field(r.ForPoint, point);
}

std::string RuleText(const RouteRec& r) {
  auto field = [](int32_t v) { return v == -1 ? std::string("*") : Int_to_Str(v); };
  return std::string(r.Action == 'E' ? "EXCEPT " : "ROUTE-FOR ") + field(r.ForZone) + ":" +
         field(r.ForNet) + "/" + field(r.ForNode) + "." + field(r.ForPoint);
}

bool RuleCovers(const RouteRec& a, const RouteRec& b) {
  auto field = [](int32_t x, int32_t y) { return x == -1 || x == y; };
  return field(a.ForZone, b.ForZone) && field(a.ForNet, b.ForNet) &&
         field(a.ForNode, b.ForNode) && field(a.ForPoint, b.ForPoint);
}

bool RulesOverlap(const RouteRec& a, const RouteRec& b) {
  auto field = [](int32_t x, int32_t y) { return x == -1 || y == -1 || x == y; };
  return field(a.ForZone, b.ForZone) && field(a.ForNet, b.ForNet) &&
         field(a.ForNode, b.ForNode) && field(a.ForPoint, b.ForPoint);
}
