// The timed queue manager (entries, hold timer, mix, effect requests) and
// the proximity source that feeds it.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_obj.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/world/world.h"
#include "models/level/flash_effect/flash_effect.h"
#include "models/level/proximity_source/proximity_source.h"
#include "models/level/timed_queue/timed_queue.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

extern WOR_tdst_World* WOR_gpst_CurrentWorld;

namespace timed_queue_test {

namespace {

using Strings = std::vector<std::string>;

constexpr u32 kMessages = 0x320031f3u, kInit = 0x320031f6u;
constexpr float kDt = 0.02f;

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

struct Entry {
  float time, value1, value2;
};

class TimedQueue : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(TIMEDQUEUE_gst_Model, {}, {{kMessages, MOD_Native<TimedQueue_Messages>}, {kInit, MOD_Native<TimedQueue_Init>}},
              {kMessages, 0, 0, 0, 0});
    queue_ = hero_;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }
  TimedQueue_tdst_Vars* V() { return TimedQueue_Vars(Instance()); }
  void Fill(const std::vector<Entry>& entries) {
    V()->i_Count = static_cast<i32>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      V()->f_TimeLeft[static_cast<i32>(i)] = entries[i].time;
      V()->f_Value1[static_cast<i32>(i)] = entries[i].value1;
      V()->f_Value2[static_cast<i32>(i)] = entries[i].value2;
    }
  }
  std::vector<Entry> Entries() {
    std::vector<Entry> out;
    for (i32 i = 0; i < V()->i_Count; ++i) out.push_back({V()->f_TimeLeft[i], V()->f_Value1[i], V()->f_Value2[i]});
    return out;
  }
  // The outputs of the mix since the last look.
  Strings Outputs() {
    Strings out;
    for (const std::string& c : calls_.calls)
      if (c.rfind("TimedQueue_PulseOutput", 0) == 0 || c.rfind("TimedQueue_StrengthOutput", 0) == 0) out.push_back(c);
    calls_.Clear();
    return out;
  }
  void Request(i32 type, OBJ_tdst_GameObject* about = nullptr, MATH_tdst_Vector v = {}, float f1 = 0, float f2 = 0,
               i32 value = 0, OBJ_tdst_GameObject* sender = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 8;
    m.i_Type = type;
    m.i_Value = value;
    m.pst_Object = about;
    m.pst_Sender = sender;
    m.st_Vector1 = v;
    m.f_Float1 = f1;
    m.f_Float2 = f2;
    AI_EvalFunc_MSGSend_C(queue_, &m);
  }

  OBJ_tdst_GameObject* queue_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
};

