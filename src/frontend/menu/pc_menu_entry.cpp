// The front end's side of its talk with the scripts: the messages the pages
// post to the owner of the in-game interface's current page, the entry
// points that the script library, the in-game interface and the settings
// call, and the front-end sounds.
#include <cstring>
#include <iterator>

#include "ai/interp/ai.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_msg.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "menu/igm/igm_manager.h"
#include "sound/sndi/sndi.h"

namespace {

constexpr i32 kMessageId = 50;
constexpr u32 kPauseBank = 0x0B00411Fu;
constexpr u32 kMainMenuBank = 0x0B0041D2u;
constexpr i32 kSaveEntry = 10;
constexpr i32 kGameOverEntry = 4;
constexpr i32 kPauseEntry = 0;
constexpr i32 kSaveQuestionEntry = 8;
constexpr i32 kAnsweredEntry = 19;
constexpr i32 kAlternatingEntry = 17;
constexpr i32 kSoundEventType = 47;  // AI_ResolveRef type of a sound event

// Front-end kinds of an in-game interface page.
enum : i32 { KIND_MAIN_MENU = 0, KIND_PAUSE = 1, KIND_GAME_OVER = 2, KIND_SAVE = 3, KIND_NONE = 4 };

// Holds the index given to the last PCMenu_ShowFrontEndPage call, or -1 before the first one.
// PCMenu_SendSaveBack sends it as its value.
i32 g_keptPageIndex = -1;
// Receiver() hands this pointer out without a check, so PCMenu_ForgetObject has to clear it when
// the object is removed.
OBJ_tdst_GameObject* g_lastOwner = nullptr;
// Id of the last category 1 sound, or -1 for none. PCMenu_SetSoundHandle can replace it, and
// PCMenu_PlaySound then waits for that sound instead.
i32 g_lastJingle = -1;
i32 g_alternation = 0;

// The owner of the in-game interface's current page, else the last one.
OBJ_tdst_GameObject* Receiver() {
  // A current page replaces the remembered owner even if its own owner is null. Without a manager
  // or a page the earlier owner is returned, which may be null too.
  IGM_Page* page = IGM_gp_Manager != nullptr ? IGM_gp_Manager->GetTopPage() : nullptr;
  if (page != nullptr) g_lastOwner = page->m_pOwner;
  return g_lastOwner;
}

// The receiver is written into the message in both cases; broadcast only chooses the call that
// delivers it.
void Post(i32 type, i32 value, bool broadcast = false) {
  AI_tdst_Message message{};
  OBJ_tdst_GameObject* receiver = Receiver();
  message.pst_Object = receiver;
  message.i_Type = type;
  message.i_Value = value;
  message.i_Id = kMessageId;
  if (broadcast) {
    AI_EvalFunc_MSGBroadcast_C(&message);
  } else {
    AI_EvalFunc_MSGSend_C(receiver, &message);
  }
}

// Compares the name with the text that the loaded data holds for this bank and entry, so a page is
// recognised by its data text and not by a literal in the code. The match is exact, case included.
bool IsEntry(const char* szName, u32 bank, i32 entry) {
  AI_tdst_TextRef ref{};
  AI_TextRefMake(bank, entry, &ref);
  const char* text = AI_TextRefGetString(&ref);
  // A bank that is not loaded gives an empty text, which names no page.
  return szName != nullptr && text != nullptr && text[0] != '\0' && std::strcmp(szName, text) == 0;
}

void PushPage(i32 pageId) {
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->PushPage({pageId, true, true});
}

}  // namespace

void PCMenu_SendNewGame() { Post(999, static_cast<i32>(0x0B0044C9u)); }
void PCMenu_SendStartMap(int map) { Post(1001, map); }
void PCMenu_SendCredits() { Post(2007, 0); }
// The one message here that can go out as a broadcast; a non-zero argument selects that.
void PCMenu_SendQuitToMainMenu(u8 broadcast) { Post(0, static_cast<i32>(0x0E00016Cu), broadcast != 0); }
void PCMenu_SendRetry() { Post(6, 0); }
// A non-zero byte is brought to 1, so the receiver gets either 0 or 1.
void PCMenu_SendFirstOption(u8 inverted) { Post(2000, inverted ? 1 : 0); }
void PCMenu_SendSecondOption(u8 inverted) { Post(2001, inverted ? 1 : 0); }
void PCMenu_SendOptionLevel(int level) { Post(2002, level); }
void PCMenu_SendLastOption(u8 on) { Post(2006, on ? 1 : 0); }
void PCMenu_SendLoadGame(int save) { Post(21, save); }
void PCMenu_SendSaveGame(int save) { Post(20, save); }
void PCMenu_SendSaveBack() { Post(7, g_keptPageIndex); }

