// libFuzzer target: a sound project file opened, its bank sets asked for,
// and closed again.
#include <string>

#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_project.h"
#include "support/snd_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  sndfuzz::Init();
  sndfuzz::Write({{"sound/gamesnd.sp0", std::string(reinterpret_cast<const char*>(data), size)}});
  if (SND_fn_bInitProject("gamesnd")) {
    SND_fn_pLoadBankSet("0x00000001", 1);
    SND_fn_pLoadBankSet("s", 0);
    for (int i = 0; i < 64 && SND_fn_bIsBankLoading(); ++i) SND_fn_lUpdateBankLoading();
    SND_fn_pGetBinRes(0);
    SND_fn_pGetBinEvent(-2);
    SND_fn_lLookupSndToc("a.sb0");
    SND_fn_bCloseProject();
  }
  SND_fn_vFreeSndToc();
  SND_fn_vInitSndToc();
  return 0;
}
