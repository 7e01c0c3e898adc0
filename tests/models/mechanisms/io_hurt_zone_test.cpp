// The hurt zone inside the runtime with the real actor registry: the hit
// descriptors by kind, the cell position of kind 2, the period, the slower
// test while the main actor touches something, time running backwards, the
// standard and custom switch messages, and the saved state.
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/mechanisms/io_hurt_zone/io_hurt_zone.h"

namespace io_hurt_zone_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x3200249Au, kStart = 0x3200249Bu, kListen = 0x32002496u, kHurt = 0x32002497u,
              kSave = 0x3201C926u;
constexpr u32 kRegVars = 0x6E000740u, kRegModel = 0x6E000741u, kRegInstance = 0x6E000742u;
constexpr i32 kOwner = 0xE21;
constexpr V kZoneAt{10.0f, -4.0f, 0.5f};

class HurtZone : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    extraFiles_.push_back({IOHURT_C_RegistryKey, {0, 0, 0, 0}});
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(ACTORMANAGER_gst_Model, {{"k_FactoryKey", {U(-1)}}}), &v,
                                     &error))
          << error;
      b.AddFile(kRegVars, aitool::VarsFile(v));
      b.AddFile(kRegModel, aitool::ModelFile({{kRegVars, ".ova"}}));
      b.AddFile(kRegInstance, aitool::InstanceFile(kRegModel, 0));
    };
    savedMain_ = OBJ_gpst_MainActor;
    OBJ_gpst_MainActor = nullptr;
    ENG_gf_GameTime = 10.0f;
  }
  void TearDown() override {
    OBJ_gpst_MainActor = savedMain_;
    World()->l_NbReports = 0;
    IoWorld::TearDown();
  }
  // The zone at kZoneAt, a 4 x 3 x 2 box from its origin, period 1 s; set-up
  // and start run on the first step. The registry is its own object.
  void LoadZone(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    initial.try_emplace("mf_Period", std::vector<u32>{F(1.0f)});
    initial.try_emplace("mf_HitAmount", std::vector<u32>{F(25.0f)});
    initial.try_emplace("mi_HitValue", std::vector<u32>{7});
    LoadIo(IOHURT_gst_Model, initial,
           {{kInit, MOD_Native<IO_HurtZone_fn_Init>},
            {kStart, MOD_Native<IO_HurtZone_fn_Start>},
            {kListen, MOD_Native<IO_HurtZone_fn_Listen>},
            {kHurt, MOD_Native<IO_HurtZone_fn_Hurt>},
            {kSave, MOD_Native<IO_HurtZone_fn_Save>}},
           {kInit, kStart, 0, 0, 0});
    zone_ = hero_;
    Unmark(zone_);
    AI_EvalFunc_OBJSetPosition_C(zone_, &kZoneAt);
    zone_->pst_BV->st_Min = zone_->pst_BV->st_BoxMin = V{0.0f, 0.0f, 0.0f};
    zone_->pst_BV->st_Max = zone_->pst_BV->st_BoxMax = V{4.0f, 3.0f, 2.0f};
    reg_ = ListenerOf(kRegInstance);
    reg_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(IOHURT_C_RegistryKey), reg_);
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);  // the start runs once
    Step();
  }
  // A registered actor of group 0 at the zone's local point.
  OBJ_tdst_GameObject* Actor(V local) {
    OBJ_tdst_GameObject* a = Thing({kZoneAt.x + local.x, kZoneAt.y + local.y, kZoneAt.z + local.z});
    Actor_Manager_AddActor(reg_, 0, a);
    return a;
  }
  std::vector<AI_tdst_Message> Hits(OBJ_tdst_GameObject* o) {
    std::vector<AI_tdst_Message> out;
    for (const AI_tdst_Message& m : Box(o))
      if (m.i_Id == 1) out.push_back(m);
    return out;
  }
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    Step();
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  void SwitchOn() {
    Send(zone_, 110, 0);
    Step();
  }
  i32 Saved() {
    MOD_ProcFrame frame(zone_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }

  OBJ_tdst_GameObject* savedMain_ = nullptr;
  OBJ_tdst_GameObject* zone_ = nullptr;
  OBJ_tdst_GameObject* reg_ = nullptr;
};

// Kind 0 is taken as 12 at the start; kind 1 packs its sub-kind from bit 8
// over the fixed base; any other kind is kind x 16 + 1. The message comes
// from the zone, at its position, with its amount and value.
TEST_F(HurtZone, TheDescriptorFollowsTheKind) {
  struct Case {
    i32 kind, sub, type;
  } cases[] = {{0, 0, 193}, {12, 0, 193}, {1, 3, 3 * 256 + 0x20D014}, {1, 0, 0x20D014}, {5, 9, 81}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LoadZone({{"mi_HitKind", {U(c.kind)}}, {"mi_HitSubKind", {U(c.sub)}}, {"mi_IsOn", {1}}});
    OBJ_tdst_GameObject* a = Actor({1.0f, 1.0f, 0.5f});
    Frame();
    const std::vector<AI_tdst_Message> got = Hits(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Type, c.type);
    EXPECT_EQ(got[0].pst_Sender.get(), zone_);
    EXPECT_EQ(got[0].pst_Object.get(), zone_);
    EXPECT_EQ(got[0].f_Float1, 25.0f);
    EXPECT_EQ(got[0].i_Value, 7);
    EXPECT_EQ(got[0].st_Vector1.x, kZoneAt.x);
    EXPECT_EQ(got[0].st_Vector1.y, kZoneAt.y);
    EXPECT_EQ(got[0].st_Vector1.z, kZoneAt.z);
  }
}

