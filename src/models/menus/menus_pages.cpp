// The interface model's pages: the building procedures (a layout cursor in
// the interface object's variables), the creation of the pause and
// game-over pages with the triggers, sound actions and backdrops they use,
// the wiring of their items to the commands the message handler answers,
// and the cleanup.
#include <cstring>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "menu/igm/igm_manager.h"
#include "models/menus/menus.h"
#include "models/menus/menus_refs.h"

using namespace menus;

namespace {

// kMaxEntries only triggers a report, while kMaxToggles also bounds the writes to the kToggleItems
// slots.
constexpr i32 kMaxEntries = 64, kMaxToggles = 10;
// The title colour is also the highlight colour of the items, so a focused item looks like the
// title; kUnfocusedColour is their normal colour.
constexpr u32 kTitleColour = 0xff5f7078u, kUnfocusedColour = 0x80000000u;
// CreatePage also leaves kPageTitleFlags in kEntryFlags, so the items that follow the title use
// it; kItemLineFlags goes to the legend lines.
constexpr i32 kPageTitleFlags = 2052, kItemLineFlags = 2053;
constexpr i32 kCommand = 50;
constexpr u32 kMainMenuList = 0x0e00016cu;
// Text banks the pages take their labels from.
constexpr u32 kSaveTexts = 0x0b00411fu, kGameOptionLabels = 0x0b00449cu, kRegisterTexts = 0x0b00461du,
              kOptionLabels = 0x0b0041cdu;
constexpr i32 kAcceptButton = 0, kBackButton = 3;

// Returns the reference by value, so callers can keep it in a local and pass that local's address.
AI_tdst_TextRef Ref(u32 bank, i32 index) {
  AI_tdst_TextRef ref;
  AI_TextRefMake(bank, index, &ref);
  return ref;
}

// A null reference or a text that is not found gives an empty string, so the creation calls
// receive a valid C string in both cases.
const char* Name(const AI_tdst_TextRef* ref) {
  const char* s = ref ? AI_TextRefGetString(ref) : nullptr;
  return s ? s : "";
}

// A short text entry at the cursor: entry id, width and position of the
// cursor, the colours of an item line.
i32 AddEntryText(OBJ_tdst_GameObject* owner, MenusView& v, const AI_tdst_TextRef* ref, i32 flags,
                 u32 normal, u32 highlight) {
  // Creates a text with a single entry and remembers it in kLastText. Neither the entry id nor the
  // cursor moves here: the caller must advance kEntryId, or the next entry gets the same id.
  const i32 text = IGM_CreateText(owner, Name(ref));
  const i32 values[5] = {v.I(kEntryId), -1, flags, static_cast<i32>(normal), static_cast<i32>(highlight)};
  // x is the cursor's base plus kCursorX, but y is replaced by kCursorY. After CreatePage with y
  // 0.3 the title therefore stands at (-1.2 + 0, 0.3).
  MATH_tdst_Vector position = v.V(kCursor);
  position.x += v.F(kCursorX);
  position.y = v.F(kCursorY);
  const MATH_tdst_Vector size{v.F(kEntryWidth), 0.0f, 0.0f};
  // Stands in for a null reference, because the entry call is given a reference in either case.
  AI_tdst_TextRef none{0xffffffffu, 0};
  AI_EvalFunc_MNUTextAddShortEntry_C(owner, text, ref ? ref : &none, values, &position, &size);
  v.I(kLastText) = text;
  return text;
}

// A message of the interface's command id.
AI_tdst_Message CommandMessage(i32 type, i32 value) {
  // Starts from MOD_NewMessage and sets only the id, type and value, so the other fields keep what
  // that call gave them.
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kCommand;
  m.i_Type = type;
  m.i_Value = value;
  return m;
}

// An action that posts the command to the owner's box.
i32 PostAction(OBJ_tdst_GameObject* owner, i32 type, i32 value) {
  const AI_tdst_Message m = CommandMessage(type, value);
  return IGM_CreateSendMessageAction(owner, "post", &m);
}

// The two fades mirror each other: 0 to 255 over the in time, 255 to 0 over the out time.
void PageFades(OBJ_tdst_GameObject* owner, i32 page, float in, float out) {
  AI_EvalFunc_MNUPageAddFade_C(page, IGM_CreateFade(owner, "alpha in", 0, 0, 255, in, 0.1f, 0.0f), 0);
  AI_EvalFunc_MNUPageAddFade_C(page, IGM_CreateFade(owner, "alpha out", 0, 255, 0, out, 0.0f, 0.0f), 3);
}

// The same pair for an item's focus, 0.15 each way and without the 0.1 that the page's first fade
// has.
void ItemFades(OBJ_tdst_GameObject* owner, i32 item) {
  AI_EvalFunc_MNUItemAddFade_C(item, IGM_CreateFade(owner, "focus in", 1, 0, 255, 0.15f, 0.0f, 0.0f), 4);
  AI_EvalFunc_MNUItemAddFade_C(item, IGM_CreateFade(owner, "focus out", 1, 255, 0, 0.15f, 0.0f, 0.0f), 5);
}

}  // namespace

