// In-game interface functions of scripts: what reaches the interface
// manager and the front end, the index checks, list pages with the text
// accumulation buffer, and the shared handlers.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/library/ai_mnu.h"
#include "ai_call_fixture.h"
#include "ai_pending_calls.h"
#include "app/app.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/settings/settings.h"
#include "menu/igm/igm_manager.h"
#include "sound/sndi/sndi.h"

namespace ai_mnu_test {

namespace {

using namespace aitest;

// An argument that may be a string (static text or engine memory).
struct Arg {
  Val v;
  Arg(const Val& val) : v(val) {}  // NOLINT
  Arg(const char* text) : v(S(text)) {}  // NOLINT
};

class AiMnu : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    saved_ = IGM_gp_Manager;
    IGM_gp_Manager = new IGM_Manager();
    FreeBuffer();
  }
  void TearDown() override {
    delete IGM_gp_Manager;
    IGM_gp_Manager = saved_;
    FreeBuffer();
    AiCall::TearDown();
  }
  static void FreeBuffer() {
    MEM_Free(MNU_gac_TextBuffer);
    MNU_gac_TextBuffer = nullptr;
  }
  IGM_Manager* M() { return IGM_gp_Manager; }
  template <class T>
  T* Add(std::vector<T*>& array, T* element = nullptr) {
    if constexpr (!std::is_abstract_v<T>) {
      if (!element) element = new T;
    }
    array.push_back(element);
    return array.back();
  }

  Val Run(u16 id, OBJ_tdst_GameObject* applied, const std::vector<Arg>& args, Val::Kind result = Val::None) {
    std::vector<Val> values;
    for (const Arg& a : args) values.push_back(a.v);
    EXPECT_NE(AI_gaw_IdToRow[id], 0) << id;
    EXPECT_EQ(EvalFunction(node_, id, applied, values), &node_[1]) << id;
    Val r = Top(result);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }
  // A string result.
  const char* RunString(u16 id, const std::vector<Arg>& args) {
    const Val r = Run(id, nullptr, args, Val::I);
    return plat::WordToPtr<const char>(static_cast<u32>(r.i));
  }

  IGM_Manager* saved_ = nullptr;
  PendingCalls calls_;
};

TEST_F(AiMnu, TextBufferFeedsAListString) {
  IGM_ListPage* list = static_cast<IGM_ListPage*>(Add<IGM_Page>(M()->m_Pages, new IGM_ListPage));
  Run(16218, nullptr, {"AB"});
  Run(16218, nullptr, {"CD"});
  Run(16223, nullptr, {I(0), ""});
  ASSERT_EQ(list->m_Strings.size(), 1u);
  EXPECT_STREQ(list->m_Strings[0], "ABCD");
  EXPECT_EQ(MNU_gac_TextBuffer, nullptr);  // the list took the buffer
  // The next append starts a new buffer.
  Run(16218, nullptr, {"EF"});
  ASSERT_NE(MNU_gac_TextBuffer, nullptr);
  EXPECT_STREQ(MNU_gac_TextBuffer, "EF");
  // A null string (from the null-string handler) counts as empty.
  Run(16297, nullptr, {}, Val::I);
  Run(16223, nullptr, {I(0), ""});
  EXPECT_EQ(Run(16214, nullptr, {I(0)}, Val::I).i, 2);
  EXPECT_STREQ(list->m_Strings[1], "EF");
  EXPECT_STREQ(RunString(16231, {I(0)}), "ABCD");
}

TEST_F(AiMnu, TextBufferKeepsBelow256Bytes) {
  const std::string a(200, 'a'), b(55, 'b'), c(1, 'c');
  static char sa[256], sb[256], sc[256];
  std::strcpy(sa, a.c_str());
  std::strcpy(sb, b.c_str());
  std::strcpy(sc, c.c_str());
  Run(16218, nullptr, {sa});
  Run(16218, nullptr, {sb});  // 255 bytes: fits with its zero
  EXPECT_EQ(std::strlen(MNU_gac_TextBuffer), 255u);
  Run(16218, nullptr, {sc});  // 256: dropped
  EXPECT_EQ(std::string(MNU_gac_TextBuffer), a + b);
}

