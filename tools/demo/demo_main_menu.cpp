#include "demo/demo_main_menu.h"

#include <cstring>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_builders.h"
#include "demo/demo_story.h"
#include "gao/gao_writer.h"
#include "models/managers/main_menu/main_menu.h"
#include "world/world_writer.h"

namespace tools {

namespace {

u32 Word(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}


}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoMainMenuFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  const u32 none = 0xFFFFFFFFu, noTime = Word(-1.0f);
  // Its start: the settings kept across the global reinitialisation and the
  // map table (first start reflex), the load and map pages (second); track
  // 2 then builds the main pages and goes on watching the title page.
  std::map<std::string, std::vector<u32>> initial = {
      {"f_VideoFade", {noTime}}, {"f_InputTime", {noTime}}, {"i_Command8Page", {none}}};
  for (const char* page : {"i_MainPage", "i_LoadPage", "i_VideoPage", "i_TitlePage", "i_BonusPage", "i_ExtrasPage",
                           "i_VideoListPage", "i_MapPage", "i_LoadItem"})
    initial[page] = {none};
  std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(MAINMENU_gst_Model, initial);
  // The demo's own worlds in the map list: their number, world list and
  // entry.
  const i32 maps[][3] = {
      {kDemoStoryMapNumber, static_cast<i32>(kDemoStoryList), kDemoStoryEntry},
  };
  for (const auto& map : maps)
    for (aitool::LayoutVar& v : layout) {
      if (v.position == mainmenu::kWorldLists + 4 * static_cast<u32>(map[0])) v.words = {static_cast<u32>(map[1])};
      if (v.position == mainmenu::kCheckpoints + 4 * static_cast<u32>(map[0])) v.words = {static_cast<u32>(map[2])};
    }
  DemoAddModel(&files, DemoRowKeys(MOD_gst_MainMenuLinkTable), layout,
               {{2, MAINMENU_C_Pages}}, kDemoMainMenuModel, kDemoMainMenuVars, kDemoMainMenuInstance,
               {{MAINMENU_C_Init, MAINMENU_C_LoadPages}});
  gaotool::Gao o;
  o.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  o.name = "MainMenu";
  o.status = kDemoInterfaceStatus;
  o.aiPriority = kDemoMainMenuPriority;
  o.aiKey = kDemoMainMenuInstance;
  files.push_back({kDemoMainMenu, gaotool::WriteGao(o)});
  return files;
}

void AddDemoMainMenu(bigtool::BigFileBuilder& b, u32 textList) {
  b.AddFile(kDemoMainMenuList, worldtool::WorldList({worldtool::World(kDemoMainMenuWorld)}));
  const std::vector<u32> objects = {kDemoGlobal, kDemoInterface, kDemoMainMenu};
  worldtool::WowFile w;
  w.objectCount = static_cast<u32>(objects.size());
  w.name = "MainMenu";
  w.objectListKey = kDemoMainMenuWorldObjects;
  w.textKey = textList;
  b.AddFile(kDemoMainMenuWorld, worldtool::Wow(w));
  b.AddFile(kDemoMainMenuWorldObjects, worldtool::KeyList(objects));
  for (auto& [key, bytes] : DemoMainMenuFiles()) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
