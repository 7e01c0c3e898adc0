// Messages between scripted objects, the delayed-message list and the
// object criterion test.
#include "ai/library/ai_msg.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_time.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "sound/sndi/sndi.h"

// Shared answer for failed look-ups and for MSGTake. The next such call overwrites it, so a caller
// must use or copy it before then.
AI_tdst_Message AI_gst_EmptyMessage;
OBJ_tdst_GameObject* AI_gpst_MsgAllOwner = nullptr;
// A ring of heap nodes around st_Head, which carries no message. Null until
// AI_CreateDelayedMessages runs; posting, delivering and purging skip the list while it is null.
AI_tdst_DelayedList* AI_gst_DelayedMessages = nullptr;

namespace {

constexpr u32 kActiveInWorld = 0x40000u;
constexpr u32 kDeactivated = 0x400000u;

// The nodes lie in sequence, so the next one directly follows.
AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }

i16 MessageRow() { return static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Message]); }

// Pushes the message's address with its type row and size, so the script sees the slot itself and
// later changes to that slot show through.
void PushMessage(AI_tdst_Message* m) {
  AI_PushValueRef({MessageRow(), reinterpret_cast<u8*>(m), static_cast<u32>(sizeof(AI_tdst_Message))});
}

// The applied object, the applied pair reset.
OBJ_tdst_GameObject* TakeApplied() {
  OBJ_tdst_GameObject* o = AI_gpst_ApplyGameObject;
  AI_ResetApplied();
  return o;
}

OBJ_tdst_GameObject* TakeObject() {
  // Room for larger values; only the first word is used, as the object's pointer word.
  u8 v[64];
  AI_TakeValue(v);
  u32 w;
  std::memcpy(&w, v, 4);
  return plat::WordToPtr<OBJ_tdst_GameObject>(w);
}

// The message argument where it lies (scratch when the stack is empty).
AI_tdst_Message* TakeMessageRef() {
  AI_tdst_StackEntry e = AI_PopEntry();
  return reinterpret_cast<AI_tdst_Message*>(e.pv_Value);
}

// Frees the node, so a loop must read its successor beforehand. The ring guarantees both
// neighbours exist; the head must not be passed in.
void Unlink(AI_tdst_DelayedMessage* n) {
  n->pst_Prev->pst_Next = n->pst_Next;
  n->pst_Next->pst_Prev = n->pst_Prev;
  --AI_gst_DelayedMessages->i_Count;
  MEM_Free(n);
}

AI_tdst_Message* Missed() {
  // Only the id is reset, and id 0 marks the miss; the other fields keep whatever was there last.
  AI_gst_EmptyMessage.i_Id = 0;
  return &AI_gst_EmptyMessage;
}

}  // namespace

// Accepts null and answers null for a missing behaviour part or box, so the routines below need
// just this one test.
AI_tdst_MessageBox* AI_MessageBoxOf(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return nullptr;
  return object->pst_Behaviour->pst_Messages.get();
}

AI_tdst_MessageBox* AI_CreateMessageBox() {
  // Zeroed memory makes the new box start with a count of 0. The caller owns it and gives it back
  // through AI_FreeMessageBox.
  return static_cast<AI_tdst_MessageBox*>(MEM_AllocZeroed(sizeof(AI_tdst_MessageBox)));
}

void AI_FreeMessageBox(AI_tdst_MessageBox* box) { MEM_Free(box); }

// ---------------------------------------------------------------------------
// Delayed messages

void AI_CreateDelayedMessages() {
  if (AI_gst_DelayedMessages) return;
  AI_gst_DelayedMessages = static_cast<AI_tdst_DelayedList*>(MEM_AllocZeroed(sizeof(AI_tdst_DelayedList)));
  // An empty ring points at itself, which spares insertion and removal any null cases.
  AI_gst_DelayedMessages->st_Head.pst_Next = &AI_gst_DelayedMessages->st_Head;
  AI_gst_DelayedMessages->st_Head.pst_Prev = &AI_gst_DelayedMessages->st_Head;
}

