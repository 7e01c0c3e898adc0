// Dialogue sequencer 25: the 64-bit sets (channels 32-44 in the high words),
// the two-half state with the state holder, the resume of one-shot 19 after
// a restore, channel 20's hero-state watch, one-shot 20, the gate of
// sequencer 24 that channel 1 closes, and the scene's channels, one-shots and
// phases by script.
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_25/dialogue_sequencer_25.h"
#include "models/level/dialogue_sequencer_25/state_holder.h"
#include "models/companion/selun/selun.h"

namespace dialogue_sequencer_25_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k25 = {0x64000748u,
                               0x64000749u,
                               0x6400074Bu,
                               0x6400074Au,
                               0x64008E72u,
                               {{0x64000748u, MOD_Native<DialogueSequencer_25_HandleMessages>},
                                {0x64000749u, MOD_Native<DialogueSequencer_25_RunPhases>},
                                {0x6400074Au, MOD_Native<DialogueSequencer_25_Shutdown>},
                                {0x6400074Bu, MOD_Native<DialogueSequencer_25_StartUp>},
                                {0x64008E72u, MOD_Native<DialogueSequencer_25_Store>}}};

// The state holder and a companion of her own model, loaded beside the world.
constexpr u32 kHolderVars = 0x6E0005D0u, kHolderModel = 0x6E0005D1u, kHolderInstance = 0x6E0005D2u;
constexpr u32 kSelunVars = 0x6E0005D3u, kSelunModel = 0x6E0005D4u, kSelunInstance = 0x6E0005D5u;
constexpr i32 kHolderOwner = 0x5EC6;

class Sequencer25 : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraWriter_ = [base = extraWriter_](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      auto add = [&](const MOD_tdst_Model& layout, const std::map<std::string, std::vector<u32>>& initial, u32 vars,
                     u32 model, u32 instance) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout, initial), &v, &error)) << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(instance, aitool::InstanceFile(model, 0));
      };
      add(STATEHOLDER_gst_Model, {{"ul_OwnerKey", {static_cast<u32>(kHolderOwner)}}}, kHolderVars, kHolderModel,
          kHolderInstance);
      add(SELUN_gst_Model, {}, kSelunVars, kSelunModel, kSelunInstance);
    };
  }

 public:
  using dlgtest::SequencerWorld::C;
  using dlgtest::SequencerWorld::H;
  using dlgtest::SequencerWorld::Order;
  using dlgtest::SequencerWorld::Release;
  using dlgtest::SequencerWorld::S;

  // The world loaded, the holder at o_StateHolder (unless told), the thirty
  // references set, then the start-up; the handler on track 0 and the phase
  // runner on track 1 from then on.
  void Start25(std::map<std::string, std::vector<u32>> initial = {}, bool withHolder = true) {
    LoadSequencer(DLGSEQ25_gst_Model, k25, {k25.startUp, 0, 0, 0, 0}, std::move(initial));
    holder_ = nullptr;
    if (withHolder) {
      holder_ = Object(AI_LoadUniverseInstance(kHolderInstance));
      holder_->ul_StatusFlags &= ~modtest::kActiveInWorld;
      SetRef(DLGSEQ25_C_StateHolder, holder_);
    }
    SetRefs(DLGSEQ25_C_Refs, DLGSEQ25_C_NbRefs);
    Step();
    SetTrack(0, k25.handle);
    SetTrack(1, k25.phases);
    calls_.Clear();
  }
  // The special actor becomes an instance of the companion's model.
  void RealCompanion() {
    companion_ = Object(AI_LoadUniverseInstance(kSelunInstance));
    companion_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    OBJ_gpst_SpecialActor = companion_;
  }
  // An object that takes messages.
  OBJ_tdst_GameObject* Listener() {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    return o;
  }
  // The object the hub holds under every key the scene looks up.
  OBJ_tdst_GameObject* HubThing() {
    OBJ_tdst_GameObject* thing = Loose();
    for (i32 key : {2504, 2506, 2508, 2511, 2512, 2513, 2519}) HubHolds(key, thing);
    return thing;
  }

  // Orders toward the reference at a byte position.
  std::string Walk(u32 at) { return GoTo(static_cast<i32>((at - DLGSEQ25_C_Refs) / 4)); }
  std::string Put(u32 at) { return Place(static_cast<i32>((at - DLGSEQ25_C_Refs) / 4)); }
  std::string Follow() { return Order("FollowHero"); }
  std::string Set120(i32 v) { return Order("SetCombatEnabled", std::to_string(v)); }
  std::string Set1604(i32 v) { return Order("SetLevelFollow", std::to_string(v)); }
  std::string Interact(OBJ_tdst_GameObject* o) { return Order("ProcessInteraction", W(o)); }
  std::string WalkTo(OBJ_tdst_GameObject* o) { return Order("GoToObject", W(o)); }

  u32 Word(u32 at) { return static_cast<u32>(Int(at)); }
  bool Bit(u32 at, i32 n) { return (Word(at) >> n & 1u) != 0; }
  float Float(u32 at) { return MOD_GetFloat(Buf(), at); }
  void HeroState(i32 state) { MOD_SetInt(HeroBuf(), 1204, state); }
  void Put(OBJ_tdst_GameObject* o, float x, float y, float z) {
    const MATH_tdst_Vector p{x, y, z};
    AI_EvalFunc_OBJSetPosition_C(o, &p);
  }
  // The factory slot under the key, read on the object's instance.
  i32 Slot(OBJ_tdst_GameObject* on, i32 key, i32 slot, bool* found = nullptr) {
    MOD_ProcFrame frame(on);
    const bool there = AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) != 0;
    if (found) *found = there;
    return there ? AI_EvalFunc_FACTGetIntAt_C(slot) : 0;
  }
  float FloatSlot(OBJ_tdst_GameObject* on, i32 key, i32 slot) {
    MOD_ProcFrame frame(on);
    return AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) ? AI_EvalFunc_FACTGetFloatAt_C(slot) : -1.0f;
  }

  OBJ_tdst_GameObject* holder_ = nullptr;
};

std::vector<u32> Words(u32 w) { return {w}; }

// ---------------------------------------------------------------------------
// The message gate of sequencer 24

// Entering channel 1 (as the sector manager tells it) clears bit 9 of the
// actor manager's flag word and leaves its other bits; sequencer 25 itself
// has no gate: with every bit clear it still hears its channels.
TEST_F(Sequencer25, ChannelOneClosesTheGateOfSequencer24) {
  Start25();
  for (i32 bit : {7, 8, 9, 18}) Gate(bit, 1);
  SectorSays(2501, 350);
  Step();
  EXPECT_EQ(Calls(), (Strings{H(250102, 0, "0.100000001"), Release(), Walk(88), Set1604(0)}));
  for (const auto& [bit, open] : std::vector<std::pair<i32, i32>>{{7, 1}, {8, 1}, {9, 0}, {18, 1}}) {
    i32 out = -1;
    Actor_Manager_TestFlag(actors_, &out, bit);
    EXPECT_EQ(out != 0, open != 0) << bit;
  }
  EXPECT_TRUE(Bit(DLGSEQ25_C_EnteredLo, 1));
  for (i32 bit : {7, 8, 18}) Gate(bit, 0);
  SectorSays(2502, 350);
  Step();
  EXPECT_EQ(Calls(), Strings{H(250105, 2, "0.100000001")});
}

