/*
 * Tests reading files out of a package, a table file plus a data file, and the typed reader that
 * sits on a stream. The package tests write a small package into a fresh folder, open it by name,
 * and then start a read on a packed file before taking its bytes with Read or Poll. Reads go
 * through the shared asynchronous reader and disk cache, so files are closed before the fixture
 * checks that no cache block is still held. The typed reader is tested apart from that, on a
 * memory source with tiny windows.
 */
#include "base/packfiles/pack_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "base/file/disk_cache.h"
#include "base/file/file_exception.h"
#include "base/file/file_manager.h"
#include "base/packfiles/typed_stream.h"
#include "packfiles/package_writer.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace pack_file_test {

namespace {

using tools::PackEntry;

std::string Bytes(size_t n, u32 seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step, modulo 2^32. The top byte is used because the low bits of such a
    // generator repeat after short periods. The same seed gives the same bytes.
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<char>(seed >> 24);
  }
  return s;
}

// Packages are opened below "/disks/", which names files relative to the
// current directory: each test runs in a fresh folder.
class PackFileTest : public ::testing::Test {
 protected:
  // dir_ is declared before old_, so the folder exists when the body enters it. The destructor
  // goes back to old_ first, and dir_ is destroyed after that.
  PackFileTest() : old_(plat::GetCurrentDir()) {
    plat::SetCurrentDir(dir_.path());
    zor::FileManager* fm = zor::FileManager::GetInstance();
    zor::AsyncReadManager::Create(fm->DeviceOf("/disks/"));
  }
  ~PackFileTest() override {
    plat::SetCurrentDir(old_);
    // Closed files and stopped streams hold no cache blocks.
    EXPECT_EQ(zor::DiskCache::GetInstance()->ReferencedBlocks(), 0u);
  }

  // Waits (two seconds at most) until the stream holds n bytes.
  static void WaitReady(PackedFile* f, u32 n) {
    u64 deadline = plat::CounterNow() + 2 * plat::CounterFrequency();
    // The loop has to pump the reader itself while it waits. A failed ASSERT below leaves just
    // this helper; the calling test runs on.
    while (!zor::AsyncReadManager::Get()->IsReady(f->Stream(), n) && plat::CounterNow() < deadline) {
      zor::AsyncReadManager::Get()->Pump();
      plat::SleepMs(1);
    }
    ASSERT_TRUE(zor::AsyncReadManager::Get()->IsReady(f->Stream(), n));
  }

  test::TempDir dir_;
  std::string old_;
};

// Longer than two cache blocks of 262144 bytes, so reading it crosses block borders.
const std::string kBig = Bytes(600000, 7);
const std::string kHundred = Bytes(100, 9);

// One name has capitals and a backslash on purpose: lookups are expected to find it in any case,
// with a forward slash.
std::vector<PackEntry> SoundFiles() {
  return {{"Banks\\Main.BNK", kBig}, {"music/theme.wav", kHundred}, {"maps/level1.map", "map"}};
}

TEST_F(PackFileTest, FindsNamesInAnyCaseAndReadsFilesWhole) {
  ASSERT_TRUE(tools::WritePackage("Sound/Sound", SoundFiles()));
  PackFile pack("sound/sound");
  EXPECT_EQ(pack.Count(), 3u);
  EXPECT_TRUE(pack.TableComplete());
  EXPECT_TRUE(pack.Exists("banks/main.bnk"));
  EXPECT_TRUE(pack.Exists("BANKS/MAIN.BNK"));
  EXPECT_FALSE(pack.Exists("banks\\main.bnk"));  // callers turn '\' into '/'
  EXPECT_EQ(pack.OpenFile("nothing.wav", 0x900000), nullptr);

  PackedFile* f = pack.OpenFile("Banks/Main.bnk", 0x900000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Size(), kBig.size());
  f->StartRead(0, f->Size());
  // Nine reads are enough if each is filled: eight of 70001 give 560008 and the last brings 39992.
  // That last call still asks for 70001, so the buffer's end relies on Read handing out no more
  // than is pending.
  std::string out(kBig.size(), '\0');
  // In pieces that cross the cache's blocks.
  u32 got = 0;
  while (got < out.size()) got += f->Read(out.data() + got, 70001);
  EXPECT_TRUE(out == kBig);
  EXPECT_EQ(f->Read(out.data(), 10), 0u);  // nothing pending
  EXPECT_TRUE(f->IsDone());
  f->Close();

  PackedFile* m = pack.OpenFile("maps/level1.map", 100);
  // The file has 3 bytes, so a start at 1 leaves 2 of the 50 asked for. The zeroed buffer supplies
  // the terminator.
  m->StartRead(1, 50);  // kept inside the packed file
  char buf[8] = {};
  EXPECT_EQ(m->Read(buf, 8), 2u);
  EXPECT_STREQ(buf, "ap");
  m->Close();
}

