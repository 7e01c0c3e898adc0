#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/loader/loa_memory.h"
#include "base/loader/loader.h"
#include "big_fixture.h"
#include "support/live_blocks.h"

namespace bigfile_test {

namespace {

using bigtest::BigTest;
using bigtest::Text;
using bigtool::BigFileBuilder;
using bigtool::Bytes;

using ::testing::ExitedWithCode;

std::string U32(u32 v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Header, written field by field from the format's table.
std::string Header(const char def[4], u32 numFiles, u32 numFat, u32 universe) {
  std::string h(def, 4);
  h += U32(0) + U32(numFiles);
  for (int i = 0; i < 6; ++i) h += U32(0);
  return h + U32(numFat) + U32(universe);
}

// A bigfile assembled by hand, without the writer: one descriptor, a file
// table of three entries (one free) and two files, one of them a link.
std::string HandMadeBigfile() {
  std::string b = Header("BIG\0", 2, 1, 0x3A000001u);  // 44 bytes
  // Descriptor at 44: 3 entries, table at 68 + 20 + 12 = 100, last in chain.
  b += U32(3) + U32(0) + U32(100) + U32(0xFFFFFFFFu) + U32(0) + U32(0);  // up to 68
  b += U32(16) + "hello, bigfile!!";                                     // 68: key 0x10
  b += U32(0x80000008u) + U32(0x10) + U32(0);                            // 88: link -> 0x10
  b += U32(68) + U32(0x10) + U32(0) + U32(0xFFFFFFFFu) + U32(88) + U32(0x20);
  return b;
}

TEST_F(BigTest, HandMadeBigfileOpensAndReads) {
  OpenBytes(HandMadeBigfile());
  EXPECT_EQ(BIG_gst.st_ToSave.ul_NumFiles, 2u);
  EXPECT_EQ(BIG_FirstWorldKey(), 0x3A000001u);
  EXPECT_EQ(BIG_KeyToPos(0x10), 68u);
  EXPECT_EQ(BIG_KeyToPos(0x20), 88u);
  EXPECT_EQ(BIG_gst.st_KeyTable.i_Count, 2);
  EXPECT_EQ(Read(0x10), "hello, bigfile!!");
  EXPECT_EQ(Read(0x20), "hello, bigfile!!");  // variant 1 missing: record 0
  EXPECT_EQ(BIG_GetFileLength(88), 8u);
  EXPECT_EQ(BIG_gst_KeyValues.i_Count, 0);
  // Closed, it names no first world and no files.
  BIG_Close();
  opened_ = false;
  EXPECT_EQ(BIG_FirstWorldKey(), 0u);
  EXPECT_EQ(BIG_gst.st_ToSave.ul_NumFiles, 0u);
}

TEST_F(BigTest, EmptyDescriptorIsNotSeekedTo) {
  // Two descriptors: the first holds nothing and names an impossible table
  // position; the second (in front of its table at 92) holds one file.
  std::string b = Header("BIG\0", 1, 2, 0);
  b += U32(0) + U32(0) + U32(0xFFFFFFF0u) + U32(92) + U32(0) + U32(0);  // 44..68
  b += U32(1) + U32(0) + U32(92) + U32(0xFFFFFFFFu) + U32(0) + U32(0);  // 68..92
  b += U32(100) + U32(0x10);                                            // 92: table
  b += U32(3) + "abc";                                                  // 100: file
  OpenBytes(b);
  EXPECT_EQ(Read(0x10), "abc");
}

TEST_F(BigTest, WriterOutputMatchesTheHandMadeLayout) {
  // The writer puts the entries in front of the table; compare reads, not
  // bytes, against the hand-made file's reading.
  BigFileBuilder b;
  b.SetUniverseKey(0x3A000001u);
  b.AddFile(0x10, Text("hello, bigfile!!"));
  b.AddFreeEntry();
  b.AddLink(0x20, {0x10});
  std::string bytes = bigtest::ToString(b.Build());
  ASSERT_EQ(bytes.substr(0, 12), std::string("BIG\0", 4) + U32(0) + U32(2));
  EXPECT_EQ(bytes.substr(36, 8), U32(1) + U32(0x3A000001u));
  EXPECT_EQ(bytes.substr(68, 20), U32(16) + "hello, bigfile!!");
  Open(b);
  EXPECT_EQ(Read(0x20), "hello, bigfile!!");
}

TEST_F(BigTest, SignatureMustEndInAZeroByte) {
  for (char c : {'\x01', 'G', '\xFF'}) {
    const char def[4] = {'B', 'I', 'G', c};
    EXPECT_EXIT(OpenBytes(Header(def, 0, 0, 0)), ExitedWithCode(255), "Big file corrupt");
  }
  const char ok[4] = {'B', 'I', 'G', 0};
  OpenBytes(Header(ok, 0, 0, 0));
  EXPECT_EQ(BIG_gst.st_KeyTable.i_Count, 0);
}

TEST_F(BigTest, FatChainAcrossDescriptorsWithFreeEntries) {
  BigFileBuilder b;
  b.SetEntriesPerFat(7);
  std::vector<u32> keys;
  for (u32 i = 0; i < 40; ++i) {
    u32 key = 0x05000000u + (i * 7919u) % 1000u;  // not in order
    keys.push_back(key);
    b.AddFile(key, Text("file " + std::to_string(i)));
    if (i % 5 == 0) b.AddFreeEntry();
  }
  Open(b);
  EXPECT_EQ(BIG_gst.st_ToSave.ul_NumFat, 7u);
  EXPECT_EQ(BIG_gst.st_KeyTable.i_Count, 40);
  for (u32 i = 0; i < keys.size(); ++i) EXPECT_EQ(Read(keys[i]), "file " + std::to_string(i));
  // Free entries are not in the table.
  EXPECT_EQ(LOA_SortedArray_Search(0xFFFFFFFFu, &BIG_gst.st_KeyTable), 0xFFFFFFFFu);
}

TEST_F(BigTest, FileTableOf250EntriesIsReadWhole) {
  BigFileBuilder b;
  for (u32 i = 0; i < 250; ++i) b.AddFile(0x100 + i, Text(std::to_string(i)));
  Open(b);
  ASSERT_EQ(BIG_gst.dst_FatTable[0].ul_NumEntries, 250u);
  EXPECT_EQ(BIG_gst.st_KeyTable.i_Count, 250);
  for (u32 i : {0u, 99u, 100u, 199u, 200u, 249u}) EXPECT_EQ(Read(0x100 + i), std::to_string(i));
}

TEST_F(BigTest, FileTableCutShortInItsLastBatch) {
  // 250 entries: the third batch lacks 20 entries; 8,250: so does the batch
  // read after the table's first 8,000 entries.
  for (u32 files : {250u, 8250u}) {
    BigFileBuilder b;
    b.SetEntriesPerFat(files);
    for (u32 i = 0; i < files; ++i) b.AddFile(0x100 + i, Text("x"));
    std::string bytes = bigtest::ToString(b.Build());
    bytes.resize(bytes.size() - 8 * 20);
    EXPECT_EXIT(OpenBytes(bytes), ExitedWithCode(255), "Error while reading file") << files;
  }
}

TEST_F(BigTest, FileTablesLongerThanEightThousandEntriesAreReadWhole) {
  // Tables of 8,250 entries and the rest, free entries among them: every batch
  // after the first 8,000 entries of a table, and the second table behind
  // the first, hands over its own entries.
  BigFileBuilder b;
  b.SetEntriesPerFat(8250);
  std::vector<u32> keys;
  for (u32 i = 0; i < 8300; ++i) {
    keys.push_back(0x07000000u + (i * 7919u) % 100003u);  // not in order
    b.AddFile(keys.back(), Text(std::to_string(i)));
    if (i % 97 == 0) b.AddFreeEntry();
  }
  Open(b);
  ASSERT_EQ(BIG_gst.st_ToSave.ul_NumFat, 2u);
  ASSERT_EQ(BIG_gst.dst_FatTable[0].ul_NumEntries, 8250u);
  EXPECT_EQ(BIG_gst.st_KeyTable.i_Count, 8300);
  for (u32 i = 0; i < keys.size(); ++i) ASSERT_EQ(Read(keys[i]), std::to_string(i)) << i;
}

TEST_F(BigTest, UnknownKeys) {
  BigFileBuilder b;
  b.AddFile(0x10, Text("a"));
  Open(b);
  EXPECT_EQ(BIG_KeyToPos(0x12345678u),
            0x12345678u);  // compiled AI functions in use
  AI_gb_CompiledFunctions = 0;
  EXPECT_EQ(BIG_KeyToPos(0x12345678u), 0xFFFFFFFFu);
  LOA_gi_SpeedMode = LOA_kSpeedModeOn;
  EXPECT_EQ(BIG_KeyToPos(0x12345678u), 0x12345678u);
  LOA_gi_SpeedMode = 0;
}

struct LinkCase {
  i32 variant;
  std::vector<u32> records;
  u32 expected;
};

TEST(BigLinkKey, ChoosesTheVariantOrRecordZero) {
  const LinkCase cases[] = {
      {1, {0x10, 0x11, 0x12}, 0x11},  {4, {0x10, 0x11, 0x12, 0x13, 0x14}, 0x14},
      {4, {0x10, 0x11, 0x12}, 0x10},   // too few records
      {1, {0x10, 0x00, 0x12}, 0x10},   // variant record empty
      {1, {0x00, 0x00}, 0xFFFFFFFFu},  // chosen key 0
      {-1, {0x10, 0x11}, 0x10},        // no such variant
  };
  for (const LinkCase& c : cases) {
    Bytes d;
    for (u32 k : c.records) {
      bigtool::PutU32(d, k);
      bigtool::PutU32(d, 0);
    }
    BIG_SetLinkVariant(c.variant);
    EXPECT_EQ(BIG_LinkKey(d.data(), static_cast<u32>(d.size())), c.expected) << c.variant;
  }
  EXPECT_EQ(BIG_LinkKey(nullptr, 8), 0xFFFFFFFFu);
  u8 shortLink[4] = {0x10, 0, 0, 0};
  EXPECT_EQ(BIG_LinkKey(shortLink, 4), 0xFFFFFFFFu);
  BIG_SetLinkVariant(1);
}

TEST_F(BigTest, LinksFollowTheSelectedVariant) {
  BigFileBuilder b;
  b.AddFile(0x10, Text("zero"));
  b.AddFile(0x14, Text("four"));
  b.AddLink(0x20, {0x10, 0, 0, 0, 0x14});
  b.AddLink(0x21, {0x10, 0x999});  // variant 1 names a missing key
  b.AddLink(0x22, {0x22});         // a link to itself
  Open(b);
  BIG_SetLinkVariant(4);
  EXPECT_EQ(Read(0x20), "four");
  BIG_SetLinkVariant(1);
  EXPECT_EQ(Read(0x20), "zero");
  EXPECT_EQ(Read(0x20, 0).size(), 40u);  // the records themselves
  AI_gb_CompiledFunctions = 0;
  u32 length = 7;
  BIG_ReadFile(BIG_KeyToPos(0x21), &length, 1);
  EXPECT_EQ(length, 0u);
  length = 7;
  BIG_ReadFile(BIG_KeyToPos(0x22), &length, 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EXIT(BIG_ReadFileAlloc(BIG_KeyToPos(0x21), &length, 1), ExitedWithCode(255),
              "fseek error");
}

TEST_F(BigTest, PositionsOf2GBOrMoreStopWithTheSeekError) {
  // File positions are signed 32-bit seek offsets: a table entry at 2 GB or
  // beyond cannot be reached and stops the read, never wraps to the start.
  BigFileBuilder b;
  b.AddFile(0x10, Text("zero"));
  Open(b);
  AI_gb_CompiledFunctions = 0;
  for (u32 position : {0x80000000u, 0xFFFFFFF0u}) {
    u32 length = 0;
    EXPECT_EXIT(BIG_ReadFileAlloc(position, &length, 1), ExitedWithCode(255), "fseek error") << position;
  }
}

TEST_F(BigTest, ReadFileAndTheTemporaryBuffer) {
  BigFileBuilder b;
  b.AddFile(0x10, Bytes());
  b.AddFile(0x11, Bytes(5000, 'a'));
  b.AddFile(0x12, Text("0123456789"));
  Open(b);
  u32 length = 99;
  u8* p = BIG_ReadFile(BIG_KeyToPos(0x10), &length, 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(BIG_ReadFileAlloc(BIG_KeyToPos(0x10), &length, 1), nullptr);
  EXPECT_EQ(length, 0u);
  u8* big = BIG_ReadFile(BIG_KeyToPos(0x11), &length, 1);
  u8* small = BIG_ReadFile(BIG_KeyToPos(0x12), &length, 1);
  EXPECT_EQ(big, small);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small)), "0123456789");
  u8* block = BIG_ReadFileAlloc(BIG_KeyToPos(0x12), &length, 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block)), "0123456789");
  LOA_MemFree(block);
  u8 raw[4];
  BIG_ReadAt(BIG_KeyToPos(0x12), raw, 4);
  EXPECT_EQ(raw[0], 10);
  EXPECT_EQ(BIG_GetFileLength(BIG_KeyToPos(0x11)), 5000u);
}

