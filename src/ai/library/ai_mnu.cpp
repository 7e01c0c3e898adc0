/*
 * Lets scripts build and drive the in-game menus. A handler defined through H takes its arguments
 * off the interpreter's stack, calls the menu code directly or through a plain form ending in _C,
 * pushes a result if it has one and returns Next(node). The last argument a script pushed is taken
 * first; the applied object, where one is used, comes off last. Elements travel as integer
 * indexes, which Page, Item and the other lookups turn into pointers that may be null. Two things
 * live on between calls: the ring of string copies and the text accumulation buffer.
 */
#include "ai/library/ai_mnu.h"

#include <cstdio>
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/settings/settings.h"
#include "menu/igm/igm_manager.h"

using namespace ailib;

// MNUTextBufferAppend fills it; MNUListAddString gives it away and sets it back to null.
char* MNU_gac_TextBuffer = nullptr;

namespace {

// Elements by index, null when there is no manager or the index names no
// element of its array.
IGM_Page* Page(i32 i) { return IGM_gp_Manager ? IGM_gp_Manager->GetPage(i) : nullptr; }
// The cast gives null for a null pointer and for a page of another kind, so one check in the list
// handlers covers no manager, a bad index and a page that is not a list.
IGM_ListPage* ListPage(i32 i) { return dynamic_cast<IGM_ListPage*>(Page(i)); }
IGM_Item* Item(i32 i) { return IGM_gp_Manager ? IGM_gp_Manager->GetItem(i) : nullptr; }
IGM_Action* Action(i32 i) { return IGM_gp_Manager ? IGM_gp_Manager->GetAction(i) : nullptr; }
IGM_Fade* Fade(i32 i) { return IGM_gp_Manager ? IGM_gp_Manager->GetFade(i) : nullptr; }
IGM_TextElement* Text(i32 i) { return IGM_gp_Manager ? IGM_gp_Manager->GetText(i) : nullptr; }
IGM_Trigger* Trigger(i32 i) { return IGM_gp_Manager ? IGM_gp_Manager->GetTrigger(i) : nullptr; }

// A string argument; a null string reads as empty.
const char* TakeText() {
  const char* s = AI_TakeString();
  // With null ruled out here, callers can run strlen on the result or read its first character
  // without a test of their own.
  return s ? s : "";
}

// A menu's string is copied to a string area of our own (it lives as long as
// its menu, which a script value may outlast); the copies are reused in turn.
constexpr u32 kCopies = 32, kCopySize = 256;
// A pushed copy stays intact through the next 31 non-null pushes; the 32nd after it writes over
// the same slot.
char g_copies[kCopies][kCopySize];
// Counts the copies made and is never reset. Modulo 32 it picks the slot, so 31 gives slot 31 and
// 32 gives slot 0 again; wrapping around as a u32 keeps the sequence, because 32 divides 2^32.
u32 g_nextCopy = 0;

// Pushes exactly one value in either case. Null is pushed as it is, without using up a slot, which
// is how a handler reports that there is no string.
void PushString(const char* s) {
  if (s) {
    AI_AddStringArea(&g_copies[0][0], sizeof(g_copies));
    char* copy = g_copies[g_nextCopy++ % kCopies];
    // Cuts the text to 255 characters and always terminates it, so a long menu string cannot run
    // into the next slot.
    std::snprintf(copy, kCopySize, "%s", s);
    s = copy;
  }
  const u32 w = plat::PtrToWord(s);
  // The pointer travels as a 32-bit word handed over by address, with its type looked up in the id
  // table.
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
}

// Takes the value into zeroed scratch space and copies out the leading part that makes up the
// reference. Using memcpy instead of a cast means the byte array needs no special alignment.
AI_tdst_TextRef TakeTextRef() {
  u8 v[64] = {};
  AI_TakeValue(v);
  AI_tdst_TextRef ref;
  std::memcpy(&ref, v, sizeof ref);
  return ref;
}

// The five ints and two vectors of a text entry, taken from the top.
struct EntryArgs {
  i32 values[5];
  MATH_tdst_Vector v1, v2;
};
// Mirrors the order of the script's arguments: v2 lies on top, then v1, then values[4] down to
// values[0]. Counting the loop upwards would hand over the five ints reversed.
EntryArgs TakeEntryArgs() {
  EntryArgs a;
  a.v2 = TakeVector();
  a.v1 = TakeVector();
  for (i32 i = 4; i >= 0; --i) a.values[i] = AI_TakeInt();
  return a;
}

// A copy of a string in engine memory, where a script value can point.
char* CopyString(const char* s) {
  const size_t n = std::strlen(s);
  // The extra byte is already zero and serves as the terminator, so only the characters are
  // copied: "abc" takes 4 bytes, of which 3 are written below.
  auto* copy = static_cast<char*>(MEM_AllocZeroed(static_cast<u32>(n + 1)));
  std::memcpy(copy, s, n);
  return copy;
}

}  // namespace

