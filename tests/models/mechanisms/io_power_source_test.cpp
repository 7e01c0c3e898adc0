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
#include "models/level/emitter_objects.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/mechanisms/io_power_source/io_power_source.h"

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
    // The effect copies are made in the current world and, as in the game,
    // that world is the container: destroying a copy then takes it out of
    // every table of the world, the AI pass's too.
    savedContainer_ = WOR_gpst_ContainerWorld;
    WOR_gpst_ContainerWorld = World();
  }
  void TearDown() override {
    WOR_gpst_ContainerWorld = savedContainer_;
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
  // first with two sound-volume modifiers) and the particle emitter.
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
    MDF_tdst_Modifier* sound = MDF_CreateModifier(templates_[1], MDF_C_Type_SoundVolume, nullptr);
    sound->pst_Next = MDF_CreateModifier(templates_[1], MDF_C_Type_SoundVolume, nullptr);
    templates_[1]->pst_Behaviour->pst_Modifiers = sound;
    for (i32 i = 0; i < 5; ++i) LOA_AddAddress(BIG_KeyToPos(IOPOWER_C_EffectTemplates[i]), templates_[i]);
  }

  WOR_tdst_World* savedContainer_ = nullptr;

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
    // The owner-key check of the initialisation: no key set.
    EXPECT_EQ(calls_.Named("AIC_ReportError IO_PowerSource_fn_Init").size(), 1u);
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

// The restore loads the taken state: an untaken source is shown and joins
// the hub (when the level runs it), a single pick-up stored as taken comes
// back hidden, out of the hub, its track 2 stopped. Only kind 2 keeps the
// taken state. Track 0 listens in every case.
TEST_F(PowerSource, RestoreShowsOrHidesByTheStoredState) {
  struct Case {
    i32 kind, stored, hub;
    bool taken;
  } cases[] = {{2, -1, 1, false}, {2, 0, 1, false}, {2, 1, 1, true},
               {2, 1, 0, true},   {2, 0, 0, false}, {1, 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.stored << " " << c.hub);
    AI_FactoryReset(1);
    LoadSource({{"mi_Kind", {U(c.kind)}}, {"mk_owner", {U(kOwner)}}}, c.hub);
    if (c.stored >= 0) Store(c.stored);
    AI_EvalFunc_OBJHide_C(source_, c.taken ? 0 : 1);
    Start();
    EXPECT_EQ(Float(IOPOWER_C_TakenTime), c.taken ? kStart : 0.0f);
    EXPECT_EQ(Hidden(source_), c.taken);
    EXPECT_EQ(Registered(), !c.taken && c.hub != 0);
    EXPECT_EQ(Track(0), Fn(IOPOWER_C_ListenKey));
    if (c.kind == 2) EXPECT_EQ(Track(2), c.taken ? nullptr : Fn(IOPOWER_C_GlowKey));
  }
}

// Saving (message 7/1) stores under the owner key whether a single pick-up
// was taken; other kinds attach the record and store nothing; an object
// made at run time or a source without an owner key stores nothing.
TEST_F(PowerSource, SavingStoresWhetherASinglePickUpWasTaken) {
  struct Case {
    i32 kind, owner;
    float takenTime;
    bool generated;
    i32 saved;
  } cases[] = {{2, kOwner, 5.0f, false, 1},  {2, kOwner, 0.0f, false, 0}, {1, kOwner, 5.0f, false, -2},
               {2, kOwner, 5.0f, true, -1}, {2, -1, 5.0f, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.owner << " " << c.takenTime << " " << c.generated);
    AI_FactoryReset(1);
    LoadSource({{"mi_Kind", {U(c.kind)}}, {"mk_owner", {U(c.owner)}}});
    Start();
    MOD_SetFloat(Buf(), IOPOWER_C_TakenTime, c.takenTime);
    if (c.generated) source_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
    Send(source_, 7, 1);
    Step();
    source_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
    EXPECT_EQ(Saved(), c.saved);
  }
  // The save row (here on track 4) does the same.
  AI_FactoryReset(1);
  LoadSource({{"mi_Kind", {2}}, {"mk_owner", {U(kOwner)}}, {"mf_TakenTime", {F(3.0f)}}}, 1, 0, IOPOWER_C_SaveKey);
  Start();
  EXPECT_EQ(Saved(), 0);  // the initialisation cleared the taken time
  MOD_SetFloat(Buf(), IOPOWER_C_TakenTime, 3.0f);
  Step();
  EXPECT_EQ(Saved(), 1);
}

