// The flash sphere around the hero, the imploding rings, the hero's borrowed
// actions and the restore of his own look.
#include <cmath>
#include <map>

#include "ai/library/ai_color.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "base/tab/table.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "models/level/flash_sphere/flash_sphere.h"
#include "models/hero/hero_action_overlay/hero_action_overlay.h"
#include "models/hero/hero_visual_restore/hero_visual_restore.h"
#include "models/level/imploding_rings/imploding_rings.h"
#include "models/runtime/small_model_world.h"
#include "models/runtime/track_run.h"

namespace screen_effect_models_test {

namespace {

using Strings = std::vector<std::string>;
// Both fixtures that need a hero list a file under this key and later bind its position to a plain
// object, so the two steps have to use the same key.
constexpr u32 kHeroKey = 0xCC000431u;


// A full-screen effect that keeps the parameters it is given.
class Recorder : public PCEffectMotionTrail {
 public:
  explicit Recorder(PCEffectMgr* mgr) : PCEffectMotionTrail(mgr) {}
  void SetParam(i32 param, float value) override { values[param] = value; }
  float GetParam(i32 param) override {
    // A parameter that was not set reads -99, so a test expecting 0 fails on it; operator[] would
    // insert a 0 and hide the omission.
    auto it = values.find(param);
    return it == values.end() ? -99.0f : it->second;
  }
  std::map<i32, float> values;
};

// Effects 17 and 18 recorded for the length of a test.
class Effects {
 public:
  // The manager is shared by the whole program, so its two slots and its enabled word are saved
  // before they are replaced. The word starts at 0 so that effects enabled earlier do not count as
  // switched on by the model.
  Effects() {
    PCEffectMgr& m = PCEffectMgr::Get();
    savedEnabled_ = m.m_Enabled;
    m.m_Enabled = 0;
    for (i32 n : {17, 18}) {
      saved_[n] = m.m_apEffects[n];
      rec_[n] = new Recorder(&m);
      m.m_apEffects[n] = rec_[n];
    }
  }
  // Each slot gets its old effect back before the recorder is deleted, so the manager does not
  // hold a pointer to a dead object.
  ~Effects() {
    PCEffectMgr& m = PCEffectMgr::Get();
    for (i32 n : {17, 18}) {
      m.m_apEffects[n] = saved_[n];
      delete rec_[n];
    }
    m.m_Enabled = savedEnabled_;
  }
  // n must be 17 or 18: for another number the map would insert a null recorder and the call would
  // go through it.
  float P(i32 n, i32 p) { return rec_[n]->GetParam(p); }
  static bool On(i32 n) { return PCEffectMgr::Get().IsEnabled(n); }

 private:
  std::map<i32, PCEffect*> saved_;
  std::map<i32, Recorder*> rec_;
  u32 savedEnabled_ = 0;
};
// Reads the x scale alone, which stands for the whole object only while its scale is uniform.
float ScaleOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s;
  MATH_GetScale(&s, OBJ_pst_GetAbsoluteMatrix(o));
  return s.x;
}

// ---------------------------------------------------------------------------
// The flash sphere.

class Sphere : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    LoadModel(FLASHSPHERE_gst_Model, {},
              {{FLASHSPHERE_C_KeyWait, MOD_Native<FlashSphere_WaitTrigger>},
               {FLASHSPHERE_C_KeyAnimate, MOD_Native<FlashSphere_Animate>}},
              {FLASHSPHERE_C_KeyWait, 0, 0, 0, 0});
    // The base fixture's hero_ is the object that runs the loaded model, here the sphere. The hero
    // the model looks up by key is player_.
    sphere_ = hero_;
    player_ = Object(nullptr);
    player_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    const MATH_tdst_Vector at{3.0f, 4.0f, 5.0f};
    AI_EvalFunc_OBJSetPosition_C(player_, &at);
    // Step leaves the game time alone, so the flash advances by the frame time. Steps of 0.25 s
    // are exact in binary and land on the half second and the full second without rounding.
    ENG_gf_GameTime = 20.0f;
    ENG_gf_FrameTime = 0.25f;
    // The sphere's look: one material, whose colour word the flash fades.
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    // The visual identity is added first because the result of OBJ_pst_GetVisual is dereferenced
    // just below.
    OBJ_ChangeIdentityFlags(sphere_, sphere_->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, sphere_->ul_IdentityFlags);
    material_ = GRO_SingleMaterialCreate();
    OBJ_pst_GetVisual(sphere_)->pst_Material = &material_->st_Header;
  }
  // The material is released and its pointer cleared before the base class takes the world down,
  // so that teardown does not meet a released material.
  void TearDown() override {
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(sphere_)) {
      GRO_Release(v->pst_Material);
      v->pst_Material = nullptr;
    }
    SmallModelWorld::TearDown();
  }
  FlashSphere_tdst_Vars* V() { return FlashSphere_Vars(Instance()); }
  AI_tdst_Function* Track0() { return Instance()->apst_Tracks[0].get(); }
  MATH_tdst_Vector Where() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(sphere_, &p);
    return p;
  }
  // The material's colour word: the grey of the alpha, in all four bytes.
  void ExpectColour(i32 c) { EXPECT_EQ(material_->ul_Color, AI_EvalFunc_COLORMake_C(c, c, c, c)); }
  // Reached by the sphere's visual part through its header; TearDown releases it from there, so
  // this pointer is dead afterwards.
  GRO_tdst_SingleMaterial* material_ = nullptr;
  OBJ_tdst_GameObject* sphere_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  // Being a member, it is built before SetUp and destroyed after TearDown, so the recorders are in
  // place while the model loads and while it goes away.
  Effects fx_;
};

