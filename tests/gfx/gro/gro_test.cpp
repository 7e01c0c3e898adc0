// Graphic-object type table: defaults, reference counting, loading from
// graphic-object files, drawing a visual through a fake type row, and the
// visual part's reference handling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gro/gro_writer.h"

namespace gro_test {

namespace {

using bigtool::Bytes;

// Row 9 is used by no type: the tests make it a fake type.
constexpr i32 kFake = 9;

// ---------------------------------------------------------------------------
// Fake type callbacks.

struct FakeCall {
  // The type the header already carried when the row's reader was called, which shows that the
  // header is filled in first.
  i32 headerType;
  u32 version;
  WOR_tdst_World* world;
  // The first four bytes the cursor pointed at; the right value proves that the cursor stood just
  // behind the 8-byte header.
  u32 word;
};
std::vector<FakeCall> g_loads;
GRO_tdst_Object g_loaded;  // static: held through 4-byte words

// Consumes one word like a real reader and logs what it was handed. It returns the same static
// object each time, so two loads through it give one address.
GRO_tdst_Object* FakeCreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version) {
  u32 word;
  std::memcpy(&word, *cursor, 4);
  *cursor += 4;
  g_loads.push_back({GRO_GetTypeOf(header), version, world, word});
  return GRO_Init(&g_loaded, kFake);
}

// Starts at -1, which is no type number, so a call that never happened cannot look like a valid
// one.
i32 g_emptyType = -1;
GRO_tdst_Object* FakeCreateEmpty(i32 type) {
  g_emptyType = type;
  return GRO_Init(&g_loaded, kFake);
}

// The drawing state copied at the moment Render runs. It has to be a copy, the matrix included,
// because GRO_RenderObjectVisual drops the matrix and changes the state again before it returns.
struct RenderSeen {
  OBJ_tdst_GameObject* object;
  i32 list;
  u32 drawMask;
  u32 drawState;
  GRO_tdst_Object* current;
  u16 depth;
  MATH_tdst_Matrix top;
};
std::vector<RenderSeen> g_renders;
std::vector<MATH_tdst_Matrix> g_setMatrix;
i32 g_preRenderAnswer = 1;
GRO_tdst_Object* g_preRenderOut = nullptr;

// Answers with whatever the test has set: the return value decides whether Render is called, and
// the object written to out becomes the display data's current graphic object.
i32 FakePreRender(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = g_preRenderOut;
  return g_preRenderAnswer;
}

void FakeRender(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // The display list is logged as its index in the array, from the pointer difference, so tests
  // can compare it with a plain number.
  g_renders.push_back({object, static_cast<i32>(GDI_gpst_CurrentDisplayList - GDI_gast_DisplayLists),
                       dd->ul_CurrentDrawMask, dd->ul_DrawState, dd->pst_CurrentGraphicObject,
                       dd->st_MatrixStack.uw_Depth, *dd->st_MatrixStack.pst_Top});
}

i32 g_addRefs = 0;
// Counts the calls and still forwards to the real routine, so the reference counts stay right as
// well.
GRO_tdst_Object* CountingAddRef(GRO_tdst_Object* o) {
  ++g_addRefs;
  return GRO_AddRef(o);
}

// Rebuilds the type table and empties the logs. Tests must call it before they install a fake
// callback, since the rebuild puts the defaults back into row 9.
void ResetFakes() {
  GRO_InitTypeTable();
  g_loads.clear();
  g_renders.clear();
  g_setMatrix.clear();
  g_preRenderAnswer = 1;
  g_preRenderOut = nullptr;
  g_emptyType = -1;
  g_addRefs = 0;
}

// ---------------------------------------------------------------------------
// Table and reference counting.

TEST(GroTypeTable, EveryRowStartsWithItsIndexAndTheDefaults) {
  ResetFakes();
  for (i32 i = 0; i < GRO_Cl_Number; ++i) {
    const GRO_tdst_Type& row = GRO_gast_TypeTable[i];
    EXPECT_EQ(row.l_Type, i);
    EXPECT_EQ(row.CreateEmpty, GRO_DefaultCreate);
    EXPECT_EQ(row.CreateFromData, GRO_DefaultCreateFromData);
    EXPECT_EQ(row.Release, GRO_DefaultRelease);
    EXPECT_EQ(row.PreRender, GRO_DefaultPreRender);
    EXPECT_EQ(row.AddRef, GRO_AddRef);
    EXPECT_EQ(row.ListTextures, nullptr);
    EXPECT_EQ(row.Render, nullptr);
    GRO_tdst_Object probe;
    GRO_Init(&probe, i);
    EXPECT_EQ(row.Duplicate(&probe), nullptr);
    EXPECT_EQ(row.GetInfo(&probe, -1), 0u);
    // Has no result to check; the default only has to accept the call.
    row.Reinit(&probe);
  }
}

TEST(GroTypeTable, CreateEmptyGoesThroughTheRowWithItsTypeNumber) {
  ResetFakes();
  GRO_gast_TypeTable[kFake].CreateEmpty = FakeCreateEmpty;
  EXPECT_EQ(GRO_CreateEmpty(kFake), &g_loaded);
  EXPECT_EQ(g_emptyType, kFake);
  EXPECT_EQ(GRO_GetTypeOf(&g_loaded), kFake);
  // Creating takes no reference. Whoever keeps the object adds the first one.
  EXPECT_EQ(g_loaded.l_RefCount, 0);

  // The default creator gives a bare row-0 header with count 0.
  GRO_tdst_Object* bare = GRO_CreateEmpty(3);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(GRO_GetTypeOf(bare), 0);
  EXPECT_EQ(bare->l_RefCount, 0);
  // A count of 0 is released as the last holder too, and the answer is 0 rather than -1.
  EXPECT_EQ(GRO_DefaultRelease(bare), 0);  // freed
}

TEST(GroTypeTable, RegisteringARowKeepsItsTypeNumber) {
  ResetFakes();
  GRO_StaticObjectRegister();
  EXPECT_EQ(GRO_gast_TypeTable[GRO_Cl_Static].l_Type, GRO_Cl_Static);
  EXPECT_EQ(GRO_GetTypeOf(&GRO_gst_StaticObject), GRO_Cl_Static);
  // The static object is never freed, whatever its count.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GRO_Release(&GRO_gst_StaticObject), 0);
  EXPECT_EQ(GRO_GetTypeOf(&GRO_gst_StaticObject), GRO_Cl_Static);
}

TEST(GroTypeTable, DefaultPreRenderDrawsOnlyWithDisplayFlag0x20) {
  ResetFakes();
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  GDI_gpst_CurrentDisplayData = dd;
  // Its address is a marker value: a refusal must leave out alone, while a yes must replace it
  // with null.
  GRO_tdst_Object marker;
  GRO_tdst_Object* out = &marker;
  EXPECT_EQ(GRO_DefaultPreRender(nullptr, &out), 0);
  EXPECT_EQ(out, &marker);
  dd->ul_DisplayFlags = 0x20;
  EXPECT_EQ(GRO_DefaultPreRender(nullptr, &out), 1);
  EXPECT_EQ(out, nullptr);
  GDI_DestroyDisplayData(dd);
}

class GroRelease : public bigtest::BigTest {};

TEST_F(GroRelease, FreesAtZeroAndForgetsTheLoadedAddress) {
  ResetFakes();
  struct Case {
    i32 holders;
    i32 result;
    bool freed;
  };
  // The result is the number of holders left, so three holders give 2 and the object stays.
  const Case cases[] = {{1, 0, true}, {3, 2, false}, {2, 1, false}};
  for (const Case& c : cases) {
    GRO_tdst_Object* o = GRO_CreateEmpty(0);
    for (i32 i = 0; i < c.holders; ++i) GRO_AddRef(o);
    // The position is made up. It ties the object to the loader's address table, so the test can
    // see whether the release removes it from there.
    LOA_AddAddress(0x500, o);
    EXPECT_EQ(GRO_DefaultRelease(o), c.result) << c.holders;
    if (c.freed) {
      EXPECT_EQ(LOA_PosToAddress(0x500), LOA_NoAddress());
    } else {
      EXPECT_EQ(LOA_PosToAddress(0x500), o);
      EXPECT_EQ(o->l_RefCount, c.result);
      // The object survived this case, so the test forgets its address and then frees it as the
      // last holder.
      LOA_DeleteAddress(o);
      o->l_RefCount = 1;
      GRO_DefaultRelease(o);
    }
  }
  EXPECT_EQ(GRO_DefaultRelease(nullptr), 0);
  EXPECT_EQ(GRO_Release(nullptr), 0);
}

// ---------------------------------------------------------------------------
// Loading.

TEST(GroHeader, TypeNumbersOutsideTheTableSelectRowZero) {
  ResetFakes();
  struct Case {
    u32 type;
    i32 row;
  };
  // The table has 14 rows, so 13 is the last valid number and 14 the first to fall back. The last
  // two are negative when read as signed, which a check against the upper end alone would let
  // through.
  const Case cases[] = {{0, 0}, {5, 5}, {13, 13}, {14, 0}, {0xFFFFFFFFu, 0}, {0x80000001u, 0}};
  for (const Case& c : cases) {
    const Bytes file = grotool::GraphicObjectFile(c.type, 0x11223344u, {});
    GRO_tdst_Object header{};
    // A nonzero count, to show that reading a header resets it.
    header.l_RefCount = 7;
    u32 version = 0;
    EXPECT_EQ(GRO_ReadHeader(&header, file.data(), &version), 8u);
    EXPECT_EQ(GRO_GetTypeOf(&header), c.row) << c.type;
    EXPECT_EQ(header.l_RefCount, 0);
    EXPECT_EQ(version, 0x11223344u);
  }
}

class GroLoad : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    ResetFakes();
    GRO_gast_TypeTable[kFake].CreateFromData = FakeCreateFromData;
  }
  void TearDown() override {
    // Both are globals that some of these tests change; left set, they would alter how later tests
    // load.
    LOA_gb_BigEndianData = 0;
    GRO_gpst_LoadingWorld = nullptr;
    BigTest::TearDown();
  }
};

