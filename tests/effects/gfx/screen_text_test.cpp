// Screen text (type 19) and object redraw (type 17): the letters built from
// a sub-string of the owner's text visual, their five seconds on screen with
// the fade-in, and the owner drawn again elsewhere and put back as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/gfx/gfx_screen_text.h"
#include "gfx/color/color.h"
#include "gfx/str/str.h"
#include "overlay_fixture.h"

namespace screen_text_test {

using namespace overlay_test;

// ---------------------------------------------------------------------------
// Screen text.

class ScreenText : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    STR_Init();
    // This owner is separate from the fixture's owner_, whose visual holds no text, so the tests
    // can try both kinds.
    textOwner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    text_ = STR_CreateText(8);
    // The visual gets a plain pointer below, so the one reference counted here is the one TearDown
    // gives back with GRO_Release.
    text_->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(textOwner_)->pst_GraphicObject = &text_->st_Header;
    // Font page 0 is current; page 1 has no font record.
    font_ = static_cast<STR_tdst_Font*>(MEM_AllocZeroed(sizeof(STR_tdst_Font)));
    // A row holds left u, right u, then the two v values. Rows start at code 32, so 'A' (65) uses
    // row 33.
    font_->ast_Row['A' - 32] = {0.1f, 0.2f, 0.3f, 0.4f};
    font_->ast_Row[0] = {0.5f, 0.6f, 0.7f, 0.8f};
    text_->w_CurrentFont = 0;
    text_->pst_CurrentFont = font_;
    // Sub-string 3: letters 2 to 4 of the pool at (0.25, 0.5).
    STR_tdst_String& s = text_->dst_String.get()[3];
    s.uw_First = 2;
    s.uw_Number = 3;
    s.f_X = 0.25f;
    s.f_Y = 0.5f;
    STR_tdst_Letter* l = text_->dst_Letter.get();
    // Letters are laid out on 640 x 480 units and added to the string's origin: x = 0.25 + 64 /
    // 640 = 0.35, y = 0.5 + 48 / 480 = 0.6.
    l[2] = {'A', 64, 48, 32, 24, 0};
    l[3] = {10, 96, 48, 16, 24, 0};
    // The bits above the low byte select the font page, so 0x100 puts this 'B' on page 1.
    l[4] = {'B' | 0x100u, 112, 48, 32, 24, 0};
  }
  void TearDown() override {
    // The effects point at textOwner_ and go first. The visual is then cleared before the text is
    // released, so the owner is removed without a pointer to it, and the string module closes
    // last.
    GFX_DestroyList(&list_);
    OBJ_pst_GetVisual(textOwner_)->pst_GraphicObject = nullptr;
    GRO_Release(&text_->st_Header);
    OBJ_GameObject_Remove(textOwner_, 0);
    MEM_Free(font_);
    STR_Close();
    OverlayTest::TearDown();
  }
  u16 MakeText() {
    const i32 key = GFX_Create(&list_, 19, textOwner_);
    // Creation reports failure as -1, which has to be checked before the cast turns it into the
    // valid-looking key 0xFFFF. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_GE(key, 0);
    GFX_SetFlag(list_, static_cast<u16>(key), 0, 1);
    return static_cast<u16>(key);
  }
  GFX_tdst_ScreenText* S(u16 key) { return Data<GFX_tdst_ScreenText>(key); }

  OBJ_tdst_GameObject* textOwner_ = nullptr;
  STR_tdst_Text* text_ = nullptr;
  STR_tdst_Font* font_ = nullptr;
};

TEST_F(ScreenText, CreationNeedsATextVisual) {
  EXPECT_EQ(GFX_Create(&list_, 19, owner_), -1);  // a visual without a text
  EXPECT_EQ(GFX_Create(&list_, 19, nullptr), -1);
  const u16 key = MakeText();
  GFX_tdst_ScreenText* s = S(key);
  EXPECT_EQ(s->f_Timer, 5.0f);
  EXPECT_EQ(s->ul_ColorTop, 0xFFFFFFFFu);
  EXPECT_EQ(s->ul_ColorBottom, 0xFFFFFF00u);
  EXPECT_EQ(s->l_NbLetters, 0);
  EXPECT_EQ(s->pst_Object, textOwner_);
  SetI(key, 19101, 0x11223344);
  EXPECT_EQ(GFX_GetIntParam(list_, key, 19101), 0x11223344);
}

