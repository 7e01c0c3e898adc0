// Text elements, their entries and the fades of the in-game interface: the
// elements write into strings of text visuals of world objects and into
// graphic effects of the world; fades animate their opacity or highlight.
#include <algorithm>
#include <cstring>

#include "ai/interp/ai_stack.h"
#include "base/memory/allocator.h"
#include "base/system/clock.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "gfx/str/str.h"
#include "menu/igm/igm_manager.h"

namespace {

constexpr u32 kHiddenFlag = STR_Cul_Hidden;  // 0x400
constexpr u32 kBlendFlag = 0x800u;           // cleared while the blend is above 0
constexpr u8 kGaugeType = 23;
constexpr u8 kElementSetType = 24;
constexpr i32 kGaugeOpacity = 23005;
constexpr i32 kElementSetOpacity = 24001;

// The world effect with that key, and its list; null without a world or an
// effect of that key.
GFX_tdst_Effect* FindEffect(u16 key, GFX_tdst_Effect** list) {
  // The list is handed back too, because the GFX setters below take the list and the key instead
  // of the effect itself.
  GFX_tdst_Effect** slot = GFX_ListOfKey(WOR_gpst_CurrentWorld, key);
  if (!slot) return nullptr;
  *list = *slot;
  return GFX_Find(*slot, key);
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries.

IGM_TextEntry::~IGM_TextEntry() = default;

// The base ignores a move; IGM_OwnTextEntry overrides this to gather the deltas in its offset.
void IGM_TextEntry::Move(const MATH_tdst_Vector*) {}

// Rewrites only the position of the string, leaving text, colour and flags alone, so a move costs
// less than a full Apply. An object without a text visual is skipped. With m_Position (10, 20, 0)
// and an offset of (0, 5, 0) the string lands at (10, 25, 0).
void IGM_TextEntry::PlaceString() {
  STR_tdst_Text* text = STR_GetObjectText(m_pObject);
  if (!text) return;
  MATH_tdst_Vector at = m_Position;
  if (const MATH_tdst_Vector* offset = GetOffset()) {
    at.x += offset->x;
    at.y += offset->y;
    at.z += offset->z;
  }
  STR_SetStringPosition(text, static_cast<i32>(m_String), &at);
}

// Replaces the base position but keeps the offset, so an entry that was moved stays displaced by
// the same amount from its new place.
void IGM_TextEntry::SetPosition(const MATH_tdst_Vector* position) {
  if (!position) return;
  m_Position = *position;
  PlaceString();
}

const char* IGM_BankTextEntry::GetText() const {
  // This key marks an entry without a reference. The null result makes Apply leave the string's
  // present text as it is.
  if (m_RefKey == 0xFFFFFFFFu) return nullptr;
  const AI_tdst_TextRef ref{m_RefKey, m_RefIndex};
  return AI_TextRefGetString(&ref);
}

void IGM_BankTextEntry::SetRef(const AI_tdst_TextRef& ref) {
  m_RefKey = ref.ul_Key;
  m_RefIndex = ref.l_Index;
}

IGM_OwnTextEntry::~IGM_OwnTextEntry() {
  if (m_pText) MEM_Free(m_pText);
}

// The buffer only grows, and m_Capacity counts the terminator: "HELLO" allocates 6 bytes, "HI"
// then reuses them, and a text of six letters needs 7 and gets a new block. Null is stored as an
// empty text.
void IGM_OwnTextEntry::SetText(const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  if (!m_pText || length + 1 > m_Capacity) {
    if (m_pText) MEM_Free(m_pText);
    m_Capacity = static_cast<u32>(length + 1);
    m_pText = static_cast<char*>(MEM_AllocZeroed(m_Capacity));
  }
  std::memcpy(m_pText, text, length + 1);
  // A new text starts again from m_Position. The visual moves back only with the next Apply, which
  // the element's setters trigger after this call.
  m_Offset = {0, 0, 0};
}

void IGM_OwnTextEntry::Move(const MATH_tdst_Vector* delta) {
  if (!delta) return;
  m_Offset.x += delta->x;
  m_Offset.y += delta->y;
  m_Offset.z += delta->z;
  PlaceString();
}

// ---------------------------------------------------------------------------
// Text elements.

IGM_TextElement::~IGM_TextElement() {
  // The element owns its entries; pointers got from GetEntry die with it.
  for (IGM_TextEntry* e : m_Entries) delete e;
}

// The caller must pass five values in this order: string index, font, flags, normal colour,
// highlight colour. A font of -1 keeps the font the letters already have.
void IGM_TextElement::FillEntry(IGM_TextEntry* entry, OBJ_tdst_GameObject* object, const i32 values[5],
                                const MATH_tdst_Vector& v1, const MATH_tdst_Vector& v2) {
  entry->m_pObject = object;
  entry->m_String = static_cast<u32>(values[0]);
  entry->m_Font = values[1];
  entry->m_Flags = static_cast<u32>(values[2]);
  entry->m_NormalColour = static_cast<u32>(values[3]);
  entry->m_HighlightColour = static_cast<u32>(values[4]);
  entry->m_Position = v1;
  entry->m_Size = v2;
}

// The entry belongs to the element from here on. The refresh writes all entries, not just the new
// one, and does nothing while the element is hidden.
void IGM_TextElement::AddEntry(OBJ_tdst_GameObject* owner, const char* text, const i32 values[5],
                               const MATH_tdst_Vector& v1, const MATH_tdst_Vector& v2) {
  auto* entry = new IGM_OwnTextEntry();
  FillEntry(entry, owner, values, v1, v2);
  entry->SetText(text);
  m_Entries.push_back(entry);
  Refresh(true);
}

// Nothing is written to the object here; the text shows up with the next call that applies it,
// such as SetLastTextRef or a Refresh that sets texts.
void IGM_TextElement::AddRefEntry(OBJ_tdst_GameObject* owner, const AI_tdst_TextRef& ref, const i32 values[5],
                                  const MATH_tdst_Vector& v1, const MATH_tdst_Vector& v2) {
  auto* entry = new IGM_BankTextEntry();
  FillEntry(entry, owner, values, v1, v2);
  entry->SetRef(ref);
  m_Entries.push_back(entry);
}

void IGM_TextElement::SetEntryString(i32 entry, const char* text) {
  IGM_TextEntry* e = GetEntry(entry);
  if (!e) return;
  e->SetText(text);
  Refresh(true);
}

// The returned index is the one GetEffectKey takes.
i32 IGM_TextElement::AddId(u16 id) {
  m_EffectKeys.push_back(id);
  return static_cast<i32>(m_EffectKeys.size()) - 1;
}

void IGM_TextElement::SetLastEntryText(const char* text) {
  if (m_Entries.empty()) return;
  IGM_TextEntry* e = m_Entries.back();
  e->SetText(text);
  // Apply is called directly, so the text is written even while the element is hidden, where
  // Refresh would return early. The hidden flag is kept, as Apply derives it from m_Shown.
  Apply(e, true);
}

// Searches from the back and skips entries of other kinds, so the last bank entry is changed even
// when own texts were added after it. The kind test is also what makes the downcast valid.
void IGM_TextElement::SetLastTextRef(const AI_tdst_TextRef& ref) {
  for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
    if ((*it)->GetKind() != 1) continue;
    static_cast<IGM_BankTextEntry*>(*it)->SetRef(ref);
    Apply(*it, true);
    return;
  }
}

IGM_TextEntry* IGM_TextElement::GetEntry(i32 i) const {
  return i >= 0 && static_cast<size_t>(i) < m_Entries.size() ? m_Entries[static_cast<size_t>(i)] : nullptr;
}

// Out of range gives 0, which therefore stands for no key.
u16 IGM_TextElement::GetEffectKey(i32 i) const {
  return i >= 0 && static_cast<size_t>(i) < m_EffectKeys.size() ? m_EffectKeys[static_cast<size_t>(i)] : 0;
}

// Mixes the two colours byte by byte, then scales the top byte by the opacity. With a blend of
// 128, a normal byte of 0 and a highlight byte of 200 give 100.39, cut to 100. The two end values
// bypass the float arithmetic and return the stored colour's low three bytes exactly.
u32 IGM_TextElement::CurrentColour(const IGM_TextEntry* entry) const {
  u32 colour;
  if (m_Blend == 0) {
    colour = entry->m_NormalColour;
  } else if (m_Blend == 255) {
    colour = entry->m_HighlightColour;
  } else {
    const float b = static_cast<float>(m_Blend) / 255.0f;
    colour = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
      const float n = static_cast<float>((entry->m_NormalColour >> shift) & 0xFFu);
      const float h = static_cast<float>((entry->m_HighlightColour >> shift) & 0xFFu);
      const u32 c = static_cast<u32>((1.0f - b) * n + b * h);
      colour |= (c & 0xFFu) << shift;
    }
  }
  // Dividing by 256 loses a little: alpha 255 at opacity 255 becomes 254, and at opacity 128 it
  // becomes 127.
  const u32 alpha = ((colour >> 24) * m_Opacity) / 256u;
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// Pushes the whole state of one entry into its string. The text goes first, so that the letter
// range resolved further down is that of the new text.
void IGM_TextElement::Apply(IGM_TextEntry* entry, bool setText) {
  OBJ_tdst_GameObject* object = entry->m_pObject;
  STR_tdst_Text* text = STR_GetObjectText(object);
  if (!text) return;
  const i32 s = static_cast<i32>(entry->m_String);
  if (setText) {
    if (const char* string = entry->GetText()) STR_SetString(object, s, string);
  }
  const u32 colour = CurrentColour(entry);
  MATH_tdst_Vector at = entry->m_Position;
  if (const MATH_tdst_Vector* offset = entry->GetOffset()) {
    at.x += offset->x;
    at.y += offset->y;
    at.z += offset->z;
  }
  STR_SetStringPosition(text, s, &at);
  // Letter attributes need a string in the slot; a bank entry without a reference may not have put
  // one there.
  if (STR_GetString(text, s)) {
    i32 first, count;
    STR_ResolveRange(text, s, 0, -1, &first, &count);
    STR_SetLettersColor(object, s, first, count, colour);
    if (entry->m_Font != -1) STR_SetLettersFont(object, s, first, count, entry->m_Font, -1);  // every letter
    STR_SetLettersSize(object, s, first, count, &entry->m_Size);
  }
  // Starts from the stored flags each time, so a bit cleared here comes back once its cause is
  // gone. Stored flags of 0xC00 on a shown element give 0x800 at blend 0 and 0 at blend 255.
  u32 flags = entry->m_Flags;
  if (m_Shown)
    flags &= ~kHiddenFlag;
  else
    flags |= kHiddenFlag;
  if (m_Blend > 0) flags &= ~kBlendFlag;
  STR_SetStringFlags(text, s, flags);
}

// Does nothing while hidden; blend and opacity are then only remembered in the members.
void IGM_TextElement::Refresh(bool setText) {
  if (!m_Shown) return;
  for (IGM_TextEntry* e : m_Entries) Apply(e, setText);
  const float opacity = static_cast<float>(m_Opacity) / 255.0f;
  for (u16 key : m_EffectKeys) {
    GFX_tdst_Effect* list = nullptr;
    GFX_tdst_Effect* effect = FindEffect(key, &list);
    if (!effect) continue;
    // The parameter that holds the opacity depends on the effect type; effects of other types only
    // get their flag set.
    if (effect->c_Type == kGaugeType)
      GFX_SetFloatParam(list, key, kGaugeOpacity, opacity);
    else if (effect->c_Type == kElementSetType)
      GFX_SetFloatParam(list, key, kElementSetOpacity, opacity);
    GFX_SetFlag(list, key, 0, m_Shown ? 1 : 0);
  }
}

// Writes the hidden flags itself, because Refresh returns early once m_Shown is 0. The stored
// m_Flags stay unchanged, so the hidden bit is not carried into later Apply calls. A second call
// finds m_Shown at 0 and returns.
void IGM_TextElement::SetVisible(bool) {
  if (!m_Shown) return;
  m_Shown = 0;
  for (IGM_TextEntry* e : m_Entries) {
    if (STR_tdst_Text* text = STR_GetObjectText(e->m_pObject))
      STR_SetStringFlags(text, static_cast<i32>(e->m_String), e->m_Flags | kHiddenFlag);
  }
  for (u16 key : m_EffectKeys) {
    GFX_tdst_Effect* list = nullptr;
    if (FindEffect(key, &list)) GFX_SetFlag(list, key, 0, 0);
  }
}

// Jumps to the full highlight colour. The texts are not set again, since only colour and flags
// depend on the blend.
void IGM_TextElement::Highlight() {
  m_Highlighted = 1;
  m_Blend = 255;
  Refresh(false);
}

void IGM_TextElement::Unhighlight() {
  m_Highlighted = 0;
  m_Blend = 0;
  Refresh(false);
}

// Leaves m_Highlighted alone, so a blend can be animated without changing which state the element
// counts as being in.
void IGM_TextElement::SetBlend(u8 blend) {
  m_Blend = blend;
  Refresh(false);
}

void IGM_TextElement::SetOpacity(u8 opacity) {
  m_Opacity = opacity;
  Refresh(false);
}

// ---------------------------------------------------------------------------
// Fades.

IGM_Fade::~IGM_Fade() {
  // A running fade is in the manager's list; without this removal TickFades would call into a
  // deleted object.
  if (m_State != kStopped && m_pManager) {
    auto& running = m_pManager->m_RunningFades;
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
  }
}

// Drops targets that are going away, as the next tick would otherwise write through their
// pointers. The fade itself keeps running, even with no target left.
void IGM_Fade::Forget(const std::vector<const IGM_Element*>& gone) {
  std::erase_if(m_Targets, [&](IGM_TextElement* t) { return IGM_IsGone(gone, t); });
}

void IGM_Fade::AddTarget(IGM_TextElement* target) {
  if (target) m_Targets.push_back(target);
}

void IGM_Fade::Restart(IGM_TextElement* target) {
  ClearTargets();
  AddTarget(target);
  // The new target has to be in place by now, because Start writes the first value to the targets
  // at once.
  Start();
}

// Refuses a fade that is already running, so its start time is not reset and it cannot enter the
// running list twice. Without a manager the fade is in no list, and TickFades does not reach it.
bool IGM_Fade::Start() {
  if (m_State != kStopped) return false;
  m_State = kStarted;
  m_Start = m_pManager ? m_pManager->GetFadeNow() : 0;
  if (m_pManager) m_pManager->m_RunningFades.push_back(this);
  for (IGM_TextElement* t : m_Targets) Apply(t, m_From);
  return true;
}

// Common exit of Stop, which writes the end value to the targets, and Cancel, which leaves them at
// the value last written. False means the fade was not running.
bool IGM_Fade::Leave(bool apply) {
  if (m_State == kStopped) return false;
  m_State = kStopped;
  if (m_pManager) {
    auto& running = m_pManager->m_RunningFades;
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
  }
  if (apply)
    for (IGM_TextElement* t : m_Targets) Apply(t, m_To);
  return true;
}

bool IGM_Fade::Stop() { return Leave(true); }

bool IGM_Fade::Cancel() { return Leave(false); }

// Runs through delay, ramp and hold; m_Duration and m_End both count from the end of the delay.
// With delay 100, duration 200 and end 500, an elapsed time of 80 gives 0, 200 gives 0.5, 400
// gives 0.9999999 and 600 gives 1. A duration of 0 skips the ramp, so nothing is divided by zero.
float IGM_Fade::Progress() const {
  const u64 now = m_pManager ? m_pManager->GetFadeNow() : m_Start;
  const u64 e = now - m_Start;
  if (e <= m_Delay) return 0.0f;
  const u64 past = e - m_Delay;
  if (past < m_Duration) return static_cast<float>(static_cast<double>(past) / static_cast<double>(m_Duration));
  // Stays just below 1 during the hold, because Tick takes 1 as the signal to stop. A fade from 0
  // to 255 is held at 254 until Stop writes the exact end value.
  if (past < m_End) return 0.9999999f;
  return 1.0f;
}

void IGM_Fade::Tick() {
  // The first tick after Start only changes the state, so the start value stays up until the next
  // one, however much time has passed.
  if (m_State == kStarted) {
    m_State = kTicking;
    return;
  }
  if (m_State != kTicking) return;
  const float p = Progress();
  if (p >= 1.0f) {
    Stop();
    return;
  }
  // The cast drops the fraction: halfway from 0 to 255 gives 127, and a quarter of the way from
  // 255 to 0 gives 191.
  const u8 value =
      static_cast<u8>((1.0f - p) * static_cast<float>(m_From) + p * static_cast<float>(m_To));
  for (IGM_TextElement* t : m_Targets) Apply(t, value);
}

// Starts the clock on first use and samples it once before the pass, ahead of the ticks that need
// the time.
void IGM_Manager::TickFades() {
  if (!m_FadeClock.b_Running) m_FadeClock.Start();
  m_FadeNow = m_FadeClock.GetTicks();
  // From the most recently started; a fade that stops leaves the list.
  for (size_t i = m_RunningFades.size(); i > 0; --i) {
    // Going backwards keeps a removal from skipping a fade: if B of A, B, C stops, C slides into
    // B's place but has already been ticked, and A is next. This check covers a tick that shortens
    // the list by more than one.
    if (i > m_RunningFades.size()) continue;
    m_RunningFades[i - 1]->Tick();
  }
}

// ---------------------------------------------------------------------------
// Creation.

namespace {

u64 SecondsToTicks(float seconds) {
  // Written as a negation so that NaN also gives 0, along with zero and negative times.
  if (!(seconds > 0.0f)) return 0;
  const double ticks = static_cast<double>(seconds) * static_cast<double>(zor::Clock::GetInstance()->GetTicksPerSecond());
  // Converting a double beyond the u64 range is undefined, so times near 2^64 ticks (about
  // 1.84e19) or above are capped at the largest value.
  return ticks >= 1.8e19 ? ~0ull : static_cast<u64>(ticks);
}

}  // namespace

// Returns -1 without a manager. Otherwise the manager's list takes the element over and its
// destructor deletes it.
i32 IGM_CreateText(OBJ_tdst_GameObject* owner, const char*) {
  if (!IGM_gp_Manager) return -1;
  auto* text = new IGM_TextElement();
  text->m_pOwner = owner;
  return IGM_Manager::Store(IGM_gp_Manager->m_Texts, text);
}

// Kind 0 fades opacity and kind 1 the highlight blend; for another kind a null pointer is handed
// to Store.
i32 IGM_CreateFade(OBJ_tdst_GameObject* owner, const char*, i32 kind, i32 value1, i32 value2, float time1,
                   float time2, float time3) {
  if (!IGM_gp_Manager) return -1;
  IGM_Fade* fade = nullptr;
  if (kind == 0)
    fade = new IGM_OpacityFade();
  else if (kind == 1)
    fade = new IGM_HighlightFade();
  if (fade) {
    fade->m_pOwner = owner;
    fade->m_pManager = IGM_gp_Manager;
    // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
    fade->m_From = static_cast<u8>(value1);
    fade->m_To = static_cast<u8>(value2);
    fade->m_Duration = SecondsToTicks(time1);
    fade->m_Delay = SecondsToTicks(time2);
    // An end time no longer than the duration means no hold; the fade finishes as soon as the ramp
    // does.
    fade->m_End = SecondsToTicks(time3);
  }
  return IGM_Manager::Store(IGM_gp_Manager->m_Fades, fade);
}
