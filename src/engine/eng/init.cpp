// Engine module initialisation, engine initialisation and engine close.
#include <cstring>
#include <new>

#include "ai/interp/ai.h"
#include "app/app.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/math/math.h"
#include "base/tab/table.h"
#include "collision/dyn/dyn.h"
#include "engine/eng/eng.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "frontend/menu/pc_menu_manager.h"
#include "gfx/gdi/gdi.h"
#include "menu/igm/igm_manager.h"
#include "menu/mnu/menu_system.h"
#include "models/runtime/models.h"
#include "modifiers/mdf/mdf.h"
#include "sound/sndi/sndi.h"

IGM_Manager* IGM_gp_Manager = nullptr;
MNU_CMenuSystemVexa* MNU_gp_MenuSystem = nullptr;
PCMenuManager* PCMenu_gp_Manager = nullptr;

namespace {

// The current input code byte: nothing sets it.
u8 INO_gc_Code = 0;

}  // namespace

i32 INO_IsCode(u32 code) { return (code & 0xFFu) == INO_gc_Code ? 1 : 0; }

void ENG_ResetInputMask() { INO_gul_EnableMask = 0xFFFFFFFFu; }

void ENG_PreStepCallback() { INO_Update(); }

void ENG_CreateMenuSystem() { MNU_gp_MenuSystem = new (std::nothrow) MNU_CMenuSystemVexa(); }

void ENG_InitModules() {
  // Nothing here may read the bigfile: it is not open yet.
  GDI_gh_DisplayWindow = nullptr;
  WOR_gpst_DisplayedWorld = nullptr;
  GDI_gpst_MainDisplayData = nullptr;
  LOA_InitTables();
  AI_InitGlobals();
  MOD_InstallLinkTable();
  OBJ_InitCollectionKeys();
  MATH_InitModule();
  TAB_Registry_Init();  // before any registered table is created
  GDI_Init();
  MDF_InitTypes();
  DYN_SetDefaults();
  TEXT_InitLanguage();
  WOR_InitWorldTable();
  WOR_InitLinkVisitedSet();
  VCR_gpst_Recorder = VCR_Create();  // before the first world loads
  MDF_CreateWindSources();
  IGM_gp_Manager = new IGM_Manager();
  BIG_InitStreaming();
  LOA_InitKeyValues();
}

void ENG_Init() {
  ENG_gpfn_GameStep = ENG_GameStep;
  ENG_gb_FirstFrame = 1;
  SNDI_Init();
  ENG_CreateMenuSystem();
  PCMenu_gp_Manager = new (std::nothrow) PCMenuManager();
  if (PCMenu_gp_Manager) PCMenu_gp_Manager->Init();
  TIM_Reset();
  TIM_Init();
  INO_Init(APP_gh_MainWindow);
  // The main loop loads the first world on its first turn.
  WOR_gc_PendingWorld = 254;
}

void ENG_Close() {
  WOR_CloseAllWorlds();  // stops the background loader first
  WOR_FreeLinkVisitedSet();
  TEXT_Close();
  MDF_DestroyWindSources();
  if (IGM_gp_Manager) IGM_DestroyManager();
  LOG_Close();
  LOA_CloseTables();
  BIG_FreeTmpBuffers();
  AI_CloseGlobals();
  MOD_ForgetBindings();  // the compiled scripts' variable bindings
  TAB_Registry_Close();
  GDI_Close();
  OBJ_FreeCollectionKeys();
  SNDI_Shutdown();
  if (VCR_gpst_Recorder) {
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
  }
}

void ENG_CloseFrontEnd() {
  delete PCMenu_gp_Manager;
  PCMenu_gp_Manager = nullptr;
  if (MNU_gp_MenuSystem) {
    MNU_gp_MenuSystem->Shutdown();
    delete MNU_gp_MenuSystem;
    MNU_gp_MenuSystem = nullptr;
  }
  INO_Close();
}