// Records the kind under the page index, where PCMenu_ShowFrontEndPage looks it up, so this has to
// run first for that index. A name that matches no entry is stored as KIND_NONE and replaces an
// earlier kind of the same index.
void PCMenu_SetPageKind(const char* szName, int pageIndex) {
  if (PCMenu_gp_Manager == nullptr) return;
  i32 kind = KIND_NONE;
  if (IsEntry(szName, kPauseBank, kSaveEntry)) {
    kind = KIND_SAVE;
  } else if (IsEntry(szName, kPauseBank, kGameOverEntry)) {
    kind = KIND_GAME_OVER;
  } else if (IsEntry(szName, kMainMenuBank, 0)) {
    kind = KIND_MAIN_MENU;
  } else if (IsEntry(szName, kPauseBank, kPauseEntry)) {
    kind = KIND_PAUSE;
  }
  PCMenu_gp_Manager->SetRequestKind(pageIndex, kind);
}

void PCMenu_ShowFrontEndPage(int pageIndex) {
  // Stored ahead of the early returns, so PCMenu_SendSaveBack has the new index even when no page
  // gets pushed.
  g_keptPageIndex = pageIndex;
  PCMenuManager* manager = PCMenu_gp_Manager;
  if (manager == nullptr || !manager->IsStackEmpty()) return;
  i32 page = -1;
  switch (manager->GetRequestKind(pageIndex)) {
    case KIND_MAIN_MENU:
      manager->PopAllPages();
      // A profile already chosen leads to the main menu. Otherwise one or more existing profiles
      // lead to the profile menu, and a count of 0 to the page that creates one.
      page = manager->m_bProfileChosen        ? PCMENU_MAIN_MENU
             : PCHD_GetProfileCount() > 0     ? PCMENU_PROFILE_MENU
                                              : PCMENU_CREATE_PROFILE;
      break;
    case KIND_PAUSE:
      manager->PopAllPages();
      page = PCMENU_PRE_IN_GAME_MENU;
      break;
    case KIND_GAME_OVER: page = PCMENU_GAME_OVER; break;
    case KIND_SAVE: page = PCMENU_SAVE_GAME; break;
    // KIND_NONE ends here, and so does an index that was never recorded, for which GetRequestKind
    // gives the same value.
    default: return;
  }
  PushPage(page);
}

void PCMenu_OnSystemMessageBox(int, const char* szTitle, int texts) {
  PCMenuManager* manager = PCMenu_gp_Manager;
  if (manager == nullptr) return;
  // Clears the result of the previous box, which polling would otherwise return for the new one.
  manager->m_iSystemResult = 0;
  if (IsEntry(szTitle, kPauseBank, kSaveQuestionEntry)) {
    manager->m_iSystemState = 1;
    manager->m_bSaveFromSystemBox = texts == 3 ? 1 : 0;
    PushPage(PCMENU_SAVE_CONFIRMATION);
  } else if (IsEntry(szTitle, kPauseBank, kAnsweredEntry)) {
    manager->m_iSystemState = 2;
    // No page is pushed for this title: the result is set at once, so the next poll already
    // returns 1.
    manager->m_iSystemResult = 1;
  } else if (IsEntry(szTitle, kPauseBank, kAlternatingEntry)) {
    manager->m_iSystemState = 3;
  } else {
    manager->m_iSystemState = 0;
  }
}

// Polled for the outcome of a system box. States 1 and 2 return the stored result; for state 1
// that is 0 until an answer is stored, for instance by PCMenu_SetSystemResult.
int PCMenu_GetMessageBoxState(int) {
  PCMenuManager* manager = PCMenu_gp_Manager;
  if (manager == nullptr || manager->m_iSystemState == 0) return 0;
  if (manager->m_iSystemState == 3) {
    // Successive polls in state 3 give 0, 1, 0, 1, so a wait for a non-zero result lasts two polls
    // at most.
    if (g_alternation == 0) {
      ++g_alternation;
      return 0;
    }
    g_alternation = 0;
    return 1;
  }
  return manager->m_iSystemResult;
}

