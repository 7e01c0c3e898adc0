// Package files: a data file ("/disks/NAME.big") and its table
// ("/disks/NAME.fat"), the sound engine's banks, maps and streamed music.
// Packed files are views of one file of a package, read in order through
// a read-ahead stream, blocking or as asynchronous chunks.
//
// Table records, back to back to the end of the table file: u32 (unused),
// u32 offset of the data, u32 size, u32 (unused), u32 name length N, N name
// bytes (lower-case paths with '/' separators).
#pragma once
#include <map>
#include <string>

#include "base/file/async_read_manager.h"
#include "base/file/file_device.h"
#include "platform/crt.h"
#include "platform/types.h"

namespace zor {
class FileManager;
class TypedInputStream;
}  // namespace zor

// Answers of PackedFile::Poll.
constexpr i32 kPollMore = 0;       // all asked bytes came; more remain
constexpr i32 kPollDone = 1;       // all asked bytes came; the read is complete
constexpr i32 kPollLast = 2;       // the read is complete with fewer bytes
constexpr i32 kPollNotReady = 3;   // non-blocking: the bytes are not there yet
constexpr i32 kPollShort = 4;      // fewer bytes than asked, more remain (or
                                   // the data could not be read)

// The mode packages open their files with (read an existing file).
constexpr u32 kPackOpenMode = 65;

class PackedFile {
 public:
  PackedFile(zor::File* data, u32 bufferSize, u32 start, u32 size);
  PackedFile(const PackedFile&) = delete;
  PackedFile& operator=(const PackedFile&) = delete;

  // Starts reading length bytes from offset of the packed file (both kept
  // inside the packed file).
  void StartRead(u32 offset, u32 length);
  // Waits until length bytes (at most what the read has left) came; fewer
  // only when the data cannot be read. Returns the bytes copied.
  u32 Read(void* buffer, u32 length);
  i32 Poll(u32 length, void* buffer, u32* outRead, u8 nonBlocking);
  bool IsDone();
  void Abort();
  // origin 0 from the start, 2 back from the end; 1 stops the process.
  u32 Seek(i32 offset, i32 origin);
  // Stops the stream and frees the packed file.
  void Close();

  u32 Start() const { return start_; }
  u32 Size() const { return size_; }
  u32 Pending() const { return pending_; }
  u32 Position() const { return position_; }
  zor::AsyncReadStream* Stream() const { return stream_; }

 private:
  ~PackedFile();
  zor::AsyncReadManager* Manager();

  zor::File* data_;
  zor::AsyncReadStream* stream_;
  u32 start_;
  u32 size_;
  u32 pending_ = 0;
  u32 position_ = 0;
};

class PackFile {
 public:
  // Opens "/disks/NAME.big" and reads "/disks/NAME.fat" through the file
  // manager (the process's when none is given). A file that cannot be
  // opened throws zor::FileException.
  explicit PackFile(const char* name, zor::FileManager* files = nullptr);
  ~PackFile();
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  bool Exists(const char* name) const;
  // The named file as a packed file with a read-ahead budget of bufferSize,
  // or null when the package does not hold it.
  PackedFile* OpenFile(const char* name, u32 bufferSize);

  u32 Count() const { return static_cast<u32>(map_.size()); }
  bool TableComplete() const { return tableComplete_; }

  struct Record {
    u32 unused0;
    u32 offset;
    u32 size;
    u32 unused1;
    const char* name;  // the stored name, owned by the record
  };

 private:
  struct NameLess {
    bool operator()(const char* a, const char* b) const { return plat::StrICmp(a, b) < 0; }
  };

  // Reads the records; with singleFile the table starts with its own u32
  // size and the data base is that size + 4.
  void ReadTable(zor::TypedInputStream& in, u32 tableSize, bool singleFile);

  std::string name_;
  std::map<const char*, Record*, NameLess> map_;
  zor::File* data_ = nullptr;
  u32 dataBase_ = 0;
  bool tableComplete_ = true;
};
