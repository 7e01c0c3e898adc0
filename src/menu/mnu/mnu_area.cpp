/*
 * Plays and draws the key-framed content of a package. An area hands its time in seconds to its
 * elements; each finds the last key frame begun, copies or interpolates that frame's property into
 * its widget, runs the frame's actions if it is newly entered, and updates the widget. Actions
 * change the time or playing flag of a linked area, so one SetTime can set off others. Drawing is
 * a separate pass over whatever the last SetTime left in the widgets.
 */
#include "menu/mnu/mnu_area.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_visitor.h"

namespace {

constexpr const char* kModule = "MNU_Element";

// Nesting of key-frame actions being run (GotoFrame sets times in turn).
i32 g_actionDepth = 0;

// A null name becomes empty. The limit counts a terminating zero, so 32 keeps 31 characters.
std::string CutName(const char* szName, size_t maxName) {
  std::string s = szName != nullptr ? szName : "";
  if (s.size() > maxName - 1) s.resize(maxName - 1);
  return s;
}

// Start of a key frame in seconds: the product in whole milliseconds.
float FrameStart(i32 frameIdx, i32 frameMs) {
  // The product is taken unsigned so that overflow wraps instead of being undefined. Frame 15 at
  // 100 ms gives 1500, so 1.5 seconds.
  return static_cast<float>(static_cast<i32>(static_cast<u32>(frameIdx) * static_cast<u32>(frameMs))) / 1000.0f;
}

// As a float, 0.001f lies slightly above a thousandth, so for products of zero or more the result
// is not below FrameStart's, and a jump to a frame's time does reach that frame.
float FrameTime(i32 frameIdx, i32 frameMs) {
  return static_cast<float>(static_cast<i32>(static_cast<u32>(frameIdx) * static_cast<u32>(frameMs))) * 0.001f;
}

}  // namespace

// --- actions ----------------------------------------------------------------

void MNU_CGotoFrameAction::Accept(MNU_CVisitor* v) { v->VisitGotoFrame(this); }
void MNU_CStopAction::Accept(MNU_CVisitor* v) { v->VisitStop(this); }
void MNU_CContinueAction::Accept(MNU_CVisitor* v) { v->VisitContinue(this); }

void MNU_CGotoFrameAction::Execute() {
  MNU_CArea* target = m_Link.m_pTarget;
  if (target == nullptr) return;
  // The index counts frames of the target, so the target's own frame length applies, not that of
  // the area holding the action.
  const i32 ms = target->GetFrameDuration();
  target->SetTime(FrameTime(m_iFrameIdx, ms), true);
}

void MNU_CStopAction::Execute() {
  if (m_Link.m_pTarget != nullptr) m_Link.m_pTarget->SetPlaying(false);
}

void MNU_CContinueAction::Execute() {
  if (m_Link.m_pTarget != nullptr) m_Link.m_pTarget->SetPlaying(true);
}

// --- key frame --------------------------------------------------------------

void MNU_CKeyframe::Accept(MNU_CVisitor* v) { v->VisitKeyframe(this); }

// --- element ----------------------------------------------------------------

MNU_CElement::~MNU_CElement() { delete m_pWidget; }

void MNU_CElement::Accept(MNU_CVisitor* v) { v->VisitElement(this); }

void MNU_CElement::SetName(const char* szName) { m_Name = CutName(szName, MAX_NAME); }

// Stops at the first key frame that starts after fTime, which relies on AddKeyframe's ascending
// order. With key frames at 0, 10 and 20 and 100 ms frames, 1.5 seconds gives position 1.
i32 MNU_CElement::FindKeyframe(float fTime, i32 iFrameMs) const {
  i32 found = -1;
  for (size_t i = 0; i < m_Keyframes.size(); ++i) {
    if (FrameStart(m_Keyframes[i]->GetFrameIdx(), iFrameMs) > fTime) break;
    found = static_cast<i32>(i);
  }
  return found;
}

