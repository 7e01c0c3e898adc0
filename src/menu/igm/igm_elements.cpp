// The in-game interface manager: its arrays of elements, the shown-page
// stack and the removal of an owner's elements; input conditions, actions
// and menu items; the factories of the scripts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/library/ai_snd.h"
#include "base/input/input.h"
#include "base/memory/allocator.h"
#include "base/system/clock.h"
#include "engine/eng/eng.h"
#include "menu/igm/igm_manager.h"
#include "sound/sndi/sndi.h"

// Keeps the menu elements that scripts build, tests input conditions, runs actions and drives the
// visuals of items. The creation functions store an element in one of the manager's arrays and
// return its index as the handle, while elements refer to each other by plain pointers. Control
// goes from an item to its actions: Run asks CanRun, which checks delay and triggers, and then
// calls Perform on the page. Because of the plain pointers, removing an owner's elements takes a
// fixed order: collect them, let the remaining elements forget them, and only then delete.
IGM_Element::~IGM_Element() = default;

// Does nothing, which suits elements without pointers to other elements; a type that keeps such
// pointers must override it, or they dangle after a removal.
void IGM_Element::Forget(const std::vector<const IGM_Element*>&) {}

// Compares addresses without dereferencing p. A null pointer is not counted as gone.
bool IGM_IsGone(const std::vector<const IGM_Element*>& gone, const IGM_Element* p) {
  return p && std::binary_search(gone.begin(), gone.end(), p);
}

