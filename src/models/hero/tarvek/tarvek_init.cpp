// The hero's two start functions: the set-up of the hero's body, dynamics,
// zones and constant tables, and the start of a hero object's tracks.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

using namespace tarvek;

namespace {

// The hero's weapon objects: four main weapons, the second weapon, one more.
constexpr u32 kWeaponKeys[6] = {0x057cc7ffu, 0x3300089eu, 0x330008a0u, 0x330008a2u, 0x057cc800u, 0x33000a12u};

// Shows and activates an object (both switches cleared).
void ShowAndActivate(OBJ_tdst_GameObject* o) {
  AI_EvalFunc_OBJHide_C(o, 0);
  AI_EvalFunc_OBJDeactivate_C(o, 0);
}

// Fills the fixed tables in the hero's variables that do not depend on saved progress. Tarvek_Init
// calls it only after checking the variables pointer, so v must not be null here.
void FillTables(Tarvek_tdst_Vars* v) {
  static const i32 kVisualChannels[6] = {3, 21, 2, 15, 16, 17};
  for (i32 i = 0; i < 6; ++i) v->ai_VisualChannels[i] = kVisualChannels[i];
  for (i32 m = 0; m < 6; ++m) {
    // In both shapes the centre's z is half the size's z: 0.85 for 1.7 and 0.4 for 0.8. Change the
    // two together. Modes 1 to 3 differ from mode 0 only in a centre moved by -0.5 in y.
    v->av_ZdeModeCentre[m] = m < 4 ? V(0.0f, m == 0 ? 0.0f : -0.5f, 0.85f) : V(0.0f, 0.0f, 0.4f);
    v->av_ZdeModeSize[m] = m < 4 ? V(0.6f, 0.6f, 1.7f) : V(0.6f, 0.6f, 0.8f);
  }
  static const float kRangeA1[3] = {1.4f, 1.2f, 0.5f};
  static const float kRangeB1[3] = {0.8f, 0.5f, 0.3f};
  for (i32 k = 0; k < 3; ++k) {
    // Row 0 of each range table holds the same value for each k, and row 1 holds the value that
    // shrinks as k grows.
    v->af_RangeTableA(0, k) = -0.7f;
    v->af_RangeTableA(1, k) = kRangeA1[k];
    v->af_RangeTableB(0, k) = 0.0f;
    v->af_RangeTableB(1, k) = kRangeB1[k];
  }
  // Rows are modes and columns are stances. Mode 1 uses action 3 whatever the stance, so
  // ai_MoveActions(2, 1) is 5 while (1, 0), (1, 1) and (1, 2) are all 3.
  static const i32 kMoveActions[3][3] = {{1, 2, 1}, {3, 3, 3}, {4, 5, 6}};
  for (i32 mode = 0; mode < 3; ++mode)
    for (i32 stance = 0; stance < 3; ++stance) v->ai_MoveActions(mode, stance) = kMoveActions[mode][stance];
  static const i32 kTurnActions[3] = {7, 7, 11};
  static const float kThresholds[3] = {0.0f, 0.25f, 0.99f};
  for (i32 i = 0; i < 3; ++i) {
    v->ai_TurnActions[i] = kTurnActions[i];
    v->af_MoveSpeedThresholds[i] = kThresholds[i];
    // Set A takes the actions 593 to 595 and set B below takes 598 to 603, so 596 and 597 belong
    // to neither run.
    v->ai_ActionSetA[i] = 593 + i;
  }
  for (i32 i = 0; i < 6; ++i) v->ai_ActionSetB[i] = 598 + i;
  // Action numbers run on row by row: (0, 0) is 484, (2, 3) is 484 + 8 + 3 = 495 and (3, 3) is
  // 499. The actions must stay consecutive for this formula to hold. The next grid works the same
  // way, from 512 to 519.
  for (i32 i = 0; i < 4; ++i)
    for (i32 j = 0; j < 4; ++j) v->ai_VaultActions(i, j) = 484 + 4 * i + j;
  for (i32 i = 0; i < 2; ++i)
    for (i32 j = 0; j < 4; ++j) v->ai_ActionGridB(i, j) = 512 + 4 * i + j;
}

// The second batch of constant tables, written as the last step of Tarvek_Init, so these values
// stand over anything the earlier set-up calls put in the same fields.
void FillLaterTables(Tarvek_tdst_Vars* v) {
  // These are the same three centres that Tarvek_Init gives to zones 0, 1 and 4, so both places
  // must change together. Start and end of the blend are equal here, so blending between them
  // moves nothing until one of the two is rewritten.
  const MATH_tdst_Vector zoneCentres[3] = {V(0.0f, 0.0f, 0.5f), V(0.0f, -0.1f, 1.6f), V(0.0f, -0.1f, 1.2f)};
  for (i32 i = 0; i < 3; ++i) {
    v->av_ZdeBlendFrom[i] = zoneCentres[i];
    v->av_ZdeBlendTo[i] = zoneCentres[i];
  }
  static const i32 kLevels[3][4] = {{20, 25, 25, 30}, {30, 38, 38, 45}, {40, 50, 50, 60}};
  for (i32 i = 0; i < 4; ++i) {
    // The source is written with the indices the other way round: ai_LevelTable(2, 1) comes from
    // kLevels[1][2], which is 38. The fourth column is 1000 in each row, far above the real
    // levels.
    for (i32 j = 0; j < 3; ++j) v->ai_LevelTable(i, j) = kLevels[j][i];
    v->ai_LevelTable(i, 3) = 1000;
  }
  static const float kSteps[5] = {0.0f, 1.0f, 2.0f, 3.0f, 11.0f};
  for (i32 i = 0; i < 5; ++i) v->af_StepValues[i] = kSteps[i];
  // Each source row is one sequence of eight entries from 0 to 3, closed by -1. The table stores a
  // sequence as a column, so entry i of sequence j is (i, j) and (8, j) is the -1.
  static const i32 kSequences[5][9] = {{1, 0, 2, 3, 0, 1, 2, 1, -1},
                                       {1, 1, 0, 2, 2, 0, 3, 3, -1},
                                       {2, 1, 3, 3, 1, 2, 1, 0, -1},
                                       {3, 2, 0, 0, 3, 3, 2, 2, -1},
                                       {0, 2, 1, 3, 0, 0, 2, 0, -1}};
  for (i32 j = 0; j < 5; ++j)
    for (i32 i = 0; i < 9; ++i) v->ai_SequenceTable(i, j) = kSequences[j][i];
}

}  // namespace

