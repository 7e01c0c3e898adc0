// Typed binary input: values of twelve kinds read from a stream reader.
#pragma once
#include "base/stream/stream.h"
#include "platform/types.h"

namespace zor {

enum TypedKind : u32 {
  kTypedU8 = 0,
  kTypedI8 = 1,
  kTypedU16 = 2,
  kTypedI16 = 3,
  kTypedU32 = 4,
  kTypedI32 = 5,
  kTypedU64 = 6,
  kTypedI64 = 7,
  kTypedFloat = 8,
  kTypedDouble = 9,
  kTypedBool = 10,
  kTypedChar = 11,
};

// Told of every read before it happens.
class TypedStreamListener {
 public:
  virtual ~TypedStreamListener() = default;
  virtual void OnRead(u32 streamId, u32 kind, u32 count) = 0;
};

// The typed interface: one value, or an array of count values stored stride
// bytes apart. The default array form reads value by value.
class TypedInputStream {
 public:
  virtual ~TypedInputStream() = default;
  virtual void Read(u32 kind, void* out) = 0;
  virtual u32 ReadArray(u32 kind, void* out, u32 count, u32 stride);

  void SetListener(TypedStreamListener* listener, u32 streamId) {
    listener_ = listener;
    streamId_ = streamId;
  }

 protected:
  void Report(u32 kind, u32 count) {
    if (listener_) listener_->OnRead(streamId_, kind, count);
  }
  TypedStreamListener* listener_ = nullptr;
  u32 streamId_ = 0;
};

// The adaptor over a StreamReader: 1-, 2-, 4- and 8-byte kinds through the
// reader's byte, 16-, 32- and 64-bit reads; a bool is one byte read back as
// 0 or 1.
class TypedStreamReader : public TypedInputStream {
 public:
  explicit TypedStreamReader(StreamReader* reader) : reader_(reader) {}
  void Read(u32 kind, void* out) override;
  u32 ReadArray(u32 kind, void* out, u32 count, u32 stride) override;

  static u32 KindSize(u32 kind);

 private:
  StreamReader* reader_;
};

}  // namespace zor