namespace {

template <class T>
void EraseGone(std::vector<T*>& elements, const std::vector<const IGM_Element*>& gone) {
  // Shortens the list instead of leaving nulls, so the loops that run over triggers, children,
  // actions and fades need no null test.
  std::erase_if(elements, [&](T* e) { return IGM_IsGone(gone, e); });
}

template <class T>
void ForgetOne(T*& p, const std::vector<const IGM_Element*>& gone) {
  if (IGM_IsGone(gone, p)) p = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The manager.

IGM_Manager::IGM_Manager() = default;

IGM_Manager::~IGM_Manager() { RemoveOwnedElements(nullptr); }

void IGM_DestroyManager() {
  // The global pointer is cleared after the delete, so it still points at the manager while the
  // elements are being destroyed.
  delete IGM_gp_Manager;
  IGM_gp_Manager = nullptr;
}

// The top page is read before its update, so the result tells whether a page was shown at the
// start of the frame, even if the update closes it. Fades tick with or without a page.
bool IGM_Manager::Update() {
  IGM_Page* top = GetTopPage();
  if (top) top->Update();
  TickFades();
  return top != nullptr;
}

bool IGM_Manager::PushPage(IGM_Page* page) {
  if (m_ShownPages.size() >= kMaxShownPages) return false;
  m_ShownPages.push_back(page);
  return true;
}

void IGM_Manager::PopPage() {
  if (!m_ShownPages.empty()) m_ShownPages.pop_back();
}

void IGM_Manager::RemoveOwnedElements(OBJ_tdst_GameObject* owner) {
  // A null owner matches every element, and an empty slot matches none, so the loops below can run
  // over arrays with holes.
  const auto owned = [owner](const IGM_Element* e) { return e && (!owner || e->m_pOwner.get() == owner); };
  // The shown pages of other owners keep their order.
  if (!owner)
    m_ShownPages.clear();
  else
    std::erase_if(m_ShownPages, [&](IGM_Page* p) { return owned(p); });
  // Message boxes: one owned slot page resets every box.
  bool boxes = !owner;
  // Unused slots hold null, which is not owned, so they cause no reset by themselves.
  for (IGM_Page* p : m_BoxPages) boxes = boxes || owned(p);
  if (boxes) {
    for (i32 i = 0; i < IGM_C_MessageBoxSlots; ++i) {
      m_BoxPages[i] = nullptr;
      m_BoxEntries[i] = {};
      m_BoxFrameIds[i] = 0;
    }
    m_BoxSerial = 0;
    m_SystemSerial = 0;
    m_BoxFlags = 0;
  }
  // Destroy the owned elements, leaving null slots; the others forget them.
  std::vector<const IGM_Element*> gone;
  // All six arrays are gathered before anything is deleted, since an element in one array may be
  // referred to from another.
  const auto collect = [&](auto& elements) {
    for (auto*& e : elements) {
      if (!owned(e)) continue;
      gone.push_back(e);
    }
  };
  collect(m_Pages);
  collect(m_Triggers);
  collect(m_Actions);
  collect(m_Items);
  collect(m_Fades);
  collect(m_Texts);
  // IGM_IsGone does a binary search, which needs this order.
  std::sort(gone.begin(), gone.end());
  // With a null owner no element remains, so there is nobody to do the forgetting.
  if (!gone.empty() && owner) {
    const auto forget = [&](auto& elements) {
      for (auto* e : elements)
        if (e && !owned(e)) e->Forget(gone);
    };
    forget(m_Pages);
    forget(m_Triggers);
    forget(m_Actions);
    forget(m_Items);
    forget(m_Fades);
    forget(m_Texts);
    // Box texts of removed text elements.
    for (BoxEntries& b : m_BoxEntries) {
      // The boxes point at entries, not at elements, so the list of gone elements cannot answer
      // for them; the entry is looked up in each owned text instead. This must happen while those
      // texts still exist.
      for (IGM_TextEntry*& t : b.apst_Text)
        for (IGM_TextElement* text : m_Texts)
          if (t && owned(text) && std::find(text->m_Entries.begin(), text->m_Entries.end(), t) != text->m_Entries.end())
            t = nullptr;
      for (IGM_TextElement* text : m_Texts)
        if (b.pst_Frame && owned(text) &&
            std::find(text->m_Entries.begin(), text->m_Entries.end(), b.pst_Frame) != text->m_Entries.end())
          b.pst_Frame = nullptr;
    }
  }
  // The slot is set to null rather than erased, so the handles of the remaining elements stay
  // valid: removing index 1 of 3 leaves index 2 where it was. Store fills the hole later. Only a
  // full removal empties the arrays.
  const auto destroy = [&](auto& elements) {
    for (auto*& e : elements) {
      if (!owned(e)) continue;
      delete e;
      e = nullptr;
    }
    if (!owner) elements.clear();
  };
  // Fades first: a running fade leaves the running list when destroyed.
  destroy(m_Fades);
  destroy(m_Pages);
  destroy(m_Triggers);
  destroy(m_Actions);
  destroy(m_Items);
  destroy(m_Texts);
}

bool IGM_IsPageShown() { return IGM_gp_Manager && IGM_gp_Manager->GetTopPage(); }

// Searches the manager's item array, not the page's own list, so the result can serve as an item
// handle. A result of 0 means either the first item or that nothing was found.
i32 IGM_GetPageItemIndex(i32, i32 page) {
  IGM_Manager* m = IGM_gp_Manager;
  IGM_Page* p = m ? m->GetPage(page) : nullptr;
  if (!p || !p->m_pSelected) return 0;
  const auto it = std::find(m->m_Items.begin(), m->m_Items.end(), p->m_pSelected);
  return it == m->m_Items.end() ? 0 : static_cast<i32>(it - m->m_Items.begin());
}

// ---------------------------------------------------------------------------
// Input conditions.

bool IGM_ButtonPressTrigger::Test() {
  // Both flags follow the button reading directly; unlike the stick, a button condition has no
  // repeat timing.
  m_Fire = m_Active = INO_IsButtonPressed(static_cast<int>(m_Player), m_Button) ? 1 : 0;
  return m_Fire != 0;
}

bool IGM_ButtonReleaseTrigger::Test() {
  m_Fire = m_Active = INO_IsButtonReleased(static_cast<int>(m_Player), m_Button) ? 1 : 0;
  return m_Fire != 0;
}

bool IGM_StickTrigger::Test() {
  // In a stick condition m_Button holds the stick number.
  MATH_tdst_Vector v{0, 0, 0};
  INO_GetStick(static_cast<int>(m_Player), &v, static_cast<int>(m_Button));
  return Feed(v);
}

bool IGM_StickTrigger::Feed(const MATH_tdst_Vector& v) {
  // The length test also rejects a centred stick, which would otherwise pass the up case as 0 >=
  // 0. Exact diagonals belong to up and down, because left and right compare strictly: (0.5, 0.5)
  // is up, not right.
  bool holds = std::sqrt(v.x * v.x + v.y * v.y) >= 0.3f;
  switch (m_Direction) {
    case 0: holds = holds && v.y >= std::fabs(v.x); break;
    case 1: holds = holds && v.y <= -std::fabs(v.x); break;
    case 2: holds = holds && v.x < -std::fabs(v.y); break;
    case 3: holds = holds && v.x > std::fabs(v.y); break;
    default: holds = false; break;
  }
  // Letting go or leaving the quarter clears the repeat state, so the next lean fires at once and
  // waits the long delay again.
  if (!holds) {
    m_Active = m_Fire = 0;
    m_Repeat = {};
    m_Repeating = 0;
    return false;
  }
  if (!m_Active) {
    m_Active = m_Fire = 1;
    m_Repeat.Restart();
    return true;
  }
  // At least 1, to keep the division below from dividing by zero.
  const u64 perMs = std::max<u64>(zor::Clock::GetInstance()->GetTicksPerMillisecond(), 1);
  const u64 ms = m_Repeat.GetTicks() / perMs;
  // Tested every 16 ms, a held stick fires at 0 ms, then at 304 ms (the first test at or past
  // 300), then at 368 ms (64 ms later, the first at or past 50). In between m_Active stays 1 while
  // m_Fire is 0.
  m_Fire = ms >= (m_Repeating ? 50u : 300u) ? 1 : 0;
  if (m_Fire) {
    m_Repeating = 1;
    m_Repeat.Restart();
  }
  return m_Fire != 0;
}

// ---------------------------------------------------------------------------
// Actions.

void IGM_Action::AddTrigger(IGM_Trigger* trigger) {
  if (trigger) m_Triggers.push_back(trigger);
}

void IGM_Action::Forget(const std::vector<const IGM_Element*>& gone) { EraseGone(m_Triggers, gone); }

// Checks the delay first, then the triggers. It changes state when it succeeds (the shared clock
// or m_LastRun), so it should be called once per attempt and not as a mere query.
bool IGM_Action::CanRun() {
  IGM_Manager* m = IGM_gp_Manager;
  const u64 t = m ? m->GetClockTicks() : 0;
  if (t < m_LastRun) m_LastRun = 0;  // the clock was restarted
  // With m_LastRun at 1000 and a delay of 500, a call at 1400 is refused and one at 1500 goes on.
  // An action that has not run yet has 0 here, so it waits its delay from the clock's start.
  if (m_Delay != 0 && t < m_LastRun + m_Delay) return false;
  if (!m_Triggers.empty()) {
    // One trigger that both holds and fires is enough. The flags are those left by the last
    // Test(); nothing is tested here.
    for (const IGM_Trigger* c : m_Triggers) {
      if (c->m_Active && c->m_Fire) {
        // Makes the delay count from this firing, which is why m_LastRun is not written on this
        // path. The clock is shared, so the delays of the other actions start over too.
        if (m) m->RestartClock();
        return true;
      }
    }
    return false;
  }
  if (m_Delay != 0) m_LastRun = t;
  return true;
}

void IGM_Action::Run(IGM_Page* target) {
  if (CanRun()) Perform(target);
}

// Nulls are skipped, so a factory may pass on a handle that names nothing and Perform can call
// each child directly.
void IGM_ActionList::AddChild(IGM_Action* child) {
  if (child) m_Children.push_back(child);
}

// The base call is needed as well: it drops the removed triggers, and this class adds only the
// children.
void IGM_ActionList::Forget(const std::vector<const IGM_Element*>& gone) {
  IGM_Action::Forget(gone);
  EraseGone(m_Children, gone);
}

void IGM_ActionList::Perform(IGM_Page* target) {
  for (IGM_Action* child : m_Children) {
    // A navigate child takes its directions from the list's triggers and skips its own CanRun, so
    // its own delay and triggers do not count here. Other children go through Run and can still
    // refuse.
    if (child->GetKind() == kNavigate)
      child->RunWithConditions(target, m_Triggers);
    else
      child->Run(target);
  }
}

void IGM_SelectItemAction::Forget(const std::vector<const IGM_Element*>& gone) {
  IGM_Action::Forget(gone);
  ForgetOne(m_pItem, gone);
}

// Calls Select and not SelectItem, so a null item is passed on as null instead of being replaced
// by the page's default item.
void IGM_SelectItemAction::Perform(IGM_Page* target) {
  if (target) target->Select(m_pItem);
}

void IGM_NavigateAction::RunWithConditions(IGM_Page* target, const std::vector<IGM_Trigger*>& conditions) {
  if (!target) return;
  // The kind test is what makes the cast valid. Button conditions only gate the action and move
  // nothing; two stick conditions give two moves, in list order.
  for (const IGM_Trigger* c : conditions)
    if (c->GetKind() == IGM_Trigger::kStick) target->Move(static_cast<i32>(static_cast<const IGM_StickTrigger*>(c)->m_Direction));
}

void IGM_TargetCallAction::Forget(const std::vector<const IGM_Element*>& gone) {
  IGM_Action::Forget(gone);
  ForgetOne(m_pPage, gone);
}

// m_Value1 is the close flag, and m_Value2 is the value that m_pPage opens with afterwards.
void IGM_TargetCallAction::Perform(IGM_Page* target) {
  if (target) target->Close(m_Value1, m_pPage, m_Value2);
}

void IGM_PageCallAction::Forget(const std::vector<const IGM_Element*>& gone) {
  IGM_Action::Forget(gone);
  ForgetOne(m_pPage, gone);
}

// The page it runs on is ignored. m_pPage becomes null when that page is removed, and the action
// then does nothing.
void IGM_PageCallAction::Perform(IGM_Page*) {
  if (m_pPage) m_pPage->Open(m_Value1, m_Value2, nullptr);
}

void IGM_SendMessageAction::Perform(IGM_Page*) {
  AI_tdst_MessageBox* box = AI_MessageBoxOf(m_pOwner.get());
  // i_Count is used as the index of the next free slot, so it is checked at both ends before the
  // write.
  if (!box || box->i_Count < 0 || box->i_Count >= AI_C_BoxSlots) return;
  box->ast_Messages[box->i_Count++] = m_Message;
}

void IGM_PlaySoundAction::Perform(IGM_Page*) {
  if (AI_SNDIsOn()) SNDI_PlayEvent(m_pOwner.get(), m_Category, m_Event, 0);
}

void IGM_MessageBoxResultAction::Perform(IGM_Page* target) { IGM_SetMessageBoxResult(target, m_Value); }

// ---------------------------------------------------------------------------
// Menu items.

void IGM_Item::AddAction(IGM_Action* action) {
  if (action) m_Actions.push_back(action);
}

void IGM_Item::AttachFade(IGM_Fade* fade, i32 slot) {
  if (fade && slot >= 0 && slot < kFadeSlots) m_Fades[slot].push_back(fade);
}

void IGM_Item::Forget(const std::vector<const IGM_Element*>& gone) {
  EraseGone(m_Actions, gone);
  for (auto& slot : m_Fades) EraseGone(slot, gone);
  ForgetOne(m_pText, gone);
  ForgetOne(m_pText2, gone);
}

void IGM_Item::RestartSlot(i32 slot) {
  for (IGM_Fade* f : m_Fades[slot]) f->Restart(m_pText);
}

void IGM_Item::StopSlot(i32 slot) {
  for (IGM_Fade* f : m_Fades[slot]) f->Cancel();
}

bool IGM_Item::SlotBusy(i32 slot) const {
  for (const IGM_Fade* f : m_Fades[slot])
    if (f->IsRunning()) return true;
  return false;
}

namespace {
void Show(IGM_TextElement* text, bool show) {
  if (text) text->SetVisible(show);
}
}  // namespace

void IGM_Item::OnPageOpening(bool instant) {
  Show(m_pText2, false);
  Show(m_pText, true);
  if (instant) return;
  RestartSlot(kIdle);
  RestartSlot(kOpening);
}

void IGM_Item::OnPageResuming(bool instant) {
  if (!instant) RestartSlot(kResuming);
}

void IGM_Item::OnPageSuspending(bool instant) {
  if (!instant) RestartSlot(kSuspending);
}

void IGM_Item::OnPageClosing(bool instant) {
  // With fades the texts must stay visible while they run; FinishClosing hides them later. An
  // instant closing hides them right here.
  if (!instant) {
    RestartSlot(kClosing);
    return;
  }
  Show(m_pText, false);
  Show(m_pText2, false);
}

// Meant to be asked repeatedly until it gives true. An item without closing fades is finished at
// the first call.
bool IGM_Item::FinishClosing() {
  if (SlotBusy(kClosing)) return false;
  Show(m_pText, false);
  Show(m_pText2, false);
  return true;
}

void IGM_Item::SelectVisual(bool instant) {
  // Text that is already highlighted is left alone, so repeated calls do not restart the fades.
  if (!m_pText || m_pText->m_Highlighted) return;
  m_pText->Highlight();
  if (instant) return;
  // The opposite fades are cancelled first, so that two sets do not write to the same text at
  // once.
  StopSlot(kDeselected);
  RestartSlot(kSelected);
}

void IGM_Item::DeselectVisual(bool instant) {
  if (!m_pText || !m_pText->m_Highlighted) return;
  m_pText->Unhighlight();
  if (instant) return;
  StopSlot(kSelected);
  RestartSlot(kDeselected);
}

void IGM_Item::Refresh() {
  Show(m_pText2, false);
  Show(m_pText, true);
  StopSlot(kKept);
  RestartSlot(kIdle);
}

// Every action gets its chance in the order added; its own CanRun decides whether it does
// anything.
void IGM_Item::RunActions(IGM_Page* page) {
  for (IGM_Action* a : m_Actions) a->Run(page);
}

void IGM_Item::ShowText(i32 show) {
  if (show)
    SelectVisual(true);
  else
    DeselectVisual(true);
}

IGM_TextEntry* IGM_Item::GetTextEntry(i32 i) { return m_pText ? m_pText->GetEntry(i) : nullptr; }

u16 IGM_Item::GetTextGraphicId() { return m_pText ? m_pText->GetEffectKey(0) : 0; }

void IGM_Item::SetEntriesValue(i32 value) {
  if (!m_pText) return;
  // This only stores the normal colour; the string takes it when the entry is next applied.
  for (IGM_TextEntry* e : m_pText->m_Entries) e->SetColour(static_cast<u32>(value));
}

void IGM_Item::SetTextRef(const AI_tdst_TextRef& ref) {
  if (m_pText) m_pText->SetLastTextRef(ref);
}

// ---------------------------------------------------------------------------
// Factories.

namespace {

// Creates an element with its owner recorded, without which RemoveOwnedElements could not find it
// for that owner. The caller must store it, as the manager's arrays are what deletes it.
template <class T>
T* Owned(OBJ_tdst_GameObject* owner) {
  T* e = new T();
  e->m_pOwner = owner;
  return e;
}

// Callers name the base type explicitly when the element is of a derived class, since T must match
// the array's type. A handle can be a reused one: with slots A, empty, C the new element gets
// index 1.
template <class T>
i32 Keep(std::vector<T*>& elements, T* e) {
  return IGM_Manager::Store(elements, e);
}

}  // namespace

i32 IGM_CreatePage(OBJ_tdst_GameObject* owner) {
  // Tested before the allocation, here and in the other creations, so no element is made that
  // nobody would delete.
  if (!IGM_gp_Manager) return -1;
  return Keep<IGM_Page>(IGM_gp_Manager->m_Pages, Owned<IGM_Page>(owner));
}

i32 IGM_CreateGridPage(OBJ_tdst_GameObject* owner, i32 columns, i32 rows) {
  if (!IGM_gp_Manager) return -1;
  // Built directly because Owned can only use a default constructor; the owner is therefore set by
  // hand.
  auto* page = new IGM_GridPage(columns, rows);
  page->m_pOwner = owner;
  return Keep<IGM_Page>(IGM_gp_Manager->m_Pages, page);
}

i32 IGM_CreateListPage(OBJ_tdst_GameObject* owner) {
  if (!IGM_gp_Manager) return -1;
  return Keep<IGM_Page>(IGM_gp_Manager->m_Pages, Owned<IGM_ListPage>(owner));
}

i32 IGM_CreateItem(OBJ_tdst_GameObject* owner, const char*) {
  if (!IGM_gp_Manager) return -1;
  return Keep(IGM_gp_Manager->m_Items, Owned<IGM_Item>(owner));
}

i32 IGM_CreateAction(OBJ_tdst_GameObject* owner, const char*) {
  if (!IGM_gp_Manager) return -1;
  return Keep<IGM_Action>(IGM_gp_Manager->m_Actions, Owned<IGM_NavigateAction>(owner));
}

i32 IGM_CreateActionList(OBJ_tdst_GameObject* owner, const char*, i32 action1, i32 action2) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m) return -1;
  auto* list = Owned<IGM_ActionList>(owner);
  // The list only refers to its children. They stay in the manager's array under their own handles
  // and are deleted from there.
  list->AddChild(m->GetAction(action1));
  list->AddChild(m->GetAction(action2));
  return Keep<IGM_Action>(m->m_Actions, list);
}