// ---------------------------------------------------------------------------
// The 64-bit sets

// Channel 44 sets bit 12 of the high words of ul_Inside and ul_Entered and
// does nothing else; its leave clears the inside bit. Channel 33's first
// entry (a high-word channel) runs once. Values outside 2500-2544 and
// one-shots outside 2500-2524 change nothing.
TEST_F(Sequencer25, HighChannelsAndTheRanges) {
  Start25();
  Tell(350, 2544);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError 44"});
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Word(DLGSEQ25_C_InsideHi), 1u << 12);
  EXPECT_EQ(Word(DLGSEQ25_C_EnteredHi), 1u << 12);
  for (u32 at : {DLGSEQ25_C_InsideLo, DLGSEQ25_C_EnteredLo, DLGSEQ25_C_SaidLo, DLGSEQ25_C_SaidHi,
                 DLGSEQ25_C_RunningLo, DLGSEQ25_C_RunningHi, DLGSEQ25_C_OneShotLo, DLGSEQ25_C_OneShotHi})
    EXPECT_EQ(Int(at), 0) << at;
  Play({{-1, 351, 2544, {}}});
  EXPECT_EQ(Word(DLGSEQ25_C_InsideHi), 0u);
  EXPECT_EQ(Word(DLGSEQ25_C_EnteredHi), 1u << 12);

  Play({{-1, 350, 2533, {Release(), Walk(156)}}, {-1, 351, 2533, {}}, {-1, 350, 2533, {}}});
  EXPECT_EQ(Word(DLGSEQ25_C_EnteredHi), (1u << 12) | (1u << 1));
  EXPECT_EQ(Word(DLGSEQ25_C_EnteredLo), 0u);

  const std::pair<i32, i32> dropped[] = {{350, 2545}, {350, 2499}, {350, 2600}, {351, 2545}, {352, 2525},
                                         {352, 2499}, {352, 2544}, {353, 2500}, {350, -2147483647 - 1}};
  for (const auto& [type, value] : dropped) {
    SCOPED_TRACE(testing::Message() << type << " " << value);
    Play({{-1, type, value, {}}});
  }
  EXPECT_EQ(Word(DLGSEQ25_C_EnteredHi), (1u << 12) | (1u << 1));
  EXPECT_EQ(Word(DLGSEQ25_C_InsideHi), 1u << 1);
  for (u32 at : {DLGSEQ25_C_EnteredLo, DLGSEQ25_C_InsideLo, DLGSEQ25_C_OneShotLo, DLGSEQ25_C_OneShotHi})
    EXPECT_EQ(Int(at), 0) << at;
  // The edges of the ranges count.
  Play({{-1, 350, 2500, {Release(), Walk(92)}}, {-1, 352, 2524, {}}});
  EXPECT_EQ(Word(DLGSEQ25_C_OneShotLo), 1u << 24);
}

// The eleven bit procedures: bits 0-31 in the low word, 32-63 in the high
// word; a test gives the bit itself (bit 63 negative); bits outside 0-63
// neither set nor test.
TEST_F(Sequencer25, TheBitProcedures) {
  Start25();
  using Test = void (*)(OBJ_tdst_GameObject*, i32*, i32);
  using Set = void (*)(OBJ_tdst_GameObject*, i32, i32);
  struct Member {
    const char* name;
    Test test;
    Set set;  // null: changed in place only
    u32 lo, hi;
  } members[] = {
      {"OneShot", DialogueSequencer_25_TestOneShot, DialogueSequencer_25_SetOneShot, DLGSEQ25_C_OneShotLo,
       DLGSEQ25_C_OneShotHi},
      {"Running", DialogueSequencer_25_TestRunning, DialogueSequencer_25_SetRunning, DLGSEQ25_C_RunningLo,
       DLGSEQ25_C_RunningHi},
      {"Inside", DialogueSequencer_25_TestInside, DialogueSequencer_25_SetInside, DLGSEQ25_C_InsideLo,
       DLGSEQ25_C_InsideHi},
      {"Said", DialogueSequencer_25_TestSaid, DialogueSequencer_25_SetSaid, DLGSEQ25_C_SaidLo, DLGSEQ25_C_SaidHi},
      {"Entered", DialogueSequencer_25_TestEntered, DialogueSequencer_25_SetEntered, DLGSEQ25_C_EnteredLo,
       DLGSEQ25_C_EnteredHi},
      {"RunningOneShot", DialogueSequencer_25_TestRunningOneShot, nullptr, DLGSEQ25_C_RunningOneShotLo,
       DLGSEQ25_C_RunningOneShotHi},
  };
  struct Case {
    i32 n;
    u32 lo, hi;
    i32 out;
  } cases[] = {
      {0, 1u, 0u, 1},
      {3, 8u, 0u, 8},
      {31, 0x80000000u, 0u, -2147483647 - 1},
      {32, 0u, 1u, 1},
      {44, 0u, 1u << 12, 1 << 12},
      {63, 0u, 0x80000000u, -2147483647 - 1},
  };
  for (const Member& m : members) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << m.name << " bit " << c.n);
      SetInt(m.lo, 0);
      SetInt(m.hi, 0);
      if (m.set) {
        m.set(seq_, c.n, 5);
      } else {
        SetInt(m.lo, static_cast<i32>(c.lo));
        SetInt(m.hi, static_cast<i32>(c.hi));
      }
      EXPECT_EQ(Word(m.lo), c.lo);
      EXPECT_EQ(Word(m.hi), c.hi);
      i32 out = 0;
      m.test(seq_, &out, c.n);
      EXPECT_EQ(out, c.out);
      m.test(seq_, &out, c.n ^ 1);
      EXPECT_EQ(out, 0);
      if (!m.set) continue;
      m.set(seq_, c.n ^ 1, 1);
      m.set(seq_, c.n, 0);
      m.test(seq_, &out, c.n);
      EXPECT_EQ(out, 0);
      m.set(seq_, c.n ^ 1, 0);
      EXPECT_EQ(Word(m.lo) | Word(m.hi), 0u);
    }
    SetInt(m.lo, -1);
    SetInt(m.hi, -1);
    for (i32 n : {-1, 64, 96}) {
      i32 out = 7;
      m.test(seq_, &out, n);
      EXPECT_EQ(out, 0) << m.name << " " << n;
      if (m.set) m.set(seq_, n, 0);
    }
    EXPECT_EQ(Int(m.lo), -1) << m.name;
    EXPECT_EQ(Int(m.hi), -1) << m.name;
    SetInt(m.lo, 0);
    SetInt(m.hi, 0);
  }
}

// ---------------------------------------------------------------------------
// The state: the own half, the holder's half, the holder procedures

