// In-game message boxes: serials, the system box over a user box, the texts
// of a slot, the vertical centring and the frame sized to the texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"
#include "igm_fixture.h"
#include "menu/igm/igm_manager.h"
#include "frontend/menu/pc_menu_manager.h"
#include "platform/pending_trace.h"

namespace igm_message_box_test {

std::vector<std::string> g_calls;
bool Listen(const char* call, double*) {
  g_calls.push_back(call);
  return false;
}
std::string Ptr(const void* p) {
  char b[32];
  std::snprintf(b, sizeof b, "%p", p);
  return b;
}
std::vector<std::string> Named(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& c : g_calls)
    if (c.rfind(name + " ", 0) == 0 || c == name) out.push_back(c);
  return out;
}

class IgmBox : public igmtest::IgmWorld {
 protected:
  void SetUp() override {
    IgmWorld::SetUp();
    g_calls.clear();
    PLAT_gpfn_PendingListener = &Listen;
    saved_ = PCMenu_gp_Manager;
    PCMenu_gp_Manager = &frontEnd_;
    Mark();
  }
  void TearDown() override {
    PCMenu_gp_Manager = saved_;
    PLAT_gpfn_PendingListener = nullptr;
    IgmWorld::TearDown();
  }
  // The front end hears of a box: it starts the box's state and result
  // afresh (a title it does not know gives state 0).
  void Mark() {
    frontEnd_.m_iSystemState = 5;
    frontEnd_.m_iSystemResult = 9;
  }
  bool FrontEndHeard() const { return frontEnd_.m_iSystemState == 0 && frontEnd_.m_iSystemResult == 0; }

  PCMenuManager frontEnd_;
  PCMenuManager* saved_ = nullptr;

  IGM_Page* NewPage() {
    M()->m_Pages.push_back(new IGM_Page);
    return M()->m_Pages.back();
  }
  // A page with one item, open on top of the shown-page stack.
  IGM_Page* OpenPage() {
    IGM_Page* page = NewPage();
    M()->m_Items.push_back(new IGM_Item);
    page->AddItem(M()->m_Items.back(), 0, 1);
    page->Open(0, 0);
    M()->Update();
    EXPECT_EQ(page->m_State, IGM_C_PageShown);
    return page;
  }
  std::vector<IGM_Page*> Stack() { return M()->m_ShownPages; }
  // A slot whose four texts are own-string entries on strings 0-3 of the
  // text visual, read back from a text element of the manager.
  IGM_TextElement* GiveSlotTexts(i32 slot, i32 firstString = 0) {
    M()->m_Texts.push_back(new IGM_TextElement);
    IGM_TextElement* t = M()->m_Texts.back();
    for (i32 i = 0; i < 5; ++i) {
      const i32 values[5] = {firstString + i, -1, 0, 0, 0};
      t->AddEntry(object_, "", values, MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{8, 8, 0});
    }
    for (i32 i = 0; i < 4; ++i) M()->m_BoxEntries[slot].apst_Text[i] = t->GetEntry(i);
    M()->m_BoxEntries[slot].pst_Frame = t->GetEntry(4);
    return t;
  }
  // String s holds one letter spanning the box (in layout units of the text).
  void Letters(i32 s, i16 x, i16 y, i16 w, i16 h, u32 flags = 0) {
    STR_SetString(object_, s, "x");
    STR_tdst_String* string = STR_GetString(text_, s);
    STR_tdst_Letter& l = text_->dst_Letter.get()[string->uw_First];
    l.w_X = x;
    l.w_Y = y;
    l.w_W = w;
    l.w_H = h;
    string->f_X = 0;
    string->f_Y = 0;
    string->ul_Flags = flags;
  }

};

