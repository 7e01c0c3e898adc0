// Templates (areas and their kinds), elements, key frames, actions and
// links: the animated content of a menu package.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_object.h"
#include "menu/mnu/mnu_property.h"
#include "menu/mnu/mnu_widget.h"

class MNU_CArea;
class MNU_CElement;
class MNU_CPackage;

// Template types (tag table 0 and GetType).
enum : i32 {
  MNU_PAGE = 0,
  MNU_AREA = 1,
  MNU_BUTTON = 2,
  MNU_CHECKBOX = 3,
  MNU_CURSOR = 4,
};

// Key-frame action kinds (tag table 7).
enum : i32 {
  MNU_ACTION_GOTOFRAME = 0,
  MNU_ACTION_STOP = 1,
  MNU_ACTION_CONTINUE = 2,
};

// Names of a link's target, kept until the link is solved.
class MNU_CLinkTags {
 public:
  std::string m_AreaName;
  std::string m_PackageName;
};

// A link to a template, possibly of another package.
class MNU_CLink {
 public:
  MNU_CLink() : m_pTags(new MNU_CLinkTags) {}
  MNU_CLinkTags* GetLinkTags() const { return m_pTags.get(); }
  void DeleteLinkTags() { m_pTags.reset(); }

  MNU_CArea* m_pTarget = nullptr;
  MNU_CPackage* m_pPackage = nullptr;

 private:
  std::unique_ptr<MNU_CLinkTags> m_pTags;
};

class MNU_CAction : public MNU_CObject {
 public:
  virtual void Execute() = 0;
  virtual i32 GetType() const = 0;
  MNU_CLink& GetLink() { return m_Link; }

 protected:
  MNU_CLink m_Link;
};

class MNU_CGotoFrameAction : public MNU_CAction {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  // Sets the target's time to the frame's start, running actions.
  void Execute() override;
  i32 GetType() const override { return MNU_ACTION_GOTOFRAME; }

  i32 m_iFrameIdx = 0;
};

class MNU_CStopAction : public MNU_CAction {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Execute() override;
  i32 GetType() const override { return MNU_ACTION_STOP; }
};

class MNU_CContinueAction : public MNU_CAction {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Execute() override;
  i32 GetType() const override { return MNU_ACTION_CONTINUE; }
};

class MNU_CKeyframe : public MNU_CObject {
 public:
  // Takes ownership of the property.
  explicit MNU_CKeyframe(MNU_CProperty* pProperty) : m_pProperty(pProperty) {}
  void Accept(MNU_CVisitor* pVisitor) override;

  i32 GetFrameIdx() const { return m_iFrameIdx; }
  void SetFrameIdx(i32 idx) { m_iFrameIdx = idx; }
  i32 GetInterpolation() const { return m_iInterpolation; }
  void SetInterpolation(i32 table) { m_iInterpolation = table; }
  MNU_CProperty* GetProperty() const { return m_pProperty.get(); }
  // Takes ownership.
  void AddAction(MNU_CAction* pAction) { m_Actions.emplace_back(pAction); }
  const std::vector<std::unique_ptr<MNU_CAction>>& GetActions() const { return m_Actions; }

 private:
  std::vector<std::unique_ptr<MNU_CAction>> m_Actions;
  i32 m_iFrameIdx = 0;
  std::unique_ptr<MNU_CProperty> m_pProperty;
  i32 m_iInterpolation = 0;
};

// Told around the drawing of every element of a page.
class MNU_CElementHandler {
 public:
  virtual ~MNU_CElementHandler() = default;
  virtual bool PreDraw(MNU_CElement*) { return false; }
  virtual bool PostDraw(MNU_CElement*) { return false; }

  u8 m_bEnabled = 1;
};

class MNU_CElement : public MNU_CObject {
 public:
  static constexpr size_t MAX_NAME = 32;  // 31 characters used
  // Deepest nesting of key-frame actions that set times in turn.
  static constexpr i32 MAX_ACTION_DEPTH = 16;

  // Takes ownership of the widget.
  explicit MNU_CElement(MNU_CWidget* pWidget) : m_pWidget(pWidget) {}
  ~MNU_CElement() override;
  MNU_CElement(const MNU_CElement&) = delete;
  MNU_CElement& operator=(const MNU_CElement&) = delete;
  void Accept(MNU_CVisitor* pVisitor) override;

  void SetName(const char* szName);
  const char* GetName() const { return m_Name.c_str(); }
  MNU_CWidget* GetWidget() const { return m_pWidget; }
  bool IsVisible() const { return m_bVisible; }
  void SetVisible(bool b) { m_bVisible = b; }
  i32 GetCurrentFrame() const { return m_iCurrentFrame; }

  // Index of the last key frame that has begun at fTime, -1 when none.
  i32 FindKeyframe(float fTime, i32 iFrameMs) const;
  void SetTime(float fTime, i32 iFrameMs, bool bFireActions);
  void Draw();
  // Takes ownership; kept in ascending frame index. A repeated index is
  // refused (reported, and the key frame deleted).
  void AddKeyframe(MNU_CKeyframe* pKeyframe);
  const std::vector<std::unique_ptr<MNU_CKeyframe>>& GetKeyframes() const { return m_Keyframes; }
  void AddHandler(MNU_CElementHandler* pHandler);

 protected:
  std::string m_Name;
  bool m_bVisible = true;
  i32 m_iCurrentFrame = 0;
  MNU_CWidget* m_pWidget;
  std::vector<std::unique_ptr<MNU_CKeyframe>> m_Keyframes;
  std::vector<MNU_CElementHandler*> m_Handlers;
};

class MNU_CArea : public MNU_CObject {
 public:
  static constexpr size_t MAX_NAME = 32;  // 31 characters used

  MNU_CArea() = default;
  MNU_CArea(const MNU_CArea&) = delete;
  MNU_CArea& operator=(const MNU_CArea&) = delete;
  void Accept(MNU_CVisitor* pVisitor) override;
  virtual void Update(float dt);
  virtual void Draw();
  virtual i32 GetType() const { return MNU_AREA; }

  void SetName(const char* szName);
  const char* GetName() const { return m_Name.c_str(); }
  void SetTime(float fTime, bool bFireActions);
  float GetTime() const { return m_fTime; }
  void SetFrameDuration(i32 ms) { m_iFrameMs = ms; }
  i32 GetFrameDuration() const { return m_iFrameMs; }
  bool IsPlaying() const { return m_bPlaying; }
  void SetPlaying(bool b) { m_bPlaying = b; }
  bool IsVisible() const { return m_bVisible; }
  void SetVisible(bool bVisible, bool bElements);
  // Union of the element widgets' rectangles, from (0, 0, 0, 0).
  void GetRect(MNU_CRect* pRect);
  // Takes ownership.
  void AddElement(MNU_CElement* pElement) { m_Elements.emplace_back(pElement); }
  const std::vector<std::unique_ptr<MNU_CElement>>& GetElements() const { return m_Elements; }

 protected:
  std::string m_Name;
  std::vector<std::unique_ptr<MNU_CElement>> m_Elements;
  float m_fTime = 0.0f;
  i32 m_iFrameMs = 100;
  bool m_bPlaying = false;
  bool m_bVisible = true;
};

class MNU_CCursor : public MNU_CArea {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_CURSOR; }
  // The point of the drawing that lies on the mouse position.
  void SetHotSpot(i16 x, i16 y) {
    m_OffsetX = static_cast<i16>(-x);
    m_OffsetY = static_cast<i16>(-y);
  }

  i16 m_OffsetX = 0;  // the hot spot's x, negated
  i16 m_OffsetY = 0;
};
