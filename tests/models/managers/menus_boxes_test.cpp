// The interface model's save-point sequence and message boxes with the
// front end answering: the question's form by save-point code, the answers
// and their loops, the save and its result, the refusal while a page is up,
// and the chain of information boxes.
#include <cstring>
#include <string>
#include <vector>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_time.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "models/managers/interface_world.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/menus/menus.h"

namespace menus_boxes_test {

namespace {

using namespace menus;
using ifacetest::InterfaceWorld;

class MenusBoxes : public InterfaceWorld {
 protected:
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = InterfaceWorld::ExtraFunctions();
    for (u32 k : {MENUS_C_SlotList, MENUS_C_NoSave, MENUS_C_SlotListEntry}) keys.push_back(k);
    return keys;
  }
  void SetUp() override {
    InterfaceWorld::SetUp();
    saved_ = PCMenu_gp_Manager;
    PCMenu_gp_Manager = &frontEnd_;
    WOR_gpst_CurrentWorld = World();
    for (u32 at : {kSoundPage, kCameraPage, kControlsPage, kLanguagePage, kLastOptionPage, kGameOptionsPage,
                   kOptionsPage, kGameOverPage, kPausePage})
      I(at) = -1;
    savePage_ = IGM_CreatePage(menu_);
    const i32 item = IGM_CreateItem(menu_, "slot");
    IGM_gp_Manager->GetPage(savePage_)->AddItem(IGM_gp_Manager->GetItem(item), 0, 1);
    I(kSavePage) = savePage_;
    I(kVoice) = I(kAmbience) = I(kPreview) = -1;
    F(kSavedTimeFactor) = 1.0f;
    F(kOpenTime) = F(kOpenTimeout) = -1.0f;
    I(kMenuBackdrop) = AI_EvalFunc_GFXCreateWithId_C(menu_, 23, 93);
    AI_EvalFunc_MSGActivate_C(menu_);
    menu_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld | 0x08000000u;
    std::vector<std::string> t, b;
    for (i32 i = 0; i < 40; ++i) {
      t.push_back("T" + std::to_string(i));
      b.push_back("B" + std::to_string(i));
    }
    // The save texts under the front end's own bank key are answered by
    // it; here a bank it does not know lets the tests answer.
    MakeBank(ifacetest::kSpareBank, t);
    texts_ = t;
    MakeBank(ifacetest::kBoxBank, b);
    I(kSaveTexts) = static_cast<i32>(ifacetest::kSpareBank);
    I(kSaveTexts + 4) = 0;
    I(kBoxTexts) = static_cast<i32>(ifacetest::kBoxBank);
    I(kBoxTexts + 4) = 0;
    // The box slots' texts, read back from a text element.
    for (i32 slot = 1; slot <= 3; ++slot) {
      IGM_gp_Manager->m_Texts.push_back(new IGM_TextElement);
      IGM_TextElement* e = IGM_gp_Manager->m_Texts.back();
      for (i32 i = 0; i < 4; ++i) {
        const i32 values[5] = {slot * 4 + i, -1, 0, 0, 0};
        e->AddEntry(credits_, "", values, MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{8, 8, 0});
        IGM_gp_Manager->m_BoxEntries[slot].apst_Text[i] = e->GetEntry(i);
      }
    }
    PCHD_SetLastResult(5, 1);
    calls_.Clear();
  }
  void TearDown() override {
    AI_EvalFunc_GFXDestroy_C(menu_, I(kMenuBackdrop));
    AI_EvalFunc_GFXDestroy_C(menu_, 14);
    PCMenu_gp_Manager = saved_;
    InterfaceWorld::TearDown();
  }

