#include "demo/demo_front_end.h"

#include <string>
#include <vector>

#include "ai/ai_writer.h"
#include "demo/demo_first_room.h"
#include "demo/demo_main_menu.h"
#include "menu/frontend_menus.h"
#include "gao/gao_writer.h"
#include "text/text_writer.h"
#include "world/world_writer.h"

namespace tools {

std::vector<std::string> DemoPageKindNames() {
  std::vector<std::string> names(20);
  names[0] = "PauseMenu";
  names[4] = "GameOver";
  names[8] = "SaveQuestion";
  names[10] = "SaveMenu";
  names[17] = "AlternateQuestion";
  names[19] = "AcceptQuestion";
  return names;
}

// Bank 0 (the main-menu page's name) or 1 (the other page kinds' names), the
// same strings in every language.
void AddDemoMenuBank(texttool::TextBankSet& texts, u32 bank) {
  // The main menu names its title page by entry 0 and its main page by entry
  // 2: both are pages of the main-menu kind.
  const std::vector<std::string> banks[2] = {{kDemoMainMenuPageName, "", kDemoMainMenuPageName},
                                             DemoPageKindNames()};
  const u32 keys[2] = {kDemoPageNameBank, kDemoPageKindBank};
  std::vector<texttool::TextBankSet::Language> languages;
  for (u32 language = 0; language < 5; ++language) {
    const u32 offsets = 0x3D000200u | (bank << 4) | (language << 1);
    languages.push_back({offsets, offsets | 1u, banks[bank]});
  }
  texts.AddBank(keys[bank], languages);
}

// The front end's world list, its world, the menu host and the text banks.
void AddDemoFrontEnd(bigtool::BigFileBuilder& b) {
  b.AddFile(kDemoMenuList, worldtool::WorldList({worldtool::World(kDemoMenuWorld)}));
  worldtool::WowFile w;
  w.objectCount = 1;
  w.name = "Menu";
  w.objectListKey = kDemoMenuObjects;
  w.textKey = kDemoMenuTextList;
  b.AddFile(kDemoMenuWorld, worldtool::Wow(w));
  b.AddFile(kDemoMenuObjects, worldtool::KeyList({kDemoMenuHost}));

  // The host: variable 0 its state, variable 4 its page, variable 8 the
  // page's one item (an interface page without an item closes itself). On
  // its first run it creates and opens the page; afterwards a new game
  // closes the page.
  const std::string source = "var int 0\nconst int 0\nkw 2209\nkw 2304 open\n"
                             "var int 4\nconst string \"" + std::string(kDemoMainMenuPageName) +
                             "\"\nfunc 16102\nkw 2200\n"
                             "var int 8\nconst string \"Wait\"\nfunc 16103\nkw 2200\n"
                             "var int 4\nvar int 8\nconst int 0\nconst int 1\nfunc 16132\n"
                             "var int 4\nconst int 0\nconst int 0\nfunc 16130\n"
                             "var int 0\nconst int 1\nkw 2200\nkw 2100\n"
                             "open:\nconst int 50\nfunc 8055\nfield 522\nconst int 999\nkw 2209\nkw 2304 done\n"
                             "var int 4\nconst int 0\nfunc 16131\n"
                             "done:\nend\n";
  aitool::Function f;
  std::string error;
  aitool::Assemble(source, &f, &error);
  aitool::Vars vars;
  vars.vars = {aitool::Var("State", 33), aitool::Var("Page", 33), aitool::Var("Item", 33)};
  vars.tracks[0] = kDemoMenuHostScript;
  const std::vector<aitool::ModelEntry> model = {{kDemoMenuHostVars, ".ova"}, {kDemoMenuHostScript, ".ofc"}};
  b.AddFile(kDemoMenuHostInstance, aitool::InstanceFile(kDemoMenuHostModel, 0));
  b.AddFile(kDemoMenuHostModel, aitool::ModelFile(model));
  b.AddFile(kDemoMenuHostVars, aitool::VarsFile(vars));
  b.AddFile(kDemoMenuHostScript, aitool::FunctionFile(f));
  gaotool::Gao host;
  host.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  host.name = "MenuHost";
  host.aiKey = kDemoMenuHostInstance;
  b.AddFile(kDemoMenuHost, gaotool::WriteGao(host));

  // The banks, the same strings in every language.
  texttool::TextBankSet texts;
  // The save-point captions name the rows of the main menu's load page (the
  // first room's list names them too).
  menutool::AddSavePointCaptions(texts, kDemoTextOffsets, kDemoTextStrings);
  AddDemoMenuBank(texts, 0);
  AddDemoMenuBank(texts, 1);
  texts.AddList(kDemoMenuTextList, {{kDemoPageNameBank}, {kDemoPageKindBank}, {menutool::kSavePointCaptionBank}});
  texts.AddTo(b);
  for (i32 language = 0; language < 5; ++language) texts.AddStream(b, kDemoMenuTextList, language, 0xFFFFFFFFu);
}

}  // namespace tools
