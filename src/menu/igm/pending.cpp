// Least form until the in-game interface lands: nothing to show; the calls
// are reported to the pending-call listener.
#include "base/math/math.h"
#include "engine/eng/eng.h"
#include "menu/igm/igm_manager.h"
#include "platform/pending_trace.h"

namespace {
// The listener's answer arrives as a double, which holds each i32 exactly, so an index or -1
// survives the conversion unchanged.
i32 Index(double r) { return static_cast<i32>(r); }
// The %p format expects a plain void pointer, and a variadic call does not convert the argument by
// itself.
void* P(const void* p) { return const_cast<void*>(p); }
// Passing null to %s is undefined, so a missing name is printed as a fixed word.
const char* S(const char* s) { return s ? s : "(null)"; }
}  // namespace

IGM_Manager::IGM_Manager() {}
// The manager owns the elements of all six lists. Deleting a null entry is harmless, so empty
// slots need no test.
IGM_Manager::~IGM_Manager() {
  for (auto* e : m_Pages) delete e;
  for (auto* e : m_Triggers) delete e;
  for (auto* e : m_Actions) delete e;
  for (auto* e : m_Items) delete e;
  // The destructor of a running fade removes it from m_RunningFades. That works here because the
  // manager's members are destroyed only after this body has ended. It does not touch the fade's
  // targets, so fades and texts may go in either order.
  for (auto* e : m_Fades) delete e;
  for (auto* e : m_Texts) delete e;
}
// Reports the owner and leaves the six lists as they are.
void IGM_Manager::RemoveWorldItems(OBJ_tdst_GameObject* owner) {
  PLAT_PendingCall(0, "IGM_Manager::RemoveWorldItems %p", P(owner));
}
// Clearing the pointer makes later calls of IGM_CreateText and IGM_CreateFade return -1 instead of
// using the deleted manager. Calling this without a manager is harmless.
void IGM_DestroyManager() {
  delete IGM_gp_Manager;
  IGM_gp_Manager = nullptr;
}

// The trigger is reported by address and not stored here, so no ownership changes hands. In the
// member functions below, the first pointer of a report is the object itself.
void IGM_Action::AddTrigger(IGM_Trigger* trigger) {
  PLAT_PendingCall(0, "IGM_Action::AddTrigger %p %p", P(this), P(trigger));
}
void IGM_Action::Run(IGM_Action* other) { PLAT_PendingCall(0, "IGM_Action::Run %p %p", P(this), P(other)); }

void IGM_Item::AddAction(IGM_Action* action) { PLAT_PendingCall(0, "IGM_Item::AddAction %p %p", P(this), P(action)); }
void IGM_Item::AttachFade(IGM_Fade* fade, i32 slot) {
  PLAT_PendingCall(0, "IGM_Item::AttachFade %p %p %d", P(this), P(fade), slot);
}
void IGM_Item::SetText(IGM_TextElement* text) { PLAT_PendingCall(0, "IGM_Item::SetText %p %p", P(this), P(text)); }
void IGM_Item::SetText2(IGM_TextElement* text) { PLAT_PendingCall(0, "IGM_Item::SetText2 %p %p", P(this), P(text)); }
void IGM_Item::ShowText(i32 show) { PLAT_PendingCall(0, "IGM_Item::ShowText %p %d", P(this), show); }
void IGM_Item::SetEntriesValue(i32 value) {
  PLAT_PendingCall(0, "IGM_Item::SetEntriesValue %p %d", P(this), value);
}
// Reads the reference as two 32-bit words, so ul_Key has to stay the first field and l_Index the
// second. The key is printed as eight hex digits.
void IGM_Item::SetTextRef(const AI_tdst_TextRef& ref) {
  const u32* words = reinterpret_cast<const u32*>(&ref);
  // The cast back to signed lets a negative index print as such: 0xFFFFFFFF shows as -1.
  PLAT_PendingCall(0, "IGM_Item::SetTextRef %p %08x %d", P(this), words[0], static_cast<i32>(words[1]));
}

