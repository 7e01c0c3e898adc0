// The message boxes, the button and cursor templates of the common package,
// and the texts of every message the front end shows.
#include <utility>

#include "menu/frontend_menus.h"

namespace menutool {

namespace {

constexpr float kTextHeight = 18.0f;

// A row of buttons, left to right, each the right neighbour of the one
// before it.
std::vector<ElementDesc> ButtonRow(const std::vector<std::string>& names, i16 x, i16 y) {
  std::vector<ElementDesc> row;
  for (size_t i = 0; i < names.size(); ++i) {
    ElementDesc b = ButtonInstance(names[i], {"Common", kCommonButton}, "", static_cast<i16>(x + 120 * i), y);
    if (i > 0) b.neighbors[2] = names[i - 1];
    if (i + 1 < names.size()) b.neighbors[3] = names[i + 1];
    row.push_back(std::move(b));
  }
  return row;
}

void AddBox(FrontEndMenus& menus, const std::string& page, const std::vector<std::string>& buttons, bool line4) {
  TemplateDesc& t = menus.AddPage(0, page);
  t.elements.push_back(Image("BlackRectangle", kCommonBlack, 100, 150, 540, 330));
  t.elements.push_back(Text("Text", kFrontEndFont, "", 120, 170, 520, 200, kTextHeight));
  if (line4) t.elements.push_back(Text("Line4", kFrontEndFont, "", 120, 210, 520, 234, kTextHeight));
  for (ElementDesc& b : ButtonRow(buttons, static_cast<i16>(320 - 60 * static_cast<i16>(buttons.size())), 260)) {
    t.elements.push_back(std::move(b));
  }
}

// Message keys and their texts; every section carries the four button labels.
const std::pair<const char*, const char*> kMessages[] = {
    {"ConfirmQuit", "Do you really want to quit?"},
    {"ConfirmGameOverQuit", "Quit to the main menu?"},
    {"ConfirmInGameQuit", "Quit to the main menu?|Progress since the last save is lost."},
    {"ConfirmProfileDelete", "Delete the profile {0}?"},
    {"ProfileEmptyName", "Please enter a name."},
    {"ProfileInvalidName", "A name may hold letters and digits only."},
    {"ProfileReservedName", "The name {0} is reserved."},
    {"ProfileAlreadyExists", "A profile of that name already exists."},
    {"ProfileCreationFailed", "The profile could not be created."},
    {"ProfileLoadError", "The profile could not be read.|Default options are used."},
    {"ProfileSavingFailed", "The profile could not be saved."},
    {"LoadFailed_InvalidData", "The saved game is damaged."},
    {"LoadFailed_ReadFailed", "The saved game could not be read."},
    {"SaveFailed_ReadOnly", "The save folder is read-only."},
    {"SaveFailed_WriteFailed", "The game could not be saved."},
    {"SaveSucceded", "Game saved."},
    {"SaveDeleteConfirm", "Delete this saved game?"},
    {"SaveOverwriteConfirm", "Overwrite this saved game?"},
    {"SaveAbortConfirm", "Leave without saving?"},
    {"SoundApplyConfirm", "Apply the new sound settings?"},
    {"SoundDefaultConfirm", "Restore the default sound settings?"},
    {"VideoApplyValidation", "Keep these video settings?"},
    {"VideoBackConfrim", "Apply the new video settings?"},
    {"VideoDefaultConfirm", "Restore the default video settings?"},
    {"ControlsBackConfrim", "Apply the new controls?"},
    {"BindReplaceConfirm", "{0} is used by {1}.|Use it for {2} instead?"},
    {"GameOptionsBackConfrim", "Apply the new game options?"},
    {"GameOptionsDefaultConfirm", "Restore the default game options?"},
    {"GameSettingsDefaultConfirm", "Restore the default game settings?"},
};

}  // namespace

void AddCommonPages(FrontEndMenus& menus) {
  PackageDesc& common = menus.packages[0];
  common.materials.push_back({kCommonBlack, false, 1, "", {}});
  TemplateDesc button{"BUTTON", kCommonButton, 25, 0, {}, {}};
  button.elements.push_back(Text("Label", kFrontEndFont, "", 0, 0, 100, 24, kTextHeight));
  common.templates.push_back(button);
  TemplateDesc cursor{"CURSOR", "C_Default", 25, 0, {Image("Arrow", kCommonBlack, 0, 0, 12, 16)}, {}};
  cursor.extra.push_back({"HOTSPOT", "0 0", {}});
  common.templates.push_back(cursor);

  AddBox(menus, "P_MessageBoxOK", {"OK"}, false);
  AddBox(menus, "P_MessageBoxYN", {"Yes", "No"}, false);
  AddBox(menus, "P_MessageBoxYNTimed", {"Yes", "No"}, true);
  AddBox(menus, "P_MessageBoxYNC", {"Yes", "No", "Cancel"}, false);
  menus.AddPage(0, "P_MessageBoxInfo").elements = {Image("BlackRectangle", kCommonBlack, 100, 150, 540, 330),
                                                   Text("Text", kFrontEndFont, "", 120, 170, 520, 200, kTextHeight)};

  for (const auto& [key, text] : kMessages) {
    fetool::LocalSection& s = menus.Section(key);
    s.values.push_back({"Text", text});
    for (const char* b : {"Yes", "No", "OK", "Cancel"}) s.values.push_back({b, b});
  }
  fetool::LocalSection& timed = menus.Section("VideoApplyValidation");
  timed.values.push_back({"Line4", "The old settings return in %d seconds."});
  timed.values.push_back({"Line4S", "The old settings return in %d second."});
}

}  // namespace menutool