// A store puts the low words and f_PhaseTimeA/B under ul_OwnerKey and the
// high words and f_Ch16Time/f_Ch20Time in the holder's data, every time
// relative; a restore 50 s later gives them all back with the absence added.
TEST_F(Sequencer25, TheStateInTwoHalves) {
  At(200.0f);
  Start25();
  const u32 lo[] = {DLGSEQ25_C_EnteredLo, DLGSEQ25_C_RunningLo, DLGSEQ25_C_RunningOneShotLo,
                    DLGSEQ25_C_OneShotLo, DLGSEQ25_C_SaidLo};
  const u32 hi[] = {DLGSEQ25_C_EnteredHi, DLGSEQ25_C_RunningHi, DLGSEQ25_C_RunningOneShotHi,
                    DLGSEQ25_C_OneShotHi, DLGSEQ25_C_SaidHi};
  for (i32 k = 0; k < 5; ++k) {
    SetInt(lo[k], 0x100 + k);
    SetInt(hi[k], 0x200 + k);
  }
  SetInt(DLGSEQ25_C_InsideLo, 3);
  SetInt(DLGSEQ25_C_InsideHi, 3);
  MOD_SetFloat(Buf(), DLGSEQ25_C_PhaseTimeA, 190.0f);
  MOD_SetFloat(Buf(), DLGSEQ25_C_PhaseTimeB, 0.0f);
  MOD_SetFloat(Buf(), DLGSEQ25_C_Ch16Time, 195.0f);
  MOD_SetFloat(Buf(), DLGSEQ25_C_Ch20Time, 0.0f);
  Send(seq_, 7, 1);
  Step();
  for (i32 k = 0; k < 5; ++k) {
    EXPECT_EQ(Slot(seq_, dlgtest::kOwner, k), 0x100 + k) << k;
    EXPECT_EQ(Slot(holder_, kHolderOwner, k), 0x200 + k) << k;
  }
  EXPECT_EQ(FloatSlot(seq_, dlgtest::kOwner, 5), -10.0f);
  EXPECT_EQ(FloatSlot(seq_, dlgtest::kOwner, 6), 0.0f);
  EXPECT_EQ(FloatSlot(holder_, kHolderOwner, 5), -5.0f);
  EXPECT_EQ(FloatSlot(holder_, kHolderOwner, 6), 0.0f);

  At(250.0f);
  Start25();
  for (i32 k = 0; k < 5; ++k) {
    EXPECT_EQ(Int(lo[k]), 0x100 + k) << k;
    EXPECT_EQ(Int(hi[k]), 0x200 + k) << k;
  }
  EXPECT_EQ(Int(DLGSEQ25_C_InsideLo), 0);
  EXPECT_EQ(Int(DLGSEQ25_C_InsideHi), 0);
  EXPECT_EQ(Float(DLGSEQ25_C_PhaseTimeA), 240.0f);
  EXPECT_EQ(Float(DLGSEQ25_C_PhaseTimeB), 0.0f);
  EXPECT_EQ(Float(DLGSEQ25_C_Ch16Time), 245.0f);
  EXPECT_EQ(Float(DLGSEQ25_C_Ch20Time), 0.0f);
}

// With ul_OwnerKey -1 only the holder's half is stored; with no holder only
// the own half; a restore with a holder that has no data zeroes the high
// words and their times.
TEST_F(Sequencer25, EachHalfWithoutTheOther) {
  At(100.0f);
  Start25({{"ul_OwnerKey", Words(0xFFFFFFFFu)}});
  SetInt(DLGSEQ25_C_EnteredLo, 5);
  SetInt(DLGSEQ25_C_EnteredHi, 6);
  MOD_SetFloat(Buf(), DLGSEQ25_C_Ch20Time, 97.0f);
  Send(seq_, 7, 1);
  Step();
  bool found = true;
  Slot(seq_, -1, 0, &found);
  EXPECT_FALSE(found);
  Slot(seq_, dlgtest::kOwner, 0, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(Slot(holder_, kHolderOwner, 0), 6);
  EXPECT_EQ(FloatSlot(holder_, kHolderOwner, 6), -3.0f);

  AI_FactoryReset(1);
  Start25({}, false);
  SetInt(DLGSEQ25_C_EnteredLo, 5);
  SetInt(DLGSEQ25_C_EnteredHi, 6);
  Send(seq_, 7, 1);
  Step();
  EXPECT_EQ(Slot(seq_, dlgtest::kOwner, 0), 5);
  OBJ_tdst_GameObject* holder = Object(AI_LoadUniverseInstance(kHolderInstance));
  Slot(holder, kHolderOwner, 0, &found);
  EXPECT_FALSE(found);

  // The own half comes back; the holder without data gives zeros.
  Start25({{"ul_Entered_Hi", Words(9)}, {"f_Ch16Time", Words(aitool::FloatWord(3.0f))}});
  EXPECT_EQ(Int(DLGSEQ25_C_EnteredLo), 5);
  EXPECT_EQ(Int(DLGSEQ25_C_EnteredHi), 0);
  EXPECT_EQ(Float(DLGSEQ25_C_Ch16Time), 0.0f);
  // Without a holder the high words keep their initial values.
  Start25({{"ul_Entered_Hi", Words(9)}}, false);
  EXPECT_EQ(Int(DLGSEQ25_C_EnteredHi), 9);
}

// The holder procedures: nothing stored and zeros read under key -1, none
// for a holder without variables; otherwise the slots written and read on
// the holder's own data.
TEST_F(Sequencer25, TheHolderProcedures) {
  Start25();
  u8* hv = holder_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  i32 i = 7;
  float f = 7.0f;
  StateHolder_GetInt(holder_, &i, 2);
  StateHolder_GetFloat(holder_, &f, 5);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(f, 0.0f);
  StateHolder_SetInt(holder_, 2, 77);
  StateHolder_SetFloat(holder_, 5, 1.5f);
  StateHolder_GetInt(holder_, &i, 2);
  StateHolder_GetFloat(holder_, &f, 5);
  EXPECT_EQ(i, 77);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(Slot(holder_, kHolderOwner, 2), 77);

  MOD_SetInt(hv, STATEHOLDER_C_OwnerKey, -1);
  StateHolder_SetInt(holder_, 3, 5);
  StateHolder_SetFloat(holder_, 4, 5.0f);
  StateHolder_GetInt(holder_, &i, 2);
  StateHolder_GetFloat(holder_, &f, 5);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(f, 0.0f);
  bool found = true;
  Slot(holder_, -1, 3, &found);
  EXPECT_FALSE(found);
  MOD_SetInt(hv, STATEHOLDER_C_OwnerKey, kHolderOwner);
  EXPECT_EQ(Slot(holder_, kHolderOwner, 3), 0);
  // A holder whose variables are not the holder's (the sequencer: a float
  // at byte 0) gets no factory data; neither does an object without
  // variables, nor none.
  AI_tdst_Instance* own = seq_->pst_Behaviour->pst_AIInstance;
  void* ownData = own->pst_FactoryData.get();
  for (OBJ_tdst_GameObject* o : {seq_, Loose(), static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    StateHolder_SetInt(o, 0, 1);
    StateHolder_SetFloat(o, 1, 1.0f);
    StateHolder_GetInt(o, &i, 0);
    StateHolder_GetFloat(o, &f, 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.0f);
  }
  EXPECT_EQ(own->pst_FactoryData.get(), ownData);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

// The start-up reads the actor slots and moves the holder to the global
// world; the shutdown forgets the non-zero references in order, stores, and
// destroys the holder, giving back that call's run code.
TEST_F(Sequencer25, StartUpAndShutdown) {
  Start25({{"ul_Entered_Lo", Words(0x5)}});
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ25_C_Hero), plat::PtrToWord(player_));
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ25_C_Companion), plat::PtrToWord(companion_));
  EXPECT_EQ(holder_->pst_World.get(), WOR_gpst_ContainerWorld);
  SetRef(DLGSEQ25_C_Refs + 8, nullptr);
  Strings forgotten;
  for (i32 k = 0; k < DLGSEQ25_C_NbRefs; ++k)
    if (k != 2) forgotten.push_back("Selun_ForgetObject " + W(companion_) + " " + W(refs_[k]));
  SetInt(DLGSEQ25_C_EnteredHi, 0x44);
  ShutDown();
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), forgotten);
  EXPECT_EQ(Slot(seq_, dlgtest::kOwner, 0), 0x5);
  EXPECT_EQ(Slot(holder_, kHolderOwner, 0), 0x44);
  EXPECT_NE(holder_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);

  // No companion: nothing forgotten; the holder being the sequencer itself
  // ends its own run.
  Start25();
  OBJ_gpst_SpecialActor = nullptr;
  calls_.Clear();
  MOD_ProcFrame frame(seq_);
  EXPECT_EQ(DialogueSequencer_25_Shutdown(), MOD_C_Done);
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), Strings{});
  SetRef(DLGSEQ25_C_StateHolder, nullptr);
  EXPECT_EQ(DialogueSequencer_25_Shutdown(), MOD_C_Done);
  SetRef(DLGSEQ25_C_StateHolder, seq_);
  EXPECT_EQ(DialogueSequencer_25_Shutdown(), static_cast<int>(AI_C_Destroyed));
}

