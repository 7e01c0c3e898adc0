/*
 * Checks the services the sound code takes from the system: reading files and streams out of
 * packages, memory blocks, the question about a busy driver and formatted texts. Most package
 * tests build a main package from generated bytes, with or without a local one, and compare what
 * comes back with those bytes. The package object must live as long as the handles opened from it.
 * Streams are started with an offset and a length and then polled, each poll giving an answer and
 * a byte count.
 */
#include "sound/snd/snd_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/packfiles/pack_file.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/p32.h"
#include "sound/sound_fixture.h"

namespace system_test {

namespace {

using tools::PackEntry;

// Repeatable noise from a linear congruential generator; the same seed gives the same bytes. The
// top byte is used because the low bits of such a generator repeat after a short period.
std::string Bytes(size_t n, u32 seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<char>(seed >> 24);
  }
  return s;
}

// Different seeds and lengths, so that data read from the wrong entry cannot pass for the right
// one.
const std::string kBank = Bytes(5000, 3);
const std::string kVoice = Bytes(3000, 4);

std::vector<PackEntry> MainFiles() { return {{"sound/banks/level1.sb0", kBank}, {"sound/gamesnd.sp0", "project"}}; }
std::vector<PackEntry> LocalFiles() { return {{"sound/english/vm_00001.sb0", kVoice}}; }

TEST(SndServices, FilesAreFoundInAnyCaseAndReadWhole) {
  sndtest::PackageDir packages(MainFiles(), nullptr);
  // An array and not a string literal, because opening the file rewrites the name in place.
  char name[] = "Sound/Banks/LEVEL1.SB0";
  SndHandle h = SND_fn_hOpenFileReadSnd(name);
  ASSERT_NE(h, SND_C_NoFile);
  EXPECT_STREQ(name, "sound/banks/level1.sb0");  // the caller's string is lowered
  std::string got(6000, '\0');
  EXPECT_EQ(SND_fn_ulReadFileSnd(h, 6000, got.data()), 5000u);  // clamped to the entry
  EXPECT_TRUE(got.substr(0, 5000) == kBank);
  // Mode 2 counts back from the end, 5000 - 100 = 4900, and mode 0 counts from the start. An
  // unknown mode answers with all bits set.
  EXPECT_EQ(SND_fn_ulSeekFileSnd(h, 100, 2), 4900u);
  EXPECT_EQ(SND_fn_ulReadFileSnd(h, 100, got.data()), 100u);
  EXPECT_EQ(got.substr(0, 100), kBank.substr(4900));
  EXPECT_EQ(SND_fn_ulSeekFileSnd(h, 10, 0), 10u);
  EXPECT_EQ(SND_fn_ulReadFileSnd(h, 5, got.data()), 5u);
  EXPECT_EQ(got.substr(0, 5), kBank.substr(10, 5));
  EXPECT_EQ(SND_fn_ulSeekFileSnd(h, 10, 7), 0xFFFFFFFFu);
  SND_fn_vCloseFileSnd(h);

  // Null handles are tolerated.
  EXPECT_EQ(SND_fn_ulReadFileSnd(SND_C_NoFile, 10, got.data()), 0u);
  EXPECT_EQ(SND_fn_ulSeekFileSnd(SND_C_NoFile, 0, 0), 0xFFFFFFFFu);
  SND_fn_vCloseFileSnd(SND_C_NoFile);

  char missing[] = "sound/none.sb0";
  EXPECT_EQ(SND_fn_hOpenFileReadSnd(missing), SND_C_NoFile);
  char exists[] = "SOUND\\GAMESND.SP0";
  EXPECT_EQ(SND_fn_bTestFileExistSnd(exists), 1);
  // The rewriting also turns backslashes into slashes, which is how package entries are named.
  EXPECT_STREQ(exists, "sound/gamesnd.sp0");
  EXPECT_EQ(SND_fn_cGetDirectorySeparator(), '/');
}

// The voice file is only in the local package. Opening it as a file must fail and opening it as a
// stream must work, with the same name.
TEST(SndServices, FilesReadTheMainPackageOnlyStreamsBoth) {
  const std::vector<PackEntry> local = LocalFiles();
  sndtest::PackageDir packages(MainFiles(), &local);
  ASSERT_NE(SND_fn_pGetLocalPackage(), nullptr);
  char name[] = "sound/english/vm_00001.sb0";
  EXPECT_EQ(SND_fn_hOpenFileReadSnd(name), SND_C_NoFile);
  EXPECT_EQ(SND_fn_bTestFileExistSnd(name), 0);

  SndHandle s = SND_fn_hCreateStreamAsyncSnd(name, SND_C_StreamBlocking);
  ASSERT_NE(s, SND_C_NoStream);
  SND_fn_vStartStreamAsyncSnd(s, 0, 3000);
  std::string got(4096, '\0');
  u32 done = 0;
  // 1000 of the 3000 bytes asked for leave more to come; the next 2000 reach the end exactly and
  // answer Done.
  EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 1000, got.data(), &done), SND_E_StreamMore);
  EXPECT_EQ(done, 1000u);
  EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 2000, got.data() + 1000, &done), SND_E_StreamDone);
  EXPECT_TRUE(got.substr(0, 3000) == kVoice);
  EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 0, got.data(), &done), SND_E_StreamDone);  // at the end
  // A blocking stream whose entry ends before the asked length.
  SND_fn_vStartStreamAsyncSnd(s, 2500, 1000);
  // From 2500 only 500 of the 3000 bytes are left, so the request for 1000 is cut short. The
  // answer differs from Done because the length given at the start was not reached.
  EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 1000, got.data(), &done), SND_E_StreamShortEnd);
  EXPECT_EQ(done, 500u);
  SND_fn_vDestroyStreamAsyncSnd(s);

  char none[] = "sound/english/vm_00002.sb0";
  EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd(none, SND_C_StreamBlocking), SND_C_NoStream);
  EXPECT_EQ(SND_fn_bInitStreamAsyncSnd(4, 1.0f), 1);
}

