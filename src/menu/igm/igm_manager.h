// The in-game interface manager: the pages, input triggers, actions, items,
// fades and texts that scripts build, the shown-page stack and the message
// boxes.
#pragma once
#include <vector>

#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct AI_tdst_TextRef;

// Every element records the object that created it (its owner).
class IGM_Element {
 public:
  virtual ~IGM_Element();
  OBJ_tdst_GameObject* m_pOwner = nullptr;
};

class IGM_Trigger : public IGM_Element {};
class IGM_Fade : public IGM_Element {};

class IGM_Action : public IGM_Element {
 public:
  void AddTrigger(IGM_Trigger* trigger);
  // Runs the action with the other action as its argument.
  void Run(IGM_Action* other);
};

// A list of entries laid out as one text.
class IGM_TextElement : public IGM_Element {
 public:
  // Appends {owner, a copy of the string, the five ints, the two vectors}
  // and lays the text out again.
  void AddEntry(OBJ_tdst_GameObject* owner, const char* text, const i32 values[5], const MATH_tdst_Vector& v1,
                const MATH_tdst_Vector& v2);
  // The same with a text reference, without a new layout.
  void AddRefEntry(OBJ_tdst_GameObject* owner, const AI_tdst_TextRef& ref, const i32 values[5],
                   const MATH_tdst_Vector& v1, const MATH_tdst_Vector& v2);
  // The string of entry number entry, when there is one (new layout).
  void SetEntryString(i32 entry, const char* text);
  // Appends a 16-bit id to the id list; the list operation's result.
  i32 AddId(u16 id);
};

class IGM_Item : public IGM_Element {
 public:
  void AddAction(IGM_Action* action);
  void AttachFade(IGM_Fade* fade, i32 slot);
  void SetText(IGM_TextElement* text);
  void SetText2(IGM_TextElement* text);
  // Shows (show set) or hides the text element, restarting a fade.
  void ShowText(i32 show);
  // Passes the value to every entry of the text element.
  void SetEntriesValue(i32 value);
  // The last entry of the current text element that holds a text reference
  // takes this one.
  void SetTextRef(const AI_tdst_TextRef& ref);
};

constexpr i32 IGM_C_PageClosed = 0;
constexpr i32 IGM_C_PageShown = 2;

class IGM_Page : public IGM_Element {
 public:
  void Open(i32 value1, i32 value2);
  void Close(i32 value);
  // Item list 0 or 1; in list 0 the item becomes the default when asked or
  // when there is none.
  void AddItem(IGM_Item* item, i32 list, i32 makeDefault);
  void AddAction(IGM_Action* action);
  void AttachFade(IGM_Fade* fade, i32 slot);
  // Selects the item (null: the default item).
  void SelectItem(IGM_Item* item);
  // Grid pages: stores the item in cell column + row x columns.
  void PlaceInGrid(IGM_Item* item, i32 column, i32 row);

  i32 m_State = IGM_C_PageClosed;  // 0 closed, 2 shown, others in transition
  IGM_Item* m_pDefaultItem = nullptr;
};

// A page that shows a scrolling list of strings in its items. The list owns
// its strings (engine memory, freed with MEM_Free).
class IGM_ListPage : public IGM_Page {
 public:
  ~IGM_ListPage() override;
  void AddString(char* text);
  // Removes the first string equal to text: the current string moves on
  // first, and the page is refreshed.
  void RemoveString(const char* text);
  void Clear();
  // Writes the strings from the first visible one into the page's items.
  void Refresh();
  i32 GetCount() const { return static_cast<i32>(m_Strings.size()); }
  i32 GetSelected() const { return m_Selected; }
  i32 GetFirstVisible() const { return m_SelectedLine < 1 ? m_Selected : m_Selected - m_SelectedLine; }
  // The current string; null when there is none.
  const char* GetCurrent() const;

  std::vector<char*> m_Strings;
  i32 m_Current = 0;       // index of the current string
  i32 m_Selected = 0;      // selected index
  i32 m_SelectedLine = 0;  // its line in the visible window
};

constexpr i32 IGM_C_MessageBoxSlots = 6;

