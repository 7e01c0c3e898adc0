// The load and save pages, the in-game menu, game over and the save confirmation.
#include "menu/frontend_menus.h"

#include <cstdio>

#include "tex/tex_writer.h"

namespace menutool {

namespace {

// Builds the pages for loading and saving, the paused menu and the game over page, and makes the
// pictures and captions of the save points. AddSavePages first adds the list templates to packages
// 1 and 2, since the load page lives in one and the save page in the other. Each page then gets
// its whole element list at once, a default button picked by position, an up and down chain linked
// by name, and its texts. The functions at the end are separate from the pages: they work from a
// save point's number and return or add finished data.
constexpr float kTextHeight = 16.0f;
// The rows of the save lists: small enough for "100%" in the last column.
constexpr float kRowHeight = 12.0f;
const char* const kPackageNames[3] = {"Common", "MainMenu", "InGameMenu"};

// The templates the save lists draw from, in one package: the row
// (caption, play time, progress) and the scroll arrows.
void AddTemplates(FrontEndMenus& menus, i32 package) {
  std::vector<TemplateDesc>& t = menus.packages[package].templates;
  // A row is a button: the list draws its current row in the focus colour.
  const std::vector<Rgba> states(std::begin(kStateColours), std::end(kStateColours));
  // The three columns leave gaps of 10 and end at 400, the width of the arrows below. With the
  // lists at x 40 this reaches 440, where the picture's left edge begins.
  t.push_back({"BUTTON",
               "T_SaveRow",
               25,
               0,
               {StateText("Caption", 0, 0, 250, 24, kRowHeight, states),
                StateText("Time", 260, 0, 340, 24, kRowHeight, states),
                StateText("Pct", 350, 0, 400, 24, kRowHeight, states)},
               {StateTimings(5)}});
  t.push_back({"BUTTON", "T_SaveUp", 25, 0, {Text("Arrow", kFrontEndFont, "^", 0, 0, 400, 16, kTextHeight)}, {}});
  t.push_back({"BUTTON", "T_SaveDown", 25, 0, {Text("Arrow", kFrontEndFont, "v", 0, 0, 400, 16, kTextHeight)}, {}});
}

ElementDesc Button(const std::string& name, i16 x, i16 y) {
  // Buttons link to the template in package 0 whichever package their page is in; the list
  // templates are linked in the page's own package.
  return ButtonInstance(name, {kPackageNames[0], kCommonButton}, "", x, y);
}

// The list of saved games: six rows below an up arrow, above a down arrow.
ElementDesc SaveList(i32 package, const std::string& name, i16 x, i16 y) {
  ElementDesc e{"LIST", name, {}, {}, {}, {}};
  KeyframeDesc k;
  k.x = x;
  k.y = y;
  e.keys.push_back(k);
  // Six rows of 24 and two arrows of 16 add up to 176, well within the 310 between a list's top at
  // y 90 and the buttons at 400.
  e.fields.push_back({"BUTTONCOUNT", "6", {}});
  e.fields.push_back({"HEADERFOOTERPOS", "Top and Bottom", {}});
  e.fields.push_back(LinkNode("ITEMLINK", {kPackageNames[package], "T_SaveRow"}));
  e.fields.push_back(LinkNode("HEADERLINK", {kPackageNames[package], "T_SaveUp"}));
  e.fields.push_back(LinkNode("FOOTERLINK", {kPackageNames[package], "T_SaveDown"}));
  return e;
}

// The thumbnail's place: the save pages draw the save point's picture there.
ElementDesc SavePointImage() {
  ElementDesc e = Image("SPImage", "", 440, 120, 600, 240);
  // Drops the fields Image has attached and keeps the element's name and place.
  e.fields.clear();
  return e;
}

// Focus moves down the column of elements and back up.
void ChainNeighbors(std::vector<ElementDesc>& elements, const std::vector<std::string>& order) {
  // Works by name, so elements left out of the order keep the neighbours they had. The chain is
  // open: the first name gets an empty string above it and the last an empty string below it.
  for (size_t i = 0; i < order.size(); ++i) {
    for (ElementDesc& e : elements) {
      if (e.name != order[i]) continue;
      e.neighbors[0] = i > 0 ? order[i - 1] : "";
      e.neighbors[1] = i + 1 < order.size() ? order[i + 1] : "";
    }
  }
}

// Sets texts alone and adds no page; the key is the name of the section.
void YesNoBox(FrontEndMenus& menus, const std::string& key, const std::string& text) {
  fetool::LocalSection& s = menus.Section(key);
  s.values = {{"Text", text}, {"Yes", "Yes"}, {"No", "No"}};
}

}  // namespace

void AddSavePages(FrontEndMenus& menus) {
  AddTemplates(menus, 1);
  AddTemplates(menus, 2);

  TemplateDesc& load = menus.AddPage(1, "P_LoadSavedGame");
  // Assigning the list fixes the positions used below: 0 is the title, 1 the list, 2 the picture
  // and 3 the Load button.
  load.elements = {Text("Title", kFrontEndFont, "", 40, 30, 600, 60, kTextHeight),
                   SaveList(1, "SaveLoadList", 40, 90),
                   SavePointImage(),
                   Button("Load", 40, 400),
                   Button("Delete", 240, 400),
                   Button("Back", 440, 400)};
  load.elements[3].isDefault = true;
  // Delete and Back share a line with Load, so they are left out of this up and down chain.
  ChainNeighbors(load.elements, {"SaveLoadList", "Load"});
  // SaveTime is a printf format and not a caption. It needs two unsigned values: 3 and 5 give 3h
  // 05m.
  menus.Section("P_LoadSavedGame").values = {{"Title", "Load a saved game"},
                                             {"Load", "Load"},
                                             {"Delete", "Delete"},
                                             {"Back", "Back"},
                                             {"SaveTime", "%uh %02um"}};

  TemplateDesc& save = menus.AddPage(2, "P_SaveGame");
  save.elements = {Text("Title", kFrontEndFont, "", 40, 30, 600, 60, kTextHeight),
                   SaveList(2, "SaveList", 40, 90),
                   SavePointImage(),
                   Text("SaveGameDesc", kFrontEndFont, "", 440, 250, 600, 330, kTextHeight),
                   Button("Save", 40, 400),
                   Button("Delete", 240, 400),
                   Button("Back", 440, 400)};
  // The description text takes position 3 on this page, which moves the Save button to 4.
  save.elements[4].isDefault = true;
  ChainNeighbors(save.elements, {"SaveList", "Save"});
  menus.Section("P_SaveGame").values = {{"Title", "Save the game"},  {"Save", "Save"},
                                        {"Delete", "Delete"},        {"Back", "Back"},
                                        {"SaveTime", "%uh %02um"},   {"EmptySlot", "New save"},
                                        {"SaveGameDesc", " "}};

  TemplateDesc& inGame = menus.AddPage(2, "P_InGameMenu");
  inGame.elements = {Text("Title", kFrontEndFont, "", 240, 100, 400, 130, kTextHeight),
                     Button("Continue", 240, 180), Button("Options", 240, 220),
                     Button("MainMenu", 240, 260)};
  // Position 0 is the title, so 1 is the first button; the two pages below rely on the same order.
  inGame.elements[1].isDefault = true;
  ChainNeighbors(inGame.elements, {"Continue", "Options", "MainMenu"});
  menus.Section("P_InGameMenu").values = {
      {"Title", "Paused"}, {"Continue", "Continue"}, {"Options", "Options"}, {"MainMenu", "Main menu"}};

  TemplateDesc& over = menus.AddPage(2, "P_GameOver");
  over.elements = {Text("Title", kFrontEndFont, "", 240, 100, 400, 130, kTextHeight),
                   Button("Retry", 240, 200), Button("Quit", 240, 240)};
  over.elements[1].isDefault = true;
  ChainNeighbors(over.elements, {"Retry", "Quit"});
  menus.Section("P_GameOver").values = {{"Title", "Game over"}, {"Retry", "Retry"}, {"Quit", "Quit"}};

  TemplateDesc& confirm = menus.AddPage(2, "P_SaveConfirmation");
  confirm.elements = {Text("Title", kFrontEndFont, "", 160, 120, 480, 180, kTextHeight),
                      Button("Yes", 240, 220), Button("No", 240, 260), Button("ReplayVision", 240, 300)};
  confirm.elements[1].isDefault = true;
  ChainNeighbors(confirm.elements, {"Yes", "No", "ReplayVision"});
  menus.Section("P_SaveConfirmation").values = {
      {"Title", "Save your progress?"}, {"Yes", "Yes"}, {"No", "No"}, {"ReplayVision", "Replay the vision"}};

  YesNoBox(menus, "SaveDeleteConfirm", "Delete this saved game?");
  YesNoBox(menus, "SaveOverwriteConfirm", "Overwrite this saved game?");
  YesNoBox(menus, "SaveAbortConfirm", "Go on without saving?");
  YesNoBox(menus, "ConfirmInGameQuit", "Quit to the main menu?|Progress since the last save is lost.");
  YesNoBox(menus, "ConfirmGameOverQuit", "Quit to the main menu?");
}

// Packs alpha, red, green and blue from the high byte down. Row 1 gives red 37, green 91 and blue
// 250, so 0xFF255BFA. Red and green are masked to a byte, but blue is not: it stays in range for
// rows 0 to 51, and from row 52 on the negative value would set the higher channels too.
u32 SavePointColour(i32 row) {
  return 0xFF000000u | static_cast<u32>((row * 37) & 0xFF) << 16 | static_cast<u32>((row * 91) & 0xFF) << 8 |
         static_cast<u32>(255 - row * 5);
}

std::vector<tools::PackEntry> SavePointThumbnails() {
  std::vector<tools::PackEntry> entries;
  for (i32 row = 0; row < kSavePointRows; ++row) {
    const u32 c = SavePointColour(row);
    textool::Bytes rows;
    // One colour fills all 256 pixels, at four bytes each. Shifting by 0 first takes out the low
    // byte, which is blue.
    for (i32 i = 0; i < 16 * 16; ++i) {
      for (i32 b = 0; b < 4; ++b) rows.push_back(static_cast<u8>(c >> (8 * b)));  // B, G, R, A
    }
    // A negative height marks a BMP whose rows are stored from the top down.
    const textool::Bytes bmp = textool::BmpFile(16, -16, 32, rows);
    char name[64];
    std::snprintf(name, sizeof name, "menu/texture/savepoints/sp_%02d.dds", row);
    // Building the string from a range keeps zero bytes, which a conversion from a C string would
    // stop at.
    entries.push_back({name, std::string(bmp.begin(), bmp.end())});
  }
  return entries;
}

std::string SavePointCaption(i32 progress) { return "Save point " + std::to_string(progress); }

void AddSavePointCaptions(texttool::TextBankSet& set, u32 offsetsKeyBase, u32 stringsKeyBase) {
  std::vector<std::string> captions;
  // The bound is inclusive, so there is one caption more than there are pictures, and a caption's
  // index equals its progress value, with 0 included.
  for (i32 v = 0; v <= kSavePointRows; ++v) captions.push_back(SavePointCaption(v));
  std::vector<texttool::TextBankSet::Language> languages;
  // Five languages get the same captions. Each has its own pair of keys, counted up from the two
  // bases, so the caller has to set aside five consecutive values from each base.
  for (u32 l = 0; l < 5; ++l) languages.push_back({offsetsKeyBase + l, stringsKeyBase + l, captions});
  set.AddBank(kSavePointCaptionBank, languages);
}

}  // namespace menutool
