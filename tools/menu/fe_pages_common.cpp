// The message boxes, the button and cursor templates of the common package,
// and the texts of every message the front end shows.
#include <utility>

#include "menu/frontend_menus.h"

namespace menutool {

namespace {

constexpr float kTextHeight = 18.0f;
// The boxes' message lines are smaller than the pages' texts. They are
// centred on the page's middle: the box is laid out when shown, its text
// rectangle moved to x 310 and its panel made around the text and buttons.
constexpr float kBoxTextHeight = 12.0f;
constexpr i16 kBoxText[2] = {310, 330};
// The panel under a box's texts and buttons: it covers the page below.
constexpr Rgba kPanelColour = {24, 28, 44, 245};

// A row of buttons, left to right, each the right neighbour of the one
// before it; spread so that the panel laid out around them is wide enough
// for the messages.
std::vector<ElementDesc> ButtonRow(const std::vector<std::string>& names, i16 y) {
  static const i16 kXs[3][3] = {{270, 0, 0}, {170, 370, 0}, {100, 270, 440}};
  std::vector<ElementDesc> row;
  for (size_t i = 0; i < names.size() && names.size() <= 3; ++i) {
    ElementDesc b = ButtonInstance(names[i], {"Common", kCommonButton}, "", kXs[names.size() - 1][i], y);
    if (i > 0) b.neighbors[2] = names[i - 1];
    if (i + 1 < names.size()) b.neighbors[3] = names[i + 1];
    row.push_back(std::move(b));
  }
  return row;
}

void AddPanel(TemplateDesc& t) {
  t.elements.push_back(StateImage("BlackRectangle", kCommonWhite, 100, 150, 540, 330, {kPanelColour}));
}

ElementDesc BoxText(const std::string& name, i16 top, i16 bottom) {
  ElementDesc e = Text(name, kFrontEndFont, "", kBoxText[0], top, kBoxText[1], bottom, kBoxTextHeight);
  e.fields.insert(e.fields.begin() + 1, XmlNode{"ALIGNMENT", "CENTER", {}});
  return e;
}

void AddBox(FrontEndMenus& menus, const std::string& page, const std::vector<std::string>& buttons, bool line4) {
  TemplateDesc& t = menus.AddPage(0, page);
  AddPanel(t);
  t.elements.push_back(BoxText("Text", 170, 200));
  if (line4) t.elements.push_back(BoxText("Line4", 210, 234));
  for (ElementDesc& b : ButtonRow(buttons, 260)) {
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

ElementDesc StateText(const std::string& name, i16 left, i16 top, i16 right, i16 bottom, float height,
                      const std::vector<Rgba>& colours) {
  ElementDesc e = Text(name, kFrontEndFont, "", left, top, right, bottom, height);
  const KeyframeDesc first = e.keys[0];
  e.keys.clear();
  for (size_t s = 0; s < colours.size(); ++s) {
    KeyframeDesc k = first;
    k.idx = static_cast<i32>(s) * kStateFrameStep;
    k.color = colours[s];
    e.keys.push_back(k);
  }
  return e;
}

ElementDesc StateImage(const std::string& name, const std::string& material, i16 left, i16 top, i16 right,
                       i16 bottom, const std::vector<Rgba>& colours) {
  ElementDesc e = Image(name, material, left, top, right, bottom);
  const KeyframeDesc first = e.keys[0];
  e.keys.clear();
  for (size_t s = 0; s < colours.size(); ++s) {
    KeyframeDesc k = first;
    k.idx = static_cast<i32>(s) * kStateFrameStep;
    const u32 c = ImageColour(colours[s]);
    k.colors = std::array<u32, 4>{c, c, c, c};
    e.keys.push_back(k);
  }
  return e;
}

XmlNode StateTimings(i32 states) {
  static const char* const kStates[10] = {"ENABLED",    "PRESSED",    "DISABLED",    "SELECTED",    "OVER",
                                          "CHKENABLED", "CHKPRESSED", "CHKDISABLED", "CHKSELECTED", "CHKOVER"};
  XmlNode timings{"TIMINGS", {}, {}};
  for (i32 s = 0; s < states && s < 10; ++s) timings.Add(kStates[s], std::to_string(s * kStateFrameStep));
  return timings;
}

std::vector<Rgba> PointerPixels() {
  // An arrow 18 pixels high: a wedge from the tip down to row 12 and a stem
  // slanting down to the right; white inside a black outline, clear around it.
  auto inside = [](i32 x, i32 y) {
    if (x < 0 || y < 0 || x >= kPointerWidth || y >= 18) return false;
    if (y <= 12 && x <= (y * 3) / 4) return true;
    const i32 stem = 3 + (y - 10) / 2;
    return y >= 10 && x >= stem && x <= stem + 2;
  };
  std::vector<Rgba> pixels;
  for (i32 y = 0; y < kPointerHeight; ++y) {
    for (i32 x = 0; x < kPointerWidth; ++x) {
      if (!inside(x, y)) {
        pixels.push_back({0, 0, 0, 0});
      } else if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) {
        pixels.push_back({0, 0, 0, 255});
      } else {
        pixels.push_back({255, 255, 255, 255});
      }
    }
  }
  return pixels;
}

void AddCommonPages(FrontEndMenus& menus) {
  PackageDesc& common = menus.packages[0];
  common.materials.push_back({kCommonBlack, false, 1, "", {}});
  // Blend operation 2: drawn over the page through the texture's alpha.
  common.materials.push_back({kCommonPointer, true, 2, "\\Textures\\Pointer.tga",
                              std::array<i16, 4>{0, 0, kPointerWidth, kPointerHeight}});
  TemplateDesc button{"BUTTON", kCommonButton, 25, 0, {}, {}};
  ElementDesc label = StateText("Label", 0, 0, 100, 24, kTextHeight, {std::begin(kStateColours), std::end(kStateColours)});
  label.fields.insert(label.fields.begin() + 1, XmlNode{"ALIGNMENT", "CENTER", {}});
  button.elements.push_back(label);
  button.extra.push_back(StateTimings(5));
  common.templates.push_back(button);
  TemplateDesc cursor{"CURSOR", "C_Default", 25, 0, {Image("Arrow", kCommonPointer, 0, 0, kPointerWidth, kPointerHeight)}, {}};
  cursor.extra.push_back({"HOTSPOT", "0 0", {}});
  common.templates.push_back(cursor);

  AddBox(menus, "P_MessageBoxOK", {"OK"}, false);
  AddBox(menus, "P_MessageBoxYN", {"Yes", "No"}, false);
  AddBox(menus, "P_MessageBoxYNTimed", {"Yes", "No"}, true);
  AddBox(menus, "P_MessageBoxYNC", {"Yes", "No", "Cancel"}, false);
  TemplateDesc& info = menus.AddPage(0, "P_MessageBoxInfo");
  AddPanel(info);
  info.elements.push_back(BoxText("Text", 170, 200));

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
