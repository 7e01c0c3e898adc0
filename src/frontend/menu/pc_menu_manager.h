// The front end's menu manager: owns the three menu packages, knows every
// front-end page by a small id, attaches the page handlers when a package
// loads, pushes and pops pages and runs the modal message boxes.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

class MNU_CPackage;
class MNU_CPage;
class MNU_CPageHandler;
class MNU_CFocusableHandler;
class MNU_CElementHandler;

// Page ids.
enum : i32 {
  PCMENU_SOUNDS = 0,
  PCMENU_VIDEO = 1,
  PCMENU_CONTROLS = 2,
  PCMENU_OPTIONS = 3,
  PCMENU_MSGBOX_OK = 4,
  PCMENU_MSGBOX_YN = 5,
  PCMENU_MSGBOX_YN_TIMED = 6,
  PCMENU_VIDEO_ADVANCED = 7,
  PCMENU_GAME_OPTIONS = 8,
  PCMENU_MSGBOX_YNC = 9,
  PCMENU_MSGBOX_INFO = 10,
  PCMENU_MAIN_MENU = 12,
  PCMENU_CREATE_PROFILE = 13,
  PCMENU_PROFILE_MENU = 14,
  PCMENU_SPECIAL_LOAD = 15,
  PCMENU_LOAD_SAVED_GAME = 16,
  PCMENU_IN_GAME_MENU = 17,
  PCMENU_SAVE_GAME = 18,
  PCMENU_PRE_IN_GAME_MENU = 19,
  PCMENU_GAME_OVER = 20,
  PCMENU_SAVE_CONFIRMATION = 21,
};

// Message-box types of ShowMessageBox.
enum : i32 { PCMENU_BOX_OK = 0, PCMENU_BOX_YN = 1, PCMENU_BOX_YNC = 2, PCMENU_BOX_YN_TIMED = 3, PCMENU_BOX_INFO = 4 };
// Answers (m_iMessageAnswer).
enum : i32 { PCMENU_ANSWER_NONE = 0, PCMENU_YES = 1, PCMENU_NO = 2, PCMENU_OK = 3, PCMENU_CANCEL = 4 };
// Default buttons (m_iDefaultButton).
enum : i32 { PCMENU_DEFAULT_OK = 1, PCMENU_DEFAULT_YES = 2, PCMENU_DEFAULT_NO = 3, PCMENU_DEFAULT_CANCEL = 4 };
// Handler kinds of a registration.
enum : i32 { PCMENU_PAGE_HANDLER = 0, PCMENU_FOCUSABLE_HANDLER = 1, PCMENU_ELEMENT_HANDLER = 2 };

struct PCMenu_PageRequest {
  i32 iPageId;
  bool bReplaceTop;
  bool bExclusive;
};

// A creator returns a new handler of its registration's kind: a
// MNU_CPageHandler (kind 0), MNU_CFocusableHandler (1) or
// MNU_CElementHandler (2).
using PCMenu_HandlerCreator = void* (*)();

class PCMenuManager {
 public:
  static constexpr i32 NB_PACKAGES = 3;
  static constexpr size_t MAX_MESSAGE = 512;

  PCMenuManager();
  virtual ~PCMenuManager();
  PCMenuManager(const PCMenuManager&) = delete;
  PCMenuManager& operator=(const PCMenuManager&) = delete;

  MNU_CPackage* GetPackage(i32 index);
  MNU_CPage* GetPage(i32 pageId);
  void PushPage(const PCMenu_PageRequest& request);
  void PopPage(bool bDownToExclusive);
  void PopAllPages();
  bool IsStackEmpty();
  void ShowMessageBox(i32 type, const char* szKey, i32 defaultButton);
  void AnswerMessageBox(i32 answer);
  void SetMessageArg(i32 index, const char* szText);
  // Copies the text with "{0}", "{1}", "{2}" replaced by the arguments; the
  // output never exceeds MAX_MESSAGE - 1 characters.
  void ExpandMessageArgs(const char* szText, std::string& out) const;
  void ResetCursor(i32 cursorIndex);
  void PopCursor();
  void RegisterHandler(PCMenu_HandlerCreator creator, i32 kind, i32 pageId);
  void RegisterHandlers();
  void AttachHandlers(MNU_CPage* pPage);
  void SetRequestKind(i32 pageIndex, i32 kind);
  i32 GetRequestKind(i32 pageIndex) const;
  void Init();
  // The per-frame pass: releases the packages whose release was asked.
  void ReleasePackages();
  void SetSystemState(i32 state) { m_iSystemState = state; }
  void SetSystemResult(i32 result) { m_iSystemResult = result; }

  struct Registration {
    PCMenu_HandlerCreator creator;
    i32 kind;
  };
  std::map<std::string, std::vector<Registration>*> m_Handlers;
  MNU_CPackage* m_apPackages[NB_PACKAGES] = {};
  u8 m_bReleaseMainMenu = 0;
  u8 m_bReleaseInGame = 0;
  u8 m_bOverGame = 0;
  u8 m_bResume = 0;
  u8 m_bProfileChosen = 0;
  u8 m_bLoadRequested = 0;
  u8 m_bSaveRequested = 0;
  u8 m_bMessageBoxOpen = 0;
  i32 m_iMessageAnswer = 0;
  i32 m_iDefaultButton = 0;
  std::string m_sMessageKey;
  std::string m_asMessageArgs[3];
  float m_fMessageDuration = 0.0f;
  std::map<i32, i32> m_RequestKinds;
  i32 m_iSystemState = 0;
  i32 m_iSystemResult = 0;
  u8 m_bSaveFromSystemBox = 0;

  // The handlers AttachHandlers made, owned here: freed when their page's
  // package is released, and at the end.
  struct OwnedHandler {
    MNU_CPage* page;
    i32 kind;
    void* handler;
  };
  std::vector<OwnedHandler> m_OwnedHandlers;

 private:
  void ReleasePackage(i32 index);
};

// The single manager (created at engine start, null before and after).
extern PCMenuManager* PCMenu_gp_Manager;
