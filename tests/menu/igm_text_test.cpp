// Text elements and fades of the in-game interface: what an element writes
// into a text visual's string and into the world's graphic effects, and the
// fades' timeline on the manager's fade clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/interp/ai_stack.h"
#include "base/clock/stopwatch.h"
#include "base/memory/allocator.h"
#include "base/system/clock.h"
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

namespace igm_text_test {

using igmtest::g_now;

class IgmText : public igmtest::IgmTimed {
 protected:
  void SetUp() override {
    IgmTimed::SetUp();
    tps_ = zor::Clock::GetInstance()->GetTicksPerSecond();
    // The text's own units, wider than high, whatever ran before.
    text_->uw_Width = 40;
    text_->uw_Height = 30;
  }

  IGM_TextElement* NewText() { return M()->GetText(IGM_CreateText(nullptr, "t")); }
  // values: string, font, flags, normal colour, highlight colour.
  void AddEntry(IGM_TextElement* t, const char* s, i32 string, i32 font, u32 flags, u32 normal, u32 highlight,
                MATH_tdst_Vector pos = {0.25f, 0.5f, 1.0f}, MATH_tdst_Vector size = {8, 12, 0}) {
    const i32 values[5] = {string, font, static_cast<i32>(flags), static_cast<i32>(normal),
                           static_cast<i32>(highlight)};
    t->AddEntry(object_, s, values, pos, size);
  }
  u32 Colour(i32 s, i32 letter = 0) { return text_->dst_Letter.get()[STR_GetString(text_, s)->uw_First + letter].ul_Color; }
  u32 Font(i32 s, i32 letter = 0) {
    return STR_LetterFont(text_->dst_Letter.get()[STR_GetString(text_, s)->uw_First + letter]);
  }
  std::string String(i32 s) {
    char buffer[256] = {};
    STR_CopyLetters(object_, s, 0, -1, buffer);
    return buffer;
  }
  // Moves the fade clock to `seconds` after its start and ticks the fades.
  void At(double seconds) {
    g_now = 1000 + static_cast<u64>(seconds * static_cast<double>(tps_));
    M()->TickFades();
  }
  IGM_Fade* NewFade(i32 kind, i32 from, i32 to, float duration, float delay, float end) {
    return M()->GetFade(IGM_CreateFade(nullptr, "f", kind, from, to, duration, delay, end));
  }