i32 AI_EvalFunc_MNUPageCreate_C(OBJ_tdst_GameObject* owner, const char* name) {
  const i32 index = IGM_CreatePage(owner);
  // Needs the index of the new page, so creation has to come first. Grid and list pages are
  // created without this step.
  PCMenu_SetPageKind(name ? name : "", index);
  return index;
}

i32 AI_EvalFunc_MNUButtonPressTriggerCreate_C(OBJ_tdst_GameObject* owner, i32 pad, i32 button) {
  return IGM_CreateButtonPressTrigger(owner, pad, button);
}

i32 AI_EvalFunc_MNUStickTriggerCreate_C(OBJ_tdst_GameObject* owner, i32 pad, i32 stick, i32 direction) {
  return IGM_CreateStickTrigger(owner, pad, stick, direction);
}

// Both lookups must succeed before anything is linked. The add and set calls that follow keep the
// same rule, so an index that names nothing leaves the other element untouched.
void AI_EvalFunc_MNUPageAddItem_C(i32 page, i32 item, i32 list, i32 makeDefault) {
  IGM_Page* p = Page(page);
  IGM_Item* it = Item(item);
  if (p && it) p->AddItem(it, list, makeDefault);
}

void AI_EvalFunc_MNUPageAddAction_C(i32 page, i32 action) {
  IGM_Page* p = Page(page);
  IGM_Action* a = Action(action);
  if (p && a) p->AddAction(a);
}

void AI_EvalFunc_MNUPageAddFade_C(i32 page, i32 fade, i32 slot) {
  IGM_Page* p = Page(page);
  IGM_Fade* f = Fade(fade);
  if (p && f) p->AttachFade(f, slot);
}

void AI_EvalFunc_MNUItemAddAction_C(i32 item, i32 action) {
  IGM_Item* it = Item(item);
  IGM_Action* a = Action(action);
  if (it && a) it->AddAction(a);
}

void AI_EvalFunc_MNUItemAddFade_C(i32 item, i32 fade, i32 slot) {
  IGM_Item* it = Item(item);
  IGM_Fade* f = Fade(fade);
  if (it && f) it->AttachFade(f, slot);
}

void AI_EvalFunc_MNUItemSetText_C(i32 item, i32 text) {
  IGM_Item* it = Item(item);
  IGM_TextElement* t = Text(text);
  if (it && t) it->SetText(t);
}

void AI_EvalFunc_MNUActionAddTrigger_C(i32 action, i32 trigger) {
  IGM_Action* a = Action(action);
  IGM_Trigger* t = Trigger(trigger);
  if (a && t) a->AddTrigger(t);
}

void AI_EvalFunc_MNUActionRun_C(i32 action, i32 other) {
  IGM_Action* a = Action(action);
  IGM_Action* o = Action(other);
  // The second action is attached to the first through AddChild; this function makes no separate
  // call to run it.
  if (a && o) a->AddChild(o);
}

