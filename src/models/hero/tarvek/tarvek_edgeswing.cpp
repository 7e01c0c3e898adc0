// The hero swinging its legs while it hangs: the edge swing (hands on an
// edge, jumps off at chosen points of the swing) and the swing hang (a swing
// cycle that lets go with the motion of the body visual, or of a bone whose
// swing the stick may also jump off).
#include <cmath>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/runtime/other_arrays.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_vars.h"

using namespace tarvek_hang;

namespace {


// Handles shared by the three entry points below. ResolveSwing refills them when
// MOD_RoutineMustResolve asks for it, so nothing may read them before that check.
struct SwingRefs {
  AI_tdst_Model* carrierModel = nullptr;
  AI_tdst_Function* hang = nullptr;
  OBJ_tdst_GameObject* marker = nullptr;
};
SwingRefs g_Swing;

// Used on the way to a fall: the carrier starts to wobble and is forgotten. When Carrier finds
// none, o_InteractionObject keeps what it held.
void ReleaseCarrier(Tarvek_tdst_Vars* v) {
  if (OBJ_tdst_GameObject* carrier = Carrier(v, g_Swing.carrierModel)) {
    SwingPole_StartWobble(carrier);
    v->o_InteractionObject.Set(nullptr);
  }
}

// Hands control to the plain hang, behaviour 7 with sub-state 1073, and clears the settled and
// side marks so that nothing carries over from the swing.
void BackToHang(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 action) {
  Tarvek_fn_StartHandPlacementBlend(hero, 1, 10.0f);
  Tarvek_fn_ChangeBehaviour(hero, g_Swing.hang, action, 7, 1073);
  v->b_HangSettled = 0;
  v->i_HangSide = 0;
}

// The jump off the edge: 357 when an edge ahead faces the hero within 4 m.
i32 JumpAction(OBJ_tdst_GameObject* hero) {
  const V centre{0.0f, -1.0f, 1.0f};
  AI_EvalFunc_COLDetectOrientedBox_C(hero, 0, &centre, 6.0f, 5.0f);
  const V from = Add(Position(hero), V{0.0f, 0.0f, 2.0f});
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &from, 1, static_cast<i32>(kHangKinds));
  if (e < 0) return 356;
  const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  V d, nearest;
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &d);
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &from, &nearest);
  // An edge whose flags meet 0x4c1400 needs no facing test; any other must have its direction
  // against the hero's sight. The distance leaves height out, and exactly 4 m already gives 356.
  const bool faces = (flags & 0x4c1400u) || Dot(d, Sight(hero)) < 0.0f;
  return faces && HorizontalLength(Sub(nearest, from)) < 4.0f ? 357 : 356;
}

// Returned by both frame functions when they leave before their last step, so the caller knows
// that the frame's closing work was not reached.
constexpr int kEarly = -1;