TEST_F(GroLoad, CallsTheRowLoaderAfterTheHeader) {
  // Written by hand: type 9, version 3, then the fake type's word.
  const u8 byHand[] = {9, 0, 0, 0, 3, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE};
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, Bytes(std::begin(byHand), std::end(byHand)));
  b.AddFile(0x101, grotool::GraphicObjectFile(kFake, 0x2A, {0x44, 0x33, 0x22, 0x11, 0x99}));
  Open(b);
  // Never dereferenced; the test only checks that the same pointer reaches the reader.
  auto* world = reinterpret_cast<WOR_tdst_World*>(uintptr_t{0x1234});
  GRO_gpst_LoadingWorld = world;

  EXPECT_EQ(GRO_Load(BIG_KeyToPos(0x100)), &g_loaded);
  EXPECT_EQ(GRO_gul_LoadedFileLength, 12u);
  EXPECT_EQ(GRO_Load(BIG_KeyToPos(0x101)), &g_loaded);
  // Eight header bytes and five of data. The reader takes only four, so the length is that of the
  // file, not of what was read.
  EXPECT_EQ(GRO_gul_LoadedFileLength, 13u);
  ASSERT_EQ(g_loads.size(), 2u);
  EXPECT_EQ(g_loads[0].headerType, kFake);
  EXPECT_EQ(g_loads[0].version, 3u);
  EXPECT_EQ(g_loads[0].world, world);
  // The bytes EF BE AD DE in little-endian order.
  EXPECT_EQ(g_loads[0].word, 0xDEADBEEFu);
  EXPECT_EQ(g_loads[1].version, 0x2Au);
  EXPECT_EQ(g_loads[1].word, 0x11223344u);
}