void AI_EvalFunc_MNUPageOpen_C(i32 page, i32 value1, i32 value2) {
  IGM_Page* p = Page(page);
  if (!p) return;
  // Only a closed page gets Open, so calling again while it is in another state does not reopen it
  // and drops both values. The front-end call below runs for a page that exists, whatever its
  // state.
  if (p->m_State == IGM_C_PageClosed) p->Open(value1, value2);
  PCMenu_ShowFrontEndPage(page);
}

void AI_EvalFunc_MNUPageClose_C(i32 page, i32 value) {
  // -1 stands for whichever page is on top; other values are looked up by index. A page in any
  // state but shown is then left alone.
  IGM_Page* p = page == -1 ? (IGM_gp_Manager ? IGM_gp_Manager->GetTopPage() : nullptr) : Page(page);
  if (p && p->m_State == IGM_C_PageShown) p->Close(value);
}

void AI_EvalFunc_MNUPageSelectItem_C(i32 page, i32 item) {
  IGM_Page* p = Page(page);
  if (!p) return;
  // -1 passes null to SelectItem on purpose, while any other index that finds no item makes no
  // call. Merging the two cases would turn a bad index into a request to select nothing.
  if (item == -1) {
    p->SelectItem(nullptr);
  } else if (IGM_Item* it = Item(item)) {
    p->SelectItem(it);
  }
}

void AI_EvalFunc_MNUItemShowText_C(i32 item, i32 show) {
  if (IGM_Item* it = Item(item)) it->ShowText(show);
}

void AI_EvalFunc_MNUDestroyOwned_C(OBJ_tdst_GameObject* owner) {
  if (IGM_gp_Manager) IGM_gp_Manager->RemoveOwnedElements(owner);
}

i32 AI_EvalFunc_MNUIsPageActive_C() { return IGM_IsPageShown() ? 1 : 0; }

void AI_EvalFunc_MNUTextAddEntry_C(OBJ_tdst_GameObject* owner, i32 text, const char* string, const i32 values[5],
                                   const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2) {
  if (IGM_TextElement* t = Text(text)) t->AddEntry(owner, string ? string : "", values, *v1, *v2);
}

void AI_EvalFunc_MNUTextAddShortEntry_C(OBJ_tdst_GameObject* owner, i32 text, const AI_tdst_TextRef* ref,
                                        const i32 values[5], const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2) {
  if (IGM_TextElement* t = Text(text)) t->AddRefEntry(owner, *ref, values, *v1, *v2);
}

void AI_EvalFunc_MNUTextSetEntry_C(i32 text, i32 entry, const char* string) {
  if (IGM_TextElement* t = Text(text)) t->SetEntryString(entry, string ? string : "");
}

i32 AI_EvalFunc_MNUTextAddId_C(i32 text, i32 id) {
  IGM_TextElement* t = Text(text);
  return t ? t->AddId(static_cast<u16>(id)) : 0;
}

i32 AI_EvalFunc_MNUGetOptionFlags_C() { return static_cast<i32>(GSM_Get().GetOptionFlags(0)); }

// H(PushOne) becomes AI_EvalFunc_PushOne with node in scope. C++ does not fix the order in which
// the arguments of a call are evaluated, so a handler stores its takes in locals and leaves at
// most one inside a call; two there could come off the stack swapped.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

// Creation.

H(MNUPageCreate) {
  const char* name = TakeText();
  AI_PushInt(AI_EvalFunc_MNUPageCreate_C(TakeApplied(), name));
  return Next(node);
}

H(MNUGridPageCreate) {
  // Rows lie above columns, while IGM_CreateGridPage expects columns first, so the two change
  // places in the call. The entry beneath them is not used but has to be popped, or TakeApplied
  // would meet it instead of the object.
  const i32 rows = AI_TakeInt();
  const i32 columns = AI_TakeInt();
  AI_PopEntry();
  AI_PushInt(IGM_CreateGridPage(TakeApplied(), columns, rows));
  return Next(node);
}

H(MNUListPageCreate) {
  AI_PopEntry();
  AI_PushInt(IGM_CreateListPage(TakeApplied()));
  return Next(node);
}

