// The controls page ("P_ControlsMenu"): the bindings of 18 player actions
// in a keyboard view (slots 0 and 1) and a game-controller view (slot 2),
// six rows at a time; a binding is edited by capturing the next key or
// button; the mouse sensitivity and the look and navigation inversions.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "base/input/input.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/menu/pc_options_common.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"

namespace {

// Question states.
enum : i32 { kNone = 0, kDefaults = 1, kCapturing = 2, kLeave = 3, kReplace = 4, kSaveFailed = 5 };

// The actions of the rows, in order.
constexpr u8 kActions[18] = {39, 37, 40, 38, 45, 0, 7, 2, 3, 1, 6, 5, 4, 10, 43, 44, 41, 42};
constexpr i32 kShownRows = 6;
// 18 actions less the 6 shown: at first row 12 the last row shows index 12 + 6 - 1 = 17, the end
// of kActions.
constexpr i32 kLastFirstRow = 12;
// The walk action takes keyboard keys only.
constexpr u8 kKeyboardOnlyAction = 45;
// Hold-to-scroll of the two arrows: the first step after this long, the
// next ones at this interval.
constexpr float kHoldDelay = 0.4f;
constexpr float kHoldInterval = 0.15f;

// What the page has to remember between events, kept in one object shared by the element and page
// handlers. state tells the page's OnActivate which message box it is returning from, and
// editAction and editSlot hold the target of a capture until it is bound, cleared or refused.
struct ControlsPage {
  i32 state = kNone;
  bool gamepadView = false;
  i32 firstRow = 0;
  u8 editAction = 0;
  u8 editSlot = 0;
  char editCell[16] = {};
  float blink = 0.0f;
  // The captured control that waits for the replace question; on yes it is bound to editAction and
  // editSlot, which are still those of the capture.
  u8 keptDevice = 0;
  u8 keptCode = 0;
  bool holding = false;
  bool holdUp = false;
  // Chooses between the long first delay and the short interval; set after the first step of a
  // hold.
  bool repeating = false;
  float holdTime = 0.0f;
};
ControlsPage g_page;

InputManagerPC* Input() { return INO_GetManager(); }

std::string ActionKey(u8 action) { return "Action_" + std::to_string(action); }

// Rows and columns count from 1, as in the page's element names; ParseCell is the reverse.
std::string CellName(i32 row, i32 column) {
  char name[16];
  std::snprintf(name, sizeof name, "Key_%d_%d", row, column);
  return name;
}

// The row (1-6) and column (1-2) of a cell's name; false for other names.
bool ParseCell(const char* name, i32* row, i32* column) {
  // The tests run left to right and stop at the first that fails, so a shorter name such as "Key_"
  // fails at its terminator and is not read beyond it.
  if (std::strncmp(name, "Key_", 4) != 0 || name[4] < '1' || name[4] > '6' || name[5] != '_') return false;
  if (name[6] < '1' || name[6] > '2' || name[7] != 0) return false;
  *row = name[4] - '0';
  *column = name[6] - '0';
  return true;
}

// Checks one cell (none for null) and unchecks the other eleven.
void CheckOnlyCell(const char* cell) {
  for (i32 r = 1; r <= kShownRows; ++r) {
    for (i32 c = 1; c <= 2; ++c) {
      const std::string name = CellName(r, c);
      PCMenu_SetChecked(name.c_str(), cell != nullptr && name == cell);
    }
  }
}

// Gives a single blank when the slot has no binding, or when the input manager or the settings are
// not there, so the cell is cleared rather than left with an old name.
std::wstring BindingName(u8 slot, u8 action) {
  u8 device = 0, code = 0;
  InputManagerPC* in = Input();
  if (in == nullptr || APP_gp_LocalSettings == nullptr || !in->GetBinding(slot, action, &device, &code)) return L" ";
  return pcopt::Wide(APP_gp_LocalSettings->GetKeyNameWide(device, code, true));
}

// Redraws the page from the input manager and the settings. The page keeps no copy of the
// bindings, so this has to follow a change of binding, option, view or first row.
void Refresh() {
  const bool pad = g_page.gamepadView;
  for (i32 r = 1; r <= kShownRows; ++r) {
    const u8 action = kActions[g_page.firstRow + r - 1];
    // The element name counts rows, while the text key counts actions: at the top, row 1 is the
    // element "Action_1" and shows the text "Action_39".
    const std::string label = "Action_" + std::to_string(r);
    PCMenu_SetText(label.c_str(), pcopt::Local("Actions", ActionKey(action).c_str()).c_str());
    // The pad view has one slot, shown in the first column, with the second column hidden; the
    // keyboard view shows slot 0 and slot 1 side by side.
    PCMenu_SetLabel(CellName(r, 1).c_str(), BindingName(pad ? 2 : 0, action).c_str());
    if (!pad) PCMenu_SetLabel(CellName(r, 2).c_str(), BindingName(1, action).c_str());
    PCMenu_SetVisible(CellName(r, 2).c_str(), !pad);
  }
  PCMenu_SetEnabled("ActionUp", g_page.firstRow > 0);
  PCMenu_SetEnabled("ActionDown", g_page.firstRow < kLastFirstRow);
  PCMenu_SetText("Title", pcopt::Local("P_ControlsMenu", pad ? "TitleGamepad" : "TitleKeyboard").c_str());
  // The button of the view on show is disabled, the other one leads across.
  PCMenu_SetEnabled("Keyboard", pad);
  PCMenu_SetEnabled("Gamepad", !pad);
  PCMenu_SetVisible("BlackRectangle3", !pad);
  if (InputManagerPC* in = Input()) {
    const i32 percent = pcopt::LevelPercent(in->GetSensitivity());
    PCMenu_SetSliderValue("MouseSlider", percent);
    PCMenu_SetText("MouseVal", pcopt::Percent(percent).c_str());
  }
  if (GameSettingsMgr* s = pcopt::Settings()) {
    // Each pair shows one option as two boxes, so one of the two is always checked: a nonzero
    // option means normal, zero means inverted.
    PCMenu_SetChecked("FLNormal", s->GetControlOption(0));
    PCMenu_SetChecked("FLInverted", !s->GetControlOption(0));
    PCMenu_SetChecked("NavNormal", s->GetControlOption(1));
    PCMenu_SetChecked("NavInverted", !s->GetControlOption(1));
  }
}

// A held arrow keeps calling this, so at the top it returns before the sound and the redraw.
void ScrollUp() {
  if (g_page.firstRow <= 0) return;
  PCMenu_PlaySound(0);
  --g_page.firstRow;
  Refresh();
}

void ScrollDown() {
  if (g_page.firstRow >= kLastFirstRow) return;
  PCMenu_PlaySound(0);
  ++g_page.firstRow;
  Refresh();
}

void StartCapture(i32 row, i32 column) {
  PCMenu_PlaySound(1);
  // Fixes the target now: row 2 with first row 3 gives index 3 + 2 - 1 = 4, action 45.
  g_page.editAction = kActions[g_page.firstRow + row - 1];
  // The pad view always edits slot 2, whatever the column; in the keyboard view columns 1 and 2
  // are slots 0 and 1.
  g_page.editSlot = static_cast<u8>(g_page.gamepadView ? 2 : column - 1);
  g_page.state = kCapturing;
  g_page.blink = 0.0f;
  // Kept for OnUpdate, which blinks the label of this cell while the capture waits.
  std::snprintf(g_page.editCell, sizeof g_page.editCell, "Key_%d_%d", row, column);
  if (InputManagerPC* in = Input()) in->StartCapture();
  // Takes the cursor away during the capture; EndCapture brings it back with ResetCursor.
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->PopCursor();
}

// Binds {device, code} to the edited action and slot, and the companion
// action (the other direction of the same axis) to the companion control.
void ApplyBinding(u8 device, u8 code) {
  InputManagerPC* in = Input();
  if (in == nullptr) return;
  // A control of another device is refused here without a message, and the old binding stays.
  if (g_page.editAction == kKeyboardOnlyAction && device != INO_kKeyboard) return;
  in->SetBinding(g_page.editSlot, g_page.editAction, device, code);
  u8 companion = 0, companionCode = 0;
  // Both the action and the control need an opposite. If one has none, only the edited action is
  // bound and the companion keeps its binding. The companion goes to the same slot and the same
  // device.
  if (in->GetOppositeAction(g_page.editAction, &companion) && in->GetOppositeChannel(device, code, &companionCode)) {
    in->SetBinding(g_page.editSlot, companion, device, companionCode);
  }
}

// What the capture gave, once it is over.
void EndCapture(i32 result, u8 device, u8 code) {
  // Set before the result is looked at, so that only a conflict leaves a question open. Result 2
  // clears the binding, 3 brings a control, and others change nothing but still redraw the cell,
  // which may hold the blinking mark.
  g_page.state = kNone;
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->ResetCursor(0);
  InputManagerPC* in = Input();
  if (result == 2) {
    if (in != nullptr) in->ClearBinding(g_page.editSlot, g_page.editAction);
  } else if (result == 3 && in != nullptr) {
    u8 holder = 0, holderSlot = 0;
    // A control already held by the edited action itself, in whichever slot, is no conflict and is
    // bound straight away.
    if (in->FindBinding(device, code, &holder, &holderSlot) && holder != g_page.editAction) {
      g_page.keptDevice = device;
      g_page.keptCode = code;
      g_page.state = kReplace;
      if (PCMenu_gp_Manager != nullptr && APP_gp_LocalSettings != nullptr) {
        PCLocalSettings* local = APP_gp_LocalSettings;
        PCMenu_gp_Manager->SetMessageArg(0, local->GetKeyName(device, code, true));
        PCMenu_gp_Manager->SetMessageArg(1, local->Get("Actions", ActionKey(holder).c_str()));
        PCMenu_gp_Manager->SetMessageArg(2, local->Get("Actions", ActionKey(g_page.editAction).c_str()));
      }
      pcopt::ShowBox(PCMENU_BOX_YN, "BindReplaceConfirm", PCMENU_DEFAULT_NO);
      // Nothing is bound yet and the redraw is left out; both follow in the page's OnActivate once
      // the box is answered.
      return;
    }
    ApplyBinding(device, code);
  }
  Refresh();
}

bool IsLeft(const MNU_CMouseButtonEvent& event) { return (event.button & 1) != 0; }

class ControlsElementHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    const char* name = e->GetName();
    i32 row = 0, column = 0;
    if (ParseCell(name, &row, &column)) {
      if (g_page.state == kCapturing) {
        // The check box turned itself over before telling us: put the mark
        // back, a click while capturing moves nothing.
        if (auto* box = dynamic_cast<MNU_CCheckable*>(e)) box->SetChecked(!box->IsChecked());
      } else {
        CheckOnlyCell(name);
      }
      // Activating a cell only moves the check mark; a capture starts from a double click or the
      // Enter key.
      return false;
    }
    GameSettingsMgr* s = pcopt::Settings();
    InputManagerPC* in = Input();
    auto is = [name](const char* what) { return std::strcmp(name, what) == 0; };
    if (is("Back")) {
      // Either the settings or the bindings can have changed, as they are kept by two managers;
      // both are compared with the state saved when the page opened.
      const bool changed = (s != nullptr && s->GameSettingsChanged()) || (in != nullptr && in->HasChanged());
      pcopt::AskOnBack(changed, &g_page.state, kLeave, "ControlsBackConfrim");
    } else if (is("DefaultSettings")) {
      pcopt::AskDefaults(&g_page.state, kDefaults, "GameSettingsDefaultConfirm");
    } else if (is("Keyboard") || is("Gamepad")) {
      PCMenu_PlaySound(1);
      // The first row is kept, so the other view opens on the same six actions.
      g_page.gamepadView = is("Gamepad");
      Refresh();
    } else if (is("ActionUp")) {
      ScrollUp();
    } else if (is("ActionDown")) {
      ScrollDown();
    } else if (is("FLNormal") || is("FLInverted") || is("NavNormal") || is("NavInverted")) {
      PCMenu_PlaySound(1);
      // Option 0 is the FL pair and option 1 the Nav pair; the "Normal" box of each writes 1, the
      // "Inverted" box 0.
      const int option = is("FLNormal") || is("FLInverted") ? 0 : 1;
      if (s != nullptr) s->SetControlOption(option, is("FLNormal") || is("NavNormal") ? 1 : 0);
      Refresh();
    } else if (is("MouseSlider")) {
      if (in != nullptr) in->SetMouseSensitivity(pcopt::SliderLevel(PCMenu_GetSliderValue("MouseSlider")));
      Refresh();
    } else {
      return false;
    }
    return true;
  }

  bool OnMouseDown(MNU_CFocusable* e, const MNU_CMouseButtonEvent&) override {
    if (g_page.state == kCapturing) return false;
    const char* name = e->GetName();
    i32 row = 0, column = 0;
    // Pressing on something that is not a cell passes null and so clears the marks of all cells.
    CheckOnlyCell(ParseCell(name, &row, &column) ? name : nullptr);
    if (std::strcmp(name, "ActionUp") == 0 || std::strcmp(name, "ActionDown") == 0) {
      // Only starts the clock. The step for the click itself comes from OnActivate, the repeated
      // ones from OnUpdate.
      g_page.holding = true;
      g_page.holdUp = std::strcmp(name, "ActionUp") == 0;
      g_page.repeating = false;
      g_page.holdTime = 0.0f;
    }
    return false;
  }

  bool OnMouseUp(MNU_CFocusable*, const MNU_CMouseButtonEvent& event) override {
    if (IsLeft(event)) g_page.holding = false;
    return false;
  }

  // Without this a hold would go on scrolling when the button is released away from the arrow.
  bool OnMouseLeave(MNU_CFocusable*) override {
    g_page.holding = false;
    return false;
  }

  bool OnKeyUp(MNU_CFocusable* e, const MNU_CKeyEvent& event) override {
    i32 row = 0, column = 0;
    // Works on the release of Enter, so that key is no longer going down when the capture begins.
    if (event.code != MNU_KEY_ENTER || !ParseCell(e->GetName(), &row, &column)) return false;
    StartCapture(row, column);
    return false;
  }

  bool OnMouseDoubleClick(MNU_CFocusable* e, const MNU_CMouseButtonEvent& event) override {
    i32 row = 0, column = 0;
    if (!IsLeft(event) || !ParseCell(e->GetName(), &row, &column)) return false;
    StartCapture(row, column);
    return false;
  }
};

