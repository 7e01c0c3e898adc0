/*
 * Checks the decoder for a bigfile's compressed blocks against blocks from the tools' encoder and
 * blocks put together by hand. A block is two little-endian words, the decoded size and the stored
 * size with bit 31 marking double compression, followed by the stored bytes; a decoded size of 0
 * ends the run. DecodeAll drives the streaming decoder, while the counted decoder is called
 * directly. Both depend on the global BIG_gb_CompressedStream, which the fixture sets to 1 around
 * each test because some tests clear it. Decode errors end the process, so they run as death
 * tests.
 */
#include "base/bigfile/big_comp.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <string>
#include <vector>

#include "big_fixture.h"

namespace big_comp_test {

namespace {

using bigtool::BlockMode;
using bigtool::Bytes;
using ::testing::ExitedWithCode;

struct Decoded {
  Bytes out;
  size_t consumed;
};

// Decodes the first available bytes of in, with space for room decoded bytes. The result is read
// back from the state: ul_Decoded gives the length to which out is cut, and the returned pointer
// less the start of in gives the bytes consumed.
Decoded DecodeAll(const Bytes& in, u32 room = 0x100000, size_t available = SIZE_MAX) {
  Decoded d{Bytes(room + 16, 0xEE), 0};
  BIGcomp_tdst_State st;
  st.puc_Source = in.data();
  st.puc_Dest = d.out.data();
  // The decoder takes its limit as an address, so available is clamped to the input's size; the
  // default SIZE_MAX means the whole input.
  const u8* end = in.data() + std::min(available, in.size());
  const u8* p = BIGcomp_DecodeAllAvailableBlocks(&st, end, room);
  d.consumed = static_cast<size_t>(p - in.data());
  d.out.resize(st.ul_Decoded);
  return d;
}

class BigComp : public ::testing::Test {
 protected:
  void SetUp() override {
    bigtest::PrepareStops();
    BIG_gb_CompressedStream = 1;
  }
  void TearDown() override { BIG_gb_CompressedStream = 1; }
};

TEST_F(BigComp, EveryBlockFormDecodes) {
  // The flags twice and stored are what the header must show: bit 31 of the second word, and a
  // stored size equal to the decoded size. The last row asks for kSingle yet expects a stored
  // block, because noise does not shrink.
  struct Case {
    const char* name;
    Bytes data;
    BlockMode mode;
    bool twice;
    bool stored;
  };
  const Case cases[] = {
      {"stored", bigtest::Pattern(5000, 1), BlockMode::kStored, false, true},
      {"single", bigtest::Pattern(0x20000, 2), BlockMode::kSingle, false, false},
      {"double", Bytes(0x20000, 'z'), BlockMode::kDouble, true, false},
      {"incompressible", bigtest::Noise(3000, 3), BlockMode::kSingle, false, true},
  };
  for (const Case& c : cases) {
    Bytes block = bigtool::EncodeBlock(c.data, c.mode);
    u32 d = BIGcomp_ReadWord(block.data()), word = BIGcomp_ReadWord(block.data() + 4);
    EXPECT_EQ(d, c.data.size()) << c.name;
    EXPECT_EQ((word & 0x80000000u) != 0, c.twice) << c.name;
    EXPECT_EQ((word & 0x7FFFFFFF) == d, c.stored) << c.name;
    Decoded r = DecodeAll(block);
    EXPECT_EQ(r.out, c.data) << c.name;
    EXPECT_EQ(r.consumed, block.size()) << c.name;
  }
}

TEST_F(BigComp, HandWrittenBlocks) {
  // A stored block (S == D), then an LZO1X block made here, then the end.
  Bytes in = {4, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
  Bytes text(300, 'q');
  Bytes lzo(400);
  std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint n = lzo.size();
  ASSERT_EQ(lzo1x_1_compress(text.data(), text.size(), lzo.data(), &n, work.data()), LZO_E_OK);
  // The header is the decoded size 300, then the compressed length n with bit 31 clear, which
  // stands for a single LZO pass.
  bigtool::PutU32(in, 300);
  bigtool::PutU32(in, static_cast<u32>(n));
  in.insert(in.end(), lzo.begin(), lzo.begin() + n);
  bigtool::PutU32(in, 0);
  in.push_back(0x77);  // beyond the end mark
  Decoded r = DecodeAll(in);
  Bytes want = {'a', 'b', 'c', 'd'};
  want.insert(want.end(), text.begin(), text.end());
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.consumed, in.size() - 1);  // the end mark consumed, 4 bytes
}

TEST_F(BigComp, BlocksThatAreNotThereYetOrDoNotFit) {
  // The blocks decode to 1000 and 2000 bytes. In each of the three cuts below the decoder must
  // take the first and return the address of the second's header, so that decoding can resume
  // there.
  Bytes a = bigtool::EncodeBlock(bigtest::Pattern(1000, 4), BlockMode::kSingle);
  Bytes b = bigtool::EncodeBlock(bigtest::Pattern(2000, 5), BlockMode::kSingle);
  Bytes in = a;
  in.insert(in.end(), b.begin(), b.end());
  // The second block's last byte lies one byte beyond the end.
  Decoded r = DecodeAll(in, 0x100000, in.size() - 1);
  EXPECT_EQ(r.out.size(), 1000u);
  EXPECT_EQ(r.consumed, a.size());
  // The second block is complete but larger than the room left.
  r = DecodeAll(in, 2999);
  EXPECT_EQ(r.out.size(), 1000u);
  EXPECT_EQ(r.consumed, a.size());
  // A header cut after its first word.
  r = DecodeAll(in, 0x100000, a.size() + 6);
  EXPECT_EQ(r.consumed, a.size());
}

TEST_F(BigComp, BlockTests) {
  Bytes a = bigtool::EncodeBlock(bigtest::Pattern(1000, 4), BlockMode::kSingle);
  // A kSingle block has bit 31 clear, so this word is the plain byte count; the 8 header bytes
  // come on top of it.
  u32 s = BIGcomp_ReadWord(a.data() + 4);
  EXPECT_EQ(BIGcomp_BlockStoredSize(a.data()), s + 8);
  EXPECT_EQ(BIGcomp_BlockDecodedSize(a.data()), 1000u);
  EXPECT_TRUE(BIGcomp_BlockComplete(a.data(), s + 8));
  EXPECT_FALSE(BIGcomp_BlockComplete(a.data(), s + 7));
  EXPECT_TRUE(BIGcomp_BlockFits(a.data(), 1000));
  EXPECT_FALSE(BIGcomp_BlockFits(a.data(), 999));
  // With the flag at 0 there are no headers: both sizes are the fixed piece of 0x20000 bytes,
  // whatever the first words of a hold.
  BIG_gb_CompressedStream = 0;
  EXPECT_EQ(BIGcomp_BlockStoredSize(a.data()), 0x20000u);
  EXPECT_EQ(BIGcomp_BlockDecodedSize(a.data()), 0x20000u);
  EXPECT_FALSE(BIGcomp_BlockComplete(a.data(), 0x1FFFF));
  EXPECT_TRUE(BIGcomp_BlockFits(a.data(), 0x20000));
}

TEST_F(BigComp, RawPiecesAndCountedBlocks) {
  Bytes raw = bigtest::Noise(0x40000, 6);
  Bytes out(0x40000);
  BIG_gb_CompressedStream = 0;
  BIGcomp_tdst_State st;
  st.puc_Source = raw.data();
  st.puc_Dest = out.data();
  const u8* p = BIGcomp_DecodeBlocks(&st, 2, raw.data() + raw.size(), 0x40000);
  EXPECT_EQ(p, raw.data() + 0x40000);
  EXPECT_EQ(st.ul_Decoded, 0x40000u);
  EXPECT_EQ(out, raw);
  BIG_gb_CompressedStream = 1;
  // The first block takes 0x20000 of these bytes. A count of 1 stops there although more follows,
  // and ul_Decoded is 0x20000, not 0x60000, because each call counts afresh.
  Bytes data = bigtest::Pattern(0x30000, 7);
  Bytes blocks = bigtool::EncodeBlocks(data, BlockMode::kDouble);
  st.puc_Source = blocks.data();
  st.puc_Dest = out.data();
  p = BIGcomp_DecodeBlocks(&st, 1, blocks.data() + blocks.size(), 0x40000);
  EXPECT_EQ(st.ul_Decoded, 0x20000u);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0x20000, out.begin()));
}