H(MNUItemCreate) {
  const char* name = TakeText();
  AI_PushInt(IGM_CreateItem(TakeApplied(), name));
  return Next(node);
}

H(MNUTextCreate) {
  const char* name = TakeText();
  AI_PushInt(IGM_CreateText(TakeApplied(), name));
  return Next(node);
}

H(MNUFadeCreate) {
  // The script's order is name, kind, value1, value2, t1, t2, t3, so the three floats come off
  // before the three ints.
  const float t3 = AI_TakeFloat();
  const float t2 = AI_TakeFloat();
  const float t1 = AI_TakeFloat();
  const i32 value2 = AI_TakeInt();
  const i32 value1 = AI_TakeInt();
  const i32 kind = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreateFade(TakeApplied(), name, kind, value1, value2, t1, t2, t3));
  return Next(node);
}

H(MNUActionCreate) {
  const char* name = TakeText();
  AI_PushInt(IGM_CreateAction(TakeApplied(), name));
  return Next(node);
}

H(MNUActionListCreate) {
  const i32 action2 = AI_TakeInt();
  const i32 action1 = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreateActionList(TakeApplied(), name, action1, action2));
  return Next(node);
}

H(MNUGotoPageActionCreate) {
  const i32 page = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreateGotoPageAction(TakeApplied(), name, page));
  return Next(node);
}

H(MNUTargetCallActionCreate) {
  // Here the page sits between the two values, whereas MNUPageCallActionCreate expects it in front
  // of both. Each group of takes follows its own script call, so the two cannot be swapped or
  // shared.
  const i32 value2 = AI_TakeInt();
  const i32 page = AI_TakeInt();
  const i32 value1 = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreateTargetCallAction(TakeApplied(), name, value1, page, value2));
  return Next(node);
}

H(MNUPageCallActionCreate) {
  const i32 value2 = AI_TakeInt();
  const i32 value1 = AI_TakeInt();
  const i32 page = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreatePageCallAction(TakeApplied(), name, page, value1, value2));
  return Next(node);
}

H(MNUSendMessageActionCreate) {
  // The message is read in place through a cast, hence the alignment. Bytes that the taken value
  // does not fill stay zero.
  alignas(4) u8 message[64] = {};
  AI_TakeValue(message);
  const char* name = TakeText();
  AI_PushInt(IGM_CreateSendMessageAction(TakeApplied(), name, reinterpret_cast<const AI_tdst_Message*>(message)));
  return Next(node);
}

H(MNUPlaySoundActionCreate) {
  u32 event = TakeWord();
  // With sound off the event becomes 0, but the remaining arguments are still taken and the action
  // is still created, so the script gets a result to work with either way.
  if (!AI_SNDIsOn()) event = 0;
  const i32 category = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreatePlaySoundAction(TakeApplied(), name, category, event));
  return Next(node);
}

H(MNUMessageBoxResultActionCreate) {
  const i32 value = AI_TakeInt();
  const char* name = TakeText();
  AI_PushInt(IGM_CreateMessageBoxResultAction(TakeApplied(), name, value));
  return Next(node);
}

H(MNUButtonPressTriggerCreate) {
  const i32 button = AI_TakeInt();
  const i32 pad = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_MNUButtonPressTriggerCreate_C(TakeApplied(), pad, button));
  return Next(node);
}

H(MNUButtonReleaseTriggerCreate) {
  const i32 button = AI_TakeInt();
  const i32 pad = AI_TakeInt();
  AI_PushInt(IGM_CreateButtonReleaseTrigger(TakeApplied(), pad, button));
  return Next(node);
}

H(MNUStickTriggerCreate) {
  const i32 direction = AI_TakeInt();
  const i32 stick = AI_TakeInt();
  const i32 pad = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_MNUStickTriggerCreate_C(TakeApplied(), pad, stick, direction));
  return Next(node);
}

// Wiring and driving.

H(MNUPageAddItem) {
  const i32 makeDefault = AI_TakeInt();
  const i32 list = AI_TakeInt();
  const i32 item = AI_TakeInt();
  AI_EvalFunc_MNUPageAddItem_C(AI_TakeInt(), item, list, makeDefault);
  return Next(node);
}

