// A page: the template kind shown as one screen, with its interaction
// state (focused, hovered, pressed and captured elements), its handlers and
// a stack of mouse cursors.
#pragma once
#include <vector>

#include "menu/mnu/mnu_area.h"

class MNU_CFocusable;
class MNU_CFocusableHandler;
class MNU_CPage;

class MNU_CPageHandler {
 public:
  virtual ~MNU_CPageHandler() = default;
  virtual bool OnActivate(MNU_CPage*) { return false; }
  virtual bool OnDeactivate(MNU_CPage*) { return false; }
  virtual bool OnCovered(MNU_CPage*, MNU_CPage* /*pTop*/) { return false; }
  virtual bool OnUncovered(MNU_CPage*, MNU_CPage* /*pRemoved*/) { return false; }
  virtual bool OnUpdate(MNU_CPage*, float /*dt*/) { return false; }

  u8 m_bEnabled = 1;
};

class MNU_CPage : public MNU_CArea {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Update(float dt) override;
  i32 GetType() const override { return MNU_PAGE; }

  // The last focusable element, in page order, whose rectangle holds the
  // point.
  MNU_CElement* GetElementAt(MNU_CPoint point);
  // The focus follows the first selected focusable element.
  void UpdateFocus();
  void UpdateCapture(MNU_CElement* pElement);
  void OnMouseMove(const MNU_CMouseMoveEvent& event);
  void AddHandler(MNU_CPageHandler* pHandler);
  void AddFocusableHandler(MNU_CFocusableHandler* pHandler);
  void AddElementHandler(MNU_CElementHandler* pHandler);
  void PushCursor(MNU_CCursor* pCursor, bool bPlay);
  MNU_CCursor* PopCursor();
  void DrawCursor(MNU_CPoint point);
  void Activate();
  void Deactivate();
  void Cover(MNU_CPage* pTop);
  void Uncover(MNU_CPage* pRemoved);

  MNU_CFocusable* m_pFocused = nullptr;
  MNU_CElement* m_pHovered = nullptr;
  MNU_CElement* m_pPressed = nullptr;
  MNU_CElement* m_pCaptured = nullptr;

 protected:
  template <class F>
  void Notify(F&& call);

  std::vector<MNU_CPageHandler*> m_PageHandlers;
  std::vector<MNU_CCursor*> m_Cursors;
};
