// The visitor interface of the library (every object's Accept calls the
// operation for its own kind), the walk over a package's widgets, the link
// solver and the load visitor's state.
#pragma once
#include <string>

#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_xml.h"
#include "platform/types.h"

class MNU_CAction;
class MNU_CArea;
class MNU_CAreaInstance;
class MNU_CButton;
class MNU_CButtonInstance;
class MNU_CCheckable;
class MNU_CCheckBox;
class MNU_CCheckBoxInstance;
class MNU_CContinueAction;
class MNU_CCursor;
class MNU_CEditBox;
class MNU_CElement;
class MNU_CFocusable;
class MNU_CGotoFrameAction;
class MNU_CImage;
class MNU_CImageProperty;
class MNU_CKeyframe;
class MNU_CLink;
class MNU_CLinkTags;
class MNU_CList;
class MNU_CMaterial;
class MNU_CPackage;
class MNU_CPage;
class MNU_CPlaceholder;
class MNU_CPositionProperty;
class MNU_CProperty;
class MNU_CRadioButton;
class MNU_CRadioButtonInstance;
class MNU_CRectProperty;
class MNU_CSlider;
class MNU_CStopAction;
class MNU_CText;
class MNU_CTextProperty;
class FNT_CFont;
class FNT_CPixmapFont;
class FNT_CExternalFont;

// Every operation does nothing here.
class MNU_CVisitor {
 public:
  virtual ~MNU_CVisitor() = default;
  virtual void VisitPackage(MNU_CPackage*) {}
  virtual void VisitText(MNU_CText*) {}
  virtual void VisitImage(MNU_CImage*) {}
  virtual void VisitList(MNU_CList*) {}
  virtual void VisitEditBox(MNU_CEditBox*) {}
  virtual void VisitPlaceholder(MNU_CPlaceholder*) {}
  virtual void VisitSlider(MNU_CSlider*) {}
  virtual void VisitAreaInstance(MNU_CAreaInstance*) {}
  virtual void VisitButtonInstance(MNU_CButtonInstance*) {}
  virtual void VisitCheckBoxInstance(MNU_CCheckBoxInstance*) {}
  virtual void VisitRadioButtonInstance(MNU_CRadioButtonInstance*) {}
  virtual void VisitArea(MNU_CArea*) {}
  virtual void VisitPage(MNU_CPage*) {}
  virtual void VisitButton(MNU_CButton*) {}
  virtual void VisitCheckBox(MNU_CCheckBox*) {}
  virtual void VisitCursor(MNU_CCursor*) {}
  virtual void VisitElement(MNU_CElement*) {}
  virtual void VisitKeyframe(MNU_CKeyframe*) {}
  virtual void VisitProperty(MNU_CProperty*) {}
  virtual void VisitRectProperty(MNU_CRectProperty*) {}
  virtual void VisitPositionProperty(MNU_CPositionProperty*) {}
  virtual void VisitTextProperty(MNU_CTextProperty*) {}
  virtual void VisitImageProperty(MNU_CImageProperty*) {}
  virtual void VisitFocusable(MNU_CFocusable*) {}
  virtual void VisitCheckable(MNU_CCheckable*) {}
  virtual void VisitRadioButton(MNU_CRadioButton*) {}
  virtual void VisitLinkTags(MNU_CLinkTags*) {}
  virtual void VisitMaterial(MNU_CMaterial*) {}
  virtual void VisitGotoFrame(MNU_CGotoFrameAction*) {}
  virtual void VisitContinue(MNU_CContinueAction*) {}
  virtual void VisitStop(MNU_CStopAction*) {}
  virtual void VisitFont(FNT_CFont*) {}
  virtual void VisitPixmapFont(FNT_CPixmapFont*) {}
  virtual void VisitExternalFont(FNT_CExternalFont*) {}
};

// Walks a package: its templates, their elements, each element's widget
// and key frames, and each key frame's actions.
class MNU_CWidgetVisitor : public MNU_CVisitor {
 public:
  void VisitPackage(MNU_CPackage* pPackage) override;
  void VisitArea(MNU_CArea* pArea) override;
  void VisitPage(MNU_CPage* pPage) override;
  void VisitCursor(MNU_CCursor* pCursor) override;
  void VisitElement(MNU_CElement* pElement) override;
  void VisitFocusable(MNU_CFocusable* pElement) override;
  void VisitKeyframe(MNU_CKeyframe* pKeyframe) override;
  void VisitButton(MNU_CButton* pButton) override;
  void VisitCheckBox(MNU_CCheckBox* pCheckBox) override;
  void VisitCheckable(MNU_CCheckable* pElement) override;
  void VisitRadioButton(MNU_CRadioButton* pElement) override;
  void VisitButtonInstance(MNU_CButtonInstance* pWidget) override;
  void VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget) override;
  void VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget) override;

 protected:
  MNU_CPackage* m_pPackage = nullptr;
};

// Turns link names into templates once a package is read.
class MNU_CLinkSolverVisitor : public MNU_CWidgetVisitor {
 public:
  explicit MNU_CLinkSolverVisitor(const MNU_CPackageList& packages) : m_Packages(packages) {}

  void SolveLink(MNU_CLink* pLink);
  i32 GetUnresolvedCount() const { return m_nUnresolved; }

  void VisitPackage(MNU_CPackage* pPackage) override;

