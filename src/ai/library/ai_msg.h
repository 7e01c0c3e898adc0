// AI messages: the five-slot box of an object, the delayed-message list and
// the object criterion test.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

// Lays out the message record that passes between game objects and two containers for it: a box
// with a fixed number of slots, and a doubly linked list of messages that wait for a due time. A
// message is plain data with two object links, two vectors, two floats and three integers, so one
// record serves many kinds of event. Many operations come in two forms: a plain function ending in
// _C that takes its arguments directly, and a handler that takes and returns a script node. The
// list and the message-to-all owner are globals, shared by whatever code uses this header.
struct OBJ_tdst_GameObject;
struct AI_tdst_Node;

// The fixed size leaves four bytes for each object link: 8 for the links, 24 for the vectors, 8
// for the floats and 12 for the integers give 52. A plain pointer in place of P32 would break the
// assert on a 64-bit build.
struct AI_tdst_Message {
  P32<OBJ_tdst_GameObject> pst_Sender;
  P32<OBJ_tdst_GameObject> pst_Object;
  MATH_tdst_Vector st_Vector1;
  MATH_tdst_Vector st_Vector2;
  float f_Float1;
  float f_Float2;
  i32 i_Type;
  i32 i_Value;
  i32 i_Id;
};
static_assert(sizeof(AI_tdst_Message) == 52);

constexpr i32 AI_C_BoxSlots = 5;

// Five messages of 52 bytes take 260, and the count brings the box to 264. A change to
// AI_C_BoxSlots or to the message changes this size too.
struct AI_tdst_MessageBox {
  AI_tdst_Message ast_Messages[AI_C_BoxSlots];
  i32 i_Count;
};
static_assert(sizeof(AI_tdst_MessageBox) == 264);

// Unlike the box, a node has plain pointers and no size assert, so its layout may differ between
// 32-bit and 64-bit builds. The message is held by value, so the node does not depend on the
// sender's record.
struct AI_tdst_DelayedMessage {
  AI_tdst_DelayedMessage* pst_Next;
  AI_tdst_DelayedMessage* pst_Prev;
  OBJ_tdst_GameObject* pst_Target;
  AI_tdst_Message st_Message;
  i64 ll_DueTime;
  i64 ll_SendTime;
  i32 i_Delivered;
};

// The list: a sentinel node (linked to itself when empty) and a count.
struct AI_tdst_DelayedList {
  AI_tdst_DelayedMessage st_Head;
  i32 i_Count;
};

extern AI_tdst_Message AI_gst_EmptyMessage;
extern OBJ_tdst_GameObject* AI_gpst_MsgAllOwner;
extern AI_tdst_DelayedList* AI_gst_DelayedMessages;

void AI_CreateDelayedMessages();
void AI_DestroyDelayedMessages();
void AI_PostDelayedMessage(OBJ_tdst_GameObject* object, const AI_tdst_Message* message, float delay);
void AI_DeliverDelayedMessages();
// Nodes refer to their target by plain pointer, so messages still waiting for an object must leave
// the list before that object is freed.
void AI_PurgeDelayedMessages(OBJ_tdst_GameObject* object);
// Releases the script library's references to an object being removed.
void AI_ReleaseObjectRefs(OBJ_tdst_GameObject* object);

i32 AI_ObjectCriterionTest(OBJ_tdst_GameObject* object, u32 include, u32 exclude, i32 criterion);

// The box of an object, null when it has none.
AI_tdst_MessageBox* AI_MessageBoxOf(OBJ_tdst_GameObject* object);

void AI_EvalFunc_MSGSend_C(OBJ_tdst_GameObject* object, AI_tdst_Message* message);
AI_tdst_Message* AI_EvalFunc_MSGGetNext_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MSGClearAll_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MSGActivate_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MSGSendId_C(OBJ_tdst_GameObject* object, i32 id, i32 type);
AI_tdst_Message* AI_EvalFunc_MSGTakeId_C(OBJ_tdst_GameObject* object, i32 id);
void AI_EvalFunc_MSGSendFull_C(OBJ_tdst_GameObject* object, i32 id, OBJ_tdst_GameObject* sender,
                               OBJ_tdst_GameObject* about, const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2,
                               float f1, float f2, i32 type, i32 value);
i32 AI_EvalFunc_MSGTest_C(OBJ_tdst_GameObject* object, i32 id, i32 typeBits);
AI_tdst_Message* AI_EvalFunc_MSGGet_C(OBJ_tdst_GameObject* object, i32 index);
i32 AI_EvalFunc_MSGGetNumber_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_MSGClear_C(AI_tdst_Message* message);
void AI_EvalFunc_MSGSendIdPlaySound_C(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 id, i32 type);
void AI_EvalFunc_MSGBroadcast_C(AI_tdst_Message* message);
void AI_EvalFunc_MSGSendDelayed_C(OBJ_tdst_GameObject* object, AI_tdst_Message* message, float delay);
i32 AI_EvalFunc_MSGFindIndex_C(OBJ_tdst_GameObject* object, i32 id, i32 type);
AI_tdst_Message* AI_EvalFunc_MSGTake_C(OBJ_tdst_GameObject* object, i32 index);

AI_tdst_Node* AI_EvalFunc_MSGSend(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGGetNext(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGClearAll(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGActivate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSendId(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGTakeId(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSendFull(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGTest(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGGet(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGGetId(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGGetNumber(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSendAllOwner(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSetAllOwner(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGClear(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSendIdPlaySound(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGBroadcast(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSendDelayed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGSendIdValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGFindIndex(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MSGTake(AI_tdst_Node* node);
