// The shared page-building steps.
#include "models/managers/menus/page_builder.h"

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_mnu.h"
#include "menu/igm/igm_manager.h"
#include "models/runtime/models.h"

namespace {

i32 GetI(const u8* vars, u32 at) { return MOD_GetInt(vars, at); }
void SetI(u8* vars, u32 at, i32 v) { MOD_SetInt(vars, at, v); }

// Gives an item its two focus fades as a mirrored pair, 0 to 255 on focus in and 255 to 0 on focus
// out, both with the same 0.15 duration.
void ItemFades(OBJ_tdst_GameObject* owner, i32 item) {
  AI_EvalFunc_MNUItemAddFade_C(item, IGM_CreateFade(owner, "focus in", 1, 0, 255, 0.15f, 0.0f, 0.0f), 4);
  AI_EvalFunc_MNUItemAddFade_C(item, IGM_CreateFade(owner, "focus out", 1, 255, 0, 0.15f, 0.0f, 0.0f), 5);
}

}  // namespace

// A null reference also gives "", so callers may pass an optional text straight through and get a
// string that is not null.
const char* MENUS_TextOf(const AI_tdst_TextRef* ref) {
  const char* s = ref ? AI_TextRefGetString(ref) : nullptr;
  return s ? s : "";
}

i32 MENUS_AddFadableItem(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner,
                         const AI_tdst_TextRef* text, i32 list, bool laidOut) {
  // Ids may run on across pages, so the limit is checked relative to the page's first id: with a
  // first id of 100, id 163 passes and 164 is reported.
  const i32 first = l.firstEntry >= 0 ? GetI(vars, static_cast<u32>(l.firstEntry)) : 0;
  const i32 id = GetI(vars, l.entryId);
  if (id - first >= MENUS_C_MaxEntries) AIC_ReportError("Menus fn_PageAddFadableItem: Index of string too high");
  const i32 item = IGM_CreateItem(owner, MENUS_TextOf(text));
  AI_EvalFunc_MNUPageAddItem_C(GetI(vars, l.page), item, list, 0);
  ItemFades(owner, item);
  // The entry at the cursor.
  MATH_tdst_Vector position;
  // The stored vector gives the base x and z. Its y is replaced by the cursor's y, and x is
  // shifted only when the layout has a cursorX.
  MOD_GetVector(vars, l.position, &position);
  if (l.cursorX >= 0) position.x += MOD_GetFloat(vars, static_cast<u32>(l.cursorX));
  position.y = MOD_GetFloat(vars, l.cursorY);
  MATH_tdst_Vector size{0.0f, 0.0f, 0.0f};
  if (l.width >= 0)
    size.x = MOD_GetFloat(vars, static_cast<u32>(l.width));
  else
    MOD_GetVector(vars, static_cast<u32>(l.size), &size);
  const i32 values[5] = {id, -1, GetI(vars, l.entryFlags), static_cast<i32>(MENUS_C_UnfocusedColour),
                         static_cast<i32>(MENUS_C_LineColour)};
  const i32 element = IGM_CreateText(owner, MENUS_TextOf(text));
  if (laidOut) {
    AI_EvalFunc_MNUTextAddEntry_C(owner, element, MENUS_TextOf(text), values, &position, &size);
  } else {
    // The short entry takes the reference itself rather than its string, so a null text needs this
    // substitute reference with key 0xffffffff.
    AI_tdst_TextRef none{0xffffffffu, 0};
    AI_EvalFunc_MNUTextAddShortEntry_C(owner, element, text ? text : &none, values, &position, &size);
  }
  AI_EvalFunc_MNUItemSetText_C(item, element);
  SetI(vars, l.lastText, element);
  // The id advances only after the entry has used the old value, so the stored id is the one the
  // next entry will get.
  SetI(vars, l.entryId, id + 1);
  SetI(vars, l.lastItem, item);
  return item;
}

i32 MENUS_AddTogglableItem(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner,
                           const AI_tdst_TextRef* text, bool laidOut) {
  // The count read here is both the table slot of the new item and the number of items before it.
  const i32 count = GetI(vars, l.toggleCount);
  if (count >= MENUS_C_MaxToggles) AIC_ReportError("Menus fn_PageAddTogglableItem: Too much items used in page");
  const i32 item = MENUS_AddFadableItem(l, vars, owner, text, 0, laidOut);
  // The table holds ten: an item past them is made and shown, not kept.
  if (count >= 0 && count < MENUS_C_MaxToggles) SetI(vars, l.toggleItems + 4 * static_cast<u32>(count), item);
  MOD_SetFloat(vars, l.cursorY, MOD_GetFloat(vars, l.cursorY) + MOD_GetFloat(vars, l.lineStep));
  // The count goes on past ten although the table does not, so readers of the table must clamp it
  // as MENUS_LinkItems does.
  SetI(vars, l.toggleCount, count + 1);
  return item;
}

void MENUS_LinkItems(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner) {
  i32 count = GetI(vars, l.toggleCount);
  if (count > MENUS_C_MaxToggles) count = MENUS_C_MaxToggles;
  // With fewer than two items the only link would lead from an item to itself, so none is made.
  if (count >= 2) {
    auto item = [&](i32 i) { return GetI(vars, l.toggleItems + 4 * static_cast<u32>(i)); };
    auto bind = [&](i32 action, u32 button, u32 stick) {
      AI_EvalFunc_MNUActionAddTrigger_C(action, GetI(vars, button));
      AI_EvalFunc_MNUActionAddTrigger_C(action, GetI(vars, stick));
    };
    const i32 sound = GetI(vars, l.navSound);
    for (i32 i = 0; i < count; ++i) {
      // Each pass links one neighbouring pair in both directions. With three items and i = 2, next
      // is 0: item 0 gets an "up" to item 2, and item 2 gets a "down" to item 0.
      const i32 next = (i + 1) % count;
      const i32 up = IGM_CreateActionList(owner, "up", IGM_CreateGotoPageAction(owner, "up", item(i)), sound);
      bind(up, l.up, l.stickUp);
      AI_EvalFunc_MNUItemAddAction_C(item(next), up);
      const i32 down = IGM_CreateActionList(owner, "down", IGM_CreateGotoPageAction(owner, "down", item(next)), sound);
      bind(down, l.down, l.stickDown);
      AI_EvalFunc_MNUItemAddAction_C(item(i), down);
    }
  }
  // Set even when there was nothing to link, so a page with one item also counts as linked.
  SetI(vars, l.linkState, 4);
}

i32 MENUS_AttachAction(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner, i32 action,
                       i32 item) {
  // The caller gets the wrapping list back, not the action it passed in; the trigger sits on the
  // list, so sound and action fire together.
  const i32 set = IGM_CreateActionList(owner, "set", action, GetI(vars, l.acceptSound));
  AI_EvalFunc_MNUActionAddTrigger_C(set, GetI(vars, l.accept));
  AI_EvalFunc_MNUItemAddAction_C(item, set);
  return set;
}
