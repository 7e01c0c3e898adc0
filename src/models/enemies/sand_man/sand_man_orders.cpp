// The soldier's combat orders: the queue of five order slots, the choice of
// the pending order (highest kind, a later slot winning a tie), its
// promotion to the current order with the start of the transition of its
// kind, and the allies list (the objects touching the soldier) refreshed
// every frame.
#include <cstring>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_fight.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

u32 W(const void* o) { return plat::PtrToWord(o); }
constexpr i32 kOrderId = 2048;
// Thirteen words; AI_tdst_Message has to be at least this long, as whole messages are copied as
// bytes to and from the soldier's variables. The id is the last word, and an id of 0 marks an
// empty slot or order.
constexpr u32 kMessageSize = 52;
// Words inside a 52-byte message.
constexpr u32 kObjectWord = 4, kFloat1Word = 32, kTypeWord = 40, kIdWord = 48;

// Transition routines by order kind 1, 2 and 3.
constexpr u32 kTransitionKeys[] = {0x320007d8u, 0x320007d9u, 0x320007d6u};

AI_tdst_Function* Transition(i32 kind) {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_functions[3] = {};
  // All three are looked up together when the stamp asks. Kinds outside 1 to 3 give null, so
  // callers test the range first.
  if (s_stamp.MustResolve())
    for (i32 i = 0; i < 3; ++i) s_functions[i] = MOD_ResolveFunction(kTransitionKeys[i]);
  return kind >= 1 && kind <= 3 ? s_functions[kind - 1] : nullptr;
}

// A header word comes first: slot 2 starts at a_msg_Received + 4 + 104.
u32 SlotAt(i32 i) { return a_msg_Received + 4 + kMessageSize * static_cast<u32>(i); }

void Store(const Soldier& s, u32 at, const AI_tdst_Message& m) { std::memcpy(s.v + at, &m, kMessageSize); }
void Copy(const Soldier& s, u32 to, u32 from) { std::memmove(s.v + to, s.v + from, kMessageSize); }
AI_tdst_Message Load(const Soldier& s, u32 at) {
  AI_tdst_Message m;
  std::memcpy(&m, s.v + at, kMessageSize);
  return m;
}

struct Proc {
  // frame has to stand before s: members are built in this order, and s takes its variables from
  // frame.
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
  bool Ok() const { return s.v != nullptr; }
};

float Now() { return AI_EvalFunc_TIMEGet_C(); }

}  // namespace

void SandMan_fn_ReplaceQueuedOrder(OBJ_tdst_GameObject* soldier, i32* out, const AI_tdst_Message* order) {
  *out = 0;
  Proc p(soldier);
  if (!p.Ok() || p.s.Int(i_OrderCount) == 0) return;
  for (i32 i = 0; i < C_NbReceived; ++i) {
    const u32 at = SlotAt(i);
    // The first slot with the same id settles it, unless its type is outside 1 to 5. Type 1 is
    // left alone and the answer stays 0; types 2 to 5 are overwritten in place, whatever the type
    // of the new order, so i_OrderCount does not change.
    if (p.s.Int(at + kIdWord) != order->i_Id) continue;
    const i32 type = p.s.Int(at + kTypeWord);
    if (type == 1) return;
    if (type >= 2 && type <= 5) {
      Store(p.s, at, *order);
      *out = 1;
      return;
    }
  }
}

void SandMan_fn_QueueOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* order) {
  MOD_LogCall("SandMan_fn_QueueOrder %u %u %d %d %d", W(soldier), order->pst_Sender.word(), order->i_Id, order->i_Type,
              order->i_Value);
  Proc p(soldier);
  if (!p.Ok()) return;
  const AI_tdst_Message m = *order;
  // Neither report stops the method. A wrong id is still queued, and an order that finds neither a
  // slot to replace nor an empty one is dropped.
  if (m.i_Id != kOrderId) sandman::Report("Invalid use of the Combat Order message");
  if (p.s.Int(i_OrderCount) > 4) sandman::Report("No more place for message");
  i32 replaced = 0;
  SandMan_fn_ReplaceQueuedOrder(soldier, &replaced, &m);
  if (replaced) return;
  for (i32 i = 0; i < C_NbReceived; ++i) {
    const u32 at = SlotAt(i);
    if (p.s.Int(at + kIdWord) != 0) continue;
    Store(p.s, at, m);
    p.s.SetInt(i_OrderCount, p.s.Int(i_OrderCount) + 1);
    p.s.SetInt(b_OrderQueued, 1);
    return;
  }
}

