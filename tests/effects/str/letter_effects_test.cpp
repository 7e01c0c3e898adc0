// Letter effects of text visuals, through the text display: a two-string
// text drawn frame by frame, the quads' colours and points read at the
// driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "effects/gfx/gfx.h"
#include "effects/str/str_effect.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/str/str.h"
#include "gfx/str/str_render.h"
#include "gfx/tex/tex.h"
#include "platform/crt.h"

namespace letter_effects_test {

namespace {

// What the driver got in the last frame: one colour and point per corner.
std::vector<u32> g_colors;
// The driver hook below replaces both vectors on each draw call, so they hold the last element
// drawn. Seven letters give 28 entries, and letter i owns entries 4i to 4i+3.
std::vector<MATH_tdst_Vector> g_points;

// Effect parameters are stored as raw 32-bit words whether they are floats or integers. Comparing
// bits also tells -0.0 from 0.0 and lets a NaN be checked, which float comparison cannot do.
u32 Bits(float f) { return MATH_FloatBits(f); }
float Float(u32 w) { return MATH_BitsFloat(w); }

// The two colours differ in each of the three low bytes, so swapped blend operands give a
// different result at both ends of a blend.
constexpr u32 kA = 0xFF102030u;
constexpr u32 kB = 0xFFF0E0D0u;

// Fixture with one two-string text on a display whose driver calls are replaced by stubs. A test
// adds effects, sets their parameters by code, calls Frame() and then reads the captured corners
// through Color() and Point(), or the effect slots through Effect().
class LetterEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    STR_Init();
    TEX_InitList();
    object_ = NewTextObject(&text_);
    material_ = GRO_CreateEmpty(GRO_Cl_SingleMaterial);
    OBJ_pst_GetVisual(object_)->pst_Material = material_;
    STR_GetFont(material_, 0);
    dd_ = GDI_CreateDisplayData();
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    dd_->st_Driver.SetDrawMode = [](i16, u32, u32) {};
    // The hook ignores its arguments and copies from the shared geometry. Entry 0 of the shared
    // colours is their count, so the colours themselves start at entry 1. Copying lets a test keep
    // one frame's points and compare them with those of a later frame.
    dd_->st_Driver.DrawElement = [](const void*, const MATH_tdst_Vector*, const void*, u32) {
      GRO_tdst_Geometry* g = GFX_GetSharedGeometry();
      g_colors.assign(GFX_gpul_SharedColors + 1, GFX_gpul_SharedColors + 1 + GFX_gpul_SharedColors[0]);
      g_points.assign(g->dst_Point.get(), g->dst_Point.get() + g->l_NbPoints);
      return 0;
    };
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    dd_->st_Camera.f_ViewportWidth = 640.0f;
    dd_->st_Camera.f_ViewportHeight = 480.0f;
    // The letter numbers used throughout come from these strings: A, B, C are 0 to 2 and D, E, F,
    // G are 3 to 6. Changing their lengths shifts the indices in every colour and point check.
    STR_SetString(object_, 0, "ABC");
    STR_SetString(object_, 1, "DEFG");
    // Durations in the tests are chosen against this step: 0.1 s is two frames and 0.2 s is four.
    ENG_gf_FrameTime = 0.05f;
  }
  // The global display pointer is cleared before the display data is destroyed, and the visual
  // lets go of the material before that is released, so neither is left pointing at freed memory.
  void TearDown() override {
    GFX_FreeSharedGeometry();
    GDI_gpst_CurrentDisplayData = nullptr;
    GDI_DestroyDisplayData(dd_);
    OBJ_pst_GetVisual(object_)->pst_Material = nullptr;
    // Forcing the count to 1 makes the single release below drop the last reference, however many
    // were taken during the test.
    material_->l_RefCount = 1;
    GRO_Release(material_);
    // Each text is released and its pointer cleared before its object is removed. A test that
    // destroyed a text itself has already set the pointer to null, so GRO_Release is then called
    // with null.
    for (OBJ_tdst_GameObject* o : objects_) {
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      GRO_Release(v->pst_GraphicObject.get());
      v->pst_GraphicObject = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    TEX_CloseList();
    STR_Close();
  }
  // Creates an object showing a new, empty text. The reference count is set by hand because the
  // pointer is stored straight into the visual; TearDown gives that one reference back. The object
  // is listed in objects_, so callers must not remove it themselves.
  OBJ_tdst_GameObject* NewTextObject(STR_tdst_Text** out) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    STR_tdst_Text* t = STR_CreateText(64);
    t->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(o)->pst_GraphicObject = &t->st_Header;
    objects_.push_back(o);
    if (out) *out = t;
    return o;
  }
  // One display frame.
  void Frame() {
    // Emptying the captures first means that a frame which draws nothing makes the checked at()
    // calls throw, instead of letting them read the previous frame's values.
    g_colors.clear();
    g_points.clear();
    ++dd_->ul_FrameCounter;
    STR_Render(object_);
  }
  // Colour of corner c of the quad of letter i (0-2 string 0, 3-6 string 1).
  u32 Color(i32 letter, i32 c = 0) const { return g_colors.at(4 * letter + c); }
  // Corners 0 and 2 are diagonally opposite, which the wave and gradient tests use to find a
  // quad's centre and the far end of a range.
  const MATH_tdst_Vector& Point(i32 letter, i32 c) const { return g_points.at(4 * letter + c); }
  // Names a slot, not an effect: after a removal the same index can hold a different effect, so
  // tests check l_Id where it matters.
  STR_tdst_LetterEffect& Effect(u32 i) { return text_->ast_Effect[i]; }