// ---------------------------------------------------------------------------
// The resume

// A store while said bit 18 is set and one-shot 19 has not come, then a
// restore: the first handler run places the companion at R160, plays
// one-shot 19's action with its five lines once and sets its bit; its phase
// then runs on. A store after one-shot 19 came leaves nothing to resume.
TEST_F(Sequencer25, TheResumeAfterARestore) {
  Start25();
  OBJ_tdst_GameObject* thing = HubThing();
  Play({{100.0f, 350, 2532, {Set120(0), Interact(thing)}}});
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, 18));
  Send(seq_, 7, 1);
  Step();
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, DLGSEQ25_C_ResumeBit));

  At(300.0f);
  Start25({{"b_ResumePending", Words(1)}});
  const Strings resume = {Release(),         Put(160),
                          Release(),         Walk(160),
                          C(260101, 3, "3"), H(260101, 4, "0.100000001"),
                          C(260101, 5, "0.100000001"), H(260101, 6, "5"),
                          C(260101, 7, "0.100000001")};
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, DLGSEQ25_C_ResumeBit));
  Play({{300.0f, 0, 0, resume}, {301.0f, 0, 0, {}}, {303.0f, 0, 0, {Release(), Walk(164)}}});
  EXPECT_EQ(Int(DLGSEQ25_C_ResumePending), 0);
  EXPECT_TRUE(Bit(DLGSEQ25_C_OneShotLo, 19));
  EXPECT_FALSE(Bit(DLGSEQ25_C_SaidLo, DLGSEQ25_C_ResumeBit));
  EXPECT_TRUE(Bit(DLGSEQ25_C_RunningOneShotLo, 19));
  Play({{310.0f, 0, 0, {}}});
  EXPECT_FALSE(Bit(DLGSEQ25_C_RunningOneShotLo, 19));

  // Stored again: one-shot 19 came, so the bit stays clear.
  Send(seq_, 7, 1);
  Step();
  Start25({{"b_ResumePending", Words(1)}});
  EXPECT_FALSE(Bit(DLGSEQ25_C_SaidLo, DLGSEQ25_C_ResumeBit));
  Play({{-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ25_C_ResumePending), 0);
}

// With ul_OwnerKey -1 the resume bit is not brought up to date at a store;
// the resume step runs only while the bit is set.
TEST_F(Sequencer25, NoResumeWithoutTheOwnStore) {
  Start25({{"ul_OwnerKey", Words(0xFFFFFFFFu)}, {"ul_Said_Lo", Words(1u << 18)}});
  Send(seq_, 7, 1);
  Step();
  EXPECT_FALSE(Bit(DLGSEQ25_C_SaidLo, DLGSEQ25_C_ResumeBit));
  DialogueSequencer_25_UpdateResume(seq_);
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, DLGSEQ25_C_ResumeBit));
  SetInt(DLGSEQ25_C_SaidLo, 0);
  DialogueSequencer_25_Resume(seq_);
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_EQ(Int(DLGSEQ25_C_OneShotLo), 0);
}

// ---------------------------------------------------------------------------
// Channel 20's watch

