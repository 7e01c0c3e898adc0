// The body effect zone: set-up, the watch for the hero, the elements put on
// the hero's bones inside the zone and the wait between them, the contacts
// that feed the timed queue and stamp the hero, and the walk bounded by the
// arrays' dimension words.
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/eng/eng.h"
#include "engine/obj/gao_load.h"
#include "gfx/gro/particle.h"
#include "models/mechanisms/io_body_effect_zone/io_body_effect_zone.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"
#include "platform/crt.h"
#include "models/runtime/link_rows.h"
#include "models/level/emitter_objects.h"
#include "models/runtime/small_model_world.h"

namespace io_body_effect_zone_test {

namespace {

using Strings = std::vector<std::string>;
using Vec = MATH_tdst_Vector;
std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }
u32 F(float f) { return aitool::FloatWord(f); }

constexpr u32 kPlayerVars = 0x6E500001u, kPlayerModel = 0x6E500002u, kPlayerInstance = 0x6E500003u;
constexpr u32 kQueueVars = 0x6E500004u, kQueueModel = 0x6E500005u, kQueueInstance = 0x6E500006u;
constexpr float kDt = 0.02f;
// Where a bone waits outside the zone.
const Vec kAway{50.0f, 0.0f, 0.0f};

class BodyZone : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    savedFrameTime_ = ENG_gf_FrameTime;
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = kDt;
    savedSourceId_ = GRO_gl_ParticleSourceId;
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    GRO_InitTypeTable();
    GRO_ParticleGeneratorRegister();
    plat::SRand(1);
    savedFrameCounter_ = AI_guc_FrameCounter;
    AI_guc_FrameCounter = 0;
    for (u32 key : {IOBODYFX_C_HeroKey, IOBODYFX_C_QueueKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      b.AddFile(kPlayerVars, aitool::VarsFile(HeroVars()));
      b.AddFile(kPlayerModel, aitool::ModelFile({{kPlayerVars, ".ova"}}));
      b.AddFile(kPlayerInstance, aitool::InstanceFile(kPlayerModel, 0));
      aitool::Vars q;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TIMEDQUEUE_gst_Model), &q, &error)) << error;
      b.AddFile(kQueueVars, aitool::VarsFile(q));
      b.AddFile(kQueueModel, aitool::ModelFile({{kQueueVars, ".ova"}}));
      b.AddFile(kQueueInstance, aitool::InstanceFile(kQueueModel, 0));
    };
  }
  void TearDown() override {
    if (player_) {
      ANI_tdst_Anim* a = OBJ_pst_GetAnim(player_);
      a->pst_Skeleton = nullptr;
      MEM_Free(a->st_Shape.pst_Shape.get());
      a->st_Shape.pst_Shape = nullptr;
    }
    if (skeleton_) GRP_FreeGroupTable(skeleton_);
    skeleton_ = nullptr;
    emitters_.Clear();
    GRO_gl_ParticleSourceId = savedSourceId_;
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    CloseWorld();
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = savedFrameTime_;
    AI_guc_FrameCounter = savedFrameCounter_;
    SmallModelWorld::TearDown();
  }

  // The zone (a box of half-size 1 at the origin) of radius 3, the hero
  // bound under his key with the nine bones (all away from the zone), the
  // timed queue under its key, two emitters as effect objects when asked.
  // The set-up has run; its calls are kept.
  void Load(bool effects = true, bool withHero = true) {
    a_ = emitters_.Make(8);
    b_ = emitters_.Make(8);
    LoadModel(IOBODYFX_gst_Model, {{"mf_RadiusSq", {F(3.0f)}}},
              {{IOBODYFX_C_KeyInit, MOD_Native<IO_BodyEffectZone_fn_Init>},
               {IOBODYFX_C_KeyWatch, MOD_Native<IO_BodyEffectZone_fn_Watch>},
               {IOBODYFX_C_KeyActive, MOD_Native<IO_BodyEffectZone_fn_Active>}},
              {IOBODYFX_C_KeyInit, 0, 0, 0, 0});
    zone_ = hero_;
    if (effects) {
      V()->mo_EffectObjectA.Set(a_);
      V()->mo_EffectObjectB.Set(b_);
    }
    zone_->pst_BV->st_Min = {-1.0f, -1.0f, -1.0f};
    zone_->pst_BV->st_Max = {1.0f, 1.0f, 1.0f};
    queue_ = Quiet(OwnInstance(kQueueInstance), IOBODYFX_C_QueueKey);
    if (withHero) {
      player_ = Quiet(OwnInstance(kPlayerInstance), IOBODYFX_C_HeroKey);
      OBJ_gpst_MainActor = player_;
      GiveBones();
      PlaceHero({2.0f, 0.0f, 0.0f});
    }
    calls_.Clear();
    Step();
  }

  // An object of the instance bound under the key, outside the AI pass.
  OBJ_tdst_GameObject* Quiet(AI_tdst_Instance* instance, u32 key) {
    OBJ_tdst_GameObject* o = Object(instance);
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(key), o);
    return o;
  }

  // A skeleton of nine bones on the channels the zone asks for, in reverse
  // order so that the channel, not the place in the skeleton, finds a bone.
  void GiveBones() {
    player_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!player_->pst_Body->pst_VisualOrAnim) player_->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(player_);
    skeleton_ = GRP_Create();
    ANI_tdst_Shape* shape = ANI_CreateShape();
    for (i32 k = 0; k < IOBODYFX_C_NbBones; ++k) {
      const i32 i = IOBODYFX_C_NbBones - 1 - k;
      OBJ_tdst_GameObject* bone = Loose();
      GRP_AddObject(skeleton_, bone);
      shape->auc_Channel[k] = static_cast<u8>(IOBODYFX_C_Channels[i]);
      bones_[i] = bone;
      MoveBone(i, kAway);
    }
    a->pst_Skeleton = skeleton_;
    a->st_Shape.pst_Shape = shape;
  }

  void MoveBone(i32 i, Vec at) { AI_EvalFunc_OBJSetPosition_C(bones_[i], &at); }
  void PlaceHero(Vec at) { AI_EvalFunc_OBJSetPosition_C(player_, &at); }

  IO_BodyEffectZone_tdst_Vars* V() { return IO_BodyEffectZone_Vars(Instance()); }
  AI_tdst_Function* Track() { return Instance()->apst_Tracks[0].get(); }
  bool Watching() { return Track() == Function(IOBODYFX_C_KeyWatch); }
  bool Active() { return Track() == Function(IOBODYFX_C_KeyActive); }
  TimedQueue_tdst_Vars* Queue() { return TimedQueue_Vars(queue_->pst_Behaviour->pst_AIInstance.get()); }
  Tarvek_tdst_Vars* HeroVarsOf() { return Tarvek_Vars(player_->pst_Behaviour->pst_AIInstance.get()); }

  void Frame() {
    ENG_gf_GameTime += kDt;
    Step();
  }
  // Steps until the zone is active: at most 11 frames (one watch period).
  bool FramesUntilActive() {
    for (i32 i = 0; i < 11 && !Active(); ++i) Frame();
    return Active();
  }
  // With the hero inside the radius, into the active state.
  void Activate() {
    PlaceHero({0.5f, 0.0f, 0.0f});
    ASSERT_TRUE(FramesUntilActive());
    calls_.Clear();
  }

  // The element calls of the last frames as "object x y z".
  Strings Elements() const {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_GROAddElement_C"))
      out.push_back(c.substr(std::strlen("AI_EvalFunc_GROAddElement_C ")));
    return out;
  }
  size_t Entries() const { return calls_.Named("TimedQueue_AddEntry").size(); }

  float savedTime_ = 0.0f, savedFrameTime_ = 0.0f;
  u8 savedFrameCounter_ = 0;
  i32 savedSourceId_ = 0;
  EmitterObjects emitters_;
  OBJ_tdst_GameObject* zone_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
  OBJ_tdst_GameObject* a_ = nullptr;
  OBJ_tdst_GameObject* b_ = nullptr;
  OBJ_tdst_GameObject* bones_[IOBODYFX_C_NbBones] = {};
  GRP_tdst_Group* skeleton_ = nullptr;
};