TEST_F(ScreenText, WithoutLettersItNeverFinishes) {
  // No sub-string, an empty one, indices out of range, letters past the pool.
  text_->dst_String.get()[5] = {0, 6, 4};
  // In this order: no sub-string, an empty one, entry 5 whose 6 + 4 passes the pool of 8, and two
  // indices beyond the string table.
  const i32 indices[] = {-1, 0, 5, 64, 1000};
  const u16 key = MakeText();
  for (i32 i : indices) {
    SCOPED_TRACE(i);
    SetI(key, 19100, i);
    EXPECT_EQ(S(key)->l_NbLetters, 0);
    EXPECT_EQ(S(key)->dst_Corners, nullptr);
  }
  // Ten seconds pass, twice the display time, yet the timer stays at 5: it only runs once there
  // are letters.
  for (int f = 0; f < 10; ++f) EXPECT_TRUE(Frame(1.0f).empty());
  EXPECT_FALSE(Ended(key));
  EXPECT_EQ(S(key)->f_Timer, 5.0f);
}

TEST_F(ScreenText, LettersAreQuadsInFrontOfTheCameraWithTheirFontRectangles) {
  const u16 key = MakeText();
  SetI(key, 19100, 3);
  ASSERT_EQ(S(key)->l_NbLetters, 3);
  auto d = Frame(4.8f);  // 0.2 s left: full opacity
  ASSERT_EQ(d.size(), 1u);
  const Drawn& q = d[0];
  ASSERT_EQ(q.points.size(), 12u);
  // Each corner has its own UV, four per letter, because every letter shows a different rectangle
  // of the font.
  ASSERT_EQ(q.uvs.size(), 12u);
  ASSERT_EQ(q.tris.size(), 6u);
  // Letter 0 spans 0.35-0.40 x 0.60-0.65 of the viewport.
  EXPECT_TRUE(Near(q.points[0], {234, 308, 0.06f}, 1e-3f));
  // Corners run top left, bottom left, bottom right, top right. In pixels the left edge is 10 +
  // 0.35 * 640 = 234 and the bottom is 20 + 0.65 * 480 = 332.
  EXPECT_TRUE(Near(q.points[1], {234, 332, 0.06f}, 1e-3f));
  EXPECT_TRUE(Near(q.points[2], {266, 332, 0.06f}, 1e-3f));
  EXPECT_TRUE(Near(q.points[3], {266, 308, 0.06f}, 1e-3f));
  EXPECT_TRUE(Near(q.points[4], {266, 308, 0.06f}, 1e-3f));  // letter 1 starts where 0 ends
  struct UV {
    u32 point;
    float u, v;
  };
  const UV uvs[] = {
      {0, 0.1f, 0.4f}, {1, 0.1f, 0.3f}, {2, 0.2f, 0.3f}, {3, 0.2f, 0.4f},  // 'A'
      {4, 0.5f, 0.8f}, {6, 0.6f, 0.7f},                                    // code 10: entry 0
      {8, 0.0f, 0.0f}, {10, 0.0f, 0.0f},                                   // no font record
  };
  for (const UV& u : uvs) {
    // Exact comparison works because the font values are copied without arithmetic. The top
    // corners take the row's last value, 0.4 for 'A', and the bottom ones the third, 0.3.
    EXPECT_EQ(q.uvs[u.point][0], u.u) << u.point;
    EXPECT_EQ(q.uvs[u.point][1], u.v) << u.point;
  }
  // Letter k owns corners 4k to 4k + 3, and points and UVs share the same indices.
  EXPECT_EQ(q.tris[2], (std::array<int, 6>{4, 5, 6, 4, 5, 6}));
  EXPECT_EQ(q.tris[3], (std::array<int, 6>{6, 7, 4, 6, 7, 4}));
  const u32 A = 0xFFFFFFFFu, B = 0xFFFFFF00u;
  // Corners 0 and 3 are the top of a letter and take the first colour; corners 1 and 2 take the
  // second.
  EXPECT_EQ(q.colors, (std::vector<u32>{A, B, B, A, A, B, B, A, A, B, B, A}));
  EXPECT_EQ(q.material, 0);
  EXPECT_EQ(q.drawMask, 0x803u);
}

