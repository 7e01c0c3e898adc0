// Menu items and actions of the in-game interface: what each action does to
// the page it runs on, the gates of conditions and delays, and the item's
// fade slots through its page's transitions.
#include <gtest/gtest.h>

#include <vector>

#include "ai/library/ai_msg.h"
#include "base/clock/stopwatch.h"
#include "base/input/input.h"
#include "base/system/clock.h"
#include "engine/obj/obj.h"
#include "igm_fixture.h"
#include "menu/igm/igm_manager.h"
#include "demo/demo_sound.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace igm_action_test {

using igmtest::g_now;

// A page that records its moves.
class MovePage : public IGM_Page {
 public:
  void Move(i32 direction) override { moves.push_back(direction); }
  std::vector<i32> moves;
};

class IgmAction : public igmtest::IgmTimed {
 protected:
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    IgmTimed::TearDown();
  }
  template <class T>
  T* Action(i32 handle) {
    return dynamic_cast<T*>(M()->GetAction(handle));
  }
  IGM_StickTrigger* Stick(u32 direction, bool firing) {
    auto* t = static_cast<IGM_StickTrigger*>(M()->GetTrigger(IGM_CreateStickTrigger(nullptr, 0, 0, static_cast<i32>(direction))));
    t->m_Active = t->m_Fire = firing ? 1 : 0;
    return t;
  }
  // An open page whose one item is selected.
  IGM_Page* OpenPage(IGM_Item** itemOut = nullptr) {
    IGM_Page* page = M()->GetPage(IGM_CreatePage(nullptr));
    IGM_Item* item = M()->GetItem(IGM_CreateItem(nullptr, "i"));
    page->AddItem(item, 0, 1);
    page->Open(0, 0);
    M()->Update();
    EXPECT_EQ(page->m_State, IGM_C_PageShown);
    if (itemOut) *itemOut = item;
    return page;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(IgmAction, ButtonConditionsFireOnTheirEdge) {
  const u32 buttons = INO_gul_Buttons, previous = INO_gul_PrevButtons;
  IGM_Trigger* press = M()->GetTrigger(IGM_CreateButtonPressTrigger(nullptr, 0, 3));
  IGM_Trigger* release = M()->GetTrigger(IGM_CreateButtonReleaseTrigger(nullptr, 0, 3));
  IGM_Trigger* other = M()->GetTrigger(IGM_CreateButtonPressTrigger(nullptr, 1, 3));  // player 1 has no buttons
  struct {
    u32 now, before;
    bool pressed, released;
  } cases[] = {{8, 0, true, false}, {8, 8, false, false}, {0, 8, false, true}, {0, 0, false, false}, {4, 0, false, false}};
  for (const auto& c : cases) {
    INO_gul_Buttons = c.now;
    INO_gul_PrevButtons = c.before;
    EXPECT_EQ(press->Test(), c.pressed) << c.now << " " << c.before;
    EXPECT_EQ(press->m_Active && press->m_Fire, c.pressed);
    EXPECT_EQ(release->Test(), c.released) << c.now << " " << c.before;
    EXPECT_FALSE(other->Test());
  }
  INO_gul_Buttons = buttons;
  INO_gul_PrevButtons = previous;
}

TEST_F(IgmAction, StickConditionsHoldInTheirQuarterAndRepeat) {
  struct {
    u32 direction;
    float x, y;
    bool holds;
  } quarters[] = {
      {0, 0.0f, 0.5f, true},   {0, 0.3f, 0.3f, true},    {0, 0.31f, 0.3f, false}, {0, 0.0f, 0.29f, false},
      {1, 0.2f, -0.5f, true},  {1, 0.0f, 0.5f, false},   {2, -0.5f, 0.2f, true},  {2, -0.3f, 0.3f, false},
      {3, 0.5f, -0.49f, true}, {3, 0.3f, 0.3f, false},   {4, 0.5f, 0.5f, false},
  };
  for (const auto& q : quarters) {
    IGM_StickTrigger t;
    t.m_Direction = q.direction;
    EXPECT_EQ(t.Feed(MATH_tdst_Vector{q.x, q.y, 0}), q.holds) << q.direction << " " << q.x << "," << q.y;
    EXPECT_EQ(t.m_Active, q.holds ? 1u : 0u);
  }
  // Held: fires at once, after 300 ms, then every 50 ms; letting go resets.
  const u64 ms = zor::Clock::GetInstance()->GetTicksPerMillisecond();
  IGM_StickTrigger t;
  t.m_Direction = 3;
  const MATH_tdst_Vector right{1, 0, 0}, centre{0, 0, 0};
  struct {
    u64 after;  // milliseconds since the last step
    bool held, fires;
  } steps[] = {{0, true, true},    {299, true, false}, {1, true, true},  {49, true, false},
               {1, true, true},    {50, true, true},   {10, false, false}, {0, true, true},
               {50, true, false}};
  for (const auto& s : steps) {
    g_now += s.after * ms;
    EXPECT_EQ(t.Feed(s.held ? right : centre), s.fires) << s.after;
  }
}

TEST_F(IgmAction, ASendMessageActionPostsEveryFrameWhileTheBoxHasRoom) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                 OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg);
  objects_.push_back(o);
  AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
  ASSERT_NE(box, nullptr);
  AI_tdst_Message message{};
  message.i_Id = 50;
  message.i_Type = 999;
  IGM_Item* item = nullptr;
  OpenPage(&item);
  item->AddAction(M()->GetAction(IGM_CreateSendMessageAction(o, "m", &message)));
  message.i_Id = 0;  // the action keeps its own copy
  std::vector<i32> counts;
  for (i32 i = 0; i < 7; ++i) {
    M()->Update();
    counts.push_back(box->i_Count);
  }
  EXPECT_EQ(counts, (std::vector<i32>{1, 2, 3, 4, 5, 5, 5}));
  EXPECT_EQ(box->ast_Messages[4].i_Id, 50);
  EXPECT_EQ(box->ast_Messages[4].i_Type, 999);
}

