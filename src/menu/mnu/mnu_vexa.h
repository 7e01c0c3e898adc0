// The engine's side of the menu library: materials with real textures, the
// image widget drawn through the renderer, the load visitor that reads
// packages from the PC data pack and gives pages their local texts, and the
// factories that hand these to the library.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "menu/mnu/fnt_font.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_visitor.h"
#include "menu/mnu/mnu_widget.h"

namespace gpu {
class Texture;
}
struct PCNamedTexture;
class MNU_CButtonInstance;

// The renderer entries the menus draw through: a textured quad in screen
// pixels turned about its centre, and the back buffer's size. Tests put
// recording entries in their place.
struct MNU_tdst_HostDriver {
  i32 (*pfnDrawRotatedRectangle)(float x1, float y1, float x2, float y2, float leftU, float topV, float rightU,
                                 float bottomV, u32 color0, u32 color1, u32 color2, u32 color3, float angle,
                                 u32 blendMode, gpu::Texture* texture);
  u32 (*pfnGetScreenWidth)();
  u32 (*pfnGetScreenHeight)();
};
extern MNU_tdst_HostDriver MNU_gst_HostDriver;

// Screen pixels per page unit; false (nothing to draw) while the page size
// is not positive.
bool MNU_GetPageScale(float* pScaleX, float* pScaleY);

// A file of the menus read whole: from the PC data pack (the path in lower
// case with forward slashes) when it holds it, else from disk. On disk a
// missing or empty file is logged as "[Error] <owner>::LoadFileFromDisk() -
// <kind> file '<path>' was not found" (or "is empty").
bool MNU_ReadMenuFile(const std::string& path, const char* szOwner, const char* szKind, std::vector<u8>* pData);

class MNU_CMaterialVexa : public MNU_CMaterial {
 public:
  static constexpr size_t MAX_PATH_LENGTH = 255;

  ~MNU_CMaterialVexa() override;
  void LoadTexture(MNU_CPackage* pPackage, const char* szRoot, const char* szFile) override;
  void SetDefault(MNU_CMaterial* pNewDefault, MNU_CMaterial* pPreviousDefault) override;
  void GetSize(i16* pWidth, i16* pHeight) override;

  // The texture registered under the file name, else one made from the
  // file at the path; true when the material holds a texture.
  bool LoadTextureFile(const char* szFile);
  PCNamedTexture* GetTexture() const { return m_pTexture; }
  const std::string& GetPath() const { return m_Path; }

 private:
  void ReleaseTexture();

  std::string m_Path;
  PCNamedTexture* m_pTexture = nullptr;
};

class MNU_CImageVexa : public MNU_CImage {
 public:
  // Draws the widget at this rectangle (page units) from now on.
  void SetRect(float x, float y, float width, float height);
  void Draw() override;

  u8 m_bExplicitRect = 0;
  float m_fX = 0.0f, m_fY = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
};

class MNU_CPackageVexa : public MNU_CPackage {
 public:
  using MNU_CPackage::MNU_CPackage;
};

class MNU_CLoadVisitorVexa : public MNU_CLoadVisitor {
 public:
  using MNU_CLoadVisitor::MNU_CLoadVisitor;

  // The data pack first, then the disk.
  bool Open(const char* szPath) override;
  void VisitText(MNU_CText* pWidget) override;
  void VisitButtonInstance(MNU_CButtonInstance* pWidget) override;
  void VisitElement(MNU_CElement* pElement) override;
  void VisitArea(MNU_CArea* pArea) override;
  void VisitPage(MNU_CPage* pPage) override;

  // The collected texts and labels take the local settings' texts of the
  // section, keyed by element name.
  void ApplyTexts(const char* szSection);

 private:
  MNU_CText* m_pCurrentText = nullptr;
  MNU_CButtonInstance* m_pCurrentButton = nullptr;
  std::vector<std::pair<MNU_CText*, std::string>> m_Texts;
  std::vector<std::pair<MNU_CButtonInstance*, std::string>> m_Labels;
};

class MNU_CWidgetFactoryVexa : public MNU_CWidgetFactory {
 public:
  MNU_CImage* CreateImage() override;
  MNU_CText* CreateText() override;
  MNU_CPlaceholder* CreatePlaceholder() override;
  MNU_CMaterial* CreateMaterial() override;
};

class MNU_CVisitorFactoryVexa : public MNU_CVisitorFactory {
 public:
  MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                      const MNU_CPackageList& packages) override;
  MNU_CVisitor* CreateOtherVisitor() override { return nullptr; }
};

class FNT_CFontFactoryVexa : public FNT_CFontFactory {
 public:
  FNT_CFont* CreateFont(i32 eKind) override;
};
