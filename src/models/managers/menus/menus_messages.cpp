// The interface model's message handler (track 0, every frame): the
// interface switched on and off, the front end's in-game commands (id 50),
// the page items' commands, and the steps of the save-point sequence.
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_sav.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_video.h"
#include "engine/text/text.h"
#include "models/camera/camera/camera.h"
#include "models/managers/global/global.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/menus_refs.h"
#include "sound/sndi/sndi.h"

using namespace menus;

namespace {

// Handles the interface's messages and moves the save-point sequence on by one step per run.
// Menus_fn_Messages passes id 50 to Command, which sends item commands to ItemCommand, page
// openings to OpenRefreshedPage and the leaving of a page to Back. After the messages,
// SavePointStep acts on kSaveStep, and then the two confirmation boxes are polled. A step that
// needs time returns through Wait, which leaves a resume point in the node slot; the run that
// finds it there skips messages and steps.
constexpr i32 kMenuCommand = 50, kInterfaceOff = 111, kInterfaceOn = 110;
constexpr u32 kMainMenuList = 0x0e00016cu;
// Game-state bytes the commands write.
constexpr u32 kGsBackToMainMenu = 156, kGsFirstOption = 244, kGsSecondOption = 16, kGsCameraLevel = 284,
              kGsLastOption = 192, kGsSettings = 252;
// Resume points of the save-point waits.
constexpr i32 kResumePoints[] = {63, 67, 69, 72};
// One id for the white fade, so Menus_WhiteFade can replace a running one and the steps can remove
// it.
constexpr i32 kFadeEffect = 14;
constexpr u32 kWhite = 0xffffffffu;

void Toggle(u32 at) { Menus_SetGameState(at, Menus_GameState(at) ? 0 : 1); }

// A volume category one level up or down; a refused level plays nothing.
void StepVolume(OBJ_tdst_GameObject* menu, MenusView& v, i32 category, i32 delta) {
  Menus_tdst_Refs& r = Menus_Refs();
  i32 level = 0, accepted = 0;
  Menus_GetVolumeLevel(menu, &level, category);
  // Menus_SetVolumeLevel decides whether level + delta is allowed and reports it in accepted; no
  // range is tested here. The gauges are redrawn either way.
  Menus_SetVolumeLevel(menu, &accepted, category, level + delta);
  if (accepted) {
    AI_EvalFunc_SNDPlay_C(menu, 2, r.stepSound);
    i32 playing = -1;
    Menus_GetPlayingSound(menu, &playing);
    // Only category 1 plays a preview, and only while no menu sound plays, so quick presses do not
    // stack previews.
    if (category == 1 && playing == -1) v.I(kPreview) = AI_EvalFunc_SNDPlayMenuSound_C(menu, 1, r.previewSound);
  }
  Menus_ShowVolumeGauges(menu);
}

void ItemCommand(OBJ_tdst_GameObject* menu, MenusView& v, i32 command) {
  Menus_tdst_Refs& r = Menus_Refs();
  switch (command) {
    case 4:
    case 5:
      Toggle(command == 4 ? kGsFirstOption : kGsSecondOption);
      Menus_ShowCameraOptions(menu);
      break;
    case 6:
    case 7: {
      i32 level = Menus_GameState(kGsCameraLevel) + (command == 6 ? 1 : -1);
      // The level stays within 0 to 3, and the step sound is kept for a real change: from 3,
      // command 6 gives 4, which is cut back to 3 in silence.
      if (level < 0)
        level = 0;
      else if (level > 3)
        level = 3;
      else
        AI_EvalFunc_SNDPlay_C(menu, 2, r.stepSound);
      Menus_SetGameState(kGsCameraLevel, level);
      CAM_Main_SetActionShotLevel(MOD_Object(r.cameraManager), level);
      Menus_ShowCameraOptions(menu);
      break;
    }
    case 8:
      AI_EvalFunc_INOSetMask_C(AI_EvalFunc_INOGetMask_C() ? 0 : 1);
      Menus_ShowInputMask(menu);
      break;
    case 9:
      Toggle(kGsLastOption);
      Menus_ShowLastOption(menu);
      break;
    case 1000:
    case 1001:
      Toggle(command == 1000 ? 216 : 188);
      Menus_ShowGameOptions(menu);
      break;
    case 1002:
      Toggle(152);
      // The effect flag is set from the state after the toggle, so the two agree.
      AI_EvalFunc_GFXSetFlag_C(menu, 1, 0, Menus_GameState(152));
      Menus_ShowGameOptions(menu);
      break;
    case 1003:
      // Reset before the track starts, so the chain begins with its first box.
      v.I(kInfoBox) = 0;
      AI_EvalFunc_AITrackChange_C(3, r.infoBoxes);
      break;
    case 1:
    case 2:
    case 3:
      StepVolume(menu, v, command - 1, 1);
      break;
    case -1:
    case -2:
    case -3:
      // The sign is the direction and the size is the category plus one: -2 lowers category 1, 2
      // raises it.
      StepVolume(menu, v, -command - 1, -1);
      break;
    default: break;  // 0, 10 and the others do nothing
  }
}

void OpenRefreshedPage(OBJ_tdst_GameObject* menu, MenusView& v, i32 page) {
  // The chosen page's display is brought up to date before the page is opened, so it shows the
  // current values. Most of these pages also pack their settings, and Back deals with them when
  // the page is left. A page not listed here is simply opened.
  if (page == v.I(kSoundPage)) {
    Menus_ShowVolumeGauges(menu);
    Menus_PackVolumes(menu);
    AI_EvalFunc_AITrackChange_C(3, Menus_Refs().soundPreview);
  } else if (page == v.I(kLastOptionPage)) {
    Menus_ShowLastOption(menu);
    Menus_PackLastOption(menu);
    v.I(kLastOptionAux) = 0;
  } else if (page == v.I(kCameraPage)) {
    Menus_ShowCameraOptions(menu);
    Menus_PackGameOptions(menu);
  } else if (page == v.I(kLanguagePage)) {
    Menus_SelectLanguageItem(menu);
    Menus_PackLanguage(menu);
  } else if (page == v.I(kGameOptionsPage)) {
    Menus_ShowGameOptions(menu);
  } else if (page == v.I(kControlsPage)) {
    Menus_ShowInputMask(menu);
    Menus_PackInputMask(menu);
  }
  AI_EvalFunc_MNUPageOpen_C(page, 0, 1);
}

void StopSoundPage(OBJ_tdst_GameObject* menu) {
  Menus_StopAmbience(menu);
  Menus_StopPreviewSound(menu);
  // Track 3 runs the sound preview that OpenRefreshedPage started.
  AI_EvalFunc_AITrackStop_C(3);
}

void Back(OBJ_tdst_GameObject* menu, MenusView& v, i32 page) {
  // Volumes are applied before the previews stop. Leaving the save page closes the menu and
  // returns to the save question, since the sequence rests at step 0 while the page is open.
  if (page == v.I(kSoundPage)) {
    Menus_ApplyVolumes(menu);
    StopSoundPage(menu);
  } else if (page == v.I(kLastOptionPage)) {
    Menus_UnpackLastOption(menu);
  } else if (page == v.I(kCameraPage)) {
    Menus_UnpackGameOptions(menu);
  } else if (page == v.I(kControlsPage)) {
    Menus_ApplyInputMask(menu);
  } else if (page == v.I(kSavePage)) {
    AI_EvalFunc_MNUPageClose_C(-1, 1);
    AI_EvalFunc_AITrackStop_C(3);
    Menus_OpenSavePrompt(menu);
  }
}

void Command(OBJ_tdst_GameObject* menu, MenusView& v, const AI_tdst_Message& m) {
  Menus_tdst_Refs& r = Menus_Refs();
  switch (m.i_Type) {
    case 0:
      Menus_SetGameState(kGsBackToMainMenu, 1);
      Menus_LeaveMenu(menu);
      Global_ChangeMapTo(MOD_Object(r.global), static_cast<i32>(kMainMenuList));
      break;
    case 1: {
      const i32 n = m.i_Value;
      // Only a valid index other than the current language changes anything, and one out of range
      // is reported. The pages close in each case.
      if (n >= 0 && n < TEXT_GetLanguageCount() && n != TEXT_GetLanguage()) {
        TEXT_SetLanguage(n);
        Menus_SetStringRegisters(menu);
        AI_EvalFunc_SNDPlay_C(menu, 0, r.languageSound);
        if (v.I(kMenuOpen)) SNDI_PauseCategory(0);
      } else if (n < 0 || n >= TEXT_GetLanguageCount()) {
        MOD_Report("Menus: language index out of range", n);
      }
      AI_EvalFunc_MNUPageClose_C(-1, 0);
      break;
    }
    case 2: ItemCommand(menu, v, m.i_Value); break;
    case 3: OpenRefreshedPage(menu, v, m.i_Value); break;
    case 6:
      if (v.I(kMenuOpen) && v.F(kOpenTime) > 0.0f) v.F(kOpenTime) = -1.0f;
      Menus_LeaveMenu(menu);
      Global_ReloadCurrentMap(MOD_Object(r.global));
      break;
    case 7: Back(menu, v, m.i_Value); break;
    case 20:
      // The settings are stored before kGsSettings is read for the save. The message's value is
      // the slot, and track 3 then follows the save's result.
      Menus_StoreSettings(menu);
      AI_EvalFunc_MNUPageClose_C(-1, 0);
      AI_EvalFunc_SAVSave_C(m.i_Value, static_cast<u32>(v.I(kSavePointCode)),
                            static_cast<u32>(Menus_GameState(kGsSettings)));
      AI_EvalFunc_AITrackChange_C(3, r.saveWait);
      break;
    case 1013:
      // Posted when the sound page is closed with accept; the page is compared so that another
      // page's value stops nothing.
      if (m.i_Value == v.I(kSoundPage)) StopSoundPage(menu);
      break;
    case 2000:
    case 2001:
      // Types 2000 to 2006 set a value outright, where the item commands toggle or step it; on/off
      // values are reduced to 0 or 1.
      Menus_SetGameState(m.i_Type == 2000 ? kGsFirstOption : kGsSecondOption, m.i_Value != 0);
      Menus_PackGameOptions(menu);
      break;
    case 2002:
      CAM_Main_SetActionShotLevel(MOD_Object(r.cameraManager), m.i_Value);
      Menus_PackGameOptions(menu);
      break;
    case 2003: Menus_SetGameState(216, m.i_Value != 0); break;
    case 2004: Menus_SetGameState(188, m.i_Value != 0); break;
    case 2005: Menus_SetGameState(152, m.i_Value != 0); break;
    case 2006:
      Menus_SetGameState(kGsLastOption, m.i_Value != 0);
      Menus_PackLastOption(menu);
      break;
    default: break;
  }
}

// A wait of half a second resuming at the point.
int Wait(i32 point) {
  // The point must be in the slot before the wait returns, as Resuming recognises the next run by
  // it.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = point;
  AI_EvalFunc_TIMEWait_C(0.5f);
  return MOD_C_Keep;
}

// One save-point step; a wait's result, or -1 to go on.
int SavePointStep(OBJ_tdst_GameObject* menu, MenusView& v) {
  // Paths through the steps: -3, -2, prompt for the long form; -7, -3, -2 for the short; -1, -4,
  // -3, -2 for a replay of the video; -5, -6, 0 for leaving. The next step is stored before a
  // wait, so the sequence continues there afterwards.
  switch (v.I(kSaveStep)) {
    case 0: return -1;
    case -1:
      Menus_WhiteFade(menu, 0.5f, 10000000.0f, 0.0f);
      v.I(kSaveStep) = -4;
      return Wait(63);
    case -4:
      // While a page is still active the step stays at -4 and is tried again on the next run.
      if (!AI_EvalFunc_MNUIsPageActive_C()) {
        AI_EvalFunc_MNUVideoPlay_C(0, v.I(kSavePointCode), 1, 0);
        v.I(kSaveStep) = -3;
      }
      return -1;
    case -3:
      v.I(kMenuOpen) = 1;
      Menus_UpdateHud(menu, 1);
      // Starts at full white and clears in half a second, in place of the held white left by the
      // earlier step.
      Menus_WhiteFade(menu, 0.0f, 0.0f, 0.5f);
      v.I(kSaveStep) = -2;
      return Wait(67);
    case -2:
      AI_EvalFunc_GFXDestroy_C(menu, kFadeEffect);
      // With a page active the step stays at -2; this is how the prompt returns after a notice has
      // been closed.
      if (!AI_EvalFunc_MNUIsPageActive_C()) Menus_OpenSavePrompt(menu);
      return -1;
    case -5:
      Menus_WhiteFade(menu, 0.5f, 10000000.0f, 0.0f);
      v.I(kSaveStep) = -6;
      return Wait(69);
    case -6:
      AI_EvalFunc_GFXDestroy_C(menu, kFadeEffect);
      // The held white is removed, and a screen fade of the same colour takes over to uncover the
      // game.
      AI_EvalFunc_GFXScreenFade_C(static_cast<i32>(kWhite), 0.0f, 0.2f, 0.5f);
      v.I(kKeyDelay) = 15;
      v.I(kMenuOpen) = 0;
      SNDI_ResumeCategory(0);
      Menus_UpdateHud(menu, 1);
      InterfaceMenu_Close(menu);
      v.I(kSaveStep) = 0;
      return -1;
    case -7:
      Menus_WhiteFade(menu, 0.5f, 10000000.0f, 0.0f);
      v.I(kSaveStep) = -3;
      return Wait(72);
    default:
      // A value above 0 is the serial of the open save prompt.
      if (v.I(kSaveStep) > 0) fn_SaveGameProcess(menu);
      return -1;
  }
}

bool Resuming() {
  if (!AI_gpi_CurrentNodeSlot) return false;
  // The slot also holds other values, such as the -1 written after a resume; only the four points
  // mark a finished wait.
  const i32 slot = *AI_gpi_CurrentNodeSlot;
  for (i32 point : kResumePoints)
    if (slot == point) return true;
  return false;
}

}  // namespace

