// Button codes and debug keys of the hero, the next sword kind, the per-frame
// timers of the glow layer and the face expression, the push off touching
// objects, and small switches: the father's type flag, the pad input and the
// game-state flag bits.
#include <algorithm>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using V = MATH_tdst_Vector;

// Counts both the codes and the buttons they are made of: the same limit runs over ai_CodeProgress
// and af_StepValues.
constexpr i32 kCodes = 5;
constexpr i32 kCodeHoldButton = 11;
constexpr float kCodeGap = 0.5f;
constexpr i32 kStingSlot = 6;
constexpr i32 kSwordKinds = 4;
constexpr u32 kDebugKeysAllowed = 216;  // int of the game-state object
constexpr u32 kGameFlags = 184;         // int of the game-state object
constexpr float kGlowRate = 500.0f;
constexpr float kGlowFull = 255.0f;
constexpr i32 kMaxPushers = 5;

// Handles shared by the procedures below. CodesListen, FaceTimerDone and PushPoint read them
// without resolving, so their callers must call Resolve first.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 global = 0, manager = 0, gameState = 0, glow = 0, face = 0, display = 0, sting = 0, altSting = 0;
  AI_tdst_Model *beam = nullptr, *slider = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    global = MOD_ResolveObject(0x4e000254u);
    manager = MOD_ResolveObject(0x08002717u);
    gameState = MOD_ResolveObject(0xcc00008eu);
    glow = MOD_ResolveObject(0x13006dd8u);
    face = MOD_ResolveObject(0x330005ecu);
    display = MOD_ResolveObject(0x3f000e2fu);
    sting = MOD_ResolveSound(0xf00701bbu);
    altSting = MOD_ResolveSound(0xf00701b9u);
    beam = MOD_ResolveModel(0x08001415u);
    slider = MOD_ResolveModel(0x0a000691u);
  }
};
Refs g_refs;

void ResetCodes(Tarvek_tdst_Vars* v) {
  // 0 means waiting for the first step; -1, set on a wrong press, leaves a code out until the next
  // reset.
  for (i32 i = 0; i < kCodes; ++i) v->ai_CodeProgress[i] = 0;
}

bool CodesListen(const Tarvek_tdst_Vars* v) {
  // Codes are ignored while input is off, in behaviours 21 and 17, during a running sequence and
  // while the actor list's flag is set.
  if (!v->b_InputEnabled || v->i_Behaviour == 21 || v->i_Behaviour == 17) return false;
  i32 busy = 0;
  Global_IsSequenceRunning(MOD_Object(g_refs.global), &busy);
  if (busy) return false;
  i32 flag = 0;
  ActorList_GetFastSpawn(MOD_Object(g_refs.manager), &flag);
  return flag == 0;
}

// Whether the timer that started at `start` has run out: -1.0 waits for the
// face object's action to finish.
bool FaceTimerDone(float length, float start) {
  if (length == -1.0f) return AI_EvalFunc_ACTIsActionFinished_C(MOD_Object(g_refs.face)) != 0;
  return AI_EvalFunc_TIMEElapsed_C(start, length) != 0;
}

// The point of the hero's position on the pushing object's line (zero for an
// object of another model).
V PushPoint(OBJ_tdst_GameObject* o, const V& at) {
  V axis;
  if (AI_EvalFunc_AIHasModel_C(o, g_refs.beam)) AI_EvalFunc_OBJGetHorizontal_C(o, &axis);
  else if (AI_EvalFunc_AIHasModel_C(o, g_refs.slider)) AI_EvalFunc_OBJGetSight_C(o, &axis);
  else return V{0.0f, 0.0f, 0.0f};
  const V a = tarvek::Position(o);
  // The object's axis is a direction, so a second point on the line is made by adding it to the
  // position.
  const V b = tarvek::Add(a, axis);
  V point;
  AI_EvalFunc_MATHProjectOnLine_C(&at, &a, &b, &point);
  return point;
}

}  // namespace

