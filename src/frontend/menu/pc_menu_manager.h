// The front end's menu manager.
#pragma once
#include "platform/types.h"

class MNU_CPage;

class PCMenuManager {
 public:
  PCMenuManager();
  virtual ~PCMenuManager();
  void Init();
  void ReleasePendingPackages();
  // The pause menu holds the game.
  bool HoldsGame() const;
  bool IsMessageBoxShown() const;
  const char* GetShownBoxName() const;
  bool HasPendingRelease() const;
  // Gives a page that a package brings the handlers registered for its name.
  void AttachHandlers(MNU_CPage* pPage);

  // A game load or save was asked for from the load or save page; the save
  // layer clears them when it runs.
  u8 m_bLoadRequested = 0;
  u8 m_bSaveRequested = 0;
};

// The front end's side of the in-game interface and of menu sounds.
// Keeps the play id as the handle of the last voices-category sound.
void PCMenu_SetSoundHandle(i32 playId);
// A new in-game page: the front end classifies it by its name.
void PCMenu_SetMessageBoxAnswer(const char* text, i32 index);
// The front end shows the page it selects for the in-game page index.
void PCMenu_ShowFrontEndPage(i32 page);
// The outcome of a script's save or load: 1 when the front end asked for it
// (its request ends), else 0 and the front end shows the outcome box.
i32 PCMenu_CheckSaveResult(u8 ok);
i32 PCMenu_CheckLoadResult();
// An in-game message box was opened: its serial, title and how many of its
// three texts are not empty; the front end may show its own box instead.
void PCMenu_OnSystemMessageBox(i32 serial, const char* title, i32 texts);
// The result of the box the front end took over.
i32 PCMenu_GetMessageBoxState(i32 ignored);
// Messages to the scripts from the settings manager: look and navigation
// inversion (1 inverted), the frequency level (0 to 3) and tutorials (1 on).
void PCMenu_SendFirstOption(u8 inverted);
void PCMenu_SendSecondOption(u8 inverted);
void PCMenu_SendOptionLevel(int level);
void PCMenu_SendLastOption(u8 on);
