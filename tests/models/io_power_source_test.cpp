// The power source inside the runtime, through its own link rows: drawing
// from it, the set-up by kind with the effect copies of a single pick-up, the
// glow, the restore and the saved taken state, the pick-up message, the
// 2.5 s fade-out with its one-shot steps, the clean-up two seconds later,
// removal, the relayed switch messages, and the hovering and pulsing.
#include <cmath>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "base/clock/engine_clock.h"
#include "emitter_objects.h"
#include "engine/obj/obj.h"
#include "io_world.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/io_power_source/io_power_source.h"

extern const MOD_tdst_LinkTable MOD_gst_PowerSourceLinkTable;

namespace io_power_source_test {

namespace {

using iotest::F;
using iotest::U;
using iotest::W;
using V = MATH_tdst_Vector;

constexpr i32 kOwner = 0xE77;
constexpr V kAt{4.0f, -2.0f, 3.0f};
constexpr float kStart = 10.0f, kDt = 0.05f;
constexpr u32 kInitialTracks[5] = {IOPOWER_C_InitKey, IOPOWER_C_SetupKey, 0, IOPOWER_C_RestoreKey, 0};

u32 Colour(u32 green, u32 alpha) { return 176u | green << 8 | 146u << 16 | alpha << 24; }

class PowerSource : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    MDF_InitTypes();
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    for (u32 k : IOPOWER_C_EffectTemplates) extraFiles_.push_back({k, {0, 0, 0, 0}});
    savedTime_ = ENG_gf_GameTime;
    savedDt_ = ENG_gf_FrameTime;
    ENG_gf_GameTime = kStart;
    ENG_gf_FrameTime = kDt;
  }
  void TearDown() override {
    // The world closes while it is still the current one: the sources'
    // removal reflexes destroy their effect copies, which leave the current
    // world's tables as they go.
    CloseWorld();
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = savedDt_;
    for (OBJ_tdst_GameObject* t : emitterTemplates_) LOA_DeleteAddress(t);
    IoWorld::TearDown();
    emitters_.Clear();
  }

