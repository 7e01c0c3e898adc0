// The front end's entry points: the messages the pages post to the scripts,
// the front-end page a script's interface page asks for, the system box
// states, the load and save results, and the front-end sounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/eng/eng.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "platform/p32.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "menu/igm/igm_manager.h"
#include "frontend_fixture.h"
#include "support/frontend_menus.h"
#include "support/game_sound.h"

namespace menu_entry_test {

namespace {

using EntryPoints = fetest::FrontEndMenus;

TEST_F(EntryPoints, EveryRequestIsAMessageWithId50ToTheCurrentPagesOwner) {
  PCMenu_ShowFrontEndPage(37);  // no kind: only kept, for the save page's "Back"
  ASSERT_TRUE(Manager().IsStackEmpty());
  struct Case {
    const char* name;
    // A function and not a result, so that each message is sent inside the loop, where it can be
    // taken on its own.
    std::function<void()> send;
    i32 type;
    i32 value;
  };
  // The first, second and last option are sent as 0 or 1, so 7 and 2 both arrive as 1. The option
  // level, the map and the save slot are passed on unchanged. The value 37 of "save back" is the
  // page index kept by the call at the top of the test.
  const Case cases[] = {
      {"new game", [] { PCMenu_SendNewGame(); }, 999, static_cast<i32>(0x0B0044C9u)},
      {"start map", [] { PCMenu_SendStartMap(125); }, 1001, 125},
      {"credits", [] { PCMenu_SendCredits(); }, 2007, 0},
      {"quit to main menu", [] { PCMenu_SendQuitToMainMenu(0); }, 0, static_cast<i32>(0x0E00016Cu)},
      {"retry", [] { PCMenu_SendRetry(); }, 6, 0},
      {"first option", [] { PCMenu_SendFirstOption(1); }, 2000, 1},
      {"first option off", [] { PCMenu_SendFirstOption(0); }, 2000, 0},
      {"second option", [] { PCMenu_SendSecondOption(7); }, 2001, 1},
      {"option level", [] { PCMenu_SendOptionLevel(3); }, 2002, 3},
      {"last option", [] { PCMenu_SendLastOption(2); }, 2006, 1},
      {"last option off", [] { PCMenu_SendLastOption(0); }, 2006, 0},
      {"load", [] { PCMenu_SendLoadGame(4); }, 21, 4},
      {"new save", [] { PCMenu_SendSaveGame(-1); }, 20, -1},
      {"overwrite", [] { PCMenu_SendSaveGame(2); }, 20, 2},
      {"save back", [] { PCMenu_SendSaveBack(); }, 7, 37},
  };
  for (const Case& c : cases) {
    c.send();
    // Taking the messages also empties the owner's queue, so each round sees only the message it
    // has just sent.
    const std::vector<AI_tdst_Message> got = TakeMessages();
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].i_Id, 50) << c.name;
    EXPECT_EQ(got[0].i_Type, c.type) << c.name;
    EXPECT_EQ(got[0].i_Value, c.value) << c.name;
    EXPECT_EQ(got[0].pst_Object.get(), owner_) << c.name;
    EXPECT_EQ(got[0].pst_Sender.get(), nullptr) << c.name;
  }
  // Broadcast goes to the active objects of the worlds only.
  PCMenu_SendQuitToMainMenu(1);
  // The owner is in no world here, so the broadcast misses even the owner of the current page.
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(EntryPoints, QuitToTheMainMenuIsBroadcastWhenAsked) {
  OBJ_tdst_GameObject* other = NewOwner();
  // The global table is set aside and put back at the end, since the objects and the world made
  // here exist for this test only.
  const TAB_tdst_Table savedTable = WOR_gst_WorldTable;
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  // Only the object table of this world is filled in. The memory is zeroed so that the other
  // fields hold zeros and not leftovers.
  auto* world = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
  TAB_KeyTable_Create(&world->st_AllObjects, 4, 1.0f);
  // The tables are keyed by address: an object or world is entered as its pointer turned into a
  // word.
  TAB_KeyTable_Add(&world->st_AllObjects, plat::PtrToWord(owner_), 0);
  TAB_KeyTable_Add(&world->st_AllObjects, plat::PtrToWord(other), 0);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world), 0);

  PCMenu_SendQuitToMainMenu(1);
  for (OBJ_tdst_GameObject* o : {owner_, other}) {
    const std::vector<AI_tdst_Message> got = TakeMessages(o);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 50);
    EXPECT_EQ(got[0].i_Type, 0);
    EXPECT_EQ(got[0].i_Value, static_cast<i32>(0x0E00016Cu));
  }
  // With 0 the message goes to the current page's owner alone, although both objects are still in
  // the world.
  PCMenu_SendQuitToMainMenu(0);
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_TRUE(TakeMessages(other).empty());

  // The inner table goes before the world that holds it, and the test's world table before the
  // saved one is copied back. In another order the memory of one of them could no longer be
  // reached.
  TAB_Table_Destroy(&world->st_AllObjects);
  MEM_Free(world);
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedTable;
}

