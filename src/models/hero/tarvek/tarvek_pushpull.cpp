// The hero grabs interactive objects and pushes, pulls or turns them with
// the stick while button 5 is held: the grab, the free-room test, the hold of
// blocks and guided objects, the hold of rotating objects, and letting go.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/carried_object/carried_object.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/models.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_slide_block/io_slide_block.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_math.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

using namespace tarvek_hang;

namespace {

// Takes the hero from touching an object to holding, moving and leaving it.
// Tarvek_TryStartPushPull asks the manager for the contact and its type; StartHold then leads
// types 1, 9 and 14 through an orient move into r.pushPull, while StartRotating puts type 2
// straight onto r.holdRotating. Tarvek_PushPullObject builds a Hold for each frame and runs it:
// the stick gives a mode, the mode an action, and the blend weights follow. The object, its type
// and the mode live in the hero's variables between frames, and a refused grab clears the object
// again.
constexpr float kDeadZone = 0.25f;
// The mode for holding on without moving.
constexpr i32 kIdleMode = 6;
// Stored when a hold begins and when it ends. It differs from modes 2 to 6, so the first frame of
// a hold goes through ChangeMode.
constexpr i32 kNoMode = -1;
constexpr i32 kGrabButton = 5;
constexpr i32 kWallReport = 0x80;
constexpr i32 kSoundOnObject = 2;

struct PushRefs {
  u32 manager = 0;
  AI_tdst_Function* reflex = nullptr;
  AI_tdst_Function* pushPull = nullptr;
  AI_tdst_Function* holdRotating = nullptr;
  AI_tdst_Function* pushRotating = nullptr;
  u32 queue = 0;
  u32 effort = 0;
  AI_tdst_Model* carried = nullptr;
};

// The handles are resolved again whenever the stamp asks for it, so each entry point fetches them
// here.
const PushRefs& Refs() {
  static MOD_tdst_ProcStamp stamp;
  static PushRefs r;
  if (stamp.MustResolve()) {
    r.manager = MOD_ResolveObject(0xb60024a9u);
    r.reflex = MOD_ResolveFunction(0x0a0007b9u);
    r.pushPull = MOD_ResolveFunction(0x057cc71eu);
    r.holdRotating = MOD_ResolveFunction(0xbb00001au);
    r.pushRotating = MOD_ResolveFunction(0x330009f6u);
    r.queue = MOD_ResolveObject(0x320031fau);
    r.effort = MOD_ResolveSound(0xf00f0018u);
    r.carried = MOD_ResolveModel(0xb6002471u);
  }
  return r;
}

bool UsesModel(OBJ_tdst_GameObject* o, AI_tdst_Model* model) {
  if (!o || !model) return false;
  AI_tdst_Instance* instance = AIC_GetObjectInstance(plat::PtrToWord(o));
  return instance && instance->pst_Model.get() == model;
}

// The hero's horizontal axis.
V Horizontal(OBJ_tdst_GameObject* hero) {
  V x;
  AI_EvalFunc_OBJGetHorizontal_C(hero, &x);
  return x;
}

// While this is true the hold ignores the stick and a lever hold waits.
bool Playing2nd(OBJ_tdst_GameObject* hero) { return !AI_EvalFunc_ANIIsSecondaryIdle_C(hero); }

}  // namespace

// Gives 1 only if there is room at point d for a hero aligned with g: two rays at either side must
// miss, and no collision may lie near his body.
void Tarvek_CheckPushPullRoom(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* d, const MATH_tdst_Vector* g,
                              i32* out) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  // For g = (1, 0, 0) the side offset is (0, 0.4, 0). The rays run at height 0.5 from 0.64 in
  // front of d to 0.31 behind it.
  const V side{-0.4f * g->y, 0.4f * g->x, 0.0f};
  const V ray = Mul(*g, -0.95f);
  const V base = Add(Add(*d, Mul(*g, 0.64f)), V{0.0f, 0.0f, 0.5f});
  if (tarvek::ExtendedRayHits(hero, Add(base, side), ray)) return;
  if (tarvek::ExtendedRayHits(hero, Sub(base, side), ray)) return;
  const V near = Add(Add(*d, Mul(*g, 0.1f)), V{0.0f, 0.0f, 0.7f});
  *out = tarvek::CobNear(hero, near, 0.4f) ? 0 : 1;
}

