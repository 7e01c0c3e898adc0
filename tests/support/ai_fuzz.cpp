/*
 * Turns a byte string into a temporary big file and drives the AI loaders over it. RunAiFiles cuts
 * the input into files, opens the result through the normal reader and calls LoadOnce twice with
 * the same kind. LoadOnce resolves the first key, then handles the record by that kind; an
 * instance also goes through RunFrames. A stop arrives as a Stopped exception while the
 * StopCatcher lives, and each stage catches it so that the cleanup behind it still runs.
 */
#include "support/ai_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_tables.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "bigfile/big_writer.h"
#include "engine/obj/obj.h"
#include "support/fuzz_stop.h"

namespace aifuzz {

namespace {

using fuzzstop::StopCatcher;
using fuzzstop::Stopped;

// The kind has three bits, so 5, 6 and 7 wrap to instance, model and variables. LoadOnce switches
// on the same remainder and must stay in step with this table.
LOA_tdpfnLoader LoaderOf(u32 kind) {
  switch (kind % 5) {
    case 0: return AI_LoadInstance;
    case 1: return AI_LoadModel;
    case 2: return AI_ul_CallbackLoadVars;
    case 3: return AI_LoadFunction;
    default: return AI_LoadTranslationTable;
  }
}

constexpr int kFrames = 3;
constexpr i32 kNodeBudget = 20000;

// Runs a loaded instance on an object of its own for a few frames, each run
// within a small node budget, as the AI pass would; stops end the frame.
void RunFrames(AI_tdst_Instance* instance) {
  AI_LinkDynAIFunctions();
  const i32 compiled = AI_gb_CompiledFunctions, budget = AI_gi_NodeBudget;
  AI_gb_CompiledFunctions = 0;
  AI_gi_NodeBudget = kNodeBudget;
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                 OBJ_C_IdentityFlag_AI);
  o->pst_Behaviour->pst_AIInstance = instance;
  for (int frame = 0; frame < kFrames; ++frame) {
    AI_ResetContext();
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
    // The catch sits inside the loop, so a stop costs one frame and the next starts from a reset
    // context.
    try {
      AI_RunInstance(instance);
    } catch (const Stopped&) {
    }
  }
  AI_ResetContext();
  // The object only borrows the instance. It is detached before the removal because LoadOnce frees
  // it afterwards.
  o->pst_Behaviour->pst_AIInstance = nullptr;
  try {
    OBJ_GameObject_Remove(o, 0);
  } catch (const Stopped&) {
  }
  AI_gb_CompiledFunctions = compiled;
  AI_gi_NodeBudget = budget;
}

// One load of the first file and the life of what it gave.
void LoadOnce(u32 kind) {
  // Static storage keeps the address handed to LOA_AddRequest valid even after this function has
  // returned.
  static P32<void> s_out;
  s_out = nullptr;
  try {
    LOA_AddRequest(kFirstKey, &s_out, LoaderOf(kind), 0);
    LOA_Resolve();
  } catch (const Stopped&) {
    // What was loaded before the stop stays registered and is not used.
    LOA_InitTables();
    s_out = nullptr;
    return;
  }
  void* loaded = s_out.get();
  s_out = nullptr;
  if (!loaded) return;
  try {
    switch (kind % 5) {
      case 0: {
        auto* instance = static_cast<AI_tdst_Instance*>(loaded);
        AI_InitLoadedInstance(instance);
        AI_ReinitInstance(instance, 0);
        RunFrames(instance);
        AI_FreeInstance(instance, 0);
        break;
      }
      case 1: {
        // The record's own kind is checked before the cast; anything else is left alone.
        if (!AI_IsRecordOfKind(loaded, 2)) break;
        auto* model = static_cast<AI_tdst_Model*>(loaded);
        AI_CheckModelLinks(model);
        AI_RelocateModelFunctions(model);
        AI_FreeModel(model, 0);
        break;
      }
      case 2:
        if (AI_IsRecordOfKind(loaded, 1)) AI_FreeVars(static_cast<AI_tdst_Vars*>(loaded));
        break;
      case 3:
        if (!AI_IsRecordOfKind(loaded, 0)) break;
        LOA_DeleteAddress(loaded);
        AI_FreeFunction(static_cast<AI_tdst_Function*>(loaded));
        break;
      default: break;
    }
  } catch (const Stopped&) {
  }
  AI_ClearDynAINodeStacks();
  AI_FreeDynAIFunctionTT();
}

}  // namespace

void RunAiFiles(const u8* data, size_t size) {
  if (size < 1) return;
  static bool s_maps = false;
  if (!s_maps) {
    AI_BuildIdMaps();
    s_maps = true;
  }
  const u8 flags = data[0];
  bigtool::BigFileBuilder b;
  size_t at = 1;
  u32 key = kFirstKey;
  while (at + 4 <= size && key < kFirstKey + 16) {
    u32 n = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<u32>(data[at + 3]) << 24;
    at += 4;
    // A length past the end is cut to what is left: with 10 bytes of input and a first length of
    // 200, at is 5 and n becomes 5.
    if (n > size - at) n = static_cast<u32>(size - at);
    b.AddFile(key++, bigtool::Bytes(data + at, data + at + n));
    at += n;
  }
  if (key == kFirstKey) return;
  const std::string path = "/tmp/tarvek_aifuzz_" + std::to_string(::getpid()) + ".bf";
  if (!b.WriteTo(path)) return;
  StopCatcher catcher;
  const i32 dynamic = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 1;
  LOA_InitTables();
  try {
    BIG_Open(path.c_str());
  } catch (const Stopped&) {
    std::remove(path.c_str());
    return;
  }
  LOA_gb_BigEndianData = flags & 1;
  // Flags 0x0B, for example, mean big-endian data and kind 5, which wraps to the instance loader.
  const u32 kind = (flags >> 1) & 7;
  LoadOnce(kind);
  // After a load without a stop the loader tables are not reset in between, so the second pass
  // also meets whatever the first left registered.
  LoadOnce(kind);
  LOA_gb_BigEndianData = 0;
  LOA_InitTables();
  BIG_Close();
  LOA_gb_DynamicLoading = static_cast<u8>(dynamic);
  std::remove(path.c_str());
}

}  // namespace aifuzz
