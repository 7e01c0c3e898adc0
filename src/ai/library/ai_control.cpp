/*
 * Gives scripts control over their own execution: which function each track of an instance runs,
 * nested calls, reflexes, actor slots and priority. Handlers pop their arguments in reverse order
 * of pushing, mostly pass them to a _C function, push any result and return the next node;
 * AIExecute and AITrackCurChangeNow may return a control code instead. A track is a pair, the
 * function in apst_Tracks and its position in al_NodeSlots, and both are written together. The
 * target often comes from the global applied pair, which is reset as soon as it is read.
 */
#include "ai/library/ai_control.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"

// Depth of running AIExecute calls. It is raised just before AI_ExecuteFunction and lowered right
// after, and it is compared with AI_C_MaxExecuteNesting.
i32 AI_gi_ExecuteNesting = 0;

namespace {

AI_tdst_Node* Next(AI_tdst_Node* node) { return node + 1; }

// Track numbers come from scripts, so the functions below test them here before indexing either
// track array.
bool TrackOk(i32 track) { return track >= 0 && track < AI_C_NbTracks; }

// Initial value of a node slot: 0 without a function, -1 when compiled functions are enabled and
// this one has a native body, otherwise the address of its first node as a word.
i32 StartOf(AI_tdst_Function* f) {
  if (!f) return 0;
  if (!f->pst_Nodes && AI_gb_CompiledFunctions && f->p_Native) return -1;
  if (AI_gb_CompiledFunctions && f->p_Native) return -1;
  return static_cast<i32>(plat::PtrToWord(f->pst_Nodes.get()));
}

void SetTrack(AI_tdst_Instance* inst, i32 track, AI_tdst_Function* f) {
  // Asking for the function already on the track returns early and leaves its slot alone. A script
  // can therefore request the same function on every frame without restarting it.
  if (!inst || !TrackOk(track) || inst->apst_Tracks[track].get() == f) return;
  inst->apst_Tracks[track] = f;
  inst->al_NodeSlots[track] = StartOf(f);
}

u32 TakeWord() {
  // The buffer is zeroed because the value may have any type; just its first four bytes are used,
  // and memcpy reads them without an alignment or aliasing problem.
  u8 v[64] = {};
  AI_TakeValue(v);
  u32 w;
  std::memcpy(&w, v, 4);
  return w;
}

// 0xFFFFFFFF is the scripts' "no function".
AI_tdst_Function* TakeFunction() {
  const u32 w = TakeWord();
  return w == 0xFFFFFFFFu ? nullptr : AI_FunctionFromWord(w);
}
OBJ_tdst_GameObject* TakeObject() { return AI_ObjectFromWord(TakeWord()); }

OBJ_tdst_GameObject* TakeApplied() {
  // The global must be copied before the reset, which ends the redirection so that the next call
  // does not inherit this target.
  OBJ_tdst_GameObject* o = AI_gpst_ApplyGameObject;
  AI_ResetApplied();
  return o;
}

// AI_ResetApplied ends the redirection for object and instance alike, so a handler uses either
// this or TakeApplied; a second take would see the pair after its reset.
AI_tdst_Instance* TakeAppliedInstance() {
  AI_tdst_Instance* i = AI_gpst_ApplyInstance;
  AI_ResetApplied();
  return i;
}

AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) {
  return o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
}

// The object's address / 4 with the frame counter: addresses repeat from run
// to run, so the phase does too.
u32 Phase(OBJ_tdst_GameObject* o) { return AI_guc_FrameCounter + plat::PtrToWord(o) / 4; }

// Callers put no return after this call, so ERR_AssertFailed must not come back when it is given
// these arguments.
[[noreturn]] void NotInFunction(const char* text) {
  ERR_AssertFailed(1, "AIfunctions_ai", __LINE__, "AI_gi_FunctionStackLevel == 0", text, nullptr, 1);
}

void PushFunction(AI_tdst_Function* f) {
  const u32 w = plat::PtrToWord(f);
  // The type id is translated through AI_gaw_IdToRow because AI_PushValue is given a table row
  // here, not the id.
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Function]));
}

}  // namespace

