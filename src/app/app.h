// The process shell: entry point, start-up and shutdown, exit codes, the
// crash marker, the main window and the single-instance and watchdog objects.
#pragma once
#include <string>

#include "platform/types.h"
#include "platform/window.h"

class PCLocalSettings;
class GameSettingsMgr;
class PCPackFile;
class Watchdog;
namespace zor {
class FileManager;
}

extern i32 APP_gi_ErrorCode;
extern u8 APP_gb_SafeMode;
extern void* APP_gh_Instance;
extern plat::Window* APP_gh_MainWindow;
extern char APP_gsz_BigFileName[10];
extern char APP_gsz_CurrentDirectory[256];
extern PCLocalSettings* APP_gp_LocalSettings;
extern GameSettingsMgr* APP_gp_GameSettings;
extern PCPackFile* APP_gp_DataPack;
extern u8 APP_gb_DisplayAttached;
// The watchdog event pair, made by the static initialisers.
extern Watchdog* APP_gpst_Watchdog;
// The command line the process was started with (arguments joined by blanks).
extern std::string APP_gs_CommandLine;

// Exit-code file and crash marker.
constexpr const char* APP_kErrorFile = "JIXError.DAT";
constexpr const char* APP_kCrashMarker = "TarvekSM";
constexpr const char* APP_kTitle = "Tarvek of Vosmir";
constexpr u32 APP_kWatchdogTimerId = 77;

// The entry point: folder, start-up, main loop, shutdown; returns the code.
i32 WinMain(void* instance, void* previousInstance, const char* commandLine, i32 show);
// Constructs the process's static objects in their fixed order.
void APP_StaticInit();

void APP_StartUp();
void APP_ShutDown();
void APP_SetErrorCode(i32 code);
i32 APP_GetErrorCode();
u8 APP_IsSafeMode();
void APP_ClearSafeMode();
const char* APP_GetCurrentDirectory();
PCPackFile* APP_GetDataPack();
zor::FileManager* APP_GetFileManager();
void APP_CheckDataFiles();
u8 APP_CrashMarkerExists();

// Main window.
void APP_CreateMainWindow();
void APP_AttachDisplay();
i64 APP_WindowProc(plat::Window* window, plat::WindowMessage message, u64 wparam, i64 lparam);
void APP_WatchdogTimerProc(plat::Window* window, u32 timerId, u32 timeMs);
