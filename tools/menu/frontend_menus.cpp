#include "menu/frontend_menus.h"

#include <cctype>

#include "menu/tvf_writer.h"

namespace menutool {

TemplateDesc& FrontEndMenus::AddPage(i32 package, const std::string& name) {
  packages[package].templates.push_back(TemplateDesc{"PAGE", name, 25, 0, {}, {}});
  return packages[package].templates.back();
}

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
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    entries.push_back({file, WritePackage(menus.packages[i])});
  }
  std::string font = std::string("menu/fonts/") + kFrontEndFont + ".tvf";
  for (char& c : font) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  entries.push_back({font, WriteTvf(DemoFont(kFrontEndFont))});
  return entries;
}

std::vector<fetool::LocalSection> FrontEndTexts() { return FrontEndMenuDescs().texts; }

}  // namespace menutool