// Places the hero on the edge, then takes let-go and jump input, then picks the next swing action.
// act and item are read once at the top, so later tests judge the action the frame began with.
int EdgeSwingFrame(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const i32 act = v->i_CurrentAction;
  const i32 item = AI_EvalFunc_ACTGetActionItem_C(hero);
  if (OBJ_tdst_GameObject* carrier = Carrier(v, g_Swing.carrierModel)) FollowCarrier(hero, v, carrier);

  // The hands stay on the edge; with none near them the hero lets go.
  const V p = HangPoint(hero, v);
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &v->v_HangOffset, 1.3f);
  Edge edge;
  if (!NearestEdge(hero, v, p, &edge)) {
    Tarvek_LetGoAndFall(hero, -2);
    return kEarly;
  }
  const V offset = HangOffsetWorld(hero, v);
  // The hands, not the hero's origin, must meet the edge: with the edge at height 10 and an offset
  // height of 2, the origin goes to 8.
  const V at = Sub(edge.onLine, offset);
  if (g_Swing.marker) SetPosition(g_Swing.marker, at);
  if (!Item(hero, 8)) {
    SetPosition(hero, at);
    if (!(act == 355 && item == 0)) {
      const V from = Sight(hero);
      const V target = Neg(edge.direction);
      V sight;
      // Covers 10 * dt of the remaining turn, a fifth of it per frame at a dt of 0.02.
      AI_EvalFunc_MATHVecLerp_C(&from, &target, 10.0f * AI_EvalFunc_TIMEGetDt_C(), &sight);
      Face(hero, sight);
    }
  } else {
    V q = Position(hero);
    // During items that pass 8 the height alone follows the edge; x, y and the sight are left as
    // they are.
    q.z = edge.onLine.z - offset.z;
    SetPosition(hero, q);
  }

  // The press is kept as a request, since the jump waits for item 1 of action 348 or 351. It
  // lapses below once the item no longer passes 0x84.
  if (v->i_EdgeSwingJump == 0 && PressedWithin(hero, v, 0, 0.3f) && Item(hero, 4)) v->i_EdgeSwingJump = 1;

  if (!v->b_SwingBoost && JustPressed(hero, v, 1) && act != 355) {
    i32 lean = -2;
    Tarvek_fn_iGetLeanAction(hero, v->o_BodyVisual.Get(), &lean);
    v->f_LetGoTime = AI_EvalFunc_TIMEGet_C();
    ReleaseCarrier(v);
    Tarvek_fn_SetCameraFocusPoint(hero, &kZero);
    Tarvek_fn_TransitionToFall(hero, lean, 0, 0, -2, 0, 0, 0);
    Tarvek_fn_StartHandPlacementBlend(hero, 0, 5.0f);
    return kEarly;
  }

  // i_HangBlendItem still holds the item of an earlier frame, so this passes when item 1 begins,
  // not all through it.
  if (v->i_EdgeSwingJump == 1 && item == 1 && item != v->i_HangBlendItem && (act == 348 || act == 351)) {
    const i32 jump = JumpAction(hero);
    ReleaseCarrier(v);
    Tarvek_fn_SetCameraFocusPoint(hero, &kZero);
    const V sight = Sight(hero);
    v->v_RefSight = sight;
    Tarvek_fn_vScanForNearbyAutoOrientObject(hero, &sight, 3.0f, 6.0f, 0.52359f, 0x250, &v->v_TurnToSight);
    v->f_TurnStartTime = AI_EvalFunc_TIMEGet_C();
    Tarvek_fn_ResetZdeCentres(hero);
    Tarvek_fn_TransitionToFall(hero, jump, 0, 0, -2, 0, 0, 0);
    return kEarly;
  }
  if (!Item(hero, 0x84)) v->i_EdgeSwingJump = 0;

  const float a = std::fabs(v->f_StickAngle);
  // 2.094395 is 120 degrees, so the stick must point well away from angle zero.
  if (Item(hero, 0x20) && v->f_StickRatio > 0.25f && a > 2.094395f) {
    v->i_HangCornerPending = 0;
    v->i_SwingCount = 0;
    AI_EvalFunc_ACTSetAction_C(hero, 355);
    return kEarly;
  }

  // Boost starts with a fresh press of button 5 and ends on release. A button already down when
  // the swing begins does not start it.
  if (!Down(hero, v, 5))
    v->b_SwingBoost = 0;
  else if (JustPressed(hero, v, 5))
    v->b_SwingBoost = 1;

  if (act == 348 && !v->b_SwingBoost && item == 2) {
    // Transition 360 serves the frame on which item 2 begins, 361 a later one.
    if (item == v->i_HangBlendItem)
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, 352, 361, 16, 4);
    else
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, 352, 360, 16, 0);
    // The behaviour fields and the track are set directly here, because BackToHang would also
    // start a hand blend and choose the action without this transition.
    v->i_Behaviour = 7;
    v->i_SubState = 1073;
    v->b_HangSettled = 0;
    v->i_HangSide = 0;
    MOD_SwitchCurrentTrack(g_Swing.hang);
    return kEarly;
  }

  v->i_HangBlendItem = item;
  if (Finished(hero) || !Item(hero, 1)) {
    if (v->f_StickRatio > 0.25f && (act == 151 || act == 152 || act == 353)) {
      // Angles within 45 degrees of zero or of 180, such as 0.3 or 3.0, start 354; a sideways 1.5
      // returns to the hang with 152.
      if (a <= 0.785398f || a >= 2.356194f)
        AI_EvalFunc_ACTSetAction_C(hero, 354);
      else
        BackToHang(hero, v, 152);
      return kEarly;
    }
    if (Item(hero, 0x20)) return kEarly;
    if (!v->b_SwingBoost) {
      if (act == 349) {
        BackToHang(hero, v, 352);
        return kEarly;
      }
      if (act == 348 || act == 350 || act == 355) {
        BackToHang(hero, v, 351);
        return kEarly;
      }
    } else {
      // Boost climbs from 152 through 349 and 350 to 348, which then repeats; i_SwingCount grows
      // by one when a 348 or 355 is followed by another 348.
      switch (act) {
        case 151:
        case 152:
        case 352:
        case 353: AI_EvalFunc_ACTSetAction_C(hero, 349); break;
        case 349:
        case 351: AI_EvalFunc_ACTSetAction_C(hero, 350); break;
        case 350: AI_EvalFunc_ACTSetAction_C(hero, 348); break;
        case 348:
        case 355:
          ++v->i_SwingCount;
          AI_EvalFunc_ACTSetAction_C(hero, 348);
          break;
        default: break;
      }
    }
  }

  // act is still the value from the start of the frame, so this also overrides a 349 that the
  // switch has just chosen for 152.
  if (PressedWithin(hero, v, 2, 0.5f) && act == 152) {
    BackToHang(hero, v, 152);
    v->b_SwingBoost = 0;
  }
  return MOD_C_Done;
}