namespace {

// Types 1, 9 and 14: the set-up, then the grab orientation when there is room.
void StartHold(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const PushRefs& r, OBJ_tdst_GameObject* o, i32* out) {
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  const i32 t = v->i_PushPullType;
  v->i_Behaviour = 25;
  if (t == 1) {
    // A box: its move track starts and the edge the hero holds gives the
    // face value. A box offers no resistance of its own.
    IO_Box_fn_GetEventObjectLength(o, &v->f_GrabbedFaceValue);
    v->f_PushResistance = 0.0f;
    v->i_SubState = 2501;
  } else if (t == 9) {
    AI_tdst_Message m = MOD_NewMessage();
    // The message goes to the block with the block itself as sender. The hero travels in
    // pst_Object and his pad index in i_Type.
    m.pst_Sender = o;
    m.pst_Object = hero;
    m.i_Type = v->i_PadIndex;
    m.i_Id = 213;
    AI_EvalFunc_MSGSend_C(o, &m);
    // A slide block hands the hero its resistance.
    i32 resistance = 0;
    IO_SlideBlock_GetValue284(o, &resistance);
    // Run caps the push blend at 1 minus this value, so a larger resistance means a weaker push.
    v->f_PushResistance = static_cast<float>(resistance);
    v->i_SubState = 2502;
  } else {
    // Type 14 also comes through here and goes on to the room test, so its hold runs without an
    // object.
    v->o_InteractionObject.Set(nullptr);
    MOD_Report("Unknown Pushpull type.");
  }
  v->v_PushPullHeroPos = Position(hero);
  v->f_MoveBlend = 0.0f;
  v->i_PushPullMode = kNoMode;
  v->f_PushQueueLevel = 1.0f;
  // Only a box adds this reflex. Tarvek_DropHeldObject takes it off again.
  if (t == 1) AI_EvalFunc_AIReflexAdd_C(hero, AI_gpst_CurrentGameObject, 2, r.reflex);
  V d, g;
  IO_ListenerHub_GetContactPoint(manager, &d);
  IO_ListenerHub_GetContactNormal(manager, &g);
  i32 room = 0;
  Tarvek_CheckPushPullRoom(hero, &d, &g, &room);
  if (!room) {
    v->o_InteractionObject.Set(nullptr);
    return;
  }
  v->i_CurrentStep = 0;
  v->i_NbTransitions = 1;
  // The hero is first brought to the contact point and turned along the normal. r.pushPull is
  // passed along as the function that follows.
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &d, &g, &kUp, 0.25f, 277, 0, r.pushPull, -2);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  *out = 1;
}

// Type 2: held at once from the place in front of the object.
bool StartRotating(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const PushRefs& r, OBJ_tdst_GameObject* o) {
  // The distance is kept in the hero's variables because each frame of the lever hold places him
  // with it.
  IO_RotatingLever_GetHoldDistance(o, &v->f_GrabDistance);
  V g;
  IO_ListenerHub_GetContactNormal(MOD_Object(r.manager), &g);
  V d = Add(Position(o), Mul(Sight(o), v->f_GrabDistance));
  // Example: a lever at the origin looking along (1, 0, 0), distance 1.2 and normal (0, 1, 0) give
  // the place (1.2, 0.6) at the hero's own height.
  d.x += 0.6f * g.x;
  d.y += 0.6f * g.y;
  d.z = Position(hero).z;
  // With the normal reversed, the rays of the room check start on the lever's side of d and run
  // out past the hero's place.
  const V back = Neg(g);
  i32 room = 0;
  Tarvek_CheckPushPullRoom(hero, &d, &back, &room);
  if (!room) return false;
  // Asked only after the room test, so that a lever is not taken by a hero who cannot stand there.
  i32 grabbed = 0;
  IO_RotatingLever_TryUse(o, &grabbed);
  if (grabbed != 1) return false;
  v->i_Behaviour = 25;
  v->i_SubState = 2503;
  AI_EvalFunc_AITrackCurChange_C(r.holdRotating);
  return true;
}

}  // namespace

