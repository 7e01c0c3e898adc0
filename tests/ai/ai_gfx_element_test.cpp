// Screen-element functions: elements put into the slots of a screen-element
// set effect by its key, read and changed in place.
#include <gtest/gtest.h>

#include "ai_call_fixture.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_object.h"
#include "effects/gfx/gfx_screen_quad.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace ai_gfx_element_test {

using namespace aitest;

// Raised by the Probe destructor and set back to 0 in SetUp, so a test reads the deletions of its
// own run.
int g_deleted = 0;

// An element that counts its deletion.
class Probe : public GFX_CQuadElement1 {
 public:
  Probe() : GFX_CQuadElement1(1, 0, 0, 0, 0, 0, 0) {}
  ~Probe() override { ++g_deleted; }
};

// Each test gets a zeroed world whose fixed list holds one effect of type 24 under kKey. The tests
// reach the slots in two ways: through the script functions by key, and directly through set_.
class AiGfxElement : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    g_deleted = 0;
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    saved_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
    // An assertion, not an expectation, because the next line dereferences the effect found under
    // this key.
    ASSERT_EQ(GFX_CreateWithKey(&world_->pst_GFXFixedList, 24, kKey, nullptr), kKey);
    set_ = static_cast<GFX_tdst_ElementSet*>(GFX_GetEffect(&world_->pst_GFXFixedList, kKey)->p_Data);
  }
  // The list head lies inside world_, so the effects are destroyed before the block is freed. The
  // global is put back first as well and so does not point at freed memory.
  void TearDown() override {
    GFX_DestroyList(&world_->pst_GFXFixedList);
    WOR_gpst_CurrentWorld = saved_;
    MEM_Free(world_);
    GFX_FreeSharedGeometry();
    AiCall::TearDown();
  }

  // A quad element of the class through its function (15453-15456).
  void Quad(u16 id, i32 key, i32 slot, i32 flags = 1, i32 main = 0, i32 second = -1) {
    // The four quad functions take the same argument list, so the id alone picks the class. The
    // fixed floats 0.1 to 0.4 are what the creation test looks for in f_X and f_H.
    Call(id, Object(), {I(key), I(slot), I(flags), F(0.1f), F(0.2f), F(0.3f), F(0.4f), I(main), I(second)});
  }

  static constexpr i32 kKey = 700;
  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_ = nullptr;
  // Borrowed from the effect's data; it is not freed here and is valid until TearDown destroys the
  // list.
  GFX_tdst_ElementSet* set_ = nullptr;
};

TEST_F(AiGfxElement, CreationFillsTheSlotWithTheClassAndItsValues) {
  // The main material 0x105 is 261; its low byte 0x05 is what the element keeps.
  Quad(15454, kKey, 0, 0x101, 0x105, 2);
  auto* bar = dynamic_cast<GFX_CQuadElement1*>(set_->apst_Elements[0]);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->ul_Flags, 0x101u);
  EXPECT_FLOAT_EQ(bar->f_X, 0.1f);
  EXPECT_FLOAT_EQ(bar->f_H, 0.4f);
  EXPECT_EQ(bar->c_MainMaterial, 5);  // the low byte
  EXPECT_EQ(bar->c_SecondMaterial, 2);
  // Ids and class numbers do not run in step: 15454 makes class 1, 15455 class 2, 15453 class 3
  // and 15456 class 4.
  Quad(15455, kKey, 1);
  Quad(15453, kKey, 2);
  Quad(15456, kKey, 3);
  EXPECT_NE(dynamic_cast<GFX_CQuadElement2*>(set_->apst_Elements[1]), nullptr);
  EXPECT_NE(dynamic_cast<GFX_CQuadElement3*>(set_->apst_Elements[2]), nullptr);
  EXPECT_NE(dynamic_cast<GFX_CQuadElement4*>(set_->apst_Elements[3]), nullptr);
  // Object elements draw the applied object.
  OBJ_tdst_GameObject* o = Object();
  Call(15450, o, {I(kKey), I(4), I(1)});
  Call(15451, o, {I(kKey), I(5), I(1)});
  Call(15452, o, {I(kKey), I(6), I(1), F(0.25f), F(0.75f)});
  // Checked after three creations from o: the applied object must again be the current one.
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
  auto* e1 = dynamic_cast<GFX_CObjectElement1*>(set_->apst_Elements[4]);
  auto* e3 = dynamic_cast<GFX_CObjectElement3*>(set_->apst_Elements[6]);
  ASSERT_NE(e1, nullptr);
  ASSERT_NE(e3, nullptr);
  EXPECT_NE(dynamic_cast<GFX_CObjectElement2*>(set_->apst_Elements[5]), nullptr);
  EXPECT_EQ(e1->pst_Object, o);
  EXPECT_EQ(e3->pst_Object, o);
  EXPECT_FLOAT_EQ(e3->f_UStart, 0.25f);
  EXPECT_FLOAT_EQ(e3->f_UEnd, 0.75f);
  // The gauge bar's value starts at 1, the others at 0.
  EXPECT_FLOAT_EQ(Call(15462, Object(), {I(kKey), I(0)}, Val::F).f, 1.0f);
  EXPECT_FLOAT_EQ(Call(15462, Object(), {I(kKey), I(1)}, Val::F).f, 0.0f);
}

