// The effect manager: creation in the three lists and their keys, lookup,
// destruction, flags and parameters by id, and the draw-and-age pass.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace effect_test {

// The record of the test types: one field of every kind.
struct Rec {
  float f;
  i8 b;
  // Sits right after the one-byte field, so it stays zero only if a write to b stores a single
  // byte; the parameter test checks it.
  u8 pad;
  i16 s;
  i32 l;
  MATH_tdst_Vector v;
  OBJ_tdst_GameObject* o;
  i32 dying;  // asks for a fade before removal
  // Set by MarkDyingRec, so a test can tell that the hook ran and asked for the effect to stay.
  i32 marked;
};

// The destroy, render, setter and end-frame hooks and the display's SetMatrix all append here, so
// comparing one vector checks both which calls were made and in what order.
std::vector<std::string> g_log;
// What RenderRec returns. For a row with b_RendererHasResult set, 0 marks the effect finished and
// 1 leaves it running.
i32 g_renderResult = 1;
OBJ_tdst_GameObject* g_createdOwner = nullptr;
std::vector<u32> g_modes;
GFX_tdst_Effect* g_drawnFound = nullptr;
GRO_tdst_Object* g_sharedMaterial = nullptr;
// Key of the effect that RenderRec removes while it is being drawn; no effect drawn in these tests
// has the key 0xFFFF, so that value switches the removal off.
u16 g_removeSelf = 0xFFFF;
// A material to lend: static, as engine references must sit below 4 GB.
GRO_tdst_Object g_material;

// The record starts zeroed, so its tag is 0 until Tag sets it, and dying is 0, which lets a new
// effect be removed at once.
void* CreateRec(OBJ_tdst_GameObject* owner) {
  g_createdOwner = owner;
  return MEM_AllocZeroed(sizeof(Rec));
}
void* CreateNothing(OBJ_tdst_GameObject*) { return nullptr; }
// Only logs and does not free the record. The tag in l names the effect, and the suffix shows
// whether the effect's material reached the hook.
void DestroyRec(void* data, GRO_tdst_Object* material) {
  g_log.push_back("destroy " + std::to_string(static_cast<Rec*>(data)->l) + (material ? " with material" : ""));
}
// Records the state of the display and of the effect manager as a renderer sees it in the middle
// of a pass, for the tests to check once the pass is over.
i32 RenderRec(void* data, GRO_tdst_Object*, OBJ_tdst_GameObject*) {
  const Rec* r = static_cast<Rec*>(data);
  g_log.push_back("draw " + std::to_string(r->l));
  g_modes.push_back(GDI_gpst_CurrentDisplayData->ul_DrawState);
  g_drawnFound = GFX_gpst_LastFound;
  if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(GFX_gpst_SharedObject)) g_sharedMaterial = v->pst_Material;
  // Relies on the pass pointing the lookup cache at the effect being drawn. This has to stay the
  // last step that touches effect data: the removal destroys the effect, so neither r nor the
  // cached pointer may be used after it.
  if (GFX_gpst_LastFound->uw_Key == g_removeSelf) GFX_Remove(GFX_gppst_DrawnList, g_removeSelf);
  return g_renderResult;
}
void SetFloatRec(void*, i32 id, float value, u16 offset) {
  g_log.push_back("setf " + std::to_string(id) + " " + std::to_string(value) + " @" + std::to_string(offset));
}
void SetIntRec(void*, i32 id, i32 value, u16 offset) {
  g_log.push_back("seti " + std::to_string(id) + " " + std::to_string(value) + " @" + std::to_string(offset));
}
void SetVectorRec(void*, i32 id, const MATH_tdst_Vector* value, u16) {
  g_log.push_back("setv " + std::to_string(id) + " " + std::to_string(value->x));
}
// A nonzero return puts the destruction off: the effect stays in its list and GFX_Destroy returns
// 1. With dying at 0 the removal goes ahead.
i32 MarkDyingRec(void* data) {
  Rec* r = static_cast<Rec*>(data);
  if (!r->dying) return 0;
  r->marked = 1;
  return 1;
}
void EndFrameRec(void* data) { g_log.push_back("endframe " + std::to_string(static_cast<Rec*>(data)->l)); }
// Overwrites the tag with -1, a value the tests give to no effect, so the records the hook reached
// stand out.
void InvalidateRec(void* data) { static_cast<Rec*>(data)->l = -1; }

// An entry is found by the id's distance from the base of its kind: with base 6000, id 6001 is the
// second entry. In a setter entry the number is no field offset used for a store; it is handed to
// the setter as it is, here 8.
constexpr GFX_tdst_ParamEntry kFloats[] = {
    {GFX_C_Field_Float, offsetof(Rec, f)}, {GFX_C_Field_Setter, 8}, {GFX_C_Field_Ignored, 0}};
constexpr GFX_tdst_ParamEntry kInts[] = {{GFX_C_Field_Byte, offsetof(Rec, b)},
                                         {GFX_C_Field_Short, offsetof(Rec, s)},
                                         {GFX_C_Field_Long, offsetof(Rec, l)},
                                         {GFX_C_Field_Setter, 4}};