// Sets up the body once the variables are known to exist; without them it returns before touching
// the hero. Tarvek_InitTracks reads the bone and weapon references filled here, so this function
// has to run first.
int Tarvek_Init() {
  // Static, because the keys are looked up only when the routine must resolve; later calls reuse
  // the stored words.
  static u32 s_weapons[6];
  if (MOD_RoutineMustResolve())
    for (i32 i = 0; i < 6; ++i) s_weapons[i] = MOD_ResolveObject(kWeaponKeys[i]);
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;

  AI_EvalFunc_AISetActorSlot_C(hero, 0);
  AI_EvalFunc_MSGActivate_C(hero);

  AI_EvalFunc_DYNActivate_C(hero);
  AI_EvalFunc_DYNSetFlags_C(hero, 0x40021004, 0);
  AI_EvalFunc_DYNSetMass_C(hero, 1.0f);
  // Z is the up axis, so gravity pulls along negative Z with a strength of 25.
  const MATH_tdst_Vector gravity = V(0.0f, 0.0f, -25.0f);
  AI_EvalFunc_DYNSetGravity_C(hero, &gravity);
  const MATH_tdst_Vector zero = V(0.0f, 0.0f, 0.0f);
  AI_EvalFunc_DYNSetForcesVector_C(hero, &zero);
  AI_EvalFunc_DYNSetPartWord_C(hero, 1.0f);
  AI_EvalFunc_DYNSetExtraWord_C(hero, 0.3f);
  const MATH_tdst_Vector down = V(0.0f, 0.0f, -1.0f);
  AI_EvalFunc_DYNSetExtraVector_C(hero, &down);

  AI_EvalFunc_COLSetParameter_C(0.694658f);

  AI_EvalFunc_COLSetZDEFlags_C(hero, 0x2cc4, 0x220);
  // One bit per zone: 23 is binary 10111, which names zones 0, 1, 2 and 4.
  AI_EvalFunc_COLSetZDEActivation_C(hero, 23, 0);
  const MATH_tdst_Vector zone0 = V(0.0f, 0.0f, 0.5f), zone1 = V(0.0f, -0.1f, 1.6f), zone4 = V(0.0f, -0.1f, 1.2f);
  AI_EvalFunc_COLZDESetCenter_C(hero, 0, &zone0);
  AI_EvalFunc_COLZDESetCenter_C(hero, 1, &zone1);
  AI_EvalFunc_COLZDESetCenter_C(hero, 4, &zone4);
  Tarvek_SetupZde(hero, 0);
  AI_EvalFunc_COLZDESetTag_C(hero, 2, 1);
  AI_EvalFunc_OBJSetUserFlags_C(hero, 1, 0);

  // Pairs an animation channel with the reference that receives its bone. The loop must run before
  // the trail slots below, which copy the two feet, and before Tarvek_InitTracks, which hangs the
  // face objects on o_HeadPoint.
  const struct {
    i32 channel;
    MOD_tdst_ObjRef* to;
  } bones[] = {{1, &v->o_HeadPoint},     {21, &v->o_GlowPart2}, {10, &v->o_Hand1},   {13, &v->o_Foot1},
               {20, &v->o_Hand2},        {14, &v->o_Foot2},     {5, &v->o_FootTarget1}, {16, &v->o_GlowPart3},
               {6, &v->o_FootTarget2},   {17, &v->o_GlowPart4}, {3, &v->o_BodyVisual}, {11, &v->o_FxPoint3},
               {12, &v->o_FxPoint4}};
  for (const auto& b : bones) b.to->Set(AI_EvalFunc_ANIGetBoneByChannel_C(hero, b.channel));

  // Defaults come first and the restore follows, so that restored values win. In the other order
  // the weapon index would fall back to 0.
  v->i_Health = 100;
  v->i_MaxHealth = 100;
  v->i_RewindTanks = 0;
  v->i_RewindTankMax = 4;
  v->i_PowerGauge = 0;
  v->i_PowerGaugeMax = 0;
  v->i_WeaponIndex = 0;
  Tarvek_RestoreProgress(hero);

  FillTables(v);
  // All six words go in, but the restored index reaches only entries 0 to 3. This fill must come
  // before o_MainWeapon is picked from the array. The zone slots take the first main weapon, the
  // second weapon and the last object.
  for (i32 i = 0; i < 6; ++i) v->ao_WeaponObjects[i].ul_Word = s_weapons[i];
  v->ao_WeaponZoneSlots[0].ul_Word = s_weapons[0];
  v->ao_WeaponZoneSlots[1].ul_Word = s_weapons[4];
  v->ao_WeaponZoneSlots[2].ul_Word = s_weapons[5];

  v->o_SecondWeapon.ul_Word = s_weapons[4];
  ShowAndActivate(v->o_SecondWeapon.Get());
  // The restored index is a 2-bit field: one of the four main weapons.
  v->o_MainWeapon = v->ao_WeaponObjects[v->i_WeaponIndex];
  // Both weapons are left visible here. Tarvek_InitTracks hides them again when the progress bits
  // say that the hero does not have them yet.
  ShowAndActivate(v->o_MainWeapon.Get());
  // Slot 0 is the first main weapon whatever index was restored; the other two slots are the feet
  // found by channel above.
  v->ao_WeaponTrailSlots[0].ul_Word = s_weapons[0];
  v->ao_WeaponTrailSlots[1] = v->o_Foot1;
  v->ao_WeaponTrailSlots[2] = v->o_Foot2;

  // The zone and trail slots are filled before these calls switch zones and trails, so keep the
  // calls below the assignments.
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_SetWeaponZonesActive(hero, -1, 0);
  Tarvek_SetWeaponTrailsEnabled(hero, -1, 0);
  Tarvek_fn_ClearBodyMarks(hero);

  Tarvek_fn_InitExpressionTables(hero);
  Tarvek_fn_InitIdleSequences(hero);
  FillLaterTables(v);
  return MOD_C_Done;
}

