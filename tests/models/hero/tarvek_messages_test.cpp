// The hero's message loop, its saved state, the turn-around end, teleports,
// the return from an object's control and the use of an object in front.
#include <gtest/gtest.h>

#include "ai/library/ai_act.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_mdf.h"
#include "engine/ani/ani.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "models/hero/hero_hub.h"
#include "models/hero/one_point_rope.h"
#include "models/hero/tarvek_message_world.h"

namespace {

using msgtest::V;

class TarvekMessages : public herohub::WithHub<msgtest::MessageWorld> {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    MessageWorld::AddFiles(b);
    herohub::WriteModels(b);
  }
};

TEST_F(TarvekMessages, TheLoopHandlesTheLatestMessageFirstAndDropsUnknownIds) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_ComboCount = 0;
  Post(Msg(2, 236, 1));
  Post(Msg(2, 236, 2));
  Post(Msg(9, 236, 7));  // an id of nobody's
  EXPECT_EQ(Run(Tarvek_ProcessMessages), MOD_C_Done);
  EXPECT_EQ(v->i_ComboCount, 1);  // the first one sent was the last handled
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_EQ(slot_, 7);
}

// A sequence end (type 3) whose sender also has a sequence start (type 2)
// waiting is put back behind it: the start is handled first, so the end
// closes it. From another sender nothing is reordered.
TEST_F(TarvekMessages, AControlEndWaitsBehindTheStartOfItsSender) {
  struct Case {
    bool sameSender;
    i32 depth, behaviour, input;
  } cases[] = {{true, 0, 3, 1}, {false, 1, 17, 0}};
  OBJ_tdst_GameObject* other = Loose();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sameSender);
    Tarvek_tdst_Vars* v = Vars();
    v->i_InputLockCount = 0;
    v->i_Behaviour = 3;
    v->mi_SequenceStartFlags = 0;
    v->mi_SequenceEndFlags = 0;
    Post(Msg(7, 2), hero_, marker_);
    Post(Msg(7, 3), hero_, c.sameSender ? marker_ : other);
    Run(Tarvek_ProcessMessages);
    EXPECT_EQ(BoxCount(), 0);
    EXPECT_EQ(v->i_InputLockCount, c.depth);
    EXPECT_EQ(v->i_Behaviour == 17 ? 17 : 3, c.behaviour);
    EXPECT_EQ(v->b_InputEnabled, c.input);
  }
}

// A hurt the hurt filter takes (here in behaviour 21, where every hurt is
// taken) lets go of the object in use: a power source (the usable model)
// loses the hero's claim and hears id 2 type 207; the healing effect's flag goes on. A hurt
// refused (the hero invulnerable) changes nothing.
TEST_F(TarvekMessages, AHandledHurtLetsGoOfTheObjectInUse) {
  struct Case {
    const char* name;
    bool handled;
    u32 instance;
  } cases[] = {{"usable, handled", true, msgtest::kUsableInstance},
               {"other model, handled", true, msgtest::kBeamInstance},
               {"usable, not handled", false, msgtest::kUsableInstance}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* used = Modelled(c.instance, V{0, 0, 0});
    u8* usedVars = used->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    if (c.instance == msgtest::kUsableInstance) MOD_SetInt(usedVars, IOPOWER_C_Claimed, 1);
    Tarvek_tdst_Vars* v = Vars();
    v->o_InteractionObject.Set(used);
    AI_EvalFunc_GROSetFlags_C(Healing(), 0, msgtest::kHealingFlag);
    v->i_Behaviour = 21;
    v->i_CurrentAction = 0;
    v->b_InputEnabled = c.handled ? 1 : 0;
    calls_.Clear();
    Post(Msg(1, 4, 3));
    Run(Tarvek_ProcessMessages);
    EXPECT_EQ(BoxCount(), 0);
    const bool usable = c.handled && c.instance == msgtest::kUsableInstance;
    if (c.instance == msgtest::kUsableInstance) EXPECT_EQ(MOD_GetInt(usedVars, IOPOWER_C_Claimed), usable ? 0 : 1);
    ASSERT_EQ(BoxCount(used), usable ? 1 : 0);
    if (usable) {
      const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(used, 0);
      EXPECT_EQ(m->i_Id, 2);
      EXPECT_EQ(m->i_Type, 207);
    }
    EXPECT_EQ(v->o_InteractionObject.Get(), c.handled ? nullptr : used);
    EXPECT_EQ(HealingFlag(Healing()), c.handled);
  }
}

