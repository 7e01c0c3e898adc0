// The griffin: initialisation, watching the hero, the wind, the weapons
// that follow the bones and their hits, registration.
#include "models/enemies/sand_griffin/sand_griffin.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/model_vectors.h"

using namespace SandGriffinVar;

namespace {

using V = MATH_tdst_Vector;

// Drives a creature that watches the hero from its home point and, on a button press, blows a wind
// at him. Init fills the weapon and bone tables, switches the weapons off and puts the watch
// routine on track 2. The watch routine stores the hero and hands its track to the blow routine,
// which reads that stored hero. The weapon update stands apart from both: it places the weapons on
// the bones, then sends hit messages. They share state through the griffin's variable block, so
// Init has to run before the weapon tables are used.
constexpr float kHalfPi = 1.570796f;
constexpr float kFront = 0.523599f;
constexpr float kNear = 5.0f;
constexpr float kMaxStrength = 6.5f;
// Action numbers that the code compares with i_Action, which SetAction stores with bit 31 cleared.
constexpr i32 kWatch = 2, kBlow = 4, kBreakOff = 19;
constexpr i32 kWeaponZoneBit = 0x8;
constexpr i32 kEnemyGroup = 1;
// Room of the weapon query's list.
constexpr i32 kCandidates = 16;
const V kUp{0.0f, 0.0f, 1.0f};

// Objects are kept as words and turned into pointers where they are used; the two functions are
// kept as pointers, ready for a track change.
struct Refs {
  u32 weapons[SANDGRIFFIN_C_Weapons];
  u32 actor, actorList, registry;
  AI_tdst_Function* watch;
  AI_tdst_Function* blow;
};
// The keys are looked up again whenever the stamp asks for it, otherwise the stored results are
// returned. The result refers to static storage, so a later call can change what an earlier caller
// still holds.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) s_refs.weapons[k] = MOD_ResolveObject(SANDGRIFFIN_C_WeaponKeys[k]);
    s_refs.actor = MOD_ResolveObject(SANDGRIFFIN_C_ActorKey);
    s_refs.actorList = MOD_ResolveObject(0x08002717u);
    s_refs.registry = MOD_ResolveObject(0x080003b6u);
    s_refs.watch = MOD_ResolveFunction(SANDGRIFFIN_C_KeyWatch);
    s_refs.blow = MOD_ResolveFunction(SANDGRIFFIN_C_KeyBlow);
  }
  return s_refs;
}

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SANDGRIFFIN_gst_Model, instance); }

using Griffin = MOD_tdst_ObjectVars;

// The object is nulled when the variables do not bind, so the routines need to test only g.o.
Griffin Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Griffin{v ? AI_gpst_CurrentGameObject : nullptr, v};
}

// frame has to stay declared before g: members are initialised in declaration order, and g reads
// the instance from the frame. Here g.o keeps the griffin even when the variables do not bind, so
// ok() tests both.
struct Proc {
  MOD_ProcFrame frame;
  Griffin g;
  explicit Proc(OBJ_tdst_GameObject* griffin) : frame(griffin), g{griffin, VarsOf(frame.Instance())} {}
  bool ok() const { return g.v != nullptr && g.o != nullptr; }
};

// Position of element k in a table without a header word: bone 3 is at 184 + 12 = 196.
u32 At(u32 table, i32 k) { return table + 4u * static_cast<u32>(k); }

using modvec::Neg;
using modvec::Position;