// *out starts at 0, so each early return means no grab. For types 1, 9 and 14 StartHold decides
// the answer; other types, and a lever that refuses, end at the bottom, where the object is
// cleared.
void Tarvek_TryStartPushPull(OBJ_tdst_GameObject* hero, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const PushRefs& r = Refs();
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  OBJ_tdst_GameObject* o = nullptr;
  IO_ListenerHub_DetectContact(manager, &o, AI_gpst_CurrentGameObject, 0.6f);
  v->o_InteractionObject.Set(o);
  if (!o) return;
  i32 t = 0;
  IO_ListenerHub_GetObjectType(manager, &t, o);
  v->i_PushPullType = t;
  if (t == 1 || t == 9 || t == 14) {
    StartHold(hero, v, r, o, out);
    return;
  }
  if (t == 2 && StartRotating(hero, v, r, o)) {
    *out = 1;
    return;
  }
  v->o_InteractionObject.Set(nullptr);
}

namespace {

// One frame of the hold of a block (1), a guided object (9) or a type
// without object procedures (14).
struct Hold {
  OBJ_tdst_GameObject* hero;
  // The methods are const but write the hero's variables through this pointer. Hold itself keeps
  // nothing from one frame to the next.
  Tarvek_tdst_Vars* v;
  const PushRefs& r;
  OBJ_tdst_GameObject* o;
  i32 t;

  bool Free(const V& point, float radius) const { return !tarvek::CobNear(hero, point, radius, 5); }
  // m starts as the idle mode, so that is the answer if the object writes nothing.
  i32 Filter(i32 wanted) const {
    i32 m = kIdleMode;
    IO_SlideBlock_FilterChoice(o, &m, wanted, kIdleMode);
    return m;
  }
  bool CanMove(const V& d) const {
    i32 can = 0;
    IO_Box_fn_IsDirectionFree(o, &can, &d);
    return can != 0;
  }

  // The mode the stick asks for, filtered by the object.
  i32 Wanted() const {
    if (Playing2nd(hero)) return kIdleMode;
    const float ratio = v->f_MoveStickRatio;
    const float a = std::fabs(v->f_MoveStickAngle);
    if (ratio <= kDeadZone) return kIdleMode;
    // A guided object has no sideways sector behind the hero: from 90 degrees on, the stick asks
    // for mode 5. This must come before the sideways test, which reaches to 130 degrees.
    if (t == 9 && a > 1.57077f) return Filter(5);
    const V pos = Position(hero);
    // Sideways lies between 50 and 130 degrees, forwards below 40 and backwards above 140. The
    // 10-degree gaps between them give the idle mode and keep neighbouring modes apart.
    if (a > 0.87265f && a < 2.26889f) {
      i32 m = 2;
      V x = Horizontal(hero);
      // Mode 2 moves along the horizontal axis. A positive angle means mode 3, so the axis is
      // reversed for the tests that follow.
      if (v->f_MoveStickAngle > 0.0f) {
        m = 3;
        x = Neg(x);
      }
      // A box needs a free way for itself and for the hero beside it. Forwards only the box is
      // asked, as it goes ahead of him; backwards he leads, so his own space is tested again.
      if (t == 1) return CanMove(x) && Free(Add(Add(pos, Mul(x, 0.1f)), V{0.0f, 0.0f, 0.7f}), 0.48f) ? m : kIdleMode;
      if (t == 9) return Filter(m);
      return m;
    }
    const V sight = Sight(hero);
    if (a < 0.69812f) {
      if (t == 1) return CanMove(sight) ? 4 : kIdleMode;
      if (t == 9) return Filter(4);
      return 4;
    }
    if (a > 2.44342f) {
      if (t == 1)
        return CanMove(Neg(sight)) && Free(Add(Sub(pos, Mul(sight, 0.1f)), V{0.0f, 0.0f, 0.7f}), 0.48f) ? 5
                                                                                                       : kIdleMode;
      if (t == 9) return Filter(5);
      return 5;
    }
    return kIdleMode;
  }

