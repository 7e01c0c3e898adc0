// The load and save pages over a temporary "Profiles" tree with saves from
// our writer: the order of the saves, the row texts, deleting, saving into
// the empty slot or over a save, and the save point's thumbnail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "engine/eng/eng.h"
#include "frontend/frontend_fixture.h"
#include "frontend/frontend_writer.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/tex/tex_file.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_vexa.h"
#include "support/frontend_menus.h"
#include "support/game_sound.h"

namespace save_pages_test {

namespace {

struct Quad {
  float x1, y1, x2, y2, u0, v0, u1, v1;
  u32 color;
};
std::vector<Quad> g_quads;
u32 g_screenW = 640, g_screenH = 480;

i32 Record(float x1, float y1, float x2, float y2, float u0, float v0, float u1, float v1, u32 c0, u32, u32, u32,
           float, u32, gpu::Texture*) {
  g_quads.push_back({x1, y1, x2, y2, u0, v0, u1, v1, c0});
  return 0;
}

// A save of the writer: its progress value tells it apart in the list.
fetool::SaveGame Game(u32 progress, u32 playTime, std::array<u16, 8> time) {
  fetool::SaveGame s;
  s.value = progress;
  s.playTime = playTime;
  std::copy(time.begin(), time.end(), s.time);
  s.data = std::string(PCHD_kSaveDataSize, 's');
  return s;
}

class SavePages : public fetest::FrontEndMenus {
 protected:
  void SetUp() override {
    FrontEndMenus::SetUp();
    APP_gp_GameSettings = &settings_;
    APP_gb_SafeMode = 0;
    PCHD_FreeSaveList();
    PCHD_BuildProfileList();
    ASSERT_EQ(PCHD_EnsureProfile(u"Hero"), 0);
    PCHD_SetCurrentProfile(nullptr);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Hero"));
    PCHD_SetSaveInfo(0);
    TIM_SetPlayTime(0);
    ENG_gb_Paused = 1;
    g_quads.clear();
    g_screenW = 640;
    g_screenH = 480;
    MNU_gst_HostDriver = {&Record, [] { return g_screenW; }, [] { return g_screenH; }};
    ClearMessages();
    TakeLog();
  }
  void TearDown() override {
    PCHD_FreeSaveList();
    FrontEndMenus::TearDown();
    APP_gp_GameSettings = nullptr;
    ENG_gb_Paused = 0;
  }

  std::string SavePath(const std::string& name) const { return dir_ / ("Profiles/Hero/" + name); }
  void WriteSave(const std::string& name, const fetool::SaveGame& s) {
    test::WriteFile(SavePath(name), fetool::SaveFile(s));
  }
  void Push(i32 page) { Manager().PushPage({page, false, true}); }
  MNU_CList* List(const char* name) {
    MNU_CElement* e = Find(name);
    return e != nullptr ? dynamic_cast<MNU_CList*>(e->GetWidget()) : nullptr;
  }
  // The progress values of the rows, top first (-1 for the empty slot).
  std::vector<i32> RowProgress(const char* list) {
    std::vector<i32> out;
    for (const MNU_CList::Item& item : List(list)->m_Items) {
      u32 v = 0;
      if (item.value < 0) {
        out.push_back(-1);
        continue;
      }
      PCHD_GetSaveEntry(static_cast<u32>(item.value), &v, nullptr, nullptr);
      out.push_back(static_cast<i32>(v));
    }
    return out;
  }
  std::string Cell(const char* list, i32 row, const char* column) {
    MNU_CList* l = List(list);
    const i32 c = l->GetColumnIndex(column);
    return fetest::Narrow(l->m_Items.at(row).m_Columns.at(c).text);
  }
  // The messages the scripts got since the last ClearMessages.
  std::vector<std::string> Messages() {
    for (std::string& c : TakeCalls()) told_.push_back(std::move(c));
    return told_;
  }
  void ClearMessages() {
    TakeCalls();
    told_.clear();
  }
  size_t Thumbnails(const char* file) { return PCTextureMgr::Get().m_NamedTextures.count(file); }