// After one-shot 7, with the hero inside channel 20, the watch fires once
// the hero was seen outside 1070-1074, inside 1071-1073, then outside again:
// message 206 to o_Notify206A, the line 2.5 s later, the hub object of key
// 2506 6 s later. A hero that stays in 1071-1073, or on the edges 1070 and
// 1074, never makes it fire.
TEST_F(Sequencer25, ChannelTwentysWatch) {
  struct Case {
    std::vector<i32> states;
    i32 firesAt;  // index of the state that fires, -1 for none
  } cases[] = {
      {{1075, 1072, 1069}, 2},
      {{1072, 1071, 1073, 1072}, -1},
      {{1070, 1074, 1070, 1074}, -1},
      {{1069, 1069, 1070, 1071, 1074, 1075, 1072, 1080}, 5},
      {{1075, 1074, 1071, 1074, 1070, 2000, 1072, 1069}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fires at " << c.firesAt);
    AI_FactoryReset(1);
    Start25();
    OBJ_tdst_GameObject* notify = Listener();
    SetRef(DLGSEQ25_C_Notify206A, notify);
    OBJ_tdst_GameObject* thing = HubThing();
    HeroState(1072);
    Play({{100.0f, 350, 2520, {}}, {-1, 0, 0, {}}});
    Play({{-1, 352, 2507, {Release(), Put(184), WalkTo(thing)}}});
    for (size_t k = 0; k < c.states.size(); ++k) {
      HeroState(c.states[k]);
      Step();
      EXPECT_EQ(Box(notify).size(), static_cast<i32>(k) == c.firesAt ? 1u : 0u) << k;
      EXPECT_EQ(Float(DLGSEQ25_C_Ch20Time), static_cast<i32>(k) >= c.firesAt && c.firesAt >= 0 ? 100.0f : 0.0f);
    }
    // After a fire the watch has nothing more to do.
    HeroState(1072);
    Step();
    HeroState(1060);
    Step();
    EXPECT_TRUE(Box(notify).empty());
    Calls();
    if (c.firesAt < 0) continue;
    Play({{102.4f, 0, 0, {}},
          {102.5f, 0, 0, {H(250302, 2, "0.100000001")}},
          {105.9f, 0, 0, {}},
          // One-shot 7's phase ends at 6 s too.
          {106.0f, 0, 0, {Interact(thing), C(250302, 1, "0.100000001")}},
          {107.0f, 0, 0, {}}});
    EXPECT_EQ(Int(DLGSEQ25_C_RunningLo), 0);
  }
}

// The watch waits for one-shot 7, stops at one-shot 14, and looks at the
// hero only while he is inside channel 20.
TEST_F(Sequencer25, TheWatchNeedsItsOneShotsAndTheHeroInside) {
  Start25();
  OBJ_tdst_GameObject* notify = Listener();
  SetRef(DLGSEQ25_C_Notify206A, notify);
  Play({{100.0f, 350, 2520, {}}});
  for (i32 h : {1075, 1072, 1069}) {
    HeroState(h);
    Step();
  }
  EXPECT_EQ(Int(DLGSEQ25_C_SaidLo), 0);
  HeroState(1072);
  Play({{-1, 352, 2507, {}}, {-1, 351, 2520, {}}});
  for (i32 h : {1075, 1072, 1069}) {
    HeroState(h);
    Step();
  }
  EXPECT_EQ(Int(DLGSEQ25_C_SaidLo), 0);
  Play({{-1, 350, 2520, {}}});
  HeroState(1075);
  Step();
  HeroState(1072);
  Step();
  EXPECT_EQ(Word(DLGSEQ25_C_SaidLo), (1u << 17) | (1u << 20));
  Play({{-1, 352, 2514, {C(250302, 5, "3.5"), C(250302, 6, "15")}}});
  EXPECT_EQ(Float(DLGSEQ25_C_Ch20Time), 100.0f);
  MOD_SetFloat(Buf(), DLGSEQ25_C_Ch20Time, 0.0f);
  HeroState(1069);
  Step();
  EXPECT_TRUE(Box(notify).empty());
  EXPECT_EQ(Float(DLGSEQ25_C_Ch20Time), 0.0f);
}

// ---------------------------------------------------------------------------
// One-shot 20

// One-shot 20 does nothing after channel 21 was entered while said 23 is
// clear, nor before one-shot 5; otherwise it places the companion at R132,
// clears said 23 and marks channel 21 entered.
TEST_F(Sequencer25, OneShotTwenty) {
  struct Case {
    const char* name;
    u32 entered, said, oneShot;
    bool acts;
  } cases[] = {
      {"channel 21 entered, said 23 clear", 1u << 21, 0, 1u << 5, false},
      {"channel 21 entered, said 23 set", 1u << 21, 1u << 23, 1u << 5, true},
      {"channel 21 not entered", 0, 0, 1u << 5, true},
      {"no one-shot 5", 0, 1u << 23, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI_FactoryReset(1);
    Start25({{"ul_Entered_Lo", Words(c.entered)}, {"ul_Said_Lo", Words(c.said)}, {"ul_OneShot_Lo", Words(c.oneShot)}});
    Play({{-1, 352, 2520, c.acts ? Strings{Release(), Put(132)} : Strings{}}});
    EXPECT_EQ(Word(DLGSEQ25_C_EnteredLo), c.acts ? 1u << 21 : c.entered);
    EXPECT_EQ(Word(DLGSEQ25_C_SaidLo), c.acts ? 0u : c.said);
    EXPECT_EQ(Word(DLGSEQ25_C_OneShotLo), c.oneShot | 1u << 20);
  }
  // By messages: one-shot 5, then channel 23 left eastward (said 23 set),
  // then one-shot 20 acts although channel 21 counts as entered after it.
  AI_FactoryReset(1);
  Start25();
  HeroSpeed(1.0f, 0.0f);
  Play({{100.0f, 352, 2505, {Set1604(1)}},
        {-1, 351, 2523, {Release(), Walk(128)}},
        {-1, 352, 2520, {Release(), Put(132)}},
        {-1, 352, 2520, {}},
        {-1, 350, 2521, {}}});
}

// ---------------------------------------------------------------------------
// The scene by script

// Channels by script: first entries once (also in the high word), every
// entries each time, leaves by the hero's direction and the bits they test.
TEST_F(Sequencer25, ChannelsByScript) {
  Start25();
  HeroSpeed(1.0f, 0.0f);
  Play({{100.0f, 350, 2500, {Release(), Walk(92)}},
        {-1, 351, 2500, {}},
        {-1, 350, 2500, {}},
        {-1, 350, 2502, {H(250105, 2, "0.100000001")}},
        {-1, 350, 2503, {Release(), Walk(144)}},
        {-1, 350, 2505, {}},
        {-1, 350, 2504, {}},
        {-1, 350, 2505, {C(250103, 2, "1"), H(250103, 3, "0.100000001")}},
        {-1, 350, 2505, {}},
        {-1, 350, 2506, {C(250104, 0, "0.100000001")}},
        {-1, 351, 2506, {}},
        {-1, 351, 2507, {Release(), Walk(188)}},
        {-1, 350, 2508, {C(250302, 0, "3"), Release(), Walk(184)}},
        {-1, 350, 2510, {}},
        {-1, 350, 2512, {}},
        {-1, 350, 2513, {}},
        {-1, 350, 2514, {}},
        {-1, 350, 2515, {}},
        {-1, 350, 2517, {Release(), Put(96)}},
        {-1, 350, 2517, {}},
        {-1, 350, 2518, {}},
        {-1, 350, 2521, {Set1604(1)}},
        {-1, 350, 2521, {}},
        {-1, 351, 2522, {}},
        {-1, 351, 2523, {}},
        {-1, 350, 2527, {Release(), Follow()}},
        {-1, 350, 2529, {Release(), Follow()}},
        {-1, 350, 2531, {C(260101, 1, "0.100000001"), Set120(0)}},
        {-1, 350, 2532, {Set120(0)}},
        {-1, 350, 2533, {Release(), Walk(156)}},
        {-1, 350, 2534, {Set120(1)}},
        {-1, 351, 2536, {Order("SetTimerActive", "0")}},
        {-1, 351, 2537, {}},
        {-1, 351, 2538, {}},
        {-1, 350, 2540, {Release(), Follow()}},
        {-1, 350, 2539, {Release(), Walk(180), Set120(0), Set1604(0)}},
        {-1, 350, 2539, {}},
        {-1, 350, 2540, {}},
        {-1, 350, 2527, {}},
        {-1, 351, 2507, {Release(), Walk(188)}},
        {-1, 350, 2501, {H(250102, 0, "0.100000001"), Release(), Walk(88), Set1604(0)}},
        {-1, 351, 2507, {}},
        {-1, 352, 2500, {C(250101, 0, "0.100000001")}}});
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, 14));
  EXPECT_EQ(Word(DLGSEQ25_C_RunningLo), 0u);
  // Leaves westward and with one-shot 16.
  HeroSpeed(-1.0f, 0.0f);
  Play({{-1, 351, 2536, {Order("SetTimerActive", "1")}}, {-1, 352, 2516, {}}, {-1, 351, 2536, {}}});
  // Channel 4's first entry with one-shot 16 and channel 5 after one-shot 20.
  AI_FactoryReset(1);
  Start25({{"ul_OneShot_Lo", Words((1u << 16) | (1u << 20))}});
  Play({{-1, 350, 2504, {C(250103, 1, "0.100000001")}}, {-1, 350, 2505, {}}});
  // Channel 38's leave before channel 8, by the hero's direction.
  HeroSpeed(0.0f, 1.0f);
  Play({{-1, 351, 2538, {Release(), Follow()}}});
  HeroSpeed(0.0f, -1.0f);
  Play({{-1, 351, 2538, {Release(), Walk(180)}}});
  // Channel 17's every entry after one-shot 3 and before one-shot 5, once.
  AI_FactoryReset(1);
  Start25({{"ul_OneShot_Lo", Words(1u << 3)}});
  Play({{-1, 350, 2517, {Release(), Put(96), H(250105, 2, "1.5")}}, {-1, 350, 2517, {}}});
  EXPECT_EQ(Word(DLGSEQ25_C_SaidLo), 1u << 22);
  AI_FactoryReset(1);
  Start25({{"ul_OneShot_Lo", Words((1u << 3) | (1u << 5))}});
  Play({{-1, 350, 2517, {Release(), Put(96)}}});
}

