// A menu package in memory: its templates, materials, fonts and font
// substitutes, and the drawing overrides that button instances and lists
// set around one element.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_object.h"
#include "menu/mnu/mnu_types.h"

class FNT_CFont;

// While set, text widgets show this label and image widgets this material.
extern const MNU_CString* MNU_gpLabelOverride;
extern MNU_CMaterial* MNU_gpMaterialOverride;

class MNU_CPackage : public MNU_CObject {
 public:
  static constexpr size_t MAX_NAME = 32;

  explicit MNU_CPackage(const char* szName);
  ~MNU_CPackage() override;
  MNU_CPackage(const MNU_CPackage&) = delete;
  MNU_CPackage& operator=(const MNU_CPackage&) = delete;
  void Accept(MNU_CVisitor* pVisitor) override;

  void SetName(const char* szName);
  const char* GetName() const { return m_Name.c_str(); }

  // Takes ownership; a name already present keeps its first font (the
  // later one is deleted).
  void AddSubstitute(const char* szName, FNT_CFont* pSubstitute);
  FNT_CFont* FindSubstitute(const char* szName) const;
  // The substitute for the name, else the first font of that exact name.
  FNT_CFont* GetFont(const char* szName) const;
  // A font obtained from the font server; released with the package.
  void AddFont(FNT_CFont* pFont) { m_Fonts.push_back(pFont); }
  const std::vector<FNT_CFont*>& GetFonts() const { return m_Fonts; }

  void SetDefaultMaterial(MNU_CMaterial* pMaterial);
  MNU_CMaterial* GetDefaultMaterial() const { return m_pDefaultMaterial; }

  // Take ownership.
  void AddTemplate(MNU_CArea* pTemplate) { m_Templates.emplace_back(pTemplate); }
  void AddMaterial(MNU_CMaterial* pMaterial) { m_Materials.emplace_back(pMaterial); }
  const std::vector<std::unique_ptr<MNU_CArea>>& GetTemplates() const { return m_Templates; }
  const std::vector<std::unique_ptr<MNU_CMaterial>>& GetMaterials() const { return m_Materials; }

  i16 m_wPageWidth = 640;
  i16 m_wPageHeight = 480;

 private:
  std::vector<std::unique_ptr<MNU_CArea>> m_Templates;
  std::vector<std::unique_ptr<MNU_CMaterial>> m_Materials;
  std::vector<FNT_CFont*> m_Fonts;
  std::map<std::string, FNT_CFont*> m_Substitutes;
  std::string m_Name;
  MNU_CMaterial* m_pDefaultMaterial = nullptr;
};
