// Dynamic AI function calls: linking call and body nodes to their
// descriptors, and the call with its context frames and local base.
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/log/log.h"

namespace {

// Links the nodes of dynamic functions to their descriptors after a load, then runs calls through
// those links. Linking records where each body begins and turns the id in a call node into a table
// index. A call evaluates its arguments on the value stack, moves the local base past the locals
// in use, runs the body through the category handlers and puts the global context, stack counters
// and base back. Linking has to come first, because a call finds its body only through the
// descriptor.
constexpr i32 kFrames = 4096;
constexpr u32 kTrackLocals = 7168;

struct Frame {
  AI_tdst_Function* pst_Function;
  AI_tdst_Instance* pst_Instance;
  AI_tdst_Instance* pst_ApplyInstance;
  i32* pi_Slot;
  OBJ_tdst_GameObject* pst_Object;
  OBJ_tdst_GameObject* pst_ApplyObject;
};

Frame g_frames[kFrames];
AI_tdst_DynAIFunction* g_functionStack[kFrames];

Frame Current() {
  return {AI_gpst_CurrentFunction, AI_gpst_CurrentInstance, AI_gpst_ApplyInstance,
          AI_gpi_CurrentNodeSlot,  AI_gpst_CurrentGameObject, AI_gpst_ApplyGameObject};
}

void Restore(const Frame& f) {
  AI_gpst_CurrentFunction = f.pst_Function;
  AI_gpst_CurrentInstance = f.pst_Instance;
  AI_gpst_ApplyInstance = f.pst_ApplyInstance;
  AI_gpi_CurrentNodeSlot = f.pi_Slot;
  AI_gpst_CurrentGameObject = f.pst_Object;
  AI_gpst_ApplyGameObject = f.pst_ApplyObject;
}

// Nodes are compared by category row, the index into AI_gast_Categories, so a category id is
// translated before it is compared with uc_Category.
u8 Row(i32 categoryId) { return static_cast<u8>(AI_gaw_IdToRow[categoryId]); }

// The node after the category-16 node that ends a call's arguments (the
// argument lists of calls among the arguments have their own ends).
AI_tdst_Node* AfterArguments(AI_tdst_Node* call) {
  const u8 open = Row(27), close = Row(16);
  i32 depth = 0;
  AI_tdst_Node* n = call + 1;
  for (; n->uc_Category != AI_C_Category_End; ++n) {
    if (n->uc_Category == open) {
      ++depth;
    } else if (n->uc_Category == close) {
      // For call, value, inner call, value, close, close, the first close takes depth from 1 to 0
      // and the second returns the node after it.
      if (depth == 0) return n + 1;
      --depth;
    }
  }
  // With no closing node the end node itself is returned, so the caller's run stops there.
  return n;
}

}  // namespace

AI_tdst_DynAIFunction** AI_gapst_FunctionStack = g_functionStack;

// Stack 0 holds body nodes and stack 1 call nodes. This must not run during a dynamic call: it
// zeroes the function stack level, which the call decrements on its way out.
void AI_LinkDynAIFunctions() {
  for (i32 s = 0; s < 2; ++s) {
    for (i32 i = 0; i < AI_gi_DynAINodeLevel[s]; ++i) {
      AI_tdst_Node* node = AI_gpst_DynAINodeStack[s][i];
      if (!node)
        ERR_AssertFailed(1, "AIengine", __LINE__, "AI_gpst_DynAINodeStack[iIdx][i]", "CRASH Expected", nullptr, 1);
      // A value below the level is a descriptor index (a node linked by an
      // earlier load); the level itself names no descriptor, so it is an id.
      i32 id = node->w_Param;
      // With a level of 50, a parameter of 12 is turned back into the id of descriptor 12, while
      // 50 or more is looked up as an id directly.
      if (node->w_Param < AI_i_DynAIFunctionTTLevel) {
        AI_tdst_DynAIFunction* d =
            node->w_Param >= 0 && node->w_Param < AI_C_MaxDynAIFunctions ? AI_gpast_DynAIFunctionTT[node->w_Param].get() : nullptr;
        if (!d)
          ERR_AssertFailed(1, "AIengine", __LINE__, "AI_gpast_DynAIFunctionTT[AI_gpst_DynAINodeStack[iIdx][i]->w_Param]",
                           "Unknown function ID Ref", nullptr, 1);
        id = d->l_ID;
      }
      AI_tdst_DynAIFunction* d = AI_FindDynAIFunction(id);
      if (!d) continue;
      if (s == 0) d->pst_Body = node;
      else node->w_Param = static_cast<i16>(d->l_Index);
    }
  }
  for (i32 i = 0; i < AI_gi_FunctionStackLevel && i < kFrames; ++i) g_functionStack[i] = nullptr;
  AI_ClearDynAINodeStacks();
  AI_gi_FunctionStackLevel = 0;
}

