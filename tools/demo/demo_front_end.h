// The demo's front-end world: the small world list the universe script
// loads before the first room when the front end is there, whose one
// object hosts the main-menu page, and the text banks that name the pages.
#pragma once
#include <string>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace texttool {
class TextBankSet;
}

namespace tools {

// The front end before the demo world: the universe script first loads a
// small list whose one world holds the menu host and names the two text
// banks that the front end compares page names with. The host's script
// creates the main-menu interface page (its name is entry 0 of the first
// bank) and opens it, so that the front end shows its profile pages and
// main menu; it closes the page when the front end reports a new game
// (message 50 of type 999 to the page's owner). Once the page has closed,
// the universe script goes on into the demo world as it does without the
// front end.
constexpr u32 kDemoMenuList = 0x3E000011u;
constexpr u32 kDemoMenuWorld = 0x3A000010u;
constexpr u32 kDemoMenuObjects = 0x3A000011u;
constexpr u32 kDemoMenuHost = 0x3C000010u;
constexpr u32 kDemoMenuHostInstance = 0x4A0000A0u;
constexpr u32 kDemoMenuHostModel = 0x4A0000A1u;
constexpr u32 kDemoMenuHostVars = 0x4A0000A2u;
constexpr u32 kDemoMenuHostScript = 0x4A0000A3u;
constexpr u32 kDemoMenuTextList = 0x3D000100u;
constexpr u32 kDemoPageNameBank = 0x0B0041D2u;  // entry 0: the main-menu page's name
constexpr u32 kDemoPageKindBank = 0x0B00411Fu;  // entries 0, 4, 8, 10, 17 and 19: the other kinds' names
constexpr const char* kDemoMainMenuPageName = "MainMenu";
// The entries of the second bank (entry i, "" where the front end compares
// nothing).
std::vector<std::string> DemoPageKindNames();

// Bank 0 (the main-menu page's name) or 1 (the other page kinds' names),
// the same strings in every language, into the set.
void AddDemoMenuBank(texttool::TextBankSet& texts, u32 bank);
// The front end's world list, its world, the menu host and the text banks.
void AddDemoFrontEnd(bigtool::BigFileBuilder& b);

}  // namespace tools
