// Button and check box templates, checkable and radio button elements, and
// the instance widgets that draw a shared template in their own state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_text.h"
#include "widget_fixture.h"

namespace button_test {

namespace {

using menutest::AssertLog;
using menutest::FocusLog;
using menutest::Interpolator;
using menutest::PositionKey;
using menutest::RecordingFont;
using menutest::Wide;

// Draws by logging its x: the key frames put x at the frame index.
class FrameProbe : public MNU_CWidget {
 public:
  // The vector is only borrowed, so a test declares it before the templates that hold a probe. The
  // position property is what the element's key frames write to, and Draw reads x back from it.
  explicit FrameProbe(std::vector<i32>* xs) : MNU_CWidget(new MNU_CPositionProperty), xs_(xs) {}
  void Accept(MNU_CVisitor*) override {}
  i32 GetType() const override { return MNU_BUTTONINST; }
  void Draw() override { xs_->push_back(GetProperty()->GetPosition().x); }
  std::vector<i32>* xs_;
};

// Builds a template with one element that has a key every 10 frames, each setting x to its own
// frame number. With 5 frames the keys give x = 0, 10, 20, 30 and 40, so the logged x tells which
// state frame was shown. The caller takes the returned raw pointer into a unique_ptr.
template <class T>
T* FramedTemplate(std::vector<i32>* xs, i32 frames) {
  auto* t = new T;
  auto* e = new MNU_CElement(new FrameProbe(xs));
  for (i32 f = 0; f < frames; ++f) e->AddKeyframe(PositionKey(f * 10, static_cast<i16>(f * 10), 0));
  t->AddElement(e);
  t->SetTime(0.0f, false);
  return t;
}

// The link is set while the widget is still at hand, before the element wraps it. The optional out
// pointer gives tests the concrete widget type, and it is good only while the element lives. The
// target is not owned here: tests declare the template first, so the instances are destroyed
// before it.
template <class Element, class Widget>
Element* Instance(MNU_CArea* target, Widget** widget = nullptr) {
  auto* w = new Widget;
  w->GetLink().m_pTarget = target;
  if (widget != nullptr) *widget = w;
  return new Element(w);
}

TEST(MnuButton, StatesMapToTheirFrames) {
  Interpolator interp;
  MNU_CButton b;
  // At the default frame duration each state lies one second after the one before, so state s must
  // leave the template at time s.
  for (i32 s = 0; s < MNU_CFocusable::NB_STATES; ++s) {
    b.SetState(s, false);
    EXPECT_FLOAT_EQ(b.GetTime(), static_cast<float>(s)) << s;
  }
  // Check box states start beyond the button's own range. Setting one must assert and leave the
  // time where the loop ended, at state 4 and 4.0 seconds.
  AssertLog log;
  b.SetState(MNU_CHKENABLED, false);
  EXPECT_TRUE(log.Has("iStateIndex >= 0 && iStateIndex < m_Timings.size()"));
  EXPECT_FLOAT_EQ(b.GetTime(), 4.0f);
  MNU_CCheckBox c;
  c.SetFrameDuration(40);
  c.SetState(MNU_CHKDISABLED, false);
  // The disabled checked state sits at frame 70. With 40 ms a frame that is 70 * 40 * 0.001 = 2.8
  // seconds, which shows that the timing follows the frame duration.
  EXPECT_FLOAT_EQ(c.GetTime(), 70 * 40 * 0.001f);
}

TEST(MnuButton, InstancesOfOneTemplateDrawTheirOwnFrame) {
  Interpolator interp;
  std::vector<i32> xs;
  std::unique_ptr<MNU_CButton> t(FramedTemplate<MNU_CButton>(&xs, 5));
  std::unique_ptr<MNU_CFocusable> a(Instance<MNU_CFocusable, MNU_CButtonInstance>(t.get()));
  std::unique_ptr<MNU_CFocusable> b(Instance<MNU_CFocusable, MNU_CButtonInstance>(t.get()));
  // Only b is hovered, and the draws then go a, b, a on one shared template. Each draw must first
  // move the template to the state of its own instance, or x would still show the frame of the
  // instance drawn before: 0 for enabled, 40 for over, 10 for pressed.
  b->SetOver(true);
  a->GetWidget()->Draw();
  b->GetWidget()->Draw();
  a->SetPressed(true);
  a->GetWidget()->Draw();
  EXPECT_EQ(xs, (std::vector<i32>{0, 40, 10}));
}

TEST(MnuButton, MouseAndKeysDriveTheElement) {
  Interpolator interp;
  std::vector<std::string> calls;
  FocusLog handler(&calls);
  std::vector<i32> xs;
  std::unique_ptr<MNU_CButton> t(FramedTemplate<MNU_CButton>(&xs, 5));
  std::unique_ptr<MNU_CFocusable> a(Instance<MNU_CFocusable, MNU_CButtonInstance>(t.get()));
  std::unique_ptr<MNU_CFocusable> b(Instance<MNU_CFocusable, MNU_CButtonInstance>(t.get()));
  a->SetName("A");
  b->SetName("B");
  a->AddHandler(&handler);
  a->SetNeighbor(MNU_RIGHT, b.get());
  MNU_CWidget* w = a->GetWidget();
  // The hover comes first because it decides the state after release: with the mouse still over
  // the element it falls back to over, not to enabled.
  w->OnMouseEnter(a.get());
  w->OnMouseDown(a.get(), {});
  EXPECT_EQ(a->GetState(), MNU_PRESSED);
  w->OnMouseUp(a.get(), {});
  EXPECT_EQ(a->GetState(), MNU_OVER);
  // Leaving while the button is held drops both the press and the hover, so the state goes
  // straight back to enabled.
  w->OnMouseDown(a.get(), {});
  w->OnMouseLeave(a.get());
  EXPECT_EQ(a->GetState(), MNU_ENABLED);
  w->OnKeyUp(a.get(), {MNU_KEY_ENTER, 0});
  w->OnKeyUp(a.get(), {MNU_KEY_ESCAPE, 0});
  w->OnKeyUp(a.get(), {MNU_KEY_CANCEL3, 0});
  // The element needs the focus before the right key can pass it on to its neighbour.
  a->Select();
  w->OnKeyDown(a.get(), {MNU_KEY_RIGHT, 0});
  EXPECT_TRUE(b->IsSelected());
  // The release over the element and the Enter key account for the two activations, while the
  // press given up by leaving adds none. Escape and the third cancel key both report a cancel. B
  // has no handler, so its selection leaves no entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"A:activate", "A:activate", "A:cancel", "A:cancel", "A:select",
                                             "A:unselect"}));
}

