// The main menu's pages: the load page, the bonus-video pages and the map
// list (built first), then the main pages with their items and the wiring
// of the items to the commands the message handler answers. They are built
// with the interface object's page-building procedures, whose cursor lives
// in the interface object's variables.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "ai/interp/ai.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_text.h"
#include "effects/gfx/gfx_screen_set.h"
#include "menu/igm/igm_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/global/global.h"
#include "models/managers/main_menu/main_menu.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/page_builder.h"
#include "platform/p32.h"
#include "sound/sndi/sndi.h"

using namespace mainmenu;

namespace {

// Builds the menu in two passes and then hands control to the message handler. The first pass
// clears the old menu objects and makes the load page, the video list and the map list; the second
// makes the title, main, extras and bonus pages and wires the items. The passes share the model's
// variables: page and item ids are stored there at fixed byte positions, and the wiring reads them
// back, so the first pass must have run before the second. Most items do no work themselves but
// post a message with id 50, whose type is the command and whose value is its argument.
constexpr i32 kCommand = 50;
constexpr u32 kMenuKey = 0x0e0001f6u, kHudKey = 0x0e00027fu, kCameraKey = 0xcc000403u;
constexpr u32 kTitleMusic = 0xf0070070u;
constexpr u32 kCameraHeld = 0x400000u;
constexpr u32 kGsBack = 156, kGsUnlocks = 8;
constexpr i32 kBonusUnlocked = 0x1000;
constexpr u32 kRegisterBank = 0x0b00461du;
// Effects of the main menu object.
constexpr i32 kBlackScreen = 1023, kSlotIcons = 82, kHighlight = 81, kTitleEffectLook = 83, kTitleLook = 84;
// The interface object's words: its main-menu object, its pages, its input
// triggers, its HUD backdrop.
constexpr u32 kAccept = menus::kTriggers, kUp = menus::kTriggers + 8, kStickUp = menus::kTriggers + 12,
              kDown = menus::kTriggers + 16, kStickDown = menus::kTriggers + 20, kLeft = menus::kTriggers + 24,
              kStickLeft = menus::kTriggers + 28, kRight = menus::kTriggers + 32, kStickRight = menus::kTriggers + 36,
              kButton9 = menus::kTriggers + 40, kButton1 = menus::kTriggers + 44;
// The map list: pages of 30 maps, two columns of 15.
constexpr i32 kMapsPerPage = 30, kMapsPerColumn = 15, kEntryIds = 62;

// Holds what both passes need, filled once by Context. The interface object is kept twice: as a
// pointer for calls and as a reference word for reading its variables. v points at the live
// variables, so a write through it changes the model itself.
struct Ctx {
  OBJ_tdst_GameObject* self;
  u32 selfRef;
  OBJ_tdst_GameObject* menu;
  u32 menuRef;
  u8* v;
};

// Reads the word afresh on each call, which matters for words that the page procedures change
// while building. The result starts at 0 in case the read leaves it untouched.
i32 MenuWord(const Ctx& c, u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(c.menuRef, at, &value, 4);
  return value;
}

// The main-menu text n.
AI_tdst_TextRef Text(const Ctx& c, i32 n) {
  // Two words form the base reference and only the second is advanced, so n = 9 names the text
  // nine places after the base.
  return {static_cast<u32>(MOD_GetInt(c.v, kTexts)), MOD_GetInt(c.v, kTexts + 4) + n};
}

// Sends nothing yet: it packs the message into an action and returns the action's id. Post(c.self,
// 31, 4), for example, gives an action that carries command 31 with argument 4.
i32 Post(OBJ_tdst_GameObject* owner, i32 type, i32 value) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kCommand;
  m.i_Type = type;
  m.i_Value = value;
  return IGM_CreateSendMessageAction(owner, "post", &m);
}

// The action on the item, fired by the interface's triggers at the given
// words.
void Bind(const Ctx& c, i32 item, i32 action, std::initializer_list<u32> triggers) {
  // A negative id stands for an item that was not made, so callers need not test for it.
  if (item < 0) return;
  // The triggers are put on the list, not on the action, so that the command and the accept sound
  // go off together.
  const i32 list = IGM_CreateActionList(c.self, "set", action, MenuWord(c, menus::kAcceptSound));
  for (u32 t : triggers) AI_EvalFunc_MNUActionAddTrigger_C(list, MenuWord(c, t));
  AI_EvalFunc_MNUItemAddAction_C(item, list);
}
// Leaves the building of the action to the interface object's own procedure. The id that comes
// back in out is dropped, as nothing here uses it later.
void OnAccept(const Ctx& c, i32 item, i32 action) {
  i32 out = -1;
  if (item >= 0) Menus_AddItemAction(c.menu, &out, c.selfRef, action, item);
}

