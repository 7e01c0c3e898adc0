// The compiled-model runtime run by the real AI pass: the reference cache
// against the world-load counter, the results of table routines, track
// switches, the procedure frame, actor codes, messages and float rules.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "models/hero/hero_world.h"

namespace models_test {

namespace {

using modtest::Row;

constexpr u32 kA = 0x6E000100u;
constexpr u32 kB = 0x6E000101u;
constexpr u32 kC = 0x6E000102u;
constexpr u32 kD = 0x6E000103u;

// What ran: {object, routine letter}.
struct Ran {
  OBJ_tdst_GameObject* object;
  char routine;
  bool operator==(const Ran&) const = default;
};
std::vector<Ran> g_ran;
int g_result = MOD_C_Done;   // what routine A answers
u32 g_inner = MOD_C_Done;    // what routine D answers (once)
std::vector<u32> g_answers;  // what routine A answered
i32 g_resolves = 0;
AI_tdst_Function* g_resolved = nullptr;

void Note(char c) { g_ran.push_back({AI_gpst_CurrentGameObject, c}); }

int Resolving() {
  Note('A');
  if (MOD_RoutineMustResolve()) {
    ++g_resolves;
    g_resolved = MOD_ResolveFunction(kB);
  }
  return MOD_C_Done;
}

i32 g_slot = 7;  // what routine A leaves in its node slot
int Answering() {
  Note('A');
  *AI_gpi_CurrentNodeSlot = g_slot;
  return g_result;
}

int NoteB() {
  Note('B');
  return MOD_C_Done;
}
int NoteC() {
  Note('C');
  return MOD_C_Done;
}

// Switches its track to C and asks for a run at once (first run only).
int SwitchNow() {
  Note('A');
  if (g_ran.size() > 1) return MOD_C_Done;
  AI_EvalFunc_AITrackCurChange_C(MOD_ResolveFunction(kC));
  return AI_C_RunAgain;
}

// Executes D and passes on what is not the normal end.
int Executing() {
  Note('A');
  const u32 r = AI_EvalFunc_AIExecute_C(MOD_ResolveFunction(kD));
  g_answers.push_back(MOD_PassOn(r) ? r : static_cast<u32>(MOD_C_Done));
  if (MOD_PassOn(r)) return static_cast<int>(r);
  return MOD_C_Done;
}
int Inner() {
  Note('D');
  const u32 r = g_inner;
  g_inner = MOD_C_Done;
  return static_cast<int>(r);
}

int SwitchToB() {
  Note('A');
  const int r = MOD_SwitchCurrentTrack(MOD_ResolveFunction(kB));
  g_answers.push_back(static_cast<u32>(r));
  return r;
}
int SwitchTrack3ToC() {
  Note('A');
  const int r = MOD_SwitchTrack(3, MOD_ResolveFunction(kC));
  g_answers.push_back(static_cast<u32>(r));
  return r;
}

class Models : public modtest::HeroWorld {
 protected:
  void SetUp() override {
    modtest::HeroWorld::SetUp();
    g_ran.clear();
    g_answers.clear();
    g_result = MOD_C_Done;
    g_slot = 7;
    g_inner = MOD_C_Done;
    g_resolves = 0;
    g_resolved = nullptr;
  }
  std::vector<Ran> RanOn(OBJ_tdst_GameObject* o) const {
    std::vector<Ran> out;
    for (const Ran& r : g_ran)
      if (r.object == o) out.push_back(r);
    return out;
  }
  static std::vector<Ran> Seq(OBJ_tdst_GameObject* o, const std::string& letters) {
    std::vector<Ran> out;
    for (char c : letters) out.push_back({o, c});
    return out;
  }
};

// ---------------------------------------------------------------------------
// The reference cache

TEST_F(Models, ARoutineResolvesOncePerWorldLoad) {
  Load(HeroVars(), {{kA, MOD_Native<Resolving>}, {kB, MOD_Native<NoteB>}}, {kA, 0, 0, 0, 0});
  AI_tdst_Function* a = Function(kA);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ul_LoadStamp, 0u);
  EXPECT_EQ(WOR_gi_LoadCounter, 1);

  Step();
  EXPECT_EQ(g_resolves, 1);  // stamp 0 against counter 1
  EXPECT_EQ(a->ul_LoadStamp, 1u);
  EXPECT_EQ(g_resolved, Function(kB));
  Step();
  EXPECT_EQ(g_resolves, 1);