TEST_F(EntryPoints, WithoutACurrentPageTheLastOwnerGetsTheMessage) {
  OBJ_tdst_GameObject* other = NewOwner();
  ShowOwnerPage(other);
  PCMenu_SendRetry();
  EXPECT_EQ(TakeMessages(other).size(), 1u);
  // No page is current any more, but the owner of the last one is remembered, so the next two
  // messages still go to it.
  HideOwnerPages();
  PCMenu_SendRetry();
  PCMenu_SendCredits();
  EXPECT_EQ(TakeMessages(other).size(), 2u);
  EXPECT_TRUE(TakeMessages().empty());
  // Showing a page of another owner replaces the remembered one.
  ShowOwnerPage(owner_);
  PCMenu_SendRetry();
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_TRUE(TakeMessages(other).empty());
}

TEST_F(EntryPoints, ARemovedOwnerIsForgotten) {
  constexpr u32 kBoxed = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI |
                         OBJ_C_IdentityFlag_Msg;
  // The test removes this object itself, so it is created directly here and given its own page
  // below.
  OBJ_tdst_GameObject* gone = OBJ_GameObject_Create(kBoxed);
  gone->ul_StatusFlags |= 0x40000u;
  IGM_gp_Manager->PushPage(IGM_gp_Manager->GetPage(IGM_CreatePage(gone)));
  PCMenu_SendRetry();
  // Shows that the object really was the owner being addressed. The silence after its removal
  // would prove nothing otherwise.
  EXPECT_EQ(TakeMessages(gone).size(), 1u);
  HideOwnerPages();
  // The page belongs to the object, so it is removed first; the manager must not keep a page whose
  // owner is gone.
  IGM_gp_Manager->RemoveOwnedElements(gone);
  OBJ_GameObject_Remove(gone, 0);
  // No page and no last owner: the message goes nowhere.
  PCMenu_SendRetry();
  EXPECT_TRUE(TakeMessages().empty());
  ShowOwnerPage(owner_);
  PCMenu_SendRetry();
  EXPECT_EQ(TakeMessages().size(), 1u);
}

class FrontEndPages : public EntryPoints {
 protected:
  void SetUp() override {
    EntryPoints::SetUp();
    APP_gp_GameSettings = &settings_;
  }
  void TearDown() override {
    // The base fixture ends while the settings are still in place. The pointer is cleared
    // afterwards, because settings_ is destroyed with the fixture.
    EntryPoints::TearDown();
    APP_gp_GameSettings = nullptr;
  }
  fetest::ChunkRecorder settings_;
};

