// Screen-element sets on their own: the flash clock of an element, the pass
// colours, the render order of the slots and the set's ownership of its
// elements.
#include <gtest/gtest.h>

#include <vector>

#include "base/clock/engine_clock.h"
#include "base/clock/stopwatch.h"
#include "base/memory/allocator.h"
#include "base/system/clock.h"
#include "effects/gfx/gfx_screen_set.h"

namespace screen_set_test {

namespace {

u64 g_ticks = 0;
u64 ScriptedTicks() { return g_ticks; }

std::vector<int> g_updated;
int g_deleted = 0;

// An element that only records what happens to it.
class Probe : public GFX_CScreenElement {
 public:
  Probe(u32 flags, int id) : GFX_CScreenElement(flags), id_(id) {}
  ~Probe() override { ++g_deleted; }
  void Update(GFX_tdst_ElementSet*) override { g_updated.push_back(id_); }

 private:
  int id_;
};

class ScreenSet : public ::testing::Test {
 protected:
  void SetUp() override {
    perSecond_ = zor::Clock::GetInstance()->GetTicksPerSecond();
    g_ticks = 1000;
    Stopwatch::SetTickSource(&ScriptedTicks);
    savedFrame_ = ENG_gf_FrameTime;
    g_updated.clear();
    g_deleted = 0;
    set_ = static_cast<GFX_tdst_ElementSet*>(GFX_ElementSetCreate());
  }
  void TearDown() override {
    GFX_ElementSetDestroy(set_);
    MEM_Free(set_);
    Stopwatch::SetTickSource(nullptr);
    ENG_gf_FrameTime = savedFrame_;
  }

  // One frame of 0.02 s: the clock moves on by exactly a fiftieth of a
  // second, then the set draws.
  void Frame() {
    ENG_gf_FrameTime = 0.02f;
    g_ticks += perSecond_ / 50;
    GFX_ElementSetRender(set_);
  }