  OBJ_tdst_GameObject* object_ = nullptr;
  STR_tdst_Text* text_ = nullptr;
  GRO_tdst_Object* material_ = nullptr;
  GDI_tdst_DisplayData* dd_ = nullptr;
  // Everything made by NewTextObject, object_ included, for TearDown to release.
  std::vector<OBJ_tdst_GameObject*> objects_;
};

// Both texts draw ids from one counter: object_ gets first, the second text first + 1, and the
// loop first + 2 to first + 32. That fills the 32 slots of object_, one before the loop and 31 in
// it.
TEST_F(LetterEffects, AddsUpToCapacityWithIdsUniqueAcrossTexts) {
  STR_tdst_Text* other = nullptr;
  OBJ_tdst_GameObject* second = NewTextObject(&other);
  const i32 first = STR_AddLetterEffect(object_, 1, 0, 0, 1);
  EXPECT_EQ(STR_AddLetterEffect(second, 1, 0, 0, 1), first + 1);
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, &other->ast_Effect[0]);
  for (int i = 1; i < 32; ++i) EXPECT_EQ(STR_AddLetterEffect(object_, 2, 1, 0, 1), first + 1 + i);
  EXPECT_EQ(text_->uc_NbEffects, 32);
  // A copy of the last slot, compared byte by byte after the refused call, to show that a full
  // text is left untouched.
  const STR_tdst_LetterEffect last = Effect(31);
  EXPECT_EQ(STR_AddLetterEffect(object_, 1, 0, 0, 1), -1);
  EXPECT_EQ(text_->uc_NbEffects, 32);
  EXPECT_EQ(std::memcmp(&Effect(31), &last, sizeof last), 0);
  // No text visual: no effect.
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  EXPECT_EQ(STR_AddLetterEffect(bare, 1, 0, 0, 1), -1);
  OBJ_GameObject_Remove(bare, 0);
  // A new effect is zeroed apart from its kind, codes and id.
  STR_RemoveLetterEffect(second, -1);
  // Only the low byte of the kind is kept, so 0x105 becomes 5. String, start and count are stored
  // as given, even the negative start. The slot held a kind 1 effect before, so the zero words
  // also show that it was cleared.
  const i32 id = STR_AddLetterEffect(second, 0x105, 3, -2, 7);
  EXPECT_EQ(other->ast_Effect[0].ul_Word, 5u);
  EXPECT_EQ(other->ast_Effect[0].l_Id, id);
  EXPECT_EQ(other->ast_Effect[0].i_String, 3);
  EXPECT_EQ(other->ast_Effect[0].i_From, -2);
  EXPECT_EQ(other->ast_Effect[0].i_Count, 7);
  for (u32 w : other->ast_Effect[0].x_P) EXPECT_EQ(w, 0u);
}