  void ChangeMode(i32 m) const {
    v->f_MoveBlend = 0.0f;
    // As a child of the hero, the object moves along with him. The test avoids setting the same
    // father again on each change of mode.
    if (t != 14 && o && AI_EvalFunc_OBJGetFather_C(o) != hero) AI_EvalFunc_OBJSetFather_C(o, hero);
    static constexpr i32 kActions[] = {281, 282, 278, 279};  // modes 2, 3, 4, 5
    if (m >= 2 && m <= 5) {
      Tarvek_fn_UpdateInteractionLoopSound(hero);
      AI_EvalFunc_ACTSetAction_C(hero, kActions[m - 2]);
    } else {
      Tarvek_fn_PlayInteractionEndSound(hero);
      AI_EvalFunc_ACTSetAction_C(hero, 277);
    }
    // Leaving the idle mode after 0.5 or more counts as a fresh effort: it plays the sound if no
    // voice is queued and restores the full queue level. It needs the old mode and time, so it has
    // to run before both are overwritten below.
    if (v->i_PushPullMode == kIdleMode && AI_EvalFunc_TIMEElapsed_C(v->f_PushPullModeTime, 0.5f)) {
      if (AI_EvalFunc_SNDVoiceQueueEmpty_C()) AI_EvalFunc_SNDPlay_C(hero, kSoundOnObject, r.effort);
      v->f_PushQueueLevel = 1.0f;
    }
    v->f_PushPullModeTime = AI_EvalFunc_TIMEGet_C();
    v->i_PushPullMode = m;
  }

  // Whether the hero walks into a wall beside it while moving sideways.
  bool AgainstWall() const {
    if (v->i_PushPullMode != 2 && v->i_PushPullMode != 3) return false;
    // The tested ball of radius 0.45 sits 0.85 to the side he moves to, so it reaches from 0.4 to
    // 1.3 beside him.
    const V x = Mul(Horizontal(hero), v->i_PushPullMode == 2 ? 0.85f : -0.85f);
    return !Free(Add(Add(Position(hero), x), V{0.0f, 0.0f, 0.5f}), 0.45f);
  }