namespace {

// Objects are kept as words and turned into pointers through Obj at each use, while the functions
// are kept as pointers. Both are refreshed only when the routine must resolve.
struct InitRefs {
  u32 face, secondHead, heroObject, rayChild, channel5Object, channel2Object, gauge, mark, particles, actorList,
      actorManager, sectorManager, recorder;
  AI_tdst_Function *control, *movement, *frameUpdate;
};

// Writes a local matrix with unturned axes, so only the position counts. It is called after
// Attach, because the position is meant relative to the new father.
void SetIdentity(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& position) {
  const MATH_tdst_Vector x = V(1.0f, 0.0f, 0.0f), y = V(0.0f, 1.0f, 0.0f), z = V(0.0f, 0.0f, 1.0f);
  AI_EvalFunc_OBJSetLocalMatrix_C(o, &position, &x, &y, &z);
}

// Exchanges the X and Z axes and reverses Y. Reversing Y keeps the axes right-handed, since x
// cross y gives (1, 0, 0), which is z; the result is a half turn and not a mirror image.
void SetFlipped(OBJ_tdst_GameObject* o) {
  const MATH_tdst_Vector p = V(0.0f, 0.0f, 0.0f), x = V(0.0f, 0.0f, 1.0f), y = V(0.0f, -1.0f, 0.0f),
                         z = V(1.0f, 0.0f, 0.0f);
  AI_EvalFunc_OBJSetLocalMatrix_C(o, &p, &x, &y, &z);
}

// Tests only the object. The father is passed on as it is, so a caller that cares whether the bone
// exists must check it first, as the channel 5 step does.
void Attach(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* father) {
  if (o) AI_EvalFunc_OBJSetFather_C(o, father);
}

}  // namespace

