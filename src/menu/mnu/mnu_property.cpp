/*
 * Blends and copies the drawing properties of widgets. Interpolate fills the object from the two
 * ends held in the context, and does nothing when either end is missing or, in the derived types,
 * of another kind. Image and text properties build on the rectangle, which in turn builds on the
 * base rotation. Copy accepts any property and takes over what the two kinds share.
 */
#include "menu/mnu/mnu_property.h"

#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_visitor.h"

namespace {

// Integer fields blend as reals and come back truncated toward zero.
template <class T>
T BlendInt(T from, T to, const MNU_CInterpolationContext& c) {
  // A blended 12.7 becomes 12 and -12.7 becomes -12.
  return static_cast<T>(static_cast<i32>(MNU_Interpolate(static_cast<float>(from), static_cast<float>(to), c)));
}

// Each byte of a colour blends on its own.
u32 BlendColor(u32 from, u32 to, const MNU_CInterpolationContext& c) {
  u32 out = 0;
  // Blending the colour as one number would carry between channels. Midway from 0x00FF to 0xFF00,
  // the bytes give 0x7F7F, while the whole number would give 0x7FFF.
  for (u32 shift = 0; shift < 32; shift += 8) {
    u32 b = static_cast<u32>(BlendInt<i32>(static_cast<i32>((from >> shift) & 0xFFu),
                                           static_cast<i32>((to >> shift) & 0xFFu), c));
    // The mask keeps a result outside 0 to 255 from spilling into the neighbouring channels.
    out |= (b & 0xFFu) << shift;
  }
  return out;
}

// dynamic_cast yields null for a null pointer as well as for another type, so one test covers
// both. Callers may use the two outputs only when this returns true.
template <class P>
bool Pair(const MNU_CInterpolationContext& c, const P** from, const P** to) {
  *from = dynamic_cast<const P*>(c.from);
  *to = dynamic_cast<const P*>(c.to);
  return *from != nullptr && *to != nullptr;
}

}  // namespace

void MNU_CProperty::Interpolate(const MNU_CInterpolationContext& c) {
  if (c.from == nullptr || c.to == nullptr) return;
  m_fRotation = MNU_Interpolate(c.from->m_fRotation, c.to->m_fRotation, c);
}

void MNU_CProperty::Copy(const MNU_CProperty& other) { m_fRotation = other.m_fRotation; }

// --- position -------------------------------------------------------------

void MNU_CPositionProperty::Accept(MNU_CVisitor* v) { v->VisitPositionProperty(this); }

void MNU_CPositionProperty::Interpolate(const MNU_CInterpolationContext& c) {
  const MNU_CPositionProperty *a, *b;
  // Only the point is blended here; the base version is not called, so m_fRotation keeps its
  // value.
  if (!Pair(c, &a, &b)) return;
  m_X = BlendInt(a->m_X, b->m_X, c);
  m_Y = BlendInt(a->m_Y, b->m_Y, c);
}

void MNU_CPositionProperty::Copy(const MNU_CProperty& other) {
  // GetPosition is asked of the base type, so a source of any kind can supply the point.
  MNU_CPoint p = other.GetPosition();
  m_X = p.x;
  m_Y = p.y;
}

void MNU_CPositionProperty::Add(MNU_CPoint o) {
  m_X = static_cast<i16>(m_X + o.x);
  m_Y = static_cast<i16>(m_Y + o.y);
}

// --- rectangle ------------------------------------------------------------

void MNU_CRectProperty::Accept(MNU_CVisitor* v) { v->VisitRectProperty(this); }

void MNU_CRectProperty::Interpolate(const MNU_CInterpolationContext& c) {
  const MNU_CRectProperty *a, *b;
  if (!Pair(c, &a, &b)) return;
  MNU_CProperty::Interpolate(c);
  // Edges are truncated one by one, so the width may shift by one: midway between -1..10 and 0..11
  // the result is 0..10.
  m_Rect.left = BlendInt(a->m_Rect.left, b->m_Rect.left, c);
  m_Rect.right = BlendInt(a->m_Rect.right, b->m_Rect.right, c);
  m_Rect.top = BlendInt(a->m_Rect.top, b->m_Rect.top, c);
  m_Rect.bottom = BlendInt(a->m_Rect.bottom, b->m_Rect.bottom, c);
}

