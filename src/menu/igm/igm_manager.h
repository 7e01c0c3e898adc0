// The in-game interface manager: the pages, input triggers, actions, items,
// fades and texts that scripts build, the shown-page stack and the message
// boxes.
#pragma once
#include <vector>

#include "base/clock/stopwatch.h"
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

class IGM_Action : public IGM_Element {
 public:
  void AddTrigger(IGM_Trigger* trigger);
  // Runs the action with the other action as its argument.
  void Run(IGM_Action* other);
};

class IGM_Manager;

// One string of a text visual that a text element drives: the object that
// owns the text visual, the sub-string, and what is written into it.
class IGM_TextEntry {
 public:
  virtual ~IGM_TextEntry();
  // The text to write; null when there is none.
  virtual const char* GetText() const = 0;
  virtual void SetText(const char* text) = 0;
  // 1 text-bank entry, 0 own-string entry.
  virtual i32 GetKind() const = 0;
  // The offset added to the position; null when the entry has none.
  virtual MATH_tdst_Vector* GetOffset() { return nullptr; }
  virtual void Move(const MATH_tdst_Vector* delta);
  void SetColour(u32 colour) { m_NormalColour = colour; }
  // The base position, then the string's position (base plus offset).
  void SetPosition(const MATH_tdst_Vector* position);

  OBJ_tdst_GameObject* m_pObject = nullptr;
  u32 m_String = 0;
  i32 m_Font = -1;  // -1: the string's letters keep their font
  u32 m_Flags = 0;
  u32 m_NormalColour = 0;
  u32 m_HighlightColour = 0;
  MATH_tdst_Vector m_Position{0, 0, 0};
  MATH_tdst_Vector m_Size{0, 0, 0};

 protected:
  // Writes position + offset into the string.
  void PlaceString();
};

// An entry whose text comes from a loaded text bank.
class IGM_BankTextEntry : public IGM_TextEntry {
 public:
  const char* GetText() const override;
  void SetText(const char*) override {}
  i32 GetKind() const override { return 1; }

  void SetRef(const AI_tdst_TextRef& ref);
  u32 m_RefKey = 0xFFFFFFFFu;  // text-bank key, -1: no text
  i32 m_RefIndex = 0;
};

// An entry that keeps its own copy of its text, and an offset.
class IGM_OwnTextEntry : public IGM_TextEntry {
 public:
  ~IGM_OwnTextEntry() override;
  const char* GetText() const override { return m_pText; }
  // Copies the text (null: empty) and sets the offset back to 0.
  void SetText(const char* text) override;
  i32 GetKind() const override { return 0; }
  MATH_tdst_Vector* GetOffset() override { return &m_Offset; }
  void Move(const MATH_tdst_Vector* delta) override;

  char* m_pText = nullptr;
  u32 m_Capacity = 0;
  MATH_tdst_Vector m_Offset{0, 0, 0};
};

// Text-visual strings and graphic effects of the world, driven together: a
// text can be highlighted (its colours blend towards the highlight colours)
// and faded (the alpha of every colour is scaled by its opacity).
class IGM_TextElement : public IGM_Element {
 public:
  ~IGM_TextElement() override;
  // Appends an own-string entry {object, a copy of the text, values = string,
  // font, flags, normal colour, highlight colour, position, size} and
  // refreshes the element with its texts.
  void AddEntry(OBJ_tdst_GameObject* owner, const char* text, const i32 values[5], const MATH_tdst_Vector& v1,
                const MATH_tdst_Vector& v2);
  // The same with a text-bank entry, without a refresh.
  void AddRefEntry(OBJ_tdst_GameObject* owner, const AI_tdst_TextRef& ref, const i32 values[5],
                   const MATH_tdst_Vector& v1, const MATH_tdst_Vector& v2);
  // The text of entry number entry, when there is one, then a refresh.
  void SetEntryString(i32 entry, const char* text);
  // Appends the key of a graphic effect shown and hidden with the element;
  // the index of the new key.
  i32 AddId(u16 id);
  // The last entry takes the text and is applied with it.
  void SetLastEntryText(const char* text);
  // The last text-bank entry takes the reference and is applied with it.
  void SetLastTextRef(const AI_tdst_TextRef& ref);

  // Writes every entry (with its text when setText) and the effects' opacity
  // and visibility; only while the element is shown.
  void Refresh(bool setText);
  // Hides a shown element (its strings and effects); the flag is not looked
  // at: nothing shows an element again.
  void SetVisible(bool visible);
  void Highlight();
  void Unhighlight();
  void SetBlend(u8 blend);
  void SetOpacity(u8 opacity);
  // Null / 0 when out of range.
  IGM_TextEntry* GetEntry(i32 i) const;
  u16 GetEffectKey(i32 i) const;
  // Writes one entry into its string.
  void Apply(IGM_TextEntry* entry, bool setText);
  // The colour an entry shows now: blended, then its alpha scaled.
  u32 CurrentColour(const IGM_TextEntry* entry) const;

  std::vector<IGM_TextEntry*> m_Entries;
  std::vector<u16> m_EffectKeys;
  u32 m_Shown = 0;
  u32 m_Highlighted = 0;
  u8 m_Blend = 0;
  u8 m_Opacity = 0;

