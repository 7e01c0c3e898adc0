// The hero's event and game-flow messages and the purge of waiting
// weapon-on events.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "collision/col/col_res.h"
#include "base/math/math.h"
#include "models/managers/global_probe.h"
#include "models/hero/tarvek_message_world.h"

namespace {

using msgtest::V;

// Sends hand-built messages straight to the hero's two message handlers and checks the variables,
// zones, trails, generators and mailboxes they leave behind. Event builds messages of id 2 and
// Flow messages of id 7, and both return the handler's answer. Ground fakes a collision report for
// kinds that look at the surface underfoot, while the particle probe and the recorded calls show
// effects that leave nothing in the hero's variables. Generator counts add up over a test, so
// cases compare them before and after, and a case clears the probe or the call record before its
// event where old entries would disturb it.
class TarvekEvents : public msgtest::MessageWorld {
 protected:
  i32 Event(i32 kind, i32 value = 0, float f1 = 0.0f, OBJ_tdst_GameObject* object = nullptr) {
    AI_tdst_Message m = Msg(2, kind, value);
    m.f_Float1 = f1;
    m.pst_Object = object;
    m.pst_Sender = marker_;
    // No case expects -1, so an expected 0 proves that the handler wrote its answer instead of
    // leaving it untouched.
    i32 handled = -1;
    Tarvek_ProcessEventMessages(hero_, &handled, &m);
    return handled;
  }
  i32 Flow(i32 kind, i32 value = 0) {
    AI_tdst_Message m = Msg(7, kind, value);
    // The sequence flags and the end action do not travel in the message. Tests set them in the
    // hero's variables before calling this.
    m.pst_Sender = marker_;
    i32 handled = -1;
    Tarvek_ProcessGameFlowMessages(hero_, &handled, &m);
    return handled;
  }
  std::vector<i32> Feedback() {
    std::vector<i32> kinds;
    // This reads every call recorded since the last clear, so a test must clear calls_ before the
    // event it wants to judge.
    for (const std::string& c : calls_.Named("GameInterfaceManager_PlayFeedback")) {
      unsigned manager = 0;
      i32 kind = 0;
      // Both fields must parse. A record in another form fails the test here, and the loop still
      // goes on with kind 0.
      EXPECT_EQ(std::sscanf(c.c_str(), "GameInterfaceManager_PlayFeedback %u %d", &manager, &kind), 2);
      kinds.push_back(kind);
    }
    return kinds;
  }
  // A ground report of the hero on a surface of the type (-1: none).
  void Ground(i32 type) {
    auto* surface = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    // The type is narrowed to an unsigned byte, so -1 is stored as 255.
    surface->uc_Type = static_cast<u8>(type);
    // The report goes on pointing at this surface after the helper returns, so the surface is kept
    // here and freed in TearDown.
    surfaces_.push_back(surface);
    // Old reports are dropped first because the surface is attached to report 0 below.
    World()->l_NbReports = 0;
    Touch(0, Loose(), 0x40);
    World()->dst_Reports[0].pst_Surface = surface;
  }
  void SetUp() override {
    MessageWorld::SetUp();
    probe = std::make_unique<globaltest::ParticleProbe>();
  }
  void TearDown() override {
    // The probe was made after the base world was set up, so it goes before that world is taken
    // down.
    probe.reset();
    for (void* s : surfaces_) MEM_Free(s);
    MessageWorld::TearDown();
  }
  std::vector<void*> surfaces_;
  // The particles the Global object makes for the materials a test watches.
  std::unique_ptr<globaltest::ParticleProbe> probe;
};

// Values 1 and 2 both switch set 2, value 3 switches set 1 and value 0 set 0. Sub-state 1140
// blocks a weapon-on completely, even the clearing of the queue, but does not block a weapon-off.
TEST_F(TarvekEvents, WeaponOnAndOffSwitchTheSetTheValueNames) {
  struct Case {
    const char* name;
    i32 kind, subState, value, queue, set;
    bool on, queueCleared;
  } cases[] = {
      {"on in state 1140: nothing", 213, 1140, 1, 3, -1, false, false},
      {"on, foot 1: set 2", 213, 1000, 1, 3, 2, true, true},
      {"on, foot 2: set 2", 213, 1000, 2, 0, 2, true, true},
      {"on, value 3: set 1", 213, 1000, 3, 0, 1, true, true},
      {"on, value 0 as it is", 213, 1000, 0, 0, 0, true, true},
      {"off, value 1: set 2", 214, 1140, 1, 2, 2, false, true},
  };
  // The foot collision object snaps to the foot a weapon-on names.
  OBJ_tdst_GameObject* footZone = Loose();
  Bind(leaftest::kFootCollision, footZone);
  OBJ_tdst_GameObject* feet[2] = {Loose(), Loose()};
  Vars()->o_Foot1.Set(feet[0]);
  Vars()->o_Foot2.Set(feet[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    // A weapon-on from the case before may have attached the object to a foot, so it is detached
    // to let each case show its own snap.
    AI_EvalFunc_OBJDetachFather_C(footZone);
    for (i32 i = 0; i < 3; ++i) {
      // The three sets start opposite to what the event does: all on for a weapon-off, all off for
      // a weapon-on. A wrongly switched set then shows as well as a missed one.
      if (c.kind == 214) AI_EvalFunc_COLSetZDEActivation_C(zoneSlots_[i], 0x08, 0);
      else AI_EvalFunc_COLSetZDEActivation_C(zoneSlots_[i], 0, 0x08);
    }
    v->i_SubState = c.subState;
    v->mi_AttackQueueCount = c.queue;
    EXPECT_EQ(Event(c.kind, c.value), 0);
    // The named set must have the new state and the others their starting one. For kind 214 with
    // value 1, set 2 is off and sets 0 and 1 are still on. With set -1 no index matches, so all
    // three must still be off.
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(ZoneOn(zoneSlots_[i]), i == c.set ? c.on : c.kind == 214) << i;
    EXPECT_EQ(v->mi_AttackQueueCount, c.queueCleared ? 0 : c.queue);
    // Values 1 and 2 are the feet, so value 2 looks up feet[1]. A weapon-off with value 1 leaves
    // the object detached, although its value names a foot.
    const bool snaps = c.kind == 213 && c.on && (c.value == 1 || c.value == 2);
    EXPECT_EQ(Father(footZone), snaps ? feet[c.value - 1] : nullptr);
  }
}

// The attack chain ends with a weapon-off only when nobody is queued.
TEST_F(TarvekEvents, WeaponOffWithAnEmptyQueueEndsTheChain) {
  Tarvek_tdst_Vars* v = Vars();
  for (i32 queue : {0, 2}) {
    v->mi_AttackQueueCount = queue;
    // The mark is set again in each round because the round with the empty queue clears it.
    v->i_StanceItemMark = 4;
    Event(214, 3);
    EXPECT_EQ(v->i_StanceItemMark, queue == 0 ? 0 : 4) << queue;
  }
}

// A piece counts only while the gate variable is 2. With 7 pieces the next one makes 8, so the
// count returns to 0 and the maximum goes from 4 to 5. At 10 slots the count stays at 7 and no
// feedback plays, but the refill still happens.
TEST_F(TarvekEvents, APickupCountsPiecesTowardANewPowerSlot) {
  struct Case {
    const char* name;
    i32 gate, slotsMax, pieces;
    i32 slotsMaxAfter, piecesAfter;
    std::vector<i32> feedback;
    bool taken;
  } cases[] = {
      {"not collecting", 1, 4, 3, 4, 3, {}, false},
      {"a piece", 2, 4, 3, 4, 4, {1}, true},
      {"the eighth piece gains a slot", 2, 4, 7, 5, 0, {2}, true},
      {"ten slots: only the refill", 2, 10, 7, 10, 7, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    // A new piece is made for each case, so its mailbox starts empty and the count below belongs
    // to this case alone.
    OBJ_tdst_GameObject* piece = Modelled(msgtest::kBeamInstance, V{0, 0, 0});
    v->o_InteractionObject.Set(piece);
    v->b_HealWithoutSource = c.gate;
    v->i_RewindTankMax = c.slotsMax;
    v->i_RewindTanks = 1;
    v->i_PowerGaugeMax = 9;
    v->i_PowerGauge = 2;
    v->i_CodeEffect3Flag = c.pieces;
    calls_.Clear();
    EXPECT_EQ(Event(217), 0);
    EXPECT_EQ(v->i_RewindTankMax, c.slotsMaxAfter);
    EXPECT_EQ(v->i_CodeEffect3Flag, c.piecesAfter);
    // The refill uses the maximum after the upgrade: with the eighth piece the tanks go from 1 to
    // 5, not to 4.
    EXPECT_EQ(v->i_RewindTanks, c.taken ? c.slotsMaxAfter : 1);
    EXPECT_EQ(v->i_PowerGauge, c.taken ? 9 : 2);
    EXPECT_EQ(Feedback(), c.feedback);
    EXPECT_EQ(v->o_InteractionObject.Get(), c.taken ? nullptr : piece);
    // A taken piece is told so by one message of id 2 and kind 215. The check is an ASSERT because
    // the lines after it read that message by index.
    ASSERT_EQ(BoxCount(piece), c.taken ? 1 : 0);
    if (c.taken) {
      EXPECT_EQ(AI_EvalFunc_MSGGet_C(piece, 0)->i_Id, 2);
      EXPECT_EQ(AI_EvalFunc_MSGGet_C(piece, 0)->i_Type, 215);
    }
  }
}

// 100 becomes 115, while 240 + 15 = 255 is cut to 250. At the limit the event still fills health
// to the maximum and still plays feedback 0.
TEST_F(TarvekEvents, ALifeUpgradeRaisesTheMaximumBy15UpTo250) {
  for (auto [before, after] : {std::pair{100, 115}, std::pair{240, 250}, std::pair{250, 250}}) {
    Tarvek_tdst_Vars* v = Vars();
    v->i_MaxHealth = before;
    v->i_Health = 20;
    calls_.Clear();
    Event(249);
    EXPECT_EQ(v->i_MaxHealth, after);
    EXPECT_EQ(v->i_Health, after);
    EXPECT_EQ(Feedback(), std::vector<i32>{0});
  }
}

TEST_F(TarvekEvents, AnInteractionMakesTheHeroWalkToTheObjectInvulnerable) {
  Tarvek_tdst_Vars* v = Vars();
  Put(hero_, V{1, 1, 0});
  OBJ_tdst_GameObject* o = Loose();
  Put(o, V{1, 4, 7});
  v->b_InputEnabled = 1;
  v->b_InteractionDone = 1;
  v->i_Behaviour = 5;
  // The message is built by hand because Event sets the sender to the marker and does not fill the
  // second vector, which becomes the sight for the walk.
  AI_tdst_Message m = Msg(2, 241, 3);
  m.pst_Object = o;
  m.pst_Sender = o;
  m.st_Vector2 = V{0, -1, 0};
  i32 handled = 0;
  Tarvek_ProcessEventMessages(hero_, &handled, &m);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(v->b_WalkToTarget, 1);
  EXPECT_EQ(v->b_InteractionDone, 0);
  EXPECT_EQ(v->i_WalkToFlags, 3);
  EXPECT_EQ(v->o_InteractionObject.Get(), o);
  // The object lies (0, 3, 7) from the hero. The height is dropped and the rest scaled to length
  // 1, which gives (0, 1, 0).
  leaftest::ExpectVec(v->v_TurnToSight, V{0, 1, 0}, 1e-6f);
  leaftest::ExpectVec(v->v_WalkToSight, V{0, -1, 0});
  EXPECT_EQ(v->b_InputEnabled, 0);
  EXPECT_EQ(v->i_Behaviour, 5);  // bit 2 clear: no return to movement
  // Value 4 has bit 2 set, so this time the hero goes from behaviour 5 to behaviour 3, while value
  // 3 had only bits 0 and 1.
  m.i_Value = 4;
  Tarvek_ProcessEventMessages(hero_, &handled, &m);
  EXPECT_EQ(v->i_Behaviour, 3);
}

// Footsteps make particles in every behaviour, but only the climbing and
// balancing ones answer handled.
TEST_F(TarvekEvents, FootstepsAnswerHandledOnlyInTheirBehaviours) {
  // The source of the particles depends on the behaviour: the wall type for 7, the hand type for
  // 8, the ground for 15 and 3. Behaviour 9 is handled when the climb kind is 2 and then emits a
  // climbing element. With kind 0 it acts like a step on the ground and answers 0.
  struct Case {
    i32 behaviour, probe, wall, hand;
    i32 handled, particles, climbElements;
  } cases[] = {
      {7, 0, -1, -1, 1, 0, 0}, {7, 0, 2, -1, 1, 1, 0}, {9, 2, -1, -1, 1, 0, 1}, {8, 0, -1, -1, 1, 0, 0},
      {8, 0, -1, 2, 1, 2, 0},  {15, 0, -1, -1, 1, 2, 0}, {5, 0, -1, -1, 1, 0, 0}, {3, 0, -1, -1, 0, 1, 0},
      {9, 0, -1, -1, 0, 1, 0},
  };
  OBJ_tdst_GameObject* foot = Loose();
  Put(foot, V{0, 0, 0.1f});
  Vars()->o_FootTarget1.Set(foot);
  probe->Watch(global_, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour * 10 + c.probe);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    v->i_ClimbSurfaceKind = c.probe;
    v->i_WallSurfaceType = c.wall;
    v->i_GroundSurface = c.hand;
    v->b_OnSurface53 = 1;
    // Every case stands on watched material 2, so a zero count, as in behaviour 7 with no wall
    // type, shows that the ground was not used in its place.
    Ground(2);
    const i32 before = Emitted(Gen(msgtest::kClimbSteps));
    probe->Clear();
    EXPECT_EQ(Event(218), c.handled);
    EXPECT_EQ(probe->CountAll(), c.particles);
    EXPECT_EQ(Emitted(Gen(msgtest::kClimbSteps)) - before, c.climbElements);
  }
}

// Kind 218 sets mark 1 and kind 219 sets mark 2. The clock stands at 10.0, so a step 9.9 s after
// the surface time still marks and one exactly 10.0 s after does not. With b_OnSurface53 set there
// is no mark even after 1 s.
TEST_F(TarvekEvents, FootstepsOnTheGroundLeaveMarksForTenSeconds) {
  struct Case {
    i32 kind;
    float since;
    i32 alt, marks;
  } cases[] = {{218, 9.9f, 0, 1}, {219, 9.9f, 0, 2}, {218, 10.0f, 0, 0}, {218, 1.0f, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.since);
    Tarvek_tdst_Vars* v = Vars();
    v->o_FootTarget1.Set(Loose());
    v->o_FootTarget2.Set(Loose());
    v->i_Behaviour = 3;
    v->i_FootprintFlags = 0;
    v->b_OnSurface53 = c.alt;
    v->f_Surface53Time = 10.0f - c.since;
    Ground(6);
    EXPECT_EQ(Event(c.kind), 0);
    EXPECT_EQ(v->i_FootprintFlags, c.marks);
  }
  // Without a ground report nothing happens.
  probe->Watch(global_, 6);
  World()->l_NbReports = 0;
  // One second back is well inside the window, so only the missing report can hold the step back.
  // The flags are still 0 from the last case.
  Vars()->f_Surface53Time = 9.0f;
  Event(218);
  EXPECT_EQ(Vars()->i_FootprintFlags, 0);
  EXPECT_EQ(probe->CountAll(), 0);
}

// Each value picks its own layers and one hand, and the float of the message is the amount taken
// off: 100 - 30 = 70. Value 4 picks no layer and emits no element.
TEST_F(TarvekEvents, BodyLayersAreLoweredByTheHandThatTouchesThem) {
  struct Case {
    i32 value;
    std::vector<i32> lowered;
    bool hand2;
  } cases[] = {{0, {2, 4}, false}, {1, {0, 3}, true}, {2, {5}, true}, {3, {1}, false}, {4, {}, false}};
  Put(hand1_, V{1, 0, 0});
  Put(hand2_, V{2, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Tarvek_tdst_Vars* v = Vars();
    // All six layers are refilled for each case, so that a layer lowered by an earlier value does
    // not look lowered by this one.
    for (i32 i = 0; i < 6; ++i) v->af_BodyMarks[i] = 100.0f;
    const i32 before = Emitted(Gen(msgtest::kSideLayers));
    Event(245, c.value, 30.0f);
    for (i32 i = 0; i < 6; ++i) {
      const bool lowered = std::find(c.lowered.begin(), c.lowered.end(), i) != c.lowered.end();
      EXPECT_EQ(v->af_BodyMarks[i], lowered ? 70.0f : 100.0f) << i;
    }
    EXPECT_EQ(Emitted(Gen(msgtest::kSideLayers)) - before, c.lowered.empty() ? 0 : 1);
    // Nothing was emitted for this value, so the last element would be the one of an earlier case.
    if (c.lowered.empty()) continue;
    leaftest::ExpectVec(LastElement(Gen(msgtest::kSideLayers)), V{c.hand2 ? 2.0f : 1.0f, 0, 0}, 1e-6f);
    // Oriented by the axes (1, 0, 0), (0, 0, 1), (0, 1, 0).
    const MATH_tdst_Matrix& m = Sources(Gen(msgtest::kSideLayers))->dst_Source[Emitted(Gen(msgtest::kSideLayers))].st_Matrix;
    MATH_tdst_Matrix want;
    // The position is copied from the emitted matrix itself, so the comparison below concerns the
    // axes alone. The position has already been checked against the hand.
    const V x{1, 0, 0}, y{0, 0, 1}, z{0, 1, 0}, at = m.T, unit{1, 1, 1};
    MATH_MakeMatrix(&want, &x, &y, &z, &at, &unit, 1.0f, 6);
    leaftest::ExpectVec(m.I, want.I);
    leaftest::ExpectVec(m.J, want.J);
    leaftest::ExpectVec(m.K, want.K);
  }
}

// The weapon, blend, zone and particle events each reach their procedure.
TEST_F(TarvekEvents, WeaponEventsMoveTheBladesAndTheirTrails) {
  Tarvek_tdst_Vars* v = Vars();
  // Value -1 comes first to give a known start, so that trail 1 going on and trail 0 staying off
  // can both be put down to kind 224.
  Event(225, -1);
  Event(224, 1);
  EXPECT_TRUE(TrailOn(1));
  EXPECT_FALSE(TrailOn(0));
  Event(225, 1);
  EXPECT_FALSE(TrailOn(1));
  Event(230, 1);  // the sword into the hand
  EXPECT_EQ(Father(main_), hand2_);
  EXPECT_EQ(v->b_SwordDrawn, 1);
  Event(229, 1);  // and back into its sheath
  EXPECT_EQ(Father(main_), displayBone_);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  // The side weapon and its glow object hidden and shown together.
  Event(254, 0);
  EXPECT_EQ(v->b_TimePowersEnabled, 0);
  EXPECT_NE(second_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_NE(overlay_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  Event(254, 1);
  EXPECT_EQ(v->b_TimePowersEnabled, 1);
  EXPECT_EQ(second_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(overlay_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  // Kind 264: one trail element from each of the four generators.
  i32 before[4];
  for (i32 i = 0; i < 4; ++i) before[i] = Emitted(trails_[i]);
  Event(264);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Emitted(trails_[i]) - before[i], 1) << i;
}

// The height parameter is the hero's height plus 0.3, so 2.0 gives 2.3. Value 0 emits at foot 1
// and value 5 at foot 2. Every limb has its own x, so an element made at the wrong one would show.
TEST_F(TarvekEvents, SocketElementsRiseWithTheHero) {
  Put(hero_, V{0, 0, 2});
  Put(hand1_, V{1, 0, 0});
  OBJ_tdst_GameObject* foot1 = Loose();
  OBJ_tdst_GameObject* foot2 = Loose();
  Put(foot1, V{3, 0, 0});
  Put(foot2, V{4, 0, 0});
  Vars()->o_Foot1.Set(foot1);
  Vars()->o_Foot2.Set(foot2);
  OBJ_tdst_GameObject* sockets = Gen(msgtest::kSockets);
  for (auto [value, x] : {std::pair{0, 3.0f}, std::pair{5, 4.0f}}) {
    Event(269, value);
    EXPECT_FLOAT_EQ(Generator(sockets)->af_Param[23], 2.3f);
    EXPECT_FLOAT_EQ(Generator(sockets)->af_Param[1], 0.15f);
    leaftest::ExpectVec(LastElement(sockets), V{x, 0, 0}, 1e-6f);
  }
}

TEST_F(TarvekEvents, ZoneAndPlacementEvents) {
  Tarvek_tdst_Vars* v = Vars();
  // Zone targets from an offset of 0 or 0.3 ahead, over 0.2 s; other values nothing.
  struct Case {
    i32 value;
    bool blends;
    float y;
  } cases[] = {{0, true, 0.0f}, {1, true, 0.3f}, {2, false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    v->f_ZdeBlend = 1.0f;
    v->f_ZdeBlendDuration = 0.0f;
    // The targets get a value that the blend would not produce, so old targets cannot pass for new
    // ones.
    for (i32 i = 0; i < 3; ++i) v->av_ZdeBlendTo[i] = V{9, 9, 9};
    Event(247, c.value);
    EXPECT_EQ(v->f_ZdeBlend, c.blends ? 0.0f : 1.0f);
    EXPECT_EQ(v->f_ZdeBlendDuration, c.blends ? 0.2f : 0.0f);
    if (c.blends) {
      Tarvek_tdst_Vars* w = Vars();
      // A blend started directly with a zero offset gives the reference target. The event is then
      // sent again, and its target must differ from that by the offset alone, 0.3 in y for value
      // 1.
      V zero{0, 0, 0};
      w->f_ZdeBlend = 1.0f;
      Tarvek_fn_StartZdeCentreBlend(hero_, &zero, 0.2f);
      // This must be a copy, because the event below writes the same array again.
      const V base = w->av_ZdeBlendTo[0];
      Event(247, c.value);
      leaftest::ExpectVec(v->av_ZdeBlendTo[0], V{base.x, base.y + c.y, base.z}, 1e-6f);
    }
  }
  // Kind 235 sets the zones up for the mode, and turns zones 0, 1, 4 on in action 42.
  AI_EvalFunc_COLSetZDEActivation_C(hero_, 0, 0x13);
  // 0x13 is bits 0, 1 and 4. They were cleared just before and must stay clear, because the hero
  // is not in action 42 yet.
  Event(235, 2);
  EXPECT_EQ(v->i_ZdeMode, 2);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(hero_) & 0x13, 0);
  AI_EvalFunc_ACTSetAction_C(hero_, 42);
  // Without action 42 the check of the zones below would prove nothing, so the test stops here if
  // the action was not taken.
  ASSERT_EQ(AI_EvalFunc_ACTGetAction_C(hero_), 42);
  Event(235, 1);
  EXPECT_EQ(v->i_ZdeMode, 1);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(hero_) & 0x13, 0x13);
  // Kind 238 clears the gesture and command words, and stamps the reset
  // only after a real stick move.
  for (auto [ratio, stamped] : {std::pair{0.25f, false}, std::pair{0.3f, true}}) {
    // A ratio of 0.25 still counts as the stick at rest and 0.3 as a move. Only the time stamp
    // depends on it: the three words are cleared in both cases.
    v->f_PrevStickRatio = ratio;
    v->f_LastInputResetTime = 1.0f;
    v->i_LastInputEvent = v->i_QueuedCommand = v->i_LastCommand = 5;
    Event(238);
    EXPECT_EQ(v->f_LastInputResetTime, stamped ? 10.0f : 1.0f);
    EXPECT_EQ(v->i_LastInputEvent, 0);
    EXPECT_EQ(v->i_QueuedCommand, 0);
    EXPECT_EQ(v->i_LastCommand, 0);
  }
}

// Landings and hand contacts make particles of the ground's material.
TEST_F(TarvekEvents, LandingAndHandParticles) {
  // A ground of -2 means that no report is made at all, which differs from a report whose surface
  // has no type. The hand column goes into i_GroundSurface, which the hand kinds use in behaviour
  // 7 and ignore in behaviour 3.
  struct Case {
    const char* name;
    i32 kind, behaviour, hand, ground, particles, soft;
  } cases[] = {
      {"landing on a material", 257, 3, -1, 2, 1, 0},
      {"no landing without a ground report", 257, 3, -1, -2, 0, 0},
      {"hand in behaviour 7", 258, 7, 2, -2, 2, 0},
      {"hand without a material", 259, 7, -1, -2, 0, 0},
      {"hand outside behaviour 7", 259, 3, 2, -2, 0, 0},
  };
  probe->Watch(global_, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    v->i_GroundSurface = c.hand;
    // The report of an earlier case would still be there and would let a landing without ground
    // make particles.
    World()->l_NbReports = 0;
    if (c.ground != -2) Ground(c.ground);
    probe->Clear();
    Event(c.kind);
    EXPECT_EQ(probe->CountAll(), c.particles);
  }
}


// The event does two different things. From the fight it drops the target and the lock and returns
// to behaviour 3. When the hero is already in movement it sheathes the sword and plays an action
// from the movement table.
TEST_F(TarvekEvents, SheathingLeavesTheFightForMovement) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 10;
  v->o_FightTarget.Set(Loose());
  v->b_GuardTargetLock = 5;
  v->i_MoveSpeed = 2;
  v->i_IdleStep = 3;
  v->i_IdleRepeat = 3;
  OBJ_tdst_GameObject* list = RealActorList();
  // The flag starts at 1 so that an unwanted end of the power state, which sets it to 0, would be
  // noticed.
  soldiertest::SetHub(list, ACTORLIST_C_FastSpawn, 1);
  calls_.Clear();
  Event(263);
  // Outside the power state its end does nothing: no fast-forward switch.
  EXPECT_TRUE(calls_.Named("ActorList_fn_SetFastForward").empty());
  EXPECT_EQ(ListInt(list, ACTORLIST_C_FastSpawn), 1);
  EXPECT_EQ(v->o_FightTarget.Get(), nullptr);
  EXPECT_EQ(v->b_GuardTargetLock, 0);
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(v->i_IdleStep, 0);
  EXPECT_EQ(v->i_IdleRepeat, 0);
  // In movement the stance action of the row and column plays.
  v->i_Behaviour = 3;
  v->b_SwordDrawn = 1;
  v->b_OnSurface53 = 1;
  v->i_MoveSpeed = 1;
  // Only this cell gets the number 77, so playing 77 proves that row 1 and column 2 were chosen.
  // Column 2 agrees with the move set checked below.
  v->ai_MoveActions(1, 2) = 77;
  v->f_IdleTimerLength = 4.0f;
  Event(263);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  EXPECT_EQ(v->i_MoveSet, 2);
  EXPECT_EQ(ActionOf(hero_), 77);
  EXPECT_EQ(v->f_SwordToggleTime, 10.0f);
  // The start is moved back by the length, 10 - 4 = 6, so start plus length is the present time
  // and the idle timer is already due.
  EXPECT_EQ(v->f_IdleTimerStart, 6.0f);
}

TEST_F(TarvekEvents, SmallSwitches) {
  Tarvek_tdst_Vars* v = Vars();
  Event(255);
  EXPECT_EQ(v->i_WindMode, 2);
  Event(256);
  EXPECT_EQ(v->i_WindMode, 0);
  Event(236, 42);
  EXPECT_EQ(v->i_ComboCount, 42);
  Event(237);
  EXPECT_EQ(v->mf_LastTimeMark, 10.0f);
  v->i_FlashState = 0;
  Event(266);
  EXPECT_EQ(v->i_FlashState, 1);
  v->b_HoldLandAlt = 0;
  Event(700);
  EXPECT_EQ(v->b_HoldLandAlt, 1);
  OBJ_tdst_GameObject* source = Loose();
  Event(244, 0, 0.0f, source);
  EXPECT_EQ(v->mo_SavedVisualSource.Get(), source);
  Event(267, 1);
  // With no bits to set and none to clear, the call changes nothing and serves to read the flags.
  EXPECT_NE(AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0) & 0x40000, 0);
  Event(267, 0);
  EXPECT_EQ(AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0) & 0x40000, 0);
  v->b_InputEnabled = 1;
  Event(234, 0);
  EXPECT_EQ(v->b_InputEnabled, 0);
  // Only the linked enemy's own notice clears it.
  v->b_GuardTargetLock = static_cast<i32>(plat::PtrToWord(source));
  // Event sends the marker as the sender. That is not the object whose address the lock holds, so
  // the lock must stay.
  Event(242);
  EXPECT_NE(v->b_GuardTargetLock, 0);
  AI_tdst_Message m = Msg(2, 242);
  m.pst_Sender = source;
  i32 handled = 0;
  Tarvek_ProcessEventMessages(hero_, &handled, &m);
  EXPECT_EQ(v->b_GuardTargetLock, 0);
}

TEST_F(TarvekEvents, TheHealingEffectFollowsKind265) {
  Put(hero_, V{0, 0, 2.0f});
  OBJ_tdst_GameObject* healing = Healing();
  // A bit that has nothing to do with healing is set first, to show that the handler changes its
  // own flag and does not overwrite the whole word.
  Generator(healing)->ul_Flags = 1;
  Event(265, 1);
  EXPECT_TRUE(HealingFlag(healing));
  EXPECT_EQ(Generator(healing)->ul_Flags & 1, 1u);  // the other flags stay
  // The height parameter is the hero's height plus 0.65 normally and plus 0.3 on surface 53: 2.0
  // gives 2.65 or 2.3.
  for (auto [alt, height] : {std::pair{0, 2.65f}, std::pair{1, 2.3f}}) {
    Vars()->b_OnSurface53 = alt;
    Event(265, 0);
    EXPECT_FALSE(HealingFlag(healing));
    EXPECT_FLOAT_EQ(Generator(healing)->af_Param[23], height);
  }
}

TEST_F(TarvekEvents, TheHeldObjectIsDestroyedUnlessItIsTheRunningOne) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* held = Modelled(msgtest::kBeamInstance, V{0, 0, 0});
  v->o_InteractionObject.Set(held);
  EXPECT_EQ(Event(216), 0);
  EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
  // The running object itself: this run ends at once, handled written 0.
  v->o_InteractionObject.Set(hero_);
  // The run stops before the reference is cleared, so the variable still names the hero
  // afterwards, unlike in the case above.
  EXPECT_EQ(Event(216), 0);
  EXPECT_EQ(v->o_InteractionObject.Get(), hero_);
}

// The sword strikes the ground under its tip, and a probe along the hero's
// sight: the ray caster's world holds a thin wall in front of the hero.
class TarvekEventRays : public TarvekEvents {
 protected:
  void SetUp() override {
    TarvekEvents::SetUp();
    // The probe object is a box of no size far below the scene, so that it does not get in the way
    // of the walls the tests place.
    probe_ = BoxCob(V{0, 0, -50}, V{0, 0, 0}, V{0, 0, 0});
    Bind(leaftest::kProbeObject, probe_);
    probe_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(probe_);
  }
  // A box seen by the probe's rays whose surface has the id and type.
  void Wall(V at, V min, V max, u16 id, u8 type) {
    OBJ_tdst_GameObject* wall = BoxCob(at, min, max);
    COL_tdst_Cob* cob = COL_GetCobSet(wall)->dpst_Cobs[0].get();
    auto* table = static_cast<COL_tdst_SurfaceTable*>(MEM_AllocZeroed(sizeof(COL_tdst_SurfaceTable)));
    // The table has a single entry, with the id and the surface at the same index.
    table->ul_Count = 1;
    table->ul_Refs = 1;
    table->pul_Ids = static_cast<u32*>(MEM_AllocZeroed(4));
    table->pul_Ids[0] = id;
    table->dst_Surfaces = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    table->dst_Surfaces[0].uw_Id = id;
    table->dst_Surfaces[0].uc_Type = type;
    cob->pst_Surfaces = table;
    cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    // The shape names its surface by id. It must equal the id in the table, or a hit on the box
    // would not lead to the type given here.
    static_cast<COL_tdst_CobShape*>(cob->p_Shape.get())->ul_SurfaceId = id;
    COL_CreateDetectionList(wall);
    // The pair is added last, when the wall has its surface and its detection list. It joins the
    // wall to the probe, whose rays are the ones meant to find it.
    COL_BroadPhaseAddPair(probe_, wall);
  }
  OBJ_tdst_GameObject* probe_ = nullptr;
};

TEST_F(TarvekEventRays, AProbeAlongTheSightFindsTheWallsMaterial) {
  // Far from the origin so that only the ray from the hero meets the wall.
  Put(hero_, V{50, 0, 0});
  const V south{0, -1, 0};
  AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &south, &msgtest::kUp);
  // The wall is 0.2 thick around y = -0.5, so its near face is 0.4 in front of the hero, who looks
  // along -y.
  Wall(V{50, -0.5f, 0}, V{-1, -0.1f, -1}, V{1, 0.1f, 1}, 7, 3);
  Vars()->i_WallSurfaceType = -1;
  probe->Watch(global_, 3);
  Event(262);
  EXPECT_EQ(Vars()->i_WallSurfaceType, 3);
  // One element of the wall's material at the hero, laid along his sight.
  const std::vector<globaltest::ParticleProbe::Element> made = probe->Take(3);
  ASSERT_EQ(made.size(), 1u);
  leaftest::ExpectVec(made[0].position, V{50, 0, 0});
  leaftest::ExpectVec(made[0].y, south);
  // The x axis is the sight crossed with up: (0, -1, 0) x (0, 0, 1) = (-1, 0, 0).
  leaftest::ExpectVec(made[0].x, V{-1, 0, 0});
  EXPECT_EQ(probe->CountAll(), 0);
}