TEST_F(Sphere, NothingHappensWithoutATrigger) {
  // A marker value: a flash that started would overwrite the scale.
  V()->f_Scale = 3.0f;
  for (i32 i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyWait));
  EXPECT_EQ(V()->f_Scale, 3.0f);
}

TEST_F(Sphere, TheFlashGrowsToEightInHalfASecondAndTwelveInOne) {
  V()->b_Trigger = 1;
  calls_.Clear();
  Step();
  // Started at the hero, barely visible, full grey.
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyAnimate));
  EXPECT_EQ(V()->f_StartTime, 20.0f);
  EXPECT_EQ(V()->i_Alpha, 150);
  EXPECT_NEAR(ScaleOf(sphere_), 0.001f, 1e-6f);
  // The hero's z of 5 plus a lift of 0.001. The same lift at the origin gives the z of 0.001
  // checked once the sphere is parked.
  EXPECT_EQ(Where().z, 5.001f);
  EXPECT_EQ(Where().x, 3.0f);
  ExpectColour(150);
  // The bloom and the distortion on.
  EXPECT_TRUE(Effects::On(18));
  EXPECT_TRUE(Effects::On(17));
  const float bloom[] = {0.75f, 1.08f, 1.0f, 245.0f};
  for (i32 p = 0; p < 4; ++p) EXPECT_EQ(fx_.P(18, p), bloom[p]) << p;
  // Parameters 5, 6 and 7 start at 1, 0.5 and 0.001 and are the ones followed below, where they
  // must equal f_Param5 to f_Param7.
  const float distortion[] = {10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.001f};
  for (i32 p = 0; p < 8; ++p) EXPECT_EQ(fx_.P(17, p), distortion[p]) << p;
  // One row per step. In the first half second the scale goes from 0.001 to 8 and parameter 7 from
  // 0.001 to 1; in the second the scale goes on to 12 while parameter 5 falls to 0.001 and the
  // alpha to 0. Midway through a half, the scale has covered sqrt(0.5), about 0.707, of its way:
  // 0.001 + 0.707 * 7.999 = 5.657, then 8 + 0.707 * 4 = 10.828. The alpha is then at exactly half,
  // 75.
  const struct {
    float scale, param5, param7;
    i32 alpha;
  } frames[] = {
      {std::sqrt(0.5f) * 7.999f + 0.001f, 1.0f, std::sqrt(0.5f) * 0.999f + 0.001f, 150},  // 0.25 s
      {8.0f, 1.0f, 1.0f, 150},                                                             // 0.5 s
      {std::sqrt(0.5f) * 4.0f + 8.0f, 1.0f - 0.999f * std::sqrt(0.5f), 1.0f, 75},          // 0.75 s
      {12.0f, 1.0f - 0.999f, 1.0f, 0},                                                     // 1 s
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.scale);
    calls_.Clear();
    Step();
    EXPECT_NEAR(V()->f_Scale, f.scale, 1e-5f);
    EXPECT_NEAR(ScaleOf(sphere_), f.scale, 1e-4f);
    EXPECT_NEAR(V()->f_Param5, f.param5, 1e-6f);
    EXPECT_EQ(V()->f_Param6, 0.5f);
    EXPECT_NEAR(V()->f_Param7, f.param7, 1e-6f);
    EXPECT_EQ(V()->i_Alpha, f.alpha);
    EXPECT_EQ(fx_.P(17, 5), V()->f_Param5);
    EXPECT_EQ(fx_.P(17, 6), 0.5f);
    EXPECT_EQ(fx_.P(17, 7), V()->f_Param7);
    ExpectColour(f.alpha);
    EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyAnimate));
  }
  // Past a second: parked, waiting for the next trigger.
  Step();
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyWait));
  EXPECT_NEAR(ScaleOf(sphere_), 0.001f, 1e-6f);
  EXPECT_EQ(Where().x, 0.0f);
  EXPECT_EQ(Where().z, 0.001f);
  EXPECT_FALSE(Effects::On(17));
  EXPECT_FALSE(Effects::On(18));
  // One more step shows that the finished flash left no trigger behind to start it again.
  Step();
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyWait));
}

