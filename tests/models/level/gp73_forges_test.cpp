// The forge dials: the start, the turns, the flow cut behind a turning dial
// with its drain segments, the timed pipes, the flow followed once no turn
// is pending, and the solved messages.
#include <string>
#include <vector>

#include "ai/library/ai_gro.h"
#include "ai/library/ai_msg.h"
#include "models/level/emitter_objects.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "models/level/gp73_forges/gp73_forges.h"
#include "models/runtime/small_model_world.h"

extern float ENG_gf_GameTime;

namespace gp73_forges_test {

namespace {

constexpr i32 kShown = 0x40, kHidden = 0x40000;

class Gp73 : public smalltest::SmallModelWorld {
 protected:
  using V = GP73_tdst_Vars;
  using Ref = MOD_tdst_ObjRef V::*;

  void SetUp() override {
    SmallModelWorld::SetUp();
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 50.0f;
    LoadModel(GP73FORGES_gst_Model, {},
              {{GP73_C_TimedPipesKey, MOD_Native<GP73_Forges_TimedPipes>},
               {GP73_C_InitKey, MOD_Native<GP73_Forges_Init>},
               {GP73_C_MessagesKey, MOD_Native<GP73_Forges_Messages>}},
              {GP73_C_InitKey, 0, 0, 0, 0});
    forge_ = hero_;
    for (Ref r : kSegments) (Vars()->*r).Set(made_.Make(4));
    for (Ref r : kDials) (Vars()->*r).Set(Peer());
    for (Ref r : kTargets) (Vars()->*r).Set(Peer());
    Vars()->o_SolvedReceiver1.Set(Peer());
    Vars()->o_SolvedReceiver2.Set(Peer());
    Step();  // the start
    Instance()->apst_Tracks[0] = Function(GP73_C_MessagesKey);
  }
  void TearDown() override {
    made_.Clear();
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  // An object of the world with a message box.
  OBJ_tdst_GameObject* Peer() {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    return o;
  }
  V* Vars() { return GP73_Forges_Vars(Instance()); }
  OBJ_tdst_GameObject* O(Ref r) { return (Vars()->*r).Get(); }
  OBJ_tdst_GameObject* Dial(i32 k) { return O(kDials[k]); }
  OBJ_tdst_GameObject* Target(i32 k) { return O(kTargets[k]); }

  // A message of a dial (or any sender) to the forge, then a frame.
  void From(OBJ_tdst_GameObject* sender, i32 type) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = type;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(forge_, &m);
    Frame();
  }
  void Frame() {
    ENG_gf_GameTime += 0.02f;
    Step();
  }
  // A segment flows while its hidden flag is off (showing sets the other).
  bool Shown(Ref r) {
    const i32 flags = AI_EvalFunc_GROGetFlags_C(O(r));
    return (flags & kHidden) == 0 && (flags & kShown) != 0;
  }
  // The ids of the messages in the object's box, taken out.
  std::vector<i32> Ids(OBJ_tdst_GameObject* o) {
    std::vector<i32> out;
    for (const AI_tdst_Message& m : Box(o)) {
      EXPECT_EQ(m.pst_Sender.get(), forge_);
      out.push_back(m.i_Id);
    }
    return out;
  }
  void ClearBoxes() {
    for (Ref r : kDials) Box(O(r));
    for (Ref r : kTargets) Box(O(r));
    Box(O(&V::o_SolvedReceiver1));
    Box(O(&V::o_SolvedReceiver2));
  }
  std::vector<OBJ_tdst_GameObject*> TimedPipes() {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 i = 0; i < 10 && Vars()->ao_TimedPipes[i].ul_Word; ++i) out.push_back(Vars()->ao_TimedPipes[i].Get());
    return out;
  }
  // The reports' texts (the log line ends with the object).
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    const std::string suffix = " " + std::to_string(plat::PtrToWord(forge_));
    for (std::string c : calls_.Named("AIC_ReportError")) {
      c = c.substr(std::string("AIC_ReportError ").size());
      if (c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
        c.resize(c.size() - suffix.size());
      out.push_back(c);
    }
    return out;
  }

  static constexpr Ref kStages[9] = {&V::o_Stage0, &V::o_Stage1, &V::o_Stage2, &V::o_Stage3, &V::o_Stage4,
                                     &V::o_Stage5, &V::o_Stage6, &V::o_Stage7, &V::o_Stage8};
  static constexpr Ref kSegments[17] = {&V::o_Stage0, &V::o_Stage1, &V::o_Stage2,      &V::o_Stage3,
                                        &V::o_Stage4, &V::o_Stage5, &V::o_Stage6,      &V::o_Stage7,
                                        &V::o_Stage8, &V::o_Drain0, &V::o_ExtraDrain0, &V::o_Drain1,
                                        &V::o_ExtraDrain1, &V::o_Drain2, &V::o_ExtraDrain2, &V::o_Drain3,
                                        &V::o_ExtraDrain3};
  static constexpr Ref kDials[4] = {&V::o_Dial0, &V::o_Dial1, &V::o_Dial2, &V::o_Dial3};
  static constexpr Ref kTargets[4] = {&V::o_Target0, &V::o_Target1, &V::o_Target2, &V::o_Target3};