void AI_DestroyDelayedMessages() {
  if (!AI_gst_DelayedMessages) return;
  AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
  while (head->pst_Next != head) Unlink(head->pst_Next);
  MEM_Free(AI_gst_DelayedMessages);
  AI_gst_DelayedMessages = nullptr;
}

// Stores a copy of the message, so the caller's may go away afterwards. Nothing is queued for an
// object without a box.
void AI_PostDelayedMessage(OBJ_tdst_GameObject* object, const AI_tdst_Message* message, float delay) {
  if (!AI_MessageBoxOf(object) || !AI_gst_DelayedMessages) return;
  auto* n = static_cast<AI_tdst_DelayedMessage*>(MEM_AllocZeroed(sizeof(AI_tdst_DelayedMessage)));
  const i64 now = AI_TIMEGetTicks();
  n->pst_Target = object;
  n->st_Message = *message;
  // The delay is scaled by a million ticks: 1.5 puts the due time 1,500,000 ticks after now.
  n->ll_DueTime = now + static_cast<i64>(delay * 1000000.0f);
  n->ll_SendTime = now;
  AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
  // Inserted before the head, which is the tail of the ring, so messages are visited in the order
  // they were posted.
  n->pst_Prev = head->pst_Prev;
  n->pst_Next = head;
  head->pst_Prev->pst_Next = n;
  head->pst_Prev = n;
  ++AI_gst_DelayedMessages->i_Count;
}

// Walks the ring once. An entry is sent when due, then kept with i_Delivered set until long past
// its due time. This matters when the clock moves back: an entry whose due time lies ahead again
// becomes deliverable again, and one posted later than the present time is dropped.
void AI_DeliverDelayedMessages() {
  if (!AI_gst_DelayedMessages) return;
  const i64 now = AI_TIMEGetTicks();
  AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
  for (AI_tdst_DelayedMessage* n = head->pst_Next; n != head;) {
    // Read first because n may be freed below.
    AI_tdst_DelayedMessage* next = n->pst_Next;
    if (n->ll_DueTime > now) n->i_Delivered = 0;
    if (n->ll_SendTime > now) {
      Unlink(n);
    } else if (now >= n->ll_DueTime && !n->i_Delivered) {
      AI_tdst_MessageBox* box = AI_MessageBoxOf(n->pst_Target);
      if (box && box->i_Count < AI_C_BoxSlots) {
        // Sending may fill in the sender, so a copy goes out and the stored message stays as
        // posted.
        AI_tdst_Message copy = n->st_Message;
        AI_EvalFunc_MSGSend_C(n->pst_Target, &copy);
        n->i_Delivered = 1;
      } else if (now - n->ll_DueTime > 5000000) {
        Unlink(n);
      }
    } else if (n->i_Delivered && n->ll_DueTime < now - 13000000) {
      Unlink(n);
    }
    n = next;
  }
}

// Call this before an object is freed: the ring holds plain pointers, and entries addressed to the
// object or carrying it in pst_Object go with it.
void AI_PurgeDelayedMessages(OBJ_tdst_GameObject* object) {
  // The owner of MSGSendAllOwner is forgotten with its object.
  if (object && AI_gpst_MsgAllOwner == object) AI_gpst_MsgAllOwner = nullptr;
  if (!AI_gst_DelayedMessages) return;
  AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
  for (AI_tdst_DelayedMessage* n = head->pst_Next; n != head;) {
    AI_tdst_DelayedMessage* next = n->pst_Next;
    if (n->pst_Target == object || n->st_Message.pst_Object.get() == object) Unlink(n);
    n = next;
  }
}

// ---------------------------------------------------------------------------
// Criterion test