TEST_F(BigTest, KeyValueTable) {
  BigFileBuilder b;
  b.AddKeyValue(0x30, 3);
  b.AddKeyValue(0x10, 1);
  b.AddKeyValue(0x20, 2);
  Open(b);
  EXPECT_EQ(BIG_gst_KeyValues.i_Count, 3);
  EXPECT_EQ(LOA_SortedArray_Search(0x10, &BIG_gst_KeyValues), 1u);
  EXPECT_EQ(LOA_SortedArray_Search(0x30, &BIG_gst_KeyValues), 3u);
  EXPECT_EQ(LOA_SortedArray_Search(0x40, &BIG_gst_KeyValues), 0xFFFFFFFFu);
  // The close frees the table; its storage is not used again.
  BIG_Close();
  opened_ = false;
  EXPECT_EQ(BIG_gst_KeyValues.dst_Pairs, nullptr);
  EXPECT_EQ(BIG_gst_KeyValues.i_Count, 0);
  BigFileBuilder none;
  none.AddFile(0x10, Text("a"));
  Open(none);
  EXPECT_EQ(BIG_gst_KeyValues.i_Count, 0);
}

// Emptying the key values, as each engine start does, gives back the table
// a bigfile filled: no block is left over.
TEST_F(BigTest, EmptyingTheKeyValuesGivesBackTheirTable) {
  BigFileBuilder b;
  b.AddKeyValue(0x10, 1);
  Open(b);
  const u32 blocks = test::LiveEngineBlocks();
  LOA_InitKeyValues();
  EXPECT_LT(test::LiveEngineBlocks(), blocks);
  EXPECT_EQ(BIG_gst_KeyValues.i_Count, 0);
  const u32 empty = test::LiveEngineBlocks();
  for (int i = 0; i < 5; ++i) LOA_InitKeyValues();
  EXPECT_EQ(test::LiveEngineBlocks(), empty);
}

