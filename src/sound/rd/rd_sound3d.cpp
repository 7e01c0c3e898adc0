/*
 * Opens the sound device, keeps a looping buffer fed with the software mix and turns 16.16
 * fixed-point engine parameters into device calls. RDSound3D_Create checks the output format, then
 * Start opens the device and starts a thread; that thread arms a timer whose callback does the
 * periodic work and arms the next tick. The tool lock, g_ArmMutex and g_bRDThreadRunning keep
 * ticks and destruction apart. Teardown goes in order: thread, timer, voices, cached pairs,
 * device.
 */
#include "sound/rd/rd_sound3d.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/log/log.h"
#include "platform/mm_timer.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_micro.h"

using namespace plat;

// Set by RDSound3D_Create once Start has succeeded, so a renderer that failed to start is never
// seen through it.
RDSound3D* g_pRDSound3D = nullptr;
i32 g_bRDForceSoftware = 0;
// Atomic because ThreadProc and RDSound3D_Destroy write it while the timer callback also reads it
// with no lock held.
std::atomic<i32> g_bRDThreadRunning{0};

namespace {

constexpr i32 kErrFrequency = 29;
constexpr i32 kErrBusy = 19;
constexpr u32 kThreadStack = 128000;
constexpr const char* kTimerTrace = "Extern\\Koru\\engine\\common\\src\\ToolArch\\Renderers\\RDSound3D\\RDSound3D";

i32 g_l3DAlgorithm = RD_C_3DAlgDefault;
RDDeviceMaker g_DeviceMaker = nullptr;
// Re-arming the timer and disarming it at destruction never cross.
std::mutex g_ArmMutex;

std::unique_ptr<SndDevice> DefaultDevice(i32* result) { return OpenAlSoundDevice(result); }

// Maps a pan byte to hundredths of a decibel. The left half is 2000 x log10(i / 64), so 32 gives
// -602 and 64 gives 0; the right half mirrors it, so 96 gives 602. The two ends are set by hand
// because log10(0) has no finite value.
struct PanTable {
  i32 value[129];
  PanTable() {
    value[0] = DSBPAN_LEFT;
    value[128] = DSBPAN_RIGHT;
    for (i32 i = 1; i <= 64; ++i)
      value[i] = static_cast<i32>(std::nearbyint(2000.0 * std::log10(i / 64.0)));
    for (i32 i = 65; i < 128; ++i) value[i] = -value[128 - i];
  }
};
const PanTable kPan;

// Converts 16.16 fixed point to float: 0x18000 becomes 1.5.
float F(SndReal r) { return static_cast<float>(r) / 65536.0f; }

// The default setting and "no virtualization" both end in None; CreateDevice tells them apart by
// not calling SetHrtf at all for the default.
SndHrtf HrtfOf(i32 algorithm) {
  switch (algorithm) {
    case RD_C_3DAlgHrtfFull: return SndHrtf::Full;
    case RD_C_3DAlgHrtfLight: return SndHrtf::Light;
    default: return SndHrtf::None;
  }
}

}  // namespace

i32 RDSound3D_PanValue(u32 pan) { return kPan.value[pan > 128 ? 128 : pan]; }

// The division comes before the multiplication by 1024 so that the size is cut to whole kilobytes.
// At 44100 Hz, stereo, 16 bits: 176400 x 400 / 1024000 = 68, hence 69632 bytes, already a multiple
// of the 4-byte frame. The product is taken in 64 bits because it would pass 32 bits above about
// 10.7 million bytes per second.
u32 RDSound3D_ToolBufferSize(u32 bytesPerSecond, u32 blockAlign) {
  u32 size = static_cast<u32>(u64{bytesPerSecond} * 400 / 1024000) * 1024;
  if (blockAlign) size = (size + blockAlign - 1) / blockAlign * blockAlign;
  return size;
}

// The maker is read when CreateDevice runs, so a change does not touch a device that is already
// open.
void RDSound3D_SetDeviceMaker(RDDeviceMaker maker) { g_DeviceMaker = maker; }

// ---- the base ----