void MNU_CRectProperty::Copy(const MNU_CProperty& other) {
  MNU_CProperty::Copy(other);
  // Image and text properties pass this cast too. From other kinds only the rotation is taken.
  if (const auto* o = dynamic_cast<const MNU_CRectProperty*>(&other)) m_Rect = o->m_Rect;
}

void MNU_CRectProperty::Add(MNU_CPoint o) { m_Rect.Offset(o.x, o.y); }

// --- image ----------------------------------------------------------------

void MNU_CImageProperty::Accept(MNU_CVisitor* v) { v->VisitImageProperty(this); }

void MNU_CImageProperty::Interpolate(const MNU_CInterpolationContext& c) {
  const MNU_CImageProperty *a, *b;
  // Tested before the base call, so a mixed pair leaves even the rectangle untouched.
  if (!Pair(c, &a, &b)) return;
  MNU_CRectProperty::Interpolate(c);
  m_RotationCenterX = BlendInt(a->m_RotationCenterX, b->m_RotationCenterX, c);
  m_RotationCenterY = BlendInt(a->m_RotationCenterY, b->m_RotationCenterY, c);
  // Texture tiling and offsets stay real numbers, since truncation would lose their fractions.
  m_fTilingU = MNU_Interpolate(a->m_fTilingU, b->m_fTilingU, c);
  m_fTilingV = MNU_Interpolate(a->m_fTilingV, b->m_fTilingV, c);
  m_fOffsetU = MNU_Interpolate(a->m_fOffsetU, b->m_fOffsetU, c);
  m_fOffsetV = MNU_Interpolate(a->m_fOffsetV, b->m_fOffsetV, c);
  for (i32 i = 0; i < 4; ++i) m_Colors[i] = BlendColor(a->m_Colors[i], b->m_Colors[i], c);
}

void MNU_CImageProperty::Copy(const MNU_CProperty& other) {
  MNU_CRectProperty::Copy(other);
  // Assigns the whole object, rectangle and rotation included. The base call above therefore
  // matters for sources that are not images.
  if (const auto* o = dynamic_cast<const MNU_CImageProperty*>(&other)) *this = *o;
}

// --- text -----------------------------------------------------------------

void MNU_CTextProperty::Accept(MNU_CVisitor* v) { v->VisitTextProperty(this); }

void MNU_CTextProperty::Interpolate(const MNU_CInterpolationContext& c) {
  const MNU_CTextProperty *a, *b;
  if (!Pair(c, &a, &b)) return;
  MNU_CRectProperty::Interpolate(c);
  m_Color = BlendColor(a->m_Color, b->m_Color, c);
  m_ShadowColor = BlendColor(a->m_ShadowColor, b->m_ShadowColor, c);
  // Height and vertical offset blend without truncation, unlike the shadow offsets, which move in
  // whole steps.
  m_fHeight = MNU_Interpolate(a->m_fHeight, b->m_fHeight, c);
  m_ShadowOffsetX = BlendInt(a->m_ShadowOffsetX, b->m_ShadowOffsetX, c);
  m_ShadowOffsetY = BlendInt(a->m_ShadowOffsetY, b->m_ShadowOffsetY, c);
  m_fOffsetY = MNU_Interpolate(a->m_fOffsetY, b->m_fOffsetY, c);
}

void MNU_CTextProperty::Copy(const MNU_CProperty& other) {
  MNU_CRectProperty::Copy(other);
  // As with images, a text source replaces everything, while another kind gives at most its
  // rectangle and rotation.
  if (const auto* o = dynamic_cast<const MNU_CTextProperty*>(&other)) *this = *o;
}