TEST_F(TarvekEventRays, TheSwordStrikesTheGroundUnderItsTip) {
  // Both walls have the same type and differ in id. Id 53 gives an element from the surface-hit
  // generator and no particle of the material, while id 7 gives the reverse.
  struct Case {
    u16 id;
    i32 elements, particles;
  } cases[] = {{53, 1, 0}, {7, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Banking up: the ray starts 0.5 above the sword and reaches 0.5 down.
    Put(main_, V{20.0f * c.id, 0, 1.0f});
    // The slab reaches from 1.1 to 1.3 in height, inside the ray. The x positions are 1060 and
    // 140, so the wall left by the first case is out of reach in the second.
    Wall(V{20.0f * c.id, 0, 1.2f}, V{-1, -1, -0.1f}, V{1, 1, 0.1f}, c.id, 0x30);
    probe->Watch(global_, 0x30);  // weapon-hit index 3
    const i32 before = Emitted(Gen(msgtest::kSurfaceHit));
    Event(268);
    EXPECT_EQ(Emitted(Gen(msgtest::kSurfaceHit)) - before, c.elements);
    if (c.elements) leaftest::ExpectVec(LastElement(Gen(msgtest::kSurfaceHit)), V{20.0f * c.id, 0, 1.55f}, 1e-5f);
    EXPECT_EQ(probe->Count(1), c.particles);
    EXPECT_EQ(probe->CountAll(), 0);
  }
}

// Adds nothing to the fixture and only gives the game-flow tests a suite name of their own.
class TarvekGameFlow : public TarvekEvents {};

TEST_F(TarvekGameFlow, KindFiveIsHandledAndUnknownKindsAreNot) {
  EXPECT_EQ(Flow(5), 1);
  EXPECT_EQ(Flow(9), 0);
}

// Sequences nest: only the last end gives the pad back.
TEST_F(TarvekGameFlow, NestedSequencesNeedAnEndEach) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 3;
  v->b_InputEnabled = 1;
  // Gravity and speed start away from zero, so that the start can be seen to clear both and the
  // last end has a gravity to bring back.
  const V fall{0, 0, -25.0f}, moving{1, 2, 3};
  AI_EvalFunc_DYNSetGravity_C(hero_, &fall);
  AI_EvalFunc_DYNSetSpeed_C(hero_, &moving);
  EXPECT_EQ(Flow(2), 1);
  leaftest::ExpectVec(Forces()->st_Gravity, V{0, 0, 0});
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  leaftest::ExpectVec(speed, V{0, 0, 0});
  EXPECT_EQ(v->i_Behaviour, 17);
  EXPECT_EQ(v->i_SubState, 1700);
  EXPECT_EQ(Track(2), Function(msgtest::kSequenceFunction));
  // The second start finds gravity already at zero. It must not save that zero over the first
  // value, or the end could not restore -25.
  EXPECT_EQ(Flow(2), 1);
  EXPECT_EQ(v->i_InputLockCount, 2);
  EXPECT_EQ(v->b_InputEnabled, 0);
  // The first end only takes the count from 2 to 1 and answers 0. The second reaches 0, answers 1
  // and gives back the input, behaviour 3 and the gravity.
  EXPECT_EQ(Flow(3), 0);
  EXPECT_EQ(v->i_InputLockCount, 1);
  EXPECT_EQ(v->b_InputEnabled, 0);
  EXPECT_EQ(v->i_Behaviour, 17);
  EXPECT_EQ(Flow(3), 1);
  EXPECT_EQ(v->i_InputLockCount, 0);
  EXPECT_EQ(v->b_InputEnabled, 1);
  EXPECT_EQ(v->i_Behaviour, 3);
  leaftest::ExpectVec(Forces()->st_Gravity, fall);
}

