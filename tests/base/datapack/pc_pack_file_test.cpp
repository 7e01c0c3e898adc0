/*
 * Writes small data packs into a temporary folder, opens them with PCPackFile and checks both the
 * bytes read back and the global error code. The second constructor argument picks the form:
 * nonzero for one .BF file holding table and data, zero for a table with its data in a separate
 * .BIG file. Opening a pack reads the table and reports 300 for a missing file or 301 for a bad
 * table. ReadFile then looks an entry up by name and reports 301 when its bytes cannot be had. The
 * code lives in a global, so it is cleared wherever a fresh one is expected.
 */
#include "base/datapack/pc_pack_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "datapack/datapack_writer.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace pc_pack_file_test {

namespace {

using tools::PackEntry;

// Runs each test in a fresh folder (the pack is named relative to the
// current directory, and exit codes write "JIXError.DAT" there).
class DataPackTest : public ::testing::Test {
 protected:
  DataPackTest() : old_(plat::GetCurrentDir()) {
    plat::SetCurrentDir(dir_.path());
    APP_gi_ErrorCode = 0;
  }
  // The body runs before dir_ is destroyed, so the process has left the temporary folder by then.
  ~DataPackTest() override {
    plat::SetCurrentDir(old_);
    APP_gi_ErrorCode = 0;
  }

  // The file's bytes, or "<null>" / "<short>" when there is none.
  static std::string Contents(PCPackFile& pack, const char* name) {
    PCPackFileData* d = pack.ReadFile(name);
    if (!d) return "<null>";
    // A size of 0 gives "<short>" for an empty file as well as a failed read; only the error code
    // tells them apart.
    std::string s = d->size ? std::string(reinterpret_cast<char*>(d->data), d->size) : "<short>";
    d->Release();
    return s;
  }

