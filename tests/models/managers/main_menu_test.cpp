// The main menu: the initialisation that keeps the settings across the
// global reinitialisation and fills the map table, the front end's commands
// (map starts, the load list, loads, New Game, Credits), the secret button
// sequence and the wait for the load result.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_gfx.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "effects/gfx/gfx_screen_set.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "demo/demo_tree.h"
#include "frontend/profile/profile.h"
#include "input/gamepads_writer.h"
#include "models/managers/interface_world.h"
#include "models/managers/main_menu/main_menu.h"
#include "platform/input_scripted.h"
#include "models/runtime/scripted_pad.h"

namespace main_menu_test {

namespace {

using namespace mainmenu;
using ifacetest::InterfaceWorld;

constexpr u32 kMenuModel = 0x6E400034u, kMenuVars = 0x6E400035u, kMenuInstance = 0x6E400036u;
constexpr u32 kKept[] = {0, 4, 8, 12, 152, 156, 176, 188, 216, 224, 240, 252, 260, 272, 280, 292, 296, 304};
constexpr i32 kSequenceButtons[8] = {1, 2, 3, 1, 4, 5, 6, 7};

class MainMenuWorld : public InterfaceWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = InterfaceWorld::ExtraKeys();
    keys.push_back(0x0b0041d2u);
    return keys;
  }
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = InterfaceWorld::ExtraFunctions();
    for (u32 k : {MAINMENU_C_TitleWatch, MAINMENU_C_LoadList, MAINMENU_C_LoadWait, MAINMENU_C_NoSave,
                  MAINMENU_C_Messages, MAINMENU_C_VideoReturn})
      keys.push_back(k);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    InterfaceWorld::AddFiles(b);
    aitool::Vars v;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(
        aitool::ModelLayout(MAINMENU_gst_Model, {{"i_LoadItem", {5}}, {"i_LoadPage", {40}}}),
        &v, &error))
        << error;
    b.AddFile(kMenuVars, aitool::VarsFile(v));
    b.AddFile(kMenuModel, aitool::ModelFile({{kMenuVars, ".ova"}}));
    b.AddFile(kMenuInstance, aitool::InstanceFile(kMenuModel, 0));
  }
  void SetUp() override {
    InterfaceWorld::SetUp();
    saved_ = PCMenu_gp_Manager;
    PCMenu_gp_Manager = &frontEnd_;
    WOR_gpst_CurrentWorld = World();
    main_ = Scripted(kMenuInstance);
    AI_EvalFunc_MSGActivate_C(main_);
    main_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
    for (i32 i = 0; i < kSecretLength; ++i) I(kSecret + 4 * static_cast<u32>(i)) = kSequenceButtons[i];
    MakeBank(0x0b0041d2u, {"Main"});
    ENG_gf_GameTime = 100.0f;
    calls_.Clear();
  }
  void TearDown() override {
    PCMenu_gp_Manager = saved_;
    AI_gpst_UniverseInstance = nullptr;
    InterfaceWorld::TearDown();
  }

  i32& I(u32 at) { return IntOf(main_, at); }
  // A front-end command into the menu's box, then the handler's run.
  int Command(i32 type, i32 value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(main_, &m);
    return Run(main_, 0, MainMenu_fn_Messages);
  }
  int Init() { return Run(main_, 1, MainMenu_fn_Init); }
  // The world change asked of the Global object: (world list, checkpoint).
  std::pair<i32, i32> Asked() { return {GameState(272), GameState(0)}; }
  bool WorldChanging() { return G()->mf_MapChangeTime >= 0.0f; }

  PCMenuManager frontEnd_;
  PCMenuManager* saved_ = nullptr;
  OBJ_tdst_GameObject* main_ = nullptr;
};

