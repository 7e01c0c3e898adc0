// Easing tables, the display stack, materials, and templates animated by
// key frames with their actions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_display.h"
#include "menu_fixture.h"

namespace keyframe_test {

namespace {

using menutest::AssertLog;
using menutest::Interpolator;
using menutest::PositionKey;
using menutest::TestWidget;

// Checks menu animation from the easing samples up to whole templates. The lower tests call the
// interpolator, display stack, materials and properties directly, while the fixture tests set a
// template's time and read back what its element passed to a recording widget. Time picks a key
// frame at ten frames per second, the key frame blends or copies its property into the widget, and
// its actions run when it becomes current, which may set the time of a template again. Expected
// assertions are matched by their text. The display stack is shared state, so the test that fills
// it must also empty it.
MNU_CInterpolationContext Context(i32 table, float elapsed, float duration) {
  MNU_CInterpolationContext c;
  c.table = table;
  c.elapsed = elapsed;
  c.duration = duration;
  return c;
}

TEST(MnuInterpolator, Curves) {
  Interpolator interp;
  const MNU_CInterpolator* in = MNU_CInterpolator::GetSingleton();
  // Half-way falls on sample 150 of 300, and (150/300) squared is 0.25, so 0 to 10 gives 2.5.
  EXPECT_FLOAT_EQ(in->Interpolate(0, 10, Context(MNU_INTERP_SQUARE, 0.5f, 1.0f)), 2.5f);
  EXPECT_FLOAT_EQ(in->Interpolate(0, 10, Context(MNU_INTERP_LINEAR, 0.5f, 1.0f)), 5.0f);
  // This table is sampled at (i + 1) / 300, not i / 300: sample 0 is already slightly above 0 and
  // sample 299 reaches exactly 1.
  EXPECT_NEAR(in->GetSample(MNU_INTERP_CIRCLEDECEL, 0), 1.0 - std::sqrt(1.0 - 1.0 / (300.0 * 300.0)), 1e-6);
  EXPECT_FLOAT_EQ(in->GetSample(MNU_INTERP_CIRCLEDECEL, 299), 1.0f);
  // The square root of 75/300 is 0.5.
  EXPECT_FLOAT_EQ(in->GetSample(MNU_INTERP_ROOT, 75), 0.5f);
  EXPECT_NEAR(in->GetSample(MNU_INTERP_SIN, 150), std::sin(0.5 * 1.570796326794895), 1e-6);
  EXPECT_FLOAT_EQ(in->GetSample(MNU_INTERP_CIRCLE, 0), 0.0f);
  // A time at the end of the blend stays inside the table.
  EXPECT_FLOAT_EQ(in->Interpolate(0, 10, Context(MNU_INTERP_SQUARE, 1.0f, 1.0f)),
                  10.0f * in->GetSample(MNU_INTERP_SQUARE, 299));
  AssertLog log;
  // Without a table there is nothing to blend with: the call asserts and returns the start value,
  // 3.
  EXPECT_FLOAT_EQ(in->Interpolate(3, 10, Context(MNU_INTERP_NONE, 0.5f, 1.0f)), 3.0f);
  EXPECT_TRUE(log.Has("eTable != E_NONE"));
}

TEST(MnuDisplayStack, PushesAreBoundedAndApplyTranslates) {
  AssertLog log;
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  ASSERT_EQ(stack.GetCount(), 0);
  MNU_CPositionProperty p;
  for (i16 i = 1; i <= 11; ++i) {
    p.SetPosition({i, static_cast<i16>(2 * i)});
    // Ten pushes fit; the eleventh asserts, returns false and leaves the stack as it was.
    EXPECT_EQ(stack.PushState(p), i <= 10);
  }
  EXPECT_EQ(stack.GetCount(), MNU_CDisplayStack::MAX_STACK);
  EXPECT_TRUE(log.Has("m_nStates < MAX_STACK"));
  // The offset is that of the last accepted push, not a sum: adding up 1 to 10 would give 55.
  EXPECT_EQ(stack.GetOffset().x, 10);

  MNU_CRectProperty source;
  // The order is left, right, top, bottom. With the offset (10, 20), left and right become 11 and
  // 12, top and bottom 23 and 24.
  source.m_Rect = {1, 2, 3, 4};
  source.SetRotation(30.0f);
  MNU_CRectProperty out;
  stack.Apply(&out, source);
  EXPECT_EQ(out.m_Rect.left, 11);
  EXPECT_EQ(out.m_Rect.right, 12);
  EXPECT_EQ(out.m_Rect.top, 23);
  EXPECT_EQ(out.m_Rect.bottom, 24);
  EXPECT_FLOAT_EQ(out.GetRotation(), 30.0f);

  // The stack is a singleton, so the ten states have to go before another test can expect a count
  // of 0. One more pop asserts and must not take the count below 0.
  for (int i = 0; i < 10; ++i) stack.PopState();
  log.Clear();
  stack.PopState();
  EXPECT_TRUE(log.Has("m_nStates > 0"));
  EXPECT_EQ(stack.GetCount(), 0);
}

// Reports a size chosen by the test, so texture coordinates can be checked without loading a
// texture.
class SizedMaterial : public MNU_CMaterial {
 public:
  SizedMaterial(i16 w, i16 h) : w_(w), h_(h) {}
  void LoadTexture(MNU_CPackage*, const char*, const char*) override {}
  void SetDefault(MNU_CMaterial*, MNU_CMaterial*) override {}
  void GetSize(i16* w, i16* h) override {
    *w = w_;
    *h = h_;
  }
  i16 w_, h_;
};

TEST(MnuMaterial, RegionToTextureCoordinates) {
  SizedMaterial m(128, 128);
  EXPECT_EQ(m.GetBlendOp(), 2);
  // Pixels are divided by the size: 64/128 gives a width of 0.5 and 32/128 a height of 0.25.
  m.SetRegion({0, 64, 0, 32});
  EXPECT_FLOAT_EQ(m.GetU(), 0.0f);
  EXPECT_FLOAT_EQ(m.GetV(), 0.0f);
  EXPECT_FLOAT_EQ(m.GetWidthU(), 0.5f);
  EXPECT_FLOAT_EQ(m.GetHeightV(), 0.25f);
  // A size of 0 has to give a width of 0 instead of a division by zero.
  SizedMaterial none(0, 0);  // no texture
  none.SetRegion({0, 64, 0, 32});
  EXPECT_FLOAT_EQ(none.GetWidthU(), 0.0f);
  AssertLog log;
  m.SetName("");
  EXPECT_TRUE(log.Has("szName && szName[0] != '\\0'"));
}

// Counts its runs; optionally jumps like a GotoFrame.
class CountingAction : public MNU_CAction {
 public:
  // The counter belongs to the test, which reads it without going through the action.
  explicit CountingAction(i32* runs) : runs_(runs) {}
  void Accept(MNU_CVisitor*) override {}
  void Execute() override { ++*runs_; }
  i32 GetType() const override { return MNU_ACTION_STOP; }
  i32* runs_;
};

// One template holding one element with a position widget.
class MnuKeyframes : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_ = new TestWidget(MNU_BUTTONINST);
    element_ = new MNU_CElement(widget_);
    element_->SetName("E");
    area_.SetName("Area");
    area_.AddElement(element_);
  }
  // The cast is unchecked: it holds only while the widget's property is a position.
  MNU_CPositionProperty& Pos() { return *static_cast<MNU_CPositionProperty*>(widget_->GetProperty()); }

