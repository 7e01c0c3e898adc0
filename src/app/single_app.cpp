/*
 * Wraps a named mutex that reveals another holder of its name, and the two named events of the
 * watchdog. The window timer callback sets the heartbeat through the global watchdog, while Pause
 * and Resume set and clear the other event.
 */
#include "app/single_app.h"

#include "app/app.h"
#include "base/log/log.h"
#include "platform/crt.h"

SingleApp::SingleApp(const char* name) {
  if (m_hMutex.Create(name)) {
    m_bAlreadyExists = m_hMutex.AlreadyExisted() ? 1 : 0;
  } else {
    // After a failure m_bAlreadyExists keeps its 0, so callers see no other instance.
    LOG_Printf("SingleApp Mutex Creation Failed : 0x%08X", static_cast<u32>(m_hMutex.LastError()));
  }
}

SingleApp::~SingleApp() { m_hMutex.Close(); }

Watchdog::Watchdog(const char* baseName) {
  // Base names are limited to 57 characters so that "_PAUSE" fits the
  // 64-byte name buffer.
  char name[64];
  plat::Format(name, sizeof(name), "%.57s", baseName);
  m_hHeartbeat.Create(name, true);
  plat::Format(name, sizeof(name), "%.57s_PAUSE", baseName);
  m_hPause.Create(name, false);
}

Watchdog::~Watchdog() { m_hHeartbeat.Close(); }

void Watchdog::Beat() { m_hHeartbeat.Set(); }
bool Watchdog::IsPaused() { return m_hPause.Wait(5); }
void Watchdog::Pause() { m_hPause.Set(); }
void Watchdog::Resume() { m_hPause.Reset(); }

void APP_WatchdogTimerProc(plat::Window*, u32, u32) {
  if (APP_gpst_Watchdog) APP_gpst_Watchdog->Beat();
}