// Follows all five codes in parallel. Each accepted press moves the codes that expect it one step
// on and drops the others, until one reaches the -1 that ends its column in the table.
void Tarvek_CheckButtonCodes(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !CodesListen(v)) return;
  // f_CodeTime changes only when a code moves on, so half a second without a correct press starts
  // everything again, including the codes dropped with -1.
  if (AI_EvalFunc_TIMEElapsed_C(v->f_CodeTime, kCodeGap)) ResetCodes(v);
  i32 pressed = -1;
  for (i32 i = 0; i < kCodes; ++i) {
    const i32 button = MOD_FloatArgToInt(v->af_StepValues[i]);
    // If several code buttons are pressed in the same frame, the last one in the table order
    // counts.
    if (tarvek::Pressed(hero, v, button)) pressed = button;
  }
  // A press without the hold button is ignored and does not spoil a code in progress.
  if (pressed == -1 || !tarvek::Down(hero, v, kCodeHoldButton)) return;
  for (i32 i = 0; i < kCodes; ++i) {
    const i32 step = v->ai_CodeProgress[i];
    // The test for -1 comes first so that the table is not read with a negative step.
    if (step == -1 || v->ai_SequenceTable(step, i) != pressed) {
      v->ai_CodeProgress[i] = -1;
      continue;
    }
    // For a column 3, 5, -1 the press of 3 raises the progress to 1; the press of 5 then finds -1
    // at step 2 and applies the code.
    if (v->ai_SequenceTable(step + 1, i) == -1) {
      i32 applied = 0;
      Tarvek_fn_bApplyCodeEffect(hero, i, &applied);
      if (applied)
        AI_EvalFunc_SNDMusicSetTrack_C(kStingSlot, AI_EvalFunc_MATHRandInt_C(0, 2) == 0 ? g_refs.sting : g_refs.altSting);
      // The reset happens whether or not the effect was applied, and the return leaves the
      // remaining codes unchecked for this press.
      ResetCodes(v);
      return;
    }
    v->ai_CodeProgress[i] = step + 1;
    v->f_CodeTime = AI_EvalFunc_TIMEGet_C();
  }
}

// Handles at most one key per call and reports 1 if one was used, so the caller can tell that the
// press is spent. Holding button 7 or 5 turns the keys off.
void Tarvek_CheckDebugKeys(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v || !tarvek::GameStateInt(kDebugKeysAllowed)) return;
  if (tarvek::Down(hero, v, 7) || tarvek::Down(hero, v, 5)) return;
  if (tarvek::Pressed(hero, v, 14)) {
    // Health stops at 5, so this key cannot kill the hero: 12 becomes 5, not -3.
    v->i_Health = std::max(v->i_Health - 15, 5);
  } else if (tarvek::Pressed(hero, v, 12)) {
    v->i_Health = std::min(v->i_Health + 15, v->i_MaxHealth);
  } else if (tarvek::Pressed(hero, v, 15)) {
    Tarvek_CycleSword(hero);
  } else if (tarvek::Pressed(hero, v, 13)) {
    // An empty slot 1 sends nothing, but the key still counts as used.
    if (OBJ_tdst_GameObject* actor = AI_EvalFunc_AIGetActorSlot_C(1)) {
      AI_tdst_Message m = MOD_NewMessage();
      m.i_Id = 2;
      m.pst_Sender = AI_gpst_CurrentGameObject;
      m.i_Type = 304;
      m.f_Float1 = 3.0f;
      AI_EvalFunc_MSGSend_C(actor, &m);
    }
  } else {
    return;
  }
  *out = 1;
}

void Tarvek_CycleSword(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Must run while the old sword is still the main weapon, since the references are exchanged
  // below; the second call does the same for the new one.
  Tarvek_SetWeaponZonesActive(hero, 0, 0);
  OBJ_tdst_GameObject* old = v->o_MainWeapon.Get();
  AI_EvalFunc_OBJHide_C(old, 1);
  AI_EvalFunc_OBJDeactivate_C(old, 1);
  // Steps through 0 to 3 and back: 2 gives 3, and 3 gives 0.
  v->i_WeaponIndex = v->i_WeaponIndex + 1 > kSwordKinds - 1 ? 0 : v->i_WeaponIndex + 1;
  const MOD_tdst_ObjRef sword = v->ao_WeaponObjects[v->i_WeaponIndex];
  // The main weapon and the first zone and trail slots must name the same sword, otherwise hits or
  // trail would stay with the hidden one.
  v->o_MainWeapon = sword;
  v->ao_WeaponZoneSlots[0] = sword;
  v->ao_WeaponTrailSlots[0] = sword;
  Tarvek_SetWeaponZonesActive(hero, 0, 0);
  AI_EvalFunc_OBJHide_C(sword.Get(), 0);
  AI_EvalFunc_OBJDeactivate_C(sword.Get(), 0);
  Tarvek_fn_SnapSword(hero, v->b_SwordDrawn != 0 ? 1 : 0, 3);
  AI_EvalFunc_ACTSetAction_C(MOD_Object(g_refs.display), v->i_WeaponIndex);
}