TEST_F(GroLoad, BigEndianHeaderWordsAreSwapped) {
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, grotool::GraphicObjectFile(kFake, 0x01020304u, {1, 0, 0, 0}, true));
  Open(b);
  LOA_gb_BigEndianData = 1;
  EXPECT_EQ(GRO_Load(BIG_KeyToPos(0x100)), &g_loaded);
  ASSERT_EQ(g_loads.size(), 1u);
  // Only the version is compared, because the fake reader takes its own word without swapping it.
  EXPECT_EQ(g_loads[0].version, 0x01020304u);
}

TEST_F(GroLoad, UnknownTypesGiveABareHeaderAndShortFilesNothing) {
  const u8 type14[] = {14, 0, 0, 0, 1, 0, 0, 0, 0xAA, 0xBB};
  const u8 typeAllOnes[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
  const u8 tooShort[] = {9, 0, 0, 0, 1, 0, 0};
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, Bytes(std::begin(type14), std::end(type14)));
  b.AddFile(0x101, Bytes(std::begin(typeAllOnes), std::end(typeAllOnes)));
  b.AddFile(0x102, Bytes(std::begin(tooShort), std::end(tooShort)));
  b.AddFile(0x103, Bytes{});
  Open(b);
  for (u32 key : {0x100u, 0x101u}) {
    auto* o = static_cast<GRO_tdst_Object*>(GRO_Load(BIG_KeyToPos(key)));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(GRO_GetTypeOf(o), 0);
    EXPECT_EQ(o->l_RefCount, 0);
    // A fresh object has count 0, so one reference and one release free it.
    GRO_AddRef(o);
    GRO_Release(o);
  }
  // Seven bytes, one short of a header.
  EXPECT_EQ(GRO_Load(BIG_KeyToPos(0x102)), nullptr);
  EXPECT_EQ(GRO_Load(BIG_KeyToPos(0x103)), nullptr);
  EXPECT_TRUE(g_loads.empty());
}

