/*
 * Three parts share this code: a bounded stack of positions that shifts what is drawn inside a
 * template, a blend function backed by precomputed easing tables, and a material base that turns a
 * texel region into texture coordinates. A template's property is pushed before its contents are
 * drawn and popped after, and Apply reads the top entry in between. The blend goes from
 * MNU_Interpolate to the interpolator singleton, which has to be created first, or values stay at
 * their start.
 */
#include "menu/mnu/mnu_display.h"

#include <cmath>

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_DisplayStack";
}  // namespace

// --- display stack ----------------------------------------------------------

MNU_CDisplayStack& MNU_CDisplayStack::Get() {
  static MNU_CDisplayStack stack;
  return stack;
}

bool MNU_CDisplayStack::PushState(const MNU_CProperty& property) {
  if (!MNU_ASSERT(m_nStates < MAX_STACK, "m_nStates < MAX_STACK")) return false;
  MNU_CPoint p = property.GetPosition();
  m_States[m_nStates++] = {property.GetRotation(), p.x, p.y};
  return true;
}

// Only a depth is counted here; no position is stored, and the drawing entries are not touched.
bool MNU_CDisplayStack::PushMeasure() {
  if (!MNU_ASSERT(m_nMeasures < MAX_STACK, "m_nMeasures < MAX_STACK")) return false;
  ++m_nMeasures;
  return true;
}

// Unlike PopState, a call at depth zero is ignored without a report.
void MNU_CDisplayStack::PopMeasure() {
  if (m_nMeasures > 0) --m_nMeasures;
}

void MNU_CDisplayStack::PopState() {
  if (!MNU_ASSERT(m_nStates > 0, "m_nStates > 0")) return;
  --m_nStates;
}

void MNU_CDisplayStack::Apply(MNU_CProperty* pProperty, const MNU_CProperty& source) const {
  // Copy has to come first, since it would otherwise overwrite the offset. Only the top position
  // is added: lower entries are not summed and the stored rotation is not used.
  pProperty->Copy(source);
  if (m_nStates > 0) pProperty->Add(GetOffset());
}

MNU_CPoint MNU_CDisplayStack::GetOffset() const {
  if (m_nStates == 0) return {};
  return {m_States[m_nStates - 1].x, m_States[m_nStates - 1].y};
}

// --- interpolator -----------------------------------------------------------

MNU_CInterpolator* MNU_CInterpolator::m_pSingleton = nullptr;

void MNU_CInterpolator::CreateSingleton(i32 samples) {
  constexpr const char* kModule = "MNU_Interpolator";
  // A second call keeps the existing tables and their sample count; DestroySingleton has to come
  // first to change it.
  if (!MNU_ASSERT(m_pSingleton == nullptr, "!m_pSingleton")) return;
  m_pSingleton = new MNU_CInterpolator(samples);
}

MNU_CInterpolator* MNU_CInterpolator::GetSingleton() { return m_pSingleton; }

void MNU_CInterpolator::DestroySingleton() {
  delete m_pSingleton;
  m_pSingleton = nullptr;
}

// Sample k stands for t = k / n, so the tables start at t = 0 and stop one step short of 1. With 4
// samples, SQUARE holds 0, 0.0625, 0.25 and 0.5625. A count of zero or less leaves every table
// empty.
void MNU_CInterpolator::BuildTables(i32 samples) {
  m_nSamples = samples > 0 ? samples : 0;
  for (auto& t : m_Tables) t.assign(m_nSamples, 0.0f);
  m_Tables[MNU_INTERP_NONE].clear();
  const float n = static_cast<float>(m_nSamples);
  for (i32 k = 0; k < m_nSamples; ++k) {
    const float t = static_cast<float>(k) / n;
    m_Tables[MNU_INTERP_LINEAR][k] = t;
    m_Tables[MNU_INTERP_SQUARE][k] = t * t;
    m_Tables[MNU_INTERP_ROOT][k] = std::sqrt(t);
    m_Tables[MNU_INTERP_SIN][k] = std::sin(t * 1.570796326794895f);
    m_Tables[MNU_INTERP_CIRCLE][k] = std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
  }
  // This is CIRCLE reversed and flipped, so it needs that table complete: its first entry reads
  // the last one of CIRCLE.
  for (i32 k = 0; k < m_nSamples; ++k) {
    m_Tables[MNU_INTERP_CIRCLEDECEL][k] = 1.0f - m_Tables[MNU_INTERP_CIRCLE][m_nSamples - 1 - k];
  }
}