TEST_F(BigTest, MalformedIndexesStopCleanly) {
  const char def[4] = {'B', 'I', 'G', 0};
  struct Case {
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {Header(def, 1, 1, 0).substr(0, 30), "Error while reading file"},
      {Header(def, 1, 0x0FFFFFFF, 0), "Error while reading file"},  // more descriptors than bytes
      // 0x0AAAAAAA descriptors take 0xFFFFFFF0 bytes: the count fits in 32
      // bits and must still be refused before anything is allocated.
      {Header(def, 1, 0x0AAAAAAA, 0) + std::string(48, '\0'), "Error while reading file"},
      {Header(def, 0xFFFFFFFFu, 2, 0) + U32(0) + U32(0) + U32(0) + U32(10) + U32(0) + U32(0) +
           std::string(24, '\0'),
       "fseek error"},  // next table before offset 24
      {Header(def, 1, 1, 0) + U32(0x20000000) + U32(0) + U32(68) + U32(0xFFFFFFFFu) + U32(0) +
           U32(0),
       "Error while reading file"},  // a table far larger than the file
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(OpenBytes(c.bytes), ExitedWithCode(255), c.message);
  }
}

// A chain of 300 descriptors in an 8 KB file, each naming one table entry.
std::string ChainOf300(bool repeat, u32 entriesEach, u32 tablePos) {
  const char def[4] = {'B', 'I', 'G', 0};
  std::string b = Header(def, 1, 300, 0);
  // Descriptor 0 at 44. Repeating: it names itself as the next one (44 + 24).
  // Otherwise every descriptor i + 1 lies 24 bytes behind descriptor i, so
  // the chain runs on through the padding.
  for (u32 i = 0; i < (repeat ? 1u : 300u); ++i) {
    u32 next = repeat ? 44 + 24 : 44 + 24 * (i + 2);
    b += U32(entriesEach) + U32(0) + U32(tablePos) + U32(i + 1 == 300 ? 0xFFFFFFFFu : next) +
         U32(0) + U32(0);
  }
  b.resize(tablePos, '\0');
  b += U32(0) + U32(0x10);
  b.resize(8192, '\0');
  return b;
}