// Mode 1 appends, mode 0 only raises the hold timer (never lowers it), mode
// 2 does both; the time left is max(time - dt, 0.0001); an eleventh entry
// and other modes change nothing.
TEST_F(TimedQueue, AddEntryByMode) {
  const struct {
    const char* what;
    i32 mode;
    float time;
    float holdBefore;
    i32 countBefore;
    i32 countAfter;
    float entryTime;  // of the new entry, when one is added
    float holdAfter;
  } cases[] = {
      {"mode 1 appends", 1, 0.5f, 0.0f, 0, 1, 0.48f, 0.0f},
      {"mode 1 keeps the hold", 1, 0.5f, 0.3f, 2, 3, 0.48f, 0.3f},
      {"mode 0 raises the hold", 0, 0.5f, 0.0f, 0, 0, 0, 0.48f},
      {"mode 0 never lowers it", 0, 0.3f, 1.0f, 0, 0, 0, 1.0f},
      {"mode 2 does both", 2, 0.5f, 0.1f, 1, 2, 0.48f, 0.48f},
      {"short time lives 0.0001 s", 1, 0.01f, 0.0f, 0, 1, 0.0001f, 0.0f},
      {"short hold is 0.0001 s", 0, 0.0201f, 0.0f, 0, 0, 0, 0.0001f},
      {"eleventh entry dropped", 1, 0.5f, 0.0f, 10, 10, 0, 0.0f},
      {"eleventh, mode 2: hold still raised", 2, 0.5f, 0.0f, 10, 10, 0, 0.48f},
      {"mode 3 nothing", 3, 0.5f, 0.0f, 0, 0, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(std::vector<Entry>(static_cast<size_t>(c.countBefore), Entry{1.0f, 7.0f, 7.0f}));
    V()->f_HoldTime = c.holdBefore;
    TimedQueue_AddEntry(queue_, c.mode, c.time, 60.0f, 40.0f);
    ASSERT_EQ(V()->i_Count, c.countAfter);
    if (c.countAfter > c.countBefore) {
      const Entry e = Entries().back();
      EXPECT_FLOAT_EQ(e.time, c.entryTime);
      EXPECT_EQ(e.value1, 60.0f);
      EXPECT_EQ(e.value2, 40.0f);
    }
    EXPECT_FLOAT_EQ(V()->f_HoldTime, c.holdAfter);
  }
}

// An entry of 0.0001 s is gone after one tick; an expiring entry takes the
// last one into its slot without ageing it in that pass; the hold timer
// runs down to 0, not below.
TEST_F(TimedQueue, TickAgesAndTheLastEntryFillsAnExpiredSlotUnaged) {
  Fill({{0.01f, 1, 10}, {0.5f, 2, 20}, {0.3f, 3, 30}});
  V()->f_HoldTime = 0.015f;
  TimedQueue_Tick(queue_);
  const std::vector<Entry> e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].value1, 3.0f);
  EXPECT_EQ(e[0].value2, 30.0f);
  EXPECT_FLOAT_EQ(e[0].time, 0.3f);  // moved in, not aged
  EXPECT_EQ(e[1].value1, 2.0f);
  EXPECT_EQ(e[1].value2, 20.0f);
  EXPECT_FLOAT_EQ(e[1].time, 0.48f);
  EXPECT_EQ(V()->f_HoldTime, 0.0f);

  TimedQueue_Reset(queue_);
  TimedQueue_AddEntry(queue_, 1, 0.0f, 5, 5);
  ASSERT_EQ(V()->i_Count, 1);
  TimedQueue_Tick(queue_);
  EXPECT_EQ(V()->i_Count, 0);
}