TEST(MnuButton, TemplateTextShowsTheLabel) {
  Interpolator interp;
  RecordingFont font;
  auto* t = new MNU_CButton;
  auto* text = new MNU_CText;
  // The text keeps a plain pointer to the font, so the font is declared before the template's
  // owner and outlives it.
  text->m_pFont = &font;
  text->m_String = Wide("Own");
  menutest::AddElement(t, new MNU_CElement(text), "Caption");
  t->SetTime(0.0f, false);
  std::unique_ptr<MNU_CButton> owner(t);
  MNU_CButtonInstance* w = nullptr;
  std::unique_ptr<MNU_CFocusable> a(Instance<MNU_CFocusable, MNU_CButtonInstance>(t, &w));
  // The instance label replaces the template text only while it is not empty. Clearing it brings
  // back "Own", which shows that the first draw did not overwrite the template's string.
  w->m_Label = Wide("Play");
  w->Draw();
  w->m_Label.clear();
  w->Draw();
  EXPECT_EQ(font.Texts(), (std::vector<std::string>{"Play", "Own"}));
  // The override is a global, so a draw has to put it back to null, or the label would leak into
  // texts drawn later.
  EXPECT_EQ(MNU_gpLabelOverride, nullptr);
  MNU_CRect r;
  // The instance position shifts the template rectangle: left is 100 + 0 and right is 100 + 20.
  w->GetProperty()->SetPosition({100, 50});
  w->GetRect(&r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.top, 50);  // the text's default rectangle is 0, 20, 20, 0
  EXPECT_EQ(r.bottom, 50);
}

TEST(MnuButton, UnlinkedInstanceDrawsNothing) {
  MNU_CButtonInstance w;
  // Non-zero values make it visible that the call writes an empty rectangle and does not simply
  // leave the old one.
  MNU_CRect r{1, 2, 3, 4};
  w.GetRect(&r);
  EXPECT_EQ(r.right, 0);
  MNU_CFocusable e(new MNU_CButtonInstance);
  e.SetOver(true);  // no template: ignored
  w.Draw();
}