void Menus_WhiteFade(OBJ_tdst_GameObject* menu, float in, float hold, float out) {
  // The old fade is destroyed first, as the new one takes the same id. With 0.5, 10000000, 0 the
  // screen turns white and stays so; with 0, 0, 0.5 it starts white and clears.
  AI_EvalFunc_GFXDestroy_C(menu, kFadeEffect);
  const i32 id = AI_EvalFunc_GFXCreateWithId_C(menu, 25, kFadeEffect);
  AI_EvalFunc_GFXSetInt_C(menu, id, 25100, static_cast<i32>(kWhite));
  AI_EvalFunc_GFXSetFloat_C(menu, id, 25000, in);
  AI_EvalFunc_GFXSetFloat_C(menu, id, 25001, hold);
  AI_EvalFunc_GFXSetFloat_C(menu, id, 25002, out);
}

int Menus_fn_Messages() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  Menus_tdst_Refs& r = Menus_Refs();
  if (Resuming()) {
    *AI_gpi_CurrentNodeSlot = -1;
  } else {
    // Refreshed ahead of messages and steps, so an answer handled in this run meets the current
    // status.
    v.I(kSaveReady) = AI_EvalFunc_SAVGetStatus_C(5);
    if (v.I(kRefreshLastOption)) {
      Menus_ShowLastOption(menu);
      v.I(kRefreshLastOption) = 0;
    }
    MOD_ForEachMessage(menu, [&](const AI_tdst_Message& m) {
      if (m.i_Id == kInterfaceOff) {
        AI_EvalFunc_AITrackChange_C(2, r.updateOff);
      } else if (m.i_Id == kInterfaceOn) {
        AI_EvalFunc_AITrackChange_C(2, r.updateOn);
      } else if (m.i_Id == kMenuCommand) {
        Command(menu, v, m);
      }
    });
    const int step = SavePointStep(menu, v);
    // A wait ends the run at once, and the boxes below are polled after it has passed.
    if (step != -1) return step;
  }
  // Polled after the step, since fn_SaveGameProcess may just have opened this box.
  if (v.I(kNoSaveBox)) fn_ConfirmNoSaveMBProcess(menu);
  if (v.I(kQuitBox)) fn_ConfirmQuitMBProcess(menu);
  return MOD_C_Done;
}
