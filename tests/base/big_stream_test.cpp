/*
 * Tests reading a world's data as one compressed stream out of a bigfile. OpenStream writes a
 * bigfile whose stream file sits under a key derived from the world's key; LOA_BeginSpeedMode then
 * switches reads over to that stream until LOA_EndSpeedMode. From there on, reads ignore file
 * positions and take decoded bytes in order, either as keyed records through Fetch or as plain
 * bytes. Speed mode, the fetch key and the last stream key are global, so the order of calls
 * matters. Running off the end or meeting bad data ends the process, and those cases run in child
 * processes that leave the parent's stream where it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bigfile/big_comp.h"
#include "base/file/async_read_manager.h"
#include "big_fixture.h"

namespace big_stream_test {

namespace {

using bigtest::BigTest;
using bigtest::Text;
using bigtool::BigFileBuilder;
using bigtool::BlockMode;
using bigtool::Bytes;
using bigtool::StreamRecord;
using ::testing::ExitedWithCode;

// Its stream keys are 0xFF0A1234 without the flag and 0xFF1A1234 with it.
constexpr u32 kWorld = 0x3A001234u;

class BigStream : public BigTest {
 protected:
  // A bigfile with the world's own entry and its stream file.
  void OpenStream(const std::vector<StreamRecord>& records, BlockMode mode = BlockMode::kBest,
                  u32 blockSize = 0x20000) {
    BigFileBuilder b;
    b.AddFile(kWorld, Text("plain world"));
    b.AddFile(bigtool::StreamKeyFor(kWorld, false),
              bigtool::CompressedStreamFile(bigtool::StreamRecords(records), mode, blockSize));
    // Entries must be in keyValues_ before OpenStream is called, as the table is written into the
    // bigfile here.
    for (auto [k, v] : keyValues_) b.AddKeyValue(k, v);
    Open(b);
  }
  // Reads the record of key from the running stream. The position 0 carries no meaning in speed
  // mode; the fetch key picks the record, and it is put back to 0xFFFFFFFF so that later reads are
  // not matched against it. The bytes are copied out, so the result outlives the read buffer.
  std::string Fetch(u32 key) {
    LOA_SetFetchKey(key);
    u32 length = 0;
    u8* p = BIG_ReadFile(0, &length, 1);
    LOA_SetFetchKey(0xFFFFFFFFu);
    return std::string(reinterpret_cast<char*>(p), length);
  }
  // For a stream's key, the value here overrides the length of the stream file.
  std::vector<std::pair<u32, u32>> keyValues_;
};

// Runs in a child process and reports through its exit code: 1, 2 or 3 names the check that
// failed, 0 means that all passed. The first two calls come before any world's stream and must
// leave the last stream key at 0.
void DeriveKeysInAFreshProcess() {
  LOA_BeginSpeedMode(0xFF800000u, 0);
  LOA_BeginSpeedMode(0xFE000001u, 0);
  if (BIG_LastStreamKey() != 0) std::exit(1);
  struct Case {
    u32 key;
    i32 flag;
    u32 stream;
    i32 compressed;
  };
  // The order of the rows matters. 0x32003456 with the flag gives 0xFF123456; the next two rows
  // carry no world of their own and take the low 20 bits, 0x23456, from the stream before them,
  // giving 0xFF823456 and 0xFF423456. The flag bit 0x00100000 is not carried over.
  const Case cases[] = {
      {kWorld, 1, 0xFF1A1234u, 1},      {kWorld, 0, 0xFF0A1234u, 1},
      {0x32003456u, 1, 0xFF123456u, 1}, {0xFF800000u, 0, 0xFF823456u, 1},
      {0xFF400000u, 0, 0xFF423456u, 0}, {0xFE000042u, 0, 0xFE000042u, 1},
      {0xFD000042u, 0, 0xFD000042u, 1},
  };
  for (const Case& c : cases) {
    LOA_BeginSpeedMode(c.key, c.flag);
    if (BIG_LastStreamKey() != c.stream || BIG_gb_CompressedStream != c.compressed) {
      std::exit(2);
    }
    if (LOA_gi_SpeedMode != 0) std::exit(3);  // the bigfile holds no such stream
  }
  std::exit(0);
}

TEST(BigStreamKeys, StreamKeyBits) {
  // The low 16 bits stay, and the digit A from the top byte moves down to sit right above them.
  EXPECT_EQ(LOA_StreamKeyBits(0x3A001234u), 0x000A1234u);
  EXPECT_EQ(LOA_StreamKeyBits(0xFFFFFFFFu), 0x000FFFFFu);
  EXPECT_EQ(bigtool::StreamKeyFor(kWorld, true), 0xFF1A1234u);
}

TEST_F(BigStream, StreamKeyDerivation) {
  // Runs in a fresh process: the derivation depends on the last stream.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DeriveKeysInAFreshProcess(), ExitedWithCode(0), "");
}

TEST_F(BigStream, RecordsComeInOrder) {
  OpenStream({{0x101, Text("first")}, {0x102, Text("second")}, {0x103, Text("third")}});
  // The world's key has an entry of its own besides the stream; the same read before and after
  // speed mode shows that ending it restores ordinary reads.
  EXPECT_EQ(Read(kWorld), "plain world");
  LOA_BeginSpeedMode(kWorld, 0);
  ASSERT_TRUE(LOA_IsSpeedMode());
  EXPECT_EQ(BIG_gi_ReadSize, 0x100000);
  EXPECT_EQ(LOA_gb_StreamStarted, 1);
  EXPECT_EQ(BIG_KeyToPos(0x101),
            0x101u);  // not in the bigfile: its own position
  EXPECT_EQ(Fetch(0x101), "first");
  EXPECT_EQ(Fetch(0x102), "second");
  EXPECT_EQ(Fetch(0x103), "third");
  LOA_EndSpeedMode();
  EXPECT_FALSE(LOA_IsSpeedMode());
  EXPECT_EQ(Read(kWorld), "plain world");
}

TEST_F(BigStream, FetchSkipsRecordsOfOtherKeys) {
  OpenStream({{0x101, Text("a")}, {0x102, Text("b")}, {0x103, Text("c")}, {0x104, Text("d")}});
  LOA_BeginSpeedMode(kWorld, 0);
  // Records 0x101 and 0x102 are read past and cannot be fetched again, since the stream only moves
  // forward.
  EXPECT_EQ(Fetch(0x103), "c");
  LOA_SetSkipKeyCheck(1);
  EXPECT_EQ(Fetch(0x999), "d");  // the next record, whatever its key
  LOA_SetSkipKeyCheck(0);
}

TEST_F(BigStream, LengthWordsAndBuffersFromTheStream) {
  Bytes raw;
  // This word is the start of the record's data, so the record is 4 + 3 = 7 bytes long, the length
  // that its header shows below.
  bigtool::PutU32(raw, 0x80000007u);
  raw.insert(raw.end(), {'p', 'a', 'y'});
  OpenStream({{0x101, raw}});
  LOA_BeginSpeedMode(kWorld, 0);
  u8* header = LOA_FetchBuffer(12);  // the record header
  EXPECT_EQ(BIGcomp_ReadWord(header), 7u);
  EXPECT_EQ(BIGcomp_ReadWord(header + 8), 0x101u);
  // In speed mode the length word comes from the stream itself, so this call consumes 4 bytes and
  // leaves the three payload bytes next.
  EXPECT_EQ(BIG_GetFileLength(0), 7u);  // bit 31 dropped
  EXPECT_EQ(std::memcmp(LOA_FetchBuffer(3), "pay", 3), 0);
  LOA_EndSpeedMode();
  EXPECT_EQ(LOA_FetchBuffer(4), nullptr);
  EXPECT_EQ(LOA_FetchFile(nullptr), nullptr);
}

TEST_F(BigStream, LargeStreamsAcrossBlocksAndRefills) {
  struct Case {
    BlockMode mode;
    u32 blockSize;
  };
  const Case cases[] = {{BlockMode::kBest, 0x20000},
                        {BlockMode::kStored, 0x20000},
                        {BlockMode::kDouble, 0x20000},
                        {BlockMode::kSingle, 777}};
  for (const Case& c : cases) {
    std::vector<StreamRecord> records;
    for (u32 i = 0; i < 12; ++i) {
      // Every third record is 700000 bytes, far more than a block; with blocks of 777 bytes it
      // spans about 900 of them. Odd records are noise and even ones compress, so the block forms
      // mix within a stream.
      size_t size = (i % 3 == 0) ? 700000 : 1000 + i * 37;
      records.push_back({0x200 + i, i % 2 ? bigtest::Noise(size, i) : bigtest::Pattern(size, i)});
    }
    OpenStream(records, c.mode, c.blockSize);
    LOA_BeginSpeedMode(kWorld, 0);
    for (const StreamRecord& r : records) {
      ASSERT_EQ(Fetch(r.key), bigtest::ToString(r.data)) << r.key;
    }
    // The search for an unknown key reads to the end and stops the child; the parent can still end
    // speed mode normally.
    EXPECT_EXIT(Fetch(0x999), ExitedWithCode(255), "Reached End Of Stream");
    LOA_EndSpeedMode();
    BIG_Close();
    // The bigfile is closed by hand for the next round, so TearDown must be told not to close it
    // again.
    opened_ = false;
  }
}

// Plain reads in speed mode take the stream's decoded bytes in order, across
// blocks and staging refills, whatever the size of each read.
TEST_F(BigStream, PlainReadsInSpeedModeFollowTheDecodedStream) {
  std::vector<StreamRecord> records;
  for (u32 i = 0; i < 6; ++i) {
    size_t size = (i % 2 == 0) ? 300000 + i * 1000 : 5000 + i * 11;
    records.push_back({0x300 + i, i % 3 ? bigtest::Noise(size, i) : bigtest::Pattern(size, i)});
  }
  // The expected bytes include the record headers, because plain reads do not interpret records.
  const Bytes plain = bigtool::StreamRecords(records);
  for (BlockMode mode : {BlockMode::kBest, BlockMode::kStored}) {
    OpenStream(records, mode, 0x20000);
    LOA_BeginSpeedMode(kWorld, 0);
    Bytes got;
    const u32 reads[] = {4, 70001, 262144, 3, 400000};
    for (size_t i = 0; got.size() < plain.size(); ++i) {
      // The last read is shortened to end exactly at the last decoded byte.
      u32 n = static_cast<u32>(std::min<size_t>(reads[i % 5], plain.size() - got.size()));
      Bytes part(n);
      ASSERT_EQ(BIG_fread(part.data(), n, nullptr), 1);
      got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(got == plain);
    LOA_EndSpeedMode();
    BIG_Close();
    opened_ = false;
  }
}

TEST_F(BigStream, AStreamReadToItsEndGivesItsBlocksBack) {
  // More data lies behind the stream file than the read-ahead would take:
  // the stream must stop at its own end, not at the file's.
  std::vector<StreamRecord> records = {{0x101, bigtest::Noise(0x50000, 3)}, {0x102, Text("last")}};
  BigFileBuilder b;
  b.AddFile(kWorld, Text("plain world"));
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords(records), BlockMode::kBest));
  b.AddFile(0x7777, bigtest::Noise(0x600000, 4));
  Open(b);
  zor::AsyncReadManager* m = zor::AsyncReadManager::Get();
  ASSERT_NE(m, nullptr);
  LOA_BeginSpeedMode(kWorld, 0);
  for (const StreamRecord& r : records) ASSERT_EQ(Fetch(r.key), bigtest::ToString(r.data));
  // Still in speed mode, the finished stream holds no cache block.
  EXPECT_TRUE(LOA_IsSpeedMode());
  // Both checks come before LOA_EndSpeedMode on purpose: reaching the end of the stream must
  // itself release the blocks.
  EXPECT_EQ(m->StreamCount(), 0u);
  EXPECT_EQ(m->FreeBudget(), m->TotalBudget());
  LOA_EndSpeedMode();
}

// Only its address matters, as a recognisable result for the loader to hand back.
u8 g_loaded;
std::string g_fetched;
// Unlike Fetch, this sets no key: it relies on LOA_Resolve to select the record of the request
// being served. The pointer it returns ends up in the request's out.
void* FetchOwnRecord(u32 position) {
  u32 length = 0;
  u8* p = BIG_ReadFile(position, &length, 1);
  g_fetched = std::string(reinterpret_cast<char*>(p), length);
  return &g_loaded;
}

TEST_F(BigStream, LoadersTakeTheirOwnRecordsAndTheEndNamesTheKey) {
  OpenStream({{0x101, Text("only")}});
  LOA_BeginSpeedMode(kWorld, 0);
  P32<void> out;
  LOA_AddRequest(0x101, &out, FetchOwnRecord, 0x11);
  LOA_Resolve();
  EXPECT_EQ(g_fetched, "only");
  EXPECT_EQ(out.get(), &g_loaded);
  LOA_AddRequest(0x102, &out, FetchOwnRecord, 0x11);
  EXPECT_EXIT(LOA_Resolve(), ExitedWithCode(255),
              "\nReached End Of Stream. Looks like a key\\[00000102\\] was not found in the "
              "stream.\n");
}

TEST_F(BigStream, ReadsUpToTheDecodeBufferSize) {
  Bytes data = bigtest::Pattern(0x100000 + 64, 9);
  BigFileBuilder b;
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(data, BlockMode::kBest));
  Open(b);
  LOA_BeginSpeedMode(kWorld, 0);
  // One byte over the limit is refused. The attempt happens in the child, so the parent's next
  // fetch still starts at the first byte.
  EXPECT_EXIT(LOA_FetchBuffer(0x100001), ExitedWithCode(255),
              "Decompression Buffer not big enough. Need 1048577 bytes to go through "
              "decompression.");
  u8* p = LOA_FetchBuffer(0x100000);
  EXPECT_EQ(std::memcmp(p, data.data(), 0x100000), 0);
  EXPECT_EQ(std::memcmp(LOA_FetchBuffer(64), data.data() + 0x100000, 64), 0);
}

TEST_F(BigStream, ABlockThatCannotFitStops) {
  // Ten bytes are kept from the last read; seven blocks fit behind them, the
  // eighth does not.
  Bytes data = bigtest::Pattern(0x200000, 10);
  BigFileBuilder b;
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(data, BlockMode::kBest));
  Open(b);
  LOA_BeginSpeedMode(kWorld, 0);
  // Eight blocks of 0x20000 bytes decode to 1048576, of which 1048566 are taken, leaving 10. The
  // next fetch wants 983040, but 10 + 7 * 131072 = 917514 is too few, and an eighth block would
  // need 1048586 bytes, ten more than the buffer has.
  EXPECT_EQ(std::memcmp(LOA_FetchBuffer(0x100000 - 10), data.data(), 0x100000 - 10), 0);
  EXPECT_EXIT(LOA_FetchBuffer(0xF0000), ExitedWithCode(255),
              "Read Buffer not big enough. Need 1048586 bytes..");
}

TEST_F(BigStream, SizeOverrideCutsTheStream) {
  std::vector<StreamRecord> records = {{0x101, bigtest::Noise(0x30000, 1)}, {0x102, Text("late")}};
  // Built only to measure its first block; the mode must match the default of OpenStream, or the
  // override would cut the stream elsewhere.
  Bytes file = bigtool::CompressedStreamFile(bigtool::StreamRecords(records), BlockMode::kBest);
  // Only the length word and the first block.
  u32 firstBlock = 8 + (BIGcomp_ReadWord(file.data() + 4) & 0x7FFFFFFF);
  // The first block decodes to at most 0x20000 bytes, so record 0x101 with its 0x30000 bytes
  // cannot be completed.
  keyValues_ = {{bigtool::StreamKeyFor(kWorld, false), 4 + firstBlock}};
  OpenStream(records);
  LOA_BeginSpeedMode(kWorld, 0);
  EXPECT_EXIT(Fetch(0x101), ExitedWithCode(255), "Reached End Of Stream");
}

TEST_F(BigStream, BadStreamFilesStopCleanly) {
  // A block header whose decoded size exceeds what any block may hold.
  Bytes bad;
  bigtool::PutU32(bad, 0x20001);
  bigtool::PutU32(bad, 20);
  bad.resize(bad.size() + 40, 0);
  BigFileBuilder b;
  b.AddFile(bigtool::StreamKeyFor(kWorld, false), bad);
  Open(b);
  LOA_BeginSpeedMode(kWorld, 0);
  EXPECT_EXIT(Fetch(0x101), ExitedWithCode(255), "Decode error");
  LOA_EndSpeedMode();
  BIG_Close();
  opened_ = false;
  // A stream whose length (key/value override) runs past the end of the file.
  keyValues_ = {{bigtool::StreamKeyFor(kWorld, false), 0x7FFFFFF0u}};
  OpenStream({{0x101, Text("x")}});
  LOA_BeginSpeedMode(kWorld, 0);
  EXPECT_EXIT(Fetch(0x101), ExitedWithCode(255), "Error while reading file");
}

// Stored blocks of the largest size a header allows (their padding
// skipped), set behind a small one so that every refill leaves most of a
// block in the staging buffer: each refill tops the buffer up to the refill
// size at most, and both readers give the decoded bytes in order.
TEST_F(BigStream, LargestBlocksAtTheStagingBuffersEdge) {
  Bytes file, decoded;
  // Appends a block whose stored size exceeds its data: header, data, then 0xEE padding up to
  // stored bytes. The data alone go to decoded, so padding that leaks into the output breaks the
  // comparison.
  auto addStored = [&](const Bytes& data, u32 stored) {
    bigtool::PutU32(file, static_cast<u32>(data.size()));
    bigtool::PutU32(file, stored);
    file.insert(file.end(), data.begin(), data.end());
    file.resize(file.size() + stored - data.size(), 0xEE);
    decoded.insert(decoded.end(), data.begin(), data.end());
  };
  addStored(bigtest::Pattern(100, 1), 113);
  for (u32 i = 0; i < 5; ++i) addStored(bigtest::Noise(0x20000, 2 + i), BIGcomp_kMaxStored);
  // The edge case depends on this: a largest block with its header fills one refill exactly, so
  // the 121 bytes of the small block in front shift every later block across a refill boundary.
  ASSERT_EQ(BIGcomp_kMaxStored + BIGcomp_kHeaderSize, BIG_kStreamRefill);
  bigtool::PutU32(file, 0);  // the end mark
  bigtool::PutU32(file, 0);  // filler the reader never fetches
  BigFileBuilder b;
  b.AddFile(bigtool::StreamKeyFor(kWorld, false), file);
  Open(b);

  LOA_BeginSpeedMode(kWorld, 0);
  Bytes got;
  // The sizes add up to 100 + 5 * 0x20000, all of the decoded data, and fall one byte short of, on
  // and one byte past block ends.
  for (u32 n : {100u, 0x1FFFFu, 1u, 0x20000u, 0x3FFFFu, 0x20001u}) {
    u8* p = LOA_FetchBuffer(n);
    got.insert(got.end(), p, p + n);
  }
  EXPECT_TRUE(got == decoded);
  LOA_EndSpeedMode();

  // Beginning speed mode again restarts the stream at its first block, so the second reader sees
  // the same bytes.
  LOA_BeginSpeedMode(kWorld, 0);
  got.assign(decoded.size(), 0);
  BIG_ReadAt(0, got.data(), 0x20001);
  BIG_ReadAt(0, got.data() + 0x20001, static_cast<u32>(decoded.size()) - 0x20001);
  EXPECT_TRUE(got == decoded);
  LOA_EndSpeedMode();
}

TEST_F(BigStream, SynchronousReadsOfTheStream) {
  Bytes decoded = bigtest::Pattern(0x50000, 11);
  Bytes raw = bigtest::Noise(0x30000, 12);
  BigFileBuilder b;
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(decoded, BlockMode::kDouble));
  // The key comes to 0xFF4A1234, the one that 0xFF400000 yields once the world's stream has been
  // the last one.
  b.AddFile(0xFF400000u | bigtool::StreamKeyFor(kWorld, false), bigtool::RawStreamFile(raw));
  Open(b);
  LOA_BeginSpeedMode(kWorld, 0);
  Bytes got(0x50000);
  BIG_ReadAt(0, got.data(), 100);
  // Positions stay 0, since each read continues where the previous one ended: 100 + 0x30000 =
  // 0x30064, the offset of the third.
  BIG_ReadAt(0, got.data() + 100, 0x30000);
  BIG_ReadAt(0, got.data() + 0x30064, 0x50000 - 0x30064);
  EXPECT_EQ(got, decoded);
  LOA_EndSpeedMode();
  // Must follow the world's stream, whose low key bits it takes over; this stream is raw, so its
  // bytes arrive without decoding.
  LOA_BeginSpeedMode(0xFF400000u, 0);
  ASSERT_TRUE(LOA_IsSpeedMode());
  Bytes piece(0x30000);
  BIG_ReadAt(0, piece.data(), 0x30000);
  EXPECT_EQ(piece, raw);
}

}  // namespace

}  // namespace big_stream_test