bool RDRenderer::SetOutputFormat(const TFormat* format) {
  // A refused format leaves the stored one as it was.
  if (!format || format->ul_Encoding == 0 || format->uw_Bits != 16 ||
      (format->uw_Channels != 1 && format->uw_Channels != 2))
    return false;
  m_stFormat = *format;
  return true;
}

// ---- the renderer object ----

RDSound3D::RDSound3D() {
  m_lOutputMode = 1;
  m_Cache.m_ulCapacity = static_cast<u32>(SND_fn_lGetDs3dCacheSizeOption());
  m_EAXDisabledPreset = RDSound3D_DisabledPreset();
  m_lCurrentEAXReverb = m_lTargetEAXReverb = m_lTransitingEAXReverb = m_EAXDisabledPreset;
  m_Listener = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.0f, 1.0f, 1.0f};
}

// The loop relies on VoiceStop taking the voice off the list, since it takes the first one each
// time. The cache is emptied after it because stopped voices may add their pairs there.
RDSound3D::~RDSound3D() {
  // Voices still alive give their pairs back before the device goes.
  while (g_pRDVoiceFirst) VoiceStop(g_pRDVoiceFirst);
  EmptyCache();
  ReleaseDevice();
  if (m_hTimer != SND_C_NoTimer) SND_fn_vDestroyTimer(m_hTimer);
  m_hTimer = SND_C_NoTimer;
  // After a failed start the pointer was not set to this object, hence the comparison.
  if (g_pRDSound3D == this) g_pRDSound3D = nullptr;
}

// The renderer does no conversion on its input: encoding, bits, channels and rate must all equal
// the output format.
bool RDSound3D::AcceptsInputFormat(const TFormat* f) {
  return f && f->ul_Encoding == m_stFormat.ul_Encoding && f->uw_Bits == m_stFormat.uw_Bits &&
         f->uw_Channels == m_stFormat.uw_Channels && f->ul_Rate == m_stFormat.ul_Rate;
}

i32 RDSound3D::SetOutputMode(i32 mode) {
  if (mode != 1 && mode != 3) return 0;
  m_lOutputMode = mode;
  return 1;
}

void RDSound3D::GetVoiceLimits(i32* limits, i32* count) {
  if (limits) limits[0] = GetVoiceCount();
  if (count) *count = 1;
}

// Turns bytes into 16.16 seconds: 17640 bytes at 176400 per second give 6553, about 0.1 s. The
// shift is done in 64 bits because 65536 bytes or more would overflow 32. Gives 0 until an output
// format is set, which also avoids dividing by zero.
SndReal RDSound3D::GetLatency() {
  if (!m_ulBytesPerSecond) return 0;
  return static_cast<SndReal>((u64{m_Tool.m_ulLatency} << 16) / m_ulBytesPerSecond);
}

i32 RDSound3D::GetVoiceCount() { return SND_fn_lGetAudibleVoicesOption(); }
void RDSound3D::SetVoiceCount(i32 count) { SND_fn_vSetAudibleVoicesOption(count); }

bool RDSound3D::SetOutputFormat(const TFormat* format) {
  if (!RDRenderer::SetOutputFormat(format)) return false;
  m_ulBytesPerSecond = u32{format->uw_Channels} * format->uw_Bits * format->ul_Rate / 8;
  return true;
}

// The commit comes first, so anything the reverb step or the newly started voices defer waits for
// the next Update.
void RDSound3D::Update() {
  if (m_lpDSObject8)
    DSCheckResult(m_lpDSObject8->CommitDeferredSettings(),
                  "m_lpListener3D->CommitDeferredSettings()");
  StepReverbTransition();
  StartWaitingVoices();
  ++m_ulTick;
}

void RDSound3D::SetDefaultRollOff(const SND_tdst_RollOff* r) {
  if (!r) return;
  m_fDefaultMinDistance = F(r->r_DistSatur);
  // A roll-off without a transit has no distance at which it ends, so the maximum is put far out
  // of reach.
  m_fDefaultMaxDistance = r->r_Transit == SND_C_RollOffOff ? 1.0e9f : F(r->r_Inaudible);
}

