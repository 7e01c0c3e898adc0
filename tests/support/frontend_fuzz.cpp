/*
 * Runs the menu front end without a real display, feeding its pages synthetic input. Prepare sets
 * up what lasts for the whole process, Start builds the menu system and manager on a freshly
 * written data pack, and Stop takes them down. The Drive functions show a page or box and pass it
 * to one shared frame loop, which sends an event, updates and draws. All of this works on the
 * engine's globals, so Prepare must come before Start, and just one front end runs at a time.
 */
#include "support/frontend_fuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "frontend/frontend_writer.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/settings/settings.h"
#include "menu/frontend_menus.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_types.h"
#include "menu/mnu/mnu_vexa.h"
#include "platform/crt.h"

namespace fefuzz {

namespace {

std::string g_folder;
u32 g_quads = 0;

i32 Count(float, float, float, float, float, float, float, float, u32, u32, u32, u32, float, u32, gpu::Texture*) {
  ++g_quads;
  return 0;
}

MNU_CPageStack* Stack() { return MNU_gp_MenuSystem != nullptr ? MNU_gp_MenuSystem->GetPageStack() : nullptr; }

// One event of the walk: arrow keys, Enter, typed letters and digits, the
// pointer moved over a grid of the page with clicks; Escape now and then.
void Event(MNU_CPageStack* stack, u32 n) {
  // The remainder n % 4 picks the kind of event and n / 4 the variant within it, so equal n gives
  // the same event.
  static const i32 kKeys[] = {40, 38, 39, 37, MNU_KEY_ENTER, 40, 40, MNU_KEY_ESCAPE};
  const u32 kind = n % 4;
  if (kind == 0 || kind == 1) {
    MNU_CKeyEvent e;
    e.code = kKeys[(n / 4) % std::size(kKeys)];
    stack->OnKeyDown(e);
    stack->OnKeyUp(e);
  } else if (kind == 2) {
    MNU_CKeyEvent e;
    e.code = MNU_KEY_CHAR;
    e.character = static_cast<char16_t>(u"aZ7_%"[(n / 4) % 5]);
    stack->OnKeyDown(e);
    stack->OnKeyUp(e);
  } else {
    // The grid runs from 40 to 600 across and 30 to 450 down, inside the 640 by 480 page. For n =
    // 39 the column is 9 % 8 = 1 and the row 1, giving the point (120, 90).
    const MNU_CPoint at{static_cast<i16>(40 + 80 * ((n / 4) % 8)), static_cast<i16>(30 + 60 * ((n / 32) % 8))};
    MNU_CMouseMoveEvent move;
    move.position = at;
    stack->OnMouseMove(move);
    MNU_CMouseButtonEvent click;
    click.button = 1;
    click.position = at;
    stack->OnMouseDown(click);
    stack->OnMouseUp(click);
  }
}

void Drive(u32 seed) {
  for (i32 frame = 0; frame < kFramesPerPage; ++frame) {
    // Fetched anew each frame, because an event may have closed pages or the menu system.
    MNU_CPageStack* stack = Stack();
    if (stack == nullptr || stack->GetCount() == 0) break;
    // A step of 7 changes the kind every frame: from seed 0, n is 0, 7, 14, 21, giving kinds 0, 3,
    // 2, 1. Twelve frames bring each kind three times.
    Event(stack, seed + static_cast<u32>(frame) * 7u);
    stack->Update(0.04f);
    stack->Draw();
    // Packages flagged for release go here, once the stack's own calls for this frame have
    // returned.
    if (PCMenu_gp_Manager->m_bReleaseMainMenu || PCMenu_gp_Manager->m_bReleaseInGame) {
      PCMenu_gp_Manager->ReleasePackages();
    }
  }
  // Also reached when the loop breaks early, so a quit, pause or error raised by one page does not
  // carry over to the next.
  PCMenu_gp_Manager->PopAllPages();
  ENG_gb_Quit = 0;
  ENG_gb_Paused = 0;
  INO_gb_PausePressRequest = 0;
  APP_gi_ErrorCode = 0;
}

}  // namespace

void Prepare() {
  // A non-empty folder name marks the setup as done, which makes repeated calls harmless.
  if (!g_folder.empty()) return;
  char folder[] = "/tmp/fefuzz.XXXXXX";
  // mkdtemp writes the final name over the X characters, so the template must be a writable array.
  if (mkdtemp(folder) == nullptr) abort();
  g_folder = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  // The profiles live there; the process's own folder stays (libFuzzer
  // writes what it finds into it).
  plat::CopyString(APP_gsz_CurrentDirectory, sizeof APP_gsz_CurrentDirectory, g_folder.c_str());
  MNU_SetAssertHook([](const char*, const char*, i32) {});
  // The reported size matches the page size set in Start and the range of the pointer grid.
  MNU_gst_HostDriver = {&Count, [] { return 640u; }, [] { return 480u; }};
  if (APP_gp_GameSettings == nullptr) {
    auto* settings = new GameSettingsMgr();
    for (auto& d : settings->m_aDepthCaps) d.resolutions = {{640, 480}, {800, 600}};
    APP_gp_GameSettings = settings;
  }
  APP_gp_LocalSettings = new PCLocalSettings;
  const std::string text = fetool::LocalSettingsText(menutool::FrontEndTexts());
  APP_gp_LocalSettings->ProcessText(text.c_str(), static_cast<u32>(text.size()));
}

const std::string& Folder() { return g_folder; }

void Start(const std::vector<tools::PackEntry>& entries) {
  // The menus are taken down before the data pack they were loaded from is deleted.
  Stop();
  delete APP_gp_DataPack;
  APP_gp_DataPack = nullptr;
  const std::string pack = g_folder + "/JIXData";
  // On failure the manager stays null, and the Drive functions then return without doing anything.
  if (!tools::WriteDataPack(pack, entries, true)) return;
  APP_gp_DataPack = new PCPackFile(pack.c_str(), 1);
  MNU_gwPageWidth = 640;
  MNU_gwPageHeight = 480;
  MNU_gp_MenuSystem = new MNU_CMenuSystemVexa;
  PCMenu_gp_Manager = new PCMenuManager;
  // Init loads packages, so the data pack, the page size and the menu system must already be in
  // place.
  PCMenu_gp_Manager->Init();
  APP_gi_ErrorCode = 0;
}

// Can be called when nothing is running. The data pack stays open until the next Start replaces
// it.
void Stop() {
  delete PCMenu_gp_Manager;
  PCMenu_gp_Manager = nullptr;
  if (MNU_gp_MenuSystem != nullptr) {
    MNU_gp_MenuSystem->Shutdown();
    delete MNU_gp_MenuSystem;
    MNU_gp_MenuSystem = nullptr;
  }
  MNU_gwPageWidth = 640;
  MNU_gwPageHeight = 480;
}

void DrivePage(i32 pageId, u32 seed) {
  if (PCMenu_gp_Manager == nullptr) return;
  PCMenu_gp_Manager->PushPage({pageId, false, true});
  Drive(seed);
}

void DriveBox(i32 type, const char* key, u32 seed) {
  if (PCMenu_gp_Manager == nullptr) return;
  PCMenu_gp_Manager->ShowMessageBox(type, key, PCMENU_DEFAULT_OK);
  Drive(seed);
  // Cleared by hand so that the next box does not begin as already open or answered.
  PCMenu_gp_Manager->m_bMessageBoxOpen = 0;
  PCMenu_gp_Manager->m_iMessageAnswer = 0;
}

void DriveAll(u32 seed) {
  // Adding the page id shifts the walk: with seed 0, page 0 begins with a key press and page 3
  // with a click at (40, 30).
  for (i32 page = 0; page <= PCMENU_SAVE_CONFIRMATION; ++page) DrivePage(page, seed + static_cast<u32>(page));
  for (i32 type : {PCMENU_BOX_OK, PCMENU_BOX_YN, PCMENU_BOX_YNC, PCMENU_BOX_YN_TIMED, PCMENU_BOX_INFO}) {
    DriveBox(type, "ConfirmQuit", seed + static_cast<u32>(type));
  }
}

}  // namespace fefuzz
