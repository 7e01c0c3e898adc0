// A stream source over an open file whose windows are the file's cached
// blocks: the window for a position runs from there to the end of the block
// holding it; giving the window back drops the block's reference.
#pragma once
#include "base/file/file_device.h"
#include <vector>

#include "base/stream/stream.h"

namespace zor {

class FileStreamSource : public StreamSource {
 public:
  explicit FileStreamSource(File* file) : file_(file) {}
  // Gives back the windows a reader still holds (one that stopped early).
  ~FileStreamSource() override;

  // No window (a null handle) past the end of the file or when the block
  // cannot be read; Failed() then tells the two apart.
  void GetWindow(u32 position, StreamWindow* handle, u8** begin, u8** end) override;
  void ReleaseWindowAt(StreamWindow handle, u8* stop) override;
  void ReleaseWindow(StreamWindow handle) override;

  bool Failed() const { return failed_; }
  File* GetFile() const { return file_; }

 private:
  File* file_;
  bool failed_ = false;
  std::vector<StreamWindow> lent_;
};

}  // namespace zor