// Gives a reference and not a copy, so the page procedures can store a new id straight into the
// model through its address.
i32& Var(const Ctx& c, u32 at) { return *reinterpret_cast<i32*>(c.v + at); }

// Opens a page that the following Toggle calls add to, as they name no page themselves. Keep the
// order: Page, its items, then Menus_LinkPageItems before the next Page.
void Page(const Ctx& c, u32 at, i32 title, i32 legend) {
  const AI_tdst_TextRef t = Text(c, title);
  Menus_CreatePage(c.menu, &Var(c, at), c.selfRef, &t, 0, 0.5f, 0.3f, 0.06f, legend);
}
void Toggle(const Ctx& c, u32 at, i32 text) {
  const AI_tdst_TextRef t = Text(c, text);
  fn_PageAddTogglableItem(c.menu, &Var(c, at), c.selfRef, &t);
}

// One map item: an item and its text element at byte 1756 + 4 * index.
i32 MainMenu_CreateMapItem(const Ctx& c, i32 page, i32 index, i32 entry) {
  MOD_LogCall("MainMenu_CreateMapItem %d", index);
  // The map names are strings of the variables file, which the layout does
  // not hold: the item shows the map's number.
  const std::string number = std::to_string(index);
  const char* name = number.c_str();
  const i32 item = IGM_CreateItem(c.self, name);
  // index counts through the whole list but entry restarts on each page, so exactly one item per
  // page gets the 1 in the last argument.
  AI_EvalFunc_MNUPageAddItem_C(page, item, 0, entry == 0);
  const i32 text = IGM_CreateText(c.self, name);
  // Index 52 gives 52 % 30 = 22, so row 7 of column 1, placed at x 0.7 and y 0.2 + 7 * 0.045 =
  // 0.515.
  const i32 row = (index % kMapsPerPage) % kMapsPerColumn, column = (index % kMapsPerPage) / kMapsPerColumn;
  // Entries stay below 30, so their ids are 0 to 29 and cannot meet the header's 60 and 61.
  const i32 values[5] = {entry % kEntryIds, -1, 2053, static_cast<i32>(MENUS_C_UnfocusedColour),
                         static_cast<i32>(MENUS_C_LineColour)};
  const MATH_tdst_Vector at{column == 0 ? 0.4f : 0.7f, 0.2f + static_cast<float>(row) * 0.045f, 0.0f};
  const MATH_tdst_Vector size{0.3f, 0.0f, 0.0f};
  AI_EvalFunc_MNUTextAddEntry_C(c.self, text, name, values, &at, &size);
  AI_EvalFunc_MNUItemSetText_C(item, text);
  AI_EvalFunc_MNUItemAddFade_C(item, IGM_CreateFade(c.self, "focus in", 1, 0, 255, 0.15f, 0.0f, 0.0f), 4);
  AI_EvalFunc_MNUItemAddFade_C(item, IGM_CreateFade(c.self, "focus out", 1, 255, 0, 0.15f, 0.0f, 0.0f), 5);
  OnAccept(c, item, Post(c.self, 1001, index));
  // The go-to wiring looks items up here. The last map, 125, lands at 1756 + 4 * 125 = 2256, just
  // below kTitlePage at 2264, so kMaps cannot grow without moving the variables behind it.
  Var(c, kMapItems + 4 * static_cast<u32>(index)) = item;
  return item;
}