// Keeps the factor within 0 to 10, the range DirectSound allows, and stores it even without a
// device. SetListener puts it back to 1.0, so it holds until the next listener update.
void RDSound3D::SetDopplerFactor(SndReal factor) {
  float f = F(factor);
  m_Listener.dopplerFactor = f < 0 ? 0 : (f > 10 ? 10 : f);
  if (m_lpDSObject8)
    DSCheckResult(m_lpDSObject8->SetListener(m_Listener),
                  "m_lpListener3D->SetDopplerFactor(fDoppler, DS3D_DEFERRED)");
}

// Takes effect only from the inactive state (-1); while active, changes go through SetListener.
// The state is set first because SetListener returns at once when it is -1.
void RDSound3D::ActivateListener(const SND_tdst_MicroRecord* record) {
  if (!m_lpDSObject8 || m_lListenerState != -1) return;
  m_lListenerState = 1;
  SetListener(record);
}

void RDSound3D::SetListener(const SND_tdst_MicroRecord* record) {
  if (!m_lpDSObject8 || m_lListenerState == -1) return;
  if (record) {
    // Kept in engine coordinates: ApplyParams measures the distance of 3D sounds from this
    // position.
    m_stListenerRecord = *record;
    const SND_tdst_Vector& p = record->st_Position;
    const SND_tdst_Vector& v = record->st_Speed;
    // The device's front vector is taken from st_Up, and its top is the vector product of st_Front
    // and st_Up, in that order.
    const SND_tdst_Vector& third = record->st_Up;
    const SND_tdst_Vector& fourth = record->st_Front;
    SND_tdst_Vector top;
    SND_fn_vProduitVectorSnd(&fourth, &third, &top);
    // z changes sign in every vector sent from the record, as the device's z axis points the other
    // way. ApplyParams does the same for sources; the two must stay in step or sounds would be
    // mirrored front to back.
    m_Listener.position[0] = F(p.x), m_Listener.position[1] = F(p.y), m_Listener.position[2] = -F(p.z);
    m_Listener.velocity[0] = F(v.x), m_Listener.velocity[1] = F(v.y), m_Listener.velocity[2] = -F(v.z);
    m_Listener.front[0] = F(third.x), m_Listener.front[1] = F(third.y), m_Listener.front[2] = -F(third.z);
    m_Listener.top[0] = F(top.x), m_Listener.top[1] = F(top.y), m_Listener.top[2] = -F(top.z);
  } else {
    std::memset(&m_stListenerRecord, 0, sizeof m_stListenerRecord);
    for (i32 i = 0; i < 3; ++i) m_Listener.position[i] = m_Listener.velocity[i] = 0;
    m_Listener.front[0] = 1, m_Listener.front[1] = 0, m_Listener.front[2] = 0;
    m_Listener.top[0] = 0, m_Listener.top[1] = 0, m_Listener.top[2] = 1;
  }
  m_Listener.dopplerFactor = 1.0f;
  // Saved with z already turned, so ApplyParams can hand it to a buffer as it is.
  for (i32 i = 0; i < 3; ++i) m_afListenerVelocity[i] = m_Listener.velocity[i];
  DSCheckResult(m_lpDSObject8->SetListener(m_Listener),
                "m_lpListener3D->SetAllParameters(&listenerParams, DS3D_DEFERRED)");
}