i32 AI_ObjectCriterionTest(OBJ_tdst_GameObject* object, u32 include, u32 exclude, i32 criterion) {
  if (!object) return 0;
  const bool all = criterion >= 10;
  const i32 c = all ? criterion - 10 : criterion;
  if (c < 0 || c > 5) return 0;
  u32 word = 0;
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour.get();
  // The behaviour and extra data are read only when both the identity flag and the pointer are
  // present.
  const bool hasBeh = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && beh;
  const bool hasExtra = hasBeh && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraData) && beh->pst_ExtraData;
  switch (c) {
    case 0: word = object->ul_IdentityFlags; break;
    case 1: word = object->uc_UserFlags; break;
    case 2:
      if (!hasExtra) return 0;
      word = beh->pst_ExtraData->aul_Head[0];
      break;
    case 3:
      if (!hasBeh) return 0;
      word = beh->uw_BehaviourFlags;
      break;
    case 4:
      if (!hasExtra) return 0;
      word = beh->pst_ExtraData->aul_Tail[8];  // the twentieth word
      break;
    default: word = object->ul_StatusFlags; break;
  }
  // An include of all ones accepts a zero word for criteria 1 to 4, which the tests below would
  // refuse.
  if (c >= 1 && c <= 4 && word == 0 && include == 0xFFFFFFFFu) return 1;
  // Exclude is tested first, so it outweighs any include match.
  if (exclude & word) return 0;
  return all ? ((include & word) == include) : ((include & word) != 0);
}

// ---------------------------------------------------------------------------
// C routines

void AI_EvalFunc_MSGSend_C(OBJ_tdst_GameObject* object, AI_tdst_Message* message) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box || !(object->ul_StatusFlags & kActiveInWorld) || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg))
    return;
  // Bit 0x4000 is cleared whether the message lands in the box or in the delayed list.
  if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && (object->pst_Behaviour->uw_BehaviourFlags & 0x4000))
    object->pst_Behaviour->uw_BehaviourFlags &= static_cast<u16>(~0x4000u);
  // Written into the caller's message, so broadcast and delayed delivery pass copies.
  if (!message->pst_Sender) message->pst_Sender = AI_gpst_CurrentGameObject;
  if (box->i_Count < AI_C_BoxSlots && box->i_Count >= 0) {
    box->ast_Messages[box->i_Count++] = *message;
  } else {
    // With the box full, the message joins the delayed list, due at once, and waits for a later
    // delivery pass to find a free slot.
    AI_PostDelayedMessage(object, message, 0.0f);
  }
}

// Takes the newest message first. The result points at the slot just given up, which the next send
// to this object may overwrite.
AI_tdst_Message* AI_EvalFunc_MSGGetNext_C(OBJ_tdst_GameObject* object) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box) return Missed();
  if (box->i_Count <= 0 || box->i_Count > AI_C_BoxSlots) {
    // Resets an out-of-range count as well as handling the empty box; the caller recognises
    // "nothing" by id 0.
    box->i_Count = 0;
    box->ast_Messages[0].i_Id = 0;
    return &box->ast_Messages[0];
  }
  return &box->ast_Messages[--box->i_Count];
}

void AI_EvalFunc_MSGClearAll_C(OBJ_tdst_GameObject* object) {
  // Just the count goes to zero; the old contents stay in the slots.
  if (AI_tdst_MessageBox* box = AI_MessageBoxOf(object)) box->i_Count = 0;
}

// Adds the identity flag without which MSGSend_C drops messages. The change goes through the
// object module with the complete new flag word.
void AI_EvalFunc_MSGActivate_C(OBJ_tdst_GameObject* object) {
  if (!object || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg)) return;
  OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_Msg, 0xFFFFFFFFu);
}

void AI_EvalFunc_MSGSendId_C(OBJ_tdst_GameObject* object, i32 id, i32 type) {
  AI_EvalFunc_MSGSendIdValue_C(object, id, type, 0);
}

void AI_EvalFunc_MSGSendIdValue_C(OBJ_tdst_GameObject* object, i32 id, i32 type, i32 value) {
  if (!AI_MessageBoxOf(object)) return;
  // Value-initialised, so fields not set below are zero.
  AI_tdst_Message m{};
  m.pst_Sender = AI_gpst_CurrentGameObject;
  m.i_Id = id;
  m.i_Type = type;
  m.i_Value = value;
  AI_EvalFunc_MSGSend_C(object, &m);
}

