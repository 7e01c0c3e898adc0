// The boot sequence: the settings word applied, the save-system waits and
// their statuses, the video chain's steps and the main-menu request, and
// the message-box pages.
#include "ai/library/ai_ino.h"
#include "ai/library/ai_snd.h"
#include "frontend/profile/profile.h"
#include "models/managers/interface_world.h"

namespace boot_sequence_test {

namespace {

using namespace boot;
using namespace ifacetest;

constexpr u32 kMainMenuList = 0x0e00016cu;

// Drives the boot object's routines directly: a test seeds its variables, the save statuses and
// track 1, runs one routine, then reads back the track, the variables and the global game states.
class BootSequence : public InterfaceWorld {
 protected:
  void SetUp() override {
    InterfaceWorld::SetUp();
    // The bank holds more strings than the settings code should load, so a load that runs too far
    // shows up in register 7.
    MakeBank(kRegisterBank, {"a", "b", "c", "d", "e", "f", "g", "h", "line"});
    AI_TextRefMake(kRegisterBank, 0, &regs_);
    // The text reference is kept as two consecutive words, the bank key first and the index 4
    // bytes on.
    I(kRegisters) = static_cast<i32>(regs_.ul_Key);
    I(kRegisters + 4) = regs_.l_Index;
    // The dash marks a register as untouched, since no string in the bank is a dash.
    for (u32 r = 0; r < STR_kRegisterCount; ++r) STR_SetStringRegister(static_cast<i32>(r), "-");
    PCHD_ClearLastResults();
  }
  void TearDown() override {
    AI_EvalFunc_INOSetMask_C(0);
    PCHD_ClearLastResults();
    // The statuses outlive the fixture, so four of them are left at 1 rather than cleared.
    for (i32 i : {1, 2, 4, 5}) PCHD_SetLastResult(i, 1);
    InterfaceWorld::TearDown();
  }
  i32& I(u32 at) { return IntOf(boot_, at); }
  // Sets a save status to 1 (ok) or 2 (failed).
  static void Status(i32 index, i32 value) { PCHD_SetLastResult(index, value == 1 ? 1 : 0); }
  // Only places the function on track 1. The tests run the routine separately, so a later change
  // of the track is the routine's own doing.
  void SetTrack(u32 key) { InstanceOf(boot_)->apst_Tracks[1] = Function(key); }
  AI_tdst_Function* Track() { return TrackOf(boot_, 1); }

