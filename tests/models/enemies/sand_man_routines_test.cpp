// The soldier's track-3 routines beyond their main cases: the attack's end
// with a target, knock-downs while they play, recovery, stance changes in
// the stand and idle routines, single actions with timers, the fall's
// landing and getting up, the death's start and end, the single play. Run
// by the real AI pass on a soldier of the hurt tests' small world.
#include <cmath>
#include <cstring>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/interp/ai_tables.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man_hurt_world.h"

namespace sand_man_routines_test {

namespace {

using namespace soldiertest;

constexpr u32 kAttackKey = 0x320007beu, kStandKey = 0x320007d3u, kKnockDownKey = 0x320012aeu,
              kRecoverKey = 0x320017f4u, kIdleKey = 0x320007c6u, kPlayKey = 0x320007c1u, kFallKey = 0x320007d0u,
              kDeathStartKey = 0x320012b3u, kDeathEndKey = 0x320012b5u, kPlayOnceKey = 0x32000da7u, kTeleportKey = 0x32001f76u;

class SandManRoutines : public SoldierWorld {
 protected:
  void PlayKit(i32 action, bool finished) {
    Play(action);
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(Anim(), 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  // The soldier's action word and the animation both at `action`.
  void Playing(i32 action, bool finished) {
    Set(SV::i_Action, action);
    PlayKit(action, finished);
  }
  void Run3(u32 key) {
    Instance()->apst_Tracks[3] = Function(key);
    calls_.Clear();
    Step();
  }
  bool Stopped() const { return Instance()->apst_Tracks[3].get() == nullptr; }
  Strings Sets() const { return calls_.Named("SandMan_fn_SetAction"); }
  Strings SetOf(i32 action) const { return {"SandMan_fn_SetAction " + S() + " " + std::to_string(action)}; }
  // An object whose animation plays the action.
  OBJ_tdst_GameObject* Animated(i32 action) {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    o->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(o)->uw_CurrentAction = static_cast<u16>(action);
    return o;
  }
};

// The attack's end with a target: the actor list stamps the end and marks
// the attack done; the slot at the target is marked engaged only with the
// target in sight.
TEST_F(SandManRoutines, AttackEndsAtTheTarget) {
  KitAction(62);
  Set(SV::o_Target, Ref(main_));
  // The target is a layout target of the actor list, beside the soldier.
  i32 layout = -1, index = -1;
  MatrixLayout_AddTarget(list_, &layout, main_);
  MatrixLayout_GetTargetIndex(list_, main_, &index);
  ASSERT_GE(index, 0);
  const u32 stampAt = MATRIXLAYOUT_C_EngageTime + 4 + 4 * static_cast<u32>(index);
  // The soldier holds slot 0 of the target's layout, asked to attack.
  u8* hub = soldiertest::HubVars(list_);
  auto word = [&](u32 at, i32 s) -> u32& {
    return *reinterpret_cast<u32*>(MOD_Element3D(AI_C_TypeRow_Int, hub + at, s, 0, index));
  };
  word(968, 0) = plat::PtrToWord(soldier_);
  *reinterpret_cast<i32*>(MOD_Element2D(AI_C_TypeRow_Int, hub + 924, 0, index)) = 1;
  for (bool inSight : {false, true}) {
    SCOPED_TRACE(inSight);
    MOD_SetFloat(soldiertest::HubVars(list_), stampAt, 0.0f);
    Set(SV::i_StateFlags, inSight ? 0x1000 : 0);
    word(1452, 0) = 1;
    Playing(62, true);
    Run3(kAttackKey);
    EXPECT_EQ(calls_.Named("MatrixLayout_SetSlotFlag"),
              inSight ? Strings{"MatrixLayout_SetSlotFlag " + W(list_) + " " + S() + " " + W(main_) + " 1"}
                      : Strings{});
    EXPECT_EQ(MOD_GetFloat(soldiertest::HubVars(list_), stampAt), ENG_gf_GameTime);
    // Its attack at the target is done: the slot no longer attacks.
    EXPECT_EQ(word(1452, 0), 0u);
    EXPECT_TRUE(Stopped());
  }
}

// While a knock-down plays: a soldier that may leap starts its fall action;
// a target playing 450 or 451 pins a fallen soldier (no speed, layer mode
// 3), not one getting up.
TEST_F(SandManRoutines, KnockDownWhilePlaying) {
  for (i32 a : {7, 89, 124, 125}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  const struct {
    const char* name;
    i32 action;
    bool leap;
    i32 targetAction;
    bool fallStarts, pinned;
  } cases[] = {
      {"may leap", 124, true, 0, true, false},   {"pinned by 450", 124, false, 450, false, true},
      {"pinned by 451", 125, false, 451, false, true}, {"target busy otherwise", 124, false, 449, false, false},
      {"getting up", 89, false, 450, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Playing(c.action, false);
    Set(SV::b_CanLeap, c.leap ? 1 : 0);
    Set(SV::i_StateFlags, c.leap ? 1 << 23 : 0);
    Set(SV::i_Behavior, 0);
    Set(SV::o_Target, Ref(Animated(c.targetAction)));
    const Vec moving{1, 2, 3};
    AI_EvalFunc_DYNSetSpeed_C(soldier_, &moving);
    AI_EvalFunc_ANISetLayerMode_C(soldier_, 0, 1);
    SetF(SV::f_TurnSpeed, 2.0f);
    Run3(kKnockDownKey);
    EXPECT_EQ(Sets(), c.fallStarts ? SetOf(7) : Strings{});
    Vec speed{};
    AI_EvalFunc_DYNGetSpeed_C(soldier_, &speed);
    EXPECT_EQ(speed.x == 0.0f && speed.y == 0.0f && speed.z == 0.0f, c.pinned);
    // (a started action sets its own layers)
    if (!c.fallStarts) EXPECT_EQ(AI_EvalFunc_ANIGetLayerMode_C(soldier_, 0), c.pinned ? 3 : 1);
    EXPECT_EQ(Int(SV::b_ActionDone), 0);
    EXPECT_EQ(Float(SV::f_TurnSpeed), 0.0f);
  }
}

// The recovery starts 88 once its action ends.
TEST_F(SandManRoutines, RecoverStarts88AtItsEnd) {
  for (i32 a : {88, 95}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  for (bool finished : {false, true}) {
    SCOPED_TRACE(finished);
    Playing(95, finished);
    Run3(kRecoverKey);
    EXPECT_EQ(Sets(), finished ? SetOf(88) : Strings{});
    EXPECT_EQ(Int(SV::b_ActionDone), 0);
  }
}

// After a stance change (113, 114) the stand routine starts 16 while the
// actor list is in combat, else 0; the idle routine starts 16. Both wait
// while the change plays.
TEST_F(SandManRoutines, StanceChangeEnds) {
  for (i32 a : {113, 114}) KitAction(a);
  const struct {
    u32 routine;
    i32 action;
    bool finished;
    i32 inCombat;
    i32 start;  // -1 none
  } cases[] = {{kStandKey, 113, true, 1, 16}, {kStandKey, 114, true, 0, 0}, {kStandKey, 114, false, 1, -1},
               {kIdleKey, 113, true, 0, 16},  {kIdleKey, 114, true, 1, 16}, {kIdleKey, 113, false, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.routine << " " << c.action << " " << c.finished << " " << c.inCombat);
    MOD_SetInt(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), ACTORLIST_C_InCombat, c.inCombat);
    Playing(c.action, c.finished);
    Run3(c.routine);
    EXPECT_EQ(Sets(), c.start == -1 ? Strings{} : SetOf(c.start));
    EXPECT_EQ(Int(SV::b_ActionDone), 0);
  }
}

// Single actions: 128 is done 1.25 s after its start (the start forgotten);
// 39 turns to the target during its first half second, the blend growing
// with the time; an ended action other than 121 is done.
TEST_F(SandManRoutines, SingleActionTimers) {
  for (i32 a : {39, 128, 25}) KitAction(a);
  Set(SV::o_Target, Ref(main_));
  const struct {
    i32 action;
    float since;
    bool finished;
    i32 done;
    bool turns;
  } cases[] = {{128, 1.0f, false, 0, false}, {128, 1.25f, false, 1, false}, {39, 0.25f, false, 0, true},
               {39, 0.5f, false, 0, false},  {25, 0.25f, false, 0, false},  {25, 0.0f, true, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.since << " " << c.finished);
    Playing(c.action, c.finished);
    SetF(SV::f_ActionStartTime, ENG_gf_GameTime - c.since);
    SetV(SV::v_Sight, {1, 0, 0});
    const Vec there{0, 5, 0};
    AI_EvalFunc_OBJSetPosition_C(main_, &there);
    SetV(SV::v_TargetPos, there);
    SetV(SV::v_Position, {0, 0, 0});
    // The sight a turn with the blend of the time passed gives.
    SandMan_fn_SetSight(soldier_, main_, c.since / 0.5f, 0);
    const Vec turned = GetV(SV::v_Sight);
    SetV(SV::v_Sight, {1, 0, 0});
    Run3(kPlayKey);
    EXPECT_EQ(Int(SV::b_ActionDone), c.done);
    if (c.action == 128) EXPECT_EQ(Float(SV::f_ActionStartTime), c.done ? 0.0f : ENG_gf_GameTime - c.since);
    const Vec sight = GetV(SV::v_Sight);
    EXPECT_EQ(sight.x != 1.0f || sight.y != 0.0f, c.turns);
    if (c.turns) {
      EXPECT_FLOAT_EQ(sight.x, turned.x);
      EXPECT_FLOAT_EQ(sight.y, turned.y);
    }
  }
}

// The dust of a landing: one burst at the soldier's feet and more around
// them, each a source of the global object's footstep particles of the
// ground's material, at the soldier's height.
TEST_F(SandManRoutines, LandingDustRisesAroundTheSoldiersFeet) {
  GRO_InitTypeTable();
  GRO_ParticleGeneratorRegister();
  std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
  auto* g = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
  GRO_Init(&g->st_Header, GRO_Cl_ParticleGenerator);
  GRO_AddRefObject(&g->st_Header);
  GRO_AddRefObject(&g->st_Header);
  g->l_NbParticles = 8;
  g->l_NbSources = 1;
  MATH_SetIdentityMatrix(&g->st_Matrix);
  OBJ_tdst_GameObject* dust = Loose();
  OBJ_ChangeIdentityFlags(dust, dust->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, dust->ul_IdentityFlags);
  OBJ_pst_GetVisual(dust)->pst_GraphicObject = &g->st_Header;
  GRO_tdst_ParticleSources* list = GRO_ParticleSourcesCreate(OBJ_pst_GetVisual(dust));
  ASSERT_NE(list, nullptr);
  Global()->mo_FootStepParticles(0, 0).ul_Word = plat::PtrToWord(dust);
  // The ground under the soldier: a material of footstep kind 1.
  auto* ground = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
  ground->uc_Type = 1;
  const Vec at{3.0f, 4.0f, 5.0f};
  AI_EvalFunc_OBJSetPosition_C(soldier_, &at);
  World()->l_NbReports = 0;
  COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
  r = COL_tdst_Report{};
  r.pst_A = soldier_;
  r.pst_B = Loose();
  r.pst_Surface = ground;
  r.ul_Flags = COL_C_ReportGround;
  // Strength 5: four more puffs within 0.6 of the feet.
  SandMan_fn_GroundParticles(soldier_, 5.0f, 1.0f);
  ASSERT_EQ(list->l_NbSources, 1 + 5);
  for (i32 i = 1; i < list->l_NbSources; ++i) {
    SCOPED_TRACE(i);
    const MATH_tdst_Vector& p = list->dst_Source[i].st_Matrix.T;
    EXPECT_EQ(p.z, 5.0f);
    EXPECT_LE(std::fabs(p.x - 3.0f), i == 1 ? 0.0f : 0.6f);
    EXPECT_LE(std::fabs(p.y - 4.0f), i == 1 ? 0.0f : 0.6f);
  }
  World()->l_NbReports = 0;
  GRO_VisualFreeParticleSources(OBJ_pst_GetVisual(dust));
  OBJ_pst_GetVisual(dust)->pst_GraphicObject = nullptr;
  MEM_Free(g);
  MEM_Free(ground);
  std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
}

// The landing (43) ends with dust and getting up (6); getting up ends the
// fall: done, the ground contact now, no dodge.
TEST_F(SandManRoutines, FallLandsAndGetsUp) {
  for (i32 a : {6, 43}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  Playing(43, false);
  Run3(kFallKey);
  EXPECT_TRUE(Sets().empty());
  PlayKit(43, true);
  Run3(kFallKey);
  EXPECT_EQ(Sets(), SetOf(6));
  EXPECT_EQ(Called("SandMan_fn_GroundParticles"), 1u);
  Playing(6, false);
  Run3(kFallKey);
  EXPECT_EQ(Int(SV::b_ActionDone), 0);
  SetF(SV::f_LandTime, 1.0f);
  Set(SV::b_DodgeMove, 1);
  PlayKit(6, true);
  Run3(kFallKey);
  EXPECT_EQ(Int(SV::b_ActionDone), 1);
  EXPECT_EQ(Float(SV::f_LandTime), ENG_gf_GameTime);
  EXPECT_EQ(Int(SV::b_DodgeMove), 0);
  EXPECT_TRUE(Sets().empty());
}

// The start of a death by its special state: 84 with the hero's hold bits
// still set clears them first; 96 starts 97 and clears 0x80000; a hold of
// more than 25 s is let go, a shorter one waits (the hero's tokens
// blocked).
TEST_F(SandManRoutines, DeathStartByState) {
  for (i32 a : {84, 90, 96, 97}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  const struct {
    const char* name;
    i32 action, state, flags;
    float heldFor;
    i32 flagsAfter;
    i32 start;  // -1 none
    i32 done;
    bool letGo;
  } cases[] = {
      {"84 with hold bits", 84, 8, 0x10000, 0, 0, -1, 0, false},
      {"84 free", 84, 8, 0, 0, 0, 90, 1, false},
      {"96", 96, 11, 0x80000 | 0x4, 0, 0x4, 97, 0, false},
      {"held 26 s", 84, 8, 0x40000, 26.0f, 0, 90, 1, true},  // the retrieve let go
      {"held 24 s", 84, 8, 0x40000, 24.0f, 0x40000, -1, 0, false},  // still held: it waits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Playing(c.action, true);
    Set(SV::i_SpecialState, c.state);
    Set(SV::i_StateFlags, c.flags);
    Set(SV::b_LeftRecorder, 0);
    SetF(SV::f_SpecialStateTime, ENG_gf_GameTime - c.heldFor);
    AI_EvalFunc_COLSetZDEActivation_C(soldier_, 0xFFFF, 0);
    Run3(kDeathStartKey);
    const bool waits = c.heldFor > 0.0f && !c.letGo;
    if (!waits) EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(soldier_), 0);
    EXPECT_EQ(Int(SV::i_StateFlags), c.flagsAfter);
    EXPECT_EQ(Sets(), c.start == -1 ? Strings{} : SetOf(c.start));
    EXPECT_EQ(Int(SV::b_ActionDone), c.done);
    EXPECT_EQ(Int(SV::b_LeftRecorder), waits ? 0 : 1);
    EXPECT_EQ(Called("SandMan_fn_ClearRetrieveFlags"), c.letGo ? 1u : 0u);
    EXPECT_EQ(Called("ActorList_BlockTokens"), waits ? 1u : 0u);
  }
}

// The end of a death: the soldier dies (not at once) when its action ends;
// the single play is done and leaves track 3 when its action ends.
TEST_F(SandManRoutines, DeathEndAndSinglePlay) {
  KitAction(90);
  KitAction(41);
  for (bool finished : {false, true}) {
    SCOPED_TRACE(finished);
    Set(SV::i_DeathState, 0);
    Playing(90, finished);
    Run3(kDeathEndKey);
    EXPECT_EQ(Int(SV::i_DeathState), finished ? 1 : 0);
    if (finished) EXPECT_EQ(Float(SV::f_DeathTime), ENG_gf_GameTime);
    Playing(41, finished);
    Run3(kPlayOnceKey);
    EXPECT_EQ(Int(SV::b_ActionDone), finished ? 1 : 0);
    EXPECT_EQ(Stopped(), finished);
  }
}

// The hidden item of the vanish (94, item 2) by the mode the frame starts
// in: 2 vanishes at once (rise 0.0001) and hides; 8 adds the distance's
// delay and waits; 12 (just reappeared) goes back to waiting; 10 with the
// delay run out and the path turn free reappears.
TEST_F(SandManRoutines, TeleportHiddenItemByMode) {
  auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + 3 * sizeof(ACT_tdst_ActionItem)));
  act->uc_NbItems = 3;
  act->uc_LoopItem = 255;
  act->uw_RefCount = 1;
  for (i32 i = 0; i < 3; ++i) act->ast_Items[i].uc_Repeat = 1;
  Anim()->pst_ActionKit->apst_Actions[94] = act;
  KitAction(98);
  Set(SV::b_WeaponsDrawn, 1);
  SetF(SV::f_TargetDistXY, 8.0f);
  const struct {
    i32 mode;
    float stance;
    bool turnFree;
    i32 modeAfter;
    float stanceAfter;
    bool hidden, requested;
  } cases[] = {{2, 0.3f, false, 10, 0.375f, true, true},
               {8, 0.2f, false, 10, 0.575f, false, true},
               {12, 0.2f, true, 10, 0.2f, false, false},
               {10, 0.0f, true, 12, 0.0f, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    PlayKit(94, false);
    Anim()->uc_CurrentItem = 2;
    AI_EvalFunc_OBJHide_C(soldier_, 0);
    Set(SV::i_Mode, c.mode);
    SetF(SV::f_StanceTime, c.stance);
    SetF(SV::f_TeleportRequestTime, 1.0f);
    SetF(SV::f_TeleportFxRise, 5.0f);
    calls_.answers.clear();
    soldiertest::SetQuietFrame(list_, c.turnFree);
    Run3(kTeleportKey);
    EXPECT_EQ(Int(SV::i_Mode), c.modeAfter);
    EXPECT_FLOAT_EQ(Float(SV::f_StanceTime), c.stanceAfter);
    EXPECT_EQ((soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0, c.hidden);
    EXPECT_EQ(Float(SV::f_TeleportRequestTime), c.requested ? ENG_gf_GameTime : 1.0f);
    EXPECT_EQ(Float(SV::f_TeleportFxRise), c.mode == 2 ? 0.0001f : 5.0f);
    EXPECT_EQ(Called("SandMan_fn_Teleport"), c.modeAfter == 12 ? 1u : 0u);
  }
}

// The vanish starts its action when neither of its two plays: 98 after a
// reappearance (mode 12), else 94 in mode 2.
TEST_F(SandManRoutines, TeleportStartsItsAction) {
  for (i32 a : {94, 98}) KitAction(a);
  Set(SV::b_WeaponsDrawn, 1);
  for (i32 mode : {12, 6}) {
    SCOPED_TRACE(mode);
    Playing(0, false);
    Set(SV::i_Mode, mode);
    Run3(kTeleportKey);
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(soldier_), mode == 12 ? 98 : 94);
    EXPECT_EQ(Int(SV::i_Mode), mode == 12 ? 12 : 2);
  }
}

// The weapons' glow fades every present weapon, in or out.
TEST_F(SandManRoutines, GlowFadesEveryWeapon) {
  Set(SV::b_WeaponFx, 1);
  Set(SV::b_Hurtable, 1);
  SetAt(SV::a_Weapons, 0, Ref(Loose()));
  SetAt(SV::a_Weapons, 2, Ref(Loose()));
  SandMan_fn_SetWeaponGlow(soldier_, 0);
  EXPECT_EQ(calls_.Named("SandMan_fn_SetWeaponFade"),
            (Strings{"SandMan_fn_SetWeaponFade " + S() + " 0 2", "SandMan_fn_SetWeaponFade " + S() + " 2 2"}));
}

}  // namespace

}  // namespace sand_man_routines_test
