// The front end's three menu packages ("JIX4Common.TVP", "JIX4MainMenu.TVP",
// "JIX4InGameMenu.TVP") described in code, with their fonts, textures and the
// local texts their pages read. Each group of pages is described in its own
// file; the demo tree and the front-end tests write the same packages.
#pragma once
#include <array>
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
// Also in package 0: a white texture that images tint with their colours
// (panels, slider parts, check marks), and the pointer's arrow.
constexpr const char* kCommonWhite = "White";
constexpr const char* kCommonPointer = "Pointer";
constexpr const char* kWhiteFile = "menu/textures/white.tga";
constexpr i16 kWhiteSize = 8;
constexpr const char* kPointerFile = "menu/textures/pointer.tga";

// Colours as red, green, blue, alpha.
using Rgba = std::array<u8, 4>;
// A focusable widget's colour in each of its states: enabled, pressed,
// disabled, selected (the focus) and over (under the pointer). The focus
// and the pointer's item are told apart from each other and from the rest.
constexpr Rgba kStateColours[5] = {
    {150, 150, 150, 255}, {255, 150, 40, 255}, {80, 80, 80, 255}, {255, 220, 40, 255}, {255, 255, 255, 255}};
// The frame each state shows in the templates of these packages (the
// button defaults); a check box's checked states follow at 50 to 90.
constexpr i32 kStateFrameStep = 10;
// An image colour word (red in bits 0-7).
constexpr u32 ImageColour(Rgba c) {
  return static_cast<u32>(c[0]) | static_cast<u32>(c[1]) << 8 | static_cast<u32>(c[2]) << 16 |
         static_cast<u32>(c[3]) << 24;
}
// A text or an image whose colour follows the state of the template it
// stands in: one key frame per state, at the state's frame.
ElementDesc StateText(const std::string& name, i16 left, i16 top, i16 right, i16 bottom, float height,
                      const std::vector<Rgba>& colours);
ElementDesc StateImage(const std::string& name, const std::string& material, i16 left, i16 top, i16 right,
                       i16 bottom, const std::vector<Rgba>& colours);
// The TIMINGS of a button (5 states) or check box (10 states).
XmlNode StateTimings(i32 states);
// The pointer's picture: width x height pixels (powers of two, as every
// texture's sides), rows from the top, each {red, green, blue, alpha}; the
// arrow stands in its top-left corner, its tip the hot spot.
constexpr i16 kPointerWidth = 16, kPointerHeight = 32;
std::vector<Rgba> PointerPixels();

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