i32 AI_EvalFunc_AIEvery2Frames_C(OBJ_tdst_GameObject* object) { return Phase(object) % 2 == 0 ? 1 : 0; }
i32 AI_EvalFunc_AIEvery5Frames_C(OBJ_tdst_GameObject* object) { return Phase(object) % 5 == 0 ? 1 : 0; }
i32 AI_EvalFunc_AIEvery11Frames_C(OBJ_tdst_GameObject* object) { return Phase(object) % 11 == 0 ? 1 : 0; }

i32 AI_EvalFunc_AITrackIs_C(i32 track, AI_tdst_Function* function) {
  // The instance is no parameter: it is taken from the applied pair, so C++ callers must set that
  // first. A null function matches an empty track.
  AI_tdst_Instance* inst = TakeAppliedInstance();
  return inst && TrackOk(track) && inst->apst_Tracks[track].get() == function ? 1 : 0;
}

u32 AI_EvalFunc_AIExecute_C(AI_tdst_Function* function) {
  // Both null and the scripts' 0xFFFFFFFF count as nothing to run, and the caller simply goes on.
  if (!function || plat::PtrToWord(function) == 0xFFFFFFFFu) return AI_C_NativeDone;
  // The nested run works with the same globals, so the caller's function and slot are kept here
  // and put back afterwards; otherwise the calling track would go on with the wrong ones.
  AI_tdst_Function* savedFunction = AI_gpst_CurrentFunction;
  i32* savedSlot = AI_gpi_CurrentNodeSlot;
  // Tested before the counter is raised, so this early return needs no matching decrement.
  if (AI_gi_ExecuteNesting >= AI_C_MaxExecuteNesting) {
    LOG_Printf("[Error] AI_EvalFunc_AIExecute_C() - %d calls nested, the track ends for this frame\n",
               AI_gi_ExecuteNesting + 1);
    return AI_C_EndTrack;
  }
  // The slot is a local variable, so the nested function begins at its start on each call and its
  // position is not kept in the track.
  i32 slot = StartOf(function);
  const u32 base = savedFunction ? savedFunction->ul_SizeLocals : 0;
  ++AI_gi_ExecuteNesting;
  const u32 r = AI_ExecuteFunction(function, &slot, base, 0);
  --AI_gi_ExecuteNesting;
  AI_gpst_CurrentFunction = savedFunction;
  AI_gpi_CurrentNodeSlot = savedSlot;
  // These four codes concern the calling track as well and are passed up. Any other way of ending
  // counts as done, and the caller proceeds to its next node.
  if (r == AI_C_StopInstance || r == AI_C_StopPass || r == AI_C_EndTrack || r == AI_C_RunAgain) return r;
  return AI_C_NativeDone;
}

void AI_EvalFunc_AITrackChange_C(i32 track, AI_tdst_Function* function) {
  SetTrack(TakeAppliedInstance(), track, function);
}

void AI_EvalFunc_AITrackStop_C(i32 track) {
  AI_tdst_Instance* inst = TakeAppliedInstance();
  if (!inst || !TrackOk(track)) return;
  // Function and slot are cleared together, so no old position is left for a function set later.
  inst->apst_Tracks[track] = nullptr;
  inst->al_NodeSlots[track] = 0;
}

void AI_EvalFunc_AITrackCurChange_C(AI_tdst_Function* function) {
  // Only the track record changes; the handler still returns the next node, so the running
  // function carries on. AITrackCurChangeNow is the variant that switches at once.
  SetTrack(AI_gpst_CurrentInstance, AI_gi_CurrentTrack, function);
}

// The current track of the current instance ends: no function, nothing to
// resume. The running function still goes on to its end.
i32 AI_EvalFunc_AITrackCurEnd_C() {
  AI_tdst_Instance* instance = AI_gpst_CurrentInstance;
  if (instance && TrackOk(AI_gi_CurrentTrack)) {
    instance->apst_Tracks[AI_gi_CurrentTrack] = nullptr;
    instance->al_NodeSlots[AI_gi_CurrentTrack] = 0;
  }
  return 0;
}