void MNU_CElement::SetTime(float fTime, i32 iFrameMs, bool bFireActions) {
  const i32 previous = m_iCurrentFrame;
  m_iCurrentFrame = FindKeyframe(fTime, iFrameMs);
  // Before the first key frame the widget is left as it was, and Draw skips the element.
  if (m_iCurrentFrame == -1) return;
  if (!MNU_ASSERT(static_cast<size_t>(m_iCurrentFrame) < m_Keyframes.size(),
                  "m_iCurrentFrame < m_Keyframes.size()")) {
    return;
  }
  MNU_CKeyframe* current = m_Keyframes[m_iCurrentFrame].get();
  MNU_CKeyframe* next =
      static_cast<size_t>(m_iCurrentFrame) + 1 < m_Keyframes.size() ? m_Keyframes[m_iCurrentFrame + 1].get() : nullptr;
  MNU_CProperty* property = m_pWidget != nullptr ? m_pWidget->GetProperty() : nullptr;
  if (property != nullptr) {
    // The key frame being approached decides how it is reached; the last one has no successor and
    // is simply held.
    if (next != nullptr && next->GetInterpolation() != MNU_INTERP_NONE) {
      const float t0 = FrameTime(current->GetFrameIdx(), iFrameMs);
      const float t1 = FrameTime(next->GetFrameIdx(), iFrameMs);
      MNU_CInterpolationContext c;
      // Between frames 10 and 20 at 100 ms, a time of 1.2 seconds gives a duration of 1.0 and 0.2
      // elapsed.
      c.duration = t1 - t0;
      c.elapsed = fTime - t0;
      c.table = next->GetInterpolation();
      c.from = current->GetProperty();
      c.to = next->GetProperty();
      property->Interpolate(c);
    } else {
      property->Copy(*current->GetProperty());
    }
  }
  // Actions run on entering a key frame, not on each update within it. The new index is already
  // stored, so an action that sets a time within this same key frame does not start them again.
  if (m_iCurrentFrame != previous && bFireActions && !current->GetActions().empty()) {
    // Actions may set times that run actions in turn; a loop of jumps
    // would never end, so the nesting is bounded.
    if (MNU_ASSERT(g_actionDepth < MAX_ACTION_DEPTH, "iActionDepth < MAX_ACTION_DEPTH")) {
      ++g_actionDepth;
      for (const auto& action : current->GetActions()) action->Execute();
      --g_actionDepth;
    }
  }
  if (m_pWidget != nullptr) m_pWidget->Update(fTime);
}

void MNU_CElement::Draw() {
  if (!m_bVisible || m_iCurrentFrame == -1) return;
  // Handlers are asked newest first, and one that returns true ends the round; the widget is drawn
  // either way.
  for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
    if ((*it)->m_bEnabled && (*it)->PreDraw(this)) break;
  }
  if (m_pWidget != nullptr) m_pWidget->Draw();
  for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
    if ((*it)->m_bEnabled && (*it)->PostDraw(this)) break;
  }
}

void MNU_CElement::AddKeyframe(MNU_CKeyframe* pKeyframe) {
  if (!MNU_ASSERT(pKeyframe, "pKeyframe")) return;
  auto it = m_Keyframes.begin();
  // Finds the first key frame that is not earlier, which is both the insertion point and the only
  // place a repeated index can show up.
  for (; it != m_Keyframes.end(); ++it) {
    if ((*it)->GetFrameIdx() >= pKeyframe->GetFrameIdx()) break;
  }
  if (it != m_Keyframes.end() &&
      !MNU_ASSERT((*it)->GetFrameIdx() != pKeyframe->GetFrameIdx(),
                  "(*it)->GetFrameIdx() != pKeyframe->GetFrameIdx()")) {
    delete pKeyframe;
    return;
  }
  m_Keyframes.emplace(it, pKeyframe);
}

// Handlers stay owned by the caller: the element never deletes them, so they must outlive its last
// Draw.
void MNU_CElement::AddHandler(MNU_CElementHandler* pHandler) {
  if (!MNU_ASSERT(pHandler, "pHandler")) return;
  m_Handlers.push_back(pHandler);
}

// --- area -------------------------------------------------------------------

void MNU_CArea::Accept(MNU_CVisitor* v) { v->VisitArea(this); }

void MNU_CArea::SetName(const char* szName) { m_Name = CutName(szName, MAX_NAME); }

void MNU_CArea::SetTime(float fTime, bool bFireActions) {
  m_fTime = fTime;
  for (const auto& e : m_Elements) e->SetTime(fTime, m_iFrameMs, bFireActions);
}

// Time runs on with no end or wrap; a looping animation needs a key-frame action that jumps back.
void MNU_CArea::Update(float dt) {
  if (m_bPlaying) SetTime(m_fTime + dt, true);
}

void MNU_CArea::Draw() {
  if (!m_bVisible) return;
  for (const auto& e : m_Elements) e->Draw();
}

void MNU_CArea::SetVisible(bool bVisible, bool bElements) {
  m_bVisible = bVisible;
  if (bElements) {
    for (const auto& e : m_Elements) e->SetVisible(bVisible);
  }
}

void MNU_CArea::GetRect(MNU_CRect* pRect) {
  MNU_CRect r{0, 0, 0, 0};
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  // When the push is refused the result stays (0, 0, 0, 0), and no pop is made for it.
  if (stack.PushMeasure()) {
    for (const auto& e : m_Elements) {
      MNU_CRect w{0, 0, 0, 0};
      e->GetWidget()->GetRect(&w);
      r.Union(w);
    }
    stack.PopMeasure();
  }
  *pRect = r;
}

// --- cursor -----------------------------------------------------------------

void MNU_CCursor::Accept(MNU_CVisitor* v) { v->VisitCursor(this); }

void MNU_CCursor::Draw() {
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  MNU_CPositionProperty p;
  // The offsets are the negated hot spot: a hot spot of (4, 2) shifts the drawing by (-4, -2) from
  // the stack's offset.
  p.SetPosition({m_OffsetX, m_OffsetY});
  p.Add(stack.GetOffset());
  if (!stack.PushState(p)) return;
  MNU_CArea::Draw();
  stack.PopState();
}