  fetest::ChunkRecorder settings_;
  std::vector<std::string> told_;
};

using Day = std::array<u16, 8>;  // year, month, day of week, day, hour, minute, second, ms

TEST_F(SavePages, TheLoadPageListsTheSavesNewestFirstWithTheirTimeAndProgress) {
  const std::vector<fetool::SaveGame> saves = {
      Game(10, 60, {2024, 5, 5, 3, 9, 0, 0, 0}),
      Game(11, 3725, {2024, 6, 6, 1, 9, 0, 0, 0}),
      Game(12, 0, {2023, 12, 0, 31, 23, 59, 59, 999}),
      // Two of one minute, told apart by their seconds (the day of the week
      // and the milliseconds say otherwise).
      Game(13, 0, {2024, 6, 0, 1, 10, 30, 5, 900}),
      Game(14, 0, {2024, 6, 6, 1, 10, 30, 40, 100}),
  };
  // Whatever order the files come in.
  for (size_t first = 0; first < saves.size(); ++first) {
    SCOPED_TRACE(first);
    for (size_t i = 0; i < saves.size(); ++i) {
      WriteSave("Save" + std::to_string(i) + ".SAV", saves[(first + i) % saves.size()]);
    }
    PCHD_SetLastResult(3, 2);  // a failed load before
    Push(PCMENU_LOAD_SAVED_GAME);
    ASSERT_EQ(TopName(), "P_LoadSavedGame");
    EXPECT_EQ(PCHD_GetLastResult(3), 0);
    EXPECT_EQ(RowProgress("SaveLoadList"), (std::vector<i32>{14, 13, 11, 10, 12}));
    EXPECT_EQ(List("SaveLoadList")->m_iCurrentItem, 0);
    // 3725 s: 1 hour and 2 minutes in the page's "%uh %02um".
    EXPECT_EQ(Cell("SaveLoadList", 2, "Time"), "1h 02m");
    EXPECT_EQ(Cell("SaveLoadList", 3, "Time"), "0h 01m");
    EXPECT_EQ(Cell("SaveLoadList", 2, "Pct"), "24%");  // progress 11: row 10
    EXPECT_EQ(Cell("SaveLoadList", 4, "Pct"), "28%");  // progress 12: row 11
    Click("Back");
    ASSERT_TRUE(PageNames().empty());
  }
}

TEST_F(SavePages, OneSaveListsAsItIs) {
  WriteSave("Save7.SAV", Game(3, 59, {2020, 1, 3, 1, 0, 0, 0, 0}));
  Push(PCMENU_LOAD_SAVED_GAME);
  EXPECT_EQ(RowProgress("SaveLoadList"), (std::vector<i32>{3}));
  EXPECT_EQ(Cell("SaveLoadList", 0, "Pct"), "5%");
}

TEST_F(SavePages, LoadAsksTheScriptsAndLeavesTheMenusWithTheListKept) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(6, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  Push(PCMENU_MAIN_MENU);
  Push(PCMENU_LOAD_SAVED_GAME);
  List("SaveLoadList")->m_iCurrentItem = 1;  // the older one: Save0
  Click("Load");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"PCMenu_SendLoadGame 0"}));
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(Manager().m_bLoadRequested, 1);
  EXPECT_EQ(Manager().m_bReleaseMainMenu, 1);
  EXPECT_EQ(PCHD_GetSaveCount(), 2u);  // the scripts still need the list
}

TEST_F(SavePages, DeletingTheLastSaveOnTheLoadPageReturnsToTheMainMenu) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(6, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  Push(PCMENU_MAIN_MENU);
  Push(PCMENU_LOAD_SAVED_GAME);
  // No keeps both; Yes deletes the current (newest) one and refills.
  Click("Delete");
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(Manager().m_sMessageKey, "SaveDeleteConfirm");
  EXPECT_EQ(Focused(), "No");
  Click("No");
  EXPECT_EQ(RowProgress("SaveLoadList"), (std::vector<i32>{6, 5}));
  Click("Delete");
  Click("Yes");
  ASSERT_EQ(TopName(), "P_LoadSavedGame");
  EXPECT_EQ(RowProgress("SaveLoadList"), (std::vector<i32>{5}));
  EXPECT_FALSE(test::PathExists(SavePath("Save1.SAV")));
  Click("Delete");
  Click("Yes");
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_MainMenu"}));
  EXPECT_FALSE(test::PathExists(SavePath("Save0.SAV")));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SavePages, ReopeningTheLoadPageMakesNoRolloverSound) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(6, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  test::GameSound sound({0x00E0006u});
  ASSERT_TRUE(sound.ok());
  Push(PCMENU_MAIN_MENU);
  Push(PCMENU_LOAD_SAVED_GAME);
  Frame(0.02f);
  sound.NewPlays();
  // Moving to the second row rolls over once.
  List("SaveLoadList")->m_iCurrentItem = 1;
  Frame(0.02f);
  EXPECT_EQ(sound.NewPlays(0x00E0006u).size(), 1u);
  Frame(0.02f);
  EXPECT_TRUE(sound.NewPlays(0x00E0006u).empty());
  // Back on the main menu and in again: the page opens on the first row,
  // which is no move of the player's.
  Manager().PopPage(false);
  ASSERT_EQ(TopName(), "P_MainMenu");
  Push(PCMENU_LOAD_SAVED_GAME);
  ASSERT_EQ(List("SaveLoadList")->m_iCurrentItem, 0);
  sound.NewPlays();
  Frames(3, 0.02f);
  EXPECT_TRUE(sound.NewPlays(0x00E0006u).empty());
}

