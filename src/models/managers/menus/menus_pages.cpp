// The interface model's pages: the building procedures (a layout cursor in
// the interface object's variables), the creation of the pause and
// game-over pages with the triggers, sound actions and backdrops they use,
// the wiring of their items to the commands the message handler answers,
// and the cleanup.
#include <cstring>
#include <initializer_list>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "engine/text/text.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/menus_refs.h"
#include "models/managers/menus/page_builder.h"
#include "platform/p32.h"

using namespace menus;

namespace {

// Builds the interface's menu pages and connects their items to commands. Menus_fn_CreatePages
// makes the triggers, sounds, text references and then the pages; Menus_fn_WirePages later
// attaches actions to the item ids kept in the interface's variables and starts the message
// handler. The building procedures share one layout cursor in those variables, so a page is
// created, filled and linked before the next is begun. Most items post a message of id 50, whose
// type and value select the work in the message handler.
constexpr u32 kTitleColour = 0xff5f7078u;
constexpr i32 kPageTitleFlags = 2052, kItemLineFlags = 2053;
// Must equal kMenuCommand of the message handler, or the posted commands are ignored.
constexpr i32 kCommand = 50;
constexpr u32 kMainMenuList = 0x0e00016cu;
// Text banks the pages take their labels from.
constexpr u32 kSaveBank = 0x0b00411fu, kGameOptionBank = 0x0b00449cu, kRegisterBank = 0x0b00461du,
              kOptionBank = 0x0b0041cdu, kBoxBank = 0x0b008c4eu;
constexpr i32 kAcceptButton = 0, kBackButton = 3;

AI_tdst_TextRef Ref(u32 bank, i32 index) {
  AI_tdst_TextRef ref;
  AI_TextRefMake(bank, index, &ref);
  return ref;
}

// The text n after the first of the reference kept at the position.
AI_tdst_TextRef Label(MenusView& v, u32 at, i32 n) { return {static_cast<u32>(v.I(at)), v.I(at + 4) + n}; }

const char* Name(const AI_tdst_TextRef* ref) {
  // A missing reference or string becomes "", so the result can be passed on as a name.
  const char* s = ref ? AI_TextRefGetString(ref) : nullptr;
  return s ? s : "";
}

// A short text entry at the cursor: entry id, width and position of the
// cursor, the colours of an item line.
i32 AddEntryText(OBJ_tdst_GameObject* owner, MenusView& v, const AI_tdst_TextRef* ref, i32 flags,
                 u32 normal, u32 highlight) {
  // Places the text at kCursor's x plus kCursorX, with y taken from kCursorY: a new page's title
  // lands at x -1.2 + 0 and y 0.3. The entry id is used but not advanced, which is left to the
  // caller. Without a reference, the key 0xffffffff stands for no text.
  const i32 text = IGM_CreateText(owner, Name(ref));
  const i32 values[5] = {v.I(kEntryId), -1, flags, static_cast<i32>(normal), static_cast<i32>(highlight)};
  MATH_tdst_Vector position = v.V(kCursor);
  position.x += v.F(kCursorX);
  position.y = v.F(kCursorY);
  const MATH_tdst_Vector size{v.F(kEntryWidth), 0.0f, 0.0f};
  AI_tdst_TextRef none{0xffffffffu, 0};
  AI_EvalFunc_MNUTextAddShortEntry_C(owner, text, ref ? ref : &none, values, &position, &size);
  v.I(kLastText) = text;
  return text;
}

// A message of the interface's command id.
AI_tdst_Message CommandMessage(i32 type, i32 value) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kCommand;
  m.i_Type = type;
  m.i_Value = value;
  return m;
}

// An action that posts the command to the owner's box.
i32 PostAction(OBJ_tdst_GameObject* owner, i32 type, i32 value) {
  // The type picks the case in Command and the value is its argument: type 3 with a page id, for
  // instance, refreshes and opens that page.
  const AI_tdst_Message m = CommandMessage(type, value);
  return IGM_CreateSendMessageAction(owner, "post", &m);
}

void PageFades(OBJ_tdst_GameObject* owner, i32 page, float in, float out) {
  // Opacity runs from 0 to 255 on the way in and back to 0 on the way out; the last argument, 0 or
  // 3, tells the two fades apart.
  AI_EvalFunc_MNUPageAddFade_C(page, IGM_CreateFade(owner, "alpha in", 0, 0, 255, in, 0.1f, 0.0f), 0);
  AI_EvalFunc_MNUPageAddFade_C(page, IGM_CreateFade(owner, "alpha out", 0, 255, 0, out, 0.0f, 0.0f), 3);
}


}  // namespace

// ---------------------------------------------------------------------------
// Building procedures.

