/*
 * Brings the menu library up and down and owns the loaded packages. The constructor installs the
 * factory, interpolator and font server singletons; LoadPackage then gets a visitor from the
 * factory and lets it fill a new package, which joins the shared list once its load has succeeded.
 * Shutdown takes everything down again, packages first.
 */
#include "menu/mnu/menu_system.h"

#include <algorithm>
#include <new>

#include "menu/mnu/fnt_font_server.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_vexa.h"

MNU_CMenuSystemVexa::MNU_CMenuSystemVexa() {
  auto* visitors = new MNU_CVisitorFactoryVexa;
  auto* widgets = new MNU_CWidgetFactoryVexa;
  MNU_CFactory::CreateSingleton(widgets, visitors);
  MNU_CInterpolator::CreateSingleton(300);
  FNT_CFontServer::CreateSingleton(new FNT_CFontFactoryVexa);
}

MNU_CMenuSystemVexa::~MNU_CMenuSystemVexa() { Shutdown(); }

void MNU_CMenuSystemVexa::Shutdown() {
  // The destructor calls this again after an explicit shutdown; the flag makes that second run do
  // nothing.
  if (m_bShutDown) return;
  m_bShutDown = true;
  for (MNU_CPackage* p : m_Packages) delete p;
  m_Packages.clear();
  FNT_CFontServer::DestroySingleton();
  MNU_CInterpolator::DestroySingleton();
  MNU_CFactory::DestroySingleton();
  m_PageStack.Release();
}

MNU_CPackage* MNU_CMenuSystemVexa::LoadPackage(const char* szRootPath, const char* szFileName) {
  MNU_CFactory* factory = MNU_CFactory::GetSingleton();
  if (factory == nullptr || szFileName == nullptr) return nullptr;
  auto* package = new (std::nothrow) MNU_CPackageVexa(szFileName);
  if (package == nullptr) return nullptr;
  // The visitor sees the packages loaded so far; the new one is not yet among them.
  MNU_CLoadVisitor* visitor = factory->CreateLoadVisitor(package, szRootPath, m_Packages);
  if (visitor == nullptr) {
    delete package;
    return nullptr;
  }
  if (!visitor->Open(szFileName)) {
    delete visitor;
    delete package;
    return nullptr;
  }
  package->Accept(visitor);
  // Read before the delete, since the result lives in the visitor.
  const bool failed = visitor->HasFailed();
  delete visitor;
  if (failed) {
    delete package;
    return nullptr;
  }
  m_Packages.push_back(package);
  // Each successful load overwrites these globals, and releasing a package does not put earlier
  // values back.
  MNU_gwPageWidth = package->m_wPageWidth;
  MNU_gwPageHeight = package->m_wPageHeight;
  return package;
}

void MNU_CMenuSystemVexa::ReleasePackage(MNU_CPackage** ppPackage) {
  if (ppPackage == nullptr) return;
  MNU_CPackage* p = *ppPackage;
  if (p != nullptr) {
    // Off the list before the delete, or Shutdown would delete it a second time.
    m_Packages.erase(std::remove(m_Packages.begin(), m_Packages.end(), p), m_Packages.end());
    delete p;
  }
  *ppPackage = nullptr;
}

MNU_CPageStack* MNU_CMenuSystemVexa::GetPageStack() { return &m_PageStack; }

u32 MNU_CMenuSystemVexa::GetShownPageCount() { return static_cast<u32>(m_PageStack.GetCount()); }

u8 MNU_CMenuSystemVexa::IsInputLocked() { return m_PageStack.IsInTransition() ? 1 : 0; }