// Removes the first message with this id by swapping it with the last one, so the order of the
// rest can change. Taking 7 from ids 7, 3, 9 leaves 9, 3 and puts 7 in slot 2, just past the new
// count; the result points there and lasts until that slot is filled again.
AI_tdst_Message* AI_EvalFunc_MSGTakeId_C(OBJ_tdst_GameObject* object, i32 id) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box || box->i_Count <= 0 || box->i_Count > AI_C_BoxSlots) return Missed();
  for (i32 i = 0; i < box->i_Count; ++i) {
    if (box->ast_Messages[i].i_Id != id) continue;
    const AI_tdst_Message taken = box->ast_Messages[i];
    --box->i_Count;
    box->ast_Messages[i] = box->ast_Messages[box->i_Count];
    box->ast_Messages[box->i_Count] = taken;
    return &box->ast_Messages[box->i_Count];
  }
  return Missed();
}

// Both vectors must be non-null. A null sender is replaced by the current object in MSGSend_C.
void AI_EvalFunc_MSGSendFull_C(OBJ_tdst_GameObject* object, i32 id, OBJ_tdst_GameObject* sender,
                               OBJ_tdst_GameObject* about, const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2,
                               float f1, float f2, i32 type, i32 value) {
  if (!AI_MessageBoxOf(object)) return;
  AI_tdst_Message m{};
  m.i_Id = id;
  m.pst_Sender = sender;
  m.pst_Object = about;
  m.st_Vector1 = *v1;
  m.st_Vector2 = *v2;
  m.f_Float1 = f1;
  m.f_Float2 = f2;
  m.i_Type = type;
  m.i_Value = value;
  AI_EvalFunc_MSGSend_C(object, &m);
}

i32 AI_EvalFunc_MSGTest_C(OBJ_tdst_GameObject* object, i32 id, i32 typeBits) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box) return 0;
  // One common type bit is enough, so a message of type 0 can't match. The slot limit holds even
  // if the count is too high.
  for (i32 i = 0; i < box->i_Count && i < AI_C_BoxSlots; ++i)
    if (box->ast_Messages[i].i_Id == id && (box->ast_Messages[i].i_Type & typeBits)) return 1;
  return 0;
}

// The message stays in the box, and the result points at its slot.
AI_tdst_Message* AI_EvalFunc_MSGGet_C(OBJ_tdst_GameObject* object, i32 index) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box || index < 0 || index >= box->i_Count || index >= AI_C_BoxSlots) return Missed();
  return &box->ast_Messages[index];
}

i32 AI_EvalFunc_MSGGetNumber_C(OBJ_tdst_GameObject* object) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  return box ? box->i_Count : 0;
}

void AI_EvalFunc_MSGClear_C(AI_tdst_Message* message) { *message = AI_tdst_Message{}; }

void AI_EvalFunc_MSGSendIdPlaySound_C(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 id, i32 type) {
  AI_EvalFunc_MSGSendId_C(object, id, type);
  // With sound off the call below is still made, with event 0. The message has been handed on by
  // then, and the sound doesn't depend on its acceptance.
  if (!SNDI_gb_SoundOn || SNDI_gb_SoundDisabled == 1) event = 0;
  SNDI_PlayEvent(object, category, event, 0);
}