TEST_F(BigTest, AFatChainThatRepeatsIsRefused) {
  // Without the check, the repeated descriptor's table is read 300 times
  // (the time grows with the square of the file's size).
  EXPECT_EXIT(OpenBytes(ChainOf300(true, 1, 7800)), ExitedWithCode(255), "Big file corrupt");
  // 300 distinct descriptors that name overlapping tables of 30 entries
  // (9000 entries, 72000 bytes) claim more than the 8 KB file holds.
  EXPECT_EXIT(OpenBytes(ChainOf300(false, 30, 7800)), ExitedWithCode(255),
              "Error while reading file");
  // The same chain with one entry each opens.
  OpenBytes(ChainOf300(false, 1, 7800));
  EXPECT_EQ(BIG_KeyToPos(0x10), 0u);
  EXPECT_EQ(BIG_gst.st_KeyTable.i_Count, 300);
}

TEST_F(BigTest, EntryLongerThanTheFileIsAShortRead) {
  BigFileBuilder b;
  b.AddFile(0x10, Text("abcd"));
  std::string bytes = bigtest::ToString(b.Build());
  // The entry's length word sits at 68: claim two gigabytes.
  bytes[68 + 3] = 0x7F;
  OpenBytes(bytes);
  EXPECT_EXIT(Read(0x10), ExitedWithCode(255), "Error while reading file");
  u32 length = 0;
  EXPECT_EXIT(BIG_ReadFileAlloc(BIG_KeyToPos(0x10), &length, 1), ExitedWithCode(255),
              "Error while reading file");
}