  AI_tdst_TextRef regs_{};
};

TEST_F(BootSequence, TheSettingsWordSetsVolumesOptionsMaskAndLanguage) {
  StartSound();
  // Level 3 differs from the three expected levels, so a category that was skipped would be
  // noticed.
  for (i32 c = 0; c < 3; ++c) MENUS_SetCategoryLevel(c, 3);
  // Read by hex digits from the right: 1 is the level in state 284, 2 the language, 3 turns the
  // mask on and state 192 off, 5 is the level of category 2 and 9 that of category 1.
  BootSequence_ApplySettings(boot_, 0x00950321u);
  const i32 expected[3] = {0, 9, 5};
  for (i32 c = 0; c < 3; ++c) EXPECT_EQ(MENUS_LevelOfVolume(AI_EvalFunc_SNDGetCategoryVolume_C(c)), expected[c]) << c;
  // The volumes fit 20 * log10(level / 9): level 5 gives -5.1055 and level 9 gives 0. Level 0 has
  // no logarithm and gets the floor of -96.
  EXPECT_NEAR(AI_EvalFunc_SNDGetCategoryVolume_C(2), -5.1055f, 0.001f);
  EXPECT_EQ(AI_EvalFunc_SNDGetCategoryVolume_C(0), -96.0f);
  EXPECT_EQ(AI_EvalFunc_SNDGetCategoryVolume_C(1), 0.0f);
  EXPECT_EQ(GameState(284), 1);
  EXPECT_EQ(GameState(244), 0);
  EXPECT_EQ(GameState(16), 0);
  EXPECT_EQ(GameState(192), 0);
  EXPECT_NE(AI_EvalFunc_INOGetMask_C(), 0);
  EXPECT_EQ(TEXT_GetLanguage(), 2);
  const char* registers[7] = {"a", "b", "c", "d", "e", "f", "g"};
  for (i32 r = 0; r < 7; ++r) EXPECT_STREQ(STR_gac_Registers[r], registers[r]);
  EXPECT_STREQ(STR_gac_Registers[7], "-");
  EXPECT_TRUE(Reports().empty());
}

// Bits 0-1 go to state 284, bit 2 to state 244 as 4, bit 3 to state 16 as 8, bits 4-7 are the
// language, bit 8 turns the mask on and bit 9 clears state 192. For 0x233 that means level 3,
// language 3, mask off and state 192 at 0.
TEST_F(BootSequence, OptionsAndLanguagePerWord) {
  const struct {
    u32 word;
    i32 first, second, level, last, language;
    bool maskOn, reported;
  } cases[] = {
      {0x0000000cu, 4, 8, 0, 1, 0, false, false},
      {0x00000233u, 0, 0, 3, 0, 3, false, false},
      {0x00000150u, 0, 0, 0, 1, 0, true, true},   // language 5: refused
      {0x000003f6u, 4, 0, 2, 0, 0, true, true},   // language 15: refused
      {0x00000040u, 0, 0, 0, 1, 4, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.word));
    calls_.Clear();
    // Written straight to the global, so a refused language must leave this 0 in place.
    TEXT_gi_Language = 0;
    STR_SetStringRegister(0, "-");
    BootSequence_ApplySettings(boot_, c.word);
    EXPECT_EQ(GameState(244), c.first);
    EXPECT_EQ(GameState(16), c.second);
    EXPECT_EQ(GameState(284), c.level);
    EXPECT_EQ(GameState(192), c.last);
    EXPECT_EQ(AI_EvalFunc_INOGetMask_C() != 0, c.maskOn);
    EXPECT_EQ(TEXT_GetLanguage(), c.language);
    // A refused language also skips the loading of the registers, while the options still apply:
    // 0x3f6 sets state 244 to 4 all the same.
    EXPECT_STREQ(STR_gac_Registers[0], c.reported ? "-" : "a");
    EXPECT_EQ(Reports(), c.reported ? std::vector<std::string>{"Language not valid"} : std::vector<std::string>{});
  }
}

// Waiting and choosing move on even when status 2 has failed. The settings routine depends on
// status 1: success leads to the videos, failure back to the wait, whatever status 5 says.
TEST_F(BootSequence, TheSaveSystemStatusesChooseTheNextRoutine) {
  const struct {
    const char* name;
    u32 track;
    int (*routine)();
    i32 s1, s2, s5;
    u32 next;  // 0: the track stays
  } cases[] = {
      {"wait, ready", BOOT_C_SaveWait, BootSequence_fn_SaveWait, 1, 1, 1, BOOT_C_SaveChoice},
      {"wait, failed", BOOT_C_SaveWait, BootSequence_fn_SaveWait, 1, 2, 1, BOOT_C_SaveChoice},
      {"choice, saves", BOOT_C_SaveChoice, BootSequence_fn_SaveChoice, 1, 1, 1, BOOT_C_Settings},
      {"choice, failed", BOOT_C_SaveChoice, BootSequence_fn_SaveChoice, 1, 2, 2, BOOT_C_Settings},
      {"settings, read", BOOT_C_Settings, BootSequence_fn_Settings, 1, 1, 1, BOOT_C_Videos},
      {"settings, failed", BOOT_C_Settings, BootSequence_fn_Settings, 2, 1, 1, BOOT_C_SaveWait},
      {"settings, failed without saves", BOOT_C_Settings, BootSequence_fn_Settings, 2, 1, 2, BOOT_C_SaveWait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PCHD_ClearLastResults();
    Status(1, c.s1);
    Status(2, c.s2);
    Status(5, c.s5);
    // 7 is not a step of the chain, so a reset to 0 can be told from a step left alone. Only the
    // move to the videos resets it.
    I(kVideoStep) = 7;
    SetTrack(c.track);
    Run(boot_, 1, c.routine);
    EXPECT_EQ(Track(), Function(c.next ? c.next : c.track));
    EXPECT_EQ(I(kVideoStep), c.next == BOOT_C_Videos ? 0 : 7);
  }
  // Row 440 waits on a status the query never gives.
  for (i32 s2 : {1, 2}) {
    PCHD_ClearLastResults();
    Status(2, s2);
    // The track holds a different routine from the one run, so finding it unchanged proves that
    // the retry routine moved nothing.
    SetTrack(BOOT_C_Settings);
    Run(boot_, 1, BootSequence_fn_SaveRetry);
    EXPECT_EQ(Track(), Function(BOOT_C_Settings));
  }
}

TEST_F(BootSequence, TheVideoChainStepsAndThenAsksForTheMainMenu) {
  // Bit 0x100 is there to show that setting bit 4 keeps the other bits, giving 0x104.
  SetGameState(176, 0x100);
  const struct {
    // The steps don't follow numeric order: 0 goes through 1, 5 and 6 before joining 3 and 4,
    // while a start at 2 goes straight to 3.
    i32 first;
    std::vector<i32> steps;
  } chains[] = {{0, {0, 1, 5, 6, 3, 4}}, {2, {2, 3, 4}}};
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.first);
    SetGameState(272, 0);
    SetGameState(240, 0);
    // States 0 and 256 start at values other than the final -1 and 3, so the closing checks can't
    // pass by accident.
    SetGameState(0, 5);
    SetGameState(256, 0);
    I(kVideoStep) = chain.first;
    SetTrack(BOOT_C_Videos);
    // One run fewer than there are steps, so the chain ends up on its last step with the menu not
    // yet requested.
    for (size_t i = 0; i + 1 < chain.steps.size(); ++i) {
      EXPECT_EQ(I(kVideoStep), chain.steps[i]);
      EXPECT_EQ(GameState(176) & 4, 0);  // set with the last video
      EXPECT_EQ(Run(boot_, 1, BootSequence_fn_Videos), MOD_C_Done);
      EXPECT_EQ(GameState(272), 0);
      EXPECT_EQ(Track(), Function(BOOT_C_Videos));
    }
    EXPECT_EQ(GameState(176), 0x104);
    // The run on the last step makes the request and empties track 1.
    Run(boot_, 1, BootSequence_fn_Videos);
    EXPECT_EQ(GameState(272), static_cast<i32>(kMainMenuList));
    EXPECT_EQ(GameState(240), static_cast<i32>(kMainMenuList));
    EXPECT_EQ(GameState(0), -1);
    EXPECT_EQ(GameState(256), 3);
    EXPECT_EQ(Track(), nullptr);
    // Bit 4 must be clear again, or the next chain would fail its first check.
    SetGameState(176, 0x100);
  }
}