  int Run() const {
    v->v_PushPullHeroPos = Position(hero);
    i32 held = 0;
    Tarvek_fn_iIsButtonDown(hero, v->i_PadIndex, kGrabButton, &held);
    // A guided object is also let go when the hero has a wall report. The drop clears the
    // reference, so the frame ends right there.
    if (!held || (t == 9 && AI_EvalFunc_COLHasReport_C(hero, kWallReport))) {
      Tarvek_DropHeldObject(hero);
      return MOD_Return();
    }
    const i32 m = Wanted();
    if (m != v->i_PushPullMode) ChangeMode(m);
    if (v->i_PushPullMode != kIdleMode) {
      // Starts at 85 and fades while he keeps moving: after a total of 4 time units the factor is
      // 0.8 and the level 68. It stops at 0.
      const float level = 85.0f * v->f_PushQueueLevel;
      TimedQueue_AddEntry(MOD_Object(r.queue), 1, 0.1f, level, level);
      const float lowered = v->f_PushQueueLevel - 0.05f * AI_EvalFunc_TIMEGetDt_C();
      v->f_PushQueueLevel = lowered > 0.0f ? lowered : 0.0f;
    }
    const float ratio = v->f_MoveStickRatio;
    if (ratio <= kDeadZone || !AI_EvalFunc_ANIBlendHasEntry_C(hero, 1)) {
      v->f_SecondBlendWeight = 0.0f;
      return MOD_C_Done;
    }
    // other starts equal to the held face, so for anything but a box the stuck test below cannot
    // hold: one value is not both under 1.1 and over 2.9.
    float other = v->f_GrabbedFaceValue;
    if (t == 1) IO_Box_fn_GetOtherLength(o, &other, v->f_GrabbedFaceValue);
    const bool wall = AgainstWall();
    // A long box held by its narrow face does not move: lengths of 1.0 and 3.0 are stuck, 1.0 and
    // 2.5 are not.
    const bool stuck = v->f_GrabbedFaceValue < 1.1f && other > 2.9f;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    if (stuck) {
      v->f_MoveBlend = 0.0f;
    } else if (wall) {
      // Against a wall the weight goes to entry 2, yet f_MoveBlend keeps rising, so he pushes on
      // from there once the wall is gone.
      v->f_MoveBlend = AI_EvalFunc_MATHLerp_C(v->f_MoveBlend, 1.0f, 3.0f * dt);
      v->f_SecondBlendWeight = AI_EvalFunc_MATHLerp_C(v->f_SecondBlendWeight, 1.0f, 3.0f * dt);
    } else {
      // The stick range beyond the dead zone is stretched to 0..1: a ratio of 0.625 gives 0.375 /
      // 0.75 = 0.5. The blend then eases towards that goal instead of jumping.
      const float goal = AI_EvalFunc_MATHClamp_C((ratio - kDeadZone) / 0.75f, 0.0f, 1.0f - v->f_PushResistance);
      v->f_MoveBlend = AI_EvalFunc_MATHLerp_C(v->f_MoveBlend, goal, 0.7f * dt);
      v->f_SecondBlendWeight = 0.0f;
    }
    // The reset clears the last frame's weights, so the entry not chosen below does not keep an
    // old one.
    AI_EvalFunc_ANIBlendReset_C(hero);
    if (wall)
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, v->f_SecondBlendWeight);
    else
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, v->f_MoveBlend);
    AI_EvalFunc_ANIBlendSetFlag2_C(hero, 1);
    float layer = 0.0f;
    if (t == 1 && stuck)
      layer = 3.0f;
    else if (wall)
      layer = 15.0f;
    else
      Tarvek_fn_fGetCoefNormWithBoundary(hero, v->f_MoveBlend, 10.0f, 50.0f, &layer);
    AI_EvalFunc_ANISetLayerWeight_C(hero, 0, layer);
    return MOD_C_Done;
  }
};

}  // namespace

int Tarvek_PushPullObject() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const Hold h{hero, v, Refs(), v->o_InteractionObject.Get(), v->i_PushPullType};
  return h.Run();
}

