// The interface model's settings word and page building: volume levels and
// their conversion, packing and unpacking the word, the profile's word, the
// page builders' limits, the option pages and the commands their items post.
#include <cmath>

#include "ai/library/ai_ino.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_snd.h"
#include "gfx/str/str.h"
#include "models/managers/interface_world.h"
#include "models/managers/menus/page_builder.h"
#include "models/managers/menus/settings_word.h"

namespace menus_settings_test {

namespace {

using namespace menus;
using namespace ifacetest;

// Byte offset in the game state of the word that packs the settings. Word() and SetWord() go
// through it.
constexpr u32 kGsSettings = 252;
constexpr u32 kMainMenuList = 0x0e00016cu;

// A level from 1 to 9 is an amplitude of level/9 in decibels, 20 * log10(level / 9), so 5 gives
// -5.1055. Level 0 has no logarithm and stands at -96; levels outside 0..9 take the value of the
// nearer end.
TEST(MenusVolumeLevels, LevelsAndCategoryVolumesConvertBothWays) {
  const float eight = 20.0f * std::log10(8.0f / 9.0f);
  const struct {
    i32 level;
    float volume;
  } toVolume[] = {{0, -96.0f}, {-3, -96.0f}, {9, 0.0f}, {12, 0.0f}, {8, eight}, {5, -5.1055f}, {1, -19.0849f}};
  for (const auto& c : toVolume) EXPECT_NEAR(MENUS_VolumeOfLevel(c.level), c.volume, 0.001f) << c.level;
  // The two ends are compared exactly, beyond the tolerance used in the table above.
  EXPECT_EQ(MENUS_VolumeOfLevel(9), 0.0f);
  EXPECT_EQ(MENUS_VolumeOfLevel(0), -96.0f);
  // The way back does not truncate: -1.5 is 9 * 10^(-0.075), about 7.57, and gives 8, while -0.4
  // is about 8.6 and gives 9. Volumes beyond either end are held at 0 or 9.
  const struct {
    float volume;
    i32 level;
  } toLevel[] = {{eight, 8}, {0.0f, 9}, {-96.0f, 0}, {-200.0f, 0}, {20.0f, 9}, {-5.1055f, 5}, {-19.0849f, 1},
                 {-1.5f, 8},  {-0.4f, 9}};
  for (const auto& c : toLevel) EXPECT_EQ(MENUS_LevelOfVolume(c.volume), c.level) << c.volume;
  // Every level comes back as itself.
  for (i32 level = 0; level <= 9; ++level) EXPECT_EQ(MENUS_LevelOfVolume(MENUS_VolumeOfLevel(level)), level);
}

class MenusSettings : public InterfaceWorld {
 protected:
  void SetUp() override {
    InterfaceWorld::SetUp();
    // -1 marks a page id as not set, so the model starts with none of these pages.
    for (u32 at : {kSoundPage, kSavePage, kCameraPage, kControlsPage, kLanguagePage, kLastOptionPage,
                   kGameOptionsPage, kOptionsPage})
      I(at) = -1;
    I(kVoice) = I(kAmbience) = I(kPreview) = -1;
    // The commands under test arrive as messages, so receiving is switched on and the object
    // marked active before a test posts one.
    AI_EvalFunc_MSGActivate_C(menu_);
    menu_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
  }
  // The input mask is set without naming an object, so it is put back to 0 here and does not carry
  // over into the next test.
  void TearDown() override {
    AI_EvalFunc_INOSetMask_C(0);
    InterfaceWorld::TearDown();
  }
  i32& I(u32 at) { return IntOf(menu_, at); }
  u32 Word() { return static_cast<u32>(GameState(kGsSettings)); }
  void SetWord(u32 w) { SetGameState(kGsSettings, static_cast<i32>(w)); }
  // Starts from -1, which is no valid level, so a query that writes nothing cannot pass for level
  // 0.
  i32 Level(i32 category) {
    i32 level = -1;
    Menus_GetVolumeLevel(menu_, &level, category);
    return level;
  }
  // Posts the message and runs the handler at once, so its effect can be checked as soon as this
  // returns.
  void Command(i32 type, i32 value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(menu_, &m);
    Run(menu_, 0, Menus_fn_Messages);
  }
};

TEST_F(MenusSettings, ALevelPastNineSetsTheVolumeAsNineDoesAndIsRefused) {
  StartSound();
  // The acceptance flag and the volume are separate results: 12 is refused with 0, yet the
  // category ends at the volume of level 9, and -1 likewise ends at that of level 0.
  const struct {
    i32 level, accepted;
    float volume;
  } cases[] = {{9, 1, 0.0f}, {12, 0, 0.0f}, {15, 0, 0.0f}, {0, 1, -96.0f}, {-1, 0, -96.0f}, {4, 1, -7.0437f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // -7 is neither answer, so both the 0 and the 1 have to be written by the call.
    i32 accepted = -7;
    Menus_SetVolumeLevel(menu_, &accepted, 1, c.level);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_NEAR(AI_EvalFunc_SNDGetCategoryVolume_C(1), c.volume, 0.001f);
  }
  // The volume row's step: from 8 to 9 is taken; past 9 or below 0 the
  // step is refused and the level stays.
  const struct {
    // The sign of the command is the direction and its size is the category plus one, which leaves
    // 0 unused. Command 3 raises category 2 from 5 to 6; command -2 lowers category 1 from 9 to 8.
    i32 from, command, to;
  } steps[] = {{8, 1, 9}, {9, 1, 9}, {0, -1, 0}, {1, -1, 0}, {5, 3, 6}, {9, -2, 8}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.from * 10 + s.command);
    const i32 category = s.command > 0 ? s.command - 1 : -s.command - 1;
    i32 accepted = 0;
    Menus_SetVolumeLevel(menu_, &accepted, category, s.from);
    Command(2, s.command);
    EXPECT_EQ(Level(category), s.to);
  }
}

TEST_F(MenusSettings, PackingTheVolumesRewritesBits16To27AndKeepsTheTop) {
  StartSound();
  // Three different levels, so a category packed into the wrong four bits would show in the word.
  const i32 levels[3] = {1, 2, 3};
  for (i32 c = 0; c < 3; ++c) {
    i32 accepted = 0;
    Menus_SetVolumeLevel(menu_, &accepted, c, levels[c]);
  }
  // Each level takes four bits: category 0 from bit 24, 1 from bit 20, 2 from bit 16. With
  // 0x5a5a5a5a the top 5 and the lower 5a5a stay and 123 goes between them, giving 0x51235a5a.
  const struct {
    u32 before, after;
  } cases[] = {{0xffffffffu, 0xf123ffffu}, {0x00000000u, 0x01230000u}, {0x5a5a5a5au, 0x51235a5au}};
  for (const auto& c : cases) {
    SetWord(c.before);
    Menus_PackVolumes(menu_);
    EXPECT_EQ(Word(), c.after) << std::hex << c.before;
  }
  // Back from the word: categories 0, 1, 2 from bits 24, 20, 16.
  SetWord(0x00950000u);
  Menus_ApplyVolumes(menu_);
  EXPECT_EQ(Level(0), 0);
  EXPECT_EQ(Level(1), 9);
  EXPECT_EQ(Level(2), 5);
}

TEST_F(MenusSettings, GameOptionsPackIntoTheLowBitsWithTheCameraLevelClamped) {
  // Bits 0 and 1 hold the camera level, bit 2 the first option and bit 3 the second; any nonzero
  // option counts as on. For {4, 1, 5} the level is reported and held at 3, so the bits are 4 + 8
  // + 3 = 0xf.
  const struct {
    i32 first, second, level;
    u32 bits;
    bool reported;
  } cases[] = {{0, 0, 0, 0x0, false}, {1, 0, 2, 0x6, false}, {0, 8, 3, 0xb, false},
               {4, 1, 5, 0xf, true},  {0, 0, -2, 0x0, true}, {0, 0, 1, 0x1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    calls_.Clear();
    // The low four bits start at 5, so old bits that are not cleared would show, and the ones
    // above them must all survive.
    SetWord(0xfffffff0u | 0x5u);
    SetGameState(244, c.first);
    SetGameState(16, c.second);
    SetGameState(284, c.level);
    Menus_PackGameOptions(menu_);
    EXPECT_EQ(Word(), 0xfffffff0u | c.bits);
    EXPECT_EQ(Reports(), c.reported ? std::vector<std::string>{"Camera insert frequency out of range"}
                                    : std::vector<std::string>{});
  }
  // Unpacked: the options as 4 and 8, the level to the camera manager.
  SetWord(0xeu);
  // Zeroed first, so the 2 found below can only come from unpacking 0xe, which is 8 + 4 + 2.
  SetGameState(284, 0);
  calls_.Clear();
  Menus_UnpackGameOptions(menu_);
  EXPECT_EQ(GameState(244), 4);
  EXPECT_EQ(GameState(16), 8);
  EXPECT_EQ(GameState(284), 2);  // the camera keeps its level in the game state
}

TEST_F(MenusSettings, TheLanguageOutsideTheCountPacksZeroAfterTheDiagnostic) {
  // The language takes bits 4 to 7. Here 4 is the highest valid number, and 5 and -1 are both
  // packed as 0, with a report.
  const struct {
    i32 language;
    u32 bits;
    bool reported;
  } cases[] = {{3, 0x30, false}, {0, 0x00, false}, {4, 0x40, false}, {5, 0x00, true}, {-1, 0x00, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    calls_.Clear();
    TEXT_gi_Language = c.language;
    // The field starts as 0xa, a value none of the cases produce, so even a language of 0 has to
    // clear it.
    SetWord(0xffffff0fu | 0xa0u);
    Menus_PackLanguage(menu_);
    EXPECT_EQ(Word(), 0xffffff0fu | c.bits);
    EXPECT_EQ(Reports(), c.reported ? std::vector<std::string>{"Language not valid"} : std::vector<std::string>{});
  }
}

TEST_F(MenusSettings, TheLastOptionAndTheInputMaskBits) {
  // Bit 9 is stored inverted: set means the option is 0, clear means it is 1. A word of zero
  // therefore switches the option on.
  const struct {
    u32 word;
    i32 lastOption;
  } unpack[] = {{0x000u, 1}, {0x200u, 0}, {0xfffffdffu, 1}, {0xffffffffu, 0}};
  for (const auto& c : unpack) {
    // 7 is neither unpacked value, so the check fails if nothing is written.
    SetGameState(192, 7);
    SetWord(c.word);
    Menus_UnpackLastOption(menu_);
    EXPECT_EQ(GameState(192), c.lastOption) << std::hex << c.word;
    // Packed again, the word is what it was.
    Menus_PackLastOption(menu_);
    EXPECT_EQ(Word(), c.word);
  }
  for (u32 word : {0x100u, 0x0u, 0xfffffeffu}) {
    SetWord(word);
    Menus_ApplyInputMask(menu_);
    EXPECT_EQ(AI_EvalFunc_INOGetMask_C() != 0, (word & 0x100u) != 0);
    // Flips bit 8 after the mask was applied, so packing can only restore the word by reading the
    // mask in force. For 0x100 the word becomes 0 and packing sets the bit again.
    SetWord(word ^ 0x100u);
    Menus_PackInputMask(menu_);
    EXPECT_EQ(Word(), word);
  }
}

TEST_F(MenusSettings, TheProfileWordKeepsTheRunningLanguageMaskAndProgressBits) {
  const u32 profile = static_cast<u32>(AI_EvalFunc_MNUGetOptionFlags_C());
  // The check below joins the two words with an OR, which is exact only while the profile has none
  // of the kept bits set.
  ASSERT_EQ(profile & 0xf1f0u, 0u);
  for (u32 running : {0xffffffffu, 0x00000000u, 0x12345678u}) {
    SetWord(running);
    Menus_ApplyProfileSettings(menu_);
    // 0xf1f0 covers the language in bits 4 to 7, the input mask in bit 8 and progress in bits 12
    // to 15. From 0x12345678 that keeps 0x5070; volumes, game options and the last option come
    // from the profile.
    EXPECT_EQ(Word(), (running & 0xf1f0u) | profile) << std::hex << running;
    EXPECT_EQ(GameState(192), (profile & 0x200u) ? 0 : 1);
    EXPECT_EQ(GameState(244), static_cast<i32>(profile & 4u));
    EXPECT_EQ(GameState(16), static_cast<i32>(profile & 8u));
  }
}

TEST_F(MenusSettings, StoringPacksEveryPartWithTheProgressBits) {
  StartSound();
  for (i32 c = 0; c < 3; ++c) {
    i32 accepted = 0;
    Menus_SetVolumeLevel(menu_, &accepted, c, 7 - c);
  }
  SetGameState(244, 1);
  SetGameState(16, 0);
  SetGameState(284, 2);
  SetGameState(192, 0);
  // Only bits 12 to 15 of this value belong in the word. The 0x5ff below them would upset the
  // language, mask and option bits if it were copied as well.
  SetGameState(8, 0x0000a5ff);
  TEXT_gi_Language = 3;
  AI_EvalFunc_INOSetMask_C(1);
  // Bits 28 to 31 and 10 to 11 belong to no packed part and have to survive the store.
  SetWord(0xf0000c00u);
  Menus_StoreSettings(menu_);
  // The volumes 7, 6, 5 give 0x0765 in the upper half, the last option at 0 sets 0x200, language 3
  // gives 0x30, and the first option with camera level 2 gives 6. The whole word is 0xf765af36.
  EXPECT_EQ(Word(), 0xf0000c00u | 0x07650000u | 0xa000u | 0x200u | 0x100u | 0x30u | 0x6u);
}

// ---------------------------------------------------------------------------
// Pages.

class MenusPages : public MenusSettings {
 protected:
  // Every text names its own index, so a test can tell from the string which entry was looked up.
  void SetUp() override {
    MenusSettings::SetUp();
    for (u32 bank : {kRegisterBank, kSaveBank, kOptionBank, kGameOptionBank, kBoxBank}) {
      std::vector<std::string> strings;
      for (i32 i = 0; i < 60; ++i) strings.push_back("t" + std::to_string(i));
      MakeBank(bank, strings);
    }
  }
  // The world list has to be set first because page creation depends on it, and the pages must
  // exist before they are wired. The last call empties the message box, so a test sees only what
  // its own actions post.
  void Build(u32 worldList = kMainMenuList) {
    SetGameState(296, static_cast<i32>(worldList));
    Run(menu_, 2, Menus_fn_CreatePages);
    Run(menu_, 2, Menus_fn_WirePages);
    Box(menu_);
  }
  IGM_Page* Page(u32 at) { return IGM_gp_Manager->GetPage(I(at)); }
  IGM_Item* Item(u32 at) { return IGM_gp_Manager->GetItem(I(at)); }
  // The item's actions run with the trigger at the position firing; the
  // messages they posted.
  std::vector<AI_tdst_Message> Fire(u32 trigger, IGM_Item* item, IGM_Page* page = nullptr) {
    // The trigger is set by hand for a single run of the actions and cleared again, since a
    // trigger left firing would set off actions in the next call. Reading the box also empties it,
    // so each result holds only its own messages.
    IGM_Trigger* t = IGM_gp_Manager->GetTrigger(I(trigger));
    EXPECT_NE(t, nullptr);
    t->m_Active = t->m_Fire = 1;
    item->RunActions(page);
    t->m_Active = t->m_Fire = 0;
    return Box(menu_);
  }
  // Flattens each message to id, type and value, so one message gives three numbers and none gives
  // an empty list.
  static std::vector<i32> Posted(const std::vector<AI_tdst_Message>& box) {
    std::vector<i32> out;
    for (const AI_tdst_Message& m : box) {
      out.push_back(m.i_Id);
      out.push_back(m.i_Type);
      out.push_back(m.i_Value);
    }
    return out;
  }
};

TEST_F(MenusPages, SaveSlotsVolumeRowsAndOptionItemsPostTheirCommands) {
  Build();
  for (u32 k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Posted(Fire(kAccept, Item(kSlotItems + 4 * k))), (std::vector<i32>{50, 20, static_cast<i32>(k)}));
    EXPECT_TRUE(Fire(kBack, Item(kSlotItems + 4 * k)).empty());
  }
  // The trigger ids lie four bytes apart, so these are entries 6 to 9 of the table: two for left,
  // then two for right.
  const u32 right = kTriggers + 32, stickRight = kTriggers + 36, left = kTriggers + 24, stickLeft = kTriggers + 28;
  // Volume row n posts n + 1 for right and -(n + 1) for left, so row 2 posts -3 for left, which is
  // the form the volume command reads. The camera level has a separate value for each direction, 6
  // and 7. Type 3 carries a page id, so this table can be filled only after Build has created the
  // pages.
  const struct {
    u32 item, trigger;
    std::vector<i32> posted;
  } cases[] = {
      {kVolumeItem0, right, {50, 2, 1}},       {kVolumeItem0, left, {50, 2, -1}},
      {kVolumeItem0, stickRight, {50, 2, 1}},  {kVolumeItem0, stickLeft, {50, 2, -1}},
      {kVolumeItem1, right, {50, 2, 2}},       {kVolumeItem2, left, {50, 2, -3}},
      {kVolumeItem0, kAccept, {}},             {kMaskItem, left, {50, 2, 8}},
      {kMaskItem, right, {50, 2, 8}},          {kLastOptionRow, right, {50, 2, 9}},
      {kCameraOption0, left, {50, 2, 4}},      {kCameraOption1, right, {50, 2, 5}},
      {kCameraLevelItem, right, {50, 2, 6}},   {kCameraLevelItem, left, {50, 2, 7}},
      {kGameOptionItem0, right, {50, 2, 1000}}, {kGameOptionItem1, left, {50, 2, 1001}},
      {kGameOptionItem2, right, {50, 2, 1002}}, {kGameOptionInfo, kAccept, {50, 2, 1003}},
      {kSoundItem, kAccept, {50, 3, I(kSoundPage)}}, {kLastOptionItem, kAccept, {50, 3, I(kLastOptionPage)}},
      {kCameraItem, kAccept, {50, 3, I(kCameraPage)}}, {kControlsItem, kAccept, {50, 3, I(kControlsPage)}},
      {kLanguageItem, kAccept, {50, 3, I(kLanguagePage)}}, {kGameOptionsItem, kAccept, {50, 3, I(kGameOptionsPage)}},
      {kLanguageItems + 8, kAccept, {50, 1, 2}}, {kQuitItem, kAccept, {50, 0, static_cast<i32>(kMainMenuList)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + "/" + std::to_string(c.trigger));
    // Fire runs the item's actions through the pointer, so a missing item has to end the test
    // here.
    ASSERT_NE(Item(c.item), nullptr);
    EXPECT_EQ(Posted(Fire(c.trigger, Item(c.item))), c.posted);
  }
}

TEST_F(MenusPages, TheSoundPageStopsItsPreviewsAndItsGaugesShowTheLevels) {
  StartSound();
  Build();
  IGM_Page* page = Page(kSoundPage);
  ASSERT_EQ(page->m_Actions.size(), 2u);  // back, and the stop on accept
  IGM_Trigger* accept = IGM_gp_Manager->GetTrigger(I(kAccept));
  // Both page actions run while only accept is firing, so the back action must stay silent and
  // just the stop message may appear.
  accept->m_Active = accept->m_Fire = 1;
  for (IGM_Action* a : page->m_Actions) a->Run(page);
  accept->m_Active = accept->m_Fire = 0;
  EXPECT_EQ(Posted(Box(menu_)), (std::vector<i32>{50, 1013, I(kSoundPage)}));
  const i32 levels[3] = {9, 3, 0};
  // The levels are set before the gauges are shown, because showing them is what copies the levels
  // over.
  for (i32 c = 0; c < 3; ++c) MENUS_SetCategoryLevel(c, levels[c]);
  Menus_ShowVolumeGauges(menu_);
  for (u32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const i32 gauge = I(kGauges + 4 * c);
    // The value is the level as a share of nine, so level 3 gives a third. The comparison is
    // exact, hence the same float division here.
    EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, gauge, 23004), static_cast<float>(levels[c]) / 9.0f);
    EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, gauge, 23000), 0.4f);
    EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, gauge, 23001), 0.4f + 0.06f * static_cast<float>(c));
    EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, gauge, 23002), 0.24f);
  }
}