  void VisitAreaInstance(MNU_CAreaInstance* pWidget) override;
  void VisitList(MNU_CList* pWidget) override;
  void VisitEditBox(MNU_CEditBox* pWidget) override;
  void VisitSlider(MNU_CSlider* pWidget) override;
  void VisitGotoFrame(MNU_CGotoFrameAction* pAction) override;
  void VisitContinue(MNU_CContinueAction* pAction) override;
  void VisitStop(MNU_CStopAction* pAction) override;

 private:
  void SolveAction(MNU_CAction* pAction);
  // Solves a link along which a template is drawn or measured; one that
  // leads back to the template being solved is dropped with an error line.
  void SolveDrawnLink(MNU_CLink* pLink);

  i32 m_nUnresolved = 0;
  MNU_CArea* m_pTemplate = nullptr;  // the template being solved
  const MNU_CPackageList& m_Packages;
};

// Reads one package document into a package: opens the file, then its
// package visit reads the whole document, each object reading its own
// children through the visit operation of its kind.
class MNU_CLoadVisitor : public MNU_CVisitor {
 public:
  // Longest path opened (characters).
  static constexpr size_t MAX_PATH_LENGTH = 1023;

  MNU_CLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath, const MNU_CPackageList& packages);

  // Reads the file below the root folder from disk and parses it.
  virtual bool Open(const char* szPath);

  void VisitPackage(MNU_CPackage* pPackage) override;
  void VisitText(MNU_CText* pWidget) override;
  void VisitImage(MNU_CImage* pWidget) override;
  void VisitList(MNU_CList* pWidget) override;
  void VisitEditBox(MNU_CEditBox* pWidget) override;
  void VisitSlider(MNU_CSlider* pWidget) override;
  void VisitAreaInstance(MNU_CAreaInstance* pWidget) override;
  void VisitButtonInstance(MNU_CButtonInstance* pWidget) override;
  void VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget) override;
  void VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget) override;
  void VisitArea(MNU_CArea* pArea) override;
  void VisitPage(MNU_CPage* pPage) override;
  void VisitButton(MNU_CButton* pButton) override;
  void VisitCheckBox(MNU_CCheckBox* pCheckBox) override;
  void VisitCursor(MNU_CCursor* pCursor) override;
  void VisitElement(MNU_CElement* pElement) override;
  void VisitKeyframe(MNU_CKeyframe* pKeyframe) override;
  void VisitProperty(MNU_CProperty* pProperty) override;
  void VisitRectProperty(MNU_CRectProperty* pProperty) override;
  void VisitPositionProperty(MNU_CPositionProperty* pProperty) override;
  void VisitTextProperty(MNU_CTextProperty* pProperty) override;
  void VisitImageProperty(MNU_CImageProperty* pProperty) override;
  void VisitFocusable(MNU_CFocusable* pElement) override;
  void VisitCheckable(MNU_CCheckable* pElement) override;
  void VisitRadioButton(MNU_CRadioButton* pElement) override;
  void VisitLinkTags(MNU_CLinkTags* pTags) override;
  void VisitMaterial(MNU_CMaterial* pMaterial) override;
  void VisitGotoFrame(MNU_CGotoFrameAction* pAction) override;
  void VisitContinue(MNU_CContinueAction* pAction) override;
  void VisitStop(MNU_CStopAction* pAction) override;
  void VisitExternalFont(FNT_CExternalFont* pFont) override;

  MNU_CXml& GetXml() { return m_xml; }
  MNU_CPackage* GetPackage() const { return m_pPackage; }
  const std::string& GetRootPath() const { return m_RootPath; }
  const MNU_CPackageList& GetLoadedPackages() const { return m_Packages; }
  float GetVersion() const { return m_fVersion; }
  i32 GetUnresolvedCount() const { return m_nUnresolved; }
  MNU_CArea* GetLastActiveArea() const { return m_pLastActiveArea; }
  // A broken rule of the document stopped the reading (an "[Error]" line
  // names it); the package must then not be used.
  bool HasFailed() const { return m_bFailed; }

 protected:
  // The current element's next child of that exact name becomes the
  // current child; false (position kept) when there is none.
  bool Child(const char* szName);
  // The child's text read in its form; false (output kept) when absent.
  bool ChildText(const char* szName, std::string* pText);
  bool ChildName(const char* szName, std::string* pName);
  bool ChildInt(const char* szName, i32* pValue);
  bool ChildFlag(const char* szName, bool* pValue);
  bool ChildReal(const char* szName, float* pValue);
  // Reads a link's tags from the named child; false when absent.
  bool ChildLink(const char* szName, MNU_CLink* pLink);
  // The value of a word list, or -1 after an "[Error]" line that stops
  // the reading when fatal is set.
  i32 Word(i32 eTagType, const std::string& word, bool bFatal);
  void Fail(const char* szWhere, const char* szWhat, const std::string& value);
  void ReadElements(MNU_CArea* pArea);
  void ReadFonts();

  MNU_CXml m_xml;
  MNU_CArea* m_pLastActiveArea = nullptr;
  MNU_CPackage* m_pPackage;
  float m_fVersion = 0.0f;
  std::string m_RootPath;
  MNU_CPackageList m_Packages;
  i32 m_nUnresolved = 0;
  std::string m_FontPath;
  bool m_bFailed = false;
};

// The value forms of the package files.
namespace MNU_Value {
// Leading blanks, an optional sign, digits (wrapping); stops at any other
// character; 0 without digits. The position after the number is returned
// through pEnd when given.
i32 ParseInt(const char* szText, const char** pEnd = nullptr);
// A decimal number; 0 when there is none or it is not finite.
float ParseReal(const char* szText, const char** pEnd = nullptr);
}  // namespace MNU_Value