TEST_F(IgmBox, AUserBoxReplacesTheLastOne) {
  IGM_Page* p0 = NewPage();
  IGM_Page* p2 = NewPage();
  M()->m_BoxPages[0] = p0;
  M()->m_BoxPages[2] = p2;
  const i32 first = IGM_OpenMessageBox("one", 0, 1, "a", nullptr, "");
  EXPECT_EQ(M()->m_CurrentSlot, 0u);
  EXPECT_EQ(M()->m_BoxFlags, IGM_C_BoxShown);
  EXPECT_EQ(p0->m_BoxSerial, first);
  EXPECT_TRUE(FrontEndHeard());
  // The box page opened within the call, on top of the stack.
  EXPECT_EQ(p0->m_State, IGM_C_PageShown);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{p0});
  g_calls.clear();
  Mark();
  const i32 second = IGM_OpenMessageBox("two", 2, 0, "a", "b", "c");
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(M()->m_CurrentSlot, 2u);
  EXPECT_EQ(M()->m_BoxSerial, second);
  EXPECT_EQ(p0->m_BoxSerial, 0);
  EXPECT_EQ(p0->m_State, IGM_C_PageClosed);
  EXPECT_EQ(p2->m_State, IGM_C_PageShown);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{p2});
  EXPECT_TRUE(FrontEndHeard());
}

TEST_F(IgmBox, TheSystemBoxComesAndGoesOverAUserBox) {
  IGM_Page* user = NewPage();
  IGM_Page* system = NewPage();
  M()->m_BoxPages[1] = user;
  M()->m_BoxPages[4] = system;
  GiveSlotTexts(1);
  M()->m_SerialCounter = 0xFFFE;  // serials wrap past 0 (a page without a box)
  const i32 serial = IGM_OpenMessageBox("user", 1, 0, "line", nullptr, nullptr);
  EXPECT_EQ(serial, 0xFFFF);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{user});
  const i32 sys = IGM_OpenMessageBox("sys", 4, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(sys, 1);
  EXPECT_TRUE(IGM_IsUserBoxUnderSystemBox());
  EXPECT_EQ(M()->m_SystemSerial, 1);
  EXPECT_EQ(M()->m_CurrentSlot, 1u);
  EXPECT_EQ(M()->m_BoxFlags, IGM_C_BoxShown | IGM_C_SystemBoxOpen);
  // The user page was taken down; the system page stands alone.
  EXPECT_EQ(user->m_State, IGM_C_PageClosed);
  EXPECT_EQ(system->m_State, IGM_C_PageShown);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{system});
  // Closing it brings the user box back with its old serial and texts.
  IGM_SetMessageBoxResult(system, 3);
  EXPECT_FALSE(IGM_IsUserBoxUnderSystemBox());
  EXPECT_EQ(M()->m_BoxFlags, IGM_C_BoxShown);
  EXPECT_EQ(user->m_BoxSerial, serial);
  EXPECT_EQ(user->m_State, IGM_C_PageShown);
  EXPECT_EQ(system->m_State, IGM_C_PageClosed);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{user});
  EXPECT_STREQ(M()->m_BoxEntries[1].apst_Text[1]->GetText(), "line");
  // The last close empties every slot's texts.
  IGM_CloseMessageBox();
  EXPECT_EQ(M()->m_BoxFlags, 0u);
  EXPECT_EQ(M()->m_CurrentSlot, 6u);
  EXPECT_TRUE(Stack().empty());
  EXPECT_STREQ(M()->m_BoxEntries[1].apst_Text[0]->GetText(), "");
  EXPECT_STREQ(M()->m_BoxEntries[1].apst_Text[1]->GetText(), "");
}

TEST_F(IgmBox, ABoxSuspendsTheOpenPageAndGivesItBack) {
  IGM_Page* menu = OpenPage();
  IGM_Page* box = NewPage();
  M()->m_Items.push_back(new IGM_Item);
  box->AddItem(M()->m_Items.back(), 0, 1);  // a page without items closes itself
  M()->m_BoxPages[0] = box;
  IGM_OpenMessageBox("q", 0, 0, "a", "", "");
  EXPECT_EQ(Stack(), (std::vector<IGM_Page*>{menu, box}));
  EXPECT_EQ(box->m_pParent, menu);
  EXPECT_EQ(menu->m_State, IGM_C_PageSuspending);
  M()->Update();
  EXPECT_EQ(menu->m_State, IGM_C_PageSuspended);
  IGM_CloseMessageBox();
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{menu});
  EXPECT_EQ(menu->m_State, IGM_C_PageShown);  // resumed within the call
  EXPECT_EQ(box->m_State, IGM_C_PageClosed);
}