  GFX_tdst_ElementSet* set_ = nullptr;
  u64 perSecond_ = 0;
  float savedFrame_ = 0.0f;
};

TEST_F(ScreenSet, NewSetAndElementStartEmpty) {
  EXPECT_EQ(set_->f_Alpha, 0.0f);
  EXPECT_EQ(set_->st_Position.x, 0.0f);
  for (GFX_CScreenElement* e : set_->apst_Elements) EXPECT_EQ(e, nullptr);
  Probe p(0x25, 0);
  EXPECT_EQ(p.ul_Flags, 0x25u);
  EXPECT_EQ(p.f_Ratio, 0.0f);
  EXPECT_EQ(p.f_Shift, 0.0f);
  EXPECT_EQ(p.uc_Intensity, 255);
  EXPECT_EQ(p.uc_Flash, 0);
  EXPECT_EQ(p.c_FlashMaterial, -1);
  EXPECT_EQ(p.c_HighlightMaterial, -1);
  EXPECT_FALSE(p.st_FlashClock.b_Running);
  // The base's accessors do nothing.
  p.SetValue(3.0f);
  EXPECT_EQ(p.GetValue(), 0.0f);
}

TEST_F(ScreenSet, FlashRisesForHalfASecondThenFallsAndStops) {
  auto* e = new Probe(GFX_C_Element_Visible, 0);
  set_->apst_Elements[3] = e;
  e->st_FlashClock.Restart();
  e->ul_Flags |= GFX_C_Element_FlashLookA | GFX_C_Element_FlashLookB;
  // 0.02 s frames: a step of 10 (0.02 x 510 + 0.5 truncated).
  std::vector<int> levels;
  for (int i = 0; i < 80 && (levels.empty() || e->uc_Flash != 0); ++i) {
    Frame();
    levels.push_back(e->uc_Flash);
  }
  // Rising while the clock shows less than half a second (24 frames: 240),
  // then falling by 10 down to the stop at 0.
  ASSERT_EQ(levels.size(), 48u);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(levels[i], 10 * int(i + 1)) << i;
  for (size_t i = 24; i < 48; ++i) EXPECT_EQ(levels[i], 240 - 10 * int(i - 23)) << i;
  EXPECT_FALSE(e->st_FlashClock.b_Running);
  EXPECT_EQ(e->st_FlashClock.ull_Accumulated, 0u);
  EXPECT_EQ(e->ul_Flags, GFX_C_Element_Visible);
}

TEST_F(ScreenSet, FlashCapsAt255AndLooksOnlyLastWhileItRuns) {
  auto* e = new Probe(GFX_C_Element_Visible | GFX_C_Element_FlashLookB, 0);
  set_->apst_Elements[0] = e;
  // Idle: the looks are cleared at the next step.
  Frame();
  EXPECT_EQ(e->ul_Flags, GFX_C_Element_Visible);
  e->st_FlashClock.Restart();
  e->uc_Flash = 250;
  Frame();
  EXPECT_EQ(e->uc_Flash, 255);
  // Restarting during the fall rises again from the level reached.
  for (int i = 0; i < 30; ++i) Frame();
  const int reached = e->uc_Flash;
  ASSERT_GT(reached, 0);
  ASSERT_LT(reached, 255);
  e->st_FlashClock.Restart();
  Frame();
  EXPECT_EQ(e->uc_Flash, reached + 10);
}

TEST_F(ScreenSet, PassColorScalesTheSetOpacity) {
  struct Case {
    float alpha;
    u8 level, scale;
    u32 color;
  } cases[] = {
      {1.0f, 255, 255, 0xFF000000u},  // 255 counts as 256/256
      {0.5f, 128, 255, 0x3F000000u},  // a = 127, x 128 x 256
      {2.0f, 255, 255, 0xFF000000u},  // opacity above 1 counts as 255
      {-1.0f, 255, 255, 0u},
      {1.0f, 0, 255, 0u},
      {1.0f, 128, 128, 0x3F000000u},  // 255 x 128 x 128 = 0x3F8080
      {0.1f, 10, 10, 0u},             // 25 x 100 = 2500: below one unit of alpha
  };
  for (const Case& c : cases) {
    set_->f_Alpha = c.alpha;
    EXPECT_EQ(GFX_CScreenElement::PassColor(set_, c.level, c.scale), c.color) << c.alpha << " " << int(c.level);
  }
  EXPECT_EQ(GFX_ElementGrey(0xFF000000u), 0xFF7F7F7Fu);
  EXPECT_EQ(GFX_ElementGrey(0x3F000000u), 0x3F1F1F1Fu);
}

TEST_F(ScreenSet, RenderStepsEveryElementAndDrawsTheVisibleInSlotOrder) {
  auto* hidden = new Probe(0, 1);
  set_->apst_Elements[0] = hidden;
  set_->apst_Elements[10] = new Probe(GFX_C_Element_Visible, 10);
  set_->apst_Elements[63] = new Probe(GFX_C_Element_Visible, 63);
  set_->apst_Elements[5] = new Probe(GFX_C_Element_Visible, 5);
  hidden->st_FlashClock.Restart();
  ENG_gf_FrameTime = 0.02f;
  EXPECT_EQ(GFX_ElementSetRender(set_), 1);
  EXPECT_EQ(g_updated, (std::vector<int>{5, 10, 63}));
  // The hidden element is not drawn, but its flash advances.
  EXPECT_EQ(hidden->uc_Flash, 10);
}

TEST_F(ScreenSet, DestroyDeletesEveryElementAndEmptiesTheSlots) {
  set_->apst_Elements[0] = new Probe(0, 0);
  set_->apst_Elements[31] = new Probe(0, 1);
  set_->apst_Elements[63] = new Probe(0, 2);
  GFX_ElementSetDestroy(set_);
  EXPECT_EQ(g_deleted, 3);
  for (GFX_CScreenElement* e : set_->apst_Elements) EXPECT_EQ(e, nullptr);
}

}  // namespace

}  // namespace screen_set_test