TEST_F(BigTest, MissingBigfile) {
  EXPECT_EXIT(BIG_Open((dir_ / "none.bf").c_str()), ExitedWithCode(255), "Unable to open file");
}

}  // namespace

namespace {

TEST_F(BigTest, TheDemoTreeBigfileOpens) {
  std::string tree = dir_ / "demo";
  ASSERT_EQ(std::system((test::BinDir() + "/make_demo_tree " + tree).c_str()), 0);
  BIG_Open((tree + "/Tarvek.BF").c_str());
  opened_ = true;
  // The header names the universe: the demo's game-state instance.
  EXPECT_EQ(BIG_FirstWorldKey(), 0xCC00008Eu);
  EXPECT_EQ(Read(0x01000002u), "Tarvek demo data");
  EXPECT_EQ(LOA_SortedArray_Search(0x01000001u, &BIG_gst_KeyValues), 1u);
  // The universe script is interpreted, and the game links compiled
  // models: its files are read in the plain form, with no stream.
  LOA_BeginSpeedMode(0xCC00008Eu, 0);
  EXPECT_FALSE(LOA_IsSpeedMode());
}

TEST_F(BigTest, CommandLineBuilder) {
  test::WriteFile(dir_ / "a.bin", "alpha");
  test::WriteFile(dir_ / "r.bin", "record");
  std::string out = dir_ / "Built.BF";
  std::string cmd = test::BinDir() + "/make_bigfile " + out +
                    " --universe 3a000007 --per-fat 2 file:10=" + (dir_ / "a.bin") +
                    " free link:11=10 kv:10=5 stream:ff0a0001=3a000001@" + (dir_ / "r.bin");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  BIG_Open(out.c_str());
  opened_ = true;
  EXPECT_EQ(BIG_FirstWorldKey(), 0x3A000007u);
  EXPECT_EQ(Read(0x11), "alpha");
  EXPECT_EQ(LOA_SortedArray_Search(0x10, &BIG_gst_KeyValues), 5u);
  LOA_BeginSpeedMode(0x3A000001u, 0);
  LOA_SetFetchKey(0x3A000001u);
  u32 length = 0;
  u8* p = BIG_ReadFile(0, &length, 1);
  LOA_SetFetchKey(0xFFFFFFFFu);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), length), "record");
  EXPECT_NE(std::system((test::BinDir() + "/make_bigfile " + out + " bogus 2>/dev/null").c_str()),
            0);
}

}  // namespace

}  // namespace bigfile_test
