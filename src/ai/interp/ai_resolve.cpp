// File keys held by scripts turned into loaded objects.
#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_tables.h"
#include "base/log/log.h"
#include "engine/obj/obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "platform/p32.h"
#include "sound/sndi/sndi.h"

namespace {

// Turns a file key into the word a script value holds. Function, model and object keys are checked
// and become 0 on failure, while other non-sound types keep a key the bigfile does not know.
// reportMissing silences only the not-in-the-bigfile line; a record of the wrong kind is logged
// either way.
u32 Resolve(i32 type, u32 key, bool reportMissing) {
  if (key == 0) return 0;
  // Object words 1 and 2 skip the lookup and reach the caller as they are.
  if (type == AI_C_Type_GameObject && (key == 1 || key == 2)) return key;
  if (type == AI_C_Type_SoundEvent) {
    // Tested before the 0xFFFFFFFF case, so with sound off even that key is kept instead of
    // becoming 0.
    if (SNDI_gb_SoundOn != 1 || SNDI_gb_SoundDisabled) return key;
    if (key == 0xFFFFFFFFu) return 0;
    if (key < 0xF0000000u) return key;
    // Only keys with all four top bits set get here; 0xF0000012 gives editor id 0x12.
    const u32 editorId = key & 0x0FFFFFFFu;
    if (SNDI_gb_EditorIdHandles) return editorId;
    const u32 handle = SND_fn_hGetSoundEventHandleFromEditorId(editorId);
    return handle ? handle : key;
  }
  // In a stream an unknown key comes back as itself: missing too.
  const u32 position = BIG_KeyToPos(key);
  const bool checked = type == AI_C_Type_Function || type == AI_C_Type_Model || type == AI_C_Type_GameObject;
  if (position == 0xFFFFFFFFu || position == key) {
    if (!checked) return key;
    if (reportMissing) LOG_Printf("[Error] AI_ResolveRef() - key %08x of type %d is not in the bigfile\n", key, type);
    return 0;
  }
  void* at = LOA_PosToAddress(position);
  if (!checked) return plat::PtrToWord(at);
  // A function, model or object value is only ever a record of its kind
  // (an object value may name the universe instance, which ApplyObject takes).
  const bool ok = at && at != LOA_NoAddress() &&
                  (type == AI_C_Type_Function   ? AI_IsRecordOfKind(at, 0)
                   : type == AI_C_Type_Model    ? AI_IsRecordOfKind(at, 2)
                                                : OBJ_IsLiveObject(at) || AI_IsRecordOfKind(at, 3));
  if (!ok) {
    LOG_Printf("[Error] AI_ResolveRef() - key %08x of type %d names nothing of that type\n", key, type);
    return 0;
  }
  return plat::PtrToWord(at);
}

}  // namespace

u32 AI_ResolveRef(i32 type, u32 key) { return Resolve(type, key, true); }
u32 AI_ResolveModelRef(i32 type, u32 key) { return Resolve(type, key, false); }

namespace {

// Passes ok through and logs a refusal, so the callers below can test and report in one
// expression.
bool Named(u32 word, bool ok, const char* what) {
  if (ok) return true;
  LOG_Printf("[Error] AI_TakeValue() - %08x is no %s, null is used\n", word, what);
  return false;
}

}  // namespace

// The cast happens only after the word is found to be a function record; anything else gives null.
AI_tdst_Function* AI_FunctionFromWord(u32 word) {
  if (word == 0) return nullptr;
  void* at = plat::WordToPtr<void>(word);
  return Named(word, AI_IsRecordOfKind(at, 0), "function") ? static_cast<AI_tdst_Function*>(at) : nullptr;
}

AI_tdst_Model* AI_ModelFromWord(u32 word) {
  if (word == 0) return nullptr;
  void* at = plat::WordToPtr<void>(word);
  return Named(word, AI_IsRecordOfKind(at, 2), "model") ? static_cast<AI_tdst_Model*>(at) : nullptr;
}

// Narrower than Resolve: an instance record accepted there as an object value passes here only if
// OBJ_IsLiveObject takes it.
OBJ_tdst_GameObject* AI_ObjectFromWord(u32 word) {
  if (word == 0) return nullptr;
  void* at = plat::WordToPtr<void>(word);
  return Named(word, OBJ_IsLiveObject(at), "game object") ? static_cast<OBJ_tdst_GameObject*>(at) : nullptr;
}

u32 AI_ResolveIfKeyType(i32 type, u32 value) { return AI_IsKeyType(type) ? AI_ResolveRef(type, value) : value; }
