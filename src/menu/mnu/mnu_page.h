// A page: the template kind shown as one screen, with its interaction
// state (focused, hovered, pressed and captured elements), its handlers and
// a stack of mouse cursors.
#pragma once
#include <vector>

#include "menu/mnu/mnu_area.h"

class MNU_CFocusable;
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
  i32 GetType() const override { return MNU_PAGE; }

  MNU_CFocusable* m_pFocused = nullptr;
  MNU_CElement* m_pHovered = nullptr;
  MNU_CElement* m_pPressed = nullptr;
  MNU_CElement* m_pCaptured = nullptr;

 protected:
  std::vector<MNU_CPageHandler*> m_PageHandlers;
  std::vector<MNU_CCursor*> m_Cursors;
};
