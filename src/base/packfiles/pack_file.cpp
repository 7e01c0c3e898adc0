/*
 * Loads a package's table into a name map and gives out views of single files inside its one data
 * file. The PackFile constructor opens both files and parses the table through a stream source, a
 * reader and a typed reader; OpenFile then turns a record into a range of the data file. A
 * PackedFile feeds that range to its own async stream: StartRead or Seek sets pending_, and Read
 * and Poll move position_ towards it. Packed files borrow the PackFile's data handle, so the
 * PackFile must outlive them.
 */
#include "base/packfiles/pack_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/file/file_manager.h"
#include "base/file/file_memory.h"
#include "base/log/log.h"
#include "base/packfiles/file_stream_source.h"
#include "base/packfiles/typed_stream.h"
#include "base/stream/stream.h"
#include "platform/clock.h"

// ---------------------------------------------------------------- PackFile

PackFile::PackFile(const char* name, zor::FileManager* files) : name_(name) {
  if (!files) files = zor::FileManager::GetInstance();
  char path[256];
  plat::Format(path, sizeof path, "/disks/%s.big", name);
  data_ = files->Open(path, kPackOpenMode);
  // Without a data file the map stays empty, so Exists answers false and OpenFile null.
  if (!data_) return;

  plat::Format(path, sizeof path, "/disks/%s.fat", name);
  std::unique_ptr<zor::File> table;
  try {
    table.reset(files->Open(path, kPackOpenMode));
  } catch (...) {
    // A constructor that throws never reaches the destructor, so the data file is freed here
    // before the exception goes on.
    delete data_;
    data_ = nullptr;
    throw;
  }
  u64 size = table->GetSize();
  // Locals are destroyed in reverse order, so the source gives its blocks back before the table
  // file goes away.
  zor::FileStreamSource source(table.get());
  zor::StreamReader reader(&source);
  zor::TypedStreamReader typed(&reader);
  ReadTable(typed, size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(size), false);
}

void PackFile::ReadTable(zor::TypedInputStream& in, u32 tableSize, bool singleFile) {
  // The table position: every value read moves it by its size.
  u32 position = 0;
  auto readU32 = [&](u32* out) {
    *out = 0;
    u32 n = in.ReadArray(zor::kTypedU32, out, 1, 4);
    position += 4;
    return n == 1;
  };
  if (singleFile) {
    u32 size;
    if (!readU32(&size)) {
      tableComplete_ = false;
      return;
    }
    // The data follow the table; a size that runs past the file (or past
    // 32 bits) is cut at the table file's end.
    u64 end = u64{size} + 4;
    // A stored size of 100 gives a table of at most 104 bytes, the size field included, and data
    // that begin at byte 104.
    tableSize = static_cast<u32>(std::min<u64>(tableSize, end));
    dataBase_ = static_cast<u32>(std::min<u64>(end, 0xFFFFFFFFu));
  }
  while (position < tableSize) {
    u32 words[5];
    bool ok = true;
    for (u32& w : words) ok = ok && readU32(&w);
    // In a 30-byte table the first record's five words leave 10 bytes for the name, so a length of
    // 11 is refused. The inner min keeps the room at zero when the words themselves ran past the
    // end.
    u32 length = words[4];
    // The name must lie inside the table.
    if (!ok || length > tableSize - std::min(tableSize, position)) {
      tableComplete_ = false;
      break;
    }
    auto* record = static_cast<Record*>(zor::FileMemAlloc(sizeof(Record)));
    auto* nameBytes = static_cast<char*>(zor::FileMemAlloc(length + 1));
    u32 got = length ? in.ReadArray(zor::kTypedChar, nameBytes, length, 1) : 0;
    position += length;
    nameBytes[length] = 0;
    if (got != length) {
      zor::FileMemFree(nameBytes);
      zor::FileMemFree(record);
      tableComplete_ = false;
      break;
    }
    *record = Record{words[0], words[1], words[2], words[3], nameBytes};
    // The key is the record's own name pointer, so the name must live as long as the map entry.
    if (!map_.emplace(record->name, record).second) {
      // The first record of a name is kept.
      zor::FileMemFree(nameBytes);
      zor::FileMemFree(record);
    }
  }
  if (!tableComplete_)
    LOG_Printf("[Error] PackFile::ReadTable() - malformed table of package %s after %u entries\n", name_.c_str(),
               static_cast<u32>(map_.size()));
}

PackFile::~PackFile() {
  // The keys point at these names. Clearing the map compares no keys, so the names can be freed
  // first.
  for (auto& [name, record] : map_) {
    zor::FileMemFree(const_cast<char*>(record->name));
    zor::FileMemFree(record);
  }
  map_.clear();
  delete data_;
}

bool PackFile::Exists(const char* name) const { return map_.count(name) != 0; }

PackedFile* PackFile::OpenFile(const char* name, u32 bufferSize) {
  auto it = map_.find(name);
  if (it == map_.end() || !data_) return nullptr;
  const Record* r = it->second;
  // A record that runs past the data file is cut at its end.
  u64 fileSize = data_->GetSize();
  // The sum is taken in 64 bits so that base plus offset cannot wrap. In a 1000-byte data file, a
  // record at 900 with size 300 gives 100 bytes, and one at 1200 gives an empty file at 1000.
  u64 start = std::min<u64>(u64{dataBase_} + r->offset, fileSize);
  u64 size = std::min<u64>(r->size, fileSize - start);
  // The object lives in FileMemAlloc memory and its destructor is private, so it is given back
  // through Close, not delete.
  void* mem = zor::FileMemAlloc(sizeof(PackedFile));
  return new (mem) PackedFile(data_, bufferSize, static_cast<u32>(start), static_cast<u32>(size));
}