// The zone's rows in the game's link table.
TEST(BodyEffectZoneRows, RowsKeysAndNames) {
  test::ExpectLinkRows({{764, 0x3300577Au, "IO_BodyEffectZone_fn_Init"},
                        {765, 0x33005767u, "IO_BodyEffectZone_fn_Watch"},
                        {766, 0x33005768u, "IO_BodyEffectZone_fn_Active"}});
}

// The set-up squares the radius, takes the bones by channel in the order of
// the array and starts watching.
TEST_F(BodyZone, SetUpSquaresTheRadiusAndTakesTheBones) {
  Load();
  EXPECT_EQ(V()->mf_RadiusSq, 9.0f);
  for (i32 i = 0; i < IOBODYFX_C_NbBones; ++i) EXPECT_EQ(V()->ai_HeroBones[i], plat::PtrToWord(bones_[i])) << i;
  EXPECT_TRUE(Watching());
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
}

// Each effect object that is not set gives two diagnostics (the zone, then
// the routine's name); the zone still watches, and elements go to the
// object that is set.
TEST_F(BodyZone, AMissingEffectObjectIsReportedAndTheZoneStillWorks) {
  Load(false);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            (Strings{"AIC_ReportError IO_BodyEffectZone : an effect object is not set " + W(zone_),
                     "AIC_ReportError IO_BodyEffectZone_fn_Init",
                     "AIC_ReportError IO_BodyEffectZone : an effect object is not set " + W(zone_),
                     "AIC_ReportError IO_BodyEffectZone_fn_Init"}));
  EXPECT_TRUE(Watching());
  const struct {
    bool a, b;
  } cases[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    V()->mo_EffectObjectA.Set(c.a ? a_ : nullptr);
    V()->mo_EffectObjectB.Set(c.b ? b_ : nullptr);
    V()->mf_RadiusSq = 3.0f;
    Instance()->apst_Tracks[0] = Function(IOBODYFX_C_KeyInit);
    MoveBone(0, kAway);
    PlaceHero({2.0f, 0.0f, 0.0f});
    calls_.Clear();
    Step();
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.a && c.b ? 0u : c.a || c.b ? 2u : 4u);
    EXPECT_TRUE(Watching());
    Activate();
    MoveBone(0, {0.0f, 0.0f, 0.0f});
    V()->af_BoneTimes[0] = -100.0f;
    Frame();
    Strings expected;
    if (c.a) expected.push_back(W(a_) + " 0 0 0");
    if (c.b) expected.push_back(W(b_) + " 0 0 0");
    EXPECT_EQ(Elements(), expected);
  }
}

