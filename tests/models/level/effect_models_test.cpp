// The small effect models: the message switch, the flash effect's keys and
// lifetime, and the fade that destroys its object.
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "ai/library/ai_gro.h"
#include "base/memory/allocator.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/level/bone_attach/bone_attach.h"
#include "models/level/type28_emitter/type28_emitter.h"
#include "models/level/emitter_objects.h"
#include "models/level/fade_and_destroy/fade_and_destroy.h"
#include "models/level/flash_effect/flash_effect.h"
#include "models/level/hero_sparks/hero_sparks.h"
#include "models/level/message_switch/message_switch.h"
#include "models/runtime/rig_model_world.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

extern float ENG_gf_GameTime;
extern float ENG_gf_FrameTime;

namespace effect_models_test {

namespace {

bool Hidden(const OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }

// ---------------------------------------------------------------------------
// The message switch.

class MessageSwitch : public smalltest::SmallModelWorld {
 protected:
  void LoadSwitch(i32 signatureA, i32 signatureB, i32 startInB) {
    LoadModel(MESSAGESWITCH_gst_Model,
              {{"i_SignatureA", {static_cast<u32>(signatureA)}},
               {"i_SignatureB", {static_cast<u32>(signatureB)}},
               {"b_StartInB", {static_cast<u32>(startInB)}},
               {"b_ShownA", {1}},
               {"b_ShownB", {0}}},
              {{MESSAGESWITCH_C_MessagesKey, MOD_Native<MessageSwitch_Messages>},
               {MESSAGESWITCH_C_InitKey, MOD_Native<MessageSwitch_Init>}},
              {MESSAGESWITCH_C_InitKey, 0, 0, 0, 0});
  }
};

// The start enters state B when asked (hidden here), else A (shown), and
// leaves the message routine on track 0.
TEST_F(MessageSwitch, StartsInTheConfiguredState) {
  for (i32 startInB : {1, 0}) {
    SCOPED_TRACE(startInB);
    LoadSwitch(110, 111, startInB);
    Step();
    EXPECT_EQ(Hidden(hero_), startInB == 1);
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(MESSAGESWITCH_C_MessagesKey));
    TearDown();
    SetUp();
  }
}

// A signature whose high half is 0 takes its id with any type; with a type
// in the high half only that type matches; A is tried before B; the box is
// emptied.
TEST_F(MessageSwitch, SignaturesMatchIdAndType) {
  const i32 typed = (7 << 16) | 110;
  const struct {
    const char* what;
    i32 signatureA, signatureB;
    i32 id, type;
    bool hidden;  // after starting hidden in state B
  } cases[] = {
      {"id, any type", 110, 111, 110, 9, false},
      {"id, type 0", 110, 111, 110, 0, false},
      {"other id", 110, 111, 112, 0, true},
      {"typed, right type", typed, 111, 110, 7, false},
      {"typed, wrong type", typed, 111, 110, 8, true},
      {"same id in both: A wins", 110, 110, 110, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSwitch(c.signatureA, c.signatureB, 1);
    Step();
    ASSERT_TRUE(Hidden(hero_));
    Send(hero_, c.id, c.type);
    Step();
    EXPECT_EQ(Hidden(hero_), c.hidden);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 0);
    TearDown();
    SetUp();
  }
  // B after A hides again.
  LoadSwitch(110, 111, 1);
  Step();
  Send(hero_, 110, 0);
  Step();
  Send(hero_, 111, 3);
  Step();
  EXPECT_TRUE(Hidden(hero_));
}

// ---------------------------------------------------------------------------
// The flash effect.

constexpr u32 kInitKeys = 0x33000d3fu, kSpawn = 0x33000d44u, kDestroyLater = 0x33000d46u, kAnimate = 0x33000d4fu;

class FlashEffect : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
    LoadModel(FLASHEFFECT_gst_Model, {},
              {{kInitKeys, MOD_Native<FlashEffect_InitKeys>},
               {kSpawn, MOD_Native<FlashEffect_Spawn>},
               {kDestroyLater, MOD_Native<FlashEffect_DestroyLater>},
               {kAnimate, MOD_Native<FlashEffect_Animate>}},
              {kInitKeys, 0, 0, 0, 0});
    Step();
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }
  FlashEffect_tdst_Vars* V() { return FlashEffect_Vars(Instance()); }
  float savedTime_ = 0;
};