TEST_F(FrontEndPages, EachKindShowsItsPageOnlyWhenNoneShows) {
  struct Case {
    i32 kind;
    u8 profileChosen;
    bool profileOnDisk;
    std::vector<std::string> pages;
  };
  // Kind 0 has three outcomes: the main menu once a profile is chosen, else the profile list if
  // one is on disk, else the page that creates one. Kinds 4 and 9 show nothing.
  const Case cases[] = {
      {0, 1, false, {"P_MainMenu"}},
      {0, 0, true, {"P_ProfileMenu"}},
      {0, 0, false, {"P_CreateProfile"}},
      {1, 0, false, {"P_PreInGameMenu"}},
      {2, 0, false, {"P_GameOver"}},
      {3, 0, false, {"P_SaveGame"}},
      {4, 0, false, {}},
      {9, 0, false, {}},
  };
  for (const Case& c : cases) {
    const std::string what = "kind " + std::to_string(c.kind) + " chosen " + std::to_string(c.profileChosen);
    // A page that still shows would block the next request, so each round starts from an empty
    // stack.
    Manager().PopAllPages();
    if (c.profileOnDisk) ASSERT_EQ(PCHD_EnsureProfile(u"Demo"), 0);
    Manager().m_bProfileChosen = c.profileChosen;
    // PCMenu_ShowFrontEndPage takes the index of a request, here 5, and not a kind. The kind
    // stored for that index selects the page.
    Manager().SetRequestKind(5, c.kind);
    PCMenu_ShowFrontEndPage(5);
    EXPECT_EQ(PageNames(), c.pages) << what;
    // Another request while a page shows only keeps its index.
    if (!c.pages.empty()) {
      // Kind 2 would show the game over page on an empty stack. Here the page list has to stay as
      // it was, and the kept index 6 comes back as the value of the save page's "Back" message.
      Manager().SetRequestKind(6, 2);
      PCMenu_ShowFrontEndPage(6);
      EXPECT_EQ(PageNames(), c.pages) << what;
      PCMenu_SendSaveBack();
      const std::vector<AI_tdst_Message> got = TakeMessages();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].i_Value, 6) << what;
    }
    if (c.profileOnDisk) {
      std::filesystem::remove_all(dir_ / "Profiles");
      // The list has to be rebuilt after the folder is deleted, so that the next round, which
      // expects P_CreateProfile, finds no profile.
      PCHD_BuildProfileList();
    }
  }
}

TEST_F(EntryPoints, WithoutTextBanksNoPageGetsAKind) {
  for (const char* name : {"", "Pause", "MainMenu"}) {
    // Set to a real kind first, so that the 4 below, the kind for no page, can only come from
    // PCMenu_SetPageKind.
    Manager().SetRequestKind(3, 0);
    PCMenu_SetPageKind(name, 3);
    EXPECT_EQ(Manager().GetRequestKind(3), 4) << name;
  }
}

TEST_F(EntryPoints, TheSystemBoxStates) {
  // A title that is none of the three known ones.
  Manager().m_iSystemResult = 5;
  PCMenu_OnSystemMessageBox(1, "Other", 3);
  EXPECT_EQ(Manager().m_iSystemState, 0);
  // The result was set to 5 just before, so the 0 shows that an unknown title resets it.
  EXPECT_EQ(Manager().m_iSystemResult, 0);
  EXPECT_EQ(PCMenu_GetMessageBoxState(0), 0);
  EXPECT_TRUE(Manager().IsStackEmpty());

  // State 3 alternates 0 and 1, starting with 0.
  Manager().SetSystemState(3);
  std::vector<int> got;
  for (i32 i = 0; i < 5; ++i) got.push_back(PCMenu_GetMessageBoxState(0));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 1, 0}));
  PCMenu_GetMessageBoxState(0);  // back to the start of the alternation
  // Any other state gives the result.
  Manager().SetSystemState(1);
  PCMenu_SetSystemResult(2);
  EXPECT_EQ(Manager().m_iSystemResult, 2);
  EXPECT_EQ(PCMenu_GetMessageBoxState(0), 2);
}