TEST_F(AiMnu, ListKeepsACopyOfAScriptString) {
  IGM_ListPage* list = static_cast<IGM_ListPage*>(Add<IGM_Page>(M()->m_Pages, new IGM_ListPage));
  auto* script = static_cast<char*>(MEM_AllocZeroed(8));
  std::strcpy(script, "XYZ");
  Run(16223, nullptr, {I(0), script});
  std::memset(script, '#', 7);  // the script string changes and is freed
  MEM_Free(script);
  const char* current = RunString(16231, {I(0)});
  EXPECT_STREQ(current, "XYZ");
  EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(AiMnu, ListPageOperations) {
  IGM_ListPage* list = static_cast<IGM_ListPage*>(Add<IGM_Page>(M()->m_Pages, new IGM_ListPage));
  Add<IGM_Page>(M()->m_Pages);  // a plain page answers as no list
  for (const char* s : {"one", "two", "three"}) Run(16223, nullptr, {I(0), s});
  // A string that is not in the list changes nothing.
  Run(16215, nullptr, {I(0), "four"});
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_TRUE(calls_.calls.empty());
  // The first equal string goes; the current string moves on; a refresh
  // writes the strings into the rows.
  IGM_Item* row = Add(M()->m_Items);
  IGM_TextElement* rowText = Add(M()->m_Texts);
  const i32 values[5] = {0, -1, 0, 0, 0};
  rowText->AddEntry(nullptr, "", values, MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{0, 0, 0});
  row->SetText(rowText);
  list->AddItem(row, 0, 0);
  Run(16215, nullptr, {I(0), "one"});
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_STREQ(RunString(16231, {I(0)}), "two");
  EXPECT_STREQ(rowText->GetEntry(0)->GetText(), "two");
  rowText->SetEntryString(0, "");
  Run(16216, nullptr, {I(0)});
  EXPECT_STREQ(rowText->GetEntry(0)->GetText(), "two");

  list->m_Selected = 5;
  list->m_SelectedLine = 2;
  EXPECT_EQ(Run(16219, nullptr, {I(0)}, Val::I).i, 5);
  EXPECT_EQ(Run(16217, nullptr, {I(0)}, Val::I).i, 3);
  list->m_SelectedLine = 0;
  EXPECT_EQ(Run(16217, nullptr, {I(0)}, Val::I).i, 5);
  Run(16230, nullptr, {I(0)});
  EXPECT_EQ(Run(16214, nullptr, {I(0)}, Val::I).i, 0);
  EXPECT_EQ(list->m_Selected, 0);
  EXPECT_EQ(list->m_SelectedLine, 0);
  EXPECT_EQ(RunString(16231, {I(0)}), nullptr);

  // A plain page and an index outside the pages give the none answers.
  for (i32 page : {1, 2, -1}) {
    Run(16223, nullptr, {I(page), "x"});
    EXPECT_EQ(Run(16214, nullptr, {I(page)}, Val::I).i, 0);
    EXPECT_EQ(RunString(16231, {I(page)}), nullptr);
  }
  EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(AiMnu, PageOpenAndClose) {
  IGM_Page* page = Add(M()->m_Pages);
  page->AddItem(Add(M()->m_Items), 0, 0);
  // Close with no shown page, and on a page that is not shown: nothing.
  Run(16131, nullptr, {I(-1), I(7)});
  page->m_State = IGM_C_PageOpening;
  Run(16131, nullptr, {I(0), I(7)});
  EXPECT_EQ(page->m_State, IGM_C_PageOpening);
  EXPECT_EQ(Run(16106, nullptr, {}, Val::I).i, -1);
  EXPECT_EQ(Run(16101, nullptr, {}, Val::I).i, 0);
  // Open on a page not closed only tells the front end (what the front end
  // shows for it is seen end to end, through the demo's front end).
  Run(16130, nullptr, {I(0), I(1), I(2)});
  EXPECT_TRUE(M()->m_ShownPages.empty());
  page->m_State = IGM_C_PageClosed;
  Run(16130, nullptr, {I(0), I(1), I(2)});
  EXPECT_EQ(Run(16106, nullptr, {}, Val::I).i, IGM_C_PageOpening);
  EXPECT_EQ(Run(16101, nullptr, {}, Val::I).i, 1);
  M()->Update();
  EXPECT_EQ(Run(16106, nullptr, {}, Val::I).i, IGM_C_PageShown);
  // The top page (-1) closes with the value as its close flag: set, the
  // whole stack goes once it has closed.
  Run(16131, nullptr, {I(-1), I(7)});
  EXPECT_EQ(page->m_State, IGM_C_PageClosing);
  EXPECT_EQ(page->m_CloseFlag, 7u);
  M()->Update();
  EXPECT_EQ(page->m_State, IGM_C_PageClosed);
  EXPECT_EQ(Run(16106, nullptr, {}, Val::I).i, -1);
  // Pages outside the array do nothing.
  calls_.Clear();
  Run(16130, nullptr, {I(1), I(1), I(2)});
  Run(16131, nullptr, {I(3), I(1)});
  EXPECT_TRUE(calls_.calls.empty());
  EXPECT_EQ(page->m_State, IGM_C_PageClosed);
}

TEST_F(AiMnu, CreationsOwnedByTheAppliedObject) {
  OBJ_tdst_GameObject* o = Object();
  // The new page's kind goes to the front end (seen end to end).
  EXPECT_EQ(Run(16102, o, {"Pause"}, Val::I).i, 0);
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);  // the applied pair is reset

  struct {
    u16 id;
    std::vector<Arg> args;
    i32 handle;
    std::function<IGM_Element*()> made;  // the new element, when of the right kind
  } cases[] = {
      {16220, {"g", I(3), I(2)}, 1,
       [&]() -> IGM_Element* {
         auto* g = dynamic_cast<IGM_GridPage*>(M()->GetPage(1));
         return g && g->m_Columns == 3 && g->m_Rows == 2 ? g : nullptr;
       }},
      {16221, {"l"}, 2, [&] { return dynamic_cast<IGM_ListPage*>(M()->GetPage(2)); }},
      {16103, {"item"}, 0, [&] { return M()->GetItem(0); }},
      {16224, {"a"}, 0, [&] { return dynamic_cast<IGM_NavigateAction*>(M()->GetAction(0)); }},
      {16110, {"al", I(0), I(5)}, 1,  // the second action names nothing
       [&]() -> IGM_Element* {
         auto* a = dynamic_cast<IGM_ActionList*>(M()->GetAction(1));
         return a && a->m_Children == std::vector<IGM_Action*>{M()->GetAction(0)} ? a : nullptr;
       }},
      {16111, {"go", I(0)}, 2,
       [&]() -> IGM_Element* {
         auto* a = dynamic_cast<IGM_SelectItemAction*>(M()->GetAction(2));
         return a && a->m_pItem == M()->GetItem(0) ? a : nullptr;
       }},
      {16112, {"tc", I(1), I(-1), I(2)}, 3,
       [&]() -> IGM_Element* {
         auto* a = dynamic_cast<IGM_TargetCallAction*>(M()->GetAction(3));
         return a && a->m_Value1 == 1 && !a->m_pPage && a->m_Value2 == 2 ? a : nullptr;
       }},
      {16113, {"pc", I(1), I(4), I(5)}, 4,
       [&]() -> IGM_Element* {
         auto* a = dynamic_cast<IGM_PageCallAction*>(M()->GetAction(4));
         return a && a->m_pPage == M()->GetPage(1) && a->m_Value1 == 4 && a->m_Value2 == 5 ? a : nullptr;
       }},
      {16116, {"mb", I(6)}, 5,
       [&]() -> IGM_Element* {
         auto* a = dynamic_cast<IGM_MessageBoxResultAction*>(M()->GetAction(5));
         return a && a->m_Value == 6 ? a : nullptr;
       }},
      {16151, {I(0), I(5)}, 0,
       [&]() -> IGM_Element* {
         auto* t = dynamic_cast<IGM_ButtonPressTrigger*>(M()->GetTrigger(0));
         return t && t->m_Player == 0 && t->m_Button == 5 ? t : nullptr;
       }},
      {16166, {I(1), I(6)}, 1,
       [&]() -> IGM_Element* {
         auto* t = dynamic_cast<IGM_ButtonReleaseTrigger*>(M()->GetTrigger(1));
         return t && t->m_Player == 1 && t->m_Button == 6 ? t : nullptr;
       }},
      {16152, {I(0), I(1), I(3)}, 2,
       [&]() -> IGM_Element* {
         auto* t = dynamic_cast<IGM_StickTrigger*>(M()->GetTrigger(2));
         return t && t->m_Button == 1 && t->m_Direction == 3 ? t : nullptr;
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.id, o, c.args, Val::I).i, c.handle) << c.id;
    IGM_Element* e = c.made();
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->m_pOwner.get(), o) << c.id;
  }
  // The sound event of a play-sound action is 0 while sound is off.
  const u8 on = SNDI_gb_SoundOn, disabled = SNDI_gb_SoundDisabled;
  for (u8 sound : {0, 1}) {
    SNDI_gb_SoundOn = sound;
    SNDI_gb_SoundDisabled = 0;
    const i32 h = Run(16115, o, {"ps", I(2), W(99)}, Val::I).i;
    auto* a = dynamic_cast<IGM_PlaySoundAction*>(M()->GetAction(h));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Category, 2);
    EXPECT_EQ(a->m_Event, sound ? 99u : 0u);
  }
  SNDI_gb_SoundOn = on;
  SNDI_gb_SoundDisabled = disabled;
  // Texts and fades: handles into their arrays, an unsupported fade kind
  // leaving a null.
  EXPECT_EQ(Run(16105, o, {"text"}, Val::I).i, 0);
  ASSERT_EQ(M()->m_Texts.size(), 1u);
  EXPECT_EQ(M()->m_Texts[0]->m_pOwner.get(), o);
  EXPECT_EQ(Run(16120, o, {"fade", I(1), I(2), I(3), F(0.5f), F(1), F(2)}, Val::I).i, 0);
  EXPECT_EQ(Run(16120, o, {"fade", I(7), I(2), I(3), F(0.5f), F(1), F(2)}, Val::I).i, 1);
  ASSERT_EQ(M()->m_Fades.size(), 2u);
  auto* fade = dynamic_cast<IGM_HighlightFade*>(M()->m_Fades[0]);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->m_pOwner.get(), o);
  EXPECT_EQ(fade->m_From, 2);
  EXPECT_EQ(fade->m_To, 3);
  EXPECT_EQ(M()->m_Fades[1], nullptr);
  // The owner's elements go; the next page takes handle 0 again.
  Run(16100, o, {});
  for (IGM_Page* p : M()->m_Pages) EXPECT_EQ(p, nullptr);
  for (IGM_Action* a : M()->m_Actions) EXPECT_EQ(a, nullptr);
  EXPECT_EQ(Run(16102, o, {"Pause"}, Val::I).i, 0);
}