void IGM_Page::Open(i32 value1, i32 value2) { PLAT_PendingCall(0, "IGM_Page::Open %p %d %d", P(this), value1, value2); }
void IGM_Page::Close(i32 value) { PLAT_PendingCall(0, "IGM_Page::Close %p %d", P(this), value); }
void IGM_Page::AddItem(IGM_Item* item, i32 list, i32 makeDefault) {
  PLAT_PendingCall(0, "IGM_Page::AddItem %p %p %d %d", P(this), P(item), list, makeDefault);
}
void IGM_Page::AddAction(IGM_Action* action) { PLAT_PendingCall(0, "IGM_Page::AddAction %p %p", P(this), P(action)); }
void IGM_Page::AttachFade(IGM_Fade* fade, i32 slot) {
  PLAT_PendingCall(0, "IGM_Page::AttachFade %p %p %d", P(this), P(fade), slot);
}
void IGM_Page::SelectItem(IGM_Item* item) { PLAT_PendingCall(0, "IGM_Page::SelectItem %p %p", P(this), P(item)); }
void IGM_Page::PlaceInGrid(IGM_Item* item, i32 column, i32 row) {
  PLAT_PendingCall(0, "IGM_Page::PlaceInGrid %p %p %d %d", P(this), P(item), column, row);
}
void IGM_Page::Update() { PLAT_PendingCall(0, "IGM_Page::Update %p", P(this)); }
// Reported under the same name as the overload with two values; the extra pointer at the end tells
// them apart in the output.
void IGM_Page::Open(i32 a, i32 b, IGM_Page* parent) {
  PLAT_PendingCall(0, "IGM_Page::Open %p %d %d %p", P(this), a, b, P(parent));
}
// Here the page pointer stands between the two numbers, following the parameter order, while the
// other overload reports a single number.
void IGM_Page::Close(i32 flag, IGM_Page* next, i32 value) {
  PLAT_PendingCall(0, "IGM_Page::Close %p %d %p %d", P(this), flag, P(next), value);
}
// The result is null whatever the listener answers, so callers have to test it before use.
IGM_Item* IGM_Page::GetListItem(i32 list, i32 i) {
  PLAT_PendingCall(0, "IGM_Page::GetListItem %p %d %d", P(this), list, i);
  return nullptr;
}
void IGM_Page::SetDefaultItem(u32 index) { PLAT_PendingCall(0, "IGM_Page::SetDefaultItem %p %u", P(this), index); }
// Null for each index, the same result that IGM_TextElement::GetEntry gives for one out of range.
IGM_TextEntry* IGM_Item::GetTextEntry(i32 i) {
  PLAT_PendingCall(0, "IGM_Item::GetTextEntry %p %d", P(this), i);
  return nullptr;
}
// The listener's answer is used here, narrowed to 16 bits. The value passed along is 0, which
// GetEffectKey also returns when there is no key.
u16 IGM_Item::GetTextGraphicId() {
  return static_cast<u16>(PLAT_PendingCall(0, "IGM_Item::GetTextGraphicId %p", P(this)));
}
void IGM_ListPage::Refresh() { PLAT_PendingCall(0, "IGM_ListPage::Refresh %p", P(this)); }

// Like the creators below, it builds no element and adds nothing to the manager's lists; the
// caller gets the listener's answer as the index. They pass -1, the value IGM_CreateText returns
// when it cannot create.
i32 IGM_CreatePage(OBJ_tdst_GameObject* owner) { return Index(PLAT_PendingCall(-1, "IGM_CreatePage %p", P(owner))); }
i32 IGM_CreateGridPage(OBJ_tdst_GameObject* owner, i32 columns, i32 rows) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateGridPage %p %d %d", P(owner), columns, rows));
}
i32 IGM_CreateListPage(OBJ_tdst_GameObject* owner) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateListPage %p", P(owner)));
}
// The name goes through S, so a null name can be reported as well.
i32 IGM_CreateItem(OBJ_tdst_GameObject* owner, const char* name) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateItem %p %s", P(owner), S(name)));
}
i32 IGM_CreateAction(OBJ_tdst_GameObject* owner, const char* name) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateAction %p %s", P(owner), S(name)));
}
// The two actions are list indices, reported as given without a range check.
i32 IGM_CreateActionList(OBJ_tdst_GameObject* owner, const char* name, i32 action1, i32 action2) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateActionList %p %s %d %d", P(owner), S(name), action1, action2));
}
i32 IGM_CreateGotoPageAction(OBJ_tdst_GameObject* owner, const char* name, i32 page) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateGotoPageAction %p %s %d", P(owner), S(name), page));
}
// The page comes second of the three numbers here, but first in IGM_CreatePageCallAction, and the
// reports keep that difference. Swapping them would go unnoticed by the compiler, as all are i32.
i32 IGM_CreateTargetCallAction(OBJ_tdst_GameObject* owner, const char* name, i32 value1, i32 page, i32 value2) {
  return Index(
      PLAT_PendingCall(-1, "IGM_CreateTargetCallAction %p %s %d %d %d", P(owner), S(name), value1, page, value2));
}
i32 IGM_CreatePageCallAction(OBJ_tdst_GameObject* owner, const char* name, i32 page, i32 value1, i32 value2) {
  return Index(
      PLAT_PendingCall(-1, "IGM_CreatePageCallAction %p %s %d %d %d", P(owner), S(name), page, value1, value2));
}
// Only the address of the message is printed. Its contents are not read, so null is acceptable.
i32 IGM_CreateSendMessageAction(OBJ_tdst_GameObject* owner, const char* name, const AI_tdst_Message* message) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateSendMessageAction %p %s %p", P(owner), S(name), P(message)));
}
// The event is printed unsigned, so values from 0x80000000 upward do not appear negative.
i32 IGM_CreatePlaySoundAction(OBJ_tdst_GameObject* owner, const char* name, i32 category, u32 event) {
  return Index(PLAT_PendingCall(-1, "IGM_CreatePlaySoundAction %p %s %d %u", P(owner), S(name), category, event));
}
i32 IGM_CreateMessageBoxResultAction(OBJ_tdst_GameObject* owner, const char* name, i32 value) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateMessageBoxResultAction %p %s %d", P(owner), S(name), value));
}
i32 IGM_CreateButtonPressTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateButtonPressTrigger %p %d %d", P(owner), pad, button));
}
i32 IGM_CreateButtonReleaseTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateButtonReleaseTrigger %p %d %d", P(owner), pad, button));
}
i32 IGM_CreateStickTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 stick, i32 direction) {
  return Index(PLAT_PendingCall(-1, "IGM_CreateStickTrigger %p %d %d %d", P(owner), pad, stick, direction));
}

// The first argument is not part of the report. Unlike the creators, this passes 0 to the listener
// rather than -1.
i32 IGM_GetPageItemIndex(i32, i32 page) { return Index(PLAT_PendingCall(0, "IGM_GetPageItemIndex %d", page)); }
