// The hero's message loop, its state kept in the factory data of its owner
// key, the end of a turn-around, teleports, the return from an object's
// control and the use of an object in front of the hero.
#include <algorithm>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_power_source/io_power_source.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

using V = MATH_tdst_Vector;
using tarvek::Position;

// Ids the message loop dispatches on. kEventId is also the id put on messages sent out, to the
// used object after a hurt and to the camera when a use begins.
constexpr i32 kHurtId = 1, kEventId = 2, kControlId = 7;
constexpr i32 kHealingFlag = 0x40000;
constexpr i32 kMovementFunctionBehaviour = 3, kMovementSubState = 1031;
constexpr float kTurnBackAngle = 2.356155f;
constexpr i32 kStingSlot = 6;
constexpr V kUp{0.0f, 0.0f, 1.0f};
// Messages a frame's loop hands on at most: the box holds five, and each
// re-send pairs off one waiting message.
constexpr i32 kMaxTurns = 64;

// Handles shared by the functions of this file. They are null or zero until Resolve has run, so
// each function that reads g_refs calls Resolve first.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Model* usable = nullptr;
  u32 healing = 0, marker = 0, manager = 0, recorder = 0, camera = 0, useSound = 0, altUseSound = 0;
  AI_tdst_Function* movement = nullptr;
  void Resolve() {
    // The stamp decides whether the lookups must run; otherwise the call ends here, which makes it
    // cheap to repeat at every entry point.
    if (!stamp.MustResolve()) return;
    usable = MOD_ResolveModel(0x320000dcu);
    healing = MOD_ResolveObject(0x2e005825u);
    marker = MOD_ResolveObject(0xbb0000ddu);
    manager = MOD_ResolveObject(0xb60024a9u);
    recorder = MOD_ResolveObject(0x0a000411u);
    camera = MOD_ResolveObject(0xcc000403u);
    useSound = MOD_ResolveSound(0xf00701b1u);
    altUseSound = MOD_ResolveSound(0xf00701afu);
    movement = MOD_ResolveFunction(0xbb000013u);
  }
};
Refs g_refs;

// Both senders in a comparison go through the same resolution, so messages are matched by the
// actor they resolve to, not by the raw word in the message.
u32 SenderOf(const AI_tdst_Message& m) { return AIC_ResolveSpecialActor(plat::PtrToWord(m.pst_Sender.get())); }

// A control message of type 3 with a type-2 one of its sender waiting: both
// go back into the box, this one first, so that the type-2 one comes next.
bool ResendBehindWaiting(OBJ_tdst_GameObject* hero, const AI_tdst_Message& m) {
  // Just type 3 can be put back. With a type-2 message A of the same sender waiting, both are
  // re-sent and A comes out on the next turn; when the type-3 message comes round again, A is gone
  // and it is handled normally.
  if (m.i_Type != 3) return false;
  const i32 count = AI_EvalFunc_MSGGetNumber_C(hero);
  // The index is held below the number of box slots as well as the reported count, so a larger
  // count can't read past the box.
  for (i32 i = 0; i < count && i < AI_C_BoxSlots; ++i) {
    const AI_tdst_Message* waiting = AI_EvalFunc_MSGGet_C(hero, i);
    if (waiting->i_Type != 2 || SenderOf(*waiting) != SenderOf(m)) continue;
    // Both messages are copied to locals before anything is sent, because taking and sending
    // change the box that waiting points into.
    AI_tdst_Message first = m;
    AI_tdst_Message second = *AI_EvalFunc_MSGTake_C(hero, i);
    AI_EvalFunc_MSGSend_C(hero, &first);
    AI_EvalFunc_MSGSend_C(hero, &second);
    return true;
  }
  return false;
}

// Breaks off the use of an object once a hurt message was handled. An object with the usable model
// gets its use flag lowered and an event of type 207; the link and the healing flag are cleared in
// every case, even with no object linked.
void AfterHandledHurt(Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* used = v->o_InteractionObject.Get();
  if (used && AI_EvalFunc_AIHasModel_C(used, g_refs.usable)) {
    IoObject_SetUseFlag(used, 0);
    AI_EvalFunc_MSGSendId_C(used, kEventId, 207);
  }
  v->o_InteractionObject.Set(nullptr);
  AI_EvalFunc_GROSetFlags_C(MOD_Object(g_refs.healing), kHealingFlag, 0);
}

}  // namespace

