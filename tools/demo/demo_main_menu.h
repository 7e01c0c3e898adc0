// The demo's main-menu world list: the world of the main menu, which the
// game goes to when the player quits to the main menu and from which saved
// games are loaded. It holds the main menu object, the in-game interface
// object (whose pages the main menu builds its own beside) and the Global
// object (every game starts through its world change).
#pragma once
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace tools {

// The key the game's models know the main-menu world list by.
constexpr u32 kDemoMainMenuList = 0x0E00016Cu;
constexpr u32 kDemoMainMenuWorld = 0x3A000020u, kDemoMainMenuWorldObjects = 0x3A000021u;
constexpr u32 kDemoMainMenu = 0x3C000310u;
constexpr u32 kDemoMainMenuInstance = 0x4A000310u, kDemoMainMenuModel = 0x4A000311u,
              kDemoMainMenuVars = 0x4A000312u;
// The start of a new game from the main menu (the main menu's first start
// object, told by message 110): an interpreted object that asks the map
// change object at once (id 2, type 206) to change to the first room's list;
// the map change object is the game's own, holding the list and no entry.
constexpr u32 kDemoMainMenuStart = 0x3C000311u;
constexpr u32 kDemoMainMenuStartInstance = 0x4A000313u, kDemoMainMenuStartModel = 0x4A000314u,
              kDemoMainMenuStartVars = 0x4A000315u, kDemoMainMenuStartScript = 0x4A000316u;
constexpr u32 kDemoMainMenuMapChange = 0x3C000312u;
constexpr u32 kDemoMainMenuMapChangeModel = 0x4A000317u, kDemoMainMenuMapChangeVars = 0x4A000318u,
              kDemoMainMenuMapChangeInstance = 0x4A000319u;
// It runs after the interface, whose pages it links to.
constexpr u8 kDemoMainMenuPriority = 200;

// The main menu object's files.
std::vector<std::pair<u32, std::vector<u8>>> DemoMainMenuFiles();
// The list, its world (named by textList) and the main menu's files into the
// bigfile; the interface's and the Global object's files are the demo
// world's.
void AddDemoMainMenu(bigtool::BigFileBuilder& b, u32 textList, u32 firstRoomList);

}  // namespace tools
