// make_menu_files DIR: writes the demo menu package with its font and
// texture below DIR as the game looks for them on disk (Menu/JIX4Demo.TVP,
// Menu/Fonts/Demo.tvf, Menu/Textures/Demo.tga).
#include <cstdio>
#include <filesystem>
#include <string>

#include "datapack/datapack_writer.h"
#include "menu/demo_menu.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // The pack names are the disk names in lower case; the disk keeps the
  // names the package spells.
  const struct {
    const char* pack;
    const char* disk;
  } kFiles[] = {{"menu/jix4demo.tvp", "Menu/JIX4Demo.TVP"},
                {"menu/fonts/demo.tvf", "Menu/Fonts/Demo.tvf"},
                {"menu/textures/demo.tga", "Menu/Textures/Demo.tga"}};
  for (const tools::PackEntry& e : menutool::DemoMenuEntries()) {
    for (const auto& f : kFiles) {
      if (e.name != f.pack) continue;
      const std::filesystem::path path = std::filesystem::path(dir) / f.disk;
      std::error_code ec;
      std::filesystem::create_directories(path.parent_path(), ec);
      if (!tools::WriteWholeFile(path.string(), e.data)) {
        std::fprintf(stderr, "make_menu_files: cannot write %s\n", path.string().c_str());
        return 1;
      }
    }
  }
  return 0;
}
