/*
 * Looks things up by name or type for the menu code and prepares a page's focus. One table of
 * names serves conversion in both directions, with a count per row as its limit. The Find
 * functions return a borrowed pointer to the first match, or null. SolveNeighbors uses FindElement
 * to turn neighbour names into links between a page's elements, and InitPageFocus picks the
 * element that starts selected.
 */
#include "menu/mnu/mnu_util.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "platform/crt.h"

namespace {

constexpr const char* kModule = "MNU_Util";

// Rows are indexed by tag type and columns by type value, so the order carries meaning. Shorter
// rows end in null pointers, which m_nbTypes keeps the lookups from reaching; a new name needs its
// count raised there too.
const char* const kNames[MNU_CUtil::NB_TAG_TYPES][MNU_CUtil::MAX_TYPES] = {
    {"PAGE", "AREA", "BUTTON", "CHECKBOX", "CURSOR"},
    {"None", "Linear", "Square", "Root", "Sin", "Circle", "CircleDecel"},
    {"AREAINST", "BUTTONINST", "CHECKBOXINST", "RADIOBUTTONINST", "IMAGE", "MOVIE", "TEXT", "EDITBOX",
     "LIST", "PLACEHOLDER", "SLIDER"},
    {"LEFT", "CENTER", "RIGHT"},
    {"UP", "DOWN", "LEFT", "RIGHT"},
    {"ENABLED", "PRESSED", "DISABLED", "SELECTED", "OVER"},
    {"ENABLED", "PRESSED", "DISABLED", "SELECTED", "OVER", "CHKENABLED", "CHKPRESSED", "CHKDISABLED",
     "CHKSELECTED", "CHKOVER"},
    {"GotoFrame", "Stop", "Continue"},
    {"Pixmap", "Vector", "External"},
    {"Top and Bottom", "Left and Right"},
    {"Horizontal", "Vertical"},
};

bool TagTableOk(i32 eTagType) {
  return MNU_ASSERT(eTagType >= 0 && eTagType < MNU_CUtil::NB_TAG_TYPES,
                    "eTagType >= 0 && eTagType < NB_TAG_TYPES");
}

bool SameName(const char* a, const char* b) { return plat::StrICmp(a, b) == 0; }

}  // namespace

const i32 MNU_CUtil::m_nbTypes[NB_TAG_TYPES] = {5, 7, 11, 3, 4, 5, 10, 3, 3, 2, 2};

const char* MNU_CUtil::GetTypeName(i32 eTagType, i32 eType) {
  if (!TagTableOk(eTagType)) return nullptr;
  if (!MNU_ASSERT(eType >= 0 && eType < m_nbTypes[eTagType], "eType >=0 && eType < m_nbTypes[eTagType]")) {
    return nullptr;
  }
  return kNames[eTagType][eType];
}

// Case does not matter: "slider" in the third table gives 10. A null and an unknown name end
// alike, reported and with -1.
i32 MNU_CUtil::GetTypeFromName(i32 eTagType, const char* szName) {
  if (!TagTableOk(eTagType)) return -1;
  if (szName != nullptr) {
    for (i32 i = 0; i < m_nbTypes[eTagType]; ++i) {
      if (SameName(kNames[eTagType][i], szName)) return i;
    }
  }
  MNU_ASSERT(false, "false");
  return -1;
}

// The element must have a widget. MNU_MOVIE is in neither list, so it is reported and counts as
// not focusable.
bool MNU_CUtil::IsFocusable(const MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  switch (pElement->GetWidget()->GetType()) {
    case MNU_BUTTONINST:
    case MNU_CHECKBOXINST:
    case MNU_RADIOBUTTONINST:
    case MNU_EDITBOX:
    case MNU_LIST:
    case MNU_SLIDER:
      return true;
    case MNU_AREAINST:
    case MNU_IMAGE:
    case MNU_TEXT:
    case MNU_PLACEHOLDER:
      return false;
    default:
      MNU_ASSERT(false, "false");
      return false;
  }
}

bool MNU_CUtil::IsRadioButton(const MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  const i32 t = pElement->GetWidget()->GetType();
  // Relies on MNU_SLIDER being the highest type value; a type added above it would be reported
  // here and in IsRectState.
  if (t == MNU_MOVIE || t < 0 || t > MNU_SLIDER) {
    MNU_ASSERT(false, "false");
    return false;
  }
  return t == MNU_RADIOBUTTONINST;
}

