// A disk for tests that passes every call on to another disk (the real one
// unless given): a test disk derives from it and replaces only the calls
// whose failure or shape it shows.
#pragma once
#include <string>
#include <vector>

#include "platform/disk.h"

// Forwards each call it overrides to real_ with the same arguments and hands back the result
// unchanged, so a derived disk behaves like the one behind it except where it overrides again.
// Calls do not go through one another here: replacing Read leaves PRead as it was, and replacing
// List leaves Walk. A test disk must therefore override each call its case depends on.
class PassDisk : public Disk {
 public:
  // The disk is held by reference and not owned, so it must outlive this object. TheDisk() is
  // evaluated once, when the object is built; a later SetDisk does not change where the calls go.
  explicit PassDisk(Disk& real = TheDisk()) : real_(real) {}
  int Open(const std::string& p, int f, mode_t m) override { return real_.Open(p, f, m); }
  ssize_t Read(int fd, void* b, size_t n) override { return real_.Read(fd, b, n); }
  ssize_t Write(int fd, const void* b, size_t n) override { return real_.Write(fd, b, n); }
  ssize_t PWrite(int fd, const void* b, size_t n, off_t at) override {
    return real_.PWrite(fd, b, n, at);
  }
  ssize_t PRead(int fd, void* b, size_t n, off_t at) override {
    return real_.PRead(fd, b, n, at);
  }
  int Close(int fd) override { return real_.Close(fd); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Truncate(int fd, off_t n) override { return real_.Truncate(fd, n); }
  int Info(int fd, FileInfo& out) override { return real_.Info(fd, out); }
  int PathInfo(const std::string& p, bool follow, FileInfo& out) override {
    return real_.PathInfo(p, follow, out);
  }
  bool RealPath(const std::string& p, std::string& out) override { return real_.RealPath(p, out); }
  int Unlink(const std::string& p) override { return real_.Unlink(p); }
  int Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
  int RenameNoReplace(const std::string& a, const std::string& b) override {
    return real_.RenameNoReplace(a, b);
  }
  int Link(const std::string& a, const std::string& b) override { return real_.Link(a, b); }
  bool Exists(const std::string& p) override { return real_.Exists(p); }
  bool List(const std::string& d, std::vector<DirItem>& out) override {
    return real_.List(d, out);
  }
  bool Walk(const std::string& d, const std::function<void(const DirItem&)>& visit) override {
    return real_.Walk(d, visit);
  }
  int SyncDir(const std::string& d) override { return real_.SyncDir(d); }
  int Access(const std::string& p, int mode) override { return real_.Access(p, mode); }

 protected:
  // Derived disks call it to do the real work after changing an argument or picking out a path.
  Disk& real_;
};
