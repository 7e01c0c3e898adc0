// Message boxes of the in-game interface: a page bound to one of six slots
// shows a title, three text lines and a frame effect sized to fit them. Slot
// 4 is the system box, which may open over a user box and bring it back when
// it closes.
#include <algorithm>

#include "effects/gfx/gfx_effect.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "frontend/menu/pc_menu.h"
#include "gfx/str/str.h"
#include "menu/igm/igm_manager.h"

namespace {

constexpr u8 kFrameType = 23;
constexpr i32 kFrameWidth = 23002;
constexpr i32 kFrameHeight = 23003;

constexpr i32 kMaxSettleSteps = 10000;

bool ValidSlot(i32 slot) { return slot >= 0 && slot < IGM_C_MessageBoxSlots; }

// A screen-space box {left, top, right, bottom} in normalised units.
struct Box {
  float left, top, right, bottom;
};

// Merges the box of an entry's string into `box`: the letters' box moved by
// the string's position and alignment, in the text's layout units, then
// divided by them. Nothing when the entry has no string or no letters.
void ExtendByEntry(const IGM_TextEntry* entry, Box* box) {
  if (!entry) return;
  STR_tdst_Text* text = STR_GetObjectText(entry->m_pObject);
  if (!text) return;
  const i32 s = static_cast<i32>(entry->m_String);
  STR_tdst_String* string = STR_GetString(text, s);
  if (!string || string->uw_Number == 0) return;
  const float sx = text->uw_Width ? static_cast<float>(text->uw_Width) : 1.0f;
  const float sy = text->uw_Height ? static_cast<float>(text->uw_Height) : 1.0f;
  MATH_tdst_Vector lo, hi;
  STR_GetLettersBox(text, s, 0, -1, &lo, &hi);
  // Aligned strings are placed around their anchor by the letters' extent.
  float dx = 0, dy = 0;
  const u32 flags = string->ul_Flags;
  if (flags & 0xCu) {
    switch (flags & 3u) {
      case 1: dx = static_cast<float>(static_cast<i16>((lo.x + hi.x) / 2)); break;
      case 2: dx = static_cast<float>(static_cast<i16>(hi.x - lo.x)); break;
      default: break;
    }
    switch ((flags >> 2) & 3u) {
      case 1: dy = static_cast<float>(static_cast<i16>((lo.y + hi.y) / 2)); break;
      case 2: dy = static_cast<float>(static_cast<i16>(hi.y - lo.y)); break;
      default: break;
    }
  }
  const float left = lo.x + string->f_X * sx - dx, right = hi.x + string->f_X * sx - dx;
  const float top = lo.y + string->f_Y * sy - dy, bottom = hi.y + string->f_Y * sy - dy;
  box->left = std::min(box->left, left / sx);
  box->right = std::max(box->right, right / sx);
  box->top = std::min(box->top, top / sy);
  box->bottom = std::max(box->bottom, bottom / sy);
}

void OpenBoxPage(IGM_Manager* m, i32 slot, u16 serial, IGM_Page* parent) {
  IGM_Page* page = m->m_BoxPages[slot];
  if (!page) return;
  page->m_BoxSerial = serial;
  page->Open(1, 0, parent);
}

}  // namespace

void IGM_SetMessageBoxPage(i32 slot, i32 pageIndex) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m || !ValidSlot(slot)) return;
  IGM_Page* page = m->GetPage(pageIndex);
  if (!page) return;
  m->m_BoxPages[slot] = page;
  IGM_Manager::BoxEntries& e = m->m_BoxEntries[slot];
  e = {};
  m->m_BoxFrameIds[slot] = 0;
  if (IGM_Item* title = page->GetListItem(1, 0)) {
    e.apst_Text[0] = title->GetTextEntry(0);
    e.pst_Frame = title->GetTextEntry(1);
    m->m_BoxFrameIds[slot] = title->GetTextGraphicId();
  }
  for (i32 i = 0; i < 3; ++i) {
    if (IGM_Item* line = page->GetListItem(0, i)) e.apst_Text[i + 1] = line->GetTextEntry(0);
  }
}

bool IGM_IsUserBoxUnderSystemBox() {
  IGM_Manager* m = IGM_gp_Manager;
  return m && m->m_CurrentSlot != static_cast<u32>(IGM_C_MessageBoxSlots) && (m->m_BoxFlags & IGM_C_SystemBoxOpen);
}

