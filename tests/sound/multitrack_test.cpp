/*
 * Reads interleaved tracks through a demultiplexer fed from a byte stream in memory, and checks
 * the bytes, the answer codes and the number of source reads. The demultiplexer tells tracks apart
 * by the node that reads, so Make binds one key per track and Read passes that key. Chunks are
 * shared between the tracks, which is why a starved read or a broken stream met by one track shows
 * in the others. Creation, connection, largest request and keys come before the first read. Tests
 * that need a fresh demultiplexer destroy the old one and reset the demux turns first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sound/adpcm_writer.h"
#include "sound/graph/decoder.h"
#include "sound/graph/multitrack.h"
#include "sound/graph_fixture.h"
#include "sound/ima_writer.h"
#include "sound/multitrack_writer.h"
#include "sound/sound_fixture.h"

namespace multitrack_test {

namespace {

// A byte source that counts its reads, starves on chosen calls, answers 4
// with the last bytes and 2 afterwards.
class CountingSource : public TNode {
 public:
  explicit CountingSource(std::string b) : bytes(std::move(b)) {
    const TFormat f = {2, 16, 1, 0};
    TNode::SetFormat(&f);
  }
  i32 Connect(TNode*) override { return -1; }
  bool Reconnect(TNode*, i32) override { return false; }
  bool Disconnect(i32) override { return false; }
  bool AcceptsInputFormat(const TFormat*) override { return false; }
  SndReal GetPosByte() override { return static_cast<SndReal>(at); }
  // Calls are numbered from 1, because the counter rises before starve is looked up. A starved
  // call uses up its number but leaves the position alone, so a retry gets the same bytes. The
  // final bytes come together with GD_LAST, and an empty source answers GD_ENDED at once.
  i32 Read(TBuffer* b, u32* count, TNode*) override {
    ++reads;
    *count = 0;
    if (starve.count(reads)) return GD_STARVED;
    if (at >= bytes.size()) return GD_ENDED;
    const size_t n = std::min<size_t>(b->ul_Count, bytes.size() - at);
    std::memcpy(b->p_Data, bytes.data() + at, n);
    at += n;
    *count = static_cast<u32>(n);
    return at == bytes.size() ? GD_LAST : GD_OK;
  }
  std::string bytes;
  size_t at = 0;
  u32 reads = 0;
  std::set<u32> starve;
};

// Serves by its address alone: it is the reader handed to the demultiplexer, which maps it to a
// track.
class Key : public TSingleInputNode {
 public:
  bool AcceptsInputFormat(const TFormat*) override { return true; }
};

// Neighbouring bytes differ by 31 modulo 256 and the seed shifts the whole pattern: seed 1 starts
// 7, 38 and seed 2 starts 14, 45. Bytes shifted by one or taken from the other track therefore
// fail the comparison.
std::string Bytes(size_t n, u32 seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
  return s;
}

class MultiTrackTest : public ::testing::Test {
 protected:
  MultiTrackTest() { SND_fn_vResetDemuxTurns(); }
  ~MultiTrackTest() override {
    // TNode_Destroy takes the address of a TNode pointer, hence the copy. demux_ itself keeps the
    // old address, so tests that go on afterwards set it to null themselves.
    TNode* n = demux_;
    TNode_Destroy(&n);
  }
  TMultiTrackDemux* Make(CountingSource* source, u32 tracks, u32 largest) {
    EXPECT_EQ(CreateDemux(&demux_, tracks), 0);
    EXPECT_EQ(demux_->Connect(source), 0);
    demux_->SetLargestRequest(largest);
    for (u32 t = 0; t < tracks; ++t) demux_->SetTrackKey(&keys_[t], t);
    return demux_;
  }
  // An index whose key was not bound by Make acts as an unknown reader. The bytes received are
  // appended whatever the answer code, since GD_LAST can carry data too.
  i32 Read(u32 track, u32 n, std::string* out, u32* count = nullptr) {
    std::string buf(n, '\0');
    TBuffer b = {n, buf.data()};
    u32 got = 0;
    const i32 code = demux_->Read(&b, &got, &keys_[track]);
    if (out) out->append(buf.data(), got);
    if (count) *count = got;
    return code;
  }
  TMultiTrackDemux* demux_ = nullptr;
  Key keys_[8];
  sndtest::ReportLog log_;
};

TEST_F(MultiTrackTest, OneToTheMostTracks) {
  const struct {
    u32 tracks;
    i32 answer;
  } cases[] = {{0, -1}, {1, 0}, {SND_C_MaxDemuxTracks, 0}, {SND_C_MaxDemuxTracks + 1, -1}};
  for (const auto& c : cases) {
    TMultiTrackDemux* d = nullptr;
    EXPECT_EQ(CreateDemux(&d, c.tracks), c.answer) << c.tracks;
    EXPECT_EQ(d != nullptr, c.answer == 0) << c.tracks;
    TNode* n = d;
    if (n) TNode_Destroy(&n);
  }
}

TEST_F(MultiTrackTest, OldVersionIsRefused) {
  tools::MultiTrackOptions o;
  o.version = 3;
  CountingSource src(tools::BuildMultiTrack({}, {Bytes(100, 1), Bytes(100, 2)}, o));
  Make(&src, 2, 100);
  // The version is checked on reading: Make has already created and connected the demultiplexer
  // without error. The failure belongs to the whole demultiplexer, so track 1 gets it as well.
  EXPECT_EQ(Read(0, 10, nullptr), GD_ERROR);
  EXPECT_TRUE(log_.Has(13, "You have an old MultiTrack version. Rebuild your MultiTrack files!"));
  EXPECT_EQ(Read(1, 10, nullptr), GD_ERROR);
  EXPECT_TRUE(demux_->Failed());
}

TEST_F(MultiTrackTest, TracksAtDifferentSpeedsShareEachChunk) {
  const std::string d0 = Bytes(12000, 1), d1 = Bytes(12000, 2);
  CountingSource src(tools::BuildMultiTrack({"P0", "PREFIX1"}, {d0, d1}));
  Make(&src, 2, 1008);
  std::string got0, got1;
  i32 c0 = GD_OK, c1 = GD_OK;
  // Track 0 takes 1,000 bytes a turn, track 1 twice 500.
  for (int turn = 0; turn < 40 && (c0 != GD_LAST || c1 != GD_LAST); ++turn) {
    if (c0 != GD_LAST) c0 = Read(0, 1000, &got0);
    for (int i = 0; i < 2 && c1 != GD_LAST; ++i) c1 = Read(1, 500, &got1);
  }
  EXPECT_TRUE(got0 == "P0" + d0);
  EXPECT_TRUE(got1 == "PREFIX1" + d1);
  EXPECT_EQ(demux_->SlotCount(), 4u);
  // Header, preamble and three chunks, each read once.
  EXPECT_EQ(src.reads, 5u);
  EXPECT_TRUE(demux_->IsEnded());
  // The position counts one track's data, not the 24,000 bytes of both, and leaves out the
  // prefixes.
  EXPECT_EQ(demux_->GetPosByte(), 12000);
}

TEST_F(MultiTrackTest, RingSizeFollowsTheLargestRequest) {
  // The expected slots are twice the chunks one request can touch. 4,096 bytes over pieces of
  // 4,000 can straddle three chunks, giving 6; 8,000 is an exact multiple and touches two, giving
  // 4; a largest request of zero still gets 2.
  const struct {
    u32 largest, perChunk, slots;
  } cases[] = {{4096, 4000, 6}, {4000, 4000, 2}, {8000, 4000, 4}, {0, 4000, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.largest);
    tools::MultiTrackOptions o;
    o.trackBytesPerChunk = c.perChunk;
    CountingSource src(tools::BuildMultiTrack({}, {Bytes(100, 1), Bytes(100, 2)}, o));
    TNode* n = demux_;
    TNode_Destroy(&n);
    demux_ = nullptr;
    SND_fn_vResetDemuxTurns();
    Make(&src, 2, c.largest);
    Read(0, 10, nullptr);
    EXPECT_EQ(demux_->SlotCount(), c.slots);
  }
}

TEST_F(MultiTrackTest, AStarvedChunkHoldsTheOtherTracks) {
  const std::string d[3] = {Bytes(200, 1), Bytes(200, 2), Bytes(200, 3)};
  tools::MultiTrackOptions o;
  o.trackBytesPerChunk = 100;
  CountingSource src(tools::BuildMultiTrack({}, {d[0], d[1], d[2]}, o));
  src.starve = {4};  // the second chunk's first read
  Make(&src, 3, 50);
  std::string got[3];
  EXPECT_EQ(Read(0, 50, &got[0]), GD_OK);
  EXPECT_EQ(Read(1, 20, &got[1]), GD_OK);  // the starved read starts inside the chunk
  u32 count = 99;
  // Track 1 stands at 20 and wants 150 bytes: 80 are left in the first chunk and 70 lie in the
  // second. Starving delivers none of them, not even the 80. The source would answer its fifth
  // call, so the starved answers to tracks 0 and 2 come from the demultiplexer, which waits until
  // track 1 repeats its request.
  EXPECT_EQ(Read(1, 150, &got[1], &count), GD_STARVED);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Read(0, 10, &got[0]), GD_STARVED);
  EXPECT_EQ(Read(2, 10, &got[2]), GD_STARVED);
  EXPECT_EQ(Read(1, 150, &got[1]), GD_OK);
  EXPECT_EQ(Read(0, 10, &got[0]), GD_OK);
  EXPECT_EQ(Read(2, 10, &got[2]), GD_OK);
  EXPECT_TRUE(got[0] == d[0].substr(0, 60));
  EXPECT_TRUE(got[1] == d[1].substr(0, 170));
  EXPECT_TRUE(got[2] == d[2].substr(0, 10));
}

TEST_F(MultiTrackTest, TheLastChunkEndsEachTrackThenTheDemultiplexer) {
  const std::string d0 = Bytes(5000, 1), d1 = Bytes(3000, 2);
  CountingSource src(tools::BuildMultiTrack({}, {d0, d1}));
  Make(&src, 2, 1008);
  std::string got0, got1;
  std::vector<i32> codes0, codes1;
  for (int i = 0; i < 5; ++i) codes0.push_back(Read(0, 1000, &got0));
  EXPECT_EQ(codes0, (std::vector<i32>{GD_OK, GD_OK, GD_OK, GD_OK, GD_LAST}));
  EXPECT_FALSE(demux_->IsEnded());
  for (int i = 0; i < 4; ++i) codes1.push_back(Read(1, 1000, &got1));
  // Track 1's 3,000 bytes end in the first chunk, which is not the stream's last. Its third read
  // therefore still answers GD_OK, and a fourth one without data brings GD_LAST.
  EXPECT_EQ(codes1, (std::vector<i32>{GD_OK, GD_OK, GD_OK, GD_LAST}));
  EXPECT_TRUE(got0 == d0);
  EXPECT_TRUE(got1 == d1);
  EXPECT_TRUE(demux_->IsEnded());
  EXPECT_TRUE(log_.reports().empty());
}

TEST_F(MultiTrackTest, BrokenStreamsFail) {
  struct Case {
    const char* name;
    size_t at;  // byte changed in the stream
    u32 value;
  };
  // Two tracks, prefixes "ab" and "c": the preamble is 11 bytes, the first
  // chunk starts at 43.
  const Case cases[] = {
      {"track sizes past the chunk", 43 + 12, 90000},
      {"chunk size above 1 MB", 20, 2u << 20},
      {"track bytes above the chunk's data", 24, 100000},
      {"prefixes past the preamble", 32, 50},
      {"chunk header size", 16, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = tools::BuildMultiTrack({"ab", "c"}, {Bytes(100, 1), Bytes(100, 2)});
    // Overwrites a 32-bit field, lowest byte first: 90000 is 0x15F90 and becomes 90 5F 01 00.
    // Offset 43 is 32 bytes of header plus a preamble of two 4-byte lengths and 3 prefix bytes.
    for (int i = 0; i < 4; ++i) s[c.at + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    CountingSource src(s);
    TNode* n = demux_;
    TNode_Destroy(&n);
    demux_ = nullptr;
    SND_fn_vResetDemuxTurns();
    Make(&src, 2, 100);
    std::string got;
    i32 code = GD_OK;
    for (int i = 0; i < 5 && code == GD_OK; ++i) code = Read(0, 40, &got);
    EXPECT_EQ(code, GD_ERROR);
    EXPECT_TRUE(demux_->Failed());
    EXPECT_EQ(Read(1, 40, nullptr), GD_ERROR);
  }
}

TEST_F(MultiTrackTest, TrackCountResetsTheKeys) {
  CountingSource src(tools::BuildMultiTrack({}, {Bytes(100, 1), Bytes(100, 2)}));
  Make(&src, 2, 100);
  EXPECT_EQ(Read(5, 10, nullptr), GD_ERROR);  // a reader that is no track's
  EXPECT_TRUE(log_.Has(8, "Problem associating tracks!"));
  EXPECT_EQ(Read(0, 10, nullptr), GD_OK);
  EXPECT_FALSE(demux_->SetTrackCount(1));
  // The accepted change drops the key bindings, so keys have to be set again before the tracks can
  // be read.
  EXPECT_TRUE(demux_->SetTrackCount(3));
  EXPECT_EQ(demux_->TrackOfKey(&keys_[0]), -1);
  EXPECT_EQ(demux_->TrackCount(), 3u);
}

// Two ADPCM tracks written by our tools decode through the demultiplexer
// as they do alone; each decoder's first reads take its track's prefix.
TEST_F(MultiTrackTest, AdpcmTracksDecode) {
  tools::AdpcmOptions mono, stereo;
  stereo.channels = 2;
  stereo.joint = true;
  std::vector<i16> want0, want1;
  const std::string s0 = tools::EncodeAdpcmStream(tools::Tone(700, 22050, 9000, 1, 9000), mono, &want0);
  const std::string s1 = tools::EncodeAdpcmStream(tools::Noise(3, 5000, 2, 5000), stereo, &want1);
  CountingSource src(tools::BuildMultiTrack({tools::AdpcmPrefix(s0), tools::AdpcmPrefix(s1)},
                                            {tools::AdpcmBody(s0), tools::AdpcmBody(s1)}));
  Make(&src, 2, 1153 + 8);
  TDecoder* dec[2] = {nullptr, nullptr};
  const TFormat f0 = sndtest::Pcm(1, 22050), f1 = sndtest::Pcm(2, 22050);
  ASSERT_EQ(Create_TDecoder(&dec[0], &f0, 2, nullptr), 0);
  ASSERT_EQ(Create_TDecoder(&dec[1], &f1, 2, nullptr), 0);
  for (u32 t = 0; t < 2; ++t) {
    ASSERT_EQ(dec[t]->Connect(demux_), 0);
    // Make bound the track to a plain key. The decoder now does the reading, so its own address
    // has to take that place before the first GetData.
    demux_->ClearTrackKey(&keys_[t]);
    demux_->SetTrackKey(dec[t], t);
  }
  std::vector<i16> got[2];
  bool done[2] = {false, false};
  std::vector<i16> buf(441 * 2);
  for (int i = 0; i < 1000 && !(done[0] && done[1]); ++i) {
    for (u32 t = 0; t < 2; ++t) {
      if (done[t]) continue;
      TBuffer b = {441, buf.data()};
      u32 count = 0;
      const i32 code = dec[t]->GetData(&b, &count, nullptr);
      // count is in frames: track 0 is mono and track 1 stereo, so t + 1 is the samples per frame.
      // The data is kept before the code is looked at, because the final call may carry some.
      got[t].insert(got[t].end(), buf.begin(), buf.begin() + count * (t + 1));
      if (code != GD_OK && code != GD_NEAR_END) done[t] = true;
    }
  }
  EXPECT_TRUE(got[0] == want0);
  EXPECT_TRUE(got[1] == want1);
  for (TDecoder* d : dec) {
    TNode* n = d;
    TNode_Destroy(&n);
  }
}

}  // namespace

}  // namespace multitrack_test
