// libFuzzer target: a sound project's SNDTOC block loaded, looked up in
// and freed.
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  SND_fn_vInitSndToc();
  if (SND_fn_bLoadSndToc(data, static_cast<u32>(size))) {
    SND_fn_lLookupSndToc("a");
    SND_fn_lLookupSndToc("gamesnd.sp0");
    SND_fn_lLookupSndToc("0x00000001.sb0");
  }
  SND_fn_vFreeSndToc();
  return 0;
}