  // A world-list change resets the worlds: the same keys resolve again.
  WOR_ResetWorld(World(), 15);
  EXPECT_EQ(WOR_gi_LoadCounter, 2);
  g_resolved = nullptr;
  Step();
  EXPECT_EQ(g_resolves, 2);
  EXPECT_EQ(g_resolved, Function(kB));
  EXPECT_EQ(a->ul_LoadStamp, 2u);
}

MOD_tdst_ProcStamp g_procStamp;
i32 g_procResolves = 0;
void Procedure(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (g_procStamp.MustResolve()) ++g_procResolves;
}

TEST_F(Models, AProcedureResolvesOnItsFirstCallBeforeAnyLoad) {
  g_procStamp = {};
  g_procResolves = 0;
  ASSERT_EQ(WOR_gi_LoadCounter, 0);
  Procedure(nullptr);
  EXPECT_EQ(g_procResolves, 1);
  Procedure(nullptr);
  EXPECT_EQ(g_procResolves, 1);
  ++WOR_gi_LoadCounter;
  Procedure(nullptr);
  EXPECT_EQ(g_procResolves, 2);
}

// ---------------------------------------------------------------------------
// Results of a table routine in the AI pass

TEST_F(Models, ResultsOfATableRoutine) {
  struct Case {
    int result;
    i32 left;              // what the routine leaves in its node slot
    i32 slot;              // track 0's node slot after the pass
    const char* onHero;    // what ran on the object the pass took first
    const char* onOther;   // and on the one after it
  } cases[] = {
      {MOD_C_Done, 7, -1, "AB", "AB"},  // slot back to the native entry, next track runs
      {MOD_C_Keep, 7, 7, "AB", "AB"},   // slot kept
      {MOD_C_Keep, -1, -1, "AB", "AB"},  // -1 left in the slot: the native entry, as 1000
      {1, 7, -1, "A", "A"},             // later tracks skipped
      {4, 7, -1, "AB", "AB"},           // as the normal end
      {-1, 7, -1, "AB", "AB"},
      {6, 7, 7, "A", "A"},              // destroyed: the track untouched, the object's run ends
      // The pass stops. (Last: the object it left out keeps the mark of the
      // pass before, so the next pass passes over it.)
      {3, 7, -1, "A", ""},
  };
  Load(HeroVars(), {{kA, MOD_Native<Answering>}, {kB, MOD_Native<NoteB>}}, {kA, kB, 0, 0, 0}, 2);
  OBJ_tdst_GameObject* other = Object(instances_[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    g_ran.clear();
    g_result = c.result;
    g_slot = c.left;
    Step();
    ASSERT_FALSE(g_ran.empty());
    OBJ_tdst_GameObject* first = g_ran[0].object;
    OBJ_tdst_GameObject* second = first == hero_ ? other : hero_;
    EXPECT_EQ(RanOn(first), Seq(first, c.onHero));
    EXPECT_EQ(RanOn(second), Seq(second, c.onOther));
    EXPECT_EQ(first->pst_Behaviour->pst_AIInstance->al_NodeSlots[0], c.slot);
  }
}

TEST_F(Models, ResultFiveRunsTheTracksNewFunctionAtOnce) {
  Load(HeroVars(), {{kA, MOD_Native<SwitchNow>}, {kB, MOD_Native<NoteB>}, {kC, MOD_Native<NoteC>}},
       {kA, kB, 0, 0, 0});
  Step();
  EXPECT_EQ(RanOn(hero_), Seq(hero_, "ACB"));
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kC));
}

TEST_F(Models, NestedResultsArePassedOn) {
  struct Case {
    u32 inner;
    const char* ran;
    u32 answered;
  } cases[] = {
      {AI_C_RunAgain, "ADADB", AI_C_RunAgain},  // the caller returns 5: its track runs again
      {AI_C_EndTrack, "ADB", AI_C_EndTrack},    // 4 is passed on
      {AI_C_StopInstance, "AD", AI_C_StopInstance},
      {MOD_C_Done, "ADB", MOD_C_Done},
      {AI_C_Suspend, "ADB", MOD_C_Done},        // AIExecute gives 1000 for the others
  };
  Load(HeroVars(), {{kA, MOD_Native<Executing>}, {kB, MOD_Native<NoteB>}, {kD, MOD_Native<Inner>}},
       {kA, kB, 0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    g_ran.clear();
    g_answers.clear();
    g_inner = c.inner;
    Step();
    EXPECT_EQ(RanOn(hero_), Seq(hero_, c.ran));
    ASSERT_FALSE(g_answers.empty());
    EXPECT_EQ(g_answers.front(), c.answered);
    // The nested run keeps the caller's function and node slot.
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kA));
    EXPECT_EQ(Instance()->al_NodeSlots[0], -1);
  }
}

// ---------------------------------------------------------------------------
// Track switches

