// The AI pass: every scripted object of a world runs its five tracks;
// reflexes; re-initialisation and copy of instances; the context reset.
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_msg.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "base/tab/table.h"

// Runs the scripted functions of a world's objects and the reflexes that answer events.
// AI_RunWorldObjects walks the AI table, puts fathers before children, sets the current object and
// hands its instance to AI_RunInstance, which executes the tracks in order on the shared
// evaluation stack. AI_RunReflex can be entered while a track is executing, so it saves the stack
// counters and current pointers and puts them back afterwards. AI_ReinitInstance rewinds an
// instance to its model's functions and initial variables, and AI_CopyInstance ends with it so
// that a copy starts fresh.
u8 AI_guc_FrameCounter = 0;

namespace {

// The word a node slot holds before its function has begun: 0 without a function, -1 when the
// native version is to run, otherwise the address of the first node.
i32 StartOf(AI_tdst_Function* f) {
  if (!f) return 0;
  if (AI_gb_CompiledFunctions && f->p_Native) return -1;
  return static_cast<i32>(plat::PtrToWord(f->pst_Nodes.get()));
}

// A runnable instance: initialised and with its model.
bool Runnable(AI_tdst_Instance* instance) {
  return instance && instance->pst_Model && AI_IsRecordOfKind(instance, 3);
}

constexpr u32 kActiveInWorld = 0x40000u;

// The AI table's entries {object, value}; holes have low bits 01.
OBJ_tdst_GameObject* AIObjectAt(TAB_tdst_Table& table, i32 i) {
  const u32 word = TAB_pst_KeyBase(&table)[i].ul_Key;
  if (TAB_IsEmptyEntry(word)) return nullptr;
  return plat::WordToPtr<OBJ_tdst_GameObject>(word);
}

// Counts the slots up to the next free one, holes included, so callers still have to test each
// entry.
i32 AITableLength(TAB_tdst_Table& table) {
  if (!table.pul_Base) return 0;
  return static_cast<i32>(TAB_pst_KeyNext(&table) - TAB_pst_KeyBase(&table));
}

}  // namespace

// ---------------------------------------------------------------------------
// Instance run