 private:
  void FillEntry(IGM_TextEntry* entry, OBJ_tdst_GameObject* object, const i32 values[5], const MATH_tdst_Vector& v1,
                 const MATH_tdst_Vector& v2);
};

// A timed animation of the opacity (kind 0) or the highlight blend (kind 1)
// of a set of text elements, on the manager's fade clock.
class IGM_Fade : public IGM_Element {
 public:
  constexpr static u32 kStopped = 0, kStarted = 1, kTicking = 2;
  // A running fade leaves the manager's running list first.
  ~IGM_Fade() override;
  // Starts a stopped fade: joins the running list and applies `from`.
  virtual bool Start();
  // Stops a running fade and applies `to`.
  virtual bool Stop();
  // Stops a running fade without applying anything.
  virtual bool Cancel();
  virtual void Tick();
  virtual bool IsTicking() const { return m_State == kTicking; }
  virtual bool IsRunning() const { return m_State != kStopped; }
  virtual void Apply(IGM_TextElement* target, u8 value) = 0;

  void AddTarget(IGM_TextElement* target);
  void ClearTargets() { m_Targets.clear(); }
  // The targets become just this one and the fade is started.
  void Restart(IGM_TextElement* target);
  // 0 to 1 at the manager's current fade-clock time.
  float Progress() const;

  IGM_Manager* m_pManager = nullptr;
  u32 m_State = kStopped;
  // Processor ticks; kept in 64 bits since the counter runs at 1 GHz.
  u64 m_Duration = 0, m_Delay = 0, m_End = 0;
  u64 m_Start = 0;
  std::vector<IGM_TextElement*> m_Targets;
  u8 m_From = 0, m_To = 0;

 private:
  bool Leave(bool apply);
};

class IGM_OpacityFade : public IGM_Fade {
 public:
  void Apply(IGM_TextElement* target, u8 value) override { target->SetOpacity(value); }
};

class IGM_HighlightFade : public IGM_Fade {
 public:
  void Apply(IGM_TextElement* target, u8 value) override { target->SetBlend(value); }
};

class IGM_Item : public IGM_Element {
 public:
  void AddAction(IGM_Action* action);
  void AttachFade(IGM_Fade* fade, i32 slot);
  void SetText(IGM_TextElement* text);
  void SetText2(IGM_TextElement* text);
  // Shows (show set) or hides the text element, restarting a fade.
  void ShowText(i32 show);
  // Entry i of the item's text (null when out of range or no text), and the
  // text's first graphic-effect key (0 when none).
  IGM_TextEntry* GetTextEntry(i32 i);
  u16 GetTextGraphicId();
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
  // One frame of the page's state machine.
  void Update();
  // Opening with a given parent page, and closing with the close flag, the
  // page to open afterwards and the value passed on to it.
  void Open(i32 a, i32 b, IGM_Page* parent);
  void Close(i32 flag, IGM_Page* next, i32 value);
  // Item i of list 0 or 1; null when there is none.
  IGM_Item* GetListItem(i32 list, i32 i);
  // The default item becomes item index of list 0 (the first one past the end).
  void SetDefaultItem(u32 index);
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
  u16 m_BoxSerial = 0;  // non-zero while the page shows a message box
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
constexpr i32 IGM_C_SystemBoxSlot = 4;
constexpr u32 IGM_C_BoxShown = 0x8;
constexpr u32 IGM_C_SystemBoxOpen = 0x10;

class IGM_Manager {
 public:
  IGM_Manager();
  virtual ~IGM_Manager();
  // One frame: the top page's update when a page is shown, then the fade
  // tick. Whether a page is shown.
  bool Update();
  // Starts the fade clock on first use, reads it, and ticks every running
  // fade from the most recently started to the oldest.
  void TickFades();
  // Fade-clock ticks at the last fade tick.
  u64 GetFadeNow() const { return m_FadeNow; }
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
  std::vector<IGM_Fade*> m_RunningFades;  // in start order
  // Message boxes: per slot the page, the title and three text entries, the
  // frame entry and the frame effect key.
  struct BoxEntries {
    IGM_TextEntry* apst_Text[4] = {};
    IGM_TextEntry* pst_Frame = nullptr;
  };
  IGM_Page* m_BoxPages[IGM_C_MessageBoxSlots] = {};
  BoxEntries m_BoxEntries[IGM_C_MessageBoxSlots];
  u16 m_BoxFrameIds[IGM_C_MessageBoxSlots] = {};
  u16 m_BoxSerial = 0;
  u16 m_SerialCounter = 0;
  u32 m_BoxFlags = 0;  // IGM_C_BoxShown, IGM_C_SystemBoxOpen
  u32 m_CurrentSlot = IGM_C_MessageBoxSlots;
  u16 m_SystemSerial = 0;
  Stopwatch m_FadeClock;
  u64 m_FadeNow = 0;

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
// Closes the box; the value is not kept.
void IGM_SetMessageBoxResult(IGM_Page* page, i32 value);
// A user box waits under the open system box.
bool IGM_IsUserBoxUnderSystemBox();
// Centres the slot's texts vertically and sizes its frame to fit them.
void IGM_LayoutMessageBox(i32 slot);
// The front end's system message-box result, 0 while none is open.
i32 IGM_GetSystemDialogResult(i32 ignored);
