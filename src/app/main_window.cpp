// The main window (class "JixLamo") and its window procedure.
#include <cstring>

#include "app/app.h"
#include "base/input/input.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/settings/settings.h"
#include "frontend/video/video.h"
#include "gfx/gdi/gdi.h"
#include "platform/window.h"

u8 APP_gb_DisplayAttached = 0;

// Order matters: the returned handle goes into APP_gh_MainWindow before APP_AttachDisplay reads
// it, and the display is attached before the window is shown.
void APP_CreateMainWindow() {
  plat::WindowDesc desc;
  desc.className = "JixLamo";
  desc.title = APP_kTitle;
  // Without a settings object the client area is 800 x 600 and the window keeps its border.
  desc.clientWidth = APP_gp_GameSettings ? APP_gp_GameSettings->GetWidth() : 800;
  desc.clientHeight = APP_gp_GameSettings ? APP_gp_GameSettings->GetHeight() : 600;
  desc.borderless = APP_gp_GameSettings && APP_gp_GameSettings->IsFullScreen();
  desc.proc = APP_WindowProc;
  APP_gh_MainWindow = plat::CreateMainWindow(desc);
  if (plat::IsHeadless()) LOG_DebugPrintf("No display: running headless (video driver %s)\n", plat::VideoDriverName());
  APP_AttachDisplay();
  plat::HideCursor();  // the class has no cursor: none is shown over the window
  plat::ShowMainWindow(APP_gh_MainWindow);
}

// The driver must be installed before CreateDeviceData is called, because that call goes through
// the driver table inside the display data. The kDestroy case of APP_WindowProc takes all this
// down again.
void APP_AttachDisplay() {
  GDI_gh_DisplayWindow = APP_gh_MainWindow;
  GDI_gpst_MainDisplayData = GDI_CreateDisplayData();
  GDI_InstallPCDriver(GDI_gpst_MainDisplayData);
  GDI_tdst_DisplayData* dd = GDI_gpst_MainDisplayData;
  GDI_gpst_CurrentDisplayData = dd;
  dd->pst_DeviceData = dd->st_Driver.CreateDeviceData(dd);
  GDI_ReattachWindow(GDI_gpst_MainDisplayData, APP_gh_MainWindow);
  APP_gb_DisplayAttached = 1;
}

namespace {

// Coming back to the game resumes it, unless the pause menu holds it (the
// "SaveSucceded" box of the pause menu lets it go on).
bool MayResume() {
  // With no pause menu over the game, nothing holds it and it may run on.
  if (!PCMenu_gp_Manager || !PCMenu_gp_Manager->m_bOverGame) return true;
  return PCMenu_gp_Manager->m_bMessageBoxOpen && PCMenu_gp_Manager->m_sMessageKey == "SaveSucceded";
}

}  // namespace

// Handles the messages the game cares about and passes the rest to the default procedure. Pausing
// and quitting are only flagged in ENG globals here; the main loop acts on them.
i64 APP_WindowProc(plat::Window* window, plat::WindowMessage message, u64 wparam, i64 lparam) {
  using plat::WindowMessage;
  switch (message) {
    case WindowMessage::kCreate:
      APP_gh_MainWindow = window;
      return plat::DefaultWindowProc(window, message, wparam, lparam);

    case WindowMessage::kDestroy:
      // The test makes a destroy message harmless when no display was attached or when it is
      // already gone. The device data goes first, since its destroy function sits in the driver
      // table of the display data freed after it.
      if (GDI_gpst_MainDisplayData) {
        GDI_DetachWindow(GDI_gpst_MainDisplayData);
        // DestroyDeviceData receives only the device data, not its display, so the main display is
        // made the current one beforehand.
        GDI_gpst_CurrentDisplayData = GDI_gpst_MainDisplayData;
        GDI_gpst_MainDisplayData->st_Driver.DestroyDeviceData(GDI_gpst_MainDisplayData->pst_DeviceData);
        GDI_gpst_MainDisplayData->pst_DeviceData = nullptr;
        GDI_DestroyDisplayData(GDI_gpst_MainDisplayData);
        GDI_gpst_MainDisplayData = nullptr;
        APP_gb_DisplayAttached = 0;
      }
      return 0;

    case WindowMessage::kPaint:
      return 0;

    case WindowMessage::kActivateApp:
      // Not symmetrical: losing the focus pauses in every case, while regaining it clears the
      // pause only if MayResume agrees. The video and input calls run either way.
      if (wparam) {
        if (MayResume()) ENG_gb_Pause = 0;
        VIDEO_OnAppActivate();
        if (InputManagerPC* input = INO_GetManager()) input->Reset(0);
      } else {
        ENG_gb_Pause = 1;
        VIDEO_OnAppDeactivate();
      }
      return plat::DefaultWindowProc(window, message, wparam, lparam);

    case WindowMessage::kGetMinMaxInfo: {
      auto* info = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      // lparam carries a pointer here; a null one leaves the limits unset.
      if (info) {
        info->minTrackWidth = 100;
        info->minTrackHeight = 100;
      }
      return 0;
    }

    case WindowMessage::kKeyUp:
      if (InputManagerPC* input = INO_GetManager()) input->OnCharKey(static_cast<u32>(wparam), (lparam & plat::kKeyShiftHeld) != 0);
      return plat::DefaultWindowProc(window, message, wparam, lparam);

    case WindowMessage::kSysCommand:
      if (wparam == plat::kScClose) {
        InputManagerPC* input = INO_GetManager();
        // While the player is typing text, the close command is swallowed.
        if (input && input->IsTextMode()) return 0;
        // Sent on as kClose, so that the running-loop test there applies to this route too.
        return APP_WindowProc(window, WindowMessage::kClose, 0, 0);
      }
      return plat::DefaultWindowProc(window, message, wparam, lparam);

    case WindowMessage::kClose:
    case WindowMessage::kQuit:
      // Closing ends the main loop; shutdown destroys the window.
      if (!ENG_gb_LoopRunning) return 0;
      // Reached only while the main loop runs. The result 1 tells the sender that the close was
      // accepted, 0 that it was ignored.
      ENG_gb_Quit = 1;
      return 1;

    case WindowMessage::kMouseMove:
      plat::HideCursor();
      return 0;
  }
  return plat::DefaultWindowProc(window, message, wparam, lparam);
}