void PCMenu_SetSystemResult(int result) {
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->m_iSystemResult = result;
  IGM_SetMessageBoxResult(IGM_gp_Manager != nullptr ? IGM_gp_Manager->GetTopPage() : nullptr, result);
}

// Made for repeated calls after a failed load: it returns 0 while the error box is opened and
// shown, and 1 once the box has been answered.
int PCMenu_CheckLoadResult() {
  PCMenuManager* manager = PCMenu_gp_Manager;
  if (manager == nullptr) return 0;
  const i32 answer = manager->m_iMessageAnswer;
  // Reading uses the answer up, so the next failure opens a box of its own.
  manager->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  if (answer == PCMENU_ANSWER_NONE) {
    // Without this test each poll would push another box.
    if (!manager->m_bMessageBoxOpen) {
      manager->ShowMessageBox(PCMENU_BOX_OK, PCHD_GetStatus() == 4 ? "LoadFailed_InvalidData" : "LoadFailed_ReadFailed",
                              PCMENU_DEFAULT_OK);
    }
    return 0;
  }
  manager->PushPage({PCMENU_MAIN_MENU, false, true});
  manager->PushPage({PCMENU_LOAD_SAVED_GAME, false, true});
  return 1;
}

// Works like PCMenu_CheckLoadResult, but reports success as well. The argument is read again on
// the call that finds the answer, so the caller must pass the same value until 1 comes back.
int PCMenu_CheckSaveResult(u8 ok) {
  PCMenuManager* manager = PCMenu_gp_Manager;
  if (manager == nullptr) return 0;
  const i32 answer = manager->m_iMessageAnswer;
  manager->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  if (answer == PCMENU_ANSWER_NONE) {
    if (manager->m_bMessageBoxOpen) return 0;
    if (!ok) {
      manager->ShowMessageBox(PCMENU_BOX_OK, PCHD_GetStatus() == 2 ? "SaveFailed_ReadOnly" : "SaveFailed_WriteFailed",
                              PCMENU_DEFAULT_OK);
    } else {
      PCMenu_PlaySound(4);
      manager->m_fMessageDuration = 1.0f;
      manager->ShowMessageBox(PCMENU_BOX_INFO, "SaveSucceded", PCMENU_DEFAULT_OK);
    }
    return 0;
  }
  ENG_gb_Paused = 0;
  manager->m_bOverGame = 0;
  // Only marks the in-game package; PCMenuManager::ReleasePackages does the release when it is
  // called.
  if (ok) manager->m_bReleaseInGame = 1;
  return 1;
}

int PCMenu_PlaySound(u32 type) {
  if (!SNDI_gb_SoundOn || SNDI_gb_SoundDisabled) return 0;
  struct Sound {
    u32 event;
    i32 category;
  };
  static constexpr Sound kSounds[] = {{0xF00E0006u, 2}, {0xF00E0005u, 2}, {0xF00A0004u, 1},
                                      {0xF00A0003u, 1}, {0xF00A0008u, 1}, {0xF00A0006u, 1}};
  // A type past the table, such as 6 with its six entries, becomes event 0 in category 2 instead
  // of an access beyond the array.
  const Sound sound = type < std::size(kSounds) ? kSounds[type] : Sound{0, 2};
  const u32 event = AI_ResolveRef(kSoundEventType, sound.event);
  if (sound.category == 1 && g_lastJingle != -1) {
    // A jingle never cuts or doubles another.
    const i32 playing = SNDI_IsPlaying(g_lastJingle);
    if (playing) return playing;
  }
  const i32 id = SNDI_PlayEvent(Receiver(), sound.category, event, 0);
  if (sound.category == 1) g_lastJingle = id;
  return id;
}

void PCMenu_SetSoundHandle(int id) { g_lastJingle = id; }

void PCMenu_ForgetObject(const OBJ_tdst_GameObject* object) {
  if (object != nullptr && g_lastOwner == object) g_lastOwner = nullptr;
}
