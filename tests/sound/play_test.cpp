// Sound events and playing sounds: the play entries, play ids, the event
// kinds that play nothing, StopNGo, Switch, the list order and its limit.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "sound/snd/snd_type.h"
#include "support/live_blocks.h"

namespace play_test {

namespace {

using sndtest::g_objects;
using sndtest::PlayTest;
using sndtest::SilenceBankOf;

constexpr u32 kLong = 0x1000;   // Play of a 10 s silence (event 0)
constexpr u32 kShort = 0x1001;  // Play of a 0.03 s silence (event 1)

class Events : public PlayTest {
 protected:
  // Events 0 and 1 as above, then the given ones (handles 2...).
  void Setup(const std::vector<tools::SndEvent>& more, const std::string& extra = {}) {
    tools::SndBankDef b = SilenceBankOf({10.0, 0.03});
    for (const tools::SndEvent& e : more) b.events.push_back(e);
    b.extra = extra;
    Load(b);
  }
  static tools::SndEvent Kind(u32 id, u32 kind, std::initializer_list<std::pair<u32, u32>> words = {}) {
    tools::SndEvent e = tools::EventOf(id, kind);
    for (auto [w, v] : words) e[w] = v;
    return e;
  }
};

// {editor id, value} pairs in the extra data.
std::string Pairs(std::initializer_list<std::pair<u32, i32>> pairs) {
  std::string s;
  for (auto [id, v] : pairs) {
    s.append(reinterpret_cast<const char*>(&id), 4);
    s.append(reinterpret_cast<const char*>(&v), 4);
  }
  return s;
}

TEST_F(Events, EventsThatPlayNothingGiveAFreshId) {
  Setup({Kind(0x20, 2, {{2, 0}}),               // Stop of event 0
         Kind(0x21, 3),                         // StopAll
         Kind(0x22, 8, {{2, 0}}),               // Effect: reverb off
         Kind(0x23, 10, {{2, 1}, {3, static_cast<u32>(-6 * tools::kSndOne)}, {6, 0xFFFFFFFF}})});  // Volume
  const i32 first = Play(kLong);
  ASSERT_GT(first, 0);
  i32 previous = first;
  for (u32 id : {0x20u, 0x21u, 0x22u, 0x23u}) {
    const i32 got = Play(id);
    EXPECT_EQ(got, previous + 1) << std::hex << id;
    EXPECT_EQ(SND_fn_bIsPlaying(got), 0) << std::hex << id;
    previous = got;
  }
  // The Volume event faded the whole type at once.
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), -6.0f);
  EXPECT_EQ(SND_fn_pGetLastEventOfType(type_), Event(0x23));
}

TEST_F(Events, StopNGoPlaysAtOnceWhenTheStoppedEventIsNotFaded) {
  // StopNGo: stop event 0 with a 1 s fade, then play event 1.
  Setup({Kind(0x30, 4, {{2, 0}, {3, 1}, {4, static_cast<u32>(tools::kSndOne)}})});
  const i32 a = Play(kLong);
  const i32 b = Play(0x30);
  ASSERT_GT(b, 0);
  EXPECT_EQ(SND_fn_bIsPlaying(a), 1);  // b_FadeOnStop 0: left to end by itself
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(b);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->p_Wait, nullptr);
  ASSERT_NE(s->p_Child, nullptr);
  EXPECT_EQ(s->p_Child->p_Event, Event(kShort));
  EXPECT_EQ(SND_fn_pFindPlayingSound(a)->b_Stopped, 1);
}

TEST_F(Events, SwitchWithoutMatchOrDefaultPlaysNothing) {
  Setup({Kind(0x40, 11, {{4, 0xFFFFFFFF}, {5, 0}, {6, 1}})}, Pairs({{kLong, 7}}));
  g_objects[1].state = 3;
  const i32 id = Play(0x40);
  EXPECT_GT(id, 0);
  EXPECT_EQ(SND_fn_bIsPlaying(id), 0);
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 0u);
  // The matching value plays its event.
  g_objects[1].state = 7;
  const i32 played = Play(0x40);
  SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(played);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->l_Group, 7);
  EXPECT_EQ(s->p_Child->p_Event, Event(kLong));
}