TEST_F(GroLoad, LoaderRequestsShareOneObjectUntilItsLastRelease) {
  // The fake reader would return a static object; the default one allocates, which the last
  // release needs in order to free something.
  GRO_gast_TypeTable[kFake].CreateFromData = GRO_DefaultCreateFromData;
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, grotool::GraphicObjectFile(kFake, 0, {}));
  Open(b);
  static P32<void> slots[2];
  LOA_AddRequest(0x100, &slots[0], GRO_Load, 0);
  LOA_AddRequest(0x100, &slots[1], GRO_Load, 0);
  LOA_Resolve();
  auto* o = static_cast<GRO_tdst_Object*>(slots[0].get());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(slots[1].get(), o);
  // The two requests filled their slots without counting, so the test adds one reference for each;
  // the first release then answers 1.
  GRO_AddRef(o);
  GRO_AddRef(o);
  EXPECT_EQ(GRO_Release(o), 1);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x100)), o);
  EXPECT_EQ(GRO_Release(o), 0);
  // With the address forgotten, a later request for this key would load the file again instead of
  // getting freed memory.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x100)), LOA_NoAddress());
}

// ---------------------------------------------------------------------------
// Drawing one object.

class GroRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, since the rows set below would otherwise be reset.
    ResetFakes();
    GDI_DisplayListsInit();
    GRO_gast_TypeTable[kFake].PreRender = FakePreRender;
    GRO_gast_TypeTable[kFake].Render = FakeRender;
    dd_ = GDI_CreateDisplayData();
    // Logs every matrix sent to the driver, which lets tests tell a matrix that was pushed from an
    // object that was drawn.
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix* m) {
      g_setMatrix.push_back(*m);
      return 0;
    };
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(object_->pst_Matrix.get());
    object_->pst_Matrix->T = {1.0f, 2.0f, 3.0f};
    object_->pst_Matrix->lType = MATH_Ci_Translation;
    visual_ = OBJ_pst_GetVisual(object_);
    GRO_Init(&object, kFake);
    visual_->pst_GraphicObject = &object;
  }
  void TearDown() override {
    // Must be cleared before the removal, because the graphic object is a static variable and not
    // a block that could be freed.
    visual_->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(object_, 0);
    GDI_DestroyDisplayData(dd_);
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_Visual* visual_ = nullptr;
  static GRO_tdst_Object object;
};
GRO_tdst_Object GroRender::object;