i32 IGM_CreateGotoPageAction(OBJ_tdst_GameObject* owner, const char*, i32 item) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m) return -1;
  auto* a = Owned<IGM_SelectItemAction>(owner);
  // The handle is resolved once, now: an item created later under the same index is not picked up.
  a->m_pItem = m->GetItem(item);
  return Keep<IGM_Action>(m->m_Actions, a);
}

i32 IGM_CreateTargetCallAction(OBJ_tdst_GameObject* owner, const char*, i32 value1, i32 page, i32 value2) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m) return -1;
  auto* a = Owned<IGM_TargetCallAction>(owner);
  a->m_Value1 = value1;
  a->m_pPage = m->GetPage(page);
  a->m_Value2 = value2;
  return Keep<IGM_Action>(m->m_Actions, a);
}

i32 IGM_CreatePageCallAction(OBJ_tdst_GameObject* owner, const char*, i32 page, i32 value1, i32 value2) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m) return -1;
  auto* a = Owned<IGM_PageCallAction>(owner);
  a->m_pPage = m->GetPage(page);
  a->m_Value1 = value1;
  a->m_Value2 = value2;
  return Keep<IGM_Action>(m->m_Actions, a);
}

i32 IGM_CreateSendMessageAction(OBJ_tdst_GameObject* owner, const char*, const AI_tdst_Message* message) {
  IGM_Manager* m = IGM_gp_Manager;
  if (!m) return -1;
  auto* a = Owned<IGM_SendMessageAction>(owner);
  // Copies the message, so the caller's may change or go away afterwards. Without one the action
  // keeps its zeroed message.
  if (message) std::memcpy(&a->m_Message, message, sizeof a->m_Message);
  return Keep<IGM_Action>(m->m_Actions, a);
}