// The watch looks once every 11 frames; strictly inside the radius the
// contact clock starts at that frame's time.
TEST_F(BodyZone, TheWatchStartsTheContactInsideTheRadius) {
  Load();
  PlaceHero({3.0f, 0.0f, 0.0f});  // squared distance 9: not below
  for (i32 i = 0; i < 22; ++i) Frame();
  EXPECT_TRUE(Watching());
  PlaceHero({2.99f, 0.0f, 0.0f});
  i32 frames = 0;
  while (!Active() && frames < 11) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(Active());
  EXPECT_EQ(V()->mf_ContactStart, ENG_gf_GameTime);
  // Only one frame in 11 looks: from the active state back to watching,
  // the next look is 11 frames after the last.
  Instance()->apst_Tracks[0] = Function(IOBODYFX_C_KeyWatch);
  for (i32 i = 0; i < 10; ++i) {
    Frame();
    EXPECT_TRUE(Watching()) << i;
  }
  Frame();
  EXPECT_TRUE(Active());
}

// The zone lets go only beyond the squared radius plus 1; the frame that
// lets go still puts its elements.
TEST_F(BodyZone, TheZoneLetsGoBeyondTheRadiusSquaredPlusOne) {
  Load();
  Activate();
  PlaceHero({3.0f, 1.0f, 0.0f});  // 10: not beyond
  Frame();
  EXPECT_TRUE(Active());
  PlaceHero({3.2f, 0.0f, 0.0f});  // 10.24
  MoveBone(0, {0.5f, 0.5f, 0.5f});
  calls_.Clear();
  Frame();
  EXPECT_TRUE(Watching());
  EXPECT_EQ(Elements(), (Strings{W(a_) + " 0.5 0.5 0.5", W(b_) + " 0.5 0.5 0.5"}));
}