void AI_EvalFunc_MSGBroadcast_C(AI_tdst_Message* message) {
  TAB_tdst_Table* worlds = &WOR_gst_WorldTable;
  if (!worlds->pul_Base) return;
  // The number of table slots, which may include empty ones; the loop skips those.
  const i32 nbWorlds = static_cast<i32>(TAB_pst_KeyNext(worlds) - TAB_pst_KeyBase(worlds));
  for (i32 w = 0; w < nbWorlds; ++w) {
    const u32 ww = TAB_pst_KeyBase(worlds)[w].ul_Key;
    if (TAB_IsEmptyEntry(ww)) continue;
    WOR_tdst_World* world = plat::WordToPtr<WOR_tdst_World>(ww);
    for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
      if (!o || !(o->ul_StatusFlags & kActiveInWorld) || (o->ul_StatusFlags & kDeactivated)) continue;
      // Both identity flags are required, so a plain object with a message flag alone is passed
      // over.
      if ((o->ul_IdentityFlags & (OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg)) !=
          (OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg))
        continue;
      AI_tdst_Message copy = *message;
      AI_EvalFunc_MSGSend_C(o, &copy);
    }
  }
}

void AI_EvalFunc_MSGSendDelayed_C(OBJ_tdst_GameObject* object, AI_tdst_Message* message, float delay) {
  AI_PostDelayedMessage(object, message, delay);
}

// Type -1 accepts any type; otherwise the type must be equal, not merely share a bit as in
// MSGTest_C.
i32 AI_EvalFunc_MSGFindIndex_C(OBJ_tdst_GameObject* object, i32 id, i32 type) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box) return -1;
  for (i32 i = 0; i < box->i_Count && i < AI_C_BoxSlots; ++i)
    if (box->ast_Messages[i].i_Id == id && (type == -1 || box->ast_Messages[i].i_Type == type)) return i;
  return -1;
}

// Removes by index and keeps the order, unlike MSGTakeId_C. Taking index 1 from A, B, C returns B,
// leaves A, C and clears slot 2. The result lives in the shared message because its slot is
// overwritten by the shift.
AI_tdst_Message* AI_EvalFunc_MSGTake_C(OBJ_tdst_GameObject* object, i32 index) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(object);
  if (!box || index < 0 || index >= box->i_Count || box->i_Count > AI_C_BoxSlots) {
    AI_gst_EmptyMessage = AI_tdst_Message{};
    return &AI_gst_EmptyMessage;
  }
  AI_gst_EmptyMessage = box->ast_Messages[index];
  // A single message needs no shift; the id reset below is enough to empty its slot.
  if (box->i_Count > 1) {
    for (i32 i = index; i + 1 < box->i_Count; ++i) box->ast_Messages[i] = box->ast_Messages[i + 1];
    box->ast_Messages[box->i_Count - 1] = AI_tdst_Message{};
  }
  --box->i_Count;
  box->ast_Messages[box->i_Count].i_Id = 0;
  return &AI_gst_EmptyMessage;
}

// ---------------------------------------------------------------------------
// Handlers (arguments on the stack, the last on top)