TEST_F(GroRender, DrawsWithTheObjectMatrixAndRestoresTheState) {
  g_preRenderOut = &g_loaded;
  // All bits set beforehand, so the exact value seen in Render shows that the state is written
  // afresh and not merely added to.
  dd_->ul_DrawState = 0xFFFFFFFFu;
  dd_->st_MatrixStack.dst_Matrix[0].T = {10.0f, 0.0f, 0.0f};
  GRO_RenderObjectVisual(object_);
  ASSERT_EQ(g_renders.size(), 1u);
  const RenderSeen& r = g_renders[0];
  EXPECT_EQ(r.object, object_);
  EXPECT_EQ(r.drawState, 0x10804u);
  EXPECT_EQ(r.current, &g_loaded);  // what PreRender chose
  EXPECT_EQ(r.depth, 1u);
  // The base matrix's 10 plus the object's own 1: the pushed matrix is combined with the one below
  // it.
  EXPECT_FLOAT_EQ(r.top.T.x, 11.0f);
  EXPECT_FLOAT_EQ(r.top.T.y, 2.0f);
  EXPECT_EQ(dd_->pst_CurrentObject, object_);
  ASSERT_EQ(g_setMatrix.size(), 1u);
  EXPECT_FLOAT_EQ(g_setMatrix[0].T.z, 3.0f);
  // After the object: matrix dropped, bit 0x400 cleared, list 4 current.
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0u);
  EXPECT_EQ(dd_->ul_DrawState, 0x10804u & ~0x400u);
  EXPECT_EQ(GDI_gpst_CurrentDisplayList, &GDI_gast_DisplayLists[4]);
}

TEST_F(GroRender, AFullMatrixStackKeepsTheCallersMatrices) {
  // Pushes until the stack refuses, so the object's own matrix will find no room.
  while (GDI_PushMatrix(&dd_->st_MatrixStack, &MATH_gst_IdentityMatrix) != 0) {
  }
  const u16 depth = dd_->st_MatrixStack.uw_Depth;
  GRO_RenderObjectVisual(object_);
  EXPECT_EQ(g_renders.size(), 1u);
  // The draw still takes place, but a push that failed must not be followed by a drop, or the
  // caller would lose a matrix of its own.
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, depth);
}

TEST_F(GroRender, DisplayLevelSelectsTheList) {
  // The list is 4 plus the level, kept within 0 to 7: level 3 gives 7, level 5 would give 9 and
  // stops at 7, and -5 would give -1 and stops at 0. The ends of the signed byte check that the
  // sum does not wrap.
  const std::pair<i8, i32> cases[] = {{0, 4}, {3, 7}, {5, 7}, {127, 7}, {-1, 3}, {-4, 0}, {-5, 0}, {-128, 0}};
  for (auto [level, list] : cases) {
    g_renders.clear();
    visual_->c_Level = level;
    GRO_RenderObjectVisual(object_);
    ASSERT_EQ(g_renders.size(), 1u);
    EXPECT_EQ(g_renders[0].list, list) << int(level);
  }
}