TEST_F(Events, TheListHoldsAtMost65Sounds) {
  // A Switch re-evaluated every frame (state -> event 0, else nothing).
  Setup({Kind(0x40, 11, {{2, 1}, {4, 0xFFFFFFFF}, {5, 0}, {6, 2}})}, Pairs({{kLong, 1}, {kShort, 5}}));
  for (int i = 0; i < 64; ++i) ASSERT_GT(Play(kLong), 0) << i;
  g_objects[2].state = 1;
  const i32 sw = Play(0x40, 2);
  ASSERT_GT(sw, 0);
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 65u);
  log_.Clear();
  EXPECT_EQ(Play(kLong), 0);
  EXPECT_TRUE(log_.Has(21, ""));
  // The Switch's new child is refused at the same limit, and the Switch goes.
  g_objects[2].state = 5;
  log_.Clear();
  Step();
  EXPECT_TRUE(log_.Has(21, ""));
  EXPECT_EQ(SND_fn_bIsPlaying(sw), 0);
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 64u);
}

TEST_F(Events, AnEventNotLoadedIsRefused) {
  Setup({tools::PlayEvent(0x50, 9)});  // resource 9 does not exist
  ASSERT_EQ(Event(0x50)->b_Loaded, 0);
  EXPECT_EQ(Play(0x50), -1);
  EXPECT_TRUE(log_.Has(8, "Sound3D cannot play event 0x50; event is not loaded."));
  EXPECT_EQ(SND_fn_pGetLastEventOfType(type_), nullptr);
  EXPECT_EQ(SND_fn_lPlayEventOnObject(1, type_, nullptr, 0), -1);
}

// A Play event whose resource cannot play starts nothing and keeps nothing
// of the sound it began, however often it is tried.
TEST_F(Events, AResourceThatCannotPlayLeavesNoSound) {
  Setup({});
  SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(Event(kShort), 2);
  ASSERT_NE(res, nullptr);
  res->l_Loaded = 0;
  const u32 blocks = test::LiveEngineBlocks();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Play(kShort), 0) << i;
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 0u);
  EXPECT_EQ(test::LiveEngineBlocks(), blocks);
  res->l_Loaded = 1;
}

TEST_F(Events, PlayIdsSkipMinusOneAndZero) {
  Setup({Kind(0x21, 3)});
  SND_fn_vSetNextPlayIdSnd(-2);
  EXPECT_EQ(Play(0x21), -2);
  EXPECT_EQ(Play(0x21), 1);
  EXPECT_EQ(Play(kLong), 2);
}

TEST_F(Events, SoundsOfOneObjectAndTypeStayTogether) {
  Setup({});
  const i32 a = Play(kLong, 1);
  const i32 b = Play(kLong, 2);
  const i32 c = Play(kLong, 1);
  const i32 d = Play(kLong, 3);
  const i32 e = Play(kLong, 2);
  EXPECT_EQ(ListedIds(), (std::vector<i32>{a, c, b, e, d}));
}

TEST_F(Events, GroupNumbersAreSharedByObjectAndType) {
  tools::SndEvent grouped = tools::PlayEvent(0x60, 0);
  grouped[16] = 1;  // b_GroupByObject
  Setup({grouped});
  const i32 a = Play(0x60, 1);
  const i32 b = Play(0x60, 2);
  const i32 c = Play(0x60, 1);
  const i32 plain = Play(kLong, 3);
  EXPECT_EQ(SND_fn_pFindPlayingSound(a)->l_Group, 0);
  EXPECT_EQ(SND_fn_pFindPlayingSound(b)->l_Group, 1);
  EXPECT_EQ(SND_fn_pFindPlayingSound(c)->l_Group, 0);
  EXPECT_EQ(SND_fn_pFindPlayingSound(plain)->l_Group, -1);
}

TEST_F(Events, ASwitchChoosingItselfFailsAtTheSeventeenthLevel) {
  // The default event of the Switch (handle 2) is the Switch itself.
  Setup({Kind(0x70, 11, {{4, 2}, {5, 0}, {6, 0}})});
  const i32 before = Play(kShort);
  EXPECT_EQ(Play(0x70), 0);
  EXPECT_TRUE(log_.Has(22, ""));
  EXPECT_EQ(SND_fn_ulPlayingSoundCount(), 1u);
  // Sixteen Switch sounds were made, and freed again.
  EXPECT_EQ(Play(kLong), before + 17);
}

}  // namespace

}  // namespace play_test
