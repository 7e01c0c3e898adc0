// Engine initialisation and shutdown, the main loop, the frame step, the
// game step and the per-world update.
#pragma once
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct WOR_tdst_World;
class IGM_Manager;
class MNU_CMenuSystemVexa;
class PCMenuManager;
namespace plat {
struct Window;
}

// Engine managers.
extern IGM_Manager* IGM_gp_Manager;
extern MNU_CMenuSystemVexa* MNU_gp_MenuSystem;
extern PCMenuManager* PCMenu_gp_Manager;

// Main-loop state.
extern i32 ENG_gb_LoopRunning;
extern i32 ENG_gb_Quit;
extern i32 ENG_gb_Pause;
extern u8 ENG_gb_Paused;
extern i32 ENG_gb_RecorderPausedByPause;
extern i32 ENG_gb_FirstFrame;
extern i32 ENG_gb_AIPass;
extern i32 WOR_gb_ResetRequest;
extern i32 WOR_gb_ListMerged;
extern u32 WOR_gul_ListGeneration;
extern i32 WOR_gb_ForceDisplayAttach;
extern i64 TAB_gll_NextCompaction;

using ENG_tdpfn_PreStep = void (*)();
using ENG_tdpfn_GameStep = void (*)(IGM_Manager* manager);
using ENG_tdpfn_Display = void (*)(plat::Window* window, GDI_tdst_DisplayData* dd);
extern ENG_tdpfn_PreStep ENG_gpfn_PreStep;
extern ENG_tdpfn_GameStep ENG_gpfn_GameStep;
extern ENG_tdpfn_Display ENG_gpfn_Display;

// Observer of the frame step, the game step and the per-world update: when
// set, it is told the name of every step as the step runs.
using ENG_tdpfn_StepObserver = void (*)(const char* step);
extern ENG_tdpfn_StepObserver ENG_gpfn_StepObserver;

void ENG_InitModules();
void ENG_Init();
void ENG_Close();
void ENG_CloseFrontEnd();
void ENG_CreateMenuSystem();
void ENG_PreStepCallback();
void ENG_ResetInputMask();
i32 INO_IsCode(u32 code);

void ENG_MainLoop();
void ENG_FrameStep();
void ENG_PumpMessages();
void ENG_ApplyWorldListChanges();
void ENG_RunInitReflexes();
void ENG_SelectDisplayWorld(GDI_tdst_DisplayData* dd);
void ENG_DisplayCallback(plat::Window* window, GDI_tdst_DisplayData* dd);
void ENG_GameStep(IGM_Manager* manager);
void WOR_UpdateWorld(WOR_tdst_World* world);