TEST_F(ScreenText, AlignmentFlagsMoveTheOriginByTheLettersBox) {
  // Flags 0x1 and 0x4 centre the box on the origin, while 0x2 and 0x8 move it back by its whole
  // width or height. With 0x1, x drops by (64 + 144) / 2 = 104, from 234 to 130; with 0x2 by 144 -
  // 64 = 80, to 154. In y, 0x4 takes off 60 and 0x8 takes off 24.
  struct Case {
    u32 flags;
    float x, y;  // first corner, pixels
  };
  // The box spans 64-144 x 48-72 layout units.
  const Case cases[] = {{0x0, 234, 308}, {0x1, 130, 308}, {0x2, 154, 308}, {0x4, 10 + 0.35f * 640, 20 + 0.475f * 480},
                        {0x8, 234, 284}, {0x6, 154, 248}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags belong to the string entry, not to the effect, so they are set before the letters
    // are built from it.
    text_->dst_String.get()[3].ul_Flags = c.flags;
    const u16 key = MakeText();
    SetI(key, 19100, 3);
    auto d = Frame(0.1f);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(Near(d[0].points[0], {c.x, c.y, 0.06f}, 1e-3f))
        << d[0].points[0].x << " " << d[0].points[0].y;
    GFX_Remove(&list_, key);
  }
}

TEST_F(ScreenText, ShowsFiveSecondsFadingInAndARebuildKeepsTheTimer) {
  const u16 key = MakeText();
  SetI(key, 19101, static_cast<i32>(0xFF804020u));
  SetI(key, 19102, static_cast<i32>(0x80FF0000u));
  SetI(key, 19100, 3);
  auto d = Frame(0.1f);  // 4.9 s left: alpha 0.5
  ASSERT_EQ(d.size(), 1u);
  // The blend weight is the time shown times 5, full after 0.2 s. It is written out as a
  // calculation because in floats it comes to slightly less than 0.5.
  EXPECT_EQ(d[0].colors[0], COLOR_Blend(0, 0xFF804020u, (5.0f - 4.9f) * 5.0f));
  EXPECT_EQ(d[0].colors[1], COLOR_Blend(0, 0x80FF0000u, (5.0f - 4.9f) * 5.0f));
  EXPECT_NE(d[0].colors[0], 0xFF804020u);
  // Counted after a frame has been drawn, so that blocks made by the first draw are already
  // included.
  const u32 built = LiveBlocks();
  // A second build: the letters again, the timer goes on.
  text_->dst_String.get()[3].uw_Number = 1;
  SetI(key, 19100, 3);
  EXPECT_EQ(S(key)->l_NbLetters, 1);
  // The count stays equal only if the rebuild frees the old letter arrays when it makes the new
  // ones.
  EXPECT_EQ(LiveBlocks(), built);
  EXPECT_FLOAT_EQ(S(key)->f_Timer, 4.9f);
  d = Frame(0.2f);  // 4.7 s left: full colours
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].points.size(), 4u);
  EXPECT_EQ(d[0].colors[0], 0xFF804020u);
  EXPECT_EQ(d[0].colors[2], 0x80FF0000u);
  EXPECT_EQ(Frame(4.6f).size(), 1u);  // 0.1 s left
  EXPECT_TRUE(Frame(0.2f).empty());
  EXPECT_TRUE(Ended(key));
  // An ended effect stays in the list until the next frame, which removes it even with no time
  // passing.
  Frame(0.0f);
  EXPECT_EQ(Effect(key), nullptr);
  // The effect, its record and its two letter arrays are given back.
  EXPECT_EQ(LiveBlocks(), built - 4);
}

// ---------------------------------------------------------------------------
// Object redraw.

struct Seen {
  MATH_tdst_Vector pos;
  u32 status;
  u8 fade;
};
std::vector<Seen> g_seen;

// A nonzero result from the pre-render step lets the draw go on to Render.
i32 DrawAlways(OBJ_tdst_Visual*, GRO_tdst_Object**) { return 1; }
i32 g_matrices = 0;
i32 CountMatrix(const MATH_tdst_Matrix*) { return ++g_matrices; }
// The values are copied during the draw, since the owner is already restored when Frame returns.
// The list is global because Render is a plain function pointer with no room for a context.
void RecordOwner(OBJ_tdst_GameObject* o) { g_seen.push_back({o->pst_Matrix->T, o->ul_StatusFlags, o->uc_Fade}); }