// The map list: pages named "LoadGame" of 30 maps each; up and down go
// through a column, left and right between the columns, wrapping.
void MainMenu_CreateMapListPage(const Ctx& c, i32 header) {
  MOD_LogCall("MainMenu_CreateMapListPage");
  const AI_tdst_TextRef headerText = Text(c, header);
  const i32 back = MenuWord(c, menus::kBack), next = MenuWord(c, kButton1);
  i32 previous = -1;
  // With 126 maps the pages start at 0, 30, 60, 90 and 120, and the last one holds 6 maps.
  for (i32 first = 0; first < kMaps; first += kMapsPerPage) {
    const i32 page = AI_EvalFunc_MNUPageCreate_C(c.self, "LoadGame");
    // Only the first page's id is kept; the others are reached through the call action on the page
    // before them.
    if (first == 0) Var(c, kMapPage) = page;
    const i32 title = IGM_CreateItem(c.self, "header");
    AI_EvalFunc_MNUPageAddItem_C(page, title, 1, 0);
    const i32 text = IGM_CreateText(c.self, "header");
    const i32 values[5] = {kEntryIds - 2, -1, 2052, static_cast<i32>(MENUS_C_LineColour),
                           static_cast<i32>(MENUS_C_LineColour)};
    const MATH_tdst_Vector titleAt{0.4f, 0.1f, 0.0f}, legendAt{0.075f, 0.925f, 0.0f}, size{0.6f, 0.0f, 0.0f};
    AI_EvalFunc_MNUTextAddShortEntry_C(c.self, text, &headerText, values, &titleAt, &size);
    // True up to the page starting at 90, since 120 < 126, and false at 120, where 150 is past the
    // end. It picks both the legend and the item count.
    const bool more = first + kMapsPerPage < kMaps;
    const i32 legendValues[5] = {kEntryIds - 1, -1, 2053, static_cast<i32>(MENUS_C_LineColour),
                                 static_cast<i32>(MENUS_C_LineColour)};
    AI_EvalFunc_MNUTextAddEntry_C(c.self, text, more ? "Load Map - \\p5\\B : more" : "Load Map - \\p5\\D : back",
                                  legendValues, &legendAt, &size);
    AI_EvalFunc_MNUItemSetText_C(title, text);
    const i32 close = IGM_CreateActionList(c.self, "set", MenuWord(c, menus::kCloseAction),
                                           MenuWord(c, menus::kAcceptSound));
    AI_EvalFunc_MNUActionAddTrigger_C(close, back);
    AI_EvalFunc_MNUPageAddAction_C(page, close);
    // The link is added one turn late because it needs the id of the page just made. The first
    // page has no predecessor, and the last gets no such action.
    if (previous >= 0) {
      const i32 call = IGM_CreatePageCallAction(c.self, "Next Page", page, 0, 1);
      AI_EvalFunc_MNUActionAddTrigger_C(call, next);
      AI_EvalFunc_MNUPageAddAction_C(previous, call);
    }
    const i32 count = more ? kMapsPerPage : kMaps - first;
    // The items of the page must all exist before the wiring loop, because an item also points to
    // ones created after it.
    for (i32 i = 0; i < count; ++i) MainMenu_CreateMapItem(c, page, first + i, i);
    // Go-to actions within the page, wrapping inside each column.
    for (i32 i = 0; i < count; ++i) {
      const i32 column = i / kMapsPerColumn, row = i % kMapsPerColumn;
      const i32 columnStart = column * kMapsPerColumn;
      // A short column wraps at its own length. On the last page rows is 6, so up from row 0 gives
      // (0 + 6 - 1) % 6 = 5 and down from row 5 gives 0.
      const i32 rows = std::min(kMapsPerColumn, count - columnStart);
      const i32 up = columnStart + (row + rows - 1) % rows, down = columnStart + (row + 1) % rows;
      // The same row in the other column: entry 7 gives 22, and entry 22 gives 7.
      const i32 side = (column == 0 ? kMapsPerColumn : 0) + row;
      const i32 item = Var(c, kMapItems + 4 * static_cast<u32>(first + i));
      auto go = [&](i32 to, u32 t1, u32 t2) {
        const i32 action = IGM_CreateGotoPageAction(
            c.self, "goto", Var(c, kMapItems + 4 * static_cast<u32>(first + to)));
        AI_EvalFunc_MNUActionAddTrigger_C(action, MenuWord(c, t1));
        AI_EvalFunc_MNUActionAddTrigger_C(action, MenuWord(c, t2));
        AI_EvalFunc_MNUItemAddAction_C(item, action);
      };
      go(up, kUp, kStickUp);
      go(down, kDown, kStickDown);
      // On the last page entry 0 would lead to 15, which is not below 6, so it gets no sideways
      // action; without the test the lookup would use slots that hold no item of this page. With
      // two columns, left and right share one target.
      if (side < count) {
        go(side, kLeft, kStickLeft);
        go(side, kRight, kStickRight);
      }
    }
    previous = page;
  }
}

