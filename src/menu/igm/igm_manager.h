// The in-game interface manager: the pages, input triggers, actions, items,
// fades and texts that scripts build, the shown-page stack and the message
// boxes.
#pragma once
#include <vector>

#include "ai/library/ai_msg.h"
#include "base/clock/stopwatch.h"
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct AI_tdst_TextRef;

class IGM_Page;
class IGM_Item;
class IGM_Fade;
class IGM_TextElement;

class IGM_Element;
// Whether p is among the removed elements (sorted by address).
bool IGM_IsGone(const std::vector<const IGM_Element*>& gone, const IGM_Element* p);

// Every element records the object that created it (its owner). When an
// owner's elements are removed, the elements that remain forget every
// reference to the removed ones (sorted by address).
class IGM_Element {
 public:
  virtual ~IGM_Element();
  virtual void Forget(const std::vector<const IGM_Element*>& gone);
  P32<OBJ_tdst_GameObject> m_pOwner;
};

// An input condition: a button pressed or released, or a stick held in a
// direction. Test() updates whether it holds (active) and fires now. The
// interface does not test its conditions every frame, so actions gated by
// conditions stay idle (the front end's pages take the player's input).
class IGM_Trigger : public IGM_Element {
 public:
  constexpr static i32 kPress = 0, kStick = 1, kRelease = 2;
  virtual bool Test() = 0;
  virtual i32 GetKind() const = 0;

  u32 m_Active = 0;
  u32 m_Fire = 0;
  u32 m_Player = 0;
  u32 m_Button = 0;  // button number, or stick number
};

class IGM_ButtonPressTrigger : public IGM_Trigger {
 public:
  bool Test() override;
  i32 GetKind() const override { return kPress; }
};

class IGM_ButtonReleaseTrigger : public IGM_Trigger {
 public:
  bool Test() override;
  i32 GetKind() const override { return kRelease; }
};

// Holds while the stick leans at least 0.3 into its direction's quarter;
// fires when it starts holding, after 300 ms and then every 50 ms.
class IGM_StickTrigger : public IGM_Trigger {
 public:
  bool Test() override;
  i32 GetKind() const override { return kStick; }
  // Test() with the stick's reading.
  bool Feed(const MATH_tdst_Vector& stick);

  u32 m_Direction = 0;  // 0 up, 1 down, 2 left, 3 right
  Stopwatch m_Repeat;
  u8 m_Repeating = 0;
};

// A command run against a page, gated by its input conditions and a delay
// on the manager's interface clock.
class IGM_Action : public IGM_Element {
 public:
  constexpr static i32 kNavigate = 2;
  // Does the action's work when CanRun().
  void Run(IGM_Page* target);
  bool CanRun();
  void AddTrigger(IGM_Trigger* trigger);
  // Only an action list takes children.
  virtual void AddChild(IGM_Action*) {}
  virtual i32 GetKind() const { return 0; }
  // Only the navigate action: moves the target for every stick condition of
  // the list.
  virtual void RunWithConditions(IGM_Page*, const std::vector<IGM_Trigger*>&) {}
  void Forget(const std::vector<const IGM_Element*>& gone) override;

  // Interface-clock ticks; kept in 64 bits (the counter runs at GHz rates).
  u64 m_Delay = 0;
  u64 m_LastRun = 0;
  std::vector<IGM_Trigger*> m_Triggers;

 protected:
  virtual void Perform(IGM_Page* target) = 0;
};

class IGM_ActionList : public IGM_Action {
 public:
  void AddChild(IGM_Action* child) override;
  void Forget(const std::vector<const IGM_Element*>& gone) override;
  std::vector<IGM_Action*> m_Children;

 protected:
  void Perform(IGM_Page* target) override;
};

class IGM_SelectItemAction : public IGM_Action {
 public:
  void Forget(const std::vector<const IGM_Element*>& gone) override;
  IGM_Item* m_pItem = nullptr;

 protected:
  void Perform(IGM_Page* target) override;
};

class IGM_NavigateAction : public IGM_Action {
 public:
  i32 GetKind() const override { return kNavigate; }
  void RunWithConditions(IGM_Page* target, const std::vector<IGM_Trigger*>& conditions) override;

 protected:
  void Perform(IGM_Page* target) override { RunWithConditions(target, m_Triggers); }
};