constexpr GFX_tdst_ParamEntry kVectors[] = {{GFX_C_Field_Vector, offsetof(Rec, v)}, {GFX_C_Field_Setter, 0}};
constexpr GFX_tdst_ParamEntry kObjects[] = {{GFX_C_Field_Object, offsetof(Rec, o)}};

// A row of the test record: parameters from type x 1000 as the tables go.
GFX_tdst_Type TestRow(i32 type, u16 flags, GFX_tde_TypeKeys keys = GFX_C_Keys_All) {
  // Value-initialised, so the hooks not set below (mark dying, end frame, invalidate) are null and
  // b_ResendMatrix is 0; the tests that need them set them on the row.
  GFX_tdst_Type t{};
  t.uw_InitialFlags = flags;
  t.e_Keys = keys;
  t.b_RendererHasResult = 1;
  t.pfn_Create = CreateRec;
  t.pfn_Destroy = DestroyRec;
  t.pfn_SetFloat = SetFloatRec;
  t.pfn_SetInt = SetIntRec;
  t.pfn_SetVector = SetVectorRec;
  t.pfn_Render = RenderRec;
  // For type 6 this gives float ids 6000 to 6002, integers 6100 to 6103, vectors 6200 and 6201 and
  // the object 6300. The count must match the length of the array beside it, as it bounds the ids
  // that are accepted.
  t.ast_Params[GFX_C_Kind_Float] = {type * 1000, 3, kFloats};
  t.ast_Params[GFX_C_Kind_Int] = {type * 1000 + 100, 4, kInts};
  t.ast_Params[GFX_C_Kind_Vector] = {type * 1000 + 200, 2, kVectors};
  t.ast_Params[GFX_C_Kind_Object] = {type * 1000 + 300, 1, kObjects};
  return t;
}

// Gives each test three empty lists and known global state. The type table, key counters, lookup
// cache and frame time are shared by the whole process, so they are set before each test, and the
// changed rows are put back after it.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    // The whole table is saved before any row is replaced, so a test may change further rows (4, 5
    // and 16 in the end-frame test) and still have them restored.
    for (i32 i = 0; i < GFX_Cl_NbTypes; ++i) saved_[i] = GFX_gast_Types[i];
    // The tests expect exact keys such as 1024 and 2048, so both counters must start at the
    // beginning of their ranges whatever ran before.
    GFX_guw_NextKey = GFX_Cuw_FirstDynamicKey;
    GFX_guw_NextLateKey = GFX_Cuw_FirstLateKey;
    GFX_gpst_LastFound = nullptr;
    ENG_gf_FrameTime = 0.0f;
    g_log.clear();
    g_modes.clear();
    g_renderResult = 1;
    g_removeSelf = 0xFFFF;
    g_drawnFound = nullptr;
    g_sharedMaterial = nullptr;
    // Types 6 (hidden, removed once finished), 12 (hidden, kept), 17 and 24
    // (fixed keys only) made of the test record.
    GFX_gast_Types[6] = TestRow(6, GFX_C_Flag_AutoRemove);
    GFX_gast_Types[12] = TestRow(12, 0);
    GFX_gast_Types[17] = TestRow(17, GFX_C_Flag_Visible);
    // Accepted by GFX_CreateWithKey only; GFX_Create and GFX_CreateLate refuse it.
    GFX_gast_Types[24] = TestRow(24, 0, GFX_C_Keys_Fixed);
    GFX_gast_Types[25] = TestRow(25, 0);
    // A create hook that returns null makes the creation fail, which the counter test uses.
    GFX_gast_Types[25].pfn_Create = CreateNothing;
  }
  void TearDown() override {
    // The lists go first, while the test rows are still in the table: destruction calls the hook
    // of the effect's type, and after the restore a real type's hook would be handed a Rec.
    GFX_DestroyList(&fixed_);
    GFX_DestroyList(&dyn_);
    GFX_DestroyList(&late_);
    for (i32 i = 0; i < GFX_Cl_NbTypes; ++i) GFX_gast_Types[i] = saved_[i];
    GFX_FreeSharedGeometry();
    if (dd_) GDI_DestroyDisplayData(dd_);
    // Cleared so that the next test, which may make no display, does not find a pointer to the one
    // just destroyed.
    GDI_gpst_CurrentDisplayData = nullptr;
    ENG_gf_FrameTime = 0.0f;
  }

  // A display with a driver that logs its matrix sends.
  void MakeDisplay() {
    dd_ = GDI_CreateDisplayData();
    // The driver slot takes a plain function pointer, so the lambda captures nothing and writes to
    // the global log. These entries show where a pass sends its matrix in relation to the draws.
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) {
      g_log.push_back("SetMatrix");
      return 0;
    };
    MATH_tdst_Matrix identity;
    MATH_SetIdentityMatrix(&identity);
    GDI_InitMatrixStack(&dd_->st_MatrixStack, &identity);
    GDI_gpst_CurrentDisplayData = dd_;
  }
  static Rec* RecOf(GFX_tdst_Effect* e) { return static_cast<Rec*>(e->p_Data); }
  // Keys from head to tail. New dynamic and late effects go in at the head, so their newest key
  // comes first.
  static std::vector<u16> Keys(GFX_tdst_Effect* list) {
    std::vector<u16> keys;
    for (; list; list = list->pst_Next) keys.push_back(list->uw_Key);
    return keys;
  }
  // Marks an effect's record so that the logs name it.
  static void Tag(GFX_tdst_Effect* list, i32 key, i32 tag) { RecOf(GFX_GetEffect(&list, static_cast<u16>(key)))->l = tag; }

  // Copy of the type table from before the test rows went in.
  GFX_tdst_Type saved_[GFX_Cl_NbTypes];
  GFX_tdst_Effect* fixed_ = nullptr;
  GFX_tdst_Effect* dyn_ = nullptr;
  GFX_tdst_Effect* late_ = nullptr;
  GDI_tdst_DisplayData* dd_ = nullptr;
};