TEST_F(SavePages, TheSavePageOpensWithTheEmptySlotAboveTheSaves) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  PCHD_SetSaveInfo(7);
  TIM_SetPlayTime(2 * 3600 + 5 * 60 + 59);
  PCHD_SetLastResult(0, 1);
  Push(PCMENU_SAVE_GAME);
  ASSERT_EQ(TopName(), "P_SaveGame");
  EXPECT_EQ(Manager().m_bOverGame, 1);
  EXPECT_EQ(RowProgress("SaveList"), (std::vector<i32>{-1, 5}));
  EXPECT_EQ(fetest::Narrow(List("SaveList")->m_Items[0].label), "New save");
  EXPECT_EQ(Cell("SaveList", 0, "Time"), "2h 05m");
  EXPECT_EQ(Cell("SaveList", 0, "Pct"), "14%");  // progress 7: row 6
  // "Delete" follows the current row: never on the empty slot.
  EXPECT_FALSE(Enabled("Delete"));
  EXPECT_EQ(PCHD_GetLastResult(0), 0);
  // Activating the list follows its row at once.
  List("SaveList")->m_iCurrentItem = 1;
  Key(38);  // from "Save" up to the list
  ASSERT_EQ(Focused(), "SaveList");
  Key(13);
  EXPECT_TRUE(Enabled("Delete"));
  Frame(0.02f);
  EXPECT_TRUE(Enabled("Delete"));
  EXPECT_EQ(TextOf("SaveGameDesc"), " ");
  List("SaveList")->m_iCurrentItem = 0;
  Frame(0.02f);
  EXPECT_FALSE(Enabled("Delete"));
}