TEST_F(TarvekGameFlow, TheStartFlagsHideAndSheatheTheBlades) {
  // Bit 0 hides the side weapon, bit 1 hides the sword and bit 3 puts the sword on its display
  // bone. A clear bit shows the weapon again, as the last case needs after the two before it.
  struct Case {
    i32 flags;
    bool sideShown, swordShown, sheathed;
  } cases[] = {{0x0, true, true, false}, {0x1, false, true, false}, {0x2, true, false, false},
               {0x8, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Tarvek_tdst_Vars* v = Vars();
    v->mi_SequenceStartFlags = c.flags;
    // The sword goes back into the hand each time, so that finding it on the display bone is the
    // work of this start.
    AI_EvalFunc_OBJSetFather_C(main_, hand2_);
    EXPECT_EQ(Flow(2), 1);
    EXPECT_EQ(v->b_TimePowersEnabled, c.sideShown ? 1 : 0);
    EXPECT_EQ(v->b_SwordEnabled, c.swordShown ? 1 : 0);
    EXPECT_EQ((second_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) == 0, c.sideShown);
    EXPECT_EQ((main_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) == 0, c.swordShown);
    EXPECT_EQ(Father(main_) == displayBone_, c.sheathed);
  }
}

TEST_F(TarvekGameFlow, AnEndWithValueBitOneStaysInvulnerable) {
  Tarvek_tdst_Vars* v = Vars();
  Flow(2);
  v->i_Behaviour = 17;
  // Value 2 still brings the count to 0, so the sequence is over, but the input stays off and the
  // hero stays in behaviour 17.
  EXPECT_EQ(Flow(3, 2), 1);
  EXPECT_EQ(v->i_InputLockCount, 0);
  EXPECT_EQ(v->b_InputEnabled, 0);
  EXPECT_EQ(v->i_Behaviour, 17);
  EXPECT_EQ(v->f_IdleTimerLength, 10.0f);
  // Bit 0: vulnerable again, still in the sequence's behaviour.
  Flow(2);
  EXPECT_EQ(Flow(3, 1), 1);
  EXPECT_EQ(v->b_InputEnabled, 1);
  EXPECT_EQ(v->i_Behaviour, 17);
}

// With value 1 the start does not open a sequence: the lock count stays 0 and the hero does not
// enter behaviour 17. It ends behaviour 23, switches off the input and the three zone sets, and
// goes on to the fight with action 527.
TEST_F(TarvekGameFlow, AStartWithValueOneOnlyLeavesThePowerState) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 23;
  v->b_InputEnabled = 1;
  v->i_InputLockCount = 0;
  v->f_StickAngle = 1.0f;
  for (i32 i = 0; i < 3; ++i) AI_EvalFunc_COLSetZDEActivation_C(zoneSlots_[i], 0x08, 0);
  OBJ_tdst_GameObject* list = RealActorList();
  soldiertest::SetHub(list, ACTORLIST_C_FastSpawn, 1);
  calls_.Clear();
  EXPECT_EQ(Flow(2, 1), 1);
  // The power state ends (fast-forward off, once) with its follow-up into
  // the fight.
  EXPECT_EQ(calls_.Named("ActorList_fn_SetFastForward").size(), 1u);
  // The flag of the real actor list went from 1 to 0, so the switch took effect and was not merely
  // called.
  EXPECT_EQ(ListInt(list, ACTORLIST_C_FastSpawn), 0);
  EXPECT_EQ(v->b_InputEnabled, 0);
  for (i32 i = 0; i < 3; ++i) EXPECT_FALSE(ZoneOn(zoneSlots_[i]));
  EXPECT_EQ(v->f_StickAngle, 0.0f);  // the movement group was reset
  EXPECT_EQ(v->i_InputLockCount, 0);
  EXPECT_EQ(v->i_Behaviour, 10);
  EXPECT_EQ(ActionOf(hero_), 527);
}

