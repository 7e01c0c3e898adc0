// The in-game interface model: the interface object (key 0x0e0001f6) owns
// the pause menu and its pages, the game-over page that a dead or fallen
// hero opens, the answers to the front end's in-game commands (message id
// 50), the save-point steps and the menu backdrop that fades in while the
// menu screen is open. Its variables are read and written by byte position.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr u32 MENUS_C_ObjectKey = 0x0e0001f6u;

// Link keys of the model's table routines.
constexpr u32 MENUS_C_BuildPages = 0x0e000142u;     // row 459: wires the page items, then the tracks
constexpr u32 MENUS_C_UpdateOn = 0x0e000144u;       // row 460: per frame while the interface is on
constexpr u32 MENUS_C_SaveWait = 0x0b004f83u;       // row 461
constexpr u32 MENUS_C_Messages = 0x08000f2bu;       // row 462: messages and save-point steps
constexpr u32 MENUS_C_SlotList = 0x0b004f81u;       // row 463: fills the save-slot list
constexpr u32 MENUS_C_Cleanup = 0x0b004306u;        // row 464
constexpr u32 MENUS_C_UpdateOff = 0x0b004309u;      // row 465: per frame while the interface is off
constexpr u32 MENUS_C_BuildRest = 0x0b00432bu;      // row 466: creates the pages
constexpr u32 MENUS_C_InfoBoxes = 0x0b00a6e5u;      // row 467: a chain of 25 information boxes
constexpr u32 MENUS_C_NoSave = 0x0b00b3a9u;         // row 468: the box telling that no save is possible
constexpr u32 MENUS_C_SlotListEntry = 0x0b00b896u;  // row 469: entry to the save-slot list
constexpr u32 MENUS_C_SoundPreview = 0x0b017311u;   // row 470
constexpr u32 MENUS_C_CloseScreen = 0x0b01d628u;    // row 471
constexpr u32 MENUS_C_OpenByKey = 0x0b01d62au;      // row 472
constexpr u32 MENUS_C_OpenByScript = 0x0b01d62cu;   // row 473

// Byte positions of the model's variables.
namespace menus {
constexpr u32 kMainMenu = 0, kOpenTime = 4, kCloseList = 24, kBackdropShown = 28, kVolumeItem0 = 40,
              kVolumeItem1 = 44, kBuildPage = 64, kQuitItem = 104, kNavSound = 108, kTrace = 112,
              kCameraPage = 124, kControlsPage = 128, kCloseAction = 132, kHudBackdrop = 136, kToggleCount = 144,
              kLastItem = 148, kInputHoldStart = 156, kInfoBox = 160, kOptionsPage = 168, kRefresh0 = 176,
              kSaveReady = 204, kNoSaveBox = 212, kVoice = 236, kOpenTimeout = 240, kRetryItem = 276,
              kLastOptionAux = 308, kOpenedByScript = 312, kLastText = 316, kCursor = 320, kLastOptionPage = 332,
              kMenuBackdrop = 348, kGameOptionsPage = 352, kTitleItem = 368, kEntryId = 372, kAmbience = 380,
              kPreview = 384, kSaveStep = 392, kAcceptSound = 440, kSoundPage = 444, kTitleStyle = 460,
              kInputHold = 464, kRecorderPaused = 468, kTitleText = 512, kInputHoldTime = 516,
              kGameOverPage = 552, kToggleItems = 560, kFirstEntry = 600, kInputEnabled = 604, kDt = 608,
              kQuitBox = 628, kCompanion = 632, kTriggers = 684, kLineStep = 760, kMenuOpen = 764, kKeyDelay = 768,
              kSavedTimeFactor = 772, kPausePage = 776, kGauges = 784, kSavePage = 796, kLanguagePage = 820,
              kSavePointCode = 824, kSaveState = 828, kEntryWidth = 832, kCursorY = 836, kCursorX = 840,
              kEntryFlags = 844, kInputHoldLock = 848, kRefreshLastOption = 852;
// The pause page's items and the game-options item.
constexpr u32 kSaveItem = 32, kOptionsItem = 480, kQuitPauseItem = 388, kGameOptionsItem = 208;
// Input triggers: accept (button 0), back (3), up, down, left, right (button
// and stick each), button 9, button 1.
constexpr u32 kAccept = 684, kBack = 688;
// Text references (bank key, then first index): string registers, save
// texts, option labels, game-option labels, message-box texts, and the
// titles of the sound, camera and controls pages.
constexpr u32 kRegisterTexts = 808, kSaveTexts = 472, kOptionTexts = 116, kGameOptionTexts = 284, kBoxTexts = 856,
              kSoundTitle = 612, kCameraTitle = 620, kControlsTitle = 520;
// The option pages' items: the options page's five, the volume row of
// category 2, the last-option rows and their off/on texts, the camera
// page's rows, gauge and level text, the controls page's input-mask row,
// the language items (one per language, five at most), the game-options
// page's rows, the save page's slots and their texts, the main menu's item.
constexpr u32 kSoundItem = 816, kLastOptionItem = 304, kCameraItem = 20, kControlsItem = 16, kLanguageItem = 484,
              kVolumeItem2 = 48, kLastOptionRow = 504, kLastOptionItem2 = 508, kLastOptionOff = 72,
              kLastOptionOn = 76, kLastOption2Off = 248, kCameraOption0 = 260, kCameraOption1 = 264,
              kCameraOff0 = 536, kCameraOn0 = 540, kCameraOff1 = 544, kCameraOn1 = 548, kCameraLevelItem = 56,
              kCameraGauge = 268, kCameraLevelText = 60, kMaskItem = 272, kMaskOff = 340, kMaskOn = 344,
              kLanguageItems = 84, kGameOptionItem0 = 756, kGameOptionItem1 = 140, kGameOptionItem2 = 196,
              kGameOptionInfo = 228, kGameOptionOff0 = 452, kGameOptionOff1 = 296, kGameOptionOff2 = 360,
              kSlotItems = 640, kSlotTexts = 400, kMainMenuItem = 528, kBoxTrigger0 = 736, kBoxTrigger1 = 740,
              kPageBackdrop = 164, kOwnerBackdrop = 376;
constexpr i32 kMaxLanguageItems = 5, kSlots = 10;
}  // namespace menus

