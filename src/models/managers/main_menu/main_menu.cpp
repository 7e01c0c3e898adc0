// The main menu model.
#include "models/managers/main_menu/main_menu.h"

#include <algorithm>
#include <array>

#include "ai/interp/ai.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_mnu.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_sav.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_video.h"
#include "ai/library/ai_world.h"
#include "base/clock/engine_clock.h"
#include "effects/gfx/gfx_screen_set.h"
#include "engine/text/text.h"
#include "menu/igm/igm_manager.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/managers/global/global.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/page_builder.h"
#include "sound/sndi/sndi.h"

using namespace mainmenu;

namespace {

using K = MOD_VarKind;

// 43 single rows, three tables of kMaps rows (checkpoints, world lists, map items) and the secret
// sequence. A variable added to MakeLayout has to be counted here too.
constexpr i32 kNbLayout = 43 + 3 * kMaps + kSecretLength;
// Builds the table of the model's variables, with one row for each array element. Offsets in the
// arrays advance by 4, the size of one variable.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, K kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  one(kCleared8, K::Int, "i_Cleared8");
  one(kMainPage, K::Int, "i_MainPage");
  one(kLoadItem, K::Int, "i_LoadItem");
  one(kVideoFade, K::Float, "f_VideoFade");
  one(kVideo, K::Int, "i_Video");
  one(kSecretTime, K::Float, "f_SecretTime");
  for (i32 i = 0; i < kSecretLength; ++i) one(kSecret + 4 * static_cast<u32>(i), K::Int, "ai_Secret");
  one(kSecretPos, K::Int, "i_SecretPos");
  one(kStartA, K::Object, "o_StartA");
  one(kInputTime, K::Float, "f_InputTime");
  for (i32 i = 0; i < kMaps; ++i) one(kCheckpoints + 4 * static_cast<u32>(i), K::Int, "ai_Checkpoints");
  one(kLoadPage, K::Int, "i_LoadPage");
  one(kLoadTitle, K::Int, "i_LoadTitle");
  one(kFirstSave, K::Int, "i_FirstSave");
  one(kCommand8Page, K::Int, "i_Command8Page");
  one(kVideoPage, K::Int, "i_VideoPage");
  for (i32 i = 0; i < kMaps; ++i) one(kWorldLists + 4 * static_cast<u32>(i), K::Int, "aul_WorldLists");
  one(kTitleEffect, K::Int, "i_TitleEffect");
  one(kInputSeen, K::Int, "i_InputSeen");
  one(kLoadedField3, K::Int, "i_LoadedField3");
  one(kTexts, K::Int, "t_Texts");
  one(kTexts + 4, K::Int, "t_Texts_Index");
  one(kStartB, K::Object, "o_StartB");
  one(kTitlePage, K::Int, "i_TitlePage");
  one(kCleared2276, K::Int, "i_Cleared2276");
  one(kBonusPage, K::Int, "i_BonusPage");
  one(kStartItem, K::Int, "i_StartItem");
  one(kExtrasPage, K::Int, "i_ExtrasPage");
  one(kVideoListPage, K::Int, "i_VideoListPage");
  one(kCameraSpot, K::Object, "o_CameraSpot");
  one(kMapListItem, K::Int, "i_MapListItem");
  one(kMapPage, K::Int, "i_MapPage");
  one(kExtrasItem, K::Int, "i_ExtrasItem");
  one(kBonusItem, K::Int, "i_BonusItem");
  one(kBonusVideosItem, K::Int, "i_BonusVideosItem");
  for (u32 at : {0u, 8u, 12u, 16u, 20u}) one(kVideoItems + at, K::Int, "ai_VideoItems");
  one(kSoundItem, K::Int, "i_SoundItem");
  one(kGameOptionsItem, K::Int, "i_GameOptionsItem");
  one(kNewGameItem, K::Int, "i_NewGameItem");
  one(kCreditsItem, K::Int, "i_CreditsItem");
  for (i32 i = 0; i < kMaps; ++i) one(kMapItems + 4 * static_cast<u32>(i), K::Int, "ai_MapItems");
  one(kLoadGameItem, K::Int, "i_LoadGameItem");
  one(kOptionsItem, K::Int, "i_OptionsItem");
  // The table is built in a constant expression, where reaching a throw is a compile error, so too
  // few rows cannot build. Too many rows fail as well, since they would write past the array.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

constexpr i32 kCommand = 50, kStart = 110;
constexpr u32 kTextBank = 0x0b0041d2u;
constexpr i32 kCreditsList = 0x0b00a848;
constexpr i32 kSecretList = 0x310424b6, kSecretCheckpoint = 0x31042501;
constexpr u32 kCameraHeld = 0x400000u, kEndOfGame = 0x10000000u;
// Node-slot values that carry MainMenu_fn_Messages through command 31: at 30 it plays the video,
// at 31 it closes the video page.
constexpr i32 kResumeVideo = 30, kResumeVideoShown = 31;
constexpr float kSecretTimeout = 1.5f, kLoadDelay = 0.5f;
constexpr i32 kFadeEffect = 1023;
constexpr i32 kSecretHold = 10;

// Game-state variables kept across the reinitialisation of the global
// script.
constexpr u32 kKept[] = {0, 4, 8, 12, 152, 156, 176, 188, 216, 224, 240, 252, 260, 272, 280, 292, 296, 304};
constexpr u32 kGsCheckpoint = 0, kGsFlags = 176, kGsCheckpointList = 272, kGsCredits = 308, kGsBack = 156;
constexpr u32 kGsFirstOption = 244, kGsSecondOption = 16, kGsLastOption = 192;

// Map table entries whose world list and checkpoint the initialisation
// writes.
struct MapEntry {
  // Must stay below kMaps, since it is turned into an offset in both tables: index 8 lands 32
  // bytes after kWorldLists.
  i32 index;
  u32 worldList, checkpoint;
};
constexpr MapEntry kMapTable[] = {
    {0, 0x2200b526u, 0x2200b794u},
    {1, 0x2200b528u, 0x2200cb57u},
    {8, 0x4d0006e2u, 0x4d001362u},
    {36, 0x2b005c22u, 0x2b00670bu},
};

// The resolved objects, sounds and functions of the menu. Resolve returns at once unless the stamp
// asks for a new pass, so R() is cheap enough to call at each use, and no resolved value needs to
// be kept elsewhere.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 menu = 0, gameState = 0, global = 0, cameraManager = 0;
  u32 videoSound = 0, videoStartSound = 0, stepSound = 0, scrollSound = 0;
  AI_tdst_Function *titleWatch = nullptr, *loadList = nullptr, *loadWait = nullptr, *noSave = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    menu = MOD_ResolveObject(0x0e0001f6u);
    gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
    global = MOD_ResolveObject(0x4e000254u);
    cameraManager = MOD_ResolveObject(0xcc000403u);
    videoSound = MOD_ResolveSound(0xf0070070u);
    videoStartSound = MOD_ResolveSound(0xf0070071u);
    stepSound = MOD_ResolveSound(0xf00e0005u);
    scrollSound = MOD_ResolveSound(0xf00e0006u);
    titleWatch = MOD_ResolveFunction(MAINMENU_C_TitleWatch);
    loadList = MOD_ResolveFunction(MAINMENU_C_LoadList);
    loadWait = MOD_ResolveFunction(MAINMENU_C_LoadWait);
    noSave = MOD_ResolveFunction(MAINMENU_C_NoSave);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

OBJ_tdst_GameObject* Menu() { return MOD_Object(R().menu); }
OBJ_tdst_GameObject* Global() { return MOD_Object(R().global); }

// The interface object's word that the title page sets while it shows.
constexpr u32 kMenuTitleShown = 804;
void SetMenuWord(u32 at, i32 value) { MOD_WriteOtherVar(R().menu, at, &value, 4); }

// The interface object's save-ready flag.
i32 SaveReady() {
  i32 ready = 0;
  MOD_ReadOtherVar(R().menu, menus::kSaveReady, &ready, 4);
  return ready;
}

// The change itself comes later, on the Global object's own track; only the request and the play
// time are dealt with here.
void StartMap(i32 worldList, i32 checkpoint) {
  Global_ChangeMap(Global(), worldList, checkpoint);
  TIM_ResetPlayTime();
}

// Starts the load and leaves the waiting to MainMenu_fn_LoadWait on track 3, the track that also
// runs the load list. The caller checks the range of `entry`: Command lets only 0 to kLastSave
// through.
void Load(u8* v, i32 entry) {
  MOD_SetInt(v, kFirstSave, entry);
  AI_EvalFunc_SAVLoad_C(entry);
  MOD_SetInt(v, kLoadedField3, AI_EvalFunc_SAVGetSlotInfo_C(entry, 3));
  AI_EvalFunc_AITrackChange_C(3, R().loadWait);
}

// Closes the pages, gives the camera back and tells the others to start: message 110 goes to
// kStartB, kStartA and the interface object in that order, then the hero gets its own message. A
// receiver that does not exist is passed over.
void NewGame(OBJ_tdst_GameObject* self, const u8* v) {
  AI_EvalFunc_MNUPageClose_C(-1, 1);
  Menus_ApplyProfileSettings(Menu());
  SetMenuWord(kMenuTitleShown, 0);
  if (OBJ_tdst_GameObject* camera = MOD_Object(R().cameraManager)) {
    AI_EvalFunc_OBJSetStatusFlags_C(camera, 0, kCameraHeld);
    AI_EvalFunc_OBJResume_C(camera);
  }
  for (OBJ_tdst_GameObject* to : {MOD_Object(MOD_GetObjectWord(v, kStartB)),
                                  MOD_Object(MOD_GetObjectWord(v, kStartA)), Menu()}) {
    if (!to) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = kStart;
    m.pst_Sender = self;
    AI_EvalFunc_MSGSend_C(to, &m);
  }
  if (OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0)) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 234;
    m.i_Value = 1;
    m.pst_Sender = self;
    AI_EvalFunc_MSGSend_C(hero, &m);
  }
  TIM_ResetPlayTime();
}

