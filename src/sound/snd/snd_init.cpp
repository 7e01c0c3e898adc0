/*
 * Brings the sound engine up and down and keeps the list of microphones through which the game's
 * listeners reach the tool layer. All state sits in g_Engine: the start flags, the list, the
 * microphone callbacks and the doppler switch. On each read, the callbacks supply float vectors,
 * which become values scaled by 65536 and go to the matching tool microphone. SND_fn_bInitSound
 * empties the list and restores the default callbacks, so microphones and callbacks have to be set
 * after it.
 */
#include "sound/snd/snd_init.h"

#include <cstring>

#include "platform/p32.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_stop.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_type.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_xdtool.h"

namespace {

void Zero(i32, float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
void Up(i32, float out[3]) {
  out[0] = out[1] = 0.0f;
  out[2] = 1.0f;
}
void Front(i32, float out[3]) {
  out[0] = 1.0f;
  out[1] = out[2] = 0.0f;
}
// Used until the game installs its own callbacks: a listener at rest in the origin, up along z and
// front along x.
constexpr SND_tdst_MicroCallbacks kDefaultMicro = {Zero, Zero, Up, Front};

struct Engine {
  i32 started = 0;
  i32 toolStarted = 0;
  SND_tdst_Micro* first = nullptr;
  SND_tdst_Micro* last = nullptr;
  u32 count = 0;
  SND_tdst_MicroCallbacks micro = kDefaultMicro;
  i32 doppler = 1;
};
Engine g_Engine;

struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sound3d"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

// Scales by 65536, so 1.5 becomes 98304.
SndReal Real(float v) { return static_cast<SndReal>(static_cast<double>(v) * 65536.0); }

// The buffer starts at zero, so a callback that writes nothing yields a zero vector.
SND_tdst_Vector Read(void (*fn)(i32, float[3]), i32 handle) {
  float f[3] = {0, 0, 0};
  fn(handle, f);
  return {Real(f[0]), Real(f[1]), Real(f[2])};
}

bool IsZero(const SND_tdst_Vector& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

u8 SND_fn_bSoundStarted() { return g_Engine.started ? 1 : 0; }
u8 SND_fn_bToolStarted() { return g_Engine.toolStarted ? 1 : 0; }
i32 SND_fn_lDopplerSwitch() { return g_Engine.doppler; }
SND_tdst_Micro* SND_fn_pFirstMicro() { return g_Engine.first; }
u32 SND_fn_ulMicroCount() { return g_Engine.count; }

namespace {

// A microphone as its callbacks give it; all-zero up and front vectors are
// replaced.
SND_tdst_MicroRecord Reading(const SND_tdst_Micro* m) {
  // The callbacks receive the same word that SND_fn_hCreateMicro returns, so the game can tell its
  // microphones apart.
  const i32 h = static_cast<i32>(plat::PtrToWord(m));
  SND_tdst_MicroRecord r{Read(g_Engine.micro.Position, h), Read(g_Engine.micro.Speed, h), Read(g_Engine.micro.Up, h),
                         Read(g_Engine.micro.Front, h)};
  if (IsZero(r.st_Up)) r.st_Up = {SND_C_One, 0, 0};
  if (IsZero(r.st_Front)) r.st_Front = {0, SND_C_One, 0};
  return r;
}

}  // namespace

void SND_fn_vReadMicrosSnd() {
  for (SND_tdst_Micro* m = g_Engine.first; m; m = m->p_Next) {
    const SND_tdst_MicroRecord r = Reading(m);
    SND_fn_vUpdateMicroTool(m->h_ToolMicro, &r);
  }
}

// The head moves on before its record is freed, because p_Next lives in that record.
void SND_fn_vDeleteAllMicros() {
  while (SND_tdst_Micro* m = g_Engine.first) {
    g_Engine.first = m->p_Next;
    SND_fn_vDeleteMicroTool(m->h_ToolMicro);
    SND_fn_vFreeSnd(m);
  }
  g_Engine.last = nullptr;
  g_Engine.count = 0;
}

extern "C" {

// Null params count as an empty soft directory and null handles. The doppler switch is not reset
// here and keeps its value over a restart.
u8 SND_fn_bInitSound(const SND_tdst_InitParams* params) {
  SND_fn_vInitThreadSnd();
  QuitCriticalSectionTool();
  SND_fn_vSetSoftDirectory(params && params->szSoftDirectory ? params->szSoftDirectory : "");
  SND_fn_vInitOptions();
  SND_fn_vFreeTypes();
  SND_fn_lCreateType(nullptr, nullptr);
  g_Engine.first = g_Engine.last = nullptr;
  g_Engine.count = 0;
  g_Engine.micro = kDefaultMicro;
  SND_fn_vFreeAllPlayingSoundsSnd();
  const SND_tdst_ToolInitParams tool{params ? params->hModule : nullptr, params ? params->hWnd : nullptr,
                                     params ? params->szSoftDirectory : nullptr};
  const u8 r = SND_fn_bInitResLayerSnd(&tool);
  SND_fn_vInitRandomSnd();
  SND_fn_bInitProjectSettings();
  SND_fn_vInitSndToc();
  // Set even if the resource layer failed and the answer is 0, so that SND_fn_vDesInitSound still
  // does its work.
  g_Engine.started = 1;
  g_Engine.toolStarted = r == 1 ? 1 : 0;
  SND_fn_vQuitCriticalSectionThreadSnd();
  return r == 1 ? 1 : 0;
}

// Clearing the flag first makes a second call return at once. Microphones go before the resource
// layer stops, because deleting them calls into the tool.
void SND_fn_vDesInitSound() {
  if (!g_Engine.started) return;
  g_Engine.started = 0;
  SND_fn_vDeleteAllMicros();
  SND_M_EnterEngine("sound3d");
  SND_fn_vFreeAllPlayingSoundsSnd();
  SND_fn_vFreeTypes();
  SND_fn_bCloseProject();
  if (g_Engine.toolStarted) {
    SND_fn_vDesInitProjectSettings();
    SND_fn_vFreeSndToc();
    SND_fn_vDesInitResLayerSnd();
  }
  g_Engine.toolStarted = 0;
  SND_fn_vQuitCriticalSectionThreadSnd();
  SND_fn_vDesInitThreadSnd();
  SND_fn_vDesInitOptions();
}

// Appends at the tail and answers -1 once SND_C_MaxMicros exist. The callbacks run during this
// call, so the tool microphone starts with a real reading.
SndHandle SND_fn_hCreateMicro() {
  EngineLock lock;
  if (g_Engine.count >= SND_C_MaxMicros) {
    SND_fn_vDisplayError(SND_E_Warning, "Too many microphone");
    return -1;
  }
  auto* m = static_cast<SND_tdst_Micro*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_Micro)));
  std::memset(m, 0, sizeof *m);
  m->p_Owner = &g_Engine;
  m->p_Prev = g_Engine.last;
  if (g_Engine.last) g_Engine.last->p_Next = m;
  else g_Engine.first = m;
  g_Engine.last = m;
  ++g_Engine.count;
  const SND_tdst_MicroRecord r = Reading(m);
  m->h_ToolMicro = SND_fn_hCreateMicroTool(&r);
  return static_cast<SndHandle>(plat::PtrToWord(m));
}

// Null keeps the current set. Reading calls all four functions without testing them, so each has
// to be filled in.
void SND_fn_vSetMicroCallbacks(const SND_tdst_MicroCallbacks* callbacks) {
  EngineLock lock;
  if (callbacks) g_Engine.micro = *callbacks;
}

void SND_fn_vSetDopplerFactorFloat(float factor) {
  EngineLock lock;
  g_Engine.doppler = factor != 0.0f ? 1 : 0;
  SND_fn_vSetDopplerFactorResSnd(Real(factor));
}

}  // extern "C"