i32 AI_RunInstance(AI_tdst_Instance* instance) {
  // The result steers the pass: 0 comes only from AI_C_StopPass, while an instance that cannot run
  // gives 1 so that the objects after it still get their turn.
  if (!Runnable(instance)) return 1;
  AI_gpst_ApplyInstance = AI_gpst_CurrentInstance = instance;
  AI_gi_FrameStackLevel = 0;
  i32 again = 0;
  for (i32 t = 0; t < AI_C_NbTracks; ++t) {
    // Zeroed for each track and each repeat, which drops whatever a faulted or stopped run left on
    // the stacks.
    AI_gul_SizeLocalStack = 0;
    AI_gi_StackOffset = 0;
    AI_gi_StackLevel = 0;
    AI_gi_TempStackOffset = 0;
    AI_gi_TempStackLevel = 0;
    AI_gi_LocalHighWater = 0;
    AI_gi_FunctionStackLevel = 0;
    AI_gb_StackFault = 0;
    AI_gi_CurrentTrack = t;
    float& timer = instance->af_Timers[t];
    if (timer > 0.0f) {
      // The track runs in the same frame in which its timer reaches zero. With 0.05 left and
      // frames of 0.02, it waits at 0.03 and 0.01, then is clamped to 0 and runs on the third
      // frame.
      timer -= ENG_gf_FrameTime;
      if (timer < 0.0f) timer = 0.0f;
      if (timer > 0.0f) {
        again = 0;
        continue;
      }
    }
    AI_tdst_Function* f = instance->apst_Tracks[t].get();
    if (!f) {
      again = 0;
      continue;
    }
    AI_StartRunBudget();
    const u32 r = AI_ExecuteFunction(f, &instance->al_NodeSlots[t], 0, 0);
    // The instance may no longer exist after this result, so nothing of it is read again.
    if (r == AI_C_Destroyed) return 1;
    if (AI_gb_StackFault) {
      // The run ends here; the track starts its function again next frame.
      AI_gb_StackFault = 0;
      AI_tdst_Function* now = instance->apst_Tracks[t].get();
      instance->al_NodeSlots[t] = StartOf(now);
      again = 0;
      continue;
    }
    // Read again because the function may have put another one on its own track; the slot must
    // then start at the new function's first node. A suspended function keeps its slot as it
    // stands, so that it can go on from there.
    AI_tdst_Function* now = instance->apst_Tracks[t].get();
    if (r != AI_C_Suspend && now && AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = StartOf(now);
    if (r == AI_C_StopInstance) return 1;
    if (r == AI_C_StopPass) return 0;
    if (r == AI_C_RunAgain) {
      // The first run and AI_C_MaxRunAgain repeats are allowed. If the limit were 3, the request
      // made by the fourth run would be refused, which keeps a function that always asks again
      // from holding up the frame.
      if (++again > AI_C_MaxRunAgain) {
        LOG_Printf("[Error] AI_RunInstance() - track %d ran again %d times this frame, it ends for this frame\n", t,
                   AI_C_MaxRunAgain);
        again = 0;
        continue;
      }
      // Cancels the loop's own step so that the same track comes round again. Its timer is tested
      // anew, so one set during the run also holds back the repeat.
      --t;
      continue;
    }
    again = 0;
  }
  return 1;
}

// Returns the new pass count, or 0 without a world. Delayed messages are delivered before the
// world is tested, and an empty table still counts as a pass.
u32 AI_RunWorldObjects(WOR_tdst_World* world) {
  ++AI_guc_FrameCounter;
  EVE_gpst_CurrentState = nullptr;
  AI_DeliverDelayedMessages();
  if (!world) return 0;
  TAB_tdst_Table& table = world->st_AIObjects;
  if (AITableLength(table) == 0) return ++world->ul_AIPassCounter;
  // Marks are set and tested with this number. It goes up on return, so marks of this pass do not
  // count in the next one and need no clearing.
  const u32 pass = world->ul_AIPassCounter;
  // Length and entry are fetched afresh at each step, since the AI code run from here may change
  // the table.
  for (i32 i = 0; i < AITableLength(table); ++i) {
    OBJ_tdst_GameObject* o = AIObjectAt(table, i);
    if (!o || !(o->ul_StatusFlags & kActiveInWorld) || OBJ_IsFrameMarkSet(o, pass, OBJ_C_Mark_AIPass)) continue;
    if (o->pst_Behaviour && (o->pst_Behaviour->uw_AIFlags & 0x04) && o->uc_Fade == 0) continue;
    // Fathers first.
    bool moved = false;
    // Climbs to the highest ancestor not yet marked. For a child C under B under A, none marked,
    // the same table entry is visited three times and runs A, then B, then C. The guard ends the
    // climb if the hierarchy loops back on itself.
    for (i32 guard = 0; guard < 256; ++guard) {
      OBJ_tdst_Hierarchy* h = o->pst_Body ? o->pst_Body->pst_Hierarchy.get() : nullptr;
      OBJ_tdst_GameObject* father = h ? h->pst_Father.get() : nullptr;
      if (!father || OBJ_IsFrameMarkSet(father, pass, OBJ_C_Mark_AIPass)) break;
      o = father;
      moved = true;
      if (!o->pst_Body) break;
    }
    if (moved) --i;
    // Marked before the tests below: a father without an instance would otherwise be picked again
    // and again, because the index was stepped back for it.
    OBJ_SetFrameMark(o, pass, OBJ_C_Mark_AIPass);
    AI_tdst_Instance* instance = o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
    if (!instance) continue;
    // Done ahead of the 0x400000 test, so an object whose AI is held back by that flag still has
    // its sectors updated.
    if (!(o->ul_StatusFlags & 0x200000u) && (o->ul_IdentityFlags & (0x4000u | 0x2u)) &&
        !(o->ul_StatusFlags & 0x10000u))
      OBJ_UpdateSectorMembership(o);
    AI_gpst_ApplyGameObject = AI_gpst_CurrentGameObject = o;
    if (o->ul_StatusFlags & 0x400000u) continue;
    // A stopped pass leaves the remaining objects without a run, but the pass counter still
    // advances.
    if (AI_RunInstance(instance) == 0) break;
  }
  return ++world->ul_AIPassCounter;
}

// ---------------------------------------------------------------------------
// Reflexes

namespace {

// The locals base is worked out from the interrupted code: with a local stack size of 40 and a
// high water of 64 inside a run, the reflex's locals start at 104. Outside a run the high water is
// a leftover and is not added.
void RunReflexFunction(AI_tdst_Function* f) {
  // A slot of its own makes the reflex start at its first node each time and leaves the slots of
  // the tracks untouched.
  i32 slot = StartOf(f);
  AI_StartRunBudget();
  AI_gi_TempStackOffset = 0;
  AI_gi_TempStackLevel = 0;
  // Run from inside AI code, the reflex's locals start past those the
  // interrupted code has used, as its values go above that code's.
  const u32 base =
      AI_gul_SizeLocalStack + (AI_gi_RunDepth > 0 && AI_gi_LocalHighWater > 0 ? static_cast<u32>(AI_gi_LocalHighWater) : 0u);
  const i32 offset = AI_gi_StackOffset;
  const i32 level = AI_gi_StackLevel;
  AI_ExecuteFunction(f, &slot, base, offset);
  // A reflex that faults can leave values behind, so the level is put back. Clearing the fault
  // keeps it from ending the code that was interrupted.
  AI_gi_StackLevel = level;
  AI_gb_StackFault = 0;
}

}  // namespace

// Runs the model's reflex for the event first, then the matching entries added to the instance.
// The result 1 means that the object has reflexes and the event was let through, not that a
// function ran for it.
i32 AI_RunReflex(OBJ_tdst_GameObject* object, i32 event) {
  if (!object || !object->pst_Behaviour) return 0;
  AI_tdst_Instance* instance = object->pst_Behaviour->pst_AIInstance.get();
  if (!Runnable(instance)) return 0;
  AI_tdst_Model* model = instance->pst_Model.get();
  AI_tdst_Vars* vars = model->pst_Vars.get();
  const u32 nbReflexes = vars ? vars->ul_NbReflexes : 0;
  if (nbReflexes == 0 && instance->l_NbReflexEntries == 0) return 0;
  // With this flag set, only event 8 passes, and event 6 if bit 1 of uc_Kind is set. Otherwise
  // events 4 and 5 pass only until that bit is set.
  if (object->ul_StatusFlags & 0x400000u) {
    if (!(event == 8 || (event == 6 && (object->uc_Kind & 1)))) return 0;
  } else if (event == 4 || event == 5) {
    if (object->uc_Kind & 1) return 0;
    if (event == 4) {
      object->uc_Kind |= 1;
    } else {
      const bool modelHas4 = nbReflexes > 4 && vars->ppst_Reflexes[4];
      if (!modelHas4 && instance->l_NbReflexEntries > 0) {
        bool set = true;
        // The first usable entry for event 4 or 5 decides. Entries for events 2, 4, 5 leave the
        // bit clear, so event 4 can still come; 2, 5, 4 set it, and so does a list with neither.
        for (i32 k = 0; k < instance->l_NbReflexEntries; ++k) {
          const AI_tdst_ReflexEntry& e = instance->pst_ReflexEntries[k];
          if (!e.pst_Function) continue;
          if (e.l_Event == 5) break;
          if (e.l_Event == 4) {
            set = false;
            break;
          }
        }
        if (set) object->uc_Kind |= 1;
      }
    }
  }
  // The caller may be a handler in the middle of a track, which needs its own function, slot,
  // object and stack position again afterwards.
  i32* savedSlot = AI_gpi_CurrentNodeSlot;
  AI_tdst_Function* savedFunction = AI_gpst_CurrentFunction;
  OBJ_tdst_GameObject* savedObject = AI_gpst_CurrentGameObject;
  AI_tdst_Instance* savedInstance = AI_gpst_CurrentInstance;
  const i32 savedOffset = AI_gi_StackOffset, savedLevel = AI_gi_StackLevel, savedHigh = AI_gi_LocalHighWater;
  const u32 savedLocals = AI_gul_SizeLocalStack;
  if (event >= 0 && static_cast<u32>(event) < nbReflexes && vars->ppst_Reflexes[event]) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = object;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = instance;
    RunReflexFunction(vars->ppst_Reflexes[event].get());
  }
  for (i32 k = 0; k < instance->l_NbReflexEntries; ++k) {
    // Copied, since the function about to run may change the list; AI_ReinitInstance, for one,
    // frees it. It runs as the entry's object, not as the one the event reached.
    const AI_tdst_ReflexEntry e = instance->pst_ReflexEntries[k];
    if (!e.pst_Function || e.l_Event != event) continue;
    OBJ_tdst_GameObject* who = e.pst_Object.get();
    AI_tdst_Instance* whose = who && who->pst_Behaviour ? who->pst_Behaviour->pst_AIInstance.get() : nullptr;
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = who;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = whose;
    RunReflexFunction(e.pst_Function.get());
  }
  AI_gpi_CurrentNodeSlot = savedSlot;
  AI_gpst_CurrentFunction = savedFunction;
  AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = savedObject;
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = savedInstance;
  AI_gi_StackOffset = savedOffset;
  AI_gi_StackLevel = savedLevel;
  AI_gi_LocalHighWater = savedHigh;
  AI_gul_SizeLocalStack = savedLocals;
  return 1;
}