// The item kLoadItem steps forward and its negative steps back, within 0 to kLastSave.
void Scroll(u8* v, i32 item) {
  const i32 before = MOD_GetInt(v, kFirstSave);
  const i32 list = MOD_GetInt(v, kLoadItem);
  i32 first = before;
  if (item == list)
    first = std::min(before + 1, kLastSave);
  else if (item == -list)
    first = std::max(before - 1, 0);
  // At either end the limit gives the old value again: from 9, forward is min(10, 9) = 9. Then
  // there is neither a sound nor a rebuilt list.
  if (first == before) return;
  MOD_SetInt(v, kFirstSave, first);
  AI_EvalFunc_SNDPlay_C(AI_gpst_CurrentGameObject, 2, R().scrollSound);
  AI_EvalFunc_AITrackChange_C(3, R().loadList);
}

// Carries out one menu message: i_Type picks the action, and i_Value is a page, an item, a save
// entry, a map number or a setting, depending on the type.
void Command(OBJ_tdst_GameObject* self, u8* v, const AI_tdst_Message& m) {
  const i32 value = m.i_Value;
  switch (m.i_Type) {
    case 2: Scroll(v, value); break;
    case 3:
      if (value == MOD_GetInt(v, kLoadPage)) {
        AI_EvalFunc_SAVGetSlotInfo_C(0, 0);
        // When saves are not ready, the track gets the function that closes the pages instead of
        // the one that builds the list.
        AI_EvalFunc_AITrackChange_C(3, SaveReady() ? R().loadList : R().noSave);
      }
      break;
    case 7:
      if (value == MOD_GetInt(v, kLoadPage)) {
        AI_EvalFunc_AITrackStop_C(3);
      } else if (value == MOD_GetInt(v, kMainPage)) {
        MOD_SetInt(v, kInputSeen, 0);
        // A current time instead of a negative one keeps MainMenu_fn_TitleWatch from opening the
        // title page again.
        MOD_SetFloat(v, kInputTime, AI_EvalFunc_TIMEGet_C());
        AI_EvalFunc_AITrackChange_C(2, R().titleWatch);
      }
      break;
    case 8:
      MOD_SetInt(v, kCleared2276, 0);
      MOD_SetInt(v, kCleared8, 0);
      // -1 means that there is no page to open.
      if (MOD_GetInt(v, kCommand8Page) != -1) AI_EvalFunc_MNUPageOpen_C(MOD_GetInt(v, kCommand8Page), 0, 1);
      break;
    case 9:
      if (value == 1 || value == 3) AI_EvalFunc_SNDPlay_C(self, 2, R().scrollSound);
      break;
    case 10: AI_EvalFunc_SNDPlay_C(self, 2, R().stepSound); break;
    case 21:
      // A save entry from the message: the load list holds entries 0 to 9.
      if (value >= 0 && value <= kLastSave) Load(v, value);
      break;
    case 31:
      // Ten ids for each value, with the language added at the end: value 2 in language 1 gives 20
      // + 9010 + 1 = 9031.
      MOD_SetInt(v, kVideo, value * 10 + 9010 + TEXT_GetLanguage());
      AI_EvalFunc_MNUPageOpen_C(MOD_GetInt(v, kVideoPage), 0, 1);
      AI_EvalFunc_GFXScreenFade_C(static_cast<i32>(0xff000000u), 0.45f, 0.5f, 0.5f);
      AI_EvalFunc_SNDPlay_C(self, 0, R().videoStartSound);
      // The slot makes the next run of MainMenu_fn_Messages play the video once the wait is over.
      // That function also has to keep the node, which it does for type 31.
      if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = kResumeVideo;
      AI_EvalFunc_TIMEWait_C(0.5f);
      break;
    case 32:
      AI_EvalFunc_MNUPageClose_C(-1, 1);
      // The or keeps the other flag bits. It is done on u32 because the flags are a bit pattern,
      // not a number.
      Global_SetGameStateInt(kGsFlags, static_cast<i32>(static_cast<u32>(Global_GameStateInt(kGsFlags)) | kEndOfGame));
      StartMap(kCreditsList, -1);
      break;
    case 999: NewGame(self, v); break;
    case 1001:
      // A map number from the message: the table holds entries 0 to 125.
      if (value < 0 || value >= kMaps) break;
      Menus_ApplyProfileSettings(Menu());
      AI_EvalFunc_MNUPageClose_C(-1, 1);
      StartMap(MOD_GetInt(v, kWorldLists + 4 * static_cast<u32>(value)),
               MOD_GetInt(v, kCheckpoints + 4 * static_cast<u32>(value)));
      break;
    case 1004: AI_EvalFunc_AITrackStop_C(2); break;
    case 2000:
    case 2001:
      // Any nonzero value is stored as 1. The options are packed afterwards, so that the packing
      // finds the new setting.
      Global_SetGameStateInt(m.i_Type == 2000 ? kGsFirstOption : kGsSecondOption, value != 0);
      Menus_PackGameOptions(Menu());
      break;
    case 2002:
      CAM_Main_SetActionShotLevel(MOD_Object(R().cameraManager), value);
      Menus_PackGameOptions(Menu());
      break;
    case 2003: Global_SetGameStateInt(216, value != 0); break;
    case 2004: Global_SetGameStateInt(188, value != 0); break;
    case 2005: Global_SetGameStateInt(152, value != 0); break;
    case 2006:
      Global_SetGameStateInt(kGsLastOption, value != 0);
      Menus_PackLastOption(Menu());
      break;
    case 2007:
      Menus_ApplyProfileSettings(Menu());
      Global_SetGameStateInt(kGsCredits, 1);
      Menus_CloseMenuScreen(Menu());
      // Goes to the same map as type 32, but marks it through kGsCredits instead of the kEndOfGame
      // flag.
      Global_ChangeMapTo(Global(), kCreditsList);
      break;
    default: break;
  }
}

