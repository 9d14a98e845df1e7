// Explicit encoding of the stored message and packet header records.
#include "fidonet/records.h"

#include <cstring>

#include "fidonet/bytes.h"


// Converts between flat record bytes and structs field by field at fixed offsets, so compiler
// padding never reaches the stored layout. DecodeNetMsg and EncodeNetMsg mirror each other: an
// offset or width changed in one must change in the other. The decoders take a bare pointer and
// check no length, so the caller must supply the full 190 or 58 bytes.
NetMsg DecodeNetMsg(const unsigned char* b) {
  NetMsg m{};
  std::memcpy(m.WhoFrom, b + 0, 36);
  std::memcpy(m.WhoTo, b + 36, 36);
  std::memcpy(m.Subj, b + 72, 72);
  std::memcpy(m.Date, b + 144, 20);
  m.TimesRead = GetWord(b + 164);
  m.Dest_Node = GetWord(b + 166);
  m.Orig_Node = GetWord(b + 168);
  m.Cost = GetWord(b + 170);
  // Origin comes before destination here, the reverse of the node, zone and point pairs.
  m.Orig_Net = GetWord(b + 172);
  m.Dest_Net = GetWord(b + 174);
  m.Dest_Zone = GetWord(b + 176);
  m.Orig_Zone = GetWord(b + 178);
  m.Dest_Point = GetWord(b + 180);
  m.Orig_Point = GetWord(b + 182);
  m.ReplyTo = GetWord(b + 184);
  m.Attrib = GetWord(b + 186);
  m.NextReply = GetWord(b + 188);
  return m;
}

std::string EncodeNetMsg(const NetMsg& m) {
  // Left uninitialised because the fields cover every byte: the last word starts at 188 and ends
  // at 190.
  unsigned char b[NetMsg::Size];
  std::memcpy(b + 0, m.WhoFrom, 36);
  std::memcpy(b + 36, m.WhoTo, 36);
  std::memcpy(b + 72, m.Subj, 72);
  std::memcpy(b + 144, m.Date, 20);
  PutWord(b + 164, m.TimesRead);
  PutWord(b + 166, m.Dest_Node);
  PutWord(b + 168, m.Orig_Node);
  PutWord(b + 170, m.Cost);
  PutWord(b + 172, m.Orig_Net);
  PutWord(b + 174, m.Dest_Net);
  PutWord(b + 176, m.Dest_Zone);
  PutWord(b + 178, m.Orig_Zone);
  PutWord(b + 180, m.Dest_Point);
  PutWord(b + 182, m.Orig_Point);
  PutWord(b + 184, m.ReplyTo);
  PutWord(b + 186, m.Attrib);
  PutWord(b + 188, m.NextReply);
  // The explicit length keeps zero bytes inside the record.
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

PktHeader DecodePktHeader(const unsigned char* b) {
  PktHeader h{};
  h.OrigNode = GetWord(b + 0);
  h.DestNode = GetWord(b + 2);
  h.Year = GetWord(b + 4);
  h.Month = GetWord(b + 6);
  h.Day = GetWord(b + 8);
  h.Hour = GetWord(b + 10);
  h.Minute = GetWord(b + 12);
  h.Second = GetWord(b + 14);
  h.Baud = GetWord(b + 16);
  h.Version = GetWord(b + 18);
  h.OrigNet = GetWord(b + 20);
  h.DestNet = GetWord(b + 22);
  h.PCodeLo = b[24];
  h.PRevMajor = b[25];
  // Eight password bytes leave no room for a terminator, so read this field with a bound.
  std::memcpy(h.Password, b + 26, 8);
  h.QMOrigZone = GetWord(b + 34);
  h.QMDestZone = GetWord(b + 36);
  h.AuxNet = GetWord(b + 38);
  h.CWValidate = GetWord(b + 40);
  h.PCodeHi = b[42];
  h.PRevMinor = b[43];
  h.CWCapWord = GetWord(b + 44);
  h.OrigZone = GetWord(b + 46);
  h.DestZone = GetWord(b + 48);
  h.OrigPoint = GetWord(b + 50);
  h.DestPoint = GetWord(b + 52);
  // Low word first: 0x5678 at 54 and 0x1234 at 56 give 0x12345678.
  h.LongData = static_cast<uint32_t>(GetWord(b + 54)) | (static_cast<uint32_t>(GetWord(b + 56)) << 16);
  return h;
}