// 500 is created last yet lands between 1023 and 10, so the place depends on the key and not on
// the order of creation. A key in use, 1024 (one past the fixed range) and -1 each give -1 and
// leave the list as it was.
TEST_F(Effects, FixedKeysKeepDescendingOrder) {
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 6, 10, nullptr), 10);
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 6, 1023, nullptr), 1023);
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 6, 500, nullptr), 500);
  EXPECT_EQ(Keys(fixed_), (std::vector<u16>{1023, 500, 10}));
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 6, 500, nullptr), -1);
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 6, 1024, nullptr), -1);
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 6, -1, nullptr), -1);
  EXPECT_EQ(Keys(fixed_), (std::vector<u16>{1023, 500, 10}));
}

TEST_F(Effects, NewRecordFromItsTypeRow) {
  // Any distinct address will do: the test only checks that the same pointer reaches the create
  // hook and the effect's owner field.
  OBJ_tdst_GameObject* owner = reinterpret_cast<OBJ_tdst_GameObject*>(&dyn_);  // never read
  const i32 key = GFX_Create(&dyn_, 6, owner);
  ASSERT_EQ(key, 1024);
  GFX_tdst_Effect* e = dyn_;
  EXPECT_EQ(e->c_Type, 6);
  EXPECT_EQ(e->uw_Flags, GFX_C_Flag_AutoRemove);
  EXPECT_EQ(e->uw_Key, 1024);
  EXPECT_NE(e->p_Data, nullptr);
  EXPECT_EQ(e->pst_Material, nullptr);
  EXPECT_EQ(e->pst_Owner, owner);
  EXPECT_EQ(g_createdOwner, owner);
  // Compared as bits to pin the exact value, which lies seven representable steps below the
  // largest finite float: an effect with no lifetime of its own practically never expires.
  EXPECT_EQ(std::bit_cast<u32>(e->f_LifeTime), 0x7F7FFFF8u);
  EXPECT_EQ(GFX_gpst_LastFound, e);
  // The first creation makes the shared drawing object.
  ASSERT_NE(GFX_gpst_SharedGeometry, nullptr);
  EXPECT_EQ(GFX_gpst_SharedGeometry->l_NbPoints, 4);
  EXPECT_EQ(GFX_gpst_SharedGeometry->l_NbUVs, 4);
  EXPECT_EQ(GFX_gpst_SharedGeometry->l_NbElements, 1);
  EXPECT_EQ(GFX_gpst_SharedGeometry->dst_Element.get()[0].l_NbTriangles, 2);
  EXPECT_EQ(GFX_gpul_SharedColors[0], 4u);
  // After it is freed the next creation builds it again.
  GFX_FreeSharedGeometry();
  // Late keys start at 2048 and have their own counter, so the dynamic creation above has not
  // moved it.
  EXPECT_EQ(GFX_CreateLate(&late_, 6, nullptr), 2048);
  ASSERT_NE(GFX_gpst_SharedGeometry, nullptr);
  EXPECT_EQ(GFX_gpst_SharedGeometry->l_NbPoints, 4);
}

TEST_F(Effects, CountersAndFailedCreations) {
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), 1024);
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), 1025);
  // Types that yield nothing or are not accepted use up no key.
  for (i32 type : {0, 3, 24, 25, 27, -1, 300}) {
    EXPECT_EQ(GFX_Create(&dyn_, type, nullptr), -1) << type;
    EXPECT_EQ(GFX_CreateLate(&late_, type, nullptr), -1) << type;
  }
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 3, 5, nullptr), -1);
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 25, 5, nullptr), -1);
  EXPECT_EQ(fixed_, nullptr);
  // 1026 follows 1025 directly, which shows that the failed attempts above did not advance the
  // counter. The late counter is checked the same way by the 2048 below.
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), 1026);
  EXPECT_EQ(Keys(dyn_), (std::vector<u16>{1026, 1025, 1024}));
  EXPECT_EQ(GFX_CreateLate(&late_, 6, nullptr), 2048);
  EXPECT_EQ(GFX_CreateLate(&late_, 12, nullptr), 2049);
  // A fixed-keys-only type goes into the fixed list.
  EXPECT_EQ(GFX_CreateWithKey(&fixed_, 24, 7, nullptr), 7);
  // The late counter starts again at 2048 once it has wrapped below.
  GFX_DestroyList(&late_);
  // The list was emptied first, so 2048 is free again. 0xFFFF is still handed out as a valid late
  // key; the next step of the 16-bit counter gives 0, below the late range, and so 2048 comes
  // next.
  GFX_guw_NextLateKey = 0xFFFF;
  EXPECT_EQ(GFX_CreateLate(&late_, 6, nullptr), 0xFFFF);
  EXPECT_EQ(GFX_CreateLate(&late_, 6, nullptr), 2048);
}