// Watching with the blowing place d units beside the blow place.
int Watch(float d) {
  const Griffin g = Current();
  if (!g.o) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  // The blow routine does not look the hero up itself; it works with the object stored here.
  g.SetObj(o_Hero, hero);
  const V home = g.Vec(v_Home);
  const V h = Position(hero);
  // Angle and distance are measured from the home point, not from the griffin's present position.
  const V rel{h.x - home.x, h.y - home.y, h.z - home.z};
  V u{rel.x, rel.y, 0.0f};
  const float flat = std::sqrt(u.x * u.x + u.y * u.y);
  // A hero exactly above or below home has no flat direction; the test avoids a division by zero
  // and leaves u as the zero vector.
  if (flat > 0.0f) u = V{u.x / flat, u.y / flat, 0.0f};
  const V direction = g.Vec(v_HomeDirection);
  float a = AI_EvalFunc_MATHVecAngleSigned_C(&u, &direction, &kUp);
  if (!std::isfinite(a)) a = 0.0f;
  // The angle is limited to a quarter turn and scaled to -1..+1: 0.785398 gives 0.5, and 2.0 gives
  // 1. The reaction below uses the unlimited angle, since it has to tell turns beyond pi/2 apart.
  g.SetFloat(f_HeadTurn, std::clamp(a, -kHalfPi, kHalfPi) / kHalfPi);
  // An action with item flag 1 has to finish before another is chosen; other actions may be
  // replaced on each run.
  if (!AI_EvalFunc_ACTTestItemFlags_C(g.o, 1) || AI_EvalFunc_ACTIsActionFinished_C(g.o)) {
    const float distance = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    // Height counts here: a hero 3 units aside and 4 up is at exactly 5 and is still only watched.
    // A reaction of 0 leaves the current action as it is.
    if (distance < kNear) {
      if (const i32 reaction = SandGriffin_ReactionFor(a)) SandGriffin_fn_SetAttackAction(g.o, reaction);
    } else {
      SandGriffin_fn_SetAction(g.o, kWatch);
    }
  }
  if (g.Int(i_Action) == kWatch) {
    const float turn = g.Float(f_HeadTurn);
    // The reset comes first because just one of the blends 1 and 2 is weighted per run. A turn of
    // -0.4 gives blend 1 a weight of 0.4.
    AI_EvalFunc_ANIBlendReset_C(g.o);
    AI_EvalFunc_ANIBlendSetWeight_C(g.o, turn < 0.0f ? 1 : 2, std::fabs(turn));
    AI_EvalFunc_ANIBlendSetFlag2_C(g.o, 1);
    AI_EvalFunc_ANIRefreshPose_C(g.o);
  }
  if (!AI_EvalFunc_INOButtonJustPressed_C(0, 1)) return MOD_C_Done;
  // This must precede the reading of o_BlowPlace, which a perch in mode 0 replaces.
  SandGriffin_fn_ReadPerch(g.Obj(o_Perch), g.o);
  const V place = Position(g.Obj(o_BlowPlace));
  // The griffin goes d units towards -x and looks along +x, back at the place. With the place at x
  // = 100 it stands at 84 for d = 16 and at 85 for d = 15.
  const V at{place.x - d, place.y, place.z};
  AI_EvalFunc_OBJSetPosition_C(g.o, &at);
  AI_EvalFunc_COLSetZDEMatrixPos_C(g.o, &at);
  const V sight{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJOrientBySight_C(g.o, &sight, &kUp);
  SandGriffin_fn_SetAction(g.o, kBlow);
  g.SetInt(b_Holding, 0);
  const float now = AI_EvalFunc_TIMEGet_C();
  g.SetFloat(f_HoldStart, now);
  g.SetFloat(f_BlowStart, now);
  AI_EvalFunc_COLSetZDEActivation_C(g.o, 0, 0x1);
  AI_EvalFunc_COLSetCobFlags_C(g.o, 0, -1);
  return MOD_SwitchCurrentTrack(References().blow);
}

}  // namespace

// The front range is tested first, with its limits included. For example 0.5 gives 6, -1.0 gives
// 7, 1.0 gives 8, -2.0 gives 9 and 2.0 gives 10. A NaN fails each comparison and ends at 0.
i32 SandGriffin_ReactionFor(float a) {
  if (std::fabs(a) <= kFront) return 6;
  if (a > -kHalfPi && a < -kFront) return 7;
  if (a > kFront && a < kHalfPi) return 8;
  if (a < -kHalfPi) return 9;
  if (a > kHalfPi) return 10;
  return 0;
}

// ---------------------------------------------------------------------------
// Table routines.

int SandGriffin_Init() {
  const Griffin g = Current();
  if (!g.o) return MOD_C_Done;
  const Refs& r = References();
  AI_EvalFunc_MSGActivate_C(g.o);
  AI_EvalFunc_DYNActivate_C(g.o);
  AI_EvalFunc_DYNSetFlags_C(g.o, 0x4, 0);
  const V gravity{0.0f, 0.0f, -25.0f};
  AI_EvalFunc_DYNSetGravity_C(g.o, &gravity);
  for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
    g.SetInt(At(a_Weapons, k), static_cast<i32>(r.weapons[k]));
    g.SetObj(At(a_Bones, k), AI_EvalFunc_ANIGetBoneByChannel_C(g.o, SANDGRIFFIN_C_BoneChannels[k]));
  }
  // The weapon handles are read from a_Weapons, so the loop above has to fill that table first.
  SandGriffin_fn_SetWeaponActivation(g.o, -1, 0);
  SandGriffin_fn_SetAction(g.o, kWatch);
  AI_EvalFunc_OBJSetBaseFactor_C(g.o, 1.0f);
  AI_EvalFunc_AITrackChange_C(2, r.watch);
  return MOD_C_Done;
}