// The mix: with i_Strength 0 the first entry counts its whole value 1 and
// later ones value 1 - value 2; above 0 every entry counts the difference;
// the value is capped at 255 and a strength above 255 gives 255; values are
// rounded to nearest, ties to even. The pulse output runs while a pulse was
// asked for or the hold timer runs. The frame's requests are cleared.
TEST_F(TimedQueue, UpdateMixesEntriesAndStrength) {
  const struct {
    const char* what;
    std::vector<Entry> entries;
    i32 strength;
    i32 pulse;
    float hold;
    Strings outputs;
  } cases[] = {
      {"nothing", {}, 0, 0, 0, {}},
      {"first counts value 1", {{1, 100, 40}, {1, 50, 20}}, 0, 0, 0, {"TimedQueue_StrengthOutput 0 130 2"}},
      {"strength: all differences", {{1, 100, 40}, {1, 50, 20}}, 10, 0, 0, {"TimedQueue_StrengthOutput 0 100 2"}},
      {"capped", {{1, 200, 0}, {1, 300, 100}}, 0, 0, 0, {"TimedQueue_StrengthOutput 0 255 2"}},
      {"300 gives 255", {}, 300, 0, 0, {"TimedQueue_StrengthOutput 0 255 2"}},
      {"ties to even", {{1, 2.5f, 0}, {1, 4.5f, 1.0f}}, 0, 0, 0, {"TimedQueue_StrengthOutput 0 6 2"}},
      {"negative sum, no output", {{1, 10, 0}, {1, 0, 30}}, 0, 0, 0, {}},
      {"pulse", {}, 0, 1, 0, {"TimedQueue_PulseOutput 0 2"}},
      {"holding", {}, 0, 0, 0.5f, {"TimedQueue_PulseOutput 0 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimedQueue_Reset(queue_);
    Fill(c.entries);
    V()->i_Strength = c.strength;
    V()->b_Pulse = c.pulse;
    V()->f_HoldTime = c.hold;
    V()->i_PatternKind = 1;
    V()->i_SecondKind = 2;
    calls_.Clear();
    TimedQueue_Update(queue_);
    EXPECT_EQ(Outputs(), c.outputs);
    EXPECT_EQ(V()->i_Strength, 0);
    EXPECT_EQ(V()->b_Pulse, 0);
    EXPECT_EQ(V()->i_PatternKind, 0);
    EXPECT_EQ(V()->i_SecondKind, 0);
  }
  // The sum on its own.
  TimedQueue_Reset(queue_);
  Fill({{1, 100, 40}, {1, 50, 20}});
  i32 sum = -1;
  TimedQueue_SumStrength(queue_, &sum, 0);
  EXPECT_EQ(sum, 130);
  TimedQueue_SumStrength(queue_, &sum, 1);
  EXPECT_EQ(sum, 90);
}

// Strength (mode 1) and pulse (mode 0) requests by the frame's first kind.
TEST_F(TimedQueue, IntensityRequestsByKind) {
  const struct {
    const char* what;
    i32 kindBefore, strengthBefore, secondBefore;
    i32 mode, kind;
    float value;
    i32 kind_, strength, second, pulse;
  } cases[] = {
      {"first request", 0, 0, 0, 1, 2, 40.4f, 2, 40, 0, 0},
      {"after kind 2: reduced", 2, 10, 0, 1, 1, 40.0f, 1, 34, 0, 0},
      {"kind 1 adds", 1, 10, 0, 1, 1, 40.0f, 1, 34, 0, 0},
      {"other kind after 1", 1, 10, 0, 1, 2, 40.0f, 1, 10, 2, 1},
      {"other kind, second taken", 1, 10, 3, 1, 2, 40.0f, 1, 10, 3, 0},
      {"pulse", 0, 0, 0, 0, 1, 1.0f, 0, 0, 0, 1},
      {"pulse of 0", 0, 0, 0, 0, 1, 0.0f, 0, 0, 0, 0},
      {"mode 2 nothing", 0, 0, 0, 2, 1, 1.0f, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimedQueue_Reset(queue_);
    V()->i_PatternKind = c.kindBefore;
    V()->i_Strength = c.strengthBefore;
    V()->i_SecondKind = c.secondBefore;
    TimedQueue_AddIntensity(queue_, c.mode, c.kind, c.value, 16.0f);
    EXPECT_EQ(V()->i_PatternKind, c.kind_);
    EXPECT_EQ(V()->i_Strength, c.strength);
    EXPECT_EQ(V()->i_SecondKind, c.second);
    EXPECT_EQ(V()->b_Pulse, c.pulse);
  }
}

// Types 10-15 send message 115 with the grade's vector 1 and a zero vector 2
// to the object of view 0, only when it runs an AI (identity 0x20); type 50
// adds (mode 2, F1, F2, F2 / 2); type 51 and message 7 of types 2 and 3
// clear the queue; other messages are ignored.
TEST_F(TimedQueue, RequestsCameraGradesAndQueueEntries) {
  OBJ_tdst_GameObject* viewer = Loose();
  viewer->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
  viewer->ul_StatusFlags |= modtest::kActiveInWorld;
  ASSERT_GE(World()->ul_NbViews, 1u);
  World()->dst_View[0].pst_Follow = viewer;
  const struct {
    i32 type;
    MATH_tdst_Vector v;
  } grades[] = {{10, {0.3f, 1.05f, 1.05f}}, {11, {0.5f, 1.1f, 1.2f}}, {12, {0.7f, 1.1f, 1.3f}},
                {13, {0.9f, 1.2f, 1.4f}},   {14, {1.5f, 1.3f, 1.45f}}, {15, {2.0f, 1.35f, 0.8f}}};
  for (const auto& g : grades) {
    SCOPED_TRACE(g.type);
    Request(g.type);
    Step();
    const auto box = Box(viewer);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 115);
    EXPECT_EQ(box[0].i_Type, 0);
    EXPECT_EQ(box[0].st_Vector1.x, g.v.x);
    EXPECT_EQ(box[0].st_Vector1.y, g.v.y);
    EXPECT_EQ(box[0].st_Vector1.z, g.v.z);
    EXPECT_EQ(box[0].st_Vector2.x, 0.0f);
    EXPECT_EQ(box[0].st_Vector2.z, 0.0f);
  }
  viewer->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AI;
  Request(10);
  Step();
  EXPECT_TRUE(Box(viewer).empty());

  Request(50, nullptr, {}, 0.5f, 60.0f);
  calls_.Clear();
  Step();
  EXPECT_EQ(calls_.Named("TimedQueue_AddEntry"), Strings{"TimedQueue_AddEntry " + W(queue_) + " 2 0.5 60 30"});
  // The update of the same frame aged the new entry once.
  ASSERT_EQ(V()->i_Count, 1);
  EXPECT_FLOAT_EQ(V()->f_TimeLeft[0], 0.5f - 2 * kDt);
  EXPECT_FLOAT_EQ(V()->f_HoldTime, 0.5f - 2 * kDt);

  for (const auto& [id, type, cleared] : std::vector<std::tuple<i32, i32, bool>>{
           {8, 51, true}, {7, 2, true}, {7, 3, true}, {7, 1, false}, {9, 51, false}}) {
    SCOPED_TRACE(std::to_string(id) + "/" + std::to_string(type));
    Fill({{1, 5, 5}, {1, 5, 5}});
    Send(queue_, id, type);
    Step();
    EXPECT_EQ(V()->i_Count, cleared ? 0 : 2);
  }
}

// Type 110: the camera's int at 496 set to 1, the hero
// teleported to the object with its sight, its dynamics flag 0x40000
// cleared and its state 24 entered. Without a hero nothing happens to it.
TEST_F(TimedQueue, WhiteFlashTeleportsTheHero) {
  const struct {
    bool hero;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hero);
    extraFiles_ = {{0xcc000431u, {0, 0, 0, 0}}, {0xcc000403u, {0, 0, 0, 0}}};
    LoadModel(TIMEDQUEUE_gst_Model, {}, {{kMessages, MOD_Native<TimedQueue_Messages>}}, {kMessages, 0, 0, 0, 0});
    queue_ = hero_;
    OBJ_tdst_GameObject* hero = Object(OwnInstance(herotest::kHeroInstance));
    OBJ_tdst_GameObject* camera = Object(OwnInstance(herotest::kHeroInstance));
    if (c.hero) LOA_AddAddress(BIG_KeyToPos(0xcc000431u), hero);
    LOA_AddAddress(BIG_KeyToPos(0xcc000403u), camera);
    OBJ_tdst_GameObject* spot = Loose();
    // A sight apart from the hero's own (along -y).
    const MATH_tdst_Vector at{4, 5, 6}, sight{0.6f, -0.8f, 0};
    AI_EvalFunc_OBJSetPosition_C(spot, &at);
    AI_EvalFunc_OBJSetSight_C(spot, &sight);
    AI_EvalFunc_DYNSetFlags_C(hero, 0x40000, 0);
    Tarvek_tdst_Vars* h = Tarvek_Vars(hero->pst_Behaviour->pst_AIInstance.get());
    ASSERT_NE(h, nullptr);
    h->b_InputEnabled = 1;
    h->i_Behaviour = 3;
    calls_.Clear();
    Request(110, spot, {}, 0, 0, -1);
    Step();
    EXPECT_EQ(MOD_GetInt(camera->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 496), 1);
    MATH_tdst_Vector p{}, s{};
    AI_EvalFunc_OBJGetPosition_C(hero, &p);
    AI_EvalFunc_OBJGetSight_C(hero, &s);
    if (c.hero) {
      EXPECT_EQ(p.x, 4.0f);
      EXPECT_EQ(p.y, 5.0f);
      EXPECT_EQ(p.z, 6.0f);
      EXPECT_NEAR(s.x, 0.6f, 1e-6f);
      EXPECT_NEAR(s.y, -0.8f, 1e-6f);
      EXPECT_EQ(AI_EvalFunc_DYNSetFlags_C(hero, 0, 0) & 0x40000, 0);
    } else {
      EXPECT_NE(p.x, 4.0f);
      EXPECT_NE(AI_EvalFunc_DYNSetFlags_C(hero, 0, 0) & 0x40000, 0);
    }
    // The hero's life upgrade: his pad off, behaviour 24, state 2401.
    EXPECT_EQ(h->b_InputEnabled, c.hero ? 0 : 1);
    EXPECT_EQ(h->i_Behaviour, c.hero ? 24 : 3);
    EXPECT_EQ(h->i_SubState, c.hero ? 2401 : 0);
    TearDown();
    SetUp();
  }
}

// Type 110 lays the white fade over the screen: white without alpha, no
// fade-in or hold, a one-second fade-out. A second request replaces the
// first rather than stacking, and the world's fixed list owns it (there is
// no display device here: none is needed).
TEST_F(TimedQueue, WhiteFlashFadesTheScreen) {
  constexpr u16 kFadeKey = 1023;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Request(110, nullptr, {}, 0, 0, -1);
    Step();
    GFX_tdst_Effect** list = &World()->pst_GFXFixedList;
    ASSERT_NE(GFX_GetEffect(list, kFadeKey), nullptr);
    EXPECT_EQ(GFX_GetIntParam(*list, kFadeKey, 25100), 0x00ffffff);
    EXPECT_EQ(GFX_GetFloatParam(*list, kFadeKey, 25000), 0.0f);
    EXPECT_EQ(GFX_GetFloatParam(*list, kFadeKey, 25001), 0.0f);
    EXPECT_EQ(GFX_GetFloatParam(*list, kFadeKey, 25002), 1.0f);
    int fades = 0;
    for (GFX_tdst_Effect* e = *list; e; e = e->pst_Next) fades += e->uw_Key == kFadeKey ? 1 : 0;
    EXPECT_EQ(fades, 1);
  }
}