// The secret button sequence: pad-0 button 10 held and the sequence's next
// button just pressed; a pause of more than 1.5 s starts it again.
void Secret(u8* v) {
  const float now = AI_EvalFunc_TIMEGet_C();
  i32 pos = MOD_GetInt(v, kSecretPos);
  // The timeout counts from the last correct press, so it has no meaning while the position is
  // still 0.
  if (pos != 0 && now - MOD_GetFloat(v, kSecretTime) > kSecretTimeout) pos = 0;
  // The position comes from a script variable and indexes the sequence below, so a value outside
  // it starts again at 0.
  if (pos < 0 || pos >= kSecretLength) pos = 0;
  // A wrong button leaves the position alone; only the timeout or a completed sequence sets it
  // back.
  if (AI_EvalFunc_INOButton_C(0, kSecretHold) &&
      AI_EvalFunc_INOButtonJustPressed_C(0, MOD_GetInt(v, kSecret + 4 * static_cast<u32>(pos)))) {
    ++pos;
    MOD_SetFloat(v, kSecretTime, now);
    if (pos == kSecretLength) {
      Global_ChangeMap(Global(), kSecretList, kSecretCheckpoint);
      pos = 0;
    }
  }
  // Stored on each call, so that a reset by timeout is kept even when nothing was pressed.
  MOD_SetInt(v, kSecretPos, pos);
}