// ---------------------------------------------------------------------------
// The pick-up

// Message 2/215 takes a single pick-up once: it leaves the hub, the sound
// of its effects stops, the taken time is stamped and the fade-out runs.
// A second one, or one sent to another kind, does nothing.
TEST_F(PowerSource, ASinglePickUpIsTakenOnce) {
  LoadSource({{"mi_Kind", {2}}});
  Start();
  ASSERT_TRUE(Registered());
  MDF_tdst_Modifier* sound[2] = {Slot(1)->pst_Behaviour->pst_Modifiers.get(), nullptr};
  ASSERT_NE(sound[0], nullptr);
  sound[1] = sound[0]->pst_Next.get();
  ASSERT_NE(sound[1], nullptr);
  for (MDF_tdst_Modifier* m : sound) EXPECT_EQ(m->ul_Flags & 0x2000000u, 0u);
  Take(1.0f);
  EXPECT_FALSE(Registered());
  for (MDF_tdst_Modifier* m : sound) EXPECT_NE(m->ul_Flags & 0x2000000u, 0u);  // every one of them
  EXPECT_EQ(Float(IOPOWER_C_TakenTime), kStart + 1.0f);
  EXPECT_EQ(Track(2), Fn(IOPOWER_C_FadeOutKey));
  Take(1.2f);
  EXPECT_EQ(Float(IOPOWER_C_TakenTime), kStart + 1.0f);

  for (i32 kind : {0, 1, 3}) {
    SCOPED_TRACE(kind);
    LoadSource({{"mi_Kind", {U(kind)}}});
    Start();
    Take(1.0f);
    EXPECT_TRUE(Registered());
    EXPECT_EQ(Float(IOPOWER_C_TakenTime), 0.0f);
    EXPECT_EQ(Track(2), nullptr);
  }
}