float MNU_CInterpolator::GetSample(i32 table, i32 k) const {
  if (table <= MNU_INTERP_NONE || table >= MNU_NB_INTERP || k < 0 || k >= m_nSamples) return 0.0f;
  return m_Tables[table][k];
}

float MNU_CInterpolator::Interpolate(float from, float to, const MNU_CInterpolationContext& c) const {
  constexpr const char* kModule = "MNU_Interpolator";
  const float t = c.elapsed / c.duration;
  // Linear blends are computed exactly, so they work without samples, and t is not clamped.
  if (c.table == MNU_INTERP_LINEAR) return from + t * (to - from);
  if (!MNU_ASSERT(c.table != MNU_INTERP_NONE, "eTable != E_NONE")) return from;
  if (c.table < 0 || c.table >= MNU_NB_INTERP || m_nSamples == 0) return from;
  // The index is rounded down with no blending between samples: with 4 samples, t = 0.6 gives 2.4,
  // so entry 2, and SQUARE yields 0.25 of the way.
  i32 index = static_cast<i32>(t * static_cast<float>(m_nSamples));
  // Times come from data: a rounding at the end of a blend must not read
  // past the table.
  if (index < 0) index = 0;
  if (index >= m_nSamples) index = m_nSamples - 1;
  return from + (to - from) * m_Tables[c.table][index];
}

float MNU_Interpolate(float from, float to, const MNU_CInterpolationContext& context) {
  constexpr const char* kModule = "MNU_Interpolator";
  const MNU_CInterpolator* p = MNU_CInterpolator::GetSingleton();
  if (!MNU_ASSERT(p != nullptr, "m_pSingleton")) return from;
  return p->Interpolate(from, to, context);
}

// --- material ---------------------------------------------------------------

void MNU_CMaterial::Accept(MNU_CVisitor* v) { v->VisitMaterial(this); }

void MNU_CMaterial::SetName(const char* szName) {
  constexpr const char* kModule = "MNU_Material";
  if (!MNU_ASSERT(szName && szName[0] != '\0', "szName && szName[0] != '\\0'")) return;
  m_Name = szName;
}

namespace {
// A size of zero means no texture, so the division is skipped and the coordinate is 0.
float Ratio(i32 a, i16 b) { return b != 0 ? static_cast<float>(a) / static_cast<float>(b) : 0.0f; }
}  // namespace

float MNU_CMaterial::GetU() {
  i16 w = 0, h = 0;
  GetSize(&w, &h);
  return Ratio(m_Region.left, w);
}

float MNU_CMaterial::GetV() {
  i16 w = 0, h = 0;
  GetSize(&w, &h);
  return Ratio(m_Region.top, h);
}

// The extent is a fraction of the texture: a region from 64 to 192 on a texture 256 wide gives
// 0.5, and GetU gives 0.25.
float MNU_CMaterial::GetWidthU() {
  i16 w = 0, h = 0;
  GetSize(&w, &h);
  return Ratio(m_Region.right - m_Region.left, w);
}

float MNU_CMaterial::GetHeightV() {
  i16 w = 0, h = 0;
  GetSize(&w, &h);
  return Ratio(m_Region.bottom - m_Region.top, h);
}

i16 MNU_gwPageWidth = 640;
i16 MNU_gwPageHeight = 480;
