// Helpers of the widget tests: a recording font, probe widgets with a
// rectangle, templates built in code and recording handlers.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu/mnu/fnt_font.h"
#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu_fixture.h"

namespace menutest {

inline std::string Narrow(const char16_t* s, i32 n) {
  std::string out;
  for (i32 i = 0; i < n; ++i) out += static_cast<char>(s[i]);
  return out;
}
inline std::string Narrow(const MNU_CString& s) { return Narrow(s.c_str(), static_cast<i32>(s.size())); }
inline MNU_CString Wide(const std::string& s) { return MNU_CString(s.begin(), s.end()); }

// Every character 32-255 is 10 units wide; the line height is 10.
class RecordingFont : public FNT_CPixmapFont {
 public:
  struct Call {
    std::string text;
    i32 x, y;
    u32 color;
    bool bold = false, italics = false, underlined = false;
  };
  RecordingFont() {
    for (i32 k = 0; k < NB_GLYPHS; ++k) GetGlyph(k)[GLYPH_ADVANCE] = 10;
    SetSize(10);
    SetName("Rec");
  }
  bool Load(const char*, const char*) override { return true; }
  void DrawString(const char16_t* s, i32 x, i32 y, float, u32 color, bool bold, bool italics, bool underlined,
                  i32 n) override {
    calls.push_back({Narrow(s, n), x, y, color, bold, italics, underlined});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& c : calls) t.push_back(c.text);
    return t;
  }
  std::vector<Call> calls;
};

// A widget of a given type whose rectangle is fixed, logging its input.
class ProbeWidget : public MNU_CWidget {
 public:
  ProbeWidget(std::vector<std::string>* log, std::string name, MNU_CRect r)
      : MNU_CWidget(new MNU_CPositionProperty), log_(log), name_(std::move(name)), rect_(r) {}
  void Accept(MNU_CVisitor*) override {}
  i32 GetType() const override { return MNU_BUTTONINST; }
  void GetRect(MNU_CRect* r) override { *r = rect_; }
  void Draw() override { Log("draw"); }
  bool OnKeyDown(MNU_CElement* e, const MNU_CKeyEvent&) override {
    Log("keydown");
    if (onKey) onKey(e);
    return false;
  }
  bool OnKeyUp(MNU_CElement* e, const MNU_CKeyEvent&) override {
    if (onKey) onKey(e);
    return false;
  }
  bool OnMouseDown(MNU_CElement*, const MNU_CMouseButtonEvent&) override {
    Log("down");
    return downAnswer;
  }
  bool OnMouseUp(MNU_CElement* e, const MNU_CMouseButtonEvent&) override {
    Log("up");
    if (onUp) onUp(e);
    if (releaseEndsCapture) capturing = false;
    return false;
  }
  bool OnMouseMove(MNU_CElement*, const MNU_CMouseMoveEvent& e) override {
    lastMove = e.position;
    return Log("move"), false;
  }
  bool OnMouseEnter(MNU_CElement*) override { return Log("enter"), false; }
  bool OnMouseLeave(MNU_CElement*) override { return Log("leave"), false; }
  bool IsCapturing() override { return capturing; }

  bool downAnswer = false;
  bool capturing = false;
  bool releaseEndsCapture = true;
  MNU_CPoint lastMove;
  // What a key pressed (after it is logged) or released on the element does.
  std::function<void(MNU_CElement*)> onKey;
  // What a release on the element does after it is logged.
  std::function<void(MNU_CElement*)> onUp;

 private:
  bool Log(const char* what) {
    if (log_ != nullptr) log_->push_back(name_ + ":" + what);
    return false;
  }
  std::vector<std::string>* log_;
  std::string name_;
  MNU_CRect rect_;
};

// A widget that records the label and material overrides when drawn.
class OverrideProbe : public MNU_CWidget {
 public:
  OverrideProbe(std::vector<std::string>* log, std::string name, MNU_CRect r)
      : MNU_CWidget(new MNU_CRectProperty), log_(log), name_(std::move(name)) {
    static_cast<MNU_CRectProperty*>(m_pProperty)->m_Rect = r;
  }
  void Accept(MNU_CVisitor*) override {}
  i32 GetType() const override { return MNU_PLACEHOLDER; }
  void Draw() override {
    if (log_ == nullptr) return;
    std::string s = name_ + "=" + (MNU_gpLabelOverride ? Narrow(*MNU_gpLabelOverride) : std::string("-"));
    if (MNU_gpMaterialOverride != nullptr) s += "+" + MNU_gpMaterialOverride->GetName();
    MNU_CPoint at = MNU_CDisplayStack::Get().GetOffset();
    s += "@" + std::to_string(at.x) + "," + std::to_string(at.y);
    log_->push_back(s);
  }
  std::vector<std::string>* log_;
  std::string name_;
};

// Adds an element holding the widget, with one key frame of the widget's
// own property kind at frame 0.
inline MNU_CElement* AddElement(MNU_CArea* area, MNU_CElement* e, const char* name) {
  e->SetName(name);
  MNU_CProperty* p = e->GetWidget()->GetProperty();
  MNU_CProperty* copy = nullptr;
  if (auto* r = dynamic_cast<MNU_CTextProperty*>(p)) {
    copy = new MNU_CTextProperty(*r);
  } else if (auto* rp = dynamic_cast<MNU_CRectProperty*>(p)) {
    copy = new MNU_CRectProperty(*rp);
  } else {
    copy = new MNU_CPositionProperty(*static_cast<MNU_CPositionProperty*>(p));
  }
  auto* k = new MNU_CKeyframe(copy);
  e->AddKeyframe(k);
  area->AddElement(e);
  return e;
}

// A template of the kind given holding one rectangle of the size given.
template <class T = MNU_CArea>
T* BoxTemplate(const char* name, i16 w, i16 h) {
  auto* t = new T;
  t->SetName(name);
  AddElement(t, new MNU_CElement(new OverrideProbe(nullptr, name, {0, w, 0, h})), name);
  t->SetTime(0.0f, false);
  return t;
}

class FocusLog : public MNU_CFocusableHandler {
 public:
  explicit FocusLog(std::vector<std::string>* log) : log_(log) {}
  bool OnSelect(MNU_CFocusable* f) override { return Log(f, "select"); }
  bool OnUnselect(MNU_CFocusable* f) override { return Log(f, "unselect"); }
  bool OnActivate(MNU_CFocusable* f) override { return Log(f, "activate"); }
  bool OnCancel(MNU_CFocusable* f) override { return Log(f, "cancel"); }

 private:
  bool Log(MNU_CFocusable* f, const char* what) {
    log_->push_back(std::string(f->GetName()) + ":" + what);
    return false;
  }
  std::vector<std::string>* log_;
};

}  // namespace menutest