  i32& I(u32 at) { return IntOf(menu_, at); }
  float& F(u32 at) { return FloatOf(menu_, at); }
  // The front end's answer to the open box.
  void Answer(i32 a) {
    frontEnd_.m_iSystemState = 2;
    frontEnd_.m_iSystemResult = a;
  }
  void Frame() {
    ENG_gf_GameTime += 0.5f;
    Run(menu_, 0, Menus_fn_Messages);
    IGM_gp_Manager->Update();
  }
  // Frames until the save question is up (its serial in byte 392).
  bool ToQuestion() {
    for (i32 f = 0; f < 12 && I(kSaveStep) <= 0; ++f) Frame();
    return I(kSaveStep) > 0;
  }
  u32 Slot() { return IGM_gp_Manager->m_CurrentSlot; }
  std::string Text(i32 slot, i32 i) {
    const char* s = IGM_gp_Manager->m_BoxEntries[slot].apst_Text[i]->GetText();
    return s ? s : "";
  }
  std::vector<std::string> Box() {
    const i32 s = static_cast<i32>(Slot());
    if (s < 1 || s > 3) return {};
    return {Text(s, 0), Text(s, 1), Text(s, 2), Text(s, 3)};
  }
  void Command(i32 type, i32 value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(menu_, &m);
  }

  std::vector<std::string> texts_;
  PCMenuManager frontEnd_;
  PCMenuManager* saved_ = nullptr;
  i32 savePage_ = -1;
};

TEST_F(MenusBoxes, TheSavePointCodeChoosesTheTwoOrThreeButtonQuestion) {
  const struct {
    i32 group, number;
    bool shortForm;
  } cases[] = {{0, 0, true},   {9, 9, true},   {24, 4, true},  {10, 0, false},
               {24, 3, false}, {24, 5, false}, {7, 2, true},   {30, 0, false}};
  for (const auto& c : cases) {
    const i32 code = c.group * 10 + c.number;
    SCOPED_TRACE(code);
    I(kSaveStep) = 0;
    I(kSaveState) = 0;
    IGM_CloseMessageBox();
    Menus_SaveGameMessageBox(menu_, c.group, c.number);
    EXPECT_EQ(I(kSavePointCode), code);
    EXPECT_EQ(I(kSaveState), 1);
    EXPECT_EQ(I(kSaveStep), c.shortForm ? -7 : -3);
    // The long form whitens the screen at once.
    EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, 14, 25001), c.shortForm ? 0.0f : 10000000.0f);
    ASSERT_TRUE(ToQuestion());
    EXPECT_EQ(Slot(), c.shortForm ? 2u : 3u);
    EXPECT_EQ(Box(), (std::vector<std::string>{"T8", "T12", "T11", c.shortForm ? "" : "T9"}));
    EXPECT_EQ(I(kMenuOpen), 1);
  }
}

TEST_F(MenusBoxes, TheAnswersReplayTheVisionAskAgainAndDeclineTheSave) {
  Menus_SaveGameMessageBox(menu_, 20, 0);
  ASSERT_TRUE(ToQuestion());
  // 3: the vision again (white flash, video) and the question again.
  const i32 first = I(kSaveStep);
  Answer(3);
  Frame();
  EXPECT_EQ(I(kSaveStep), -1);
  ASSERT_TRUE(ToQuestion());
  EXPECT_NE(I(kSaveStep), first);
  // 2, then 2 on the confirmation: asked again.
  Answer(2);
  Frame();
  EXPECT_EQ(I(kSaveStep), 0);
  EXPECT_GT(I(kNoSaveBox), 0);
  EXPECT_EQ(Box(), (std::vector<std::string>{"T19", "T12", "T11", ""}));
  Answer(2);
  Frame();
  EXPECT_EQ(I(kNoSaveBox), 0);
  EXPECT_GT(I(kSaveStep), 0);
  EXPECT_EQ(Box()[0], "T8");
  // 2, then 1: going on without saving; the sequence closes the menu.
  Answer(2);
  Frame();
  Answer(1);
  Frame();
  EXPECT_EQ(I(kSaveState), 0);
  EXPECT_EQ(I(kSaveStep), -5);
  for (i32 f = 0; f < 4 && I(kSaveStep) != 0; ++f) Frame();
  EXPECT_EQ(I(kSaveStep), 0);
  EXPECT_EQ(I(kMenuOpen), 0);
  EXPECT_EQ(I(kSaveState), 0);
}