// Closes its target, opening the page afterwards (none: just closes).
class IGM_TargetCallAction : public IGM_Action {
 public:
  void Forget(const std::vector<const IGM_Element*>& gone) override;
  i32 m_Value1 = 0;
  IGM_Page* m_pPage = nullptr;
  i32 m_Value2 = 0;

 protected:
  void Perform(IGM_Page* target) override;
};

// Opens its page.
class IGM_PageCallAction : public IGM_Action {
 public:
  void Forget(const std::vector<const IGM_Element*>& gone) override;
  IGM_Page* m_pPage = nullptr;
  i32 m_Value1 = 0;
  i32 m_Value2 = 0;

 protected:
  void Perform(IGM_Page* target) override;
};

// Posts a copy of its message to its owner's message box while the box
// holds fewer than 5 messages.
class IGM_SendMessageAction : public IGM_Action {
 public:
  AI_tdst_Message m_Message{};

 protected:
  void Perform(IGM_Page* target) override;
};

// Plays a sound event on its owner while the sound engine runs.
class IGM_PlaySoundAction : public IGM_Action {
 public:
  i32 m_Category = 0;
  u32 m_Event = 0;

 protected:
  void Perform(IGM_Page* target) override;
};

// Answers the message box of the page it runs on.
class IGM_MessageBoxResultAction : public IGM_Action {
 public:
  i32 m_Value = 0;

 protected:
  void Perform(IGM_Page* target) override;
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
  void Forget(const std::vector<const IGM_Element*>& gone) override;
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

// A menu item of a page: its text, animated by fades in eight slots as the
// page opens, closes, is suspended or resumed and as the item is selected,
// and the actions run while it is selected.
class IGM_Item : public IGM_Element {
 public:
  constexpr static i32 kFadeSlots = 8;
  constexpr static i32 kOpening = 0, kResuming = 1, kSuspending = 2, kClosing = 3, kSelected = 4, kDeselected = 5,
                       kIdle = 6, kKept = 7;
  void AddAction(IGM_Action* action);
  // Slots outside 0-7 are refused.
  void AttachFade(IGM_Fade* fade, i32 slot);
  void SetText(IGM_TextElement* text) { m_pText = text; }
  // The alternate text, kept hidden.
  void SetText2(IGM_TextElement* text) { m_pText2 = text; }
  IGM_TextElement* GetCurrentText() const { return m_pText; }

  void OnPageOpening(bool instant);
  void OnPageResuming(bool instant);
  void OnPageSuspending(bool instant);
  void OnPageClosing(bool instant);
  bool IsOpeningDone() const { return !SlotBusy(kOpening); }
  // False while the closing fades run; else both texts are hidden.
  bool FinishClosing();
  void SelectVisual(bool instant);
  void DeselectVisual(bool instant);
  // Every frame while the page is open.
  void Refresh();
  void RunActions(IGM_Page* page);
  // Scripts: highlights (on) or unhighlights the text at once.
  void ShowText(i32 show);
  // Entry i of the item's text (null when out of range or no text), and the
  // text's first graphic-effect key (0 when none).
  IGM_TextEntry* GetTextEntry(i32 i);
  u16 GetTextGraphicId();
  // Every entry of the text takes the value as its normal colour.
  void SetEntriesValue(i32 value);
  // The last text-bank entry of the text takes this reference.
  void SetTextRef(const AI_tdst_TextRef& ref);

  // Restarting: every fade of the slot gets the current text as its only
  // target and is started. Stopping cancels them without their end value.
  void RestartSlot(i32 slot);
  void StopSlot(i32 slot);
  bool SlotBusy(i32 slot) const;
  void Forget(const std::vector<const IGM_Element*>& gone) override;