class IGM_Manager {
 public:
  IGM_Manager();
  virtual ~IGM_Manager();
  void Update();
  // Removes everything the owner built (null: everything) from the shown
  // page stack, the message-box slots and every array.
  void RemoveWorldItems(OBJ_tdst_GameObject* owner);

  // The element of an index; null when the index is outside its array or
  // the slot is empty.
  IGM_Page* GetPage(i32 index) const { return At(m_Pages, index); }
  IGM_Trigger* GetTrigger(i32 index) const { return At(m_Triggers, index); }
  IGM_Action* GetAction(i32 index) const { return At(m_Actions, index); }
  IGM_Item* GetItem(i32 index) const { return At(m_Items, index); }
  IGM_Fade* GetFade(i32 index) const { return At(m_Fades, index); }
  IGM_TextElement* GetText(i32 index) const { return At(m_Texts, index); }
  // The page on top of the shown-page stack; null when none is shown.
  IGM_Page* GetTopPage() const { return m_ShownPages.empty() ? nullptr : GetPage(m_ShownPages.back()); }

  std::vector<IGM_Page*> m_Pages;
  std::vector<IGM_Trigger*> m_Triggers;
  std::vector<IGM_Action*> m_Actions;
  std::vector<IGM_Item*> m_Items;
  std::vector<IGM_Fade*> m_Fades;
  std::vector<IGM_TextElement*> m_Texts;
  std::vector<i32> m_ShownPages;  // page indexes, the top last

 private:
  template <class T>
  static T* At(const std::vector<T*>& elements, i32 index) {
    return index >= 0 && static_cast<size_t>(index) < elements.size() ? elements[static_cast<size_t>(index)] : nullptr;
  }
};

void IGM_DestroyManager();

// Creations: each gives the new element's index in its array.
i32 IGM_CreatePage(OBJ_tdst_GameObject* owner);
i32 IGM_CreateGridPage(OBJ_tdst_GameObject* owner, i32 columns, i32 rows);
i32 IGM_CreateListPage(OBJ_tdst_GameObject* owner);
i32 IGM_CreateItem(OBJ_tdst_GameObject* owner, const char* name);
i32 IGM_CreateText(OBJ_tdst_GameObject* owner, const char* name);
i32 IGM_CreateFade(OBJ_tdst_GameObject* owner, const char* name, i32 kind, i32 value1, i32 value2, float time1,
                   float time2, float time3);
i32 IGM_CreateAction(OBJ_tdst_GameObject* owner, const char* name);
i32 IGM_CreateActionList(OBJ_tdst_GameObject* owner, const char* name, i32 action1, i32 action2);
i32 IGM_CreateGotoPageAction(OBJ_tdst_GameObject* owner, const char* name, i32 page);
i32 IGM_CreateTargetCallAction(OBJ_tdst_GameObject* owner, const char* name, i32 value1, i32 page, i32 value2);
i32 IGM_CreatePageCallAction(OBJ_tdst_GameObject* owner, const char* name, i32 page, i32 value1, i32 value2);
i32 IGM_CreateSendMessageAction(OBJ_tdst_GameObject* owner, const char* name, const AI_tdst_Message* message);
i32 IGM_CreatePlaySoundAction(OBJ_tdst_GameObject* owner, const char* name, i32 category, u32 event);
i32 IGM_CreateMessageBoxResultAction(OBJ_tdst_GameObject* owner, const char* name, i32 value);
i32 IGM_CreateButtonPressTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button);
i32 IGM_CreateButtonReleaseTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 button);
i32 IGM_CreateStickTrigger(OBJ_tdst_GameObject* owner, i32 pad, i32 stick, i32 direction);

// The item-array index of the page's current item, 0 when absent.
i32 IGM_GetPageItemIndex(i32 ignored, i32 page);
void IGM_SetMessageBoxPage(i32 slot, i32 page);
// Opens a message box in slot 0-5 (4: the system box); its serial number.
i32 IGM_OpenMessageBox(const char* title, i32 slot, i32 index, const char* text1, const char* text2,
                       const char* text3);
i32 IGM_CloseMessageBox();
// The front end's system message-box result, 0 while none is open.
i32 IGM_GetSystemDialogResult(i32 ignored);