// Handles the waiting messages of the current object, one per turn, by their id. Messages with
// other ids are taken out and dropped. The result is the same whether or not there was anything to
// do.
int Tarvek_ProcessMessages() {
  g_refs.Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The count is read again each turn because handlers and re-sends can add messages. After 64
  // turns the loop stops and what is left waits for the next call.
  for (i32 turn = 0; turn < kMaxTurns && AI_EvalFunc_MSGGetNumber_C(hero) != 0; ++turn) {
    // Copied by value, so the message stays valid while the handlers and ResendBehindWaiting
    // change the box.
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(hero);
    i32 handled = 0;
    switch (m.i_Id) {
      case kControlId:
        // The message in hand has already left the box, so a count of zero means there is nothing
        // to reorder. The break leaves the switch, not the loop, and the next turn fetches the
        // type-2 message.
        if (AI_EvalFunc_MSGGetNumber_C(hero) != 0 && ResendBehindWaiting(hero, m)) break;
        Tarvek_ProcessGameFlowMessages(hero, &handled, &m);
        break;
      case kHurtId:
        // This handler takes the message before the handled flag, the other two the reverse. It is
        // also the one handler whose flag is acted on.
        Tarvek_fn_bProcessHurtMessages(hero, &m, &handled);
        if (handled) AfterHandledHurt(v);
        break;
      case kEventId:
        Tarvek_ProcessEventMessages(hero, &handled, &m);
        break;
      default:
        break;
    }
  }
  return MOD_C_Done;
}

// Writes four integers to the factory data of the owner key: health, maximum health, a packed word
// of counters and the idle row. An owner key of -1 means there is nowhere to save, and nothing is
// written.
void Tarvek_SaveStateToFactory(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_OwnerKey == -1) return;
  const u32 key = static_cast<u32>(v->i_OwnerKey);
  // The setters below take no key, so they rely on the data that this find or attach has selected.
  // Keep it ahead of them.
  if (!AI_EvalFunc_FACTFind_C(key)) AI_EvalFunc_FACTAttach_C(key);
  i32 health = v->i_Health, maximum = v->i_MaxHealth;
  // In behaviour 24 both saved values become the maximum plus 15, capped at 250: a maximum of 100
  // is saved as 115 and 115, one of 240 as 250 and 250. The hero's own variables stay unchanged.
  if (v->i_Behaviour == 24) health = maximum = std::min(v->i_MaxHealth + 15, 250);
  // Each counter kept inside its field so that none spills into the next.
  const u32 packed = (static_cast<u32>(v->i_CodeEffect3Flag) & 0x7u) |
                     (static_cast<u32>(v->i_RewindTanks) & 0xFu) << 3 |
                     (static_cast<u32>(v->i_RewindTankMax) & 0xFu) << 7 |
                     (static_cast<u32>(v->i_PowerGauge) & 0x1Fu) << 11 |
                     (static_cast<u32>(v->i_PowerGaugeMax) & 0x1Fu) << 16 |
                     (static_cast<u32>(v->i_PowerUnitCount) & 0xFFu) << 21 |
                     (static_cast<u32>(v->i_WeaponIndex) & 0x7u) << 29;
  AI_EvalFunc_FACTSetIntAt_C(0, health);
  AI_EvalFunc_FACTSetIntAt_C(1, maximum);
  // The seven fields take 3, 4, 4, 5, 5, 8 and 3 bits from the bottom up, 32 in all. An effect
  // flag of 3 with 2 tanks gives 3 + 16 = 19 in the low bits. A value too large loses its high
  // bits, so 17 tanks would be stored as 1. Whatever unpacks the word must use the same layout.
  AI_EvalFunc_FACTSetIntAt_C(2, static_cast<i32>(packed));
  AI_EvalFunc_FACTSetIntAt_C(3, v->i_IdleRow);
}

// Does nothing until the running action has finished, then picks the facing to go on with and
// hands the hero to the movement function.
int Tarvek_EndTurnAround() {
  g_refs.Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v || !AI_EvalFunc_ACTIsActionFinished_C(hero)) return MOD_C_Done;
  const V sight = tarvek::Sight(hero);
  i32 transition = 162;
  v->v_RefSight = sight;
  // Written as a negated comparison, so an angle exactly at the limit, or one that is not a
  // number, also takes the reversed sight and transition 163.
  if (!(v->f_StickAngle < kTurnBackAngle)) {
    v->v_RefSight = tarvek::Scale(sight, -1.0f);
    transition = 163;
  }
  AI_EvalFunc_ACTSetActionWithTransition_C(hero, 4, static_cast<u16>(transition), 0, 0);
  // Movement compares the new mode with the last one. With 2 in both, a stick that still asks for
  // mode 2 counts as no change, and action 4 started above keeps running.
  v->i_PrevMoveMode = 2;
  v->i_MoveSpeed = 2;
  v->f_HorizontalSpeed = 0.0f;
  v->i_Behaviour = kMovementFunctionBehaviour;
  v->i_SubState = kMovementSubState;
  // Comes after the behaviour and sub-state are written, so the function that takes over finds
  // them already in place.
  AI_EvalFunc_AITrackCurChange_C(g_refs.movement);
  return MOD_C_Done;
}

