// The entry point, the start-up and shutdown orders and the exit code.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/app.h"
#include "app/single_app.h"
#include "base/bigfile/bigfile.h"
#include "base/datapack/pc_pack_file.h"
#include "base/file/file_manager.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "engine/world/world_manage.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "frontend/video/video.h"
#include "platform/crt.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "platform/window.h"
#include "sound/sndi/sndi.h"

i32 APP_gi_ErrorCode = 0;
u8 APP_gb_SafeMode = 0;
void* APP_gh_Instance = nullptr;
plat::Window* APP_gh_MainWindow = nullptr;
char APP_gsz_BigFileName[10] = "Tarvek.BF";
char APP_gsz_CurrentDirectory[256] = "";
PCLocalSettings* APP_gp_LocalSettings = nullptr;
GameSettingsMgr* APP_gp_GameSettings = nullptr;
PCPackFile* APP_gp_DataPack = nullptr;
std::string APP_gs_CommandLine;

namespace {

// The game's own "JIX_Game" mutex, held from start-up to the end of shutdown.
SingleApp* g_gameMutex = nullptr;

void DeleteFile(const char* name) { std::remove(plat::ResolvePath(name).c_str()); }

}  // namespace

void APP_SetErrorCode(i32 code) {
  APP_gi_ErrorCode = code;
  if (code == 0) return;
  int fd = open(plat::ResolvePath(APP_kErrorFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                0644);
  if (fd < 0) return;
  u8 bytes[4] = {static_cast<u8>(code), static_cast<u8>(code >> 8), static_cast<u8>(code >> 16),
                 static_cast<u8>(code >> 24)};
  ssize_t done = write(fd, bytes, sizeof(bytes));
  (void)done;
  close(fd);
}

i32 APP_GetErrorCode() { return APP_gi_ErrorCode; }
u8 APP_IsSafeMode() { return APP_gb_SafeMode; }
void APP_ClearSafeMode() { APP_gb_SafeMode = 0; }
PCPackFile* APP_GetDataPack() { return APP_gp_DataPack; }
zor::FileManager* APP_GetFileManager() { return zor::FileManager::GetInstance(); }

const char* APP_GetCurrentDirectory() {
  if (APP_gsz_CurrentDirectory[0] == 0) {
    plat::CopyString(APP_gsz_CurrentDirectory, sizeof(APP_gsz_CurrentDirectory),
                     plat::GetCurrentDir().c_str());
    // The root of the file system loses its separator, as a drive root does,
    // so that callers can append "\name" to it.
    char* first = std::strchr(APP_gsz_CurrentDirectory, '/');
    if (first && first[1] == 0) *first = 0;
  }
  return APP_gsz_CurrentDirectory;
}

u8 APP_CrashMarkerExists() {
  FILE* f = std::fopen(plat::ResolvePath(APP_kCrashMarker).c_str(), "rb");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

void APP_CheckDataFiles() {
  static const struct {
    const char* name;
    i32 code;
  } kFiles[] = {{"JIXData.BF", 300},
                {"Sound/Sound.BIG", 400},
                {"Sound/Sound.FAT", 400},
                {"Sound/SoundLocal.BIG", 401},
                {"Sound/SoundLocal.FAT", 401}};
  zor::FileManager* files = APP_GetFileManager();
  for (const auto& f : kFiles) {
    if (!files->FileExists(f.name)) {
      APP_SetErrorCode(f.code);
      return;
    }
  }
  APP_gp_DataPack = new PCPackFile("JIXData", 1);
}

void APP_StartUp() {
  // 1. The launcher expects no heartbeat during start-up.
  if (!APP_gpst_Watchdog->IsPaused()) APP_gpst_Watchdog->Pause();

  // 2-5. Fresh run log with its banner and start line.
  DeleteFile("JIX.LOG");
  DeleteFile(APP_kErrorFile);
  VIDEO_GetPlayer()->SetFolder("Video\\");
  LOG_Open();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  LOG_Printf(
      "-----------------------------------------------------------------------\n"
      "- Tarvek Of Vosmir : Lamora started on %hu-%02hu-%02hu at %hu:%02hu:%02hu\n"
      "-----------------------------------------------------------------------\n",
      static_cast<unsigned short>(local.tm_year + 1900), static_cast<unsigned short>(local.tm_mon + 1),
      static_cast<unsigned short>(local.tm_mday), static_cast<unsigned short>(local.tm_hour),
      static_cast<unsigned short>(local.tm_min), static_cast<unsigned short>(local.tm_sec));
  LOG_Printf("\n");

  // 6. Data files.
  APP_CheckDataFiles();
  if (APP_gi_ErrorCode) return;

  // 7. One game at a time.
  g_gameMutex = new SingleApp("JIX_Game");
  if (g_gameMutex->m_bAlreadyExists) {
    plat::ShowMessageBox("The game is already running", APP_kTitle, plat::kMbOk | plat::kMbIconError);
    APP_SetErrorCode(100);
    delete g_gameMutex;
    g_gameMutex = nullptr;
    return;
  }

  // 8. Only the launcher may start the game; its mutex is only tested.
  {
    SingleApp launcher("JIX_Launcher");
    if (!launcher.m_bAlreadyExists) {
      plat::ShowMessageBox("You must start the game with TarvekOfVosmir.EXE", APP_kTitle,
                           plat::kMbOk | plat::kMbIconError);
      APP_SetErrorCode(101);
      return;
    }
  }

  // 9.
  SNDI_gb_SoundDisabled = 0;
  LOA_gb_DynamicLoading = 1;

  // 10. Local settings.
  APP_gp_LocalSettings = new PCLocalSettings();
  if (!APP_gp_LocalSettings->Load()) {
    LOG_Printf("Unable to initialize the local settings manager\n");
    APP_SetErrorCode(1000);
    return;
  }

  // 11.
  ENG_InitModules();
  if (APP_gi_ErrorCode) return;

  // 12.
  APP_gp_GameSettings = new GameSettingsMgr();
  APP_gp_GameSettings->ReadHardwareIni();

  // 13. Safe mode.
  if (APP_gs_CommandLine.find("-safe") != std::string::npos) {
    LOG_Printf("Running with the -safe command line\n");
    APP_gb_SafeMode = 1;
  } else if (APP_CrashMarkerExists()) {
    LOG_Printf("Last execution crashed: ");
    i32 answer = plat::ShowMessageBox(APP_gp_LocalSettings->GetText("Messages", "SafeMode"), APP_kTitle,
                                      plat::kMbYesNo | plat::kMbIconQuestion);
    if (answer == plat::kIdYes) {
      LOG_Printf("User choosed to load the safe mode profile\n");
      APP_gb_SafeMode = 1;
    } else {
      LOG_Printf("User choosed not to load the safe mode profile\n");
    }
  }

  // 14. The crash marker stays until the end of shutdown.
  if (FILE* marker = std::fopen(plat::ResolvePath(APP_kCrashMarker).c_str(), "wb")) std::fclose(marker);

  // 15-16. The bigfile.
  if (!APP_GetFileManager()->FileExists(APP_gsz_BigFileName)) {
    APP_SetErrorCode(200);
    return;
  }
  BIG_SetLinkVariant(4);
  BIG_Open(APP_gsz_BigFileName);

  // 17. Profiles.
  PCHD_LoadDefaultProfile();
  if (APP_gb_SafeMode) PCHD_LoadSafeProfile();

  // 18-19. The window.
  static int s_module = 0;
  APP_gh_Instance = &s_module;
  APP_CreateMainWindow();
  if (APP_gi_ErrorCode) return;

  // 20.
  VIDEO_GetPlayer()->OpenLogoMovies();

  // 21.
  ENG_Init();
  if (APP_gi_ErrorCode) return;

  // 22. The profiles again, now that sound, menus and input exist.
  PCHD_LoadDefaultProfile();
  if (APP_gb_SafeMode) PCHD_LoadSafeProfile();

  // 23-24. Heartbeats from now on.
  plat::SetWindowTimer(APP_gh_MainWindow, APP_kWatchdogTimerId, 1000, APP_WatchdogTimerProc);
  APP_gpst_Watchdog->Resume();
}

void APP_ShutDown() {
  APP_gpst_Watchdog->Pause();
  if (APP_gh_MainWindow) plat::KillWindowTimer(APP_gh_MainWindow, APP_kWatchdogTimerId);

  if (APP_gi_ErrorCode == 0) PCHD_SaveDefaultProfile();
  VIDEO_DestroyPlayer();

  delete APP_gp_GameSettings;
  APP_gp_GameSettings = nullptr;
  delete APP_gp_LocalSettings;
  APP_gp_LocalSettings = nullptr;

  ENG_Close();  // also closes the run log
  ENG_CloseFrontEnd();

  delete APP_gp_DataPack;
  APP_gp_DataPack = nullptr;
  BIG_Close();
  // The world-list table read when the bigfile was opened.
  WOR_FreeListTable();

  if (APP_gh_MainWindow) {
    plat::DestroyMainWindow(APP_gh_MainWindow);
    APP_gh_MainWindow = nullptr;
  }

  DeleteFile(APP_kCrashMarker);

  delete g_gameMutex;
  g_gameMutex = nullptr;
}

i32 WinMain(void*, void*, const char* commandLine, i32) {
  APP_gs_CommandLine = commandLine ? commandLine : "";
  // Every relative name of the program is relative to the executable.
  plat::SetCurrentDir(plat::ExecutableDir());
  APP_gsz_CurrentDirectory[0] = 0;

  APP_StartUp();
  // A close request made during start-up ends the game as the main loop
  // would at its first message.
  if (APP_GetErrorCode() == 0 && !plat::CloseRequestPending()) ENG_MainLoop();
  APP_ShutDown();
  return APP_gi_ErrorCode;
}