// Scaling by 2 doubles every size key; the last becomes (10, 10, 0.2).
TEST_F(FlashEffect, ScaleKeysDoublesEverySizeKey) {
  const MOD_tdst_Vector before[5] = {
      {0.336f, 0.336f, 0.336f}, {2.11f, 2.11f, 3.0f}, {3.5f, 3.5f, 5.0f}, {4.43f, 4.43f, 2.5f}, {5.0f, 5.0f, 0.1f}};
  FlashEffect_ScaleKeys(hero_, 2.0f);
  for (i32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(V()->av_SizeKeys[i].x, before[i].x * 2.0f);
    EXPECT_EQ(V()->av_SizeKeys[i].y, before[i].y * 2.0f);
    EXPECT_EQ(V()->av_SizeKeys[i].z, before[i].z * 2.0f);
  }
  EXPECT_EQ(V()->av_SizeKeys[4].x, 10.0f);
  EXPECT_FLOAT_EQ(V()->av_SizeKeys[4].z, 0.2f);
  EXPECT_EQ(V()->af_SizeTimes[4], 0.9f);
  // Keys whose three sizes all differ: each axis keeps its own.
  for (i32 i = 0; i < 5; ++i) V()->av_SizeKeys[i] = {1.0f + i, 10.0f + i, 100.0f + i};
  FlashEffect_ScaleKeys(hero_, 3.0f);
  for (i32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(V()->av_SizeKeys[i].x, (1.0f + i) * 3.0f);
    EXPECT_EQ(V()->av_SizeKeys[i].y, (10.0f + i) * 3.0f);
    EXPECT_EQ(V()->av_SizeKeys[i].z, (100.0f + i) * 3.0f);
  }
}

// The key frames end once the clock passes 1.0 s (the last level key); 16 s
// later the animated object, the second object and the flash itself go
// (objects placed in the level are hidden by the destroy), not a frame
// earlier. The key indexes move on with the clock meanwhile.
TEST_F(FlashEffect, TheFlashAndItsCopiesGo16SecondsAfterTheKeysEnd) {
  OBJ_tdst_GameObject* animated = Loose();
  OBJ_tdst_GameObject* second = Loose();
  V()->o_Animated.Set(animated);
  V()->o_Second.Set(second);
  Instance()->apst_Tracks[0] = Function(kAnimate);
  const float start = ENG_gf_GameTime;
  float endedAt = -1.0f, goneAt = -1.0f;
  for (int frame = 0; frame < 1000 && goneAt < 0; ++frame) {
    ENG_gf_GameTime += 0.02f;
    Step();
    if (endedAt < 0 && Instance()->apst_Tracks[0].get() == Function(kDestroyLater)) endedAt = ENG_gf_GameTime - start;
    if (Hidden(hero_)) goneAt = ENG_gf_GameTime - start;
    if (frame == 20) {  // clock 0.42: size keys 0.4-0.65, level keys 0-0.73
      EXPECT_EQ(V()->i_SizeKey, 2);
      EXPECT_EQ(V()->i_LevelKey, 0);
    }
    if (frame == 39) {
      EXPECT_EQ(V()->i_LevelKey, 1);  // clock 0.8
    }
  }
  EXPECT_NEAR(endedAt, 1.02f, 0.001f);
  EXPECT_NEAR(goneAt, 1.02f + 16.0f, 0.021f);
  EXPECT_GE(goneAt - endedAt, 16.0f - 0.001f);
  EXPECT_TRUE(Hidden(animated));
  EXPECT_TRUE(Hidden(second));
  EXPECT_EQ(V()->b_SizeDone, 1);
  EXPECT_EQ(V()->b_LevelDone, 1);
}