// Gives 1 if at least one active object accepted the event. Objects are taken in table order,
// without the fathers-first rule of the pass.
i32 AI_RunReflexAll(WOR_tdst_World* world, i32 event) {
  if (!ENG_gb_LoopRunning || !world) return 0;
  TAB_tdst_Table& table = world->st_AIObjects;
  i32 any = 0;
  for (i32 i = 0; i < AITableLength(table); ++i) {
    OBJ_tdst_GameObject* o = AIObjectAt(table, i);
    if (!o || !(o->ul_StatusFlags & kActiveInWorld)) continue;
    if (AI_RunReflex(o, event)) any = 1;
  }
  return any;
}

// ---------------------------------------------------------------------------
// Re-initialisation, copy, context

void AI_ReinitInstance(AI_tdst_Instance* instance, i32 resetVariables) {
  // The resetVariables argument matters only for the universe instance, which keeps its tracks and
  // added reflexes; other instances get all their variables back.
  if (!Runnable(instance)) return;
  instance->pst_FactoryData = nullptr;
  AI_tdst_Model* model = instance->pst_Model.get();
  AI_tdst_Vars* vars = model->pst_Vars.get();
  const bool universe = instance == AI_gpst_UniverseInstance;
  if (!universe) {
    for (i32 t = 0; t < AI_C_NbTracks; ++t) {
      AI_tdst_Function* f = vars ? vars->apst_TrackFunctions[t].get() : nullptr;
      instance->apst_Tracks[t] = f;
      instance->al_NodeSlots[t] = StartOf(f);
      instance->af_Timers[t] = 0.0f;
    }
    MEM_Free(instance->pst_ReflexEntries.get());
    instance->pst_ReflexEntries = nullptr;
    instance->l_NbReflexEntries = 0;
  }
  if (!vars || !instance->pc_VarsBuffer) return;
  // The instance's own initial values come before the model's defaults.
  const u8* from = instance->pc_VarsBufferInit ? instance->pc_VarsBufferInit.get() : vars->pc_InitBuffer.get();
  u8* to = instance->pc_VarsBuffer.get();
  if (!from) return;
  for (u32 i = 0; i < vars->ul_NbDescriptors; ++i) {
    const AI_tdst_VarDesc& d = vars->pst_Descriptors[i];
    if (universe && !resetVariables && !(d.uw_Flags & AI_C_VarFlag_ResetWithUniverse)) continue;
    // An array's dimension words lie ahead of its elements: two of them and 12 elements of 4 bytes
    // make 8 + 48 = 56 bytes. The sum is kept in 64 bits so that a large count cannot wrap past
    // the size test.
    const u64 bytes = AI_VarDimensions(d.ul_Count) * 4ull + static_cast<u64>(AI_VarElements(d.ul_Count)) *
                                                                AI_TypeRowSize(d.w_Type);
    if (d.ul_Offset + bytes <= vars->ul_InitSize) std::memcpy(to + d.ul_Offset, from + d.ul_Offset, bytes);
  }
}