  // The source at kAt, with the model's own rows; Init, Setup and Restore
  // run once on the first step (the glow of kind 2 too), `track2` and
  // `track4` stay for later steps.
  void LoadSource(std::map<std::string, std::vector<u32>> initial, i32 hubEnabled = 1, u32 track2 = 0,
                  u32 track4 = 0) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    initial.try_emplace("mf_PulseTime", std::vector<u32>{F(0.5f)});
    initial.try_emplace("mf_HoverDivisor", std::vector<u32>{F(2.0f)});
    std::vector<modtest::Row> rows;
    const MOD_tdst_LinkTable& table = MOD_gst_PowerSourceLinkTable;
    for (i32 i = 0; i < table.i_NbRows; ++i) rows.push_back({table.pst_Rows[i].ul_Key, table.pst_Rows[i].pfn_Native});
    u32 tracks[5] = {kInitialTracks[0], kInitialTracks[1], track2, kInitialTracks[3], track4};
    LoadIo(IOPOWER_gst_Model, initial, rows, tracks, hubEnabled);
    source_ = hero_;
    Unmark(source_);
    AI_EvalFunc_OBJSetPosition_C(source_, &kAt);
    MakeTemplates();
  }
  // Runs the first step, then leaves only the tracks that keep running.
  void Start() {
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);
    Instance()->apst_Tracks[3] = static_cast<AI_tdst_Function*>(nullptr);
  }
  // The templates under their keys: the glow object with its type-23
  // modifier (data id -3) lit, three effect emitters switched off (the
  // first with a sound-volume modifier) and the particle emitter.
  void MakeTemplates() {
    OBJ_tdst_GameObject* glow = Object(nullptr);
    glow->ul_StatusFlags &= ~modtest::kActiveInWorld;
    MDF_tdst_Modifier* m = MDF_CreateModifier(glow, MDF_C_Type_Overlay, nullptr);
    auto* d = static_cast<MDF_tdst_Overlay*>(m->p_Data.get());
    d->ul_DataId = static_cast<u32>(IOPOWER_C_GlowModifier);
    for (float& p : d->af_Param) p = 7.0f;
    d->aul_Colour[0] = d->aul_Colour[1] = d->aul_Colour[2] = 0x55555555u;
    glow->pst_Behaviour->pst_Modifiers = m;
    templates_[0] = glow;
    for (i32 i = 1; i < 5; ++i) {
      OBJ_tdst_GameObject* e = emitters_.Make(8);
      GRO_ObjectGetParticleGenerator(e)->ul_Flags = 0x40000u | 0x40u;
      templates_[i] = e;
      emitterTemplates_.push_back(e);
    }
    OBJ_EnsureBehaviourParts(templates_[1]);
    templates_[1]->pst_Behaviour->pst_Modifiers = MDF_CreateModifier(templates_[1], MDF_C_Type_SoundVolume, nullptr);
    for (i32 i = 0; i < 5; ++i) LOA_AddAddress(BIG_KeyToPos(IOPOWER_C_EffectTemplates[i]), templates_[i]);
  }

  void At(float seconds) {
    ENG_gf_GameTime = kStart + seconds;
    Step();
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  float Float(u32 at) { return MOD_GetFloat(Buf(), at); }
  OBJ_tdst_GameObject* Slot(i32 i) { return MOD_Object(MOD_GetObjectWord(Buf(), IOPOWER_C_EffectSlots[i])); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  AI_tdst_Function* Fn(u32 key) { return Function(key); }
  MDF_tdst_Overlay* Glow() {
    MDF_tdst_Modifier* m = Slot(0) ? Slot(0)->pst_Behaviour->pst_Modifiers.get() : nullptr;
    return m ? static_cast<MDF_tdst_Overlay*>(m->p_Data.get()) : nullptr;
  }
  GRO_tdst_ParticleGenerator* Gen(i32 slot) { return GRO_ObjectGetParticleGenerator(Slot(slot)); }
  bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }
  bool Registered() {
    for (const auto& [word, type] : Registry())
      if (word == plat::PtrToWord(source_) && type == IOPOWER_C_HubType) return true;
    return false;
  }
  // The factory integer under the owner key, -1 without a record, -2 with a
  // record that holds no integer.
  i32 Saved() {
    MOD_ProcFrame frame(source_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner))) return -1;
    return AI_EvalFunc_FACTHas_C(0x20) ? AI_EvalFunc_FACTGetInteger_C() : -2;
  }
  void Store(i32 value) {
    MOD_ProcFrame frame(source_);
    AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(value);
  }
  void Take(float at) {
    ENG_gf_GameTime = kStart + at;
    Send(source_, 2, 215);
    Step();
  }

  float savedTime_ = 0.0f, savedDt_ = 0.0f;
  OBJ_tdst_GameObject* source_ = nullptr;
  OBJ_tdst_GameObject* templates_[5] = {};
  EmitterObjects emitters_;
  std::vector<OBJ_tdst_GameObject*> emitterTemplates_;
};

// ---------------------------------------------------------------------------
// The hero's procedures