// Has to succeed before anything else in Ctx is used. Both passes return MOD_C_Done without
// building when the variables or the interface object cannot be had.
bool Context(Ctx* c) {
  c->self = AI_gpst_CurrentGameObject;
  c->selfRef = plat::PtrToWord(c->self);
  c->menuRef = MOD_ResolveObject(kMenuKey);
  c->menu = MOD_Object(c->menuRef);
  c->v = MainMenu_Vars(AI_gpst_CurrentInstance);
  return c->v != nullptr && c->menu != nullptr;
}

}  // namespace

int MainMenu_fn_CreateLoadPages() {
  MOD_LogCall("MainMenu_fn_CreateLoadPages");
  Ctx c{};
  if (!Context(&c)) return MOD_C_Done;
  MOD_WriteOtherVar(c.menuRef, menus::kMainMenu, &c.selfRef, 4);
  // Must stay ahead of every creation below, since it destroys the menu objects this object owns.
  AI_EvalFunc_MNUDestroyOwned_C(c.self);
  AI_EvalFunc_MSGActivate_C(c.self);
  // A black screen until the pages show.
  const i32 black = AI_EvalFunc_GFXCreateWithId_C(c.self, 25, kBlackScreen);
  AI_EvalFunc_GFXSetInt_C(c.self, black, 25100, static_cast<i32>(0xff000000u));
  AI_EvalFunc_GFXSetFloat_C(c.self, black, 25000, 0.0f);
  AI_EvalFunc_GFXSetFloat_C(c.self, black, 25001, 1000000.0f);
  AI_EvalFunc_GFXSetFloat_C(c.self, black, 25002, 0.0f);
  // The save-slot icons: the two arrows, then the three slot rows.
  const i32 icons = AI_EvalFunc_GFXCreateWithId_C(c.self, 24, kSlotIcons);
  AI_EvalFunc_GFXSetFloat_C(c.self, icons, 24001, 1.0f);
  const MATH_tdst_Vector centre{0.5f, 0.5f, 0.0f};
  AI_EvalFunc_GFXSetVector_C(c.self, icons, 24200, &centre);
  AI_EvalFunc_GFXSetFlag_C(c.self, icons, 8, 1);
  GFX_CreateQuadElement1(c.self, kSlotIcons, 0, 0, -0.45f, -0.125f, 0.1f, 0.2f, 5, 0);
  GFX_CreateQuadElement1(c.self, kSlotIcons, 1, 0, 0.45f, -0.125f, 0.1f, 0.2f, 6, 0);
  // Elements 0 and 1 are the arrows, so the rows take 2 to 4. Their x values are -0.325, -0.1 and
  // 0.125: steps of 0.225 less half the 0.2 width.
  for (i32 row = 0; row < 3; ++row)
    GFX_CreateQuadElement1(c.self, kSlotIcons, 2 + row, 0, static_cast<float>(row - 1) * 0.225f - 0.1f, -0.125f,
                           0.2f, 0.2f, 7, 0);
  AI_EvalFunc_GFXCreateWithId_C(c.self, 23, kHighlight);
  // The load page: its list item and the title text with the three lines.
  Page(c, kLoadPage, 9, 3);
  Toggle(c, kLoadItem, 9);
  // Read directly after the item is made, because the word names the last text built and the next
  // item would replace it.
  Var(c, kLoadTitle) = MenuWord(c, menus::kLastText);
  // Entry 0 is the title itself and is left alone; the three lines are entries 1 to 3.
  for (i32 line = 0; line < 3; ++line) AI_EvalFunc_MNUTextSetEntry_C(Var(c, kLoadTitle), line + 1, "");
  Menus_LinkPageItems(c.menu, c.selfRef);
  // The bonus videos and the page behind a video.
  Page(c, kVideoListPage, 14, 3);
  // The word at offset 4 is skipped. The text follows from the offset: 12 gives 12 / 4 = 3 and so
  // text 18.
  for (u32 at : {kVideoItems, kVideoItems + 8, kVideoItems + 12, kVideoItems + 16, kVideoItems + 20})
    Toggle(c, at, 15 + static_cast<i32>((at - kVideoItems) / 4));
  Menus_LinkPageItems(c.menu, c.selfRef);
  Var(c, kVideoPage) = AI_EvalFunc_MNUPageCreate_C(c.self, "");
  MainMenu_CreateMapListPage(c, 8);
  return MOD_C_Done;
}