// MNUSendMessageActionCreate: name then message; the action, run, copies
// that message into its owner's box while the box has room.
TEST_F(AiMnu, SendMessageActionKeepsTheMessageForItsOwnersBox) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* sender = Object();
  AI_tdst_MessageBox* box = Block<AI_tdst_MessageBox>();
  o->pst_Behaviour->pst_Messages = box;
  AI_tdst_Message message{};
  message.pst_Sender = sender;
  message.pst_Object = o;
  message.st_Vector1 = {1, 2, 3};
  message.st_Vector2 = {4, 5, 6};
  message.f_Float1 = 7.5f;
  message.f_Float2 = 8.25f;
  message.i_Type = 9;
  message.i_Value = 10;
  message.i_Id = 11;
  AI_gpst_ApplyGameObject = o;
  PushArg(S("sm"));
  AI_PushValue(&message, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Message]));
  node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[16114]), 0, 3};
  node_[1] = {0, 0, 0, 31};
  EXPECT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]);
  const i32 handle = Top(Val::I).i;
  EXPECT_EQ(AI_gi_StackLevel, 0);
  auto* a = dynamic_cast<IGM_SendMessageAction*>(M()->GetAction(handle));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_pOwner.get(), o);
  for (i32 run = 1; run <= AI_C_BoxSlots + 1; ++run) {
    a->Run(nullptr);  // no delay, no triggers: it runs
    EXPECT_EQ(box->i_Count, std::min(run, AI_C_BoxSlots)) << run;
  }
  for (const AI_tdst_Message& kept : box->ast_Messages)
    EXPECT_EQ(std::memcmp(&kept, &message, sizeof message), 0);
  o->pst_Behaviour->pst_Messages = nullptr;
}