// The copy shares the model but owns its buffers. It starts from the source's initial values, not
// from its current ones.
void AI_CopyInstance(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* destination) {
  if (!source || !source->pst_Behaviour || !destination || !destination->pst_Behaviour) return;
  AI_tdst_Instance* src = source->pst_Behaviour->pst_AIInstance.get();
  if (!Runnable(src)) return;
  AI_tdst_Instance* copy = AI_NewInstanceRecord();
  std::memcpy(copy, src, sizeof(AI_tdst_Instance));
  // These came over with the memcpy and still belong to the source. If the reflex list were kept,
  // AI_ReinitInstance below would free it under the source.
  copy->pst_ReflexEntries = nullptr;
  copy->l_NbReflexEntries = 0;
  copy->pst_OwnVars = nullptr;
  copy->pc_VarsBuffer = nullptr;
  copy->pc_VarsBufferInit = nullptr;
  AI_tdst_Model* model = copy->pst_Model.get();
  const u32 size = model->pst_Vars ? model->pst_Vars->ul_InitSize : 0;
  if (size) {
    if (!src->pc_VarsBufferInit)
      ERR_AssertFailed(1, "AIengine", __LINE__, "pst_SrcInst->pc_VarsBufferInit", "Invalid Instance Variable buffer",
                       nullptr, 1);
    copy->pc_VarsBuffer = static_cast<u8*>(MEM_AllocZeroed(size));
    copy->pc_VarsBufferInit = static_cast<u8*>(MEM_AllocZeroed(size));
    std::memcpy(copy->pc_VarsBufferInit.get(), src->pc_VarsBufferInit.get(), size);
  }
  if (src->pst_OwnVars) copy->pst_OwnVars = AI_CopyVars(src->pst_OwnVars.get());
  // The copy is one more user of the shared model.
  ++model->w_RefCount;
  destination->pst_Behaviour->pst_AIInstance = copy;
  AI_ReinitInstance(copy, 0);
}

// Forgets any run in progress, so it must not be called from inside AI code that is to continue.
void AI_ResetContext() {
  AI_gul_SizeLocalStack = 0;
  AI_gi_StackOffset = 0;
  AI_gi_StackLevel = 0;
  AI_gi_TempStackOffset = 0;
  AI_gi_TempStackLevel = 0;
  AI_gpst_CurrentFunction = nullptr;
  AI_gpi_CurrentNodeSlot = nullptr;
  AI_gpst_CurrentInstance = nullptr;
  AI_gpst_ApplyInstance = nullptr;
  AI_gpst_CurrentGameObject = nullptr;
  AI_gpst_ApplyGameObject = nullptr;
  AI_gi_CurrentTrack = 0;
  AI_gi_LocalHighWater = 0;
  AI_gi_FunctionStackLevel = 0;
  AI_gi_FrameStackLevel = 0;
  AI_gb_StackFault = 0;
  // At depth 0 the next reflex counts no interrupted locals.
  AI_gi_RunDepth = 0;
}