bool MNU_CUtil::IsRectState(i32 eType) {
  if (eType == MNU_MOVIE || eType < 0 || eType > MNU_SLIDER) {
    MNU_ASSERT(false, "false");
    return false;
  }
  return eType == MNU_IMAGE || eType == MNU_TEXT || eType == MNU_PLACEHOLDER;
}

MNU_CElement* MNU_CUtil::FindElement(const MNU_CArea* pPage, const char* szName) {
  if (pPage == nullptr || szName == nullptr) return nullptr;
  for (const auto& e : pPage->GetElements()) {
    if (SameName(e->GetName(), szName)) return e.get();
  }
  return nullptr;
}

MNU_CArea* MNU_CUtil::FindPage(const MNU_CPackage* pPackage, const char* szName) {
  if (pPackage == nullptr || szName == nullptr) return nullptr;
  for (const auto& t : pPackage->GetTemplates()) {
    if (SameName(t->GetName(), szName)) return t.get();
  }
  return nullptr;
}

MNU_CMaterial* MNU_CUtil::FindMaterial(const MNU_CPackage* pPackage, const char* szName) {
  if (pPackage == nullptr || szName == nullptr) return nullptr;
  for (const auto& m : pPackage->GetMaterials()) {
    if (SameName(m->GetName().c_str(), szName)) return m.get();
  }
  return nullptr;
}

// Unlike the other lookups by name, this one compares case exactly. Null entries in the list are
// skipped.
MNU_CPackage* MNU_CUtil::FindPackage(const MNU_CPackageList& packages, const char* szName) {
  if (szName == nullptr) return nullptr;
  for (MNU_CPackage* p : packages) {
    if (p != nullptr && std::string(p->GetName()) == szName) return p;
  }
  return nullptr;
}

void MNU_CUtil::SolveNeighbors(MNU_CArea* pPage) {
  if (!MNU_ASSERT(pPage, "pPage")) return;
  for (const auto& e : pPage->GetElements()) {
    auto* f = dynamic_cast<MNU_CFocusable*>(e.get());
    if (f == nullptr) continue;
    auto* tags = f->GetNeighborTags();
    if (!MNU_ASSERT(tags, "pElement->m_NeighborTags")) continue;
    for (i32 d = 0; d < MNU_NB_DIRECTIONS; ++d) {
      const std::string& name = (*tags)[d];
      // An empty name, an unknown one and an element that is not focusable all end as a null
      // neighbour, since dynamic_cast passes null through.
      MNU_CElement* n = name.empty() ? nullptr : FindElement(pPage, name.c_str());
      f->SetNeighbor(d, dynamic_cast<MNU_CFocusable*>(n));
    }
    // Has to follow the loop, as name refers into these tags.
    f->DeleteNeighborTags();
  }
}

MNU_CFocusable* MNU_CUtil::InitPageFocus(MNU_CPage* pPage) {
  if (!MNU_ASSERT(pPage, "pPage")) return nullptr;
  pPage->m_pFocused = nullptr;
  MNU_CFocusable* firstEnabled = nullptr;
  for (const auto& e : pPage->GetElements()) {
    auto* f = dynamic_cast<MNU_CFocusable*>(e.get());
    if (f == nullptr || !f->IsEnabled()) continue;
    if (firstEnabled == nullptr) firstEnabled = f;
    // The first enabled default element wins and ends the search; otherwise the first enabled one
    // is used.
    if (f->IsDefault()) {
      pPage->m_pFocused = f;
      break;
    }
  }
  if (pPage->m_pFocused == nullptr) pPage->m_pFocused = firstEnabled;
  MNU_CFocusable* focused = pPage->m_pFocused;
  // With nothing enabled the focus stays null and selections are left as they were.
  if (focused == nullptr) return nullptr;
  // The others are unselected before the new element is selected, and m_pFocused is already set by
  // then.
  for (const auto& e : pPage->GetElements()) {
    auto* f = dynamic_cast<MNU_CFocusable*>(e.get());
    if (f != nullptr && f != focused && f->IsSelected() && f->IsEnabled()) f->Unselect();
  }
  focused->Select();
  return focused;
}