TEST_F(PackFileTest, ReadsAHandWrittenTable) {
  // Two records: {9, offset 3, size 2, 9, 5, "x/a.b"} and {0, 0, 3, 0, 1, "c"}.
  const unsigned char fat[] = {9, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 'x', '/', 'a', '.', 'b',
                               0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'c'};
  // The extensions are in capitals while the package is opened in small letters. In the data file
  // "ccc" fills bytes 0 to 2 and "ab" bytes 3 and 4, the reverse of the table's order, so the
  // offsets must be honoured. The first and fourth words are 9 in one record and 0 in the other,
  // and both files read the same way.
  test::WriteFile(dir_ / "Sound/Sound.FAT", std::string(reinterpret_cast<const char*>(fat), sizeof fat));
  test::WriteFile(dir_ / "Sound/Sound.BIG", "cccab");
  PackFile pack("sound/sound");
  EXPECT_TRUE(pack.TableComplete());
  EXPECT_EQ(pack.Count(), 2u);
  for (auto [name, bytes] : {std::pair<const char*, const char*>{"X/A.B", "ab"}, {"c", "ccc"}}) {
    PackedFile* f = pack.OpenFile(name, 1024);
    ASSERT_NE(f, nullptr) << name;
    f->StartRead(0, f->Size());
    char buf[8] = {};
    EXPECT_EQ(f->Read(buf, sizeof buf), std::strlen(bytes)) << name;
    EXPECT_STREQ(buf, bytes);
    f->Close();
  }
}