TEST_F(Effects, DynamicKeysWrapWithinTheirRangeSkippingKeysInUse) {
  // Fills the whole dynamic range, 1024 to 2047, so that later results depend only on which keys
  // are given back.
  for (i32 i = 0; i < 1024; ++i) ASSERT_EQ(GFX_Create(&dyn_, 6, nullptr), 1024 + i);
  // Every dynamic key in use: no key left.
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), -1);
  // The first stays; 1025 and 1500 end: the next keys are those, in order.
  GFX_Remove(&dyn_, 1025);
  GFX_Remove(&dyn_, 1500);
  // The search passes over 1024, still in use, and takes the lowest gap. The next one goes on from
  // there past 1026 to 1499 and finds 1500, after which the range is full again.
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), 1025);
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), 1500);
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), -1);
  // A counter that wrapped to 0 starts again at 1024.
  GFX_Remove(&dyn_, 1024);
  GFX_guw_NextKey = 0xFFFF;
  // Every other dynamic key is in use, so 1024 is the only one that can be given.
  EXPECT_EQ(GFX_Create(&dyn_, 6, nullptr), 1024);
}

TEST_F(Effects, LookupAndItsCache) {
  GFX_Create(&dyn_, 6, nullptr);
  GFX_Create(&dyn_, 6, nullptr);
  GFX_Create(&dyn_, 6, nullptr);
  // The list reads 1026, 1025, 1024, so the second node is 1025.
  GFX_tdst_Effect* e1025 = dyn_->pst_Next;
  GFX_gpst_LastFound = nullptr;
  EXPECT_EQ(GFX_Find(dyn_, 1025), e1025);
  EXPECT_EQ(GFX_gpst_LastFound, e1025);
  // The cached effect answers at once, even from another list head.
  EXPECT_EQ(GFX_Find(nullptr, 1025), e1025);
  // A failed search also empties the cache, so the last effect found does not linger after a miss.
  EXPECT_EQ(GFX_Find(dyn_, 999), nullptr);
  EXPECT_EQ(GFX_gpst_LastFound, nullptr);
  // The plain walk neither reads nor changes the cache.
  GFX_gpst_LastFound = dyn_;
  EXPECT_EQ(GFX_GetEffect(&dyn_, 1025), e1025);
  EXPECT_EQ(GFX_GetEffect(&dyn_, 7), nullptr);
  EXPECT_EQ(GFX_gpst_LastFound, dyn_);
  // Removing clears the cache, found or not.
  GFX_Remove(&dyn_, 4000);
  EXPECT_EQ(GFX_gpst_LastFound, nullptr);
  GFX_gpst_LastFound = dyn_;
  // Removal has to clear the cache because GFX_Find trusts it without walking the list; a pointer
  // left there would be returned after its effect was freed.
  GFX_Remove(&dyn_, 1025);
  EXPECT_EQ(GFX_gpst_LastFound, nullptr);
  EXPECT_EQ(Keys(dyn_), (std::vector<u16>{1026, 1024}));
}

