// The front end's entry points (what the scripts, the in-game interface and
// the settings manager call), its messages to the scripts, its sounds, and
// the widget access functions that page handlers use.
#pragma once
#include "platform/types.h"

class MNU_CList;
class MNU_CFocusable;
class MNU_CPage;
struct MNU_CKeyEvent;
struct MNU_CMouseButtonEvent;
struct MNU_CMouseMoveEvent;
struct OBJ_tdst_GameObject;

// Messages to the owner of the in-game interface's current page (id 50).
void PCMenu_SendNewGame();
void PCMenu_SendStartMap(int map);
void PCMenu_SendCredits();
void PCMenu_SendQuitToMainMenu(u8 broadcast);
void PCMenu_SendRetry();
void PCMenu_SendFirstOption(u8 inverted);
void PCMenu_SendSecondOption(u8 inverted);
void PCMenu_SendOptionLevel(int level);
void PCMenu_SendLastOption(u8 on);
void PCMenu_SendLoadGame(int save);
void PCMenu_SendSaveGame(int save);
void PCMenu_SendSaveBack();

// Entry points from outside the front end.
void PCMenu_SetPageKind(const char* szName, int pageIndex);
void PCMenu_ShowFrontEndPage(int pageIndex);
void PCMenu_OnSystemMessageBox(int serial, const char* szTitle, int texts);
int PCMenu_GetMessageBoxState(int ignored);
void PCMenu_SetSystemResult(int result);
int PCMenu_CheckLoadResult();
int PCMenu_CheckSaveResult(u8 ok);
// Front-end sounds: 0 rollover, 1 click, 2 back to the main menu confirmed,
// 3 back-to-main-menu question, 4 save succeeded, 5 unused.
int PCMenu_PlaySound(u32 type);
void PCMenu_SetSoundHandle(int id);
// An object being removed: the front end no longer keeps it as the owner
// its messages and sounds go to.
void PCMenu_ForgetObject(const OBJ_tdst_GameObject* object);

// Widget access on the top page, by element name (case ignored); nothing
// happens when there is no such element.
void PCMenu_SetChecked(const char* szName, bool bChecked);
void PCMenu_SetEnabled(const char* szName, bool bEnabled);
void PCMenu_SetVisible(const char* szName, bool bVisible);
int PCMenu_GetSliderValue(const char* szName);
void PCMenu_SetSliderValue(const char* szName, int value);
void PCMenu_SetDefaultButton(const char* szName);
void PCMenu_SetText(const char* szName, const wchar_t* wszText);
void PCMenu_SetLabel(const char* szName, const wchar_t* wszLabel);

// Formats a text from the data files that holds integer conversions ("%d",
// "%i", "%u" with flags and a width): the conversions take the values in
// order, "%%" gives "%", and everything else (a conversion past the last
// value or of any other kind included) is copied as text. The output is cut
// to size - 1 characters.
void PCMenu_FormatInts(char* out, u32 size, const char* format, const i32* values, i32 count);

// Hold-to-scroll of a list page (load page, profile menu, save page): each
// page keeps one of these for its list element and forwards the calls.
struct PCMenu_ListScroll {
  MNU_CList* pList = nullptr;
  MNU_CFocusable* pElement = nullptr;
  u8 bArrowRepeat = 0;
  u8 bKeyRepeat = 0;
  u8 bRepeating = 0;
  u8 bUp = 0;
  float fTime = 0.0f;
  u8 bSynthesising = 0;
  i32 iLastRow = 0;

  // Each returns false: the list handles the event too.
  bool OnMouseDown(MNU_CFocusable* pElement, const MNU_CMouseButtonEvent& event);
  bool OnKeyDown(MNU_CFocusable* pElement, const MNU_CKeyEvent& event);
  bool OnMouseMove(MNU_CFocusable* pElement, const MNU_CMouseMoveEvent& event);
  bool OnMouseUp(MNU_CFocusable* pElement, const MNU_CMouseButtonEvent& event);
  bool OnMouseLeave(MNU_CFocusable* pElement);
  bool OnKeyUp(MNU_CFocusable* pElement, const MNU_CKeyEvent& event);
  // Every frame: the repeat steps and the row-change sound.
  void Update(float dt);
  void StopAll() { bArrowRepeat = bKeyRepeat = 0; }
};
