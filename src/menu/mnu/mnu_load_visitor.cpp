// The package reader: the load visitor's reading of a package document.
// Inside one element children are asked for by name in a fixed order, each
// search starting after the child found last; a child that is absent leaves
// its default. A broken rule that the document cannot be read past (the
// root's name, an unknown kind word, a refused element type, a repeated
// key-frame index, an empty slider range) stops the reading with an
// "[Error]" line and the load fails.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log/log.h"
#include "menu/mnu/fnt_font_server.h"
#include "menu/mnu/fnt_vexa.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_editbox.h"
#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_visitor.h"
#include "platform/crt.h"
#include "platform/path.h"

namespace {

constexpr const char* kModule = "MNU_LoadVisitor";
// Object names keep 31 characters.
constexpr size_t kMaxName = 31;

// A fixed set, independent of the C locale. The terminating zero is not blank, so skipping loops
// stop at the end of the text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Bytes as Latin-1 code points.
MNU_CString Widen(const std::string& s) {
  MNU_CString out;
  out.reserve(s.size());
  // Going through unsigned char matters: byte 0xE9 becomes 0x00E9, where a signed char would be
  // extended to 0xFFE9.
  for (unsigned char c : s) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Two 16-bit integers (x, then y).
void ParsePair16(const std::string& text, i16* x, i16* y) {
  // Each call moves p past the number it read, so "640 480" gives 640 and 480. A missing second
  // number reads as 0, and values beyond 16 bits lose their high bits.
  const char* p = text.c_str();
  *x = static_cast<i16>(MNU_Value::ParseInt(p, &p));
  *y = static_cast<i16>(MNU_Value::ParseInt(p, &p));
}

}  // namespace

// --- value forms ------------------------------------------------------------

i32 MNU_Value::ParseInt(const char* szText, const char** pEnd) {
  // Text without digits gives 0 rather than an error, so callers cannot tell a malformed number
  // from a zero.
  const char* p = szText;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulates unsigned so that too many digits wrap instead of overflowing a signed type.
  // "4294967295" comes back as -1, which keeps its bit pattern when a caller casts to u32.
  u32 v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<u32>(*p++ - '0');
  // Points just past the last digit, which lets callers read several numbers from one text.
  if (pEnd != nullptr) *pEnd = p;
  return static_cast<i32>(negative ? 0u - v : v);
}

float MNU_Value::ParseReal(const char* szText, const char** pEnd) {
  char* end = nullptr;
  // When strtof finds no number it returns 0 and leaves end at the start of the text, so a
  // following read begins at the same place.
  const float v = std::strtof(szText, &end);
  if (pEnd != nullptr) *pEnd = end;
  // Infinity, NaN and values too large for a float become 0, so no such value gets into positions
  // or sizes.
  return std::isfinite(v) ? v : 0.0f;
}

// --- reading helpers --------------------------------------------------------

bool MNU_CLoadVisitor::Child(const char* szName) { return m_xml.FindChild(szName); }

// An absent child leaves the output untouched, which is how defaults set by the caller survive.
// The other typed helpers build on this.
bool MNU_CLoadVisitor::ChildText(const char* szName, std::string* pText) {
  if (!Child(szName)) return false;
  *pText = m_xml.GetChildText();
  return true;
}

bool MNU_CLoadVisitor::ChildName(const char* szName, std::string* pName) {
  if (!ChildText(szName, pName)) return false;
  // Names and the references to them that pass through here are cut to the same length, so a long
  // name still matches its reference.
  if (pName->size() > kMaxName) pName->resize(kMaxName);
  return true;
}

bool MNU_CLoadVisitor::ChildInt(const char* szName, i32* pValue) {
  std::string text;
  // True means that the child was there, not that its text was a number; unreadable text yields 0.
  if (!ChildText(szName, &text)) return false;
  *pValue = MNU_Value::ParseInt(text.c_str());
  return true;
}

// Nonzero is true. A word such as "true" has no digits, reads as 0 and so gives false.
bool MNU_CLoadVisitor::ChildFlag(const char* szName, bool* pValue) {
  i32 v = 0;
  if (!ChildInt(szName, &v)) return false;
  *pValue = v != 0;
  return true;
}

bool MNU_CLoadVisitor::ChildReal(const char* szName, float* pValue) {
  std::string text;
  if (!ChildText(szName, &text)) return false;
  *pValue = MNU_Value::ParseReal(text.c_str());
  return true;
}

// Reads just the names that a link refers to. Finding the target is left to the solver that
// VisitPackage runs at the end.
bool MNU_CLoadVisitor::ChildLink(const char* szName, MNU_CLink* pLink) {
  if (!Child(szName)) return false;
  m_xml.EnterChild();
  if (pLink->GetLinkTags() != nullptr) VisitLinkTags(pLink->GetLinkTags());
  // Each EnterChild needs its LeaveElement on the way out, also when nothing was read, or later
  // searches would look inside the wrong element.
  m_xml.LeaveElement();
  return true;
}

void MNU_CLoadVisitor::Fail(const char* szWhere, const char* szWhat, const std::string& value) {
  // Only the first failure is logged. Loops test m_bFailed and unwind, so follow-up errors would
  // merely hide the cause.
  if (m_bFailed) return;
  m_bFailed = true;
  LOG_Printf("[Error] MNU_CLoadVisitor::%s() - %s '%s' in package '%s'\n", szWhere, szWhat, value.c_str(),
             m_pPackage != nullptr ? m_pPackage->GetName() : "");
}

// Turns a word into its index in the name table of one tag type, ignoring case, or -1 if it is
// unknown. Fatal words end the load; for the others the caller keeps its default.
i32 MNU_CLoadVisitor::Word(i32 eTagType, const std::string& word, bool bFatal) {
  // Indexed by tag type, so the texts must stay in the order of the tag type values.
  static const char* const kWhat[MNU_CUtil::NB_TAG_TYPES] = {
      "Unknown template kind", "Unknown interpolation", "Unknown element type", "Unknown alignment",
      "Unknown direction",     "Unknown state",         "Unknown state",        "Unknown action kind",
      "Unknown font kind",     "Unknown placement",     "Unknown orientation"};
  for (i32 i = 0; i < MNU_CUtil::m_nbTypes[eTagType]; ++i) {
    if (plat::StrICmp(MNU_CUtil::GetTypeName(eTagType, i), word.c_str()) == 0) return i;
  }
  if (bFatal) Fail("VisitPackage", kWhat[eTagType], word);
  return -1;
}

// --- opening ----------------------------------------------------------------

bool MNU_CLoadVisitor::Open(const char* szPath) {
  if (!MNU_ASSERT(szPath, "szPath")) return false;
  std::string path = m_RootPath;
  // Joins with one backslash whether or not the given path brings its own: both "a\b" and "\a\b"
  // end up as root, backslash, a\b.
  if (szPath[0] != '\\') path += '\\';
  path += szPath;
  // The cut happens before the separator check, so the check sees the path that will be opened.
  if (path.size() > MAX_PATH_LENGTH) path.resize(MAX_PATH_LENGTH);
  if (!MNU_ASSERT(path.find("//") == std::string::npos && path.find("\\\\") == std::string::npos,
                  "!strstr(szFullPath, \"//\") && !strstr(szFullPath, \"\\\\\\\\\")")) {
    return false;
  }
  FILE* f = std::fopen(plat::ResolvePath(path).c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  // The error flag has to be read before fclose, after which the stream may no longer be used.
  const bool readOk = std::ferror(f) == 0;
  // fclose stands first in the test so that the file is closed even when reading failed.
  if (std::fclose(f) != 0 || !readOk) return false;
  // Read as text: a carriage return before a line feed is dropped.
  size_t out = 0;
  // Compacts in place; the write position can never pass the read position. A carriage return that
  // no line feed follows is kept.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text.resize(out);
  return m_xml.Parse(text.c_str());
}

// --- package ----------------------------------------------------------------

void MNU_CLoadVisitor::VisitPackage(MNU_CPackage* pPackage) {
  // Font reading and the widget visits go through m_pPackage rather than this argument, so that
  // member has to be set before the visit starts.
  if (!MNU_ASSERT(pPackage, "pPackage")) return;
  MNU_CFactory* factory = MNU_CFactory::GetSingleton();
  if (factory == nullptr) {
    Fail("VisitPackage", "No object factory for", pPackage->GetName());
    return;
  }
  // Moves to the first element whatever its name, so that a wrong root can be reported by name.
  m_xml.FindElement(nullptr);
  if (m_xml.GetTagName() != "PACKAGE") {
    Fail("VisitPackage", "The root element is not PACKAGE but", m_xml.GetTagName());
    return;
  }
  std::string text;
  if (ChildText("NAME", &text)) pPackage->SetName(text.c_str());
  // Must be known before ReadFonts, which picks the form of the font list by it.
  ChildReal("VERSION", &m_fVersion);
  if (ChildText("PAGESIZE", &text)) ParsePair16(text, &pPackage->m_wPageWidth, &pPackage->m_wPageHeight);

  // Materials come before templates because widgets look them up by name while they are being
  // read.
  if (Child("MATERIALS")) {
    m_xml.EnterChild();
    while (m_xml.FindChild(nullptr)) {
      m_xml.EnterChild();
      MNU_CMaterial* material = factory->CreateMaterial();
      // If no material could be created, the element is skipped, yet it is still left properly
      // below.
      if (material != nullptr) {
        material->Accept(this);
        pPackage->AddMaterial(material);
      }
      m_xml.LeaveElement();
    }
    m_xml.LeaveElement();
  }

  m_FontPath = m_RootPath + "\\Fonts\\";
  ReadFonts();
  if (m_bFailed) return;

  if (Child("CHILDREN")) {
    m_xml.EnterChild();
    while (!m_bFailed && m_xml.FindChild(nullptr)) {
      // The child's tag name itself is the template kind, and an unknown one ends the load.
      const i32 kind = Word(MNU_TAG_TEMPLATE, m_xml.GetChildTagName(), true);
      if (kind < 0) break;
      MNU_CArea* area = factory->CreateTemplate(kind);
      // Breaks out instead of returning, so that the LeaveElement after the loop still runs.
      if (area == nullptr) break;
      m_xml.EnterChild();
      area->Accept(this);
      m_xml.LeaveElement();
      // The area is added even if its reading failed, so the package holds it and it is not lost.
      pPackage->AddTemplate(area);
    }
    m_xml.LeaveElement();
  }
  if (m_bFailed) return;

  // Has to follow the templates, since the name is looked up among the pages already added.
  if (ChildName("LASTACTIVEAREA", &text)) m_pLastActiveArea = MNU_CUtil::FindPage(pPackage, text.c_str());
  if (ChildName("DEFAULTMATERIAL", &text)) {
    // An unknown name leaves the package's default material as it was.
    if (MNU_CMaterial* m = MNU_CUtil::FindMaterial(pPackage, text.c_str())) pPackage->SetDefaultMaterial(m);
  }

  // Links are solved last because one may name an area that comes later in the document.
  // Unresolved links are counted here and do not fail the load.
  MNU_CLinkSolverVisitor solver(m_Packages);
  pPackage->Accept(&solver);
  m_nUnresolved = solver.GetUnresolvedCount();
}

// Substitutes are read before the regular fonts, because a regular font whose name already has a
// substitute is not requested from the server.
void MNU_CLoadVisitor::ReadFonts() {
  FNT_CFontServer* server = FNT_CFontServer::GetSingleton();
  std::string name;
  if (Child("FONTSUBST")) {
    m_xml.EnterChild();
    while (!m_bFailed && m_xml.FindChild(nullptr)) {
      const i32 kind = Word(MNU_TAG_FONT, m_xml.GetChildTagName(), true);
      if (kind < 0) break;
      m_xml.EnterChild();
      name.clear();
      ChildName("NAME", &name);
      // Without a font server the elements are still walked and their kinds checked, but no font
      // is made.
      FNT_CFont* font = server != nullptr ? server->CreateFont(kind) : nullptr;
      if (font != nullptr) {
        font->Load(m_FontPath.c_str(), name.c_str());
        font->Accept(this);
        std::string replaces;
        ChildName("REPLACES", &replaces);
        // Filed under the name it replaces, not its own, since that is the name FONTS will ask
        // for.
        m_pPackage->AddSubstitute(replaces.c_str(), font);
      }
      m_xml.LeaveElement();
    }
    m_xml.LeaveElement();
  }
  if (m_bFailed || !Child("FONTS")) return;
  // Set before the first GetFont call below, so the server knows the folder when it is asked for a
  // font.
  if (server != nullptr) server->SetFontPath(m_FontPath);
  m_xml.EnterChild();
  // Above version 4.0 each child's tag is the font kind and its name sits in a NAME child. Up to
  // 4.0 the child's text is the name itself and the kind is FNT_PIXMAP.
  const bool typed = m_fVersion > 4.0f;
  while (!m_bFailed && m_xml.FindChild(nullptr)) {
    if (!typed) {
      name = m_xml.GetChildText();
      if (name.size() > kMaxName) name.resize(kMaxName);
      FNT_CFont* font = server != nullptr ? server->GetFont(name.c_str(), FNT_PIXMAP) : nullptr;
      if (font != nullptr) m_pPackage->AddFont(font);
      // This form never enters the child, so it must also bypass the LeaveElement at the end of
      // the loop.
      continue;
    }
    const i32 kind = Word(MNU_TAG_FONT, m_xml.GetChildTagName(), true);
    if (kind < 0) break;
    m_xml.EnterChild();
    name.clear();
    ChildName("NAME", &name);
    if (m_pPackage->FindSubstitute(name.c_str()) == nullptr) {
      FNT_CFont* font = server != nullptr ? server->GetFont(name.c_str(), kind) : nullptr;
      if (font != nullptr) {
        font->Accept(this);
        m_pPackage->AddFont(font);
      }
    }
    m_xml.LeaveElement();
  }
  m_xml.LeaveElement();
}

void MNU_CLoadVisitor::VisitExternalFont(FNT_CExternalFont* pFont) {
  i32 v = 0;
  // The size keeps 8 bits: 300 would become 44.
  if (ChildInt("SIZE", &v)) pFont->SetSize(static_cast<u8>(v));
  ChildInt("OFFSETY", &pFont->m_lOffsetY);
}

void MNU_CLoadVisitor::VisitMaterial(MNU_CMaterial* pMaterial) {
  std::string text;
  if (ChildName("NAME", &text)) pMaterial->SetName(text.c_str());
  // One STAGE is read, and a material without one keeps just its name.
  if (!Child("STAGE")) return;
  m_xml.EnterChild();
  i32 op = 0;
  if (ChildInt("BLENDOP", &op)) pMaterial->SetBlendOp(op);
  // TGA is asked for only when FILE is absent.
  if (ChildText("FILE", &text) || ChildText("TGA", &text)) {
    pMaterial->LoadTexture(m_pPackage, m_RootPath.c_str(), text.c_str());
  }
  // Four numbers in the order left, top, right, bottom: "0 0 64 32" gives right 64 and bottom 32.
  if (ChildText("REGION", &text)) {
    const char* p = text.c_str();
    MNU_CRect r;
    r.left = static_cast<i16>(MNU_Value::ParseInt(p, &p));
    r.top = static_cast<i16>(MNU_Value::ParseInt(p, &p));
    r.right = static_cast<i16>(MNU_Value::ParseInt(p, &p));
    r.bottom = static_cast<i16>(MNU_Value::ParseInt(p, &p));
    pMaterial->SetRegion(r);
  }
  m_xml.LeaveElement();
}

// --- templates --------------------------------------------------------------

void MNU_CLoadVisitor::ReadElements(MNU_CArea* pArea) {
  MNU_CFactory* factory = MNU_CFactory::GetSingleton();
  // Without CHILDREN the area's time is not touched either.
  if (!Child("CHILDREN")) return;
  m_xml.EnterChild();
  while (!m_bFailed && m_xml.FindChild(nullptr)) {
    const i32 type = Word(MNU_TAG_INSTANCE, m_xml.GetChildTagName(), true);
    if (type < 0) break;
    // The word itself is known, so Word accepts it, and the refusal has to be made separately.
    if (type == MNU_MOVIE) {
      Fail("VisitArea", "Refused element type", m_xml.GetChildTagName());
      break;
    }
    MNU_CElement* element = factory->CreateElement(type);
    if (element == nullptr) break;
    m_xml.EnterChild();
    // The element's own visit reads its key frames and widget, so it is complete before it joins
    // the area.
    element->Accept(this);
    m_xml.LeaveElement();
    pArea->AddElement(element);
  }
  m_xml.LeaveElement();
  // Comes after the loop so that the elements and their key frames are in place when time is set
  // to 0.
  pArea->SetTime(0.0f, false);
}

void MNU_CLoadVisitor::VisitArea(MNU_CArea* pArea) {
  if (!MNU_ASSERT(pArea, "pArea")) return;
  std::string text;
  if (ChildName("NAME", &text)) pArea->SetName(text.c_str());
  // The duration is a whole-number quotient: a rate of 30 gives 1000 / 30 = 33.
  i32 rate = 0;
  // A rate that is not positive keeps the template's frame duration.
  if (ChildInt("FRAMERATE", &rate) && rate > 0) pArea->SetFrameDuration(1000 / rate);
  i32 ignored = 0;
  // Read but not kept, so a stored current frame has no effect on the area.
  ChildInt("CURRENTFRAME", &ignored);
  ReadElements(pArea);
}

void MNU_CLoadVisitor::VisitPage(MNU_CPage* pPage) {
  VisitArea(pPage);
  // Waits until the whole page is read, because a neighbour name may belong to an element further
  // down.
  if (!m_bFailed) MNU_CUtil::SolveNeighbors(pPage);
}

void MNU_CLoadVisitor::VisitButton(MNU_CButton* pButton) {
  VisitArea(pButton);
  // TIMINGS is preferred and STATES is the fallback; whichever was found is the child entered
  // next.
  if (m_bFailed || !(Child("TIMINGS") || Child("STATES"))) return;
  m_xml.EnterChild();
  // Bounded by the state count and by the size of the timing array, so neither the name table nor
  // the vector is overrun. States missing from the document keep their timing.
  for (i32 s = 0; s < MNU_CFocusable::NB_STATES && s < static_cast<i32>(pButton->m_Timings.size()); ++s) {
    ChildInt(MNU_CUtil::GetTypeName(MNU_TAG_FOCUSABLE_STATE, s), &pButton->m_Timings[s]);
  }
  m_xml.LeaveElement();
}

void MNU_CLoadVisitor::VisitCheckBox(MNU_CCheckBox* pCheckBox) {
  VisitArea(pCheckBox);
  if (m_bFailed || !Child("TIMINGS")) return;
  m_xml.EnterChild();
  // Uses the checkable state names instead of the focusable ones; otherwise it works like the
  // button timings.
  for (i32 s = 0; s < MNU_CCheckable::NB_STATES && s < static_cast<i32>(pCheckBox->m_Timings.size()); ++s) {
    ChildInt(MNU_CUtil::GetTypeName(MNU_TAG_CHECKABLE_STATE, s), &pCheckBox->m_Timings[s]);
  }
  m_xml.LeaveElement();
}

void MNU_CLoadVisitor::VisitCursor(MNU_CCursor* pCursor) {
  VisitArea(pCursor);
  std::string text;
  if (m_bFailed || !ChildText("HOTSPOT", &text)) return;
  // A hot spot with one number leaves y at 0.
  i16 x = 0, y = 0;
  ParsePair16(text, &x, &y);
  pCursor->SetHotSpot(x, y);
}

// --- elements ---------------------------------------------------------------

void MNU_CLoadVisitor::VisitElement(MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return;
  MNU_CFactory* factory = MNU_CFactory::GetSingleton();
  std::string text;
  if (ChildName("NAME", &text)) pElement->SetName(text.c_str());
  // Fetched first because the widget's type decides which kind of key frame, and so which
  // property, is created.
  MNU_CWidget* widget = pElement->GetWidget();
  if (Child("KEYFRAMES")) {
    m_xml.EnterChild();
    while (!m_bFailed && m_xml.FindChild(nullptr)) {
      MNU_CKeyframe* key = factory->CreateKeyframe(widget->GetType());
      if (key == nullptr) break;
      m_xml.EnterChild();
      key->Accept(this);
      m_xml.LeaveElement();
      bool repeated = false;
      // The index is known only once the key frame has been read, so the comparison cannot come
      // earlier.
      for (const auto& k : pElement->GetKeyframes()) repeated = repeated || k->GetFrameIdx() == key->GetFrameIdx();
      if (repeated || m_bFailed) {
        if (repeated) Fail("VisitElement", "Repeated key frame index in element", pElement->GetName());
        // The element does not hold this key frame yet, so it must be freed here, also when the
        // failure arose inside its own reading.
        delete key;
        break;
      }
      pElement->AddKeyframe(key);
    }
    m_xml.LeaveElement();
  }
  // The widget reads from the same element as the key frames, so its fields follow KEYFRAMES
  // there.
  if (!m_bFailed) widget->Accept(this);
}

void MNU_CLoadVisitor::VisitFocusable(MNU_CFocusable* pElement) {
  // The general part comes first because its children precede NEIGHBORS, and searches do not turn
  // back.
  VisitElement(pElement);
  if (m_bFailed) return;
  if (Child("NEIGHBORS")) {
    m_xml.EnterChild();
    auto* tags = pElement->GetNeighborTags();
    for (i32 d = 0; d < MNU_NB_DIRECTIONS; ++d) {
      std::string name;
      // Just the names are stored; VisitPage has them solved later. Directions not given keep
      // their tag.
      if (ChildName(MNU_CUtil::GetTypeName(MNU_TAG_DIRECTION, d), &name) && tags != nullptr) (*tags)[d] = name;
    }
    m_xml.LeaveElement();
  }
  bool b = false;
  if (ChildFlag("DEFAULT", &b)) pElement->SetDefault(b);
}

// Has no fields of its own in the document, so the focusable reading is enough.
void MNU_CLoadVisitor::VisitCheckable(MNU_CCheckable* pElement) { VisitFocusable(pElement); }
void MNU_CLoadVisitor::VisitRadioButton(MNU_CRadioButton* pElement) { VisitCheckable(pElement); }

// --- key frames and properties ----------------------------------------------

void MNU_CLoadVisitor::VisitKeyframe(MNU_CKeyframe* pKeyframe) {
  MNU_CFactory* factory = MNU_CFactory::GetSingleton();
  i32 v = 0;
  if (ChildInt("IDX", &v)) pKeyframe->SetFrameIdx(v);
  std::string text;
  if (ChildText("INTERPOLATION", &text)) {
    const i32 table = Word(MNU_TAG_INTERPOLATION, text, true);
    if (table < 0) return;
    pKeyframe->SetInterpolation(table);
  }
  // The property reads its values directly from the key frame's element, between INTERPOLATION and
  // ACTIONS, without entering a child.
  if (pKeyframe->GetProperty() != nullptr) pKeyframe->GetProperty()->Accept(this);
  if (!Child("ACTIONS")) return;
  m_xml.EnterChild();
  while (!m_bFailed && m_xml.FindChild(nullptr)) {
    const i32 kind = Word(MNU_TAG_ACTION, m_xml.GetChildTagName(), true);
    if (kind < 0) break;
    MNU_CAction* action = factory->CreateAction(kind);
    if (action == nullptr) break;
    m_xml.EnterChild();
    action->Accept(this);
    m_xml.LeaveElement();
    pKeyframe->AddAction(action);
  }
  m_xml.LeaveElement();
}

// Last step of the property visits: the more specific ones read their own fields first and then
// call down to this one, matching the order in the document.
void MNU_CLoadVisitor::VisitProperty(MNU_CProperty* pProperty) {
  float r = 0.0f;
  if (ChildReal("ROTATION", &r)) pProperty->SetRotation(r);
}

void MNU_CLoadVisitor::VisitRectProperty(MNU_CRectProperty* pProperty) {
  i32 v = 0;
  // The sequence left, right, top, bottom is part of the format; with forward searches, swapping
  // two of these lines would lose values.
  if (ChildInt("LEFT", &v)) pProperty->m_Rect.left = static_cast<i16>(v);
  if (ChildInt("RIGHT", &v)) pProperty->m_Rect.right = static_cast<i16>(v);
  if (ChildInt("TOP", &v)) pProperty->m_Rect.top = static_cast<i16>(v);
  if (ChildInt("BOTTOM", &v)) pProperty->m_Rect.bottom = static_cast<i16>(v);
  VisitProperty(pProperty);
}

void MNU_CLoadVisitor::VisitPositionProperty(MNU_CPositionProperty* pProperty) {
  std::string text;
  if (ChildText("POSITION", &text)) ParsePair16(text, &pProperty->m_X, &pProperty->m_Y);
  VisitProperty(pProperty);
}

void MNU_CLoadVisitor::VisitTextProperty(MNU_CTextProperty* pProperty) {
  std::string text;
  for (u32* colour : {&pProperty->m_Color, &pProperty->m_ShadowColor}) {
    // The same pointer picks both the tag name and the destination, so the two colours share one
    // reading.
    if (!ChildText(colour == &pProperty->m_Color ? "COLOR" : "SHADOWCOLOR", &text)) continue;
    const char* p = text.c_str();
    u32 c = 0;
    // The first number goes into the lowest byte: "255 128 0 255" becomes 0xFF0080FF. Missing
    // numbers count as 0 and larger ones keep their low 8 bits.
    for (i32 byte = 0; byte < 4; ++byte) c |= (static_cast<u32>(MNU_Value::ParseInt(p, &p)) & 0xFFu) << (8 * byte);
    *colour = c;
  }
  ChildReal("HEIGHT", &pProperty->m_fHeight);
  i32 v = 0;
  // Offsets keep 8 signed bits, so 200 would turn into -56.
  if (ChildInt("SHADOWOFFSETX", &v)) pProperty->m_ShadowOffsetX = static_cast<i8>(v);
  if (ChildInt("SHADOWOFFSETY", &v)) pProperty->m_ShadowOffsetY = static_cast<i8>(v);
  ChildReal("OFFSETY", &pProperty->m_fOffsetY);
  VisitRectProperty(pProperty);
}

void MNU_CLoadVisitor::VisitImageProperty(MNU_CImageProperty* pProperty) {
  std::string text;
  if (ChildText("ROTATIONCENTER", &text)) ParsePair16(text, &pProperty->m_RotationCenterX, &pProperty->m_RotationCenterY);
  // Ties each tag to its two destinations, in document order.
  const struct {
    const char* name;
    float* u;
    float* v;
  } kPairs[] = {{"TILING", &pProperty->m_fTilingU, &pProperty->m_fTilingV},
                {"OFFSET", &pProperty->m_fOffsetU, &pProperty->m_fOffsetV}};
  for (const auto& pair : kPairs) {
    if (!ChildText(pair.name, &text)) continue;
    const char* p = text.c_str();
    *pair.u = MNU_Value::ParseReal(p, &p);
    *pair.v = MNU_Value::ParseReal(p, &p);
  }
  static const char* const kColours[4] = {"COLOR1", "COLOR2", "COLOR3", "COLOR4"};
  for (i32 i = 0; i < 4; ++i) {
    i32 v = 0;
    // Here a colour is one integer, not four bytes as in the text property. The cast restores the
    // bits, so "4294967295" ends as 0xFFFFFFFF.
    if (ChildInt(kColours[i], &v)) pProperty->m_Colors[i] = static_cast<u32>(v);
  }
  VisitRectProperty(pProperty);
}

// --- actions and links ------------------------------------------------------

void MNU_CLoadVisitor::VisitGotoFrame(MNU_CGotoFrameAction* pAction) {
  ChildLink("AREALINK", &pAction->GetLink());
  ChildInt("FRAMEIDX", &pAction->m_iFrameIdx);
}

void MNU_CLoadVisitor::VisitContinue(MNU_CContinueAction* pAction) { ChildLink("AREALINK", &pAction->GetLink()); }
void MNU_CLoadVisitor::VisitStop(MNU_CStopAction* pAction) { ChildLink("AREALINK", &pAction->GetLink()); }

// Reached from ChildLink, which has already entered the link's element. An absent name keeps what
// the tags held.
void MNU_CLoadVisitor::VisitLinkTags(MNU_CLinkTags* pTags) {
  ChildName("PACKAGE", &pTags->m_PackageName);
  ChildName("AREA", &pTags->m_AreaName);
}

// --- widgets ----------------------------------------------------------------

void MNU_CLoadVisitor::VisitAreaInstance(MNU_CAreaInstance* pWidget) {
  ChildFlag("SYNCHRONIZED", &pWidget->m_bSynchronized);
  ChildLink("LINK", &pWidget->GetLink());
}

void MNU_CLoadVisitor::VisitButtonInstance(MNU_CButtonInstance* pWidget) {
  std::string text;
  if (ChildText("LABEL", &text)) pWidget->m_Label = Widen(text);
  // Looked up at once, not through the link solver, so the material must already be in the
  // package.
  if (ChildName("MATERIAL", &text)) pWidget->m_pMaterial = MNU_CUtil::FindMaterial(m_pPackage, text.c_str());
  VisitAreaInstance(pWidget);
}

void MNU_CLoadVisitor::VisitCheckBoxInstance(MNU_CCheckBoxInstance* pWidget) { VisitButtonInstance(pWidget); }
void MNU_CLoadVisitor::VisitRadioButtonInstance(MNU_CRadioButtonInstance* pWidget) {
  VisitCheckBoxInstance(pWidget);
}

void MNU_CLoadVisitor::VisitImage(MNU_CImage* pWidget) {
  std::string text;
  if (ChildName("MATERIAL", &text)) pWidget->SetMaterial(MNU_CUtil::FindMaterial(m_pPackage, text.c_str()));
}

void MNU_CLoadVisitor::VisitText(MNU_CText* pWidget) {
  std::string text;
  // Fonts were read before the templates, so the package can be asked for one here.
  if (ChildName("FONT", &text)) pWidget->m_pFont = m_pPackage->GetFont(text.c_str());
  if (ChildText("ALIGNMENT", &text)) {
    // An unknown alignment is tolerated and leaves the widget's own setting.
    const i32 a = Word(MNU_TAG_ALIGNMENT, text, false);
    if (a >= 0) pWidget->m_eAlignment = static_cast<u8>(a);
  }
  // The rows stand in the order in which the tags are searched, so they have to follow the
  // document.
  static const struct {
    const char* name;
    const char* other;  // read when the first is absent
    u8 style;
  } kStyles[] = {{"BOLD", nullptr, MNU_CText::S_BOLD},
                 {"ITALICS", nullptr, MNU_CText::S_ITALICS},
                 {"UNDERLINED", nullptr, MNU_CText::S_UNDERLINED},
                 {"WRAPPING", "WRAP", MNU_CText::S_WRAPPING},
                 {"CLIPPING", nullptr, MNU_CText::S_CLIPPING},
                 {"ELLIPSIS", nullptr, MNU_CText::S_ELLIPSIS},
                 {"AUTOSIZED", nullptr, MNU_CText::S_AUTOSIZED}};
  for (const auto& s : kStyles) {
    bool b = false;
    // A style is changed only if its tag is present, and a 0 switches it off explicitly.
    if (ChildFlag(s.name, &b) || (s.other != nullptr && ChildFlag(s.other, &b))) pWidget->SetStyle(s.style, b);
  }
  if (ChildText("STRING", &text)) pWidget->m_String = Widen(text);
}

void MNU_CLoadVisitor::VisitEditBox(MNU_CEditBox* pWidget) {
  i32 v = 0;
  // The limit is narrowed to 16 bits.
  if (ChildInt("LIMIT", &v)) pWidget->m_wLimit = static_cast<i16>(v);
  ChildLink("FIELDLINK", &pWidget->m_FieldLink);
  ChildLink("CURSORLINK", &pWidget->m_CursorLink);
}

void MNU_CLoadVisitor::VisitList(MNU_CList* pWidget) {
  // Becomes the row count from which the list computes its window and height.
  ChildInt("BUTTONCOUNT", &pWidget->m_iButtonCount);
  std::string text;
  if (ChildText("HEADERFOOTERPOS", &text)) {
    const i32 p = Word(MNU_TAG_HEADERFOOTER, text, false);
    if (p >= 0) pWidget->m_iPlacement = p;
  }
  // These fill in names only; the list treats a part as absent while its link has no target.
  ChildLink("ITEMLINK", &pWidget->m_ItemLink);
  ChildLink("HEADERLINK", &pWidget->m_HeaderLink);
  ChildLink("FOOTERLINK", &pWidget->m_FooterLink);
}

void MNU_CLoadVisitor::VisitSlider(MNU_CSlider* pWidget) {
  // Starting from the widget's own range means that a document giving one bound is checked against
  // the other bound's default.
  i32 lo = pWidget->m_iMin, hi = pWidget->m_iMax;
  ChildInt("RANGEMIN", &lo);
  ChildInt("RANGEMAX", &hi);
  // Equal bounds are refused too: "5 5" leaves no distance to slide over.
  if (lo >= hi) {
    // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
    // are enough.
    char range[32];
    std::snprintf(range, sizeof range, "%d %d", lo, hi);
    Fail("VisitSlider", "RANGEMIN is not below RANGEMAX", range);
    return;
  }
  pWidget->SetRange(lo, hi);
  ChildInt("MARGIN", &pWidget->m_iMargin);
  std::string text;
  if (ChildText("ORIENTATION", &text)) {
    const i32 o = Word(MNU_TAG_ORIENTATION, text, false);
    if (o >= 0) pWidget->m_iOrientation = o;
  }
  // The slider shares the list's tag names: the header link is its decrement part and the footer
  // link its increment part.
  ChildLink("HEADERLINK", &pWidget->m_DecrementLink);
  ChildLink("FOOTERLINK", &pWidget->m_IncrementLink);
  ChildLink("HANDLELINK", &pWidget->m_HandleLink);
  ChildLink("SURFACELINK", &pWidget->m_SurfaceLink);
}