TEST_F(MenusPages, TheLanguageItemExistsOnlyInTheMainMenuWorld) {
  // The main menu comes first on purpose: the second build runs in the same world and has to put
  // the language item's id back to -1, not leave the one from the first build.
  for (u32 list : {kMainMenuList, 0x3e000001u}) {
    SCOPED_TRACE(list);
    Build(list);
    const bool mainMenu = list == kMainMenuList;
    EXPECT_EQ(I(kLanguageItem) != -1, mainMenu);
    EXPECT_EQ(Page(kOptionsPage)->m_Items[0].size(), mainMenu ? 5u : 4u);
    // One item per language on the language page either way.
    EXPECT_EQ(Page(kLanguagePage)->m_Items[0].size(), 5u);
  }
}

TEST_F(MenusPages, NavigationWrapsRoundThePageItems) {
  Build();
  IGM_Page* page = Page(kPausePage);
  const std::vector<IGM_Item*>& items = page->m_Items[0];
  ASSERT_EQ(items.size(), 4u);
  // Triggers 16 and 20 step forward and 8 and 12 step back. With four items, forward from 3 lands
  // on 0 and back from 0 lands on 3.
  const struct {
    size_t from;
    u32 trigger;
    size_t to;
  } cases[] = {{3, kTriggers + 16, 0}, {3, kTriggers + 20, 0}, {0, kTriggers + 8, 3}, {0, kTriggers + 12, 3},
               {1, kTriggers + 16, 2}, {2, kTriggers + 8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.trigger));
    page->m_pSelected = items[c.from];
    // These actions change the selection of the page they are given, so the page is passed here,
    // unlike for the items that only post messages.
    Fire(c.trigger, items[c.from], page);
    EXPECT_EQ(page->m_pSelected, items[c.to]);
  }
  EXPECT_EQ(I(kTitleStyle), 4);
}