  std::vector<IGM_Action*> m_Actions;
  std::vector<IGM_Fade*> m_Fades[kFadeSlots];
  IGM_TextElement* m_pText = nullptr;
  IGM_TextElement* m_pText2 = nullptr;
};

constexpr i32 IGM_C_PageClosed = 0;
constexpr i32 IGM_C_PageOpening = 1;
constexpr i32 IGM_C_PageShown = 2;
constexpr i32 IGM_C_PageSuspending = 3;
constexpr i32 IGM_C_PageSuspended = 4;
constexpr i32 IGM_C_PageResuming = 5;
constexpr i32 IGM_C_PageClosing = 6;

// A page: items in two lists, page actions and four fade slots (0 opening,
// 1 resuming, 2 suspending, 3 closing), driven by a small state machine over
// the manager's shown-page stack.
class IGM_Page : public IGM_Element {
 public:
  constexpr static i32 kPlain = 0, kGrid = 1, kList = 2;
  constexpr static i32 kUp = 0, kDown = 1, kLeft = 2, kRight = 3;
  // Only from closed. b: 0 suspends the page below, 1 closes it, 3 closes it
  // first and opens this page when it has closed (with its close value as a).
  virtual void Open(i32 a, i32 b, IGM_Page* parent = nullptr);
  // Only from open. flag 1 also closes the parent (or clears the stack);
  // next opens with value once this page has closed.
  virtual void Close(i32 flag, IGM_Page* next = nullptr, i32 value = 1);
  virtual void Select(IGM_Item* item);
  // The plain page ignores moves.
  virtual void Move(i32) {}
  virtual i32 GetKind() const { return kPlain; }
  // One frame of the state machine.
  void Update();
  void UpdateOpening(bool parentReady);
  void FinishClosing(bool parentReady);
  void Suspend();
  void Resume();
  bool IsActive() const { return m_State != IGM_C_PageClosed; }
  bool IsBox() const { return m_BoxSerial != 0; }

  // Item i of list 0 or 1; null when there is none.
  IGM_Item* GetListItem(i32 list, i32 i);
  // The default item becomes item index of list 0 (the first one past the end).
  void SetDefaultItem(u32 index);
  // Item list 0 or 1 (others refused); in list 0 the item becomes the
  // default when asked or when there is none.
  void AddItem(IGM_Item* item, i32 list, i32 makeDefault);
  void AddAction(IGM_Action* action);
  // Slots outside 0-3 are refused.
  void AttachFade(IGM_Fade* fade, i32 slot);
  // Selects the item (null: the default item).
  void SelectItem(IGM_Item* item) { Select(item ? item : m_pDefaultItem); }
  // In list 0, the first item after the selected one; the one before it
  // when the selected one is the last.
  IGM_Item* FindNextItem() const;
  void StartSlot(i32 slot);
  bool SlotBusy(i32 slot) const;
  void Forget(const std::vector<const IGM_Element*>& gone) override;

  std::vector<IGM_Action*> m_Actions;
  std::vector<IGM_Item*> m_Items[2];
  std::vector<IGM_Fade*> m_Fades[4];
  i32 m_State = IGM_C_PageClosed;
  IGM_Page* m_pParent = nullptr;
  IGM_Item* m_pDefaultItem = nullptr;
  IGM_Item* m_pSelected = nullptr;
  IGM_Page* m_pNext = nullptr;
  u32 m_CloseFlag = 0;
  i32 m_CloseValue = 1;
  u16 m_BoxSerial = 0;  // non-zero while the page shows a message box

 private:
  template <class F>
  void ForItems(F f) {
    for (auto& list : m_Items)
      for (IGM_Item* item : list) f(item);
  }
};

// A page that shows a scrolling list of strings in the rows of its list 0.
// The list owns its strings (engine memory, freed with MEM_Free).
class IGM_ListPage : public IGM_Page {
 public:
  ~IGM_ListPage() override;
  void Open(i32 a, i32 b, IGM_Page* parent = nullptr) override;
  void Move(i32 direction) override;
  i32 GetKind() const override { return kList; }
  void AddString(char* text);
  // Removes the first string equal to text: the current string moves on
  // first, then the list moves back.
  void RemoveString(const char* text);
  void Clear();
  // Writes the strings from the first visible one into the rows.
  void Refresh();
  i32 GetCount() const { return static_cast<i32>(m_Strings.size()); }
  i32 GetSelected() const { return m_Selected; }
  i32 GetFirstVisible() const { return m_SelectedLine < 1 ? m_Selected : m_Selected - m_SelectedLine; }
  // The current string; null when there is none.
  const char* GetCurrent() const;

