// The in-game interface model: its variables, the opening and closing of the
// menu screen, the game pause under it, the backdrop, and the per-frame and
// track-3 routines.
#include "models/managers/menus/menus.h"

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "ai/library/ai_world.h"
#include "engine/eng/eng.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/menus/menus_refs.h"
#include "sound/sndi/sndi.h"

using namespace menus;

namespace {

using K = MOD_VarKind;

// In these three helpers both kinds of a row are the same. The first argument is the variable's
// byte position in the instance buffer, not its rank in the table.
constexpr MOD_tdst_VarLayout Int(u32 at, const char* name) { return {at, K::Int, K::Int, {}, name}; }
constexpr MOD_tdst_VarLayout Flt(u32 at, const char* name) { return {at, K::Float, K::Float, {}, name}; }
constexpr MOD_tdst_VarLayout Obj(u32 at, const char* name) { return {at, K::Object, K::Object, {}, name}; }

// Rows need not follow the order of the bytes, since each one carries its own position. Arrays are
// spelled out one word per row, 4 bytes apart: the ten toggles start at 560, so the last sits at
// 560 + 36 = 596, right before kFirstEntry at 600. A position changed in menus.h moves the row
// with it, except where the position is written as a plain number.
const MOD_tdst_VarLayout kLayout[] = {
    Obj(kMainMenu, "o_MainMenu"),
    Flt(kOpenTime, "f_OpenTime"),
    Int(kCloseList, "i_CloseList"),
    Int(kBackdropShown, "b_BackdropShown"),
    Int(kSaveItem, "i_SaveItem"),
    Int(kVolumeItem0, "i_VolumeItem0"),
    Int(kVolumeItem1, "i_VolumeItem1"),
    Int(48, "i_VolumeItem2"),
    Int(kBuildPage, "i_BuildPage"),
    Int(kQuitItem, "i_QuitItem"),
    Int(kNavSound, "i_NavSound"),
    Int(kTrace, "b_Trace"),
    Int(kCameraPage, "i_CameraPage"),
    Int(kControlsPage, "i_ControlsPage"),
    Int(kCloseAction, "i_CloseAction"),
    Int(kHudBackdrop, "i_HudBackdrop"),
    Int(kToggleCount, "i_ToggleCount"),
    Int(kLastItem, "i_LastItem"),
    Flt(kInputHoldStart, "f_InputHoldStart"),
    Int(kInfoBox, "i_InfoBox"),
    Int(kOptionsPage, "i_OptionsPage"),
    Obj(kRefresh0, "o_Refresh0"),
    Obj(kRefresh0 + 4, "o_Refresh1"),
    Obj(kRefresh0 + 8, "o_Refresh2"),
    Obj(kRefresh0 + 12, "o_Refresh3"),
    Obj(kRefresh0 + 16, "o_Refresh4"),
    Int(kSaveReady, "i_SaveReady"),
    Int(kGameOptionsItem, "i_GameOptionsItem"),
    Int(kNoSaveBox, "i_NoSaveBox"),
    Int(kVoice, "h_Voice"),
    Flt(kOpenTimeout, "f_OpenTimeout"),
    Int(kRetryItem, "i_RetryItem"),
    Int(kLastOptionAux, "i_LastOptionAux"),
    Int(kOpenedByScript, "b_OpenedByScript"),
    Int(kLastText, "i_LastText"),
    {kCursor, K::Vector, K::Vector, {}, "v_Cursor"},
    Int(kLastOptionPage, "i_LastOptionPage"),
    Int(kMenuBackdrop, "i_MenuBackdrop"),
    Int(kGameOptionsPage, "i_GameOptionsPage"),
    Int(kTitleItem, "i_TitleItem"),
    Int(kEntryId, "i_EntryId"),
    Int(kAmbience, "h_Ambience"),
    Int(kPreview, "h_Preview"),
    Int(kQuitPauseItem, "i_QuitPauseItem"),
    Int(kSaveStep, "i_SaveStep"),
    Int(kAcceptSound, "i_AcceptSound"),
    Int(kSoundPage, "i_SoundPage"),
    Int(kTitleStyle, "i_TitleStyle"),
    Int(kInputHold, "b_InputHold"),
    Int(kRecorderPaused, "b_RecorderPaused"),
    Int(kOptionsItem, "i_OptionsItem"),
    Int(kTitleText, "i_TitleText"),
    Flt(kInputHoldTime, "f_InputHoldTime"),
    Int(kGameOverPage, "i_GameOverPage"),
    Int(kToggleItems + 0, "i_Toggle0"),
    Int(kToggleItems + 4, "i_Toggle1"),
    Int(kToggleItems + 8, "i_Toggle2"),
    Int(kToggleItems + 12, "i_Toggle3"),
    Int(kToggleItems + 16, "i_Toggle4"),
    Int(kToggleItems + 20, "i_Toggle5"),
    Int(kToggleItems + 24, "i_Toggle6"),
    Int(kToggleItems + 28, "i_Toggle7"),
    Int(kToggleItems + 32, "i_Toggle8"),
    Int(kToggleItems + 36, "i_Toggle9"),
    Int(kFirstEntry, "i_FirstEntry"),
    Int(kInputEnabled, "b_InputEnabled"),
    Flt(kDt, "f_Dt"),
    Int(kQuitBox, "i_QuitBox"),
    Obj(kCompanion, "o_Companion"),
    Int(kTriggers + 0, "i_TriggerAccept"),
    Int(kTriggers + 4, "i_TriggerBack"),
    Int(kTriggers + 8, "i_TriggerUp"),
    Int(kTriggers + 12, "i_TriggerStickUp"),
    Int(kTriggers + 16, "i_TriggerDown"),
    Int(kTriggers + 20, "i_TriggerStickDown"),
    Int(kTriggers + 24, "i_TriggerLeft"),
    Int(kTriggers + 28, "i_TriggerStickLeft"),
    Int(kTriggers + 32, "i_TriggerRight"),
    Int(kTriggers + 36, "i_TriggerStickRight"),
    Int(kTriggers + 40, "i_TriggerPause"),
    Int(kTriggers + 44, "i_TriggerButton1"),
    Flt(kLineStep, "f_LineStep"),
    Int(kMenuOpen, "b_MenuOpen"),
    Int(kKeyDelay, "i_KeyDelay"),
    Flt(kSavedTimeFactor, "f_SavedTimeFactor"),
    Int(kPausePage, "i_PausePage"),
    Int(kGauges + 0, "i_VolumeGauge0"),
    Int(kGauges + 4, "i_VolumeGauge1"),
    Int(kGauges + 8, "i_VolumeGauge2"),
    Int(kSavePage, "i_SavePage"),
    Int(kLanguagePage, "i_LanguagePage"),
    Int(kSavePointCode, "i_SavePointCode"),
    Int(kSaveState, "i_SaveState"),
    Flt(kEntryWidth, "f_EntryWidth"),
    Flt(kCursorY, "f_CursorY"),
    Flt(kCursorX, "f_CursorX"),
    Int(kEntryFlags, "i_EntryFlags"),
    Int(kInputHoldLock, "b_InputHoldLock"),
    Int(kRefreshLastOption, "b_RefreshLastOption"),
    // Text references: bank key, first index.
    Int(kRegisterTexts, "t_Registers"), Int(kRegisterTexts + 4, "t_Registers_Index"),
    Int(kSaveTexts, "t_SaveTexts"), Int(kSaveTexts + 4, "t_SaveTexts_Index"),
    Int(kOptionTexts, "t_OptionLabels"), Int(kOptionTexts + 4, "t_OptionLabels_Index"),
    Int(kGameOptionTexts, "t_GameOptionLabels"), Int(kGameOptionTexts + 4, "t_GameOptionLabels_Index"),
    Int(kBoxTexts, "t_BoxTexts"), Int(kBoxTexts + 4, "t_BoxTexts_Index"),
    Int(kSoundTitle, "t_SoundTitle"), Int(kSoundTitle + 4, "t_SoundTitle_Index"),
    Int(kCameraTitle, "t_CameraTitle"), Int(kCameraTitle + 4, "t_CameraTitle_Index"),
    Int(kControlsTitle, "t_ControlsTitle"), Int(kControlsTitle + 4, "t_ControlsTitle_Index"),
    // The option pages' items, texts and gauges.
    Int(kSoundItem, "i_SoundItem"), Int(kLastOptionItem, "i_LastOptionItem"), Int(kCameraItem, "i_CameraItem"),
    Int(kControlsItem, "i_ControlsItem"), Int(kLanguageItem, "i_LanguageItem"),
    Int(kLastOptionRow, "i_LastOptionRow"), Int(kLastOptionItem2, "i_LastOptionRow2"),
    Int(kLastOptionOff, "i_LastOptionOff"), Int(kLastOptionOn, "i_LastOptionOn"),
    Int(kLastOption2Off, "i_LastOption2Off"), Int(kLastOption2Off + 4, "i_LastOption2On"),
    Int(kCameraOption0, "i_CameraOption0"), Int(kCameraOption1, "i_CameraOption1"),
    Int(kCameraOff0, "i_CameraOff0"), Int(kCameraOn0, "i_CameraOn0"), Int(kCameraOff1, "i_CameraOff1"),
    Int(kCameraOn1, "i_CameraOn1"), Int(kCameraLevelItem, "i_CameraLevelItem"), Int(kCameraGauge, "i_CameraGauge"),
    Int(kCameraLevelText, "i_CameraLevelText"), Int(kMaskItem, "i_MaskItem"), Int(kMaskOff, "i_MaskOff"),
    Int(kMaskOn, "i_MaskOn"), Int(kLanguageItems + 0, "i_Language0"), Int(kLanguageItems + 4, "i_Language1"),
    Int(kLanguageItems + 8, "i_Language2"), Int(kLanguageItems + 12, "i_Language3"),
    Int(kLanguageItems + 16, "i_Language4"), Int(kGameOptionItem0, "i_GameOption0"),
    Int(kGameOptionItem1, "i_GameOption1"), Int(kGameOptionItem2, "i_GameOption2"),
    Int(kGameOptionInfo, "i_GameOptionInfo"), Int(kGameOptionOff0, "i_GameOptionOff0"),
    Int(kGameOptionOff0 + 4, "i_GameOptionOn0"), Int(kGameOptionOff1, "i_GameOptionOff1"),
    Int(kGameOptionOff1 + 4, "i_GameOptionOn1"), Int(kGameOptionOff2, "i_GameOptionOff2"),
    Int(kGameOptionOff2 + 4, "i_GameOptionOn2"), Int(kMainMenuItem, "i_MainMenuItem"),
    Int(kBoxTrigger0, "i_BoxTrigger0"), Int(kBoxTrigger1, "i_BoxTrigger1"), Int(kPageBackdrop, "i_PageBackdrop"),
    Int(kOwnerBackdrop, "i_OwnerBackdrop"),
    Int(kSlotItems + 0, "i_Slot0"), Int(kSlotItems + 4, "i_Slot1"), Int(kSlotItems + 8, "i_Slot2"),
    Int(kSlotItems + 12, "i_Slot3"), Int(kSlotItems + 16, "i_Slot4"), Int(kSlotItems + 20, "i_Slot5"),
    Int(kSlotItems + 24, "i_Slot6"), Int(kSlotItems + 28, "i_Slot7"), Int(kSlotItems + 32, "i_Slot8"),
    Int(kSlotItems + 36, "i_Slot9"),
    Int(kSlotTexts + 0, "i_SlotText0"), Int(kSlotTexts + 4, "i_SlotText1"), Int(kSlotTexts + 8, "i_SlotText2"),
    Int(kSlotTexts + 12, "i_SlotText3"), Int(kSlotTexts + 16, "i_SlotText4"), Int(kSlotTexts + 20, "i_SlotText5"),
    Int(kSlotTexts + 24, "i_SlotText6"), Int(kSlotTexts + 28, "i_SlotText7"), Int(kSlotTexts + 32, "i_SlotText8"),
    Int(kSlotTexts + 36, "i_SlotText9"),
};

// The track that runs the opening and closing fades. Menus_fn_UpdateOn also asks whether it is
// busy before it treats a missing page as a closed menu.
constexpr i32 kTrackScreen = 3;
// One sixth of the full opacity range from 0 to 1, given to GameInterfaceManager_StepToward as its
// step.
constexpr float kBackdropStep = 0.1666667f;
// Selects the opacity value of the backdrop graphic. Reads and writes must use the same number,
// because the progress of a fade is kept in the graphic itself and not in a variable of this
// model.
constexpr i32 kOpacity = 23005;
constexpr i32 kPauseButton = 9;
// Byte position inside the hero's variables, not this model's; it is read through
// MOD_ReadOtherVar.
constexpr i32 kHeroInputMark = 1796;

}  // namespace