TEST_F(AiMnu, WiringChecksEveryIndex) {
  IGM_Page* page = Add(M()->m_Pages);
  auto* grid = static_cast<IGM_GridPage*>(Add<IGM_Page>(M()->m_Pages, new IGM_GridPage(4, 4)));
  M()->m_Items.push_back(nullptr);  // an empty slot
  IGM_Item* item = Add(M()->m_Items);
  IGM_Action* action = Add<IGM_Action>(M()->m_Actions, new IGM_NavigateAction);
  auto* list = static_cast<IGM_ActionList*>(Add<IGM_Action>(M()->m_Actions, new IGM_ActionList));
  IGM_Fade* fade = new IGM_OpacityFade;
  M()->m_Fades.push_back(fade);
  IGM_TextElement* text = Add(M()->m_Texts);
  const i32 values[5] = {0, -1, 0, 0, 0};
  text->AddEntry(nullptr, "", values, MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{0, 0, 0});
  IGM_Trigger* trigger = Add<IGM_Trigger>(M()->m_Triggers, new IGM_ButtonPressTrigger);
  page->m_pDefaultItem = item;
  // Everything the wiring can change, to show that bad handles change nothing.
  const auto state = [&] {
    std::string s;
    const auto add = [&s](size_t n) { s += std::to_string(n) + ","; };
    for (IGM_Page* p : {page, static_cast<IGM_Page*>(grid)}) {
      for (auto& l : p->m_Items) add(l.size());
      for (auto& f : p->m_Fades) add(f.size());
      add(p->m_Actions.size());
      s += Ptr(p->m_pSelected);
    }
    for (IGM_Item* c : grid->m_Cells) s += Ptr(c);
    add(item->m_Actions.size());
    for (auto& f : item->m_Fades) add(f.size());
    s += Ptr(item->m_pText) + Ptr(item->m_pText2);
    add(action->m_Triggers.size());
    add(list->m_Children.size());
    add(text->m_Highlighted);
    add(text->GetEntry(0)->m_NormalColour);
    for (IGM_Page* p : M()->m_BoxPages) s += Ptr(p);
    return s;
  };
  struct {
    u16 id;
    std::vector<Arg> good;
    std::function<bool()> done;
    std::vector<std::vector<Arg>> bad;
  } cases[] = {
      {16132, {I(0), I(1), I(1), I(0)}, [&] { return page->m_Items[1] == std::vector<IGM_Item*>{item}; },
       {{I(2), I(1), I(0), I(0)}, {I(0), I(0), I(0), I(0)}, {I(0), I(1), I(2), I(0)}}},
      {16222, {I(1), I(1), I(1), I(2), I(3)}, [&] { return grid->GetCell(2, 3) == item && grid->m_pDefaultItem == item; },
       {{I(1), I(-1), I(1), I(2), I(3)}, {I(1), I(1), I(1), I(4), I(0)}, {I(1), I(1), I(1), I(0), I(-1)}}},
      {16222, {I(0), I(1), I(0), I(2), I(3)}, [&] { return page->m_Items[0] == std::vector<IGM_Item*>{item}; }, {}},
      {16134, {I(0), I(0)}, [&] { return page->m_Actions == std::vector<IGM_Action*>{action}; },
       {{I(0), I(2)}, {I(-1), I(0)}}},
      {16135, {I(0), I(0), I(2)}, [&] { return page->m_Fades[2] == std::vector<IGM_Fade*>{fade}; },
       {{I(0), I(1), I(2)}, {I(0), I(0), I(4)}, {I(0), I(0), I(-1)}}},
      {16140, {I(1), I(0)}, [&] { return item->m_Actions == std::vector<IGM_Action*>{action}; },
       {{I(0), I(0)}, {I(1), I(5)}}},
      {16141, {I(1), I(0), I(7)}, [&] { return item->m_Fades[7] == std::vector<IGM_Fade*>{fade}; },
       {{I(1), I(9), I(1)}, {I(1), I(0), I(8)}}},
      {16142, {I(1), I(0)}, [&] { return item->m_pText == text; }, {{I(1), I(1)}, {I(0), I(0)}}},
      {16143, {I(1), I(0)}, [&] { return item->m_pText2 == text; }, {{I(2), I(0)}}},
      {16150, {I(0), I(0)}, [&] { return action->m_Triggers == std::vector<IGM_Trigger*>{trigger}; },
       {{I(0), I(1)}, {I(2), I(0)}}},
      // Running an action with another one makes it a child of a list.
      {16149, {I(1), I(0)}, [&] { return list->m_Children == std::vector<IGM_Action*>{action}; },
       {{I(1), I(2)}, {I(2), I(0)}}},
      {16180, {I(0), I(-1)}, [&] { return page->m_pSelected == item; }, {{I(0), I(3)}, {I(2), I(-1)}}},
      {16181, {I(1), I(1)}, [&] { return text->m_Highlighted == 1; }, {{I(0), I(0)}}},
      {16170, {I(0), I(-1), I(4)}, [&] { return text->GetEntry(0)->m_NormalColour == 4u; },
       {{I(2), I(-1), I(5)}, {I(0), I(7), I(5)}}},
      {16182, {I(5), I(0)}, [&] { return M()->m_BoxPages[5] == page; }, {{I(6), I(0)}, {I(-1), I(0)}, {I(0), I(2)}}},
  };
  for (const auto& c : cases) {
    Run(c.id, nullptr, c.good);
    EXPECT_TRUE(c.done()) << c.id;
    for (const auto& bad : c.bad) {
      const std::string before = state();
      Run(c.id, nullptr, bad);
      EXPECT_EQ(state(), before) << c.id;
    }
  }
  // The item index of a page's selection; 0 for a page outside the array.
  EXPECT_EQ(Run(16169, nullptr, {I(0)}, Val::I).i, 1);
  EXPECT_EQ(Run(16169, nullptr, {I(2)}, Val::I).i, 0);
  // Effect keys are cut to 16 bits; a bad text index changes nothing.
  Run(16162, nullptr, {I(0), I(0x12345)});
  Run(16162, nullptr, {I(1), I(5)});
  EXPECT_EQ(text->m_EffectKeys, std::vector<u16>{0x2345});
}