TEST(SndServices, NonBlockingStreamsEndWithTheirData) {
  sndtest::PackageDir packages(MainFiles(), nullptr);
  char name[] = "sound/banks/level1.sb0";
  SndHandle s = SND_fn_hCreateStreamAsyncSnd(name, 65536);
  ASSERT_NE(s, SND_C_NoStream);
  SND_fn_vStartStreamAsyncSnd(s, 0, 5000);
  std::string got(5000, '\0');
  u32 total = 0, done = 0;
  i32 answer = SND_E_StreamNotReady;
  // The limit on polls makes a stalled stream fail the test instead of hanging it.
  for (i32 polls = 0; polls < 5000 && answer != SND_E_StreamDone; ++polls) {
    answer = SND_fn_eSynchStreamAsyncSnd(s, 1000, got.data() + total, &done);
    ASSERT_NE(answer, SND_E_StreamShortEnd);
    // Advances by what was really delivered, so a poll that brings less than 1000 bytes leaves no
    // gap in got.
    total += done;
    if (answer == SND_E_StreamNotReady) plat::SleepMs(1);
  }
  EXPECT_EQ(answer, SND_E_StreamDone);
  EXPECT_TRUE(got == kBank);
  EXPECT_EQ(SND_fn_bIsLastStreamAsyncDoneSnd(s), 1);
  SND_fn_vAbortLastStreamAsyncSnd(s);
  SND_fn_vDestroyStreamAsyncSnd(s);
}

TEST(SndServices, PollAnswersTranslate) {
  const i32 table[][2] = {{kPollMore, SND_E_StreamMore},
                          {kPollDone, SND_E_StreamDone},
                          {kPollShort, SND_E_StreamShort},
                          {kPollLast, SND_E_StreamShortEnd},
                          {kPollNotReady, SND_E_StreamNotReady}};
  for (const auto& row : table) EXPECT_EQ(SND_fn_eStreamAnswerFromPoll(row[0]), row[1]) << row[0];
}

TEST(SndServices, MissingLocalPackageIsNoError) {
  sndtest::PackageDir packages(MainFiles(), nullptr);
  EXPECT_NE(SND_fn_pGetMainPackage(), nullptr);
  EXPECT_EQ(SND_fn_pGetLocalPackage(), nullptr);
}