TEST_F(Models, ASwitchOfTheCurrentTrackRunsTheNewFunctionNextFrame) {
  Load(HeroVars(), {{kA, MOD_Native<SwitchToB>}, {kB, MOD_Native<NoteB>}}, {0, 0, kA, 0, 0});
  Step();
  EXPECT_EQ(RanOn(hero_), Seq(hero_, "A"));
  EXPECT_EQ(g_answers, std::vector<u32>{1000});
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kB));
  EXPECT_EQ(Instance()->al_NodeSlots[2], -1);
  g_ran.clear();
  Step();
  EXPECT_EQ(RanOn(hero_), Seq(hero_, "B"));
}

TEST_F(Models, ASwitchOfALaterTrackRunsInTheSameFrame) {
  Load(HeroVars(), {{kA, MOD_Native<SwitchTrack3ToC>}, {kC, MOD_Native<NoteC>}}, {0, 0, kA, 0, 0});
  Step();
  EXPECT_EQ(RanOn(hero_), Seq(hero_, "AC"));
  EXPECT_EQ(g_answers, std::vector<u32>{1000});
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), Function(kC));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kA));  // its own track stays
}

// ---------------------------------------------------------------------------
// The procedure frame

struct Globals {
  AI_tdst_Instance* currentInstance = AI_gpst_CurrentInstance;
  AI_tdst_Instance* applyInstance = AI_gpst_ApplyInstance;
  OBJ_tdst_GameObject* applyObject = AI_gpst_ApplyGameObject;
  OBJ_tdst_GameObject* currentObject = AI_gpst_CurrentGameObject;
  bool operator==(const Globals&) const = default;
};

OBJ_tdst_GameObject* g_third = nullptr;
std::vector<Globals> g_inside;

void Inner2(OBJ_tdst_GameObject* object, bool early) {
  MOD_ProcFrame frame(object);
  g_inside.push_back(Globals{});
  if (early) return;
  g_inside.push_back(Globals{});
}

void Outer(OBJ_tdst_GameObject* object, bool early) {
  MOD_ProcFrame frame(object);
  g_inside.push_back(Globals{});
  Inner2(g_third, early);
  g_inside.push_back(Globals{});
  if (early) return;
  Inner2(g_third, false);
}

TEST_F(Models, ProceduresOnOtherObjectsLeaveTheGlobalsAsTheyWere) {
  Load(HeroVars(), {{kB, MOD_Native<NoteB>}}, {0, 0, 0, 0, 0}, 2);
  OBJ_tdst_GameObject* other = Object(instances_[1]);
  g_third = Loose();
  for (bool early : {true, false}) {
    SCOPED_TRACE(early);
    g_inside.clear();
    // The applied pair differs from the current pair, as after an object access.
    AI_gpst_CurrentGameObject = hero_;
    AI_gpst_CurrentInstance = Instance();
    AI_gpst_ApplyGameObject = other;
    AI_gpst_ApplyInstance = nullptr;
    const Globals before;
    Outer(other, early);
    EXPECT_EQ(Globals{}, before);
    const Globals onOther{instances_[1], instances_[1], other, other};
    const Globals onThird{nullptr, nullptr, g_third, g_third};
    ASSERT_GE(g_inside.size(), 3u);
    EXPECT_EQ(g_inside[0], onOther);
    EXPECT_EQ(g_inside[1], onThird);
    EXPECT_EQ(g_inside.back(), early ? onOther : onThird);
  }
}

// ---------------------------------------------------------------------------
// Actor codes and other objects' variables

TEST_F(Models, AnActorCodeResolvesAtEveryUseAndStaysInTheVariable) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0}, 3);
  OBJ_tdst_GameObject* first = Object(instances_[1]);
  OBJ_tdst_GameObject* second = Object(instances_[2]);
  Tarvek_tdst_Vars* v = Vars();
  ASSERT_NE(v, nullptr);
  v->o_InteractionObject.ul_Word = 2;
  MOD_SetInt(instances_[1]->pc_VarsBuffer.get(), 1208, 11);
  MOD_SetInt(instances_[2]->pc_VarsBuffer.get(), 1208, 22);

  AI_EvalFunc_AISetActorSlot_C(first, 1);
  EXPECT_EQ(v->o_InteractionObject.Get(), first);
  i32 behaviour = 0;
  EXPECT_TRUE(MOD_ReadOtherVar(v->o_InteractionObject.ul_Word, 1208, &behaviour, 4));
  EXPECT_EQ(behaviour, 11);
  {
    MOD_ProcFrame frame(v->o_InteractionObject.ul_Word);
    EXPECT_EQ(frame.Object(), first);
    EXPECT_EQ(AI_gpst_CurrentInstance, instances_[1]);
  }

  AI_EvalFunc_AISetActorSlot_C(second, 1);
  EXPECT_EQ(v->o_InteractionObject.Get(), second);
  EXPECT_TRUE(MOD_ReadOtherVar(v->o_InteractionObject.ul_Word, 1208, &behaviour, 4));
  EXPECT_EQ(behaviour, 22);
  const i32 written = 33;
  EXPECT_TRUE(MOD_WriteOtherVar(2, 1208, &written, 4));
  EXPECT_EQ(MOD_GetInt(instances_[2]->pc_VarsBuffer.get(), 1208), 33);
  EXPECT_EQ(v->o_InteractionObject.ul_Word, 2u);

  // Code 1 is the main actor; an object without an instance reads nothing.
  OBJ_gpst_MainActor = hero_;
  EXPECT_EQ(MOD_Object(1), hero_);
  EXPECT_FALSE(MOD_ReadOtherVar(plat::PtrToWord(Loose()), 1208, &behaviour, 4));
  // A position past the other object's buffer is refused.
  EXPECT_FALSE(MOD_WriteOtherVar(2, 4818, &written, 4));
}