TEST_F(Effects, DestroyRunsTheHookWithTheMaterialThenFrees) {
  GFX_Create(&dyn_, 6, nullptr);
  GFX_Create(&dyn_, 6, nullptr);
  Tag(dyn_, 1024, 1);
  Tag(dyn_, 1025, 2);
  GFX_SetMaterial(dyn_, 1025, &g_material);
  // A null effect is accepted: it returns 0, and the log below holds no entry for it.
  EXPECT_EQ(GFX_Destroy(&dyn_, nullptr), 0);
  EXPECT_EQ(GFX_Destroy(&dyn_, GFX_GetEffect(&dyn_, 1025)), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 2 with material"}));
  EXPECT_EQ(Keys(dyn_), (std::vector<u16>{1024}));
  // A record that asks for a fade before removal is only told to end.
  GFX_gast_Types[6].pfn_MarkDying = MarkDyingRec;
  RecOf(dyn_)->dying = 1;
  // The result 1 means that the effect is still in the list and its pointer still valid; 0 means
  // it is gone. Once dying is cleared, the same call removes it.
  EXPECT_EQ(GFX_Destroy(&dyn_, dyn_), 1);
  ASSERT_NE(dyn_, nullptr);
  EXPECT_EQ(RecOf(dyn_)->marked, 1);
  RecOf(dyn_)->dying = 0;
  EXPECT_EQ(GFX_Destroy(&dyn_, dyn_), 0);
  EXPECT_EQ(dyn_, nullptr);
  // The whole list, in order.
  g_log.clear();
  GFX_CreateWithKey(&fixed_, 6, 3, nullptr);
  GFX_CreateWithKey(&fixed_, 6, 9, nullptr);
  Tag(fixed_, 3, 3);
  Tag(fixed_, 9, 9);
  GFX_DestroyList(&fixed_);
  EXPECT_EQ(fixed_, nullptr);
  EXPECT_EQ(GFX_gpst_LastFound, nullptr);
  // The list is destroyed from the head, so the higher fixed key goes first although it was
  // created last.
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 9", "destroy 3"}));
}

TEST_F(Effects, FlagBitsModulo32) {
  GFX_Create(&dyn_, 6, nullptr);
  struct Case {
    i32 bit, on;
    u16 want;
  };
  // The cases build on each other, starting from 0x0008, the flags of the type 6 row. Bit 20 is
  // valid modulo 32 but falls outside the 16-bit word, so 0x0009 stays. 47 - 32 = 15 clears the
  // bit set by the case before, and -32 becomes bit 0.
  const Case cases[] = {
      {0, 1, 0x0009}, {20, 1, 0x0009}, {32, 0, 0x0008}, {15, 1, 0x8008}, {47, 0, 0x0008}, {-32, 1, 0x0009},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GFX_SetFlag(dyn_, 1024, c.bit, c.on), dyn_) << c.bit;
    EXPECT_EQ(dyn_->uw_Flags, c.want) << c.bit;
  }
  // No effect has key 1100, so there is nothing to change and the result is null.
  EXPECT_EQ(GFX_SetFlag(dyn_, 1100, 0, 1), nullptr);
}