// The row count is computed from the table, so a new row needs no second edit here.
const MOD_tdst_Model MENUS_gst_Model = {"Menus", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The returned pointer is borrowed: the instance keeps ownership of the buffer, so the pointer
// must not be freed or kept beyond it. A null instance gives null as well.
u8* Menus_Vars(AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(MENUS_gst_Model, instance)) return nullptr;
  return instance->pc_VarsBuffer.get();
}

// Runs its lookups only when the stamp asks for it, which keeps the call cheap enough to make on
// each access. The object entries are references that callers pass through MOD_Object, or hand to
// the variable readers as they are.
void Menus_tdst_Refs::Resolve() {
  if (!stamp.MustResolve()) return;
  gameState = MOD_ResolveObject(0xcc00008eu);
  global = MOD_ResolveObject(0x4e000254u);
  cameraManager = MOD_ResolveObject(0xcc000403u);
  hud = MOD_ResolveObject(0x0e00027fu);
  hero = MOD_ResolveObject(0xcc000431u);
  combat = MOD_ResolveObject(0x08002717u);
  pageOwner2 = MOD_ResolveObject(0x0b0044f7u);
  updateOn = MOD_ResolveFunction(MENUS_C_UpdateOn);
  messages = MOD_ResolveFunction(MENUS_C_Messages);
  updateOff = MOD_ResolveFunction(MENUS_C_UpdateOff);
  saveWait = MOD_ResolveFunction(MENUS_C_SaveWait);
  infoBoxes = MOD_ResolveFunction(MENUS_C_InfoBoxes);
  soundPreview = MOD_ResolveFunction(MENUS_C_SoundPreview);
  closeScreen = MOD_ResolveFunction(MENUS_C_CloseScreen);
  openByKey = MOD_ResolveFunction(MENUS_C_OpenByKey);
  openByScript = MOD_ResolveFunction(MENUS_C_OpenByScript);
  slotList = MOD_ResolveFunction(MENUS_C_SlotList);
  noSave = MOD_ResolveFunction(MENUS_C_NoSave);
  savePointSound = MOD_ResolveSound(0xf00a0006u);
  declinedSound = MOD_ResolveSound(0xf00a0007u);
  closedSound = MOD_ResolveSound(0xf0070073u);
  languageSound = MOD_ResolveSound(0xf0070070u);
  ambienceSound = MOD_ResolveSound(0xf0070072u);
  previewSound = MOD_ResolveSound(0xf00a0001u);
  stepSound = MOD_ResolveSound(0xf00e0006u);
  acceptSound = MOD_ResolveSound(0xf00e0005u);
}

