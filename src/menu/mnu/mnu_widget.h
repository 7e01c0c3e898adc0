// The widget interface every element kind draws and takes input through,
// the library's image widget and the placeholder.
#pragma once
#include "menu/mnu/mnu_object.h"
#include "menu/mnu/mnu_property.h"
#include "menu/mnu/mnu_types.h"

class MNU_CElement;
class MNU_CMaterial;

// Element instance (widget) types, tag table 2.
enum : i32 {
  MNU_AREAINST = 0,
  MNU_BUTTONINST = 1,
  MNU_CHECKBOXINST = 2,
  MNU_RADIOBUTTONINST = 3,
  MNU_IMAGE = 4,
  MNU_MOVIE = 5,
  MNU_TEXT = 6,
  MNU_EDITBOX = 7,
  MNU_LIST = 8,
  MNU_PLACEHOLDER = 9,
  MNU_SLIDER = 10,
};

class MNU_CWidget : public MNU_CObject {
 public:
  // Takes ownership of the display property.
  explicit MNU_CWidget(MNU_CProperty* pProperty) : m_pProperty(pProperty) {}
  ~MNU_CWidget() override;
  MNU_CWidget(const MNU_CWidget&) = delete;
  MNU_CWidget& operator=(const MNU_CWidget&) = delete;

  virtual void Draw() {}
  virtual i32 GetType() const = 0;
  // The display property's rectangle for the rectangle types; otherwise
  // the output is left as it was.
  virtual void GetRect(MNU_CRect* pRect);
  virtual void Update(float fTime);
  // Each input operation tells the element's handlers and answers false.
  virtual bool OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& event);
  virtual bool OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& event);
  virtual bool OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event);
  virtual bool OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event);
  virtual bool OnMouseDoubleClick(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event);
  virtual bool OnMouseMove(MNU_CElement* pElement, const MNU_CMouseMoveEvent& event);
  virtual bool OnMouseEnter(MNU_CElement* pElement);
  virtual bool OnMouseLeave(MNU_CElement* pElement);
  virtual void OnStateChanged(MNU_CElement* pElement);
  virtual bool IsCapturing() { return false; }
  virtual void GetHotSpot(MNU_CPoint* pPoint);

  MNU_CProperty* GetProperty() const { return m_pProperty; }

 protected:
  MNU_CProperty* m_pProperty;
};

class MNU_CImage : public MNU_CWidget {
 public:
  MNU_CImage() : MNU_CWidget(new MNU_CImageProperty) {}
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetType() const override { return MNU_IMAGE; }
  void SetMaterial(MNU_CMaterial* pMaterial) { m_pMaterial = pMaterial; }
  MNU_CMaterial* GetMaterial() const { return m_pMaterial; }

 protected:
  MNU_CMaterial* m_pMaterial = nullptr;
};

// A widget that draws nothing: a rectangle for the application to use.
class MNU_CPlaceholder : public MNU_CWidget {
 public:
  MNU_CPlaceholder() : MNU_CWidget(new MNU_CRectProperty) {}
  void Accept(MNU_CVisitor* pVisitor) override;
  i32 GetType() const override { return MNU_PLACEHOLDER; }
};