TEST_F(IgmBox, OpeningNeverWaitsForEver) {
  // The top page closes with a fade that never ends on a frozen clock, and
  // the box page's item still runs an opening fade of an earlier use.
  IGM_Page* menu = OpenPage();
  IGM_Page* box = NewPage();
  M()->m_BoxPages[3] = box;
  const i32 slow = IGM_CreateFade(nullptr, "f", 0, 0, 255, 1e9f, 0, 1e9f);
  menu->AttachFade(M()->GetFade(slow), 3);
  M()->m_Items.push_back(new IGM_Item);
  IGM_Item* item = M()->m_Items.back();
  box->AddItem(item, 0, 1);
  const i32 opening = IGM_CreateFade(nullptr, "g", 0, 0, 255, 1e9f, 0, 1e9f);
  item->AttachFade(M()->GetFade(opening), IGM_Item::kOpening);
  item->RestartSlot(IGM_Item::kOpening);
  menu->Close(0, nullptr, 1);
  ASSERT_EQ(menu->m_State, IGM_C_PageClosing);
  IGM_OpenMessageBox("q", 3, 0, "", "", "");
  EXPECT_EQ(box->m_State, IGM_C_PageShown);
  EXPECT_FALSE(item->SlotBusy(IGM_Item::kOpening));
  // Answered at once (as the front end does without a person), it closes.
  IGM_SetMessageBoxResult(box, 1);
  EXPECT_EQ(box->m_State, IGM_C_PageClosed);
  EXPECT_EQ(M()->m_BoxFlags, 0u);
}

