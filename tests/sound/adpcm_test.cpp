/*
 * Checks ADPCM decoding at two levels. The step tests feed single codes to a channel state and
 * compare the results with numbers worked by hand. The stream tests take bytes, written by hand or
 * made by the encoder in tools, serve them from a memory source, connect a type 2 decoder to it
 * and pull the samples out in blocks. The fixture holds one source, one decoder and their bytes at
 * a time, so Make has to run before Decode or any use of dec_. Samples come out interleaved by
 * channel, and positions are seconds in 16.16 fixed point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/adpcm_writer.h"
#include "sound/graph/adpcm.h"
#include "sound/graph/source.h"
#include "sound/graph_fixture.h"
#include "sound/ima_writer.h"
#include "sound/sound_fixture.h"

namespace adpcm_test {

namespace {

using sndtest::Pcm;

class AdpcmTest : public ::testing::Test {
 protected:
  ~AdpcmTest() override { Free(); }
  // Destroys the decoder before the source it is connected to. TNode_Destroy works on the local
  // pointer, so both members are cleared by hand; otherwise a second Make or the destructor would
  // destroy the same nodes again.
  void Free() {
    TNode* n = dec_;
    TNode_Destroy(&n);
    n = source_;
    TNode_Destroy(&n);
    dec_ = nullptr;
    source_ = nullptr;
  }
  // A decoder of type 2 over the bytes in memory.
  TDecoder* Make(const std::string& bytes, u16 channels, u32 rate = 22050) {
    Free();
    // The source descriptor points into data_, so the old nodes must be gone before this
    // assignment can move or overwrite the buffer.
    data_ = bytes;
    SND_tdst_SourceDesc d = {};
    d.p_Data = reinterpret_cast<const u8*>(data_.data());
    d.ul_Size = static_cast<u32>(data_.size());
    d.l_BufferSize = 4096;
    EXPECT_EQ(CreateSource(&source_, &d, nullptr), 0);
    TFormat f = Pcm(channels, rate);
    f.uw_Channels = channels;
    EXPECT_EQ(Create_TDecoder(&dec_, &f, 2, nullptr), 0);
    // EXPECT does not end the function, so a failed creation still gets here; the caller then
    // receives null.
    if (dec_) {
      EXPECT_EQ(dec_->Connect(source_), 0);
    }
    return dec_;
  }
  std::vector<i16> Decode(u32 channels, u32 block = 441, std::vector<i32>* codes = nullptr) {
    return sndtest::PullAll(dec_, block, channels, codes);
  }
  TDecoder* dec_ = nullptr;
  SSource* source_ = nullptr;
  std::string data_;
  sndtest::ReportLog log_;
};

TEST_F(AdpcmTest, FourBitSteps) {
  SND_tdst_AdpcmChannel c;
  SND_fn_vAdpcmInitChannel(&c);
  // Code 7 is the zero step at the start: no difference, and l_Y stays at 271.
  EXPECT_EQ(SND_fn_wAdpcmDecode4(&c, 7), 0);
  EXPECT_EQ(c.aw_Dq[0], 0);
  EXPECT_EQ(c.l_Y, 271);
  // L = 271 + 850 = 1121: mantissa index 12 (1306), dq = (1306 << 4) >> 10.
  EXPECT_EQ(SND_fn_wAdpcmDecode4(&c, 14), 20);
  EXPECT_EQ(c.aw_Dq[0], 20);
  // The scale adapts to (143626 + 66666) >> 8 = 821, up from 271, so the next code is decoded with
  // a larger step.
  EXPECT_EQ(c.l_Y, (143626 + 246 * 271) >> 8);
}

TEST_F(AdpcmTest, SixBitSteps) {
  SND_tdst_AdpcmChannel c;
  SND_fn_vAdpcmInitChannel(&c);
  c.l_Y = 1000;
  // abs 8: L = 1000 + 275 = 1275, mantissa (251 >> 3 = 31) 1964 << 4 >> 10 = 30.
  EXPECT_EQ(SND_fn_wAdpcmDecode6(&c, 31 + 8), 30);
  // The one zero adds the previous difference: 30 - 30 + 30.
  c.l_Y = 1000;
  // With l_Y back at 1000 this code has the same magnitude as the first one but the opposite sign,
  // because 6-bit codes are centred on 31.
  EXPECT_EQ(SND_fn_wAdpcmDecode6(&c, 31 - 8), 30);
  EXPECT_EQ(c.l_DqPrev, -30);
  // Code 63 uses magnitude 1800 and weight 0.
  c.l_Y = 271;
  // 63 lies 32 above the centre, one more than the 31 that can be reached below it.
  SND_fn_wAdpcmDecode6(&c, 63);
  EXPECT_EQ(c.l_Y, 271);
}

// A mono 4-bit stream written by hand: one state block (y = 5, first
// sample 0) and one block of eight codes 7, 14, 14, 0, 7, 7, 7, 7.
TEST_F(AdpcmTest, HandWrittenStream) {
  // Eight tag bytes, twelve header words and the thirteen words of the state block come before the
  // codes. The codes are packed from the top of a little-endian word: the bytes 77 77 E0 7E read
  // as 0x7EE07777, which gives 7, 14, 14, 0, 7, 7, 7, 7.
  const unsigned char bytes[] = {
      'T', 'A', 'G', '0', 'T', 'A', 'G', '1',
      8, 0, 0, 0,  8, 0, 0, 0,  1, 0, 0, 0,  8, 0, 0, 0,  8, 0, 0, 0,  1, 0, 0, 0,
      0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  4, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,
      0, 0, 0, 0,  5, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
      0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
      0x77, 0x77, 0xE0, 0x7E, 0x00};
  Make(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), 1);
  std::vector<i32> codes;
  std::vector<i16> out = Decode(1, 100, &codes);
  ASSERT_EQ(out.size(), 8u);
  // Worked by hand: 0 (restored), 20, 88 (dq 88 with no prediction), then
  // code 0: dq -371 with sez 2 and sp 2.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 20);
  EXPECT_EQ(out[2], 88);
  // -371 + 2 + 2 = -367.
  EXPECT_EQ(out[3], -367);
  EXPECT_EQ(codes.back(), GD_LAST);
  EXPECT_TRUE(dec_->IsEnded());
}

TEST_F(AdpcmTest, MidSideSaturates) {
  // 6-bit joint stereo whose stored states hold a = b = 20000; code 31 adds
  // nothing.
  tools::AdpcmState s;
  s.s = 20000;
  std::string body = s.Bytes(false) + s.Bytes(false) + tools::PackAdpcmCodes(std::vector<u8>(16, 31), 6);
  tools::AdpcmHeader h;
  h.words[2] = 1;
  // Sixteen codes for two channels make eight frames, hence the 16 interleaved samples expected
  // below.
  h.words[3] = h.words[4] = 16;
  h.words[7] = 1;
  h.words[9] = 6;
  h.words[10] = 3;
  h.words[11] = 2;
  Make(tools::AdpcmStreamFromParts(h, body), 2);
  std::vector<i16> out = Decode(2);
  ASSERT_EQ(out.size(), 16u);
  // The second frame: the left side is a + b = 40000, cut to 32767, and the right side is a - b =
  // 0.
  EXPECT_EQ(out[2], 32767);
  EXPECT_EQ(out[3], 0);
}

// One row damages one word of an otherwise valid header and names the answer of GetData and the
// report that must be logged with it.
struct HeaderCase {
  const char* name;
  u32 word, value;   // one header word changed
  u16 channels;      // decoder format
  i32 code;          // answer
  i32 reportCode;
  const char* report;
};

TEST_F(AdpcmTest, HeaderChecks) {
  const HeaderCase cases[] = {
      {"three channels", 11, 3, 1, GD_ERROR, 0, "Adpcm allows only sound files with 1, 2, 4 and 6 channels"},
      {"4 channels, 6-bit", 10, 3, 4, GD_ERROR, 0,
       "Only adpcm 4 Bits Separate work with sounds having more than 2 channels"},
      {"4 channels, joint", 7, 1, 4, GD_ERROR, 0,
       "Only adpcm 4 Bits Separate work with sounds having more than 2 channels"},
      {"R = 0", 5, 0, 1, GD_ERROR, 13, "TAdpcmDecoder: Incoherency in ADPCM resource header (res id 0x0)."},
      {"6 bits in mode 1", 9, 6, 1, GD_ERROR, 13, "TAdpcmDecoder: Incoherency in ADPCM resource header (res id 0x0)."},
      {"blocks over 64 KB", 4, 200000, 1, GD_ERROR, 13,
       "TAdpcmDecoder: Incoherency in ADPCM resource header (res id 0x0)."},
      {"version 7", 0, 7, 1, GD_ENDED, 13,
       "ADPCM file used by ResId 0 (file=unknown) is too old.\n\n"
       "Please compress the source wave file again with the sound editor."},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    tools::AdpcmOptions o;
    o.channels = c.word == 11 ? 1 : c.channels;
    std::string s = tools::EncodeAdpcmStream(tools::Tone(440, 22050, 64, o.channels, 5000), o);
    // Header words start after the eight tag bytes and are little-endian, so word 11 occupies
    // bytes 52 to 55.
    for (int i = 0; i < 4; ++i) s[8 + 4 * c.word + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    Make(s, c.channels);
    std::vector<i16> out(64 * 6);
    TBuffer b = {64, out.data()};
    // A nonzero start value shows that GetData itself writes the zero count when it refuses the
    // stream.
    u32 count = 99;
    EXPECT_EQ(dec_->GetData(&b, &count, nullptr), c.code);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(dec_->IsEnded());
    EXPECT_TRUE(log_.Has(c.reportCode, c.report));
  }
}

// Signal-to-noise ratio in decibels over the length of ref; got must be at least as long. An error
// with a tenth of the signal's amplitude gives 10 * log10(100) = 20. An exact match would divide
// by zero, so its error energy is replaced by 1e-9.
double SnrDb(const std::vector<i16>& ref, const std::vector<i16>& got) {
  double sig = 0, err = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const double r = ref[i];
    sig += r * r;
    const double e = r - got[i];
    err += e * e;
  }
  return 10 * std::log10(sig / (err > 0 ? err : 1e-9));
}

struct CodingCase {
  const char* name;
  u32 bits, channels;
  bool joint;
};

// Our encoder's streams decode to the encoder's own reconstruction, in
// every channel layout, read in blocks that straddle the coded blocks.
TEST_F(AdpcmTest, EncoderStreamsDecode) {
  const CodingCase cases[] = {
      {"4-bit mono", 4, 1, false}, {"4-bit stereo", 4, 2, false}, {"4-bit joint", 4, 2, true},
      {"4-bit 4 channels", 4, 4, false}, {"4-bit 6 channels", 4, 6, false}, {"6-bit mono", 6, 1, false},
      {"6-bit joint", 6, 2, true},
  };
  for (const CodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    tools::AdpcmOptions o;
    o.bits = c.bits;
    o.channels = c.channels;
    o.joint = c.joint;
    o.r = 2;
    const std::vector<i16> in = tools::Tone(1000, 22050, 5000, c.channels, 9000);
    std::vector<i16> expected;
    Make(tools::EncodeAdpcmStream(in, o, &expected), static_cast<u16>(c.channels));
    std::vector<i32> codes;
    std::vector<i16> out = Decode(c.channels, 333, &codes);
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(codes.back(), GD_LAST);
    // The decoded stream may run past the input, so the comparison takes its first in.size()
    // samples. The match with expected proves that both sides agree; this bound proves that the
    // coding also stays close to the input.
    EXPECT_GE(SnrDb(in, std::vector<i16>(out.begin(), out.begin() + in.size())), 20.0);
  }
}

TEST_F(AdpcmTest, SeekDecodesAsStraightDecoding) {
  for (u32 bits : {4u, 6u}) {
    SCOPED_TRACE(bits);
    tools::AdpcmOptions o;
    o.bits = bits;
    o.channels = 2;
    // 128 codes shared by two channels are 64 frames a block. With a state block before every
    // third block, block 33 starts at frame 2112, and 93 decoded frames have to be dropped to
    // reach 2205.
    o.codesPerBlock = 128;
    o.r = 3;
    const std::string s = tools::EncodeAdpcmStream(tools::Noise(7, 6000, 2, 6000), o);
    Make(s, 2);
    const std::vector<i16> straight = Decode(2);
    Make(s, 2);
    // 0.1 s at 22,050 Hz: frame 2,205, inside block 34; decoding starts
    // again at the state block before block 33.
    dec_->SetPosition(0x199A);
    // 0x199A is 6554, and 6554 * 22050 / 65536 = 2205.1, cut to 2205; 6553 would land on frame
    // 2204.
    const u32 target = 2205;
    std::vector<i16> after = Decode(2, 100);
    ASSERT_EQ(after.size(), straight.size() - 2 * target);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), straight.begin() + 2 * target));
  }
}

TEST_F(AdpcmTest, PositionCountsFrames) {
  tools::AdpcmOptions o;
  Make(tools::EncodeAdpcmStream(tools::Tone(440, 22050, 4410, 1, 5000), o), 1);
  std::vector<i16> out(2205);
  TBuffer b = {2205, out.data()};
  u32 count = 0;
  const i32 code = dec_->GetData(&b, &count, nullptr);
  // Either answer is accepted as long as the buffer is filled, which the count below checks.
  EXPECT_TRUE(code == GD_OK || code == GD_NEAR_END) << code;
  EXPECT_EQ(count, 2205u);
  // 2205 * 65536 / 22050 = 6553.6, and the fraction is cut off.
  EXPECT_EQ(dec_->GetPosition(), 6553);  // 0.1 s
  EXPECT_EQ(dec_->GetReadSize(), 1153u);
}

}  // namespace

}  // namespace adpcm_test