// Slots stay packed, so removal does not keep order. From a, b, c, d, removing a gives d, b, c;
// removing sub-string 1 then takes d and b and leaves c in slot 0.
TEST_F(LetterEffects, RemovalsByIdBySubStringAndAll) {
  const i32 a = STR_AddLetterEffect(object_, 2, 0, 0, 1);
  const i32 b = STR_AddLetterEffect(object_, 2, 1, 0, 1);
  const i32 c = STR_AddLetterEffect(object_, 2, 0, 1, 1);
  const i32 d = STR_AddLetterEffect(object_, 2, 1, 1, 1);
  STR_RemoveLetterEffect(object_, d + 100);  // no such id
  EXPECT_EQ(text_->uc_NbEffects, 4);
  // A search that fails also clears the current effect, which was d until then.
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, nullptr);
  STR_RemoveLetterEffect(object_, a);  // the last moves into its slot
  ASSERT_EQ(text_->uc_NbEffects, 3);
  EXPECT_EQ(Effect(0).l_Id, d);
  EXPECT_EQ(Effect(1).l_Id, b);
  EXPECT_EQ(Effect(2).l_Id, c);
  // Code -1: id 1 removes one sub-string's effects, id 0 all, others nothing.
  STR_SetLetterEffectParam(object_, 7, -1, 0);
  EXPECT_EQ(text_->uc_NbEffects, 3);
  // With code -1 the last argument is the sub-string's number, here 1.
  STR_SetLetterEffectParam(object_, 1, -1, 1);
  ASSERT_EQ(text_->uc_NbEffects, 1);
  EXPECT_EQ(Effect(0).l_Id, c);
  STR_AddLetterEffect(object_, 2, 1, 0, 1);
  STR_SetLetterEffectParam(object_, 0, -1, 0);
  EXPECT_EQ(text_->uc_NbEffects, 0);
  STR_AddLetterEffect(object_, 2, 1, 0, 1);
  // Any negative id tried here, -5 as well as the -1 used earlier, removes all effects.
  STR_RemoveLetterEffect(object_, -5);
  EXPECT_EQ(text_->uc_NbEffects, 0);
}