// Bit 2 lowers the maximum from 6 to 4 before the bits that fill or empty are applied. With 0x24
// the refill therefore stops at 4 tanks and not at 6, while the gauge goes from 2 to its maximum
// of 8.
TEST_F(TarvekGameFlow, TheEndFlagsApplyInTheirOrder) {
  struct Case {
    i32 flags;
    i32 slots, slotsMax, energy, life;
    bool sideShown, swordShown;
  } cases[] = {
      {0x84, 0, 4, 0, 30, true, true},   // bit 2 then bit 7: emptied
      {0x24, 4, 4, 8, 30, true, true},   // bit 2 then a refill
      {0x10, 1, 6, 2, 90, true, true},   // life to the maximum
      {0x03, 1, 6, 2, 30, false, false}, // both blades hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Tarvek_tdst_Vars* v = Vars();
    v->i_RewindTanks = 1;
    v->i_RewindTankMax = 6;
    v->i_PowerGauge = 2;
    v->i_PowerGaugeMax = 8;
    v->i_Health = 30;
    v->i_MaxHealth = 90;
    v->mi_SequenceEndFlags = c.flags;
    // A count of 1 makes this single end the last one. With a higher count the end would only
    // count down and answer 0.
    v->i_InputLockCount = 1;
    EXPECT_EQ(Flow(3), 1);
    EXPECT_EQ(v->i_RewindTanks, c.slots);
    EXPECT_EQ(v->i_RewindTankMax, c.slotsMax);
    EXPECT_EQ(v->i_PowerGauge, c.energy);
    EXPECT_EQ(v->i_Health, c.life);
    EXPECT_EQ(v->b_TimePowersEnabled, c.sideShown ? 1 : 0);
    EXPECT_EQ(v->b_SwordEnabled, c.swordShown ? 1 : 0);
  }
}

