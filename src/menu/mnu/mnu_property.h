// Key-frame properties: the values an element's key frames hold and its
// widget draws from (rotation, position, rectangle, text and image values),
// with their copy, translation and interpolation.
#pragma once
#include "menu/mnu/mnu_object.h"
#include "menu/mnu/mnu_types.h"

class MNU_CProperty;

// One blend between two key frames.
struct MNU_CInterpolationContext {
  float duration = 0.0f;  // seconds from the current key frame to the next
  float elapsed = 0.0f;   // seconds since the current key frame began
  i32 table = 0;          // interpolation table (tag table 1)
  const MNU_CProperty* from = nullptr;
  const MNU_CProperty* to = nullptr;
};

class MNU_CProperty : public MNU_CObject {
 public:
  // Blends every value from context.from to context.to.
  virtual void Interpolate(const MNU_CInterpolationContext& context);
  virtual void Copy(const MNU_CProperty& other);
  // Translates by the other position.
  virtual void Add(MNU_CPoint other) = 0;
  virtual MNU_CPoint GetPosition() const = 0;
  virtual void SetPosition(MNU_CPoint p) = 0;
  virtual void SetRotation(float r) { m_fRotation = r; }
  virtual float GetRotation() const { return m_fRotation; }

 protected:
  float m_fRotation = 0.0f;  // degrees
};

class MNU_CPositionProperty : public MNU_CProperty {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  // x and y only: the rotation is neither blended nor copied.
  void Interpolate(const MNU_CInterpolationContext& context) override;
  void Copy(const MNU_CProperty& other) override;
  void Add(MNU_CPoint other) override;
  MNU_CPoint GetPosition() const override { return {m_X, m_Y}; }
  void SetPosition(MNU_CPoint p) override {
    m_X = p.x;
    m_Y = p.y;
  }

  i16 m_X = 0;
  i16 m_Y = 0;
};

class MNU_CRectProperty : public MNU_CProperty {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Interpolate(const MNU_CInterpolationContext& context) override;
  void Copy(const MNU_CProperty& other) override;
  void Add(MNU_CPoint other) override;
  MNU_CPoint GetPosition() const override { return {m_Rect.left, m_Rect.top}; }
  void SetPosition(MNU_CPoint p) override { m_Rect.MoveTo(p); }

  MNU_CRect m_Rect{0, 20, 20, 0};
};

class MNU_CImageProperty : public MNU_CRectProperty {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Interpolate(const MNU_CInterpolationContext& context) override;
  void Copy(const MNU_CProperty& other) override;

  i16 m_RotationCenterX = 5;
  i16 m_RotationCenterY = 5;
  float m_fTilingU = 1.0f;
  float m_fTilingV = 1.0f;
  float m_fOffsetU = 0.0f;
  float m_fOffsetV = 0.0f;
  u32 m_Colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

class MNU_CTextProperty : public MNU_CRectProperty {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Interpolate(const MNU_CInterpolationContext& context) override;
  void Copy(const MNU_CProperty& other) override;

  u32 m_Color = 0xFFFFFFFFu;
  u32 m_ShadowColor = 0xFFFFFFFFu;
  float m_fHeight = 10.0f;
  i8 m_ShadowOffsetX = 0;
  i8 m_ShadowOffsetY = 0;
  float m_fOffsetY = 0.0f;  // vertical offset of the text block, in lines
};