// The level of the animated object's first layer follows the level keys. A
// level key index below 0 is not moved on by the clock and reads as the first
// segment, as index 0 does; index 1 reads the second segment. Keys 64, 192, 8
// at 0, 0.5 and 1.0 s tell the segments apart; the layer keeps the level's
// top five bits.
TEST_F(FlashEffect, LevelKeyIndexBelowZeroReadsTheFirstSegment) {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  const float savedFrame = ENG_gf_FrameTime;
  ENG_gf_FrameTime = 0.25f;
  const struct {
    i32 key;
    float clockBefore;
    i32 level;
    i32 keyAfter;
  } cases[] = {
      {-1, 0.0f, 128, -1},  // 0.25 s into 64..192
      {0, 0.0f, 128, 0},
      {1, 0.5f, 96, 1},  // 0.75 s: half way from 192 to 8 (100)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    OBJ_tdst_GameObject* animated = Loose();
    OBJ_ChangeIdentityFlags(animated, animated->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, animated->ul_IdentityFlags);
    GRO_tdst_SingleMaterial* material = GRO_SingleMaterialCreate();
    auto* layer = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
    layer->w_Texture = -1;
    layer->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    material->pst_FirstLayer = layer;
    OBJ_pst_GetVisual(animated)->pst_Material = &material->st_Header;
    V()->o_Animated.Set(animated);
    V()->b_SizeDone = 1;
    V()->b_LevelDone = 0;
    const i32 keys[3] = {64, 192, 8};
    const float times[3] = {0.0f, 0.5f, 1.0f};
    for (i32 i = 0; i < 3; ++i) {
      V()->ai_LevelKeys[i] = keys[i];
      V()->af_LevelTimes[i] = times[i];
    }
    V()->i_LevelKey = c.key;
    V()->f_Clock = c.clockBefore;
    Instance()->apst_Tracks[0] = Function(kAnimate);
    Step();
    EXPECT_EQ((layer->uw_Level >> 8) & 0xF8, c.level);
    EXPECT_EQ(V()->i_LevelKey, c.keyAfter);
    EXPECT_EQ(V()->b_LevelDone, 0);
    OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(animated);
    GRO_Release(visual->pst_Material);
    visual->pst_Material = nullptr;
    V()->o_Animated.Set(nullptr);
  }
  ENG_gf_FrameTime = savedFrame;
}

// ---------------------------------------------------------------------------
// The fade that destroys its object.

constexpr u32 kFadeStart = 0x330008b1u, kFadeIn = 0x330008b3u, kFadeOut = 0x330008b7u;

class FadeAndDestroy : public smalltest::SmallModelWorld {
 protected:
  void LoadFade(bool generated) {
    LoadModel(FADEANDDESTROY_gst_Model, {{"f_Remaining", {aitool::FloatWord(1000.0f)}}},
              {{kFadeStart, MOD_Native<FadeAndDestroy_Start>},
               {kFadeIn, MOD_Native<FadeAndDestroy_FadeIn>},
               {kFadeOut, MOD_Native<FadeAndDestroy_FadeOut>}},
              {kFadeStart, 0, 0, 0, 0});
    if (generated) hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
  }
};

// Without identity flag 0x20000 the start only deactivates and hides the
// object; with it the first ramp goes on track 2 and, past 1.0, gives way to
// the second.
TEST_F(FadeAndDestroy, OnlyAGeneratedObjectFades) {
  for (bool generated : {false, true}) {
    SCOPED_TRACE(generated);
    LoadFade(generated);
    Step();
    EXPECT_EQ(Hidden(hero_), !generated);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), generated ? Function(kFadeIn) : nullptr);
    if (generated) {
      // The ramp ran in the start's frame too: 0.08 per frame, past 1.0 at
      // the 13th.
      for (int i = 0; i < 11; ++i) Step();
      EXPECT_FLOAT_EQ(FadeAndDestroy_Vars(Instance())->f_Ramp, 12 * 0.08f);
      EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kFadeIn));
      Step();
      EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kFadeOut));
      hero_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
    }
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// The hero's sparks.