TEST_F(MenusBoxes, WithTheFrontEndsTextsDecliningTheSaveNeedsNoConfirmation) {
  MakeBank(ifacetest::kSaveBank, texts_);
  I(kSaveTexts) = static_cast<i32>(ifacetest::kSaveBank);
  Menus_SaveGameMessageBox(menu_, 2, 5);
  ASSERT_TRUE(ToQuestion());
  // The front end shows its own save page for the question and waits.
  EXPECT_EQ(frontEnd_.m_iSystemState, 1);
  Frame();
  EXPECT_GT(I(kSaveStep), 0);
  // The player declines: the confirmation is answered by the front end at
  // once and the sequence closes without a save.
  PCMenu_SetSystemResult(2);
  Frame();
  EXPECT_EQ(I(kNoSaveBox), 0);
  EXPECT_EQ(I(kSaveState), 0);
  EXPECT_EQ(I(kSaveStep), -5);
}

TEST_F(MenusBoxes, AnOddAnswerIsReportedAndTakenAsNo) {
  const struct {
    i32 answer;
    const char* save;
    const char* confirm;
  } cases[] = {{0x10000, "fn_SaveGameProcess: No MessageBox", "fn_ConfirmNoSaveMBProcess: No MessageBox"},
               {0x20000, "fn_SaveGameProcess: Wrong MessageBox", "fn_ConfirmNoSaveMBProcess: Wrong MessageBox"},
               {7, "fn_SaveGameProcess: Error", "fn_ConfirmNoSaveMBProcess: Error"}};
  Menus_SaveGameMessageBox(menu_, 3, 1);
  for (const auto& c : cases) {
    ASSERT_TRUE(ToQuestion());
    calls_.Clear();
    Answer(c.answer);
    Frame();
    EXPECT_GT(I(kNoSaveBox), 0);
    Answer(c.answer);
    Frame();
    EXPECT_EQ(Reports(), (std::vector<std::string>{c.save, c.confirm}));
    EXPECT_GT(I(kSaveStep), 0);  // asked again
  }
}

TEST_F(MenusBoxes, ASaveEndsTheSequenceWhetherItWorkedOrNot) {
  for (i32 status : {1, 2}) {
    SCOPED_TRACE(status);
    I(kSaveState) = 0;
    IGM_CloseMessageBox();
    Menus_SaveGameMessageBox(menu_, 2, 5);
    ASSERT_TRUE(ToQuestion());
    Answer(1);
    Frame();
    EXPECT_EQ(I(kMenuOpen), 1);
    EXPECT_TRUE(IGM_gp_Manager->GetTopPage() == IGM_gp_Manager->GetPage(savePage_));
    // The slot chosen on the save page.
    SetGameState(252, 0x1234);
    Command(20, 3);
    Frame();
    EXPECT_EQ(TrackOf(menu_, 3), Function(MENUS_C_SaveWait));
    PCHD_SetLastResult(0, 0);
    EXPECT_EQ(Run(menu_, 3, Menus_fn_SaveWait), MOD_C_Done);
    EXPECT_EQ(I(kSaveState), 1);  // no result yet
    PCHD_SetLastResult(0, status);
    frontEnd_.m_iMessageAnswer = 1;  // the front end has shown it
    Run(menu_, 3, Menus_fn_SaveWait);
    EXPECT_EQ(I(kSaveState), 2);
    EXPECT_EQ(I(kSaveStep), -5);
    for (i32 f = 0; f < 4 && I(kSaveStep) != 0; ++f) Frame();
    EXPECT_EQ(I(kMenuOpen), 0);
    EXPECT_EQ(I(kSaveState), 2);
  }
}

// The word saved with the game is the one packed from the settings in force
// when the slot is chosen, not the word the game state held before.
TEST_F(MenusBoxes, TheSaveCommandStoresTheSettingsBeforeSaving) {
  Menus_SaveGameMessageBox(menu_, 2, 5);
  ASSERT_TRUE(ToQuestion());
  Answer(1);
  Frame();
  // The camera level, both options and the last option as the pages left
  // them; a stale word in the game state.
  SetGameState(284, 2);
  SetGameState(244, 4);
  SetGameState(16, 8);
  SetGameState(192, 0);
  const u32 stale = 0x00000001u;
  SetGameState(252, static_cast<i32>(stale));
  std::memset(AI_gac_SaveBuffer, 0, 16);
  Command(20, 3);
  Frame();
  const u32 word = static_cast<u32>(GameState(252));
  EXPECT_NE(word, stale);
  EXPECT_EQ(word & 0x20fu, 0x20eu);  // level 2, both options, the last option off
  u32 saved = 0;
  std::memcpy(&saved, AI_gac_SaveBuffer + 8, 4);
  EXPECT_EQ(saved, word);
  u32 code = 0;
  std::memcpy(&code, AI_gac_SaveBuffer, 4);
  EXPECT_EQ(code, 25u);
}