// A null vector means that part is left alone, so a caller can move the hero without turning him
// or turn him without moving him. In both cases he ends in plain movement.
void Tarvek_Teleport(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (!tarvek::IsNull(*position)) {
    // Released from his father before he is placed, so that the father doesn't carry him along
    // after the move.
    AI_EvalFunc_OBJDetachFather_C(hero);
    AI_EvalFunc_OBJSetPosition_C(hero, position);
    AI_EvalFunc_COLSetZDEMatrixPos_C(hero, position);
  }
  if (!tarvek::IsNull(*sight)) {
    V s = *sight;
    AI_EvalFunc_MATHVecNormalizeXY_C(&s);
    AI_EvalFunc_OBJSetSightAndBanking_C(hero, &s, &kUp);
    // Movement starts from v_TurnToSight and measures turn-arounds against v_RefSight. Both get
    // the new sight, or the next frame would turn him back toward the old one.
    v->v_TurnToSight = s;
    v->v_RefSight = s;
  }
  // Behaviour 9 holds a climb support. Its links are dropped here, and in sub-state 1092 the rope
  // is first set swinging and released, which must happen while the link can still be read.
  if (v->i_Behaviour == 9) {
    if (v->i_SubState == 1092) {
      OBJ_tdst_GameObject* rope = v->o_ClimbSupport.Get();
      AI_EvalFunc_MDFRopeStartSwing_C(rope);
      AI_EvalFunc_MDFRopeRelease_C(rope);
    }
    v->o_ClimbSupport.Set(nullptr);
    v->o_InteractionObject.Set(nullptr);
  }
  AI_EvalFunc_OBJRefreshVisual_C(hero);
  Tarvek_fn_ResetZdeCentres(hero);
  Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
}

// Keeps its own stamp and handle apart from g_refs, so it needs no call to Refs::Resolve.
void Tarvek_ResetForRestart(OBJ_tdst_GameObject* hero) {
  static MOD_tdst_ProcStamp stamp;
  static u32 restartWorld = 0;
  if (stamp.MustResolve()) restartWorld = MOD_ResolveObject(0xBB0000DDu);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // A missing anchor is allowed: the hero then stays in the world he is in and the rest of the
  // reset still runs.
  if (OBJ_tdst_GameObject* anchor = MOD_Object(restartWorld)) AI_EvalFunc_OBJJoinWorldOf_C(hero, anchor);
  AI_EvalFunc_OBJDetachFather_C(hero);
  // Alive again, back in plain movement, his glow layer off.
  v->b_Dead = 0;
  Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
  Tarvek_fn_SetGlowLayer(hero, 0, 0.0f);
}

void Tarvek_LeaveIoControl(OBJ_tdst_GameObject* hero) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  AI_EvalFunc_OBJJoinWorldOf_C(hero, MOD_Object(g_refs.marker));
  AI_EvalFunc_OBJDetachFather_C(hero);
  Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
  // The same pair of values that movement's walk to a target leaves when it ends, so an
  // interrupted walk also reads as done.
  v->b_WalkToTarget = 0;
  v->b_InteractionDone = 1;
  v->o_InteractionObject.Set(nullptr);
  // -1 means no effect is running. The handle is forgotten after its last use, so a second call
  // leaves the effect alone.
  if (v->i_TimeEffectGfx != -1) {
    AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, 26100, 2);
    v->i_TimeEffectGfx = -1;
  }
  Tarvek_fn_ClearGlowLayer(hero);
  Tarvek_fn_SetOverlayLevel(hero, 0.0f);
  AI_EvalFunc_GROSetFlags_C(MOD_Object(g_refs.healing), kHealingFlag, 0);
}

