// The slider widget: layout, values from keys, buttons, the surface and a
// dragged handle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_slider.h"
#include "widget_fixture.h"

namespace slider_test {

namespace {

using menutest::AssertLog;
using menutest::BoxTemplate;
using menutest::FocusLog;
using Log = std::vector<std::string>;

// Decrement and increment buttons 20 by 20, a surface 100 long and a
// handle 10 long, all 20 thick.
class MnuSlider : public ::testing::Test {
 protected:
  void SetUp() override { Build(MNU_CSlider::HORIZONTAL); }
  // Can be called again within a test to switch the orientation. Replacing element_ deletes the
  // old slider, so a pointer to it taken before is no longer valid.
  void Build(i32 orientation) {
    const bool h = orientation == MNU_CSlider::HORIZONTAL;
    dec_.reset(BoxTemplate<MNU_CButton>("Dec", 20, 20));
    inc_.reset(BoxTemplate<MNU_CButton>("Inc", 20, 20));
    // The handle is 10 long along the band and 20 across it, so its sides swap with the
    // orientation, as do those of the surface.
    handle_.reset(BoxTemplate<MNU_CButton>("Handle", h ? 10 : 20, h ? 20 : 10));
    surface_.reset(BoxTemplate<MNU_CButton>("Surface", h ? 100 : 20, h ? 20 : 100));
    slider_ = new MNU_CSlider;
    slider_->m_iOrientation = orientation;
    slider_->m_DecrementLink.m_pTarget = dec_.get();
    slider_->m_IncrementLink.m_pTarget = inc_.get();
    slider_->m_HandleLink.m_pTarget = handle_.get();
    slider_->m_SurfaceLink.m_pTarget = surface_.get();
    element_.reset(new MNU_CFocusable(slider_));
    element_->SetName("S");
    element_->AddHandler(&handler_);
    MNU_CRect r;
    // Asking for the rectangle also lays out the parts. Without it the part rectangles that the
    // tests read and click on would not be set yet.
    slider_->GetRect(&r);
  }
  // Events go straight to the widget, with no page in between, so a test has to select or enable
  // the element itself.
  void Key(i32 code) { slider_->OnKeyDown(element_.get(), {code, 0}); }
  MNU_CMouseButtonEvent At(i16 x, i16 y) {
    MNU_CMouseButtonEvent e;
    e.position = {x, y};
    return e;
  }
  MNU_CMouseMoveEvent MoveTo(i16 x, i16 y) {
    MNU_CMouseMoveEvent e;
    e.position = {x, y};
    return e;
  }
  void Relayout() {
    MNU_CRect r;
    slider_->GetRect(&r);
  }