// Kind 2: the centre of the cell under the actor, at the top of the box;
// an actor outside the cells is hit at the nearest edge cell's centre, a
// coordinate between -1 and 0 truncates to cell 0.
TEST_F(HurtZone, KindTwoHitsAtTheCellCentreClampedToTheGrid) {
  LoadZone({{"mi_HitKind", {2}}, {"mi_CellsX", {3}}, {"mi_CellsY", {2}}});
  struct Case {
    V local;
    float x, y;
  } cases[] = {{{0.2f, 0.9f, 0}, 0.5f, 0.5f},   {{1.7f, 1.2f, 0}, 1.5f, 1.5f}, {{3.5f, 2.5f, 0}, 2.5f, 1.5f},
               {{-0.7f, 1.5f, 0}, 0.5f, 1.5f},  {{-5.0f, -9.0f, 0}, 0.5f, 0.5f}, {{40.0f, 0.1f, 0}, 2.5f, 0.5f},
               {{2.2f, 40.0f, 0}, 2.5f, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.local.x) + " " + std::to_string(c.local.y));
    OBJ_tdst_GameObject* a = Thing({kZoneAt.x + c.local.x, kZoneAt.y + c.local.y, 0.0f});
    AI_tdst_Message m = MOD_NewMessage();
    IO_HurtZone_BuildHitMessage(zone_, &m, a);
    EXPECT_EQ(m.i_Type, 33);
    EXPECT_FLOAT_EQ(m.st_Vector1.x, kZoneAt.x + c.x);
    EXPECT_FLOAT_EQ(m.st_Vector1.y, kZoneAt.y + c.y);
    EXPECT_FLOAT_EQ(m.st_Vector1.z, kZoneAt.z + 2.0f);
  }
  // Through the registry: only the actor inside the box is hit.
  SwitchOn();
  OBJ_tdst_GameObject* in = Actor({3.5f, 2.5f, 1.0f});
  OBJ_tdst_GameObject* out = Actor({4.5f, 1.0f, 1.0f});
  Frame();
  const std::vector<AI_tdst_Message> got = Hits(in);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0].st_Vector1.x, kZoneAt.x + 2.5f);
  EXPECT_FLOAT_EQ(got[0].st_Vector1.y, kZoneAt.y + 1.5f);
  EXPECT_TRUE(Hits(out).empty());
}

// One hit per period; a period in which nobody stood in the zone does not
// restart it, so the first actor to step in is hit at once.
TEST_F(HurtZone, HitsOncePerPeriodAndAnEmptyPeriodDoesNotCount) {
  LoadZone({{"mi_IsOn", {1}}});
  OBJ_tdst_GameObject* a = Actor({1.0f, 1.0f, 0.5f});
  Frame();
  EXPECT_EQ(Hits(a).size(), 1u);
  const float first = MOD_GetFloat(Buf(), IOHURT_C_LastHitTime);
  Frame(0.5f);
  EXPECT_TRUE(Hits(a).empty());
  Frame(0.5f);
  EXPECT_EQ(Hits(a).size(), 1u);
  EXPECT_GT(MOD_GetFloat(Buf(), IOHURT_C_LastHitTime), first);
  // Out of the zone for two periods, then back in: hit in the same frame.
  const V away{0.0f, 50.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(a, &away);
  Frame(2.0f);
  const float last = MOD_GetFloat(Buf(), IOHURT_C_LastHitTime);
  EXPECT_TRUE(Hits(a).empty());
  const V back{kZoneAt.x + 1.0f, kZoneAt.y + 1.0f, kZoneAt.z + 0.5f};
  AI_EvalFunc_OBJSetPosition_C(a, &back);
  Frame();
  EXPECT_EQ(Hits(a).size(), 1u);
  EXPECT_GT(MOD_GetFloat(Buf(), IOHURT_C_LastHitTime), last);
}

// With the main actor touching (report flag 64), kinds other than 2 test
// only on every fifth frame; kind 2 and an untouched main actor every
// frame. Period 0: every tested frame hits.
TEST_F(HurtZone, ATouchingMainActorSlowsTheTestToEveryFifthFrame) {
  struct Case {
    i32 kind;
    bool touching;
    size_t hits;
  } cases[] = {{12, true, 2}, {1, true, 2}, {2, true, 10}, {12, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.touching ? " touching" : ""));
    LoadZone({{"mi_HitKind", {U(c.kind)}}, {"mi_IsOn", {1}}, {"mf_Period", {F(0.0f)}},
              {"mi_CellsX", {4}}, {"mi_CellsY", {3}}});
    OBJ_tdst_GameObject* a = Actor({1.0f, 1.0f, 0.5f});
    OBJ_tdst_GameObject* main = Thing({0.0f, -20.0f, 0.0f});
    OBJ_gpst_MainActor = main;
    World()->l_NbReports = 0;
    if (c.touching) {
      COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
      r = COL_tdst_Report{};
      r.pst_A = main;
      r.ul_Flags = 64;
    }
    AI_guc_FrameCounter = 0;  // ten frames from here never wrap the counter
    size_t hits = 0;
    for (int i = 0; i < 10; ++i) {
      Frame();
      hits += Hits(a).size();
    }
    EXPECT_EQ(hits, c.hits);
    OBJ_gpst_MainActor = nullptr;
    World()->l_NbReports = 0;
  }
}