TEST_F(Sphere, ATriggerWhileTheFlashRunsIsIgnored) {
  V()->b_Trigger = 1;
  Step();
  Step();
  V()->b_Trigger = 1;
  ENG_gf_GameTime = 25.0f;
  Step();
  // The running flash consumes the trigger. The start time stays 20 although the game time is now
  // 25, so it was not restarted.
  EXPECT_EQ(V()->b_Trigger, 0);
  EXPECT_EQ(V()->f_StartTime, 20.0f);
  // The flash stood at 0.5 s after the two animated steps above; these three take it to 0.75 s, to
  // 1 s and past the end.
  for (i32 i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyWait));
  // Parked, it waits for a new trigger.
  Step();
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyWait));
  V()->b_Trigger = 1;
  Step();
  EXPECT_EQ(Track0(), Function(FLASHSPHERE_C_KeyAnimate));
  EXPECT_EQ(V()->f_StartTime, 25.0f);
}

// ---------------------------------------------------------------------------
// The imploding rings.

class Rings : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({IMPLODINGRINGS_C_RingKey, {0, 0, 0, 0}});
    extraFiles_.push_back({IMPLODINGRINGS_C_GlowKey, {0, 0, 0, 0}});
    // Model variables are loaded as raw words, so a float is passed as its bit pattern.
    const u32 one = aitool::FloatWord(1.0f);
    LoadModel(IMPLODINGRINGS_gst_Model,
              {{"f_ScaleA", {one}}, {"f_ScaleB", {one}}, {"f_ScaleC", {one}}, {"f_ScaleD", {one}},
               {"f_ScaleE", {one}}, {"f_GlowScale", {aitool::FloatWord(2.0f)}}},
              {{IMPLODINGRINGS_C_KeySetUp, MOD_Native<ImplodingRings_SetUp>},
               {IMPLODINGRINGS_C_KeyAnimate, MOD_Native<ImplodingRings_Animate>},
               {IMPLODINGRINGS_C_KeyCleanUp, MOD_Native<ImplodingRings_CleanUp>}},
              {IMPLODINGRINGS_C_KeySetUp, 0, 0, 0, 0});
    rings_ = hero_;
    ring_ = Object(nullptr);
    glow_ = Object(nullptr);
    for (OBJ_tdst_GameObject* o : {ring_, glow_}) o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(IMPLODINGRINGS_C_RingKey), ring_);
    LOA_AddAddress(BIG_KeyToPos(IMPLODINGRINGS_C_GlowKey), glow_);
  }
  ImplodingRings_tdst_Vars* V() { return ImplodingRings_Vars(Instance()); }
  // Rings given by hand, each at scale 1.
  void HandRings() {
    // The order A to E is also that of hand_ and of IMPLODINGRINGS_C_Starts, which the tests index
    // with the same k.
    MOD_tdst_ObjRef* refs[5] = {&V()->o_RingA, &V()->o_RingB, &V()->o_RingC, &V()->o_RingD, &V()->o_RingE};
    for (i32 k = 0; k < 5; ++k) {
      hand_[k] = k == 0 ? ring_ : Object(nullptr);
      hand_[k]->ul_StatusFlags &= ~modtest::kActiveInWorld;
      OBJ_SetUniformScale(hand_[k], 1.0f);
      refs[k]->Set(hand_[k]);
    }
  }
  // Sets the clock and runs the animation once, so a test can sample a moment without stepping up
  // to it. The set-up function is bypassed, hence the rings from HandRings.
  void At(float t) {
    V()->f_Time = t;
    RunOnTrack(rings_, 0, ImplodingRings_Animate);
  }
  OBJ_tdst_GameObject* rings_ = nullptr;
  OBJ_tdst_GameObject* ring_ = nullptr;
  OBJ_tdst_GameObject* glow_ = nullptr;
  OBJ_tdst_GameObject* hand_[5] = {};
  Effects fx_;
};

