// Running AI functions: the context of the library-function frame, the
// local stack, AI_ExecuteFunction and the node categories.
#pragma once
#include <cstdint>

#include "ai/interp/ai_records.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Control values a handler returns in place of a node.
constexpr u32 AI_C_Suspend = 0;         // keep the slot, resume there later
constexpr u32 AI_C_StopInstance = 1;    // no more tracks this frame
constexpr u32 AI_C_EndFunction = 2;     // restart at the start next frame
constexpr u32 AI_C_StopPass = 3;        // stop the world's AI pass
constexpr u32 AI_C_EndTrack = 4;        // end of the track function for this frame
constexpr u32 AI_C_RunAgain = 5;        // run the same track again at once
constexpr u32 AI_C_Destroyed = 6;       // the running object was destroyed
constexpr u32 AI_C_NativeDone = 1000;   // a native routine ran to its end

inline AI_tdst_Node* AI_Control(u32 value) { return reinterpret_cast<AI_tdst_Node*>(static_cast<uintptr_t>(value)); }
inline u32 AI_NodeWord(const AI_tdst_Node* node) { return static_cast<u32>(reinterpret_cast<uintptr_t>(node)); }
inline bool AI_IsControlWord(u32 word) { return word < 7; }

extern AI_tdst_Instance* AI_gpst_CurrentInstance;
extern AI_tdst_Instance* AI_gpst_ApplyInstance;
extern OBJ_tdst_GameObject* AI_gpst_CurrentGameObject;
extern OBJ_tdst_GameObject* AI_gpst_ApplyGameObject;
extern AI_tdst_Function* AI_gpst_CurrentFunction;
extern i32* AI_gpi_CurrentNodeSlot;
extern i32 AI_gi_CurrentTrack;

constexpr u32 AI_C_LocalStackSize = 10024;
extern u8 AI_gac_LocalStack[AI_C_LocalStackSize];
extern u32 AI_gul_SizeLocalStack;
// The end of the locals the running function (a dynamic function's body
// within it) has used so far, from its base.
extern i32 AI_gi_LocalHighWater;
// How many AI_ExecuteFunction runs are under way (a reflex run from inside
// one keeps its locals above the interrupted code's).
extern i32 AI_gi_RunDepth;
extern i32 AI_gi_FunctionStackLevel;
extern i32 AI_gi_FrameStackLevel;

// The applied pair back to the current pair.
inline void AI_ResetApplied() {
  AI_gpst_ApplyGameObject = AI_gpst_CurrentGameObject;
  AI_gpst_ApplyInstance = AI_gpst_CurrentInstance;
}

// The variable buffer and its size of the instance a variable node last
// read: kept while a run goes on, forgotten when a run starts and whenever an
// AI record is made or freed or an instance gets its variables.
struct AI_tdst_VarsCache {
  AI_tdst_Instance* pst_Instance;
  u8* pc_Vars;
  u32 ul_Size;
};
extern AI_tdst_VarsCache AI_gst_VarsCache;
inline void AI_ForgetVarsCache() { AI_gst_VarsCache = {nullptr, nullptr, 0}; }

// Runs one AI function from its slot: a node pointer word, 1000, or a
// control value.
u32 AI_ExecuteFunction(AI_tdst_Function* function, i32* slot, u32 localBase, i32 stackOffset);

// Nodes one run may still interpret (a track's run, a reflex, an event call);
// at 0 the run ends with an error line, as after a stack fault. The budget a
// run starts with is AI_gi_NodeBudget.
constexpr i32 AI_C_NodeBudget = 4000000;
extern i32 AI_gi_NodeBudget;
extern i32 AI_gi_NodesLeft;
void AI_NodeBudgetSpent();
// Counts one node; false once the run's budget is spent (the run then ends).
inline bool AI_CountNode() {
  if (--AI_gi_NodesLeft >= 0) return true;
  AI_NodeBudgetSpent();
  return false;
}
// A new run: the whole budget again.
inline void AI_StartRunBudget() { AI_gi_NodesLeft = AI_gi_NodeBudget; }

// Times one track may run again in a frame, and AIExecute calls may nest.
constexpr i32 AI_C_MaxRunAgain = 64;
constexpr i32 AI_C_MaxExecuteNesting = 32;

// The empty routine the compiled models report to.
void AI_EmptyHook(...);

// A function whose nodes were refused at relocation never runs.
constexpr u16 AI_C_FunctionFlag_Refused = 0x0001;

// Checks the nodes of a function still holding ids (every node up to the
// end: known category and table id, jumps, strings and offsets inside their
// buffers); false with an error line for the first bad node.
bool AI_CheckFunctionNodes(const AI_tdst_Function* function, const AI_tdst_Model* model);

// The node after the category-29 node that closes the body opened at node
// (null when there is none before the function's end).
AI_tdst_Node* AI_SkipDynBody(AI_tdst_Node* node);