  test::TempDir dir_;
  std::string old_;
};

// The explicit length 4 keeps the zero bytes, at which a plain C string would end.
const std::vector<PackEntry> kFiles = {
    {"jix4pclocal.dat", "local settings"},
    {"Menus/Main.xml", "<menu/>"},
    {"gamepads.dat", std::string("\x01\x00\x02\x00", 4)},
    {"empty.bin", ""},
};

TEST_F(DataPackTest, ReadsFilesWholeInBothForms) {
  for (bool single : {true, false}) {
    ASSERT_TRUE(tools::WriteDataPack("Pack", kFiles, single));
    PCPackFile pack("Pack", single);
    EXPECT_EQ(APP_GetErrorCode(), 0) << single;
    EXPECT_EQ(pack.EntryCount(), 4u);
    EXPECT_EQ(Contents(pack, "jix4pclocal.dat"), "local settings");
    EXPECT_EQ(Contents(pack, "MENUS/main.XML"), "<menu/>");
    EXPECT_EQ(Contents(pack, "gamepads.dat"), std::string("\x01\x00\x02\x00", 4));
    EXPECT_EQ(Contents(pack, "missing.dat"), "<null>");
    PCPackFileData* e = pack.ReadFile("empty.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 0u);
    e->Release();
    EXPECT_EQ(APP_GetErrorCode(), 0);
  }
}

// The table size leaves out its own word: 20 bytes of head plus 6 of name make 26. Data starts at
// byte 30, so offset 2 skips the dots and lands on "xyz".
TEST_F(DataPackTest, ReadsAHandWrittenPack) {
  // T = 26: one entry {7, offset 2, size 3, 0, length 6, "a\\b.tx"}; data
  // "..xyz".
  const unsigned char bytes[] = {26, 0, 0, 0,                       // table size
                                 7,  0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,  //
                                 6,  0, 0, 0, 'a', '\\', 'b', '.', 't', 'x',        //
                                 '.', '.', 'x', 'y', 'z'};
  test::WriteFile(dir_ / "hand.bf", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  PCPackFile pack("HAND", 1);  // the file name matches in any case too
  EXPECT_EQ(APP_GetErrorCode(), 0);
  PCPackFileData* d = pack.ReadFile("A\\B.TX");
  ASSERT_NE(d, nullptr);
  char buf[4] = {};
  EXPECT_TRUE(d->Read(2, buf));
  EXPECT_FALSE(d->Read(2, buf + 2));  // one byte left: nothing copied
  EXPECT_EQ(d->position, 2u);
  EXPECT_TRUE(d->Read(1, buf + 2));
  EXPECT_STREQ(buf, "xyz");
  EXPECT_FALSE(d->Read(1, buf));
  EXPECT_TRUE(d->Read(0, buf));
  d->Release();
}

// The "late" record takes 24 bytes, a 20-byte head and 4 of name, so cutting at 10 splits the head
// and at 22 the name. A name of 255 is still accepted, 256 is not.
TEST_F(DataPackTest, MalformedTablesStopWith301AndKeepEarlierEntries) {
  std::string name255(255, 'n');
  std::string name256(256, 'm');
  const std::string late = tools::PackTableRecord("late", 0, 1);
  struct Case {
    const char* what;
    std::string rest;   // what follows the two good records
    bool cutFile;       // the file ends with rest (no data area)
    u32 extraSize;      // added to the table size word
  } cases[] = {
      {"fourth word not 0", tools::PackTableRecord("bad", 0, 1, 5) + late, false, 0},
      {"name of 256", tools::PackTableRecord(name256, 0, 1) + late, false, 0},
      {"file cut inside a record head", late.substr(0, 10), true, 0},
      {"file cut inside a name", late.substr(0, 22), true, 0},
      {"table size past the file", late, false, 1000000},
  };
  for (const Case& c : cases) {
    APP_gi_ErrorCode = 0;
    std::string table = tools::PackTableRecord("good", 0, 4) + tools::PackTableRecord(name255, 4, 2) + c.rest;
    std::string file;
    // The extra million moves the start of the data area past the end of the file, so entries are
    // listed but have no bytes.
    tools::PutU32(file, static_cast<u32>(table.size()) + c.extraSize);
    file += table;
    if (!c.cutFile) file += "GOODxx";
    test::WriteFile(dir_ / "JIXData.BF", file);
    PCPackFile pack("JIXData", 1);
    EXPECT_EQ(APP_GetErrorCode(), 301) << c.what;
    // The entries before the fault are there; their data only where the
    // file holds a data area where the table says.
    bool readable = !c.cutFile && c.extraSize == 0;
    EXPECT_EQ(Contents(pack, "GOOD"), readable ? "GOOD" : "<short>") << c.what;
    EXPECT_EQ(Contents(pack, name255.c_str()), readable ? "xx" : "<short>") << c.what;
    EXPECT_EQ(Contents(pack, "bad"), "<null>") << c.what;
    // Reading stops at the first bad record, so "late" is listed only when the size word alone is
    // wrong.
    EXPECT_EQ(Contents(pack, "late"), c.extraSize ? "<short>" : "<null>") << c.what;
  }
}

TEST_F(DataPackTest, MissingFilesGive300) {
  PCPackFile none("JIXData", 1);
  EXPECT_EQ(APP_GetErrorCode(), 300);
  EXPECT_EQ(none.ReadFile("jix4pclocal.dat"), nullptr);
  // 300 is 0x012C, stored low byte first.
  EXPECT_EQ(test::ReadFile(dir_ / "JIXError.DAT"), std::string("\x2C\x01\0\0", 4));

  // A pair whose data file is missing.
  APP_gi_ErrorCode = 0;
  ASSERT_TRUE(tools::WriteDataPack("Pair", kFiles, false));
  std::remove((dir_ / "Pair.BIG").c_str());
  PCPackFile pair("Pair", 0);
  EXPECT_EQ(APP_GetErrorCode(), 300);
  APP_gi_ErrorCode = 0;
  // The table loaded, so the name is found and the result is not null, just empty.
  EXPECT_EQ(Contents(pair, "jix4pclocal.dat"), "<short>");
  EXPECT_EQ(APP_GetErrorCode(), 301);
}

// In 32 bits, offset plus size of "past" wraps to 0, and "huge" wraps once the data start of 74 is
// added (74 + 1 + 0xFFFFFFF0 gives 59, inside the 76-byte file). Extents are judged on reading, so
// opening reports nothing.
TEST_F(DataPackTest, EntriesPastTheDataGive301AndNoBytes) {
  std::string table = tools::PackTableRecord("ok", 0, 2) + tools::PackTableRecord("huge", 1, 0xFFFFFFF0u) +
                      tools::PackTableRecord("past", 0xFFFFFFFFu, 1);
  std::string file;
  tools::PutU32(file, static_cast<u32>(table.size()));
  file += table + "ok";
  test::WriteFile(dir_ / "JIXData.BF", file);
  PCPackFile pack("JIXData", 1);
  EXPECT_EQ(APP_GetErrorCode(), 0);
  for (const char* name : {"huge", "past"}) {
    APP_gi_ErrorCode = 0;
    EXPECT_EQ(Contents(pack, name), "<short>") << name;
    EXPECT_EQ(APP_GetErrorCode(), 301) << name;
  }
  EXPECT_EQ(Contents(pack, "ok"), "ok");
}

TEST_F(DataPackTest, ALaterEntryOfTheSameNameReplacesTheEarlier) {
  std::vector<PackEntry> files = {{"Same.txt", "first"}, {"SAME.TXT", "second"}};
  ASSERT_TRUE(tools::WriteDataPack("JIXData", files, true));
  PCPackFile pack("JIXData", 1);
  // Names differing only in case share one entry, so two records count as 1.
  EXPECT_EQ(pack.EntryCount(), 1u);
  EXPECT_EQ(Contents(pack, "same.txt"), "second");
}

}  // namespace

}  // namespace pc_pack_file_test