H(MNUGridPlaceItem) {
  const i32 row = AI_TakeInt();
  const i32 column = AI_TakeInt();
  const i32 makeDefault = AI_TakeInt();
  const i32 item = AI_TakeInt();
  IGM_Page* p = Page(AI_TakeInt());
  IGM_Item* it = Item(item);
  // A grid page puts the item at the given column and row. A page of another kind still receives
  // it, through AddItem on list 0, and the position is ignored; if the page or the item is
  // missing, nothing happens.
  if (auto* grid = dynamic_cast<IGM_GridPage*>(p); grid && it)
    grid->PlaceItem(it, makeDefault, column, row);
  else if (p && it)
    p->AddItem(it, 0, makeDefault);
  return Next(node);
}

H(MNUPageAddAction) {
  const i32 action = AI_TakeInt();
  AI_EvalFunc_MNUPageAddAction_C(AI_TakeInt(), action);
  return Next(node);
}

H(MNUPageAddFade) {
  const i32 slot = AI_TakeInt();
  const i32 fade = AI_TakeInt();
  AI_EvalFunc_MNUPageAddFade_C(AI_TakeInt(), fade, slot);
  return Next(node);
}

H(MNUItemAddAction) {
  const i32 action = AI_TakeInt();
  AI_EvalFunc_MNUItemAddAction_C(AI_TakeInt(), action);
  return Next(node);
}

H(MNUItemAddFade) {
  const i32 slot = AI_TakeInt();
  const i32 fade = AI_TakeInt();
  AI_EvalFunc_MNUItemAddFade_C(AI_TakeInt(), fade, slot);
  return Next(node);
}

H(MNUItemSetText) {
  const i32 text = AI_TakeInt();
  AI_EvalFunc_MNUItemSetText_C(AI_TakeInt(), text);
  return Next(node);
}

H(MNUItemSetText2) {
  // The text is the script's last argument and so comes off before the item. Both are taken before
  // the test, so a bad index cannot leave an entry behind on the stack.
  IGM_TextElement* t = Text(AI_TakeInt());
  IGM_Item* it = Item(AI_TakeInt());
  if (it && t) it->SetText2(t);
  return Next(node);
}

H(MNUActionAddTrigger) {
  const i32 trigger = AI_TakeInt();
  AI_EvalFunc_MNUActionAddTrigger_C(AI_TakeInt(), trigger);
  return Next(node);
}

H(MNUActionRun) {
  const i32 other = AI_TakeInt();
  AI_EvalFunc_MNUActionRun_C(AI_TakeInt(), other);
  return Next(node);
}

H(MNUPageOpen) {
  const i32 value2 = AI_TakeInt();
  const i32 value1 = AI_TakeInt();
  AI_EvalFunc_MNUPageOpen_C(AI_TakeInt(), value1, value2);
  return Next(node);
}

H(MNUPageClose) {
  const i32 value = AI_TakeInt();
  AI_EvalFunc_MNUPageClose_C(AI_TakeInt(), value);
  return Next(node);
}

H(MNUPageSelectItem) {
  const i32 item = AI_TakeInt();
  AI_EvalFunc_MNUPageSelectItem_C(AI_TakeInt(), item);
  return Next(node);
}

H(MNUItemShowText) {
  const i32 show = AI_TakeInt();
  AI_EvalFunc_MNUItemShowText_C(AI_TakeInt(), show);
  return Next(node);
}

H(MNUItemSetEntriesValue) {
  const i32 value = AI_TakeInt();
  const i32 item = AI_TakeInt();
  IGM_Page* p = Page(AI_TakeInt());
  // -1 picks the page's default item, or none if the page is missing. With an explicit item the
  // page plays no part, yet its argument is taken all the same to keep the stack in step.
  IGM_Item* it = item == -1 ? (p ? p->m_pDefaultItem : nullptr) : Item(item);
  if (it) it->SetEntriesValue(value);
  return Next(node);
}