AI_tdst_Node* AI_EvalFunc_MSGSend(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_MSGSend_C(o, TakeMessageRef());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGGetNext(AI_tdst_Node* node) {
  PushMessage(AI_EvalFunc_MSGGetNext_C(TakeApplied()));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGClearAll(AI_tdst_Node* node) {
  AI_EvalFunc_MSGClearAll_C(TakeApplied());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGActivate(AI_tdst_Node* node) {
  AI_EvalFunc_MSGActivate_C(TakeApplied());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGSendId(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The script pushes id, then type, so the type comes off first.
  const i32 type = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MSGSendId_C(o, id, type);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGTakeId(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 id = AI_TakeInt();
  PushMessage(AI_EvalFunc_MSGTakeId_C(o, id));
  return Next(node);
}

namespace {

// The arguments that MSGSendFull and MSGSendAllOwner have in common.
struct FullArgs {
  OBJ_tdst_GameObject* about;
  MATH_tdst_Vector v1, v2;
  float f1, f2;
  i32 type, value;
};

// object, vector 1, vector 2, float 1, float 2, type, value (value on top).
FullArgs TakeFullTail() {
  FullArgs a;
  // The pop order is fixed by the script's push order; moving one line would hand wrong values to
  // the ones after it.
  a.value = AI_TakeInt();
  a.type = AI_TakeInt();
  a.f2 = AI_TakeFloat();
  a.f1 = AI_TakeFloat();
  AI_TakeVector(&a.v2);
  AI_TakeVector(&a.v1);
  a.about = TakeObject();
  return a;
}

}  // namespace

AI_tdst_Node* AI_EvalFunc_MSGSendFull(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  FullArgs a = TakeFullTail();
  // Sender and id lie beneath the shared tail, so they can be popped only after it.
  OBJ_tdst_GameObject* sender = TakeObject();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MSGSendFull_C(o, id, sender, a.about, &a.v1, &a.v2, a.f1, a.f2, a.type, a.value);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGTest(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 bits = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_MSGTest_C(o, id, bits));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGGet(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 index = AI_TakeInt();
  PushMessage(AI_EvalFunc_MSGGet_C(o, index));
  return Next(node);
}

// Finds the first message with the id and leaves it in the box, where MSGTakeId would remove it.
AI_tdst_Node* AI_EvalFunc_MSGGetId(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 id = AI_TakeInt();
  AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
  AI_tdst_Message* found = nullptr;
  for (i32 i = 0; box && i < box->i_Count && i < AI_C_BoxSlots; ++i)
    if (box->ast_Messages[i].i_Id == id) {
      found = &box->ast_Messages[i];
      break;
    }
  PushMessage(found ? found : Missed());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGGetNumber(AI_tdst_Node* node) {
  AI_PushInt(AI_EvalFunc_MSGGetNumber_C(TakeApplied()));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGSendAllOwner(AI_tdst_Node* node) {
  AI_ResetApplied();
  FullArgs a = TakeFullTail();
  // The arguments are popped before the owner is tested, so the stack is balanced even when
  // nothing is sent.
  const i32 id = AI_TakeInt();
  if (AI_gpst_MsgAllOwner && AI_MessageBoxOf(AI_gpst_MsgAllOwner)) {
    // Reported, then sent.
    LOG_Printf("[Error] AIfunctions_msg - The function AI_EvalFunc_MSGSendAllOwner doesn't have a C implemantation.\n");
    AI_EvalFunc_MSGSendFull_C(AI_gpst_MsgAllOwner, id, AI_gpst_CurrentGameObject, a.about, &a.v1, &a.v2, a.f1, a.f2,
                              a.type, a.value);
  }
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGSetAllOwner(AI_tdst_Node* node) {
  // Without an applied object this stores null, which turns MSGSendAllOwner into a no-op.
  AI_gpst_MsgAllOwner = TakeApplied();
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGClear(AI_tdst_Node* node) {
  AI_ResetApplied();
  AI_tdst_Message* m = TakeMessageRef();
  AI_EvalFunc_MSGClear_C(m);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGSendIdPlaySound(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 type = AI_TakeInt();
  const i32 id = AI_TakeInt();
  u8 v[64];
  // The event is taken as a raw word rather than as an integer. The script's order is category,
  // event, id, type.
  AI_TakeValue(v);
  u32 event;
  std::memcpy(&event, v, 4);
  const i32 category = AI_TakeInt();
  AI_EvalFunc_MSGSendIdPlaySound_C(o, category, event, id, type);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGBroadcast(AI_tdst_Node* node) {
  // The receivers come from the world table, so the applied object is just reset.
  AI_ResetApplied();
  AI_EvalFunc_MSGBroadcast_C(TakeMessageRef());
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGSendDelayed(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The delay lies above the message and must be popped before it.
  const float delay = AI_TakeFloat();
  AI_EvalFunc_MSGSendDelayed_C(o, TakeMessageRef(), delay);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGSendIdValue(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 value = AI_TakeInt();
  const i32 type = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MSGSendIdValue_C(o, id, type, value);
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGFindIndex(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 type = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_MSGFindIndex_C(o, id, type));
  return Next(node);
}

AI_tdst_Node* AI_EvalFunc_MSGTake(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 index = AI_TakeInt();
  // Pushes the shared message by address, so a later take changes what this reference shows.
  PushMessage(AI_EvalFunc_MSGTake_C(o, index));
  return Next(node);
}