// ---------------------------------------------------------------- PackedFile

PackedFile::PackedFile(zor::File* data, u32 bufferSize, u32 start, u32 size)
    : data_(data),
      stream_(new (zor::FileMemAlloc(sizeof(zor::AsyncReadStream))) zor::AsyncReadStream(data, bufferSize)),
      start_(start),
      size_(size) {}

PackedFile::~PackedFile() {
  stream_->~AsyncReadStream();
  zor::FileMemFree(stream_);
}

zor::AsyncReadManager* PackedFile::Manager() {
  zor::AsyncReadManager* m = zor::AsyncReadManager::Get();
  return m ? m : zor::AsyncReadManager::Create(data_->Device());
}

void PackedFile::StartRead(u32 offset, u32 length) {
  // The offset is clamped first so that size_ - offset cannot wrap. In a 100-byte file, offset 90
  // with length 50 reads 10 bytes, and offset 200 reads none.
  offset = std::min(offset, size_);
  length = std::min(length, size_ - offset);
  pending_ = length;
  position_ = 0;
  zor::AsyncReadManager* m = Manager();
  m->StartStream(stream_, start_ + offset, length);
  m->Pump();
}

u32 PackedFile::Read(void* buffer, u32 length) {
  // Before the first StartRead or Seek pending_ is 0, so the length becomes 0 and the loop is
  // skipped.
  length = std::min(length, pending_ - position_);
  zor::AsyncReadManager* m = Manager();
  u32 got = 0;
  while (got < length) {
    u32 n = m->Read(stream_, length - got, static_cast<u8*>(buffer) + got);
    got += n;
    if (got == length) break;
    if (n == 0) {
      // Data that cannot come ends the wait: a failed read, or a stream
      // that ended (stopped, or cut by the end of the data file).
      if (stream_->Failed() || stream_->End() == 0) break;
      m->Pump();
      plat::SleepMs(1);
    }
  }
  position_ += got;
  return got;
}

i32 PackedFile::Poll(u32 length, void* buffer, u32* outRead, u8 nonBlocking) {
  *outRead = 0;
  // A poll for no bytes moves nothing and only tells whether the read has reached its end.
  if (length == 0) return position_ == pending_ ? kPollDone : kPollMore;
  zor::AsyncReadManager* m = Manager();
  const u32 left = pending_ - position_;
  if (nonBlocking) {
    // Enough is there when the stream holds the asked bytes, or all that the
    // read has left.
    if (m->IsReady(stream_, std::min(length, left)) || stream_->Failed() || stream_->End() == 0) {
      u32 taken = m->Read(stream_, std::min(length, left), static_cast<u8*>(buffer));
      position_ += taken;
      *outRead = taken;
      // With 20 bytes left, a poll for 50 takes those 20 and answers kPollLast, while a poll for
      // 20 answers kPollDone.
      if (position_ == pending_) return taken == length ? kPollDone : kPollLast;
      if (taken < std::min(length, left)) return kPollShort;  // the data could not be read
      return kPollMore;
    }
    m->Pump();
    return kPollNotReady;
  }
  m->Pump();
  u32 taken = m->Read(stream_, std::min(length, left), static_cast<u8*>(buffer));
  position_ += taken;
  *outRead = taken;
  if (taken < length) return position_ == pending_ ? kPollLast : kPollShort;
  return position_ == pending_ ? kPollDone : kPollMore;
}

bool PackedFile::IsDone() { return Manager()->IsComplete(stream_); }

void PackedFile::Abort() { Manager()->StopStream(stream_); }

u32 PackedFile::Seek(i32 offset, i32 origin) {
  u32 target;
  if (origin == 0) {
    target = static_cast<u32>(offset);
  } else if (origin == 2) {
    // Counted back from the end: in a 100-byte file an offset of 30 gives 70, and 150 gives 0.
    target = static_cast<u32>(offset) > size_ ? 0 : size_ - static_cast<u32>(offset);
  } else if (origin == 1) {
    ERR_AssertFailed(0, __FILE__, __LINE__, "", "SeekFile_Current not supported", nullptr, 1);
  } else {
    // An unknown origin returns before the running read is touched.
    return 0xFFFFFFFFu;
  }
  target = std::min(target, size_);
  zor::AsyncReadManager* m = Manager();
  // A seek replaces the running read with one from target to the end of the packed file, so Read
  // and Poll can follow without a StartRead.
  m->StopStream(stream_);
  pending_ = size_ - target;
  position_ = 0;
  m->StartStream(stream_, start_ + target, size_ - target);
  m->Pump();
  return target;
}

void PackedFile::Close() {
  // The stream is stopped first because the destructor destroys it without stopping it. The
  // caller's pointer is dead once Close returns.
  Manager()->StopStream(stream_);
  this->~PackedFile();
  zor::FileMemFree(this);
}
