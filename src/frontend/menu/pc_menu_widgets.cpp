// Widget access by name on the top page, the three handlers many pages
// share, and hold-to-scroll of the list pages.
#include <cstring>

#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_pages.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_util.h"

namespace {

// Null comes back without a menu system or a name, so the setters below do nothing when the
// element is not on the top page. A page that is covered by another one cannot be reached by these
// functions.
MNU_CElement* FindOnTop(const char* szName) {
  if (MNU_gp_MenuSystem == nullptr || szName == nullptr) return nullptr;
  return MNU_CUtil::FindElement(MNU_gp_MenuSystem->GetPageStack()->GetTopPage(), szName);
}

// The type tag is compared before the static_cast, so a name that belongs to another kind of
// widget gives null instead of a wrongly typed pointer. `type` must therefore be the tag that goes
// with W.
template <class W>
W* WidgetOnTop(const char* szName, i32 type) {
  MNU_CElement* e = FindOnTop(szName);
  if (e == nullptr || e->GetWidget() == nullptr || e->GetWidget()->GetType() != type) return nullptr;
  return static_cast<W*>(e->GetWidget());
}

// wchar_t holds whole code points here; menu strings are UTF-16.
MNU_CString ToMenuString(const wchar_t* wsz) {
  MNU_CString out;
  if (wsz == nullptr) return out;
  for (const wchar_t* p = wsz; *p != 0; ++p) {
    const u32 c = static_cast<u32>(*p);
    // Code points above 0xFFFF become a surrogate pair. For U+1F600 the offset is 0xF600: its
    // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
    if (c > 0xFFFF && c <= 0x10FFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      // Values beyond 0x10FFFF have no UTF-16 form and turn into the replacement character U+FFFD.
      out.push_back(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return out;
}

// Acts on the release of Escape by activating the page's own "Back" button, or "Continue" where
// there is no "Back", so leaving by key runs the same handler code as the button. Returns true
// only when a button was activated.
class EscapeHandler : public MNU_CFocusableHandler {
 public:
  bool OnKeyUp(MNU_CFocusable*, const MNU_CKeyEvent& event) override {
    if (event.code != MNU_KEY_ESCAPE) return false;
    MNU_CElement* target = FindOnTop("Back");
    if (target == nullptr) target = FindOnTop("Continue");
    auto* button = dynamic_cast<MNU_CFocusable*>(target);
    if (button == nullptr) return false;
    button->Activate();
    return true;
  }
};

class RolloverSoundHandler : public MNU_CFocusableHandler {
 public:
  bool OnMouseEnter(MNU_CFocusable* pElement) override {
    const char* name = pElement->GetName();
    // Elements with either word in their name stay silent, as do hidden ones. The result is false
    // even after a sound.
    if (std::strstr(name, "Shmue") == nullptr && std::strstr(name, "Rectangle") == nullptr &&
        pElement->IsVisible()) {
      PCMenu_PlaySound(0);
    }
    return false;
  }
};

class ClickSoundHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    if (pElement->IsVisible()) PCMenu_PlaySound(1);
    return false;
  }
};

constexpr float kFirstRepeat = 0.4f;
constexpr float kNextRepeat = 0.15f;

}  // namespace

void PCMenu_SetChecked(const char* szName, bool bChecked) {
  if (auto* c = dynamic_cast<MNU_CCheckable*>(FindOnTop(szName))) c->SetChecked(bChecked);
}

void PCMenu_SetEnabled(const char* szName, bool bEnabled) {
  if (auto* f = dynamic_cast<MNU_CFocusable*>(FindOnTop(szName))) f->SetEnabled(bEnabled);
}

void PCMenu_SetVisible(const char* szName, bool bVisible) {
  if (MNU_CElement* e = FindOnTop(szName)) e->SetVisible(bVisible);
}

int PCMenu_GetSliderValue(const char* szName) {
  auto* slider = WidgetOnTop<MNU_CSlider>(szName, MNU_SLIDER);
  return slider != nullptr ? slider->GetRoundedValue() : 0;
}

void PCMenu_SetSliderValue(const char* szName, int value) {
  auto* slider = WidgetOnTop<MNU_CSlider>(szName, MNU_SLIDER);
  // Writes only when the rounded value differs, so a slider standing between two integers keeps
  // its fraction when it is set to the value it already shows.
  if (slider != nullptr && slider->GetRoundedValue() != value) slider->m_fValue = static_cast<float>(value);
}

void PCMenu_SetDefaultButton(const char* szName) {
  if (MNU_gp_MenuSystem == nullptr || szName == nullptr) return;
  MNU_CPage* page = MNU_gp_MenuSystem->GetPageStack()->GetTopPage();
  if (page == nullptr) return;
  // Visits each focusable element, not just the named one, so that the previous default is
  // switched off. A name that matches nothing leaves the page without a default.
  for (const auto& e : page->GetElements()) {
    if (auto* f = dynamic_cast<MNU_CFocusable*>(e.get())) f->SetDefault(std::strcmp(f->GetName(), szName) == 0);
  }
}

void PCMenu_SetText(const char* szName, const wchar_t* wszText) {
  if (auto* text = WidgetOnTop<MNU_CText>(szName, MNU_TEXT)) text->m_String = ToMenuString(wszText);
}

void PCMenu_SetLabel(const char* szName, const wchar_t* wszLabel) {
  MNU_CElement* e = FindOnTop(szName);
  if (e == nullptr) return;
  if (auto* button = dynamic_cast<MNU_CButtonInstance*>(e->GetWidget())) button->m_Label = ToMenuString(wszLabel);
}

// The cast to the base comes before the conversion to void*, because the receiver turns the void
// pointer back into that base type and no pointer adjustment could happen then.
void* PCMenu_NewEscapeHandler() { return static_cast<MNU_CFocusableHandler*>(new EscapeHandler); }
void* PCMenu_NewRolloverSoundHandler() { return static_cast<MNU_CFocusableHandler*>(new RolloverSoundHandler); }
void* PCMenu_NewClickSoundHandler() { return static_cast<MNU_CFocusableHandler*>(new ClickSoundHandler); }

// Starts a mouse hold on the list's header or footer arrow. Only the state is set here; the first
// repeated step is left to Update, once kFirstRepeat has passed.
bool PCMenu_ListScroll::OnMouseDown(MNU_CFocusable* pFocusable, const MNU_CMouseButtonEvent& event) {
  if (event.button != 1 || pFocusable == nullptr) return false;
  auto* list = dynamic_cast<MNU_CList*>(pFocusable->GetWidget());
  if (list == nullptr) return false;
  const i32 part = list->GetPartAt(event.position);
  if (part != MNU_CList::PART_HEADER && part != MNU_CList::PART_FOOTER) return false;
  bArrowRepeat = 1;
  bKeyRepeat = 0;
  bRepeating = 0;
  bUp = part == MNU_CList::PART_HEADER ? 1 : 0;
  fTime = 0.0f;
  pList = list;
  pElement = pFocusable;
  return false;
}

bool PCMenu_ListScroll::OnKeyDown(MNU_CFocusable* pFocusable, const MNU_CKeyEvent& event) {
  // Keys sent by Update can come back through here. Without the bSynthesising test a mouse hold
  // would turn into a key hold, and the synthetic key-up would then end it after one step.
  if (bSynthesising || pFocusable == nullptr || (event.code != MNU_KEY_UP && event.code != MNU_KEY_DOWN)) return false;
  auto* list = dynamic_cast<MNU_CList*>(pFocusable->GetWidget());
  if (list == nullptr) return false;
  bArrowRepeat = 0;
  bKeyRepeat = 1;
  bRepeating = 0;
  bUp = event.code == MNU_KEY_UP ? 1 : 0;
  fTime = 0.0f;
  pList = list;
  pElement = pFocusable;
  return false;
}

// Sliding from one arrow to the other keeps the hold and its first direction. Leaving the arrows
// ends it, and coming back does not resume it without a new press.
bool PCMenu_ListScroll::OnMouseMove(MNU_CFocusable* pFocusable, const MNU_CMouseMoveEvent& event) {
  if (!bArrowRepeat || (event.buttons & 1) == 0) return false;
  bool onArrow = false;
  if (pFocusable != nullptr && pFocusable == pElement && pList != nullptr) {
    MNU_CRect r{0, 0, 0, 0};
    pList->GetRect(&r);
    const i32 part = r.Contains(event.position) ? pList->GetPartAt(event.position) : MNU_CList::PART_NONE;
    onArrow = part == MNU_CList::PART_HEADER || part == MNU_CList::PART_FOOTER;
  }
  if (!onArrow) bArrowRepeat = 0;
  return false;
}

bool PCMenu_ListScroll::OnMouseUp(MNU_CFocusable*, const MNU_CMouseButtonEvent& event) {
  if (event.button == 1) StopAll();
  return false;
}

// Ends the mouse hold only; a held key goes on repeating wherever the pointer is.
bool PCMenu_ListScroll::OnMouseLeave(MNU_CFocusable*) {
  bArrowRepeat = 0;
  return false;
}

bool PCMenu_ListScroll::OnKeyUp(MNU_CFocusable*, const MNU_CKeyEvent&) {
  if (!bSynthesising) bKeyRepeat = 0;
  return false;
}

void PCMenu_ListScroll::Update(float dt) {
  if ((bArrowRepeat || bKeyRepeat) && pList != nullptr && pElement != nullptr) {
    fTime += dt;
    // A hold steps at about 0.4 s, then 0.55, 0.7, 0.85 and so on. The timer is reset to zero
    // rather than reduced, so a slow frame makes one step and the surplus time is dropped.
    if (fTime >= (bRepeating ? kNextRepeat : kFirstRepeat)) {
      MNU_CKeyEvent key;
      key.code = bUp ? MNU_KEY_UP : MNU_KEY_DOWN;
      bSynthesising = 1;
      pList->OnKeyDown(pElement, key);
      pList->OnKeyUp(pElement, key);
      bSynthesising = 0;
      bRepeating = 1;
      fTime = 0.0f;
    }
  }
  // Compares rows instead of counting steps, so the sound also follows a row changed by a click or
  // a real key, and stays away when a repeat at the end of the list moves nothing.
  if (pList != nullptr && pList->m_iCurrentItem != iLastRow) {
    iLastRow = pList->m_iCurrentItem;
    PCMenu_PlaySound(0);
  }
}
