// The front end's three menu packages ("JIX4Common.TVP", "JIX4MainMenu.TVP",
// "JIX4InGameMenu.TVP") described in code, with their fonts, textures and the
// local texts their pages read. Each group of pages is described in its own
// file; the demo tree and the front-end tests write the same packages.
#pragma once
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"
#include "frontend/frontend_writer.h"
#include "menu/package_writer.h"
#include "text/text_writer.h"

namespace menutool {

// Package files by package index, below the root folder "Menu".
constexpr const char* kFrontEndFiles[3] = {"JIX4Common.TVP", "JIX4MainMenu.TVP", "JIX4InGameMenu.TVP"};
// The font every front-end text uses.
constexpr const char* kFrontEndFont = "FrontEnd";
// In package 0 ("Common"): the button template every front-end button links
// to (its text "Label" shows the instance's label), and a material without a
// texture.
constexpr const char* kCommonButton = "Button";
constexpr const char* kCommonBlack = "Black";

// Where the main menu's and the profile pages' parts stand (page units of
// 640 x 480): every page title's rectangle (left, top, right, bottom), the
// button column's x, first y and step, a button's size; the text height and
// two labels that the screen tests look for.
constexpr i16 kMainTitle[4] = {220, 60, 620, 90};
constexpr i16 kMainColumn[3] = {220, 150, 40};
constexpr i16 kMainButtonSize[2] = {300, 24};
constexpr float kMainTextHeight = 18.0f;
constexpr const char* kMainNewGameLabel = "NEW GAME";
constexpr const char* kCreateProfileTitle = "NEW PROFILE";

struct FrontEndMenus {
  PackageDesc packages[3];
  std::vector<fetool::LocalSection> texts;
  // Adds a page template to a package and returns it.
  TemplateDesc& AddPage(i32 package, const std::string& name);
  // The local-texts section of that name, made when missing.
  fetool::LocalSection& Section(const std::string& name);
};

// Each page group adds its pages and texts.
void AddCommonPages(FrontEndMenus& menus);   // message boxes, the default cursor
void AddMainPages(FrontEndMenus& menus);     // main menu, options hub, profile pages, map list, pre-in-game page
void AddOptionsPages(FrontEndMenus& menus);  // sound, game options, controls, video pages
void AddSavePages(FrontEndMenus& menus);     // load and save pages, in-game menu, game over, save confirmation

FrontEndMenus FrontEndMenuDescs();
// The three packages, their font and textures under their data pack names.
std::vector<tools::PackEntry> FrontEndMenuEntries();
// The same for packages described (or changed) by the caller.
std::vector<tools::PackEntry> FrontEndMenuEntries(const FrontEndMenus& menus);
// The local texts of every front-end page and message.
std::vector<fetool::LocalSection> FrontEndTexts();

// The save pages' thumbnails "menu/texture/savepoints/sp_NN.dds", one per
// save-point row, each a 16 x 16 picture of one colour (SavePointColour) in
// a format the texture manager reads.
constexpr i32 kSavePointRows = 42;
u32 SavePointColour(i32 row);  // 0xAARRGGBB
std::vector<tools::PackEntry> SavePointThumbnails();
// The text bank of the save-point captions, indexed by progress value
// (0 to kSavePointRows), one language record per language.
constexpr u32 kSavePointCaptionBank = 0x0B004F7Du;
std::string SavePointCaption(i32 progress);
void AddSavePointCaptions(texttool::TextBankSet& set, u32 offsetsKeyBase, u32 stringsKeyBase);

}  // namespace menutool