extern const MOD_tdst_Model MENUS_gst_Model;
// The interface object's variable buffer, null when its variables do not
// bind to the model's layout.
u8* Menus_Vars(AI_tdst_Instance* instance);

// Table routines.
int Menus_fn_WirePages();          // row 459
int Menus_fn_UpdateOn();           // row 460
int Menus_fn_Messages();           // row 462
int Menus_fn_Cleanup();            // row 464
int Menus_fn_UpdateOff();          // row 465
int Menus_fn_CreatePages();        // row 466
int Menus_fn_SaveWait();           // row 461
int Menus_fn_SlotList();           // row 463
int Menus_fn_InfoBoxes();          // row 467
int Menus_fn_NoSave();             // row 468
int Menus_fn_SlotListEntry();      // row 469
int Menus_fn_SoundPreview();       // row 470
int InterfaceMenu_FadeOutClose();        // row 471
int InterfaceMenu_FadeInPage();          // row 472
int InterfaceMenu_FadeInMenu();       // row 473

// Procedures: the interface object first.
void InterfaceMenu_Open(OBJ_tdst_GameObject* menu);
void InterfaceMenu_Close(OBJ_tdst_GameObject* menu);
void Menus_PauseGame(OBJ_tdst_GameObject* menu);
void Menus_OpenMenuScreen(OBJ_tdst_GameObject* menu);
void Menus_CloseMenuScreen(OBJ_tdst_GameObject* menu);
void Menus_LeaveMenu(OBJ_tdst_GameObject* menu);
void Menus_UpdateHud(OBJ_tdst_GameObject* menu, i32 instant);
void Menus_UpdateInputFlag(OBJ_tdst_GameObject* menu);
void Menus_StopPreviewSound(OBJ_tdst_GameObject* menu);
void Menus_StopAmbience(OBJ_tdst_GameObject* menu);
void Menus_GetPlayingSound(OBJ_tdst_GameObject* menu, i32* out);