// One shared table for the whole model. Fetch it through this function rather than through a saved
// reference, since the call is what refreshes stale entries.
Menus_tdst_Refs& Menus_Refs() {
  static Menus_tdst_Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// ---------------------------------------------------------------------------
// Opening and closing.

void InterfaceMenu_Open(OBJ_tdst_GameObject* menu) {
  // Opens the game-over page. If the menu is already open the page is opened at once; otherwise
  // the game is paused and track 3 waits for the backdrop before InterfaceMenu_FadeInMenu opens
  // it. Setting kOpenedByScript makes Menus_fn_UpdateOn ignore the pause button from here on.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  Menus_tdst_Refs& r = Menus_Refs();
  v.I(kOpenedByScript) = 1;
  if (v.I(kMenuOpen)) {
    AI_EvalFunc_MNUPageOpen_C(v.I(kGameOverPage), 1, 3);
    Menus_PlayMenuVoice(menu);
  } else {
    // Stopped before the pause, so these sounds end here. If they were only paused,
    // InterfaceMenu_Close would bring them back when it resumes both categories.
    SNDI_StopCategory(1);
    SNDI_StopCategory(2);
    Menus_PauseGame(menu);
    v.I(kMenuOpen) = 1;
    // Stays 0 unless the combat call reports otherwise, and only then is music 0 left alone. Music
    // 6 is stopped in both cases.
    i32 ended = 0;
    ActorList_ApplyHeroCombatEnd(MOD_Object(r.combat), &ended);
    if (!ended) AI_EvalFunc_SNDMusicStop_C(0);
    AI_EvalFunc_SNDMusicStop_C(6);
    // kMenuOpen is already 1 here, so the per-frame routine raises the backdrop while this track
    // waits for it to reach full opacity.
    AI_EvalFunc_AITrackChange_C(kTrackScreen, r.openByScript);
  }
  v.F(kOpenTime) = AI_EvalFunc_TIMEGet_C();
  v.F(kOpenTimeout) = 10.0f;
}

// Undoes Menus_PauseGame. It closes no page and leaves kMenuOpen alone; InterfaceMenu_FadeOutClose
// calls it once the backdrop is gone, so that the game does not move on under a visible backdrop.
void InterfaceMenu_Close(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  SNDI_ResumeCategory(1);
  SNDI_ResumeCategory(2);
  AI_EvalFunc_INOReadKey_C(0);
  // Resumes the recorder only if Menus_PauseGame was the one to pause it.
  if (v.I(kRecorderPaused)) AI_EvalFunc_VCRResume_C();
  GameInterfaceManager_Activate(MOD_Object(Menus_Refs().hud));
  AI_EvalFunc_WORReactivateObjects_C(0, -1);
  AI_EvalFunc_TIMEResume_C();
  AI_EvalFunc_TIMESetFactor_C(v.F(kSavedTimeFactor));
  // Back to neutral after use. With a saved factor of 0.5, this close restores 0.5, and a further
  // close without a new pause would set 1.0.
  v.F(kSavedTimeFactor) = 1.0f;
}

// Must be paired with InterfaceMenu_Close. A second pause in between would read the factor 1.0 set
// below and overwrite the game's own value in kSavedTimeFactor.
void Menus_PauseGame(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  MOD_Report("Menus_PauseGame");
  MOD_Report("Pause game");
  // The factor has to be read before the next line replaces it with 1.0.
  v.F(kSavedTimeFactor) = AI_EvalFunc_TIMEGetFactor_C();
  AI_EvalFunc_TIMESetFactor_C(1.0f);
  AI_EvalFunc_TIMEPause_C();
  AI_EvalFunc_WORDeactivateObjects_C(0, -1);
  GameInterfaceManager_Deactivate(MOD_Object(Menus_Refs().hud));
  // A recorder that is idle or rewinding is left alone, and the flag records which case applied so
  // that closing resumes nothing it should not.
  if (AI_EvalFunc_VCRIsRecording_C() && !AI_EvalFunc_VCRIsRewinding_C()) {
    v.I(kRecorderPaused) = 1;
    AI_EvalFunc_VCRPause_C();
  } else {
    v.I(kRecorderPaused) = 0;
  }
  SNDI_PauseCategory(1);
  SNDI_PauseCategory(2);
}

// Opens the pause menu for the pause button. The page itself comes later: track 3 runs
// InterfaceMenu_FadeInPage, which waits for the backdrop.
void Menus_OpenMenuScreen(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  Menus_PauseGame(menu);
  // Menus_fn_UpdateOn takes one off per run and skips the button test while doing so. Starting
  // from 15, the next 15 runs count down to 0 and the 16th is the first to look at the button
  // again.
  v.I(kKeyDelay) = 15;
  v.I(kMenuOpen) = 1;
  v.F(kOpenTime) = AI_EvalFunc_TIMEGet_C();
  v.F(kOpenTimeout) = 7.0f;
  // Paused in addition to categories 1 and 2 from Menus_PauseGame. InterfaceMenu_FadeOutClose is
  // where category 0 resumes.
  SNDI_PauseCategory(0);
  AI_EvalFunc_AITrackChange_C(kTrackScreen, Menus_Refs().openByKey);
}

namespace {

// The menu voice of byte 236 faded out over half a second.
void StopVoice(OBJ_tdst_GameObject* menu, MenusView& v) {
  // Asking first means no stop is sent when neither the preview nor the voice is playing.
  i32 playing = -1;
  Menus_GetPlayingSound(menu, &playing);
  if (playing != -1) SNDI_Stop(v.I(kVoice), 0.5f);
}

}  // namespace

// Only starts the closing. Clearing kMenuOpen lets Menus_UpdateHud lower the backdrop, and the
// routine put on track 3 resumes the game when the opacity reaches 0. With the menu already
// closed, the sounds are skipped but the page close and the track change still happen.
void Menus_CloseMenuScreen(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  Menus_tdst_Refs& r = Menus_Refs();
  AI_EvalFunc_MNUPageClose_C(-1, 1);
  v.I(kKeyDelay) = 15;
  if (v.I(kMenuOpen)) {
    // Both go before the query below, because Menus_GetPlayingSound prefers the preview handle.
    // With kPreview at -1 it can only report the voice.
    Menus_StopAmbience(menu);
    Menus_StopPreviewSound(menu);
    i32 playing = -1;
    Menus_GetPlayingSound(menu, &playing);
    if (playing != -1 && !AI_EvalFunc_SNDVoiceQueueEmpty_C()) SNDI_Stop(v.I(kVoice), 0.5f);
    AI_EvalFunc_SNDPlay_C(menu, 0, r.closedSound);
    v.I(kMenuOpen) = 0;
  }
  // -1 means that no time is running; Menus_fn_UpdateOn acts only on values above 0.
  v.F(kOpenTime) = -1.0f;
  v.F(kOpenTimeout) = -1.0f;
  AI_EvalFunc_AITrackChange_C(kTrackScreen, r.closeScreen);
}

// Leaves the menu without the closing track. Time is resumed, but the saved time factor, the world
// objects, the HUD, the recorder and the paused sound categories are not touched, so this does not
// replace Menus_CloseMenuScreen where the whole pause must be undone.
void Menus_LeaveMenu(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  AI_EvalFunc_MNUPageClose_C(-1, 1);
  v.I(kKeyDelay) = 15;
  if (v.I(kMenuOpen)) {
    AI_EvalFunc_INOReadKey_C(0);
    AI_EvalFunc_SNDPlay_C(menu, 0, Menus_Refs().closedSound);
    StopVoice(menu, v);
    v.I(kMenuOpen) = 0;
    AI_EvalFunc_TIMEResume_C();
  }
  v.F(kOpenTime) = -1.0f;
  v.F(kOpenTimeout) = -1.0f;
  // Runs even when the menu was not open.
  AI_EvalFunc_SNDVoiceSkip_C();
}

// ---------------------------------------------------------------------------
// The backdrop and the input hold.

void Menus_UpdateHud(OBJ_tdst_GameObject* menu, i32 instant) {
  // Works in two parts. The graphic flags change only on the call where kMenuOpen and
  // kBackdropShown differ, while the opacity is moved on every call. A nonzero instant skips the
  // fade and sets the target at once.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  if (v.I(kMenuOpen) && !v.I(kBackdropShown)) {
    AI_EvalFunc_GFXSetFlag_C(menu, v.I(kHudBackdrop), 0, 1);
    for (i32 i = 0; i < 5; ++i) {
      // Five object words lie in a row from byte 176, and an empty one is skipped. For i = 4 the
      // word is at 176 + 16 = 192, and the graphic switched on below is 87 + 4 = 91, whether or
      // not the word was empty.
      const u32 word = static_cast<u32>(v.I(kRefresh0 + 4 * static_cast<u32>(i)));
      if (word) AI_EvalFunc_GRORefresh_C(MOD_Object(word), 0);
      AI_EvalFunc_GFXSetFlag_C(menu, 87 + i, 0, 1);
    }
    v.I(kBackdropShown) = 1;
  } else if (!v.I(kMenuOpen) && v.I(kBackdropShown)) {
    AI_EvalFunc_GFXSetFlag_C(menu, v.I(kHudBackdrop), 0, 0);
    for (i32 i = 0; i < 5; ++i) AI_EvalFunc_GFXSetFlag_C(menu, 87 + i, 0, 0);
    // Graphics 65 and 66 are switched off with the rest, although the opening branch does not
    // switch them on.
    AI_EvalFunc_GFXSetFlag_C(menu, 65, 0, 0);
    AI_EvalFunc_GFXSetFlag_C(menu, 66, 0, 0);
    v.I(kBackdropShown) = 0;
  }
  // The backdrop follows whether it is shown.
  const float target = v.I(kBackdropShown) ? 1.0f : 0.0f;
  float opacity = target;
  if (!instant) {
    // Reading the opacity back from the graphic lets a fade that is reversed halfway go on from
    // where it stands instead of jumping.
    const float current = AI_EvalFunc_GFXGetFloat_C(menu, v.I(kMenuBackdrop), kOpacity);
    GameInterfaceManager_StepToward(MOD_Object(Menus_Refs().hud), &opacity, current, target, kBackdropStep);
  }
  AI_EvalFunc_GFXSetFloat_C(menu, v.I(kMenuBackdrop), kOpacity, opacity);
  // The graphic stays on through the fade-out and is switched off only when its opacity reaches 0.
  AI_EvalFunc_GFXSetFlag_C(menu, v.I(kMenuBackdrop), 0, opacity > 0.0f ? 1 : 0);
}