void Menus_CreatePage(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* title,
                      i32 firstEntry, float width, float y, float lineStep, i32 legend) {
  // Starts a page and resets the shared cursor, entry numbers and toggle count, so the items added
  // next belong to this page. The result stays -1 if the variables do not bind.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  v.I(kEntryId) = firstEntry;
  // kFirstEntry keeps the starting number while kEntryId counts on.
  v.I(kFirstEntry) = firstEntry;
  v.I(kToggleCount) = 0;
  v.F(kEntryWidth) = width;
  v.F(kCursorY) = y;
  v.F(kCursorX) = 0.0f;
  v.V(kCursor) = {-1.2f, 0.0f, 0.0f};
  v.F(kLineStep) = lineStep;
  v.I(kEntryFlags) = kPageTitleFlags;
  const i32 page = AI_EvalFunc_MNUPageCreate_C(owner, Name(title));
  v.I(kBuildPage) = page;
  const i32 titleItem = IGM_CreateItem(owner, Name(title));
  AI_EvalFunc_MNUPageAddItem_C(page, titleItem, 1, 0);
  v.I(kTitleItem) = titleItem;
  v.I(kTitleText) = AddEntryText(owner, v, title, kPageTitleFlags, kTitleColour, kTitleColour);
  AI_EvalFunc_MNUItemSetText_C(titleItem, v.I(kTitleText));
  // The title has used one number. With a first entry of 0 and two legend lines, the title is 0,
  // the legend 1 and 2, and the first item starts at 3.
  ++v.I(kEntryId);
  // A set of bits, one per line, except that 2 and 4 exclude each other and 2 wins. 3 gives two
  // lines and the back action; 2 gives one line and no back action.
  if (legend) {
    const i32 item = IGM_CreateItem(owner, "legend");
    AI_EvalFunc_MNUPageAddItem_C(page, item, 1, 0);
    const i32 text = IGM_CreateText(owner, "legend");
    // The legend has a place of its own, apart from the cursor. Each line is put 0.055 less in y
    // than the one before: 0.925, then 0.87.
    MATH_tdst_Vector at{0.075f, 0.925f, 0.0f};
    const MATH_tdst_Vector size{v.F(kEntryWidth), 0.0f, 0.0f};
    auto line = [&](AI_tdst_TextRef ref) {
      const i32 values[5] = {v.I(kEntryId)++, -1, kItemLineFlags, static_cast<i32>(kTitleColour),
                             static_cast<i32>(kTitleColour)};
      AI_EvalFunc_MNUTextAddShortEntry_C(owner, text, &ref, values, &at, &size);
      at.y -= 0.055f;
    };
    if (legend & 1) line(Ref(kRegisterBank, 9));
    if (legend & 2)
      line(Ref(kRegisterBank, 8));
    else if (legend & 4)
      line(Ref(kRegisterBank, 10));
    if (legend & 8) line(Ref(kRegisterBank, 13));
    if (legend & 16) line(Ref(kOptionBank, 49));
    AI_EvalFunc_MNUItemSetText_C(item, text);
    // The list can only be built now, as its message carries the id of the finished page, which
    // Back compares with the stored pages. A page without this bit, such as the pause page, gets
    // no back action here.
    if (legend & 1) {
      // Back: the close action and the accept sound, then 50/7 with the page.
      const i32 close = IGM_CreateActionList(owner, "set", v.I(kCloseAction), v.I(kAcceptSound));
      const i32 back = IGM_CreateActionList(owner, "back", close, PostAction(owner, 7, page));
      AI_EvalFunc_MNUActionAddTrigger_C(back, v.I(kBack));
      AI_EvalFunc_MNUPageAddAction_C(page, back);
    }
  }
  PageFades(owner, page, 0.2f, 0.2f);
  // Leaves a gap after the title: with y at 0.3, the items start at 0.4.
  v.F(kCursorY) += 0.1f;
  *out = page;
}

namespace {

// Tells the shared builder where this model keeps its cursor, counters, sounds and triggers. The
// order of the entries must follow the fields of MENUS_tdst_BuilderLayout, as they are filled by
// position.
const MENUS_tdst_BuilderLayout kBuilder = {
    kBuildPage, kToggleCount, kToggleItems, kLastItem, kLastText, kEntryId, static_cast<i32>(kFirstEntry),
    kEntryFlags, kLineStep, kCursorY, kCursor, static_cast<i32>(kCursorX), static_cast<i32>(kEntryWidth), -1,
    kNavSound, kAcceptSound, kTitleStyle, kAccept, kTriggers + 8, kTriggers + 12, kTriggers + 16, kTriggers + 20};

// The frame's variables, null when they do not bind.
u8* BuilderVars(const MOD_ProcFrame& frame) { return Menus_Vars(frame.Instance()); }

}  // namespace

const MENUS_tdst_BuilderLayout& Menus_BuilderLayout() { return kBuilder; }

// Differs from the laid-out form below only in the builder's last argument. The result is -1 if
// the variables do not bind.
void fn_PageAddFadableItem(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* text, i32 list) {
  MOD_ProcFrame frame(menu);
  u8* vars = BuilderVars(frame);
  *out = vars ? MENUS_AddFadableItem(kBuilder, vars, MOD_Object(ownerRef), text, list, false) : -1;
}

void Menus_PageAddFadableItemLaidOut(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* text,
                                     i32 list) {
  MOD_ProcFrame frame(menu);
  u8* vars = BuilderVars(frame);
  *out = vars ? MENUS_AddFadableItem(kBuilder, vars, MOD_Object(ownerRef), text, list, true) : -1;
}