// A bone that stays inside puts its elements at most once every 0.2 to
// 0.25 s: each gap between two puts is at least 0.2 s and the put comes in
// the first frame past the drawn wait.
TEST_F(BodyZone, ABoneStayingInsideEmitsAtMostFiveTimesASecond) {
  Load();
  Activate();
  MoveBone(3, {0.2f, 0.0f, 0.0f});
  std::vector<float> puts;
  for (i32 i = 0; i < 250; ++i) {
    calls_.Clear();
    Frame();
    const Strings e = Elements();
    ASSERT_TRUE(e.empty() || e.size() == 2u) << i;
    if (!e.empty()) {
      puts.push_back(ENG_gf_GameTime);
      // The next wait counts from now plus at most 0.05 s.
      EXPECT_GE(V()->af_BoneTimes[3], ENG_gf_GameTime);
      EXPECT_LE(V()->af_BoneTimes[3], ENG_gf_GameTime + 0.05f);
    }
  }
  ASSERT_GE(puts.size(), 15u);
  std::set<i32> gaps;
  for (size_t i = 1; i < puts.size(); ++i) {
    const float gap = puts[i] - puts[i - 1];
    EXPECT_GE(gap, 0.2f - 1e-4f) << i;
    EXPECT_LE(gap, 0.25f + kDt + 1e-4f) << i;
    gaps.insert(static_cast<i32>(std::lround(gap / kDt)));
  }
  EXPECT_GT(gaps.size(), 1u);  // the wait is drawn anew each time
}