TEST(MnuCheckable, CheckBoxStatesAndActivation) {
  Interpolator interp;
  std::vector<i32> xs;
  // Ten keys reach up to frame 90, enough to cover the last check box state at frame 70.
  std::unique_ptr<MNU_CCheckBox> t(FramedTemplate<MNU_CCheckBox>(&xs, 10));
  MNU_CCheckBoxInstance* w = nullptr;
  std::unique_ptr<MNU_CCheckable> box(Instance<MNU_CCheckable, MNU_CCheckBoxInstance>(t.get(), &w));
  std::vector<std::string> calls;
  FocusLog handler(&calls);
  box->SetName("Box");
  box->AddHandler(&handler);
  // Activate flips the mark and tells the handlers each time, for checking as well as unchecking.
  box->Activate();
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetState(), MNU_CHKENABLED);
  box->Activate();
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(calls, (std::vector<std::string>{"Box:activate", "Box:activate"}));
  box->SetChecked(true);
  box->SetEnabled(false);
  EXPECT_EQ(box->GetState(), MNU_CHKDISABLED);
  // State 7 is the disabled checked one. Its timing of 70 frames at 0.1 seconds gives 7.0, and the
  // draw then logs the x of that key, 70.
  EXPECT_FLOAT_EQ(w->m_fTime, t->m_Timings[7] * 0.1f);
  w->Draw();
  EXPECT_EQ(xs.back(), 70);
  box->Activate();  // disabled: nothing
  EXPECT_TRUE(box->IsChecked());
}

TEST(MnuCheckable, RadioButtonsUncheckTheirGroup) {
  std::vector<std::unique_ptr<MNU_CRadioButton>> r;
  for (int i = 0; i < 5; ++i) r.emplace_back(new MNU_CRadioButton(new MNU_CRadioButtonInstance));
  // 0 - 1 - 2 in a chain, 3 apart, 4 reached only from 2 through a plain link
  r[0]->SetNeighbor(MNU_DOWN, r[1].get());
  r[1]->SetNeighbor(MNU_UP, r[0].get());
  r[1]->SetNeighbor(MNU_DOWN, r[2].get());
  r[2]->SetNeighbor(MNU_UP, r[1].get());
  r[2]->SetNeighbor(MNU_RIGHT, r[4].get());
  // The qualified call bypasses the radio button's own SetChecked, which would clear the rest of
  // the group. That is the only way to start with all five checked.
  for (auto& b : r) b->MNU_CCheckable::SetChecked(true);
  r[2]->SetChecked(true);  // already checked: the group still loses its marks
  EXPECT_FALSE(r[0]->IsChecked());
  EXPECT_FALSE(r[1]->IsChecked());
  EXPECT_TRUE(r[2]->IsChecked());
  EXPECT_TRUE(r[3]->IsChecked());
  EXPECT_FALSE(r[4]->IsChecked());
  std::vector<std::string> calls;
  FocusLog handler(&calls);
  r[2]->SetName("R2");
  r[2]->AddHandler(&handler);
  r[2]->Activate();  // checked: nothing
  EXPECT_TRUE(calls.empty());
  r[0]->SetName("R0");
  r[0]->AddHandler(&handler);
  // R0 reaches R2 through two links and takes its mark. R2 has the same handler, so the single log
  // entry also proves that losing a mark this way is not reported.
  r[0]->Activate();
  EXPECT_TRUE(r[0]->IsChecked());
  EXPECT_FALSE(r[2]->IsChecked());
  EXPECT_EQ(calls, std::vector<std::string>{"R0:activate"});
}

TEST(MnuAreaInstance, DrawsItsTargetAtItsPosition) {
  std::vector<std::string> log;
  MNU_CArea target;
  menutest::AddElement(&target, new MNU_CElement(new menutest::OverrideProbe(&log, "p", {0, 30, 0, 10})), "p");
  target.SetTime(0.0f, false);
  MNU_CAreaInstance inst;
  inst.GetProperty()->SetPosition({7, 9});
  // Without a target the draw must do nothing, so the log stays empty until the link is set.
  inst.Draw();
  EXPECT_TRUE(log.empty());
  inst.GetLink().m_pTarget = &target;
  inst.Draw();
  EXPECT_EQ(log, std::vector<std::string>{"p=-@7,9"});
  MNU_CRect r;
  inst.GetRect(&r);
  // The target's rectangle spans x from 0 to 30, and the instance position moves it to 7 and 37.
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.right, 37);
  // The target is stopped so that its time can change only through the instance. Without the
  // synchronized flag Update leaves it at 0; with the flag the same call takes it to 2.0.
  target.SetPlaying(false);
  inst.Update(2.0f);
  EXPECT_FLOAT_EQ(target.GetTime(), 0.0f);
  inst.m_bSynchronized = true;
  inst.Update(2.0f);
  EXPECT_FLOAT_EQ(target.GetTime(), 2.0f);
}

}  // namespace

}  // namespace button_test
