// The message-box pages: filled from the local texts of the box's key, laid
// out around the centre of the page, counted down where the box is timed,
// and answered through the manager.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_vexa.h"

namespace {

constexpr const char* kButtons[] = {"Yes", "No", "OK", "Cancel"};
// Parallel to kButtons: the button at index i gives the answer at index i, so both arrays must
// change together.
constexpr i32 kAnswers[] = {PCMENU_YES, PCMENU_NO, PCMENU_OK, PCMENU_CANCEL};
constexpr float kTimedSeconds = 15.0f;
constexpr size_t kLineChars = 255;

// The key of the open box serves as the section. A missing text becomes a single space, so callers
// can use the result without a null test.
const char* LocalText(const char* szKey) {
  const char* section = PCMenu_gp_Manager != nullptr ? PCMenu_gp_Manager->m_sMessageKey.c_str() : "";
  const char* t = APP_gp_LocalSettings != nullptr ? APP_gp_LocalSettings->GetText(section, szKey) : nullptr;
  return t != nullptr ? t : " ";
}

// Latin-1 bytes to wide characters, at most `limit` of them.
std::wstring Widen(const char* text, size_t limit) {
  std::wstring out;
  // The cast through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes U+00E9.
  for (const char* p = text; *p != '\0' && out.size() < limit; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

bool IsButton(const char* name) {
  for (const char* b : kButtons) {
    if (std::strcmp(name, b) == 0) return true;
  }
  return false;
}

// Writes the same y into all keyframes, so the element does not drift vertically between them; x
// is left alone.
void SetKeyY(MNU_CElement* e, i32 y, bool firstOnly = false) {
  for (const auto& k : e->GetKeyframes()) {
    MNU_CProperty* p = k->GetProperty();
    MNU_CPoint at = p->GetPosition();
    at.y = static_cast<i16>(y);
    p->SetPosition(at);
    if (firstOnly) break;
  }
}

// Measures first, then stacks text, "Line4" and buttons around y = 240. Say the text is 40 high, a
// button 20 and there is no "Line4": buttonH is 50 and the height 90, which is raised to 100 by
// making textH 45. The text then goes to y = 240 - 50 = 190 and the buttons to 190 + 45 + 30 =
// 265.
void Layout(MNU_CPage* page) {
  // left and right start at opposite extremes so that the first measured rectangle replaces both.
  i32 left = 640, right = 0, textH = 0, lineH = 0, buttonH = 0, buttonTop = -1;
  std::vector<MNU_CElement*> buttons;
  MNU_CElement* text = nullptr;
  MNU_CElement* line4 = nullptr;
  MNU_CImageVexa* frame = nullptr;
  auto widen = [&](const MNU_CRect& r) {
    if (r.left < left) left = r.left;
    if (r.right > right) right = r.right;
  };
  for (const auto& owned : page->GetElements()) {
    MNU_CElement* e = owned.get();
    MNU_CRect r{0, 0, 0, 0};
    if (e->GetWidget() != nullptr) e->GetWidget()->GetRect(&r);
    const char* name = e->GetName();
    if (std::strcmp(name, "Text") == 0) {
      text = e;
      textH = r.bottom - r.top;
      widen(r);
    } else if (std::strcmp(name, "Line4") == 0) {
      line4 = e;
      if (lineH == 0) lineH = r.bottom - r.top + 30;
      widen(r);
    } else if (IsButton(name)) {
      buttons.push_back(e);
      // The 30 units of spacing are counted into the height here. The buttons share one row, so
      // only the first one is measured.
      if (buttonH == 0) buttonH = r.bottom - r.top + 30;
      buttonTop = r.top;
      widen(r);
    } else if (std::strcmp(name, "BlackRectangle") == 0) {
      frame = dynamic_cast<MNU_CImageVexa*>(e->GetWidget());
    }
  }
  if (buttonTop > 0 && text != nullptr && !text->GetKeyframes().empty()) {
    MNU_CProperty* p = text->GetKeyframes().front()->GetProperty();
    p->SetPosition({310, static_cast<i16>(buttonTop - lineH - 30 - textH)});
  }
  i32 width = right - left;
  i32 height = buttonH + lineH + textH;
  // The minimum of 200 starts at 220, which centres it on x = 320. A page where nothing was
  // measured has a width of -640 and ends up here too.
  if (width < 200) {
    left = 220;
    width = 200;
  }
  if (height < 100) {
    textH += (100 - height) / 2;
    height = 100;
  }
  const bool withButtons = !buttons.empty();
  const i32 top = withButtons ? 240 - height / 2 : 240 - (textH - 29) / 2;
  if (text != nullptr) SetKeyY(text, top);
  if (line4 != nullptr) SetKeyY(line4, top + textH + 30);
  for (MNU_CElement* b : buttons) SetKeyY(b, top + textH + lineH + 30);
  if (frame != nullptr) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float frameTop = static_cast<float>(withButtons ? top : 240 - height / 2);
    // The factors leave a margin of 17% of the width at each side and 25% of the height above and
    // below. A 200 by 100 box at (220, 190) gets a frame at (186, 165) of 268 by 150.
    frame->SetRect(static_cast<float>(left) - 0.17f * w, frameTop - 0.25f * h, 1.34f * w, 1.5f * h);
  }
}

// Labels and text must be set before Layout, which measures the widgets that hold them. The
// setters write to the top page, so `page` has to be on top when this runs.
void Fill(MNU_CPage* page) {
  PCMenuManager* manager = PCMenu_gp_Manager;
  if (manager == nullptr || page == nullptr) return;
  for (const char* b : kButtons) {
    if (MNU_CUtil::FindElement(page, b) != nullptr) {
      PCMenu_SetLabel(b, Widen(LocalText(b), PCMenuManager::MAX_MESSAGE - 1).c_str());
    }
  }
  const std::string raw(LocalText("Text"), 0, PCMenuManager::MAX_MESSAGE - 1);
  std::string expanded;
  manager->ExpandMessageArgs(raw.c_str(), expanded);
  // Done after the arguments are put in, so a '|' inside an argument breaks the line as well.
  for (char& c : expanded) {
    if (c == '|') c = '\n';
  }
  PCMenu_SetText("Text", Widen(expanded.c_str(), PCMenuManager::MAX_MESSAGE - 1).c_str());
  Layout(page);
  const i32 button = manager->m_iDefaultButton;
  static constexpr const char* kDefaults[] = {"OK", "Yes", "No", "Cancel"};
  // The default buttons count from 1 and in another order than kButtons: 3 picks kDefaults[2],
  // "No". Other values leave the page's default as it is.
  if (button >= PCMENU_DEFAULT_OK && button <= PCMENU_DEFAULT_CANCEL) PCMenu_SetDefaultButton(kDefaults[button - 1]);
}

class ButtonsHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* pElement) override {
    for (size_t i = 0; i < std::size(kButtons); ++i) {
      if (std::strcmp(pElement->GetName(), kButtons[i]) == 0) {
        if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->AnswerMessageBox(kAnswers[i]);
        return true;
      }
    }
    return false;
  }
};

class BoxPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* pPage) override {
    Fill(pPage);
    return false;
  }
};

// Counts down from kTimedSeconds and answers No when the time runs out. Each activation refills
// the box and starts the full time again.
class TimedBoxPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* pPage) override {
    Fill(pPage);
    m_fRemaining = kTimedSeconds;
    // Zero is never a displayed second, as the rounded-up rest is at least 1, so the first update
    // always writes the line.
    m_iLastSecond = 0;
    return false;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    m_fRemaining -= dt;
    if (m_fRemaining <= 0.0f) {
      // The box is gone: the page now on top is not ours to write on.
      if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->AnswerMessageBox(PCMENU_NO);
      return false;
    }
    // Rounding up shows 15 while 14.2 seconds remain and 1 until the very end. The text is
    // formatted again only when this number changes.
    const i32 seconds = static_cast<i32>(std::ceil(m_fRemaining));
    if (seconds == m_iLastSecond) return false;
    m_iLastSecond = seconds;
    char line[kLineChars + 1];
    PCMenu_FormatInts(line, sizeof(line), LocalText(seconds == 1 ? "Line4S" : "Line4"), &seconds, 1);
    PCMenu_SetText("Line4", Widen(line, kLineChars).c_str());
    return false;
  }

  float m_fRemaining = 0.0f;
  i32 m_iLastSecond = 0;
};

class InfoBoxPageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* pPage) override {
    Fill(pPage);
    m_fRemaining = PCMenu_gp_Manager != nullptr ? PCMenu_gp_Manager->m_fMessageDuration : 0.0f;
    return false;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    PCMenuManager* manager = PCMenu_gp_Manager;
    if (manager == nullptr) return false;
    // While the engine is paused this one box keeps its remaining time; other info boxes go on
    // counting.
    if (manager->m_sMessageKey == "SaveSucceded" && ENG_gb_Paused) return false;
    m_fRemaining -= dt;
    if (m_fRemaining <= 0.0f) manager->AnswerMessageBox(PCMENU_OK);
    return false;
  }

  float m_fRemaining = 0.0f;
};

}  // namespace

// Parses the format itself, so a local text can consume only the integers passed in: a conversion
// beyond `count`, or one with another letter, is printed as written. The output is cut to size - 1
// characters and terminated. "%03d" with 7 gives "007".
void PCMenu_FormatInts(char* out, u32 size, const char* format, const i32* values, i32 count) {
  if (out == nullptr || size == 0) return;
  std::string s;
  const size_t limit = size - 1;
  i32 used = 0;
  for (const char* p = format != nullptr ? format : ""; *p != '\0' && s.size() < limit;) {
    if (p[0] == '%' && p[1] == '%') {
      s.push_back('%');
      p += 2;
      continue;
    }
    if (p[0] != '%' || used >= count) {
      s.push_back(*p++);
      continue;
    }
    // "%", flags, a width, then d, i or u: one integer from the list.
    const char* q = p + 1;
    bool leftAlign = false, zeroPad = false, plus = false, space = false;
    for (; *q != '\0' && std::strchr("-0+ ", *q) != nullptr; ++q) {
      leftAlign = leftAlign || *q == '-';
      zeroPad = zeroPad || *q == '0';
      plus = plus || *q == '+';
      space = space || *q == ' ';
    }
    size_t width = 0;
    // Clamping at each digit keeps a huge width from overflowing or from padding beyond the
    // buffer.
    for (; *q >= '0' && *q <= '9'; ++q) width = std::min<size_t>(width * 10 + static_cast<size_t>(*q - '0'), limit);
    if (*q != 'd' && *q != 'i' && *q != 'u') {
      s.push_back(*p++);  // not ours: printed as text
      continue;
    }
    const i32 v = values[used++];
    std::string digits;
    std::string sign;
    if (*q == 'u') {
      digits = std::to_string(static_cast<u32>(v));
    } else {
      // Widened before the sign is dropped, because -2147483648 has no positive counterpart in 32
      // bits.
      const i64 wide = v;
      digits = std::to_string(wide < 0 ? -wide : wide);
      sign = wide < 0 ? "-" : plus ? "+" : space ? " " : "";
    }
    std::string field = sign + digits;
    if (field.size() < width) {
      const size_t pad = width - field.size();
      if (leftAlign) {
        field.append(pad, ' ');
      } else if (zeroPad) {
        // The zeros go between sign and digits: -7 in width 4 becomes "-007". A '-' flag wins over
        // '0'.
        field = sign + std::string(pad, '0') + digits;
      } else {
        field.insert(0, pad, ' ');
      }
    }
    s.append(field, 0, limit - s.size());
    p = q + 1;
  }
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
}

void* PCMenu_NewMessageBoxButtonsHandler() { return static_cast<MNU_CFocusableHandler*>(new ButtonsHandler); }
void* PCMenu_NewMessageBoxPageHandler() { return static_cast<MNU_CPageHandler*>(new BoxPageHandler); }
void* PCMenu_NewTimedMessageBoxPageHandler() { return static_cast<MNU_CPageHandler*>(new TimedBoxPageHandler); }
void* PCMenu_NewInfoBoxPageHandler() { return static_cast<MNU_CPageHandler*>(new InfoBoxPageHandler); }
