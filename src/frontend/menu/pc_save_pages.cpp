// The load page (16) and the save page (18): the current profile's saved
// games, newest first, with the save point's thumbnail beside the list.
#include "frontend/menu/pc_save_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_sav.h"
#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_vexa.h"
#include "platform/crt.h"
#include "gfx/pcrender/pc_texture_mgr.h"

// Fills two list pages from the profile's save list and turns clicks, double clicks and message
// box answers into load, save and delete requests. Each page has a global SaveListPage record,
// which its page handler fills on activation and which the element handlers and the thumbnail
// drawing read. A question is stored as a number before its box opens; the page handler's next
// OnActivate takes the answer and acts on it. While the number is nonzero, OnDeactivate leaves the
// record and the save list alone. Each row's data word is an index into the save list, or -1 for
// the new-save row.
i32 PCMenu_gi_SaveQuestion = 0;

// --- row texts --------------------------------------------------------------

namespace {

// Goes through unsigned char so that a byte above 0x7F is not sign-extended: 0xE9 becomes the unit
// 0x00E9. A null pointer gives an empty string.
MNU_CString Widen(const char* s, size_t maxChars) {
  MNU_CString out;
  if (s == nullptr) return out;
  for (size_t i = 0; i < maxChars && s[i] != '\0'; ++i) out.push_back(static_cast<unsigned char>(s[i]));
  return out;
}

// Falls back to a single space when the settings or the text are missing, so callers can use the
// result without a null check.
const char* LocalText(const char* section, const char* key) {
  const char* text = APP_gp_LocalSettings != nullptr ? APP_gp_LocalSettings->GetText(section, key) : nullptr;
  return text != nullptr ? text : " ";
}

}  // namespace

// Values 1 and 2 share a row: 0 gives 0, 1 gives 1, 2 gives 1, 3 gives 2.
u32 PCMenu_SavePointRow(u32 progress) { return progress > 1 ? progress - 1 : progress; }

// Looks up the raw progress value, not the row the percent and the thumbnail use, so 1 and 2 can
// differ in caption while sharing the other two.
MNU_CString PCMenu_SaveCaption(u32 progress) {
  AI_tdst_TextRef ref;
  AI_TextRefMake(PCMenu_kSavePointCaptions, static_cast<i32>(progress), &ref);
  return Widen(AI_TextRefGetString(&ref), 512);
}

MNU_CString PCMenu_SaveTimeText(const char* szSection, u32 playTimeSeconds) {
  // Only the format's first 32 characters are used; its integer
  // conversions take the hours and minutes, nothing else of it is a format.
  char format[33];
  plat::CopyString(format, sizeof format, LocalText(szSection, "SaveTime"));
  // Whole minutes only, the remaining seconds are dropped: 7384 seconds give 2 hours and 123 % 60
  // = 3 minutes.
  const i32 args[2] = {static_cast<i32>(playTimeSeconds / 3600), static_cast<i32>((playTimeSeconds / 60) % 60)};
  char text[256];
  PCMenu_FormatInts(text, sizeof text, format, args, 2);
  return Widen(text, sizeof text);
}

MNU_CString PCMenu_SavePercentText(u32 progress) {
  // A progress value from a save file that names no row shows 0%.
  const u32 row = PCMenu_SavePointRow(progress);
  // The row comes from a save file, so it is checked against the table size before the table is
  // read.
  const u32 percent = row < static_cast<u32>(AI_C_SaveProgressRows) ? AI_gast_SaveProgress[row].uw_Percent : 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u%%", percent);
  return Widen(buf, sizeof buf);
}