// Message 111 takes the source out of the hub and destroys it; what its box
// still holds is not read.
TEST_F(PowerSource, MessageOneHundredElevenRemovesTheSource) {
  LoadSource({{"mi_Kind", {1}}, {"mk_owner", {U(kOwner)}}});
  Start();
  ASSERT_TRUE(Registered());
  Send(source_, 7, 1);
  Send(source_, 111, 0);
  Step();
  EXPECT_EQ(Int(IOPOWER_C_Removed), 1);
  EXPECT_FALSE(Registered());
  EXPECT_TRUE(Hidden(source_));
  EXPECT_NE(source_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
  EXPECT_EQ(Saved(), -1);
}

// ---------------------------------------------------------------------------
// The end

// The fade-out runs 2.5 s from the pick-up: at once the three effects and
// the particle object switch off (once); from 0.75 s parameters 2 and 1 of
// the glow are 20 and 12; from 1.5 s the glow's colours and parameters 0
// and 1 fall with k to 0 at 2.0 s, the particle burst starts once and its
// motion follows the time; from 2.0 s the colours are 0; at 2.5 s the
// source is hidden, leaves the hub, tells its listener and the expiry
// follows.
TEST_F(PowerSource, TheFadeOutLastsTwoAndAHalfSeconds) {
  LoadSource({{"mi_Kind", {2}}});
  OBJ_tdst_GameObject* listener = Thing();
  MOD_SetObjectWord(Buf(), IOPOWER_C_EmptyListener, plat::PtrToWord(listener));
  Start();
  Take(0.0f);
  for (i32 i = 1; i <= 3; ++i) EXPECT_NE(Gen(i)->ul_Flags & 0x40000u, 0u) << i;
  EXPECT_NE(Gen(4)->ul_Flags & 0x40u, 0u);
  EXPECT_EQ(Int(IOPOWER_C_FadePhase), 1);
  // Once: an effect switched on again stays on. The particle object's
  // 0x40000 is the burst's: cleared here, it stays clear until the burst.
  Gen(1)->ul_Flags &= ~0x40000u;
  Gen(4)->ul_Flags &= ~0x40000u;
  At(0.5f);
  EXPECT_EQ(Gen(1)->ul_Flags & 0x40000u, 0u);
  At(0.7f);
  EXPECT_EQ(Glow()->af_Param[2], 7.0f);
  for (float at : {0.8f, 1.45f}) {
    Glow()->af_Param[2] = Glow()->af_Param[1] = 0.0f;
    At(at);
    EXPECT_EQ(Glow()->af_Param[2], 20.0f) << at;
    EXPECT_EQ(Glow()->af_Param[1], 12.0f) << at;
  }
  EXPECT_EQ(Gen(4)->ul_Flags & 0x40000u, 0u);  // no burst yet

  auto alpha = [](u32 colour) { return static_cast<i32>(colour >> 24); };
  struct Case {
    float at, k;
  } cases[] = {{1.55f, 0.9f}, {1.75f, 0.5f}, {1.95f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    At(c.at);
    EXPECT_EQ(Glow()->aul_Colour[0] & 0xFFFFFFu, Colour(168, 0));
    EXPECT_EQ(Glow()->aul_Colour[2] & 0xFFFFFFu, Colour(168, 0));
    EXPECT_NEAR(alpha(Glow()->aul_Colour[0]), 128.0f * c.k, 1.0f);
    EXPECT_NEAR(alpha(Glow()->aul_Colour[2]), 200.0f * c.k, 1.0f);
    EXPECT_NEAR(Glow()->af_Param[0], 5.232796f * c.k, 1e-4f);
    EXPECT_NEAR(Glow()->af_Param[1], 12.0f * c.k, 1e-4f);
    EXPECT_NEAR(Gen(4)->af_Motion[0], (c.at * 0.4f - 0.6f) * 3.0f, 1e-4f);
    if (c.at == 1.55f) {
      // The burst starts at the source, motion mode 1, second motion 0.2.
      EXPECT_NE(Gen(4)->ul_Flags & 0x40000u, 0u);
      EXPECT_NE(Gen(4)->ul_Flags & 0x2000000u, 0u);
      EXPECT_EQ(Gen(4)->st_Matrix.T.x, kAt.x);
      EXPECT_EQ(Gen(4)->st_Matrix.T.y, kAt.y);
      EXPECT_EQ(Gen(4)->st_Matrix.T.z, kAt.z);
      EXPECT_EQ(Gen(4)->st_Matrix.I.x, 1.0f);
      EXPECT_EQ(Gen(4)->st_Matrix.K.z, 1.0f);
      EXPECT_EQ(Gen(4)->uc_Motion, 1);
      EXPECT_EQ(Gen(4)->af_Motion[1], 0.2f);
      EXPECT_EQ(Int(IOPOWER_C_FadePhase), 3);
      Gen(4)->ul_Flags &= ~0x40000u;  // once: stays off
    } else {
      EXPECT_EQ(Gen(4)->ul_Flags & 0x40000u, 0u);
    }
  }
  for (float at : {2.05f, 2.45f}) {
    SCOPED_TRACE(at);
    Glow()->aul_Colour[0] = Glow()->aul_Colour[2] = 1u;
    At(at);
    EXPECT_EQ(Glow()->aul_Colour[0], 0u);
    EXPECT_EQ(Glow()->aul_Colour[2], 0u);
    EXPECT_FALSE(Hidden(source_));
    EXPECT_EQ(Track(2), Fn(IOPOWER_C_FadeOutKey));
  }
  EXPECT_TRUE(Box(listener).empty());
  At(2.55f);
  EXPECT_TRUE(Hidden(source_));
  EXPECT_EQ(Float(IOPOWER_C_TakenTime), kStart + 2.55f);
  EXPECT_EQ(Track(2), Fn(IOPOWER_C_ExpireKey));
  const std::vector<AI_tdst_Message> got = Box(listener);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].i_Id, 2);
  EXPECT_EQ(got[0].i_Type, 223);
  EXPECT_EQ(got[0].pst_Sender.get(), source_);
}

// The end of the fade-out leaves the hub even when the pick-up did not
// (the hub was off then).
TEST_F(PowerSource, TheEndOfTheFadeOutLeavesTheHub) {
  LoadSource({{"mi_Kind", {2}}}, 0);
  Start();
  Take(0.0f);
  IO_ListenerHub_RegisterObject(hub_, IOPOWER_C_HubType, source_);
  ASSERT_TRUE(Registered());
  At(2.45f);
  EXPECT_TRUE(Registered());
  At(2.55f);
  EXPECT_FALSE(Registered());
}