// The code alone picks the word; the effect's kind is not consulted. This effect is of kind 5, yet
// codes of the other kinds are stored too. Since 200, 302 and 400 share word 2, setting a code
// meant for another kind overwrites a parameter in use.
TEST_F(LetterEffects, ParameterCodesPickTheirWords) {
  const i32 id = STR_AddLetterEffect(object_, 5, 0, 0, 1);
  struct Case {
    i32 code;
    bool isFloat;
    int word;  // -1: the option byte
  };
  const Case cases[] = {{150, true, 0}, {250, true, 0},  {450, true, 0},  {550, true, 0},  {650, true, 0},
                        {551, true, 1}, {651, true, 1},  {552, true, 2},  {652, true, 2},  {553, true, 3},
                        {300, false, 0}, {301, false, 1}, {200, false, 2}, {302, false, 2}, {400, false, 2},
                        {201, false, 3}, {303, false, 3}, {401, false, 3}, {0, false, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    std::memset(Effect(0).x_P, 0, sizeof Effect(0).x_P);
    // The word is reset along with the parameters because code 0 writes into it: the value's low
    // byte lands in bits 16 to 23, so 0x1234 on kind 5 gives 0x340005.
    Effect(0).ul_Word = 5;
    if (k.isFloat) STR_SetLetterEffectParamF(object_, id, k.code, 2.5f);
    else STR_SetLetterEffectParam(object_, id, k.code, 0x1234);
    for (int w = 0; w < 5; ++w)
      EXPECT_EQ(Effect(0).x_P[w], w == k.word ? (k.isFloat ? Bits(2.5f) : 0x1234u) : 0u);
    EXPECT_EQ(Effect(0).ul_Word, k.word == -1 ? 0x340005u : 5u);
  }
  // Codes of the other routine, and unknown codes, change nothing.
  std::memset(Effect(0).x_P, 0, sizeof Effect(0).x_P);
  STR_SetLetterEffectParam(object_, id, 150, 9);
  STR_SetLetterEffectParamF(object_, id, 300, 9.0f);
  STR_SetLetterEffectParamF(object_, id, 0, 9.0f);
  STR_SetLetterEffectParam(object_, id, 999, 9);
  for (u32 w : Effect(0).x_P) EXPECT_EQ(w, 0u);
  // The float routine keeps the value's bits as they are.
  const float odd = Float(0x7FC00123u);
  // A NaN with extra bits set, and below it a negative zero, would reveal any arithmetic or
  // normalising on the way to the word.
  STR_SetLetterEffectParamF(object_, id, 553, odd);
  EXPECT_EQ(Effect(0).x_P[3], 0x7FC00123u);
  STR_SetLetterEffectParamF(object_, id, 150, -0.0f);
  EXPECT_EQ(Effect(0).x_P[0], 0x80000000u);
}

TEST_F(LetterEffects, ASetterFindsAnEffectThatIsNotCurrent) {
  const i32 a = STR_AddLetterEffect(object_, 4, 0, 0, 1);
  STR_AddLetterEffect(object_, 4, 1, 0, 1);
  // The second effect is current here, so the setter has to search by id, and the one it finds
  // becomes current.
  STR_SetLetterEffectParam(object_, a, 400, 77);
  EXPECT_EQ(Effect(0).x_P[2], 77u);
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, &Effect(0));
  STR_FindLetterEffect(text_, 12345);
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, nullptr);
  // A current effect of another text is not taken for this one's.
  STR_tdst_Text* other = nullptr;
  OBJ_tdst_GameObject* second = NewTextObject(&other);
  const i32 b = STR_AddLetterEffect(second, 4, 0, 0, 1);
  // The id matches the current effect, but that effect belongs to the second text. The setter must
  // check the owner as well as the id, and so writes to neither text.
  STR_SetLetterEffectParam(object_, b, 400, 5);
  EXPECT_EQ(other->ast_Effect[0].x_P[2], 0u);
  EXPECT_EQ(Effect(0).x_P[2], 77u);
  EXPECT_EQ(Effect(1).x_P[2], 0u);
}

TEST_F(LetterEffects, ADestroyedTextIsForgotten) {
  STR_tdst_Text* other = nullptr;
  OBJ_tdst_GameObject* second = NewTextObject(&other);
  STR_AddLetterEffect(second, 4, 0, 0, 1);
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, &other->ast_Effect[0]);
  // The visual's pointer goes first, so that neither the object nor TearDown reaches the text once
  // the release has destroyed it.
  OBJ_pst_GetVisual(second)->pst_GraphicObject = nullptr;
  GRO_Release(&other->st_Header);
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, nullptr);
  // Reinitialising a text drops its effects and the memory of them.
  STR_AddLetterEffect(object_, 4, 0, 0, 1);
  STR_Reinit(&text_->st_Header);
  EXPECT_EQ(text_->uc_NbEffects, 0);
  EXPECT_EQ(STR_gpst_CurrentLetterEffect, nullptr);
}