TEST_F(Effects, ParametersByIdThroughTheTypeTables) {
  GFX_Create(&dyn_, 6, nullptr);
  Rec* r = RecOf(dyn_);
  GFX_SetFloatParam(dyn_, 1024, 6000, 2.5f);
  EXPECT_EQ(r->f, 2.5f);
  EXPECT_EQ(GFX_GetFloatParam(dyn_, 1024, 6000), 2.5f);
  // Widths and sign extension of the integer fields.
  GFX_SetIntParam(dyn_, 1024, 6100, 0x1FF);
  GFX_SetIntParam(dyn_, 1024, 6101, 0x18000);
  GFX_SetIntParam(dyn_, 1024, 6102, -7);
  EXPECT_EQ(r->b, -1);
  EXPECT_EQ(r->s, -32768);
  EXPECT_EQ(r->l, -7);
  EXPECT_EQ(r->pad, 0);
  EXPECT_EQ(GFX_GetIntParam(dyn_, 1024, 6100), -1);
  EXPECT_EQ(GFX_GetIntParam(dyn_, 1024, 6101), -32768);
  EXPECT_EQ(GFX_GetIntParam(dyn_, 1024, 6102), -7);
  const MATH_tdst_Vector v{1, 2, 3};
  GFX_SetVectorParam(dyn_, 1024, 6200, &v);
  // The getter returns the address of the field inside the record, not a copy, so the pointer is
  // good only as long as the effect lives.
  EXPECT_EQ(GFX_GetVectorParam(dyn_, 1024, 6200), &r->v);
  EXPECT_EQ(r->v.z, 3.0f);
  auto* obj = reinterpret_cast<OBJ_tdst_GameObject*>(&late_);
  GFX_SetObjectParam(dyn_, 1024, 6300, obj);
  EXPECT_EQ(r->o, obj);

  // Setter ids reach the type's setters with the entry's offset; their
  // reads give nothing.
  GFX_SetFloatParam(dyn_, 1024, 6001, 1.5f);
  GFX_SetIntParam(dyn_, 1024, 6103, 42);
  GFX_SetVectorParam(dyn_, 1024, 6201, &v);
  EXPECT_EQ(g_log, (std::vector<std::string>{"setf 6001 1.500000 @8", "seti 6103 42 @4", "setv 6201 1.000000"}));
  EXPECT_EQ(GFX_GetFloatParam(dyn_, 1024, 6001), 0.0f);
  EXPECT_EQ(GFX_GetIntParam(dyn_, 1024, 6103), 0);
  EXPECT_EQ(GFX_GetVectorParam(dyn_, 1024, 6201), nullptr);

  // Ignored ids, ids outside the ranges, other types' ids and missing keys.
  g_log.clear();
  // Compared byte for byte after the calls below, so a stray write anywhere in the record shows.
  // 6003 is one past the three float entries, 5999 one below their base, 12100 the first integer
  // of type 12, and key 1025 does not exist.
  const Rec before = *r;
  GFX_SetFloatParam(dyn_, 1024, 6002, 9.0f);
  GFX_SetFloatParam(dyn_, 1024, 6003, 9.0f);
  GFX_SetFloatParam(dyn_, 1024, 5999, 9.0f);
  GFX_SetIntParam(dyn_, 1024, 6104, 9);
  GFX_SetIntParam(dyn_, 1024, 12100, 9);
  GFX_SetVectorParam(dyn_, 1024, 6202, &v);
  GFX_SetObjectParam(dyn_, 1024, 6301, nullptr);
  GFX_SetFloatParam(dyn_, 1025, 6000, 9.0f);
  EXPECT_EQ(std::memcmp(&before, r, sizeof before), 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(GFX_GetFloatParam(dyn_, 1024, 6002), 0.0f);
  EXPECT_EQ(GFX_GetIntParam(dyn_, 1024, 6104), 0);
  EXPECT_EQ(GFX_GetVectorParam(dyn_, 1024, 6202), nullptr);
  EXPECT_EQ(GFX_GetFloatParam(dyn_, 1025, 6000), 0.0f);
  EXPECT_EQ(GFX_GetIntParam(dyn_, 1025, 6102), 0);
  EXPECT_EQ(GFX_GetVectorParam(dyn_, 1025, 6200), nullptr);
  // A type without a setter of a kind ignores its setter ids.
  GFX_gast_Types[6].pfn_SetInt = nullptr;
  GFX_SetIntParam(dyn_, 1024, 6103, 42);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(GFX_GetPointerParam(1000, 0, 0, 0), nullptr);
}

TEST_F(Effects, ResetAndCloseOfAWorldDestroyItsLists) {
  WOR_tdst_World* world = WOR_World_New();
  WOR_World_Init(world, 16, true);
  // Puts one effect in each list, tagged 1 to 3 in the order the world is expected to destroy
  // them: dynamic, fixed, late. The counted keys are read from the list head, as the second fill
  // need not get the same keys as the first.
  auto fill = [&] {
    GFX_Create(&world->pst_GFXList, 6, nullptr);
    Tag(world->pst_GFXList, world->pst_GFXList->uw_Key, 1);
    GFX_CreateWithKey(&world->pst_GFXFixedList, 6, 4, nullptr);
    Tag(world->pst_GFXFixedList, 4, 2);
    GFX_CreateLate(&world->pst_GFXLateList, 6, nullptr);
    Tag(world->pst_GFXLateList, world->pst_GFXLateList->uw_Key, 3);
  };
  fill();
  WOR_ResetWorld(world, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 1", "destroy 2", "destroy 3"}));
  EXPECT_EQ(world->pst_GFXList, nullptr);
  EXPECT_EQ(world->pst_GFXFixedList, nullptr);
  EXPECT_EQ(world->pst_GFXLateList, nullptr);
  g_log.clear();
  fill();
  WOR_FreeWorld(world);
  // The world is gone by now, so its lists can't be looked at; the log alone shows that the hooks
  // ran.
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 1", "destroy 2", "destroy 3"}));
}

TEST_F(Effects, ListOfKeyByRange) {
  WOR_tdst_World world{};
  // Both ends of the fixed and dynamic ranges are checked; everything from 2048 up belongs to the
  // late list. Without a world there is no list to point to.
  EXPECT_EQ(GFX_ListOfKey(&world, 0), &world.pst_GFXFixedList);
  EXPECT_EQ(GFX_ListOfKey(&world, 1023), &world.pst_GFXFixedList);
  EXPECT_EQ(GFX_ListOfKey(&world, 1024), &world.pst_GFXList);
  EXPECT_EQ(GFX_ListOfKey(&world, 2047), &world.pst_GFXList);
  EXPECT_EQ(GFX_ListOfKey(&world, 2048), &world.pst_GFXLateList);
  EXPECT_EQ(GFX_ListOfKey(&world, 70000), &world.pst_GFXLateList);
  EXPECT_EQ(GFX_ListOfKey(nullptr, 5), nullptr);
}

// ---------------------------------------------------------------------------
// The draw pass.

TEST_F(Effects, AnEmptyListDrawsNothing) {
  MakeDisplay();
  GFX_gppst_DrawnList = nullptr;
  GFX_DrawList(&dyn_, 0);
  // Not even a matrix is sent, so the pass leaves before it touches the display or the drawn-list
  // pointer.
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(GFX_gppst_DrawnList, nullptr);
}

TEST_F(Effects, OverlayDrawsInDescendingKeysAndRestoresTheDisplay) {
  MakeDisplay();
  for (i32 key : {10, 1023, 500}) {
    GFX_CreateWithKey(&fixed_, 17, key, nullptr);
    Tag(fixed_, key, key);
  }
  // A stand-in material in static storage: the shared visual keeps it in a
  // 4-byte pointer word during the draw.
  alignas(4) static u8 s_material[64];
  GFX_SetMaterial(fixed_, 500, reinterpret_cast<GRO_tdst_Object*>(s_material));
  // These three words and the pushed matrix differ from what the pass sets, so the checks at the
  // end can tell restored values from leftovers.
  dd_->ul_DrawState = 0x800;
  dd_->ul_CurrentDrawMask = 0x1234;
  dd_->ul_DefaultDrawMask = 0x10FFF;
  MATH_tdst_Matrix pushed;
  MATH_SetIdentityMatrix(&pushed);
  GDI_PushMatrix(&dd_->st_MatrixStack, &pushed);
  std::vector<u32> masks;
  GFX_gast_Types[17].pfn_Destroy = nullptr;
  // The render hook is a plain function pointer and can't capture the local vector, so it reaches
  // it through this static pointer, which is set anew on every run and valid only during this
  // test.
  static std::vector<u32>* s_masks;
  s_masks = &masks;
  GFX_gast_Types[17].pfn_Render = [](void* data, GRO_tdst_Object* m, OBJ_tdst_GameObject* o) {
    s_masks->push_back(GDI_gpst_CurrentDisplayData->ul_CurrentDrawMask);
    s_masks->push_back(GDI_gpst_CurrentDisplayData->st_MatrixStack.uw_Depth);
    s_masks->push_back(GDI_gb_DisplayListsOff);
    EXPECT_EQ(GDI_gpst_CurrentDisplayData->pst_CurrentObject, GFX_gpst_SharedObject);
    return RenderRec(data, m, o);
  };
  GFX_DrawList(&fixed_, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"SetMatrix", "draw 1023", "draw 500", "draw 10", "SetMatrix"}));
  // The saved word 0x800 with 0x04 added, the same for all three draws.
  EXPECT_EQ(g_modes, (std::vector<u32>{0x804, 0x804, 0x804}));
  // Three numbers for each draw. The mask is the default 0x10FFF without bit 0x10000, giving
  // 0xFFF; the matrix stack is at depth 0 although one matrix was pushed; and display lists are
  // off.
  EXPECT_EQ(masks, (std::vector<u32>{0xFFF, 0, 1, 0xFFF, 0, 1, 0xFFF, 0, 1}));
  EXPECT_EQ(GFX_gppst_DrawnList, &fixed_);
  // The last effect drawn is the one with the lowest key, and the cache pointed at it while its
  // renderer ran.
  EXPECT_EQ(g_drawnFound, GFX_GetEffect(&fixed_, 10));
  EXPECT_EQ(dd_->ul_DrawState, 0x800u);
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x1234u);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 1);
  EXPECT_EQ(GDI_gb_DisplayListsOff, 0u);
}