// The leaves of channels 6, 22, 23 and 37 after one-shot 3 or 5, by the
// hero's direction and the one-shots received.
TEST_F(Sequencer25, LeavesByDirection) {
  struct Case {
    i32 channel;
    u32 oneShots, entered, said;
    float x, y;
    Strings (*calls)(Sequencer25& t);
  } cases[] = {
      // Channel 6: toward R100 when the direction and one-shot 5 agree.
      {2506, 1u << 3, 0, 0, 0.0f, -1.0f, [](Sequencer25& t) { return Strings{t.Release(), t.Order("FollowHero")}; }},
      {2506, 1u << 3, 0, 0, 0.0f, 1.0f, [](Sequencer25& t) { return Strings{t.Release(), t.Walk(100)}; }},
      {2506, (1u << 3) | (1u << 5), 0, 0, 0.0f, -1.0f,
       [](Sequencer25& t) { return Strings{t.Release(), t.Walk(100)}; }},
      {2506, (1u << 3) | (1u << 4) | (1u << 5), 0, 0, 0.0f, 1.0f,
       [](Sequencer25& t) { return Strings{t.Release(), t.Order("FollowHero")}; }},
      {2506, (1u << 3) | (1u << 4), 0, 0, 0.0f, 1.0f, [](Sequencer25&) { return Strings{}; }},
      {2506, 1u << 3, 1u << 21, 0, 0.0f, 1.0f, [](Sequencer25&) { return Strings{}; }},
      {2506, 1u << 3, 0, 1u << 16, 0.0f, 1.0f, [](Sequencer25&) { return Strings{}; }},
      {2506, 0, 0, 0, 0.0f, 1.0f, [](Sequencer25&) { return Strings{}; }},
      // Channel 22: after one-shot 5 and before channel 21.
      {2522, 1u << 5, 0, 0, 0.0f, -1.0f, [](Sequencer25& t) { return Strings{t.Release(), t.Walk(136)}; }},
      {2522, 1u << 5, 0, 0, 1.0f, 0.0f, [](Sequencer25& t) { return Strings{t.Release(), t.Order("FollowHero")}; }},
      {2522, 1u << 5, 1u << 21, 0, 0.0f, -1.0f, [](Sequencer25&) { return Strings{}; }},
      // Channel 23: before channel 39; west follows and clears said 23.
      {2523, 1u << 5, 0, 1u << 23, -1.0f, 0.0f,
       [](Sequencer25& t) { return Strings{t.Release(), t.Order("FollowHero")}; }},
      {2523, 1u << 5, 1u << 7, 0, 1.0f, 0.0f, [](Sequencer25&) { return Strings{}; }},
      // Channel 37: one-shot 3 alone.
      {2537, 1u << 3, 0, 0, 0.0f, 1.0f, [](Sequencer25& t) { return Strings{t.Release(), t.Order("FollowHero")}; }},
      {2537, 1u << 3, 0, 0, 0.0f, -1.0f, [](Sequencer25& t) { return Strings{t.Release(), t.Walk(176)}; }},
      {2537, (1u << 3) | (1u << 4), 0, 0, 0.0f, -1.0f, [](Sequencer25&) { return Strings{}; }},
      {2537, (1u << 3) | (1u << 5), 0, 0, 0.0f, -1.0f, [](Sequencer25&) { return Strings{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channel << " one-shots " << c.oneShots << " entered " << c.entered
                                    << " direction " << c.x << "," << c.y);
    AI_FactoryReset(1);
    const bool high = c.channel == 2523 && c.entered;
    Start25({{"ul_OneShot_Lo", Words(c.oneShots)}, {"ul_Said_Lo", Words(c.said)}});
    // (The holder's restore writes the high words: set after it.)
    SetInt(high ? DLGSEQ25_C_EnteredHi : DLGSEQ25_C_EnteredLo, static_cast<i32>(c.entered));
    HeroSpeed(c.x, c.y);
    Play({{-1, 351, c.channel, c.calls(*this)}});
    if (c.channel == 2523 && !high) {
      EXPECT_FALSE(Bit(DLGSEQ25_C_SaidLo, 23));
    }
  }
}

// Channels 12, 14, 16 and 32 try the hub's object on each entry until it is
// there; channel 16 wants the companion near the hero.
TEST_F(Sequencer25, ChannelsThatWaitForTheHub) {
  Start25({{"ul_OneShot_Lo", Words((1u << 9) | (1u << 10) | (1u << 3))}});
  OBJ_tdst_GameObject* notify = Listener();
  SetRef(DLGSEQ25_C_Notify206B, notify);
  Play({{100.0f, 350, 2512, {C(250302, 10, "0.5")}},
        {-1, 350, 2514, {H(250302, 13, "0.100000001"), H(250302, 14, "3.5")}},
        {-1, 350, 2532, {Set120(0)}}});
  EXPECT_TRUE(Box(notify).empty());
  OBJ_tdst_GameObject* thing = HubThing();
  Play({{-1, 350, 2512, {}},
        {-1, 350, 2514, {H(250302, 13, "0.100000001"), H(250302, 14, "3.5"), Interact(thing)}},
        {-1, 350, 2514, {}},
        {-1, 350, 2532, {Set120(0), Interact(thing)}},
        {-1, 350, 2532, {Set120(0)}}});
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, 9));
  EXPECT_TRUE(Bit(DLGSEQ25_C_SaidLo, 18));
  // Channel 12 with the hub's object: the interaction and message 206.
  AI_FactoryReset(1);
  Start25({{"ul_OneShot_Lo", Words(1u << 9)}});
  SetRef(DLGSEQ25_C_Notify206B, notify);
  thing = HubThing();
  Play({{-1, 350, 2512, {C(250302, 10, "0.5"), Release(), Interact(thing)}}});
  const auto box = Box(notify);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 206);
  EXPECT_EQ(box[0].pst_Sender.get(), seq_);
  EXPECT_EQ(box[0].pst_Object.get(), seq_);

  // Channel 16: the companion within 1.0 in height and 5.0 in distance.
  // The distance counts x, y and z: the cases across y differ from those
  // across x alone.
  struct Near {
    float x, y, z;
    bool near;
  } nears[] = {{0.0f, 0.0f, 0.0f, true},    {4.9f, 0.0f, 0.0f, true},   {5.0f, 0.0f, 0.0f, false},
               {0.0f, 0.0f, 0.99f, true},   {0.0f, 0.0f, 1.0f, false},  {0.0f, 0.0f, -1.0f, false},
               {3.0f, 0.0f, 0.9f, true},    {-4.95f, 0.0f, 0.9f, false}, {0.0f, -4.9f, 0.0f, true},
               {3.0f, 3.9f, 0.0f, true},    {3.0f, 4.1f, 0.0f, false}};
  for (const Near& n : nears) {
    SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z);
    AI_FactoryReset(1);
    Start25({{"ul_OneShot_Lo", Words(1u << 3)}});
    thing = HubThing();
    Put(player_, 10.0f, 20.0f, 3.0f);
    Put(companion_, 10.0f + n.x, 20.0f + n.y, 3.0f + n.z);
    Play({{100.0f, 350, 2516, n.near ? Strings{H(250104, 3, "0.100000001"), Interact(thing)} : Strings{}}});
    EXPECT_EQ(Bit(DLGSEQ25_C_SaidLo, 16), n.near);
    EXPECT_EQ(Float(DLGSEQ25_C_Ch16Time), n.near ? 100.0f : 0.0f);
    EXPECT_EQ(Int(DLGSEQ25_C_RunningLo), 0);
  }
  // Without the hub's object the phase says its line once and keeps trying.
  AI_FactoryReset(1);
  Start25({{"ul_OneShot_Lo", Words(1u << 3)}});
  Play({{100.0f, 350, 2516, {H(250104, 3, "0.100000001")}}, {101.0f, 0, 0, {}}, {-1, 351, 2516, {}},
        {-1, 350, 2516, {}}});
  EXPECT_EQ(Int(DLGSEQ25_C_RunningLo), 1 << 16);
  thing = HubThing();
  Play({{-1, 0, 0, {Interact(thing)}}});
  EXPECT_EQ(Int(DLGSEQ25_C_RunningLo), 0);
  // After one-shot 5, or without the companion, channel 16 does nothing.
  for (bool five : {true, false}) {
    AI_FactoryReset(1);
    Start25({{"ul_OneShot_Lo", Words((1u << 3) | (five ? 1u << 5 : 0u))}});
    if (!five) OBJ_gpst_SpecialActor = nullptr;
    Play({{100.0f, 350, 2516, {}}});
    EXPECT_FALSE(Bit(DLGSEQ25_C_SaidLo, 16));
  }
}