// What is left is taken, never more; an endless source gives -1 once and is
// then empty; the queries read the variables, the kind as a float.
TEST_F(PowerSource, DrawingTakesAtMostWhatIsLeft) {
  LoadSource({{"mi_Kind", {5}}, {"mi_Claimed", {1}}});
  struct Case {
    float amount, wanted, taken, left;
  } cases[] = {{20.0f, 30.0f, 20.0f, 0.0f}, {0.0f, 30.0f, 0.0f, 0.0f},    {50.0f, 30.0f, 30.0f, 20.0f},
               {30.0f, 30.0f, 30.0f, 0.0f}, {1.0f, 0.5f, 0.5f, 0.5f}, {-1.0f, 30.0f, -1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    MOD_SetFloat(Buf(), IOPOWER_C_Amount, c.amount);
    float taken = 99.0f, left = 99.0f;
    IO_PowerSource_Draw(source_, &taken, c.wanted);
    IO_PowerSource_GetAmount(source_, &left);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(left, c.left);
  }
  float taken = 99.0f;
  IO_PowerSource_Draw(source_, &taken, 30.0f);
  EXPECT_EQ(taken, 0.0f);  // the endless source is empty now
  float kind = 0.0f;
  i32 claimed = 0;
  IO_PowerSource_GetKind(source_, &kind);
  IO_PowerSource_IsClaimed(source_, &claimed);
  EXPECT_EQ(kind, 5.0f);
  EXPECT_EQ(claimed, 1);
}

// ---------------------------------------------------------------------------
// Set-up

// Kinds other than 2 set their amount (kind 0 reports twice and holds 50,
// an unknown kind keeps its own), set type flag 0x4000 and stop track 2;
// none of them makes effects.
TEST_F(PowerSource, SetUpByKind) {
  struct Case {
    i32 kind;
    float amount;
    i32 cleared, reports;
  } cases[] = {{0, 50.0f, 7, 2}, {1, -1.0f, 7, 0}, {3, 1.0f, 0, 0}, {9, 4.0f, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    calls_.Clear();
    LoadSource({{"mi_Kind", {U(c.kind)}}, {"mf_Amount", {F(4.0f)}}, {"mi_ClearedAtSetup", {7}}}, 1,
               IOPOWER_C_HoverKey);
    Start();
    EXPECT_EQ(Float(IOPOWER_C_Amount), c.amount);
    EXPECT_EQ(Int(IOPOWER_C_ClearedAtSetup), c.cleared);
    EXPECT_EQ(calls_.Named("AIC_ReportError IO_PowerSource_fn_Setup").size(), static_cast<size_t>(c.reports));
    EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(source_, 0x4000), 0u);
    EXPECT_EQ(Track(2), nullptr);
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Slot(i), nullptr);
    EXPECT_EQ(Float(IOPOWER_C_PulseScaleA), 0.8f);
    EXPECT_EQ(Float(IOPOWER_C_PulseScaleB), 1.2f);
    EXPECT_EQ(Float(IOPOWER_C_PulsePhase), 1.0f);
    const V base = [&] {
      V b;
      MOD_GetVector(Buf(), IOPOWER_C_BasePosition, &b);
      return b;
    }();
    EXPECT_EQ(base.x, kAt.x);
    EXPECT_EQ(base.z, kAt.z);
  }
}


// On kinds other than 2 the glow shows texture layers 0-3 of material 0 in
// turn, one every 0.5 s.
TEST_F(PowerSource, OtherKindsCycleTheirLayers) {
  LoadSource({{"mi_Kind", {1}}, {"mi_LayerIndex", {2}}, {"mf_GlowTime", {F(kStart)}}}, 1, 0, IOPOWER_C_GlowKey);
  Start();
  struct Case {
    float at;
    i32 layer;
  } cases[] = {{0.45f, 2}, {0.5f, 3}, {0.9f, 3}, {1.0f, 0}, {1.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    At(c.at);
    EXPECT_EQ(Int(IOPOWER_C_LayerIndex), c.layer);
  }
  EXPECT_EQ(Float(IOPOWER_C_GlowTime), kStart + 1.5f);
}

// A single pick-up duplicates the five templates at its base into the
// slots, each with a graphic object of its own: the glow's modifier starts
// dark, the three effects and the particle object are switched on, the
// particle object is linked to itself just below the base. It holds one
// unit and its glow fades in on track 2.
TEST_F(PowerSource, KindTwoSetsUpItsEffects) {
  LoadSource({{"mi_Kind", {2}}, {"mi_ClearedAtSetup", {7}}});
  Start();
  for (i32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(Slot(i), nullptr);
    EXPECT_NE(Slot(i), templates_[i]);
    EXPECT_NE(Slot(i)->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated, 0u);
    V at;
    AI_EvalFunc_OBJGetPosition_C(Slot(i), &at);
    EXPECT_EQ(at.x, kAt.x);
    EXPECT_EQ(at.y, kAt.y);
    EXPECT_EQ(at.z, kAt.z);
    if (i > 0) EXPECT_NE(Gen(i), GRO_ObjectGetParticleGenerator(templates_[i]));
  }
  ASSERT_NE(Glow(), nullptr);
  EXPECT_EQ(Glow()->af_Param[10], 1.0f);
  for (i32 p : {0, 3, 4}) EXPECT_EQ(Glow()->af_Param[p], 0.0f) << p;
  EXPECT_EQ(Glow()->af_Param[1], 7.0f);  // not the set-up's
  for (i32 i = 1; i <= 3; ++i) EXPECT_EQ(Gen(i)->ul_Flags & (0x40000u | 0x40u), 0x40u) << i;
  EXPECT_EQ(Gen(4)->ul_Flags & (0x40000u | 0x40u), 0x40000u);
  EXPECT_EQ(Gen(4)->aul_Setting[0], plat::PtrToWord(Slot(4)));
  EXPECT_EQ(Gen(4)->af_Param[23], kAt.z - 0.16f);
  // The templates keep their own.
  EXPECT_EQ(GRO_ObjectGetParticleGenerator(templates_[1])->ul_Flags, 0x40000u | 0x40u);
  EXPECT_EQ(Float(IOPOWER_C_Amount), 1.0f);
  EXPECT_EQ(Int(IOPOWER_C_ClearedAtSetup), 0);
  EXPECT_EQ(Float(IOPOWER_C_GlowTime), kStart);
  EXPECT_EQ(Track(2), Fn(IOPOWER_C_GlowKey));
  EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(source_, 0x4000), 0u);
}