TEST_F(MenusBoxes, BackFromTheSavePageAsksAgain) {
  Menus_SaveGameMessageBox(menu_, 2, 5);
  ASSERT_TRUE(ToQuestion());
  Answer(1);
  Frame();
  Command(7, savePage_);
  Frame();
  EXPECT_GT(I(kSaveStep), 0);
  EXPECT_EQ(Box()[0], "T8");
  EXPECT_EQ(I(kSaveState), 1);
}

TEST_F(MenusBoxes, ASavePointWithAPageUpIsSkippedUnpaused) {
  AI_EvalFunc_MNUPageOpen_C(savePage_, 1, 1);
  IGM_gp_Manager->Update();
  ASSERT_TRUE(AI_EvalFunc_MNUIsPageActive_C());
  I(kSaveState) = 7;
  const i32 paused = ENG_gi_PauseCount;
  Menus_SaveGameMessageBox(menu_, 2, 5);
  EXPECT_EQ(Reports(), std::vector<std::string>{"SaveGameMessageBox cannot open if menu is already on"});
  EXPECT_EQ(ENG_gi_PauseCount, paused);
  EXPECT_EQ(I(kSaveState), 7);
  EXPECT_EQ(I(kSaveStep), 0);
}

TEST_F(MenusBoxes, TheInformationCommandOpensTwentyFiveBoxes) {
  Command(2, 1003);
  Frame();
  EXPECT_EQ(TrackOf(menu_, 3), Function(MENUS_C_InfoBoxes));
  std::vector<std::string> titles;
  for (i32 run = 0; run < 40 && TrackOf(menu_, 3); ++run) {
    const u16 before = IGM_gp_Manager->m_SerialCounter;
    Run(menu_, 3, Menus_fn_InfoBoxes);
    if (IGM_gp_Manager->m_SerialCounter != before) titles.push_back(Box()[0]);
  }
  ASSERT_EQ(titles.size(), 25u);
  EXPECT_EQ(titles.front(), "B0");
  EXPECT_EQ(titles.back(), "B24");
  EXPECT_EQ(I(kInfoBox), 25);
  EXPECT_EQ(Box()[1], "B26");
}

}  // namespace

}  // namespace menus_boxes_test