TEST(SndServices, MemoryBlocks) {
  EXPECT_EQ(SND_fn_pvMallocSndAligned(0, 32), nullptr);
  auto* p = static_cast<u8*>(SND_fn_pvMallocSndAligned(100, 32));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
  const u32* words = reinterpret_cast<const u32*>(p);
  // The two words before the block are its header: the size asked for, then the address of the raw
  // allocation, which freeing needs. Alignment pads by at most 31 bytes behind the 8-byte header,
  // as the two checks below state.
  EXPECT_EQ(words[-2], 100u);
  u8* raw = plat::WordToPtr<u8>(words[-1]);
  EXPECT_LE(raw + 8, p);
  EXPECT_LT(p, raw + 8 + 32);
  for (u32 i = 0; i < 100; ++i) p[i] = static_cast<u8>(i);
  auto* q = static_cast<u8*>(SND_fn_pvReAllocSndAligned(p, 200, 6));  // 6 rounds up to 8
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 8, 0u);
  for (u32 i = 0; i < 100; ++i) ASSERT_EQ(q[i], i);
  // Size 0 frees the block and answers null, so q must not be used or freed after this.
  EXPECT_EQ(SND_fn_pvReAllocSndAligned(q, 0, 8), nullptr);  // frees
  SND_fn_vFreeSndAligned(nullptr, 0);

  auto* b = static_cast<char*>(SND_fn_pvMallocSnd(16));
  std::strcpy(b, "0123456789");
  b = static_cast<char*>(SND_fn_pvReAllocSnd(b, 4000));
  EXPECT_STREQ(b, "0123456789");
  EXPECT_EQ(SND_fn_vMemCopySnd(b + 2, b, 8), 8u);  // overlapping
  // The first 8 characters land intact two places further on. A plain forward byte copy would read
  // what it had just written and give 0101010101.
  EXPECT_EQ(std::string(b, 10), "0101234567");
  // Only the low byte of the fill value counts: 0x141 fills with 0x41, the letter A.
  SND_fn_vMemsetSnd(b, 0x141, 3);
  EXPECT_EQ(std::string(b, 3), "AAA");
  SND_fn_vMemMoveSnd(b, b + 1, 4);
  // The text was AAA1234567 before the move; the four characters from index 1, AA12, go to the
  // front.
  EXPECT_EQ(std::string(b, 4), "AA12");
  SND_fn_vFreeSnd(b);
  SND_fn_vFreeSnd(nullptr);
}

TEST(SndServices, DriverBusyQuestion) {
  struct Case {
    i32 answer, want;
  };
  const Case cases[] = {{plat::kIdRetry, 2}, {plat::kIdCancel, 3}};
  for (const Case& c : cases) {
    std::string caption;
    // The hook replaces the real message box, so the test never waits for a user. It writes to
    // caption by reference and must be taken out before caption goes out of scope.
    auto old = plat::SetMessageBoxHook([&](const char*, const char* title, u32 style) {
      caption = title;
      EXPECT_EQ(style & plat::kMbButtonsMask, plat::kMbRetryCancel);
      return c.answer;
    });
    EXPECT_EQ(SND_fn_iSoundDriverBusy(0), c.want);
    EXPECT_EQ(caption, "Cannot initialize Sound Driver");
    plat::SetMessageBoxHook(old);
  }
  std::string longText(3000, 'x');
  // The text is cut to fit a buffer of 2048 characters with the closing zero, and is not refused.
  EXPECT_EQ(std::strlen(SND_fn_szFormatSnd("%s", longText.c_str())), 2047u);
}

// The mixing thread and the game thread both format reports: a text one
// thread holds is never overwritten by the other.
TEST(SndServices, FormattedTextsBelongToTheirThread) {
  const char* mine = SND_fn_szFormatSnd("game %d", 1);
  std::string other;
  // The other thread copies its text into a string before it ends, because its buffer belongs to
  // that thread. The join comes before both checks, so other is read only once it is complete.
  std::thread mixer([&] { other = SND_fn_szFormatSnd("mixer %d", 2); });
  mixer.join();
  EXPECT_STREQ(mine, "game 1");
  EXPECT_EQ(other, "mixer 2");
}

}  // namespace

}  // namespace system_test