// Looks for an object ahead, accepts kind 2, then claims it, turns the hero to it and informs the
// camera. The output becomes 1 only after all of that; each early return leaves it 0, which
// callers read as nothing used.
void Tarvek_TryUseNearbyObject(OBJ_tdst_GameObject* hero, i32* out) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const V at = Position(hero), sight = tarvek::Sight(hero);
  OBJ_tdst_GameObject* o = nullptr;
  // The last two arguments bound the height relative to the hero: standing at z = 5 he finds
  // objects between 4.7 and 7.
  IO_ListenerHub_FindNearestObject(MOD_Object(g_refs.manager), &o, 38, 12, &at, &sight, 2.0f, 0.0f, at.z - 0.3f,
                                   at.z + 2.0f);
  // Stored before the null test, so a search that finds nothing also clears an old link.
  v->o_InteractionObject.Set(o);
  if (!o) return;
  float state = 0.0f;
  IO_PowerSource_GetKind(o, &state);
  // Despite its prefix this field holds the kind as an integer, not just 0 or 1, and it keeps that
  // value when the object is turned down.
  v->b_HealWithoutSource = MOD_FloatToInt(state);
  if (v->b_HealWithoutSource != 2) {
    v->o_InteractionObject.Set(nullptr);
    return;
  }
  i32 useFlag = 0;
  IO_PowerSource_IsClaimed(o, &useFlag);
  if (useFlag == 0) IoObject_SetUseFlag(o, 1);
  const V p = Position(o);
  V d = tarvek::Sub(p, at);
  AI_EvalFunc_MATHVecNormalizeXY_C(&d);
  // The hero's spot lies 0.8 short of the object on the line between them. From (0, 0, 0) to an
  // object at (3, 0, 0) the direction is (1, 0, 0) and the spot (2.2, 0, 0).
  const V target = tarvek::Sub(p, tarvek::Scale(d, 0.8f));
  // One choice drives three things that must agree: the action, the sound and the value sent to
  // the camera.
  const bool alternative = v->i_CodeEffect3Flag == 7;
  const i32 action = alternative ? 383 : 382;
  const i32 slot = AI_EvalFunc_SNDMusicGetCurrentSlot_C();
  // Music in slots 3, 4 or 5 is left playing; otherwise the use sound goes into its own slot.
  if (slot != 3 && slot != 4 && slot != 5)
    AI_EvalFunc_SNDMusicSetTrack_C(kStingSlot, alternative ? g_refs.altUseSound : g_refs.useSound);
  v->i_CurrentStep = 0;
  v->i_NbTransitions = 1;
  // The spot, facing, action and follow-up function are handed over first, then the behaviour is
  // started. The movement fields are written after both calls, so the values below are the ones
  // that stand.
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &d, &kUp, 0.2f, action, 0, g_refs.movement, -2);
  Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
  v->i_MoveSpeed = 0;
  v->i_PrevMoveMode = -2;
  v->v_RefSight = d;
  v->f_MoveBlend = 0.0f;
  v->i_Behaviour = kMovementFunctionBehaviour;
  v->i_SubState = kMovementSubState;
  VCR_Control_RaiseAvailableTime(MOD_Object(g_refs.recorder), 4.0f);
  // Tells the camera which way the hero faces and where he will stand. The value tells it which of
  // the two actions was chosen.
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kEventId;
  m.pst_Sender = AI_gpst_CurrentGameObject;
  m.st_Vector1 = d;
  m.st_Vector2 = target;
  m.i_Type = 217;
  m.i_Value = alternative ? 1 : 0;
  AI_EvalFunc_MSGSend_C(MOD_Object(g_refs.camera), &m);
  *out = 1;
}

// A combat order handed on to the actor it is for (codes 1 and 2 stand for
// the actors of the two slots); anything but an order, or no one to take it,
// is reported and nothing is sent.
void Tarvek_SendOrderMessage(OBJ_tdst_GameObject* actor, const AI_tdst_Message* order) {
  // Logged before any check, so rejected orders show up too. The order is read here and must not
  // be null; the actor is used just as a word.
  MOD_LogCall("Tarvek_SendOrderMessage %u %d %d", plat::PtrToWord(actor), order->i_Id, order->i_Type);
  if (order->i_Id != 2048) {
    AI_ModelErrorReport("Tarvek_SendOrderMessage: not an order message");
    return;
  }
  // The actor may be a small code instead of a real pointer, so it goes through MOD_Object and
  // must not be dereferenced before that.
  OBJ_tdst_GameObject* receiver = MOD_Object(plat::PtrToWord(actor));
  if (!receiver) {
    AI_ModelErrorReport("Tarvek_SendOrderMessage: no receiver");
    return;
  }
  // The send takes a message it may write to, while the caller's order is const.
  AI_tdst_Message copy = *order;
  AI_EvalFunc_MSGSend_C(receiver, &copy);
}