// The string constant at byte `at` of the running function's data ("" when
// there is none).
const char* Data(u32 at) {
  const AI_tdst_Function* f = AI_gpst_CurrentFunction;
  if (!f || !f->pc_Data.get()) return "";
  const char* data = f->pc_Data.get();
  // The string is handed out only when its closing zero lies within the function's data; otherwise
  // a reader could run past the end. An `at` beyond the data gives "" as well.
  for (u32 end = at; end < f->ul_DataSize; ++end)
    if (data[end] == '\0') return data + at;
  return "";
}

// A text of the interface object: the reference at byte `ref`, its index
// plus k ("" when the bank does not hold it).
const char* MenuText(u32 ref, i32 k) {
  // The reference is two words, a key and an index, and only the index moves: index 100 with k =
  // 32 names text 132.
  i32 words[2] = {0, 0};
  MOD_ReadOtherVar(R().menu, ref, words, 8);
  const AI_tdst_TextRef t{static_cast<u32>(words[0]), words[1] + k};
  return MENUS_TextOf(&t);
}
// The interface's slot texts and box texts.
constexpr u32 kMenuSlotTexts = 8;
const char* SlotText(i32 k) { return MenuText(kMenuSlotTexts, k); }
const char* BoxText(i32 k) { return MenuText(menus::kBoxTexts, k); }