// The swing hang's input: the pad's stick deflection and the press time of
// button 0, in the global object's variables.
struct SwingInput {
  float deflection = 0.0f;
  bool jumpPressed = false;
};

// The global object's stick deflections (+656, one per pad) and button press
// times (+284, [button][pad]), cached per world load.
struct GlobalPadTables {
  u8* sticks = nullptr;
  u8* times = nullptr;
};
const GlobalPadTables& PadTables() {
  static MOD_tdst_ProcStamp stamp;
  static GlobalPadTables t;
  if (stamp.MustResolve()) {
    const u32 global = MOD_ResolveObject(0x4e000254u);
    t.sticks = MOD_CacheOtherArray(global, 656, MOD_VarKind::Float, 1);
    t.times = MOD_CacheOtherArray(global, 284, MOD_VarKind::Float, 2);
  }
  return t;
}

SwingInput ReadSwingInput(const Tarvek_tdst_Vars* v) {
  SwingInput in;
  constexpr i32 kFloatRow = 2;
  const GlobalPadTables& tables = PadTables();
  if (u8* sticks = tables.sticks)
    in.deflection = MOD_GetFloat(AI_ArrayElement1D(kFloatRow, sticks, v->i_PadIndex), 0);
  // A missing table leaves its field at the default, read as no input. A press at 10.0 counts
  // until just before 10.3, so several frames may see it.
  if (u8* times = tables.times) {
    const float pressed = MOD_GetFloat(AI_ArrayElement2D(kFloatRow, times, 0, v->i_PadIndex), 0);
    in.jumpPressed = AI_EvalFunc_TIMEGet_C() - pressed < 0.3f;
  }
  return in;
}