u32 AI_EvalFunc_AITrackCurChangeNow_C(AI_tdst_Function* function) {
  // This check sits in the _C function, so direct C++ callers meet it too, whereas the one for
  // AIExecute is in its handler.
  if (AI_gi_FunctionStackLevel != 0) NotInFunction("The function [AITrackCurChangeNow] cannot be use inside a function");
  // Switching to the function already running is no restart: the script continues with its next
  // node.
  if (function == AI_gpst_CurrentFunction) return AI_C_NativeDone;
  // The current function is replaced along with the track record, so both agree when AI_C_RunAgain
  // reaches the interpreter.
  AI_gpst_CurrentFunction = function;
  AI_tdst_Instance* inst = AI_gpst_CurrentInstance;
  if (inst && TrackOk(AI_gi_CurrentTrack)) {
    inst->apst_Tracks[AI_gi_CurrentTrack] = function;
    inst->al_NodeSlots[AI_gi_CurrentTrack] = StartOf(function);
  }
  return AI_C_RunAgain;
}

AI_tdst_Function* AI_EvalFunc_AITrackGet_C(i32 track) {
  // Reads the current instance and leaves the applied pair alone, unlike AITrackIs.
  AI_tdst_Instance* inst = AI_gpst_CurrentInstance;
  return inst && TrackOk(track) ? inst->apst_Tracks[track].get() : nullptr;
}

i32 AI_EvalFunc_AIHasModel_C(OBJ_tdst_GameObject* object, AI_tdst_Model* model) {
  AI_tdst_Instance* inst = InstanceOf(object);
  // An object without an instance answers 0 even when the model asked for is null.
  return inst && inst->pst_Model.get() == model ? 1 : 0;
}

void AI_EvalFunc_AISetPriority_C(OBJ_tdst_GameObject* object, i32 value) {
  // Only the low byte is kept, so 256 becomes priority 0.
  if (object && object->pst_Behaviour) object->pst_Behaviour->uc_AIPriority = static_cast<u8>(value);
}

// Only slots 0 and 1 exist: others read null and keep nothing.
void AI_EvalFunc_AISetActorSlot_C(OBJ_tdst_GameObject* object, i32 slot) {
  if (slot == 0) OBJ_gpst_MainActor = object;
  else if (slot == 1) OBJ_gpst_SpecialActor = object;
}

OBJ_tdst_GameObject* AI_EvalFunc_AIGetActorSlot_C(i32 slot) {
  return slot == 0 ? OBJ_gpst_MainActor : slot == 1 ? OBJ_gpst_SpecialActor : nullptr;
}

i32 AI_EvalFunc_AIClearActorSlot_C(i32 slot) {
  AI_EvalFunc_AISetActorSlot_C(nullptr, slot);
  // The slot number comes back unchanged, even for a slot that does not exist.
  return slot;
}

void AI_EvalFunc_AIReflexAdd_C(OBJ_tdst_GameObject* registering, OBJ_tdst_GameObject* target, i32 event,
                               AI_tdst_Function* function) {
  // The entry is stored with the target's instance; the registering object is only recorded inside
  // it.
  AI_tdst_Instance* inst = InstanceOf(target);
  if (!inst) return;
  AI_tdst_ReflexEntry* entries = inst->pst_ReflexEntries.get();
  i32 at = -1;
  // An entry without a function is free. AIReflexRemove leaves such gaps, and they are reused
  // before the array grows.
  for (i32 i = 0; entries && i < inst->l_NbReflexEntries; ++i)
    if (!entries[i].pst_Function) {
      at = i;
      break;
    }
  if (at < 0) {
    // No gap was found, so the array grows by one: with 3 used entries n is 4, three are copied
    // and the new one goes to index 3. An instance without an array starts with n = 1 and copies
    // nothing.
    const i32 n = inst->l_NbReflexEntries + 1;
    auto* grown = static_cast<AI_tdst_ReflexEntry*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(AI_tdst_ReflexEntry))));
    if (entries) std::memcpy(grown, entries, static_cast<size_t>(n - 1) * sizeof(AI_tdst_ReflexEntry));
    // The old block may be freed only after the copy. Pointers into it are invalid from here on,
    // which is why entries is redirected to the new block below.
    MEM_Free(entries);
    inst->pst_ReflexEntries = grown;
    inst->l_NbReflexEntries = n;
    entries = grown;
    at = n - 1;
  }
  entries[at].pst_Function = function;
  entries[at].l_Event = event;
  entries[at].pst_Object = registering;
}