TEST_F(GroRender, DrawMaskCombinesTheDefaultAndTheVisual) {
  struct Case {
    u32 defaults, visual, expected;
  };
  const Case cases[] = {
      {0x0D22557F, 0, 0},
      {0x0D22557F, 0xFFFFFFFF, 0xFFFFFF7F},
      {0x0D22557F, 0x0D2255FF, 0x0D22557F},
      // Bits outside 0xF2DDAA00 must be set in both; inside, either gives them.
      {0x00000001, 0x00000003, 0x00000001},
      {0xFFFFFFFF, 0x00000200, 0xF2DDAA00},
      {0x00000000, 0x00000200, 0x00000200},
      {0x00000000, 0xF2DDAA00, 0xF2DDAA00},
  };
  // Each expected value is (defaults & visual) | ((defaults | visual) & 0xF2DDAA00). For the
  // second row the first part is 0x0D22557F and the second 0xF2DDAA00, together 0xFFFFFF7F.
  for (const Case& c : cases) {
    g_renders.clear();
    dd_->ul_DefaultDrawMask = c.defaults;
    visual_->ul_DrawMask = c.visual;
    GRO_RenderObjectVisual(object_);
    ASSERT_EQ(g_renders.size(), 1u);
    EXPECT_EQ(g_renders[0].drawMask, c.expected) << std::hex << c.defaults << " " << c.visual;
  }
}

TEST_F(GroRender, PreRenderRefusalAndMatrixOnlyFlagPushWithoutDrawing) {
  g_preRenderAnswer = 0;
  GRO_RenderObjectVisual(object_);
  EXPECT_TRUE(g_renders.empty());
  // The matrix goes to the driver even when PreRender refuses, and it is dropped again afterwards.
  EXPECT_EQ(g_setMatrix.size(), 1u);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0u);

  g_preRenderAnswer = 1;
  // With this flag the matrix is sent but Render is skipped, although PreRender would now say yes.
  dd_->ul_DisplayFlags = 0x80;
  GRO_RenderObjectVisual(object_);
  EXPECT_TRUE(g_renders.empty());
  ASSERT_EQ(g_setMatrix.size(), 2u);
  EXPECT_FLOAT_EQ(g_setMatrix[1].T.y, 2.0f);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0u);
}

TEST_F(GroRender, DefaultPreRenderDrawsOnlyWhileDisplayFlag0x20IsSet) {
  GRO_gast_TypeTable[kFake].PreRender = GRO_DefaultPreRender;
  GRO_RenderObjectVisual(object_);
  EXPECT_TRUE(g_renders.empty());
  EXPECT_EQ(g_setMatrix.size(), 1u);
  dd_->ul_DisplayFlags = 0x20;
  GRO_RenderObjectVisualEntry(object_);
  ASSERT_EQ(g_renders.size(), 1u);
  // The default PreRender sets the object to null when it agrees, and that null is what becomes
  // current.
  EXPECT_EQ(g_renders[0].current, nullptr);
}

TEST_F(GroRender, NothingHappensWithoutADrawingRoutine) {
  GRO_Init(&object, 0);  // row 0: no Render
  GRO_RenderObjectVisual(object_);
  visual_->pst_GraphicObject = nullptr;
  GRO_RenderObjectVisual(object_);
  // The check for a drawing routine comes before any other step, so no matrix is sent and no
  // current object is set.
  EXPECT_TRUE(g_setMatrix.empty());
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0u);
  EXPECT_EQ(dd_->pst_CurrentObject, nullptr);
}

TEST_F(GroRender, RelativeToCameraPlacesTheObjectInCameraSpace) {
  visual_->ul_DrawMask = 0xFFFFFFFF;
  dd_->ul_DefaultDrawMask = 0xFFFFFFFF;  // flag 0x40000000 on
  MATH_tdst_Matrix* cam = &dd_->st_Camera.st_Matrix;
  MATH_SetIdentityMatrix(cam);
  cam->T = {100.0f, 0.0f, 0.0f};
  cam->lType = MATH_Ci_Translation;
  GRO_RenderObjectVisual(object_);
  ASSERT_EQ(g_renders.size(), 1u);
  // The camera's 100 plus the object's 1; the camera matrix takes part only because of the flag in
  // the draw mask.
  EXPECT_FLOAT_EQ(g_renders[0].top.T.x, 101.0f);
  EXPECT_FLOAT_EQ(g_renders[0].top.T.z, 3.0f);
}