// A rewind to before the last hit: the period counts as over and the zone
// hits again in the next frame.
TEST_F(HurtZone, TimeRunningBackwardsLetsItHitAgainAtOnce) {
  LoadZone({{"mi_IsOn", {1}}});
  OBJ_tdst_GameObject* a = Actor({1.0f, 1.0f, 0.5f});
  Frame();
  ASSERT_EQ(Hits(a).size(), 1u);
  ENG_gf_GameTime -= 0.5f;
  Step();
  EXPECT_EQ(Hits(a).size(), 1u);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOHURT_C_LastHitTime), ENG_gf_GameTime);
}

// Standard messages: 110 and 2/206 switch on, 111 and 2/207 off, track 2
// following. Custom: 110 and 111 do nothing, the selectors match id and
// type, and a matched selector ends the reading for the frame.
TEST_F(HurtZone, StandardAndCustomSwitchMessages) {
  LoadZone();
  EXPECT_EQ(Track(0), Function(kListen));
  EXPECT_EQ(Track(2), nullptr);
  struct Step_ {
    i32 id, type, on;
  } steps[] = {{110, 0, 1}, {111, 0, 0}, {2, 206, 1}, {2, 205, 1}, {2, 207, 0}, {2, 206, 1}};
  for (const Step_& s : steps) {
    Send(zone_, s.id, s.type);
    Step();
    EXPECT_EQ(Int(IOHURT_C_IsOn), s.on) << s.id << "/" << s.type;
    EXPECT_EQ(Track(2), s.on ? Function(kHurt) : nullptr);
  }

  LoadZone({{"mi_CustomMessages", {1}}, {"mi_OnSelector", {U((300 << 16) | 50)}}, {"mi_OffSelector", {51}}});
  Send(zone_, 110, 0);
  Step();
  EXPECT_EQ(Int(IOHURT_C_IsOn), 0);
  Send(zone_, 50, 0);  // the type must be 300
  Step();
  EXPECT_EQ(Int(IOHURT_C_IsOn), 0);
  Send(zone_, 50, 300);
  Step();
  EXPECT_EQ(Int(IOHURT_C_IsOn), 1);
  Send(zone_, 111, 0);
  Step();
  EXPECT_EQ(Int(IOHURT_C_IsOn), 1);
  // Off (any type) then on in one frame: the newest, on, is read first and
  // ends the reading; the off waits for the next frame.
  Send(zone_, 51, 9);
  Send(zone_, 50, 300);
  Step();
  EXPECT_EQ(Int(IOHURT_C_IsOn), 1);
  Step();
  EXPECT_EQ(Int(IOHURT_C_IsOn), 0);
  EXPECT_EQ(Track(2), nullptr);
}

// The save message stores 16 (on) or 0 under the owner key; the start
// reads bit 0x10 back and starts hurting; with no key nothing is stored
// and nothing is reported at set-up.
TEST_F(HurtZone, TheStateIsKeptUnderTheOwnerKey) {
  LoadZone({{"mk_owner", {U(kOwner)}}});
  // The key check and the missing recorder bit.
  EXPECT_EQ(calls_.Named("AIC_ReportError IO_HurtZone_fn_Init").size(), 2u);
  EXPECT_EQ(Saved(), -1);
  Send(zone_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 0);
  SwitchOn();
  Send(zone_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 16);
  // A new load of the zone, switched off in its data, starts on.
  LoadZone({{"mk_owner", {U(kOwner)}}});
  EXPECT_EQ(Int(IOHURT_C_IsOn), 1);
  EXPECT_EQ(Track(2), Function(kHurt));
  {
    MOD_ProcFrame frame(zone_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
    AI_EvalFunc_FACTSetInteger_C(0x2F);
  }
  LoadZone({{"mk_owner", {U(kOwner)}}, {"mi_IsOn", {1}}});
  EXPECT_EQ(Int(IOHURT_C_IsOn), 0);

  AI_FactoryReset(1);
  calls_.Clear();
  LoadZone({{"mi_IsOn", {1}}});
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  Send(zone_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), -1);
}

}  // namespace

}  // namespace io_hurt_zone_test
