// Reverb: the EAX listener properties of the scene, chosen by reverb effect
// ids of the project and morphed in ten steps over about one second.
#include <cmath>
#include <cstring>

#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"

using namespace plat;

namespace {

// These three strings are only the call text that DSCheckResult reports; the call actually made is
// SetReverb on the device.
constexpr const char* kSetTransiting =
    "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
    "DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, "
    "NULL,0,&m_lTransitingEAXReverb,sizeof(EAXLISTENERPROPERTIES))";
constexpr const char* kSetCurrent =
    "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
    "DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, "
    "NULL,0,&m_lCurrentEAXReverb,sizeof(EAXLISTENERPROPERTIES))";
constexpr const char* kSetDisabled =
    "m_lpEAXListener->Set(DSPROPSETID_EAX_ListenerProperties, "
    "DSPROPERTY_EAXLISTENER_ALLPARAMETERS|DSPROPERTY_EAXLISTENER_IMMEDIATE, "
    "NULL,0,&m_EAXDisabledPreset,sizeof(EAXLISTENERPROPERTIES))";

// Module state of the transition (16.16 seconds).
SndReal g_rTransitionStart = 0;
// A step number, not a time, held in 16.16: 1.0 is the first step and 10.0 the last interpolated
// one.
SndReal g_rTransitionStep = SND_C_One;

EAXLISTENERPROPERTIES MakeDisabled() {
  EAXLISTENERPROPERTIES p{};
  p.environment = 0;
  p.environmentSize = 100.0f;
  p.environmentDiffusion = 0.0f;
  p.room = p.roomHF = p.roomLF = -10000;
  // These values, like the sizes, times and reference frequencies here, must stay above zero
  // because Geo takes their logarithm when morphing to or from this preset.
  p.decayTime = p.decayHFRatio = p.decayLFRatio = 0.1f;
  p.reflections = -10000;
  p.reflectionsDelay = 0.0f;
  p.reverb = -10000;
  p.reverbDelay = 0.0f;
  p.echoTime = 0.075f;
  p.echoDepth = 0.0f;
  p.modulationTime = 0.04f;
  p.modulationDepth = 0.0f;
  p.airAbsorptionHF = -30.0f;
  p.hfReference = 4000.0f;
  p.lfReference = 250.0f;
  p.roomRolloffFactor = 0.0f;
  p.flags = 0x3F;
  return p;
}

i32 I32At(const u8* b, u32 o) {
  i32 v;
  // Copying the bytes avoids a misaligned or wrongly typed read from the raw record.
  std::memcpy(&v, b + o, 4);
  return v;
}
float FAt(const u8* b, u32 o) {
  float v;
  std::memcpy(&v, b + o, 4);
  return v;
}

// The properties of a project reverb record (236 bytes; fields from 128).
EAXLISTENERPROPERTIES FromRecord(const void* record) {
  const auto* b = static_cast<const u8*>(record);
  EAXLISTENERPROPERTIES p{};
  // The order of the reads is the record's layout, which differs from the order of the structure's
  // fields, so lines must not be moved. Each value takes 4 bytes; the flags come last at 232 and
  // end at 236, the record's length.
  u32 o = 128;
  // Not read from the record. It is the same value the interpolation gives to a mix of two
  // different environments.
  p.environment = 26;
  p.room = I32At(b, o), o += 4;
  p.roomHF = I32At(b, o), o += 4;
  p.roomLF = I32At(b, o), o += 4;
  p.roomRolloffFactor = FAt(b, o), o += 4;
  p.decayTime = FAt(b, o), o += 4;
  p.decayHFRatio = FAt(b, o), o += 4;
  p.decayLFRatio = FAt(b, o), o += 4;
  p.reflections = I32At(b, o), o += 4;
  p.reflectionsDelay = FAt(b, o), o += 4;
  for (float& v : p.reflectionsPan) v = FAt(b, o), o += 4;
  p.reverb = I32At(b, o), o += 4;
  p.reverbDelay = FAt(b, o), o += 4;
  for (float& v : p.reverbPan) v = FAt(b, o), o += 4;
  p.environmentSize = FAt(b, o), o += 4;
  p.environmentDiffusion = FAt(b, o), o += 4;
  p.echoTime = FAt(b, o), o += 4;
  p.echoDepth = FAt(b, o), o += 4;
  p.modulationTime = FAt(b, o), o += 4;
  p.modulationDepth = FAt(b, o), o += 4;
  p.hfReference = FAt(b, o), o += 4;
  p.lfReference = FAt(b, o), o += 4;
  p.airAbsorptionHF = FAt(b, o), o += 4;
  u32 flags;
  std::memcpy(&flags, b + o, 4);
  p.flags = flags;
  return p;
}

// Mixes by ratio: the result is b to the power t times a to the power s, with s = 1 - t. Halfway
// from 100 to 1 gives 10, not 50.5. Unequal inputs must both be above zero; equal ones skip the
// logarithm.
float Geo(float a, float b, float t, float s) {
  return a == b ? a : std::exp(t * std::log(b) + s * std::log(a));
}
// The small offset lets a delay of 0 take part, since log(0) has no finite value. Halfway from 0
// to 0.01 gives about 0.001.
float GeoOffset(float a, float b, float t, float s) {
  return a == b ? a : std::exp(t * std::log(b + 0.0001f) + s * std::log(a + 0.0001f));
}
float Lin(float a, float b, float t, float s) { return a == b ? a : s * a + t * b; }
i32 LinI(i32 a, i32 b, float t, float s) {
  // The cast drops the fraction toward zero, so -5502.5 becomes -5502.
  return a == b ? a : static_cast<i32>(s * static_cast<float>(a) + t * static_cast<float>(b));
}
void Pan(const float* a, const float* b, float t, float s, float* out) {
  float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  for (i32 i = 0; i < 3; ++i) {
    if (a[i] == b[i]) {
      out[i] = a[i];
      continue;
    }
    // A vector longer than 1 is scaled to length 1 before mixing, so (0, 0, 2) counts as (0, 0,
    // 1); shorter ones keep their length.
    float ai = la > 1.0f ? a[i] / la : a[i];
    float bi = lb > 1.0f ? b[i] / lb : b[i];
    out[i] = t * bi + s * ai;
  }
}

}  // namespace