TEST_F(IgmBox, TextsAreSetAndCentred) {
  M()->m_BoxPages[3] = NewPage();
  GiveSlotTexts(3);
  // The title string spans y 96 to 144 of the 480-unit text: centre 0.25.
  IGM_OpenMessageBox("Title", 3, 0, "t1", nullptr, "t3");
  IGM_TextEntry** e = M()->m_BoxEntries[3].apst_Text;
  EXPECT_STREQ(e[0]->GetText(), "Title");
  EXPECT_STREQ(e[1]->GetText(), "t1");
  EXPECT_STREQ(e[2]->GetText(), "");
  EXPECT_STREQ(e[3]->GetText(), "t3");
  Letters(0, 320, 96, 64, 48);
  for (i32 i = 0; i < 4; ++i) static_cast<IGM_OwnTextEntry*>(e[i])->m_Offset = {0, 0, 0};
  IGM_LayoutMessageBox(3);
  // Box (0.5, 0.2) to (0.6, 0.5): every text moves down by 0.15.
  for (i32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(e[i]->GetOffset()->y, 0.5f - (0.2f + 0.5f) / 2) << i;
  EXPECT_FLOAT_EQ(STR_GetStringPositionPtr(text_, 0)[1], 0.15f);
}

TEST_F(IgmBox, AlignedStringsMoveBeforeTheyCount) {
  M()->m_BoxPages[0] = NewPage();
  GiveSlotTexts(0);
  for (i32 s = 1; s < 4; ++s) STR_SetString(object_, s, "");
  // Centred both ways: the letters (0..64, 0..48) move left 32 and up 24,
  // so the box reaches x -32 .. 32, y -24 .. 24 in layout units.
  Letters(0, 0, 0, 64, 48, STR_Cul_HCenter | STR_Cul_VCenter);
  STR_GetString(text_, 0)->f_X = 0.5f;
  STR_GetString(text_, 0)->f_Y = 0.5f;
  IGM_LayoutMessageBox(0);
  EXPECT_NEAR(M()->m_BoxEntries[0].apst_Text[0]->GetOffset()->y, 0.0f, 1e-6f);
  // Only horizontal alignment (no vertical bits) counts as not aligned.
  Letters(0, 320, 240, 64, 96, STR_Cul_HRight);
  static_cast<IGM_OwnTextEntry*>(M()->m_BoxEntries[0].apst_Text[0])->m_Offset = {0, 0, 0};
  IGM_LayoutMessageBox(0);
  EXPECT_FLOAT_EQ(M()->m_BoxEntries[0].apst_Text[0]->GetOffset()->y, 0.5f - (0.5f + 0.7f) / 2);
}

TEST_F(IgmBox, TheFrameFitsTheTexts) {
  ASSERT_EQ(GFX_CreateWithKey(&world_->pst_GFXFixedList, 23, 9, nullptr), 9);
  M()->m_BoxPages[5] = NewPage();
  GiveSlotTexts(5);
  M()->m_BoxFrameIds[5] = 9;
  GFX_tdst_Effect* list = world_->pst_GFXFixedList;
  struct {
    i16 x, y, w, h;  // the texts' box in layout units of 640 x 480
    u32 flags;
    float width, height;
  } cases[] = {
      {256, 216, 128, 48, 0, 0.5f, 0.233334f},  // 0.2 x 0.1: the smallest frame
      {0, 24, 640, 432, 0, 0.9f, 0.85f},        // 1.0 x 0.9: the largest
      {96, 240, 448, 48, 0, 0.8f, 0.233334f},   // 0.7 x 0.1
      // Centred on (0, 0): x -0.35 .. 0.35 and y -0.05 .. 0.05, with the centre.
      {0, 216, 448, 48, STR_Cul_HCenter | STR_Cul_VCenter, 0.9f, 0.683334f},
  };
  for (i32 s = 1; s < 5; ++s) STR_SetString(object_, s, "");
  for (const auto& c : cases) {
    Letters(0, c.x, c.y, c.w, c.h, c.flags);
    IGM_LayoutMessageBox(5);
    EXPECT_NEAR(GFX_GetFloatParam(list, 9, 23002), c.width, 1e-5f) << c.w;
    EXPECT_NEAR(GFX_GetFloatParam(list, 9, 23003), c.height, 1e-5f) << c.h;
    const IGM_TextEntry* frame = M()->m_BoxEntries[5].pst_Frame;
    EXPECT_NEAR(frame->m_Position.x, (c.width + 1) / 2 - 0.05f, 1e-5f);
    EXPECT_NEAR(frame->m_Position.y, (c.height + 1) / 2 - 0.066667f, 1e-5f);
  }
}

TEST_F(IgmBox, ABoundPageGivesTheSlotItsEntries) {
  // The title item (list 1) holds the title, the frame entry and the frame
  // key; the first three rows hold one line each, a fourth row none.
  IGM_Page* page = NewPage();
  const i32 handle = static_cast<i32>(M()->m_Pages.size()) - 1;
  std::vector<IGM_TextElement*> texts;
  for (i32 i = 0; i < 5; ++i) {
    M()->m_Items.push_back(new IGM_Item);
    texts.push_back(GiveSlotTexts(0, i * 5));
    M()->m_Items.back()->SetText(texts.back());
    page->AddItem(M()->m_Items.back(), i == 0 ? 1 : 0, 0);
  }
  texts[0]->AddId(9);
  IGM_SetMessageBoxPage(3, handle);
  const IGM_Manager::BoxEntries& e = M()->m_BoxEntries[3];
  EXPECT_EQ(M()->m_BoxPages[3], page);
  EXPECT_EQ(e.apst_Text[0], texts[0]->GetEntry(0));
  EXPECT_EQ(e.pst_Frame, texts[0]->GetEntry(1));
  EXPECT_EQ(M()->m_BoxFrameIds[3], 9);
  for (i32 i = 1; i < 4; ++i) EXPECT_EQ(e.apst_Text[i], texts[static_cast<size_t>(i)]->GetEntry(0)) << i;
  // A box page shows its texts at full opacity and runs no fades.
  IGM_Fade* fade = M()->GetFade(IGM_CreateFade(nullptr, "f", 0, 0, 255, 1.0f, 0, 1.0f));
  page->AttachFade(fade, 0);
  IGM_OpenMessageBox("t", 3, 0, "a", "b", "c");
  EXPECT_EQ(page->m_State, IGM_C_PageShown);
  EXPECT_FALSE(fade->IsRunning());
  for (IGM_TextElement* t : texts) EXPECT_EQ(t->m_Opacity, 255);
}

TEST_F(IgmBox, WithoutABoundPageTheSerialStillCounts) {
  // Without a bound page a box still counts its serial and tells the front end.
  EXPECT_EQ(IGM_OpenMessageBox("t", 0, 0, "", "", ""), 1);
  EXPECT_TRUE(FrontEndHeard());
  EXPECT_EQ(IGM_OpenMessageBox("t", 7, 0, "", "", ""), 0);  // no such slot
  EXPECT_EQ(M()->m_SerialCounter, 1);
}

}  // namespace igm_message_box_test
