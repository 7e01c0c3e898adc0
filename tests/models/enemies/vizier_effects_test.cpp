// The vizier's effects track frame by frame: the flash's phases whatever the
// bone distance, the mark's glow with its message to the creature, the hurt
// envelope's layer bytes, the one-shot slots, and writes to objects that
// are not set.
#include <cmath>
#include <string>
#include <vector>

#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_world.h"

namespace vizier_effects_test {
namespace {

using namespace viztest;
namespace V = VizierVar;  // ahead of any other V a batch brings in

class VizierEffects : public VizierWorld {
 protected:
  // One frame of the track, the game time moved on first.
  void Frame() {
    Advance(kDt);
    Run(Vizier_UpdateEffects);
  }
  // Runs frames until the step word leaves `step` (at most `limit` frames);
  // the seconds it took.
  float Through(u32 stepAt, i32 step, i32 limit = 400) {
    const float from = ENG_gf_GameTime;
    for (i32 i = 0; i < limit && Int(stepAt) == step; ++i) Frame();
    EXPECT_NE(Int(stepAt), step);
    return ENG_gf_GameTime - from;
  }
  void Drone() {
    bone3_ = Loose();
    bone10_ = Loose();
    prop30_ = Loose();
    drone_ = boxA_;
    SetObj(V::o_DroneBone3, bone3_);
    SetObj(V::o_DroneBone10, bone10_);
    SetObj(V::o_DronePropBone30, prop30_);
    SetObj(V::o_Drone, drone_);
  }
  // The layer bytes written this frame, as "layer value" for each of the
  // drone's three slots (which must agree).
  Strings Bytes() {
    Strings out;
    const Strings all = Args("AI_EvalFunc_GEOSetLayerByte_C");
    for (size_t i = 0; i + 2 < all.size(); i += 3) {
      EXPECT_EQ(all[i].substr(0, all[i].find(' ')), W(bone3_));
      EXPECT_EQ(all[i + 1], W(bone10_) + " 1" + all[i].substr(all[i].find(' ') + 2));
      EXPECT_EQ(all[i + 2], W(prop30_) + " 0" + all[i].substr(all[i].find(' ') + 2));
      out.push_back(all[i].substr(all[i].find(' ') + 3));
    }
    EXPECT_EQ(all.size() % 3, 0u);
    return out;
  }
  OBJ_tdst_GameObject* bone3_ = nullptr;
  OBJ_tdst_GameObject* bone10_ = nullptr;
  OBJ_tdst_GameObject* prop30_ = nullptr;
  OBJ_tdst_GameObject* drone_ = nullptr;
};

// The flash rises in 1.25 s, holds 0.4 s and falls in 0.9 s for any bone
// distance; its first values go to modifiers 0 and 1 of bone 3.
TEST_F(VizierEffects, FlashPhasesWhateverTheDistance) {
  OBJ_tdst_GameObject* bone = Loose();
  SetObj(V::o_Bone3, bone);
  for (float distance : {0.05f, 1.0f, 37.0f}) {
    SCOPED_TRACE(distance);
    SetF(V::f_Bone40To50, distance);
    Vizier_fn_FxFlash(vizier_);
    calls_.Clear();
    Frame();
    const std::string b = W(bone);
    EXPECT_EQ(Args("AI_EvalFunc_MDFType23SetParam_C"),
              (Strings{b + " 0 0 0.25", b + " 1 0 0.25", b + " 0 3 1.5", b + " 1 3 1.5", b + " 0 10 0.400000006",
                       b + " 1 10 0.400000006", b + " 0 4 0.600000024", b + " 1 4 0.600000024"}));
    EXPECT_EQ(Args("AI_EvalFunc_OBJSetModifierInactive_C"), (Strings{b + " 23 0 0", b + " 23 1 0"}));
    EXPECT_NEAR(Through(V::i_FxFlashStep, 1), 1.25f, kDt);
    EXPECT_FLOAT_EQ(Float(V::f_FlashProgress), distance);
    EXPECT_NEAR(Float(V::f_FlashP0), 0.25f + 4.75f, 4.75f * kDt / 1.25f);
    Frame();  // the peak values and the three elements
    EXPECT_EQ(Int(V::i_FxFlashStep), 3);
    EXPECT_FLOAT_EQ(Float(V::f_FlashP0), 5.0f);
    EXPECT_NEAR(Through(V::i_FxFlashStep, 3), 0.4f, kDt);
    EXPECT_NEAR(Through(V::i_FxFlashStep, 4), 0.9f, kDt);
    EXPECT_FLOAT_EQ(Float(V::f_FlashProgress), 0.0f);
    Frame();
    Frame();
    EXPECT_EQ(Int(V::b_FxFlash), 0);
  }
}

// The mark runs 1.5 s up and 1.5 s down; the creature gets id 110 once, at
// the start of the fall; at the end its layer-0 bytes are 0 and its layer-1
// bytes 255.
TEST_F(VizierEffects, MarkRisesFallsAndTellsTheCreatureOnce) {
  Drone();
  SetF(V::f_MarkL1, 255.0f);
  Set(V::b_FxDroneMark, 1);
  Set(V::i_FxDroneMarkStep, 0);
  Frame();
  EXPECT_NEAR(Through(V::i_FxDroneMarkStep, 1), 1.5f, kDt);
  EXPECT_TRUE(Box(drone_).empty());
  calls_.Clear();
  Frame();  // the peak: layer 0 at 255, layer 1 at 100
  EXPECT_EQ(Bytes(), (Strings{"0 255", "1 100"}));
  EXPECT_TRUE(Box(drone_).empty());
  Frame();  // the fall starts and the creature is told
  const std::vector<AI_tdst_Message> told = Box(drone_);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 110);
  EXPECT_EQ(told[0].pst_Sender.get(), vizier_);
  EXPECT_NEAR(Through(V::i_FxDroneMarkStep, 4), 1.5f, kDt);
  EXPECT_TRUE(Box(drone_).empty());
  EXPECT_GE(Float(V::f_DroneGlowL0), 0.0f);
  EXPECT_LE(Float(V::f_MarkL1), 255.0f);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Bytes(), (Strings{"0 0", "1 255"}));
  EXPECT_EQ(Args("AI_EvalFunc_OBJSetModifierInactive_C"), Strings{W(bone3_) + " 23 -1 1"});
  Frame();
  EXPECT_EQ(Int(V::b_FxDroneMark), 0);
}

