/*
 * Checks what sources answer as they are read to their end, from memory, as silence and as streams
 * out of a package file. Each test creates a source, pulls fixed-size pieces and compares the
 * sequence of GD_ codes and counts, then destroys the source through its TNode base. The stream
 * tests also follow the number of reading streams, which is capped by a project setting. The
 * fixture renews the project settings and collects reports around each test.
 */
#include "sound/graph/source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file/async_read_manager.h"
#include "platform/clock.h"
#include "sound/graph_fixture.h"
#include "sound/snd/snd_settings.h"
#include "sound/sound_fixture.h"

namespace source_test {

namespace {

using sndtest::Pcm;

// Passed to CreateSource as the owner; its id is what the stream limit report prints, as in 0x101.
struct Owner {
  u32 id;
};

class SourceTest : public ::testing::Test {
 protected:
  SourceTest() {
    sndtest::EnsureLocks();
    // Settings left by an earlier test are dropped first, so a changed stream limit does not carry
    // over.
    SND_fn_vDesInitProjectSettings();
    SND_fn_bInitProjectSettings();
  }
  ~SourceTest() override { SND_fn_vDesInitProjectSettings(); }
  static i32 ReadBytes(SSource* s, u32 n, std::string* into, u32* count) {
    std::string buf(n, '\0');
    TBuffer b = {n, buf.data()};
    i32 code = s->Read(&b, count, nullptr);
    // Appends only the bytes the source counted, so a short last read adds no padding from the
    // buffer.
    if (into) into->append(buf.data(), *count);
    return code;
  }
  sndtest::ReportLog log_;
};

TEST_F(SourceTest, MemoryReadsWithANearEnd) {
  std::string data(1000, 'm');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  SND_tdst_SourceDesc d = {};
  d.p_Data = reinterpret_cast<const u8*>(data.data());
  d.ul_Size = 1000;
  d.l_BufferSize = 800;  // threshold 400
  SSource* s = nullptr;
  ASSERT_EQ(CreateSource(&s, &d, nullptr), 0);
  std::string got;
  u32 count = 0;
  // Reads of 256 leave 744, 488 and 232 bytes. Only 232 is below the threshold of 400, so the
  // third read is the near end, and the fourth returns the last 232.
  const i32 want[] = {GD_OK, GD_OK, GD_NEAR_END, GD_LAST};
  for (i32 w : want) EXPECT_EQ(ReadBytes(s, 256, &got, &count), w);
  EXPECT_EQ(count, 232u);
  EXPECT_TRUE(got == data);
  EXPECT_EQ(ReadBytes(s, 256, &got, &count), GD_ENDED);
  EXPECT_EQ(s->GetPosByte(), SND_C_PosEnded);

  s->SetPosByte(100);  // back to running
  EXPECT_EQ(s->GetPosByte(), 100);
  // A little past the end is clamped to 1000 without a report; 1600 is clamped too, but reported.
  s->SetPosByte(1100);
  EXPECT_EQ(s->GetPosByte(), 1000);
  EXPECT_TRUE(log_.reports().empty());
  s->SetPosByte(1600);
  EXPECT_TRUE(log_.Has(0, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range."));
  EXPECT_EQ(s->GetPosByte(), 1000);
  TNode* n = s;
  TNode_Destroy(&n);
}

TEST_F(SourceTest, SilenceCountsDownToItsEnd) {
  SSilence* s = nullptr;
  const TFormat f = Pcm(2, 1000);
  // A silence of zero length is refused.
  EXPECT_EQ(CreateSilence(&s, &f, 0, 1000), -1);
  ASSERT_EQ(CreateSilence(&s, &f, 1000, 1000), 0);  // one second
  // 300 frames of two channels, filled with a pattern that would show any write by the source.
  std::vector<i16> buf(2 * 300, 0x5555);
  TBuffer b = {300, buf.data()};
  u32 count = 0;
  std::vector<i32> codes;
  std::vector<u32> counts;
  for (int i = 0; i < 5; ++i) {
    codes.push_back(s->GetData(&b, &count, nullptr));
    counts.push_back(count);
  }
  // 0.3 s: 3; 0.6 s (0.4 left): 8; 0.9 s: 3; past the end: 7 with the
  // 100 frames that remain; then ended.
  EXPECT_EQ(codes, (std::vector<i32>{GD_SILENT, GD_SILENT_NEAR_END, GD_SILENT, GD_SILENT_LAST, GD_ENDED}));
  // One frame of tolerance, so the remainder need not come out at exactly 100.
  EXPECT_NEAR(counts[3], 100u, 1u);
  EXPECT_EQ(counts[0], 300u);
  EXPECT_EQ(buf, std::vector<i16>(600, 0x5555));  // nothing written
  EXPECT_EQ(s->GetPosition(), SND_C_PosEnded);
  TNode* n = s;
  TNode_Destroy(&n);
}

TEST_F(SourceTest, StreamsAreLimitedAndFreeTheirPlaceWhenRead) {
  std::string a(3000, 'a'), b(2000, 'b'), c(1000, 'c');
  sndtest::PackageDir packages({{"sound/a.sb0", a}, {"sound/b.sb0", b}, {"sound/c.sb0", c}}, nullptr);
  // Room for two streams, so a and b fill it and c is the one refused.
  SND_fn_vSetProjectSettingB(2);
  const Owner owners[] = {{0x101}, {0x102}, {0x103}};
  auto desc = [](const char* name, u32 size) {
    SND_tdst_SourceDesc d = {};
    d.ul_Streamed = 1;
    std::snprintf(d.sz_FileName, sizeof d.sz_FileName, "%s", name);
    d.l_BufferSize = -2;
    d.ul_Size = size;
    return d;
  };
  SND_tdst_SourceDesc da = desc("sound/a.sb0", 3000), db = desc("sound/b.sb0", 2000), dc = desc("sound/c.sb0", 1000);
  auto fileStreams = [] { return zor::AsyncReadManager::Get() ? zor::AsyncReadManager::Get()->StreamCount() : 0u; };
  // Taken after PackageDir has made sure the read manager exists, as the baseline for the last
  // check.
  const u32 streams = fileStreams();
  SSource *sa = nullptr, *sb = nullptr, *sc = nullptr;
  ASSERT_EQ(CreateSource(&sa, &da, const_cast<Owner*>(&owners[0])), 0);
  ASSERT_EQ(CreateSource(&sb, &db, const_cast<Owner*>(&owners[1])), 0);
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 2u);
  // Leaves only reports from the refused creation for the check below.
  log_.Clear();
  EXPECT_EQ(CreateSource(&sc, &dc, const_cast<Owner*>(&owners[2])), -1);
  EXPECT_TRUE(log_.Has(8,
                       "There are currently more than 2 Streaming Source playing at the same time !\n->Res 0x103 cannot "
                       "be started because 0x101 and 0x102 are already being streamed.\n"));
  EXPECT_STREQ(SND_fn_szGetStreamLimitReport(), ">2 streams, 0x00000103 not started, playing: 0x101 and 0x102");

  // Read b until its read completes: it answers 5 once and frees its place.
  std::string got;
  u32 count = 0;
  std::vector<i32> codes;
  // The data arrives asynchronously, so a starved read sleeps 1 ms and tries again; the bound of
  // 5000 turns ends the loop if the last piece never comes.
  for (int i = 0; i < 5000 && (codes.empty() || codes.back() != GD_LAST); ++i) {
    codes.push_back(ReadBytes(sb, 512, &got, &count));
    if (codes.back() == GD_STARVED) plat::SleepMs(1);
  }
  EXPECT_EQ(std::count(codes.begin(), codes.end(), GD_NEAR_END), 1);
  EXPECT_EQ(codes.back(), GD_LAST);
  EXPECT_TRUE(got == b);
  // The place is free although sb still exists, so c can start before b is destroyed.
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 1u);
  ASSERT_EQ(CreateSource(&sc, &dc, const_cast<Owner*>(&owners[2])), 0);
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 2u);

  TNode* n = sa;
  TNode_Destroy(&n);
  n = sb;
  TNode_Destroy(&n);
  n = sc;
  TNode_Destroy(&n);
  // Destroying sa and sc, neither read to its end, must give back their places as well.
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 0u);
  EXPECT_EQ(fileStreams(), streams);  // the files of streams not read to their end are closed with them
}

TEST_F(SourceTest, AMissingStreamFailsToOpen) {
  sndtest::PackageDir packages({{"sound/a.sb0", "a"}}, nullptr);
  // The limit is well above one stream and the package itself is valid, so the failure can only
  // come from the missing name.
  SND_fn_vSetProjectSettingB(4);
  SND_tdst_SourceDesc d = {};
  d.ul_Streamed = 1;
  std::snprintf(d.sz_FileName, sizeof d.sz_FileName, "%s", "sound/none.sb0");
  d.l_BufferSize = -2;
  d.ul_Size = 10;
  SSource* s = nullptr;
  EXPECT_EQ(CreateSource(&s, &d, nullptr), -1);
  // A failed open must not keep a place, or later streams would be refused too early.
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 0u);
}

}  // namespace

}  // namespace source_test
