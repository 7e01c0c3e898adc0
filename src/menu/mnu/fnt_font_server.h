// The library-wide cache of loaded fonts, shared by reference counting.
#pragma once
#include <string>
#include <vector>

#include "menu/mnu/fnt_font.h"

class FNT_CFontServer {
 public:
  struct Entry {
    FNT_CFont* font;
    i32 m_iRefCount;
  };

  // Takes ownership of the factory.
  static void CreateSingleton(FNT_CFontFactory* pFactory);
  static FNT_CFontServer* GetSingleton();
  static void DestroySingleton();

  // The path must end with a backslash.
  void SetFontPath(const std::string& strFontPath);
  const std::string& GetFontPath() const { return m_FontPath; }
  // A cached font (one more reference) or a newly loaded one.
  FNT_CFont* GetFont(const char* szFontName, i32 eKind);
  FNT_CFont* FindFont(const char* szFontName);
  FNT_CFont* LoadFont(const char* szFontName, i32 eKind);
  // A new font of the kind, neither loaded nor cached; the caller owns it.
  FNT_CFont* CreateFont(i32 eKind);
  void ReleaseFont(FNT_CFont* pFont);
  const std::vector<Entry>& GetEntries() const { return m_Fonts; }

 private:
  explicit FNT_CFontServer(FNT_CFontFactory* pFactory) : m_pFactory(pFactory) {}
  ~FNT_CFontServer();

  static FNT_CFontServer* m_pSingleton;
  std::vector<Entry> m_Fonts;
  FNT_CFontFactory* m_pFactory;
  std::string m_FontPath;
};