TEST_F(Models, CachedVariablesOfTheUniverseAndOfOtherObjects) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0}, 2);
  AI_gpst_UniverseInstance = instances_[1];
  const u32 universe = plat::PtrToWord(instances_[1]);
  EXPECT_EQ(AIC_GetObjectInstance(universe), instances_[1]);
  EXPECT_EQ(MOD_Object(universe), nullptr);
  // f_StickRatio is a float at +3232 of the hero layout.
  EXPECT_EQ(MOD_CacheOtherVar(universe, 3232, MOD_VarKind::Float), instances_[1]->pc_VarsBuffer.get() + 3232);
  EXPECT_EQ(MOD_CacheOtherVar(plat::PtrToWord(hero_), 1208, MOD_VarKind::Int), Instance()->pc_VarsBuffer.get() + 1208);
  // Declared with another type, or not declared: refused with an error line.
  EXPECT_EQ(MOD_CacheOtherVar(universe, 3232, MOD_VarKind::Int), nullptr);
  EXPECT_EQ(MOD_CacheOtherVar(universe, 3234, MOD_VarKind::Float), nullptr);
  EXPECT_EQ(MOD_CacheOtherVar(plat::PtrToWord(Loose()), 0, MOD_VarKind::Float), nullptr);
  EXPECT_NE(Log().find("[Error] MOD_CacheOtherVar() - object"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Messages

TEST_F(Models, TheMessageLoopTakesTheLatestFirst) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  AI_tdst_Message zero;
  std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
  AI_tdst_Message m = MOD_NewMessage();
  EXPECT_EQ(std::memcmp(&m, &zero, sizeof(m)), 0);
  for (i32 id : {4, 5, 6}) {
    m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = id * 16;
    AI_EvalFunc_MSGSend_C(hero_, &m);
  }
  std::vector<i32> seen;
  std::vector<i32> left;
  MOD_ForEachMessage(hero_, [&](const AI_tdst_Message& msg) {
    seen.push_back(msg.i_Id);
    left.push_back(AI_EvalFunc_MSGGetNumber_C(hero_));
    EXPECT_EQ(msg.i_Type, msg.i_Id * 16);
  });
  EXPECT_EQ(seen, (std::vector<i32>{6, 5, 4}));
  EXPECT_EQ(left, (std::vector<i32>{2, 1, 0}));
}

// ---------------------------------------------------------------------------
// Float to int

TEST(ModelFloats, StoredRoundToNearestEvenPassedCutTowardZero) {
  struct Case {
    float in;
    i32 stored;
    i32 passed;
  } cases[] = {
      {2.5f, 2, 2}, {3.5f, 4, 3}, {-0.5f, 0, 0}, {2.7f, 3, 2}, {-2.7f, -3, -2}, {-1.5f, -2, -1},
      {1e10f, 1410065408, INT32_MIN},  // stored: the low word of the nearest integer
      {std::nanf(""), 0, INT32_MIN},  // stored: NaN leaves 0 in the low word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MOD_FloatToInt(c.in), c.stored);
    EXPECT_EQ(MOD_FloatArgToInt(c.in), c.passed);
  }
}

// ---------------------------------------------------------------------------
// The world-load counter

TEST_F(Models, WorldLoadsAndResetsRaiseTheLoadCounter) {
  const i32 before = WOR_gi_LoadCounter;
  WOR_ResetWorld(World(), 0);
  EXPECT_EQ(WOR_gi_LoadCounter, before + 1);
  WOR_ResetWorld(nullptr, 0);
  EXPECT_EQ(WOR_gi_LoadCounter, before + 1);
}

}  // namespace

}  // namespace models_test