TEST_F(AiMnu, TextEntries) {
  IGM_TextElement* text = Add(M()->m_Texts);
  IGM_Item* item = Add(M()->m_Items);
  OBJ_tdst_GameObject* o = Object();
  Run(16160, o, {I(0), "hi", I(1), I(2), I(3), I(4), I(5), V(1, 2, 3), V(4, 5, 6)});
  const AI_tdst_TextRef first{0x0B004100u, 1}, ref{0x0B00411Fu, 4};
  AI_PushInt(0);
  AI_PushValue(&first, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_TextRef]));
  Run(16161, o, {I(1), I(2), I(3), I(4), I(5), V(1, 2, 3), V(4, 5, 6)});
  // The item's text takes the new reference in its last text-bank entry.
  item->SetText(text);
  AI_PushInt(0);
  AI_PushValue(&ref, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_TextRef]));
  Run(16165, nullptr, {});
  ASSERT_EQ(text->m_Entries.size(), 2u);
  for (IGM_TextEntry* e : text->m_Entries) {
    EXPECT_EQ(e->m_pObject, o);
    EXPECT_EQ(e->m_String, 1u);
    EXPECT_EQ(e->m_Font, 2);
    EXPECT_EQ(e->m_Flags, 3u);
    EXPECT_EQ(e->m_NormalColour, 4u);
    EXPECT_EQ(e->m_HighlightColour, 5u);
    EXPECT_EQ(e->m_Position.z, 3.0f);
    EXPECT_EQ(e->m_Size.x, 4.0f);
  }
  EXPECT_STREQ(text->m_Entries[0]->GetText(), "hi");
  ASSERT_EQ(text->m_Entries[1]->GetKind(), 1);
  EXPECT_EQ(static_cast<IGM_BankTextEntry*>(text->m_Entries[1])->m_RefKey, 0x0B00411Fu);
  EXPECT_EQ(static_cast<IGM_BankTextEntry*>(text->m_Entries[1])->m_RefIndex, 4);
  // Setting the text of entry 0 copies it; an entry out of range is ignored.
  Run(16164, nullptr, {I(0), I(0), "new"});
  Run(16164, nullptr, {I(0), I(5), "x"});
  EXPECT_STREQ(text->m_Entries[0]->GetText(), "new");
}

