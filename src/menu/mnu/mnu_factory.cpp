/*
 * Menu objects are made here from enumeration values. Most kinds are built directly, while images,
 * texts, placeholders, materials and load visitors are passed on to the two factories given to
 * CreateSingleton. That call has to succeed before anything else is used, and the singleton then
 * owns both factories until DestroySingleton. CreateElement builds on CreateWidget, and
 * CreateKeyframe on CreateProperty, so an unknown value is reported once at the lower level and
 * comes back as null.
 */
#include "menu/mnu/mnu_factory.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_editbox.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_Factory";
}  // namespace

MNU_CFactory* MNU_CFactory::m_pSingleton = nullptr;

void MNU_CFactory::CreateSingleton(MNU_CWidgetFactory* pWidgetFactory, MNU_CVisitorFactory* pVisitorFactory) {
  // The single & is deliberate in effect: unlike &&, it evaluates all three checks, so each
  // failure gets its own report.
  const bool ok = MNU_ASSERT(!m_pSingleton, "!m_pSingleton") & MNU_ASSERT(pWidgetFactory, "pWidgetFactory") &
                  MNU_ASSERT(pVisitorFactory, "pVisitorFactory");
  if (!ok) {
    // Ownership passes even when creation is refused, so the caller must not use or delete either
    // factory afterwards. Deleting a null pointer does nothing.
    delete pWidgetFactory;
    delete pVisitorFactory;
    return;
  }
  m_pSingleton = new MNU_CFactory(pWidgetFactory, pVisitorFactory);
}

// The check reports a missing singleton but does not stop the call, so the caller can receive
// null.
MNU_CFactory* MNU_CFactory::GetSingleton() {
  MNU_ASSERT(m_pSingleton != nullptr, "m_pSingleton != NULL");
  return m_pSingleton;
}

void MNU_CFactory::DestroySingleton() {
  if (!MNU_ASSERT(m_pSingleton != nullptr, "m_pSingleton != NULL")) return;
  delete m_pSingleton;
  m_pSingleton = nullptr;
}

MNU_CFactory::~MNU_CFactory() {
  delete m_pWidgetFactory;
  delete m_pVisitorFactory;
}

// The factory pointer needs no test, since CreateSingleton refuses null ones.
MNU_CMaterial* MNU_CFactory::CreateMaterial() { return m_pWidgetFactory->CreateMaterial(); }

MNU_CLoadVisitor* MNU_CFactory::CreateLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                                  const MNU_CPackageList& packages) {
  return m_pVisitorFactory->CreateLoadVisitor(pPackage, szRootPath, packages);
}

MNU_CArea* MNU_CFactory::CreateTemplate(i32 eKind) {
  switch (eKind) {
    case MNU_PAGE: return new MNU_CPage;
    case MNU_AREA: return new MNU_CArea;
    case MNU_BUTTON: return new MNU_CButton;
    case MNU_CHECKBOX: return new MNU_CCheckBox;
    case MNU_CURSOR: return new MNU_CCursor;
    default: MNU_ASSERT(false, "false"); return nullptr;
  }
}

MNU_CAction* MNU_CFactory::CreateAction(i32 eKind) {
  switch (eKind) {
    case MNU_ACTION_GOTOFRAME: return new MNU_CGotoFrameAction;
    case MNU_ACTION_STOP: return new MNU_CStopAction;
    case MNU_ACTION_CONTINUE: return new MNU_CContinueAction;
    default: MNU_ASSERT(false, "false"); return nullptr;
  }
}

MNU_CProperty* MNU_CFactory::CreateProperty(i32 eType) {
  switch (eType) {
    case MNU_IMAGE: return new MNU_CImageProperty;
    case MNU_TEXT: return new MNU_CTextProperty;
    case MNU_PLACEHOLDER: return new MNU_CRectProperty;
    // These kinds share a property that carries a position; the edit box's constructor creates the
    // same class for itself.
    case MNU_AREAINST:
    case MNU_BUTTONINST:
    case MNU_CHECKBOXINST:
    case MNU_RADIOBUTTONINST:
    case MNU_EDITBOX:
    case MNU_LIST:
    case MNU_SLIDER:
      return new MNU_CPositionProperty;
    default: MNU_ASSERT(false, "false"); return nullptr;
  }
}

MNU_CKeyframe* MNU_CFactory::CreateKeyframe(i32 eType) {
  MNU_CProperty* p = CreateProperty(eType);
  return p != nullptr ? new MNU_CKeyframe(p) : nullptr;
}

MNU_CWidget* MNU_CFactory::CreateWidget(i32 eType) {
  switch (eType) {
    case MNU_AREAINST: return new MNU_CAreaInstance;
    case MNU_BUTTONINST: return new MNU_CButtonInstance;
    case MNU_CHECKBOXINST: return new MNU_CCheckBoxInstance;
    case MNU_RADIOBUTTONINST: return new MNU_CRadioButtonInstance;
    // Image, text and placeholder are abstracted behind the widget factory; the other kinds are
    // built here.
    case MNU_IMAGE: return m_pWidgetFactory->CreateImage();
    case MNU_TEXT: return m_pWidgetFactory->CreateText();
    case MNU_EDITBOX: return new MNU_CEditBox;
    case MNU_LIST: return new MNU_CList(false, true, false);
    case MNU_PLACEHOLDER: return m_pWidgetFactory->CreatePlaceholder();
    case MNU_SLIDER: return new MNU_CSlider;
    default: MNU_ASSERT(false, "false"); return nullptr;
  }
}

// The element class has to suit the widget: an edit box, for example, casts its element to
// MNU_CFocusable when its state changes and does nothing if that fails.
MNU_CElement* MNU_CFactory::CreateElement(i32 eType) {
  MNU_CWidget* w = CreateWidget(eType);
  if (w == nullptr) return nullptr;
  switch (eType) {
    case MNU_BUTTONINST:
    case MNU_EDITBOX:
    case MNU_LIST:
    case MNU_SLIDER:
      return new MNU_CFocusable(w);
    case MNU_CHECKBOXINST: return new MNU_CCheckable(w);
    case MNU_RADIOBUTTONINST: return new MNU_CRadioButton(w);
    // Any other kind that CreateWidget accepts becomes a plain element without a report, so a new
    // kind that takes focus needs its own case above.
    default: return new MNU_CElement(w);
  }
}