  // Declared before the area, so it is built first and destroyed after it.
  Interpolator interp_;
  MNU_CArea area_;
  MNU_CElement* element_;
  TestWidget* widget_;
};

TEST_F(MnuKeyframes, BlendOrCopyBetweenKeyframes) {
  // Frame 10 is reached at 1.0 s, so 0.5 s is half-way: linear gives 50 and square 25. With no
  // table the first key frame's value stays until 1.0 s, even at 0.99 s. Past the last key frame
  // its value holds.
  struct Case {
    i32 interp;
    float time;
    i16 x;
  } cases[] = {
      {MNU_INTERP_LINEAR, 0.0f, 0},   {MNU_INTERP_LINEAR, 0.5f, 50},  {MNU_INTERP_LINEAR, 1.0f, 100},
      {MNU_INTERP_LINEAR, 7.0f, 100}, {MNU_INTERP_NONE, 0.5f, 0},     {MNU_INTERP_NONE, 0.99f, 0},
      {MNU_INTERP_NONE, 1.0f, 100},   {MNU_INTERP_SQUARE, 0.5f, 25},
  };
  for (const Case& c : cases) {
    MNU_CArea area;
    auto* w = new TestWidget(MNU_BUTTONINST);
    auto* e = new MNU_CElement(w);
    area.AddElement(e);
    // The table set on the later key frame governs the blend towards it. It is added first to show
    // that the order of adding does not matter.
    e->AddKeyframe(PositionKey(10, 100, 200, c.interp));
    e->AddKeyframe(PositionKey(0, 0, 0));
    area.SetTime(c.time, true);
    auto& pos = *static_cast<MNU_CPositionProperty*>(w->GetProperty());
    EXPECT_EQ(pos.m_X, c.x) << c.interp << " at " << c.time;
    EXPECT_EQ(pos.m_Y, 2 * c.x) << c.interp << " at " << c.time;
    EXPECT_FLOAT_EQ(w->lastUpdate, c.time);
  }
}