  OBJ_tdst_GameObject* forge_ = nullptr;
  EmitterObjects made_;
  float savedTime_ = 0;
};

// The start: positions 3, 3, 2, 2 (before the last turn too), the solution
// 2, 4, 3, 1, the stage table filled, stage 1 alone flowing, no turn
// pending, the message box on.
TEST_F(Gp73, StartShowsOnlyTheFirstStage) {
  EXPECT_EQ(Vars()->i_FlowStage, 1);
  EXPECT_EQ(Vars()->i_TurnsPending, 0);
  const i32 pos[4] = {3, 3, 2, 2}, solution[4] = {2, 4, 3, 1};
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(Vars()->ai_DialPos[k], pos[k]);
    EXPECT_EQ(Vars()->ai_DialPrevPos[k], pos[k]);
    EXPECT_EQ(Vars()->ai_Solution[k], solution[k]);
  }
  for (i32 s = 0; s < 9; ++s) EXPECT_EQ(Vars()->ao_StageSegments[s].Get(), O(kStages[s])) << s;
  for (Ref r : kSegments) EXPECT_EQ(Shown(r), r == &V::o_Stage1);
  EXPECT_TRUE(forge_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg);
}

// A dial steps forward (4 wraps to 1) or back (1 wraps to 4), keeping the
// position it had.
TEST_F(Gp73, TurnsStepAndWrap) {
  const struct {
    i32 dial, type, from, to;
  } cases[] = {{0, GP73_C_TurnForward, 3, 4}, {1, GP73_C_TurnForward, 4, 1}, {2, GP73_C_TurnBack, 1, 4},
               {3, GP73_C_TurnBack, 2, 1},    {0, 12, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dial * 1000 + c.type);
    Vars()->ai_DialPos[c.dial] = c.from;
    GP73_Forges_Turn(forge_, c.dial, c.type);
    EXPECT_EQ(Vars()->ai_DialPos[c.dial], c.to);
    EXPECT_EQ(Vars()->ai_DialPrevPos[c.dial], c.from);
  }
}

// Dial 0 turning cuts the flow to stage 0; at position 3 it drains its two
// segments (the stage-1 segment and its own), listed and shown. The target
// hears 110 as the turn begins and 111 as it ends; with position 4 the flow
// stays where it is, and the list is emptied.
TEST_F(Gp73, ATurnOfTheFirstDialCutsTheFlowAndDrains) {
  ClearBoxes();
  From(Dial(0), GP73_C_TurnForward);
  EXPECT_EQ(Vars()->i_FlowStage, 0);
  EXPECT_EQ(Vars()->i_TurnsPending, 1);
  EXPECT_EQ(Vars()->ai_DialPos[0], 4);
  EXPECT_TRUE(Shown(&V::o_Stage0));
  EXPECT_TRUE(Shown(&V::o_Stage1));
  EXPECT_TRUE(Shown(&V::o_Drain0));
  EXPECT_FALSE(Shown(&V::o_ExtraDrain0));
  EXPECT_EQ(TimedPipes(), (std::vector<OBJ_tdst_GameObject*>{O(&V::o_Stage1), O(&V::o_Drain0)}));
  EXPECT_EQ(Ids(Target(0)), std::vector<i32>{110});
  // One pending turn does not start the timed routine.
  EXPECT_EQ(Instance()->apst_Tracks[4].get(), nullptr);
  From(Dial(0), GP73_C_TurnEnded);
  EXPECT_EQ(Ids(Target(0)), std::vector<i32>{111});
  EXPECT_EQ(Vars()->i_TurnsPending, 0);
  EXPECT_EQ(Vars()->i_FlowStage, 0);
  EXPECT_TRUE(TimedPipes().empty());
  for (i32 k = 1; k < 4; ++k) EXPECT_TRUE(Ids(Target(k)).empty());
}