namespace {

// --- page state -------------------------------------------------------------

enum { kCaption = 0, kTime = 1, kPct = 2 };

// The state of one list page. The page and list pointers are borrowed from the menu and hold only
// between Remember and Forget; the thumbnail is owned and freed by DeleteThumbnail.
struct SaveListPage {
  SaveListPage(const char* section, const char* listName, i32 package)
      : szSection(section), szListName(listName), iPackage(package) {}
  const char* szSection;   // page name, the local-settings section
  const char* szListName;  // the list element
  // The package number from which the thumbnail texture is loaded.
  i32 iPackage;
  MNU_CPage* pPage = nullptr;
  MNU_CList* pList = nullptr;
  // Column indices by kCaption, kTime and kPct; they stay -1 until Remember finds the list, and
  // Forget keeps them.
  i32 aiColumns[3] = {-1, -1, -1};
  PCMenu_ListScroll scroll;
  MNU_CMaterialVexa* pThumbnail = nullptr;
  // The save-point row the thumbnail was loaded for, not a list row; -1 when there is none.
  i32 iThumbnailRow = -1;
};

SaveListPage g_Load{"P_LoadSavedGame", "SaveLoadList", 1};
SaveListPage g_Save{"P_SaveGame", "SaveList", 2};
// 1 while the load page waits for the answer to its delete question, else 0.
i32 g_iLoadQuestion = 0;
// The row whose description the save page shows.
i32 g_iSaveDescRow = 0;

PCMenuManager* Manager() { return PCMenu_gp_Manager; }

// Taking the answer also resets it, so one answer cannot be acted on twice.
i32 TakeAnswer() {
  PCMenuManager* m = Manager();
  if (m == nullptr) return PCMENU_ANSWER_NONE;
  const i32 answer = m->m_iMessageAnswer;
  m->m_iMessageAnswer = PCMENU_ANSWER_NONE;
  return answer;
}

bool Named(MNU_CElement* e, const char* name) { return e != nullptr && std::strcmp(e->GetName(), name) == 0; }

// The current row's data word; false when the list has no current row.
bool CurrentData(const SaveListPage& p, i32* data) {
  if (p.pList == nullptr) return false;
  const i32 row = p.pList->m_iCurrentItem;
  // The current item can lie outside the list, for example when the list is empty, so both ends
  // are checked. On false the caller's value is left untouched.
  if (row < 0 || static_cast<size_t>(row) >= p.pList->m_Items.size()) return false;
  *data = p.pList->m_Items[row].value;
  return true;
}

i32 CurrentRow(const SaveListPage& p) { return p.pList != nullptr ? p.pList->m_iCurrentItem : -1; }

// Binds the record to the page now shown. If the element is missing or is no list, pList ends up
// null, which the page handlers check before adding rows; the columns then stay unresolved and are
// looked up again at the next activation.
void Remember(SaveListPage& p, MNU_CPage* page, bool* resolved) {
  p.pPage = page;
  MNU_CElement* e = MNU_CUtil::FindElement(page, p.szListName);
  p.pList = e != nullptr ? dynamic_cast<MNU_CList*>(e->GetWidget()) : nullptr;
  p.scroll.pList = p.pList;
  if (p.pList != nullptr && !*resolved) {
    p.aiColumns[kCaption] = p.pList->GetColumnIndex("Caption");
    p.aiColumns[kTime] = p.pList->GetColumnIndex("Time");
    p.aiColumns[kPct] = p.pList->GetColumnIndex("Pct");
    *resolved = true;
  }
}

// The list must be present. The data word travels with the row and is what the load, save and
// delete steps later read through CurrentData.
void AddRow(SaveListPage& p, const MNU_CString& caption, i32 data, u32 playTime, u32 progress) {
  const i32 row = p.pList->AddItem(caption, data);
  // The caption also fills its own column, so that an item template whose
  // caption element is named like the column shows it.
  p.pList->SetCellText(row, p.aiColumns[kCaption], caption);
  p.pList->SetCellText(row, p.aiColumns[kTime], PCMenu_SaveTimeText(p.szSection, playTime));
  p.pList->SetCellText(row, p.aiColumns[kPct], PCMenu_SavePercentText(progress));
}

// The fields run from most to least significant, so the first difference decides. The operands are
// swapped: a is newer when b sorts before it, so 1 March 2024 is newer than 31 December 2023.
// Equal times give false both ways, as the sort needs.
bool Newer(const PCHD_tdst_SystemTime& a, const PCHD_tdst_SystemTime& b) {
  const u16 ka[7] = {a.uw_Year, a.uw_Month, a.uw_Day, a.uw_Hour, a.uw_Minute, a.uw_Second, a.uw_Milliseconds};
  const u16 kb[7] = {b.uw_Year, b.uw_Month, b.uw_Day, b.uw_Hour, b.uw_Minute, b.uw_Second, b.uw_Milliseconds};
  return std::lexicographical_compare(kb, kb + 7, ka, ka + 7);
}

// Every save of the list, newest first.
void AddSaves(SaveListPage& p) {
  // Keeps the save list index beside the time, since sorting separates a save's row from its
  // index.
  struct SortRecord {
    u32 index;
    PCHD_tdst_SystemTime time;
  };
  std::vector<SortRecord> saves;
  const u32 count = PCHD_GetSaveCount();
  for (u32 i = 0; i < count; ++i) {
    SortRecord r{i, {}};
    PCHD_GetSaveEntry(i, nullptr, nullptr, &r.time);
    saves.push_back(r);
  }
  if (saves.size() > 1) {
    // Saves with equal times keep their save list order. With indices 0, 1 and 2 saved at 10:00,
    // 12:00 and 11:00, the rows come out as 1, 2, 0.
    std::stable_sort(saves.begin(), saves.end(),
                     [](const SortRecord& a, const SortRecord& b) { return Newer(a.time, b.time); });
  }
  for (const SortRecord& r : saves) {
    u32 value = 0, playTime = 0;
    PCHD_GetSaveEntry(r.index, &value, &playTime, nullptr);
    // The data word is the save list index, not the row number; the PCHD calls expect the index.
    AddRow(p, PCMenu_SaveCaption(value), static_cast<i32>(r.index), playTime, value);
  }
}

// Resetting the row together with the pointer makes PostDraw load a texture again when it next
// needs one.
void DeleteThumbnail(SaveListPage& p) {
  delete p.pThumbnail;
  p.pThumbnail = nullptr;
  p.iThumbnailRow = -1;
}

// The page is left for good: its package may go, and with it the page.
void Forget(SaveListPage& p) {
  // The scroll helper has its own pointers to the list and an element, so they are cleared along
  // with the record's; otherwise they could outlive the page.
  DeleteThumbnail(p);
  p.pPage = nullptr;
  p.pList = nullptr;
  p.scroll.pList = nullptr;
  p.scroll.pElement = nullptr;
  p.scroll.StopAll();
}

void DeleteCurrentSave(const SaveListPage& p) {
  i32 data = -1;
  // The new-save row carries -1 and is refused here, because the cast would turn it into a huge
  // index.
  if (CurrentData(p, &data) && data >= 0) PCHD_DeleteSave(static_cast<u32>(data));
}

void AskDelete(i32* question) {
  PCMenu_PlaySound(1);
  *question = 1;
  // The question number is already set at this point, so if opening the box deactivates the page,
  // OnDeactivate sees a pending question and keeps the list and its selection for the answer.
  if (Manager() != nullptr) Manager()->ShowMessageBox(PCMENU_BOX_YN, "SaveDeleteConfirm", PCMENU_DEFAULT_NO);
}

// The hold-to-scroll operations of a list page's elements, and the
// rollover sound of every element other than the list.
class ListPageElementHandler : public MNU_CFocusableHandler {
 public:
  explicit ListPageElementHandler(SaveListPage& page) : m_Page(page) {}