// Without the generated identity the set-up function clears its track and leaves ring A unset; the
// next test adds the flag and gets the rings.
TEST_F(Rings, AnObjectPlacedInTheLevelEndsItsTrack) {
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), nullptr);
  EXPECT_EQ(V()->o_RingA.ul_Word, 0u);
}

TEST_F(Rings, AGeneratedObjectSetsTheRingsUpAroundItself) {
  OBJ_tdst_GameObject* listener = Object(nullptr);
  rings_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
  const MATH_tdst_Vector at{1.0f, 2.0f, 3.0f};
  AI_EvalFunc_OBJSetPosition_C(rings_, &at);
  // The broadcast goes through the table of loaded worlds: the test's world
  // is the only one for the step.
  const TAB_tdst_Table savedWorlds = WOR_gst_WorldTable;
  // The real table is set aside by value, so the global is emptied before a new table is created
  // in it.
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(World()), 0);
  Step();
  // The temporary table must be destroyed before the saved one is put back; the other way round,
  // the table of the loaded worlds would be destroyed.
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedWorlds;
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(IMPLODINGRINGS_C_KeyAnimate));
  EXPECT_EQ(V()->o_RingA.Get(), ring_);
  // The ring, its four copies and the glow a little above the object.
  MATH_tdst_Vector p;
  for (OBJ_tdst_GameObject* o : {ring_, glow_, V()->o_RingB.Get(), V()->o_RingC.Get(), V()->o_RingD.Get(),
                                 V()->o_RingE.Get()}) {
    ASSERT_NE(o, nullptr);
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.05f);
  }
  EXPECT_NEAR(ScaleOf(glow_), 2.0f, 1e-6f);
  EXPECT_NEAR(ScaleOf(ring_), 1.0f, 1e-6f);
  // The distortion centred on the object's point on the screen.
  EXPECT_TRUE(Effects::On(17));
  // Parameters 3 and 4 are offsets from the middle of the screen: a screen position of 0.75 gives
  // 0.25, and 0.5 gives 0.
  const float params[] = {10.0f, 0.0f, 0.0f, V()->v_ScreenPos.x - 0.5f, V()->v_ScreenPos.y - 0.5f, 0.0f, 0.3f, 1.0f};
  for (i32 p = 0; p < 8; ++p) EXPECT_EQ(fx_.P(17, p), params[p]) << p;
  EXPECT_EQ(fx_.P(17, 9), 255.0f);
  // Every object with AI and a message box hears of it.
  bool heard = false;
  for (const AI_tdst_Message& m : Box(listener))
    heard = heard || (m.i_Id == 1 && m.i_Type == 0x200002 && m.pst_Sender == rings_);
  EXPECT_TRUE(heard);
}

