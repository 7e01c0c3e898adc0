/*
 * Walks a package from its templates down to the actions of its key frames, and uses that walk to
 * turn link names into pointers to areas. The walker passes special kinds on to general ones, so a
 * derived visitor overrides only the operations it needs. The link solver looks in the package
 * being visited first, then in the loaded ones, and deletes a link's tags once it is solved. Links
 * that are drawn are also tested for cycles, because a template that draws itself would never
 * finish; action links are not. Names not found and links dropped add to one count.
 */
#include "menu/mnu/mnu_visitor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_editbox.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "base/log/log.h"
#include "platform/crt.h"

namespace {
constexpr const char* kModule = "MNU_Visitor";
}  // namespace

// --- widget walk ------------------------------------------------------------

void MNU_CWidgetVisitor::VisitPackage(MNU_CPackage* pPackage) {
  if (!MNU_ASSERT(pPackage, "pPackage")) return;
  m_pPackage = pPackage;
  for (const auto& t : pPackage->GetTemplates()) t->Accept(this);
}

void MNU_CWidgetVisitor::VisitArea(MNU_CArea* pArea) {
  if (!MNU_ASSERT(pArea, "pArea")) return;
  for (const auto& e : pArea->GetElements()) e->Accept(this);
}

// The calls are virtual, so an override of VisitArea also receives pages and cursors, and buttons
// and check boxes through the operations below.
void MNU_CWidgetVisitor::VisitPage(MNU_CPage* pPage) { VisitArea(pPage); }
void MNU_CWidgetVisitor::VisitCursor(MNU_CCursor* pCursor) { VisitArea(pCursor); }

void MNU_CWidgetVisitor::VisitElement(MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return;
  // An element may have no widget. When it has one, it is visited before the key frames.
  if (pElement->GetWidget() != nullptr) pElement->GetWidget()->Accept(this);
  for (const auto& k : pElement->GetKeyframes()) k->Accept(this);
}

void MNU_CWidgetVisitor::VisitFocusable(MNU_CFocusable* pElement) { VisitElement(pElement); }

void MNU_CWidgetVisitor::VisitKeyframe(MNU_CKeyframe* pKeyframe) {
  if (!MNU_ASSERT(pKeyframe, "pKeyframe")) return;
  for (const auto& a : pKeyframe->GetActions()) a->Accept(this);
}

void MNU_CWidgetVisitor::VisitButton(MNU_CButton* p) { VisitArea(p); }
void MNU_CWidgetVisitor::VisitCheckBox(MNU_CCheckBox* p) { VisitButton(p); }
void MNU_CWidgetVisitor::VisitCheckable(MNU_CCheckable* p) { VisitElement(p); }
void MNU_CWidgetVisitor::VisitRadioButton(MNU_CRadioButton* p) { VisitElement(p); }
// All three instance kinds end in VisitAreaInstance, which lets the link solver and the cycle
// search handle them with a single override.
void MNU_CWidgetVisitor::VisitButtonInstance(MNU_CButtonInstance* w) { VisitAreaInstance(w); }
void MNU_CWidgetVisitor::VisitCheckBoxInstance(MNU_CCheckBoxInstance* w) { VisitAreaInstance(w); }
void MNU_CWidgetVisitor::VisitRadioButtonInstance(MNU_CRadioButtonInstance* w) { VisitAreaInstance(w); }

// --- link solver ------------------------------------------------------------