TEST_F(AiGfxElement, ElementInAnOccupiedSlotReplacesAndDeletesTheOld) {
  // Placed in the slot directly, so that the set owns it and its deletion can be counted. The
  // ratio of 0.5 would show up below if the new element took over the old one's state.
  set_->apst_Elements[9] = new Probe();
  set_->apst_Elements[9]->f_Ratio = 0.5f;
  Quad(15455, kKey, 9);
  // Exactly 1: a leaked element would leave 0, and a second deletion would give 2.
  EXPECT_EQ(g_deleted, 1);
  EXPECT_NE(dynamic_cast<GFX_CQuadElement2*>(set_->apst_Elements[9]), nullptr);
  EXPECT_FLOAT_EQ(Call(15446, Object(), {I(kKey), I(9)}, Val::F).f, 0.0f);
  EXPECT_FLOAT_EQ(Call(15462, Object(), {I(kKey), I(9)}, Val::F).f, 0.0f);
}

TEST_F(AiGfxElement, AccessorsReadAndChangeTheElement) {
  // Slot 63 is the last of the 64, so the accessors are tried at the upper edge of the array.
  Quad(15456, kKey, 63, 0x10);
  OBJ_tdst_GameObject* o = Object();
  // Flags: bits OR (flags AND NOT mask); mask 0 only adds bits.
  Call(15445, o, {I(kKey), I(63), I(0x3), I(0)});
  // 0x3 OR (0x10 AND NOT 0) = 0x13.
  EXPECT_EQ(Call(15444, o, {I(kKey), I(63)}, Val::I).i, 0x13);
  Call(15445, o, {I(kKey), I(63), I(0x100), I(0x12)});
  // 0x100 OR (0x13 AND NOT 0x12) = 0x100 OR 0x01 = 0x101; the bit outside the mask survives.
  EXPECT_EQ(Call(15444, o, {I(kKey), I(63)}, Val::I).i, 0x101);
  Call(15447, o, {I(kKey), I(63), F(0.75f)});
  EXPECT_FLOAT_EQ(Call(15446, o, {I(kKey), I(63)}, Val::F).f, 0.75f);
  // An int argument for a float value: 2 must read back as 2.0, not as the bit pattern of the int.
  Call(15449, o, {I(kKey), I(63), I(2)});
  EXPECT_FLOAT_EQ(Call(15448, o, {I(kKey), I(63)}, Val::F).f, 2.0f);
  Call(15463, o, {I(kKey), I(63), F(3.5f)});
  EXPECT_FLOAT_EQ(Call(15462, o, {I(kKey), I(63)}, Val::F).f, 3.5f);
  Call(15464, o, {I(kKey), I(63), F(0.5f), F(0.0f), F(1.0f), F(0.5f)});
  auto* quad = static_cast<GFX_CQuadElement4*>(set_->apst_Elements[63]);
  EXPECT_FLOAT_EQ(quad->af_Params[0], 0.5f);
  EXPECT_FLOAT_EQ(quad->af_Params[3], 0.5f);
  // The main material comes as the float 3.4 and is stored as 3; the second comes as the int -1
  // and keeps its sign.
  Call(15465, o, {I(kKey), I(63), F(0.6f), F(0.7f), F(0.8f), F(0.9f), F(3.4f), I(-1)});
  EXPECT_FLOAT_EQ(quad->f_X, 0.6f);
  EXPECT_FLOAT_EQ(quad->f_H, 0.9f);
  EXPECT_EQ(quad->c_MainMaterial, 3);
  EXPECT_EQ(quad->c_SecondMaterial, -1);
  EXPECT_FALSE(quad->st_FlashClock.b_Running);
  Call(15461, o, {I(kKey), I(63)});
  EXPECT_TRUE(quad->st_FlashClock.b_Running);
  // The gauge bar keeps its own parameters.
  Quad(15454, kKey, 0);
  Call(15464, o, {I(kKey), I(0), F(0.5f), F(0.0f), F(1.0f), F(0.5f)});
  // The same four numbers were given to the class 4 quad above, which stored 0.5 here.
  EXPECT_FLOAT_EQ(static_cast<GFX_CQuadElement1*>(set_->apst_Elements[0])->af_Params[0], 0.8125f);
}