// Channel 35: the third voice's line and story bit 15 once per game, the
// companion's int at byte 1604 set in every case.
TEST_F(Sequencer25, ChannelThirtyFive) {
  for (bool told : {false, true}) {
    SCOPED_TRACE(told);
    AI_FactoryReset(1);
    Start25();
    RealCompanion();
    MOD_SetInt(State(), 148, told ? 1 << 15 : 0);
    Play({{-1, 350, 2535, told ? Strings{} : Strings{S(250103, 0, "2")}}});
    EXPECT_EQ(StoryBits(), 1 << 15);
    EXPECT_EQ(MOD_GetInt(companion_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), SelunVar::mi_CanDodge), 1);
  }
}

// The channel phases on their times.
TEST_F(Sequencer25, ChannelPhases) {
  Start25();
  Play({{100.0f, 350, 2509, {C(250302, 3, "0.100000001")}},
        {109.9f, 0, 0, {}},
        {110.0f, 0, 0, {C(250104, 4, "0.100000001")}},
        {111.0f, 350, 2511, {C(250302, 8, "0.100000001")}},
        {121.0f, 0, 0, {C(250302, 9, "0.100000001")}},
        {122.0f, 350, 2519, {}},
        {130.0f, 0, 0, {}},
        {-1, 350, 2514, {C(250104, 0, "0.100000001")}},
        {-1, 0, 0, {}},
        {131.0f, 350, 2530, {Set120(0), H(260101, 0, "2.5")}},
        {131.4f, 0, 0, {}},
        {131.5f, 0, 0, {Release(), Walk(156)}},
        {140.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ25_C_RunningLo), 0);
  // One-shots 7 and 9 keep channels 9 and 11 quiet.
  AI_FactoryReset(1);
  Start25({{"ul_OneShot_Lo", Words((1u << 7) | (1u << 9))}});
  Play({{100.0f, 350, 2509, {C(250302, 3, "0.100000001")}},
        {-1, 350, 2511, {C(250302, 8, "0.100000001")}},
        {200.0f, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ25_C_RunningLo), (1 << 9) | (1 << 11));
}

// One-shots and their phases, each from a fresh scene: the action, then the
// steps as their waits end.
TEST_F(Sequencer25, OneShotsAndTheirPhases) {
  using Beats = std::vector<dlgtest::SequencerWorld::Beat>;
  struct Case {
    const char* name;
    std::map<std::string, std::vector<u32>> initial;
    Beats (*script)(Sequencer25& t, OBJ_tdst_GameObject* thing);
    u32 runningAfter;
    u32 enteredHi = 0;  // set after the start-up (the holder's restore writes it)
  } cases[] = {
      {"one-shot 1, channel 35 not entered", {}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2501,
                       {t.Release(), t.Walk(92), t.C(250201, 1, "0.100000001"), t.H(250201, 2, "0.100000001"),
                        t.Set120(0)}},
                      {-1, 352, 2501, {}},
                      {105.4f, 0, 0, {}},
                      {105.5f, 0, 0, {t.C(250102, 1, "0.100000001"), t.Set120(1)}}};
       }, 0},
      {"one-shot 1, channel 35 entered", {}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2501,
                       {t.Release(), t.Walk(92), t.C(250201, 1, "0.100000001"), t.H(250201, 2, "0.100000001"),
                        t.Set120(0)}},
                      {105.5f, 0, 0, {t.Set120(1)}}};
       }, 0, 1u << 3},
      {"one-shot 3", {}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2503, {t.Set1604(0), t.C(250104, 1, "13"), t.H(250104, 2, "1")}},
                      {103.4f, 0, 0, {}},
                      {103.5f, 0, 0, {t.Release(), t.Walk(176)}}};
       }, 0},
      {"one-shot 4 without channel 18", {}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2504, {t.Set1604(0)}}, {-1, 352, 2504, {}}, {200.0f, 0, 0, {}}};
       }, 1u << 4},
      {"one-shot 4 after channel 18", {{"ul_Entered_Lo", Words(1u << 18)}}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2504, {t.Set1604(0)}}, {104.9f, 0, 0, {}}, {105.0f, 0, 0, {}}};
       }, 0},
      {"one-shot 5, hero not in channel 16", {{"ul_Said_Lo", Words(1u << 16)}}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2505, {t.Set1604(1)}},
                      {104.9f, 0, 0, {}},
                      {105.0f, 0, 0, {t.S(250105, 0, "0.100000001"), t.Walk(100)}},
                      {110.0f, 0, 0, {}}};
       }, 1u << 5},
      {"one-shot 5, hero in channel 16", {{"ul_Inside_Lo", Words(1u << 16)}}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2505, {t.Set1604(1)}},
                      {105.0f, 0, 0, {t.S(250105, 0, "0.100000001"), t.Walk(100)}},
                      {109.9f, 0, 0, {}},
                      {110.0f, 0, 0, {}}};
       }, 0},
      {"one-shot 6", {}, [](Sequencer25& t, OBJ_tdst_GameObject* x) {
         return Beats{{100.0f, 352, 2506, {t.Release(), t.WalkTo(x)}},
                      {104.9f, 0, 0, {}},
                      {105.0f, 0, 0, {t.Release(), t.Walk(148)}}};
       }, 0},
      {"one-shot 7", {}, [](Sequencer25& t, OBJ_tdst_GameObject* x) {
         return Beats{{100.0f, 352, 2507, {t.Release(), t.Put(184), t.WalkTo(x)}},
                      {105.9f, 0, 0, {}},
                      {106.0f, 0, 0, {t.C(250302, 1, "0.100000001")}}};
       }, 0},
      {"one-shot 8", {}, [](Sequencer25& t, OBJ_tdst_GameObject* x) {
         return Beats{{100.0f, 352, 2508, {t.Release(), t.WalkTo(x)}},
                      {114.9f, 0, 0, {}},
                      {115.0f, 0, 0, {t.C(250302, 7, "0.100000001")}}};
       }, 0},
      {"one-shot 8 after channel 10", {{"ul_Entered_Lo", Words(1u << 10)}}, [](Sequencer25& t, OBJ_tdst_GameObject* x) {
         return Beats{{100.0f, 352, 2508, {t.Release(), t.WalkTo(x)}}, {200.0f, 0, 0, {}}};
       }, 1u << 8},
      {"one-shot 9", {}, [](Sequencer25&, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2509, {}}, {109.9f, 0, 0, {}}, {110.0f, 0, 0, {}}};
       }, 0},
      {"one-shot 9 after channel 12", {{"ul_Entered_Lo", Words(1u << 12)}}, [](Sequencer25&, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2509, {}}, {200.0f, 0, 0, {}}};
       }, 1u << 9},
      {"one-shot 10", {}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2510, {t.C(250302, 12, "0.100000001")}},
                      {101.4f, 0, 0, {}},
                      {101.5f, 0, 0, {t.Release(), t.Walk(172)}}};
       }, 0},
      {"one-shots 12, 13 and 17", {}, [](Sequencer25& t, OBJ_tdst_GameObject* x) {
         return Beats{{100.0f, 352, 2512, {t.H(250104, 4, "0.100000001"), t.WalkTo(x)}},
                      {-1, 352, 2513, {t.Release(), t.WalkTo(x)}},
                      {-1, 352, 2517, {t.Release(), t.WalkTo(x)}},
                      {-1, 352, 2502, {}},
                      {-1, 352, 2511, {}},
                      {-1, 352, 2515, {}},
                      {-1, 352, 2518, {}},
                      {-1, 352, 2521, {}}};
       }, 0},
      {"one-shot 14", {}, [](Sequencer25& t, OBJ_tdst_GameObject* x) {
         return Beats{{100.0f, 352, 2514, {t.C(250302, 5, "3.5"), t.C(250302, 6, "15")}},
                      {104.9f, 0, 0, {}},
                      {105.0f, 0, 0, {t.Release(), t.Interact(x)}}};
       }, 0},
      {"one-shot 19", {}, [](Sequencer25& t, OBJ_tdst_GameObject*) {
         return Beats{{100.0f, 352, 2519,
                       {t.Release(), t.Walk(160), t.C(260101, 3, "3"), t.H(260101, 4, "0.100000001"),
                        t.C(260101, 5, "0.100000001"), t.H(260101, 6, "5"), t.C(260101, 7, "0.100000001")}},
                      {102.9f, 0, 0, {}},
                      {103.0f, 0, 0, {t.Release(), t.Walk(164)}},
                      {109.9f, 0, 0, {}},
                      {110.0f, 0, 0, {}}};
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI_FactoryReset(1);
    Start25(c.initial);
    SetInt(DLGSEQ25_C_EnteredHi, static_cast<i32>(c.enteredHi));
    OBJ_tdst_GameObject* thing = HubThing();
    Play(c.script(*this, thing));
    EXPECT_EQ(Word(DLGSEQ25_C_RunningOneShotLo), c.runningAfter);
  }
}