const EAXLISTENERPROPERTIES& RDSound3D_DisabledPreset() {
  // Built on the first call and kept, so the returned reference stays valid between calls.
  static const EAXLISTENERPROPERTIES preset = MakeDisabled();
  return preset;
}

void RDSound3D_InterpolateEAX(const EAXLISTENERPROPERTIES* a, const EAXLISTENERPROPERTIES* b,
                              float t, EAXLISTENERPROPERTIES* out) {
  // At or beyond either end the input is copied whole, so no rounding from the logarithms remains
  // there.
  if (t >= 1.0f) {
    *out = *b;
  } else if (t <= 0.0f) {
    *out = *a;
  } else {
    const float s = 1.0f - t;
    // Filled separately and copied at the end, so out may be the same object as a or b.
    EAXLISTENERPROPERTIES r{};
    r.environment = a->environment == b->environment ? a->environment : 26;
    r.environmentSize = Geo(a->environmentSize, b->environmentSize, t, s);
    r.environmentDiffusion = Lin(a->environmentDiffusion, b->environmentDiffusion, t, s);
    r.room = LinI(a->room, b->room, t, s);
    r.roomHF = LinI(a->roomHF, b->roomHF, t, s);
    r.roomLF = LinI(a->roomLF, b->roomLF, t, s);
    r.decayTime = Geo(a->decayTime, b->decayTime, t, s);
    r.decayHFRatio = Geo(a->decayHFRatio, b->decayHFRatio, t, s);
    r.decayLFRatio = Geo(a->decayLFRatio, b->decayLFRatio, t, s);
    r.reflections = LinI(a->reflections, b->reflections, t, s);
    r.reflectionsDelay = GeoOffset(a->reflectionsDelay, b->reflectionsDelay, t, s);
    Pan(a->reflectionsPan, b->reflectionsPan, t, s, r.reflectionsPan);
    r.reverb = LinI(a->reverb, b->reverb, t, s);
    r.reverbDelay = GeoOffset(a->reverbDelay, b->reverbDelay, t, s);
    Pan(a->reverbPan, b->reverbPan, t, s, r.reverbPan);
    r.echoTime = Geo(a->echoTime, b->echoTime, t, s);
    r.echoDepth = Lin(a->echoDepth, b->echoDepth, t, s);
    r.modulationTime = Geo(a->modulationTime, b->modulationTime, t, s);
    r.modulationDepth = Lin(a->modulationDepth, b->modulationDepth, t, s);
    r.airAbsorptionHF = Lin(a->airAbsorptionHF, b->airAbsorptionHF, t, s);
    r.hfReference = Geo(a->hfReference, b->hfReference, t, s);
    r.lfReference = Geo(a->lfReference, b->lfReference, t, s);
    r.roomRolloffFactor = Lin(a->roomRolloffFactor, b->roomRolloffFactor, t, s);
    // A flag survives the mix only if both sides have it.
    r.flags = a->flags & b->flags;
    *out = r;
  }
  // Applied after all three branches, so even a plain copy of a or b has its delays limited.
  if (out->reflectionsDelay > 0.3f) out->reflectionsDelay = 0.3f;
  if (out->reverbDelay > 0.1f) out->reverbDelay = 0.1f;
}