TEST_F(LetterEffects, FadeAndColourChangeOverTheirRangeOnly) {
  Frame();
  const u32 white = Color(0);
  const i32 fade = STR_AddLetterEffect(object_, 1, 1, 1, 2);  // E, F
  STR_SetLetterEffectParamF(object_, fade, 150, 0.2f);
  const i32 change = STR_AddLetterEffect(object_, 4, 0, 0, 1);  // A
  STR_SetLetterEffectParamF(object_, change, 450, 0.1f);
  STR_SetLetterEffectParam(object_, change, 400, static_cast<i32>(kA));
  STR_SetLetterEffectParam(object_, change, 401, static_cast<i32>(kB));
  // The fade is coloured from the time elapsed before the frame: 0, 0.05 / 0.2 = 0.25, and so on.
  // The effect is removed in the frame that completes its duration, so a blend of 1 is never
  // drawn.
  const float fades[] = {0.0f, 0.25f, 0.5f, 0.75f};
  const float changes[] = {0.0f, 0.5f};
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    Frame();
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(Color(4, c), COLOR_Blend(white, 0, fades[f]));
      EXPECT_EQ(Color(5, c), COLOR_Blend(white, 0, fades[f]));
      EXPECT_EQ(Color(3, c), white);
      EXPECT_EQ(Color(6, c), white);
      EXPECT_EQ(Color(1, c), white);
      if (f < 2) {
        EXPECT_EQ(Color(0, c), COLOR_Blend(kA, kB, changes[f]));
      }
    }
    if (f >= 2) {
      EXPECT_EQ(Color(0), white);  // ended after its 0.1 s
    }
  }
  // The fade ends after its duration: the letters show as before.
  EXPECT_EQ(text_->uc_NbEffects, 0);
  Frame();
  EXPECT_EQ(Color(4), white);
}

TEST_F(LetterEffects, SmoothAndPlainBlinks) {
  ENG_gf_FrameTime = 0.05f;  // half a half period
  const i32 smooth = STR_AddLetterEffect(object_, 2, 0, 0, 1);
  STR_SetLetterEffectParamF(object_, smooth, 250, 0.1f);
  STR_SetLetterEffectParam(object_, smooth, 200, static_cast<i32>(kA));
  STR_SetLetterEffectParam(object_, smooth, 201, static_cast<i32>(kB));
  // Option 1 selects the smooth blink; the plain one below leaves the option at 0.
  STR_SetLetterEffectParam(object_, smooth, 0, 1);
  // A count of -1 runs to the end of the sub-string, here letters 3 to 6.
  const i32 plain = STR_AddLetterEffect(object_, 2, 1, 0, -1);
  STR_SetLetterEffectParamF(object_, plain, 250, 0.1f);
  STR_SetLetterEffectParam(object_, plain, 200, static_cast<i32>(kA));
  STR_SetLetterEffectParam(object_, plain, 201, static_cast<i32>(kB));
  // Both blinks repeat after two half periods, 0.2 s or four frames. The smooth one reaches A in
  // the second frame and B in the fourth; the plain one holds B for two frames, then A for two.
  const float blends[] = {0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
  const u32 plains[] = {kB, kB, kA, kA, kB, kB};
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    Frame();
    EXPECT_EQ(Color(0, 3), COLOR_Blend(kA, kB, blends[f]));
    for (int l = 3; l < 7; ++l) EXPECT_EQ(Color(l, 2), plains[f]);
  }
  EXPECT_EQ(text_->uc_NbEffects, 2);  // blinks run until removed
}

TEST_F(LetterEffects, AHiddenSubStringKeepsItsEffectsAndTheirClocksStand) {
  const i32 fade = STR_AddLetterEffect(object_, 1, 1, 0, -1);
  STR_SetLetterEffectParamF(object_, fade, 150, 0.1f);
  for (u32 flag : {0x400u, 0x800u}) {
    STR_SetStringFlags(text_, 1, STR_GetStringFlags(text_, 1) | flag);
    // Five frames are 0.25 s, well past the fade's 0.1 s, so the effect survives only if its
    // clock, word 1, does not run while the sub-string is hidden.
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(text_->uc_NbEffects, 1);
    EXPECT_EQ(Effect(0).x_P[1], 0u);
    STR_SetStringFlags(text_, 1, STR_GetStringFlags(text_, 1) & ~flag);
  }
  Frame();
  Frame();
  EXPECT_EQ(text_->uc_NbEffects, 0);
  // An effect on a sub-string that does not exist ends at once.
  STR_AddLetterEffect(object_, 2, 64, 0, 1);
  Frame();
  EXPECT_EQ(text_->uc_NbEffects, 0);
}

