// The in-game interface for scripts: creating and wiring pages, items,
// actions, triggers, fades and texts, opening pages and message boxes,
// feeding list pages; and the small handlers that several ids share.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

// The declarations below use these types only through pointers, so forward declarations are enough
// and the interpreter and object headers stay out of here.
struct AI_tdst_Node;
struct AI_tdst_TextRef;
struct OBJ_tdst_GameObject;

// Counts the terminator, so the accumulated text can reach 255 characters.
constexpr i32 MNU_C_TextBufferSize = 256;
// The text accumulation buffer (engine memory, made at its first use; null
// after a list page took it).
extern char* MNU_gac_TextBuffer;

// A null name is treated as an empty one. The returned index is what the page parameters below
// expect.
i32 AI_EvalFunc_MNUPageCreate_C(OBJ_tdst_GameObject* owner, const char* name);
i32 AI_EvalFunc_MNUButtonPressTriggerCreate_C(OBJ_tdst_GameObject* owner, i32 pad, i32 button);
i32 AI_EvalFunc_MNUStickTriggerCreate_C(OBJ_tdst_GameObject* owner, i32 pad, i32 stick, i32 direction);
// The wiring calls from here to AI_EvalFunc_MNUActionRun_C return nothing, so a caller is not told
// when an index named no element and the call had no effect.
void AI_EvalFunc_MNUPageAddItem_C(i32 page, i32 item, i32 list, i32 makeDefault);
void AI_EvalFunc_MNUPageAddAction_C(i32 page, i32 action);
void AI_EvalFunc_MNUPageAddFade_C(i32 page, i32 fade, i32 slot);
void AI_EvalFunc_MNUItemAddAction_C(i32 item, i32 action);
void AI_EvalFunc_MNUItemAddFade_C(i32 item, i32 fade, i32 slot);
void AI_EvalFunc_MNUItemSetText_C(i32 item, i32 text);
void AI_EvalFunc_MNUActionAddTrigger_C(i32 action, i32 trigger);
void AI_EvalFunc_MNUActionRun_C(i32 action, i32 other);
// value1 and value2 reach the page only if it is closed at the time of the call.
void AI_EvalFunc_MNUPageOpen_C(i32 page, i32 value1, i32 value2);
// Pass -1 for the top page. The value is handed on to the page only when it is in the shown state.
void AI_EvalFunc_MNUPageClose_C(i32 page, i32 value);
// Pass -1 for no selection at all.
void AI_EvalFunc_MNUPageSelectItem_C(i32 page, i32 item);
void AI_EvalFunc_MNUItemShowText_C(i32 item, i32 show);
// Does nothing while there is no menu manager, so it may be called before one exists.
void AI_EvalFunc_MNUDestroyOwned_C(OBJ_tdst_GameObject* owner);
i32 AI_EvalFunc_MNUIsPageActive_C();
// values must point to five ints, as the language does not enforce the array size of a parameter.
// v1 and v2 are dereferenced once the text is found and must not be null then; string may be null
// and counts as empty.
void AI_EvalFunc_MNUTextAddEntry_C(OBJ_tdst_GameObject* owner, i32 text, const char* string, const i32 values[5],
                                   const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2);
// ref is dereferenced in the same way as v1 and v2, so it has to point to a reference whenever the
// text exists.
void AI_EvalFunc_MNUTextAddShortEntry_C(OBJ_tdst_GameObject* owner, i32 text, const AI_tdst_TextRef* ref,
                                        const i32 values[5], const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2);
// A null string does not skip the call but sets the entry to an empty string.
void AI_EvalFunc_MNUTextSetEntry_C(i32 text, i32 entry, const char* string);
// Gives 0 when the text does not exist. The id is passed on as 16 bits, so 0 to 65535 arrive
// unchanged while 65537 would arrive as 1.
i32 AI_EvalFunc_MNUTextAddId_C(i32 text, i32 id);
// The profile's packed settings word (base 0).
i32 AI_EvalFunc_MNUGetOptionFlags_C();

// From here on the functions share the interpreter's handler shape: arguments and results travel
// over its stack, and the return value is the node to go on with. They rely on the right entries
// being on the stack, so C++ code should use the _C forms where there is one.
AI_tdst_Node* AI_EvalFunc_MNUDestroyOwned(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUIsPageActive(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUTextCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUGetTopPageState(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUActionListCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUGotoPageActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUTargetCallActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageCallActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUSendMessageActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPlaySoundActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUMessageBoxResultActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUFadeCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageOpen(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageClose(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageAddItem(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageAddAction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageAddFade(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemAddAction(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemAddFade(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemSetText(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemSetText2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUActionRun(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUActionAddTrigger(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUButtonPressTriggerCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUStickTriggerCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUTextAddEntry(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUTextAddShortEntry(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUTextAddId(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUTextSetEntry(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemSetTextRef(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUButtonReleaseTriggerCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageGetItemIndex(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemSetEntriesValue(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUPageSelectItem(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUItemShowText(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUSetMessageBoxPage(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUOpenMessageBox(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUCloseMessageBox(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUGetSystemDialogResult(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListGetCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListRemoveString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListRefresh(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListGetFirstVisible(AI_tdst_Node* node);
// Works together with MNUListAddString: a script builds a line in several appends, then adds an
// empty string to a list page to hand over the whole line.
AI_tdst_Node* AI_EvalFunc_MNUTextBufferAppend(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListGetSelected(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUGridPageCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListPageCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUGridPlaceItem(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListAddString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUActionCreate(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUListClear(AI_tdst_Node* node);
// The pushed string is one of a fixed number of reused copies, so its text lasts only until enough
// later strings have been pushed.
AI_tdst_Node* AI_EvalFunc_MNUListGetCurrent(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUGetOptionFlags(AI_tdst_Node* node);

// Handlers shared by ids of several blocks.
AI_tdst_Node* AI_EvalFunc_PushZero(AI_tdst_Node* node);
// Each name of this group tells the effect on the stack. An id has to be bound to the one that
// matches its arguments and result, or the stack would drift by an entry at every call.
AI_tdst_Node* AI_EvalFunc_PushOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TakeOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TakeOnePushNullString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TakeOnePushZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_PushNullString(AI_tdst_Node* node);
