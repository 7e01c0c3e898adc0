/*
 * Lends the blocks of an open file as stream windows, reading one block per request and waiting
 * for it. A request stays in lent_ from GetWindow until ReleaseWindow, which drops the block and
 * ends the request. The destructor hands back what is left, so the file must outlive the source.
 */
#include "base/packfiles/file_stream_source.h"

#include <algorithm>

#include "base/file/disk_cache.h"

namespace zor {

void FileStreamSource::GetWindow(u32 position, StreamWindow* handle, u8** begin, u8** end) {
  *handle = nullptr;
  *begin = *end = nullptr;
  const u32 blockSize = file_->Device()->BlockSize();
  // With 2048-byte blocks, position 5000 asks for block 2 and starts 904 bytes into it.
  const u32 offset = position % blockSize;
  FileReadRequest* r = file_->ReadBlocks(position / blockSize, 1);
  r->Wait(0);
  if (r->State() != kRequestDone) failed_ = true;
  if (r->State() != kRequestDone || r->BlockCount() == 0 || r->BlockAt(0)->validBytes <= offset) {
    file_->Device()->CancelRequest(r);
    return;
  }
  DiskCacheBlock* b = r->BlockAt(0);
  lent_.push_back(r);
  *handle = r;
  *begin = b->data + offset;
  *end = b->data + b->validBytes;
}

void FileStreamSource::ReleaseWindowAt(StreamWindow handle, u8*) { ReleaseWindow(handle); }

FileStreamSource::~FileStreamSource() {
  while (!lent_.empty()) ReleaseWindow(lent_.back());
}

void FileStreamSource::ReleaseWindow(StreamWindow handle) {
  if (!handle) return;
  std::erase(lent_, handle);
  auto* r = static_cast<FileRequest*>(handle);
  r->ReleaseBlockAt(0);
  file_->Device()->CancelRequest(r);
}

}  // namespace zor