TEST_F(Effects, WorldPassModesByFlags) {
  MakeDisplay();
  struct Case {
    u16 flags;
    u32 want;
  };
  // Mode word 0x201 becomes M = 0x209 for the pass.
  const Case cases[] = {
      {GFX_C_Flag_Visible, 0x009},
      {GFX_C_Flag_Visible | GFX_C_Flag_ModeB, 0x209},
      {GFX_C_Flag_Visible | GFX_C_Flag_ModeA | GFX_C_Flag_ModeB, 0x20D},
      {GFX_C_Flag_Visible | GFX_C_Flag_ModeA, 0x009},
  };
  for (const Case& c : cases) {
    g_modes.clear();
    GFX_Create(&dyn_, 12, nullptr);
    dyn_->uw_Flags = c.flags;
    dd_->ul_DrawState = 0x201;
    GFX_DrawList(&dyn_, 0);
    ASSERT_EQ(g_modes.size(), 1u);
    EXPECT_EQ(g_modes[0], c.want) << c.flags;
    EXPECT_EQ(dd_->ul_DrawState, 0x201u);
    GFX_DestroyList(&dyn_);
  }
  // The late pass: the saved word with 0x04 for every effect.
  g_modes.clear();
  GFX_CreateLate(&late_, 12, nullptr);
  late_->uw_Flags = GFX_C_Flag_Visible | GFX_C_Flag_ModeB;
  dd_->ul_DrawState = 0x201;
  GFX_DrawList(&late_, 2);
  // 0x201 | 0x04 = 0x205: the late pass does not add 0x08, and ModeB makes no difference here.
  EXPECT_EQ(g_modes, (std::vector<u32>{0x205}));
}

TEST_F(Effects, AgeingExpiryAndFinishing) {
  MakeDisplay();
  GFX_Create(&dyn_, 12, nullptr);  // kept when finished
  GFX_Create(&dyn_, 6, nullptr);   // removed when finished
  GFX_Create(&dyn_, 12, nullptr);  // expires
  Tag(dyn_, 1024, 1);
  Tag(dyn_, 1025, 2);
  Tag(dyn_, 1026, 3);
  for (GFX_tdst_Effect* e = dyn_; e; e = e->pst_Next) e->uw_Flags |= GFX_C_Flag_Visible;
  // The head is the newest effect, 1026. The other two keep their huge default lifetime, so only
  // this one can expire.
  dyn_->f_LifeTime = 0.5f;
  GFX_SetMaterial(dyn_, 1025, &g_material);
  ENG_gf_FrameTime = 0.25f;
  g_renderResult = 0;
  GFX_DrawList(&dyn_, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"SetMatrix", "draw 3", "draw 2", "draw 1", "SetMatrix"}));
  // 0.5 - 0.25 leaves 0.25, and the second pass brings it to exactly 0, which already counts as
  // expired.
  EXPECT_EQ(dyn_->f_LifeTime, 0.25f);
  for (GFX_tdst_Effect* e = dyn_; e; e = e->pst_Next) EXPECT_TRUE(e->uw_Flags & GFX_C_Flag_Finished);
  // 1025 had a material and was drawn just before 1024, so the shared visual must be given each
  // effect's own material, null included, or 1024 would be drawn with its neighbour's.
  EXPECT_EQ(g_sharedMaterial, nullptr);  // the last one drawn has none
  // Second pass: 1026 expires (at 0 exactly), 1025 is finished and
  // auto-removed, 1024 stays, finished and undrawn.
  g_log.clear();
  GFX_DrawList(&dyn_, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"SetMatrix", "destroy 3", "destroy 2 with material", "SetMatrix"}));
  EXPECT_EQ(Keys(dyn_), (std::vector<u16>{1024}));
  // Cleared by a script, it is drawn again; time running backwards adds life.
  GFX_SetFlag(dyn_, 1024, 7, 0);
  g_renderResult = 1;
  g_log.clear();
  ENG_gf_FrameTime = -1.0f;
  GFX_DrawList(&dyn_, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"SetMatrix", "draw 1", "SetMatrix"}));
  EXPECT_FALSE(dyn_->uw_Flags & GFX_C_Flag_Finished);
}