  menutest::Interpolator interp_;
  Log calls_;
  FocusLog handler_{&calls_};
  std::unique_ptr<MNU_CButton> dec_, inc_, handle_, surface_;
  // Owned by element_, which is declared last and so destroyed before the buttons that the
  // slider's links point to.
  MNU_CSlider* slider_;
  std::unique_ptr<MNU_CFocusable> element_;
};

TEST_F(MnuSlider, LayoutAlongTheBand) {
  EXPECT_EQ(slider_->m_DecrementRect.left, 0);
  EXPECT_EQ(slider_->m_SurfaceRect.left, 20);
  EXPECT_EQ(slider_->m_IncrementRect.left, 120);
  EXPECT_EQ(slider_->m_HandleRect.left, 20);
  slider_->m_fValue = 5.0f;
  slider_->m_iMargin = 5;
  Relayout();
  // The travel is the surface's 100 less two margins of 5 and the handle's 10, which makes 80.
  // Value 5 out of 10 gives 40, so the handle starts at 65.
  EXPECT_EQ(slider_->m_HandleRect.left, 20 + 5 + (5 * 80) / 10);
  MNU_CPoint hot;
  slider_->GetHotSpot(&hot);
  // The hot spot is the middle of the handle along the band, x 70, and 5 above its lower edge.
  EXPECT_EQ(hot.x, slider_->m_HandleRect.left + 5);
  EXPECT_EQ(hot.y, 20 - 5);
}

TEST_F(MnuSlider, AtTheMaximumTheIncrementIsDisabled) {
  MNU_CFocusable right(new menutest::TestWidget);
  element_->SetNeighbor(MNU_RIGHT, &right);
  element_->Select();
  slider_->m_fValue = 10.0f;
  Relayout();
  // Each state of a button is shown by a time in its template, so the time tells which state the
  // slider chose for that part.
  EXPECT_FLOAT_EQ(inc_->GetTime(), 2.0f);  // DISABLED
  EXPECT_FLOAT_EQ(dec_->GetTime(), 0.0f);  // ENABLED
  EXPECT_FLOAT_EQ(handle_->GetTime(), 3.0f);  // SELECTED
  EXPECT_EQ(slider_->GetPartAt({130, 10}), MNU_CSlider::PART_NONE);
  // With no step left to take, the key is passed on as a focus move to the right neighbour.
  Key(MNU_KEY_RIGHT);
  EXPECT_TRUE(right.IsSelected());
  EXPECT_FLOAT_EQ(slider_->m_fValue, 10.0f);
}

TEST_F(MnuSlider, KeysStepTheValue) {
  Key(MNU_KEY_RIGHT);
  Key(MNU_KEY_RIGHT);
  EXPECT_FLOAT_EQ(slider_->m_fValue, 2.0f);
  Key(MNU_KEY_LEFT);
  Key(MNU_KEY_END);
  EXPECT_FLOAT_EQ(slider_->m_fValue, 10.0f);
  Key(MNU_KEY_HOME);
  EXPECT_FLOAT_EQ(slider_->m_fValue, 0.0f);
  // One activation for each of the five keys. The values run 1, 2, 1, 10, 0.
  EXPECT_EQ(calls_, (Log{"S:activate", "S:activate", "S:activate", "S:activate", "S:activate"}));
  // Steps end on whole values: 3.4 goes to 4, not 4.4, and 0.4 goes down to 0 without passing the
  // minimum.
  slider_->m_fValue = 3.4f;
  slider_->Increment();
  EXPECT_FLOAT_EQ(slider_->m_fValue, 4.0f);
  slider_->m_fValue = 0.4f;
  slider_->Decrement();
  EXPECT_FLOAT_EQ(slider_->m_fValue, 0.0f);
}

TEST_F(MnuSlider, IncrementButtonNeedsPressAndReleaseOnIt) {
  slider_->OnMouseDown(element_.get(), At(130, 10));
  EXPECT_EQ(slider_->m_iPressedPart, MNU_CSlider::PART_INCREMENT);
  // Released over the surface, the press is dropped: the value stays and no activation is sent.
  slider_->OnMouseUp(element_.get(), At(60, 10));
  EXPECT_FLOAT_EQ(slider_->m_fValue, 0.0f);
  EXPECT_TRUE(calls_.empty());
  slider_->OnMouseDown(element_.get(), At(130, 10));
  slider_->OnMouseUp(element_.get(), At(130, 10));
  EXPECT_FLOAT_EQ(slider_->m_fValue, 1.0f);
  EXPECT_EQ(calls_, Log{"S:activate"});
}

TEST_F(MnuSlider, SurfaceClicksAndDragging) {
  // The value comes from the place along the surface: (70 - 20) / 100 of the range 0 to 10 is 5.
  slider_->OnMouseDown(element_.get(), At(70, 10));  // on the surface
  slider_->OnMouseUp(element_.get(), At(70, 10));
  EXPECT_FLOAT_EQ(slider_->m_fValue, 5.0f);
  slider_->m_fValue = 0.0f;
  Relayout();
  slider_->OnMouseDown(element_.get(), At(25, 10));  // on the handle
  EXPECT_TRUE(slider_->IsCapturing());
  // Only x counts, so the drag goes on with the mouse far below the band. (57 - 20) / 100 * 10
  // gives 3.7, which is kept as a fraction.
  slider_->OnMouseMove(element_.get(), MoveTo(57, 300));
  EXPECT_FLOAT_EQ(slider_->m_fValue, 3.7f);
  Relayout();
  // The horizontal handle is placed at the rounded value: 3.7 becomes 4, and each step is 90 / 10
  // = 9 long, so it starts at 56.
  EXPECT_EQ(slider_->m_HandleRect.left, 20 + 4 * 9);  // whole steps
  slider_->OnMouseMove(element_.get(), MoveTo(5, 10));  // before the surface
  EXPECT_FLOAT_EQ(slider_->m_fValue, 0.0f);
  slider_->OnMouseMove(element_.get(), MoveTo(400, 10));
  EXPECT_FLOAT_EQ(slider_->m_fValue, 10.0f);
  Key(MNU_KEY_UP);  // any key ends the drag
  EXPECT_FALSE(slider_->IsCapturing());
}

TEST_F(MnuSlider, VerticalSliderFollowsTheFraction) {
  Build(MNU_CSlider::VERTICAL);
  EXPECT_EQ(slider_->m_SurfaceRect.top, 20);
  slider_->OnMouseDown(element_.get(), At(10, 25));
  ASSERT_TRUE(slider_->IsCapturing());
  slider_->OnMouseMove(element_.get(), MoveTo(10, 57));
  Relayout();
  // Unlike the horizontal one, this handle is placed by the unrounded value: 90 * 3.7 / 10 is 33
  // after the cut, so its top is at 53.
  EXPECT_EQ(slider_->m_HandleRect.top, 20 + static_cast<i32>(90 * 3.7f / 10));
  slider_->OnMouseUp(element_.get(), At(10, 57));
  slider_->m_fValue = 5.0f;
  // The decrement button is at the top, so up lowers the value and down raises it.
  Key(MNU_KEY_UP);
  EXPECT_FLOAT_EQ(slider_->m_fValue, 4.0f);
  Key(MNU_KEY_DOWN);
  EXPECT_FLOAT_EQ(slider_->m_fValue, 5.0f);
}

TEST_F(MnuSlider, SurfaceOfNoLengthAndEmptyRange) {
  AssertLog log;
  // Without a target the surface has no length. Taking a value from a point must then give the
  // minimum instead of dividing by zero.
  slider_->m_SurfaceLink.m_pTarget = nullptr;
  Relayout();
  EXPECT_EQ(slider_->m_SurfaceRect.left, slider_->m_SurfaceRect.right);
  slider_->m_fValue = 7.0f;
  slider_->SetValueFromPoint({slider_->m_SurfaceRect.left, 10});
  EXPECT_FLOAT_EQ(slider_->m_fValue, 0.0f);
  EXPECT_TRUE(log.Texts().empty());
  // The empty range is reported but still set, which is why the layout that follows fails with a
  // report of its own.
  slider_->SetRange(4, 4);
  EXPECT_TRUE(log.Has("min < max"));
  EXPECT_FALSE(slider_->Layout());
  EXPECT_TRUE(log.Has("rangeSize > 0"));
  slider_->Draw();  // reports again, draws nothing
}

TEST_F(MnuSlider, StateFollowsTheElement) {
  element_->SetEnabled(false);
  // A disabled element has no part under the mouse, not even a button whose own step would be
  // possible.
  EXPECT_EQ(slider_->GetPartAt({130, 10}), MNU_CSlider::PART_NONE);
  Relayout();
  EXPECT_FLOAT_EQ(surface_->GetTime(), 2.0f);
  element_->SetEnabled(true);
  slider_->OnMouseMove(element_.get(), MoveTo(130, 10));
  Relayout();
  EXPECT_FLOAT_EQ(inc_->GetTime(), 4.0f);  // OVER
  // Leaving has to clear the part under the mouse, or the button would go on showing OVER.
  slider_->OnMouseLeave(element_.get());
  Relayout();
  EXPECT_FLOAT_EQ(inc_->GetTime(), 0.0f);
}

}  // namespace

}  // namespace slider_test