// Type 20 moves o_Flash to position(O) + V only while it still names a live
// object that runs the flash template's model; any other word (a freed
// flash, an object of another model) is replaced by a new copy of the
// template, none here while the template is missing.
TEST_F(TimedQueue, FlashRequestReusesOnlyALiveFlash) {
  enum Kind { kLive, kOtherModel, kFreed, kNone };
  const struct {
    const char* what;
    Kind kind;
    bool withTemplate;
    bool moved;
  } cases[] = {
      {"live flash", kLive, true, true},
      {"other model", kOtherModel, true, false},
      {"freed flash", kFreed, true, false},
      {"live flash, no template", kLive, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    extraFiles_ = {{0x33000d47u, {0, 0, 0, 0}}};
    LoadModel(TIMEDQUEUE_gst_Model, {}, {{kMessages, MOD_Native<TimedQueue_Messages>}}, {kMessages, 0, 0, 0, 0});
    queue_ = hero_;
    if (c.withTemplate) LOA_AddAddress(BIG_KeyToPos(0x33000d47u), Object(OwnInstance(herotest::kHeroInstance)));
    OBJ_tdst_GameObject* flash = nullptr;
    if (c.kind == kLive) flash = Object(OwnInstance(herotest::kHeroInstance));
    if (c.kind == kOtherModel) flash = Loose();
    if (c.kind == kFreed) {
      flash = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
      OBJ_GameObject_Remove(flash, 0);
    }
    V()->o_Flash.Set(flash);
    OBJ_tdst_GameObject* spot = Loose();
    const MATH_tdst_Vector at{1, 2, 3};
    AI_EvalFunc_OBJSetPosition_C(spot, &at);
    WOR_gpst_CurrentWorld = nullptr;  // no copy is made in these cases
    Request(20, spot, {0.5f, -0.25f, 1.0f});
    Step();
    if (c.moved) {
      EXPECT_EQ(V()->o_Flash.Get(), flash);
      MATH_tdst_Vector p{};
      AI_EvalFunc_OBJGetPosition_C(flash, &p);
      EXPECT_EQ(p.x, 1.5f);
      EXPECT_EQ(p.y, 1.75f);
      EXPECT_EQ(p.z, 4.0f);
    } else {
      EXPECT_NE(V()->o_Flash.Get(), flash);
      if (c.kind == kOtherModel) {
        MATH_tdst_Vector p{};
        AI_EvalFunc_OBJGetPosition_C(flash, &p);
        EXPECT_NE(p.z, 4.0f);
      }
    }
    TearDown();
    SetUp();
  }
}

// The start sets the game-state object's presence flag (int at 12) and
// empties the queue; the presence routine clears the flag; a start on
// another object than the manager is reported.
// The vector array at +56 (count word, then five vectors) of any object with
// variables is scaled in place; the words around it stay; an object without
// variables is left alone.
TEST_F(TimedQueue, ScaleVectorsScalesTheFiveVectorsOfTheArrayAt56) {
  u8* buf = Instance()->pc_VarsBuffer.get();
  for (u32 at = 52; at < 124; at += 4) MOD_SetFloat(buf, at, static_cast<float>(at));
  TimedQueue_ScaleVectors(queue_, 2.0f);
  EXPECT_EQ(MOD_GetFloat(buf, 52), 52.0f);
  EXPECT_EQ(MOD_GetFloat(buf, 56), 56.0f);
  for (u32 at = 60; at < 120; at += 4) EXPECT_EQ(MOD_GetFloat(buf, at), 2.0f * static_cast<float>(at)) << at;
  EXPECT_EQ(MOD_GetFloat(buf, 120), 120.0f);
  EXPECT_EQ(calls_.Named("TimedQueue_ScaleVectors"), Strings{"TimedQueue_ScaleVectors " + W(queue_) + " 2"});
  OBJ_tdst_GameObject* plain = Object(nullptr);
  TimedQueue_ScaleVectors(plain, 2.0f);
  TimedQueue_ScaleVectors(nullptr, 2.0f);
  EXPECT_EQ(MOD_GetFloat(buf, 60), 120.0f);
}

TEST_F(TimedQueue, PresenceFlagAndStart) {
  extraFiles_ = {{0xcc00008eu, {0, 0, 0, 0}}, {TIMEDQUEUE_C_ManagerKey, {0, 0, 0, 0}}};
  LoadModel(TIMEDQUEUE_gst_Model, {},
            {{kInit, MOD_Native<TimedQueue_Init>}, {0x320031f8u, MOD_Native<TimedQueue_ClearPresence>}},
            {kInit, 0, 0, 0, 0});
  queue_ = hero_;
  OBJ_tdst_GameObject* state = Object(OwnInstance(herotest::kHeroInstance));
  LOA_AddAddress(BIG_KeyToPos(0xcc00008eu), state);
  LOA_AddAddress(BIG_KeyToPos(TIMEDQUEUE_C_ManagerKey), queue_);
  u8* flags = state->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  MOD_SetInt(flags, 12, 0);
  Fill({{1, 2, 3}});
  calls_.Clear();
  Step();
  EXPECT_EQ(MOD_GetInt(flags, 12), 1);
  EXPECT_EQ(V()->i_Count, 0);
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  Instance()->apst_Tracks[0] = Function(0x320031f8u);
  Step();
  EXPECT_EQ(MOD_GetInt(flags, 12), 0);
  LOA_AddAddress(BIG_KeyToPos(TIMEDQUEUE_C_ManagerKey), state);
  WOR_gi_LoadCounter = FreshLoadCounter();
  Instance()->apst_Tracks[0] = Function(kInit);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

// ---------------------------------------------------------------------------
// The proximity source.

constexpr u32 kSourceMessages = 0x32003649u, kSourceInit = 0x3200364cu, kSourceStart = 0x3200364du,
              kSourceUpdate = 0x32003653u;

class ProximitySource : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({TIMEDQUEUE_C_ManagerKey, {0, 0, 0, 0}});
  }
  void LoadSource(i32 mode, i32 subMode) {
    LoadModel(PROXIMITYSOURCE_gst_Model,
              {{"i_Mode", {static_cast<u32>(mode)}}, {"i_SubMode", {static_cast<u32>(subMode)}}},
              {{kSourceMessages, MOD_Native<ProximitySource_Messages>},
               {kSourceInit, MOD_Native<ProximitySource_Init>},
               {kSourceStart, MOD_Native<ProximitySource_Start>},
               {kSourceUpdate, MOD_Native<ProximitySource_Update>}},
              {0, 0, kSourceUpdate, 0, 0});
    source_ = hero_;
    manager_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(TIMEDQUEUE_C_ManagerKey), manager_);
    actor_ = Loose();
    OBJ_gpst_MainActor = actor_;
    ProximitySource_tdst_Vars* v = V();
    v->i_StrengthNear = 32;
    v->i_StrengthFar = 64;
    v->f_Range = 3.0f;
  }
  ProximitySource_tdst_Vars* V() { return ProximitySource_Vars(Instance()); }
  void SetTrack(i32 t, u32 key) { instances_[0]->apst_Tracks[t] = key ? Function(key) : nullptr; }
  void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at) { AI_EvalFunc_OBJSetPosition_C(o, &at); }
  Strings Requests() {
    Strings out = calls_.Named("TimedQueue_AddIntensity");
    for (std::string& s : out) s = s.substr(s.find(' ', s.find(' ') + 1) + 1);  // drop the name and the manager
    calls_.Clear();
    return out;
  }

  OBJ_tdst_GameObject* source_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* actor_ = nullptr;
};