TEST_F(Rings, TheDistortionPulsesThenGoesOff) {
  HandRings();
  // The expected values follow ramps: down to -0.6 at 0.112 s, back to 0 at 0.168 s, then towards
  // -0.4 over 0.252 s. Another ramp starts at 0.322 s, reaches -0.2 at 0.7 s and returns to 0 over
  // 0.035 s. At 0.14 s half of the first return is done, which gives -0.3; at 0.45 s the value is
  // -0.2 * 0.128 / 0.378 = -0.068.
  const struct {
    float t, p5;
  } cases[] = {
      {0.05f, -0.6f * 0.05f / 0.112f},
      {0.14f, -0.6f * (1.0f - (0.14f - 0.112f) / 0.056f)},
      {0.2f, -0.4f * (0.2f - 0.168f) / 0.252f},
      {0.45f, -0.2f * (0.45f - 0.322f) / 0.378f},  // the later window wins
      {0.72f, -0.2f * (1.0f - (0.72f - 0.7f) / 0.035f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    At(c.t);
    EXPECT_TRUE(Effects::On(17));
    EXPECT_NEAR(fx_.P(17, 5), c.p5, 1e-6f);
  }
  // The last ramp ends at 0.7 + 0.035 = 0.735 s, so this sample lies just past it.
  At(0.74f);
  EXPECT_FALSE(Effects::On(17));
}

TEST_F(Rings, RingEShrinksFirstAndRingALast) {
  HandRings();
  // Compares each ring with the scale of 1 that HandRings gave it, in the order A to E.
  auto scales = [&] {
    std::vector<bool> shrunk;  // left its starting scale
    for (OBJ_tdst_GameObject* o : hand_) shrunk.push_back(std::fabs(ScaleOf(o) - 1.0f) > 1e-6f);
    return shrunk;
  };
  At(0.07f);  // the boundary itself starts nothing
  EXPECT_EQ(scales(), (std::vector<bool>{false, false, false, false, false}));
  At(0.08f);
  EXPECT_EQ(scales(), (std::vector<bool>{false, false, false, false, true}));
  // Ring E started at 0.07 s, so 0.01 s of its 0.595 s has passed: 35 * (1 - 0.0168) = 34.41. The
  // scale jumps up from 1 before it shrinks.
  EXPECT_NEAR(ScaleOf(hand_[4]), 35.0f * (1.0f - 0.01f / 0.595f), 1e-4f);
  At(0.3f);
  EXPECT_EQ(scales(), (std::vector<bool>{false, true, true, true, true}));
  At(0.36f);
  EXPECT_EQ(scales(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(Rings, EachRingIsAtScaleZeroAfterItsShrinkingTime) {
  HandRings();
  for (i32 k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const float s = IMPLODINGRINGS_C_Starts[k];
    // Just inside the 0.595 s run. For ring E the scale left is 35 * 0.0001 / 0.595, about 0.006,
    // which is within the tolerance.
    At(s + 0.5949f);
    EXPECT_NEAR(ScaleOf(hand_[k]), 0.0f, 0.01f);
    // Afterwards the scale is left where it ended.
    OBJ_SetUniformScale(hand_[k], 0.5f);
    At(s + 0.6f);
    EXPECT_NEAR(ScaleOf(hand_[k]), 0.5f, 1e-6f);
  }
}

TEST_F(Rings, AfterTheirTimeTheRingsAreDestroyedWithTheObject) {
  HandRings();
  ENG_gf_FrameTime = 0.1f;
  Instance()->apst_Tracks[0] = Function(IMPLODINGRINGS_C_KeyAnimate);
  // Ring A, the last, has started by 0.36 s and shrinks for 0.595 s, so at 1 s the rings are done
  // and one step hands track 0 to the clean-up.
  V()->f_Time = 1.0f;
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(IMPLODINGRINGS_C_KeyCleanUp));
}

// ---------------------------------------------------------------------------
// The hero's borrowed actions and his own look.

class Overlay : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    LoadModel(HEROVISUAL_gst_Model, {{"i_VisualFlags", {3}}},
              {{HEROOVERLAY_C_KeyLend, MOD_Native<HeroActionOverlay_Lend>},
               {HEROOVERLAY_C_KeyTakeBack, MOD_Native<HeroActionOverlay_TakeBack>},
               {HEROVISUAL_C_KeyRestore, MOD_Native<HeroVisualRestore_Restore>}},
              {0, 0, 0, 0, 0});
    player_ = Object(nullptr);
    player_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    // Forgets the calls made while loading, so that the restore test can require an empty list.
    calls_.Clear();
  }
  OBJ_tdst_GameObject* player_ = nullptr;
};

// An action kit on the object whose slots hold the actions (null: empty),
// with its saved initial copies, as a loaded kit has them.
ACT_tdst_ActionKit* GiveKit(OBJ_tdst_GameObject* o, const std::vector<ACT_tdst_Action*>& actions) {
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
  // OBJ_pst_GetAnim below needs an animation part; one is created only when the body has none.
  if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
  const u32 n = static_cast<u32>(actions.size());
  // Eight bytes of header and a four-byte pointer per slot: a kit of four actions takes 24 bytes.
  auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
  kit->uw_NbActions = static_cast<u16>(n);
  kit->uw_RefCount = 1;
  for (u32 i = 0; i < n; ++i) {
    kit->apst_Actions[i] = actions[i];
    ACT_ActionAddRef(actions[i]);
  }
  OBJ_pst_GetAnim(o)->pst_ActionKit = kit;
  // Must follow the filling of the slots, which it copies. The copies hold references of their
  // own, so an action in one kit ends up with a count of 2.
  ACT_ActionSaveInit(kit);
  return kit;
}
// Zeroed memory means a reference count of 0; the first references come from the kit the action is
// put in.
ACT_tdst_Action* NewAction() { return static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(sizeof(ACT_tdst_Action))); }

// The lend puts each action of the running object's kit into the hero's
// slot of that index and into its saved copy (one reference each); the
// take-back empties exactly those slots; the others keep the hero's own.
TEST_F(Overlay, TheRunningObjectsActionsGoToTheHeroAndBack) {
  ACT_tdst_Action* own[4] = {NewAction(), NewAction(), NewAction(), NewAction()};
  ACT_tdst_Action* lent[2] = {NewAction(), NewAction()};
  ACT_tdst_ActionKit* hero = GiveKit(player_, {own[0], own[1], own[2], own[3]});
  // Slots 0 and 2 are empty, so the hero's own actions stay there. The fifth action has no slot in
  // the hero's kit of four.
  GiveKit(hero_, {nullptr, lent[0], nullptr, lent[1], NewAction()});
  // The lend drops the two references of the hero's slot and saved copy. This third one keeps the
  // action alive so that its count can still be read.
  ACT_ActionAddRef(own[1]);  // kept by this test past the lend
  EXPECT_EQ(RunOnTrack(hero_, 1, HeroActionOverlay_Lend), MOD_C_Done);
  const ACT_tdst_Action* lentSlots[4] = {own[0], lent[0], own[2], lent[1]};
  for (i32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hero->apst_Actions[i].get(), lentSlots[i]);
    EXPECT_EQ(hero->dpst_InitActions.get()[i].get(), lentSlots[i]);
  }
  EXPECT_EQ(lent[0]->uw_RefCount, 4);  // its kit, its save, the hero's slot and save
  EXPECT_EQ(own[1]->uw_RefCount, 1);   // only this test's
  EXPECT_EQ(own[0]->uw_RefCount, 2);
  EXPECT_EQ(RunOnTrack(hero_, 1, HeroActionOverlay_TakeBack), MOD_C_Done);
  // The hero's replaced actions do not come back: slots 1 and 3 end up empty, both in the kit and
  // in the saved copy.
  const ACT_tdst_Action* backSlots[4] = {own[0], nullptr, own[2], nullptr};
  for (i32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hero->apst_Actions[i].get(), backSlots[i]);
    EXPECT_EQ(hero->dpst_InitActions.get()[i].get(), backSlots[i]);
  }
  EXPECT_EQ(lent[0]->uw_RefCount, 2);
  // ACT_FreeAction takes the address of a pointer, so the last reference is given back through a
  // local one.
  P32<ACT_tdst_Action> mine = own[1];
  ACT_FreeAction(&mine, 0);
}

TEST_F(Overlay, WithoutAMainActorTheRestoreDoesNothing) {
  OBJ_tdst_GameObject* saved = OBJ_gpst_MainActor;
  // The main actor is a global, so it is put back below; a failed EXPECT does not leave the test,
  // so that line is still reached.
  OBJ_gpst_MainActor = nullptr;
  EXPECT_EQ(RunOnTrack(hero_, 1, HeroVisualRestore_Restore), MOD_C_Done);
  OBJ_gpst_MainActor = saved;
  EXPECT_TRUE(calls_.calls.empty());
}

}  // namespace

}  // namespace screen_effect_models_test
