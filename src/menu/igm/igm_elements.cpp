// The element records of the manager, the manager's ownership of them, and
// the string list of list pages.
#include <cstring>

#include "base/memory/allocator.h"
#include "menu/igm/igm_manager.h"

IGM_Element::~IGM_Element() = default;

IGM_ListPage::~IGM_ListPage() { Clear(); }

void IGM_ListPage::AddString(char* text) { m_Strings.push_back(text); }

void IGM_ListPage::RemoveString(const char* text) {
  const char* wanted = text ? text : "";
  size_t k = 0;
  for (; k < m_Strings.size(); ++k) {
    if (std::strcmp(m_Strings[k] ? m_Strings[k] : "", wanted) == 0) break;
  }
  if (k == m_Strings.size()) return;
  if (m_Current < GetCount()) ++m_Current;
  MEM_Free(m_Strings[k]);
  m_Strings.erase(m_Strings.begin() + static_cast<std::ptrdiff_t>(k));
  if (static_cast<i32>(k) < m_Current) --m_Current;
  Refresh();
}

void IGM_ListPage::Clear() {
  for (char* s : m_Strings) MEM_Free(s);
  m_Strings.clear();
  m_Current = 0;
  m_Selected = 0;
  m_SelectedLine = 0;
}

const char* IGM_ListPage::GetCurrent() const {
  return m_Current >= 0 && m_Current < GetCount() ? m_Strings[static_cast<size_t>(m_Current)] : nullptr;
}

bool IGM_Manager::Update() {
  IGM_Page* top = GetTopPage();
  if (top) top->Update();
  TickFades();
  return top != nullptr;
}
