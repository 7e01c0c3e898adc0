// The forge dials: four dials turned a step at a time route a flow through
// pipe segments (particle generators switched on and off); while a dial
// turns, the flow behind it is cut and the segments it fed keep flowing for
// a second; positions 2, 4, 3, 1 solve the puzzle.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct GP73_tdst_Vars {
  MOD_tdst_ObjRef o_Stage3;                            // +0 stage-3 segment, a drain of dial 1
  MOD_tdst_Array1<MOD_tdst_ObjRef, 9> ao_StageSegments;  // +4 (elements +8..+40) segment of each flow stage
  float f_LastTurnTime;                                // +44
  MOD_tdst_ObjRef o_Stage0;                            // +48
  MOD_tdst_ObjRef o_Stage1;                            // +52 also a drain of dial 0
  i32 i_FlowStage;                                     // +56 stage whose segment is shown (0-8)
  MOD_tdst_ObjRef o_SolvedReceiver1;                   // +60
  MOD_tdst_Array1<i32, 4> ai_DialPos;                  // +64 (+68..+80) positions 1-4
  MOD_tdst_ObjRef o_Drain0;                            // +84
  MOD_tdst_ObjRef o_Target0;                           // +88
  MOD_tdst_ObjRef o_Drain1;                            // +92
  MOD_tdst_Array1<i32, 4> ai_Solution;                 // +96 (+100..+112) not read
  MOD_tdst_Array1<MOD_tdst_ObjRef, 10> ao_TimedPipes;  // +116 (+120..+156) 0 = free
  MOD_tdst_ObjRef o_Target1;                           // +160
  MOD_tdst_ObjRef o_Stage2;                            // +164
  MOD_tdst_ObjRef o_Drain2;                            // +168
  MOD_tdst_ObjRef o_Target2;                           // +172
  MOD_tdst_ObjRef o_Stage4;                            // +176
  MOD_tdst_ObjRef o_Drain3;                            // +180
  MOD_tdst_ObjRef o_Target3;                           // +184
  MOD_tdst_ObjRef o_Stage6;                            // +188
  MOD_tdst_ObjRef o_Stage8;                            // +192 the solved stage
  i32 i_TurnsPending;                                  // +196 turns begun and not ended
  MOD_tdst_ObjRef o_SolvedReceiver2;                   // +200
  MOD_tdst_ObjRef o_Dial0;                             // +204
  MOD_tdst_ObjRef o_Dial1;                             // +208
  MOD_tdst_ObjRef o_ExtraDrain3;                       // +212
  MOD_tdst_ObjRef o_Dial2;                             // +216
  MOD_tdst_ObjRef o_ExtraDrain2;                       // +220
  MOD_tdst_Array1<i32, 4> ai_DialPrevPos;              // +224 (+228..+240) position before the last turn
  MOD_tdst_ObjRef o_Dial3;                             // +244
  MOD_tdst_ObjRef o_ExtraDrain1;                       // +248
  MOD_tdst_ObjRef o_Stage7;                            // +252 also a drain of dial 3
  MOD_tdst_ObjRef o_ExtraDrain0;                       // +256
  MOD_tdst_ObjRef o_Stage5;                            // +260 also a drain of dial 2
};
static_assert(offsetof(GP73_tdst_Vars, ao_StageSegments) == 4);
static_assert(offsetof(GP73_tdst_Vars, f_LastTurnTime) == 44);
static_assert(offsetof(GP73_tdst_Vars, ai_DialPos) == 64);
static_assert(offsetof(GP73_tdst_Vars, ao_TimedPipes) == 116);
static_assert(offsetof(GP73_tdst_Vars, i_TurnsPending) == 196);
static_assert(offsetof(GP73_tdst_Vars, ai_DialPrevPos) == 224);
static_assert(offsetof(GP73_tdst_Vars, o_Stage5) == 260);

extern const MOD_tdst_Model GP73FORGES_gst_Model;
inline GP73_tdst_Vars* GP73_Forges_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<GP73_tdst_Vars>(GP73FORGES_gst_Model, instance);
}

constexpr u32 GP73_C_TimedPipesKey = 0x700001d9u;
constexpr u32 GP73_C_InitKey = 0x70000176u;
constexpr u32 GP73_C_MessagesKey = 0x70000177u;

constexpr i32 GP73_C_TurnForward = 239;
constexpr i32 GP73_C_TurnBack = 240;
constexpr i32 GP73_C_TurnEnded = 207;

int GP73_Forges_TimedPipes();
int GP73_Forges_Init();
int GP73_Forges_Messages();

// A cleared message (id, the value in its type field, the running object as
// sender) posted to the target; a null target is reported.
void GP73_Forges_Send(OBJ_tdst_GameObject* forge, i32 id, i32 value, OBJ_tdst_GameObject* target);
// A dial's message (id 2) by its sender and type.
void GP73_Forges_HandleMessage(OBJ_tdst_GameObject* forge, OBJ_tdst_GameObject* sender, i32 type);
// The flow behind dial k is cut as its turn begins.
void GP73_Forges_CutFlow(OBJ_tdst_GameObject* forge, i32 dial);
// Dial k's position one step on (type 239) or back (240).
void GP73_Forges_Turn(OBJ_tdst_GameObject* forge, i32 dial, i32 type);
// A turn ended: once none is pending, the flow follows the positions.
void GP73_Forges_Settle(OBJ_tdst_GameObject* forge);
