// The pages that stand over a running game: the in-game menu (17), game
// over (20) and the save confirmation (21).
#include <cstring>

#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/menu/pc_save_pages.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"

namespace {

// In-game menu: the quit question, and the second that the jingle plays
// before the scripts hear of the quit (-1 when idle).
u8 g_bInGameQuit = 0;
// A value above -1 means the countdown runs. It starts at 1, drops by the frame time, and goes
// back to -1 as soon as it reaches 0 or less, so it is not seen between the two for longer than
// one update.
float g_fQuitCountdown = -1.0f;
// Game over: the quit question.
u8 g_bGameOverQuit = 0;

bool Named(MNU_CElement* e, const char* name) { return e != nullptr && std::strcmp(e->GetName(), name) == 0; }

// Clears the answer as it is read, so that an old yes cannot be taken for the reply to a later
// question.
i32 TakeAnswer(PCMenuManager* m) {
  const i32 answer = m->m_iMessageAnswer;
  m->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  return answer;
}

// The common end of both ways out: at once when the menu does not stand over a game, or after the
// countdown when it does.
void QuitToMainMenu(PCMenuManager* m) {
  m->PopAllPages();
  g_bInGameQuit = 0;
  PCMenu_SendQuitToMainMenu(0);
  m->m_bReleaseInGame = 1;
}

// --- in-game menu -----------------------------------------------------------

class InGameElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (m == nullptr) return false;
    // While the countdown runs, activations are swallowed as handled, so the player cannot resume
    // or open another page during that second.
    if (g_fQuitCountdown > -1.0f) return true;
    if (Named(e, "Options")) {
      m->PushPage({PCMENU_OPTIONS, false, true});
    } else if (Named(e, "MainMenu")) {
      PCMenu_PlaySound(3);
      // Remembers that the page's next activation is the return from this box;
      // InGamePageHandler::OnActivate then reads the answer.
      g_bInGameQuit = 1;
      m->ShowMessageBox(PCMENU_BOX_YN, "ConfirmInGameQuit", PCMENU_DEFAULT_NO);
    } else if (Named(e, "Continue") || Named(e, "Back")) {
      // Set before the pages close, because the pre-in-game page reads it in its OnDeactivate to
      // decide whether to unpause the game.
      m->m_bResume = 1;
      m->PopAllPages();
      m->m_bReleaseInGame = 1;
    } else {
      return false;
    }
    return true;
  }
};

class InGamePageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage*) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    // An ordinary opening of the menu ends here; only a return from the quit question goes on.
    if (m == nullptr || !g_bInGameQuit) return false;
    // Anything but yes counts as no and leaves the menu open.
    if (TakeAnswer(m) != PCMENU_YES) {
      g_bInGameQuit = 0;
    } else if (m->m_bOverGame) {
      // The flag stays set until the countdown ends.
      PCMenu_PlaySound(2);
      m->PopCursor();
      // The quit itself now happens in OnUpdate. At 60 updates a second that is about 60 updates
      // later, with the page still up until then.
      g_fQuitCountdown = 1.0f;
    } else {
      QuitToMainMenu(m);
    }
    return true;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (m == nullptr || !(g_fQuitCountdown > -1.0f)) return false;
    g_fQuitCountdown -= dt;
    if (g_fQuitCountdown <= 0.0f) {
      // Back to idle before quitting, so that the next opening of the menu does not start with its
      // buttons blocked.
      g_fQuitCountdown = -1.0f;
      // Makes the pre-in-game page below take its resume path when it closes, which clears the
      // pause and its own timer.
      if (m->m_bOverGame) m->m_bResume = 1;
      QuitToMainMenu(m);
    }
    return false;
  }
};

// --- game over --------------------------------------------------------------

class GameOverElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (m == nullptr) return false;
    if (Named(e, "Retry")) {
      // The pause is lifted before the pages close and the scripts hear of the retry; quitting
      // does the same once it is confirmed.
      ENG_gb_Paused = 0;
      m->PopAllPages();
      PCMenu_SendRetry();
    } else if (Named(e, "Quit")) {
      PCMenu_PlaySound(3);
      g_bGameOverQuit = 1;
      m->ShowMessageBox(PCMENU_BOX_YN, "ConfirmGameOverQuit", PCMENU_DEFAULT_NO);
    } else {
      return false;
    }
    return true;
  }
};

class GameOverPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage*) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (m == nullptr || !g_bGameOverQuit) return false;
    const i32 answer = TakeAnswer(m);
    // Cleared whatever the answer is. On no, the page stays and the game remains paused.
    g_bGameOverQuit = 0;
    if (answer == PCMENU_YES) {
      ENG_gb_Paused = 0;
      PCMenu_PlaySound(2);
      m->PopAllPages();
      PCMenu_SendQuitToMainMenu(0);
    }
    return true;
  }
};

// --- save confirmation ------------------------------------------------------

// Leaves the page with the scripts' answer, the game going on without a save.
void AnswerWithoutSave(PCMenuManager* m, i32 result) {
  // The result tells the scripts how the page was left: 2 for no save, 3 for "ReplayVision". "Yes"
  // does not come through here and reports 1.
  ENG_gb_Paused = 0;
  m->m_bOverGame = 0;
  PCMenu_SetSystemResult(result);
  m->PopAllPages();
}

class SaveConfirmationElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (m == nullptr) return false;
    if (Named(e, "Yes")) {
      ENG_gb_Paused = 0;
      PCMenu_SetSystemResult(1);
      m->PopAllPages();
    } else if (Named(e, "No")) {
      // When the page came from the system box, no is final at once. Otherwise the player is asked
      // again, and the 3 tells the page's OnActivate that this second question is the one that
      // closes.
      if (m->m_bSaveFromSystemBox) {
        AnswerWithoutSave(m, 2);
        m->m_bReleaseInGame = 1;
      } else {
        PCMenu_gi_SaveQuestion = 3;
        m->ShowMessageBox(PCMENU_BOX_YN, "SaveAbortConfirm", PCMENU_DEFAULT_NO);
      }
    } else if (Named(e, "ReplayVision")) {
      AnswerWithoutSave(m, 3);
    } else {
      return false;
    }
    return true;
  }
};

class SaveConfirmationPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage*) override {
    PCMenuManager* m = PCMenu_gp_Manager;
    if (m == nullptr) return false;
    // Set on each activation, also after the box returns; AnswerWithoutSave clears it when the
    // page is left.
    m->m_bOverGame = 1;
    if (PCMenu_gi_SaveQuestion == 3) {
      // Yes confirms going on without a save. With another answer the code falls through and sets
      // the page up again, so the player is back at the first choice.
      const i32 answer = TakeAnswer(m);
      PCMenu_gi_SaveQuestion = 0;
      if (answer == PCMENU_YES) {
        AnswerWithoutSave(m, 2);
        m->m_bReleaseInGame = 1;
        return true;
      }
    }
    PCMenu_gi_SaveQuestion = 0;
    // The button is usable only when the page was opened from the system box.
    PCMenu_SetEnabled("ReplayVision", m->m_bSaveFromSystemBox != 0);
    return true;
  }
};

}  // namespace

// Each of these factories converts to the handler's base class before void*, since the receiver
// can only cast back to the type that was stored.
void* PCMenu_NewInGameElementHandler() { return static_cast<MNU_CFocusableHandler*>(new InGameElementHandler); }
void* PCMenu_NewInGamePageHandler() { return static_cast<MNU_CPageHandler*>(new InGamePageHandler); }
void* PCMenu_NewGameOverElementHandler() { return static_cast<MNU_CFocusableHandler*>(new GameOverElementHandler); }
void* PCMenu_NewGameOverPageHandler() { return static_cast<MNU_CPageHandler*>(new GameOverPageHandler); }
void* PCMenu_NewSaveConfirmationElementHandler() {
  return static_cast<MNU_CFocusableHandler*>(new SaveConfirmationElementHandler);
}
void* PCMenu_NewSaveConfirmationPageHandler() {
  return static_cast<MNU_CPageHandler*>(new SaveConfirmationPageHandler);
}