constexpr u32 kSparksMessages = 0x330012d0u, kSparksInit = 0x330012d4u, kHeroKey = 0xcc000431u;
constexpr i32 kShownFlag = 64;

class HeroSparks : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    // The graphic object types, when no fixture registered them.
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    extraFiles_ = {{kHeroKey, {0, 0, 0, 0}}};
    LoadModel(HEROSPARKS_gst_Model, {},
              {{kSparksMessages, MOD_Native<HeroSparks_Messages>}, {kSparksInit, MOD_Native<HeroSparks_Init>}},
              {kSparksInit, 0, 0, 0, 0});
  }
  void TearDown() override {
    made_.Clear();
    SmallModelWorld::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }
  EmitterObjects made_;
};

// The start hides every spark (flag 64 only); message (2, 248) puts each
// one at the hero and shows it, an empty slot skipped; other messages, or
// no hero, leave them be.
TEST_F(HeroSparks, SparksJumpToTheHeroOnItsMessage) {
  const struct {
    const char* what;
    i32 id, type;
    bool hero, moved;
  } cases[] = {{"the message", 2, 248, true, true},
               {"another type", 2, 247, true, false},
               {"another id", 3, 248, true, false},
               {"no hero", 2, 248, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* sparks[4] = {made_.Make(4), made_.Make(4), nullptr, made_.Make(4)};
    for (i32 i = 0; i < 4; ++i) {
      HeroSparks_Vars(Instance())->ao_Objects[i].Set(sparks[i]);
      if (sparks[i]) AI_EvalFunc_GROSetFlags_C(sparks[i], kShownFlag | 1, 0);
    }
    OBJ_tdst_GameObject* hero = Object(OwnInstance(herotest::kHeroInstance));
    const MATH_tdst_Vector at{3, 4, 5};
    AI_EvalFunc_OBJSetPosition_C(hero, &at);
    if (c.hero) LOA_AddAddress(BIG_KeyToPos(kHeroKey), hero);
    Step();
    for (OBJ_tdst_GameObject* o : sparks) {
      if (o) {
        EXPECT_EQ(AI_EvalFunc_GROGetFlags_C(o), 1);
      }
    }
    Instance()->apst_Tracks[0] = Function(kSparksMessages);
    Send(hero_, c.id, c.type);
    Step();
    for (OBJ_tdst_GameObject* o : sparks) {
      if (!o) continue;
      MATH_tdst_Vector p{};
      AI_EvalFunc_OBJGetPosition_C(o, &p);
      EXPECT_EQ(p.x == 3.0f && p.y == 4.0f && p.z == 5.0f, c.moved);
      EXPECT_EQ(AI_EvalFunc_GROGetFlags_C(o), c.moved ? kShownFlag | 1 : 1);
    }
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// Models that work on their object's skeleton.

using rigtest::RigModel;

std::vector<u32> Words(std::initializer_list<float> floats) {
  std::vector<u32> out;
  for (float f : floats) out.push_back(aitool::FloatWord(f));
  return out;
}

constexpr u32 kAttachInit = 0x3200e5aau;

class BoneAttach : public RigModel {
 protected:
  void LoadAttach(i32 channel0, i32 channel1) {
    // Element 0: a quarter turn about Z; element 1: a quarter turn about X
    // (the sight is the opposite of the second row).
    LoadModel(BONEATTACH_gst_Model,
              {{"i_Channel0", {static_cast<u32>(channel0)}},
               {"i_Channel1", {static_cast<u32>(channel1)}},
               {"av_XAxes", Words({0, 1, 0, 1, 0, 0})},
               {"av_Sights", Words({1, 0, 0, 0, 0, -1})},
               {"av_ZAxes", Words({0, 0, 1, 0, -1, 0})}},
              {{kAttachInit, MOD_Native<BoneAttach_Init>}}, {kAttachInit, 0, 0, 0, 0});
    LoadRig();
  }
};

void ExpectAxes(const MATH_tdst_Matrix* m, MATH_tdst_Vector x, MATH_tdst_Vector sight, MATH_tdst_Vector z) {
  EXPECT_EQ(m->I.x, x.x);
  EXPECT_EQ(m->I.y, x.y);
  EXPECT_EQ(m->I.z, x.z);
  // The matrix's second row is the opposite of the sight.
  EXPECT_EQ(m->J.x, -sight.x);
  EXPECT_EQ(m->J.y, -sight.y);
  EXPECT_EQ(m->J.z, -sight.z);
  EXPECT_EQ(m->K.x, z.x);
  EXPECT_EQ(m->K.y, z.y);
  EXPECT_EQ(m->K.z, z.z);
  EXPECT_EQ(m->T.x, 0.0f);
  EXPECT_EQ(m->T.y, 0.0f);
  EXPECT_EQ(m->T.z, 0.0f);
}

OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

// Each object hangs from the bone at its own channel with its own element
// of the three axis arrays (the elements differ, so a swap shows).
TEST_F(BoneAttach, EachObjectHangsFromItsChannelsBoneWithItsOwnAxes) {
  LoadAttach(2, 1);
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  BoneAttach_Vars(RigInstance())->ao_Objects[0].Set(a);
  BoneAttach_Vars(RigInstance())->ao_Objects[1].Set(b);
  Step();
  ASSERT_NE(Bone(2), nullptr);
  ASSERT_NE(Bone(1), nullptr);
  EXPECT_EQ(FatherOf(a), Bone(2));
  EXPECT_EQ(FatherOf(b), Bone(1));
  ExpectAxes(OBJ_GetLocalMatrix(a), {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  ExpectAxes(OBJ_GetLocalMatrix(b), {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
}

// A pair is skipped when its channel is 0, its object is missing or the
// skeleton has no bone at the channel; the other pair still attaches.
TEST_F(BoneAttach, APairWithoutChannelObjectOrBoneIsSkipped) {
  const struct {
    const char* what;
    i32 channel0;
    bool object0;
  } cases[] = {{"channel 0", 0, true}, {"no object", 2, false}, {"no bone at the channel", 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadAttach(c.channel0, 1);
    OBJ_tdst_GameObject* a = Loose();
    OBJ_tdst_GameObject* b = Loose();
    if (c.object0) BoneAttach_Vars(RigInstance())->ao_Objects[0].Set(a);
    BoneAttach_Vars(RigInstance())->ao_Objects[1].Set(b);
    Step();
    EXPECT_EQ(FatherOf(a), nullptr);
    EXPECT_EQ(FatherOf(b), Bone(1));
    TearDown();
    SetUp();
  }
}

constexpr u32 kEmitterMessages = 0x32003797u, kEmitterInit = 0x3200379au;

class Type28Emitter : public RigModel {
 protected:
  void LoadEmitter(i32 carrier, std::vector<u32> off) {
    off.resize(3, 0);
    LoadModel(TYPE28EMITTER_gst_Model,
              {{"i_BoneChannel", {static_cast<u32>(carrier)}},
               {"i_OffChannel0", {off[0]}},
               {"i_OffChannel1", {off[1]}},
               {"i_OffChannel2", {off[2]}}},
              {{kEmitterMessages, MOD_Native<Type28Emitter_Messages>},
               {kEmitterInit, MOD_Native<Type28Emitter_Init>}},
              {kEmitterInit, 0, 0, 0, 0});
    LoadRig();
  }
  std::vector<std::string> Reports() { return calls_.Named("AIC_ReportError"); }
};

// The carrier bone's type-28 modifier gets its parameters (9 drawn in
// [0, 2]; the modifier keeps no parameter 5) and flag 0 (the fade-direction bit); the object's type flag
// 0x4000 is set; without a message box no routine goes on track 0.
TEST_F(Type28Emitter, TheCarrierBonesModifierGetsItsParameters) {
  LoadEmitter(2, {});
  MDF_tdst_Staged* d = GiveModifier<MDF_tdst_Staged>(Bone(2), MDF_C_Type_Staged, false);
  Step();
  EXPECT_EQ(Type28Emitter_Vars(RigInstance())->o_Bone.Get(), Bone(2));
  EXPECT_TRUE(Reports().empty());
  const struct {
    i32 parameter;
    float value;
  } params[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}, {6, 3.0f},
                {10, 0.3f}, {11, 2.5f}, {3, 7.7f}, {4, 1.0f}, {2, 1.5f}};
  for (const auto& p : params) {
    SCOPED_TRACE(p.parameter);
    ASSERT_NE(MDF_Staged_Param(d, p.parameter), nullptr);
    EXPECT_FLOAT_EQ(*MDF_Staged_Param(d, p.parameter), p.value);
  }
  const float drawn = *MDF_Staged_Param(d, 9);
  EXPECT_GE(drawn, 0.0f);
  EXPECT_LE(drawn, 2.0f);
  EXPECT_EQ(d->ul_Flags, MDF_C_Staged_FadeReverse);
  EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(rig_, 0x4000), 0x4000u);
  EXPECT_NE(RigInstance()->apst_Tracks[0].get(), Function(kEmitterMessages));
}

// Without a bone at the carrier channel the start reports and sets the
// rest all the same.
TEST_F(Type28Emitter, NoCarrierBoneIsReported) {
  LoadEmitter(7, {});
  Step();
  EXPECT_EQ(Type28Emitter_Vars(RigInstance())->o_Bone.Get(), nullptr);
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(rig_, 0x4000), 0x4000u);
}

// The type-23 modifiers of the bones at the three other channels go
// inactive, but only on bones with identity flag 0x2000.
TEST_F(Type28Emitter, OtherChannelsLoseTheirType23ModifiersOnlyOnExtendedBones) {
  // Each of the three slots is honoured on an extended bone.
  for (size_t slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    std::vector<u32> off(3, 0);
    off[slot] = 1;
    LoadEmitter(2, off);
    GiveModifier<MDF_tdst_Staged>(Bone(2), MDF_C_Type_Staged, false);
    GiveModifier<u32>(Bone(1), 23, true);
    MDF_tdst_Modifier* extended = modifiers_.back().second;
    Step();
    EXPECT_TRUE(MDF_GetFlags(extended) & 0x2000000u);
    TearDown();
    SetUp();
  }
  LoadEmitter(2, {0, 0, 1});
  GiveModifier<MDF_tdst_Staged>(Bone(2), MDF_C_Type_Staged, false);
  GiveModifier<u32>(Bone(1), 23, true);
  MDF_tdst_Modifier* plain = modifiers_.back().second;
  // The bone keeps its parts and its modifier: only the flag is gone.
  Bone(1)->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ExtendedObject;
  Step();
  EXPECT_FALSE(MDF_GetFlags(plain) & 0x2000000u);
  Bone(1)->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
}

// With a message box the message routine runs on track 0, and only message
// (8, 100) fires the fade of the carrier's modifier.
TEST_F(Type28Emitter, MessageEightOfTypeHundredFiresTheModifier) {
  const struct {
    i32 id, type;
    u32 fade;
  } cases[] = {{8, 100, 1}, {8, 101, 0}, {9, 100, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 1000 + c.type);
    LoadEmitter(2, {});
    OBJ_ChangeIdentityFlags(rig_, rig_->ul_IdentityFlags | OBJ_C_IdentityFlag_Msg, rig_->ul_IdentityFlags);
    MDF_tdst_Staged* d = GiveModifier<MDF_tdst_Staged>(Bone(2), MDF_C_Type_Staged, false);
    Step();
    ASSERT_EQ(RigInstance()->apst_Tracks[0].get(), Function(kEmitterMessages));
    EXPECT_EQ(d->ul_FadeStage, 0u);
    Send(rig_, c.id, c.type);
    Step();
    EXPECT_EQ(d->ul_FadeStage, c.fade);
    TearDown();
    SetUp();
  }
}

}  // namespace

}  // namespace effect_models_test