// Runs the glow through its states: 0 off, 1 rising, 2 full, 3 fading. Fading from full takes
// about half a second, 255 / 500 = 0.51.
void Tarvek_UpdateGlowLayer(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_GlowLayerState == 0) return;
  // A duration of -1 means no time limit. When a limit runs out the glow starts to fade from its
  // present level, even if it was still rising.
  if (v->f_GlowLayerDuration != -1.0f && AI_EvalFunc_TIMEElapsed_C(v->f_GlowLayerStart, v->f_GlowLayerDuration)) {
    v->i_GlowLayerState = 3;
    v->f_GlowLayerDuration = -1.0f;
  }
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  if (v->i_GlowLayerState == 1) {
    // The clamp gives exactly 255, and exactly 0 when fading, which is why the equality tests
    // below can end the two phases.
    v->f_GlowLayerLevel = std::min(v->f_GlowLayerLevel + kGlowRate * dt, kGlowFull);
    if (v->f_GlowLayerLevel == kGlowFull) v->i_GlowLayerState = 2;
  } else if (v->i_GlowLayerState == 3) {
    v->f_GlowLayerLevel = std::max(v->f_GlowLayerLevel - kGlowRate * dt, 0.0f);
  }
  OBJ_tdst_GameObject* glow = MOD_Object(g_refs.glow);
  AI_EvalFunc_GEOSetLayerLevel_C(glow, 0, 0, MOD_FloatArgToInt(v->f_GlowLayerLevel));
  if (v->f_GlowLayerLevel == 0.0f) {
    AI_EvalFunc_GEOSetLayerActive_C(glow, 0, 0, 0);
    v->i_GlowLayerState = 0;
  }
}

void Tarvek_UpdateExpression(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // A running reaction comes before the expression's own hold; a duration of 0 means there is
  // nothing to wait for. Both are measured from f_FaceActionStart.
  if (v->f_ReactionDuration != 0.0f) {
    if (!FaceTimerDone(v->f_ReactionDuration, v->f_FaceActionStart)) return;
    v->f_ReactionDuration = 0.0f;
  } else if (v->f_ExpressionHold != 0.0f) {
    if (!FaceTimerDone(v->f_ExpressionHold, v->f_FaceActionStart)) return;
  } else {
    return;
  }
  // Puts the stored expression back after a reaction, or renews it, with a new hold of 1 to 5
  // seconds.
  Tarvek_fn_SetExpression(hero, v->i_Expression, 1, AI_EvalFunc_MATHRandFloat_C(1.0f, 5.0f));
}

void Tarvek_PushOffTouchingObjects(OBJ_tdst_GameObject* hero, i32 mask, i32* out) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  *out = 0;
  // The first word tells the call how many entries fit; the objects follow from word 1.
  u32 words[1 + kMaxPushers] = {kMaxPushers};
  const i32 count =
      std::min(AI_EvalFunc_COLListReportObjects_C(hero, reinterpret_cast<u8*>(words), kMaxPushers, mask), kMaxPushers);
  const V at = tarvek::Position(hero);
  for (i32 i = 0; i < count; ++i) {
    const V point = PushPoint(plat::WordToPtr<OBJ_tdst_GameObject>(words[1 + i]), at);
    if (tarvek::IsNull(point)) continue;
    // Pushes level and straight away from the line. A hero 0.4 from it along x gets (2, 0, 0)
    // added to his speed; one exactly on it is pushed along his sight.
    V d = tarvek::Sub(at, point);
    d.z = 0.0f;
    if (tarvek::IsNull(d)) d = tarvek::Sight(hero);
    AI_EvalFunc_MATHVecSetNorm_C(&d, 2.0f);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
    speed = tarvek::Add(speed, d);
    AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
    const V forces{0.3f, 0.3f, 0.0f};
    AI_EvalFunc_DYNSetForcesVector_C(hero, &forces);
    *out = 1;
    // The first object with a usable line ends the search, so several touching objects do not add
    // up their pushes.
    return;
  }
}

void Tarvek_FatherHasTypeFlag(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  OBJ_tdst_GameObject* father = MOD_Object(plat::PtrToWord(AI_EvalFunc_OBJGetFather_C(hero)));
  *out = father && AI_EvalFunc_OBJTestTypeFlags_C(father, 1u) ? 1 : 0;
}

void Tarvek_SetInputEnabled(OBJ_tdst_GameObject* hero, i32 on) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->b_InputEnabled = on;
  // The input state is reset on switching on only, so presses from the blocked time are not taken
  // up.
  if (on) Tarvek_fn_ResetInputState(hero);
}

void Tarvek_SetGameFlagBit(OBJ_tdst_GameObject* hero, i32 type) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  // Types 0, 1 and 2 add the bits 1, 2 and 4 and leave the others set. If the variable cannot be
  // read nothing is written back, and the trace below runs in either case.
  if (type >= 0 && type <= 2) {
    i32 flags = 0;
    if (MOD_ReadOtherVar(g_refs.gameState, kGameFlags, &flags, 4)) {
      flags |= 1 << type;
      MOD_WriteOtherVar(g_refs.gameState, kGameFlags, &flags, 4);
    }
  }
  Tarvek_fn_TraceGameState(hero);
}
