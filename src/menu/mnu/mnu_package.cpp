/*
 * Holds the life cycle and lookups of a package. It owns its templates, materials and substitute
 * fonts outright, while the listed fonts are handed back to the font server. Font lookup tries the
 * substitutes before the listed fonts, and a change of default material is passed on to the
 * materials already added.
 */
#include "menu/mnu/mnu_package.h"

#include <cstring>

#include "menu/mnu/fnt_font_server.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_Package";
}  // namespace

const MNU_CString* MNU_gpLabelOverride = nullptr;
MNU_CMaterial* MNU_gpMaterialOverride = nullptr;

MNU_CPackage::MNU_CPackage(const char* szName) {
  if (!MNU_ASSERT(szName, "szName")) return;
  MNU_ASSERT(std::strlen(szName) < MAX_NAME, "strlen(szName) < MAX_NAME");
  SetName(szName);
}

MNU_CPackage::~MNU_CPackage() {
  // Cleared by hand because members would otherwise be destroyed after this body, when the fonts
  // are already released.
  m_Templates.clear();
  m_Materials.clear();
  if (!m_Fonts.empty()) {
    FNT_CFontServer* server = FNT_CFontServer::GetSingleton();
    for (FNT_CFont* f : m_Fonts) {
      if (server != nullptr) server->ReleaseFont(f);
    }
  }
  m_Fonts.clear();
  for (auto& s : m_Substitutes) delete s.second;
  m_Substitutes.clear();
}

void MNU_CPackage::Accept(MNU_CVisitor* v) { v->VisitPackage(this); }

void MNU_CPackage::SetName(const char* szName) {
  m_Name = szName != nullptr ? szName : "";
  if (m_Name.size() > MAX_NAME) m_Name.resize(MAX_NAME);
}

void MNU_CPackage::AddSubstitute(const char* szName, FNT_CFont* pSubstitute) {
  if (!MNU_ASSERT(pSubstitute, "pSubstitute") || szName == nullptr) return;
  // When the name is taken, emplace inserts nothing and returns false, so the rejected font is
  // deleted here.
  if (!m_Substitutes.emplace(szName, pSubstitute).second) delete pSubstitute;
}

FNT_CFont* MNU_CPackage::FindSubstitute(const char* szName) const {
  if (szName == nullptr) return nullptr;
  auto it = m_Substitutes.find(szName);
  return it != m_Substitutes.end() ? it->second : nullptr;
}

FNT_CFont* MNU_CPackage::GetFont(const char* szName) const {
  if (szName == nullptr) return nullptr;
  if (FNT_CFont* s = FindSubstitute(szName)) return s;
  for (FNT_CFont* f : m_Fonts) {
    if (f != nullptr && std::strcmp(f->GetName(), szName) == 0) return f;
  }
  return nullptr;
}

void MNU_CPackage::SetDefaultMaterial(MNU_CMaterial* pMaterial) {
  // Materials receive both the new and the previous default, so the member may change only after
  // this loop.
  for (const auto& m : m_Materials) m->SetDefault(pMaterial, m_pDefaultMaterial);
  m_pDefaultMaterial = pMaterial;
}