void SandMan_fn_PickOrder(OBJ_tdst_GameObject* soldier, i32 keep, i32 byKind) {
  MOD_LogCall("SandMan_fn_PickOrder %u %d %d", W(soldier), keep, byKind);
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  const bool hasCurrent = s.Int(msg_Order + kIdWord) != 0;
  if (s.Int(i_OrderCount) == 0 || keep) {
    // With keep, the soldier's own order becomes the pending one whatever the queue holds. Without
    // it, an empty queue leads here too, but the own order is then built only if there is no
    // current one.
    if (!hasCurrent || keep) {
      AI_tdst_Message own;
      SandMan_fn_BuildOwnOrder(soldier, 1, &own);
      Store(s, msg_PendingOrder, own);
    }
    return;
  }
  i32 threshold = 0;
  // byKind stops an order of a lower kind from displacing the pending one, or the current one when
  // none is pending. Such orders stay in the queue.
  if (byKind) {
    if (s.Int(i_PendingOrderId) != 0)
      threshold = s.Int(msg_PendingOrder + kTypeWord);
    else if (hasCurrent)
      threshold = s.Int(i_OrderType);
  }
  i32 best = -1;
  const float now = Now();
  for (i32 i = 0; i < C_NbReceived; ++i) {
    const u32 at = SlotAt(i);
    if (s.Int(at + kIdWord) == 0) continue;
    // An order stamped more than 10 seconds ago is taken out if b_DropOldOrders is set; with the
    // flag clear its age does not matter and it can still be chosen.
    if (now - s.Float(at + kFloat1Word) > 10.0f && s.Int(b_DropOldOrders)) {
      s.SetInt(at + kIdWord, 0);
      s.SetInt(i_OrderCount, s.Int(i_OrderCount) - 1);
      continue;
    }
    // The threshold rises with the pick: kinds 2, 3, 1, 3 from threshold 0 choose slot 0, then
    // slot 1, then slot 3.
    if (s.Int(at + kTypeWord) >= threshold) {
      threshold = s.Int(at + kTypeWord);
      best = i;
    }
  }
  if (best < 0) return;
  const u32 at = SlotAt(best);
  // An order of the current kind replaces the current one directly and starts no transition; the
  // target is set again only if the object differs. Another kind waits as pending for
  // SandMan_fn_ProcessOrder.
  if (s.Int(at + kTypeWord) == s.Int(i_OrderType)) {
    Copy(s, msg_PrevOrder, msg_Order);
    Copy(s, msg_Order, at);
    const u32 object = s.Word(msg_Order + kObjectWord);
    if (object != s.Word(msg_PrevOrder + kObjectWord)) {
      SandMan_fn_SetTarget(soldier, MOD_Object(object));
      V ignored{0.0f, 0.0f, 0.0f};
      SandMan_fn_GetBestTargetPos(soldier, &ignored, s.Obj(o_Goal));
    }
  } else {
    Copy(s, msg_PendingOrder, at);
  }
  // Freed after the copy, since an id zeroed earlier would be copied along and make the order look
  // empty.
  s.SetInt(at + kIdWord, 0);
  s.SetInt(i_OrderCount, s.Int(i_OrderCount) - 1);
}