// Works out pitch and volume by one of two routes, sets frequency and volume for both, then
// position and velocity for 3D buffers only. Without 3D the engine's own conversion supplies
// pitch, volume and pan.
void RDSound3D::ApplyParams(DSBufferEx* buffer, const SND_tdst_SndPar* params,
                            const SND_tdst_ToolRes* resource) {
  if (!buffer || !buffer->Buffer()) return;
  SndBuffer* b = buffer->Buffer();
  SndReal pitch = params->r_Pitch;
  SndReal volume = params->r_Volume;
  const bool with3D = buffer->Mode3D() != 0;
  if (!with3D) {
    SND_tdst_PrivSndPar priv{};
    SND_fn_vSndParToPrivSndPar(params, &priv, 0);
    pitch = priv.r_Pitch;
    volume = priv.r_Volume;
    // DirectSound does not let a buffer have both 3D and pan control, so a 3D buffer gets no pan
    // even on this route.
    if (!buffer->Is3D())
      DSCheckResult(buffer->SetPan(RDSound3D_PanValue(priv.st_Pan.uc_Pan)),
                    "m_lpDSBuffer8->SetPan(lPan)");
  } else {
    SND_tdst_Vector rel = {params->st_Position.x - m_stListenerRecord.st_Position.x,
                           params->st_Position.y - m_stListenerRecord.st_Position.y,
                           params->st_Position.z - m_stListenerRecord.st_Position.z};
    SndReal d = SND_fn_rPseudoNormeVectorSnd(&rel);
    SND_tdst_RollOff rollOff;
    if (params->ul_Flags & SND_C_ParRollOff) rollOff = params->st_RollOff;
    else SND_fn_vGetDefaultRollOff(&rollOff);
    // The same roll-off without its transit and inaudible distances. The difference between the
    // two volumes is what those distances take off: with e at -20.0 and e2 at -12.0, extra is
    // -8.0. It is capped at 0 so that it can never make the sound louder.
    SND_tdst_RollOff near = rollOff;
    near.r_Transit = SND_C_RollOffOff;
    near.r_Inaudible = SND_C_RollOffOff;
    SndReal e = SND_fn_rDistanceToVolumeEx(d, &rollOff);
    SndReal e2 = SND_fn_rDistanceToVolumeEx(d, &near);
    SndReal extra = e - e2;
    if (extra > 0) extra = 0;
    volume += extra;
  }
  // Pitch is a ratio to the sample's rate: 0x8000 on a 22050 Hz sample gives 11025 Hz. Without a
  // resource the result is 0, which the range check reports. That check only reports; the value
  // still goes to the buffer.
  float frequency = F(pitch) * static_cast<float>(resource ? resource->ul_Rate : 0);
  if (frequency < 100.0f || frequency > 100000.0f)
    SND_fn_vDisplayErrorEx(kErrFrequency,
                           SND_fn_szFormatSnd("frequency: %.0f out of range for Direct Sound",
                                              static_cast<double>(frequency)),
                           3);
  DSCheckResult(buffer->SetFrequency(static_cast<u32>(frequency)),
                "m_lpDSBuffer8->SetFrequency(dwFrequency)");
  // From 16.16 decibels to the hundredths DirectSound uses: -6.0 dB (-393216) becomes -600. The
  // product needs 64 bits because 32 would overflow beyond about 327 dB.
  i32 mb = static_cast<i32>(static_cast<i64>(volume) * 100 / 65536);
  if (mb < DSBVOLUME_MIN) mb = DSBVOLUME_MIN;
  DSCheckResult(buffer->SetVolume(mb), "m_lpDSBuffer8->SetVolume(lVolume)");
  if (!with3D) return;
  // Frequency and volume are already set by now; position and velocity keep their former values.
  if (params->ul_Flags & SND_C_ParNotPositioned) {
    SND_fn_vDisplayErrorEx(kErrFrequency,
                           "\nSetParam : No position specified for a 3D buffer.  Position "
                           "requested for 3D buffers.\n)",
                           3);
    return;
  }
  DSCheckResult(b->SetPosition(F(params->st_Position.x), F(params->st_Position.y),
                               -F(params->st_Position.z)),
                "m_lpDSBuffer3D8->SetPosition(x, y, z, DS3D_DEFERRED)");
  // A source moving exactly as the listener does has no relative speed, so no Doppler shift is
  // heard. The listener's velocity is copied at this moment: if it changes, the parameters must be
  // applied again.
  if (params->ul_Flags & SND_C_ParNoDoppler)
    DSCheckResult(b->SetVelocity(m_afListenerVelocity[0], m_afListenerVelocity[1],
                                 m_afListenerVelocity[2]),
                  "m_lpDSBuffer3D8->SetVelocity(x, y, z, DS3D_DEFERRED)");
  else
    DSCheckResult(b->SetVelocity(F(params->st_Speed.x), F(params->st_Speed.y),
                                 -F(params->st_Speed.z)),
                  "m_lpDSBuffer3D8->SetVelocity(x, y, z, DS3D_DEFERRED)");
}