void MNU_CLinkSolverVisitor::SolveLink(MNU_CLink* pLink) {
  // The names are read from the tags, so callers delete the tags only after this.
  if (!MNU_ASSERT(pLink && pLink->GetLinkTags(), "pAreaLink && pAreaLink->GetLinkTags()")) return;
  const MNU_CLinkTags* tags = pLink->GetLinkTags();
  MNU_CPackage* package = nullptr;
  // Comparing with the current package first lets a template link to its neighbours without the
  // package being in the list of loaded ones.
  if (m_pPackage != nullptr && tags->m_PackageName == m_pPackage->GetName()) {
    package = m_pPackage;
  } else {
    package = MNU_CUtil::FindPackage(m_Packages, tags->m_PackageName.c_str());
  }
  // An empty area name stands for no target.
  MNU_CArea* target = package != nullptr && !tags->m_AreaName.empty()
                          ? MNU_CUtil::FindPage(package, tags->m_AreaName.c_str())
                          : nullptr;
  // The package is stored even when its area is missing: a known package with an unknown area
  // "Popup" leaves m_pPackage set, m_pTarget null and the count one higher. An empty area name is
  // not counted.
  pLink->m_pPackage = package;
  pLink->m_pTarget = target;
  if (target == nullptr && !tags->m_AreaName.empty()) ++m_nUnresolved;
}

namespace {

// The templates an area draws or measures through its widgets' links.
class DrawnLinks : public MNU_CWidgetVisitor {
 public:
  std::vector<MNU_CArea*> targets;
  void VisitAreaInstance(MNU_CAreaInstance* w) override { Add(w->GetLink()); }
  void VisitList(MNU_CList* w) override {
    for (MNU_CLink* l : {&w->m_ItemLink, &w->m_HeaderLink, &w->m_FooterLink}) Add(*l);
  }
  void VisitEditBox(MNU_CEditBox* w) override {
    Add(w->m_FieldLink);
    Add(w->m_CursorLink);
  }
  void VisitSlider(MNU_CSlider* w) override {
    for (MNU_CLink* l : {&w->m_DecrementLink, &w->m_IncrementLink, &w->m_HandleLink, &w->m_SurfaceLink}) Add(*l);
  }

 private:
  // Links without a target are skipped, so the search sees only what has been solved so far. That
  // is enough, since the link that would close a cycle is itself tested when its turn comes.
  void Add(const MNU_CLink& l) {
    if (l.m_pTarget != nullptr) targets.push_back(l.m_pTarget);
  }
};

// True when `to` is drawn from `from` through solved links (each template
// is looked at once, so the walk ends on any shape of links).
bool Draws(MNU_CArea* from, MNU_CArea* to) {
  // The list is both the queue and the record of visited templates. It grows during the loop, so
  // it is walked by index; iterators could be invalidated by push_back.
  std::vector<MNU_CArea*> seen{from};
  for (size_t i = 0; i < seen.size(); ++i) {
    // Testing the start as well catches a template linked directly to itself. If A already draws B
    // and B's link to A is being solved, the search starts at A, reaches B and returns true.
    if (seen[i] == to) return true;
    DrawnLinks links;
    seen[i]->Accept(&links);
    for (MNU_CArea* t : links.targets)
      if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
  }
  return false;
}

}  // namespace

// The walk is repeated here instead of calling the base version because m_pTemplate must name each
// template before its links are visited. It is reset afterwards, and without it SolveDrawnLink
// makes no cycle test.
void MNU_CLinkSolverVisitor::VisitPackage(MNU_CPackage* pPackage) {
  if (!MNU_ASSERT(pPackage, "pPackage")) return;
  m_pPackage = pPackage;
  for (const auto& t : pPackage->GetTemplates()) {
    m_pTemplate = t.get();
    t->Accept(this);
  }
  m_pTemplate = nullptr;
}

void MNU_CLinkSolverVisitor::SolveDrawnLink(MNU_CLink* pLink) {
  SolveLink(pLink);
  MNU_CArea* target = pLink->m_pTarget;
  // The search runs from the target back to the current template, so the link must already be
  // solved.
  if (target == nullptr || m_pTemplate == nullptr || !Draws(target, m_pTemplate)) return;
  LOG_Printf("[Error] MNU_CLinkSolverVisitor::SolveLink() - The link from \"%s\" to \"%s\" draws its own "
             "template: it is dropped\n",
             m_pTemplate->GetName(), target->GetName());
  // A dropped link loses its package too, unlike one whose area was not found. SolveLink did not
  // count it, as it had a target, so it is counted once here.
  pLink->m_pTarget = nullptr;
  pLink->m_pPackage = nullptr;
  ++m_nUnresolved;
}