// Dresses the hero and then starts its tracks. The attachments and the hiding of weapons happen in
// both cases; the registration, the reference directions and the tracks depend on
// b_ActionsEnabled.
int Tarvek_InitTracks() {
  static InitRefs r;
  if (MOD_RoutineMustResolve()) {
    r.face = MOD_ResolveObject(0x330005ecu);
    r.secondHead = MOD_ResolveObject(0x130033fdu);
    r.heroObject = MOD_ResolveObject(0xcc000431u);
    r.rayChild = MOD_ResolveObject(0x330057fdu);
    r.channel5Object = MOD_ResolveObject(0x33000a12u);
    r.channel2Object = MOD_ResolveObject(0x3f000e2fu);
    r.gauge = MOD_ResolveObject(0x2e010f40u);
    r.mark = MOD_ResolveObject(0x13006dd8u);
    r.particles = MOD_ResolveObject(0x2e005825u);
    r.actorList = MOD_ResolveObject(0x08002717u);
    r.actorManager = MOD_ResolveObject(0x080003b6u);
    r.sectorManager = MOD_ResolveObject(0x080003e2u);
    r.recorder = MOD_ResolveObject(0x0a000411u);
    r.control = MOD_ResolveFunction(0xbb00002fu);
    r.movement = MOD_ResolveFunction(0xbb000013u);
    r.frameUpdate = MOD_ResolveFunction(0xbb000030u);
  }
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;

  OBJ_tdst_GameObject* attachBone = v->o_HeadPoint.Get();
  OBJ_tdst_GameObject* face = Obj(r.face);
  Attach(face, attachBone);
  if (face) SetFlipped(face);
  OBJ_tdst_GameObject* secondHead = Obj(r.secondHead);
  Attach(secondHead, attachBone);
  if (secondHead) SetFlipped(secondHead);
  OBJ_tdst_GameObject* rayChild = Obj(r.rayChild);
  Attach(rayChild, hero);
  if (rayChild) SetIdentity(rayChild, V(0.0f, 0.0f, 0.0f));

  // Channel 3 is looked up on the face object here, not on the hero, whose own channel 3 is
  // o_BodyVisual.
  OBJ_tdst_GameObject* faceBone = face ? AI_EvalFunc_ANIGetBoneByChannel_C(face, 3) : nullptr;
  v->o_FlashObject.Set(faceBone);
  if (faceBone) {
    AI_EvalFunc_GEOSetLayerLevel_C(faceBone, 1, 0, 0);
    AI_EvalFunc_GEOSetLayerActive_C(faceBone, 1, 0, 0);
  }

  Tarvek_fn_SetExpression(hero, 0, 1, 5.0f);
  const MATH_tdst_Vector zero = V(0.0f, 0.0f, 0.0f);
  Tarvek_fn_SetCameraFocusPoint(hero, &zero);
  Tarvek_SetupZde(hero, 0);

  if (OBJ_tdst_GameObject* bone5 = AI_EvalFunc_ANIGetBoneByChannel_C(hero, 5)) {
    if (OBJ_tdst_GameObject* o = Obj(r.channel5Object)) {
      MATH_tdst_Vector p;
      // The object is moved to the bone before it is attached, so it starts at the bone's place.
      // The other attachments instead get a local matrix afterwards.
      AI_EvalFunc_OBJGetPosition_C(bone5, &p);
      AI_EvalFunc_OBJSetPosition_C(o, &p);
      Attach(o, bone5);
    }
  }

  Tarvek_fn_EquipWeapon(hero, v->o_MainWeapon.Get(), v->i_WeaponIndex);

  if (OBJ_tdst_GameObject* o = Obj(r.channel2Object)) {
    Attach(o, AI_EvalFunc_ANIGetBoneByChannel_C(hero, 2));
    SetIdentity(o, zero);
  }

  // Bit 0 stands for the time powers, with the second weapon and the gauge, and bit 1 for the
  // sword. With progress 1 the main weapon is hidden and the rest stays. The expression progress &
  // 2 gives 0 or 2, so test the result for nonzero, not for 1.
  const i32 progress = GameStateInt(172);
  v->b_TimePowersEnabled = progress & 1;
  if (!(progress & 1)) AI_EvalFunc_OBJHide_C(v->o_SecondWeapon.Get(), 1);
  if (!v->b_TimePowersEnabled) AI_EvalFunc_OBJHide_C(Obj(r.gauge), 1);
  v->b_SwordEnabled = progress & 2;
  if (!(progress & 2)) AI_EvalFunc_OBJHide_C(v->o_MainWeapon.Get(), 1);

  OBJ_tdst_GameObject* sideWeapon = v->o_SecondWeapon.Get();
  // The mark and the gauge both hang from the second weapon, at small offsets in its own axes.
  if (OBJ_tdst_GameObject* mark = Obj(r.mark)) {
    Attach(mark, sideWeapon);
    SetIdentity(mark, V(0.0f, 0.0f, 0.2f));
  }
  Tarvek_fn_ClearGlowLayer(hero);
  if (OBJ_tdst_GameObject* gauge = Obj(r.gauge)) {
    Attach(gauge, sideWeapon);
    SetIdentity(gauge, V(-0.022f, -0.088f, 0.1f));
  }
  Tarvek_fn_SetOverlayLevel(hero, 0.0f);

  AI_EvalFunc_GROSetFlags_C(Obj(r.particles), 0x40000, 0);

  AI_EvalFunc_OBJSetModifierInactive_C(v->o_BodyVisual.Get(), 23, 0, 1);
  AI_EvalFunc_OBJSetModifierInactive_C(v->o_GlowPart2.Get(), 23, 0, 1);
  AI_EvalFunc_OBJSetModifierInactive_C(v->o_GlowPart3.Get(), 23, 0, 1);
  AI_EvalFunc_OBJSetModifierInactive_C(v->o_GlowPart4.Get(), 23, 0, 1);

  // With actions off the hero is only registered with the actor manager, under 1 instead of 0.
  // Tracks 0 to 4 are stopped, and it joins neither the actor list nor the sector manager.
  if (!v->b_ActionsEnabled) {
    Actor_Manager_AddActor(Obj(r.actorManager), 1, hero);
    for (i32 t = 0; t < 5; ++t) AI_EvalFunc_AITrackStop_C(t);
    return MOD_C_Done;
  }

  AI_EvalFunc_AISetPriority_C(hero, 200);
  // Cleared first, so that a zero afterwards means a refusal. A refusal is only reported; the
  // start carries on.
  i32 added = 0;
  ActorList_AddActor(Obj(r.actorList), hero, 2, &added);
  if (!added) MOD_Report("Tarvek_Init : the actor list refused the hero");
  Actor_Manager_AddActor(Obj(r.actorManager), 0, hero);
  Sector_Manager_AddObject(Obj(r.sectorManager), hero);
  if (r.heroObject && hero == Obj(r.heroObject)) AI_EvalFunc_AISetActorSlot_C(hero, 0);
  // These axes are what Tarvek_fn_fGetStickAngle compares the camera with. Without a fresh value
  // its first reading could take the difference for a camera cut and hold the old angle.
  if (OBJ_tdst_GameObject* view = AI_EvalFunc_CAMGetViewObject_C(0)) {
    AI_EvalFunc_OBJGetHorizontal_C(view, &v->v_CamAxisX);
    AI_EvalFunc_OBJGetSight_C(view, &v->v_CamSight);
  }
  AI_EvalFunc_ACTSetAction_C(hero, 1);
  MATH_tdst_Vector sight;
  AI_EvalFunc_OBJGetSight_C(hero, &sight);
  // Start and end of the turn are the same direction, so the interpolation in Tarvek_JumpTakeOff
  // leaves the hero facing as it does now until a new target is set.
  v->v_TurnToSight = sight;
  v->v_RefSight = sight;
  u8* raw = reinterpret_cast<u8*>(v);
  const MATH_tdst_Vector up = V(0.0f, 0.0f, 1.0f);
  // These two vectors are written by offset into the variable block, so the layout of
  // Tarvek_tdst_Vars must keep them at 1072 and 4564.
  MOD_SetVector(raw, 1072, &up);
  MOD_SetVector(raw, 4564, &up);
  // Dated 15 seconds before zero, so that even at clock 0 each of these events already counts as
  // 15 seconds old.
  v->f_ExertionTime = -15.0f;
  v->f_FootEmitTime = -15.0f;
  v->f_Surface53Time = -15.0f;
  v->f_ExertionEmitTime = -15.0f;
  // Kind 0 means nothing recorded: the input tests that ask for any kind answer 0 until a real
  // event arrives.
  v->i_LastInputEvent = 0;
  v->i_PrevInputEvent = 0;
  v->af_InputEventTimes[0] = 0.0f;
  v->af_InputEventTimes[1] = 0.0f;
  // The tracks start only after the state they read has been written. Track 2 is the movement
  // track, the one the jump code later switches to the air behaviour.
  AI_EvalFunc_AITrackChange_C(0, r.control);
  AI_EvalFunc_AITrackChange_C(2, r.movement);
  AI_EvalFunc_AITrackChange_C(3, r.frameUpdate);
  VCR_Control_RaiseAvailableTime(Obj(r.recorder), 0.25f);
  AI_EvalFunc_VCRStartRecording_C();
  return MOD_C_Done;
}