// The load page's screen elements: the set's two arrows and three slot
// icons; flag bit 0 shows one.
constexpr i32 kSlotIcons = 82, kLeftArrow = 0, kRightArrow = 1, kFirstIcon = 2, kRows = 3;
constexpr u32 kShown = 1u;
void ShowElement(OBJ_tdst_GameObject* self, i32 slot, bool on) {
  GFX_ElementSetFlags(self, kSlotIcons, slot, on ? kShown : 0u, kShown);
}

}  // namespace

const MOD_tdst_Model MAINMENU_gst_Model = {"MainMenu", kLayout.data(), kNbLayout};

u8* MainMenu_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(MAINMENU_gst_Model, instance); }

// Looks for the secret sequence and carries out the waiting commands. Command 31 stretches over
// three runs: the first sets slot 30 and waits, the second plays the video and sets 31, the third
// closes the video page and clears the slot to -1.
int MainMenu_fn_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = MainMenu_Vars(AI_gpst_CurrentInstance);
  // Without variables no command can be carried out, but the messages are still taken off the
  // queue.
  if (!v) return AIC_DrainMessages();
  i32* slot = AI_gpi_CurrentNodeSlot;
  if (slot && *slot == kResumeVideo) {
    SNDI_StopCategory(2);
    SNDI_StopCategory(1);
    AI_EvalFunc_SNDPlay_C(self, 0, R().videoSound);
    AI_EvalFunc_MNUVideoPlay_C(1, MOD_GetInt(v, kVideo), 1, 0);
    *slot = kResumeVideoShown;
    return MOD_C_Keep;
  }
  if (slot && *slot == kResumeVideoShown) {
    AI_EvalFunc_MNUPageClose_C(MOD_GetInt(v, kVideoPage), 1);
    *slot = -1;
    return MOD_C_Done;
  }
  // The sequence counts only while no menu page is active, so presses made in a menu do not
  // advance it.
  if (!AI_EvalFunc_MNUIsPageActive_C() && AI_EvalFunc_WORGetDisplayFloat_C() == 0.0f) Secret(v);
  i32 result = MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // After command 31 the remaining messages of this run are passed over, because the node is
    // already set to wait for the video.
    if (m.i_Id != kCommand || result != MOD_C_Done) return;
    Command(self, v, m);
    if (m.i_Type == 31) result = MOD_C_Keep;
  });
  return result;
}