// Adds an item through the shared builder, at the cursor left by the last page creation or item.
void fn_PageAddTogglableItem(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, const AI_tdst_TextRef* text) {
  MOD_ProcFrame frame(menu);
  u8* vars = BuilderVars(frame);
  *out = vars ? MENUS_AddTogglableItem(kBuilder, vars, MOD_Object(ownerRef), text, false) : -1;
}

void Menus_PageAddTogglableItemLaidOut(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef,
                                       const AI_tdst_TextRef* text) {
  MOD_ProcFrame frame(menu);
  u8* vars = BuilderVars(frame);
  *out = vars ? MENUS_AddTogglableItem(kBuilder, vars, MOD_Object(ownerRef), text, true) : -1;
}

// Call after the page's last item and before the next page is created, since creating a page sets
// the toggle count back to 0.
void Menus_LinkPageItems(OBJ_tdst_GameObject* menu, u32 ownerRef) {
  MOD_ProcFrame frame(menu);
  if (u8* vars = BuilderVars(frame)) MENUS_LinkItems(kBuilder, vars, MOD_Object(ownerRef));
}

// Gives the id of the attached action, or -1 if the variables do not bind.
void Menus_AddItemAction(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, i32 action, i32 item) {
  MOD_ProcFrame frame(menu);
  u8* vars = BuilderVars(frame);
  *out = vars ? MENUS_AttachAction(kBuilder, vars, MOD_Object(ownerRef), action, item) : -1;
}

void Menus_AddItemActionPair(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, i32 action1, i32 action2,
                             i32 item) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  // One item answers to two triggers: action1 to kBoxTrigger0 and action2 to kBoxTrigger1, each
  // joined with the accept sound. After the loop the result is the second list; the first is not
  // handed back.
  const i32 actions[2] = {action1, action2};
  const u32 triggers[2] = {kBoxTrigger0, kBoxTrigger1};
  for (i32 i = 0; i < 2; ++i) {
    const i32 set = IGM_CreateActionList(owner, "set", actions[i], v.I(kAcceptSound));
    AI_EvalFunc_MNUActionAddTrigger_C(set, v.I(triggers[i]));
    AI_EvalFunc_MNUItemAddAction_C(item, set);
    *out = set;
  }
}

// The message-box counterpart of Menus_CreatePage: it resets the same shared cursor, but has no
// name, legend or back action and puts one text of four entries on its title item.
void Menus_CreateBoxPage(OBJ_tdst_GameObject* menu, i32* out, u32 ownerRef, i32 firstEntry, float width, float y,
                         float lineStep) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  OBJ_tdst_GameObject* owner = MOD_Object(ownerRef);
  v.I(kEntryId) = firstEntry;
  v.I(kFirstEntry) = firstEntry;
  v.I(kToggleCount) = 0;
  v.F(kEntryWidth) = width;
  v.F(kCursorY) = y;
  v.F(kCursorX) = 0.0f;
  v.V(kCursor) = {-1.0f, 0.0f, 0.0f};
  v.F(kLineStep) = lineStep;
  v.I(kEntryFlags) = kItemLineFlags;
  const i32 page = AI_EvalFunc_MNUPageCreate_C(owner, "");
  v.I(kBuildPage) = page;
  const i32 titleItem = IGM_CreateItem(owner, "");
  AI_EvalFunc_MNUPageAddItem_C(page, titleItem, 1, 0);
  v.I(kTitleItem) = titleItem;
  // The title and three lines, filled by the box when it opens.
  const i32 text = IGM_CreateText(owner, "");
  const AI_tdst_TextRef none{0xffffffffu, 0};
  // The entries are spaced by lineStep without moving the cursor. With y 0.45 and a step of
  // 0.066667 they lie at 0.45, 0.516667, 0.583334 and 0.650001, and take the first four entry
  // numbers.
  for (i32 line = 0; line < 4; ++line) {
    const i32 values[5] = {v.I(kEntryId)++, -1, kItemLineFlags, static_cast<i32>(kTitleColour),
                           static_cast<i32>(kTitleColour)};
    MATH_tdst_Vector at = v.V(kCursor);
    at.y = v.F(kCursorY) + lineStep * static_cast<float>(line);
    const MATH_tdst_Vector size{width, 0.0f, 0.0f};
    AI_EvalFunc_MNUTextAddShortEntry_C(owner, text, &none, values, &at, &size);
  }
  AI_EvalFunc_MNUItemSetText_C(titleItem, text);
  v.I(kTitleText) = text;
  v.I(kLastText) = text;
  // Shorter fades than the 0.2 of the ordinary pages.
  PageFades(owner, page, 0.1f, 0.05f);
  v.F(kCursorY) += 0.1f;
  *out = page;
}

// ---------------------------------------------------------------------------
// Table routines.