  std::vector<char*> m_Strings;
  i32 m_Current = 0;       // index of the current string (the count: none)
  i32 m_Selected = 0;      // current index
  i32 m_SelectedLine = 0;  // the row that shows it
};

// A page whose items also sit in a grid of columns x rows, with a cursor.
class IGM_GridPage : public IGM_Page {
 public:
  // Grids of more cells than this are made empty.
  constexpr static i64 kMaxCells = 1 << 16;
  IGM_GridPage(i32 columns, i32 rows);
  void Open(i32 a, i32 b, IGM_Page* parent = nullptr) override;
  void Move(i32 direction) override;
  i32 GetKind() const override { return kGrid; }
  // Adds the item to list 0 and stores it in cell row x columns + column;
  // a cell outside the grid is refused.
  void PlaceItem(IGM_Item* item, i32 makeDefault, i32 column, i32 row);
  IGM_Item* GetCell(i32 column, i32 row) const;
  void Forget(const std::vector<const IGM_Element*>& gone) override;

  i32 m_Columns = 0, m_Rows = 0;
  std::vector<IGM_Item*> m_Cells;
  i32 m_Row = 0, m_Column = 0;
};

constexpr i32 IGM_C_MessageBoxSlots = 6;
constexpr i32 IGM_C_SystemBoxSlot = 4;
constexpr u32 IGM_C_BoxShown = 0x8;
constexpr u32 IGM_C_SystemBoxOpen = 0x10;

class IGM_Manager {
 public:
  constexpr static size_t kMaxShownPages = 32;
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
  // The interface clock that actions measure their delays on.
  void RestartClock() { m_Clock.Restart(); }
  u64 GetClockTicks() { return m_Clock.GetTicks(); }
  // Removes everything the owner built (null: everything) from the shown
  // page stack, the message-box slots and every array.
  void RemoveOwnedElements(OBJ_tdst_GameObject* owner);

  // The element of an index; null when the index is outside its array or
  // the slot is empty.
  IGM_Page* GetPage(i32 index) const { return At(m_Pages, index); }
  IGM_Trigger* GetTrigger(i32 index) const { return At(m_Triggers, index); }
  IGM_Action* GetAction(i32 index) const { return At(m_Actions, index); }
  IGM_Item* GetItem(i32 index) const { return At(m_Items, index); }
  IGM_Fade* GetFade(i32 index) const { return At(m_Fades, index); }
  IGM_TextElement* GetText(i32 index) const { return At(m_Texts, index); }
  // The shown-page stack: the top (null when none is shown), a push (a 33rd
  // page is refused: false), taking the top off, and emptying it.
  IGM_Page* GetTopPage() const { return m_ShownPages.empty() ? nullptr : m_ShownPages.back(); }
  bool PushPage(IGM_Page* page);
  void PopPage();
  void ClearShownPages() { m_ShownPages.clear(); }
  // Puts a new element into the first empty slot of its array (or appends
  // it); its handle.
  template <class T>
  static i32 Store(std::vector<T*>& elements, T* element) {
    for (size_t i = 0; i < elements.size(); ++i) {
      if (!elements[i]) {
        elements[i] = element;
        return static_cast<i32>(i);
      }
    }
    elements.push_back(element);
    return static_cast<i32>(elements.size()) - 1;
  }

  std::vector<IGM_Page*> m_Pages;
  std::vector<IGM_Trigger*> m_Triggers;
  std::vector<IGM_Action*> m_Actions;
  std::vector<IGM_Item*> m_Items;
  std::vector<IGM_Fade*> m_Fades;
  std::vector<IGM_TextElement*> m_Texts;
  std::vector<IGM_Page*> m_ShownPages;  // the top last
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
  Stopwatch m_Clock;
  Stopwatch m_FadeClock;
  u64 m_FadeNow = 0;

 private:
  template <class T>
  static T* At(const std::vector<T*>& elements, i32 index) {
    return index >= 0 && static_cast<size_t>(index) < elements.size() ? elements[static_cast<size_t>(index)] : nullptr;
  }
};

void IGM_DestroyManager();

// Creations: each gives the new element's index in its array (-1 without a
// manager). Handles of other elements that name nothing (outside their
// array, or destroyed) are taken as none. A plain action is the navigate
// action; the go-to action selects the item of its handle.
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

// Whether a page is shown.
bool IGM_IsPageShown();
// The item-array index of the page's selected item, 0 when absent.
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
