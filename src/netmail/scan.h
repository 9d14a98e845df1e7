// The netmail scan: each stored message in number order goes down one
// road: read (message), routed (routing), packed into its feed's temporary
// packet (pack, feedpackets), its files copied (attach), and marked sent
// or killed (disposition).
#pragma once

#include "config/settings.h"
#include "misc/options.h"
#include "netmail/attachsource.h"
#include "netmail/feedpackets.h"
#include "netmail/folder.h"

// What a scan did.
struct ScanResult {
  bool DidSomething = false;  // a message was marked sent or killed
  int Exported = 0;           // messages marked sent or killed
  int HeldBack = 0;           // exported messages held back by their files
  int ReadOnly = 0;           // messages for a feed that cannot be marked sent
};

// Walks the listed messages; the feeds' packets are made in packets.  The
// guard says which files the messages may have copied.
ScanResult ScanNetMail(const Config& cfg, const RunOptions& opts, const FolderListing& folder,
                       PacketTable& packets, const AttachGuard& guard,
                       const PlainRenameCheck& plainRenameOk = {});