  u64 tps_ = 1;
};

TEST_F(IgmText, AHiddenElementWritesNothing) {
  // Nothing shows an element: adding an entry leaves the string alone.
  IGM_TextElement* t = NewText();
  AddEntry(t, "hello", 2, -1, 0, 0xFF112233u, 0xFF445566u);
  EXPECT_EQ(STR_GetString(text_, 2)->uw_Number, 0);
  t->SetOpacity(200);
  t->Highlight();
  EXPECT_EQ(t->m_Blend, 255);
  EXPECT_EQ(t->m_Opacity, 200);
  EXPECT_EQ(STR_GetString(text_, 2)->uw_Number, 0);
}

TEST_F(IgmText, AShownElementWritesItsStrings) {
  IGM_TextElement* t = NewText();
  t->m_Shown = 1;
  t->m_Opacity = 255;
  AddEntry(t, "hello", 3, -1, STR_Cul_HCenter | STR_Cul_Hidden | 0x800u, 0xFF102030u, 0x80405060u);
  EXPECT_EQ(String(3), "hello");
  EXPECT_EQ(Colour(3, 4), 0xFE102030u);  // alpha 255 x 255 / 256
  // Every letter takes the entry's size, 8 by 12 in the text's units.
  for (i32 letter : {0, 4}) {
    const STR_tdst_Letter& l = text_->dst_Letter.get()[STR_GetString(text_, 3)->uw_First + letter];
    EXPECT_EQ(l.w_W, 8 * 40) << letter;
    EXPECT_EQ(l.w_H, 12 * 30) << letter;
  }
  // Shown clears the hidden bit; bit 0x800 stays while the blend is 0.
  EXPECT_EQ(STR_GetStringFlags(text_, 3), STR_Cul_HCenter | 0x800u);
  const float* at = STR_GetStringPositionPtr(text_, 3);
  EXPECT_EQ(at[0], 0.25f);
  EXPECT_EQ(at[1], 0.5f);

  // Opacity 128 turns an alpha of 255 into 127.
  t->SetOpacity(128);
  EXPECT_EQ(Colour(3) >> 24, 127u);
  // Blending half-way, truncated per channel; 0x800 cleared.
  t->SetOpacity(255);
  t->SetBlend(128);
  const float b = 128.0f / 255.0f;
  auto mix = [&](u32 n, u32 h) { return static_cast<u32>((1.0f - b) * static_cast<float>(n) + b * static_cast<float>(h)); };
  const u32 alpha = mix(0xFF, 0x80) * 255 / 256;
  EXPECT_EQ(Colour(3), (alpha << 24) | (mix(0x10, 0x40) << 16) | (mix(0x20, 0x50) << 8) | mix(0x30, 0x60));
  EXPECT_EQ(STR_GetStringFlags(text_, 3), STR_Cul_HCenter);
  t->Highlight();
  EXPECT_EQ(Colour(3), 0x7F405060u);
  t->Unhighlight();
  EXPECT_EQ(Colour(3), 0xFE102030u);
  EXPECT_EQ(STR_GetStringFlags(text_, 3), STR_Cul_HCenter | 0x800u);
}

TEST_F(IgmText, FontMinusOneKeepsTheLettersFonts) {
  IGM_TextElement* t = NewText();
  t->m_Shown = 1;
  AddEntry(t, "ab", 1, -1, 0, 0, 0);
  STR_SetLettersFont(object_, 1, 0, -1, 3, -1);
  t->Refresh(false);
  EXPECT_EQ(Font(1), 3u);
  AddEntry(t, "cd", 4, 2, 0, 0, 0);  // rewrites every text, with the text's font
  EXPECT_EQ(Font(4, 1), 2u);
  STR_SetLettersFont(object_, 1, 0, -1, 3, -1);
  STR_SetLettersFont(object_, 4, 0, -1, 3, -1);
  t->Refresh(false);
  EXPECT_EQ(Font(1), 3u);
  EXPECT_EQ(Font(4), 2u);
}

TEST_F(IgmText, OwnTextsCopyGrowAndMove) {
  IGM_TextElement* t = NewText();
  t->m_Shown = 1;
  AddEntry(t, "a", 0, -1, 0, 0, 0);
  auto* e = static_cast<IGM_OwnTextEntry*>(t->GetEntry(0));
  const float* at = STR_GetStringPositionPtr(text_, 0);
  EXPECT_EQ(at[2], 1.0f);  // a new entry starts without an offset
  const MATH_tdst_Vector d{0.125f, -0.25f, 0.5f};
  e->Move(&d);
  at = STR_GetStringPositionPtr(text_, 0);
  EXPECT_EQ(at[0], 0.375f);
  EXPECT_EQ(at[1], 0.25f);
  EXPECT_EQ(at[2], 1.5f);
  // A new text resets the offset; a longer one grows the buffer.
  t->SetEntryString(0, "a much longer text");
  EXPECT_EQ(String(0), "a much longer text");
  EXPECT_EQ(e->m_Capacity, 19u);
  EXPECT_EQ(at[0], 0.25f);
  EXPECT_EQ(at[2], 1.0f);
  t->SetLastEntryText(nullptr);
  EXPECT_STREQ(e->GetText(), "");
  EXPECT_EQ(e->m_Capacity, 19u);
  // SetPosition keeps the offset.
  e->Move(&d);
  const MATH_tdst_Vector p{0.5f, 0.5f, 1};
  e->SetPosition(&p);
  EXPECT_EQ(at[0], 0.625f);
  EXPECT_EQ(at[2], 1.5f);
  t->SetEntryString(5, "nothing");  // out of range
  EXPECT_EQ(t->GetEntry(5), nullptr);
}

TEST_F(IgmText, TextBankEntries) {
  IGM_TextElement* t = NewText();
  const i32 values[5] = {6, -1, 0, 0, 0};
  const MATH_tdst_Vector v{0, 0, 0};
  t->AddRefEntry(object_, AI_tdst_TextRef{0xFFFFFFFFu, 0}, values, v, v);
  t->AddRefEntry(object_, AI_tdst_TextRef{0xFFFFFFFFu, 0}, values, v, v);
  AddEntry(t, "own", 7, -1, 0, 0, 0);
  EXPECT_EQ(t->GetEntry(0)->GetText(), nullptr);  // key -1: no text
  EXPECT_EQ(t->GetEntry(0)->GetOffset(), nullptr);
  // The last text-bank entry takes a new reference, skipping own strings.
  t->SetLastTextRef(AI_tdst_TextRef{0x0B00411Fu, 4});
  EXPECT_EQ(static_cast<IGM_BankTextEntry*>(t->GetEntry(1))->m_RefKey, 0x0B00411Fu);
  EXPECT_EQ(static_cast<IGM_BankTextEntry*>(t->GetEntry(1))->m_RefIndex, 4);
  EXPECT_EQ(static_cast<IGM_BankTextEntry*>(t->GetEntry(0))->m_RefKey, 0xFFFFFFFFu);
  // Setting a text on a text-bank entry does nothing.
  t->GetEntry(0)->SetText("x");
  EXPECT_EQ(t->GetEntry(0)->GetText(), nullptr);
}

TEST_F(IgmText, EffectsFollowOpacityAndVisibility) {
  ASSERT_EQ(GFX_CreateWithKey(&world_->pst_GFXFixedList, 23, 5, nullptr), 5);
  ASSERT_EQ(GFX_CreateWithKey(&world_->pst_GFXFixedList, 24, 6, nullptr), 6);
  IGM_TextElement* t = NewText();
  EXPECT_EQ(t->AddId(5), 0);
  EXPECT_EQ(t->AddId(6), 1);
  EXPECT_EQ(t->AddId(700), 2);  // no such effect
  EXPECT_EQ(t->GetEffectKey(1), 6);
  EXPECT_EQ(t->GetEffectKey(3), 0);
  EXPECT_EQ(t->GetEffectKey(0), 5);  // the first index is one too
  EXPECT_EQ(t->GetEffectKey(-1), 0);
  AddEntry(t, "x", 0, -1, 0x1u, 0xFFFFFFFFu, 0);
  GFX_tdst_Effect* list = world_->pst_GFXFixedList;
  auto flags = [&](u16 key) { return GFX_GetEffect(&world_->pst_GFXFixedList, key)->uw_Flags & 1u; };

  t->SetOpacity(51);  // hidden: nothing written
  EXPECT_EQ(flags(5), 0u);
  EXPECT_EQ(GFX_GetFloatParam(list, 5, 23005), 1.0f);

  t->m_Shown = 1;
  t->SetOpacity(51);
  EXPECT_FLOAT_EQ(GFX_GetFloatParam(list, 5, 23005), 0.2f);
  EXPECT_FLOAT_EQ(GFX_GetFloatParam(list, 6, 24001), 0.2f);
  EXPECT_EQ(flags(5), 1u);
  EXPECT_EQ(flags(6), 1u);

  t->SetVisible(true);  // the flag is not looked at: it hides
  EXPECT_EQ(t->m_Shown, 0u);
  EXPECT_EQ(flags(5), 0u);
  EXPECT_EQ(flags(6), 0u);
  EXPECT_EQ(STR_GetStringFlags(text_, 0), 0x1u | STR_Cul_Hidden);
}

TEST_F(IgmText, FadeTimeline) {
  // Delay 0.5 s, duration 1 s, end 2 s, opacity 10 -> 200.
  IGM_TextElement* t = NewText();
  IGM_Fade* f = NewFade(0, 10, 200, 1.0f, 0.5f, 2.0f);
  ASSERT_NE(f, nullptr);
  At(0);
  f->AddTarget(t);
  f->AddTarget(nullptr);
  ASSERT_EQ(f->m_Targets.size(), 1u);
  EXPECT_TRUE(f->Start());
  EXPECT_EQ(t->m_Opacity, 10);
  EXPECT_TRUE(f->IsRunning());
  EXPECT_FALSE(f->IsTicking());
  t->m_Opacity = 77;
  At(0.25);  // the start frame applies nothing
  EXPECT_EQ(t->m_Opacity, 77);
  EXPECT_TRUE(f->IsTicking());
  struct {
    double at;
    int opacity;
  } steps[] = {{0.3, 10}, {0.5, 10}, {1.0, 105}, {1.49, 198}, {1.5, 199}, {2.49, 199}};
  for (const auto& s : steps) {
    At(s.at);
    EXPECT_NEAR(t->m_Opacity, s.opacity, 1) << s.at;
    EXPECT_TRUE(f->IsRunning()) << s.at;
  }
  At(2.5);
  EXPECT_EQ(t->m_Opacity, 200);
  EXPECT_FALSE(f->IsRunning());
  EXPECT_TRUE(M()->m_RunningFades.empty());
}

TEST_F(IgmText, HoldingShowsJustBelowTheLastValue) {
  IGM_TextElement* t = NewText();
  IGM_Fade* f = NewFade(0, 0, 255, 1.0f, 0.0f, 2.0f);
  f->Restart(t);
  At(0);
  At(1.5);
  EXPECT_EQ(t->m_Opacity, 254);
}

TEST_F(IgmText, ALongFadeOnAFastClockCompletes) {
  // 10 s at 3 GHz: 30e9 ticks, past what 32 bits hold.
  IGM_TextElement* t = NewText();
  IGM_Fade* f = NewFade(0, 0, 200, 1.0f, 0.0f, 1.0f);
  constexpr u64 kTicks = 30'000'000'000ull;
  f->m_Duration = f->m_End = kTicks;
  g_now = 1000;
  M()->TickFades();
  f->Restart(t);
  M()->TickFades();
  struct {
    u64 at;
    int opacity;
    bool running;
  } steps[] = {{kTicks / 4, 50, true}, {kTicks / 2, 100, true}, {kTicks / 100 * 99, 198, true}, {kTicks + 1, 200, false}};
  for (const auto& s : steps) {
    g_now = 1000 + s.at;
    M()->TickFades();
    EXPECT_NEAR(t->m_Opacity, s.opacity, 1) << s.at;
    EXPECT_EQ(f->IsRunning(), s.running) << s.at;
  }
}

TEST_F(IgmText, StartStopAndCancel) {
  IGM_TextElement* t = NewText();
  IGM_Fade* f = NewFade(1, 30, 90, 1.0f, 0.0f, 1.0f);
  f->AddTarget(t);
  At(0.25);
  EXPECT_TRUE(f->Start());
  const u64 start = f->m_Start;
  At(0.5);
  EXPECT_FALSE(f->Start());  // already running: keeps its start
  EXPECT_EQ(f->m_Start, start);
  // Restarting a running fade only changes its targets.
  IGM_TextElement* other = NewText();
  f->Restart(other);
  EXPECT_EQ(f->m_Start, start);
  EXPECT_EQ(f->m_Targets, std::vector<IGM_TextElement*>{other});
  EXPECT_TRUE(f->Cancel());
  EXPECT_EQ(other->m_Blend, 0);  // nothing applied
  EXPECT_FALSE(f->Cancel());
  EXPECT_FALSE(f->Stop());
  EXPECT_TRUE(f->Start());
  EXPECT_EQ(other->m_Blend, 30);
  EXPECT_TRUE(f->Stop());
  EXPECT_EQ(other->m_Blend, 90);
  EXPECT_TRUE(M()->m_RunningFades.empty());
}

TEST_F(IgmText, NewestFadesTickFirst) {
  // Two fades end on the same frame: the oldest, ticked last, wins.
  IGM_TextElement* t = NewText();
  IGM_Fade* older = NewFade(0, 0, 100, 0.0f, 0.0f, 0.0f);
  IGM_Fade* newer = NewFade(0, 0, 200, 0.0f, 0.0f, 0.0f);
  At(0);
  older->Restart(t);
  newer->Restart(t);
  At(0.1);
  At(0.2);
  EXPECT_FALSE(older->IsRunning());
  EXPECT_FALSE(newer->IsRunning());
  EXPECT_EQ(t->m_Opacity, 100);
}

TEST_F(IgmText, UpdateWithoutPagesTicksFadesAndDestroyedFadesLeave) {
  IGM_TextElement* t = NewText();
  IGM_Fade* f = NewFade(0, 0, 100, 1.0f, 0.0f, 1.0f);
  IGM_Fade* g = NewFade(0, 0, 100, 1.0f, 0.0f, 1.0f);
  f->Restart(t);
  g->Restart(t);
  EXPECT_FALSE(M()->Update());
  EXPECT_TRUE(f->IsTicking());
  // A fade destroyed while running leaves the running list.
  delete g;
  M()->m_Fades[1] = nullptr;
  EXPECT_EQ(M()->m_RunningFades, std::vector<IGM_Fade*>{f});
  g_now += tps_ / 2;
  M()->Update();
  EXPECT_EQ(t->m_Opacity, 50);
}

TEST_F(IgmText, HandlesReuseEmptySlots) {
  EXPECT_EQ(IGM_CreateFade(nullptr, "bad", 2, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(M()->GetFade(0), nullptr);
  EXPECT_EQ(IGM_CreateFade(nullptr, "ok", 0, 0, 0, 0, 0, 0), 0);  // the null slot is reused
  EXPECT_NE(M()->GetFade(0), nullptr);
  // Times are converted with the clock's ticks per second.
  IGM_Fade* f = NewFade(1, 0, 0, 2.0f, 0.5f, 3.0f);
  EXPECT_EQ(f->m_Duration, 2 * tps_);
  EXPECT_EQ(f->m_Delay, tps_ / 2);
  EXPECT_EQ(f->m_End, 3 * tps_);
  EXPECT_EQ(IGM_CreateText(nullptr, "a"), 0);
  EXPECT_EQ(IGM_CreateText(nullptr, "b"), 1);
}

}  // namespace igm_text_test