// The swing follows the body visual, or (on a bone) the hero's bone of
// animation channel 3, whose swing the stick may also jump off.
int SwingHangFrame(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, bool onBone) {
  const i32 act = v->i_CurrentAction;
  OBJ_tdst_GameObject* body = onBone ? AI_EvalFunc_ANIGetBoneByChannel_C(hero, 3) : v->o_BodyVisual.Get();
  const V p = body ? Position(body) : v->v_BodyVisualLastPos;
  const SwingInput in = ReadSwingInput(v);

  // -1 means no request. Request 1 waits for item 1 and jumps with 356, request 2 for item 2 and
  // 357. Until then the other input is ignored.
  if (v->i_SwingJump != -1) {
    if ((act == 348 || act == 351) && AI_EvalFunc_ACTGetActionItem_C(hero) == v->i_SwingJump) {
      const i32 jump = v->i_SwingJump == 1 ? 356 : 357;
      v->i_SwingJump = -1;
      Tarvek_fn_TransitionToFall(hero, jump, 0, 0, -2, 0, 0, 0);
    } else if (Item(hero, 4) && Finished(hero)) {
      // The action ended before the awaited item came, so 348 is started to bring it round.
      AI_EvalFunc_ACTSetAction_C(hero, 348);
    }
    return kEarly;
  }

  if (in.jumpPressed) {
    if (Item(hero, 4)) {
      v->i_SwingJump = 1;
      return kEarly;
    }
    if (Item(hero, 16)) {
      v->i_SwingJump = 2;
      return kEarly;
    }
    if (!Item(hero, 0x60)) {
      // Outside the jump points the hero lets go at once, in the direction the body moved since
      // its stored position. With no body p equals that position, the length is zero and the norm
      // is left unset.
      const V moved = Sub(p, v->v_BodyVisualLastPos);
      AI_EvalFunc_DYNSetSpeed_C(hero, &moved);
      const float length = Length(moved);
      if (length != 0.0f) AI_EvalFunc_DYNSetSpeedNorm_C(hero, 1000.0f * AI_EvalFunc_TIMEGetDt_C() * length);
      Tarvek_fn_TransitionToFall(hero, 59, 0, 0, -2, 0, 0, 0);
      return kEarly;
    }
  }

  if (onBone) {
    const i32 item = AI_EvalFunc_ACTGetActionItem_C(hero);
    if (in.deflection > 0.25f && (act == 348 || act == 351) && item != v->i_HangBlendItem) {
      float angle = 0.0f;
      Tarvek_fn_fGetStickAngle(hero, 0, &angle);
      const float a = std::fabs(angle);
      // On the first frame of item 1 an angle of 0.2 gives 356; on that of item 2 an angle of 1.5
      // gives 357. Other pairs give -1 and no jump.
      const i32 jump = a < 0.785385f && item == 1 ? 356 : (a > 0.785385f && a < 2.356155f && item == 2 ? 357 : -1);
      if (jump > 0) {
        Tarvek_fn_TransitionToFall(hero, jump, 0, 0, -2, 0, 0, 0);
        return kEarly;
      }
    }
    v->i_HangBlendItem = item;
  }

  if (Item(hero, 32) && in.deflection > 0.25f) {
    AI_EvalFunc_ACTSetAction_C(hero, 355);
    return kEarly;
  }
  // Unlike the edge swing, boost here outlasts the release of its button; the step to 348 below
  // uses it up.
  if (Down(hero, v, 3)) v->b_SwingBoost = 1;

  if (Finished(hero) || !Item(hero, 1)) {
    if (in.deflection > 0.25f && (act == 152 || act == 353)) {
      float angle = 0.0f;
      Tarvek_fn_fGetStickAngle(hero, 0, &angle);
      const float a = std::fabs(angle);
      if (a > 0.785398f && a < 2.356194f) {
        Tarvek_fn_ChangeBehaviour(hero, g_Swing.hang, 152, 7, 1073);
        v->i_HangSide = 0;
        v->b_HangSettled = 0;
        return kEarly;
      }
      if (a > 2.356194f) {
        AI_EvalFunc_ACTSetAction_C(hero, 354);
        return kEarly;
      }
    }
    if (Item(hero, 32)) return kEarly;
    i32 next = -1;
    if (v->b_SwingBoost) {
      switch (act) {
        case 152:
        case 352:
        case 353: next = 349; break;
        case 349:
        case 351: next = 350; break;
        case 350:
        case 348:
        case 355:
          next = 348;
          v->b_SwingBoost = 0;
          break;
        default: break;
      }
    } else {
      // Without boost the swing dies down from 348 through 351 and 352 to 152, while a 349 already
      // begun still goes through 350 to 348. An action not listed, such as 152, runs on.
      switch (act) {
        case 348: next = 351; break;
        case 349: next = 350; break;
        case 351: next = 352; break;
        case 352:
        case 354: next = 152; break;
        case 350:
        case 355:
          next = 348;
          v->b_SwingBoost = 0;
          break;
        default: break;
      }
    }
    if (next >= 0) AI_EvalFunc_ACTSetAction_C(hero, next);
  }
  // The let-go motion of a later frame is measured from here; early exits leave the older position
  // in place.
  v->v_BodyVisualLastPos = p;
  return MOD_C_Done;
}

void ResolveSwing() {
  g_Swing.carrierModel = MOD_ResolveModel(0x33000f88u);
  g_Swing.hang = MOD_ResolveFunction(0xbb000019u);
  g_Swing.marker = MOD_Object(MOD_ResolveObject(0xbb0000ddu));
}

}  // namespace

int Tarvek_EdgeSwing() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) ResolveSwing();
  if (EdgeSwingFrame(hero, v) != kEarly) StoreBodyVisual(v);
  return MOD_Return();
}

int Tarvek_SwingHang() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) ResolveSwing();
  if (SwingHangFrame(hero, v, false) == kEarly) return MOD_Return();
  return MOD_C_Done;
}

int Tarvek_SwingHangOnBone() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) ResolveSwing();
  if (SwingHangFrame(hero, v, true) == kEarly) return MOD_Return();
  return MOD_C_Done;
}