TEST_F(SavePages, TheEmptySlotSavesAtOnceAnotherRowOnlyAfterYes) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(6, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  const struct {
    i32 row;
    std::vector<i32> answers;  // 1 Yes, 2 No
    std::vector<std::string> messages;
  } cases[] = {
      {0, {}, {"PCMenu_SendSaveGame -1"}},
      {2, {2}, {}},
      {2, {2, 1}, {"PCMenu_SendSaveGame 0"}},
      {1, {1}, {"PCMenu_SendSaveGame 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ClearMessages();
    Manager().m_bSaveRequested = 0;
    ENG_gb_Paused = 1;
    Push(PCMENU_SAVE_GAME);
    List("SaveList")->m_iCurrentItem = c.row;
    Click("Save");
    for (size_t i = 0; i < c.answers.size(); ++i) {
      ASSERT_EQ(TopName(), "P_MessageBoxYN");
      EXPECT_EQ(Manager().m_sMessageKey, "SaveOverwriteConfirm");
      EXPECT_TRUE(Messages().empty());
      Click(c.answers[i] == 1 ? "Yes" : "No");
      if (i + 1 < c.answers.size()) {
        ASSERT_EQ(TopName(), "P_SaveGame");
        Click("Save");
      }
    }
    EXPECT_EQ(Messages(), c.messages);
    const bool saved = !c.messages.empty();
    EXPECT_EQ(PageNames().empty(), saved);
    EXPECT_EQ(Manager().m_bSaveRequested, saved ? 1 : 0);
    EXPECT_EQ(ENG_gb_Paused, saved ? 0 : 1);
    Manager().PopAllPages();
    PCHD_FreeSaveList();
  }
}

TEST_F(SavePages, BackOnTheSavePageResumesAndTellsTheScripts) {
  Push(PCMENU_SAVE_GAME);
  Click("Back");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("PCMenu_SendSaveBack ", 0), 0u);  // with the kept page index
  EXPECT_TRUE(PageNames().empty());
  EXPECT_EQ(ENG_gb_Paused, 0);
}

TEST_F(SavePages, DeletingOnTheSavePageRebuildsTheList) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(6, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  Push(PCMENU_SAVE_GAME);
  List("SaveList")->m_iCurrentItem = 2;
  Frame(0.02f);
  Click("Delete");
  EXPECT_EQ(ENG_gb_Paused, 1);  // the question keeps the game paused
  Click("Yes");
  ASSERT_EQ(TopName(), "P_SaveGame");
  EXPECT_EQ(RowProgress("SaveList"), (std::vector<i32>{-1, 6}));
  EXPECT_FALSE(test::PathExists(SavePath("Save0.SAV")));
  EXPECT_FALSE(Enabled("Delete"));
}

// A left double click over a row acts as "Load" or "Save" on the row the
// click made current; elsewhere on the list it does nothing.
TEST_F(SavePages, DoubleClickOnARow) {
  WriteSave("Save0.SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(6, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  auto doubleClick = [&](i16 x, i16 y, i32 button) {
    MouseMove(x, y);
    MouseDown(x, y);
    MouseUp(x, y);
    MNU_CMouseButtonEvent e;
    e.button = button;
    e.position = {x, y};
    Stack().OnMouseDoubleClick(e);
  };
  // Rows start below the 16-unit arrow at y 90 and are 24 units high.
  const i16 row1 = 90 + 16 + 24 + 12, below = 90 + 16 + 6 * 24 + 4;
  Push(PCMENU_LOAD_SAVED_GAME);
  doubleClick(100, below, 1);  // the down arrow
  doubleClick(100, row1, 2);   // the right button
  EXPECT_EQ(TopName(), "P_LoadSavedGame");
  EXPECT_EQ(List("SaveLoadList")->m_iCurrentItem, 1);
  doubleClick(100, row1, 1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"PCMenu_SendLoadGame 0"}));
  EXPECT_TRUE(PageNames().empty());

  ClearMessages();
  Push(PCMENU_SAVE_GAME);
  doubleClick(100, row1, 1);
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(Manager().m_sMessageKey, "SaveOverwriteConfirm");
  Click("Yes");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"PCMenu_SendSaveGame 1"}));
}