struct Saved {
  i32 flag, tanks, tankMax, gauge, gaugeMax, units, weapon;
};

TEST_F(TarvekMessages, TheSavedStatePacksTheCountersIntoTheOwnerKeysData) {
  struct Case {
    const char* name;
    Saved s;
    i32 behaviour, maxHealth;
    u32 words[4];
  } cases[] = {
      {"the example", {5, 3, 4, 6, 8, 10, 2}, 3, 100, {40, 100, 0x4148321Du, 9}},
      {"units past the field stay out of the weapon's",
       {5, 3, 4, 6, 8, 300, 2},
       3,
       100,
       {40, 100, (0x4148321Du & ~(0xFFu << 21)) | (44u << 21), 9}},
      {"every field full", {7, 15, 15, 31, 31, 255, 7}, 3, 100, {40, 100, 0xFFFFFFFFu, 9}},
      {"a life upgrade saves the raised maximum", {0, 0, 0, 0, 0, 0, 0}, 24, 100, {115, 115, 0, 9}},
      {"at most 250", {0, 0, 0, 0, 0, 0, 0}, 24, 240, {250, 250, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_OwnerKey = 0x12345;
    v->i_Health = 40;
    v->i_MaxHealth = c.maxHealth;
    v->i_Behaviour = c.behaviour;
    v->i_IdleRow = 9;
    v->i_CodeEffect3Flag = c.s.flag;
    v->i_RewindTanks = c.s.tanks;
    v->i_RewindTankMax = c.s.tankMax;
    v->i_PowerGauge = c.s.gauge;
    v->i_PowerGaugeMax = c.s.gaugeMax;
    v->i_PowerUnitCount = c.s.units;
    v->i_WeaponIndex = c.s.weapon;
    Tarvek_SaveStateToFactory(hero_);
    const u32* w = FactoryWords();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], c.words[i]) << "word " << i;
  }
  // A checkpoint (game-flow kind 1) saves through the same procedure.
  Vars()->i_IdleRow = 4;
  Post(Msg(7, 1));
  Run(Tarvek_ProcessMessages);
  EXPECT_EQ(FactoryWords()[3], 4u);
}

TEST_F(TarvekMessages, WithoutAnOwnerKeyNothingIsSaved) {
  Vars()->i_OwnerKey = -1;
  Tarvek_SaveStateToFactory(hero_);
  EXPECT_EQ(FactoryWords(), nullptr);
  EXPECT_EQ(AI_gi_FactoryCount, 0u);
}

TEST_F(TarvekMessages, TheTurnAroundEndsOnceItsActionHasFinished) {
  struct Case {
    float angle;
    bool finished;
    float sightSign;
    i32 transition;
  } cases[] = {{1.0f, true, 1.0f, 162}, {2.356f, true, 1.0f, 162}, {2.356155f, true, -1.0f, 163},
               {3.0f, true, -1.0f, 163}, {1.0f, false, 0.0f, 0}};
  // An action plays, so that the new one starts through its transition.
  auto* playing = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(sizeof(ACT_tdst_Action)));
  const V sight{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &sight, &msgtest::kUp);
  ANI_tdst_Anim* anim = OBJ_pst_GetAnim(hero_);
  if (!ANI_pst_GetLayer(anim, 0)) anim->apst_Layers[0].pst_Layer = ANI_CreateLayer(hero_);
  ANI_tdst_Layer* l0 = ANI_pst_GetLayer(anim, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle * 10 + c.finished);
    Tarvek_tdst_Vars* v = Vars();
    v->f_StickAngle = c.angle;
    v->v_RefSight = V{9, 9, 9};
    v->i_Behaviour = 5;
    v->i_SubState = 1050;
    v->i_MoveSpeed = 0;
    v->f_HorizontalSpeed = 3.0f;
    Instance()->apst_Tracks[2] = nullptr;
    anim->pst_CurrentAction = playing;
    anim->uw_CurrentAction = 80;
    anim->uw_TargetAction = 0xFFFF;
    anim->st_Transition.uw_Action = 0xFFFF;
    if (c.finished) l0->uw_Flags |= ANI_C_Layer_Finished;
    else l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
    EXPECT_EQ(Run(Tarvek_EndTurnAround), MOD_C_Done);
    EXPECT_EQ(slot_, 7);
    if (!c.finished) {
      EXPECT_EQ(v->i_Behaviour, 5);
      EXPECT_EQ(Track(2), nullptr);
      continue;
    }
    leaftest::ExpectVec(v->v_RefSight, V{0.0f, c.sightSign, 0.0f}, 1e-6f);
    EXPECT_EQ(anim->uw_TargetAction, 4);
    EXPECT_EQ(anim->st_Transition.uw_Action, c.transition);
    EXPECT_EQ(ActionOf(hero_), c.transition);
    EXPECT_EQ(v->i_PrevMoveMode, 2);
    EXPECT_EQ(v->i_MoveSpeed, 2);
    EXPECT_EQ(v->f_HorizontalSpeed, 0.0f);
    EXPECT_EQ(v->i_Behaviour, 3);
    EXPECT_EQ(v->i_SubState, 1031);
    EXPECT_EQ(Track(2), Function(msgtest::kMovementFunction));
  }
  anim->pst_CurrentAction = nullptr;
  MEM_Free(playing);
}