// At position 2 the first dial drains three segments; at 1 none.
TEST_F(Gp73, TheDrainDependsOnThePositionBeforeTheTurn) {
  const struct {
    i32 dial, pos, stage;  // the dial, its position, the flow stage before
    std::vector<Ref> drained;
  } cases[] = {
      {0, 2, 1, {&V::o_Stage1, &V::o_Drain0, &V::o_ExtraDrain0}},
      {0, 1, 1, {}},
      {1, 3, 3, {&V::o_Stage3, &V::o_Drain1}},
      {1, 4, 4, {&V::o_Stage3, &V::o_Drain1, &V::o_ExtraDrain1}},
      {2, 2, 5, {&V::o_Stage5, &V::o_Drain2}},
      {2, 3, 6, {&V::o_Stage5, &V::o_Drain2, &V::o_ExtraDrain2}},
      {3, 2, 7, {&V::o_Stage7, &V::o_Drain3}},
      {3, 1, 8, {&V::o_Stage7, &V::o_Drain3, &V::o_ExtraDrain3}},
      {3, 3, 7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dial * 100 + c.pos * 10 + c.stage);
    TearDown();
    SetUp();
    Vars()->ai_DialPos[c.dial] = c.pos;
    Vars()->i_FlowStage = c.stage;
    GP73_Forges_CutFlow(forge_, c.dial);
    std::vector<OBJ_tdst_GameObject*> want;
    for (Ref r : c.drained) want.push_back(O(r));
    EXPECT_EQ(TimedPipes(), want);
    for (Ref r : c.drained) EXPECT_TRUE(Shown(r));
    EXPECT_EQ(Vars()->i_FlowStage, c.dial * 2);
  }
}

// A dial behind the flow changes nothing but its position and the pending
// count: dial 1 while the flow stands at 1 or 2, dial 2 below 5, dial 3
// below 7.
TEST_F(Gp73, ACutBehindTheFlowChangesNothing) {
  const struct {
    i32 dial, stage;
  } cases[] = {{1, 1}, {1, 2}, {2, 4}, {3, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dial * 10 + c.stage);
    TearDown();
    SetUp();
    Vars()->i_FlowStage = c.stage;
    ClearBoxes();
    From(Dial(c.dial), GP73_C_TurnForward);
    EXPECT_EQ(Vars()->i_FlowStage, c.stage);
    EXPECT_EQ(Vars()->i_TurnsPending, 1);
    EXPECT_TRUE(TimedPipes().empty());
    EXPECT_EQ(Ids(Target(c.dial)), std::vector<i32>{110});
  }
}

// A second overlapping turn starts the timed routine and tells no target
// (a turn is pending); one second after the last turn began the listed
// segments stop flowing and the routine ends; the list stays.
TEST_F(Gp73, OverlappingTurnsHideTheDrainedSegmentsASecondLater) {
  ClearBoxes();
  From(Dial(0), GP73_C_TurnBack);  // from 3: drains stage 1 and drain 0
  const float lastTurn = ENG_gf_GameTime + 0.02f;
  From(Dial(1), GP73_C_TurnForward);
  EXPECT_EQ(Ids(Target(0)), std::vector<i32>{110});
  EXPECT_TRUE(Ids(Target(1)).empty());
  EXPECT_EQ(Vars()->i_TurnsPending, 2);
  EXPECT_FLOAT_EQ(Vars()->f_LastTurnTime, lastTurn);
  ASSERT_EQ(Instance()->apst_Tracks[4].get(), Function(GP73_C_TimedPipesKey));
  int frames = 0;
  while (Shown(&V::o_Drain0) && frames < 200) {
    Frame();
    ++frames;
  }
  // Hidden on the first frame whose time is past the last turn + 1 s.
  EXPECT_GT(ENG_gf_GameTime, lastTurn + 1.0f);
  EXPECT_LE(ENG_gf_GameTime, lastTurn + 1.0f + 0.021f);
  EXPECT_FALSE(Shown(&V::o_Stage1));
  EXPECT_EQ(Instance()->apst_Tracks[4].get(), nullptr);
  EXPECT_EQ(TimedPipes().size(), 2u);
}

// Once no turn is pending the flow follows the positions from dial 0 on.
TEST_F(Gp73, TheFlowFollowsThePositions) {
  const struct {
    i32 pos[4];
    i32 stage;  // -1: the stage stays
  } cases[] = {
      {{3, 1, 1, 1}, 1},  {{1, 3, 2, 1}, -1}, {{4, 3, 2, 1}, -1}, {{2, 3, 1, 1}, 3}, {{2, 1, 3, 1}, 2},
      {{2, 2, 3, 1}, 2},  {{2, 4, 2, 1}, 5},  {{2, 4, 1, 1}, 4},  {{2, 4, 4, 1}, 4}, {{2, 4, 3, 2}, 7},
      {{2, 4, 3, 3}, 6},  {{2, 4, 3, 4}, 6},  {{2, 4, 3, 1}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos[0] * 1000 + c.pos[1] * 100 + c.pos[2] * 10 + c.pos[3]);
    TearDown();
    SetUp();
    Vars()->i_FlowStage = 0;
    for (i32 k = 0; k < 4; ++k) Vars()->ai_DialPos[k] = c.pos[k];
    Vars()->i_TurnsPending = 1;
    GP73_Forges_Settle(forge_);
    EXPECT_EQ(Vars()->i_FlowStage, c.stage < 0 ? 0 : c.stage);
    // Stage 1 still flows from the start (the flow stood at 0 here).
    for (i32 s = 0; s < 9; ++s) EXPECT_EQ(Shown(kStages[s]), s == 1 || s == c.stage) << s;
  }
}