  bool OnMouseDown(MNU_CFocusable* e, const MNU_CMouseButtonEvent& event) override {
    // Presses start a scroll only on the list itself, whereas move, release and leave events below
    // are passed on from whichever element gets them.
    return Named(e, m_Page.szListName) && m_Page.scroll.OnMouseDown(e, event);
  }
  bool OnKeyDown(MNU_CFocusable* e, const MNU_CKeyEvent& event) override {
    return Named(e, m_Page.szListName) && m_Page.scroll.OnKeyDown(e, event);
  }
  bool OnMouseMove(MNU_CFocusable* e, const MNU_CMouseMoveEvent& event) override {
    return m_Page.scroll.OnMouseMove(e, event);
  }
  bool OnMouseUp(MNU_CFocusable* e, const MNU_CMouseButtonEvent& event) override {
    return m_Page.scroll.OnMouseUp(e, event);
  }
  bool OnMouseLeave(MNU_CFocusable* e) override { return m_Page.scroll.OnMouseLeave(e); }
  bool OnKeyUp(MNU_CFocusable* e, const MNU_CKeyEvent& event) override { return m_Page.scroll.OnKeyUp(e, event); }
  bool OnMouseEnter(MNU_CFocusable* e) override {
    if (!Named(e, m_Page.szListName)) PCMenu_PlaySound(0);
    return false;
  }