// Two seconds after the fade-out the clean-up saves the taken state and
// destroys the five effects; the track ends. The clean-up is also the
// source's removal reflex.
TEST_F(PowerSource, TheEffectsGoTwoSecondsAfterTheFadeOut) {
  LoadSource({{"mi_Kind", {2}}, {"mk_owner", {U(kOwner)}}});
  Start();
  Take(0.0f);
  At(2.55f);
  ASSERT_EQ(Track(2), Fn(IOPOWER_C_ExpireKey));
  calls_.Clear();
  At(4.5f);
  for (i32 i = 0; i < 5; ++i) EXPECT_NE(Slot(i), nullptr) << i;
  EXPECT_EQ(Saved(), -1);
  At(4.6f);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Slot(i), nullptr) << i;
  EXPECT_EQ(Saved(), 1);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(calls_.Named("IO_PowerSource_SaveState").size(), 1u);

  // The removal reflex of an untaken source.
  AI_FactoryReset(1);
  LoadSource({{"mi_Kind", {2}}, {"mk_owner", {U(kOwner)}}});
  Start();
  ASSERT_NE(Slot(0), nullptr);
  OBJ_RunRemovalReflex(source_);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Slot(i), nullptr) << i;
  EXPECT_EQ(Saved(), 0);
  EXPECT_FALSE(Registered());
}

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

// The source and its effects hover around the base, the offsets divided by
// the divisor, and pulse between 0.8 and 1.2: every pulse lasts
// mf_PulseTime, then its two ends swap.
TEST_F(PowerSource, HoveringAndPulsing) {
  LoadSource({{"mi_Kind", {2}}, {"mf_PulseTime", {F(0.5f)}}, {"mf_HoverDivisor", {F(2.0f)}}}, 1, 0,
             IOPOWER_C_HoverKey);
  ENG_gf_FrameTime = 0.0625f;  // 8 frames a pulse
  auto scaleOf = [](OBJ_tdst_GameObject* o) {
    V v;
    MATH_GetScale(&v, OBJ_pst_GetAbsoluteMatrix(o));
    return v;
  };
  for (i32 n = 1; n <= 17; ++n) {
    SCOPED_TRACE(n);
    if (n == 1)
      Start();  // the set-up leaves the phase at its end: the first frame swaps
    else
      At(static_cast<float>(n) * 0.0625f);
    const float want = n <= 9 ? 1.2f - 0.05f * static_cast<float>(n - 1) : 0.8f + 0.05f * static_cast<float>(n - 9);
    const float c = static_cast<float>(n) * 0.0625f;
    const V at{kAt.x + std::sin(0.3f * c) / 2.0f, kAt.y + std::cos(0.3f * c) / 2.0f, kAt.z + std::sin(0.5f * c) / 2.0f};
    for (OBJ_tdst_GameObject* o : {source_, Slot(0), Slot(2), Slot(4)}) {
      const V scale = scaleOf(o);
      EXPECT_NEAR(scale.x, want, 1e-5f);
      EXPECT_NEAR(scale.z, want, 1e-5f);
      V p;
      AI_EvalFunc_OBJGetPosition_C(o, &p);
      EXPECT_NEAR(p.x, at.x, 1e-5f);
      EXPECT_NEAR(p.y, at.y, 1e-5f);
      EXPECT_NEAR(p.z, at.z, 1e-5f);
    }
  }
  EXPECT_EQ(Float(IOPOWER_C_PulseScaleA), 1.2f);
  EXPECT_EQ(Float(IOPOWER_C_PulseScaleB), 0.8f);
}

// A divisor of 0 keeps the source at its base; a pulse time of 0 ends every
// pulse at once.
TEST_F(PowerSource, HoveringWithZeroSettingsStaysFinite) {
  LoadSource({{"mi_Kind", {1}}, {"mf_PulseTime", {F(0.0f)}}, {"mf_HoverDivisor", {F(0.0f)}}}, 1, 0,
             IOPOWER_C_HoverKey);
  Start();
  for (float want : {0.8f, 1.2f, 0.8f}) {
    At(Float(IOPOWER_C_HoverClock) + 0.05f);
    V p, scale;
    AI_EvalFunc_OBJGetPosition_C(source_, &p);
    MATH_GetScale(&scale, OBJ_pst_GetAbsoluteMatrix(source_));
    EXPECT_EQ(p.x, kAt.x);
    EXPECT_EQ(p.y, kAt.y);
    EXPECT_EQ(p.z, kAt.z);
    EXPECT_EQ(scale.x, want);
  }
}

}  // namespace

}  // namespace io_power_source_test