// ---------------------------------------------------------------------------
// Building procedures.

void Menus_CreatePage(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* title,
                      i32 firstEntry, float width, float y, float lineStep, i32 legend) {
  // Starts a page and resets the layout state that the item procedures read. Only one page can be
  // under construction at a time: its items must be added and linked before the next call, which
  // overwrites the cursor, the toggle count and kBuildPage.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  // Without the interface's variables nothing is created, and the caller finds -1 in out.
  if (!v) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  v.I(kEntryId) = firstEntry;
  v.I(kFirstEntry) = firstEntry;
  // Forgets the toggles of the previous page, so that Menus_LinkPageItems links only those of this
  // one.
  v.I(kToggleCount) = 0;
  v.F(kEntryWidth) = width;
  v.F(kCursorY) = y;
  v.F(kCursorX) = 0.0f;
  v.V(kCursor) = {-1.2f, 0.0f, 0.0f};
  v.F(kLineStep) = lineStep;
  v.I(kEntryFlags) = kPageTitleFlags;
  const i32 page = AI_EvalFunc_MNUPageCreate_C(owner, Name(title));
  // From here on fn_PageAddFadableItem adds to this page, without being given it as a parameter.
  v.I(kBuildPage) = page;
  const i32 titleItem = IGM_CreateItem(owner, Name(title));
  AI_EvalFunc_MNUPageAddItem_C(page, titleItem, 1, 0);
  v.I(kTitleItem) = titleItem;
  v.I(kTitleText) = AddEntryText(owner, v, title, kPageTitleFlags, kTitleColour, kTitleColour);
  AI_EvalFunc_MNUItemSetText_C(titleItem, v.I(kTitleText));
  ++v.I(kEntryId);
  if (legend) {
    const i32 item = IGM_CreateItem(owner, "legend");
    AI_EvalFunc_MNUPageAddItem_C(page, item, 1, 0);
    const i32 text = IGM_CreateText(owner, "legend");
    MATH_tdst_Vector at{0.075f, 0.925f, 0.0f};
    const MATH_tdst_Vector size{v.F(kEntryWidth), 0.0f, 0.0f};
    // Adds one legend line under the next entry id and lowers y by 0.055, so the first line is at
    // 0.925 and a second at 0.87. The reference is taken by value because the entry call needs its
    // address.
    auto line = [&](AI_tdst_TextRef ref) {
      const i32 values[5] = {v.I(kEntryId)++, -1, kItemLineFlags, static_cast<i32>(kTitleColour),
                             static_cast<i32>(kTitleColour)};
      AI_EvalFunc_MNUTextAddShortEntry_C(owner, text, &ref, values, &at, &size);
      at.y -= 0.055f;
    };
    if (legend & 1) line(Ref(kRegisterTexts, 9));
    // Bits 2 and 4 exclude each other: when both are set, only the line of bit 2 is shown.
    if (legend & 2)
      line(Ref(kRegisterTexts, 8));
    else if (legend & 4)
      line(Ref(kRegisterTexts, 10));
    if (legend & 8) line(Ref(kRegisterTexts, 13));
    if (legend & 16) line(Ref(kOptionLabels, 49));
    AI_EvalFunc_MNUItemSetText_C(item, text);
    // Only a page whose legend has bit 1 can be left with the back trigger. The triggers,
    // kCloseAction and kAcceptSound must exist by now, which is why Menus_fn_CreatePages makes
    // them before its first page.
    if (legend & 1) {
      // Back: the close action and the accept sound, then 50/7 with the page.
      const i32 close = IGM_CreateActionList(owner, "set", v.I(kCloseAction), v.I(kAcceptSound));
      const i32 back = IGM_CreateActionList(owner, "back", close, PostAction(owner, 7, page));
      AI_EvalFunc_MNUActionAddTrigger_C(back, v.I(kBack));
      AI_EvalFunc_MNUPageAddAction_C(page, back);
    }
  }
  PageFades(owner, page, 0.2f, 0.2f);
  // Leaves a gap below the title: with y 0.3 the first item stands at 0.4.
  v.F(kCursorY) += 0.1f;
  *out = page;
}