TEST_F(MnuKeyframes, KeyframesAreKeptInOrderAndRepeatsRefused) {
  AssertLog log;
  element_->AddKeyframe(PositionKey(20, 0, 0));
  element_->AddKeyframe(PositionKey(0, 0, 0));
  element_->AddKeyframe(PositionKey(10, 0, 0));
  // A second key frame for frame 10 asserts and is not inserted, so the count stays at 3.
  element_->AddKeyframe(PositionKey(10, 5, 5));
  ASSERT_EQ(element_->GetKeyframes().size(), 3u);
  EXPECT_EQ(element_->GetKeyframes()[0]->GetFrameIdx(), 0);
  EXPECT_EQ(element_->GetKeyframes()[1]->GetFrameIdx(), 10);
  EXPECT_EQ(element_->GetKeyframes()[2]->GetFrameIdx(), 20);
  EXPECT_TRUE(log.Has("(*it)->GetFrameIdx() != pKeyframe->GetFrameIdx()"));
  // 1.99 s is frame 19.9, still in the key frame at 10; 2.0 s is exactly frame 20 and begins the
  // next one.
  EXPECT_EQ(element_->FindKeyframe(1.99f, 100), 1);
  EXPECT_EQ(element_->FindKeyframe(2.0f, 100), 2);
}

TEST_F(MnuKeyframes, BeforeTheFirstKeyframeNothingChangesNorDraws) {
  element_->AddKeyframe(PositionKey(10, 7, 7));
  Pos().SetPosition({3, 4});
  // 0.5 s is frame 5, before the only key frame at 10. The current index is then -1, and the
  // widget is neither updated nor drawn although the element still counts as visible.
  area_.SetTime(0.5f, true);
  EXPECT_EQ(element_->GetCurrentFrame(), -1);
  EXPECT_EQ(Pos().m_X, 3);
  EXPECT_EQ(widget_->updates, 0);
  area_.Draw();
  EXPECT_EQ(widget_->draws, 0);
  EXPECT_TRUE(element_->IsVisible());
  area_.SetTime(1.0f, true);
  area_.Draw();
  EXPECT_EQ(widget_->draws, 1);
  EXPECT_EQ(Pos().m_X, 7);
}

TEST_F(MnuKeyframes, ActionsRunOnceWhenTheirKeyframeBegins) {
  i32 runs0 = 0, runs1 = 0;
  MNU_CKeyframe* k0 = PositionKey(0, 0, 0);
  k0->AddAction(new CountingAction(&runs0));
  MNU_CKeyframe* k1 = PositionKey(10, 0, 0);
  k1->AddAction(new CountingAction(&runs1));
  element_->AddKeyframe(k0);
  element_->AddKeyframe(k1);
  area_.SetTime(0.0f, false);  // as after loading: no actions
  EXPECT_EQ(runs0, 0);
  area_.SetTime(0.2f, true);  // same key frame
  EXPECT_EQ(runs0, 0);
  area_.SetTime(1.5f, false);  // later key frame, not fired
  EXPECT_EQ(runs1, 0);
  // Going back in time also begins a key frame: the current one changes from the second to the
  // first, so its action runs. Setting the same time again changes nothing and runs nothing.
  area_.SetTime(0.1f, true);
  EXPECT_EQ(runs0, 1);
  area_.SetTime(0.1f, true);
  EXPECT_EQ(runs0, 1);
  area_.SetPlaying(true);
  // While playing, Update adds the elapsed time: 0.1 + 1.0 is 1.1 s, frame 11, which enters the
  // second key frame and runs its action. When not playing, the time stands still.
  area_.Update(1.0f);
  EXPECT_EQ(runs1, 1);
  EXPECT_FLOAT_EQ(area_.GetTime(), 1.1f);
  area_.SetPlaying(false);
  area_.Update(1.0f);
  EXPECT_FLOAT_EQ(area_.GetTime(), 1.1f);
}