// ---- device ----

i32 RDSound3D::CreateDevice(const TFormat* format, void* window) {
  (void)window;
  i32 result = DS_OK;
  m_lpDSObject8 = (g_DeviceMaker ? g_DeviceMaker : DefaultDevice)(&result);
  if (!m_lpDSObject8) {
    // A maker may return no device and still leave the result at DS_OK; a driver error is reported
    // then, so that the failure is not silent.
    DSCheckResult(result == DS_OK ? DSERR_NODRIVER : result, "DirectSoundCreate8(NULL, &m_lpDSObject8, NULL)");
    return -1;
  }
  if (g_l3DAlgorithm != RD_C_3DAlgDefault)
    DSCheckResult(m_lpDSObject8->SetHrtf(HrtfOf(g_l3DAlgorithm)), "DirectSoundCreate8(NULL, &m_lpDSObject8, NULL)");
  m_stWaveFormat = {WAVE_FORMAT_PCM, format->uw_Channels, format->ul_Rate, 0,
                    static_cast<u16>(format->uw_Channels * format->uw_Bits / 8), format->uw_Bits, 0};
  // Filled in afterwards because it needs blockAlign: for 16-bit stereo at 44100 Hz, 4 bytes x
  // 44100 = 176400.
  m_stWaveFormat.avgBytesPerSec = format->ul_Rate * m_stWaveFormat.blockAlign;
  const u32 size = RDSound3D_ToolBufferSize(m_stWaveFormat.avgBytesPerSec, m_stWaveFormat.blockAlign);
  SndBufferDesc desc{36,
                     DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                         DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE | DSBCAPS_STREAMRING,
                     size, 0, &m_stWaveFormat, RD_C_3DAlgDefault};
  bool ok = DSCheckResult(m_lpDSObject8->CreateSoundBuffer(desc, &m_lpDSSecondBuff8),
                          "m_lpDSObject8->CreateSoundBuffer(&m_lDSSecondBufferDesc, "
                          "&m_lpDSSecondBuff, NULL)");
  if (ok) {
    void *p1 = nullptr, *p2 = nullptr;
    u32 n1 = 0, n2 = 0;
    i32 r = m_lpDSSecondBuff8->Lock(0, size, &p1, &n1, &p2, &n2, 0);
    // A lost buffer must be restored before it can be locked; this is tried once, and a second
    // failure counts as an error.
    if (r == DSERR_BUFFERLOST) {
      m_lpDSSecondBuff8->Restore();
      r = m_lpDSSecondBuff8->Lock(0, size, &p1, &n1, &p2, &n2, 0);
    }
    ok = DSCheckResult(r, "m_lpDSSecondBuff8->Lock(0, m_ulBufferSize, &pvPtr1, &dwBytes1, "
                          "&pvPtr2, &dwBytes2, 0)");
    if (ok) {
      // Zero is silence in 16-bit PCM. The buffer is cleared before Play so that the loop does not
      // start on leftover memory.
      if (p1) std::memset(p1, 0, n1);
      if (p2) std::memset(p2, 0, n2);
      ok = DSCheckResult(m_lpDSSecondBuff8->Unlock(p1, n1, p2, n2),
                         "m_lpDSSecondBuff8->Unlock(pvPtr1, dwBytes1, pvPtr2, dwBytes2)");
    }
    // Each step runs only if the ones before it succeeded, and a single exit below releases
    // everything. Volume 0 means no attenuation and pan 0 the centre.
    ok = ok && DSCheckResult(m_lpDSSecondBuff8->Play(0, 0, DSBPLAY_LOOPING),
                             "m_lpDSSecondBuff8->Play(0, 0, DSBPLAY_LOOPING)");
    ok = ok && DSCheckResult(m_lpDSSecondBuff8->SetVolume(0), "m_lpDSSecondBuff8->SetVolume(0)");
    ok = ok && DSCheckResult(m_lpDSSecondBuff8->SetPan(0), "m_lpDSSecondBuff8->SetPan(0)");
  }
  if (!ok) {
    ReleaseDevice();
    return -1;
  }
  m_Tool.Init(size, m_stWaveFormat.blockAlign, m_stWaveFormat.avgBytesPerSec);
  // Reverb is optional: without it the device still counts as created.
  if (m_lpDSObject8->ReverbSupported() && SetUpEAX()) {
    m_bEAXSupported = 1;
    SetReverbRecord(nullptr);
    m_bFirstReverb = 0;
  }
  m_bCreated = 1;
  return 0;
}