void SandMan_fn_ApplyOrderTransition(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* order) {
  Proc p(soldier);
  if (!p.Ok()) return;
  const AI_tdst_Message m = *order;
  if (m.i_Id != kOrderId) sandman::Report("Invalid Message");
  if (p.s.Int(i_Transition) == m.i_Id) return;
  if (m.i_Type >= 1 && m.i_Type <= 3) {
    // The transition runs on track 4 while track 2 stops; Engage later changes them back.
    AI_EvalFunc_AITrackChange_C(4, Transition(m.i_Type));
    AI_EvalFunc_AITrackStop_C(2);
  } else {
    sandman::Report("AI Error: Unknown Transition Behavior to used");
  }
  p.s.SetInt(i_Transition, m.i_Type);
}

void SandMan_fn_ProcessOrder(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ProcessOrder %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  s.SetInt(b_OrderApplied, 0);
  if (s.Int(msg_Order + kIdWord) == 0 || s.Int(i_PendingOrderId) != 0) {
    const i32 type = s.Int(msg_PendingOrder + kTypeWord);
    if (type >= 1 && type <= 3) {
      // The current order is saved before the pending one overwrites it. A pending kind outside 1
      // to 3 leaves both as they are.
      Copy(s, msg_PrevOrder, msg_Order);
      Copy(s, msg_Order, msg_PendingOrder);
      s.SetInt(b_OrderApplied, 1);
      if (type != 1) {
        s.SetInt(o_NextTarget, static_cast<i32>(s.Word(o_OrderObject)));
        if (s.Word(o_OrderObject) == 0) sandman::Report("Invalid Message Actor");
      }
    }
  }
  if (s.Int(b_OrderApplied)) {
    const AI_tdst_Message current = Load(s, msg_Order);
    SandMan_fn_ApplyOrderTransition(soldier, &current);
    // Cleared after use, or Navigate would find the order still pending and run it again.
    s.SetInt(i_PendingOrderId, 0);
  }
}

void SandMan_fn_RestartTransition(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_RestartTransition %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const i32 type = p.s.Int(i_OrderType);
  // Starts on track 2, whereas SandMan_fn_ApplyOrderTransition uses track 4.
  if (type >= 1 && type <= 3) AI_EvalFunc_AITrackChange_C(2, Transition(type));
}

void SandMan_fn_IsOrderPending(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(i_PendingOrderId) != 0 ? 1 : 0;
}

void SandMan_fn_HasPendingOrder(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_HasPendingOrder %u", W(soldier)); SandMan_fn_IsOrderPending(soldier, out); }

void SandMan_fn_HasStoredOrder(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_HasStoredOrder %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(msg_Order + kIdWord) != 0 ? 1 : 0;
}

void SandMan_fn_ScanAllies(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ScanAllies %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  s.SetInt(i_MoveRequest, 0);
  const i32 old = s.Int(i_AllyCount);
  for (i32 i = 0; i < old && i < C_NbAllies; ++i) s.SetAt(a_Allies, i, 0);
  // The query fills at most the list's capacity (its header word).
  i32 n = AI_EvalFunc_COLQueryObjectsByZDE_C(soldier, s.v + a_Allies, 2, s.Int(i_ActorType) == 1 ? 2 : 1, 0, 1);
  // A full list cannot be told from one cut short, so a count equal to the capacity is reported as
  // well.
  if (n >= C_NbAllies) {
    sandman::Report("Communication Stack is too small for the current number of allied");
    n = C_NbAllies;
  }
  if (n < 0) n = 0;
  s.SetInt(i_AllyCount, n);
  const V here = s.Vec(v_Position);
  const float now = Now();
  i32 together = 0;
  for (i32 i = 0; i < n; ++i) {
    s.SetAt(a_AllySeen, i, 1);
    s.SetFloat(a_AllyTimes + 4 + 4 * static_cast<u32>(i), now);
    OBJ_tdst_GameObject* ally = MOD_Object(static_cast<u32>(s.IntAt(a_Allies, i)));
    if (!ally) continue;
    V at{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetPosition_C(ally, &at);
    // Counts exact coincidence alone: an ally a hair away does not raise i_MoveRequest, and one
    // match is enough.
    if (at.x - here.x == 0.0f && at.y - here.y == 0.0f && at.z - here.z == 0.0f) ++together;
  }
  if (together > 0) s.SetInt(i_MoveRequest, 1);
}