// One frame at a lever. The hero waits while a second action plays, lets go when the button is up,
// and otherwise turns the lever with queued command 1 or 2.
int Tarvek_HoldRotatingObject() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const PushRefs& r = Refs();
  if (Playing2nd(hero)) {
    AI_EvalFunc_ACTSetAction_C(hero, 277);
    return MOD_Return();
  }
  i32 held = 0;
  Tarvek_fn_iIsButtonDown(hero, v->i_PadIndex, kGrabButton, &held);
  if (!held) {
    Tarvek_LetGoOfIoObject(hero);
    return MOD_C_Done;
  }
  OBJ_tdst_GameObject* o = v->o_InteractionObject.Get();
  i32 push = 0, pull = 0;
  Tarvek_fn_bIsQueuedCommand(hero, 1, &push);
  // Command 2 is asked about only when command 1 is absent, so pushing wins over pulling.
  if (!push) Tarvek_fn_bIsQueuedCommand(hero, 2, &pull);
  i32 mode = kIdleMode;
  if (push || pull) {
    const V d = push ? Sight(hero) : Neg(Sight(hero));
    i32 can = 0;
    IO_RotatingLever_CanTurn(o, &can, &d);
    if (can) {
      mode = push ? 4 : 5;
      AI_EvalFunc_ACTSetAction_C(hero, push ? 278 : 279);
      float step = 0.0f;
      IO_RotatingLever_GetTurnStep(o, &step, hero, 0.6f, push ? 1 : -1);
      float left = 0.0f;
      // A step of 0 means there is nothing to turn, and the lever is left alone.
      if (step != 0.0f) IO_RotatingLever_Rotate(o, &left, step, 1);
    } else {
      AI_EvalFunc_ACTSetAction_C(hero, 277);
    }
  } else {
    AI_EvalFunc_ACTSetAction_C(hero, 277);
  }
  // Comes after the rotation so that the hero follows the lever to its new angle. His speed is
  // cleared so that it does not carry him off that place.
  IO_RotatingLever_PlaceActor(o, hero, v->f_GrabDistance, 0.6f);
  AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  if (mode == 4 || mode == 5) {
    i32 turning = 0;
    // Choosing a mode is not enough to switch tracks: the lever's own variable 336 must be
    // readable and equal to 1. Until then this routine runs on.
    if (o && MOD_ReadOtherVar(plat::PtrToWord(o), 336, &turning, 4) && turning == 1) {
      v->i_PushPullMode = mode;
      return MOD_SwitchCurrentTrack(r.pushRotating);
    }
  }
  return MOD_C_Done;
}

void Tarvek_LetGoOfIoObject(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  i32 released = 0;
  // The lever is released first, while the reference to it is still set.
  IO_RotatingLever_Release(v->o_InteractionObject.Get(), &released);
  v->o_InteractionObject.Set(nullptr);
  Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
}

// Ends a push or pull hold. The object is detached and either released as a carried object or told
// with message 103. Even without an object the reflex is removed and the hero goes back to moving.
void Tarvek_DropHeldObject(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const PushRefs& r = Refs();
  v->i_PushPullMode = kNoMode;
  if (OBJ_tdst_GameObject* o = v->o_InteractionObject.Get()) {
    AI_EvalFunc_OBJDetachFather_C(o);
    if (UsesModel(o, r.carried)) {
      Tarvek_fn_PlayInteractionEndSound(hero);
      CarriedObject_Release(o);
    } else {
      AI_tdst_Message m = MOD_NewMessage();
      m.pst_Sender = o;
      m.pst_Object = AI_gpst_CurrentGameObject;
      m.i_Id = 103;
      AI_EvalFunc_MSGSend_C(o, &m);
      if (v->i_PushPullType == 9) {
        // Back onto its track: along its sight onto the plane of its start.
        const V p = Position(o), s = Sight(o);
        V start, onTrack;
        AI_EvalFunc_OBJGetInitialPosition_C(o, &start);
        // The object slides along its own sight only. With its start at the origin and sight (1,
        // 0, 0), an object at (3, 2, 1) ends at (0, 2, 0) once the height is set as well.
        AI_EvalFunc_MATHProjectOnPlaneAlong_C(&p, &start, &s, &s, &onTrack);
        onTrack.z = start.z;
        SetPosition(o, onTrack);
      }
    }
    v->o_InteractionObject.Set(nullptr);
  }
  // Runs for each type of object, although StartHold adds the reflex for a box only.
  AI_EvalFunc_AIReflexRemove_C(hero, AI_gpst_CurrentGameObject, 2, r.reflex);
  Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
}

// The hero lets go of the object he holds (a box tipping away under his
// hands): the drop above; a box settles, anything else gets message 103.
void Tarvek_ReleaseGrabbedObject(OBJ_tdst_GameObject* hero) {
  MOD_LogCall("Tarvek_ReleaseGrabbedObject %u", plat::PtrToWord(hero));
  Tarvek_DropHeldObject(hero);
}