// The hurt envelope: 0.2 s up, 0.1 s held, 0.1 s down; the layer-1 bytes
// are 255 at the start, 100 at the peak and 255 at the end, and ramp in
// between.
TEST_F(VizierEffects, HurtEnvelopeAndItsLayerBytes) {
  Drone();
  Vizier_fn_FxDroneHurt(vizier_);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Bytes(), Strings{"1 255"});
  calls_.Clear();
  Frame();
  const Strings rising = Bytes();
  ASSERT_EQ(rising.size(), 1u);
  const i32 first = std::stoi(rising[0].substr(2));
  EXPECT_LT(first, 255);
  EXPECT_GT(first, 100);
  EXPECT_NEAR(Through(V::i_FxDroneHurtStep, 1), 0.2f - kDt, kDt);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Bytes(), Strings{"1 100"});
  EXPECT_FLOAT_EQ(Float(V::f_HurtP0), 1.0f);
  EXPECT_NEAR(Through(V::i_FxDroneHurtStep, 3), 0.1f, kDt);
  EXPECT_NEAR(Through(V::i_FxDroneHurtStep, 4), 0.1f, kDt);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Bytes(), Strings{"1 255"});
  Frame();
  EXPECT_EQ(Int(V::b_FxDroneHurt), 0);
}

// A creature hurt before any was marked: nothing is written and the slot
// still runs to its end.
TEST_F(VizierEffects, HurtWithoutAMarkedCreatureWritesNothing) {
  Vizier_fn_FxDroneHurt(vizier_);
  calls_.Clear();
  for (i32 i = 0; i < 40 && Int(V::b_FxDroneHurt); ++i) Frame();
  EXPECT_EQ(Int(V::b_FxDroneHurt), 0);
  EXPECT_EQ(Int(V::i_FxDroneHurtStep), 100);
  EXPECT_TRUE(Args("AI_EvalFunc_GEOSetLayerByte_C").empty());
  EXPECT_TRUE(Args("AI_EvalFunc_MDFType23SetParam_C").empty());
}

// The fade raises the layer-0 bytes to 255 in a second, then hides the
// creature and forgets it.
TEST_F(VizierEffects, FadeHidesTheCreature) {
  Drone();
  SetF(V::f_DroneGlowL0, 0.0f);
  Vizier_fn_FxDroneFade(vizier_);
  Frame();
  EXPECT_NEAR(Through(V::i_FxDroneFadeStep, 1), 1.0f, kDt);
  Frame();
  EXPECT_FLOAT_EQ(Float(V::f_MarkP0), 255.0f);
  Frame();
  EXPECT_EQ(Obj(V::o_Drone), nullptr);
  EXPECT_EQ(Called("AI_EvalFunc_OBJHide_C " + W(drone_) + " 1"), 1u);
  EXPECT_EQ(Int(V::b_FxDroneFade), 0);
}