H(MNUDestroyOwned) {
  AI_EvalFunc_MNUDestroyOwned_C(TakeApplied());
  return Next(node);
}

H(MNUIsPageActive) {
  AI_PushInt(AI_EvalFunc_MNUIsPageActive_C());
  return Next(node);
}

H(MNUGetTopPageState) {
  IGM_Page* p = IGM_gp_Manager ? IGM_gp_Manager->GetTopPage() : nullptr;
  // -1 reports that there is no manager or no top page.
  AI_PushInt(p ? p->m_State : -1);
  return Next(node);
}

H(MNUPageGetItemIndex) {
  const i32 page = AI_TakeInt();
  // IGM_GetPageItemIndex works on the index, so Page serves here only to check that the page
  // exists; 0 is the answer when it does not.
  AI_PushInt(Page(page) ? IGM_GetPageItemIndex(0, page) : 0);
  return Next(node);
}

H(MNUGetOptionFlags) {
  AI_PushInt(AI_EvalFunc_MNUGetOptionFlags_C());
  return Next(node);
}

// Texts.

H(MNUTextAddEntry) {
  // The five ints and two vectors lie on top of the string, the text index and the object, so they
  // must come off first.
  const EntryArgs a = TakeEntryArgs();
  const char* string = TakeText();
  const i32 text = AI_TakeInt();
  AI_EvalFunc_MNUTextAddEntry_C(TakeApplied(), text, string, a.values, &a.v1, &a.v2);
  return Next(node);
}

H(MNUTextAddShortEntry) {
  const EntryArgs a = TakeEntryArgs();
  const AI_tdst_TextRef ref = TakeTextRef();
  const i32 text = AI_TakeInt();
  AI_EvalFunc_MNUTextAddShortEntry_C(TakeApplied(), text, &ref, a.values, &a.v1, &a.v2);
  return Next(node);
}

H(MNUTextSetEntry) {
  const char* string = TakeText();
  const i32 entry = AI_TakeInt();
  AI_EvalFunc_MNUTextSetEntry_C(AI_TakeInt(), entry, string);
  return Next(node);
}

H(MNUTextAddId) {
  const i32 id = AI_TakeInt();
  AI_EvalFunc_MNUTextAddId_C(AI_TakeInt(), id);
  return Next(node);
}

H(MNUItemSetTextRef) {
  const AI_tdst_TextRef ref = TakeTextRef();
  if (IGM_Item* it = Item(AI_TakeInt())) it->SetTextRef(ref);
  return Next(node);
}

// List pages and the text accumulation buffer.

H(MNUTextBufferAppend) {
  const char* s = TakeText();
  // Runs at the first append and again after a list has taken the previous buffer. Zeroed memory
  // is a valid empty string, which the strlen below relies on.
  if (!MNU_gac_TextBuffer) MNU_gac_TextBuffer = static_cast<char*>(MEM_AllocZeroed(MNU_C_TextBufferSize));
  const size_t used = std::strlen(MNU_gac_TextBuffer);
  const size_t n = std::strlen(s);
  // Leaves room for the terminator and drops a text that does not fit as a whole instead of
  // cutting it: with 200 characters held, 55 more fit and make 255, while 56 more leave the buffer
  // unchanged.
  if (used + n < static_cast<size_t>(MNU_C_TextBufferSize)) {
    std::memcpy(MNU_gac_TextBuffer + used, s, n);
    MNU_gac_TextBuffer[used + n] = 0;
  }
  return Next(node);
}

// The list owns what it is given: a copy of the string (script strings are
// freed when the world or the language changes), or the accumulation buffer
// itself for an empty string.
H(MNUListAddString) {
  const char* s = TakeText();
  IGM_ListPage* p = ListPage(AI_TakeInt());
  // Leaving before a copy is made or the buffer is given away means that no memory ends up without
  // an owner, and the accumulated text stays ready for a later call.
  if (!p) return Next(node);
  // An empty string while no buffer exists also goes this way and adds an empty entry. A non-empty
  // string leaves the accumulated text where it is.
  if (*s || !MNU_gac_TextBuffer) {
    p->AddString(CopyString(s));
  } else {
    p->AddString(MNU_gac_TextBuffer);
    // The list now holds this memory, so the pointer is dropped; the next append then allocates
    // afresh instead of writing into the list's entry.
    MNU_gac_TextBuffer = nullptr;
  }
  return Next(node);
}