int SandGriffin_bhv_Watch() { return Watch(16.0f); }
int SandGriffin_bhv_WatchNear() { return Watch(15.0f); }

// The wind is worked out and written to the hero before the griffin's own action is looked at, so
// he is pushed even while an action is still playing.
int SandGriffin_bhv_Blow() {
  const Griffin g = Current();
  if (!g.o) return MOD_C_Done;
  const V home = g.Vec(v_Home);
  OBJ_tdst_GameObject* hero = g.Obj(o_Hero);
  const V h = Position(hero);
  if (g.Int(i_Action) != kBreakOff) {
    // The griffin moves along y at 1.5 times the hero's y offset from home: 4 units give a speed
    // of 6. During the break-off action no speed is set.
    const V follow{0.0f, 1.5f * (h.y - home.y), 0.0f};
    if (std::isfinite(follow.y)) AI_EvalFunc_DYNSetSpeed_C(g.o, &follow);
  }
  V w{h.x - home.x, h.y - home.y, 0.0f};
  const i32 holding = AI_EvalFunc_INOButton_C(0, 15) ? 1 : 0;
  g.SetInt(b_Holding, holding);
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const float now = AI_EvalFunc_TIMEGet_C();
  // Holding drains the strength by 7 per second, so a full 6.5 is gone in about 0.93 s; letting go
  // restores 2 per second, 3.25 s from zero to full. Letting go also restarts the hold time, so
  // only an unbroken hold counts.
  if (holding) {
    g.SetFloat(f_BlowStrength, std::max(0.0f, g.Float(f_BlowStrength) - 7.0f * dt));
  } else {
    g.SetFloat(f_HoldStart, now);
    g.SetFloat(f_BlowStrength, std::min(kMaxStrength, g.Float(f_BlowStrength) + 2.0f * dt));
    const i32 on = 1;
    if (hero) MOD_WriteOtherVar(plat::PtrToWord(hero), SANDGRIFFIN_C_HeroWindFlag, &on, 4);
  }
  // A hero standing on the home line gets no push: it has no direction.
  if (w.x != 0.0f || w.y != 0.0f)
    AI_EvalFunc_MATHVecSetNorm_C(&w, g.Float(f_BlowStrength));
  if (!std::isfinite(w.x) || !std::isfinite(w.y)) w = V{0.0f, 0.0f, 0.0f};
  // A zero push is written too, which replaces the push of the run before. The 12 bytes are the
  // three floats of w.
  if (hero) MOD_WriteOtherVar(plat::PtrToWord(hero), SANDGRIFFIN_C_HeroPush, &w, 12);
  // The hold time keeps counting across this return, so the break-off can follow as soon as the
  // action has finished.
  if (AI_EvalFunc_ACTTestItemFlags_C(g.o, 1) && !AI_EvalFunc_ACTIsActionFinished_C(g.o)) return MOD_C_Done;
  if (!holding) g.SetFloat(f_HoldStart, now);
  if (AI_EvalFunc_TIMEElapsed_C(g.Float(f_HoldStart), 4.0f)) {
    g.SetInt(b_Holding, 0);
    g.SetFloat(f_HoldStart, now);
    SandGriffin_fn_SetAttackAction(g.o, kBreakOff);
    return MOD_Return();
  }
  // The first argument is action 4 with bit 31 set, the bit that SetAction strips. This call
  // bypasses SetAction, so i_Action and the action's start time stay unchanged.
  AI_EvalFunc_ACTSetActionWithTransition_C(g.o, static_cast<i32>(0x80000000u | kBlow), kBlow, 16, 0);
  return MOD_C_Done;
}

int SandGriffin_UpdateWeapons() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (!self) return MOD_C_Done;
  // Attaching comes first so that the collision query sees the weapons at the bones' present
  // positions.
  SandGriffin_fn_AttachWeapons(self);
  SandGriffin_fn_CheckForWeaponCollision(self);
  return MOD_C_Done;
}