void AI_EvalFunc_AIReflexRemove_C(OBJ_tdst_GameObject* registering, OBJ_tdst_GameObject* target, i32 event,
                                  AI_tdst_Function* function) {
  AI_tdst_Instance* inst = InstanceOf(target);
  if (!inst) return;
  for (i32 i = 0; i < inst->l_NbReflexEntries; ++i) {
    AI_tdst_ReflexEntry& e = inst->pst_ReflexEntries[i];
    // Function, event and registering object must all match, and a null function is refused
    // because it would match free entries. Registering does not check for duplicates, so a reflex
    // added twice has to be removed twice.
    if (e.pst_Function.get() == function && function && e.l_Event == event && e.pst_Object.get() == registering) {
      // Clearing the function is enough to free the entry; the array keeps its size and the other
      // entries keep their index.
      e.pst_Function = nullptr;
      return;
    }
  }
}

// An object being removed: every reflex it registered, on any instance, is
// cleared, so none runs later with the freed object as its current one; the
// room table and the main-actor portals forget it, so that an object made
// later at the same address is not taken for it.
void AI_ReleaseObjectRefs(OBJ_tdst_GameObject* object) {
  if (!object) return;
  AI_ForgetRoomObject(object);
  AI_ForgetActorPortalObject(object);
  AI_ForEachInstance(
      [](AI_tdst_Instance* inst, void* who) {
        // The lambda captures nothing, so the object arrives through the untyped second argument.
        // There is no early exit, as one object may own several entries here.
        for (i32 i = 0; i < inst->l_NbReflexEntries && inst->pst_ReflexEntries; ++i) {
          AI_tdst_ReflexEntry& e = inst->pst_ReflexEntries[i];
          if (e.pst_Object.get() != who) continue;
          e.pst_Function = nullptr;
          e.pst_Object = nullptr;
        }
      },
      object);
}

void AI_EvalFunc_AIReinitGlobal_C() {
  // Both stacks are emptied before the universe instance is reinitialised, so values that scripts
  // had left on them are gone and nothing may be popped afterwards.
  AI_gul_SizeLocalStack = 0;
  AI_gi_StackOffset = 0;
  AI_gi_StackLevel = 0;
  AI_gi_TempStackOffset = 0;
  AI_gi_TempStackLevel = 0;
  AI_ReinitInstance(AI_gpst_UniverseInstance, 1);
}

// ---------------------------------------------------------------------------
// Handlers

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(AIMakeVector) {
  MATH_tdst_Vector v;
  // The components were pushed as x, y, z and so come off in the opposite order.
  v.z = AI_TakeFloat();
  v.y = AI_TakeFloat();
  v.x = AI_TakeFloat();
  AI_PushVector(&v);
  return Next(node);
}

H(AIEvery2Frames) {
  AI_PushInt(AI_EvalFunc_AIEvery2Frames_C(TakeApplied()));
  return Next(node);
}
H(AIEvery5Frames) {
  AI_PushInt(AI_EvalFunc_AIEvery5Frames_C(TakeApplied()));
  return Next(node);
}
H(AIEvery11Frames) {
  AI_PushInt(AI_EvalFunc_AIEvery11Frames_C(TakeApplied()));
  return Next(node);
}

H(AITrackIs) {
  AI_tdst_Function* f = TakeFunction();
  const i32 track = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_AITrackIs_C(track, f));
  return Next(node);
}

H(AIExecute) {
  // Tested before anything is popped: the call is allowed only at function stack level 0.
  if (AI_gi_FunctionStackLevel != 0) NotInFunction("The function [AIExecute] cannot be use inside a function");
  const u32 r = AI_EvalFunc_AIExecute_C(TakeFunction());
  return r == AI_C_NativeDone ? Next(node) : AI_Control(r);
}

H(AITrackChange) {
  AI_tdst_Function* f = TakeFunction();
  const i32 track = AI_TakeInt();
  AI_EvalFunc_AITrackChange_C(track, f);
  return Next(node);
}

H(AITrackStop) {
  AI_EvalFunc_AITrackStop_C(AI_TakeInt());
  return Next(node);
}

H(AITrackCurChange) {
  AI_EvalFunc_AITrackCurChange_C(TakeFunction());
  return Next(node);
}

H(AITrackCurEnd) {
  AI_EvalFunc_AITrackCurEnd_C();
  return Next(node);
}