// Resets the global script without losing what the player has set: the settings are packed and the
// kKept variables copied first, and both are put back after the reset. The model's own map tables
// are filled last.
int MainMenu_fn_Init() {
  MOD_LogCall("MainMenu_fn_Init");
  u8* v = MainMenu_Vars(AI_gpst_CurrentInstance);
  OBJ_tdst_GameObject* menu = Menu();
  Menus_PackSettings(menu);
  i32 kept[sizeof(kKept) / sizeof(kKept[0])];
  // The whole list is read before the reset; copying one variable at a time around it would lose
  // the others.
  for (size_t i = 0; i < sizeof(kKept) / sizeof(kKept[0]); ++i) kept[i] = Global_GameStateInt(kKept[i]);
  AI_EvalFunc_AIReinitGlobal_C();
  for (size_t i = 0; i < sizeof(kKept) / sizeof(kKept[0]); ++i) Global_SetGameStateInt(kKept[i], kept[i]);
  Menus_ApplyProfileSettings(menu);
  AI_EvalFunc_FACTReset_C();
  // The global reset above is done even when the model has no variables; only the model's own
  // set-up is left out.
  if (!v) return MOD_C_Done;
  AI_tdst_TextRef texts{};
  AI_TextRefMake(kTextBank, 0, &texts);
  MOD_SetInt(v, kTexts, static_cast<i32>(texts.ul_Key));
  MOD_SetInt(v, kTexts + 4, texts.l_Index);
  for (const MapEntry& e : kMapTable) {
    MOD_SetInt(v, kWorldLists + 4 * static_cast<u32>(e.index), static_cast<i32>(e.worldList));
    MOD_SetInt(v, kCheckpoints + 4 * static_cast<u32>(e.index), static_cast<i32>(e.checkpoint));
  }
  // The last map has no checkpoint. -1 is also the entry that Global_ChangeMapTo passes.
  MOD_SetInt(v, kCheckpoints + 4 * static_cast<u32>(kMaps - 1), -1);
  return MOD_C_Done;
}

int MainMenu_fn_Cleanup() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // The effect's id is known only through the variables; the menus owned by the object are
  // destroyed with or without them.
  if (const u8* v = MainMenu_Vars(AI_gpst_CurrentInstance)) AI_EvalFunc_GFXDestroy_C(self, MOD_GetInt(v, kTitleEffect));
  AI_EvalFunc_MNUDestroyOwned_C(self);
  return MOD_C_Done;
}

// Runs on track 2 while the title shows. A negative kInputTime means that the page is not open
// yet: it is opened once and the time is set. From then on each run only looks for input and
// renews the time when it finds some.
int MainMenu_fn_TitleWatch() {
  u8* v = MainMenu_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  if (MOD_GetFloat(v, kInputTime) < 0.0f) {
    MOD_SetFloat(v, kInputTime, now);
    SetMenuWord(kMenuTitleShown, 1);
    AI_EvalFunc_MNUPageOpen_C(MOD_GetInt(v, kTitlePage), 1, 0);
  }
  i32 effect = 0;
  MOD_ReadOtherVar(R().menu, menus::kHudBackdrop, &effect, 4);
  // Follows the menu frame by frame, with the flag at 1 while a page is active and 0 otherwise.
  AI_EvalFunc_GFXSetFlag_C(Menu(), effect, 0, AI_EvalFunc_MNUIsPageActive_C() ? 1 : 0);
  bool input = false;
  for (i32 b = 0; b < 16 && !input; ++b) input = AI_EvalFunc_INOButtonJustPressed_C(0, b) != 0;
  MATH_tdst_Vector stick{}, stick2{};
  AI_EvalFunc_INOGetStick_C(0, &stick);
  AI_EvalFunc_INOGetStick2_C(0, &stick2);
  // A stick has to move past 0.25, so that slight drift does not count as input.
  if (MATH_NormVector(&stick) > 0.25f || MATH_NormVector(&stick2) > 0.25f) input = true;
  if (input) {
    MOD_SetInt(v, kInputSeen, 1);
    MOD_SetFloat(v, kInputTime, now);
  }
  return MOD_C_Done;
}

