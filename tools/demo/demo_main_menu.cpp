#include "demo/demo_main_menu.h"

#include <cstring>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_builders.h"
#include "demo/demo_fight.h"
#include "demo/demo_mech.h"
#include "demo/demo_story.h"
#include "gao/gao_writer.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/main_menu/main_menu.h"
#include "world/world_writer.h"

namespace tools {

namespace {

u32 Word(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

// The new game's start: the forwarder and the map change object.
void AddStartFiles(std::vector<std::pair<u32, std::vector<u8>>>* files, u32 firstRoomList) {
  // Each frame: a message 110 taken from its box sends the map change
  // object its order.
  demobuild::ScriptFiles(files, kDemoMainMenuStartInstance, kDemoMainMenuStartModel, kDemoMainMenuStartVars,
                         kDemoMainMenuStartScript,
                         "const int 110\nfunc 8055\nfield 516\nconst int 110\nkw 2209\nkw 2304 done\n"
                         "const object " + std::to_string(kDemoMainMenuMapChange) +
                             "\nkw 2054\nconst int 2\nconst int 206\nfunc 8054\n"
                             "done:\nend\n");
  gaotool::Gao start;
  start.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  start.name = "NewGameStart";
  start.status = kDemoInterfaceStatus;
  start.aiKey = kDemoMainMenuStartInstance;
  files->push_back({kDemoMainMenuStart, gaotool::WriteGao(start)});
  DemoAddModel(files, {GAMESTATE_C_KeyZoneMessages, GAMESTATE_C_KeyZoneWatch, GAMESTATE_C_KeyZoneInit},
               aitool::ModelLayout(IO_gst_MapChangeZoneModel,
                                   {{"mi_Active", {0}}, {"mi_Map", {firstRoomList}}, {"mi_Entry", {0xFFFFFFFFu}}}),
               {{0, GAMESTATE_C_KeyZoneMessages}}, kDemoMainMenuMapChangeModel, kDemoMainMenuMapChangeVars,
               kDemoMainMenuMapChangeInstance);
  gaotool::Gao change;
  change.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;
  change.name = "NewGameMap";
  change.status = kDemoInterfaceStatus;
  change.aiKey = kDemoMainMenuMapChangeInstance;
  files->push_back({kDemoMainMenuMapChange, gaotool::WriteGao(change)});
}

// The demo's maps on the map list: the item's number, the world list it
// loads and the map entry it starts at (-1: the world's start point).
struct MapRow {
  i32 index;
  u32 worldList;
  i32 entry;
};
constexpr MapRow kMapRows[] = {
    {kDemoFightMapIndex, kDemoFightList, kDemoFightMapEntry},
    {kDemoMechMapNumber, kDemoMechList, -1},
    {kDemoStoryMapNumber, kDemoStoryList, kDemoStoryEntry},
};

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
  initial["o_StartA"] = {kDemoMainMenuStart};
  std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(MAINMENU_gst_Model, initial);
  for (aitool::LayoutVar& v : layout)
    for (const MapRow& map : kMapRows) {
      if (v.position == mainmenu::kWorldLists + 4 * static_cast<u32>(map.index)) v.words = {map.worldList};
      if (v.position == mainmenu::kCheckpoints + 4 * static_cast<u32>(map.index))
        v.words = {static_cast<u32>(map.entry)};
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

void AddDemoMainMenu(bigtool::BigFileBuilder& b, u32 textList, u32 firstRoomList) {
  b.AddFile(kDemoMainMenuList, worldtool::WorldList({worldtool::World(kDemoMainMenuWorld)}));
  const std::vector<u32> objects = {kDemoGlobal, kDemoInterface, kDemoMainMenuMapChange, kDemoMainMenuStart,
                                    kDemoMainMenu};
  worldtool::WowFile w;
  w.objectCount = static_cast<u32>(objects.size());
  w.name = "MainMenu";
  w.objectListKey = kDemoMainMenuWorldObjects;
  w.textKey = textList;
  b.AddFile(kDemoMainMenuWorld, worldtool::Wow(w));
  b.AddFile(kDemoMainMenuWorldObjects, worldtool::KeyList(objects));
  for (auto& [key, bytes] : DemoMainMenuFiles()) b.AddFile(key, std::move(bytes));
  std::vector<std::pair<u32, std::vector<u8>>> start;
  AddStartFiles(&start, firstRoomList);
  for (auto& [key, bytes] : start) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