// When the fade ends, the colour change moves from slot 1 to slot 0. The pass must run slot 0
// again; moving on would skip the change for a frame, leaving its clock at 0 and the letter white.
TEST_F(LetterEffects, AnEndedEffectsSlotRunsTheLastEffectInTheSamePass) {
  STR_AddLetterEffect(object_, 1, 0, 0, 1);  // no duration: ends at once
  const i32 last = STR_AddLetterEffect(object_, 4, 1, 0, 1);
  STR_SetLetterEffectParamF(object_, last, 450, 1.0f);
  STR_SetLetterEffectParam(object_, last, 400, static_cast<i32>(kA));
  STR_SetLetterEffectParam(object_, last, 401, static_cast<i32>(kA));
  Frame();
  ASSERT_EQ(text_->uc_NbEffects, 1);
  EXPECT_EQ(Effect(0).l_Id, last);
  EXPECT_FLOAT_EQ(Float(Effect(0).x_P[1]), 0.05f);  // ran once, in the first slot
  EXPECT_EQ(Color(3), kA);
}

TEST_F(LetterEffects, EffectsOfNoDurationGiveNumbersNotNaN) {
  // Fade, colour change and shake of no duration, and a blink of no half
  // period: the quotient is taken as 1.
  Frame();
  const u32 white = Color(0);
  std::vector<MATH_tdst_Vector> before = g_points;
  const i32 fade = STR_AddLetterEffect(object_, 1, 0, 0, 1);
  const i32 change = STR_AddLetterEffect(object_, 4, 0, 1, 1);
  STR_SetLetterEffectParam(object_, change, 400, static_cast<i32>(kA));
  STR_SetLetterEffectParam(object_, change, 401, static_cast<i32>(kB));
  const i32 shake = STR_AddLetterEffect(object_, 6, 0, 2, 1);
  // Large amplitudes make the check below meaningful: with the quotient at 1 the shake's factor is
  // (1 - 1)^2 = 0, so letter 2 must stay exactly in place.
  STR_SetLetterEffectParamF(object_, shake, 650, 5.0f);
  STR_SetLetterEffectParamF(object_, shake, 651, 5.0f);
  const i32 blink = STR_AddLetterEffect(object_, 2, 1, 0, 1);
  STR_SetLetterEffectParam(object_, blink, 0, 1);
  STR_SetLetterEffectParam(object_, blink, 200, static_cast<i32>(kA));
  STR_SetLetterEffectParam(object_, blink, 201, static_cast<i32>(kB));
  (void)fade;
  Frame();
  EXPECT_EQ(Color(0), COLOR_Blend(white, 0, 1.0f));
  EXPECT_EQ(Color(1), kB);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Point(2, c).x, before[8 + c].x);
    EXPECT_EQ(Point(2, c).y, before[8 + c].y);
  }
  EXPECT_EQ(Color(3), kB);  // 2 h^2 = 2: all the way to B
  EXPECT_EQ(text_->uc_NbEffects, 1);  // only the blink is left
}