i32 IGM_CreatePlaySoundAction(OBJ_tdst_GameObject* owner, const char*, i32 category, u32 event) {
  if (!IGM_gp_Manager) return -1;
  auto* a = Owned<IGM_PlaySoundAction>(owner);
  a->m_Category = category;
  a->m_Event = event;
  return Keep<IGM_Action>(IGM_gp_Manager->m_Actions, a);
}

i32 IGM_CreateMessageBoxResultAction(OBJ_tdst_GameObject* owner, const char*, i32 value) {
  if (!IGM_gp_Manager) return -1;
  auto* a = Owned<IGM_MessageBoxResultAction>(owner);
  a->m_Value = value;
  return Keep<IGM_Action>(IGM_gp_Manager->m_Actions, a);
}

namespace {

// Shared by all three trigger kinds. A new trigger starts with both flags 0, so an action gated by
// it alone stays idle until a test sets them.
template <class T>
i32 KeepTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button) {
  if (!IGM_gp_Manager) return -1;
  auto* t = Owned<T>(owner);
  t->m_Player = static_cast<u32>(pad);
  t->m_Button = static_cast<u32>(button);
  return Keep<IGM_Trigger>(IGM_gp_Manager->m_Triggers, t);
}

}  // namespace

i32 IGM_CreateButtonPressTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button) {
  return KeepTrigger<IGM_ButtonPressTrigger>(owner, pad, button);
}

i32 IGM_CreateButtonReleaseTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button) {
  return KeepTrigger<IGM_ButtonReleaseTrigger>(owner, pad, button);
}

i32 IGM_CreateStickTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 stick, i32 direction) {
  const i32 index = KeepTrigger<IGM_StickTrigger>(owner, pad, stick);
  // KeepTrigger gives back only the index, so the direction is set through the array; the cast is
  // valid because that slot has just received a stick trigger. A direction outside 0-3 is stored
  // but makes Feed fail each time: -1 becomes 4294967295 and lands in its default case.
  if (index >= 0) static_cast<IGM_StickTrigger*>(IGM_gp_Manager->m_Triggers[static_cast<size_t>(index)])->m_Direction =
      static_cast<u32>(direction);
  return index;
}