// Adds an item with focus fades to the page under construction. The cursor stays where it is, so
// the caller moves kCursorY itself before the next item, as fn_PageAddTogglableItem does.
void fn_PageAddFadableItem(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* text, i32 list) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  // The difference counts the title and legend entries too, as they take ids from the same
  // counter.
  if (v.I(kEntryId) - v.I(kFirstEntry) >= kMaxEntries) MOD_Report("Menus fn_PageAddFadableItem: Index of string too high");
  const i32 item = IGM_CreateItem(owner, Name(text));
  AI_EvalFunc_MNUPageAddItem_C(v.I(kBuildPage), item, list, 0);
  ItemFades(owner, item);
  AI_EvalFunc_MNUItemSetText_C(item, AddEntryText(owner, v, text, v.I(kEntryFlags), kUnfocusedColour, kTitleColour));
  ++v.I(kEntryId);
  v.I(kLastItem) = item;
  *out = item;
}

// Adds an item in list 0, records it for the up and down links and steps the cursor by one line.
void fn_PageAddTogglableItem(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* text) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  const i32 count = v.I(kToggleCount);
  if (count >= kMaxToggles) MOD_Report("Menus fn_PageAddTogglableItem: Too much items used in page");
  i32 item = -1;
  fn_PageAddFadableItem(menu, &item, ownerRef, text, 0);
  // The variables are addressed in bytes, so item n lies at kToggleItems + 4 * n. An eleventh item
  // still appears on the page but gets no slot here.
  if (count < kMaxToggles) v.I(kToggleItems + 4 * static_cast<u32>(count)) = item;
  v.F(kCursorY) += v.F(kLineStep);
  v.I(kToggleCount) = count + 1;
  *out = item;
}

// Joins the recorded items into a ring for up and down. Call it after the page's last togglable
// item, because an item added later is not linked.
void Menus_LinkPageItems(OBJ_tdst_GameObject* menu, u32 ownerRef) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  // The count can pass the number of slots, so it is cut to the slots that were written.
  const i32 count = v.I(kToggleCount) < kMaxToggles ? v.I(kToggleCount) : kMaxToggles;
  // A single item has no neighbour to move to.
  if (count >= 2) {
    auto item = [&](i32 i) { return v.I(kToggleItems + 4 * static_cast<u32>(i)); };
    // Lets a button and a stick trigger both fire the same action.
    auto bind = [&](i32 action, u32 button, u32 stick) {
      AI_EvalFunc_MNUActionAddTrigger_C(action, v.I(button));
      AI_EvalFunc_MNUActionAddTrigger_C(action, v.I(stick));
    };
    for (i32 i = 0; i < count; ++i) {
      // Wraps at the end: with four items, i = 3 gives next = 0, so down on the last item goes to
      // the first and up on the first goes to the last.
      const i32 next = (i + 1) % count;
      const i32 up = IGM_CreateActionList(owner, "up", IGM_CreateGotoPageAction(owner, "up", item(i)), v.I(kNavSound));
      // Offsets 8 and 12 are triggers 2 and 3 of the array filled in Menus_fn_CreatePages (button
      // 12 and stick direction 0). Offsets 16 and 20 below are triggers 4 and 5 (button 14 and
      // stick direction 1).
      bind(up, kTriggers + 8, kTriggers + 12);
      AI_EvalFunc_MNUItemAddAction_C(item(next), up);
      const i32 down =
          IGM_CreateActionList(owner, "down", IGM_CreateGotoPageAction(owner, "down", item(next)), v.I(kNavSound));
      bind(down, kTriggers + 16, kTriggers + 20);
      AI_EvalFunc_MNUItemAddAction_C(item(i), down);
    }
  }
  v.I(kTitleStyle) = 4;
}

// Pairs the action with the accept sound, fires the pair on the accept trigger and attaches it to
// the item. out receives the pair, not the action passed in.
void Menus_AddItemAction(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, i32 action, i32 item) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  const i32 set = IGM_CreateActionList(MOD_Object(ownerRef), "set", action, v.I(kAcceptSound));
  AI_EvalFunc_MNUActionAddTrigger_C(set, v.I(kAccept));
  AI_EvalFunc_MNUItemAddAction_C(item, set);
  *out = set;
}