// Guards the load page after MainMenu_fn_LoadList hands over its track. It does nothing while
// saves are ready and the status is not -1; as soon as either fails, it closes the pages and ends
// the track.
int MainMenu_fn_NoSave() {
  if (SaveReady() && AI_EvalFunc_SAVGetStatus_C(1) != -1) return MOD_C_Done;
  AI_EvalFunc_MNUPageClose_C(-1, 0);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

// Uncovers the menu after a video with a half-second fade out of black. The first run makes the
// effect, the following ones wait, and the last destroys it and goes on to the main page or the
// title watch.
int MainMenu_fn_VideoReturn() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = MainMenu_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Done on each run, so presses made during the fade do not reach the menu.
  Global_ResetInput(Global());
  const float now = AI_EvalFunc_TIMEGet_C();
  // A negative time means that the fade has not begun.
  if (MOD_GetFloat(v, kVideoFade) < 0.0f) {
    MOD_SetFloat(v, kVideoFade, now);
    const i32 id = AI_EvalFunc_GFXCreateWithId_C(self, 25, kFadeEffect);
    AI_EvalFunc_GFXSetInt_C(self, id, 25100, static_cast<i32>(0xff000000u));
    AI_EvalFunc_GFXSetFloat_C(self, id, 25000, 0.0f);
    AI_EvalFunc_GFXSetFloat_C(self, id, 25001, 0.0f);
    AI_EvalFunc_GFXSetFloat_C(self, id, 25002, 0.5f);
  }
  if (now - MOD_GetFloat(v, kVideoFade) < 0.5f) return MOD_C_Done;
  // Back to negative, so that the next video starts a new fade.
  MOD_SetFloat(v, kVideoFade, -1.0f);
  AI_EvalFunc_GFXDestroy_C(self, kFadeEffect);
  // A nonzero value asks for the main page and is used up here, so the next return goes to the
  // title watch unless it is set again.
  if (Global_GameStateInt(kGsBack)) {
    Global_SetGameStateInt(kGsBack, 0);
    AI_EvalFunc_MNUPageOpen_C(MOD_GetInt(v, kMainPage), 1, 3);
    AI_EvalFunc_AITrackCurEnd_C();
  } else {
    AI_EvalFunc_AITrackCurChange_C(R().titleWatch);
  }
  return MOD_C_Done;
}