TEST_F(GroRender, FacingMatrixLooksFromTheCameraAtTheObject) {
  // This status bit makes the object turn towards the camera instead of using its own rotation.
  object_->ul_StatusFlags |= 0x800000;
  MATH_tdst_Matrix* cam = &dd_->st_Camera.st_Matrix;
  MATH_SetIdentityMatrix(cam);
  cam->T = {1.0f, -8.0f, 3.0f};  // 10 units behind the object along y
  cam->lType = MATH_Ci_Translation;
  GRO_RenderObjectVisual(object_);
  ASSERT_EQ(g_renders.size(), 1u);
  const MATH_tdst_Matrix& m = g_renders[0].top;
  EXPECT_NEAR(m.K.x, 0.0f, 1e-6f);
  // From (1, -8, 3) to (1, 2, 3) is (0, 10, 0), which has length 10 and becomes (0, 1, 0).
  EXPECT_NEAR(m.K.y, 1.0f, 1e-6f);  // the third axis points from camera to object
  EXPECT_NEAR(m.K.z, 0.0f, 1e-6f);
  // Only the axes are replaced; the position is still the object's own.
  EXPECT_FLOAT_EQ(m.T.x, 1.0f);
  EXPECT_FLOAT_EQ(m.T.y, 2.0f);
  EXPECT_FLOAT_EQ(m.T.z, 3.0f);
  // The axes stay orthonormal.
  EXPECT_NEAR(MATH_DotProduct(&m.I, &m.J), 0.0f, 1e-6f);
  EXPECT_NEAR(MATH_DotProduct(&m.J, &m.K), 0.0f, 1e-6f);
  EXPECT_NEAR(MATH_DotProduct(&m.J, &m.J), 1.0f, 1e-6f);
}

TEST_F(GroRender, FacingMatrixKeepsTheObjectScale) {
  object_->ul_StatusFlags |= 0x800000;
  // Three different factors, so a scale put on the wrong axis would show.
  const MATH_tdst_Vector scale{2.0f, 3.0f, 4.0f};
  MATH_SetScale(object_->pst_Matrix.get(), &scale);
  MATH_SetIdentityMatrix(&dd_->st_Camera.st_Matrix);
  // Called directly and not through the renderer, so the test has to drop the matrix itself at the
  // end.
  GRO_PushFacingMatrix(dd_, object_);
  MATH_tdst_Vector got;
  MATH_GetScale(&got, dd_->st_MatrixStack.pst_Top);
  EXPECT_FLOAT_EQ(got.x, 2.0f);
  EXPECT_FLOAT_EQ(got.y, 3.0f);
  EXPECT_FLOAT_EQ(got.z, 4.0f);
  GDI_DropMatrix(&dd_->st_MatrixStack);
}

// ---------------------------------------------------------------------------
// The visual part's references and shared data blocks.

