#include "menu/mnu/mnu_visitor.h"

#include <cstring>

#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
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

void MNU_CWidgetVisitor::VisitPage(MNU_CPage* pPage) { VisitArea(pPage); }
void MNU_CWidgetVisitor::VisitCursor(MNU_CCursor* pCursor) { VisitArea(pCursor); }

void MNU_CWidgetVisitor::VisitElement(MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return;
  if (pElement->GetWidget() != nullptr) pElement->GetWidget()->Accept(this);
  for (const auto& k : pElement->GetKeyframes()) k->Accept(this);
}

void MNU_CWidgetVisitor::VisitFocusable(MNU_CFocusable* pElement) { VisitElement(pElement); }

void MNU_CWidgetVisitor::VisitKeyframe(MNU_CKeyframe* pKeyframe) {
  if (!MNU_ASSERT(pKeyframe, "pKeyframe")) return;
  for (const auto& a : pKeyframe->GetActions()) a->Accept(this);
}

// --- link solver ------------------------------------------------------------

void MNU_CLinkSolverVisitor::SolveLink(MNU_CLink* pLink) {
  if (!MNU_ASSERT(pLink && pLink->GetLinkTags(), "pAreaLink && pAreaLink->GetLinkTags()")) return;
  const MNU_CLinkTags* tags = pLink->GetLinkTags();
  MNU_CPackage* package = nullptr;
  if (m_pPackage != nullptr && tags->m_PackageName == m_pPackage->GetName()) {
    package = m_pPackage;
  } else {
    package = MNU_CUtil::FindPackage(m_Packages, tags->m_PackageName.c_str());
  }
  // An empty area name stands for no target.
  MNU_CArea* target = package != nullptr && !tags->m_AreaName.empty()
                          ? MNU_CUtil::FindPage(package, tags->m_AreaName.c_str())
                          : nullptr;
  pLink->m_pPackage = package;
  pLink->m_pTarget = target;
  if (target == nullptr && !tags->m_AreaName.empty()) ++m_nUnresolved;
}

void MNU_CLinkSolverVisitor::SolveAction(MNU_CAction* pAction) {
  if (!MNU_ASSERT(pAction, "pAction")) return;
  SolveLink(&pAction->GetLink());
  pAction->GetLink().DeleteLinkTags();
}

void MNU_CLinkSolverVisitor::VisitGotoFrame(MNU_CGotoFrameAction* a) { SolveAction(a); }
void MNU_CLinkSolverVisitor::VisitContinue(MNU_CContinueAction* a) { SolveAction(a); }
void MNU_CLinkSolverVisitor::VisitStop(MNU_CStopAction* a) { SolveAction(a); }

// --- load visitor -----------------------------------------------------------

MNU_CLoadVisitor::MNU_CLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                   const MNU_CPackageList& packages)
    : m_pPackage(pPackage), m_Packages(packages) {
  MNU_ASSERT(pPackage, "pPackage");
  if (!MNU_ASSERT(szRootPath && szRootPath[0] != '\0', "szRootPath && szRootPath[0] != '\\0'")) return;
  MNU_ASSERT(szRootPath[std::strlen(szRootPath) - 1] != '\\', "szRootPath[strlen(szRootPath)-1] != '\\\\'");
  MNU_ASSERT(std::strstr(szRootPath, "//") == nullptr && std::strstr(szRootPath, "\\\\") == nullptr,
             "!strstr(szRootPath, \"//\") && !strstr(szRootPath, \"\\\\\\\\\")");
  m_RootPath = szRootPath;
}