TEST_F(MnuKeyframes, StopAndContinueActOnTheirTarget) {
  MNU_CArea other;
  auto* stop = new MNU_CStopAction;
  stop->GetLink().m_pTarget = &other;
  auto* cont = new MNU_CContinueAction;  // no target: does nothing
  MNU_CKeyframe* k = PositionKey(0, 0, 0);
  k->AddAction(stop);
  k->AddAction(cont);
  element_->AddKeyframe(k);
  other.SetPlaying(true);
  // A time before the first key frame leaves it, so that the next call begins it again and runs
  // its actions.
  element_->SetTime(-1.0f, 100, true);
  element_->SetTime(0.0f, 100, true);
  EXPECT_FALSE(other.IsPlaying());
  // The links are read when the actions run, so swapping the targets here makes the same key frame
  // continue the template it stopped before.
  stop->GetLink().m_pTarget = nullptr;
  cont->GetLink().m_pTarget = &other;
  element_->SetTime(-1.0f, 100, true);
  element_->SetTime(0.0f, 100, true);
  EXPECT_TRUE(other.IsPlaying());
}

TEST_F(MnuKeyframes, GotoFrameOnItsOwnTemplateReentersAndEnds) {
  AssertLog log;
  element_->AddKeyframe(PositionKey(0, 10, 10));
  MNU_CKeyframe* k = PositionKey(10, 90, 90);
  auto* jump = new MNU_CGotoFrameAction;
  jump->m_iFrameIdx = 0;
  jump->GetLink().m_pTarget = &area_;
  k->AddAction(jump);
  element_->AddKeyframe(k);
  area_.SetTime(0.0f, false);
  // Entering the second key frame runs the jump, which sets this template back to frame 0 from
  // inside its own SetTime. The outer call must not write its 90 or its time over that result.
  // Frame 0 has no action, so the nesting ends there.
  area_.SetTime(1.0f, true);
  EXPECT_FLOAT_EQ(area_.GetTime(), 0.0f);
  EXPECT_EQ(element_->GetCurrentFrame(), 0);
  EXPECT_EQ(Pos().m_X, 10);
  EXPECT_TRUE(log.Texts().empty());
}

TEST_F(MnuKeyframes, TemplatesJumpingToEachOtherStopAtTheNestingBound) {
  AssertLog log;
  // A and B each jump to the other whenever a key frame begins.
  MNU_CArea b;
  auto* we = new TestWidget(MNU_BUTTONINST);
  auto* eb = new MNU_CElement(we);
  b.AddElement(eb);
  auto keyWithJump = [](i32 idx, MNU_CArea* target, i32 frame) {
    MNU_CKeyframe* k = PositionKey(idx, 0, 0);
    auto* jump = new MNU_CGotoFrameAction;
    jump->m_iFrameIdx = frame;
    jump->GetLink().m_pTarget = target;
    k->AddAction(jump);
    return k;
  };
  // Every jump lands on a key frame that is not current, so it always fires the next one: the
  // template goes to 10, b to 10, the template to 0, b to 0, and round again.
  element_->AddKeyframe(keyWithJump(0, &b, 0));
  element_->AddKeyframe(keyWithJump(10, &b, 10));
  eb->AddKeyframe(keyWithJump(0, &area_, 10));
  eb->AddKeyframe(keyWithJump(10, &area_, 0));
  // Both start on frame 0 without running actions, otherwise the loop would begin here.
  area_.SetTime(0.0f, false);
  b.SetTime(0.0f, false);
  area_.SetTime(1.0f, true);
  // Only the depth limit ends the loop, and it asserts exactly once: the refused jump unwinds
  // without setting off another.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"iActionDepth < MAX_ACTION_DEPTH"});
}