H(MNUListRemoveString) {
  const char* s = TakeText();
  if (IGM_ListPage* p = ListPage(AI_TakeInt())) p->RemoveString(s);
  return Next(node);
}

H(MNUListClear) {
  if (IGM_ListPage* p = ListPage(AI_TakeInt())) p->Clear();
  return Next(node);
}

H(MNUListRefresh) {
  if (IGM_ListPage* p = ListPage(AI_TakeInt())) p->Refresh();
  return Next(node);
}

H(MNUListGetCount) {
  IGM_ListPage* p = ListPage(AI_TakeInt());
  // A page that is missing or not a list gives 0, here and in the two getters below, so the script
  // finds a result on the stack in every case.
  AI_PushInt(p ? p->GetCount() : 0);
  return Next(node);
}

H(MNUListGetSelected) {
  IGM_ListPage* p = ListPage(AI_TakeInt());
  AI_PushInt(p ? p->GetSelected() : 0);
  return Next(node);
}

H(MNUListGetFirstVisible) {
  IGM_ListPage* p = ListPage(AI_TakeInt());
  AI_PushInt(p ? p->GetFirstVisible() : 0);
  return Next(node);
}

H(MNUListGetCurrent) {
  IGM_ListPage* p = ListPage(AI_TakeInt());
  // The script gets a copy, so later changes to the list do not alter the text it holds.
  PushString(p ? p->GetCurrent() : nullptr);
  return Next(node);
}

// Message boxes: slots 0-5.

H(MNUSetMessageBoxPage) {
  const i32 page = AI_TakeInt();
  const i32 slot = AI_TakeInt();
  // A slot outside the range or a page index that finds nothing is ignored, and no result is
  // pushed either way.
  if (slot >= 0 && slot < IGM_C_MessageBoxSlots && Page(page)) IGM_SetMessageBoxPage(slot, page);
  return Next(node);
}

H(MNUOpenMessageBox) {
  const char* text3 = TakeText();
  const char* text2 = TakeText();
  const char* text1 = TakeText();
  const i32 index = AI_TakeInt();
  const i32 slot = AI_TakeInt();
  const char* title = TakeText();
  // Tested only after all six arguments are off the stack, so a refused call leaves it just as an
  // accepted one does, with a single result on top.
  if (slot < 0 || slot >= IGM_C_MessageBoxSlots) {
    AI_PushInt(-1);
    return Next(node);
  }
  AI_PushInt(IGM_OpenMessageBox(title, slot, index, text1, text2, text3));
  return Next(node);
}

H(MNUCloseMessageBox) {
  // The one argument is dropped unread, and the result is 0 whether or not a box was open.
  AI_PopEntry();
  IGM_CloseMessageBox();
  AI_PushInt(0);
  return Next(node);
}

H(MNUGetSystemDialogResult) {
  AI_PopEntry();
  AI_PushInt(IGM_GetSystemDialogResult(0));
  return Next(node);
}

// Shared handlers.

H(PushZero) {
  AI_PushInt(0);
  return Next(node);
}

H(PushOne) {
  AI_PushInt(1);
  return Next(node);
}

H(TakeOne) {
  // Taken only to clear it off the stack; the string itself is ignored.
  AI_TakeString();
  return Next(node);
}

H(TakeOnePushNullString) {
  AI_PopEntry();
  // Null bypasses the copy ring, so this placeholder result does not shorten the life of earlier
  // strings.
  PushString(nullptr);
  return Next(node);
}

H(TakeOnePushZero) {
  AI_TakeString();
  AI_PushInt(0);
  return Next(node);
}

H(PushNullString) {
  PushString(nullptr);
  return Next(node);
}