TEST_F(EntryPoints, ASavedGameShowsSaveSuccededForASecondOfPlay) {
  ENG_gb_Paused = 1;
  Manager().m_bOverGame = 1;
  // The result of the check is 0 as long as the box is up and 1 once it is over. It is called
  // repeatedly, and only the first call opens the box.
  EXPECT_EQ(PCMenu_CheckSaveResult(1), 0);
  EXPECT_EQ(TopName(), "P_MessageBoxInfo");
  EXPECT_EQ(TextOf("Text"), "Game saved.");
  // The box waits while the game is paused.
  Frames(100, 0.05f);
  EXPECT_EQ(TopName(), "P_MessageBoxInfo");
  EXPECT_EQ(PCMenu_CheckSaveResult(1), 0);
  ENG_gb_Paused = 0;
  // 19 frames of 0.05 are 0.95 seconds, just short of the second; the two frames further down
  // bring it to 1.05. The check called in between must not start the time again.
  Frames(19, 0.05f);
  EXPECT_EQ(TopName(), "P_MessageBoxInfo");
  EXPECT_EQ(PCMenu_CheckSaveResult(1), 0);
  Frames(2, 0.05f);
  EXPECT_TRUE(Manager().IsStackEmpty());
  // Paused once more so that the 0 below can only come from the check, which on finishing also
  // clears the over-game flag and asks for the in-game package to be released.
  ENG_gb_Paused = 1;
  EXPECT_EQ(PCMenu_CheckSaveResult(1), 1);
  EXPECT_EQ(ENG_gb_Paused, 0);
  EXPECT_EQ(Manager().m_bOverGame, 0);
  EXPECT_EQ(Manager().m_bReleaseInGame, 1);
}

TEST_F(EntryPoints, AFailedSaveOrLoadIsShownUntilAnswered) {
  EXPECT_EQ(PCMenu_CheckSaveResult(0), 0);
  EXPECT_EQ(TopName(), "P_MessageBoxOK");
  EXPECT_EQ(Manager().m_sMessageKey, "SaveFailed_WriteFailed");
  // Asking again while the box waits for its answer must not open another one or count as
  // finished.
  EXPECT_EQ(PCMenu_CheckSaveResult(0), 0);
  Click("OK");
  EXPECT_TRUE(Manager().IsStackEmpty());
  EXPECT_EQ(PCMenu_CheckSaveResult(0), 1);
  EXPECT_EQ(Manager().m_bReleaseInGame, 0);  // a failed save keeps the in-game package

  EXPECT_EQ(PCMenu_CheckLoadResult(), 0);
  EXPECT_EQ(Manager().m_sMessageKey, "LoadFailed_ReadFailed");
  EXPECT_EQ(PCMenu_CheckLoadResult(), 0);
  // A single entry shows that the second call did not stack another box on the first.
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_MessageBoxOK"});
  Key(MNU_KEY_ENTER);
  EXPECT_EQ(PCMenu_CheckLoadResult(), 1);
  // After a failed load the player ends up in the list of saved games, with the main menu below
  // it.
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_MainMenu", "P_LoadSavedGame"}));
}

// Editor ids of the front end's sound events.
const std::vector<u32> kFrontEndSounds = {0x00E0006u, 0x00E0005u, 0x00A0004u, 0x00A0003u, 0x00A0008u, 0x00A0006u};

TEST_F(EntryPoints, AJingleNeverDoublesAnotherButRolloversAlwaysPlay) {
  EXPECT_EQ(PCMenu_PlaySound(0), 0);  // no sound engine: nothing
  test::GameSound sound(kFrontEndSounds);
  ASSERT_TRUE(sound.ok());
  PCMenu_SetSoundHandle(-1);
  const i32 first = PCMenu_PlaySound(2);
  EXPECT_GT(first, 0);
  EXPECT_EQ(sound.NewPlays().size(), 1u);
  // The result is not 0 although nothing new was started, so a caller cannot tell from it that a
  // sound began.
  EXPECT_NE(PCMenu_PlaySound(3), 0);  // the first still plays
  EXPECT_TRUE(sound.NewPlays().empty());
  EXPECT_GT(PCMenu_PlaySound(0), 0);
  EXPECT_GT(PCMenu_PlaySound(0), 0);
  EXPECT_EQ(sound.NewPlays().size(), 2u);
  // A jingle the scripts started counts too; a finished one does not.
  PCMenu_SetSoundHandle(first);
  PCMenu_PlaySound(4);
  EXPECT_TRUE(sound.NewPlays().empty());
  PCMenu_SetSoundHandle(-1);
  // Only the remembered handle is looked at: once it is -1 the jingle plays.
  EXPECT_GT(PCMenu_PlaySound(4), 0);
  EXPECT_EQ(sound.NewPlays().size(), 1u);
  // The handle is kept outside the fixture, so it is cleared before the sound engine of this test
  // goes away.
  PCMenu_SetSoundHandle(-1);
}

}  // namespace

}  // namespace menu_entry_test