i32 IGM_OpenMessageBox(const char* title, i32 slot, i32 defaultItem, const char* text1, const char* text2,
                       const char* text3) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m || !ValidSlot(slot)) return 0;
  // Serial 0 marks a page that shows no box: the counter wraps past it.
  if (++m->m_SerialCounter == 0) ++m->m_SerialCounter;
  const u16 serial = m->m_SerialCounter;
  if (slot == IGM_C_SystemBoxSlot) {
    m->m_BoxFlags |= IGM_C_SystemBoxOpen;
    if (m->m_CurrentSlot != static_cast<u32>(IGM_C_MessageBoxSlots)) {
      if (IGM_Page* top = m->GetTopPage()) top->Close(0, nullptr, 1);
    }
    m->m_SystemSerial = serial;
  } else {
    IGM_CloseMessageBox();
    m->m_CurrentSlot = static_cast<u32>(slot);
    m->m_BoxSerial = serial;
  }
  // Let the top page finish its transition first. A page that cannot move
  // on (no fade runs and nothing changed) or whose fades never end must not
  // hold the game here: the wait is bounded.
  for (i32 step = 0; step < kMaxSettleSteps; ++step) {
    IGM_Page* top = m->GetTopPage();
    if (!top || top->m_State == IGM_C_PageShown || IGM_IsUserBoxUnderSystemBox()) break;
    const i32 state = top->m_State;
    top->Update();
    m->TickFades();
    if (m->GetTopPage() == top && top->m_State == state && m->m_RunningFades.empty()) break;
  }
  m->m_BoxFlags |= IGM_C_BoxShown;
  IGM_Manager::BoxEntries& e = m->m_BoxEntries[slot];
  const char* texts[4] = {title, text1, text2, text3};
  for (i32 i = 0; i < 4; ++i)
    if (e.apst_Text[i]) e.apst_Text[i]->SetText(texts[i]);
  if (IGM_Page* page = m->m_BoxPages[slot]) page->SetDefaultItem(static_cast<u32>(defaultItem));
  OpenBoxPage(m, slot, serial, IGM_IsUserBoxUnderSystemBox() ? m->GetTopPage() : nullptr);
  IGM_LayoutMessageBox(slot);
  i32 n = 0;
  for (const char* t : {text1, text2, text3})
    if (t && *t) ++n;
  PCMenu_OnSystemMessageBox(serial, title, n);
  return serial;
}

i32 IGM_CloseMessageBox() {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m) return 0;
  m->m_BoxFlags &= ~IGM_C_BoxShown;
  if (IGM_Page* top = m->GetTopPage(); top && top->m_BoxSerial) {
    top->Close(0, nullptr, 1);
    top->m_BoxSerial = 0;
  }
  if (!(m->m_BoxFlags & IGM_C_SystemBoxOpen)) {
    m->m_CurrentSlot = static_cast<u32>(IGM_C_MessageBoxSlots);
    for (IGM_Manager::BoxEntries& e : m->m_BoxEntries)
      for (IGM_TextEntry* t : e.apst_Text)
        if (t) t->SetText(nullptr);
    return 0;
  }
  m->m_BoxFlags &= ~IGM_C_SystemBoxOpen;
  if (m->m_CurrentSlot != static_cast<u32>(IGM_C_MessageBoxSlots)) {
    const i32 slot = static_cast<i32>(m->m_CurrentSlot);
    m->m_BoxFlags |= IGM_C_BoxShown;
    OpenBoxPage(m, slot, m->m_BoxSerial, m->GetTopPage());
    IGM_LayoutMessageBox(slot);
  }
  return 0;
}

void IGM_SetMessageBoxResult(IGM_Page*, i32) { IGM_CloseMessageBox(); }

i32 IGM_GetSystemDialogResult(i32) { return PCMenu_GetMessageBoxState(0); }

void IGM_LayoutMessageBox(i32 slot) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m || !ValidSlot(slot)) return;
  IGM_Manager::BoxEntries& e = m->m_BoxEntries[slot];
  Box box{0.5f, 0.5f, 0.5f, 0.5f};
  for (IGM_TextEntry* t : e.apst_Text) ExtendByEntry(t, &box);
  const MATH_tdst_Vector move{0.0f, 0.5f - (box.top + box.bottom) / 2.0f, 0.0f};
  for (IGM_TextEntry* t : e.apst_Text)
    if (t) t->Move(&move);
  const u16 key = m->m_BoxFrameIds[slot];
  if (!key) return;
  const float width = std::clamp(box.right - box.left + 0.1f, 0.5f, 0.9f);
  const float height = std::min(box.bottom - box.top + 0.133334f, 0.85f);
  if (e.pst_Frame) {
    const MATH_tdst_Vector at{(width + 1.0f) / 2.0f - 0.05f, (height + 1.0f) / 2.0f - 0.066667f, 0.0f};
    e.pst_Frame->SetPosition(&at);
  }
  GFX_tdst_Effect** list = GFX_ListOfKey(WOR_gpst_CurrentWorld, key);
  if (!list) return;
  GFX_tdst_Effect* effect = GFX_Find(*list, key);
  if (!effect || effect->c_Type != kFrameType) return;
  GFX_SetFloatParam(*list, key, kFrameWidth, width);
  GFX_SetFloatParam(*list, key, kFrameHeight, height);
}
