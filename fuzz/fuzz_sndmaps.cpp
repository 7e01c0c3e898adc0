// libFuzzer target: a maps file, its maps and submaps loaded, changed and
// unloaded in map load mode; the loaded resources of each map and submap
// played for a few mixing ticks on the loopback device.
#include <string>

#include "fuzz/snd_seeds.h"
#include "sound/snd/snd_map.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "support/snd_fuzz.h"

namespace {

// Plays the loaded resources of the map fix or of the current map.
void PlayLoaded(bool fix) {
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  for (u32 i = 0; i < 16; ++i) {
    SND_tdst_ToolRes* r = SND_fn_pGetMapRes(static_cast<i32>((fix ? SND_C_MapHandleFix : 0) | i));
    if (!r) break;
    if (r->l_Loaded) sndfuzz::PlayTicks(r, &p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  sndfuzz::Init();
  sndfuzz::Write({{"sound/gamesnd.sp0", sndseeds::MapsHarnessProject()},
                  {"sound/maps.sm0", std::string(reinterpret_cast<const char*>(data), size)}});
  if (!SND_fn_bInitProject("gamesnd")) return 0;
  if (SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0)) {
    PlayLoaded(true);
    if (SND_fn_bChangeSubMap(5)) PlayLoaded(true);
    SND_fn_pGetEventFromEditorId(0x500);
    SND_fn_bUnloadMapFix(0);
  }
  for (int round = 0; round < 2; ++round) {
    if (!SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0)) break;
    PlayLoaded(false);
    for (i32 id = -1; id < 7; ++id)
      if (SND_fn_bChangeSubMap(id)) PlayLoaded(false);
    SND_fn_pGetEventFromEditorId(0x600);
    SND_fn_bUnloadCurrentMap();
  }
  SND_fn_bCloseProject();
  return 0;
}