TEST_F(IgmAction, ANavigateChildMovesForTheListsStickConditions) {
  MovePage page;
  auto* navigate = Action<IGM_NavigateAction>(IGM_CreateAction(nullptr, "n"));
  navigate->AddTrigger(Stick(0, true));  // its own condition: not used in a list
  auto* list = Action<IGM_ActionList>(IGM_CreateActionList(nullptr, "l", -1, -1));
  list->AddChild(navigate);
  list->AddTrigger(Stick(1, true));
  IGM_Trigger* press = M()->GetTrigger(IGM_CreateButtonPressTrigger(nullptr, 0, 3));
  press->m_Active = press->m_Fire = 1;
  list->AddTrigger(press);
  list->AddTrigger(Stick(3, false));  // held conditions move whether firing or not
  list->Run(&page);
  EXPECT_EQ(page.moves, (std::vector<i32>{1, 3}));
  // Alone, the navigate action moves for its own conditions.
  page.moves.clear();
  navigate->Run(&page);
  EXPECT_EQ(page.moves, std::vector<i32>{0});
}

TEST_F(IgmAction, ConditionsAndDelaysGateARun) {
  MovePage page;
  auto* n = Action<IGM_NavigateAction>(IGM_CreateAction(nullptr, "n"));
  IGM_StickTrigger* stick = Stick(2, false);
  n->AddTrigger(stick);
  // A condition must be both active and firing.
  for (auto [active, fire, runs] : {std::tuple{0u, 0u, false}, {1u, 0u, false}, {0u, 1u, false}, {1u, 1u, true}}) {
    stick->m_Active = active;
    stick->m_Fire = fire;
    g_now += 500;
    page.moves.clear();
    n->Run(&page);
    EXPECT_EQ(!page.moves.empty(), runs) << active << fire;
  }
  // The run restarted the interface clock.
  EXPECT_EQ(M()->GetClockTicks(), 0u);

  // A delay on the interface clock, measured from the last run; a clock
  // restart forgets the last run.
  auto* delayed = Action<IGM_SelectItemAction>(IGM_CreateGotoPageAction(nullptr, "g", -1));
  delayed->m_Delay = 100;
  M()->RestartClock();
  struct {
    u64 advance;
    bool restart, runs;
  } steps[] = {{50, false, false}, {50, false, true}, {50, false, false}, {49, false, false},
               {1, false, true},   {10, true, false}, {100, false, true}};
  for (const auto& s : steps) {
    if (s.restart) M()->RestartClock();
    g_now += s.advance;
    EXPECT_EQ(delayed->CanRun(), s.runs) << M()->GetClockTicks();
  }
  // No conditions and no delay: every time.
  auto* plain = Action<IGM_SelectItemAction>(IGM_CreateGotoPageAction(nullptr, "g", -1));
  for (i32 i = 0; i < 3; ++i) EXPECT_TRUE(plain->CanRun());
}