int MainMenu_fn_CreatePages() {
  MOD_LogCall("MainMenu_fn_CreatePages");
  Ctx c{};
  if (!Context(&c)) return MOD_C_Done;
  // Tested once, so the building of the bonus page and its wiring further down agree.
  const bool bonus = (Global_GameStateInt(kGsUnlocks) & kBonusUnlocked) != 0;
  // The state word at kGsBack selects the legend: text 2 when it is not zero, otherwise 3.
  Page(c, kMainPage, 2, Global_GameStateInt(kGsBack) ? 2 : 3);
  // The order of the pairs is the order in which the items join the page; the text numbers do not
  // follow it.
  for (auto [at, text] : {std::pair<u32, i32>{kNewGameItem, 3}, {kLoadGameItem, 4}, {kOptionsItem, 6},
                          {kExtrasItem, 10}, {kMapListItem, 8}, {kGameOptionsItem, 7}})
    Toggle(c, at, text);
  Menus_LinkPageItems(c.menu, c.selfRef);
  Page(c, kExtrasPage, 10, 3);
  if (bonus) Toggle(c, kBonusItem, 11);
  Toggle(c, kCreditsItem, 17);
  Menus_LinkPageItems(c.menu, c.selfRef);
  if (bonus) {
    Page(c, kBonusPage, 7, 3);
    Toggle(c, kBonusVideosItem, 12);
    const AI_tdst_TextRef line = Text(c, 13);
    i32 out = -1;
    // This line gets no action, so its id is not kept.
    fn_PageAddFadableItem(c.menu, &out, c.selfRef, &line, 1);
    Menus_LinkPageItems(c.menu, c.selfRef);
  }
  Page(c, kTitlePage, 0, 0);
  Toggle(c, kStartItem, 1);
  AI_EvalFunc_GFXCreateWithId_C(c.self, 23, kTitleEffectLook);
  // This page is not made here. When the word is -1 there is none, and both the item and its
  // wiring are left out.
  const i32 soundPage = MOD_GetInt(c.v, kCommand8Page);
  if (soundPage != -1) {
    Var(c, kSoundItem) = IGM_CreateItem(c.self, "sound");
    AI_EvalFunc_MNUPageAddItem_C(soundPage, Var(c, kSoundItem), 0, 0);
  }

  // The wiring.
  const i32 mainPage = Var(c, kMainPage);
  auto open = [&](i32 page) { return IGM_CreateGotoPageAction(c.self, "open", page); };
  // The title answers to kButton9 and not to the accept trigger. One press posts command 1004 and
  // opens the main page.
  Bind(c, Var(c, kStartItem),
       IGM_CreateActionList(c.self, "start", Post(c.self, 1004, 0), open(mainPage)), {kButton9});
  OnAccept(c, Var(c, kNewGameItem), Post(c.self, 999, 0));
  // Unlike the items that open a page directly, this one passes the load page's id to the message
  // handler as the value of command 3.
  OnAccept(c, Var(c, kLoadGameItem), Post(c.self, 3, Var(c, kLoadPage)));
  OnAccept(c, Var(c, kOptionsItem), open(MenuWord(c, menus::kOptionsPage)));
  if (Var(c, kExtrasItem) >= 0 && Var(c, kExtrasPage) >= 0) OnAccept(c, Var(c, kExtrasItem), open(Var(c, kExtrasPage)));
  OnAccept(c, Var(c, kMapListItem), open(Var(c, kMapPage)));
  {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = kCommand;
    m.i_Type = 3;
    m.i_Value = MenuWord(c, menus::kGameOptionsPage);
    // Created on the interface object, not on this one, and listed with the opening of the page so
    // that both happen on the same press.
    const i32 tell = IGM_CreateSendMessageAction(c.menu, "post", &m);
    OnAccept(c, Var(c, kGameOptionsItem),
             IGM_CreateActionList(c.self, "options", open(MenuWord(c, menus::kGameOptionsPage)), tell));
  }
  const i32 list = Var(c, kLoadItem);
  OnAccept(c, list, Post(c.self, 21, list));
  // The sign of the value carries the direction: right posts the item's id, left the same id
  // negated.
  Bind(c, list, Post(c.self, 2, list), {kRight, kStickRight});
  Bind(c, list, Post(c.self, 2, -list), {kLeft, kStickLeft});
  if (bonus && Var(c, kBonusPage) >= 0) OnAccept(c, Var(c, kBonusItem), open(Var(c, kBonusPage)));
  if (bonus) OnAccept(c, Var(c, kBonusVideosItem), Post(c.self, 30, 0));
  // The numbers run parallel to videoItems and leave out 1, just as the item offsets leave out 4.
  const i32 videos[] = {0, 2, 3, 4, 5};
  const u32 videoItems[] = {kVideoItems, kVideoItems + 8, kVideoItems + 12, kVideoItems + 16, kVideoItems + 20};
  for (i32 i = 0; i < 5; ++i) OnAccept(c, Var(c, videoItems[i]), Post(c.self, 31, videos[i]));
  if (soundPage != -1) {
    const i32 sound = Var(c, kSoundItem);
    // Command 9 takes the direction as its value: 0 up, 1 down, 2 left, 3 right.
    Bind(c, sound, Post(c.self, 10, 0), {kButton1});
    Bind(c, sound, Post(c.self, 9, 3), {kRight, kStickRight});
    Bind(c, sound, Post(c.self, 9, 2), {kLeft, kStickLeft});
    Bind(c, sound, Post(c.self, 9, 0), {kUp, kStickUp});
    Bind(c, sound, Post(c.self, 9, 1), {kDown, kStickDown});
  }
  OnAccept(c, Var(c, kCreditsItem), Post(c.self, 32, 0));

  // The title: its effect, the backdrop, the music; the game world held.
  Var(c, kTitleEffect) = AI_EvalFunc_GFXCreateWithId_C(c.self, 17, kTitleLook);
  AI_EvalFunc_GFXSetFlag_C(c.menu, MenuWord(c, menus::kHudBackdrop), 0, 1);
  // Categories 0 to 2 are silenced before the title music starts; the other way round, the music
  // could be stopped too.
  for (i32 category = 0; category <= 2; ++category) SNDI_StopCategory(category);
  AI_EvalFunc_SNDPlay_C(c.self, 0, MOD_ResolveSound(kTitleMusic));
  OBJ_tdst_GameObject* camera = MOD_Object(MOD_ResolveObject(kCameraKey));
  if (camera) {
    // The camera is suspended before it is given the matrix of the title's camera spot below, so
    // its own behaviour does not move it away again.
    AI_EvalFunc_OBJSuspend_C(camera);
    AI_EvalFunc_OBJSetStatusFlags_C(camera, kCameraHeld, 0);
  }
  GameInterfaceManager_Deactivate(MOD_Object(MOD_ResolveObject(kHudKey)));
  AI_EvalFunc_MSGSendIdValue_C(c.menu, 111, 0, 0);
  if (OBJ_tdst_GameObject* view = MOD_Object(MOD_GetObjectWord(c.v, kCameraSpot)); camera && view)
    AI_EvalFunc_OBJCopyMatrix_C(camera, view);
  AI_EvalFunc_CAMSetFieldOfView_C(0, 1.3f);
  if (OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0)) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 234;
    m.i_Value = 0;
    m.pst_Sender = c.self;
    AI_EvalFunc_MSGSend_C(hero, &m);
  }
  const i32 black = AI_EvalFunc_GFXCreateWithId_C(c.self, 25, kBlackScreen);
  AI_EvalFunc_GFXSetInt_C(c.self, black, 25100, static_cast<i32>(0xff000000u));
  AI_EvalFunc_GFXSetFloat_C(c.self, black, 25000, 0.0f);
  AI_EvalFunc_GFXSetFloat_C(c.self, black, 25001, 1000000.0f);
  AI_EvalFunc_GFXSetFloat_C(c.self, black, 25002, 0.0f);
  // The switch comes last, so that the message handler takes over track 0 only once the items and
  // ids exist. The current track goes on to the video-return routine instead of building the pages
  // again.
  AI_EvalFunc_AITrackChange_C(0, MOD_ResolveFunction(MAINMENU_C_Messages));
  AI_EvalFunc_AITrackCurChange_C(MOD_ResolveFunction(MAINMENU_C_VideoReturn));
  return MOD_C_Done;
}
