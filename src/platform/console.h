// Console output.  The program's texts are code page 437 bytes; they pass
// unchanged unless standard output is a terminal with a UTF-8 locale, where
// they are converted to UTF-8 so the box and arrow characters show.
#pragma once
#include <string_view>

// Writes bytes to the console without a line end.
void ConsoleWrite(std::string_view bytes);

// Writes bytes and a line end to the console.
void ConsoleLine(std::string_view bytes = {});

// Hands everything written so far to the operating system.
void ConsoleFlush();

// A short two-tone alarm: the BEL byte on standard error when it is a
// terminal, nothing otherwise.
void Beep();

// Waits the given number of milliseconds.
void Delay(int ms);