// The map list starts the entry's world list at its checkpoint, the profile
// settings applied first; a map number outside the table changes nothing.
TEST_F(MainMenuWorld, MapStarts) {
  ASSERT_EQ(Init(), MOD_C_Done);
  struct Case {
    i32 entry;
    bool starts;
    i32 list, checkpoint;
  } cases[] = {
      {0, true, 0x2200b526, 0x2200b794},  {8, true, 0x4d0006e2, 0x4d001362}, {36, true, 0x2b005c22, 0x2b00670b},
      {126, false, 0, 0},                 {-1, false, 0, 0},
      // The last entry of the table still starts (its checkpoint is none).
      {125, true, I(kWorldLists + 4 * 125), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SetGameState(272, 11);
    SetGameState(0, 12);
    SetGameState(252, 0xffff);
    G()->mf_MapChangeTime = -1.0f;
    ASSERT_EQ(Command(1001, c.entry), MOD_C_Done);
    EXPECT_EQ(Asked(), c.starts ? std::make_pair(c.list, c.checkpoint) : std::make_pair(11, 12));
    EXPECT_EQ(WorldChanging(), c.starts);
    // The settings word took the profile's option flags.
    EXPECT_EQ(GameState(252) != 0xffff, c.starts);
  }
  EXPECT_EQ(I(kCheckpoints + 4 * 125), -1);
}

// The options commands set their game-state variables as the in-game
// interface does.
TEST_F(MainMenuWorld, OptionCommands) {
  struct Case {
    i32 command;
    u32 at;
  } cases[] = {{2000, 244}, {2001, 16}, {2003, 216}, {2004, 188}, {2005, 152}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const Case& other : cases) SetGameState(other.at, 0);
    ASSERT_EQ(Command(c.command, 5), MOD_C_Done);
    for (const Case& other : cases) EXPECT_EQ(GameState(other.at), other.at == c.at ? 1 : 0);
    ASSERT_EQ(Command(c.command, 0), MOD_C_Done);
    EXPECT_EQ(GameState(c.at), 0);
  }
}

// The load page's command: with the save system ready the load list fills,
// else the no-save box waits on track 3; another page changes nothing.
TEST_F(MainMenuWorld, TheLoadPageCommand) {
  struct Case {
    i32 ready, page;
    u32 track;
  } cases[] = {{1, 40, MAINMENU_C_LoadList}, {0, 40, MAINMENU_C_NoSave}, {1, 41, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ready * 100 + c.page);
    IntOf(menu_, menus::kSaveReady) = c.ready;
    InstanceOf(main_)->apst_Tracks[3] = nullptr;
    ASSERT_EQ(Command(3, c.page), MOD_C_Done);
    EXPECT_EQ(TrackOf(main_, 3), c.track ? Function(c.track) : nullptr);
  }
}