// Gives input back in one of two ways: by the end of an input hold, or by the hero's own mark
// after a longer wait. When the first succeeds it sets kInputEnabled, so the second is skipped in
// the same call.
void Menus_UpdateInputFlag(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v) return;
  if (v.I(kInputHold) && AI_EvalFunc_TIMEElapsed_C(v.F(kInputHoldTime), 0.2f) &&
      AI_EvalFunc_WORGetDisplayFloat_C() == 0.0f && !v.I(kInputEnabled)) {
    // Reached only when the hold is at least 0.2 old, the display value is exactly 0 and input is
    // still off. The lock is cleared too, since this is the path that ends a locked hold.
    v.F(kInputHoldTime) = 0.0f;
    v.I(kInputHold) = 0;
    v.I(kInputHoldLock) = 0;
    v.I(kInputEnabled) = 1;
    AI_EvalFunc_INOSetFlag_C(1);
  }
  // While kInputHoldLock is set this path stays shut, however long the wait. Without the lock, 2.5
  // must have passed since kInputHoldStart and the hero's mark must be nonzero.
  if (!v.I(kInputEnabled) && !v.I(kInputHoldLock) && AI_EvalFunc_TIMEElapsed_C(v.F(kInputHoldStart), 2.5f)) {
    i32 mark = 0;
    MOD_ReadOtherVar(Menus_Refs().hero, kHeroInputMark, &mark, 4);
    if (mark) {
      v.I(kInputEnabled) = 1;
      AI_EvalFunc_INOSetFlag_C(1);
    }
  }
}