 protected:
  // A left double click over a row of the list.
  bool OverRow(MNU_CFocusable* e, const MNU_CMouseButtonEvent& event) const {
    // The item test keeps a double click on an empty part of the list from acting on the current
    // row.
    return event.button == 1 && Named(e, m_Page.szListName) && m_Page.pList != nullptr &&
           m_Page.pList->GetItemAt(event.position) >= 0;
  }

  SaveListPage& m_Page;
};

// --- load page --------------------------------------------------------------

void LoadCurrentRow() {
  i32 data = -1;
  if (!CurrentData(g_Load, &data)) return;
  PCMenu_PlaySound(1);
  // Both callers have already returned if there is no manager.
  PCMenuManager* m = Manager();
  // Must be set before the pages are popped: OnDeactivate reads it and then does not free the save
  // list, into which the index just sent points.
  m->m_bLoadRequested = 1;
  PCMenu_SendLoadGame(data);
  m->PopAllPages();
  m->m_bReleaseMainMenu = 1;
}

class LoadListElementHandler : public ListPageElementHandler {
 public:
  LoadListElementHandler() : ListPageElementHandler(g_Load) {}

  bool OnActivate(MNU_CFocusable* e) override {
    PCMenuManager* m = Manager();
    if (m == nullptr) return false;
    if (Named(e, "Back")) {
      PCMenu_PlaySound(1);
      m->PopPage(false);
    } else if (Named(e, "Delete")) {
      AskDelete(&g_iLoadQuestion);
    } else if (Named(e, "Load")) {
      LoadCurrentRow();
    } else if (!Named(e, "SaveLoadList")) {
      // Reached by unknown names only; activating the list itself does nothing but counts as
      // handled.
      return false;
    }
    return true;
  }
  bool OnMouseDoubleClick(MNU_CFocusable* e, const MNU_CMouseButtonEvent& event) override {
    if (Manager() == nullptr || !OverRow(e, event)) return false;
    LoadCurrentRow();
    return true;
  }
};

class LoadPageHandler : public MNU_CPageHandler {
 public:
  // Runs when the page opens and again when its question box closes; g_iLoadQuestion tells the two
  // apart. After a question the list pointer from the opening is still valid, because OnDeactivate
  // did not forget it.
  bool OnActivate(MNU_CPage* page) override {
    PCMenuManager* m = Manager();
    if (m == nullptr) return false;
    g_Load.scroll.StopAll();
    if (g_iLoadQuestion == 1) {
      const i32 answer = TakeAnswer();
      // Cleared before the possible PopPage below, since OnDeactivate refuses to clean up while a
      // question is set.
      g_iLoadQuestion = 0;
      if (answer == PCMENU_YES) {
        DeleteCurrentSave(g_Load);
        // With the last save gone there is nothing left to list, so the page closes itself.
        if (PCHD_GetSaveCount() == 0) {
          m->PopPage(false);
          return true;
        }
      }
    } else {
      g_Load.scroll.iLastRow = 0;
      PCHD_ClearLastResults();
      // The save list has to exist before AddSaves counts and reads its entries.
      PCHD_BuildSaveList();
      Remember(g_Load, page, &m_bResolved);
    }
    if (g_Load.pList != nullptr) {
      // Clearing first keeps the rows from doubling when the page is activated again after a
      // question.
      g_Load.pList->Clear();
      AddSaves(g_Load);
      g_Load.pList->ComputeMetrics();
      if (!g_Load.pList->m_Items.empty()) g_Load.pList->m_iCurrentItem = 0;
    }
    MNU_CUtil::InitPageFocus(page);
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    PCMenuManager* m = Manager();
    // A pending question means the page is coming back, so nothing may be released yet.
    if (m == nullptr || g_iLoadQuestion != 0) return false;
    // A requested load still refers to the save list by index, so the list is freed only when the
    // page is left without one.
    if (!m->m_bLoadRequested) PCHD_FreeSaveList();
    Forget(g_Load);
    return true;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    g_Load.scroll.Update(dt);
    return false;
  }

