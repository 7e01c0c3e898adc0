// The main menu, the options hub, the profile pages, the map list and the pre-in-game page.
#include <cstdio>

#include "menu/frontend_menus.h"

namespace menutool {

namespace {

// Fills the front end's three packages with the pages a player meets first, along with their
// captions and question texts. AddMainPages puts a button template into each package and the
// profile templates into package 1. It then builds page after page, appending elements to the page
// AddPage returns, linking up and down neighbours by name and storing captions in a section keyed
// by those element names. Titles and buttons are made with empty text, so the wording lives in the
// sections. Indices into this array match those of menus.packages, so its order must stay. Each
// page is finished before the next AddPage call, so no page reference is used across one.
constexpr const char* kPackageNames[3] = {"Common", "MainMenu", "InGameMenu"};
constexpr const char* kButton = "MainButton";
// The step of the profile menu's buttons under its list.
constexpr i16 kProfileButtonStep = 34;
constexpr Rgba kFieldColour = {40, 44, 64, 255};

// The button template of these pages in a package: a label whose colour
// follows the button's state.
void AddButtonTemplate(FrontEndMenus& menus, i32 package) {
  TemplateDesc t{"BUTTON", kButton, 25, 0, {}, {}};
  // The label spans the button from 0, 0 to kMainButtonSize and gets one colour for each of the
  // five states timed below.
  t.elements.push_back(StateText("Label", 0, 0, kMainButtonSize[0], kMainButtonSize[1], kMainTextHeight,
                                 {std::begin(kStateColours), std::end(kStateColours)}));
  t.extra.push_back(StateTimings(5));
  menus.packages[package].templates.push_back(t);
}

// The template is linked by package name and template name, so the package has to hold a
// MainButton. The loop at the start of AddMainPages sees to that for all three packages.
ElementDesc Button(i32 package, const std::string& name, i16 x, i16 y) {
  return ButtonInstance(name, {kPackageNames[package], kButton}, "", x, y);
}

// A column of buttons, each the down neighbour of the one above it.
void AddColumn(TemplateDesc& page, i32 package, const std::vector<std::string>& names, i16 x, i16 y, i16 step) {
  // The page may already hold a title or a list, so the column's own elements start at this index.
  const size_t first = page.elements.size();
  for (size_t i = 0; i < names.size(); ++i) {
    page.elements.push_back(Button(package, names[i], x, static_cast<i16>(y + step * static_cast<i16>(i))));
  }
  // A second pass links the names into a ring. Adding size - 1 instead of subtracting 1 keeps the
  // unsigned index from wrapping: with four names, entry 0 gets (0 + 4 - 1) % 4 = 3 above it and 1
  // below it, while entry 3 leads down to 0. A single name becomes its own neighbour, and an empty
  // list skips the modulo by zero.
  for (size_t i = 0; i < names.size(); ++i) {
    ElementDesc& e = page.elements[first + i];
    e.neighbors[0] = names[(i + names.size() - 1) % names.size()];
    e.neighbors[1] = names[(i + 1) % names.size()];
  }
}

ElementDesc Title(const std::string& name) {
  return Text(name, kFrontEndFont, "", kMainTitle[0], kMainTitle[1], kMainTitle[2], kMainTitle[3], kMainTextHeight);
}

}  // namespace

void AddMainPages(FrontEndMenus& menus) {
  for (i32 p = 0; p < 3; ++p) AddButtonTemplate(menus, p);

  // Package 1: the edit field and caret of the profile name, the row of the
  // profile list.
  PackageDesc& main = menus.packages[1];
  // The field stands on a panel of its own, so that it is seen empty.
  main.templates.push_back(
      {"AREA", "NameField", 25, 0,
       {StateImage("Back", kCommonWhite, -4, -3, kMainButtonSize[0], kMainButtonSize[1], {kFieldColour}),
        Text("Field", kFrontEndFont, "", 0, 0, kMainButtonSize[0], kMainButtonSize[1], kMainTextHeight)}, {}});
  main.templates.push_back(
      {"AREA", "NameCaret", 25, 0, {Text("Caret", kFrontEndFont, "_", 0, -2, 12, 18, kMainTextHeight)}, {}});
  // The profile row is a second copy of the button template under another name. The rename goes by
  // back(), so it has to follow the call directly, before another template is appended.
  AddButtonTemplate(menus, 1);
  main.templates.back().name = "ProfileRow";

  TemplateDesc& mainMenu = menus.AddPage(1, "P_MainMenu");
  mainMenu.elements.push_back(Title("Title"));
  AddColumn(mainMenu, 1, {"NewGame", "LoadGame", "Options", "Credits", "Quit", "Back"}, kMainColumn[0],
            kMainColumn[1], kMainColumn[2]);
  // Appended apart from the column, so the ring of the six buttons above does not pass through it.
  mainMenu.elements.push_back(Button(1, "SpecialLoad", kMainColumn[0], 420));
  menus.Section("P_MainMenu") = {"P_MainMenu",
        {{"Title", "MAIN MENU"},
         {"NewGame", kMainNewGameLabel},
         {"LoadGame", "LOAD GAME"},
         {"Options", "OPTIONS"},
         {"Credits", "CREDITS"},
         {"Quit", "QUIT"},
         {"Back", "CHANGE PROFILE"},
         {"SpecialLoad", "LEVELS"}}};

  TemplateDesc& create = menus.AddPage(1, "P_CreateProfile");
  create.elements.push_back(Title("Title"));
  ElementDesc name{"EDITBOX", "ProfileName", {}, {}, {}, {}};
  // This one keyframe places both the name field here and the profile list of the next page at the
  // top of the button column.
  KeyframeDesc at;
  at.x = kMainColumn[0];
  at.y = kMainColumn[1];
  name.keys.push_back(at);
  name.fields.push_back({"LIMIT", std::to_string(10), {}});
  name.fields.push_back(LinkNode("FIELDLINK", {"MainMenu", "NameField"}));
  name.fields.push_back(LinkNode("CURSORLINK", {"MainMenu", "NameCaret"}));
  name.neighbors = {"Back", "Create", "", ""};
  name.isDefault = true;
  create.elements.push_back(name);
  // The field takes the first step of the column and the second stays empty, so the buttons start
  // at two steps.
  create.elements.push_back(Button(1, "Create", kMainColumn[0], static_cast<i16>(kMainColumn[1] + 2 * kMainColumn[2])));
  create.elements.push_back(Button(1, "Back", kMainColumn[0], static_cast<i16>(kMainColumn[1] + 3 * kMainColumn[2])));
  // Elements are addressed by position: 0 is the title, 1 the name field, 2 Create and 3 Back.
  // Together with the field's own neighbours this closes a ring of three, so inserting an element
  // earlier means changing these indices.
  create.elements[2].neighbors = {"ProfileName", "Back", "", ""};
  create.elements[3].neighbors = {"Create", "ProfileName", "", ""};
  menus.Section("P_CreateProfile") = {
      "P_CreateProfile", {{"Title", kCreateProfileTitle}, {"Create", "CREATE"}, {"Back", "BACK"}, {"Quit", "QUIT"}}};

  TemplateDesc& profiles = menus.AddPage(1, "P_ProfileMenu");
  profiles.elements.push_back(Title("Title"));
  ElementDesc list{"LIST", "ProfileList", {}, {}, {}, {}};
  list.keys.push_back(at);
  list.fields.push_back({"BUTTONCOUNT", "5", {}});
  list.fields.push_back(LinkNode("ITEMLINK", {"MainMenu", "ProfileRow"}));
  list.neighbors = {"Quit", "Select", "", ""};
  list.isDefault = true;
  profiles.elements.push_back(list);
  // The buttons below the list's five rows, the last one inside the page.
  AddColumn(profiles, 1, {"Select", "CreateNew", "Delete", "Quit"}, kMainColumn[0],
            static_cast<i16>(kMainColumn[1] + 5 * kMainButtonSize[1] + 16), kProfileButtonStep);
  // AddColumn has joined Select (element 2) and Quit (element 5) to each other. These two lines
  // open that ring and put the list between them, matching the neighbours given to the list above.
  profiles.elements[2].neighbors[0] = "ProfileList";
  profiles.elements[5].neighbors[1] = "ProfileList";
  menus.Section("P_ProfileMenu") = {"P_ProfileMenu",
                                    {{"Title", "CHOOSE A PROFILE"},
                                     {"Select", "SELECT"},
                                     {"CreateNew", "NEW PROFILE"},
                                     {"Delete", "DELETE"},
                                     {"Quit", "QUIT"}}};

  // The map list: fifteen map buttons in three columns of five, paging
  // buttons below.
  TemplateDesc& maps = menus.AddPage(1, "P_SpecialLoad");
  maps.elements.push_back(Title("Title"));
  for (i32 i = 0; i < 15; ++i) {
    char buttonName[8];
    std::snprintf(buttonName, sizeof buttonName, "%03d", i);
    // The grid fills downwards first: i / 5 picks the column and i % 5 the row. Button 007 lands
    // in column 1, row 2, so x is 40 + 200 = 240 and y is two steps below the top.
    maps.elements.push_back(Button(1, buttonName, static_cast<i16>(40 + 200 * (i / 5)),
                                   static_cast<i16>(kMainColumn[1] + kMainColumn[2] * (i % 5))));
  }
  AddColumn(maps, 1, {"Prev15", "Next15", "Back"}, kMainColumn[0], 340, kMainColumn[2]);
  menus.Section("P_SpecialLoad") = {
      "P_SpecialLoad", {{"Title", "LEVELS"}, {"Prev15", "PREVIOUS"}, {"Next15", "NEXT"}, {"Back", "BACK"}}};
  fetool::LocalSection& mapNames = menus.Section("MapNames");
  // The keys run from SL_000 to SL_125. At fifteen to a page that makes eight full pages and a
  // ninth with six maps.
  for (i32 i = 0; i < 126; ++i) {
    char key[16], value[16];
    std::snprintf(key, sizeof key, "SL_%03d", i);
    std::snprintf(value, sizeof value, "MAP %03d", i);
    mapNames.values.push_back({key, value});
  }

  // Package 0: the options hub.
  TemplateDesc& options = menus.AddPage(0, "P_Options");
  options.elements.push_back(Title("Title"));
  AddColumn(options, 0, {"Video", "Sounds", "Controls", "Game", "Back"}, kMainColumn[0], kMainColumn[1],
            kMainColumn[2]);
  menus.Section("P_Options") = {"P_Options",
                                {{"Title", "OPTIONS"},
                                 {"Video", "VIDEO"},
                                 {"Sounds", "SOUND"},
                                 {"Controls", "CONTROLS"},
                                 {"Game", "GAME"},
                                 {"Back", "BACK"}}};

  // Package 2: the page over the scripts' pause page has nothing to show.
  menus.AddPage(2, "P_PreInGameMenu");

  // The questions these pages ask.
  menus.Section("ConfirmQuit") = {"ConfirmQuit", {{"Text", "QUIT THE GAME?"}, {"Yes", "YES"}, {"No", "NO"}}};
  menus.Section("ConfirmProfileDelete") = {
      "ConfirmProfileDelete", {{"Text", "DELETE PROFILE {0}?"}, {"Yes", "YES"}, {"No", "NO"}}};
  const struct {
    const char* key;
    const char* text;
  } kNotices[] = {{"ProfileEmptyName", "PLEASE ENTER A NAME"},
                  {"ProfileInvalidName", "USE ONLY LETTERS AND DIGITS"},
                  {"ProfileAlreadyExists", "PROFILE {0} EXISTS"},
                  {"ProfileReservedName", "{0} IS A RESERVED NAME"},
                  {"ProfileCreationFailed", "THE PROFILE COULD NOT BE CREATED"},
                  {"ProfileLoadError", "THE PROFILE COULD NOT BE READ|DEFAULT OPTIONS ARE USED"}};
  // A notice is a section without a page, named by its key and holding a text and the caption of
  // one OK button. The {0} in some texts is stored as it stands.
  for (const auto& n : kNotices) menus.Section(n.key) = {n.key, {{"Text", n.text}, {"OK", "OK"}}};
}

}  // namespace menutool