TEST_F(TarvekMessages, ATeleportPlacesAndTurnsTheHeroWhereItsVectorsAreGiven) {
  Tarvek_tdst_Vars* v = Vars();
  const V start{1, 2, 3};
  Put(hero_, start);
  const V north{0, 1, 0};
  AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &north, &msgtest::kUp);
  OBJ_tdst_GameObject* father = Loose();
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  // Both zero: only the zones and the movement are reset.
  const V zero{0, 0, 0};
  v->i_Behaviour = 4;
  Tarvek_Teleport(hero_, &zero, &zero);
  leaftest::ExpectVec(Pos(hero_), start, 1e-5f);
  leaftest::ExpectVec(SightOf(hero_), north, 1e-6f);
  EXPECT_EQ(Father(hero_), father);
  EXPECT_EQ(v->i_Behaviour, 3);
  // A position detaches and places; a sight is flattened and made unit.
  const V to{10, 0, 1};
  const V look{3, 0, 4};
  Tarvek_Teleport(hero_, &to, &look);
  EXPECT_EQ(Father(hero_), nullptr);
  leaftest::ExpectVec(Pos(hero_), to, 1e-5f);
  leaftest::ExpectVec(SightOf(hero_), V{1, 0, 0}, 1e-6f);
  leaftest::ExpectVec(v->v_RefSight, V{1, 0, 0}, 1e-6f);
  leaftest::ExpectVec(v->v_TurnToSight, V{1, 0, 0}, 1e-6f);
}

// A rope the hero holds: a support object whose initial father carries a
// rope modifier (type 20) with a grip point.
class TarvekRopeTeleport : public TarvekMessages {
 protected:
  void TearDown() override {
    if (holder_) holder_->pst_Behaviour->pst_Modifiers = nullptr;
    if (support_) {
      support_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
      support_->pst_Body->pst_Hierarchy = nullptr;
    }
    for (void* p : blocks_) MEM_Free(p);
    TarvekMessages::TearDown();
  }
  template <class T>
  T* Block() {
    blocks_.push_back(MEM_AllocZeroed(sizeof(T)));
    return static_cast<T*>(blocks_.back());
  }
  MDF_tdst_Rope* Rope() {
    support_ = Loose();
    holder_ = Loose();
    MDF_tdst_Rope* data = ropetest::OnePointRope(holder_, support_, MDF_C_RopePoint_Grip, nullptr, 0.5f, &blocks_);
    return data;
  }
  OBJ_tdst_GameObject* holder_ = nullptr;
  OBJ_tdst_GameObject* support_ = nullptr;
  std::vector<void*> blocks_;
};