 private:
  bool m_bResolved = false;
};

// --- save page --------------------------------------------------------------

void SaveIntoCurrentRow() {
  i32 data = -1;
  // On the save page the data word is -1 for a new save, otherwise the index of the save to
  // overwrite.
  if (!CurrentData(g_Save, &data)) return;
  PCMenu_PlaySound(1);
  PCMenuManager* m = Manager();
  // As with loading, the flag has to precede PopAllPages so that OnDeactivate keeps the save list
  // for the request.
  m->m_bSaveRequested = 1;
  ENG_gb_Paused = 0;
  PCMenu_SendSaveGame(data);
  m->PopAllPages();
}

// "Save": the empty slot at once, another row after a question.
void AskSave() {
  PCMenu_PlaySound(1);
  // Row 0 is the new-save row, because the page handler adds it before the saves. With no list the
  // row is -1; that also goes to SaveIntoCurrentRow, which then returns without doing anything.
  if (CurrentRow(g_Save) > 0) {
    PCMenu_gi_SaveQuestion = 2;
    Manager()->ShowMessageBox(PCMENU_BOX_YN, "SaveOverwriteConfirm", PCMENU_DEFAULT_NO);
  } else {
    SaveIntoCurrentRow();
  }
}

MNU_CString GameInProgressCaption() { return PCMenu_SaveCaption(static_cast<u32>(PCHD_GetSaveInfo())); }

// Copies the menu string unit by unit into a wide string, the type PCMenu_SetText is given.
void SetDescription(const MNU_CString& text) {
  const std::wstring wide(text.begin(), text.end());
  PCMenu_SetText("SaveGameDesc", wide.c_str());
}

class SaveListElementHandler : public ListPageElementHandler {
 public:
  SaveListElementHandler() : ListPageElementHandler(g_Save) {}