// The buffers go before the device that made them. Works on a half-made device and when called
// twice, which the failure paths and the destructor rely on.
void RDSound3D::ReleaseDevice() {
  if (m_lpDSSecondBuff8) m_lpDSSecondBuff8->Stop();
  m_pDummyListenerSecondaryBuffer.reset();
  m_lpDSSecondBuff8.reset();
  m_lpDSObject8.reset();
  m_bCreated = 0;
  m_bEAXSupported = 0;
  m_bEAXEnabled = 0;
}

// ---- thread and timer ----

i32 RDSound3D::Start(const TFormat* format, void* window) {
  m_hWnd = window;
  m_ulExitMessage = RegisterWindowMessage("Exit_Thread");
  m_pMutex = new (std::nothrow) std::mutex;
  if (!m_pMutex) return -1;
  for (;;) {
    if (CreateDevice(format, window) == 0) break;
    i32 answer = SND_fn_iSoundDriverBusy(46);
    if (answer == 2) continue;
    if (answer == 3 || answer == 4) {
      LOG_Printf("[Error] RDSound3D::Start() - Cannot initialize Sound Driver: the game goes on without sound\n");
      delete m_pMutex;
      m_pMutex = nullptr;
      return -1;
    }
    SND_fn_vDisplayError(kErrBusy, "");
  }
  m_pThread = new (std::nothrow) MsgThread;
  if (!m_pThread || !m_pThread->Start(kThreadStack, &RDSound3D::ThreadProc, this)) {
    delete m_pThread;
    m_pThread = nullptr;
    ReleaseDevice();
    delete m_pMutex;
    m_pMutex = nullptr;
    return -1;
  }
  m_hTimer = SND_fn_lCreateTimer();
  return 0;
}

// Arms the first tick, then only waits for the exit message; the periodic work is done in
// TimerCallback. If no timer could be set, the thread ends at once.
u32 RDSound3D::ThreadProc(MsgThread* thread, void* arg) {
  auto* r = static_cast<RDSound3D*>(arg);
  MsgThread::RaisePriority();
  u32 timer = 0;
  {
    std::lock_guard lock(g_ArmMutex);
    // Raised before the timer is armed, because the callback leaves at once while the flag is 0.
    g_bRDThreadRunning = 1;
    timer = TimeSetEvent(10, &RDSound3D::TimerCallback, r);
    r->m_ulTimerId = timer;
  }
  if (timer) {
    u32 message = 0;
    while (thread->GetMessage(&message) && message != r->m_ulExitMessage) {
    }
  }
  g_bRDThreadRunning = 0;
  return 0;
}

void RDSound3D::TimerCallback(u32, void* user) {
  EnterCriticalSectionTool_();
  MouchardThreadTool(kTimerTrace, 229);
  RDSound3D* r = g_pRDSound3D;
  // A tick that waited on the tool lock during destruction finds the pointer changed or the flag
  // cleared, and leaves without touching the object.
  if (!r || r != user || !g_bRDThreadRunning) {
    QuitCriticalSectionTool();
    return;
  }
  // Locks nest in this order: tool lock, then m_pMutex. Code that takes both must keep to it, or
  // the two sides can block each other.
  r->m_pMutex->lock();
  r->CheckAttackToLoop();
  r->m_Tool.Update(r->m_lpDSSecondBuff8.get(), r->Input());
  r->m_pMutex->unlock();
  QuitCriticalSectionTool();
  // Both locks are free from here on, so the renderer may already be destroyed: r must not be used
  // again.
  if (!g_bRDThreadRunning) return;
  SndManager_RunDeferredCalls();
  std::lock_guard lock(g_ArmMutex);
  // Destroy clears the flag before it takes g_ArmMutex. If the flag is still set here, the object
  // lives until this lock is released, and Destroy will then find the new timer number and kill
  // it.
  if (g_bRDThreadRunning && g_pRDSound3D == user)
    static_cast<RDSound3D*>(user)->m_ulTimerId = TimeSetEvent(10, &RDSound3D::TimerCallback, user);
}