// The load list scrolls right (the list item) and left (its negative) within
// saves 0 to 9; a change plays the step sound and refills the list.
TEST_F(MainMenuWorld, TheLoadListStaysWithinTheSaves) {
  struct Case {
    i32 first, value, after;
  } cases[] = {{0, -5, 0}, {0, 5, 1}, {9, 5, 9}, {9, -5, 8}, {4, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    SCOPED_TRACE(c.value);
    I(kFirstSave) = c.first;
    InstanceOf(main_)->apst_Tracks[3] = nullptr;
    ASSERT_EQ(Command(2, c.value), MOD_C_Done);
    EXPECT_EQ(I(kFirstSave), c.after);
    EXPECT_EQ(TrackOf(main_, 3), c.after != c.first ? Function(MAINMENU_C_LoadList) : nullptr);
  }
}

// A load takes a save entry 0 to 9 and waits on track 3; others change
// nothing.
TEST_F(MainMenuWorld, LoadEntries) {
  for (i32 entry : {10, -1, 3, 0, 9}) {
    SCOPED_TRACE(entry);
    I(kFirstSave) = 7;
    InstanceOf(main_)->apst_Tracks[3] = nullptr;
    ASSERT_EQ(Command(21, entry), MOD_C_Done);
    const bool loads = entry >= 0 && entry <= 9;
    EXPECT_EQ(I(kFirstSave), loads ? entry : 7);
    EXPECT_EQ(TrackOf(main_, 3), loads ? Function(MAINMENU_C_LoadWait) : nullptr);
  }
}

// The secret sequence: button 10 held and the next button just pressed; a
// pause of more than 1.5 s or a release of button 10 starts it again; the
// eighth button starts the secret world list.
TEST_F(MainMenuWorld, TheSecretSequence) {
  auto press = [&](i32 button, bool hold = true) {
    INO_gul_Buttons = hold ? 1u << 10 : 0u;
    INO_gul_PrevButtons = INO_gul_Buttons;
    INO_gul_Buttons |= 1u << button;
    ASSERT_EQ(Run(main_, 0, MainMenu_fn_Messages), MOD_C_Done);
  };
  press(kSequenceButtons[0]);
  press(kSequenceButtons[1]);
  EXPECT_EQ(I(kSecretPos), 2);
  ENG_gf_GameTime += 1.6f;
  press(kSequenceButtons[2]);
  EXPECT_EQ(I(kSecretPos), 0);
  press(kSequenceButtons[0]);
  ENG_gf_GameTime += 1.4f;
  press(kSequenceButtons[1]);
  EXPECT_EQ(I(kSecretPos), 2);
  press(kSequenceButtons[2], false);
  EXPECT_EQ(I(kSecretPos), 2);
  press(kSequenceButtons[3]);
  EXPECT_EQ(I(kSecretPos), 2);  // a button out of turn does not advance
  I(kSecretPos) = 0;
  SetGameState(272, 0);
  for (i32 b : kSequenceButtons) press(b);
  EXPECT_EQ(I(kSecretPos), 0);
  EXPECT_EQ(Asked(), std::make_pair(0x310424b6, 0x31042501));
  INO_gul_Buttons = INO_gul_PrevButtons = 0;
}

// The initialisation keeps the 18 game-state variables across the global
// reinitialisation; the others return to their first values.
TEST_F(MainMenuWorld, InitKeepsTheSettings) {
  AI_gpst_UniverseInstance = InstanceOf(gameState_);
  for (u32 at = 0; at <= 320; at += 4) SetGameState(at, static_cast<i32>(1000 + at));
  ASSERT_EQ(Init(), MOD_C_Done);
  for (u32 at = 0; at <= 320; at += 4) {
    SCOPED_TRACE(at);
    bool kept = false;
    for (u32 k : kKept) kept = kept || k == at;
    if (at == 252 || at == 192 || at == 284)
      continue;  // the settings word is packed and applied again (284: the action-shot level it holds)
    EXPECT_EQ(GameState(at), kept ? static_cast<i32>(1000 + at) : 0);
  }
  EXPECT_EQ(static_cast<u32>(I(kTexts)), 0x0b0041d2u);
  EXPECT_EQ(I(kTexts + 4), 0);
  EXPECT_EQ(I(kWorldLists), 0x2200b526);
  EXPECT_EQ(I(kCheckpoints + 4), static_cast<i32>(0x2200cb57u));
}

// New Game and Credits apply the profile settings before leaving the menu.
TEST_F(MainMenuWorld, NewGameAndCreditsApplyTheSettings) {
  for (i32 command : {999, 2007}) {
    SCOPED_TRACE(command);
    SetGameState(252, 0xffff);
    SetGameState(308, 0);
    ASSERT_EQ(Command(command, 0), MOD_C_Done);
    EXPECT_NE(GameState(252), 0xffff);
    EXPECT_EQ(GameState(308), command == 2007 ? 1 : 0);
  }
  EXPECT_EQ(GameState(272), 0x0b00a848);
}

// A load answering 1 restores the saved globals and half a second later
// starts the stored checkpoint's world list; one answering 2 ends once the
// front end has shown it.
TEST_F(MainMenuWorld, TheLoadResult) {
  AI_gpst_UniverseInstance = InstanceOf(gameState_);
  SetGameState(272, 0x2200b526);
  SetGameState(0, 0x77);
  InstanceOf(main_)->apst_Tracks[3] = Function(MAINMENU_C_LoadWait);
  G()->mf_MapChangeTime = -1.0f;
  PCHD_SetLastResult(3, 1);
  EXPECT_EQ(Run(main_, 3, MainMenu_fn_LoadWait), MOD_C_Keep);
  EXPECT_FALSE(WorldChanging());
  ENG_gf_GameTime += 0.5f;
  EXPECT_EQ(Run(main_, 3, MainMenu_fn_LoadWait), MOD_C_Done);
  EXPECT_TRUE(WorldChanging());
  EXPECT_EQ(Asked(), std::make_pair(0x2200b526, 0x77));
  EXPECT_EQ(TrackOf(main_, 3), nullptr);

  G()->mf_MapChangeTime = -1.0f;
  InstanceOf(main_)->apst_Tracks[3] = Function(MAINMENU_C_LoadWait);
  InstanceOf(main_)->al_NodeSlots[3] = 0;
  PCHD_SetLastResult(3, 0);  // the load failed: result 2
  EXPECT_EQ(Run(main_, 3, MainMenu_fn_LoadWait), MOD_C_Done);
  EXPECT_EQ(TrackOf(main_, 3), Function(MAINMENU_C_LoadWait));
  frontEnd_.m_iMessageAnswer = 1;  // the front end has shown it
  EXPECT_EQ(Run(main_, 3, MainMenu_fn_LoadWait), MOD_C_Done);
  EXPECT_EQ(TrackOf(main_, 3), nullptr);
  EXPECT_FALSE(WorldChanging());
}

// The load list: the rows of the saves around the first one shown get their
// empty icons (none before save 0 or after save 9), the arrows at the ends
// of the list hide, the page opens and the no-save watch follows; a first
// save outside 0-9 is taken at the nearest end.
TEST_F(MainMenuWorld, TheLoadListFillsTheRowsAroundTheFirstSave) {
  const i32 set = AI_EvalFunc_GFXCreateWithId_C(main_, 24, 82);
  ASSERT_EQ(set, 82);
  for (i32 slot = 0; slot < 2; ++slot) GFX_CreateQuadElement1(main_, 82, slot, 0, 0, 0, 0.1f, 0.1f, 0, 0);
  IntOf(menu_, menus::kSaveReady) = 1;
  struct Case {
    i32 first;
    std::vector<std::string> rows;
    u32 left, right;
  } cases[] = {
      {0, {"MainMenu_PlaceSlotElement 1 0", "MainMenu_PlaceSlotElement 2 0"}, 0, 1},
      {4, {"MainMenu_PlaceSlotElement 0 0", "MainMenu_PlaceSlotElement 1 0", "MainMenu_PlaceSlotElement 2 0"}, 1, 1},
      {9, {"MainMenu_PlaceSlotElement 0 0", "MainMenu_PlaceSlotElement 1 0"}, 1, 0},
      {12, {"MainMenu_PlaceSlotElement 0 0", "MainMenu_PlaceSlotElement 1 0"}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    I(kFirstSave) = c.first;
    InstanceOf(main_)->apst_Tracks[3] = Function(MAINMENU_C_LoadList);
    calls_.Clear();
    ASSERT_EQ(Run(main_, 3, MainMenu_fn_LoadList), MOD_C_Done);
    EXPECT_EQ(calls_.Named("MainMenu_PlaceSlotElement"), c.rows);
    EXPECT_EQ(GFX_ElementGetFlags(main_, 82, 0) & 1u, c.left);
    EXPECT_EQ(GFX_ElementGetFlags(main_, 82, 1) & 1u, c.right);
    EXPECT_EQ(GFX_ElementGetFlags(main_, 82, 3) & 1u, 1u);
    EXPECT_EQ(TrackOf(main_, 3), Function(MAINMENU_C_NoSave));
  }
  // The save system not ready: the no-save box, the track ends, no row.
  IntOf(menu_, menus::kSaveReady) = 0;
  I(kFirstSave) = 4;
  InstanceOf(main_)->apst_Tracks[3] = Function(MAINMENU_C_LoadList);
  calls_.Clear();
  ASSERT_EQ(Run(main_, 3, MainMenu_fn_LoadList), MOD_C_Done);
  EXPECT_TRUE(calls_.Named("MainMenu_PlaceSlotElement").empty());
  EXPECT_EQ(GFX_ElementGetFlags(main_, 82, 3) & 1u, 0u);
  EXPECT_EQ(TrackOf(main_, 3), nullptr);
}

// ---------------------------------------------------------------------------
// Pages.

class MainMenuPages : public MainMenuWorld {
 protected:
  void SetUp() override {
    MainMenuWorld::SetUp();
    for (u32 bank : {ifacetest::kRegisterBank, ifacetest::kSaveBank, ifacetest::kOptionBank,
                     ifacetest::kGameOptionBank, ifacetest::kBoxBank}) {
      std::vector<std::string> strings;
      for (i32 i = 0; i < 60; ++i) strings.push_back("t" + std::to_string(i));
      MakeBank(bank, strings);
    }
  }
  // The interface's pages, then the main menu's: the load pages and the map
  // list, then the main pages.
  void Build(i32 unlocks) {
    SetGameState(8, unlocks);
    Run(menu_, 2, Menus_fn_CreatePages);
    ASSERT_EQ(Init(), MOD_C_Done);
    ASSERT_EQ(Run(main_, 2, MainMenu_fn_CreateLoadPages), MOD_C_Done);
    ASSERT_EQ(Run(main_, 2, MainMenu_fn_CreatePages), MOD_C_Done);
    Box(menu_);
    Box(main_);
  }
  IGM_Item* Item(u32 at) { return IGM_gp_Manager->GetItem(I(at)); }
  // The item's actions run with the interface's trigger at the position
  // firing; the commands posted to the main menu.
  std::vector<i32> Fire(u32 trigger, IGM_Item* item) {
    IGM_Trigger* t = IGM_gp_Manager->GetTrigger(IntOf(menu_, trigger));
    EXPECT_NE(t, nullptr);
    if (!t || !item) return {};
    t->m_Active = t->m_Fire = 1;
    item->RunActions(nullptr);
    t->m_Active = t->m_Fire = 0;
    std::vector<i32> out;
    for (const AI_tdst_Message& m : Box(main_)) {
      out.push_back(m.i_Id);
      out.push_back(m.i_Type);
      out.push_back(m.i_Value);
    }
    Box(menu_);
    return out;
  }
};

// Every item of the main menu posts its command: New Game, the load page and
// its list (accept, right, left), the bonus videos, Credits, the map items
// on every page of the map list and the title's start.
TEST_F(MainMenuPages, TheItemsPostTheirCommands) {
  Build(0x1000);
  const u32 accept = menus::kTriggers, left = menus::kTriggers + 24, right = menus::kTriggers + 32,
            button9 = menus::kTriggers + 40;
  const i32 list = I(kLoadItem);
  const struct {
    u32 item, trigger;
    std::vector<i32> posted;
  } cases[] = {
      {kNewGameItem, accept, {50, 999, 0}},      {kLoadGameItem, accept, {50, 3, I(kLoadPage)}},
      {kLoadItem, accept, {50, 21, list}},       {kLoadItem, right, {50, 2, list}},
      {kLoadItem, left, {50, 2, -list}},         {kCreditsItem, accept, {50, 32, 0}},
      {kVideoItems, accept, {50, 31, 0}},        {kVideoItems + 8, accept, {50, 31, 2}},
      {kVideoItems + 20, accept, {50, 31, 5}},   {kBonusVideosItem, accept, {50, 30, 0}},
      {kMapItems, accept, {50, 1001, 0}},        {kMapItems + 4 * 29, accept, {50, 1001, 29}},
      {kMapItems + 4 * 30, accept, {50, 1001, 30}}, {kMapItems + 4 * 125, accept, {50, 1001, 125}},
      {kStartItem, button9, {50, 1004, 0}},      {kNewGameItem, left, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + "/" + std::to_string(c.trigger));
    ASSERT_NE(Item(c.item), nullptr);
    EXPECT_EQ(Fire(c.trigger, Item(c.item)), c.posted);
  }
  // The interface knows the main menu (the target of 50/8); the handler runs
  // on track 0 and the current track returns from the title's video.
  EXPECT_EQ(static_cast<u32>(IntOf(menu_, menus::kMainMenu)), plat::PtrToWord(main_));
  EXPECT_EQ(TrackOf(main_, 0), Function(MAINMENU_C_Messages));
  EXPECT_EQ(TrackOf(main_, 2), Function(MAINMENU_C_VideoReturn));
}

// The bonus page and its item exist only once bit 0x1000 of game-state byte
// 8 is set; the extras page keeps Credits either way.
TEST_F(MainMenuPages, TheBonusPageNeedsItsUnlock) {
  I(kBonusItem) = -1;
  I(kBonusPage) = -1;
  Build(0);
  EXPECT_EQ(Item(kBonusItem), nullptr);
  EXPECT_EQ(I(kBonusPage), -1);
  ASSERT_NE(Item(kCreditsItem), nullptr);
  EXPECT_EQ(Fire(menus::kTriggers, Item(kCreditsItem)), (std::vector<i32>{50, 32, 0}));
}

// The title's watch through a scripted controller on player 0: the first
// stick on the move axes, the second on the Z and RX axes.
class MainMenuTitle : public MainMenuWorld {
 protected:
  void SetUp() override {
    MainMenuWorld::SetUp();
    pad_.Install(true);
  }
  void TearDown() override {
    pad_.Remove();
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    MainMenuWorld::TearDown();
  }
  void Sticks(float x, float y, float x2, float y2) { pad_.Sticks(x, y, x2, y2); }

  modeltest::ScriptedPad pad_;
};

// A button just pressed, or either stick of player 0 pushed beyond 0.25,
// marks input seen and restarts the input clock; less leaves both alone.
TEST_F(MainMenuTitle, TheTitleSeesAButtonOrEitherStickBeyondAQuarter) {
  const struct {
    const char* what;
    float x, y, x2, y2;
    i32 button;
    bool seen;
  } cases[] = {
      {"nothing", 0.0f, 0.0f, 0.0f, 0.0f, -1, false},
      {"first stick at 0.3 sideways", 0.3f, 0.0f, 0.0f, 0.0f, -1, true},
      {"first stick at 0.2 up", 0.0f, 0.2f, 0.0f, 0.0f, -1, false},
      {"first stick at 0.3 up", 0.0f, 0.3f, 0.0f, 0.0f, -1, true},
      {"first stick at 0.2 sideways", 0.2f, 0.0f, 0.0f, 0.0f, -1, false},
      // The length of the push counts, not each axis alone.
      {"first stick at 0.2 both ways", 0.2f, 0.2f, 0.0f, 0.0f, -1, true},
      {"first stick at 0.15 both ways", 0.15f, 0.15f, 0.0f, 0.0f, -1, false},
      {"second stick at 0.35 sideways", 0.0f, 0.0f, 0.35f, 0.0f, -1, true},
      {"second stick at 0.3 up", 0.0f, 0.0f, 0.0f, 0.3f, -1, true},
      {"second stick at 0.2 up", 0.0f, 0.0f, 0.0f, 0.2f, -1, false},
      {"second stick at 0.2 sideways", 0.0f, 0.0f, 0.2f, 0.0f, -1, false},
      {"second stick at 0.2 both ways", 0.0f, 0.0f, 0.2f, 0.2f, -1, true},
      {"button 6 just pressed", 0.0f, 0.0f, 0.0f, 0.0f, 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sticks(c.x, c.y, c.x2, c.y2);
    INO_Update();
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    if (c.button >= 0) INO_gul_Buttons = 1u << c.button;
    ENG_gf_GameTime += 1.0f;
    I(kInputSeen) = 0;
    FloatOf(main_, kInputTime) = 3.0f;
    ASSERT_EQ(Run(main_, 2, MainMenu_fn_TitleWatch), MOD_C_Done);
    EXPECT_EQ(I(kInputSeen), c.seen ? 1 : 0);
    EXPECT_EQ(FloatOf(main_, kInputTime), c.seen ? AI_EvalFunc_TIMEGet_C() : 3.0f);
  }
}

}  // namespace

}  // namespace main_menu_test