// Holding the down key on the save list: one row at once, the next after
// 0.4 s, then one every 0.15 s; each new row sounds and changes the
// description and "Delete".
TEST_F(SavePages, HoldingDownScrollsTheSaveList) {
  for (i32 i = 0; i < 8; ++i) WriteSave("Save" + std::to_string(i) + ".SAV", Game(5, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  PCHD_SetSaveInfo(3);
  Push(PCMENU_SAVE_GAME);
  Key(38);  // from "Save" up to the list
  ASSERT_EQ(Focused(), "SaveList");
  KeyDown(40);
  MNU_CList* list = List("SaveList");
  EXPECT_EQ(list->m_iCurrentItem, 1);
  Frame(0.02f);
  EXPECT_EQ(TextOf("SaveGameDesc"), " ");
  EXPECT_TRUE(Enabled("Delete"));
  Frames(18, 0.02f);  // 0.38 s held
  EXPECT_EQ(list->m_iCurrentItem, 1);
  Frames(2, 0.02f);
  EXPECT_EQ(list->m_iCurrentItem, 2);
  Frames(8, 0.02f);
  EXPECT_EQ(list->m_iCurrentItem, 3);
  KeyUp(40);
  Frames(30, 0.02f);
  EXPECT_EQ(list->m_iCurrentItem, 3);
  KeyDown(38);
  KeyUp(38);
  KeyDown(38);
  KeyUp(38);
  KeyDown(38);
  KeyUp(38);
  Frame(0.02f);
  EXPECT_EQ(list->m_iCurrentItem, 0);
  EXPECT_FALSE(Enabled("Delete"));
}

// The thumbnail of the current row's save point, drawn over "SPImage"
// (440, 120)-(600, 240) with the middle three quarters of the picture.
TEST_F(SavePages, ProgressOneAndTwoShowTheThumbnailOfRowOne) {
  WriteSave("Save0.SAV", Game(2, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  WriteSave("Save1.SAV", Game(1, 0, {2024, 1, 1, 2, 0, 0, 0, 0}));
  WriteSave("Save2.SAV", Game(9, 0, {2024, 1, 1, 3, 0, 0, 0, 0}));
  g_screenW = 1280;
  g_screenH = 960;
  const size_t textures = PCTextureMgr::Get().m_NamedTextures.size();
  Push(PCMENU_LOAD_SAVED_GAME);
  ASSERT_EQ(RowProgress("SaveLoadList"), (std::vector<i32>{9, 1, 2}));
  auto thumbnail = [&] {
    g_quads.clear();
    Stack().Draw();
    std::vector<Quad> found;
    for (const Quad& q : g_quads) {
      if (q.v0 == 0.125f) found.push_back(q);
    }
    return found;
  };
  std::vector<Quad> q = thumbnail();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ((std::vector<float>{q[0].x1, q[0].y1, q[0].x2, q[0].y2, q[0].u0, q[0].u1, q[0].v1}),
            (std::vector<float>{880, 240, 1200, 480, 0, 1, 0.875f}));
  EXPECT_EQ(q[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(Thumbnails("sp_08.dds"), 1u);
  for (i32 row : {1, 2}) {
    List("SaveLoadList")->m_iCurrentItem = row;
    ASSERT_EQ(thumbnail().size(), 1u);
    EXPECT_EQ(Thumbnails("sp_01.dds"), 1u) << row;
    EXPECT_EQ(Thumbnails("sp_02.dds"), 0u) << row;
    EXPECT_EQ(Thumbnails("sp_08.dds"), 0u) << row;  // the old one was given back
  }
  for (i32 i = 0; i < 20; ++i) thumbnail();
  EXPECT_EQ(PCTextureMgr::Get().m_NamedTextures.size(), textures + 1);
  Click("Back");
  EXPECT_EQ(PCTextureMgr::Get().m_NamedTextures.size(), textures);
  EXPECT_EQ(PCHD_GetSaveCount(), 0u);  // the list is freed when the page is left
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

// The load page left and its package released: the save page's thumbnail
// still finds its own page.
TEST_F(SavePages, TheEmptySlotShowsTheGameInProgressAfterTheLoadPageWent) {
  WriteSave("Save0.SAV", Game(2, 0, {2024, 1, 1, 1, 0, 0, 0, 0}));
  Push(PCMENU_LOAD_SAVED_GAME);
  Stack().Draw();
  EXPECT_EQ(Thumbnails("sp_01.dds"), 1u);
  Click("Back");
  Manager().m_bReleaseMainMenu = 1;
  Frame(0.02f);
  ASSERT_EQ(Manager().m_apPackages[1], nullptr);
  PCHD_SetSaveInfo(4);
  Push(PCMENU_SAVE_GAME);
  g_quads.clear();
  Stack().Draw();
  EXPECT_EQ(Thumbnails("sp_01.dds"), 0u);
  EXPECT_EQ(Thumbnails("sp_03.dds"), 1u);
  size_t thumbnails = 0;
  for (const Quad& q : g_quads) thumbnails += q.v0 == 0.125f ? 1 : 0;
  EXPECT_EQ(thumbnails, 1u);
}

// Every thumbnail of the front end's files is a picture the texture
// manager reads, of its own colour.
TEST(SavePointThumbnails, EveryRowHasAPictureTheTextureManagerReads) {
  const std::vector<tools::PackEntry> entries = menutool::SavePointThumbnails();
  ASSERT_EQ(entries.size(), static_cast<size_t>(menutool::kSavePointRows));
  for (i32 row = 0; row < menutool::kSavePointRows; ++row) {
    char name[64];
    std::snprintf(name, sizeof name, "menu/texture/savepoints/sp_%02d.dds", row);
    EXPECT_EQ(entries[row].name, name);
    TEX_tdst_Image image;
    ASSERT_TRUE(TEX_DecodeImage(reinterpret_cast<const u8*>(entries[row].data.data()),
                                static_cast<u32>(entries[row].data.size()), &image))
        << row;
    EXPECT_EQ(image.ul_Width, 16u);
    EXPECT_EQ(image.ul_Height, 16u);
    EXPECT_EQ(image.aul_Pixels.at(0), menutool::SavePointColour(row));
    EXPECT_EQ(image.aul_Pixels.at(255), menutool::SavePointColour(row));
  }
}

}  // namespace

}  // namespace save_pages_test