// No cycle test is made: an action's target is not drawn through the link, so it may well be the
// action's own template.
void MNU_CLinkSolverVisitor::SolveAction(MNU_CAction* pAction) {
  if (!MNU_ASSERT(pAction, "pAction")) return;
  SolveLink(&pAction->GetLink());
  pAction->GetLink().DeleteLinkTags();
}

void MNU_CLinkSolverVisitor::VisitAreaInstance(MNU_CAreaInstance* w) {
  SolveDrawnLink(&w->GetLink());
  w->GetLink().DeleteLinkTags();
}

void MNU_CLinkSolverVisitor::VisitList(MNU_CList* w) {
  // Each link is judged alone, so dropping the header's template leaves the item and footer links
  // in force.
  for (MNU_CLink* l : {&w->m_ItemLink, &w->m_HeaderLink, &w->m_FooterLink}) SolveDrawnLink(l);
  for (MNU_CLink* l : {&w->m_ItemLink, &w->m_HeaderLink, &w->m_FooterLink}) l->DeleteLinkTags();
}

void MNU_CLinkSolverVisitor::VisitEditBox(MNU_CEditBox* w) {
  SolveDrawnLink(&w->m_FieldLink);
  SolveDrawnLink(&w->m_CursorLink);
  w->m_FieldLink.DeleteLinkTags();
  w->m_CursorLink.DeleteLinkTags();
  // The caret shows only while the box has the focus.
  if (w->m_CursorLink.m_pTarget != nullptr) w->m_CursorLink.m_pTarget->SetVisible(false, false);
}

void MNU_CLinkSolverVisitor::VisitSlider(MNU_CSlider* w) {
  for (MNU_CLink* l : {&w->m_DecrementLink, &w->m_IncrementLink, &w->m_HandleLink, &w->m_SurfaceLink}) SolveDrawnLink(l);
  for (MNU_CLink* l : {&w->m_DecrementLink, &w->m_IncrementLink, &w->m_HandleLink, &w->m_SurfaceLink}) {
    l->DeleteLinkTags();
  }
}

// The three action kinds are solved alike; one whose tags name no area simply keeps a null target.
void MNU_CLinkSolverVisitor::VisitGotoFrame(MNU_CGotoFrameAction* a) { SolveAction(a); }
void MNU_CLinkSolverVisitor::VisitContinue(MNU_CContinueAction* a) { SolveAction(a); }
void MNU_CLinkSolverVisitor::VisitStop(MNU_CStopAction* a) { SolveAction(a); }

// --- load visitor -----------------------------------------------------------

MNU_CLoadVisitor::MNU_CLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                   const MNU_CPackageList& packages)
    : m_pPackage(pPackage), m_Packages(packages) {
  MNU_ASSERT(pPackage, "pPackage");
  // A null or empty root leaves m_RootPath empty and returns, since the next check reads the last
  // character and needs at least one. The results of the other checks are not used, so the path is
  // stored as given.
  if (!MNU_ASSERT(szRootPath && szRootPath[0] != '\0', "szRootPath && szRootPath[0] != '\\0'")) return;
  // The root must not end in a backslash because opening a file adds its own: "menus\" with
  // "a.xml" would become "menus\\a.xml".
  MNU_ASSERT(szRootPath[std::strlen(szRootPath) - 1] != '\\', "szRootPath[strlen(szRootPath)-1] != '\\\\'");
  MNU_ASSERT(std::strstr(szRootPath, "//") == nullptr && std::strstr(szRootPath, "\\\\") == nullptr,
             "!strstr(szRootPath, \"//\") && !strstr(szRootPath, \"\\\\\\\\\")");
  m_RootPath = szRootPath;
}