TEST_F(BigComp, CorruptBlocksAreDecodeErrors) {
  Bytes good = bigtool::EncodeBlock(bigtest::Pattern(1000, 8), BlockMode::kSingle);
  // Copies the good block and overwrites just its two header words, low byte first, so that each
  // case differs from valid input in its header alone.
  auto withHeader = [&](u32 d, u32 word) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) {
      b[i] = static_cast<u8>(d >> (8 * i));
      b[4 + i] = static_cast<u8>(word >> (8 * i));
    }
    return b;
  };
  u32 s = BIGcomp_ReadWord(good.data() + 4);
  Bytes garbled = good;
  // Starting at 8 keeps the header valid, so the error must come from the LZO data.
  for (size_t i = 8; i < garbled.size(); ++i) garbled[i] ^= 0x5A;
  const Bytes cases[] = {
      withHeader(1001, s),                // decodes to D - 1 bytes
      withHeader(999, s),                 // more data than room for D
      garbled,                            // not LZO data
      withHeader(0x20001, s),             // larger than a block can be
      withHeader(8, 0x3FFF9),             // stored bytes beyond what a refill holds
      withHeader(1000, s | 0x80000000u),  // claims two compressions
  };
  for (const Bytes& c : cases) EXPECT_EXIT(DecodeAll(c), ExitedWithCode(255), "Decode error");
}