TEST_F(AiMnu, MessageBoxes) {
  // The serial of the new box; the front end hears of it.
  M()->m_SerialCounter = 11;
  PCMenuManager frontEnd;
  PCMenuManager* const saved = PCMenu_gp_Manager;
  PCMenu_gp_Manager = &frontEnd;
  frontEnd.m_iSystemState = 5;
  frontEnd.m_iSystemResult = 9;
  EXPECT_EQ(Run(16183, nullptr, {"Title", I(4), I(2), "a", "b", ""}, Val::I).i, 12);
  // The front end heard of it: a title it does not know starts state 0.
  EXPECT_EQ(frontEnd.m_iSystemState, 0);
  EXPECT_EQ(frontEnd.m_iSystemResult, 0);
  calls_.Clear();
  EXPECT_EQ(Run(16183, nullptr, {"Title", I(6), I(2), "a", "b", "c"}, Val::I).i, -1);
  EXPECT_TRUE(calls_.calls.empty());
  EXPECT_EQ(M()->m_SerialCounter, 12);
  // The system box's result is the front end's.
  frontEnd.m_iSystemState = 2;
  frontEnd.m_iSystemResult = 2;
  EXPECT_EQ(Run(16185, nullptr, {I(0)}, Val::I).i, 2);
  PCMenu_gp_Manager = saved;
  EXPECT_EQ(M()->m_BoxFlags, IGM_C_BoxShown | IGM_C_SystemBoxOpen);
  EXPECT_EQ(Run(16184, nullptr, {I(0)}, Val::I).i, 0);
  EXPECT_EQ(M()->m_BoxFlags, 0u);
}