int SandGriffin_Register() {
  const Refs& r = References();
  OBJ_tdst_GameObject* actor = MOD_Object(r.actor);
  i32 added = 0;
  ActorList_AddActor(MOD_Object(r.actorList), actor, 1, &added);
  Actor_Manager_AddActor(MOD_Object(r.registry), kEnemyGroup, actor);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures.

void SandGriffin_fn_SetAction(OBJ_tdst_GameObject* griffin, i32 action) {
  Proc p(griffin);
  if (!p.ok()) return;
  const Griffin& g = p.g;
  // The old action has to be read before the new one is set.
  g.SetInt(i_PreviousAction, AI_EvalFunc_ACTGetAction_C(griffin));
  g.SetFloat(f_ActionStartTime, AI_EvalFunc_TIMEGet_C());
  AI_EvalFunc_ACTSetAction_C(griffin, action);
  const i32 playing =
      AI_EvalFunc_ACTIsInTransition_C(griffin) ? AI_EvalFunc_ACTGetTransitionAction_C(griffin) : action;
  // During a transition its action is stored instead of the requested one; the mask turns
  // 0x80000004 into 4, so comparisons with the action constants hold.
  g.SetInt(i_Action, static_cast<i32>(static_cast<u32>(playing) & 0x7FFFFFFFu));
}

void SandGriffin_fn_ClearHits(OBJ_tdst_GameObject* griffin) {
  Proc p(griffin);
  if (!p.ok()) return;
  for (i32 k = 0; k < SANDGRIFFIN_C_HitObjects; ++k) p.g.SetInt(At(a_HitObjects, k), 0);
  p.g.SetInt(i_HitCount, 0);
}

// Emptying the hit list lets the new attack hit objects that the last one already struck. A plain
// SetAction keeps the list.
void SandGriffin_fn_SetAttackAction(OBJ_tdst_GameObject* griffin, i32 action) {
  SandGriffin_fn_ClearHits(griffin);
  SandGriffin_fn_SetAction(griffin, action);
}

void SandGriffin_fn_SetWeaponActivation(OBJ_tdst_GameObject* griffin, i32 weapon, i32 on) {
  Proc p(griffin);
  if (!p.ok()) return;
  if (weapon > SANDGRIFFIN_C_Weapons - 1) {
    AI_ModelErrorReport("SandGriffin->fn_SetWeaponActivation : Invalid weapon index.");
    return;
  }
  if (weapon < -1) return;
  // -1 gives the range 0 to 11, and 5 gives 5 to 5. An index above 11 was reported and one below
  // -1 dropped silently, so k stays inside the tables.
  const i32 first = weapon == -1 ? 0 : weapon;
  const i32 last = weapon == -1 ? SANDGRIFFIN_C_Weapons - 1 : weapon;
  for (i32 k = first; k <= last; ++k) {
    OBJ_tdst_GameObject* w = p.g.Obj(At(a_Weapons, k));
    if (on)
      AI_EvalFunc_COLSetZDEActivation_C(w, kWeaponZoneBit, 0);
    else
      AI_EvalFunc_COLSetZDEActivation_C(w, 0, kWeaponZoneBit);
    p.g.SetInt(At(a_WeaponActive, k), on);
  }
}

void SandGriffin_fn_AttachWeapons(OBJ_tdst_GameObject* griffin) {
  Proc p(griffin);
  if (!p.ok()) return;
  for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
    OBJ_tdst_GameObject* bone = p.g.Obj(At(a_Bones, k));
    OBJ_tdst_GameObject* weapon = p.g.Obj(At(a_Weapons, k));
    if (!bone || !weapon) continue;
    const V at = Position(bone);
    V sight{0.0f, 1.0f, 0.0f}, horizontal{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetSight_C(bone, &sight);
    AI_EvalFunc_OBJGetHorizontal_C(bone, &horizontal);
    // Weapon 0 sits 0.8 units behind its bone and faces backwards: a bone at (10, 0, 5) looking
    // along +y puts it at (10, -0.8, 5), looking along -y. Weapons 1 to 10 face along the bone's
    // horizontal axis; the last faces against it, with the reversed sight as its up direction.
    if (k == 0) {
      const V back{at.x - 0.8f * sight.x, at.y - 0.8f * sight.y, at.z - 0.8f * sight.z};
      AI_EvalFunc_OBJSetPosition_C(weapon, &back);
      const V s = Neg(sight);
      AI_EvalFunc_OBJSetSight_C(weapon, &s);
    } else if (k < SANDGRIFFIN_C_Weapons - 1) {
      AI_EvalFunc_OBJSetPosition_C(weapon, &at);
      AI_EvalFunc_OBJSetSight_C(weapon, &horizontal);
    } else {
      AI_EvalFunc_OBJSetPosition_C(weapon, &at);
      const V s = Neg(horizontal), up = Neg(sight);
      AI_EvalFunc_OBJOrientBySight_C(weapon, &s, &up);
    }
  }
}

void SandGriffin_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* griffin) {
  Proc p(griffin);
  if (!p.ok()) return;
  const Griffin& g = p.g;
  for (i32 k = 0; k < SANDGRIFFIN_C_Weapons; ++k) {
    if (!g.Int(At(a_WeaponActive, k))) continue;
    OBJ_tdst_GameObject* weapon = g.Obj(At(a_Weapons, k));
    if (!weapon) continue;
    // The header word gives the query its room.
    std::array<u32, 1 + kCandidates> list{};
    list[0] = kCandidates;
    const i32 found = AI_EvalFunc_COLQueryObjects_C(weapon, reinterpret_cast<u8*>(list.data()), 3, 2, 1, 0, 1);
    if (found <= 0) continue;
    const u32 flags = static_cast<u32>(AI_EvalFunc_ACTGetNextItemFlags_C(griffin));
    AI_tdst_Message hit = MOD_NewMessage();
    hit.pst_Sender = griffin;
    hit.i_Id = 1;
    // Three 3-bit fields of the action flags move to bits 8, 12 and 17 above the base value 20.
    // Flags 0x49 hold 1 in each field and give 20 + 256 + 4096 + 131072 = 135444.
    hit.i_Type = static_cast<i32>(20u + 256u * AI_BitsExtract(flags, 0, 3) + 4096u * AI_BitsExtract(flags, 3, 3) +
                                  0x20000u * AI_BitsExtract(flags, 6, 3));
    hit.f_Float1 = 10.0f;
    AI_EvalFunc_OBJGetSight_C(griffin, &hit.st_Vector2);
    for (i32 i = 0; i < kCandidates && i < found; ++i) {
      OBJ_tdst_GameObject* o = MOD_Object(list[1 + i]);
      if (!o || o == griffin) continue;
      if (!(AI_EvalFunc_COLZDEGetTag_C(o, 2) & 0x43)) continue;
      bool known = false;
      // The whole table is searched, whatever the count, which relies on ClearHits zeroing it. The
      // twelve weapons share it, so an object touched by two of them gets one message.
      for (i32 h = 0; h < SANDGRIFFIN_C_HitObjects; ++h)
        if (g.Word(At(a_HitObjects, h)) == plat::PtrToWord(o)) known = true;
      if (known) continue;
      const i32 count = g.Int(i_HitCount);
      // With five objects recorded, further ones get no message until the list is cleared.
      if (count < 0 || count >= SANDGRIFFIN_C_HitObjects) continue;
      g.SetObj(At(a_HitObjects, count), o);
      g.SetInt(i_HitCount, count + 1);
      AI_EvalFunc_MSGSend_C(o, &hit);
    }
  }
}

void SandGriffin_fn_ReadPerch(OBJ_tdst_GameObject* perch, OBJ_tdst_GameObject* griffin) {
  MOD_ProcFrame frame(perch);
  // The frame is on the perch but the variables written are the griffin's, so they are bound from
  // its own instance.
  u8* v = VarsOf(AIC_GetObjectInstance(plat::PtrToWord(griffin)));
  if (!v || !perch) return;
  const u32 word = plat::PtrToWord(perch);
  i32 mode = 0;
  if (!MOD_ReadOtherVar(word, SANDGRIFFIN_C_PerchMode, &mode, 4)) return;
  MOD_SetInt(v, i_PerchMode, mode);
  // In other modes the griffin keeps its earlier value and blowing place. In mode 0 the two are
  // read separately, and a failed read leaves its variable unchanged.
  if (mode != 0) return;
  i32 value = 0;
  u32 place = 0;
  if (MOD_ReadOtherVar(word, SANDGRIFFIN_C_PerchValue, &value, 4)) MOD_SetInt(v, i_PerchValue, value);
  if (MOD_ReadOtherVar(word, SANDGRIFFIN_C_PerchBlowPlace, &place, 4)) MOD_SetObjectWord(v, o_BlowPlace, place);
}