// Off a rope (sub-state 1092) the rope swings free and lets go of its grip;
// off any hold of behaviour 9 the support is dropped.
TEST_F(TarvekRopeTeleport, ATeleportOffARopeLetsItSwingFree) {
  struct Case {
    i32 behaviour, subState;
    bool cleared, ropeFree;
  } cases[] = {{9, 1092, true, true}, {9, 1091, true, false}, {3, 1031, false, false}};
  MDF_tdst_Rope* rope = Rope();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subState);
    rope->ul_Flags = 0;
    rope->dst_Point.get()->l_Kind = MDF_C_RopePoint_Grip;
    Tarvek_tdst_Vars* v = Vars();
    v->o_ClimbSupport.Set(support_);
    v->o_InteractionObject.Set(support_);
    v->i_Behaviour = c.behaviour;
    v->i_SubState = c.subState;
    const V zero{0, 0, 0};
    Tarvek_Teleport(hero_, &zero, &zero);
    EXPECT_EQ(v->o_ClimbSupport.Get(), c.cleared ? nullptr : support_);
    EXPECT_EQ(v->o_InteractionObject.Get(), c.cleared ? nullptr : support_);
    EXPECT_EQ((rope->ul_Flags & MDF_C_Rope_LetGo) != 0, c.ropeFree);
    EXPECT_EQ(rope->dst_Point.get()->l_Kind, c.ropeFree ? MDF_C_RopePoint_Simulated : MDF_C_RopePoint_Grip);
  }
}

TEST_F(TarvekMessages, LeavingObjectControlReturnsToPlay) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* father = Loose();
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  v->b_WalkToTarget = 1;
  v->b_InteractionDone = 0;
  v->o_InteractionObject.Set(father);
  v->i_TimeEffectGfx = Effect();
  const i32 effect = v->i_TimeEffectGfx;
  v->i_GlowLayerState = 2;
  v->i_Behaviour = 17;
  AI_EvalFunc_GROSetFlags_C(Healing(), 0, msgtest::kHealingFlag);
  Tarvek_LeaveIoControl(hero_);
  EXPECT_EQ(Father(hero_), nullptr);
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(v->b_WalkToTarget, 0);
  EXPECT_EQ(v->b_InteractionDone, 1);
  EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
  EXPECT_EQ(EffectParam(effect, 26100), 2);
  EXPECT_EQ(v->i_TimeEffectGfx, -1);
  EXPECT_EQ(v->i_GlowLayerState, 0);
  EXPECT_TRUE(HealingFlag(Healing()));
}

// The object in front (a type-12 object of the hub within 2.0, between the
// hero's height - 0.3 and + 2.0) is used only when it is a power source of
// kind 2: the hero claims it and walks 0.8 short of it, its sight the flat
// direction to it; the action and the camera's value follow the code flag.
TEST_F(TarvekMessages, UsingAnObjectInFrontNeedsItsStateTwo) {
  struct Case {
    const char* name;
    i32 kind;
    i32 codeFlag, out, action, cameraValue;
    i32 type = 12;
    V at = {1.9f, 0, 1.5f};
    V step = {1.1f, 0, 1.5f};  // 0.8 short of it
  } cases[] = {
      {"nothing registered", 2, 0, 0, 0, 0, 0},
      {"kind 1", 1, 0, 0, 0, 0},
      {"kind 2", 2, 0, 1, 382, 0},
      {"kind 3", 3, 0, 0, 0, 0},
      {"code flag 7", 2, 7, 1, 383, 1},
      {"beyond 2.0", 2, 0, 0, 0, 0, 12, {2.05f, 0, 1}},
      {"below the band", 2, 0, 0, 0, 0, 12, {1.5f, 0, 0.65f}},
      {"just inside the band's foot", 2, 0, 1, 382, 0, 12, {1.5f, 0, 0.75f}, {0.7f, 0, 0.75f}},
      {"another type", 2, 0, 0, 0, 0, 10},
  };
  MakeHub();
  WOR_gi_LoadCounter = FreshLoadCounter();
  Put(hero_, V{0, 0, 1});
  camera_->ul_StatusFlags |= modtest::kActiveInWorld;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    OBJ_tdst_GameObject* o = Modelled(msgtest::kUsableInstance, c.at);
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Put(o, c.at);
    u8* source = o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(source, IOPOWER_C_Kind, c.kind);
    if (c.type) IO_ListenerHub_RegisterObject(hub_, c.type, o);
    calls_.Clear();
    v->i_CodeEffect3Flag = c.codeFlag;
    v->i_Behaviour = 5;
    v->i_MoveSpeed = 2;
    AI_EvalFunc_MSGClearAll_C(camera_);
    i32 out = -1;
    Tarvek_TryUseNearbyObject(hero_, &out);
    if (c.type) IO_ListenerHub_UnregisterObject(hub_, c.type, o);
    EXPECT_EQ(out, c.out);
    // The hero claims only a source it goes to use.
    EXPECT_EQ(MOD_GetInt(source, IOPOWER_C_Claimed), c.out);
    if (!c.out) {
      EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
      EXPECT_EQ(BoxCount(camera_), 0);
      EXPECT_EQ(v->i_Behaviour, 5);
      continue;
    }
    EXPECT_EQ(v->o_InteractionObject.Get(), o);
    EXPECT_EQ(v->b_HealWithoutSource, 2);
    EXPECT_EQ(v->ai_StepAction[0], c.action);
    leaftest::ExpectVec(v->av_StepPosition[0], c.step, 1e-5f);
    leaftest::ExpectVec(v->av_StepSight[0], V{1, 0, 0}, 1e-6f);
    leaftest::ExpectVec(v->v_RefSight, V{1, 0, 0}, 1e-6f);
    EXPECT_EQ(v->i_NbTransitions, 1);
    EXPECT_EQ(v->i_MoveSpeed, 0);
    EXPECT_EQ(v->i_PrevMoveMode, -2);
    EXPECT_EQ(v->i_Behaviour, 3);
    EXPECT_EQ(v->i_SubState, 1031);
    EXPECT_TRUE(Called("VCR_Control_RaiseAvailableTime " + Word(recorder_) + " 4"));
    ASSERT_EQ(BoxCount(camera_), 1);
    const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(camera_, 0);
    EXPECT_EQ(m->i_Id, 2);
    EXPECT_EQ(m->i_Type, 217);
    EXPECT_EQ(m->i_Value, c.cameraValue);
    EXPECT_EQ(m->pst_Sender.get(), hero_);
    leaftest::ExpectVec(m->st_Vector1, V{1, 0, 0}, 1e-6f);
    leaftest::ExpectVec(m->st_Vector2, c.step, 1e-5f);
  }
}

}  // namespace

