// The fixed buffers of the scan: one message at a time goes through them.
#pragma once
#include <cstddef>
#include <string>

#include "fidonet/records.h"

// Size of a text chunk.
constexpr size_t TextBufSize = 16000;

// The stored message header followed by the first chunk of its text.
extern unsigned char MsgBuf[NetMsg::Size + TextBufSize];

// A message number for the lines that right-align it in four columns; a
// longer number is written whole.
std::string MsgNumField(const std::string& num);