class ControlsPageHandler : public MNU_CPageHandler {
 public:
  // Runs when the page opens and again when one of its message boxes closes; g_page.state tells
  // the cases apart.
  bool OnActivate(MNU_CPage* page) override {
    GameSettingsMgr* s = pcopt::Settings();
    InputManagerPC* in = Input();
    if (g_page.state == kDefaults) {
      if (pcopt::TakeAnswer() == PCMENU_YES) {
        if (s != nullptr) s->ResetGameDefaults();
        if (in != nullptr) in->SetDefaults();
        if (s != nullptr) s->RevertGameSettings();
        if (in != nullptr) in->RestoreState();
        if (!pcopt::SaveProfile()) {
          // The failure box brings the page back here once more. That round matches none of the
          // questions, skips the snapshot and ends by clearing the state and redrawing.
          g_page.state = kSaveFailed;
          pcopt::ShowBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
          return false;
        }
      }
    } else if (g_page.state == kLeave) {
      const i32 answer = pcopt::TakeAnswer();
      if (answer == PCMENU_YES) {
        if (pcopt::SaveProfile()) {
          g_page.state = kNone;
          pcopt::PopPage();
        } else {
          g_page.state = kSaveFailed;
          pcopt::ShowBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
        }
        return false;
      }
      // No puts back the settings and bindings of the last snapshot before leaving. An answer that
      // is neither yes nor no falls through: the page stays open with its edits.
      if (answer == PCMENU_NO) {
        if (s != nullptr) s->RevertGameSettings();
        if (in != nullptr) in->RestoreState();
        g_page.state = kNone;
        pcopt::PopPage();
        return false;
      }
    } else if (g_page.state == kReplace) {
      // On no, the captured control is dropped and both actions keep what they had.
      if (pcopt::TakeAnswer() == PCMENU_YES) ApplyBinding(g_page.keptDevice, g_page.keptCode);
    } else if (g_page.state != kSaveFailed) {
      // A real opening of the page: this snapshot is what "Back" compares with and what leaving
      // without saving restores. Returning from a question must not take it again, or the edits
      // made so far would count as unchanged.
      if (s != nullptr) s->SnapshotVideoAndGame();
      if (in != nullptr) in->SaveState();
    }
    // Only a fresh opening moves the focus and the check mark; after a message box the player
    // stays on the same cell.
    if (g_page.state == kNone) {
      pcopt::InitFocus(page);
      CheckOnlyCell("Key_1_1");
    }
    g_page.state = kNone;
    Refresh();
    return false;
  }