TEST_F(BigComp, BlocksWithBytesBeyondTheirData) {
  // LZO data followed by three bytes that its decoder never reads: the
  // block decodes to its size and is accepted.
  Bytes text = bigtest::Pattern(3000, 9);
  Bytes lzo(4000);
  std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint n = lzo.size();
  ASSERT_EQ(lzo1x_1_compress(text.data(), text.size(), lzo.data(), &n, work.data()), LZO_E_OK);
  Bytes in;
  bigtool::PutU32(in, 3000);
  bigtool::PutU32(in, static_cast<u32>(n + 3));
  in.insert(in.end(), lzo.begin(), lzo.begin() + n);
  in.insert(in.end(), {1, 2, 3});
  // A stored block whose stored size exceeds its decoded size: the decoded
  // size is copied, the rest skipped.
  bigtool::PutU32(in, 4);
  bigtool::PutU32(in, 9);
  in.insert(in.end(), {'w', 'x', 'y', 'z', 9, 9, 9, 9, 9});
  bigtool::PutU32(in, 0);
  // The room is exactly 3000 + 4 bytes, so the skipped bytes must not be counted as output.
  Decoded r = DecodeAll(in, 3004);
  Bytes want = text;
  want.insert(want.end(), {'w', 'x', 'y', 'z'});
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.consumed, in.size());
  // Counted decoding reads them alike.
  Bytes out(3004 + 16, 0xEE);
  BIGcomp_tdst_State st;
  st.puc_Source = in.data();
  st.puc_Dest = out.data();
  const u8* p = BIGcomp_DecodeBlocks(&st, 2, in.data() + in.size(), 3004);
  // Two blocks were asked for, so the pointer stops in front of the 4-byte end mark, which
  // DecodeAll above consumed.
  EXPECT_EQ(p, in.data() + in.size() - 4);
  EXPECT_EQ(st.ul_Decoded, 3004u);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
  EXPECT_EQ(out[3004], 0xEE);  // nothing written past the decoded sizes
}

TEST_F(BigComp, StreamingDecoderRefusesRawStreams) {
  BIG_gb_CompressedStream = 0;
  Bytes raw(0x20000);
  EXPECT_EXIT(DecodeAll(raw), ExitedWithCode(255), "Code not done yet!!!!");
}

}  // namespace

}  // namespace big_comp_test
