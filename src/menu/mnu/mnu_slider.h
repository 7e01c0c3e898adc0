// The slider widget: a value between a minimum and a maximum shown as a
// handle on a surface, between a decrement and an increment button.
#pragma once
#include "menu/mnu/mnu_area.h"

class MNU_CSlider : public MNU_CWidget {
 public:
  enum : i32 { PART_NONE = 0, PART_DECREMENT = 1, PART_INCREMENT = 2, PART_HANDLE = 3, PART_SURFACE = 4 };
  enum : i32 { HORIZONTAL = 0, VERTICAL = 1 };
  static constexpr u8 F_FOCUS = 0x01;
  static constexpr u8 F_ENABLED = 0x02;
  static constexpr u8 F_DRAGGING = 0x04;
  static constexpr u8 F_STEPS = 0x08;

  MNU_CSlider() : MNU_CWidget(new MNU_CPositionProperty) {}
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_SLIDER; }
  void GetRect(MNU_CRect* pRect) override;
  bool OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseMove(MNU_CElement* pElement, const MNU_CMouseMoveEvent& event) override;
  bool OnMouseLeave(MNU_CElement* pElement) override;
  void OnStateChanged(MNU_CElement* pElement) override;
  bool IsCapturing() override { return (m_Flags & F_DRAGGING) != 0; }
  void GetHotSpot(MNU_CPoint* pPoint) override;

  void SetRange(i32 min, i32 max);
  i32 GetRoundedValue() const { return static_cast<i32>(m_fValue + 0.5f); }
  bool CanIncrease() const;
  bool CanDecrease() const;
  void Increment();
  void Decrement();
  i32 GetPartAt(MNU_CPoint point) const;
  void SetValueFromPoint(MNU_CPoint point);
  // Places the four parts; false (reported) when the range is empty.
  bool Layout();

  MNU_CLink m_DecrementLink, m_IncrementLink, m_HandleLink, m_SurfaceLink;
  i32 m_iMin = 0;
  i32 m_iMax = 10;
  float m_fValue = 0.0f;
  i32 m_iMargin = 0;
  i32 m_iPressedPart = PART_NONE;
  i32 m_iOverPart = PART_NONE;
  i32 m_iOrientation = HORIZONTAL;
  MNU_CRect m_DecrementRect, m_IncrementRect, m_HandleRect, m_SurfaceRect;
  u8 m_Flags = F_ENABLED | F_STEPS;

 private:
  void SetPartStates();
  // Activates the element when the rounded value differs from `before`.
  void Announce(MNU_CElement* pElement, i32 before);
};