// The element goes to each effect object's graphic object at the bone, with
// the axes x, -z, y.
TEST_F(BodyZone, TheElementLandsOnBothEffectObjectsAtTheBone) {
  Load();
  Activate();
  MoveBone(5, {0.25f, -0.5f, 0.75f});
  const i32 before = GRO_ObjectGetParticleSources(a_)->l_NbSources;
  ASSERT_EQ(GRO_ObjectGetParticleSources(b_)->l_NbSources, before);
  Frame();
  for (OBJ_tdst_GameObject* e : {a_, b_}) {
    GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(e);
    ASSERT_EQ(list->l_NbSources, before + 1);
    const MATH_tdst_Matrix& m = list->dst_Source[before].st_Matrix;
    EXPECT_EQ(m.T.x, 0.25f);
    EXPECT_EQ(m.T.y, -0.5f);
    EXPECT_EQ(m.T.z, 0.75f);
    const auto axis = [](const MATH_tdst_Vector& v) {
      return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
    };
    EXPECT_EQ(axis(m.I), axis({1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(axis(m.J), axis({0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(axis(m.K), axis({0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(list->dst_Source[before].h_Target, nullptr);
  }
  EXPECT_EQ(Elements(), (Strings{W(a_) + " 0.25 -0.5 0.75", W(b_) + " 0.25 -0.5 0.75"}));
}

// Bones 1 and 2 (channels 10 and 20) put elements but are no contact: no
// queue entry, the hero's variable 20 untouched and the contact clock kept
// at now. Another bone is a contact: its frames stamp the hero, and some of
// them give the queue an entry.
TEST_F(BodyZone, BonesOneAndTwoAloneAreNoContact) {
  Load();
  {
    HeroVarsOf()->f_ExertionTime = -15.0f;
    Activate();
    MoveBone(1, {0.0f, 0.5f, 0.0f});
    MoveBone(2, {0.0f, -0.5f, 0.0f});
    size_t elements = 0;
    for (i32 i = 0; i < 100; ++i) {
      calls_.Clear();
      Frame();
      elements += Elements().size();
      EXPECT_EQ(V()->mf_ContactStart, ENG_gf_GameTime) << i;
    }
    EXPECT_GE(elements, 2u * 2u * 8u);
    EXPECT_EQ(HeroVarsOf()->f_ExertionTime, -15.0f);
    EXPECT_EQ(Queue()->i_Count, 0);

    // A contact keeps the clock; a frame without one (bone 0 waiting)
    // sets it to now.
    MoveBone(0, {0.0f, 0.0f, 0.5f});
    size_t entries = 0, contacts = 0;
    for (i32 i = 0; i < 200; ++i) {
      const float before = V()->mf_ContactStart;
      calls_.Clear();
      Frame();
      entries += Entries();
      const bool contact = HeroVarsOf()->f_ExertionTime == ENG_gf_GameTime;
      if (contact) ++contacts;
      EXPECT_EQ(V()->mf_ContactStart, contact ? before : ENG_gf_GameTime) << i;
    }
    EXPECT_GE(contacts, 15u);
    EXPECT_GE(entries, 1u);
    EXPECT_LE(entries, contacts);
  }
}

// A contact frame's entry: the queue gets (0.15 s, 85, 85) in mode 1.
TEST_F(BodyZone, TheQueueEntryAcrossTheSeam) {
  Load();
  Activate();
  MoveBone(4, {0.0f, 0.0f, 0.0f});
  for (i32 i = 0; i < 200 && Entries() == 0; ++i) Frame();
  ASSERT_EQ(Entries(), 1u);
  EXPECT_EQ(calls_.Named("TimedQueue_AddEntry")[0], "TimedQueue_AddEntry " + W(queue_) + " 1 0.150000006 85 85");
  ASSERT_EQ(Queue()->i_Count, 1);
  EXPECT_EQ(Queue()->f_Value1[0], 85.0f);
  EXPECT_EQ(Queue()->f_Value2[0], 85.0f);
  EXPECT_NEAR(Queue()->f_TimeLeft[0], 0.15f - kDt, 1e-6);
}

// The chance of an entry on a contact frame falls with the contact's
// length: about one in 3 in its first 2 s, one in 7 up to 5 s, one in 15
// after. The contact lasts only while some bone puts elements in every
// frame: here bone 0's wait is taken away before each frame.
TEST_F(BodyZone, EntriesThinOutAsTheContactLasts) {
  Load();
  Activate();
  MoveBone(0, {0.0f, 0.0f, 0.0f});
  struct Phase {
    size_t contacts = 0, entries = 0;
  } early, middle, late;
  const float start = ENG_gf_GameTime;
  for (i32 i = 0; i < 1500; ++i) {
    V()->af_BoneTimes[0] = -100.0f;
    calls_.Clear();
    Frame();
    ASSERT_EQ(HeroVarsOf()->f_ExertionTime, ENG_gf_GameTime) << i;
    const float t = ENG_gf_GameTime - start;
    Phase* p = t < 1.95f ? &early : t > 2.05f && t < 4.95f ? &middle : t > 5.05f ? &late : nullptr;
    Queue()->i_Count = 0;  // room for the next entries
    if (!p) continue;
    ++p->contacts;
    p->entries += Entries();
  }
  ASSERT_GE(early.contacts, 90u);
  ASSERT_GE(middle.contacts, 140u);
  ASSERT_GE(late.contacts, 1000u);
  const double middleRate = static_cast<double>(middle.entries) / static_cast<double>(middle.contacts);
  EXPECT_GT(middleRate, 0.08);
  EXPECT_LT(middleRate, 0.22);
  const double earlyRate = static_cast<double>(early.entries) / static_cast<double>(early.contacts);
  const double lateRate = static_cast<double>(late.entries) / static_cast<double>(late.contacts);
  EXPECT_GT(earlyRate, 0.2);
  EXPECT_LT(earlyRate, 0.5);
  EXPECT_GT(lateRate, 0.04);
  EXPECT_LT(lateRate, 0.1);
}

// Without a bone inside, the contact clock follows the time.
TEST_F(BodyZone, NoBoneInsideKeepsTheClockAtNow) {
  Load();
  Activate();
  for (i32 i = 0; i < 5; ++i) {
    Frame();
    EXPECT_EQ(V()->mf_ContactStart, ENG_gf_GameTime);
  }
  EXPECT_TRUE(Elements().empty());
  EXPECT_TRUE(Active());
}

// The arrays are walked only within their dimension words: with both cut
// to 3, the set-up takes three bones and only bones 0-2 put elements.
TEST_F(BodyZone, TheWalkStaysWithinTheDimensionWords) {
  Load();
  Activate();
  const u32 full = V()->ai_HeroBones[5];
  V()->ai_HeroBones.ul_Count = 3;
  V()->ai_HeroBones[5] = 0;
  Instance()->apst_Tracks[0] = Function(IOBODYFX_C_KeyInit);
  Step();
  EXPECT_EQ(V()->ai_HeroBones[2], plat::PtrToWord(bones_[2]));
  EXPECT_EQ(V()->ai_HeroBones[5], 0u);
  V()->ai_HeroBones.ul_Count = 9;
  V()->ai_HeroBones[5] = full;
  V()->mf_RadiusSq = 9.0f;
  ASSERT_TRUE(FramesUntilActive());
  V()->af_BoneTimes.ul_Count = 3;
  for (i32 i = 0; i < IOBODYFX_C_NbBones; ++i) MoveBone(i, {0.05f * static_cast<float>(i), 0.0f, 0.0f});
  calls_.Clear();
  Frame();
  EXPECT_EQ(Elements(), (Strings{W(a_) + " 0 0 0", W(b_) + " 0 0 0", W(a_) + " 0.0500000007 0 0",
                                 W(b_) + " 0.0500000007 0 0", W(a_) + " 0.100000001 0 0", W(b_) + " 0.100000001 0 0"}));
  V()->ai_HeroBones.ul_Count = 2;
  V()->af_BoneTimes.ul_Count = 9;
  for (i32 i = 0; i < 20; ++i) Frame();
  calls_.Clear();
  for (i32 i = 0; i < 15; ++i) Frame();
  const Strings e = Elements();
  EXPECT_FALSE(e.empty());
  for (const std::string& x : e)
    EXPECT_TRUE(x == W(a_) + " 0 0 0" || x == W(b_) + " 0 0 0" || x == W(a_) + " 0.0500000007 0 0" ||
                x == W(b_) + " 0.0500000007 0 0")
        << x;
}

// Without the hero the watch waits and an active zone goes back to it.
TEST_F(BodyZone, WithoutTheHeroNothingHappens) {
  Load(true, false);
  EXPECT_TRUE(Watching());
  for (i32 i = 0; i < 22; ++i) Frame();
  EXPECT_TRUE(Watching());
  Instance()->apst_Tracks[0] = Function(IOBODYFX_C_KeyActive);
  Frame();
  EXPECT_TRUE(Watching());
  EXPECT_TRUE(Elements().empty());
}

}  // namespace
}  // namespace io_body_effect_zone_test
