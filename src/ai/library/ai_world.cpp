#include "ai/library/ai_world.h"

#include "ai/interp/ai_stack.h"
#include "base/tab/table.h"
#include "platform/p32.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "frontend/video/video.h"

i32 AI_EvalFunc_WORLoadList_C(u32 key) {
  WOR_ClearVisualLinks(WOR_gpst_CurrentWorld);
  WOR_LoadWorldList(0, key, 0);
  PCVideoPlayer* player = VIDEO_GetPlayer();
  const i32 result = player ? player->TakeResult() : 0;
  if (player) player->StopLoadingMovie();
  if (result) VIDEO_SetLoadingMovie(result);
  return 0;
}

// The applied pair stays as it is.
AI_tdst_Node* AI_EvalFunc_WORLoadList(AI_tdst_Node* node) {
  AI_EvalFunc_WORLoadList_C(static_cast<u32>(AI_TakeInt()));
  return node + 1;
}

WOR_tdst_World* AI_EvalFunc_WORActivate_C(i32 index) {
  if (!WOR_gst_WorldTable.pul_Base || index < 0) return nullptr;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(&WOR_gst_WorldTable);
  TAB_tdst_KeyElem* next = TAB_pst_KeyNext(&WOR_gst_WorldTable);
  if (base + index < next && !TAB_IsEmptyEntry(base[index].ul_Key)) base[index].ul_Value |= 1u;
  WOR_gpst_DisplayedWorld = WOR_GetNextActiveWorld(index);
  return WOR_gpst_DisplayedWorld;
}

AI_tdst_Node* AI_EvalFunc_WORActivate(AI_tdst_Node* node) {
  AI_EvalFunc_WORActivate_C(AI_TakeInt());
  return node + 1;
}