H(AITrackCurChangeNow) {
  const u32 r = AI_EvalFunc_AITrackCurChangeNow_C(TakeFunction());
  return r == AI_C_NativeDone ? Next(node) : AI_Control(r);
}

H(AITrackGet) {
  PushFunction(AI_EvalFunc_AITrackGet_C(AI_TakeInt()));
  return Next(node);
}

H(AITrackCurGet) {
  PushFunction(AI_EvalFunc_AITrackGet_C(AI_gi_CurrentTrack));
  return Next(node);
}

H(AIHasModel) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_tdst_Model* m = AI_ModelFromWord(TakeWord());
  AI_PushInt(AI_EvalFunc_AIHasModel_C(o, m));
  return Next(node);
}

H(AIGetPriority) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushInt(o && o->pst_Behaviour ? o->pst_Behaviour->uc_AIPriority : 0);
  return Next(node);
}

H(AISetPriority) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_AISetPriority_C(o, AI_TakeInt());
  return Next(node);
}

H(AISetActorSlot) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_AISetActorSlot_C(o, AI_TakeInt());
  return Next(node);
}

H(AIGetActorSlot) {
  // A slot other than 0 or 1 yields a null object, which is still pushed, so the script gets a
  // result for any number.
  const u32 w = plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(AI_TakeInt()));
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
  return Next(node);
}

H(AIReflexAdd) {
  // The applied object is the one that registers. The target comes from the stack and is popped
  // last, so the script pushes it first.
  OBJ_tdst_GameObject* r = TakeApplied();
  AI_tdst_Function* f = TakeFunction();
  const i32 event = AI_TakeInt();
  OBJ_tdst_GameObject* target = TakeObject();
  AI_EvalFunc_AIReflexAdd_C(r, target, event, f);
  return Next(node);
}

H(AIReflexRemove) {
  OBJ_tdst_GameObject* r = TakeApplied();
  AI_tdst_Function* f = TakeFunction();
  const i32 event = AI_TakeInt();
  OBJ_tdst_GameObject* target = TakeObject();
  AI_EvalFunc_AIReflexRemove_C(r, target, event, f);
  return Next(node);
}

H(AIGetCurrentTrack) {
  AI_PushInt(AI_gi_CurrentTrack);
  return Next(node);
}

H(AIClearActorSlot) {
  // The returned slot number is dropped and nothing is pushed for the script.
  AI_EvalFunc_AIClearActorSlot_C(AI_TakeInt());
  return Next(node);
}

H(AIReinitGlobal) {
  AI_EvalFunc_AIReinitGlobal_C();
  return Next(node);
}

H(AIReinit) {
  AI_tdst_Instance* inst = TakeAppliedInstance();
  AI_ReinitInstance(inst, 0);
  return Next(node);
}

// Debug functions: inert, they only take their arguments.
H(DBGMarkNext) {
  // The mark is written into the node array itself, so it outlasts this call. A node must follow
  // this one.
  node[1].uc_Flags |= AI_C_NodeFlag_Debug;
  return Next(node);
}
H(DBGDrop3) {
  // The applied pair is reset here although no object is used; otherwise it would carry over to
  // the next call.
  AI_ResetApplied();
  for (int i = 0; i < 3; ++i) AI_PopEntry();
  return Next(node);
}
H(DBGNone) {
  AI_ResetApplied();
  return Next(node);
}
H(DBGZeroVector) {
  AI_ResetApplied();
  MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
  // A vector is pushed so that a script expecting a result finds one.
  AI_PushVector(&v);
  return Next(node);
}
H(DBGDropText) {
  // The text lies on top and is taken with AI_TakeString before the entry below it is dropped.
  AI_TakeString();
  AI_PopEntry();
  return Next(node);
}
H(DBGDrop4) {
  AI_ResetApplied();
  for (int i = 0; i < 4; ++i) AI_PopEntry();
  return Next(node);
}
H(DBGDrop1) {
  AI_PopEntry();
  return Next(node);
}
H(DBGDropText3) {
  AI_TakeString();
  AI_PopEntry();
  AI_PopEntry();
  return Next(node);
}
H(DBGDrop4Keep) {
  // Differs from DBGDrop4 in leaving the applied pair as it is.
  for (int i = 0; i < 4; ++i) AI_PopEntry();
  return Next(node);
}