// ---------------------------------------------------------------------------
// Menu sounds.

void Menus_StopPreviewSound(OBJ_tdst_GameObject* menu) {
  // A handle of -1 means that there is no preview, so repeated calls return here without stopping
  // anything.
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v || v.I(kPreview) == -1) return;
  SNDI_Stop(v.I(kPreview), 0.5f);
  v.I(kPreview) = -1;
}

// Ends the ambience by playing closedSound rather than by stopping the handle. Resetting the
// handle to -1 keeps that sound from being played again on the next call, which matters because
// Menus_fn_SoundPreview may call this on each run.
void Menus_StopAmbience(OBJ_tdst_GameObject* menu) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  if (!v || v.I(kAmbience) == -1) return;
  AI_EvalFunc_SNDPlay_C(menu, 0, Menus_Refs().closedSound);
  v.I(kAmbience) = -1;
}

// Reports the preview if it plays, else the voice, else -1. It is not a pure query: a voice that
// has ended gets its handle reset to -1. The out pointer is written before anything is checked, so
// it must not be null.
void Menus_GetPlayingSound(OBJ_tdst_GameObject* menu, i32* out) {
  MOD_ProcFrame frame(menu);
  MenusView v(frame);
  *out = -1;
  if (!v) return;
  if (v.I(kPreview) != -1 && SNDI_IsPlaying(v.I(kPreview))) {
    *out = v.I(kPreview);
    return;
  }
  if (v.I(kVoice) == -1) return;
  if (SNDI_IsPlaying(v.I(kVoice)))
    *out = v.I(kVoice);
  else
    v.I(kVoice) = -1;
}