TEST_F(Effects, ExpiredEffectThatFadesBeforeRemovalIsDrawnOn) {
  MakeDisplay();
  GFX_gast_Types[12].pfn_MarkDying = MarkDyingRec;
  GFX_Create(&dyn_, 12, nullptr);
  Tag(dyn_, 1024, 1);
  dyn_->uw_Flags |= GFX_C_Flag_Visible;
  RecOf(dyn_)->dying = 1;
  // 0.1 - 0.5 is below zero, so the effect expires in this pass; the hook returns 1, and it is
  // drawn in the same pass instead of being destroyed.
  dyn_->f_LifeTime = 0.1f;
  ENG_gf_FrameTime = 0.5f;
  GFX_DrawList(&dyn_, 0);
  ASSERT_NE(dyn_, nullptr);
  EXPECT_EQ(RecOf(dyn_)->marked, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"SetMatrix", "draw 1", "SetMatrix"}));
}

TEST_F(Effects, RendererMayRemoveItsOwnEffect) {
  MakeDisplay();
  // With no result expected, the 1 that RenderRec returns is ignored, and the pass has no reason
  // to write a finished flag into an effect that may be gone.
  GFX_gast_Types[17].b_RendererHasResult = 0;
  GFX_gast_Types[17].b_ResendMatrix = 1;
  GFX_Create(&dyn_, 17, nullptr);
  GFX_Create(&dyn_, 17, nullptr);
  Tag(dyn_, 1024, 1);
  Tag(dyn_, 1025, 2);
  g_removeSelf = 1025;
  GFX_DrawList(&dyn_, 0);
  // After the opening send, each draw is followed by one resend, even the draw that removed its
  // own effect, and the last entry closes the pass. That "draw 1" still comes shows that the walk
  // does not depend on the removed node.
  EXPECT_EQ(g_log, (std::vector<std::string>{"SetMatrix", "draw 2", "destroy 2", "SetMatrix", "draw 1", "SetMatrix",
                                             "SetMatrix"}));
  EXPECT_EQ(Keys(dyn_), (std::vector<u16>{1024}));
}

TEST_F(Effects, EndFrameAndCacheResetReachOnlyTheirTypes) {
  GFX_gast_Types[4] = TestRow(4, GFX_C_Flag_Visible);
  GFX_gast_Types[4].pfn_EndFrame = EndFrameRec;
  // Copied after the hook is set, so types 4 and 5 share it.
  GFX_gast_Types[5] = GFX_gast_Types[4];
  // Type 12 gets both hooks although neither call should reach it; this shows that the type
  // decides, not the presence of a hook.
  GFX_gast_Types[12].pfn_EndFrame = EndFrameRec;
  GFX_gast_Types[16] = TestRow(16, 0);
  GFX_gast_Types[16].pfn_Invalidate = InvalidateRec;
  GFX_gast_Types[12].pfn_Invalidate = InvalidateRec;
  for (i32 type : {4, 5, 12, 4, 16}) GFX_Create(&dyn_, type, nullptr);
  i32 tag = 1;
  for (GFX_tdst_Effect* e = dyn_; e; e = e->pst_Next) RecOf(e)->l = tag++;
  // 1028 (type 16) is 1, 1027 (type 4) 2, 1026 (12) 3, 1025 (5) 4, 1024 (4) 5.
  GFX_SetFlag(dyn_, 1027, 7, 1);  // finished
  // Made visible so that its type is the only thing that keeps 1026 out of the end-frame pass.
  GFX_SetFlag(dyn_, 1026, 0, 1);
  GFX_EndFramePass(dyn_);
  // 1027 has the right type but is finished, so it is skipped; 1025 and 1024 remain, in list
  // order.
  EXPECT_EQ(g_log, (std::vector<std::string>{"endframe 4", "endframe 5"}));
  GFX_InvalidateType16Cache(dyn_);
  std::vector<i32> tags;
  for (GFX_tdst_Effect* e = dyn_; e; e = e->pst_Next) tags.push_back(RecOf(e)->l);
  // Only the type 16 record is changed; tag 3 survives although its row has the same hook.
  EXPECT_EQ(tags, (std::vector<i32>{-1, 2, 3, 4, 5}));
}

}  // namespace effect_test