TEST_F(IgmAction, EachActionKindOnItsTarget) {
  IGM_Item* item = nullptr;
  // Select: the action's item becomes the target's selection.
  {
    IGM_Page* page = OpenPage(&item);
    IGM_Item* other = M()->GetItem(IGM_CreateItem(nullptr, "o"));
    page->AddItem(other, 0, 0);
    const i32 other_handle = static_cast<i32>(M()->m_Items.size()) - 1;
    M()->GetAction(IGM_CreateGotoPageAction(nullptr, "g", other_handle))->Run(page);
    EXPECT_EQ(page->m_pSelected, other);
    M()->RemoveOwnedElements(nullptr);
  }
  // Target call: the target closes, to open the action's page afterwards.
  {
    IGM_Page* page = OpenPage();
    const i32 next = IGM_CreatePage(nullptr);
    M()->GetAction(IGM_CreateTargetCallAction(nullptr, "t", 0, next, 7))->Run(page);
    EXPECT_EQ(page->m_State, IGM_C_PageClosing);
    EXPECT_EQ(page->m_pNext, M()->GetPage(next));
    EXPECT_EQ(page->m_CloseValue, 7);
    M()->RemoveOwnedElements(nullptr);
  }
  // Page call: the action's page opens over the target.
  {
    IGM_Page* page = OpenPage();
    IGM_Page* called = M()->GetPage(IGM_CreatePage(nullptr));
    called->AddItem(M()->GetItem(IGM_CreateItem(nullptr, "c")), 0, 0);
    const i32 handle = static_cast<i32>(M()->m_Pages.size()) - 1;
    M()->GetAction(IGM_CreatePageCallAction(nullptr, "c", handle, 0, 0))->Run(page);
    EXPECT_EQ(called->m_State, IGM_C_PageOpening);
    EXPECT_EQ(page->m_State, IGM_C_PageSuspending);
    M()->RemoveOwnedElements(nullptr);
  }
  // Message-box result: the box closes.
  {
    IGM_Page* box = M()->GetPage(IGM_CreatePage(nullptr));
    box->AddItem(M()->GetItem(IGM_CreateItem(nullptr, "b")), 0, 0);
    IGM_SetMessageBoxPage(2, 0);
    IGM_OpenMessageBox("t", 2, 0, "a", "", "");
    ASSERT_EQ(box->m_State, IGM_C_PageShown);
    M()->GetAction(IGM_CreateMessageBoxResultAction(nullptr, "r", 1))->Run(box);
    EXPECT_EQ(box->m_State, IGM_C_PageClosed);
    EXPECT_EQ(M()->m_BoxFlags, 0u);
  }
}

TEST_F(IgmAction, APlaySoundActionIsSilentWhileSoundIsDisabled) {
  test::GameSound sound;
  ASSERT_TRUE(sound.ok());
  IGM_Page* page = OpenPage();
  auto* play = Action<IGM_PlaySoundAction>(IGM_CreatePlaySoundAction(object_, "p", 2, tools::kDemoToneEvent));
  ASSERT_NE(play, nullptr);
  sound.NewPlays();
  const u8 disabled = SNDI_gb_SoundDisabled;
  for (u8 off : {0, 1, 0}) {
    SNDI_gb_SoundDisabled = off;
    play->Run(page);
    const std::vector<i32> plays = sound.NewPlays();
    EXPECT_EQ(plays.size(), off ? 0u : 1u) << int(off);
    for (i32 id : plays) SND_fn_vStopSoundAtOnce(id);
  }
  SNDI_gb_SoundDisabled = disabled;
}

TEST_F(IgmAction, ItemSlotsFollowThePage) {
  // An item whose slots each hold one fade: which run after each step.
  IGM_Page* page = M()->GetPage(IGM_CreatePage(nullptr));
  IGM_Item* item = M()->GetItem(IGM_CreateItem(nullptr, "i"));
  item->SetText(M()->GetText(IGM_CreateText(nullptr, "t")));
  page->AddItem(item, 0, 1);
  std::vector<IGM_Fade*> fades;
  for (i32 s = 0; s < IGM_Item::kFadeSlots; ++s) {
    fades.push_back(M()->GetFade(IGM_CreateFade(nullptr, "f", 0, 0, 255, 100.0f, 0, 100.0f)));
    item->AttachFade(fades.back(), s);
  }
  item->AttachFade(fades[0], 8);  // no such slot
  const auto running = [&] {
    std::vector<i32> r;
    for (i32 s = 0; s < IGM_Item::kFadeSlots; ++s)
      if (fades[static_cast<size_t>(s)]->IsRunning()) r.push_back(s);
    return r;
  };
  const auto stopAll = [&] {
    for (IGM_Fade* f : fades) f->Cancel();
  };
  page->Open(0, 0);
  EXPECT_EQ(running(), (std::vector<i32>{0, 6}));
  EXPECT_EQ(fades[0]->m_Targets, std::vector<IGM_TextElement*>{item->GetCurrentText()});
  stopAll();
  M()->Update();  // open: the selection shows its selected fade
  EXPECT_EQ(page->m_State, IGM_C_PageShown);
  EXPECT_EQ(running(), std::vector<i32>{4});
  stopAll();
  M()->Update();  // every open frame restarts the idle slot
  EXPECT_EQ(running(), std::vector<i32>{6});
  stopAll();
  item->DeselectVisual(false);
  EXPECT_EQ(running(), std::vector<i32>{5});
  item->SelectVisual(false);  // stops slot 5
  EXPECT_EQ(running(), std::vector<i32>{4});
  stopAll();
  page->Close(0);
  EXPECT_EQ(running(), (std::vector<i32>{3, 5}));
  // The page waits for its items' closing fades.
  M()->Update();
  EXPECT_EQ(page->m_State, IGM_C_PageClosing);
  stopAll();
  M()->Update();
  EXPECT_EQ(page->m_State, IGM_C_PageClosed);
}

}  // namespace igm_action_test