// ---- module entries ----

i32 RDSound3D_Create(const TFormat* format, void* window) {
  // Creation resets the flag, so RDSound3D_SetForceSoftware has to be called afterwards to have
  // effect.
  g_bRDForceSoftware = 0;
  // Built in engine memory, so it must end through RDSound3D_Destroy, which calls the destructor
  // and frees the block itself; a plain delete would not match.
  auto* r = new (SND_fn_pvMallocSnd(sizeof(RDSound3D))) RDSound3D;
  if (!r->SetOutputFormat(format) || r->Start(format, window) != 0) {
    RDSound3D_Destroy(&r);
    return -1;
  }
  g_pRDSound3D = r;
  return 0;
}

void RDSound3D_Destroy(RDSound3D** renderer) {
  if (!renderer || !*renderer) return;
  RDSound3D* r = *renderer;
  // The tool lock keeps a tick from running while the renderer goes.
  EnterCriticalSectionTool_();
  MouchardThreadTool(kTimerTrace, 1);
  if (r->m_pThread) {
    g_bRDThreadRunning = 0;
    r->m_pThread->PostMessage(r->m_ulExitMessage);
    // Waiting with the tool lock held works because ThreadProc does not take that lock itself. It
    // does take g_ArmMutex, so that one must not be locked before the thread has ended.
    r->m_pThread->Join();
    delete r->m_pThread;
    r->m_pThread = nullptr;
  }
  {
    std::lock_guard lock(g_ArmMutex);
    if (r->m_ulTimerId) TimeKillEvent(r->m_ulTimerId);
    r->m_ulTimerId = 0;
  }
  delete r->m_pMutex;
  r->m_pMutex = nullptr;
  r->~RDSound3D();
  SND_fn_vFreeSnd(r);
  *renderer = nullptr;
  QuitCriticalSectionTool();
}

void RDSound3D_SetForceSoftware(i32 flag) { g_bRDForceSoftware = flag; }

// Other quality values leave the setting unchanged. The choice is remembered for the next
// CreateDevice and, if a device is open, applied to it at once.
void RDSound3D_Set3DAlgorithm(i32 quality) {
  i32 algorithm;
  switch (quality) {
    case 0: algorithm = RD_C_3DAlgHrtfFull; break;
    case 1: algorithm = RD_C_3DAlgHrtfLight; break;
    case 2: algorithm = RD_C_3DAlgNoVirtualization; break;
    default: return;
  }
  g_l3DAlgorithm = algorithm;
  if (g_pRDSound3D && g_pRDSound3D->m_lpDSObject8)
    DSCheckResult(g_pRDSound3D->m_lpDSObject8->SetHrtf(HrtfOf(algorithm)),
                  "m_lpDSObject8->SetHrtf(algorithm)");
}

i32 RDSound3D_Get3DAlgorithm() { return g_l3DAlgorithm; }

// The pointer is borrowed: the renderer owns the device, and ReleaseDevice ends its life.
SndDevice* RDSound3D_GetDirectSound() {
  return g_pRDSound3D ? g_pRDSound3D->m_lpDSObject8.get() : nullptr;
}

i32 RDSound3D_IsEAXCompatible() {
  if (!g_pRDSound3D) {
    SND_fn_vDisplayError(SND_E_Warning,
                         "Cannot check if EAX is compatible, DirectSound object is not created yet");
    return 0;
  }
  return g_pRDSound3D->IsEAXCompatible();
}

i32 RDSound3D_EnableEAX(i32 flag) {
  if (!g_pRDSound3D) {
    SND_fn_vDisplayError(SND_E_FatalError, "Cannot enable EAX, DirectSound object is not created yet");
    return 0;
  }
  return g_pRDSound3D->EnableEAX(flag);
}