// ---------------------------------------------------------------------------
// Per-frame routines.

namespace {

// Only a shown page closes: while the top page still opens, a press that
// would close the screen is not taken (the screen would resume the game
// under a page that then stays up).
bool TopPageOpening() {
  // With no manager or no page at all, the answer is false and the press is taken.
  const IGM_Page* top = IGM_gp_Manager ? IGM_gp_Manager->GetTopPage() : nullptr;
  return top && top->m_State == IGM_C_PageOpening;
}

}  // namespace

// The order matters: the button and the lost-page test may change kMenuOpen, and Menus_UpdateHud
// comes last so that the backdrop reacts in the same run.
int Menus_fn_UpdateOn() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  if (v.I(kTrace)) MOD_Report("Menus per frame");
  v.F(kDt) = AI_EvalFunc_TIMEGetDt_C();
  if (v.I(kKeyDelay) > 0) {
    --v.I(kKeyDelay);
  } else if (!v.I(kOpenedByScript) && v.I(kSaveState) != 1 && v.I(kSaveStep) == 0 &&
             !(v.I(kMenuOpen) && TopPageOpening()) && AI_EvalFunc_INOButtonJustPressed_C(0, kPauseButton)) {
    // The same button toggles the menu. Opening also needs the display value to be 0 or less;
    // otherwise the press is dropped, not kept for later.
    if (v.I(kMenuOpen)) {
      if (v.F(kOpenTime) > 0.0f) v.F(kOpenTime) = -1.0f;
      Menus_CloseMenuScreen(menu);
    } else if (AI_EvalFunc_WORGetDisplayFloat_C() <= 0.0f) {
      Menus_OpenMenuScreen(menu);
    }
  }
  // The player backed out of the last page.
  if (!AI_EvalFunc_MNUIsPageActive_C() && v.I(kMenuOpen) && !AI_EvalFunc_AITrackGet_C(kTrackScreen) &&
      v.I(kSaveStep) == 0 && v.I(kSaveState) != 1) {
    // The idle-track condition protects the fade-in: the menu then counts as open although its
    // page is not up yet, and without the test it would be closed again at once. A save in
    // progress holds the closing back in the same way.
    if (v.F(kOpenTime) > 0.0f) v.F(kOpenTime) = -1.0f;
    Menus_CloseMenuScreen(menu);
  }
  // Running out only disarms the timeout and leaves kOpenTime as it was. A menu opened by the
  // button at time 100 has its timeout set to -1 once 7 have passed, at about 107.
  if (v.F(kOpenTime) > 0.0f && v.F(kOpenTimeout) > 0.0f &&
      AI_EvalFunc_TIMEElapsed_C(v.F(kOpenTime), v.F(kOpenTimeout)))
    v.F(kOpenTimeout) = -1.0f;
  Menus_UpdateInputFlag(menu);
  Menus_UpdateHud(menu, 0);
  if (v.I(kTrace)) MOD_Report("Menus per frame done");
  return MOD_C_Done;
}