// At 3.0 or more from the hero the phase restarts and nothing is asked for;
// nearer, mode 1 asks for a pulse every frame and mode 2 for the pulse and
// the strength lerped from near to far by distance / range. The range (2 here)
// is not the 3.0, and the source stands off the origin.
TEST_F(ProximitySource, RequestsByDistanceAndMode) {
  const struct {
    const char* what;
    i32 mode, subMode;
    float distance;
    Strings requests;
  } cases[] = {
      {"far, mode 1", 1, 2, 3.0f, {}},
      {"far, mode 2", 2, 2, 4.0f, {}},
      {"mode 1 pulse only", 1, 0, 1.5f, {"0 1 1 0"}},
      {"mode 2 pulse only", 2, 0, 1.5f, {"0 2 1 0"}},
      {"mode 2 strength only", 2, 1, 1.5f, {"1 2 56 64"}},
      {"mode 2 both", 2, 2, 0.75f, {"0 2 1 0", "1 2 44 64"}},
      {"mode 2 past the range", 2, 1, 2.5f, {"1 2 64 64"}},
      {"mode 1 just inside 3.0", 1, 0, 2.75f, {"0 1 1 0"}},
      {"mode 0 asks nothing", 0, 2, 1.0f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSource(c.mode, c.subMode);
    V()->f_Range = 2.0f;
    Place(source_, {1, 2, 0.5f});
    Place(actor_, {1 + c.distance, 2, 0.5f});
    V()->f_Phase = 7.0f;
    calls_.Clear();
    Step();
    EXPECT_EQ(Requests(), c.requests);
    if (c.distance >= 3.0f) EXPECT_FLOAT_EQ(V()->f_Phase, 5.0f * 0.02f);  // restarted, then one frame on
    else EXPECT_FLOAT_EQ(V()->f_Phase, 7.0f + 5.0f * 0.02f);
    TearDown();
    SetUp();
  }
}

// In mode 2 a hero that has not moved gets the last rounded values again;
// once it moves, new ones from its distance.
TEST_F(ProximitySource, Mode2RepeatsTheLastValuesWhileTheHeroStands) {
  LoadSource(2, 2);
  Place(source_, {0, 0, 0});
  Place(actor_, {1.5f, 0, 0});
  Step();
  EXPECT_EQ(Requests(), (Strings{"0 2 1 0", "1 2 48 64"}));
  EXPECT_EQ(V()->i_LastStrength, 48);
  V()->i_LastStrength = 50;  // what the last request gave
  Step();
  EXPECT_EQ(Requests(), (Strings{"0 2 1 0", "1 2 50 64"}));
  Place(actor_, {0.75f, 0, 0});
  Step();
  EXPECT_EQ(Requests(), (Strings{"0 2 1 0", "1 2 40 64"}));
}

// Mode 1's strength follows the pulse formula: the smaller bound plus the
// cut |sin(phase) x (range - d / range) x (hi - lo)|.
TEST_F(ProximitySource, Mode1StrengthFollowsThePhase) {
  LoadSource(1, 1);
  Place(source_, {0, 0, 0});
  Place(actor_, {1.5f, 0, 0});
  const struct {
    float phase;
    const char* strength;
  } cases[] = {{0.0f, nullptr}, {1.0f, "1 1 99 64"}, {-1.0f, "1 1 99 64"}};
  // sin(1) x (3 - 0.5) x 32 = 67.3: 32 + 67 = 99. At phase 0 the strength is
  // the smaller bound, 32.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    V()->f_Phase = c.phase;
    Step();
    EXPECT_EQ(Requests(), Strings{c.strength ? c.strength : "1 1 32 64"});
  }
}

// A start message puts the update on track 2 (once), a stop message ends it.
TEST_F(ProximitySource, MessagesStartAndStopTheUpdate) {
  LoadSource(1, 0);
  V()->i_StartMsg = (5 << 16) | 300;
  V()->i_StopMsg = 301;
  SetTrack(0, kSourceMessages);
  SetTrack(2, 0);
  Send(source_, 300, 4);  // wrong type
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  Send(source_, 300, 5);
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kSourceUpdate));
  Send(source_, 301, 9);
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

}  // namespace

}  // namespace timed_queue_test