// Without the hub's objects one-shots 6, 7, 8, 13 and 17 do nothing but set
// their bit, and one-shot 14's phase waits for the object; without the
// companion her lines and orders are left out, the rest stays.
TEST_F(Sequencer25, MissingHubObjectsAndCompanion) {
  Start25();
  Play({{100.0f, 352, 2506, {}}, {-1, 352, 2507, {}}, {-1, 352, 2508, {}}, {-1, 352, 2513, {}}, {-1, 352, 2517, {}},
        {-1, 352, 2512, {H(250104, 4, "0.100000001")}}});
  EXPECT_EQ(Word(DLGSEQ25_C_RunningOneShotLo), 0u);
  EXPECT_EQ(Word(DLGSEQ25_C_OneShotLo), (1u << 6) | (1u << 7) | (1u << 8) | (1u << 12) | (1u << 13) | (1u << 17));
  Play({{-1, 352, 2514, {C(250302, 5, "3.5"), C(250302, 6, "15")}}, {110.0f, 0, 0, {}}});
  EXPECT_EQ(Word(DLGSEQ25_C_RunningOneShotLo), 1u << 14);
  OBJ_tdst_GameObject* thing = HubThing();
  Play({{-1, 0, 0, {Release(), Interact(thing)}}});
  EXPECT_EQ(Word(DLGSEQ25_C_RunningOneShotLo), 0u);

  AI_FactoryReset(1);
  Start25();
  OBJ_gpst_SpecialActor = nullptr;
  Play({{100.0f, 352, 2501, {H(250201, 2, "0.100000001")}},
        {-1, 350, 2509, {}},
        {-1, 350, 2530, {H(260101, 0, "2.5")}},
        {-1, 350, 2501, {H(250102, 0, "0.100000001")}},
        {110.0f, 0, 0, {}}});
  EXPECT_EQ(Word(DLGSEQ25_C_RunningLo), 0u);
  EXPECT_EQ(Word(DLGSEQ25_C_RunningOneShotLo), 0u);
}

}  // namespace

}  // namespace dialogue_sequencer_25_test