  bool OnActivate(MNU_CFocusable* e) override {
    PCMenuManager* m = Manager();
    if (m == nullptr) return false;
    if (Named(e, "Back")) {
      PCMenu_PlaySound(1);
      ENG_gb_Paused = 0;
      // Unlike the load page's Back, this one reports the return with a message and closes every
      // page instead of one.
      PCMenu_SendSaveBack();
      m->PopAllPages();
    } else if (Named(e, "Delete")) {
      AskDelete(&PCMenu_gi_SaveQuestion);
    } else if (Named(e, "Save")) {
      AskSave();
    } else if (Named(e, "SaveList")) {
      // The new-save row is no stored save, so Delete is off there.
      PCMenu_SetEnabled("Delete", CurrentRow(g_Save) > 0);
    } else {
      return false;
    }
    return true;
  }
  bool OnMouseDoubleClick(MNU_CFocusable* e, const MNU_CMouseButtonEvent& event) override {
    if (Manager() == nullptr || !OverRow(e, event)) return false;
    AskSave();
    return true;
  }
};

class SavePageHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage* page) override {
    PCMenuManager* m = Manager();
    if (m == nullptr) return false;
    m->m_bOverGame = 1;
    g_Save.scroll.StopAll();
    if (PCMenu_gi_SaveQuestion == 1) {
      const i32 answer = TakeAnswer();
      PCMenu_gi_SaveQuestion = 0;
      // Runs before the rows are rebuilt below, because the save to delete is still the one
      // selected when the question was asked.
      if (answer == PCMENU_YES) DeleteCurrentSave(g_Save);
    } else if (PCMenu_gi_SaveQuestion == 2) {
      const i32 answer = TakeAnswer();
      // Cleared before saving: SaveIntoCurrentRow pops the pages, and OnDeactivate would skip its
      // cleanup with a question still set.
      PCMenu_gi_SaveQuestion = 0;
      if (answer == PCMENU_YES) SaveIntoCurrentRow();
      // Returns without rebuilding, so after a No the list and the player's selection are as they
      // were.
      return true;
    }
    g_Save.scroll.iLastRow = 0;
    PCHD_ClearLastResults();
    PCHD_BuildSaveList();
    Remember(g_Save, page, &m_bResolved);
    if (g_Save.pList != nullptr) {
      g_Save.pList->Clear();
      const u32 progress = static_cast<u32>(PCHD_GetSaveInfo());
      const i64 playTime = TIM_GetPlayTime();
      // The new-save row goes in first, which makes it row 0, and shows the running game's time
      // and progress. The 64-bit play time is clamped to what a u32 holds: -5 becomes 0, and
      // anything above 0xFFFFFFFF becomes 0xFFFFFFFF.
      AddRow(g_Save, Widen(LocalText("P_SaveGame", "EmptySlot"), 512), -1,
             playTime < 0 ? 0u : playTime > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<u32>(playTime), progress);
      AddSaves(g_Save);
      g_Save.pList->m_iCurrentItem = 0;
      // Matches the description set on the next line, so OnUpdate does not set it again until the
      // selection moves.
      g_iSaveDescRow = 0;
      SetDescription(GameInProgressCaption());
      g_Save.pList->ComputeMetrics();
    }
    PCMenu_SetEnabled("Delete", CurrentRow(g_Save) > 0);
    MNU_CUtil::InitPageFocus(page);
    return true;
  }
  bool OnDeactivate(MNU_CPage*) override {
    PCMenuManager* m = Manager();
    // Any nonzero state counts, including the abort question of the save confirmation page.
    if (m == nullptr || PCMenu_gi_SaveQuestion != 0) return false;
    ENG_gb_Paused = 0;
    if (!m->m_bSaveRequested) PCHD_FreeSaveList();
    Forget(g_Save);
    return true;
  }
  bool OnUpdate(MNU_CPage*, float dt) override {
    const i32 row = CurrentRow(g_Save);
    PCMenu_SetEnabled("Delete", row > 0);
    g_Save.scroll.Update(dt);
    // The selection is polled on each update, but the text is written only when the row has
    // changed. Row 0 describes the game in progress; other rows get a single space.
    if (row != g_iSaveDescRow) {
      g_iSaveDescRow = row;
      SetDescription(row == 0 ? GameInProgressCaption() : MNU_CString(u" "));
    }
    return false;
  }

 private:
  bool m_bResolved = false;
};

// --- thumbnail --------------------------------------------------------------

