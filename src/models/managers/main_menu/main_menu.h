// The main menu model: the object that owns the main-menu pages in the
// main-menu world. It answers the front end's commands (New Game, the map
// list, Load, the options, the bonus videos, Credits), starts every game
// through the Global object's world change, keeps the player's settings
// across the reinitialisation of the global script and holds the map table.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Link keys of the table routines.
constexpr u32 MAINMENU_C_Messages = 0x0b0044d6u;     // row 449
constexpr u32 MAINMENU_C_Init = 0x0b0044d9u;         // row 450
constexpr u32 MAINMENU_C_LoadPages = 0x0b0044dau;    // row 451
constexpr u32 MAINMENU_C_Cleanup = 0x0b0044dbu;      // row 452
constexpr u32 MAINMENU_C_Pages = 0x0b0044dcu;        // row 453
constexpr u32 MAINMENU_C_TitleWatch = 0x0b0044e2u;   // row 454 (track 2)
constexpr u32 MAINMENU_C_NoSave = 0x0b00b398u;       // row 455
constexpr u32 MAINMENU_C_VideoReturn = 0x0b004509u;  // row 456
constexpr u32 MAINMENU_C_LoadList = 0x0b004f85u;     // row 457 (track 3)
constexpr u32 MAINMENU_C_LoadWait = 0x0b004f87u;     // row 458 (track 3)

// Byte positions of the model's variables.
namespace mainmenu {
constexpr u32 kCleared8 = 8, kMainPage = 16, kLoadItem = 20, kVideoFade = 24, kVideo = 36, kSecretTime = 548,
              kSecret = 560, kSecretPos = 592, kStartA = 596, kInputTime = 604, kCheckpoints = 624,
              kLoadPage = 1132, kLoadTitle = 1136, kFirstSave = 1144, kCommand8Page = 1156, kVideoPage = 1204,
              kWorldLists = 1212, kTitleEffect = 1716, kInputSeen = 1720, kLoadedField3 = 1724, kTexts = 1732,
              kStartB = 1740, kTitlePage = 2264, kCleared2276 = 2276;
// The pages and items the page builders make.
constexpr u32 kBonusPage = 0, kStartItem = 12, kExtrasPage = 28, kVideoListPage = 32, kCameraSpot = 600,
              kMapListItem = 612, kMapPage = 616, kExtrasItem = 1128, kBonusItem = 1148, kBonusVideosItem = 1152,
              kVideoItems = 1164, kSoundItem = 1192, kGameOptionsItem = 1196, kNewGameItem = 1744,
              kCreditsItem = 1748, kMapItems = 1756, kLoadGameItem = 2268, kOptionsItem = 2272;
constexpr i32 kMaps = 126, kSecretLength = 8, kLastSave = 9;
}  // namespace mainmenu

extern const MOD_tdst_Model MAINMENU_gst_Model;
extern const MOD_tdst_LinkTable MOD_gst_MainMenuLinkTable;
u8* MainMenu_Vars(AI_tdst_Instance* instance);

int MainMenu_fn_Messages();
int MainMenu_fn_Init();
int MainMenu_fn_CreateLoadPages();
int MainMenu_fn_Cleanup();
int MainMenu_fn_CreatePages();
int MainMenu_fn_TitleWatch();
int MainMenu_fn_NoSave();
int MainMenu_fn_VideoReturn();
int MainMenu_fn_LoadList();
int MainMenu_fn_LoadWait();

// Puts the load page's slot icon of row 0-2 (of the three saves around the
// first one shown) with the icon material given.
void MainMenu_PlaceSlotElement(OBJ_tdst_GameObject* self, i32 row, i32 icon);