// One-shot slots act in their first frame and clear their trigger in the
// next; a starter called twice in one frame acts once.
TEST_F(VizierEffects, OneShotsActOnce) {
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  SetObj(V::o_FxBlockA, a);
  SetObj(V::o_FxBlockB, b);
  Place(heroObj_, {0.0f, 5.0f, 0.0f});
  Vizier_fn_FxBlockSpark(vizier_);
  Vizier_fn_FxBlockSpark(vizier_);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Args("AI_EvalFunc_GROAddElement_C"),
            (Strings{W(a) + " 0 0.699999988 1.20000005 0", W(b) + " 0 0.699999988 1.20000005 0"}));
  EXPECT_EQ(Int(V::b_FxBlockSpark), 1);
  calls_.Clear();
  Frame();
  EXPECT_TRUE(Args("AI_EvalFunc_GROAddElement_C").empty());
  EXPECT_EQ(Int(V::b_FxBlockSpark), 0);
}

// The aura shows and hides (graphic flag 0x40000) with its sounds; a sound
// of 0 is not played.
TEST_F(VizierEffects, AuraOnAndOff) {
  OBJ_tdst_GameObject* f1 = Loose();
  OBJ_tdst_GameObject* f2 = Loose();
  SetObj(V::o_FollowFx1, f1);
  SetObj(V::o_FollowFx2, f2);
  Set(V::k_FxAuraOnSound, 0x11001);
  Set(V::k_FxAuraOffSound, 0);
  Vizier_fn_FxAuraOn(vizier_);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Args("AI_EvalFunc_SNDPlay_C"), Strings{W(vizier_) + " 2 69633"});
  EXPECT_EQ(Args("AI_EvalFunc_GROSetFlags_C"), (Strings{W(f1) + " 0", W(f2) + " 0"}));
  Vizier_fn_FxAuraOff(vizier_);
  calls_.Clear();
  Frame();
  EXPECT_TRUE(Args("AI_EvalFunc_SNDPlay_C").empty());
  EXPECT_EQ(Args("AI_EvalFunc_GROSetFlags_C"), (Strings{W(f1) + " 1", W(f2) + " 1"}));
}

// The hand trails: elements in the second frame only, trigger cleared in
// the fourth.
TEST_F(VizierEffects, HandTrailsTakeFourFrames) {
  OBJ_tdst_GameObject* t = Loose();
  SetObj(V::o_FxTrailA, t);
  Vizier_fn_FxHandTrails(vizier_);
  std::vector<size_t> elements;
  for (i32 i = 0; i < 4; ++i) {
    calls_.Clear();
    EXPECT_EQ(Int(V::b_FxHandTrails), 1);
    Frame();
    elements.push_back(Args("AI_EvalFunc_GROAddElement_C").size());
  }
  EXPECT_EQ(elements, (std::vector<size_t>{0, 1, 0, 0}));
  EXPECT_EQ(Int(V::b_FxHandTrails), 0);
}

// The hero spark: 0.4 from the hero towards the creature, 1.2 up; without a
// creature no element, and the slot still ends.
TEST_F(VizierEffects, HeroSparkTowardsTheCreature) {
  OBJ_tdst_GameObject* fx = Loose();
  SetObj(V::o_FxHeroSpark, fx);
  Place(heroObj_, {0.0f, 5.0f, 0.0f});
  for (bool creature : {true, false}) {
    SCOPED_TRACE(creature);
    OBJ_tdst_GameObject* drone = nullptr;
    if (creature) {
      drone = Loose();
      Place(drone, {4.0f, 5.0f, 0.0f});
    }
    SetObj(V::o_Drone, drone);
    Vizier_fn_FxHeroSpark(vizier_);
    calls_.Clear();
    Frame();
    EXPECT_EQ(Args("AI_EvalFunc_GROAddElement_C"),
              creature ? Strings{W(fx) + " 0.400000006 5 1.20000005 0"} : Strings{});
    Frame();
    EXPECT_EQ(Int(V::b_FxHeroSpark), 0);
  }
}

}  // namespace
}  // namespace vizier_effects_test
