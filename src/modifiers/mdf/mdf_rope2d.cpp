// The rope's swing driver: value = sin(phase) x amplitude (x ramp while
// the ramp grows), the phase advancing by dt / phase time.
#include <cmath>

#include "base/log/log.h"
#include "modifiers/mdf/mdf_data.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
}  // namespace

// Only the first call counts: while m_bStarted is set, later calls change neither ramp nor phase.
// Set neither checks nor sets this latch.
void Rope2D::Start(i32 direction, float accelerationTime) {
  if (m_bStarted) return;
  m_bStarted = 1;
  if (accelerationTime > 0.0f) {
    m_fAccelarationTime = accelerationTime;
    m_fRamp = 0.0f;
  } else {
    m_fAccelarationTime = 0.0f;
    m_fRamp = 1.0f;
  }
  // Both phases have sine 0, so the swing leaves from the middle; from pi the sine goes negative
  // first.
  m_fPhase = direction < 0 ? kPi : 0.0f;
}

void Rope2D::Set(i32 direction, float accelerationTime, float ramp, float phaseTime) {
  m_fPhaseTime = phaseTime;
  if (accelerationTime > 0.0f) {
    m_fAccelarationTime = accelerationTime;
    m_fRamp = ramp;
  } else {
    m_fAccelarationTime = 0.0f;
    m_fRamp = 1.0f;
  }
  m_fPhase = direction < 0 ? kPi : 0.0f;
}

void Rope2D::SyncPhase() {
  m_bCrossed = 0;
  if (m_fValue == 0.0f && m_fPrevValue == 0.0f) {
    m_fPhase = 0.0f;
    return;
  }
  float s = m_fRamp < 1.0f ? m_fValue / (m_fAmplitude * m_fRamp) : m_fValue / m_fAmplitude;
  // The negated test also sends a NaN, such as 0 / 0 with a zero ramp, to -1, which keeps asin in
  // its domain.
  if (!(s >= -1.0f)) s = -1.0f;
  if (s > 1.0f) s = 1.0f;
  m_fPhase = std::asin(s);
  if (m_fPrevValue <= m_fValue)
    m_fPhase = kPi - m_fPhase;
  else if (m_fPhase < 0.0f)
    m_fPhase += 2.0f * kPi;
}

void Rope2D::Update(float dt) {
  // A full cycle lasts 2 pi phase times: about 3.14 for a phase time of 0.5.
  m_fPhase += dt / m_fPhaseTime;
  float next;
  if (m_fRamp < 1.0f) {
    if (m_fAccelarationTime == 0.0f)
      ERR_AssertFailed(1, "Rope2D", __LINE__, "m_fAccelarationTime != 0.0f", "m_fAccelarationTime != 0.0f", nullptr,
                       1);
    m_fRamp += dt / m_fAccelarationTime;
    next = std::sin(m_fPhase) * m_fAmplitude * m_fRamp;
  } else {
    next = std::sin(m_fPhase) * m_fAmplitude;
  }
  const float moved = m_fValue - m_fPrevValue;
  const float step = next - m_fValue;
  // Set at a turning point: values 0.2, 0.5, 0.4 move by +0.3, then -0.1. A zero move never
  // counts.
  m_bCrossed = ((moved < 0.0f && step > 0.0f) || (moved > 0.0f && step < 0.0f)) ? 1 : 0;
  m_fPrevValue = m_fValue;
  m_fValue = next;
}

void Rope2D::Reverse() {
  // The next Update then sees no earlier move, so it does not flag the reversal as a crossing.
  m_fPrevValue = m_fValue;
  m_fPhase = kPi * std::ceil(m_fPhase / kHalfPi) - m_fPhase;
}