TEST(MnuProperties, ColoursBlendBytewise) {
  Interpolator interp;
  MNU_CTextProperty from, to, out;
  from.m_Color = 0x00000000u;
  to.m_Color = 0xFF0000FFu;
  from.m_ShadowOffsetX = -10;
  to.m_ShadowOffsetX = 10;
  from.m_Rect = {0, 10, 0, 10};
  to.m_Rect = {-20, 30, 0, 10};
  MNU_CInterpolationContext c = Context(MNU_INTERP_LINEAR, 0.5f, 1.0f);
  c.from = &from;
  c.to = &to;
  out.Interpolate(c);
  // Each byte is blended by itself and truncated: half of 255 is 127.5, which gives 0x7F, and the
  // zero bytes between take no carry.
  EXPECT_EQ(out.m_Color, 0x7F00007Fu);
  EXPECT_EQ(out.m_ShadowOffsetX, 0);
  EXPECT_EQ(out.m_Rect.left, -10);
  EXPECT_EQ(out.m_Rect.right, 20);

  MNU_CImageProperty ifrom, ito, iout;
  ifrom.m_Colors[2] = 0x00000000u;
  ito.m_Colors[2] = 0xFF0000FFu;
  ito.m_fTilingU = 3.0f;
  c.from = &ifrom;
  c.to = &ito;
  iout.Interpolate(c);
  EXPECT_EQ(iout.m_Colors[2], 0x7F00007Fu);
  // Colours not set on either side blend from white to white.
  EXPECT_EQ(iout.m_Colors[0], 0xFFFFFFFFu);
  // The tiling starts at 1 by default, so half-way to 3 is 2.
  EXPECT_FLOAT_EQ(iout.m_fTilingU, 2.0f);
}

TEST(MnuProperties, PositionKeepsItsRotation) {
  Interpolator interp;
  MNU_CPositionProperty from, to, out;
  from.SetRotation(10.0f);
  to.SetRotation(30.0f);
  to.SetPosition({8, 8});
  MNU_CInterpolationContext c = Context(MNU_INTERP_LINEAR, 0.5f, 1.0f);
  c.from = &from;
  c.to = &to;
  out.Interpolate(c);
  // Neither blending nor copying a position touches its rotation: the target's 30 is left out
  // while its X of 8 arrives. A rectangle does blend its rotation, 0 to 90 giving 45.
  out.Copy(to);
  EXPECT_FLOAT_EQ(out.GetRotation(), 0.0f);
  EXPECT_EQ(out.m_X, 8);
  MNU_CRectProperty rf, rt, ro;
  rt.SetRotation(90.0f);
  c.from = &rf;
  c.to = &rt;
  ro.Interpolate(c);
  EXPECT_FLOAT_EQ(ro.GetRotation(), 45.0f);
}

// Handlers sharing one list of calls show their order relative to each other; the flag is what
// PreDraw returns.
class DrawLog : public MNU_CElementHandler {
 public:
  DrawLog(std::vector<std::string>* calls, std::string name, bool consume)
      : calls_(calls), name_(std::move(name)), consume_(consume) {}
  bool PreDraw(MNU_CElement*) override {
    calls_->push_back(name_ + ":pre");
    return consume_;
  }
  bool PostDraw(MNU_CElement*) override {
    calls_->push_back(name_ + ":post");
    return false;
  }
  std::vector<std::string>* calls_;
  std::string name_;
  bool consume_;
};

TEST_F(MnuKeyframes, PreDrawConsumedStillDrawsTheWidget) {
  std::vector<std::string> calls;
  DrawLog first(&calls, "first", false);
  DrawLog second(&calls, "second", true);
  element_->AddHandler(&first);
  element_->AddHandler(&second);
  element_->AddKeyframe(PositionKey(0, 0, 0));
  area_.SetTime(0.0f, false);
  area_.Draw();
  EXPECT_EQ(widget_->draws, 1);
  // Handlers run newest first. The second consumes PreDraw, so the first never gets its own, yet
  // the widget is drawn and both still get PostDraw.
  EXPECT_EQ(calls, (std::vector<std::string>{"second:pre", "second:post", "first:post"}));
  // The second argument passes the change on to the elements. Hiding does so and showing does not,
  // so the area is visible again while its element is not.
  area_.SetVisible(false, true);
  area_.Draw();
  area_.SetVisible(true, false);
  area_.Draw();  // the element stays hidden
  EXPECT_EQ(widget_->draws, 1);
}

TEST(MnuArea, NamesAreCutTo31Characters) {
  MNU_CArea a;
  a.SetName(std::string(40, 'x').c_str());
  EXPECT_EQ(std::string(a.GetName()).size(), 31u);
  MNU_CElement e(new TestWidget);
  // 32 characters is the shortest name that gets cut.
  e.SetName(std::string(32, 'y').c_str());
  EXPECT_EQ(std::string(e.GetName()).size(), 31u);
}

}  // namespace

}  // namespace keyframe_test