TEST_F(AiMnu, SharedHandlersTakeTheirArguments) {
  struct {
    std::vector<u16> ids;
    bool takes;
    Val::Kind result;
    i32 value;
  } cases[] = {
      {{7020, 7021, 12520, 16202, 16227, 16228, 16234, 16240, 16291, 16292, 16294, 16296, 16299, 16303}, false, Val::I, 0},
      {{6507, 8017, 16232}, false, Val::I, 1},
      {{4099, 4103, 4121, 16236, 16239, 16241}, true, Val::None, 0},
      {{16213, 16235, 16237}, true, Val::I, 0},  // a null string
      {{16238}, true, Val::I, 0},
      {{16297}, false, Val::I, 0},  // a null string
  };
  for (const auto& c : cases) {
    for (u16 id : c.ids) {
      const Val r = Run(id, nullptr, c.takes ? std::vector<Arg>{"x"} : std::vector<Arg>{}, c.result);
      if (c.result == Val::I) {
        EXPECT_EQ(r.i, c.value) << id;
      }
    }
  }
  // The settings word of the process's settings manager (base 0).
  GameSettingsMgr settings;
  settings.SetVolume(1, 0.5f);
  settings.SetFrequencyLevel(3);
  settings.SetTutorials(0);
  APP_gp_GameSettings = &settings;
  EXPECT_EQ(Run(16311, nullptr, {}, Val::I).i, 0x0F7F0203);
  APP_gp_GameSettings = nullptr;
  EXPECT_EQ(Run(16311, nullptr, {}, Val::I).i, 0x0FFF0002);  // the defaults
}

}  // namespace

}  // namespace ai_mnu_test