TEST_F(AiGfxElement, BytesAreTruncatedAndTheIntensityLimited) {
  Quad(15453, kKey, 5);
  GFX_CScreenElement* e = set_->apst_Elements[5];
  struct Case {
    // a goes to the highlight material, b to the intensity and c to the flash material. The
    // materials are signed bytes that drop the fraction (-2.9 gives -2), while the intensity is
    // held within 0 to 255 (300 gives 255, -4 gives 0).
    float a, b, c;
    i8 highlight;
    u8 intensity;
    i8 flash;
  } cases[] = {
      {1.0f, 300.0f, 2.0f, 1, 255, 2},
      {-1.0f, -4.0f, 3.9f, -1, 0, 3},
      {5.9f, 2.9f, -2.9f, 5, 2, -2},
      {0.0f, 255.9f, 0.0f, 0, 255, 0},
      {0.0f, 1e20f, 0.0f, 0, 0, 0},  // beyond the int range: the lowest int, limited to 0
  };
  // One element serves all the rows, so each call has to overwrite what the row before left. The
  // value b differs in every row and therefore names the failing one in the messages.
  for (const Case& c : cases) {
    Call(15459, Object(), {I(kKey), I(5), F(c.a), F(c.b), F(c.c)});
    EXPECT_EQ(e->c_HighlightMaterial, c.highlight) << c.b;
    EXPECT_EQ(e->uc_Intensity, c.intensity) << c.b;
    EXPECT_EQ(e->c_FlashMaterial, c.flash) << c.b;
  }
  // Ints are taken as they are.
  Call(15459, Object(), {I(kKey), I(5), I(7), I(300), I(-3)});
  EXPECT_EQ(e->c_HighlightMaterial, 7);
  // The limit holds for ints too: 300 becomes 255, while 7 and -3 pass unchanged.
  EXPECT_EQ(e->uc_Intensity, 255);
  EXPECT_EQ(e->c_FlashMaterial, -3);
}

TEST_F(AiGfxElement, NoSetOrNoElementChangesNothingAndReadsZero) {
  Quad(15454, kKey, 1, 0x7);
  set_->apst_Elements[1]->f_Ratio = 0.5f;
  GFX_CScreenElement* kept = set_->apst_Elements[1];
  OBJ_tdst_GameObject* o = Object();
  // A key with no effect, an empty slot, slots outside the array.
  const std::pair<i32, i32> missing[] = {{kKey + 1, 1}, {1500, 1}, {3000, 1}, {kKey, 2},
                                         {kKey, 64},    {kKey, -1}, {kKey, 1000}};
  for (auto [key, slot] : missing) {
    EXPECT_EQ(Call(15444, o, {I(key), I(slot)}, Val::I).i, 0) << key << " " << slot;
    EXPECT_EQ(Call(15446, o, {I(key), I(slot)}, Val::F).f, 0.0f);
    EXPECT_EQ(Call(15448, o, {I(key), I(slot)}, Val::F).f, 0.0f);
    EXPECT_EQ(Call(15462, o, {I(key), I(slot)}, Val::F).f, 0.0f);
    Call(15445, o, {I(key), I(slot), I(0x100), I(0)});
    Call(15447, o, {I(key), I(slot), F(0.9f)});
    Call(15449, o, {I(key), I(slot), F(0.9f)});
    Call(15459, o, {I(key), I(slot), F(1.0f), F(1.0f), F(1.0f)});
    Call(15461, o, {I(key), I(slot)});
    Call(15463, o, {I(key), I(slot), F(0.9f)});
    Call(15464, o, {I(key), I(slot), F(1), F(1), F(1), F(1)});
    Call(15465, o, {I(key), I(slot), F(1), F(1), F(1), F(1), I(1), I(1)});
    // Slot 2 of the real set is empty but valid. A creation there would succeed and break the
    // check at the end that the other slots are null.
    if (key != kKey || slot != 2) {
      // Creation without a place: the new element is deleted at once.
      Quad(15453, key, slot);
      Call(15450, o, {I(key), I(slot), I(1)});
    }
  }
  // The setters above used values that differ from this element's state, such as 0x100 for the
  // flags and 0.9 for the ratio, so a write to the wrong slot would show here.
  EXPECT_EQ(set_->apst_Elements[1], kept);
  EXPECT_EQ(kept->ul_Flags, 0x7u);
  EXPECT_FLOAT_EQ(kept->f_Ratio, 0.5f);
  EXPECT_EQ(kept->uc_Intensity, 255);
  EXPECT_FALSE(kept->st_FlashClock.b_Running);
  for (i32 i = 0; i < 64; ++i) {
    if (i != 1) {
      EXPECT_EQ(set_->apst_Elements[i], nullptr) << i;
    }
  }
}

TEST_F(AiGfxElement, AnEffectOfAnotherTypeIsNoSet) {
  Quad(15454, kKey, 0);
  GFX_tdst_Effect* effect = GFX_GetEffect(&world_->pst_GFXFixedList, kKey);
  // Only the type byte changes; the data and its element stay in place. A read of 0 where the
  // flags are 1 therefore shows that the type is checked before the data is used.
  effect->c_Type = 23;
  EXPECT_EQ(Call(15444, Object(), {I(kKey), I(0)}, Val::I).i, 0);
  Quad(15455, kKey, 0);
  effect->c_Type = 24;
  // Still class 1: the creation of a class 2 quad while the type was 23 did not replace it.
  EXPECT_NE(dynamic_cast<GFX_CQuadElement1*>(set_->apst_Elements[0]), nullptr);
  EXPECT_EQ(Call(15444, Object(), {I(kKey), I(0)}, Val::I).i, 1);
}

}  // namespace ai_gfx_element_test
