// libFuzzer target: a bank file loaded through the bank loader's states,
// its events and resources used, each loaded resource and then each event
// played for a few mixing ticks on the loopback device, unloaded and loaded
// again.
#include <string>

#include "fuzz/snd_seeds.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "support/snd_fuzz.h"

namespace {

void Use() {
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  p.b_StateValid = 1;
  p.al_State[0] = 1;
  for (u32 id = 0x100; id < 0x310; id += (id == 0x102 ? 0xFE : id == 0x201 ? 0xFF : 1)) {
    SND_tdst_ToolRes* r = SND_fn_pstGetResFromEdIdSnd(id);
    if (!r || !r->l_Loaded) continue;
    SndHandle h = SND_fn_lPlayResSnd(r, 1, &p, 0, nullptr);
    SND_fn_bUpdateResSnd(h, &p, nullptr);
    SND_fn_bIsResPlayingSnd(h);
    SND_fn_lGetResLoopStateSnd(r);
    u32 bits = 0;
    SND_fn_vGetResPropertiesSnd(r, &bits);
    SND_fn_vStopResSnd(h);
    sndfuzz::PlayTicks(r, &p);
  }
  SND_fn_pGetEventFromEditorId(0x1000);
  sndfuzz::PlayBankEvents("b");
}

void LoadOnce() {
  SND_tdst_BankSet* s = SND_fn_pLoadBankSet("s", 0);
  for (int i = 0; i < 4096 && SND_fn_bIsBankLoading(); ++i) SND_fn_lUpdateBankLoading();
  if (s && s->ul_State == SND_C_BankSetLoaded) {
    Use();
    SND_fn_pUnloadBankSet("s", 0);
    for (int i = 0; i < 4096 && SND_fn_bIsBankLoading(); ++i) SND_fn_lUpdateBankLoading();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  sndfuzz::Init();
  sndfuzz::Write({{"sound/gamesnd.sp0", sndseeds::BankHarnessProject()},
                  {"sound/b.sb0", std::string(reinterpret_cast<const char*>(data), size)}});
  if (!SND_fn_bInitProject("gamesnd")) return 0;
  LoadOnce();
  LoadOnce();
  SND_fn_bCloseProject();
  return 0;
}