// Page building: the cursor lives in the interface object's variables.
struct AI_tdst_TextRef;
void Menus_CreatePage(OBJ_tdst_GameObject* menu, i32* out, u32 owner, const AI_tdst_TextRef* title, i32 firstEntry,
                      float width, float y, float lineStep, i32 legend);
void fn_PageAddFadableItem(OBJ_tdst_GameObject* menu, i32* out, u32 owner, const AI_tdst_TextRef* text, i32 list);
void fn_PageAddTogglableItem(OBJ_tdst_GameObject* menu, i32* out, u32 owner, const AI_tdst_TextRef* text);
void Menus_LinkPageItems(OBJ_tdst_GameObject* menu, u32 owner);
void Menus_AddItemAction(OBJ_tdst_GameObject* menu, i32* out, u32 owner, i32 action, i32 item);
void Menus_PageAddFadableItemLaidOut(OBJ_tdst_GameObject* menu, i32* out, u32 owner, const AI_tdst_TextRef* text,
                                     i32 list);
void Menus_PageAddTogglableItemLaidOut(OBJ_tdst_GameObject* menu, i32* out, u32 owner, const AI_tdst_TextRef* text);
void Menus_CreateBoxPage(OBJ_tdst_GameObject* menu, i32* out, u32 owner, i32 firstEntry, float width, float y,
                         float lineStep);
void Menus_AddItemActionPair(OBJ_tdst_GameObject* menu, i32* out, u32 owner, i32 action1, i32 action2, i32 item);
// Where the interface model keeps its page cursor.
struct MENUS_tdst_BuilderLayout;
const MENUS_tdst_BuilderLayout& Menus_BuilderLayout();

// The settings word (game-state byte 252).
void Menus_ApplyProfileSettings(OBJ_tdst_GameObject* menu);
void Menus_PackSettings(OBJ_tdst_GameObject* menu);

// The settings procedures and the option pages' displays.
void Menus_SetStringRegisters(OBJ_tdst_GameObject* menu);
void Menus_ShowLastOption(OBJ_tdst_GameObject* menu);
void Menus_PackLastOption(OBJ_tdst_GameObject* menu);
void Menus_UnpackLastOption(OBJ_tdst_GameObject* menu);
void Menus_ShowCameraOptions(OBJ_tdst_GameObject* menu);
void Menus_PackGameOptions(OBJ_tdst_GameObject* menu);
void Menus_UnpackGameOptions(OBJ_tdst_GameObject* menu);
void Menus_ShowGameOptions(OBJ_tdst_GameObject* menu);
void Menus_ShowInputMask(OBJ_tdst_GameObject* menu);
void Menus_PackInputMask(OBJ_tdst_GameObject* menu);
void Menus_ApplyInputMask(OBJ_tdst_GameObject* menu);
void Menus_SelectLanguageItem(OBJ_tdst_GameObject* menu);
void Menus_PackLanguage(OBJ_tdst_GameObject* menu);
void Menus_ShowVolumeGauges(OBJ_tdst_GameObject* menu);
void Menus_PackVolumes(OBJ_tdst_GameObject* menu);
void Menus_ApplyVolumes(OBJ_tdst_GameObject* menu);
void Menus_GetVolumeLevel(OBJ_tdst_GameObject* menu, i32* out, i32 category);
void Menus_SetVolumeLevel(OBJ_tdst_GameObject* menu, i32* out, i32 category, i32 level);
void Menus_StoreSettings(OBJ_tdst_GameObject* menu);

// The companion's line when the menu opens, chosen by the situation.
void Menus_PlayMenuVoice(OBJ_tdst_GameObject* menu);
// The save-point sequence for the save point of group g, number n; the
// save question and the answers to the boxes.
void Menus_SaveGameMessageBox(OBJ_tdst_GameObject* menu, i32 group, i32 number);
void Menus_OpenSavePrompt(OBJ_tdst_GameObject* menu);
void fn_SaveGameProcess(OBJ_tdst_GameObject* menu);
void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject* menu);
void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject* menu);
// The pages beyond the game-over and pause pages (options, sound, camera,
// controls, language, game options, save, message boxes): their creation
// and the wiring of their items.
void Menus_CreateOptionPages(OBJ_tdst_GameObject* menu);
void Menus_WireOptionPages(OBJ_tdst_GameObject* menu);