TEST_F(PackFileTest, SeeksFromTheStartAndTheEnd) {
  ASSERT_TRUE(tools::WritePackage("sound/sound", SoundFiles()));
  PackFile pack("sound/sound");
  PackedFile* f = pack.OpenFile("music/theme.wav", 102400);
  f->StartRead(0, 100);
  // Origin 0 counts from the start, and origin 2 counts back from the end: offset 10 lands at 100
  // - 10 = 90 with 10 bytes pending. Targets outside the file are clamped, 150 to 100 and 500
  // before the end to 0. An unknown origin such as 7 yields 0xFFFFFFFF, after which there is
  // nothing to read back.
  struct Case {
    i32 offset, origin;
    u32 target, pending;
  } cases[] = {
      {10, 2, 90, 10}, {150, 0, 100, 0}, {0, 0, 0, 100}, {500, 2, 0, 100}, {0, 2, 100, 0}, {0, 7, 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    u32 target = f->Seek(c.offset, c.origin);
    EXPECT_EQ(target, c.target) << c.offset << "," << c.origin;
    if (target == 0xFFFFFFFFu) continue;
    EXPECT_EQ(f->Pending(), c.pending);
    std::string out(200, '\0');
    u32 n = f->Read(out.data(), 200);
    EXPECT_EQ(n, c.pending);
    // A target of 100 is still legal for substr and gives an empty string.
    EXPECT_TRUE(out.substr(0, n) == kHundred.substr(c.target));
    // Starts at 1 so that the check below proves Poll wrote the zero.
    u32 read = 1;
    EXPECT_EQ(f->Poll(0, out.data(), &read, 1), kPollDone);
    EXPECT_EQ(read, 0u);
  }
  f->Close();
}

TEST_F(PackFileTest, SeekingFromTheCurrentPositionStopsTheProcess) {
  // In this style the child process runs the test binary again from the start instead of going on
  // from a fork, which matters once other threads exist. The environment variable is set inside
  // the child, so the parent's stays as it was.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(tools::WritePackage("sound/sound", SoundFiles()));
  EXPECT_EXIT(
      {
        setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
        // Kept reachable: the process ends inside Seek.
        static PackFile* pack = new PackFile("sound/sound");
        static PackedFile* f = pack->OpenFile("music/theme.wav", 102400);
        static zor::AsyncReadStream* stream = f->Stream();
        (void)stream;
        f->Seek(0, 1);
      },
      ::testing::ExitedWithCode(255), "SeekFile_Current not supported");
}

TEST_F(PackFileTest, NonBlockingPollsAnswerByWhatIsBuffered) {
  // The theme starts 1 KB before the end of the first cache block.
  const u32 pad = 256 * 1024 - 1024;
  std::string theme = Bytes(8192, 3);
  ASSERT_TRUE(tools::WritePackage("sound/sound", {{"pad.bin", Bytes(pad, 1)}, {"theme.wav", theme}}));
  PackFile pack("sound/sound");
  PackedFile* f = pack.OpenFile("theme.wav", 1024);  // one kilobyte ahead
  // The read-ahead is 1024 bytes, so after the wait a request for 4096 cannot be met. It must
  // answer not ready, set the count to 0 and leave the position alone, while 1024 bytes can be
  // taken at once.
  f->StartRead(0, 8192);
  WaitReady(f, 1024);
  std::string out(8192, '\0');
  u32 read = 99;
  EXPECT_EQ(f->Poll(4096, out.data(), &read, 1), kPollNotReady);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(f->Position(), 0u);
  EXPECT_EQ(f->Poll(1024, out.data(), &read, 1), kPollMore);
  EXPECT_EQ(read, 1024u);
  // The rest arrives chunk by chunk; the last one completes the read.
  u32 got = 1024;
  // Seven chunks of 1024 remain. The limit on polls, with a millisecond of sleep for each unready
  // answer, ends the loop if data stops coming. An unready poll reports 0 bytes, so adding its
  // count is harmless.
  int polls = 0;
  i32 code = kPollMore;
  while (code != kPollDone && polls++ < 5000) {
    code = f->Poll(1024, out.data() + got, &read, 1);
    got += read;
    if (code == kPollNotReady) plat::SleepMs(1);
  }
  EXPECT_EQ(code, kPollDone);
  EXPECT_EQ(got, 8192u);
  EXPECT_TRUE(out == theme);
  EXPECT_EQ(f->Poll(0, out.data(), &read, 1), kPollDone);
  f->Close();
}

TEST_F(PackFileTest, BlockingPollsReturnWhatTheStreamHolds) {
  ASSERT_TRUE(tools::WritePackage("sound/sound", SoundFiles()));
  PackFile pack("sound/sound");
  PackedFile* f = pack.OpenFile("music/theme.wav", 102400);
  f->StartRead(0, 100);
  WaitReady(f, 100);
  std::string out(4096, '\0');
  u32 read = 0;
  EXPECT_EQ(f->Poll(0, out.data(), &read, 0), kPollMore);
  // The answer depends on what remains. Taking 60 of 100 leaves more; asking for 4096 with 40 left
  // returns those 40 as the last piece, and the next poll says done. Asking for exactly the
  // remaining 100, as further below, says done straight away.
  EXPECT_EQ(f->Poll(60, out.data(), &read, 0), kPollMore);
  EXPECT_EQ(read, 60u);
  // At the end of the file with fewer bytes than asked.
  EXPECT_EQ(f->Poll(4096, out.data() + 60, &read, 0), kPollLast);
  EXPECT_EQ(read, 40u);
  EXPECT_TRUE(out.substr(0, 100) == kHundred);
  EXPECT_EQ(f->Poll(0, out.data(), &read, 0), kPollDone);
  f->StartRead(0, 100);
  WaitReady(f, 100);
  EXPECT_EQ(f->Poll(100, out.data(), &read, 0), kPollDone);
  f->Abort();
  EXPECT_TRUE(f->IsDone());
  f->Close();
}

TEST_F(PackFileTest, MissingPackagesThrow) {
  EXPECT_THROW(PackFile("sound/soundlocal"), zor::FileNotFoundException);
  ASSERT_TRUE(tools::WritePackage("sound/sound", SoundFiles()));
  // Just the table goes; the data file stays, and opening must still fail.
  std::remove((dir_ / "sound/sound.FAT").c_str());
  EXPECT_THROW(PackFile("sound/sound"), zor::FileException);
}

TEST_F(PackFileTest, BadTablesKeepWhatCameBefore) {
  // Hand-written: "a.wav" at 0 size 3, a duplicate "A.WAV" (the first one is
  // kept), "b.wav" whose size runs past the data, then a name length that
  // runs past the table.
  std::string fat = tools::PackTableRecord("a.wav", 0, 3) + tools::PackTableRecord("A.WAV", 3, 2) +
                    tools::PackTableRecord("b.wav", 4, 1000000) + tools::PackTableRecord("c.wav", 0, 1).substr(0, 20);
  // Builds the five words of a record by hand: offset 0, size 1 and a name length of 0x7FFFFFFF in
  // the fifth. They replace the 20 bytes left of the "c.wav" record, and the 5 bytes of "d.wav"
  // are all that follows. Parsing stops there, which leaves "a.wav" and "b.wav".
  std::string cut;
  tools::PutU32(cut, 0);
  tools::PutU32(cut, 0);
  tools::PutU32(cut, 1);
  tools::PutU32(cut, 0);
  tools::PutU32(cut, 0x7FFFFFFF);
  fat = fat.substr(0, fat.size() - 20) + cut + "d.wav";
  test::WriteFile(dir_ / "sound/sound.fat", fat);
  test::WriteFile(dir_ / "sound/sound.big", "xyzVW");
  PackFile pack("sound/sound");
  EXPECT_FALSE(pack.TableComplete());
  EXPECT_EQ(pack.Count(), 2u);
  char buf[16] = {};
  PackedFile* a = pack.OpenFile("a.wav", 1024);
  a->StartRead(0, a->Size());
  EXPECT_EQ(a->Read(buf, 16), 3u);
  EXPECT_STREQ(buf, "xyz");
  a->Close();
  // Cut at the end of the data file: the read ends there, it does not wait.
  PackedFile* b = pack.OpenFile("b.wav", 1024);
  // The data file has 5 bytes and this file starts at 4, so its size of 1000000 is cut to 1.
  EXPECT_EQ(b->Size(), 1u);
  b->StartRead(0, 1000000);
  EXPECT_EQ(b->Read(buf, 16), 1u);
  EXPECT_EQ(buf[0], 'W');
  b->Close();
}

struct Recorder : zor::TypedStreamListener {
  std::vector<std::vector<u32>> calls;
  void OnRead(u32 id, u32 kind, u32 count) override { calls.push_back({id, kind, count}); }
};

class MemorySource : public zor::StreamSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  // A position at the end gives an empty window and a null handle. With 19 bytes, position 18
  // gives a window of one byte. Nothing is copied, so the release calls have nothing to do.
  void GetWindow(u32 position, zor::StreamWindow* handle, u8** begin, u8** end) override {
    // Windows of three bytes, so that values cross them.
    *handle = position < bytes_.size() ? this : nullptr;
    *begin = reinterpret_cast<u8*>(bytes_.data()) + position;
    *end = *begin + std::min<size_t>(3, bytes_.size() - std::min<size_t>(position, bytes_.size()));
  }
  void ReleaseWindowAt(zor::StreamWindow, u8*) override {}
  void ReleaseWindow(zor::StreamWindow) override {}

 private:
  std::string bytes_;
};

