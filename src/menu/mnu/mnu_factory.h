// The library's object factory: templates, elements with their widgets,
// key frames, properties, actions and materials made by enumeration value.
// The kinds that need the engine come from two factories it hands over.
#pragma once
#include "menu/mnu/mnu_util.h"
#include "platform/types.h"

class MNU_CAction;
class MNU_CArea;
class MNU_CElement;
class MNU_CImage;
class MNU_CKeyframe;
class MNU_CLoadVisitor;
class MNU_CMaterial;
class MNU_CPackage;
class MNU_CPlaceholder;
class MNU_CProperty;
class MNU_CText;
class MNU_CVisitor;
class MNU_CWidget;

class MNU_CWidgetFactory {
 public:
  virtual ~MNU_CWidgetFactory() = default;
  virtual MNU_CImage* CreateImage() = 0;
  virtual MNU_CText* CreateText() = 0;
  virtual MNU_CPlaceholder* CreatePlaceholder() = 0;
  virtual MNU_CMaterial* CreateMaterial() = 0;
};

class MNU_CVisitorFactory {
 public:
  virtual ~MNU_CVisitorFactory() = default;
  virtual MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                              const MNU_CPackageList& packages) = 0;
  virtual MNU_CVisitor* CreateOtherVisitor() = 0;
};

class MNU_CFactory {
 public:
  // Takes ownership of both factories.
  static void CreateSingleton(MNU_CWidgetFactory* pWidgetFactory, MNU_CVisitorFactory* pVisitorFactory);
  static MNU_CFactory* GetSingleton();
  static void DestroySingleton();

  MNU_CMaterial* CreateMaterial();
  MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                      const MNU_CPackageList& packages);
  // Each gives null after a report for MOVIE or a value outside its table.
  MNU_CArea* CreateTemplate(i32 eKind);
  MNU_CAction* CreateAction(i32 eKind);
  MNU_CProperty* CreateProperty(i32 eType);
  MNU_CKeyframe* CreateKeyframe(i32 eType);
  MNU_CWidget* CreateWidget(i32 eType);
  MNU_CElement* CreateElement(i32 eType);

 private:
  MNU_CFactory(MNU_CWidgetFactory* w, MNU_CVisitorFactory* v) : m_pWidgetFactory(w), m_pVisitorFactory(v) {}
  ~MNU_CFactory();

  static MNU_CFactory* m_pSingleton;
  MNU_CWidgetFactory* m_pWidgetFactory;
  MNU_CVisitorFactory* m_pVisitorFactory;
};