int Menus_fn_CreatePages() {
  // The order matters: the pages use the triggers, sounds, close list and text references stored
  // first.
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  Menus_tdst_Refs& r = Menus_Refs();
  const u32 self = plat::PtrToWord(menu);
  AI_EvalFunc_AISetPriority_C(menu, 0);
  // Removes menu elements the object still owns, so building again does not add a second set. The
  // second owner may be absent and is tested first.
  AI_EvalFunc_MNUDestroyOwned_C(menu);
  if (OBJ_tdst_GameObject* other = MOD_Object(r.pageOwner2)) AI_EvalFunc_MNUDestroyOwned_C(other);
  // The input triggers.
  const i32 buttons[] = {kAcceptButton, kBackButton, 12, -1, 14, -1, 15, -1, 13, -1, 9, 1};
  for (u32 i = 0; i < 12; ++i) {
    const i32 b = buttons[i];
    // The stick direction comes from the place in the table: entries 3, 5, 7 and 9 give i / 2 - 1
    // = 0, 1, 2 and 3.
    v.I(kTriggers + 4 * i) = b >= 0 ? AI_EvalFunc_MNUButtonPressTriggerCreate_C(menu, 0, b)
                                    : AI_EvalFunc_MNUStickTriggerCreate_C(menu, 0, 0, static_cast<i32>(i / 2 - 1));
  }
  v.I(kNavSound) = IGM_CreatePlaySoundAction(menu, "step", 2, r.stepSound);
  v.I(kAcceptSound) = IGM_CreatePlaySoundAction(menu, "accept", 2, r.acceptSound);
  v.I(kCloseAction) = IGM_CreateTargetCallAction(menu, "close", 0, -1, 0);
  // Close and accept sound in one list fired by accept; the sound page and the last option's row
  // reuse it.
  v.I(kCloseList) = IGM_CreateActionList(menu, "set", v.I(kCloseAction), v.I(kAcceptSound));
  AI_EvalFunc_MNUActionAddTrigger_C(v.I(kCloseList), v.I(kAccept));
  const struct {
    u32 at, bank;
  } refs[] = {{kRegisterTexts, kRegisterBank},
              {kSaveTexts, kSaveBank},
              {kOptionTexts, kOptionBank},
              {kGameOptionTexts, kGameOptionBank},
              {kBoxTexts, kBoxBank}};
  // Stored as key and index side by side, the form Label reads, so a page names its texts by an
  // offset from the bank's first.
  for (const auto& ref : refs) {
    const AI_tdst_TextRef made = Ref(ref.bank, 0);
    v.I(ref.at) = static_cast<i32>(made.ul_Key);
    v.I(ref.at + 4) = made.l_Index;
  }
  Menus_SetStringRegisters(menu);

  i32 page = -1, item = -1;
  AI_tdst_TextRef t = Label(v, kSaveTexts, 0);
  // Legend 2 gives the pause page one legend line and no back action.
  Menus_CreatePage(menu, &page, self, &t, 0, 0.5f, 0.3f, 0.06f, 2);
  v.I(kPausePage) = page;
  const struct {
    u32 at;
    u32 bank;
    i32 index;
  } pauseItems[] = {{kSaveItem, kSaveTexts, 1},
                    {kOptionsItem, kSaveTexts, 2},
                    {kQuitPauseItem, kSaveTexts, 3},
                    {kGameOptionsItem, kGameOptionTexts, 16}};
  // The item ids are kept because Menus_fn_WirePages attaches the actions later, in a separate
  // routine.
  for (const auto& p : pauseItems) {
    t = Label(v, p.bank, p.index);
    fn_PageAddTogglableItem(menu, &item, self, &t);
    v.I(p.at) = item;
  }
  Menus_LinkPageItems(menu, self);

  t = Label(v, kSaveTexts, 4);
  Menus_CreatePage(menu, &page, self, &t, 0, 0.5f, 0.3f, 0.06f, 2);
  // Same layout as the pause page, with two items, retry and quit.
  v.I(kGameOverPage) = page;
  t = Label(v, kSaveTexts, 5);
  fn_PageAddTogglableItem(menu, &item, self, &t);
  v.I(kRetryItem) = item;
  t = Label(v, kSaveTexts, 6);
  fn_PageAddTogglableItem(menu, &item, self, &t);
  v.I(kQuitItem) = item;
  Menus_LinkPageItems(menu, self);

  // Needs the close list and the text references made above, as its pages use both.
  Menus_CreateOptionPages(menu);

  // The backdrops: the interface's (type 17) and the menu's (type 23), whose
  // opacity fades in while the menu screen is open.
  v.I(kHudBackdrop) = AI_EvalFunc_GFXCreateWithId_C(menu, 17, 85);
  const i32 backdrop = AI_EvalFunc_GFXCreateWithId_C(menu, 23, 93);
  v.I(kMenuBackdrop) = backdrop;
  AI_EvalFunc_GFXSetInt_C(menu, backdrop, 23100, 4);
  AI_EvalFunc_GFXSetInt_C(menu, backdrop, 23101, -2);
  const float box[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  // Floats 23000 to 23003 take 0, 0, 1, 1 in turn; 23005 then starts at 0.
  for (i32 i = 0; i < 4; ++i) AI_EvalFunc_GFXSetFloat_C(menu, backdrop, 23000 + i, box[i]);
  AI_EvalFunc_GFXSetFloat_C(menu, backdrop, 23005, 0.0f);
  // Each nonzero entry of the five gets an effect with its own id, 87 to 91; entry 2, for
  // instance, gets 89.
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

int Menus_fn_WirePages() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // 29 marks that the wiring is done. When the routine is entered again after its wait, it stops
  // here; otherwise the actions would all be attached a second time.
  if (AI_gpi_CurrentNodeSlot && *AI_gpi_CurrentNodeSlot == 29) return MOD_C_Done;
  Menus_tdst_Refs& r = Menus_Refs();
  const u32 self = plat::PtrToWord(menu);
  AI_EvalFunc_MSGActivate_C(menu);
  i32 set = -1;
  // The item ids come from Menus_fn_CreatePages, which has to run first.
  Menus_AddItemAction(menu, &set, self, IGM_CreateTargetCallAction(menu, "resume", 1, -1, 0), v.I(kSaveItem));
  Menus_AddItemAction(menu, &set, self, IGM_CreatePageCallAction(menu, "options", v.I(kOptionsPage), 1, 0),
                      v.I(kOptionsItem));
  // Pause and game-over pages share one command. Command type 0 goes to the main menu list by its
  // own constant and does not read the value.
  for (u32 at : {kQuitPauseItem, kQuitItem})
    Menus_AddItemAction(menu, &set, self, PostAction(menu, 0, static_cast<i32>(kMainMenuList)), v.I(at));
  Menus_AddItemAction(menu, &set, self, PostAction(menu, 6, 0), v.I(kRetryItem));
  // Opened through the message handler rather than by a page call like the options, so that its
  // rows are refreshed before it appears.
  Menus_AddItemAction(menu, &set, self, PostAction(menu, 3, v.I(kGameOptionsPage)), v.I(kGameOptionsItem));
  Menus_WireOptionPages(menu);
  // The handler starts on track 0 once the actions are in place, while this routine's own track
  // goes over to updateOn.
  AI_EvalFunc_AITrackChange_C(0, r.messages);
  AI_EvalFunc_AITrackCurChange_C(r.updateOn);
  // Written before the wait, so the run that follows finds the mark.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = 29;
  AI_EvalFunc_TIMEWait_C(0.5f);
  return MOD_C_Keep;
}

int Menus_fn_Cleanup() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // The graphics effects are destroyed one by one by their ids, whereas the pages, items and texts
  // go with their owner in one call below.
  for (u32 i = 0; i < 3; ++i) AI_EvalFunc_GFXDestroy_C(menu, v.I(kGauges + 4 * i));
  AI_EvalFunc_GFXDestroy_C(menu, v.I(kMenuBackdrop));
  AI_EvalFunc_GFXDestroy_C(menu, v.I(kHudBackdrop));
  AI_EvalFunc_GFXDestroy_C(menu, 80);
  AI_EvalFunc_MNUDestroyOwned_C(menu);
  if (OBJ_tdst_GameObject* other = MOD_Object(Menus_Refs().pageOwner2)) AI_EvalFunc_MNUDestroyOwned_C(other);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// The option, save and message-box pages, and their items' wiring.

namespace {

constexpr i32 kGsWorldList = 296;

// A page at the usual place; the page.
i32 NewPage(OBJ_tdst_GameObject* menu, const AI_tdst_TextRef& title, i32 legend) {
  i32 page = -1;
  Menus_CreatePage(menu, &page, plat::PtrToWord(menu), &title, 0, 0.5f, 0.3f, 0.06f, legend);
  return page;
}

i32 Toggle(OBJ_tdst_GameObject* menu, const AI_tdst_TextRef& text) {
  i32 item = -1;
  // Adds to the page created last, as the cursor and the counters belong to that page; item ids
  // are -1 if the variables do not bind.
  fn_PageAddTogglableItem(menu, &item, plat::PtrToWord(menu), &text);
  return item;
}

// A line that is not selected (item list 1): the off/on texts.
i32 Line(OBJ_tdst_GameObject* menu, const AI_tdst_TextRef& text) {
  i32 item = -1;
  fn_PageAddFadableItem(menu, &item, plat::PtrToWord(menu), &text, 1);
  return item;
}

void Link(OBJ_tdst_GameObject* menu) { Menus_LinkPageItems(menu, plat::PtrToWord(menu)); }

// The off and on texts of an option row.
void OnOff(OBJ_tdst_GameObject* menu, MenusView& v, u32 off, u32 on) {
  // Each state is an item of its own with its own id, so the two can be addressed separately. Call
  // it after the row's Toggle and before the page is linked.
  v.I(off) = Line(menu, Label(v, kOptionTexts, 31));
  v.I(on) = Line(menu, Label(v, kOptionTexts, 32));
}

// A message-box page bound to its slot, with its answers (results 1..n).
void BoxPage(OBJ_tdst_GameObject* menu, MenusView& v, i32 slot, i32 answers, bool paired) {
  const u32 self = plat::PtrToWord(menu);
  i32 page = -1, item = -1, set = -1;
  Menus_CreateBoxPage(menu, &page, self, 0, 0.6f, 0.45f, 0.066667f);
  // Three forms: no answers gives a single item without an action, except slot 4, which gets no
  // item at all; a paired page puts yes and no on one item through two triggers; the others get
  // one item per answer.
  if (answers == 0 && slot != 4) {
    item = Toggle(menu, Label(v, kBoxTexts, 0));
  } else if (paired) {
    item = Toggle(menu, Label(v, kBoxTexts, 1));
    Menus_AddItemActionPair(menu, &set, self, IGM_CreateMessageBoxResultAction(menu, "yes", 1),
                            IGM_CreateMessageBoxResultAction(menu, "no", 2), item);
  } else {
    // Results count from 1, since 0 is what the polling functions read as no answer yet. The
    // label's index equals the result.
    for (i32 r = 1; r <= answers; ++r) {
      item = Toggle(menu, Label(v, kBoxTexts, r));
      Menus_AddItemAction(menu, &set, self, IGM_CreateMessageBoxResultAction(menu, "result", r), item);
    }
  }
  Link(menu);
  // Bound last, when the page has its items and links.
  IGM_SetMessageBoxPage(slot, page);
}

// The post action of the command, fired by the triggers at the positions.
void PostOn(OBJ_tdst_GameObject* menu, MenusView& v, i32 item, i32 type, i32 value,
            std::initializer_list<u32> triggers) {
  // A single action carries all the triggers, so a button and its stick direction post the same
  // message. The positions are read now, so the triggers must already exist.
  const i32 action = PostAction(menu, type, value);
  for (u32 at : triggers) AI_EvalFunc_MNUActionAddTrigger_C(action, v.I(at));
  AI_EvalFunc_MNUItemAddAction_C(item, action);
}

// Positions in the trigger table built by Menus_fn_CreatePages, four bytes an entry: 24 is entry
// 6, a button, and 28 is entry 7, its stick partner; 32 and 36 are entries 8 and 9.
constexpr u32 kLeft = kTriggers + 24, kStickLeft = kTriggers + 28, kRight = kTriggers + 32,
              kStickRight = kTriggers + 36;

}  // namespace

void Menus_CreateOptionPages(OBJ_tdst_GameObject* menu) {
  // Each block creates a page, adds its rows and links them before the next starts, because all of
  // them share the cursor and the toggle count.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  // Options: sound, last option, camera, controls, and the language only
  // in the main-menu world.
  v.I(kOptionsPage) = NewPage(menu, Label(v, kOptionTexts, 0), 3);
  v.I(kSoundItem) = Toggle(menu, Label(v, kOptionTexts, 1));
  v.I(kLastOptionItem) = Toggle(menu, Label(v, kOptionTexts, 45));
  v.I(kCameraItem) = Toggle(menu, Label(v, kOptionTexts, 3));
  v.I(kControlsItem) = Toggle(menu, Label(v, kOptionTexts, 4));
  // The id stays -1 unless the current world list is the main menu's, so it never keeps an item
  // from an earlier build.
  v.I(kLanguageItem) = -1;
  if (static_cast<u32>(Menus_GameState(kGsWorldList)) == kMainMenuList)
    v.I(kLanguageItem) = Toggle(menu, Label(v, kOptionTexts, 5));
  Link(menu);

  // Sound: the three volume rows; leaving it stops the previews.
  v.I(kSoundPage) = NewPage(menu, Label(v, kSoundTitle, 0), 5);
  // The three ids lie side by side, with labels 6, 7 and 8; command values 1 to 3 refer to them in
  // the same order.
  for (u32 c = 0; c < 3; ++c) v.I(kVolumeItem0 + 4 * c) = Toggle(menu, Label(v, kOptionTexts, 6 + static_cast<i32>(c)));
  const i32 stop =
      IGM_CreateActionList(menu, "set", v.I(kCloseList), PostAction(menu, 1013, v.I(kSoundPage)));
  // Accept runs the close list first and then posts 1013 with the page's id, on which the message
  // handler stops the previews and track 3.
  AI_EvalFunc_MNUActionAddTrigger_C(stop, v.I(kAccept));
  AI_EvalFunc_MNUPageAddAction_C(v.I(kSoundPage), stop);
  Link(menu);

  // The last option.
  v.I(kLastOptionPage) = NewPage(menu, Label(v, kOptionTexts, 45), 3);
  v.I(kLastOptionRow) = Toggle(menu, Label(v, kOptionTexts, 46));
  // Accept on this row closes the page; the sideways triggers that change the option are added in
  // Menus_WireOptionPages.
  AI_EvalFunc_MNUItemAddAction_C(v.I(kLastOptionRow), v.I(kCloseList));
  OnOff(menu, v, kLastOptionOff, kLastOptionOn);
  v.I(kLastOptionItem2) = -1;
  Link(menu);

  // Camera: two options, the insert level with its gauge and text.
  v.I(kCameraPage) = NewPage(menu, Label(v, kCameraTitle, 0), 5);
  v.I(kCameraOption0) = Toggle(menu, Label(v, kOptionTexts, 28));
  OnOff(menu, v, kCameraOff0, kCameraOn0);
  v.I(kCameraOption1) = Toggle(menu, Label(v, kOptionTexts, 29));
  OnOff(menu, v, kCameraOff1, kCameraOn1);
  v.I(kCameraLevelItem) = Toggle(menu, Label(v, kOptionTexts, 34));
  v.I(kCameraGauge) = AI_EvalFunc_GFXCreateWithId_C(menu, 23, 69);
  v.I(kCameraLevelText) = IGM_CreateText(menu, "level");
  {
    const AI_tdst_TextRef level = Label(v, kOptionTexts, 35);
    // Takes an entry number of its own, so the line added after it does not get the same one.
    const i32 values[5] = {v.I(kEntryId)++, -1, kItemLineFlags, static_cast<i32>(kTitleColour),
                           static_cast<i32>(kTitleColour)};
    const MATH_tdst_Vector at{0.0f, v.F(kCursorY), 0.0f}, size{v.F(kEntryWidth), 0.0f, 0.0f};
    AI_EvalFunc_MNUTextAddShortEntry_C(menu, v.I(kCameraLevelText), &level, values, &at, &size);
    // The line brings a text of its own, which is replaced by the separately kept one, so that the
    // level's text can be reached through kCameraLevelText.
    AI_EvalFunc_MNUItemSetText_C(Line(menu, level), v.I(kCameraLevelText));
  }
  Link(menu);

  // Controls: the input mask.
  v.I(kControlsPage) = NewPage(menu, Label(v, kControlsTitle, 0), 5);
  v.I(kMaskItem) = Toggle(menu, Label(v, kOptionTexts, 11));
  OnOff(menu, v, kMaskOff, kMaskOn);
  Link(menu);

  // Languages: one item each; the table holds five.
  v.I(kLanguagePage) = NewPage(menu, Label(v, kOptionTexts, 5), 5);
  const i32 languages = TEXT_GetLanguageCount();
  // Languages beyond the table get no item, as writing their ids would overrun it. Language n uses
  // label 39 + n, so language 2 uses 41.
  for (i32 n = 0; n < languages && n < kMaxLanguageItems; ++n)
    v.I(kLanguageItems + 4 * static_cast<u32>(n)) = Toggle(menu, Label(v, kOptionTexts, 39 + n));
  Link(menu);

  // Game options.
  v.I(kGameOptionsPage) = NewPage(menu, Label(v, kGameOptionTexts, 16), 1);
  const u32 rows[3] = {kGameOptionItem0, kGameOptionItem1, kGameOptionItem2};
  const u32 texts[3] = {kGameOptionOff0, kGameOptionOff1, kGameOptionOff2};
  // The labels are not consecutive, hence the table: rows 0, 1 and 2 use 3, 17 and 18.
  const i32 labels[3] = {3, 17, 18};
  for (i32 i = 0; i < 3; ++i) {
    v.I(rows[i]) = Toggle(menu, Label(v, kGameOptionTexts, labels[i]));
    // The on text's id lies in the word right after the off text's.
    OnOff(menu, v, texts[i], texts[i] + 4);
  }
  v.I(kGameOptionInfo) = Toggle(menu, Label(v, kGameOptionTexts, 19));
  Link(menu);

  // Save: ten slots, each with the text element of its description.
  v.I(kSavePage) = NewPage(menu, Label(v, kSaveTexts, 10), 3);
  for (u32 k = 0; k < static_cast<u32>(kSlots); ++k) {
    const AI_tdst_TextRef label = Label(v, kSaveTexts, 11);
    // Read before the item is added, so that the description gets the y the item starts from.
    const float y = v.F(kCursorY);
    v.I(kSlotItems + 4 * k) = Toggle(menu, label);
    const i32 text = IGM_CreateText(menu, "slot");
    const i32 values[5] = {v.I(kEntryId)++, -1, kItemLineFlags, static_cast<i32>(kTitleColour),
                           static_cast<i32>(kTitleColour)};
    const MATH_tdst_Vector at{-0.8f, y, 0.0f}, size{0.35f, 0.0f, 0.0f};
    const AI_tdst_TextRef none{0xffffffffu, 0};
    // Created without a text; Menus_fn_SlotList fills it in through kSlotTexts when the saves are
    // listed.
    AI_EvalFunc_MNUTextAddShortEntry_C(menu, text, &none, values, &at, &size);
    v.I(kSlotTexts + 4 * k) = text;
  }
  Link(menu);

  // The message boxes.
  const i32 answers[6] = {0, 1, 2, 3, 0, 2};
  for (i32 slot = 0; slot < 6; ++slot) BoxPage(menu, v, slot, answers[slot], slot == 5);

  v.I(kPageBackdrop) = AI_EvalFunc_GFXCreateWithId_C(menu, 23, 11);
  // The second owner is optional; without it its backdrop is not made.
  if (OBJ_tdst_GameObject* other = MOD_Object(Menus_Refs().pageOwner2))
    v.I(kOwnerBackdrop) = AI_EvalFunc_GFXCreateWithId_C(other, 17, 10);
}

void Menus_WireOptionPages(OBJ_tdst_GameObject* menu) {
  // Runs from Menus_fn_WirePages, after the pages exist. The types and values posted here must
  // agree with the cases of Command and ItemCommand.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  const u32 self = plat::PtrToWord(menu);
  i32 set = -1;
  auto accept = [&](i32 item, i32 type, i32 value) {
    Menus_AddItemAction(menu, &set, self, PostAction(menu, type, value), item);
  };
  // The value is the slot's index, which command 20 hands to the save.
  for (u32 k = 0; k < static_cast<u32>(kSlots); ++k) accept(v.I(kSlotItems + 4 * k), 20, static_cast<i32>(k));
  // Pages are opened by command 3 with their id, so the handler can refresh them first.
  accept(v.I(kSoundItem), 3, v.I(kSoundPage));
  accept(v.I(kLastOptionItem), 3, v.I(kLastOptionPage));
  accept(v.I(kCameraItem), 3, v.I(kCameraPage));
  accept(v.I(kControlsItem), 3, v.I(kControlsPage));
  accept(v.I(kLanguageItem), 3, v.I(kLanguagePage));
  // A toggle flips whichever side is pressed, so it listens to all four triggers; a level needs
  // right and left apart.
  const std::initializer_list<u32> sides = {kLeft, kStickLeft, kRight, kStickRight};
  const std::initializer_list<u32> right = {kRight, kStickRight}, left = {kLeft, kStickLeft};
  PostOn(menu, v, v.I(kMaskItem), 2, 8, sides);
  for (i32 c = 0; c < 3; ++c) {
    const i32 item = v.I(kVolumeItem0 + 4 * static_cast<u32>(c));
    // The category is sent plus one because 0 could not carry a direction: category 0 posts 1 or
    // -1 and category 2 posts 3 or -3. StepVolume's callers take the one off again.
    PostOn(menu, v, item, 2, c + 1, right);
    PostOn(menu, v, item, 2, -(c + 1), left);
  }
  PostOn(menu, v, v.I(kLastOptionRow), 2, 9, sides);
  PostOn(menu, v, v.I(kLastOptionItem2), 2, 10, sides);
  // The action is made with the main menu object as owner, so the message goes to its box and not
  // to this interface's. Without that object the item is left unwired.
  if (OBJ_tdst_GameObject* main = MOD_Object(static_cast<u32>(v.I(kMainMenu)))) {
    const i32 post = PostAction(main, 8, 0);
    Menus_AddItemAction(menu, &set, self, post, v.I(kMainMenuItem));
  }
  PostOn(menu, v, v.I(kCameraOption0), 2, 4, sides);
  PostOn(menu, v, v.I(kCameraOption1), 2, 5, sides);
  // Right posts 6, one level up, and left 7, one down; ItemCommand keeps the result within 0 to 3.
  PostOn(menu, v, v.I(kCameraLevelItem), 2, 6, right);
  PostOn(menu, v, v.I(kCameraLevelItem), 2, 7, left);
  const i32 languages = TEXT_GetLanguageCount();
  // The same two limits as the loop that made the items, so only ids stored there are wired. The
  // value n is the language index that command 1 checks.
  for (i32 n = 0; n < languages && n < kMaxLanguageItems; ++n) accept(v.I(kLanguageItems + 4 * static_cast<u32>(n)), 1, n);
  PostOn(menu, v, v.I(kGameOptionItem0), 2, 1000, sides);
  PostOn(menu, v, v.I(kGameOptionItem1), 2, 1001, sides);
  PostOn(menu, v, v.I(kGameOptionItem2), 2, 1002, sides);
  // Accept rather than the sides, since this row changes no value but starts the chain of
  // information boxes.
  accept(v.I(kGameOptionInfo), 2, 1003);
  // The volume gauges.
  for (u32 c = 0; c < 3; ++c) {
    // The gauges get ids 70, 71 and 72, kept in kGauges for Menus_fn_Cleanup.
    const i32 id = AI_EvalFunc_GFXCreateWithId_C(menu, 23, 70 + static_cast<i32>(c));
    v.I(kGauges + 4 * c) = id;
    AI_EvalFunc_GFXSetInt_C(menu, id, 23101, 3);
    AI_EvalFunc_GFXSetFloat_C(menu, id, 23000, 0.4f);
    // One gauge per volume row, at y 0.4, 0.46 and 0.52. These figures match NewPage, whose items
    // start at 0.3 + 0.1 with a line step of 0.06, so a change of the layout there has to be
    // repeated here.
    AI_EvalFunc_GFXSetFloat_C(menu, id, 23001, 0.4f + 0.06f * static_cast<float>(c));
    AI_EvalFunc_GFXSetFloat_C(menu, id, 23002, 0.24f);
    AI_EvalFunc_GFXSetFloat_C(menu, id, 23003, 0.08f);
  }
}
