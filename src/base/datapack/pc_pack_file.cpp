/*
 * Reads named files out of a pack. The table is either at the front of a single .BF file, after a
 * 4-byte size, or in a .FAT file beside a .BIG data file. The constructor loads the whole table
 * and keeps the data file open; ReadFile then looks up a name and reads its bytes into a fresh
 * buffer. Failures are recorded through APP_SetErrorCode.
 */
#include "base/datapack/pc_pack_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "app/app.h"
#include "base/file/file_memory.h"
#include "platform/path.h"

namespace {

constexpr i32 kErrorCannotOpen = 300;
constexpr i32 kErrorBadData = 301;

int OpenForReading(const std::string& name) {
  return open(plat::ResolvePath(name).c_str(), O_RDONLY | O_CLOEXEC);
}

// Reads up to size bytes; the count that came (short at the end or on an
// error).
u32 ReadSome(int fd, void* buffer, u32 size) {
  u32 done = 0;
  while (done < size) {
    ssize_t n = read(fd, static_cast<u8*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<u32>(n);
  }
  return done;
}

// The top byte is widened first, because shifting it as an int could reach the sign bit.
u32 Le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

}  // namespace

bool PCPackFileData::Read(u32 length, void* destination) {
  // Comparing with the remainder avoids the overflow of position + length; a request that is too
  // long copies nothing and leaves the position alone.
  if (length > size - position) return false;
  std::memcpy(destination, data + position, length);
  position += length;
  return true;
}

// ReadFile builds the object by placement new in file memory, so it is destroyed by hand and freed
// the same way. The pointer is dead afterwards.
void PCPackFileData::Release() {
  if (data) zor::FileMemFree(data);
  this->~PCPackFileData();
  zor::FileMemFree(this);
}

PCPackFile::PCPackFile(const char* name, u8 singleFile) : name_(name), singleFile_(singleFile) {
  int table = OpenForReading(name_ + (singleFile_ ? ".BF" : ".FAT"));
  if (table < 0) {
    APP_SetErrorCode(kErrorCannotOpen);
    return;
  }
  ReadTable(table);
  close(table);
  dataFile_ = OpenForReading(name_ + (singleFile_ ? ".BF" : ".BIG"));
  if (dataFile_ < 0) APP_SetErrorCode(kErrorCannotOpen);
}

void PCPackFile::ReadTable(int fd) {
  u32 tableSize;
  if (singleFile_) {
    u8 word[4];
    if (ReadSome(fd, word, 4) != 4) {
      APP_SetErrorCode(kErrorBadData);
      return;
    }
    tableSize = Le32(word);
    // Entry offsets count from the end of the table: a table of 100 bytes puts the data at 104.
    dataBase_ = u64{tableSize} + 4;
  } else {
    struct stat st;
    tableSize = fstat(fd, &st) == 0 ? static_cast<u32>(st.st_size) : 0;
    dataBase_ = 0;
  }

  u32 consumed = 0;
  while (consumed < tableSize) {
    u8 head[16];
    u8 lengthWord[4];
    char nameBuffer[256] = {};
    if (ReadSome(fd, head, 16) != 16) break;
    Entry e{Le32(head), Le32(head + 4), Le32(head + 8), Le32(head + 12)};
    if (e.zero != 0) break;
    if (ReadSome(fd, lengthWord, 4) != 4) break;
    u32 length = Le32(lengthWord);
    // Leaves at least one zero of nameBuffer as the terminator.
    if (length >= 256) break;
    if (ReadSome(fd, nameBuffer, length) != length) break;
    // An entry takes 16 bytes of fields, 4 of length and the name: 32 for a name of 12.
    consumed += length + 20;
    table_[nameBuffer] = e;
  }
  // Entries read before a bad one stay usable.
  if (consumed < tableSize) APP_SetErrorCode(kErrorBadData);
}

PCPackFile::~PCPackFile() {
  if (dataFile_ >= 0) close(dataFile_);
  dataFile_ = -1;
  table_.clear();
}

PCPackFileData* PCPackFile::ReadFile(const char* name) {
  auto it = table_.find(name);
  // Null means the name is unknown; a known file that cannot be read gives an object without its
  // size set. The caller releases either object.
  if (it == table_.end()) return nullptr;
  const Entry& e = it->second;
  auto* out = new (zor::FileMemAlloc(sizeof(PCPackFileData))) PCPackFileData();

  // The entry must lie inside the data file; a size that runs past it is a
  // short read, and nothing is allocated for it.
  u64 start = static_cast<u64>(dataBase_) + e.offset;
  struct stat st;
  u64 fileSize = dataFile_ >= 0 && fstat(dataFile_, &st) == 0 ? static_cast<u64>(st.st_size) : 0;
  if (dataFile_ < 0 || start + e.size > fileSize) {
    APP_SetErrorCode(kErrorBadData);
    return out;
  }
  out->data = static_cast<u8*>(zor::FileMemAlloc(e.size));
  u32 got = 0;
  if (lseek(dataFile_, static_cast<off_t>(start), SEEK_SET) >= 0) got = ReadSome(dataFile_, out->data, e.size);
  if (got != e.size) {
    APP_SetErrorCode(kErrorBadData);
    return out;
  }
  // Set only after a complete read.
  out->size = e.size;
  return out;
}