class Redraw : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_seen.clear();
    dd_->st_Driver.SetMatrix = CountMatrix;
    // The owner shows a plain graphic object whose draw records the owner.
    GRO_gast_TypeTable[GRO_Cl_Default].PreRender = DrawAlways;
    GRO_gast_TypeTable[GRO_Cl_Default].Render = RecordOwner;
    shown_ = GRO_CreateEmpty(GRO_Cl_Default);
    OBJ_pst_GetVisual(owner_)->pst_GraphicObject = shown_;
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner_);
    MATH_SetIdentityMatrix(m);
    // A position with three different nonzero values tells an offset from a world position and
    // shows up swapped axes.
    m->T = {5, 6, 7};
    owner_->ul_StatusFlags = 0x100;
  }
  void TearDown() override {
    GFX_DestroyList(&list_);
    OBJ_pst_GetVisual(owner_)->pst_GraphicObject = nullptr;
    // The visual held only a plain pointer, so the count is set to one to make this release the
    // last.
    shown_->l_RefCount = 1;
    GRO_Release(shown_);
    OverlayTest::TearDown();
  }
  GRO_tdst_Object* shown_ = nullptr;
};

TEST_F(Redraw, CreationNeedsAVisualOrAnAnimation) {
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  EXPECT_EQ(GFX_Create(&list_, 17, bare), -1);
  EXPECT_EQ(GFX_Create(&list_, 17, nullptr), -1);
  OBJ_GameObject_Remove(bare, 0);
  const u16 key = Make(17);
  EXPECT_TRUE(Near(Data<GFX_tdst_ObjectRedraw>(key)->st_Pos, {1, 1, 1}));
  SetF(key, 17000, 2.5f);
  EXPECT_EQ(GFX_GetFloatParam(list_, key, 17000), 2.5f);
}

// Each case draws the owner once elsewhere, then checks that matrix, fade and status are back. The
// offset adds to the position, (5, 6, 7) + (1, 2, 3) = (6, 8, 10); the screen point becomes 10 +
// 0.5 * 640 = 330 and 20 + 0.25 * 480 = 140, with z kept as depth.
TEST_F(Redraw, TheCopyIsPlacedByTheFlagsAndTheOwnerIsPutBack) {
  struct Case {
    u16 flags;
    MATH_tdst_Vector pos;
    MATH_tdst_Vector drawnAt;
    u8 fade, drawnFade;
  };
  const Case cases[] = {
      {0x000, {1, 1, 1}, {1, 1, 1}, 0, 1},          // the default: near the world origin
      {0x000, {-3, 2, 9}, {-3, 2, 9}, 200, 200},    // a world position
      {0x100, {1, 2, 3}, {6, 8, 10}, 0, 1},         // an offset
      {0x200, {0.5f, 0.25f, 3}, {330, 140, 3}, 9, 9},  // a screen point and depth
      {0x300, {1, 2, 3}, {6, 8, 10}, 0, 1},         // the offset comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    owner_->uc_Fade = c.fade;
    const MATH_tdst_Matrix before = *OBJ_pst_GetAbsoluteMatrix(owner_);
    const u16 key = Make(17);
    // GFX_SetFlag takes a bit number, so 8 stands for 0x100 and 9 for 0x200.
    if (c.flags & 0x100) GFX_SetFlag(list_, key, 8, 1);
    if (c.flags & 0x200) GFX_SetFlag(list_, key, 9, 1);
    SetV(key, 17200, c.pos.x, c.pos.y, c.pos.z);
    g_seen.clear();
    Frame(0.1f);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_TRUE(Near(g_seen[0].pos, c.drawnAt, 1e-3f)) << g_seen[0].pos.x << " " << g_seen[0].pos.y;
    // Bit 0x2 is added to the owner's 0x100 for the time of the draw only.
    EXPECT_EQ(g_seen[0].status, 0x102u);
    // A fade of 0 is raised to 1 for the draw; other values, such as 9 or 200, pass unchanged.
    EXPECT_EQ(g_seen[0].fade, c.drawnFade);
    // Comparing bytes also catches the small rounding error that subtracting an offset again could
    // leave.
    EXPECT_EQ(std::memcmp(OBJ_pst_GetAbsoluteMatrix(owner_), &before, sizeof before), 0);
    EXPECT_EQ(owner_->uc_Fade, c.fade);
    EXPECT_EQ(owner_->ul_StatusFlags, 0x100u);
    // It never finishes.
    Frame(10.0f);
    EXPECT_FALSE(Ended(key));
    GFX_Remove(&list_, key);
  }
}

}  // namespace screen_text_test
