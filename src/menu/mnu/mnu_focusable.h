// Focusable elements: the element kind that takes keyboard focus and mouse
// presses, its neighbours and state flags, and the handler interface
// through which the application hears what happens to it.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_area.h"

class MNU_CFocusable;

// Neighbour directions (tag table 4).
enum : i32 { MNU_UP = 0, MNU_DOWN = 1, MNU_LEFT = 2, MNU_RIGHT = 3, MNU_NB_DIRECTIONS = 4 };

// State indexes (tag tables 5 and 6).
enum : i32 {
  MNU_ENABLED = 0,
  MNU_PRESSED = 1,
  MNU_DISABLED = 2,
  MNU_SELECTED = 3,
  MNU_OVER = 4,
  MNU_CHKENABLED = 5,
  MNU_CHKPRESSED = 6,
  MNU_CHKDISABLED = 7,
  MNU_CHKSELECTED = 8,
  MNU_CHKOVER = 9,
};

class MNU_CFocusableHandler {
 public:
  virtual ~MNU_CFocusableHandler() = default;
  virtual bool OnSelect(MNU_CFocusable*) { return false; }
  virtual bool OnUnselect(MNU_CFocusable*) { return false; }
  virtual bool OnActivate(MNU_CFocusable*) { return false; }
  virtual bool OnCancel(MNU_CFocusable*) { return false; }
  virtual bool OnKeyDown(MNU_CFocusable*, const MNU_CKeyEvent&) { return false; }
  virtual bool OnKeyUp(MNU_CFocusable*, const MNU_CKeyEvent&) { return false; }
  virtual bool OnMouseDown(MNU_CFocusable*, const MNU_CMouseButtonEvent&) { return false; }
  virtual bool OnMouseUp(MNU_CFocusable*, const MNU_CMouseButtonEvent&) { return false; }
  virtual bool OnMouseDoubleClick(MNU_CFocusable*, const MNU_CMouseButtonEvent&) { return false; }
  virtual bool OnMouseMove(MNU_CFocusable*, const MNU_CMouseMoveEvent&) { return false; }
  virtual bool OnMouseEnter(MNU_CFocusable*) { return false; }
  virtual bool OnMouseLeave(MNU_CFocusable*) { return false; }

  u8 m_bEnabled = 1;
};

class MNU_CFocusable : public MNU_CElement {
 public:
  static constexpr i32 NB_STATES = 5;

  // State flags.
  static constexpr u8 F_DEFAULT = 0x01;
  static constexpr u8 F_ENABLED = 0x02;
  static constexpr u8 F_PRESSED = 0x04;
  static constexpr u8 F_SELECTED = 0x08;
  static constexpr u8 F_OVER = 0x10;

  explicit MNU_CFocusable(MNU_CWidget* pWidget);
  void Accept(MNU_CVisitor* pVisitor) override;
  virtual i32 GetState();
  virtual void Select();
  virtual void Unselect();
  virtual void Activate();
  virtual void Cancel();

  void SetEnabled(bool b);
  void SetPressed(bool b);
  void SetSelected(bool b);
  void SetOver(bool b);
  void SetDefault(bool b) { SetFlag(F_DEFAULT, b); }
  bool IsEnabled() const { return (m_State & F_ENABLED) != 0; }
  bool IsPressed() const { return (m_State & F_PRESSED) != 0; }
  bool IsSelected() const { return (m_State & F_SELECTED) != 0; }
  bool IsOver() const { return (m_State & F_OVER) != 0; }
  bool IsDefault() const { return (m_State & F_DEFAULT) != 0; }
  u8 GetFlags() const { return m_State; }

  // Moves the focus along the neighbours; returns the element that has it.
  MNU_CFocusable* MoveFocus(i32 direction);
  MNU_CFocusable* GetNeighbor(i32 direction) const { return m_Neighbors[direction]; }
  void SetNeighbor(i32 direction, MNU_CFocusable* p) { m_Neighbors[direction] = p; }
  // Names of the neighbours until they are solved; null afterwards.
  std::array<std::string, MNU_NB_DIRECTIONS>* GetNeighborTags() { return m_NeighborTags.get(); }
  void DeleteNeighborTags() { m_NeighborTags.reset(); }

  void AddHandler(MNU_CFocusableHandler* pHandler);
  using MNU_CElement::AddHandler;

  // Handler notifications: last added first, disabled ones skipped, stop at
  // the first that answers true.
  void NotifySelect();
  void NotifyUnselect();
  void NotifyActivate();
  void NotifyCancel();
  void NotifyKeyDown(const MNU_CKeyEvent& e);
  void NotifyKeyUp(const MNU_CKeyEvent& e);
  void NotifyMouseDown(const MNU_CMouseButtonEvent& e);
  void NotifyMouseUp(const MNU_CMouseButtonEvent& e);
  void NotifyMouseDoubleClick(const MNU_CMouseButtonEvent& e);
  void NotifyMouseMove(const MNU_CMouseMoveEvent& e);
  void NotifyMouseEnter();
  void NotifyMouseLeave();

 protected:
  void SetFlag(u8 flag, bool b) { m_State = static_cast<u8>(b ? (m_State | flag) : (m_State & ~flag)); }
  void StateChanged();
  template <class F>
  void Notify(F&& call);

  std::unique_ptr<std::array<std::string, MNU_NB_DIRECTIONS>> m_NeighborTags;
  MNU_CFocusable* m_Neighbors[MNU_NB_DIRECTIONS] = {nullptr, nullptr, nullptr, nullptr};
  u8 m_State = F_ENABLED;
  std::vector<MNU_CFocusableHandler*> m_FocusHandlers;
};
