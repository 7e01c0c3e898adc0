// Buttons and check boxes: shared templates whose frames show each state,
// the checkable and radio button elements, and the instance widgets that
// draw a linked template at their own position with their own state.
#pragma once
#include <vector>

#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_focusable.h"

class MNU_CMaterial;

// Template "BUTTON": a frame index per state.
class MNU_CButton : public MNU_CArea {
 public:
  MNU_CButton() : m_Timings{0, 10, 20, 30, 40} {}
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetType() const override { return MNU_BUTTON; }
  // Moves the template to the state's frame.
  void SetState(i32 iStateIndex, bool bFireActions);

  std::vector<i32> m_Timings;
};

// Template "CHECKBOX": ten states.
class MNU_CCheckBox : public MNU_CButton {
 public:
  MNU_CCheckBox() { m_Timings = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}; }
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetType() const override { return MNU_CHECKBOX; }
};

class MNU_CCheckable : public MNU_CFocusable {
 public:
  static constexpr i32 NB_STATES = 10;

  using MNU_CFocusable::MNU_CFocusable;
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetState() override;
  void Activate() override;
  virtual void SetChecked(bool b);
  bool IsChecked() const { return m_bChecked; }

 protected:
  bool m_bChecked = false;
};

class MNU_CRadioButton : public MNU_CCheckable {
 public:
  using MNU_CCheckable::MNU_CCheckable;
  void Accept(MNU_CVisitor* pVisitor) override;
  void Activate() override;
  // Checking unchecks every radio button reached through neighbours.
  void SetChecked(bool b) override;
};

// Widget "AREAINST": draws a linked template at its position.
class MNU_CAreaInstance : public MNU_CWidget {
 public:
  MNU_CAreaInstance() : MNU_CWidget(new MNU_CPositionProperty) {}
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_AREAINST; }
  void GetRect(MNU_CRect* pRect) override;
  void Update(float fTime) override;

  MNU_CLink& GetLink() { return m_Link; }

  bool m_bSynchronized = false;

 protected:
  MNU_CLink m_Link;
};

// Widget "BUTTONINST": a button or check box template drawn with this
// instance's own time, label and material.
class MNU_CButtonInstance : public MNU_CAreaInstance {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_BUTTONINST; }
  void GetRect(MNU_CRect* pRect) override;
  bool OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseEnter(MNU_CElement* pElement) override;
  bool OnMouseLeave(MNU_CElement* pElement) override;
  void OnStateChanged(MNU_CElement* pElement) override;

  float m_fTime = 0.0f;
  MNU_CString m_Label;
  MNU_CMaterial* m_pMaterial = nullptr;
};

class MNU_CCheckBoxInstance : public MNU_CButtonInstance {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetType() const override { return MNU_CHECKBOXINST; }
};

class MNU_CRadioButtonInstance : public MNU_CCheckBoxInstance {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetType() const override { return MNU_RADIOBUTTONINST; }
};

// Key codes that also validate (128) or cancel (129, 133).
constexpr i32 MNU_KEY_VALIDATE2 = 128;
constexpr i32 MNU_KEY_CANCEL2 = 129;
constexpr i32 MNU_KEY_CANCEL3 = 133;