AI_tdst_Node* AI_EvalCat_DynCall(AI_tdst_Node* call) {
  const i32 index = call->w_Param;
  AI_tdst_DynAIFunction* d =
      index >= 0 && index < AI_i_DynAIFunctionTTLevel ? AI_gpast_DynAIFunctionTT[index].get() : nullptr;
  if (!d || !d->pst_Body) {
    LOG_Printf("[Error] AI_EvalCat_DynCall() - no function %d to call\n", index);
    return AfterArguments(call);
  }
  if (AI_gi_FrameStackLevel + 2 > kFrames || AI_gi_FunctionStackLevel >= kFrames) {
    LOG_Printf("[Error] AI_EvalCat_DynCall() - too many nested calls, function %d not called\n", d->l_ID);
    return AfterArguments(call);
  }
  // Taken before the reset, since this copy alone still holds the applied pair the body may need.
  const Frame a = Current();
  g_frames[AI_gi_FrameStackLevel++] = a;
  AI_ResetApplied();
  const Frame b = Current();
  g_frames[AI_gi_FrameStackLevel++] = b;

  const i32 offset = AI_gi_StackOffset;
  const i32 level = AI_gi_StackLevel;
  AI_tdst_Node* n = call + 1;
  while (n->uc_Category != Row(16) && n->uc_Category != AI_C_Category_End) {
    n = AI_gast_Categories[n->uc_Category].pfn_Eval(n);
    if (AI_IsControlWord(AI_NodeWord(n)) || AI_gb_StackFault || !AI_CountNode()) break;
  }
  // The control value test comes first because such an n is no node and must not be dereferenced.
  AI_tdst_Node* after = AI_IsControlWord(AI_NodeWord(n)) || n->uc_Category != Row(16) ? AfterArguments(call) : n + 1;
  // The body has not started, so only the two frames and the context need undoing.
  if (AI_gb_StackFault) {
    AI_gi_FrameStackLevel -= 2;
    Restore(b);
    return after;
  }

  const i32 highWater = AI_gi_LocalHighWater;
  const u32 base = AI_gul_SizeLocalStack;
  AI_gi_LocalHighWater = 0;
  // The high-water mark counts from the caller's base: base 7168 with 40 bytes used puts the
  // nested body at 7336.
  const u32 newBase = AI_gi_FunctionStackLevel == 0 ? kTrackLocals : base + static_cast<u32>(highWater) + 128;
  if (newBase + 200 >= 10024)
    ERR_AssertFailed(1, "AIcateg", __LINE__, "(AI_gul_SizeLocalStack + 200) < 10024",
                     "AI Engine Error: DynAIFunction:Local Dynamic stack is full", nullptr, 1);
  g_functionStack[AI_gi_FunctionStackLevel++] = d;

  // The context of the moment of the call: an ApplyObject before it makes
  // the applied pair the current one.
  Restore(a);
  if (a.pst_ApplyInstance != b.pst_ApplyInstance || a.pst_ApplyObject != b.pst_ApplyObject) {
    AI_gpst_CurrentGameObject = a.pst_ApplyObject;
    AI_gpst_CurrentInstance = a.pst_ApplyInstance;
  }
  AI_gul_SizeLocalStack = newBase;

  const u8 end29 = Row(29);
  n = d->pst_Body.get() + 1;
  while (n->uc_Category != end29) {
    if (n->uc_Category == AI_C_Category_End) {
      LOG_Printf("[Error] AI_EvalCat_DynCall() - the body of function %d has no end\n", d->l_ID);
      break;
    }
    n = AI_gast_Categories[n->uc_Category].pfn_Eval(n);
    if (AI_IsControlWord(AI_NodeWord(n))) {
      LOG_Printf("[Error] AI_EvalCat_DynCall() - function %d stopped its track inside its body; the call ends\n",
                 d->l_ID);
      break;
    }
    if (AI_gb_StackFault || !AI_CountNode()) break;
  }

  AI_gi_FrameStackLevel -= 2;
  Restore(b);
  // Drops the arguments and whatever the body left on the stack, also after a body that ended
  // early.
  AI_gi_StackOffset = offset;
  AI_gi_StackLevel = level;
  g_functionStack[--AI_gi_FunctionStackLevel] = nullptr;
  AI_gi_LocalHighWater = highWater;
  AI_gul_SizeLocalStack = base;
  return after;
}
