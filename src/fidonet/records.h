// The FidoNet records: the stored message header (*.MSG), the type 2 packet
// header and the source of a packed message header, with the attribute
// bits.  Encoding is explicit, byte by byte at the offsets of the formats.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Attribute masks of the attribute word.
constexpr uint16_t _Private = 0x0001;
constexpr uint16_t _Crash = 0x0002;
constexpr uint16_t _Recvd = 0x0004;
constexpr uint16_t _Sent = 0x0008;
constexpr uint16_t _File = 0x0010;
constexpr uint16_t _Forward = 0x0020;
constexpr uint16_t _Orphan = 0x0040;
constexpr uint16_t _KillSent = 0x0080;
constexpr uint16_t _Local = 0x0100;
constexpr uint16_t _Hold = 0x0200;
constexpr uint16_t _Freq = 0x0800;

// Members of the attribute set: member n is bit n of the word.
enum class NetOpt : uint8_t {
  PRIVATE = 0, CRASH, READ, SENT, F_ATTACH, FORWARDED, ORPHAN, KILL,
  LOCAL, HOLD, UNKNOWN, FILE_REQ, RETURN_REQ, RETURN_REC, AUDIT, UPDATE_REQ
};

// True when the attribute word holds the member.
constexpr bool HasOpt(uint16_t attrib, NetOpt opt) {
  return (attrib >> static_cast<unsigned>(opt)) & 1u;
}

// Stored message header, 190 bytes at the start of every *.MSG file.
struct NetMsg {
  static constexpr size_t Size = 190;
  char WhoFrom[36];   // 0
  char WhoTo[36];     // 36
  char Subj[72];      // 72
  char Date[20];      // 144
  uint16_t TimesRead; // 164
  uint16_t Dest_Node; // 166
  uint16_t Orig_Node; // 168
  uint16_t Cost;      // 170
  uint16_t Orig_Net;  // 172
  uint16_t Dest_Net;  // 174
  uint16_t Dest_Zone; // 176
  uint16_t Orig_Zone; // 178
  uint16_t Dest_Point;// 180
  uint16_t Orig_Point;// 182
  uint16_t ReplyTo;   // 184
  uint16_t Attrib;    // 186
  uint16_t NextReply; // 188
};

// Reads a stored message header from 190 bytes.
NetMsg DecodeNetMsg(const unsigned char* bytes);
// The 190 bytes of a stored message header.
std::string EncodeNetMsg(const NetMsg& m);

// Packet header, 58 bytes.
struct PktHeader {
  static constexpr size_t Size = 58;
  uint16_t OrigNode;   // 0
  uint16_t DestNode;   // 2
  uint16_t Year;       // 4
  uint16_t Month;      // 6, 0 = January
  uint16_t Day;        // 8
  uint16_t Hour;       // 10
  uint16_t Minute;     // 12
  uint16_t Second;     // 14
  uint16_t Baud;       // 16
  uint16_t Version;    // 18
  uint16_t OrigNet;    // 20
  uint16_t DestNet;    // 22
  uint8_t PCodeLo;     // 24
  uint8_t PRevMajor;   // 25
  char Password[8];    // 26
  uint16_t QMOrigZone; // 34
  uint16_t QMDestZone; // 36
  uint16_t AuxNet;     // 38
  uint16_t CWValidate; // 40
  uint8_t PCodeHi;     // 42
  uint8_t PRevMinor;   // 43
  uint16_t CWCapWord;  // 44
  uint16_t OrigZone;   // 46
  uint16_t DestZone;   // 48
  uint16_t OrigPoint;  // 50
  uint16_t DestPoint;  // 52
  uint32_t LongData;   // 54
};

// Reads a packet header from 58 bytes, every field as stored.
PktHeader DecodePktHeader(const unsigned char* bytes);

// The in-memory source of a packed message header.
struct PktMessage {
  uint16_t Version;
  uint16_t OrigNode, DestNode, OrigNet, DestNet;
  uint16_t Attr;
  uint16_t Cost;
  char Date[20];
  char Too[36];
  char From[36];
  char Subject[72];
  std::string AreaName;
};

