/*
 * Builds the descriptions of three menu packages and turns them into named data pack entries.
 * FrontEndMenuDescs gives each package its name, font and white material, then passes the one
 * FrontEndMenus object through four page groups, which add to it in turn. FrontEndMenuEntries
 * writes that object out as package files and puts the font and pictures beside them.
 */
#include "menu/frontend_menus.h"

#include <cctype>

#include "menu/tvf_writer.h"
#include "tex/tex_writer.h"

namespace menutool {

namespace {

// A 32-bit targa picture from rows given top first (the file keeps them
// bottom first).
std::string Targa(i32 width, i32 height, const std::vector<Rgba>& pixels) {
  textool::Bytes bytes;
  for (i32 y = height - 1; y >= 0; --y) {
    for (i32 x = 0; x < width; ++x) {
      const Rgba& c = pixels[static_cast<size_t>(y) * width + x];
      bytes.insert(bytes.end(), {c[2], c[1], c[0], c[3]});  // B, G, R, A
    }
  }
  const textool::Bytes tga = textool::TgaData(2, static_cast<u16>(width), static_cast<u16>(height), 32, bytes);
  return std::string(tga.begin(), tga.end());
}

}  // namespace

// The reference points into the package's template vector, so finish one page before adding the
// next to the same package: growth may move it. The index must be 0 to 2.
TemplateDesc& FrontEndMenus::AddPage(i32 package, const std::string& name) {
  packages[package].templates.push_back(TemplateDesc{"PAGE", name, 25, 0, {}, {}});
  return packages[package].templates.back();
}

// Asking twice for a name gives the same section, so page groups can share one. A new name may
// move the sections handed out before.
fetool::LocalSection& FrontEndMenus::Section(const std::string& name) {
  for (fetool::LocalSection& s : texts) {
    if (s.name == name) return s;
  }
  texts.push_back({name, {}});
  return texts.back();
}

FrontEndMenus FrontEndMenuDescs() {
  FrontEndMenus menus;
  static const char* const kNames[3] = {"Common", "MainMenu", "InGameMenu"};
  for (i32 i = 0; i < 3; ++i) {
    menus.packages[i].name = kNames[i];
    menus.packages[i].fonts = std::vector<FontDesc>{{"Pixmap", kFrontEndFont, 0, 0, {}}};
    // Blend operation 2: drawn over the page through the texture's alpha.
    // The region is the whole picture: the images draw all of it.
    menus.packages[i].materials.push_back(
        {kCommonWhite, true, 2, "\\Textures\\White.tga", std::array<i16, 4>{0, 0, kWhiteSize, kWhiteSize}});
  }
  AddCommonPages(menus);
  AddMainPages(menus);
  AddOptionsPages(menus);
  AddSavePages(menus);
  return menus;
}

std::vector<tools::PackEntry> FrontEndMenuEntries() { return FrontEndMenuEntries(FrontEndMenuDescs()); }

std::vector<tools::PackEntry> FrontEndMenuEntries(const FrontEndMenus& menus) {
  std::vector<tools::PackEntry> entries;
  for (i32 i = 0; i < 3; ++i) {
    std::string file = std::string("menu/") + kFrontEndFiles[i];
    // Pack names are lower case: "menu/JIX4Common.TVP" becomes "menu/jix4common.tvp". The unsigned
    // char cast keeps tolower defined for negative chars.
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    entries.push_back({file, WritePackage(menus.packages[i])});
  }
  std::string font = std::string("menu/fonts/") + kFrontEndFont + ".tvf";
  for (char& c : font) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  entries.push_back({font, WriteTvf(DemoFont(kFrontEndFont))});
  entries.push_back(
      {kWhiteFile, Targa(kWhiteSize, kWhiteSize, std::vector<Rgba>(kWhiteSize * kWhiteSize, Rgba{255, 255, 255, 255}))});
  entries.push_back({kPointerFile, Targa(kPointerWidth, kPointerHeight, PointerPixels())});
  for (tools::PackEntry& e : SavePointThumbnails()) entries.push_back(std::move(e));
  return entries;
}

std::vector<fetool::LocalSection> FrontEndTexts() { return FrontEndMenuDescs().texts; }

}  // namespace menutool
