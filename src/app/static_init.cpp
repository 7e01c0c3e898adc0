// The process's static objects, constructed in one fixed order before the
// start-up runs and destroyed at exit in the reverse order. They are
// function-local statics of one routine rather than globals spread over many
// files, so the order never depends on how the program was linked.
#include "app/app.h"
#include "app/single_app.h"
#include "base/crash/crash_reporter.h"
#include "base/input/input.h"

Watchdog* APP_gpst_Watchdog = nullptr;

void APP_StaticInit() {
  static bool done = false;
  if (done) return;
  done = true;

  // 1. The crash reporter, for the whole process.
  static CrashReporter s_crashReporter(APP_kTitle, "Crash.log");
  // 2. The watchdog event pair: heartbeat set, pause clear.
  static Watchdog s_watchdog("JIX_Watchdog");
  APP_gpst_Watchdog = &s_watchdog;
  // 4. The input manager.
  INO_ConstructManager();
  // The front end's profile list and CRC-32 table, the loader's critical
  // section and handle table, the AI's identifier maps, the renderer's
  // managers, the sound engine's lists and the menu library's objects are set
  // up by their own modules, which need nothing from start-up before that.
}