// The last turn to end with positions 2, 4, 3, 1 solves the puzzle: 111 to
// the four dials, 110 to both receivers; the same positions with another
// turn still pending wait for it.
TEST_F(Gp73, TheSolvingPositionsAreEvaluatedWhenTheLastTurnEnds) {
  for (i32 k = 0; k < 4; ++k) Vars()->ai_DialPos[k] = (k == 3) ? 2 : std::vector<i32>{2, 4, 3}[k];
  Vars()->i_FlowStage = 7;
  ClearBoxes();
  From(Dial(2), GP73_C_TurnForward);  // 3 -> 4
  From(Dial(3), GP73_C_TurnBack);     // 2 -> 1
  From(Dial(2), GP73_C_TurnBack);     // 4 -> 3: the positions solve...
  EXPECT_EQ(Vars()->i_TurnsPending, 3);
  From(Dial(3), GP73_C_TurnEnded);
  From(Dial(2), GP73_C_TurnEnded);
  EXPECT_NE(Vars()->i_FlowStage, 8);  // ...but a turn is still pending
  for (i32 k = 0; k < 4; ++k) Ids(Dial(k));
  EXPECT_TRUE(Ids(O(&V::o_SolvedReceiver1)).empty());
  From(Dial(2), GP73_C_TurnEnded);
  EXPECT_EQ(Vars()->i_FlowStage, 8);
  EXPECT_TRUE(Shown(&V::o_Stage8));
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(Ids(Dial(k)), std::vector<i32>{111}) << k;
  EXPECT_EQ(Ids(O(&V::o_SolvedReceiver1)), std::vector<i32>{110});
  EXPECT_EQ(Ids(O(&V::o_SolvedReceiver2)), std::vector<i32>{110});
}

// A sender that is no dial only sets the time of the last turn; its turn
// end is ignored; other ids and types are dropped.
TEST_F(Gp73, OnlyDialsTurn) {
  OBJ_tdst_GameObject* stranger = Peer();
  const float before = Vars()->f_LastTurnTime;
  From(stranger, GP73_C_TurnForward);
  EXPECT_GT(Vars()->f_LastTurnTime, before);
  From(stranger, GP73_C_TurnEnded);
  From(Dial(0), 238);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 3;
  m.i_Type = GP73_C_TurnForward;
  m.pst_Sender = Dial(0);
  AI_EvalFunc_MSGSend_C(forge_, &m);
  Frame();
  EXPECT_EQ(Vars()->i_TurnsPending, 0);
  EXPECT_EQ(Vars()->ai_DialPos[0], 3);
  EXPECT_EQ(Vars()->i_FlowStage, 1);
}

// A full list is reported; the drained segments still flow, unlisted. A
// message to nobody is reported and not sent.
TEST_F(Gp73, AFullListAndANullTargetAreReported) {
  std::vector<OBJ_tdst_GameObject*> fillers;
  for (i32 i = 0; i < 10; ++i) {
    fillers.push_back(Loose());
    Vars()->ao_TimedPipes[i].Set(fillers.back());
  }
  calls_.Clear();
  GP73_Forges_CutFlow(forge_, 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"GP73_Forges : _GP63_70_Forges : Out of space in TimedPipes"});
  EXPECT_TRUE(Shown(&V::o_Drain0));
  EXPECT_EQ(TimedPipes(), fillers);

  // One free entry: the first drained segment is listed, the second not.
  Vars()->ao_TimedPipes[9].ul_Word = 0;
  Vars()->i_FlowStage = 1;
  calls_.Clear();
  GP73_Forges_CutFlow(forge_, 0);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(Vars()->ao_TimedPipes[9].Get(), O(&V::o_Stage1));

  for (i32 i = 0; i < 10; ++i) Vars()->ao_TimedPipes[i].ul_Word = 0;
  calls_.Clear();
  Vars()->o_Target1.ul_Word = 0;
  Vars()->i_TurnsPending = 0;
  From(Dial(1), GP73_C_TurnForward);
  EXPECT_EQ(Reports(), std::vector<std::string>{"GP73_Forges : _GP63_70_Forges : Trying to send a message to a NULL destination!"});
}

}  // namespace

}  // namespace gp73_forges_test