TEST(GroVisual, CopyMovesTheCountedReferences) {
  ResetFakes();
  GRO_gast_TypeTable[kFake].AddRef = CountingAddRef;
  static GRO_tdst_Object oldGeo, newGeo, newMat;
  GRO_Init(&newGeo, kFake);
  GRO_Init(&newMat, kFake);
  // Given the static type because its release never frees: the copy may let go of this old object,
  // which is a static variable.
  GRO_Init(&oldGeo, GRO_Cl_Static);
  GRO_StaticObjectRegister();
  OBJ_tdst_GameObject* a = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* b = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_Visual* src = OBJ_pst_GetVisual(a);
  OBJ_tdst_Visual* dst = OBJ_pst_GetVisual(b);
  src->pst_GraphicObject = &newGeo;
  src->pst_Material = &newMat;
  src->c_Level = -2;
  // This word and the next field are set on the source only to show that the copy leaves them at
  // zero in the destination.
  src->ul_LightingWord = 0x55;
  src->aul_Zero1[0] = 0x66;
  auto* colors = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 12));
  // The first word is the number of colors that follow, so two colors make a block of 12 bytes.
  // The destination starts with a block that holds just a count of 0.
  colors[0] = 2;
  colors[1] = 0xFF00FF00;
  colors[2] = 0x12345678;
  src->pul_VertexColors = colors;
  dst->pst_GraphicObject = &oldGeo;
  dst->pul_VertexColors = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 4));
  *dst->pul_VertexColors.get() = 0;

  OBJ_VisualCopy(src, dst);
  EXPECT_EQ(dst->pst_GraphicObject.get(), &newGeo);
  EXPECT_EQ(dst->pst_Material.get(), &newMat);
  // One for the graphic object and one for the material.
  EXPECT_EQ(g_addRefs, 2);
  EXPECT_EQ(newGeo.l_RefCount, 1);
  EXPECT_EQ(newMat.l_RefCount, 1);
  EXPECT_EQ(dst->c_Level, -2);
  EXPECT_EQ(dst->ul_LightingWord, 0u);
  EXPECT_EQ(dst->aul_Zero1[0], 0u);
  ASSERT_NE(dst->pul_VertexColors.get(), nullptr);
  // Each visual must own its block, since OBJ_VisualFreeExtras is called for both below and a
  // shared one would be freed twice.
  EXPECT_NE(dst->pul_VertexColors.get(), colors);
  EXPECT_EQ(std::memcmp(dst->pul_VertexColors.get(), colors, 12), 0);

  OBJ_VisualFreeExtras(dst);
  EXPECT_EQ(dst->pul_VertexColors.get(), nullptr);
  EXPECT_EQ(dst->pst_SharedLighting.get(), nullptr);
  EXPECT_EQ(dst->pst_VertexBuffer.get(), nullptr);
  OBJ_VisualFreeExtras(src);
  // The graphic objects and materials are static variables, so they are detached before the
  // removal could release them.
  for (OBJ_tdst_Visual* v : {src, dst}) v->pst_GraphicObject = v->pst_Material = nullptr;
  OBJ_GameObject_Remove(a, 0);
  OBJ_GameObject_Remove(b, 0);
}

TEST(GroDataBlock, FreedAtTheLastUseAndKeepsDataItDoesNotOwn) {
  static u8 notOwned[16];
  struct Case {
    u8 uses;
    u8 flags;
    bool ownData;
    u32 result;
  };
  // The result is 1 when the last use is gone and the block has been freed, otherwise 0. Flag 1
  // marks data that the block does not own.
  const Case cases[] = {{2, 0, true, 0}, {1, 0, true, 1}, {1, 1, false, 1}};
  for (const Case& c : cases) {
    auto* block = static_cast<GRO_tdst_DataBlock*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_DataBlock)));
    std::memset(static_cast<void*>(block), 0, sizeof(*block));
    block->uc_UseCount = c.uses;
    block->uc_Flags = c.flags;
    // The unowned data is a static array, so freeing it along with the block would be an error.
    block->p_Data = c.ownData ? Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 16) : notOwned;
    EXPECT_EQ(GRO_ReleaseDataBlock(block), c.result);
    // The block may be looked at only in this case; after a result of 1 it no longer exists.
    if (c.result == 0) {
      EXPECT_EQ(block->uc_UseCount, c.uses - 1);
      // Set to the last use so that the next call frees the block and its data.
      block->uc_UseCount = 1;
      EXPECT_EQ(GRO_ReleaseDataBlock(block), 1u);
    }
  }
}

}  // namespace

}  // namespace gro_test