// The glow of a single pick-up grows over 3 s from the set-up, then its
// track stops.
TEST_F(PowerSource, KindTwoGlowFadesInOverThreeSeconds) {
  LoadSource({{"mi_Kind", {2}}});
  Start();
  struct Case {
    float at, d;
  } cases[] = {{0.0f, 0.0f}, {0.75f, 0.25f}, {1.5f, 0.5f}, {2.25f, 0.75f}, {3.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    if (c.at > 0.0f) At(c.at);
    EXPECT_FLOAT_EQ(Glow()->af_Param[0], 5.232796f * c.d);
    EXPECT_FLOAT_EQ(Glow()->af_Param[3], 0.2f * c.d);
    EXPECT_FLOAT_EQ(Glow()->af_Param[4], 0.1f * c.d);
    EXPECT_EQ(Glow()->aul_Colour[0], Colour(168, static_cast<u32>(128.0f * c.d)));
    EXPECT_EQ(Glow()->aul_Colour[2], Colour(169, static_cast<u32>(100.0f * c.d)));
    EXPECT_EQ(Track(2), c.d < 1.0f ? Fn(IOPOWER_C_GlowKey) : nullptr);
  }
  Glow()->af_Param[0] = 0.0f;
  At(3.5f);
  EXPECT_EQ(Glow()->af_Param[0], 0.0f);
}

// ---------------------------------------------------------------------------
// Restore and saved state




// ---------------------------------------------------------------------------
// The pick-up




// ---------------------------------------------------------------------------
// The end



// Messages 2/206 and 2/207 go on to the relay as they are; other types do
// not, nor anything without a relay.
TEST_F(PowerSource, SwitchMessagesGoToTheRelay) {
  LoadSource({{"mi_Kind", {1}}});
  OBJ_tdst_GameObject* relay = Thing();
  MOD_SetObjectWord(Buf(), IOPOWER_C_Relay, plat::PtrToWord(relay));
  Start();
  for (i32 type : {206, 208, 207}) {
    Send(source_, 2, type);
    Step();
  }
  const std::vector<AI_tdst_Message> got = Box(relay);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].i_Id, 2);
  EXPECT_EQ(got[0].i_Type, 206);
  EXPECT_EQ(got[1].i_Type, 207);
  EXPECT_EQ(got[0].pst_Sender.get(), source_);

  MOD_SetObjectWord(Buf(), IOPOWER_C_Relay, 0);
  Send(source_, 2, 206);
  Step();
  EXPECT_TRUE(Box(relay).empty());
}

// ---------------------------------------------------------------------------
// Hovering


}  // namespace

}  // namespace io_power_source_test