TEST_F(MenusPages, TheEleventhTogglableItemAndTheSixtyFifthEntryComeAfterTheirDiagnostics) {
  Build();
  const u32 self = plat::PtrToWord(menu_);
  AI_tdst_TextRef title{kSaveBank, 0};
  i32 page = -1;
  Menus_CreatePage(menu_, &page, self, &title, 0, 0.5f, 0.3f, 0.06f, 0);
  // This variable lies directly behind the ten-entry item table, so an eleventh id written there
  // would change it.
  const i32 guard = I(kFirstEntry);
  calls_.Clear();
  std::vector<i32> items;
  for (i32 n = 1; n <= 11; ++n) {
    i32 item = -1;
    // Unlike Menus_fn_PageAddTogglableItem, which builds nothing once ten are in use, this one
    // reports the eleventh item and still makes it.
    fn_PageAddTogglableItem(menu_, &item, self, &title);
    items.push_back(item);
    EXPECT_EQ(Reports().size(), n == 11 ? 1u : 0u) << n;
  }
  EXPECT_EQ(Reports(), std::vector<std::string>{"Menus fn_PageAddTogglableItem: Too much items used in page"});
  // The eleventh is made and on the page; the table kept the first ten and
  // the variable after it is untouched.
  EXPECT_NE(items[10], -1);
  EXPECT_EQ(IGM_gp_Manager->GetPage(page)->m_Items[0].size(), 11u);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(I(kToggleItems + 4 * i), items[i]);
  EXPECT_EQ(I(kFirstEntry), guard);
  // The count runs on past the table, so code that walks the table by this count has to stop at
  // ten.
  EXPECT_EQ(I(kToggleCount), 11);
  // Linking uses the ten kept.
  Menus_LinkPageItems(menu_, self);

  // Entries: the title took one; items up to the 64th entry pass quietly,
  // the 65th entry is made after the diagnostic.
  Menus_CreatePage(menu_, &page, self, &title, 0, 0.5f, 0.3f, 0.06f, 0);
  // The title is entry 1, so the loop starts at 2 and adds 63 items to reach 64. The next call
  // makes the 65th entry and is the first to report.
  calls_.Clear();
  i32 item = -1;
  for (i32 n = 2; n <= 64; ++n) fn_PageAddFadableItem(menu_, &item, self, &title, 1);
  EXPECT_TRUE(Reports().empty());
  Menus_PageAddFadableItemLaidOut(menu_, &item, self, &title, 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"Menus fn_PageAddFadableItem: Index of string too high"});
  EXPECT_NE(item, -1);
  EXPECT_EQ(IGM_gp_Manager->GetPage(page)->m_Items[1].size(), 1u + 64u);
}

TEST_F(MenusPages, TheStringRegistersTakeTheRegisterTextsAndAMissingOneIsEmpty) {
  MakeBank(kSpareBank, {"r0", "r1", "r2"});
  Build();
  for (i32 r = 0; r < 7; ++r) EXPECT_STREQ(STR_gac_Registers[r], ("t" + std::to_string(r)).c_str());
  // A reference whose texts run out: the rest are "".
  I(kRegisterTexts) = static_cast<i32>(kSpareBank);
  // The second word of the reference is the first text to use. Starting at 1 in a bank of three
  // leaves r1 and r2 for registers 0 and 1.
  I(kRegisterTexts + 4) = 1;
  Menus_SetStringRegisters(menu_);
  // Build has already filled all seven registers, so the empty strings show that a missing text
  // clears the old one.
  const char* expected[7] = {"r1", "r2", "", "", "", "", ""};
  for (i32 r = 0; r < 7; ++r) EXPECT_STREQ(STR_gac_Registers[r], expected[r]) << r;
}

}  // namespace

}  // namespace menus_settings_test