// The list page among the shown ones that holds the element.
SaveListPage* PageOf(MNU_CElement* e) {
  // Finds the page whose elements include this one, then matches it with the two records. A page
  // that was forgotten has a null pointer in its record and so matches neither.
  if (MNU_gp_MenuSystem == nullptr) return nullptr;
  for (const MNU_CPageStack::Entry& entry : MNU_gp_MenuSystem->GetPageStack()->GetEntries()) {
    for (const auto& element : entry.page->GetElements()) {
      if (element.get() != e) continue;
      if (entry.page == g_Load.pPage) return &g_Load;
      if (entry.page == g_Save.pPage) return &g_Save;
      return nullptr;
    }
  }
  return nullptr;
}

class SavePointImageHandler : public MNU_CElementHandler {
 public:
  bool PostDraw(MNU_CElement* e) override {
    if (!Named(e, "SPImage")) return false;
    SaveListPage* p = PageOf(e);
    if (p == nullptr || p->pList == nullptr) return true;
    i32 data = -1;
    if (!CurrentData(*p, &data)) return true;
    u32 progress = 0;
    // The new-save row has no entry in the save list, so its picture follows the running game's
    // progress.
    if (data < 0) {
      progress = static_cast<u32>(PCHD_GetSaveInfo());
    } else {
      PCHD_GetSaveEntry(static_cast<u32>(data), &progress, nullptr, nullptr);
    }
    const u32 row = PCMenu_SavePointRow(progress);
    // Runs on every draw, so the texture is reloaded only when the save-point row changes. Moving
    // between saves with progress 1 and 2 keeps it, as both map to row 1.
    if (static_cast<i32>(row) != p->iThumbnailRow || p->pThumbnail == nullptr) {
      DeleteThumbnail(*p);
      char file[32];
      // The row is padded to two digits: row 7 gives sp_07.dds.
      std::snprintf(file, sizeof file, "sp_%02u.dds", row);
      p->pThumbnail = new MNU_CMaterialVexa;
      MNU_CPackage* package = Manager() != nullptr ? Manager()->GetPackage(p->iPackage) : nullptr;
      p->pThumbnail->LoadTexture(package, "Menu\\Texture\\SavePoints\\", file);
      // Recorded even if no texture was loaded, so a missing picture is not requested again on
      // every draw.
      p->iThumbnailRow = static_cast<i32>(row);
    }
    PCNamedTexture* texture = p->pThumbnail->GetTexture();
    if (texture == nullptr || e->GetWidget() == nullptr) return true;
    MNU_CRect r;
    e->GetWidget()->GetRect(&r);
    // Widget rectangles are in a 640 by 480 space and are scaled to the screen: at a width of
    // 1280, sx is 2 and x = 100 lands on 200.
    const float sx = static_cast<float>(MNU_gst_HostDriver.pfnGetScreenWidth()) / 640.0f;
    const float sy = static_cast<float>(MNU_gst_HostDriver.pfnGetScreenHeight()) / 480.0f;
    MNU_gst_HostDriver.pfnDrawRotatedRectangle(r.left * sx, r.top * sy, r.right * sx, r.bottom * sy, 0.0f, 0.125f,
                                               1.0f, 0.875f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                               0.0f, 0, texture->m_pTexture);
    return true;
  }
};

}  // namespace

// The cast to the handler base comes before the conversion to void*, so the receiver must cast
// back to exactly that base type. The same goes for the functions below.
void* PCMenu_NewLoadListElementHandler() { return static_cast<MNU_CFocusableHandler*>(new LoadListElementHandler); }
void* PCMenu_NewLoadPageHandler() { return static_cast<MNU_CPageHandler*>(new LoadPageHandler); }
void* PCMenu_NewSaveListElementHandler() { return static_cast<MNU_CFocusableHandler*>(new SaveListElementHandler); }
void* PCMenu_NewSavePageHandler() { return static_cast<MNU_CPageHandler*>(new SavePageHandler); }
void* PCMenu_NewSavePointImageHandler() { return static_cast<MNU_CElementHandler*>(new SavePointImageHandler); }