// Polls the load that Load started. Result 1 restores the globals and waits half a second with
// slot 1 set, and the run after that changes the map. Result 2 ends the track once the video load
// result is no longer 0; other results leave it polling.
int MainMenu_fn_LoadWait() {
  MOD_LogCall("MainMenu_fn_LoadWait");
  i32* slot = AI_gpi_CurrentNodeSlot;
  if (slot && *slot == 1) {
    *slot = -1;
    Menus_ApplyProfileSettings(Menu());
    // These values are read after AI_RestoreGlobalVars has run in the earlier pass, so the map and
    // checkpoint come from the loaded save.
    Global_ChangeMap(Global(), Global_GameStateInt(kGsCheckpointList), Global_GameStateInt(kGsCheckpoint));
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  const i32 result = AI_EvalFunc_SAVGetStatus_C(3);
  if (result == 1) {
    AI_RestoreGlobalVars();
    AI_EvalFunc_MNUPageClose_C(-1, 1);
    AI_EvalFunc_SNDStopAll_C(0.5f, 0);
    // Set before the wait, so the next run changes the map instead of asking for the load status
    // again.
    if (slot) *slot = 1;
    AI_EvalFunc_TIMEWait_C(kLoadDelay);
    return MOD_C_Keep;
  }
  if (result == 2 && AI_EvalFunc_VIDEOLoadResult_C() != 0) AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

void MainMenu_PlaceSlotElement(OBJ_tdst_GameObject* self, i32 row, i32 icon) {
  MOD_LogCall("MainMenu_PlaceSlotElement %d %d", row, icon);
  // Other rows would reach slots that are not icons: row -1 gives slot 1, the right arrow.
  if (row < 0 || row >= kRows) return;
  // Rows 0, 1 and 2 land at x = -0.325, -0.1 and 0.125.
  const float x = static_cast<float>(row - 1) * 0.225f - 0.1f;
  GFX_CreateQuadElement1(self, kSlotIcons, kFirstIcon + row, kShown, x, -0.125f, 0.2f, 0.2f, icon, 0);
}

// Builds the load page around one save: row 1 shows save `first`, rows 0 and 2 its neighbours. The
// rows are blanked, then given the empty look, then overwritten where a save exists. The page is
// opened last, and the track goes on with the function that watches the saves.
int MainMenu_fn_LoadList() {
  MOD_LogCall("MainMenu_fn_LoadList");
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = MainMenu_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 title = MOD_GetInt(v, kLoadTitle);
  // The first save shown is a variable any routine may write: the list
  // holds saves 0 to 9.
  const i32 first = std::clamp(MOD_GetInt(v, kFirstSave), 0, kLastSave);
  // The default title, replaced below when a save is found at `first`.
  AI_EvalFunc_MNUTextSetEntry_C(title, 0, SlotText(0));
  for (i32 row = 0; row < kRows; ++row) {
    // Blanked and hidden first, because rows outside the list are skipped below and would keep the
    // content of the last build.
    AI_EvalFunc_MNUTextSetEntry_C(title, row + 1, Data(0));
    ShowElement(self, kFirstIcon + row, false);
  }
  if (!SaveReady()) {
    IGM_OpenMessageBox(BoxText(32), 1, 0, BoxText(26), Data(2), Data(3));
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  // Row k shows save first + k - 1: an empty icon and the empty line for
  // the saves of the list's range.
  for (i32 row = 0; row < kRows; ++row) {
    const i32 number = row + first;
    // The number is one above the save's own. With first = 0, row 0 gives 0 and stays blank; with
    // first = 9, row 2 gives 11 and stays blank.
    if (number < 1 || number > kLastSave + 1) continue;
    MainMenu_PlaceSlotElement(self, row, 0);
    AI_EvalFunc_MNUTextSetEntry_C(title, row + 1, Data(1));
  }
  // An arrow is hidden when there is nothing further on its side.
  ShowElement(self, kLeftArrow, first != 0);
  ShowElement(self, kRightArrow, first != kLastSave);
  const i32 saves = AI_EvalFunc_SAVGetSlotInfo_C(0, 1);
  for (i32 i = 0; i < saves; ++i) {
    // The place in the slot list is not the save's entry, so the entry is asked for and turned
    // into a row. With first = 4, entries 3, 4 and 5 fill rows 0, 1 and 2, and others are passed
    // over.
    const i32 index = AI_EvalFunc_SAVGetSlotInfo_C(i, 4);
    if (index < first - 1 || index > first + 1) continue;
    const i32 row = index - first + 1;
    const char* name = AI_EvalFunc_SAVGetName_C(i, 0);
    AI_EvalFunc_MNUTextSetEntry_C(title, row + 1, name ? name : "");
    // Kind 2 is kept for saves whose field 8 is zero. For the others field 7 is used, with values
    // above 1 moved up to leave 2 free: 1 stays 1, 2 becomes 3. The kind picks both the icon, 7 +
    // kind, and the title text.
    i32 kind = 2;
    if (AI_EvalFunc_SAVGetSlotInfo_C(i, 8)) {
      kind = AI_EvalFunc_SAVGetSlotInfo_C(i, 7);
      if (kind > 1) ++kind;
    }
    MainMenu_PlaceSlotElement(self, row, 7 + kind);
    if (index == first) AI_EvalFunc_MNUTextSetEntry_C(title, 0, SlotText(kind));
  }
  AI_EvalFunc_MNUPageOpen_C(MOD_GetInt(v, kLoadPage), 0, 1);
  // Hands the track to the watching function, so the list is not rebuilt until a command starts it
  // again.
  AI_EvalFunc_AITrackCurChange_C(R().noSave);
  return MOD_C_Done;
}