TEST(TypedStreamTest, ReadsKindsAcrossWindowsAndReportsToTheListener) {
  // Byte 0 is the U8, byte 1 the single bool, bytes 2 and 3 the I16, 4 to 7 the U32, 8 to 15 the
  // U64, and 16 to 18 the bool array. Values are little endian, so the 5 in byte 3 gives 0x0500. A
  // bool byte of 2 is stored as 1.
  std::string bytes = {1, 2, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 0};
  MemorySource source(bytes);
  zor::StreamReader reader(&source);
  zor::TypedStreamReader typed(&reader);
  Recorder rec;
  typed.SetListener(&rec, 42);
  u8 b = 0;
  u16 h = 0;
  u32 w = 0;
  u64 q = 0;
  u8 flags[3] = {};
  typed.Read(zor::kTypedU8, &b);
  typed.Read(zor::kTypedBool, &flags[0]);
  typed.Read(zor::kTypedI16, &h);
  typed.Read(zor::kTypedU32, &w);
  typed.Read(zor::kTypedU64, &q);
  EXPECT_EQ(typed.ReadArray(zor::kTypedBool, flags, 3, 1), 3u);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(h, 0x0500);
  EXPECT_EQ(w, 0x07000000u);
  EXPECT_EQ(q, 0x0900000000000000ull);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0);
  // The listener hears once per call, not per element: the array of three arrives as one entry
  // with count 3.
  std::vector<std::vector<u32>> expected = {{42, 0, 1}, {42, 10, 1}, {42, 3, 1}, {42, 4, 1}, {42, 6, 1}, {42, 10, 3}};
  EXPECT_EQ(rec.calls, expected);
}

}  // namespace

}  // namespace pack_file_test
