/*
 * Shares loaded fonts by name, with a reference count for each entry. GetFont searches the list
 * first and loads on a miss; both ways give the caller one reference, which ReleaseFont takes
 * back, deleting the font at zero. The singleton has to be created before use, and the folder set
 * by SetFontPath is handed to each load.
 */
#include "menu/mnu/fnt_font_server.h"

#include <cstring>

#include "menu/mnu/mnu_assert.h"

namespace {

constexpr const char* kModule = "FNT_FontServer";

bool NameOk(const char* szFontName) {
  return MNU_ASSERT(szFontName, "szFontName") &&
         MNU_ASSERT(std::strlen(szFontName) <= FNT_CFont::MAX_NAME_STRLEN,
                    "strlen(szFontName) <= FNT_CFont::MAX_NAME_STRLEN");
}

}  // namespace

FNT_CFontServer* FNT_CFontServer::m_pSingleton = nullptr;

void FNT_CFontServer::CreateSingleton(FNT_CFontFactory* pFactory) {
  if (!MNU_ASSERT(!m_pSingleton, "!m_pSingleton")) {
    // Ownership passes even when the call is refused, so the factory is freed here.
    delete pFactory;
    return;
  }
  m_pSingleton = new FNT_CFontServer(pFactory);
}

FNT_CFontServer* FNT_CFontServer::GetSingleton() {
  MNU_ASSERT(m_pSingleton, "m_pSingleton");
  return m_pSingleton;
}

void FNT_CFontServer::DestroySingleton() {
  if (!MNU_ASSERT(m_pSingleton, "m_pSingleton")) return;
  delete m_pSingleton;
  m_pSingleton = nullptr;
}

FNT_CFontServer::~FNT_CFontServer() {
  for (auto it = m_Fonts.begin(); it != m_Fonts.end(); ++it) {
    // Fonts still in use are reported but deleted all the same, so pointers to them end here.
    MNU_ASSERT((*it).m_iRefCount == 0, "(*it).m_iRefCount == 0");
    delete (*it).font;
  }
  delete m_pFactory;
  m_FontPath.clear();
  m_Fonts.clear();
}

void FNT_CFontServer::SetFontPath(const std::string& strFontPath) {
  if (!MNU_ASSERT(strFontPath.size(), "strFontPath.size()")) return;
  if (!MNU_ASSERT(strFontPath[strFontPath.size() - 1] == '\\', "strFontPath[strFontPath.size() - 1] == '\\\\'")) {
    return;
  }
  m_FontPath = strFontPath;
}

FNT_CFont* FNT_CFontServer::GetFont(const char* szFontName, i32 eKind) {
  if (!NameOk(szFontName)) return nullptr;
  // A hit is decided by name alone; eKind matters only for loading.
  if (FNT_CFont* f = FindFont(szFontName)) return f;
  return LoadFont(szFontName, eKind);
}

FNT_CFont* FNT_CFontServer::FindFont(const char* szFontName) {
  if (!NameOk(szFontName)) return nullptr;
  for (auto it = m_Fonts.begin(); it != m_Fonts.end(); ++it) {
    if (std::strcmp((*it).font->GetName(), szFontName) != 0) continue;
    MNU_ASSERT((*it).m_iRefCount >= 0, "(*it).m_iRefCount >= 0");
    ++(*it).m_iRefCount;
    return (*it).font;
  }
  return nullptr;
}

// Does not look for an existing entry, so a direct call can list the same name twice.
FNT_CFont* FNT_CFontServer::LoadFont(const char* szFontName, i32 eKind) {
  if (!NameOk(szFontName)) return nullptr;
  FNT_CFont* f = CreateFont(eKind);
  if (f == nullptr) return nullptr;
  if (!f->Load(m_FontPath.c_str(), szFontName)) {
    // A failed font is not cached, so the next request tries again.
    delete f;
    return nullptr;
  }
  m_Fonts.push_back({f, 1});
  return f;
}

FNT_CFont* FNT_CFontServer::CreateFont(i32 eKind) {
  return m_pFactory != nullptr ? m_pFactory->CreateFont(eKind) : nullptr;
}

void FNT_CFontServer::ReleaseFont(FNT_CFont* pFont) {
  if (!MNU_ASSERT(pFont, "pFont")) return;
  for (auto it = m_Fonts.begin(); it != m_Fonts.end(); ++it) {
    if ((*it).font != pFont) continue;
    if ((*it).m_iRefCount < 0) return;
    if ((*it).m_iRefCount >= 1) --(*it).m_iRefCount;
    if ((*it).m_iRefCount == 0) {
      delete (*it).font;
      // Erasing invalidates the iterator, hence the return right after it.
      m_Fonts.erase(it);
    }
    return;
  }
}