TEST_F(LetterEffects, WaveAndShakeMoveTheQuadsOfTheirLetters) {
  Frame();
  const std::vector<MATH_tdst_Vector> rest = g_points;
  const i32 wave = STR_AddLetterEffect(object_, 5, 1, 0, 2);  // D, E
  STR_SetLetterEffectParamF(object_, wave, 550, 0.001f);
  STR_SetLetterEffectParamF(object_, wave, 551, 3.0f);
  STR_SetLetterEffectParamF(object_, wave, 552, 0.5f);
  STR_SetLetterEffectParamF(object_, wave, 553, 0.2f);
  Frame();
  for (int l = 3; l < 5; ++l) {
    // One centre per quad gives all four corners the same shift, so a letter keeps its shape while
    // its neighbour moves by another amount. In this first frame the factor 0.2 equals the full
    // duration, and the absolute sine means y can only decrease.
    const float cx = (rest[4 * l].x + rest[4 * l + 2].x) / 2.0f;
    const float dy = 0.001f * 0.2f * 0.2f * std::fabs(MATH_FastSin(3.0f * 0.2f + cx * 0.5f));
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(Point(l, c).y, rest[4 * l + c].y - dy);
      EXPECT_EQ(Point(l, c).x, rest[4 * l + c].x);
    }
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Point(5, c).y, rest[20 + c].y);
  for (int f = 0; f < 4; ++f) Frame();
  EXPECT_EQ(text_->uc_NbEffects, 0);  // 0.2 s at 0.05 s a frame

  // Shake: each quad moves whole, by (1 - elapsed / duration)^2 of a draw
  // in the amplitudes; x along, y against the draw.
  plat::SRand(7);
  const i32 shake = STR_AddLetterEffect(object_, 6, 0, 0, 2);
  STR_SetLetterEffectParamF(object_, shake, 650, 4.0f);
  STR_SetLetterEffectParamF(object_, shake, 651, 2.0f);
  STR_SetLetterEffectParamF(object_, shake, 652, 0.1f);
  Frame();
  // Seeding again replays the numbers the frame used. The match relies on one pair per letter, x
  // before y, in letter order, with no other draw in between.
  plat::SRand(7);
  for (int l = 0; l < 2; ++l) {
    const float dx = MATH_RandFloat(-4.0f, 4.0f), dy = MATH_RandFloat(-2.0f, 2.0f);
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(Point(l, c).x, rest[4 * l + c].x + dx);
      EXPECT_FLOAT_EQ(Point(l, c).y, rest[4 * l + c].y - dy);
    }
  }
  EXPECT_EQ(Point(2, 0).x, rest[8].x);
  Frame();  // half way: a quarter of the draw
  Frame();
  EXPECT_EQ(text_->uc_NbEffects, 0);
}

TEST_F(LetterEffects, AGradientSpansTheRangesCorners) {
  const i32 g = STR_AddLetterEffect(object_, 3, 0, 0, -1);
  STR_SetLetterEffectParam(object_, g, 300, static_cast<i32>(0xFF000000u));
  STR_SetLetterEffectParam(object_, g, 301, static_cast<i32>(0xFFFF0000u));
  STR_SetLetterEffectParam(object_, g, 302, static_cast<i32>(0xFF00FF00u));
  STR_SetLetterEffectParam(object_, g, 303, static_cast<i32>(0xFF0000FFu));
  Frame();
  // The first point takes the first corner; the last quad's third point the
  // far corner.
  EXPECT_EQ(Color(0, 0), 0xFF000000u);
  EXPECT_EQ(Color(2, 2), 0xFF00FF00u);
  const MATH_tdst_Vector& o = Point(0, 0);
  const float w = Point(2, 2).x - o.x, h = Point(2, 2).y - o.y;
  for (int l = 0; l < 3; ++l)
    for (int c = 0; c < 4; ++c) {
      const float u = (Point(l, c).x - o.x) / w, v = (Point(l, c).y - o.y) / h;
      // The four colours go round the rectangle: 300 and 301 lie along v = 0, 303 and 302 along v
      // = 1. At u = 0, v = 1 the result is therefore colour 303, and at u = 1, v = 1 it is 302.
      EXPECT_EQ(Color(l, c), COLOR_Blend(COLOR_Blend(0xFF000000u, 0xFFFF0000u, u),
                                         COLOR_Blend(0xFF0000FFu, 0xFF00FF00u, u), v));
    }
  EXPECT_EQ(Color(3), 0xFFFFFFFFu);
  // The gradient uses words 0 to 3 for its colours and has no duration, so it stays after being
  // drawn.
  EXPECT_EQ(text_->uc_NbEffects, 1);
}

}  // namespace

}  // namespace letter_effects_test
