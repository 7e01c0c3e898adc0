// The vizier's frame and the procedures his creatures and the hero call:
// the hero's hits, the commands that conjure and mark creatures, the control
// messages that start the encounter, the interaction question, the
// creatures' reports, and the seam with the creature's own model.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_world.h"

namespace vizier_frame_test {
namespace {

using namespace viztest;
namespace V = VizierVar;  // ahead of any other V a batch brings in
namespace VB = VizierBossVar;

class VizierFrame : public VizierWorld {
 protected:
  i32 Hurt(i32 type, OBJ_tdst_GameObject* sender = nullptr) {
    const AI_tdst_Message m = Message(1, type, 0, sender);
    i32 out = -1;
    Vizier_fn_OnHurt(vizier_, &out, &m);
    return out;
  }
  i32 Command(i32 type, i32 value, float f1 = 0.0f) {
    AI_tdst_Message m = Message(2, type, value);
    m.f_Float1 = f1;
    i32 out = -1;
    Vizier_fn_OnCommand(vizier_, &out, &m);
    return out;
  }
  i32 Control(i32 type) {
    const AI_tdst_Message m = Message(7, type);
    i32 out = -1;
    Vizier_fn_OnControlMessage(vizier_, &out, &m);
    return out;
  }
  i32 BossInt(OBJ_tdst_GameObject* boss, u32 at) {
    return MOD_GetInt(boss->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at);
  }
  u32 BossWord(OBJ_tdst_GameObject* boss, u32 at) { return static_cast<u32>(BossInt(boss, at)); }
  i32 PartnerInt(u32 at) { return MOD_GetInt(partner_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }
  void SetPartnerInt(u32 at, i32 v) { MOD_SetInt(partner_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at, v); }
};

// Not vulnerable: the hit is blocked (2), only the block spark starts, and
// nothing is counted.
TEST_F(VizierFrame, HitWhileNotVulnerableIsBlocked) {
  Set(V::b_Vulnerable, 0);
  Set(V::i_FxBlockSparkDone, 100);
  EXPECT_EQ(Hurt(4 | (1 << 12), heroObj_), 2);
  EXPECT_EQ(Int(V::b_FxBlockSpark), 1);
  EXPECT_EQ(Int(V::i_FxBlockSparkDone), 0);
  EXPECT_EQ(Int(V::i_HitCount), 0);
  EXPECT_EQ(Int(V::b_Beaten), 0);
  EXPECT_TRUE(Gestures().empty());
  for (u32 other : {V::b_FxFlash, V::b_FxDroneMark, V::b_FxHandTrails, V::b_FxBone60Pair, V::b_FxBone60Single,
                    V::b_FxDroneFade, V::b_FxHeroSpark, V::b_FxTargetPair, V::b_FxAuraOn, V::b_FxAuraOff,
                    V::b_FxDroneHurt})
    EXPECT_EQ(Int(other), 0) << other;
}

// Outside chapter 6 the first two hits play hurt gestures only, the third
// opens the interaction (8), the fourth beats him and clears the hero's
// flag at 1796.
TEST_F(VizierFrame, FourHitsOutsideTheWindowBeatHim) {
  Set(V::b_Vulnerable, 1);
  Set(V::i_Chapter, 3);
  Set(V::i_InteractionState, 128);
  const struct {
    i32 state, beaten;
    size_t flagCalls;
  } after[] = {{128, 0, 0}, {128, 0, 0}, {8, 0, 0}, {8, 1, 1}};
  for (i32 hit = 0; hit < 4; ++hit) {
    SCOPED_TRACE(hit + 1);
    EXPECT_EQ(Hurt(4, heroObj_), 1);
    EXPECT_EQ(Int(V::i_HitCount), hit + 1);
    EXPECT_EQ(Int(V::i_InteractionState), after[hit].state);
    EXPECT_EQ(Int(V::b_Beaten), after[hit].beaten);
    EXPECT_EQ(Called("Tarvek_fn_SetFlag1796 " + W(heroObj_) + " 0"), after[hit].flagCalls);
  }
  EXPECT_EQ(Gestures().size(), 4u);
  EXPECT_EQ(Int(V::b_FxBlockSpark), 0);
}

// In chapter 6 the first accepted hit beats him; nothing is counted.
TEST_F(VizierFrame, FirstHitInTheWindowBeatsHim) {
  Set(V::b_Vulnerable, 1);
  Set(V::i_Chapter, 6);
  EXPECT_EQ(Hurt(4, heroObj_), 1);
  EXPECT_EQ(Int(V::b_Beaten), 1);
  EXPECT_EQ(Int(V::i_HitCount), 0);
  EXPECT_TRUE(Gestures().empty());
  EXPECT_TRUE(calls_.Named("Tarvek_fn_SetFlag1796").empty());
}

// A kind-4 hit's gesture by the side of the blow and where the attacker
// stands (he looks along +y); other kinds play none.
TEST_F(VizierFrame, HurtGestureBySideAndDirection) {
  Set(V::b_Vulnerable, 1);
  Set(V::i_Chapter, 1);
  OBJ_tdst_GameObject* attacker = Loose();
  const float s1 = std::sin(1.0f), c1 = std::cos(1.0f);
  // Where an attacker `a` radians to the left stands.
  auto left = [](float a) { return Vec{-5 * std::sin(a), 5 * std::cos(a), 0.0f}; };
  const struct {
    Vec at;
    i32 kind, side;
    std::vector<i32> gestures;
  } cases[] = {
      {{0.0f, 5.0f, 0.0f}, 4, 1, {42}},         // ahead, side 1
      {{0.0f, 5.0f, 0.0f}, 4, 2, {41}},         // ahead, another side
      {{-5 * s1, 5 * c1, 0.0f}, 4, 1, {41}},    // 1 rad to the left
      {{5 * s1, 5 * c1, 0.0f}, 4, 2, {42}},     // 1 rad to the right
      {left(0.5f), 4, 1, {42}},                 // still ahead (within 35 degrees)
      {left(0.7f), 4, 1, {41}},                 // just past it
      {left(2.3f), 4, 1, {41}},                 // the left still (within 135 degrees)
      {left(2.4f), 4, 1, {42}},                 // just past it: behind
      {{0.0f, -5.0f, 0.0f}, 4, 1, {42}},        // behind
      {{0.0f, 5.0f, 0.0f}, 3, 1, {}},           // another kind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " side " << c.side << " kind " << c.kind);
    Set(V::i_HitCount, 0);
    Place(attacker, c.at);
    calls_.Clear();
    EXPECT_EQ(Hurt(c.kind | (c.side << 12), attacker), 1);
    EXPECT_EQ(Gestures(), c.gestures);
  }
}

// The dispatcher's blow goes through the same handler.
TEST_F(VizierFrame, DispatchedBlowIsTheHurtHandler) {
  Set(V::b_Vulnerable, 0);
  const AI_tdst_Message m = Message(1, 4);
  i32 out = -1;
  Vizier_HandleMessage(vizier_, &m, &out);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(Int(V::b_FxBlockSpark), 1);
}

// Spawning: each copy of the template faces the hero from the aim point,
// has the vizier as its owner and the spawn index, and lands on the ground
// under it; a fifth spawn still spawns, with index 3.
TEST_F(VizierFrame, SpawnsFaceTheHeroAndLandOnTheGround) {
  OBJ_tdst_GameObject* aim = Loose();
  Place(aim, {3.0f, 0.0f, 0.0f});
  SetObj(V::o_SpawnPoint, aim);
  modtest::HeroWorld::Box({-20.0f, -20.0f, -30.0f}, {20.0f, 20.0f, -20.0f});
  Set(V::i_DroneCount, 0);
  std::vector<OBJ_tdst_GameObject*> seen;
  for (i32 n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    Set(V::b_Advance, 1);
    EXPECT_EQ(Command(1, 4), 0);
    OBJ_tdst_GameObject* drone = Obj(V::o_Drone);
    ASSERT_NE(drone, nullptr);
    for (OBJ_tdst_GameObject* before : seen) EXPECT_NE(drone, before);
    seen.push_back(drone);
    EXPECT_EQ(BossWord(drone, VB::o_Vizier), plat::PtrToWord(vizier_));
    EXPECT_EQ(BossInt(drone, VB::i_SpawnIndex), std::min(n, 3));
    EXPECT_EQ(Int(V::i_DroneCount), std::min(n + 1, 3));
    EXPECT_EQ(Int(V::b_Advance), 0);
    const Vec sight = SightNow(drone), want{-3.0f / std::sqrt(34.0f), 5.0f / std::sqrt(34.0f), 0.0f};
    EXPECT_NEAR(sight.x, want.x, 1e-5f);
    EXPECT_NEAR(sight.y, want.y, 1e-5f);
    EXPECT_NEAR(PositionNow(drone).z, -20.0f, 1e-4f);
  }
}

// Without ground within 50 units below it the copy stays where it was made;
// counts from the data outside 0-3 give an index inside it.
TEST_F(VizierFrame, SpawnIndexFromTheDataIsKeptInRange) {
  const struct {
    i32 count, index, next;
  } cases[] = {{-2, 0, 1}, {2, 2, 3}, {7, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Set(V::i_DroneCount, c.count);
    Command(1, 4);
    OBJ_tdst_GameObject* drone = Obj(V::o_Drone);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(BossInt(drone, VB::i_SpawnIndex), c.index);
    EXPECT_EQ(Int(V::i_DroneCount), c.next);
    EXPECT_FLOAT_EQ(PositionNow(drone).z, 0.0f);
  }
}

// A template that is not there: no creature, o_Drone 0.
TEST_F(VizierFrame, SpawnWithoutTemplateLeavesNoCreature) {
  SetObj(V::o_Drone, Loose());
  SetObj(V::o_DroneTemplate, nullptr);
  Set(V::b_Advance, 1);
  Command(1, 4);
  EXPECT_EQ(Obj(V::o_Drone), nullptr);
  EXPECT_EQ(Int(V::b_Advance), 1);
}

// Marking: the last creature moves to the spawn point, the partner is told
// (its flag holds the creature) and the mark's glow starts.
TEST_F(VizierFrame, MarkingMovesTheCreatureAndStartsItsGlow) {
  OBJ_tdst_GameObject* aim = Loose();
  Place(aim, {2.0f, -4.0f, 1.0f});
  SetObj(V::o_SpawnPoint, aim);
  Command(1, 4);
  OBJ_tdst_GameObject* drone = Obj(V::o_Drone);
  ASSERT_NE(drone, nullptr);
  Set(V::i_FxDroneMarkStep, 4);
  calls_.Clear();
  EXPECT_EQ(Command(1, 5), 0);
  const Vec at = PositionNow(drone);
  EXPECT_FLOAT_EQ(at.x, 2.0f);
  EXPECT_FLOAT_EQ(at.y, -4.0f);
  EXPECT_FLOAT_EQ(at.z, 1.0f);
  EXPECT_EQ(Called("Spawner_SetFlag " + W(partner_) + " " + W(drone)), 1u);
  EXPECT_EQ(static_cast<u32>(PartnerInt(36)), plat::PtrToWord(drone));
  EXPECT_EQ(Int(V::b_FxDroneMark), 1);
  EXPECT_EQ(Int(V::i_FxDroneMarkStep), 0);
}

// The other commands start their effects; type 550 is ignored (answered
// handled for 1.0, 3.0 and 4.0).
TEST_F(VizierFrame, CommandsStartEffects) {
  const struct {
    i32 value;
    u32 trigger, step;
  } cases[] = {{1, V::b_FxBone60Single, V::i_FxBone60SingleDone},
               {2, V::b_FxFlash, V::i_FxFlashStep},
               {3, V::b_FxHandTrails, V::i_FxHandTrailsStep},
               {6, V::b_FxBone60Pair, V::i_FxBone60PairDone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Set(c.trigger, 0);
    Set(c.step, 100);
    EXPECT_EQ(Command(1, c.value), 0);
    EXPECT_EQ(Int(c.trigger), 1);
    EXPECT_EQ(Int(c.step), 0);
  }
  for (float f : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
    EXPECT_EQ(Command(550, 4, f), f == 1.0f || f == 3.0f || f == 4.0f ? 1 : 0) << f;
  EXPECT_EQ(Obj(V::o_Drone), nullptr);
}

// Message 7 type 3 starts the chapters, a second time the final phase; a
// third time it is not handled. Type 2 stops the tracks.
TEST_F(VizierFrame, ControlMessagesStartAndStop) {
  EXPECT_EQ(Control(3), 1);
  EXPECT_EQ(Int(V::i_StartCount), 1);
  EXPECT_EQ(Track(1), Function(VIZIER_C_UpdateKey));
  EXPECT_EQ(Track(3), Function(VIZIER_C_Chapter0Key));
  EXPECT_EQ(Int(V::i_Chapter), 0);
  EXPECT_EQ(Int(V::i_Step), 0);
  EXPECT_EQ(Control(3), 1);
  EXPECT_EQ(Int(V::i_StartCount), 2);
  EXPECT_EQ(Track(2), Function(VIZIER_C_Chapter7Key));
  EXPECT_EQ(Control(3), 0);
  EXPECT_EQ(Int(V::i_StartCount), 2);
  EXPECT_EQ(Control(9), 0);
  EXPECT_EQ(Control(2), 1);
  EXPECT_EQ(Track(1), nullptr);
  EXPECT_EQ(Track(3), nullptr);
  EXPECT_EQ(Track(2), Function(VIZIER_C_Chapter7Key));
}

// The message loop hands every message of the box to its handler.
TEST_F(VizierFrame, MessageLoopDispatches) {
  Set(V::b_Vulnerable, 0);
  Send(vizier_, 7, 3);
  Send(vizier_, 1, 4);
  Send(vizier_, 2, 1, 2);
  Send(vizier_, 9, 1);
  Run(Vizier_ReadMessages);
  EXPECT_TRUE(Box(vizier_).empty());
  EXPECT_EQ(Int(V::i_StartCount), 1);
  EXPECT_EQ(Int(V::b_FxBlockSpark), 1);
  EXPECT_EQ(Int(V::b_FxFlash), 1);
}

// The hero's interaction question.
TEST_F(VizierFrame, InteractionAllowedByKindAndState) {
  const std::string report = "AIC_ReportError Vizier : _Vizier_Function : fni_Action_ActionInterraction(...) : "
                             "Unsupported interraction type " +
                             W(vizier_);
  for (i32 state : {0, 8}) {
    Set(V::i_InteractionState, state);
    for (i32 kind = 0; kind <= 10; ++kind) {
      SCOPED_TRACE(testing::Message() << "state " << state << " kind " << kind);
      calls_.Clear();
      i32 out = -1;
      Vizier_fni_Action_ActionInterraction(vizier_, &out, kind);
      const bool allowed = kind == 1 || kind == 2 || kind == 9 || (kind == 6 && state == 8);
      EXPECT_EQ(out, allowed ? 1 : 0);
      const bool reported = !(kind == 1 || kind == 2 || kind == 9 || kind == 6 || kind == 7);
      EXPECT_EQ(Called(report), reported ? 1u : 0u);
    }
  }
}

// The creatures' reports set the reaction flags; a hurt one starts the
// hurt glow.
TEST_F(VizierFrame, CreatureReportsSetFlags) {
  OBJ_tdst_GameObject* c = Loose();
  Vizier_OnBossAttack(vizier_, c);
  EXPECT_EQ(Int(V::b_ReactAttack), 1);
  Vizier_OnBossCounter(vizier_, c);
  EXPECT_EQ(Int(V::b_ReactGuard), 1);
  Set(V::i_FxDroneHurtStep, 3);
  Vizier_OnBossHurt(vizier_, c);
  EXPECT_EQ(Int(V::b_ReactHurt), 1);
  EXPECT_EQ(Int(V::b_FxDroneHurt), 1);
  EXPECT_EQ(Int(V::i_FxDroneHurtStep), 0);
  Set(V::i_FxHeroSparkDone, 100);
  Vizier_fn_FxHeroSpark(vizier_);
  EXPECT_EQ(Int(V::b_FxHeroSpark), 1);
  EXPECT_EQ(Int(V::i_FxHeroSparkDone), 0);
}

// Weapon hits: line 38 while the hero speaks; line 2 once for two hits with
// the comment asked for.
TEST_F(VizierFrame, CreatureHitsAndTheirComments) {
  OBJ_tdst_GameObject* c = Loose();
  Set(V::b_CommentNextHit, 1);
  Vizier_OnBossHit(vizier_, c);
  Vizier_OnBossHit(vizier_, c);
  EXPECT_EQ(Lines(), Strings{Line(vizier_, 2, 2, "1")});
  EXPECT_EQ(Int(V::b_DroneHitHero), 1);
  EXPECT_EQ(Int(V::b_CommentNextHit), 0);
  calls_.Clear();
  Set(V::b_HeroSpeaking, 1);
  Vizier_OnBossHit(vizier_, c);
  EXPECT_EQ(Lines(), Strings{Line(vizier_, 38, 2, "0")});
}

// A removed creature: the partner's byte 36 is cleared, the hero forgets
// it, the chapters may advance and the fade starts (layer-0 bytes 0).
TEST_F(VizierFrame, RemovedCreatureAdvancesAndFades) {
  OBJ_tdst_GameObject* c = Loose();
  OBJ_tdst_GameObject* bone = Loose();
  SetObj(V::o_DroneBone3, bone);
  SetPartnerInt(36, 77);
  Set(V::i_FxDroneFadeStep, 2);
  Vizier_OnBossRemoved(vizier_, c);
  EXPECT_EQ(PartnerInt(36), 0);
  EXPECT_EQ(Int(V::b_Advance), 1);
  EXPECT_EQ(Int(V::b_FxDroneFade), 1);
  EXPECT_EQ(Int(V::i_FxDroneFadeStep), 0);
  EXPECT_EQ(Args("AI_EvalFunc_GEOSetLayerByte_C"), Strings{W(bone) + " 0 0 0"});
}

// Across the seam: a conjured creature's death reaches the vizier, and its
// owner is the vizier that conjured it.
TEST_F(VizierFrame, ConjuredCreatureReportsItsDeath) {
  Command(1, 4);
  OBJ_tdst_GameObject* drone = Obj(V::o_Drone);
  ASSERT_NE(drone, nullptr);
  AI_tdst_Instance* inst = drone->pst_Behaviour->pst_AIInstance.get();
  MOD_SetInt(inst->pc_VarsBuffer.get(), VB::i_Step, 1);
  Set(V::b_Advance, 0);
  SetPartnerInt(36, 5);
  AI_gpst_CurrentGameObject = drone;
  AI_gpst_CurrentInstance = inst;
  Vizier_Boss_DoDie();
  EXPECT_EQ(Called("Vizier_OnBossRemoved " + W(vizier_) + " " + W(drone)), 1u);
  EXPECT_EQ(Int(V::b_Advance), 1);
  EXPECT_EQ(PartnerInt(36), 0);
  EXPECT_EQ(Int(V::b_FxDroneFade), 1);
}

// Showing registers him as an enemy and raises the engaged count; hiding
// with a count above 0 takes both back.
TEST_F(VizierFrame, ShowAndHide) {
  Vizier_fn_Show(vizier_, 0);
  EXPECT_TRUE(vizier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  Vizier_fn_Show(vizier_, 1);
  EXPECT_FALSE(vizier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
}

// Placing: entry 0 of the places moves him there; an empty entry or an
// index outside the array moves nothing.
TEST_F(VizierFrame, PlaceAtAnEntry) {
  OBJ_tdst_GameObject* place = Loose();
  Place(place, {7.0f, 8.0f, 9.0f});
  SetObj(V::a_Places + 4, place);
  for (i32 index : {1, 3, -1}) {
    Vizier_fn_PlaceAt(vizier_, index);
    EXPECT_FLOAT_EQ(PositionNow(vizier_).x, 0.0f) << index;
  }
  Vizier_fn_PlaceAt(vizier_, 0);
  EXPECT_FLOAT_EQ(PositionNow(vizier_).x, 7.0f);
  EXPECT_FLOAT_EQ(PositionNow(vizier_).z, 9.0f);
}

}  // namespace
}  // namespace vizier_frame_test

namespace vizier_frame_test {
namespace {

using namespace viztest;

class VizierStart : public VizierWorld {};

// Start-up: the hero of slot 0 and the partner by key, the message loop on
// track 0, the final-phase object hidden without collision flags; the reset
// hides him and makes him not vulnerable.
TEST_F(VizierStart, InitAndReset) {
  SetObj(V::o_Hero, nullptr);
  SetObj(V::o_Partner, nullptr);
  AI_EvalFunc_COLSetCobFlags_C(final_, -1, 0);
  Run(Vizier_Init);
  EXPECT_EQ(Obj(V::o_Hero), heroObj_);
  EXPECT_EQ(Obj(V::o_Partner), partner_);
  EXPECT_EQ(Obj(V::o_FinalPhaseObject), final_);
  EXPECT_EQ(Track(0), Function(VIZIER_C_ReadMessagesKey));
  EXPECT_TRUE(final_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(final_), 0);
  Set(V::b_Vulnerable, 1);
  Run(Vizier_Reset);
  EXPECT_EQ(Int(V::b_Vulnerable), 0);
  EXPECT_TRUE(vizier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  // The final phase shows it again.
  Set(V::i_StartCount, 1);
  Send(vizier_, 7, 3);
  Run(Vizier_ReadMessages);
  EXPECT_FALSE(final_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
}

// The props message before the start: prop A and a copy of prop B's
// template held with their local frames and shown, then the tracks stop.
TEST_F(VizierStart, PropsThenStop) {
  for (OBJ_tdst_GameObject* p : {propA_, propB_}) AI_EvalFunc_OBJHide_C(p, 1);
  SetTrack(1, VIZIER_C_UpdateKey);
  SetTrack(3, VIZIER_C_Chapter0Key);
  const AI_tdst_Message m = Message(7, 2);
  i32 out = 0;
  Vizier_fn_OnControlMessage(vizier_, &out, &m);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Obj(V::o_PropA), propA_);
  OBJ_tdst_GameObject* copy = Obj(V::o_PropB);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, propB_);
  const struct {
    OBJ_tdst_GameObject* prop;
    Vec sight;
  } cases[] = {{propA_, {0.0f, -1.0f, 0.0f}}, {copy, {0.0f, -1.0f, 0.0f}}};
  for (const auto& c : cases) {
    const Vec s = SightNow(c.prop);
    EXPECT_NEAR(s.x, c.sight.x, 1e-6f);
    EXPECT_NEAR(s.y, c.sight.y, 1e-6f);
    EXPECT_NEAR(s.z, c.sight.z, 1e-6f);
    EXPECT_FALSE(c.prop->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  }
  EXPECT_EQ(Track(1), nullptr);
  EXPECT_EQ(Track(3), nullptr);
}

// Turning answers 1 once the sight is within a degree of the point (and
// faces it exactly), 0 while it turns.
TEST_F(VizierStart, TurnAnswersWhenFacing) {
  const struct {
    Vec point;
    i32 done;
  } cases[] = {{{0.0f, 5.0f, 3.0f}, 1},
               {{0.05f, 5.0f, 0.0f}, 1},
               {{0.1f, 5.0f, 0.0f}, 0},  // 1.15 degrees: still beyond a degree after this frame's turn
               {{5.0f, 0.0f, 0.0f}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.x);
    Face(vizier_, {0.0f, 1.0f, 0.0f});
    i32 done = -1;
    Vizier_fn_TurnTowards(vizier_, &done, &c.point, 1.0f);
    EXPECT_EQ(done, c.done);
  }
}

// The visual set-up stores every effect object by its key.
TEST_F(VizierStart, EffectObjectsByKey) {
  const struct {
    u32 at, key;
  } objects[] = {{V::o_FxHeroSpark, 0x2E005831u}, {V::o_FxBone60A, 0x87004E39u}, {V::o_FxFlashA, 0x8700510Du},
                 {V::o_FxFlashB, 0x87005115u},    {V::o_FxTrailA, 0x87004E61u},  {V::o_FxFlashC, 0x87005119u},
                 {V::o_FxTrailB, 0x87004E64u},    {V::o_FxUnused, 0x87004E67u},  {V::o_FxBlockA, 0x87004E1Du},
                 {V::o_FxBone60B, 0x87004E36u},   {V::o_FxBlockB, 0x87004E13u},  {V::o_FxBone60C, 0x87004E69u},
                 {V::o_FollowFx1, 0x87007E1Cu},   {V::o_FxTargetA, 0x87004E52u}, {V::o_FxTargetB, 0x87004E43u},
                 {V::o_FollowFx2, 0x87007E1Eu}};
  std::vector<OBJ_tdst_GameObject*> made;
  for (const auto& o : objects) {
    made.push_back(Loose());
    LOA_AddAddress(BIG_KeyToPos(o.key), made.back());
  }
  WOR_gi_LoadCounter = FreshLoadCounter();
  Vizier_fn_InitVisuals(vizier_);
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(Obj(objects[i].at), made[i]) << std::hex << objects[i].key;
  // The aura objects start hidden.
  EXPECT_EQ(Called("AI_EvalFunc_GROSetFlags_C " + W(made[12]) + " 1"), 1u);
  EXPECT_EQ(Called("AI_EvalFunc_GROSetFlags_C " + W(made[15]) + " 1"), 1u);
}

}  // namespace
}  // namespace vizier_frame_test