TEST_F(BootSequence, TheMessageBoxPagesTakeTheirTextsInTurn) {
  calls_.Clear();
  Run(boot_, 0, BootSequence_fn_BoxPages);
  // Titles at 4, 6, 9, 13 and 18; every item and line takes the next index.
  EXPECT_EQ(I(kTextIndex), 20);
  EXPECT_EQ(I(kLinkState), 4);
  EXPECT_TRUE(Reports().empty());
  std::vector<i32> triggers;
  // Twelve consecutive words hold the trigger ids. Each must name an existing trigger, and no id
  // may occur twice.
  for (u32 i = 0; i < 12; ++i) triggers.push_back(I(kTargets + 4 * i));
  for (size_t i = 0; i < triggers.size(); ++i) {
    ASSERT_NE(IGM_gp_Manager->GetTrigger(triggers[i]), nullptr) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(triggers[i], triggers[j]);
  }
  const struct {
    u32 at;
    // The number is a button for a press trigger and a direction for a stick trigger.
    i32 kind, number;
  } expected[] = {{108, IGM_Trigger::kPress, 0}, {112, IGM_Trigger::kPress, 3}, {116, IGM_Trigger::kPress, 12},
                  {124, IGM_Trigger::kPress, 14}, {148, IGM_Trigger::kPress, 9}, {152, IGM_Trigger::kPress, 1},
                  {120, IGM_Trigger::kStick, 0},  {144, IGM_Trigger::kStick, 3}};
  for (const auto& e : expected) {
    IGM_Trigger* t = IGM_gp_Manager->GetTrigger(I(e.at));
    EXPECT_EQ(t->GetKind(), e.kind) << e.at;
    if (e.kind == IGM_Trigger::kPress) EXPECT_EQ(static_cast<i32>(t->m_Button), e.number) << e.at;
    if (e.kind == IGM_Trigger::kStick)
      EXPECT_EQ(static_cast<i32>(static_cast<IGM_StickTrigger*>(t)->m_Direction), e.number) << e.at;
  }
  // The three-answer page: each answer closes the box with its result.
  IGM_Page* page = IGM_gp_Manager->GetPage(I(kPage));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_Items[0].size(), 1u);  // the last page: one line
}

