/*
 * Drives the IMA ADPCM decoder with streams built by the writer in tools and compares the result
 * with that writer's expected output or with what ffmpeg decodes. A test makes a decoder, connects
 * it to a scripted or in-memory byte source and then pulls blocks, since the stream header is read
 * by the first pull and not by the connection. The fixture holds one decoder and one source at a
 * time, so a test that runs several cases destroys both and clears the pointers before it makes
 * the next pair.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/graph/decoder.h"
#include "sound/graph/source.h"
#include "sound/graph_fixture.h"
#include "sound/ima_writer.h"
#include "sound/snd/snd_system.h"
#include "sound/sound_fixture.h"
#include "support/needs.h"
#include "support/temp_dir.h"

namespace ima_test {

namespace {

using sndtest::Pcm;
using sndtest::ScriptedBytes;
using sndtest::Step;

// Passed to the decoder as its owner. Error reports print the id found here, so it has to be the
// first field.
struct Owner {
  u32 id;
};

class ImaTest : public ::testing::Test {
 protected:
  // Overwrites dec_ without destroying what it held: a second call in one test needs the earlier
  // decoder destroyed first.
  TImaAdpcm* Make(u16 channels, const Owner* owner = nullptr) {
    const TFormat f = Pcm(channels, 22050);
    TDecoder* d = nullptr;
    EXPECT_EQ(Create_TDecoder(&d, &f, 3, const_cast<Owner*>(owner)), 0);
    // The cast is unchecked, so it relies on type 3 yielding a TImaAdpcm.
    dec_ = static_cast<TImaAdpcm*>(d);
    return dec_;
  }
  // The decoder goes before the source it may be connected to. Either pointer can be null here, as
  // many tests make no source and the looping ones clear what they destroyed.
  ~ImaTest() override {
    TNode* n = dec_;
    TNode_Destroy(&n);
    n = source_;
    TNode_Destroy(&n);
  }
  // An in-memory source over bytes (kept alive by the test).
  SSource* Memory(const std::string& bytes) {
    // The source description points into this copy, not into the argument, so temporaries can be
    // passed. Assigning new bytes while an earlier source lives would pull the data from under it.
    data_ = bytes;
    SND_tdst_SourceDesc d = {};
    d.p_Data = reinterpret_cast<const u8*>(data_.data());
    d.ul_Size = static_cast<u32>(data_.size());
    d.l_BufferSize = 4096;
    EXPECT_EQ(CreateSource(&source_, &d, nullptr), 0);
    return source_;
  }
  // The block is counted in frames, so a stereo block of 441 yields 882 values.
  std::vector<i16> Decode(u32 block, u32 channels) {
    return sndtest::PullAll(dec_, block, channels, nullptr);
  }
  TImaAdpcm* dec_ = nullptr;
  SSource* source_ = nullptr;
  std::string data_;
  sndtest::ReportLog log_;
};

// Pins the rounding of one step. At index 0 the step is 7, and code 7 adds (2 * 7 + 1) * 7 / 8 =
// 13, where summing the separately shifted parts 7, 3, 1 and 0 would give 11. The index then rises
// by 8, or falls by 1 for a small code, and stays within 0 to 88.
TEST_F(ImaTest, OneCodeStep) {
  TImaAdpcm::Channel c = {0, 0};
  EXPECT_EQ(SND_fn_wImaDecode(&c, 0x7), 13);
  EXPECT_EQ(c.uc_Index, 8);
  c = {32760, 88};
  EXPECT_EQ(SND_fn_wImaDecode(&c, 0x7), 32767);  // clamped
  EXPECT_EQ(c.uc_Index, 88);
  c = {0, 0};
  EXPECT_EQ(SND_fn_wImaDecode(&c, 0x8), 0);  // -(7 >> 3)
  EXPECT_EQ(c.uc_Index, 0);
}

// Every step of the table is reached: each index, with a small and a
// large code of both signs, decodes as the writer's own coder does.
TEST_F(ImaTest, EveryStepIndexDecodesLikeTheWritersCoder) {
  for (i32 index = 0; index <= 88; ++index) {
    // Bit 3 is the sign, so these are the smallest odd and the largest magnitude, each up and
    // down. The small codes lower the index and the large ones raise it by 8, which tests the
    // limits at both ends of the table. From -1000, the large codes at the top index also pass
    // both limits of a 16-bit sample.
    for (u8 code : {0x1, 0x7, 0x9, 0xF}) {
      TImaAdpcm::Channel c = {-1000, static_cast<u8>(index)};
      tools::ImaCoder w;
      w.predictor = -1000;
      w.index = index;
      EXPECT_EQ(SND_fn_wImaDecode(&c, code), w.Decode(code)) << index << " " << int{code};
      EXPECT_EQ(c.uc_Index, w.index) << index << " " << int{code};
    }
  }
}

// A mono byte holds two codes, so an odd count of coded samples leaves one decoded sample over. It
// has to be kept for the next pull, or the sound would lose a sample at each odd block.
TEST_F(ImaTest, AnOddRequestHoldsASampleBack) {
  Make(1);
  std::vector<i16> samples = tools::Noise(1, 40, 1, 3000);
  std::string stream = tools::EncodeImaStream(samples, 1);
  ScriptedBytes in(stream, {{1u << 20, GD_OK}});
  ASSERT_EQ(dec_->Connect(&in), 0);
  std::vector<i16> out(16);
  u32 count = 0;
  TBuffer b = {10, out.data()};
  ASSERT_EQ(dec_->GetData(&b, &count, nullptr), GD_OK);
  EXPECT_EQ(count, 10u);
  // The ten raw mono samples take 20 of these 48 bytes, the header the other 28. The request for
  // ten frames is met by the raw ones, so no code is read yet.
  EXPECT_EQ(in.asked.back(), 48u);  // header and raw frames
  b.ul_Count = 7;
  ASSERT_EQ(dec_->GetData(&b, &count, nullptr), GD_OK);
  EXPECT_EQ(in.asked.back(), 4u);  // 8 samples from 4 bytes
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(dec_->m_bHeld, 1);
  std::vector<i16> expected = tools::ImaExpected(samples, 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], expected[10 + i]);
  // The held sample fills the first place, and one more byte gives the other two.
  b.ul_Count = 3;
  ASSERT_EQ(dec_->GetData(&b, &count, nullptr), GD_OK);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(out[0], expected[17]);  // the held sample first
  EXPECT_EQ(out[2], expected[19]);
}

TEST_F(ImaTest, AWholeSoundInOneReadDecodesCompletely) {
  Make(1);
  // 101 samples are 10 raw, 90 coded in 45 bytes, and a single last one that has no partner to
  // share a byte with. With room for 1,000, all three parts come out in one pull, which therefore
  // also reports the end.
  std::vector<i16> samples = tools::Tone(700, 22050, 101, 1, 9000);
  std::string stream = tools::EncodeImaStream(samples, 1);
  ScriptedBytes in(stream, {{1u << 20, GD_LAST}});
  ASSERT_EQ(dec_->Connect(&in), 0);
  std::vector<i16> out(1000);
  u32 count = 0;
  TBuffer b = {1000, out.data()};
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_LAST);
  out.resize(count);
  EXPECT_EQ(out, tools::ImaExpected(samples, 1));
  EXPECT_TRUE(dec_->IsEnded());
  EXPECT_EQ(dec_->GetPosition(), SND_C_PosEnded);
}

TEST_F(ImaTest, TheLastSamplesWaitForRoom) {
  Make(1);
  std::vector<i16> samples = tools::Tone(300, 22050, 31, 1, 9000);  // 10 raw, 20 coded, 1 last
  std::string stream = tools::EncodeImaStream(samples, 1);
  ScriptedBytes in(stream, {{1u << 20, GD_LAST}});
  ASSERT_EQ(dec_->Connect(&in), 0);
  std::vector<i16> out(40);
  u32 count = 0;
  // Room for exactly the raw and coded samples. The input answers GD_LAST already, but passing
  // that on now would make a caller stop one sample early.
  TBuffer b = {30, out.data()};
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_OK);  // full: the last sample waits
  EXPECT_EQ(count, 30u);
  EXPECT_FALSE(dec_->IsEnded());
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_LAST);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(out[0], samples.back());
}

TEST_F(ImaTest, BlockSizesDoNotChangeTheResult) {
  // The cases mix odd and even lengths, blocks of one frame, a sound of 5 frames that ends within
  // the ten raw ones, a block as long as the sound and one far longer.
  struct Case {
    u32 channels, frames, block;
  };
  // Blocks of thousands of frames are larger than the decoder's input
  // buffer: they are decoded through several reads, with no heap call.
  const Case cases[] = {{1, 2001, 7},     {1, 2000, 441},   {1, 999, 1},      {2, 1500, 33},
                        {2, 1501, 441},   {1, 5, 3},        {1, 12001, 9000}, {2, 6001, 2500},
                        {2, 3000, 40000}, {1, 4097, 4097}};
  for (const Case& c : cases) {
    std::vector<i16> samples = tools::Noise(c.frames, c.frames, c.channels, 12000);
    std::vector<i16> tone = tools::Tone(440, 22050, c.frames, c.channels, 15000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<i16>(samples[i] / 4 + tone[i]);
    Make(static_cast<u16>(c.channels));
    Memory(tools::EncodeImaStream(samples, c.channels));
    ASSERT_EQ(dec_->Connect(source_), 0);
    // Counted from after the connection, so that what creating and connecting allocate is left out
    // and the pulls alone must add nothing.
    const u32 heap = SND_fn_ulHeapCallCount();
    EXPECT_EQ(Decode(c.block, c.channels), tools::ImaExpected(samples, c.channels))
        << c.channels << " " << c.frames << " " << c.block;
    EXPECT_EQ(SND_fn_ulHeapCallCount() - heap, 0u) << c.channels << " " << c.frames << " " << c.block;
    TNode* n = dec_;
    TNode_Destroy(&n);
    n = source_;
    TNode_Destroy(&n);
    // TNode_Destroy was given a local copy, so the members still hold the old addresses. Left so,
    // the fixture's destructor would destroy the nodes twice.
    dec_ = nullptr;
    source_ = nullptr;
  }
}

// A pull larger than the input buffer reads the input in pieces that each
// fit it; the codes of the pieces come out as one: a near end on the way is
// kept, an end wins.
TEST_F(ImaTest, ALargePullReadsInPiecesThatFitTheBuffer) {
  // Each script step answers one read, and the last step goes on answering later ones. The wanted
  // code is thus the merger of a first read and those after it.
  struct Case {
    u32 channels;
    std::vector<Step> script;
    i32 want;
  };
  const Case cases[] = {
      {2, {{1u << 20, GD_OK}}, GD_OK},
      {1, {{1u << 20, GD_OK}}, GD_OK},
      {2, {{1u << 20, GD_NEAR_END}, {1u << 20, GD_OK}}, GD_NEAR_END},
      {2, {{1u << 20, GD_NEAR_END}, {1u << 20, GD_LAST}}, GD_LAST},
      {1, {{1u << 20, GD_OK}, {1u << 20, GD_STARVED}}, GD_STARVED},
  };
  for (const Case& c : cases) {
    Make(static_cast<u16>(c.channels));
    const u32 frames = 9000;
    std::vector<i16> samples = tools::Tone(500, 22050, frames, c.channels, 9000);
    ScriptedBytes in(tools::EncodeImaStream(samples, c.channels), c.script);
    ASSERT_EQ(dec_->Connect(&in), 0);
    const u32 capacity = dec_->m_ulInputCapacity;
    std::vector<i16> out(u64{frames} * c.channels);
    u32 count = 0;
    // Stopping 100 frames short keeps the stream's own end out of the result. Past the ten raw
    // frames, 8,890 remain: as many code bytes in stereo, where a byte holds one frame, and 4,445
    // in mono.
    TBuffer b = {frames - 100, out.data()};
    const u32 heap = SND_fn_ulHeapCallCount();
    EXPECT_EQ(dec_->GetData(&b, &count, nullptr), c.want) << c.channels << " " << c.script.size();
    EXPECT_EQ(SND_fn_ulHeapCallCount() - heap, 0u);
    // An unchanged capacity shows that the pull was split and the buffer not enlarged to fit it.
    EXPECT_EQ(dec_->m_ulInputCapacity, capacity);
    EXPECT_GE(in.asked.size(), 2u);
    for (u32 a : in.asked) EXPECT_LE(a, capacity);
    // An end or a starved input may cut the pull short, so for those cases the code alone is
    // compared.
    if (c.want == GD_OK || c.want == GD_NEAR_END) {
      EXPECT_EQ(count, frames - 100);
      out.resize(u64{count} * c.channels);
      std::vector<i16> expected = tools::ImaExpected(samples, c.channels);
      expected.resize(out.size());
      EXPECT_EQ(out, expected);
    }
    TNode* n = dec_;
    TNode_Destroy(&n);
    dec_ = nullptr;
  }
}

// A paused or ended decoder answers its state and reads nothing.
TEST_F(ImaTest, PausedAndEndedDecodersReadNothing) {
  Make(1);
  std::vector<i16> samples = tools::Tone(700, 22050, 101, 1, 9000);
  ScriptedBytes in(tools::EncodeImaStream(samples, 1), {{1u << 20, GD_OK}});
  ASSERT_EQ(dec_->Connect(&in), 0);
  std::vector<i16> out(200);
  // Starts at a value other than zero to show that a paused pull resets the count.
  u32 count = 7;
  TBuffer b = {50, out.data()};
  dec_->Pause();
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_PAUSED);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(in.asked.empty());
  dec_->Resume();
  in.script = {{1u << 20, GD_LAST}};
  b.ul_Count = 200;
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_LAST);
  EXPECT_EQ(count, 101u);
  ASSERT_TRUE(dec_->IsEnded());
  const size_t asked = in.asked.size();
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_ENDED);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(in.asked.size(), asked);
}

TEST_F(ImaTest, BadHeadersEndTheDecoder) {
  // Static because the last decoder made here is destroyed by the fixture, after this function's
  // locals are gone.
  static const Owner owner = {0x1234};
  struct Case {
    u8 version, stereo;
    u16 channels;
    const char* message;
  };
  const Case cases[] = {
      {4, 0, 1, "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x1234)."},
      {5, 0, 2, "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x1234)."},
      {5, 1, 1, "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x1234)."},
  };
  for (const Case& c : cases) {
    // Two cases expect the same message, so a report left from the one before would satisfy the
    // check.
    log_.Clear();
    Make(c.channels, &owner);
    tools::ImaHeader h;
    h.version = c.version;
    h.stereo = c.stereo;
    std::string stream = tools::ImaStreamFromCodes(h, std::vector<i16>(20, 0), std::string(50, '\x11'));
    ScriptedBytes in(stream, {{1u << 20, GD_OK}});
    // Connecting succeeds even with a bad header; the fault shows at the first pull, which also
    // ends the decoder.
    ASSERT_EQ(dec_->Connect(&in), 0);
    std::vector<i16> out(200);
    u32 count = 0;
    TBuffer b = {50, out.data()};
    EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_ERROR);
    EXPECT_TRUE(log_.Has(8, c.message)) << c.message;
    EXPECT_TRUE(dec_->IsEnded());
    TNode* n = dec_;
    TNode_Destroy(&n);
    dec_ = nullptr;
  }
  // A stream shorter than its header.
  Make(1, &owner);
  // 20 bytes cannot fill the 28-byte header, and the error takes precedence over the input's
  // GD_LAST.
  ScriptedBytes shortStream(std::string(20, '\x05'), {{1u << 20, GD_LAST}});
  ASSERT_EQ(dec_->Connect(&shortStream), 0);
  std::vector<i16> out(64);
  u32 count = 0;
  TBuffer b = {32, out.data()};
  EXPECT_EQ(dec_->GetData(&b, &count, nullptr), GD_ERROR);
}

TEST_F(ImaTest, FactoryTypes) {
  const TFormat f = Pcm(1, 22050);
  TDecoder* d = nullptr;
  // Type 4 is refused silently, while type 9 is refused with a report. Neither writes to the
  // pointer.
  EXPECT_EQ(Create_TDecoder(&d, &f, 4, nullptr), -1);
  EXPECT_TRUE(log_.reports().empty());
  EXPECT_EQ(Create_TDecoder(&d, &f, 9, nullptr), -1);
  EXPECT_TRUE(log_.Has(24, "Create_TDecoder : Invalid decoder type"));
  EXPECT_EQ(d, nullptr);
  const TFormat eight = {1, 8, 1, 22050};
  EXPECT_EQ(Create_TDecoder(&d, &eight, 1, nullptr), -1);
  ASSERT_EQ(Create_TDecoder(&d, &f, 1, nullptr), 0);
  EXPECT_EQ(d->Connect(nullptr), -1);
  ScriptedBytes in("", {{0, GD_OK}});
  TFormat pcm = Pcm(1, 22050);
  // Replaces the byte stream format of the scripted input with PCM, which is what makes the
  // connection fail.
  in.m_stFormat = pcm;
  EXPECT_EQ(d->Connect(&in), -1);  // decoders take byte streams only
  TNode* n = d;
  TNode_Destroy(&n);
}

// ffmpeg's Westwood IMA coder and decoder as an outside reference: its
// codes, wrapped in our stream, must decode to what ffmpeg decodes.
class ImaAgainstFfmpeg : public ImaTest {
 protected:
  void SetUp() override {
    TEST_NEEDS_PROGRAMS("ffmpeg");
  }
  // Encodes mono samples; returns the code nibbles in time order and
  // ffmpeg's decode.
  void Encode(const std::vector<i16>& mono, std::vector<u8>* nibbles, std::vector<i16>* decoded) {
    std::string raw(reinterpret_cast<const char*>(mono.data()), mono.size() * 2);
    test::WriteFile(dir_ / "in.raw", raw);
    std::string cmd = "cd '" + dir_.path() +
                      "' && ffmpeg -hide_banner -loglevel error -f s16le -ar 22050 -ac 1 -i in.raw -c:a adpcm_ima_ws "
                      "-f wsaud -y out.aud && ffmpeg -hide_banner -loglevel error -i out.aud -f s16le -ac 1 -y dec.raw";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string aud = test::ReadFile(dir_ / "out.aud");
    ASSERT_GE(aud.size(), 12u);
    // After the 12-byte file header come chunks, each with an 8-byte header that starts with the
    // size of its codes, low byte first: bytes 0x00 0x02 mean 512 bytes, or 1,024 nibbles.
    size_t at = 12;
    while (at + 8 <= aud.size()) {
      u32 size = static_cast<u8>(aud[at]) | (static_cast<u8>(aud[at + 1]) << 8);
      at += 8;
      ASSERT_LE(at + size, aud.size());
      for (u32 i = 0; i < size; ++i) {
        u8 b = static_cast<u8>(aud[at + i]);
        nibbles->push_back(b & 15);  // that coder puts the first sample low
        nibbles->push_back(b >> 4);
      }
      at += size;
    }
    std::string dec = test::ReadFile(dir_ / "dec.raw");
    decoded->resize(dec.size() / 2);
    std::memcpy(decoded->data(), dec.data(), decoded->size() * 2);
  }
  test::TempDir dir_;
};

TEST_F(ImaAgainstFfmpeg, MonoDecodesAlike) {
  std::vector<i16> tone = tools::Tone(440, 22050, 6000, 1, 14000);
  std::vector<i16> noise = tools::Noise(77, 6000, 1, 3000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<i16>(tone[i] + noise[i]);
  std::vector<u8> nibbles;
  std::vector<i16> reference;
  Encode(tone, &nibbles, &reference);
  // A fatal assertion inside Encode returns from Encode alone, so the test has to stop itself
  // before it uses half-filled vectors.
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_GE(nibbles.size(), reference.size());
  std::string codes;
  // Our stream has the first sample in the high nibble. Codes 3 then 10, which ffmpeg stores as
  // 0xA3, become 0x3A.
  for (size_t i = 0; i + 1 < nibbles.size(); i += 2) codes.push_back(static_cast<char>((nibbles[i] << 4) | nibbles[i + 1]));
  Make(1);
  Memory(tools::ImaStreamFromCodes(tools::ImaHeader{}, std::vector<i16>(10, 0), codes));
  ASSERT_EQ(dec_->Connect(source_), 0);
  std::vector<i16> ours = Decode(441, 1);
  ASSERT_GE(ours.size(), 10 + reference.size());
  // Skips the ten raw zeros put before the codes, and drops whatever was decoded beyond ffmpeg's
  // length.
  std::vector<i16> decoded(ours.begin() + 10, ours.begin() + 10 + static_cast<long>(reference.size()));
  EXPECT_TRUE(decoded == reference);
  // Finds the first sample that differs, so a failure tells where the two decoders part.
  size_t same = 0;
  while (same < reference.size() && decoded[same] == reference[same]) ++same;
  EXPECT_EQ(same, reference.size());
}

TEST_F(ImaAgainstFfmpeg, StereoDecodesAlike) {
  std::vector<i16> left = tools::Tone(330, 22050, 4000, 1, 12000);
  std::vector<i16> right = tools::Noise(5, 4000, 1, 8000);
  std::vector<u8> ln, rn;
  std::vector<i16> lref, rref;
  // Each channel is coded as a separate mono sound. Both runs write the same files, which works
  // because Encode reads its results into the vectors before it returns.
  Encode(left, &ln, &lref);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  Encode(right, &rn, &rref);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  size_t frames = std::min(lref.size(), rref.size());
  std::string codes;
  // A stereo byte is one frame, left in the high nibble and right in the low one, so no sample is
  // ever paired with its successor.
  for (size_t i = 0; i < frames; ++i) codes.push_back(static_cast<char>((ln[i] << 4) | rn[i]));
  tools::ImaHeader h;
  h.stereo = 1;
  Make(2);
  Memory(tools::ImaStreamFromCodes(h, std::vector<i16>(20, 0), codes));
  ASSERT_EQ(dec_->Connect(source_), 0);
  std::vector<i16> ours = Decode(441, 2);
  // Ten raw stereo frames are 20 values, hence the offset of 20 here and in the comparison.
  ASSERT_GE(ours.size(), 20 + 2 * frames);
  size_t mismatches = 0;
  for (size_t i = 0; i < frames; ++i) {
    mismatches += ours[20 + 2 * i] != lref[i];
    mismatches += ours[20 + 2 * i + 1] != rref[i];
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace

}  // namespace ima_test
