// The stack of shown pages: routes every key and mouse event to the top
// page, and updates and draws the pages from the last exclusive one up.
#pragma once
#include <vector>

#include "menu/mnu/mnu_types.h"

class MNU_CFocusable;
class MNU_CPage;

class MNU_CPageStack {
 public:
  struct Entry {
    MNU_CPage* page;
    u8 exclusive;
  };

  MNU_CPageStack(bool bAnimate, bool bNotify) : m_bNotify(bNotify), m_bAnimate(bAnimate) {}

  // The base page when bBase, else the top one; null when empty.
  MNU_CPage* GetTopPage(bool bBase = false) const;
  void PushPage(MNU_CPage* pPage, bool bExclusive);
  void PopPage(bool bToExclusive);
  void Update(float dt);
  void Draw();
  void OnKeyDown(const MNU_CKeyEvent& event);
  void OnKeyUp(const MNU_CKeyEvent& event);
  void OnMouseDown(const MNU_CMouseButtonEvent& event);
  void OnMouseUp(const MNU_CMouseButtonEvent& event);
  void OnMouseDoubleClick(const MNU_CMouseButtonEvent& event);
  void OnMouseMove(const MNU_CMouseMoveEvent& event);
  void SetMousePosition(MNU_CPoint point);

  i32 GetCount() const { return m_nCount; }
  i32 GetBase() const { return m_iBase; }
  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  MNU_CPoint GetMousePosition() const { return m_LastMouse; }
  // True from a page's push or pop until the next update has run: the
  // frame of the change, while the game's input is held.
  bool IsInTransition() const { return m_bTransition; }
  // Forgets every page and frees the storage (at the menu system's end).
  void Release() {
    std::vector<Entry>().swap(m_Entries);
    m_nCount = 0;
    m_iBase = 0;
    m_bTransition = false;
  }

 private:
  void MoveToLastMouse();
  void FollowFocus(MNU_CPage* pPage, const MNU_CFocusable* pBefore);

  std::vector<Entry> m_Entries;
  i32 m_nCount = 0;
  i32 m_iBase = 0;
  u8 m_bNotify;
  u8 m_bAnimate;
  MNU_CPoint m_LastMouse;
  bool m_bTransition = false;
};