TEST_F(BootSequence, AnEleventhItemAndATextIndexPast63AreMadeAfterTheirDiagnostics) {
  Run(boot_, 0, BootSequence_fn_BoxPages);
  i32 page = -1;
  BootSequence_CreatePage(boot_, &page, kPageOwner, 20, 0.5f, 0.45f, 0.066667f);
  // An eleventh id written to the table of ten would land on this word, so its value is kept for
  // comparison.
  const i32 after = I(kTargets);  // just past the table
  calls_.Clear();
  std::vector<i32> items;
  for (i32 n = 0; n < 11; ++n) {
    i32 item = -1;
    BootSequence_PageAddTogglableItem(boot_, &item, kPageOwner);
    items.push_back(item);
    EXPECT_EQ(Reports().size(), n == 10 ? 1u : 0u) << n;
  }
  EXPECT_EQ(Reports(), std::vector<std::string>{"Menus fn_PageAddTogglableItem: Too much items used in page"});
  EXPECT_EQ(I(kTargets), after);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(I(kToggleItems + 4 * i), items[i]);
  EXPECT_EQ(IGM_gp_Manager->GetPage(page)->m_Items[0].size(), 11u);
  // The pages leave the index at 20, the new page's title takes it to 21, and the eleven items
  // bring it to 32.
  EXPECT_EQ(I(kTextIndex), 21 + 11);
  // The height moves down one line per item, the eleventh included: 0.45 + 0.1 + 11 * 0.066667 is
  // about 1.283.
  EXPECT_NEAR(FloatOf(boot_, kLayout + 4), 0.45f + 0.1f + 11 * 0.066667f, 1e-4f);
  // Text indices: 63 passes, 64 is reported, both made.
  const struct {
    i32 index;
    bool reported;
  } cases[] = {{62, false}, {63, false}, {64, true}, {90, true}};
  for (const auto& c : cases) {
    calls_.Clear();
    I(kTextIndex) = c.index;
    i32 item = -1;
    BootSequence_PageAddFadableItem(boot_, &item, kPageOwner, 1);
    EXPECT_NE(item, -1);
    EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u) << c.index;
    EXPECT_EQ(I(kTextIndex), c.index + 1);
  }
}

}  // namespace

}  // namespace boot_sequence_test