// ---------------------------------------------------------------------------
// Table routines.

int Menus_fn_CreatePages() {
  // Builds in order of dependence: triggers, then sounds and the close action, then the pages that
  // read them, then the backdrops. The item handles stay in the interface's variables for
  // Menus_fn_WirePages, which must run afterwards.
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  Menus_tdst_Refs& r = Menus_Refs();
  const u32 self = plat::PtrToWord(menu);
  AI_EvalFunc_AISetPriority_C(menu, 0);
  // Clears what both owners hold from an earlier run, so that a repeated run does not pile up a
  // second set of pages.
  AI_EvalFunc_MNUDestroyOwned_C(menu);
  if (OBJ_tdst_GameObject* other = MOD_Object(r.pageOwner2)) AI_EvalFunc_MNUDestroyOwned_C(other);
  // The input triggers.
  const i32 buttons[] = {kAcceptButton, kBackButton, 12, -1, 14, -1, 15, -1, 13, -1, 9, 1};
  // An entry of -1 asks for a stick trigger whose direction comes from its position: indices 3, 5,
  // 7 and 9 give i / 2 - 1 = 0, 1, 2 and 3. Reordering the table would change both the directions
  // and the offsets used by Menus_LinkPageItems.
  for (u32 i = 0; i < 12; ++i) {
    const i32 b = buttons[i];
    v.I(kTriggers + 4 * i) = b >= 0 ? AI_EvalFunc_MNUButtonPressTriggerCreate_C(menu, 0, b)
                                    : AI_EvalFunc_MNUStickTriggerCreate_C(menu, 0, 0, static_cast<i32>(i / 2 - 1));
  }
  v.I(kNavSound) = IGM_CreatePlaySoundAction(menu, "step", 2, r.stepSound);
  v.I(kAcceptSound) = IGM_CreatePlaySoundAction(menu, "accept", 2, r.acceptSound);
  v.I(kCloseAction) = IGM_CreateTargetCallAction(menu, "close", 0, -1, 0);
  v.I(kCloseList) = IGM_CreateActionList(menu, "set", v.I(kCloseAction), v.I(kAcceptSound));
  AI_EvalFunc_MNUActionAddTrigger_C(v.I(kCloseList), v.I(kAccept));
  Menus_SetStringRegisters(menu);

  i32 page = -1, item = -1;
  AI_tdst_TextRef t = Ref(kSaveTexts, 0);
  // Legend 2 shows one line and adds no back action. The four items below land at y 0.4, 0.46,
  // 0.52 and 0.58.
  Menus_CreatePage(menu, &page, self, &t, 0, 0.5f, 0.3f, 0.06f, 2);
  v.I(kPausePage) = page;
  // The first field is the offset of the variable that keeps the item's handle, through which
  // Menus_fn_WirePages later finds it.
  const struct {
    u32 at;
    u32 bank;
    i32 index;
  } pauseItems[] = {{kSaveItem, kSaveTexts, 1},
                    {kOptionsItem, kSaveTexts, 2},
                    {kQuitPauseItem, kSaveTexts, 3},
                    {kGameOptionsItem, kGameOptionLabels, 16}};
  for (const auto& p : pauseItems) {
    t = Ref(p.bank, p.index);
    fn_PageAddTogglableItem(menu, &item, self, &t);
    v.I(p.at) = item;
  }
  Menus_LinkPageItems(menu, self);

  t = Ref(kSaveTexts, 4);
  // Resets the cursor and toggle count, so the link call below joins only the two items of this
  // page.
  Menus_CreatePage(menu, &page, self, &t, 0, 0.5f, 0.3f, 0.06f, 2);
  v.I(kGameOverPage) = page;
  t = Ref(kSaveTexts, 5);
  fn_PageAddTogglableItem(menu, &item, self, &t);
  v.I(kRetryItem) = item;
  t = Ref(kSaveTexts, 6);
  fn_PageAddTogglableItem(menu, &item, self, &t);
  v.I(kQuitItem) = item;
  Menus_LinkPageItems(menu, self);

  Menus_CreateOptionPages(menu);

  // The backdrops: the interface's (type 17) and the menu's (type 23), whose
  // opacity fades in while the menu screen is open.
  v.I(kHudBackdrop) = AI_EvalFunc_GFXCreateWithId_C(menu, 17, 85);
  const i32 backdrop = AI_EvalFunc_GFXCreateWithId_C(menu, 23, 93);
  v.I(kMenuBackdrop) = backdrop;
  AI_EvalFunc_GFXSetInt_C(menu, backdrop, 23100, 4);
  AI_EvalFunc_GFXSetInt_C(menu, backdrop, 23101, -2);
  // The four values go to the consecutive parameters 23000 to 23003.
  const float box[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (i32 i = 0; i < 4; ++i) AI_EvalFunc_GFXSetFloat_C(menu, backdrop, 23000 + i, box[i]);
  AI_EvalFunc_GFXSetFloat_C(menu, backdrop, 23005, 0.0f);
  // Creates an effect only where the matching kRefresh0 variable is nonzero. Its id is 87 + i
  // whichever others are skipped, so the ids run from 87 to 91.
  for (u32 i = 0; i < 5; ++i) {
    if (!v.I(kRefresh0 + 4 * i)) continue;
    const i32 id = AI_EvalFunc_GFXCreateWithId_C(menu, 17, 87 + static_cast<i32>(i));
    const MATH_tdst_Vector at{-0.576f, -14.0f, -0.714f};
    AI_EvalFunc_GFXSetVector_C(menu, id, 17200, &at);
    AI_EvalFunc_GFXSetFlag_C(menu, id, 8, 1);
    AI_EvalFunc_GFXSetFloat_C(menu, id, 17000, 1.0f);
  }
  return MOD_C_Done;
}

// Attaches the actions to items made by Menus_fn_CreatePages, then hands over to the message and
// update routines.
int Menus_fn_WirePages() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // The value 29 is written to the slot further down, before the wait. A call that finds it there
  // ends at once instead of attaching the actions a second time.
  if (AI_gpi_CurrentNodeSlot && *AI_gpi_CurrentNodeSlot == 29) return MOD_C_Done;
  Menus_tdst_Refs& r = Menus_Refs();
  const u32 self = plat::PtrToWord(menu);
  AI_EvalFunc_MSGActivate_C(menu);
  i32 set = -1;
  // The item kept in kSaveItem is the one that resumes. set only receives the result and is not
  // read.
  Menus_AddItemAction(menu, &set, self, IGM_CreateTargetCallAction(menu, "resume", 1, -1, 0), v.I(kSaveItem));
  Menus_AddItemAction(menu, &set, self, IGM_CreatePageCallAction(menu, "options", v.I(kOptionsPage), 1, 0),
                      v.I(kOptionsItem));
  // The quit items of the pause and game-over pages post the same command, type 0 with the main
  // menu list as its value.
  for (u32 at : {kQuitPauseItem, kQuitItem})
    Menus_AddItemAction(menu, &set, self, PostAction(menu, 0, static_cast<i32>(kMainMenuList)), v.I(at));
  Menus_AddItemAction(menu, &set, self, PostAction(menu, 6, 0), v.I(kRetryItem));
  Menus_AddItemAction(menu, &set, self, PostAction(menu, 3, v.I(kGameOptionsPage)), v.I(kGameOptionsItem));
  Menus_WireOptionPages(menu);
  // The switch to the message and update routines comes after the wiring, when the items already
  // have their actions.
  AI_EvalFunc_AITrackChange_C(0, r.messages);
  AI_EvalFunc_AITrackCurChange_C(r.updateOn);
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 29;
  AI_EvalFunc_TIMEWait_C(0.5f);
  return MOD_C_Keep;
}

int Menus_fn_Cleanup() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // The three gauges have their handles in consecutive variables; the effect with id 80 below is
  // destroyed by its fixed id.
  for (u32 i = 0; i < 3; ++i) AI_EvalFunc_GFXDestroy_C(menu, v.I(kGauges + 4 * i));
  AI_EvalFunc_GFXDestroy_C(menu, v.I(kMenuBackdrop));
  AI_EvalFunc_GFXDestroy_C(menu, v.I(kHudBackdrop));
  AI_EvalFunc_GFXDestroy_C(menu, 80);
  AI_EvalFunc_MNUDestroyOwned_C(menu);
  if (OBJ_tdst_GameObject* other = MOD_Object(Menus_Refs().pageOwner2)) AI_EvalFunc_MNUDestroyOwned_C(other);
  return MOD_C_Done;
}
