// Library functions not built yet: a zero answer and no effect; the calls
// without an answer are reported to the pending-call listener.
#include <cstdio>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void AI_EvalFunc_ANISetChannelGroup_C(OBJ_tdst_GameObject* object, i32 channel, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_EvalFunc_ANISetChannelGroup_C %p %d %p", static_cast<void*>(object), channel,
                   static_cast<void*>(source));
}

void AI_EvalFunc_OBJCopyVisual_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJCopyVisual_C %p %p", static_cast<void*>(object), static_cast<void*>(source));
}

// Identity flag 0x100 with the collision data's value-2 mark: not read yet,
// so never.
i32 AI_EvalFunc_OBJHasFlag2_C(OBJ_tdst_GameObject* object) {
  return static_cast<i32>(PLAT_PendingCall(0, "AI_EvalFunc_OBJHasFlag2_C %p", static_cast<void*>(object)));
}

void AI_EvalFunc_DYNGetExternalVector_C(OBJ_tdst_GameObject*, MATH_tdst_Vector* out) { *out = {0.0f, 0.0f, 0.0f}; }
void AI_EvalFunc_DYNSetDynamicsParam_C(OBJ_tdst_GameObject*, float) {}

// Bit 1 of the animation data's flag word: clear, unless the pending-call
// listener answers.
i32 AI_EvalFunc_ANIGetFlagBit1_C(OBJ_tdst_GameObject* object) {
  return static_cast<i32>(PLAT_PendingCall(0, "AI_EvalFunc_ANIGetFlagBit1_C %p", static_cast<void*>(object)));
}

// Every effect of the current world's dynamic and third lists destroyed,
// full-screen effects 17 and 4 off.
void AI_EvalFunc_GFXResetScreenEffects_C() { PLAT_PendingCall(0, "AI_EvalFunc_GFXResetScreenEffects_C"); }

// The enemy models' library services not built yet: no effect, state byte 0;
// the calls are reported to the pending-call listener (which may answer the
// byte).
void AI_GROSetParticleSource(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_GROSetParticleSource %u %u", plat::PtrToWord(object), plat::PtrToWord(source));
}
void AI_CopyMatrixState(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_CopyMatrixState %u %u", plat::PtrToWord(object), plat::PtrToWord(source));
}
i32 AI_GetAnimStateByte(OBJ_tdst_GameObject* object, i32 index) {
  return static_cast<i32>(PLAT_PendingCall(0, "AI_GetAnimStateByte %u %d", plat::PtrToWord(object), index));
}

void AI_EvalFunc_OBJSetVisualFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJSetVisualFlags_C %u %d %d", plat::PtrToWord(object), set, clear);
}

// Main-actor world portals: none registered; the calls (with the list's
// words) are reported to the pending-call listener.
i32 AI_EvalFunc_WORAddActorPortal_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* portalObject, i32 value,
                                    const i32* list, i32 count, OBJ_tdst_GameObject* reference) {
  char words[160] = "";
  for (i32 i = 0, at = 0; list && i < count && i < 12 && at < static_cast<i32>(sizeof words) - 12; ++i)
    at += std::snprintf(words + at, sizeof words - static_cast<size_t>(at), " %d", list[i]);
  return static_cast<i32>(PLAT_PendingCall(0, "AI_EvalFunc_WORAddActorPortal_C %u %u %d %d %u%s",
                                           plat::PtrToWord(object), plat::PtrToWord(portalObject), value, count,
                                           plat::PtrToWord(reference), words));
}
void AI_EvalFunc_WORRemoveActorPortal_C(OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "AI_EvalFunc_WORRemoveActorPortal_C %u", plat::PtrToWord(object));
}
// The engine's room table and its culling: not built yet. No room is
// registered (index -1), nothing lies outside a view, and the calls go to
// the pending-call listener (objects as words, a portal list as its words
// up to the ending 0).
i32 AI_EvalFunc_OBJRegisterRoom_C(OBJ_tdst_GameObject* room, OBJ_tdst_GameObject* group) {
  return static_cast<i32>(PLAT_PendingCall(-1, "AI_EvalFunc_OBJRegisterRoom_C %u %u", plat::PtrToWord(room),
                                           plat::PtrToWord(group)));
}
void AI_EvalFunc_OBJUnregisterRoom_C(OBJ_tdst_GameObject* room) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJUnregisterRoom_C %u", plat::PtrToWord(room));
}
void AI_EvalFunc_OBJSetChildrenCulled_C(OBJ_tdst_GameObject* group, i32 room, i32 culled) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJSetChildrenCulled_C %u %d %d", plat::PtrToWord(group), room, culled);
}
void AI_EvalFunc_OBJMarkChildrenRoom_C(OBJ_tdst_GameObject* group) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJMarkChildrenRoom_C %u", plat::PtrToWord(group));
}
void AI_EvalFunc_OBJCullChildrenByPortals_C(OBJ_tdst_GameObject* group, const u32* portals, i32 view, i32 room) {
  char list[256] = "";
  size_t used = 0;
  for (i32 i = 0; portals && portals[i] != 0 && i < 41 && used < sizeof list - 12; ++i)
    used += static_cast<size_t>(std::snprintf(list + used, sizeof list - used, " %u", portals[i]));
  PLAT_PendingCall(0, "AI_EvalFunc_OBJCullChildrenByPortals_C %u %d %d%s", plat::PtrToWord(group), view, room, list);
}
i32 AI_EvalFunc_OBJIsCulledInView_C(OBJ_tdst_GameObject* object, i32 view) {
  return static_cast<i32>(
      PLAT_PendingCall(0, "AI_EvalFunc_OBJIsCulledInView_C %u %d", plat::PtrToWord(object), view));
}
void AI_EvalFunc_OBJHideChildren_C(OBJ_tdst_GameObject* group, i32 hide) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJHideChildren_C %u %d", plat::PtrToWord(group), hide);
}
