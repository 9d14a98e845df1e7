// Catches the bytes that the program writes to standard output while a
// capture lives, by pointing the descriptor at a scratch file.
#pragma once
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/console.h"

class ConsoleCapture {
 public:
  ConsoleCapture() {
    ConsoleFlush();
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = ::dup(STDOUT_FILENO);
    if (file_ && saved_ >= 0) ::dup2(::fileno(file_), STDOUT_FILENO);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  ~ConsoleCapture() { Take(); }

  // A console that is a terminal may convert bytes, so byte checks only
  // hold when standard output is a file or a pipe.
  static bool Plain() { return ::isatty(STDOUT_FILENO) == 0; }

  // Everything written since the capture began; ends the capture.
  std::string Take() {
    if (saved_ < 0) return text_;
    ConsoleFlush();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
    if (file_) {
      std::rewind(file_);
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text_.append(buf, n);
      std::fclose(file_);
      file_ = nullptr;
    }
    return text_;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  std::string text_;
};