  bool OnUpdate(MNU_CPage*, float dt) override {
    if (g_page.holding) {
      g_page.holdTime += dt;
      // With the button held for 0.7 seconds, steps come at about 0.4, 0.55 and 0.7. The clock
      // restarts from zero after a step, so a long frame gives one step, not several.
      if (g_page.holdTime >= (g_page.repeating ? kHoldInterval : kHoldDelay)) {
        g_page.holdUp ? ScrollUp() : ScrollDown();
        g_page.repeating = true;
        g_page.holdTime = 0.0f;
      }
    }
    if (g_page.state != kCapturing) return false;
    u8 device = 0, code = 0;
    InputManagerPC* in = Input();
    // Without an input manager the result is 1, which ends the capture instead of leaving the page
    // stuck in it. 0 means still waiting.
    const i32 result = in != nullptr ? in->GetCapture(&device, &code) : 1;
    if (result != 0) {
      EndCapture(result, device, code);
      return false;
    }
    PCMenu_SetLabel(g_page.editCell, g_page.blink < 0.5f ? L"_" : L" ");
    g_page.blink += dt;
    // Subtracting keeps the remainder, so the one-second rhythm does not drift: 1.02 goes on from
    // 0.02. The mark shows in the first half and a blank in the second.
    if (g_page.blink >= 1.0f) g_page.blink -= 1.0f;
    return false;
  }
};

}  // namespace

// Converted to the base class before it becomes void*, because the pointer can only be turned back
// properly as the type it was stored as. The page handler below follows the same rule.
void* PCMenu_NewControlsElementHandler() { return static_cast<MNU_CFocusableHandler*>(new ControlsElementHandler); }
void* PCMenu_NewControlsPageHandler() { return static_cast<MNU_CPageHandler*>(new ControlsPageHandler); }
