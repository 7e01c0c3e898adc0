// The toggle items of an in-game menu page: at most ten, one line apart.
#include "ai/library/ai_model.h"
#include "models/managers/menus/menus.h"
#include "models/runtime/models.h"

namespace {

constexpr u32 kItemCount = 144, kLastItem = 148, kItems = 560, kLineHeight = 760, kNextLineY = 836;
constexpr i32 kMostItems = 10;

}  // namespace

void Menus_fn_PageAddTogglableItem(OBJ_tdst_GameObject* page, i32* out, OBJ_tdst_GameObject* owner) {
  *out = 0;
  const u32 ref = plat::PtrToWord(page);
  i32 count = 0, last = 0;
  float height = 0.0f, y = 0.0f;
  // The page's variables must hold every position this touches.
  if (!MOD_ReadOtherVar(ref, kItemCount, &count, 4) || !MOD_ReadOtherVar(ref, kLineHeight, &height, 4) ||
      !MOD_ReadOtherVar(ref, kNextLineY, &y, 4) || !MOD_ReadOtherVar(ref, kLastItem, &last, 4))
    return;
  if (count >= kMostItems) {
    AI_ModelErrorReport("Menus fn_PageAddTogglableItem: Too much items used in page");
    return;
  }
  // A count below 0 names no entry of the table.
  if (count < 0) return;
  i32 item = 0;
  Menus_fn_PageAddFadableItem(page, &item, owner, 0);
  MOD_WriteOtherVar(ref, kLastItem, &item, 4);
  MOD_WriteOtherVar(ref, kItems + 4 + 4 * static_cast<u32>(count), &item, 4);
  y += height;
  MOD_WriteOtherVar(ref, kNextLineY, &y, 4);
  ++count;
  MOD_WriteOtherVar(ref, kItemCount, &count, 4);
  *out = item;
}