namespace {

// The loop as the AI pass runs it: row 368's routine on track 1 of the hero
// empties the box every frame and stays on its track.
class TarvekMessageTrack : public modtest::HeroWorld {};

TEST_F(TarvekMessageTrack, TheAiPassEmptiesTheBoxEveryFrame) {
  constexpr u32 kLoop = 0xbb000020u;
  Load(HeroVars(), {{kLoop, MOD_Native<Tarvek_ProcessMessages>}}, {0, kLoop, 0, 0, 0});
  Tarvek_tdst_Vars* v = Vars();
  ASSERT_NE(v, nullptr);
  for (i32 frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    for (i32 value : {frame * 10 + 1, frame * 10 + 2}) {
      AI_tdst_Message m{};
      m.i_Id = 2;
      m.i_Type = 236;
      m.i_Value = value;
      m.pst_Sender = hero_;
      AI_EvalFunc_MSGSend_C(hero_, &m);
    }
    Step();
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 0);
    EXPECT_EQ(v->i_ComboCount, frame * 10 + 1);
    EXPECT_EQ(Instance()->apst_Tracks[1].get(), Function(kLoop));
  }
}

}  // namespace

namespace {

// The order sender: a combat order reaches its receiver; anything else, or
// no receiver, is reported and nothing is sent.
TEST_F(TarvekMessages, TheOrderSenderHandsOnlyOrdersToAReceiver) {
  OBJ_tdst_GameObject* soldier = hero_;
  AI_EvalFunc_MSGClearAll_C(soldier);
  AI_tdst_Message order = Msg(2048, 2);
  Tarvek_SendOrderMessage(soldier, &order);
  ASSERT_EQ(BoxCount(soldier), 1);
  EXPECT_EQ(AI_EvalFunc_MSGGetNext_C(soldier)->i_Type, 2);
  EXPECT_EQ(BoxCount(soldier), 0);
  AI_tdst_Message other = Msg(2047, 2);
  Tarvek_SendOrderMessage(soldier, &other);
  EXPECT_EQ(BoxCount(soldier), 0);
  EXPECT_EQ(calls_.Named("AI_ModelErrorReport Tarvek_SendOrderMessage: not an order message").size(), 1u);
  Tarvek_SendOrderMessage(nullptr, &order);
  EXPECT_EQ(calls_.Named("AI_ModelErrorReport Tarvek_SendOrderMessage: no receiver").size(), 1u);
}

}  // namespace