i32 RDSound3D::SetUpEAX() {
  // Mono 16-bit: 11025 frames of 2 bytes make the 22050 bytes a second.
  SndWaveFormat format{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
  SndBufferDesc desc{36, DSBCAPS_CTRL3D, 1024, 0, &format, RD_C_3DAlgDefault};
  if (!DSCheckResult(m_lpDSObject8->CreateSoundBuffer(desc, &m_pDummyListenerSecondaryBuffer),
                     "m_lpDSObject8->CreateSoundBuffer( &dsbdsecondary, "
                     "&m_pDummyListenerSecondaryBuffer, NULL )"))
    return 0;
  // The device's reverb stands for both property sets: the listener's and
  // the buffers'. The room stays silent until EAX is enabled.
  if (!m_lpDSObject8->ReverbSupported()) return 0;
  // A failure here is reported but does not change the answer; support was already settled by the
  // test above.
  DSCheckResult(m_lpDSObject8->SetReverb(m_EAXDisabledPreset), kSetDisabled);
  return 1;
}

i32 RDSound3D::IsEAXCompatible() {
  if (!m_lpDSObject8) {
    SND_fn_vDisplayError(SND_E_Warning,
                         "Cannot check if EAX is compatible, DirectSound object is not created yet");
    return 0;
  }
  return m_bEAXSupported;
}

i32 RDSound3D::EnableEAX(i32 flag) {
  if (!m_lpDSObject8) {
    SND_fn_vDisplayError(SND_E_FatalError, "Cannot enable EAX, DirectSound object is not created yet");
    return 0;
  }
  if (flag) {
    if (!m_bEAXSupported) {
      SND_fn_vDisplayError(SND_E_FatalError, "Cannot enable EAX, EAX is not supported on this sound card");
      return 0;
    }
    // Already enabled, so nothing is sent. Sending the current properties again would override the
    // step of a running transition.
    if (m_bEAXEnabled) return 1;
    DSCheckResult(m_lpDSObject8->SetReverb(m_lCurrentEAXReverb), kSetCurrent);
    m_bEAXEnabled = 1;
    return 1;
  }
  if (m_bEAXSupported && m_bEAXEnabled) {
    // Disabling sends the silent preset but keeps m_lCurrentEAXReverb, which is what enabling
    // sends again.
    DSCheckResult(m_lpDSObject8->SetReverb(m_EAXDisabledPreset), kSetDisabled);
    m_bEAXEnabled = 0;
    return 0;
  }
  return 1;
}

void RDSound3D::SetReverb(u32 effectId) {
  // Id 0 asks for no reverb. An unknown id, by contrast, only warns and leaves the reverb and any
  // running transition unchanged.
  if (effectId == 0) {
    SetReverbRecord(nullptr);
    return;
  }
  const void* record = SND_fn_pvFindReverbEffect(effectId);
  if (!record) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid reverb effect Id.");
    return;
  }
  SetReverbRecord(record);
}

void RDSound3D::SetReverbRecord(const void* record) {
  if (!m_bEAXSupported) return;
  if (record) {
    m_lTargetEAXReverb = FromRecord(record);
  } else {
    m_lTargetEAXReverb = m_EAXDisabledPreset;
    // Making start and target equal means that no earlier content of the current properties is
    // morphed from.
    if (m_bFirstReverb) m_lCurrentEAXReverb = m_EAXDisabledPreset;
  }
  // Only marks the transition; StepReverbTransition does the work. With EAX disabled and
  // m_bFirstReverb clear, the target is taken over at once, ready for EnableEAX to send.
  if (m_bEAXEnabled || m_bFirstReverb) {
    m_bTransitionPending = 1;
    m_bTransitionStart = 1;
  } else {
    m_lCurrentEAXReverb = m_lTargetEAXReverb;
  }
}

// Has to be called repeatedly, and each call makes at most one step.
void RDSound3D::StepReverbTransition() {
  if (!m_bEAXSupported || !m_bTransitionPending) return;
  const SndReal now = SND_fn_rGetCurrentTime(m_hTimer);
  // The first call after a request only notes the time, so the transition is timed from here and
  // not from SetReverb.
  if (m_bTransitionStart) {
    m_bTransitionStart = 0;
    g_rTransitionStart = now;
    g_rTransitionStep = SND_C_One;
    return;
  }
  const SndReal elapsed = now - g_rTransitionStart;
  // One step per tenth of a second at most.
  if (static_cast<i64>(elapsed) * 10 <= static_cast<i64>(g_rTransitionStep)) return;
  if (elapsed < SND_RealFromInt(1000) && (g_rTransitionStep >> 16) <= 10) {
    // Both ends stay fixed during the morph, so t is the share of the whole way: step 3 gives 0.3
    // and step 10 gives 1.0, the target itself.
    RDSound3D_InterpolateEAX(&m_lCurrentEAXReverb, &m_lTargetEAXReverb,
                             static_cast<float>(g_rTransitionStep) / 65536.0f / 10.0f,
                             &m_lTransitingEAXReverb);
    // With EAX disabled the steps still advance but nothing is sent.
    if (m_bEAXEnabled) DSCheckResult(m_lpDSObject8->SetReverb(m_lTransitingEAXReverb), kSetTransiting);
    g_rTransitionStep += SND_C_One;
    return;
  }
  // Reached once the step number passes 10. Only now does the target become the current reverb,
  // from which the next transition starts.
  m_lCurrentEAXReverb = m_lTargetEAXReverb;
  if (m_bEAXEnabled) DSCheckResult(m_lpDSObject8->SetReverb(m_lCurrentEAXReverb), kSetCurrent);
  m_bTransitionPending = 0;
}
