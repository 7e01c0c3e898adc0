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

}  // namespace menutool
