// File keys held by scripts turned into loaded objects.
#include "ai/interp/ai.h"
#include "ai/interp/ai_tables.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "platform/p32.h"
#include "sound/sndi/sndi.h"

u32 AI_ResolveRef(i32 type, u32 key) {
  if (key == 0) return 0;
  if (type == AI_C_Type_GameObject && (key == 1 || key == 2)) return key;
  if (type == AI_C_Type_SoundEvent) {
    if (SNDI_gb_SoundOn != 1 || SNDI_gb_SoundDisabled) return key;
    if (key == 0xFFFFFFFFu) return 0;
    if (key < 0xF0000000u) return key;
    const u32 editorId = key & 0x0FFFFFFFu;
    if (SNDI_gb_EditorIdHandles) return editorId;
    const u32 handle = SND_fn_hGetSoundEventHandleFromEditorId(editorId);
    return handle ? handle : key;
  }
  // In a stream an unknown key comes back as itself: missing too.
  const u32 position = BIG_KeyToPos(key);
  if (position == 0xFFFFFFFFu || position == key) return key;
  return plat::PtrToWord(LOA_PosToAddress(position));
}

u32 AI_ResolveIfKeyType(i32 type, u32 value) { return AI_IsKeyType(type) ? AI_ResolveRef(type, value) : value; }
