// The game's play calls: events by category on objects, editor ids turned
// into engine events once the sound data is loaded, the history of
// unforced effect plays, and the question whether a play id still plays.
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

// Turns the game's play requests into engine calls. The four play functions differ in how they
// resolve the event and whether they pass an item, then meet in PlayResolved, which applies the
// permission checks, picks the object handle and records effects for rewinding. The returned play
// id is what SNDI_IsPlaying and SNDI_Stop take; -1 means nothing started.
u8 SNDI_gb_PlayAllowed = 1;

namespace {

bool Live() { return SNDI_gb_SoundOn && SNDI_gb_SoundDisabled != 1; }

i32 ObjectHandle(OBJ_tdst_GameObject* object) {
  return object ? static_cast<i32>(plat::PtrToWord(object)) : -1;
}

// A forced play ignores SNDI_gb_PlayAllowed and stays out of the history. Recording needs category
// 2 exactly, though other high numbers also use the effects type.
i32 PlayResolved(OBJ_tdst_GameObject* object, i32 item, bool withItem, i32 category, SND_tdst_Event* event,
                 i32 forced) {
  if (!Live() || (!forced && !SNDI_gb_PlayAllowed) || !event) return -1;
  const i32 handle = ObjectHandle(object);
  const i32 type = SNDI_TypeOfCategory(category);
  if (category == 0 || (withItem && handle == -1)) {
    // Music, and positioned plays without an object, belong to no object.
    return withItem ? SND_fn_lPlayEventOnObjectEx(-1, -1, type, event, 0)
                    : SND_fn_lPlayEventOnObject(-1, type, event, 0);
  }
  const i32 playId = withItem ? SND_fn_lPlayEventOnObjectEx(item, handle, type, event, 0)
                              : SND_fn_lPlayEventOnObject(handle, type, event, 0);
  // A play that did not start leaves nothing to take back on a rewind.
  if (!forced && category == 2 && playId != -1) SNDI_RecordPlay(event, playId);
  return playId;
}

}  // namespace

SND_tdst_Event* SNDI_EventOfEditorId(u32 editorId) {
  return plat::WordToPtr<SND_tdst_Event>(SND_fn_hGetSoundEventHandleFromEditorId(editorId));
}

// Callers may hold either form of event word; with SNDI_gb_EditorIdHandles set it is looked up,
// otherwise it is already the pointer.
SND_tdst_Event* SNDI_EventOf(u32 event) {
  if (SNDI_gb_EditorIdHandles) return SNDI_EventOfEditorId(event);
  return plat::WordToPtr<SND_tdst_Event>(event);
}

i32 SNDI_PlayEvent(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 forced) {
  if (!Live()) return -1;
  return PlayResolved(object, -1, false, category, SNDI_EventOf(event), forced);
}

i32 SNDI_PlayEditorEvent(OBJ_tdst_GameObject* object, i32 category, u32 editorId, i32 forced) {
  if (!Live()) return -1;
  return PlayResolved(object, -1, false, category, SNDI_EventOfEditorId(editorId), forced);
}

i32 SNDI_PlayEventAt(OBJ_tdst_GameObject* object, i32 item, i32 category, u32 event, i32 forced) {
  if (!Live()) return -1;
  return PlayResolved(object, item, true, category, SNDI_EventOf(event), forced);
}

i32 SNDI_PlayEditorEventAt(OBJ_tdst_GameObject* object, i32 item, i32 category, u32 event, i32 forced) {
  if (!Live()) return -1;
  return PlayResolved(object, item, true, category, SNDI_EventOfEditorId(event), forced);
}

// Returns 0 while sound is off, so the music and voice managers then see their sounds as ended.
i32 SNDI_IsPlaying(i32 playId) {
  if (!Live() || playId == -1) return 0;
  return SND_fn_bIsPlaying(playId) ? 1 : 0;
}

void SNDI_Stop(i32 playId, float fade) {
  if (!Live()) return;
  SND_fn_vStopSound(playId, fade, 0);
}

float SNDI_GetEventDuration(u32 event) {
  SND_tdst_Event* e = SNDI_EventOf(event);
  return e ? SND_fn_rGetEventDuration(e) : 0.0f;
}

i32 SNDI_IsEventStreamed(u32 event) {
  SND_tdst_Event* e = SNDI_EventOf(event);
  if (!e) return 0;
  SND_tdst_EventInfo info{};
  info.ul_Request = SND_C_InfoProperties;
  SND_fn_vGetEventInfo(e, &info);
  // Tested before the bits, so the marker for unknown properties is not itself read as properties.
  // After that, either of the two low bits is enough for 1.
  if (info.ul_Properties == SND_C_UnknownProperties) return 0;
  return (info.ul_Properties & 3u) ? 1 : 0;
}

i32 SNDI_EventClass(u32 event) {
  SND_tdst_Event* e = SNDI_EventOf(event);
  // -1 differs from the StopNGo class, so an unknown event never makes the music manager block.
  if (!e) return -1;
  SND_tdst_EventInfo info{};
  info.ul_Request = SND_C_InfoClass;
  SND_fn_vGetEventInfo(e, &info);
  return info.l_Class;
}
