// libFuzzer target: a maps file, its maps and submaps loaded, changed and
// unloaded in map load mode.
#include <string>

#include "fuzz/snd_seeds.h"
#include "sound/snd/snd_map.h"
#include "sound/snd/snd_project.h"
#include "support/snd_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  sndfuzz::Init();
  sndfuzz::Write({{"sound/gamesnd.sp0", sndseeds::MapsHarnessProject()},
                  {"sound/maps.sm0", std::string(reinterpret_cast<const char*>(data), size)}});
  if (!SND_fn_bInitProject("gamesnd")) return 0;
  if (SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0)) {
    SND_fn_bChangeSubMap(5);
    SND_fn_pGetEventFromEditorId(0x500);
    SND_fn_bUnloadMapFix(0);
  }
  for (int round = 0; round < 2; ++round) {
    if (!SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0)) break;
    for (i32 id = -1; id < 7; ++id) SND_fn_bChangeSubMap(id);
    SND_fn_pGetEventFromEditorId(0x600);
    SND_fn_bUnloadCurrentMap();
  }
  SND_fn_bCloseProject();
  return 0;
}
