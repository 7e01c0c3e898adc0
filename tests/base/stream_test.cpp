/*
 * Tests the stream reader and writer, which borrow windows of memory from a source and must hand
 * each back in the right way. The source used here lends pieces of a vector and logs its calls, so
 * a test can check the order of borrowing and returning as well as the bytes. Window sizes are
 * chosen small and uneven to make values straddle them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/stream/stream.h"

namespace stream_test {

namespace {

// Lends a memory buffer in windows of a fixed size and records the calls.
class WindowedSource : public zor::StreamSource {
 public:
  WindowedSource(std::vector<u8>& bytes, u32 window) : bytes_(bytes), window_(window) {}

  void GetWindow(u32 position, zor::StreamWindow* handle, u8** begin, u8** end) override {
    // A window starts at exactly the position asked for, not at a multiple of the size, and
    // shrinks near the end. Past the end it is empty, which tells the reader to stop.
    u32 size = position >= bytes_.size() ? 0 : std::min<u32>(window_, bytes_.size() - position);
    *begin = bytes_.data() + position;
    *end = *begin + size;
    *handle = reinterpret_cast<zor::StreamWindow>(static_cast<uintptr_t>(position + 1));
    // The handle made above is the position plus one, so that position 0 does not give a null
    // handle; the release log takes the one off again.
    log += "get" + std::to_string(position) + " ";
  }
  // Used when the borrower stops partway: stop is the first byte it did not touch. A window that
  // was used up goes back through ReleaseWindow instead.
  void ReleaseWindowAt(zor::StreamWindow handle, u8* stop) override {
    log += "at" + std::to_string(stop - bytes_.data()) + " ";
    (void)handle;
  }
  void ReleaseWindow(zor::StreamWindow handle) override {
    log += "rel" + std::to_string(reinterpret_cast<uintptr_t>(handle) - 1) + " ";
  }

  std::string log;

 private:
  std::vector<u8>& bytes_;
  u32 window_;
};

std::vector<u8> Counting(u32 n) {
  std::vector<u8> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>(i);
  return v;
}

TEST(StreamReader, ReadEndingAtAWindowEndReleasesItAtOnce) {
  auto bytes = Counting(16);
  WindowedSource src(bytes, 4);
  zor::StreamReader r(&src);
  u8 out[4];
  EXPECT_EQ(r.ReadBytes(out, 4), 4u);
  // The window goes back as soon as its last byte is taken, but the next one is not fetched until
  // something is read.
  EXPECT_EQ(src.log, "get0 rel0 ");
  u8 b;
  r.ReadByte(&b);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(src.log, "get0 rel0 get4 ");
  EXPECT_EQ(r.Position(), 5u);
}

TEST(StreamReader, ElementsAcrossWindowsKeepTheirByteOrder) {
  auto bytes = Counting(16);
  WindowedSource src(bytes, 3);
  zor::StreamReader r(&src);
  u8 skip;
  r.ReadByte(&skip);
  u32 v32;
  r.Read32(&v32);  // bytes 1..4 from windows [0,3) and [3,6)
  EXPECT_EQ(v32, 0x04030201u);
  u16 v16;
  r.Read16(&v16);  // bytes 5, 6 across [3,6) and [6,9)
  EXPECT_EQ(v16, 0x0605u);
  u64 v64;
  r.Read64(&v64);  // bytes 7..14
  EXPECT_EQ(v64, 0x0E0D0C0B0A090807ull);
  EXPECT_EQ(r.Position(), 15u);
}

TEST(StreamReader, BulkReadSpanningManyWindows) {
  auto bytes = Counting(100);
  WindowedSource src(bytes, 7);
  zor::StreamReader r(&src);
  std::vector<u8> out(90);
  // Takes 13 windows: twelve full ones give 84 bytes and the last gives 6 of its 7.
  EXPECT_EQ(r.ReadBytes(out.data(), 90), 90u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
  EXPECT_EQ(r.Position(), 90u);
}

TEST(StreamReader, ArraysWithAndWithoutStride) {
  auto bytes = Counting(64);
  WindowedSource src(bytes, 5);
  zor::StreamReader r(&src);
  u32 packed[3];
  EXPECT_EQ(r.ReadArray32(packed, 3, 4), 3u);
  EXPECT_EQ(packed[2], 0x0B0A0908u);
  u32 spread[6] = {};
  // The stride is in bytes: 8 with four byte elements fills slots 0, 2 and 4 and leaves the zeros
  // between them. The source itself is read without gaps, bytes 12 to 23.
  EXPECT_EQ(r.ReadArray32(spread, 3, 8), 3u);  // every other slot
  EXPECT_EQ(spread[0], 0x0F0E0D0Cu);
  EXPECT_EQ(spread[1], 0u);
  EXPECT_EQ(spread[2], 0x13121110u);
  EXPECT_EQ(spread[4], 0x17161514u);
  u8 b[6] = {};
  EXPECT_EQ(r.ReadArray8(b, 3, 2), 3u);
  EXPECT_EQ(b[0], 24);
  EXPECT_EQ(b[2], 25);
  EXPECT_EQ(b[4], 26);
  u16 h[2];
  EXPECT_EQ(r.ReadArray16(h, 2, 2), 2u);
  // Bytes 27 to 30 fill the two values, so the second is made of 0x1D and 0x1E.
  EXPECT_EQ(h[1], 0x1E1Du);
}

TEST(StreamReader, EndsShortWhenTheSourceRunsDry) {
  auto bytes = Counting(6);
  WindowedSource src(bytes, 4);
  zor::StreamReader r(&src);
  u8 out[10];
  // Gives 4 bytes, then 2, then meets an empty window and returns the 6 it has.
  EXPECT_EQ(r.ReadBytes(out, 10), 6u);
}

TEST(StreamWriter, WritesAcrossWindowsAndFlushesWhereItStopped) {
  std::vector<u8> bytes(16, 0xEE);
  WindowedSource src(bytes, 5);
  {
    zor::StreamWriter w(&src);
    const u8 data[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(w.WriteBytes(data, 7), 7u);
    // Five bytes fill the first window, which is returned whole; two go into the second, which
    // stays borrowed.
    EXPECT_EQ(src.log, "get0 rel0 get5 ");
    w.Flush();
    // The flush hands the window back at 7, the first unwritten byte, and the next write borrows
    // again from there.
    EXPECT_EQ(src.log, "get0 rel0 get5 at7 ");
    w.Flush();  // nothing borrowed: nothing to give back
    EXPECT_EQ(w.WriteBytes(data, 1), 1u);
  }  // destruction flushes
  EXPECT_EQ(src.log, "get0 rel0 get5 at7 get7 at8 ");
  EXPECT_EQ(bytes[6], 7);
  EXPECT_EQ(bytes[7], 1);
  EXPECT_EQ(bytes[8], 0xEE);
}

TEST(StreamWriter, DisabledSourceIsNotFlushed) {
  std::vector<u8> bytes(8);
  WindowedSource src(bytes, 8);
  // Writing still borrows a window, but with the source disabled the flush makes no release call.
  src.m_Enabled = 0;
  zor::StreamWriter w(&src);
  const u8 one = 1;
  w.WriteBytes(&one, 1);
  w.Flush();
  EXPECT_EQ(src.log, "get0 ");
}

}  // namespace

}  // namespace stream_test
