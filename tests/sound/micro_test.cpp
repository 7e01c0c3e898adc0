/*
 * Checks how a sound's parameter record and the microphones listed in it turn into volume, pan,
 * pitch, mode and angle. A test builds a record with Positioned, lists microphones in it with
 * Hear, then converts the record or asks for its level. The fixture's constructor initialises the
 * microphone module before Add can create anything. Its destructor deletes the microphones after
 * the test body, and the records hold plain pointers to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/multitrack_writer.h"
#include "sound/sound_fixture.h"
#include "sound/tool/snd_micro.h"

namespace micro_test {

namespace {

SND_tdst_Vector V(double x, double y, double z) {
  return {SND_RealFromDouble(x), SND_RealFromDouble(y), SND_RealFromDouble(z)};
}

// Volume -6 and pan 10 differ from the volume 0 and centre pan 64 that a conversion can put in
// their place, so a result shows whether the record's own value came through.
SND_tdst_SndPar Positioned(SND_tdst_Vector at) {
  SND_tdst_SndPar p = {};
  p.r_Pitch = SND_C_One;
  p.r_Volume = SND_RealFromInt(-6);
  p.uc_Pan = 10;
  p.st_Position = at;
  p.ul_Flags = SND_C_ParNoDoppler;
  return p;
}

class MicroTest : public ::testing::Test {
 protected:
  MicroTest() { SND_fn_bInitToolMicros(); }
  ~MicroTest() override {
    for (SND_tdst_ToolMicro* m : micros_) SND_fn_vDeleteToolMicro(m);
  }
  // A defined microphone at the origin facing x, with y as its fourth vector.
  SND_tdst_ToolMicro* Add(SND_tdst_Vector at) {
    SND_tdst_MicroRecord r = {at, V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
    micros_.push_back(SND_fn_pstCreateToolMicro(&r));
    return micros_.back();
  }
  // Writing a slot again replaces its entry, and the count does not shrink: slot 1 gives a count
  // of 2, which a later call for slot 0 leaves alone. An inaudible microphone stays listed with
  // its flag at 0.
  static void Hear(SND_tdst_SndPar* p, SND_tdst_ToolMicro* m, i32 slot, bool audible) {
    p->ast_Micro[slot] = {m, audible ? 1 : 0};
    p->l_MicroCount = std::max(p->l_MicroCount, slot + 1);
  }
  std::vector<SND_tdst_ToolMicro*> micros_;
  sndtest::ReportLog log_;
};

TEST_F(MicroTest, APositionedSoundWithoutMicrophone) {
  const char* text = "You should define a microphone to play a 3D Sound";
  for (int i = 0; i < 2; ++i) {
    SND_tdst_SndPar p = Positioned(V(5, 0, 0));
    p.r_Pitch = SND_RealFromDouble(1.5);
    SND_tdst_PrivSndPar q = {};
    SND_fn_vSndParToPrivSndPar(&p, &q, 0);
    EXPECT_EQ(q.r_Pitch, SND_C_One);
    EXPECT_EQ(q.r_Volume, 0);
    EXPECT_EQ(q.st_Pan.uc_Pan, 64);
  }
  // The conversion ran twice, so the exact count shows that the message is reported once, not once
  // per call.
  EXPECT_EQ(std::count_if(log_.reports().begin(), log_.reports().end(),
                          [&](const sndtest::Report& r) { return r.code == 8 && r.text == text; }),
            1);
  SND_tdst_SndPar p = Positioned(V(5, 0, 0));
  EXPECT_EQ(SND_fn_rGetNormeSxd(&p), SND_C_MinVolume);
}

TEST_F(MicroTest, NotAudibleMeansNoAttenuationAndCentred) {
  SND_tdst_ToolMicro* m = Add(V(0, 0, 0));
  SND_tdst_SndPar p = Positioned(V(0, 300, 0));
  SND_tdst_PrivSndPar q = {};
  Hear(&p, m, 0, true);
  SND_fn_vSndParToPrivSndPar(&p, &q, 0);
  EXPECT_LT(q.r_Volume, SND_RealFromInt(-6));  // far away: attenuated
  // Same slot, same distance of 300: clearing the flag alone brings the volume back to exactly -6.
  // q still holds the attenuated result, which the second conversion has to overwrite.
  Hear(&p, m, 0, false);
  SND_fn_vSndParToPrivSndPar(&p, &q, 0);
  EXPECT_EQ(q.r_Volume, SND_RealFromInt(-6));
  EXPECT_EQ(q.st_Pan.uc_Pan, 64);
  EXPECT_EQ(q.r_Pitch, SND_C_One);
}

TEST_F(MicroTest, SurroundAngles) {
  SND_tdst_ToolMicro* m = Add(V(2, 3, 0));
  // The diagonals are not mirror images: 0.1222 x 360 = 43.99 is cut to 43, while (0.5 - 0.1222) x
  // 360 = 136.01 gives 136 and (1 - 0.1222) x 360 = 316.01 gives 316.
  const struct {
    double x, y;
    i32 degrees;
  } cases[] = {{10, 0, 0}, {0, 10, 90}, {-10, 0, 180}, {0, -10, 270},
               // tan 45 is not above row 45's tangent: the search settles on
               // row 44 (0.1222 of a turn).
               {10, 10, 43}, {-10, 10, 136}, {10, -10, 316}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    SND_tdst_SndPar p = Positioned(V(2 + c.x, 3 + c.y, 0));
    Hear(&p, m, 0, true);
    SND_tdst_PrivSndPar q = {};
    SND_fn_vSndParToPrivSndPar(&p, &q, 2);
    EXPECT_EQ(q.l_Mode, 2);
    EXPECT_EQ(q.l_Angle, c.degrees);
  }
  EXPECT_FLOAT_EQ(SND_fn_fArcTanFraction(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(SND_fn_fArcTanFraction(0.001f), 0.0028f);  // never row 0
  EXPECT_FLOAT_EQ(SND_fn_fArcTanFraction(-1e31f), -0.25f);
}

TEST_F(MicroTest, BestConversionModes) {
  const std::string bytes(64, '\0');
  tools::ToolResource stereo = tools::SampleResource(1, bytes, 22050, 2, 1);
  tools::ToolResource mono = tools::SampleResource(2, bytes, 22050, 1, 1);
  // A MultiTrack takes its channel count from its widest track, wherever it
  // stands in the list.
  const SND_tdst_ToolResTrack monoTrack = {22050, 16, 1, 1, 0, 0};
  const SND_tdst_ToolResTrack stereoTrack = {22050, 16, 2, 1, 0, 0};
  tools::ToolResource wideTracks = tools::MultiTrackResource(3, bytes, {monoTrack, stereoTrack}, 1);
  tools::ToolResource monoTracks = tools::MultiTrackResource(4, bytes, {monoTrack, monoTrack}, 1);
  SND_tdst_ToolMicro* m = Add(V(0, 0, 0));
  SND_tdst_SndPar placed = Positioned(V(0, 50, 0));
  Hear(&placed, m, 0, true);
  SND_tdst_SndPar flat = placed;
  flat.ul_Flags |= SND_C_ParNotPositioned;
  // Mode 2 gives way to 0 for a stereo sample or an unplaced sound but stays for a stereo
  // MultiTrack. In mode 0 these multichannel resources get the centre pan 64 in place of the
  // record's 10.
  const struct {
    const char* name;
    const SND_tdst_SndPar* p;
    const SND_tdst_ToolRes* r;
    i32 mode, expectedMode;
    i32 pan;  // -1: not checked
  } cases[] = {
      {"stereo sample in surround", &placed, &stereo.res, 2, 0, 64},
      {"mono sample in surround", &placed, &mono.res, 2, 2, -1},
      {"unplaced sound in surround", &flat, &mono.res, 2, 0, 10},
      {"stereo sample panned", &flat, &stereo.res, 0, 0, 64},
      {"stereo MultiTrack panned", &flat, &wideTracks.res, 0, 0, 64},
      {"mono MultiTrack panned", &flat, &monoTracks.res, 0, 0, 10},
      {"stereo MultiTrack in surround", &placed, &wideTracks.res, 2, 2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SND_tdst_PrivSndPar q = {};
    SND_fn_vBestConvertionForSndParToPrivSndPar(c.p, &q, c.mode, c.r);
    EXPECT_EQ(q.l_Mode, c.expectedMode);
    if (c.pan >= 0) {
      EXPECT_EQ(q.st_Pan.uc_Pan, c.pan);
    }
  }
  // A multichannel resource with its pan flag keeps the computed pan.
  stereo.res.b_Pan = 1;
  SND_tdst_PrivSndPar q = {};
  SND_fn_vBestConvertionForSndParToPrivSndPar(&flat, &q, 0, &stereo.res);
  EXPECT_EQ(q.st_Pan.uc_Pan, 10);
}

TEST_F(MicroTest, AudibilityIsTheLouderMicrophone) {
  SND_tdst_ToolMicro* far = Add(V(0, 0, 0));
  SND_tdst_ToolMicro* near = Add(V(0, 95, 0));
  SND_tdst_SndPar p = Positioned(V(0, 100, 0));
  Hear(&p, far, 0, true);
  Hear(&p, near, 1, true);
  // The source at 100 is 5 away from near and 100 from far, so the shorter distance sets the
  // expected level until near stops being audible.
  SND_tdst_Vector d = V(0, 5, 0);
  EXPECT_EQ(SND_fn_rGetNormeSxd(&p), SND_fn_rDistanceToVolume(SND_fn_rPseudoNormeVectorSnd(&d)));
  Hear(&p, near, 1, false);
  d = V(0, 100, 0);
  EXPECT_EQ(SND_fn_rGetNormeSxd(&p), SND_fn_rDistanceToVolume(SND_fn_rPseudoNormeVectorSnd(&d)));
  p.ul_Flags |= SND_C_ParNotPositioned;
  EXPECT_EQ(SND_fn_rGetNormeSxd(&p), 0);
  EXPECT_EQ(SND_fn_lGetToolMicroTotal(), 2);
}

}  // namespace

}  // namespace micro_test