// The reduced version of the per-frame routine: no pause button, key delay or lost-page test, but
// a running fade and an input hold still come to their end.
int Menus_fn_UpdateOff() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  v.F(kDt) = AI_EvalFunc_TIMEGetDt_C();
  Menus_UpdateInputFlag(menu);
  Menus_UpdateHud(menu, 0);
  return MOD_C_Done;
}

namespace {

// The value that Menus_UpdateHud last left on the graphic; the three track routines below use it
// as their signal to go on.
float BackdropOpacity(OBJ_tdst_GameObject* menu, MenusView& v) {
  return AI_EvalFunc_GFXGetFloat_C(menu, v.I(kMenuBackdrop), kOpacity);
}

}  // namespace

// Runs again on track 3 until the backdrop has faded out, then resumes the game and ends its own
// track. It does not lower the opacity itself, so a per-frame routine must keep running meanwhile.
int InterfaceMenu_FadeOutClose() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  if (BackdropOpacity(menu, v) <= 0.0f) {
    SNDI_ResumeCategory(0);
    InterfaceMenu_Close(menu);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

// Second half of Menus_OpenMenuScreen. Until the opacity reaches 1 it returns without ending the
// track, so it is tried again; ending the track afterwards keeps the page from being opened twice.
int InterfaceMenu_FadeInPage() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  if (BackdropOpacity(menu, v) >= 1.0f) {
    AI_EvalFunc_MNUPageOpen_C(v.I(kPausePage), 1, 0);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

// Second half of InterfaceMenu_Open: waits like InterfaceMenu_FadeInPage, but opens the game-over
// page and starts the menu voice with it.
int InterfaceMenu_FadeInMenu() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  if (BackdropOpacity(menu, v) >= 1.0f) {
    AI_EvalFunc_MNUPageOpen_C(v.I(kGameOverPage), 1, 1);
    Menus_PlayMenuVoice(menu);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

// Ties two sounds to the sound page's item: kVolumeItem0 goes with the ambience and kVolumeItem1
// with the preview. Any other item ends both. Nothing is touched while the menu is closed, as
// Menus_CloseMenuScreen has already ended them.
int Menus_fn_SoundPreview() {
  OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
  MenusView v(Menus_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  const i32 item = IGM_GetPageItemIndex(0, v.I(kSoundPage));
  if (v.I(kMenuOpen)) {
    if (item != v.I(kVolumeItem0))
      Menus_StopAmbience(menu);
    else if (v.I(kAmbience) == -1)
      v.I(kAmbience) = AI_EvalFunc_SNDPlayMenuSound_C(menu, 0, Menus_Refs().ambienceSound);
    if (item != v.I(kVolumeItem1)) {
      Menus_StopPreviewSound(menu);
    } else if (v.I(kPreview) == -1) {
      // No new sound is started here: whatever Menus_GetPlayingSound reports, in practice the
      // voice, is taken over as the preview. If nothing plays, kPreview stays -1 and the next run
      // tries again.
      i32 playing = -1;
      Menus_GetPlayingSound(menu, &playing);
      v.I(kPreview) = playing;
    }
  }
  return MOD_C_Done;
}

// The view holds a null pointer when the frame's instance does not bind, which is why each
// procedure tests it before touching a variable.
MenusView::MenusView(const MOD_ProcFrame& frame) : p_(Menus_Vars(frame.Instance())) {}

// The argument is a byte position in the game-state object's variables, and four bytes are read
// from it into a value that starts at 0.
i32 Menus_GameState(u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(Menus_Refs().gameState, at, &value, 4);
  return value;
}

// Counterpart of Menus_GameState: writes four bytes at the same kind of position.
void Menus_SetGameState(u32 at, i32 value) { MOD_WriteOtherVar(Menus_Refs().gameState, at, &value, 4); }