// The end action replaces the usual return to behaviour 3 with the fight, behaviour 10. It is used
// up by this end and reads 0 afterwards, so it cannot act on a later sequence.
TEST_F(TarvekGameFlow, AnEndActionTwoEntersTheFight) {
  Tarvek_tdst_Vars* v = Vars();
  v->mi_SequenceEndAction = 2;
  v->b_SwordDrawn = 1;
  EXPECT_EQ(Flow(3), 1);
  EXPECT_EQ(v->i_Behaviour, 10);
  EXPECT_EQ(ActionOf(hero_), 450);
  EXPECT_EQ(v->mi_SequenceEndAction, 0);
}

// Messages of id 2 and kind 213 stand first and last in the box, around two others, so the purge
// has to handle both ends and keep the middle in order.
TEST_F(TarvekGameFlow, PurgingWeaponOnEventsKeepsTheOthersInOrder) {
  Post(Msg(2, 213, 1));
  Post(Msg(2, 236, 5));
  Post(Msg(7, 3, 6));
  Post(Msg(2, 213, 2));
  Tarvek_RemoveWeaponOnEvents(hero_);
  // The two reads below go by index, so the test stops here if the count is wrong.
  ASSERT_EQ(BoxCount(), 2);
  EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero_, 0)->i_Value, 5);
  EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero_, 1)->i_Value, 6);
  // Kind 213 of another id stays.
  Post(Msg(7, 213, 8));
  Tarvek_RemoveWeaponOnEvents(hero_);
  // The two kept messages and the new one make 3: the purge compares the id as well as the kind.
  EXPECT_EQ(BoxCount(), 3);
}

}  // namespace
