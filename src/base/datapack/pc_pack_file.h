// The PC data pack ("JIXData.BF"): the PC version's own files (menu
// packages, fonts, local settings, gamepad descriptions) in one pack beside
// the executable, read whole by name.
//
// Single-file form (name + ".BF"): u32 table size T, T bytes of table, then
// the data area, whose offsets count from file offset T + 4. Pair form: the
// table alone in name + ".FAT", the data in name + ".BIG".
// A table entry: u32 (unused), u32 offset, u32 size, u32 0, u32 name length
// N (below 256), N name bytes.
#pragma once
#include <map>
#include <string>

#include "platform/crt.h"
#include "platform/types.h"

// One file of the pack, read whole into memory.
class PCPackFileData {
 public:
  // Copies length bytes at the read position and advances; false (nothing
  // copied) when fewer remain.
  bool Read(u32 length, void* destination);
  // Frees the data and the object.
  void Release();

  u8* data = nullptr;
  u32 size = 0;
  u32 position = 0;
};

class PCPackFile {
 public:
  // Reads the table and opens the data file; failures set exit code 300
  // (a file cannot be opened) or 301 (a malformed table).
  PCPackFile(const char* name, u8 singleFile);
  virtual ~PCPackFile();
  PCPackFile(const PCPackFile&) = delete;
  PCPackFile& operator=(const PCPackFile&) = delete;

  // The named file (any letter case) read whole, or null when the pack does
  // not hold it. A read that comes short sets exit code 301 and gives an
  // object of size 0.
  PCPackFileData* ReadFile(const char* name);

  u32 EntryCount() const { return static_cast<u32>(table_.size()); }

 private:
  struct Entry {
    u32 unused;
    u32 offset;
    u32 size;
    u32 zero;
  };
  struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const {
      return plat::StrICmp(a.c_str(), b.c_str()) < 0;
    }
  };

  void ReadTable(int fd);

  std::string name_;
  u8 singleFile_;
  std::map<std::string, Entry, NameLess> table_;
  int dataFile_ = -1;
  u64 dataBase_ = 0;
};