namespace menus_boxes_test {

namespace {

TEST_F(MenusBoxes, TheMenuVoiceCountsTheLinesOfItsSituation) {
  const struct {
    i32 situation, a, b, c;
    u32 list;
    i32 a2, b2, c2;
  } cases[] = {
      {1, 0, 0, 0, 0x11u, 1, 0, 0},               // first line of situation 1
      {1, 0, 0, 0, 0x2200b5afu, 0, 0, 0},         // not in that world list
      {2, 0, 0, 0, 0x2200b675u, 0, 1, 0},         // first line of situation 2
      {2, -2, -1, 0, 0x11u, -2, 0, 0},            // counters below -2 together
      {1, -3, 0, 0, 0x11u, -2, 0, 0},
      {3, 0, 0, -2, 0x4d0006e2u, 0, 0, -1},
      {3, 0, 0, -1, 0x4d0006e2u, 0, 0, 0},
      {3, 0, 0, -5, 0x4d0006e2u, 0, 0, -5},       // plays nothing
      {8, 0, 0, 0, 0x11u, 0, 0, 0},               // no voice at all
  };
  // The companion is the actor of slot 1.
  AI_EvalFunc_AISetActorSlot_C(owner_, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation * 1000 + c.c);
    I(kCompanion) = 0;
    SetGameState(232, c.situation);
    SetGameState(200, c.a);
    SetGameState(204, c.b);
    SetGameState(208, c.c);
    SetGameState(296, static_cast<i32>(c.list));
    Menus_PlayMenuVoice(menu_);
    i32 a = 0, b = 0, k = 0;
    MOD_ReadOtherVar(plat::PtrToWord(gameState_), 200, &a, 4);
    MOD_ReadOtherVar(plat::PtrToWord(gameState_), 204, &b, 4);
    MOD_ReadOtherVar(plat::PtrToWord(gameState_), 208, &k, 4);
    EXPECT_EQ(a, c.a2);
    EXPECT_EQ(b, c.b2);
    EXPECT_EQ(k, c.c2);
    EXPECT_EQ(static_cast<u32>(I(kCompanion)), c.situation == 8 ? 0u : plat::PtrToWord(owner_));
  }
  AI_EvalFunc_AIClearActorSlot_C(1);
}

TEST_F(MenusBoxes, TheSlotListOpensTheSavePageOrTellsThatNoSaveIsPossible) {
  // The save-system status 2 starts the slot list; byte 204 at 0 tells that
  // no save is possible and ends the entry, whatever the status.
  const struct {
    i32 status, ready;
    bool listed;  // the slot list ran and opened the save page
  } cases[] = {{1, 1, true}, {0, 0, false}, {1, 0, false}, {0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.ready);
    IGM_CloseMessageBox();
    I(kSaveStep) = 0;
    I(kMenuOpen) = 0;
    I(kSaveReady) = c.ready;
    PCHD_SetLastResult(2, c.status);
    PCHD_SetLastResult(1, 1);
    {
      MOD_ProcFrame frame(menu_);
      AI_EvalFunc_AITrackChange_C(3, Function(MENUS_C_SlotListEntry));
    }
    Run(menu_, 3, Menus_fn_SlotListEntry);
    if (!c.listed && c.ready) {
      // The save system not ready yet: the entry waits, no box.
      EXPECT_EQ(TrackOf(menu_, 3), Function(MENUS_C_SlotListEntry));
      EXPECT_EQ(I(kSaveStep), 0);
      EXPECT_TRUE(Box().empty());
      continue;
    }
    if (!c.listed) {
      EXPECT_EQ(TrackOf(menu_, 3), nullptr);
      EXPECT_EQ(I(kSaveStep), -2);
      ASSERT_FALSE(Box().empty());
      EXPECT_EQ(Box()[0], "B33");
      continue;
    }
    EXPECT_EQ(TrackOf(menu_, 3), Function(MENUS_C_SlotList));
    Run(menu_, 3, Menus_fn_SlotList);
    EXPECT_EQ(I(kMenuOpen), 1);
    EXPECT_EQ(TrackOf(menu_, 3), Function(MENUS_C_NoSave));
    IGM_gp_Manager->Update();
    EXPECT_TRUE(IGM_gp_Manager->GetTopPage() == IGM_gp_Manager->GetPage(savePage_));
    // While saving is possible the page stays; once it is not, the box.
    Run(menu_, 3, Menus_fn_NoSave);
    EXPECT_EQ(TrackOf(menu_, 3), Function(MENUS_C_NoSave));
    I(kSaveReady) = 0;
    Run(menu_, 3, Menus_fn_NoSave);
    EXPECT_EQ(TrackOf(menu_, 3), nullptr);
    EXPECT_EQ(I(kSaveStep), -2);
    ASSERT_FALSE(Box().empty());
    EXPECT_EQ(Box()[0], "B33");
  }
}

TEST_F(MenusBoxes, TheCurrentLanguageOnlyClosesTheTopPage) {
  AI_EvalFunc_MNUPageOpen_C(savePage_, 1, 1);
  IGM_gp_Manager->Update();
  ASSERT_TRUE(IGM_gp_Manager->GetTopPage());
  Command(1, TEXT_GetLanguage());
  Frame();
  for (i32 i = 0; i < 40 && IGM_gp_Manager->GetTopPage(); ++i) IGM_gp_Manager->Update();
  EXPECT_FALSE(IGM_gp_Manager->GetTopPage());
  EXPECT_TRUE(Reports().empty());
}

}  // namespace

}  // namespace menus_boxes_test
