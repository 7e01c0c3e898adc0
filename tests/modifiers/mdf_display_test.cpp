// The display-time modifiers that change their owner just before it is
// drawn (shatter, face the camera, camera card, scale wobble) and the
// object copies, read from stored chains and run through the display passes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <cstring>
#include <vector>

#include "ai/library/ai_time.h"
#include "base/bigfile/big_stream.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "ai/interp/ai.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"

namespace mdf_display_test {

using mdftool::Bytes;
using V = MATH_tdst_Vector;

// Absolute tolerance of ExpectVec. Values that must come through unchanged are compared with
// EXPECT_EQ instead.
constexpr float kTol = 1e-4f;
// Given as a stored flag where a test shows that loading drops it: the flags read back must be
// DisplayTime alone.
constexpr u32 kInactive = 0x02000000u;

// Compares x, y and z and leaves a fourth component unchecked. A component that is not a number
// fails, as EXPECT_NEAR is false for it, so the tests with such input can rely on this check.
void ExpectVec(const V& v, float x, float y, float z, const char* what = "") {
  EXPECT_NEAR(v.x, x, kTol) << what;
  EXPECT_NEAR(v.y, y, kTol) << what;
  EXPECT_NEAR(v.z, z, kTol) << what;
}

// Fixture that gives each test a zeroed display, objects to hang modifiers on and a way to load
// them from bytes. The objects and their geometries belong to the fixture and are released in
// TearDown; a modifier made with MDF_CreateModifier is deleted by its test.
class MdfDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    // Zeroed, so a test sets just the camera and display fields it depends on. The camera starts
    // at the origin with identity axes.
    dd_ = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
    GDI_gpst_CurrentDisplayData = dd_;
    MATH_SetIdentityMatrix(&dd_->st_Camera.st_Matrix);
    // TearDown restores these by index, so the order here and there must stay the same: frame
    // time, game time, paused time.
    saved_ = {ENG_gf_FrameTime, ENG_gf_GameTime, AI_gf_PausedTime};
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      // Duplicating from null empties the object's list. It comes first because a shatter that is
      // destroyed while shown gives the owner its own geometry back, and that is the one to free
      // below.
      MDF_DuplicateModifiers(o, nullptr);
      if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
        auto* g = reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get());
        // Cleared before the geometry is freed, so that removing the object doesn't meet a pointer
        // to freed memory.
        v->pst_GraphicObject = nullptr;
        if (g) {
          // Frees what the geometry holds; the block itself goes next.
          GRO_GeometryFree(g);
          MEM_Free(g);
        }
      }
      OBJ_GameObject_Remove(o, 0);
    }
    GDI_gpst_CurrentDisplayData = nullptr;
    MEM_Free(dd_);
    // Reset here as well as in the tests, since a failed ASSERT leaves a test before its own
    // reset.
    LOA_gb_BigEndianData = 0;
    LOA_gi_SpeedMode = 0;
    LOA_gb_DynamicLoading = 0;
    ENG_gf_FrameTime = saved_[0];
    ENG_gf_GameTime = saved_[1];
    AI_gf_PausedTime = saved_[2];
  }

  // An object at the position, with a visual when points are given: a
  // geometry of those points whose triangles (in elements of n triangles
  // each) are the given corner indices.
  OBJ_tdst_GameObject* Object(V at = {0, 0, 0}, u32 extra = 0) {
    // The behaviour parts made next are required: First and Read go through pst_Behaviour without
    // a check.
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                   extra);
    OBJ_EnsureBehaviourParts(o);
    // From here on TearDown removes the object, so tests must not do it themselves.
    objects_.push_back(o);
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    MATH_SetIdentityMatrix(m);
    m->T = at;
    // The matrix type tells which parts of the matrix are in use. T is written directly, so its
    // bit has to be set by hand.
    m->lType |= MATH_Ci_Translation;
    return o;
  }
  // Corner indices are stored as given, without a check against the number of points; the shatter
  // test uses this to name a point that isn't there. Each geometry gets two UVs.
  OBJ_tdst_GameObject* WithGeometry(const std::vector<V>& points, const std::vector<std::vector<u16>>& elements) {
    OBJ_tdst_GameObject* o = Object({0, 0, 0}, OBJ_C_IdentityFlag_Visu);
    GRO_tdst_Geometry* g = GRO_GeometryCreate(static_cast<i32>(points.size()), 2, static_cast<i32>(elements.size()), 0);
    for (size_t i = 0; i < points.size(); ++i) g->dst_Point.get()[i] = points[i];
    for (size_t e = 0; e < elements.size(); ++e) {
      GRO_tdst_Element& el = g->dst_Element.get()[e];
      el.l_NbTriangles = static_cast<i32>(elements[e].size() / 3);
      // Gives each element a number of its own, 10, 11 and so on, so a test can tell whether a
      // copied element kept its material.
      el.l_MaterialId = static_cast<i32>(10 + e);
      // The count must be set first, as the allocation gets nothing but the element.
      GRO_ElementAllocTriangles(&el);
      // Three indices to a triangle: k = 4 is corner 1 of triangle 1.
      for (size_t k = 0; k < elements[e].size(); ++k) el.dst_Triangle.get()[k / 3].auw_Index[k % 3] = elements[e][k];
    }
    // The object holds the geometry by its header. TearDown casts the pointer back, which relies
    // on the header being the first member.
    OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
    return o;
  }
  static GRO_tdst_Object* Shown(OBJ_tdst_GameObject* o) { return OBJ_pst_GetVisual(o)->pst_GraphicObject.get(); }
  static MDF_tdst_Modifier* First(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }
  template <class T>
  static T* Data(OBJ_tdst_GameObject* o) {
    // Reaches the first modifier of the list; later ones are read through pst_Next. The type isn't
    // checked, so T must fit the modifier. An empty list gives null, and so does a modifier
    // without data.
    return First(o) ? static_cast<T*>(First(o)->p_Data.get()) : nullptr;
  }
  static MATH_tdst_Matrix* M(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o); }

  // Reads the chain into the object's list; returns the bytes used.
  u32 Read(OBJ_tdst_GameObject* o, const Bytes& bytes, bool* bad = nullptr) {
    // The spare byte keeps the request above zero for an empty chain. The buffer is freed as soon
    // as the load ends, so nothing loaded may point into it.
    u8* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(bytes.size()) + 1));
    std::memcpy(buffer, bytes.data(), bytes.size());
    // The end is the exact size without the spare byte, so a read past the chain can be noticed
    // and reported through b_Bad.
    LOA_tdst_Cursor c{buffer, buffer + bytes.size(), false};
    const u32 used = MDF_LoadModifierChain(&o->pst_Behaviour->pst_Modifiers, &c, 1, o);
    if (bad) *bad = c.b_Bad;
    MEM_Free(buffer);
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;  // keys are never resolved here
    return used;
  }
  // Loads a chain of one modifier and returns it, or null if it was refused. Tests call it again
  // on the same object and then look at First, so they count on the newest chain being at the
  // head.
  MDF_tdst_Modifier* Add(OBJ_tdst_GameObject* o, u32 type, const Bytes& data, u32 flags = 0) {
    Read(o, mdftool::WriteClosedChain({{type, flags, data}}));
    return First(o);
  }

  // The display pass around one drawing of the object.
  void Apply(OBJ_tdst_GameObject* o) { MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_DisplayTime); }
  // Ends the drawing that Apply began. It takes back what holds for one drawing, such as the
  // shattered geometry or the wobble's scale.
  void Unapply(OBJ_tdst_GameObject* o) { MDF_UnapplyDisplayModifiers(o); }

  GDI_tdst_DisplayData* dd_ = nullptr;
  // Everything Object has made, in order of creation.
  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<float> saved_;
};

// ---------------------------------------------------------------------------
// Stored forms.

TEST_F(MdfDisplay, StoredFormSizesOfTheDisplayTypes) {
  struct Case {
    const char* name;
    u32 type;
    Bytes data;
    // Size of the data alone, without the type and flags words. A card takes 16 bytes at least; 24
    // adds the two parameters and 28 the group index as well.
    u32 size;
    bool stream;
  } cases[] = {
      {"shatter", 2, mdftool::DisplayFlagData(), 4, false},
      {"shatter in a stream", 2, mdftool::DisplayFlagData({true, false}), 0, true},
      {"face camera", 5, mdftool::DisplayFlagData(), 4, false},
      {"face camera in a stream", 5, mdftool::DisplayFlagData({true, false}), 0, true},
      {"card F = 4", 7, mdftool::CameraCardData({4}), 16, false},
      {"card F = 28", 7, mdftool::CameraCardData({28}), 28, false},
      {"card F = 24", 7, mdftool::CameraCardData({24}), 24, false},
      {"card F = 0", 7, mdftool::CameraCardData({0}), 24, false},
      {"wobble", 26, mdftool::ScaleWobbleData({1, 1, 1}, {2, 2, 2}, {0, 0, 0}), 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.size(), c.size);
    // Stream reading needs both settings, and they must agree with the form in which the record
    // was written.
    LOA_gb_DynamicLoading = c.stream ? 1 : 0;
    LOA_gi_SpeedMode = c.stream ? LOA_kSpeedModeOn : 0;
    OBJ_tdst_GameObject* o = Object();
    // A mirror follows the record under test. If the reader took too few or too many bytes, the
    // mirror would be read from the wrong place and its flags wouldn't be 2.
    const Bytes chain = mdftool::WriteClosedChain({{c.type, 0, c.data}, {12, 0, mdftool::MirrorData(2, 0, c.stream)}});
    // Starts out true so that the check below proves that Read has set it.
    bool bad = true;
    // The last 4 bytes, which close the chain, are not in the returned count.
    EXPECT_EQ(Read(o, chain, &bad), chain.size() - 4);
    EXPECT_FALSE(bad);
    EXPECT_EQ(First(o)->ul_Flags & MDF_C_Flag_PassMask, MDF_C_Flag_DisplayTime);
    // Stops here if the mirror was not linked, as the next line reads through it.
    ASSERT_NE(First(o)->pst_Next, nullptr);
    EXPECT_EQ(static_cast<MDF_tdst_Mirror*>(First(o)->pst_Next->p_Data.get())->ul_Flags, 2u);
  }
  LOA_gb_DynamicLoading = 0;
  LOA_gi_SpeedMode = 0;
}

TEST_F(MdfDisplay, CameraCardFields) {
  mdftool::CameraCard card;
  // The format with every field: the group index and both parameters.
  card.format = 28;
  card.mode = 1;
  card.stored[0] = 7;
  card.stored[1] = 8;
  card.stored[2] = 9;
  card.distance = 2.5f;
  card.groupIndex = 3;
  card.targetKey = 0x1234;
  card.param1 = 6;
  card.param2 = 7;
  OBJ_tdst_GameObject* o = Object();
  // With a group index the stored target key is not asked for.
  i32 requests = LOA_gi_WriteRequest;
  Add(o, 7, mdftool::CameraCardData(card));
  EXPECT_EQ(LOA_gi_WriteRequest, requests);
  auto* d = Data<MDF_tdst_CameraCard>(o);
  EXPECT_EQ(d->uc_Mode, 1);
  EXPECT_EQ(d->auc_Stored[0], 7);
  EXPECT_EQ(d->auc_Stored[1], 8);
  EXPECT_EQ(d->auc_Stored[2], 9);
  EXPECT_EQ(d->f_Distance, 2.5f);
  EXPECT_EQ(d->l_GroupIndex, 3);
  EXPECT_EQ(d->f_Param1, 6.0f);
  EXPECT_EQ(d->f_Param2, 7.0f);
  // F = 4 stores no parameters: both become 1000.
  // Without one, the key read after the distance is asked for.
  card.format = 4;
  // Taken before the load: it is the number of the request about to be made, and modulo the ring
  // size it finds that request's place.
  requests = LOA_gi_WriteRequest;
  Add(o, 7, mdftool::CameraCardData(card));
  ASSERT_EQ(LOA_gi_WriteRequest - requests, 1);
  EXPECT_EQ(LOA_gast_Requests[requests % LOA_kRequestRing].ul_Key, 0x1234u);
  d = Data<MDF_tdst_CameraCard>(o);
  EXPECT_EQ(d->f_Distance, 2.5f);
  // The card still has group index 3, but this format doesn't store it, so the loaded block keeps
  // -1 and the target key counts.
  EXPECT_EQ(d->l_GroupIndex, -1);
  EXPECT_EQ(d->f_Param1, 1000.0f);
  EXPECT_EQ(d->f_Param2, 1000.0f);
  // Big-endian: the word's value is the mode, the other bytes 0.
  LOA_gb_BigEndianData = 1;
  card.format = 24;
  // The chain's own words and the record are both written big-endian, to match the reader's
  // setting.
  Read(o, mdftool::WriteClosedChain({{7, 0, mdftool::CameraCardData(card, {false, true})}}, true));
  d = Data<MDF_tdst_CameraCard>(o);
  // The stored bytes 7, 8 and 9 are still set in the card, but here the mode takes up the whole
  // word.
  EXPECT_EQ(d->uc_Mode, 1);
  EXPECT_EQ(d->auc_Stored[0], 0);
  EXPECT_EQ(d->auc_Stored[2], 0);
  EXPECT_EQ(d->f_Distance, 2.5f);
  EXPECT_EQ(d->l_GroupIndex, -1);
  EXPECT_EQ(d->f_Param1, 6.0f);
  EXPECT_EQ(d->f_Param2, 7.0f);
  LOA_gb_BigEndianData = 0;
  // A new card's defaults.
  MDF_tdst_Modifier* fresh = MDF_CreateModifier(o, 7, nullptr);
  d = static_cast<MDF_tdst_CameraCard*>(fresh->p_Data.get());
  EXPECT_EQ(d->uc_Mode, 2);
  EXPECT_EQ(d->l_GroupIndex, -1);
  EXPECT_EQ(d->f_Distance, 5.0f);
  EXPECT_EQ(fresh->ul_Flags, MDF_C_Flag_DisplayTime);
  // Created outside the loader, so the test deletes it itself.
  MDF_Modifier_Delete(fresh);
}

TEST_F(MdfDisplay, RecordsCutShortAreRefused) {
  const u32 keys[5] = {0, 0, 0, 0, 0};
  const Bytes records[] = {
      mdftool::CameraCardData({28}), mdftool::ScaleWobbleData({1, 1, 1}, {1, 1, 1}, {0, 0, 0}),
      mdftool::ObjectCopiesData(keys, {mdftool::CopyEntry{}}), mdftool::DisplayFlagData()};
  const u32 types[] = {7, 26, 31, 2};
  for (size_t i = 0; i < 4; ++i) {
    // The unclosed form is used so that the byte cut off below belongs to the record and not to
    // the chain's end.
    Bytes chain = mdftool::WriteChain({{types[i], 0, records[i]}});
    chain.resize(chain.size() - 1);
    OBJ_tdst_GameObject* o = Object();
    bool bad = false;
    Read(o, chain, &bad);
    EXPECT_TRUE(bad) << types[i];
    // A refused record leaves no half-read modifier in the list.
    EXPECT_EQ(First(o), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Shatter.

TEST_F(MdfDisplay, ShatterWithoutGeometryDoesNothing) {
  // Made without a visual, so there is nothing to break up. The modifier still loads but gets no
  // data block, and Apply, Unapply and Reinit all have to cope with the null.
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* m = Add(o, 2, mdftool::DisplayFlagData());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->p_Data.get(), nullptr);
  EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_DisplayTime);
  Apply(o);
  Unapply(o);
  MDF_ReinitObjectModifiers(o);
  EXPECT_EQ(m->p_Data.get(), nullptr);
}

TEST_F(MdfDisplay, ShatterDetachesEveryTriangle) {
  // Two elements: one with two triangles sharing points, one with one
  // triangle whose corners sum to zero and one naming a point it lacks.
  OBJ_tdst_GameObject* o = WithGeometry({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
                                        {{0, 1, 2, 2, 1, 3}, {0, 3, 40, 1, 4, 2}});
  // Kept before the shatter is made, to compare the shared UVs and the geometry shown after each
  // drawing.
  auto* intact = reinterpret_cast<GRO_tdst_Geometry*>(Shown(o));
  Add(o, 2, mdftool::DisplayFlagData());
  auto* d = Data<MDF_tdst_Shatter>(o);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->l_NbTriangles, 4);
  // Each triangle gets three points of its own: 4 x 3 = 12, where the intact geometry shares 5.
  EXPECT_EQ(d->l_NbPoints, 12);
  EXPECT_EQ(d->l_NbElements, 2);
  EXPECT_EQ(d->f_Speed, 1.0f);
  EXPECT_EQ(d->f_Gravity, -0.5f);
  EXPECT_EQ(d->pst_Intact.get(), Shown(o));
  GRO_tdst_Geometry* s = d->pst_Shattered.get();
  ASSERT_EQ(s->l_NbPoints, 12);
  // The UV table is the intact geometry's own and not a copy, so destroying the shatter must leave
  // it alone.
  EXPECT_EQ(s->dst_UV.get(), intact->dst_UV.get());
  EXPECT_EQ(s->l_NbUVs, 2);
  EXPECT_EQ(s->dst_Element.get()[1].l_MaterialId, 11);
  // Corner k of triangle t becomes point 3t + k, counted across the elements. The last triangle is
  // number 3, so its corners are 9, 10 and 11.
  for (u16 k = 0; k < 3; ++k) EXPECT_EQ(s->dst_Element.get()[1].dst_Triangle.get()[1].auw_Index[k], 9 + k);
  ExpectVec(s->dst_Point.get()[3], 0, 0, 1, "first corner of the second triangle");
  // Point 8 is corner 2 of triangle 2, which names point 40 of a geometry with 5. It becomes the
  // origin instead of a read past the table.
  ExpectVec(s->dst_Point.get()[8], 0, 0, 0, "a corner the geometry lacks");
  const float r3 = 1.0f / std::sqrt(3.0f);
  // The direction is the sum of the triangle's corners brought to length 1: (1, 1, 1) gives 1 /
  // sqrt(3) on each axis.
  ExpectVec(s->dst_Normal.get()[1], r3, r3, r3, "flight direction");
  // Corners (1, 0, 0), (-1, 0, 0) and the origin cancel out. The direction stays zero, with no
  // division by a zero length.
  ExpectVec(s->dst_Normal.get()[7], 0, 0, 0, "corners summing to zero");

  // Each drawing shows the shattered geometry and moves it on.
  ENG_gf_FrameTime = 0.5f;
  // Two frames of 0.5 s. Gravity adds -0.5 x 0.25 = -0.125 in the first and -0.5 x (1 - 0.25) =
  // -0.375 in the second, -0.5 in all.
  for (int frame = 1; frame <= 2; ++frame) {
    Apply(o);
    EXPECT_EQ(Shown(o), &s->st_Header);
    Unapply(o);
    EXPECT_EQ(Shown(o), &intact->st_Header);
  }
  // After 1 s: P + s t D, and s g t^2 on z.
  EXPECT_FLOAT_EQ(d->f_Time, 1.0f);
  ExpectVec(s->dst_Point.get()[1], r3, 1 + r3, r3 - 0.5f, "a flying corner");
  ExpectVec(s->dst_Point.get()[7], -1, 0, -0.5f, "falls by gravity alone");
  // Reinit puts every point back on its corner.
  MDF_ReinitObjectModifiers(o);
  EXPECT_EQ(d->f_Time, 0.0f);
  ExpectVec(s->dst_Point.get()[1], 0, 1, 0);
  ExpectVec(s->dst_Point.get()[7], -1, 0, 0);
  // Destroy frees the shattered geometry and the block; the intact
  // geometry keeps its UVs.
  MDF_DuplicateModifiers(o, nullptr);
  EXPECT_NE(intact->dst_UV.get(), nullptr);
  // A write into the table as well, so a memory checker would notice if it had been freed while
  // the pointer stayed.
  intact->dst_UV.get()[1][0] = 0.5f;
}

// Two shatters on one object: each drawing shows the last one's geometry,
// and afterwards the object shows its own again (the Unapplies run in the
// order of the Applies).
TEST_F(MdfDisplay, TwoShattersGiveBackTheOwnersGeometry) {
  OBJ_tdst_GameObject* o = WithGeometry({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
  GRO_tdst_Object* own = Shown(o);
  Read(o, mdftool::WriteClosedChain({{2, 0, mdftool::DisplayFlagData()}, {2, 0, mdftool::DisplayFlagData()}}));
  // The second modifier's block, reached by hand because Data gives the first one's.
  auto* second = static_cast<MDF_tdst_Shatter*>(First(o)->pst_Next->p_Data.get());
  // Two drawings, because a geometry wrongly given back after the first would be taken for the
  // owner's in the second.
  for (int frame = 0; frame < 2; ++frame) {
    Apply(o);
    EXPECT_EQ(Shown(o), &second->pst_Shattered->st_Header);
    Unapply(o);
    EXPECT_EQ(Shown(o), own);
  }
  // Destroyed while it is shown, a shatter gives the object its own back.
  Apply(o);
  // Destroys both shatters between Apply and Unapply; neither may leave the owner pointing at a
  // geometry that goes with it.
  MDF_DuplicateModifiers(o, nullptr);
  EXPECT_EQ(Shown(o), own);
}

// An owner that shows another geometry by the time of a drawing (a new
// level of detail, say) gets that one back, not the one it had when the
// shatter was made.
TEST_F(MdfDisplay, AShatterGivesBackWhatTheOwnerShowedAtTheDrawing) {
  OBJ_tdst_GameObject* o = WithGeometry({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
  GRO_tdst_Object* made = Shown(o);
  Add(o, 2, mdftool::DisplayFlagData());
  auto* d = Data<MDF_tdst_Shatter>(o);
  ASSERT_NE(d, nullptr);
  OBJ_tdst_GameObject* other = WithGeometry({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {{0, 1, 2}});
  GRO_tdst_Object* later = Shown(other);
  // This geometry belongs to the other object and is now shown by two owners.
  OBJ_pst_GetVisual(o)->pst_GraphicObject = later;
  Apply(o);
  EXPECT_EQ(Shown(o), &d->pst_Shattered->st_Header);
  Unapply(o);
  EXPECT_EQ(Shown(o), later);
  // Each object must hold its own geometry again before TearDown, which frees what it finds in
  // each visual. Otherwise this one would be freed twice and the first never.
  OBJ_pst_GetVisual(o)->pst_GraphicObject = made;
}

// Elements with a triangle count but no triangles count none.
TEST_F(MdfDisplay, ShatterCountsOnlyTrianglesThatAreThere) {
  OBJ_tdst_GameObject* o = WithGeometry({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {}});
  GRO_tdst_Element& empty = reinterpret_cast<GRO_tdst_Geometry*>(Shown(o))->dst_Element.get()[1];
  // Frees the triangles, after which the count is set to 5 with nothing behind it.
  GRO_ElementFree(&empty);
  empty.l_NbTriangles = 5;
  Add(o, 2, mdftool::DisplayFlagData());
  auto* d = Data<MDF_tdst_Shatter>(o);
  EXPECT_EQ(d->l_NbTriangles, 1);
  EXPECT_EQ(d->pst_Shattered->l_NbPoints, 3);
  // The copied element gets the number of triangles found, not the 5 claimed.
  EXPECT_EQ(d->pst_Shattered->dst_Element.get()[1].l_NbTriangles, 0);
  // Brings the count back in line with the missing triangles before TearDown frees the geometry.
  empty.l_NbTriangles = 0;
}

TEST_F(MdfDisplay, ShatterSpeedScalesBothMotions) {
  // The corners sum to zero, so the triangle has no flight direction and what is seen is gravity's
  // part alone.
  OBJ_tdst_GameObject* o = WithGeometry({{1, 0, 0}, {-1, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
  Add(o, 2, mdftool::DisplayFlagData());
  auto* d = Data<MDF_tdst_Shatter>(o);
  d->f_Speed = 2.0f;
  d->f_Time = 0.5f;  // not the frame time
  ENG_gf_FrameTime = 1.0f;
  Apply(o);
  Unapply(o);
  // z moves by s g (t'^2 - t^2) = 2 x -0.5 x (1.5^2 - 0.5^2).
  ExpectVec(d->pst_Shattered->dst_Point.get()[0], 1, 0, -2);
  EXPECT_EQ(d->f_Time, 1.5f);
}

// ---------------------------------------------------------------------------
// Face the camera.

TEST_F(MdfDisplay, FaceCameraTurnsAboutTheOwnersZ) {
  struct Case {
    V camera;
    // The expected axes. Y points away from the camera and X is Y x Z: with the camera at +X, Y is
    // (-1, 0, 0) and X is (0, 1, 0).
    V x, y;
  } cases[] = {
      {{0, -10, 0}, {1, 0, 0}, {0, 1, 0}},
      {{10, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 0, 10}, {1, 0, 0}, {0, 1, 0}},  // on the Z axis: the owner stays
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object();
    Add(o, 5, mdftool::DisplayFlagData());
    // This type has no data block; it works from the owner's matrix and the camera.
    EXPECT_EQ(First(o)->p_Data.get(), nullptr);
    dd_->st_Camera.st_Matrix.T = c.camera;
    Apply(o);
    ExpectVec(M(o)->I, c.x.x, c.x.y, c.x.z, "x");
    ExpectVec(M(o)->J, c.y.x, c.y.y, c.y.z, "y");
    ExpectVec(M(o)->K, 0, 0, 1, "z");
  }
}

TEST_F(MdfDisplay, ADuplicatedFaceCameraRunsInTheGeometryPass) {
  OBJ_tdst_GameObject* o = Object();
  Add(o, 5, mdftool::DisplayFlagData());
  dd_->st_Camera.st_Matrix.T = V{10, 0, 0};
  // The loaded one is display-time: the geometry pass leaves it.
  MDF_ApplyGeometryModifiers(o);
  // The camera stands at +X, so a turned owner would have its X axis at (0, 1, 0). Identity shows
  // that the pass left it alone.
  ExpectVec(M(o)->I, 1, 0, 0);
  OBJ_tdst_GameObject* copy = Object();
  MDF_DuplicateModifiers(copy, First(o));
  // The copy doesn't take over the display-time bit. With no pass bit set it belongs to the
  // geometry pass.
  EXPECT_EQ(First(copy)->ul_Flags & MDF_C_Flag_PassMask, 0u);
  dd_->pst_CurrentObject = copy;
  MDF_ApplyGeometryModifiers(copy);
  ExpectVec(M(copy)->I, 0, 1, 0);
  Apply(copy);
  ExpectVec(M(copy)->I, 0, 1, 0);
}

// ---------------------------------------------------------------------------
// Camera card.

TEST_F(MdfDisplay, ScreenCardFillsTheViewAtItsDistance) {
  MATH_tdst_Matrix& cam = dd_->st_Camera.st_Matrix;
  cam.T = V{1, 2, 3};
  dd_->st_Camera.ul_Flags = 1;
  dd_->st_Camera.f_FocalX = dd_->st_Camera.f_FocalY = 100;
  dd_->st_Camera.f_CenterX = 320;
  dd_->st_Camera.f_CenterY = 240;
  mdftool::CameraCard card;
  card.mode = 0;
  // With identity camera axes the card goes 4 along the camera's Z from (1, 2, 3), to z = 7.
  card.distance = 4;
  // Without the long bounding volume (identity 0x80000) no scaling.
  OBJ_tdst_GameObject* plain = Object();
  Add(plain, 7, mdftool::CameraCardData(card));
  Apply(plain);
  ExpectVec(M(plain)->T, 1, 2, 7, "position");
  ExpectVec(M(plain)->I, 1, 0, 0, "x");
  // The card's Y is the camera's Z reversed and its Z the camera's Y reversed.
  ExpectVec(M(plain)->J, 0, 0, -1, "y");
  ExpectVec(M(plain)->K, 0, -1, 0, "z");
  EXPECT_FALSE(M(plain)->lType & MATH_Ci_Scale);
  // With it: x scale a / Ex, z scale -(b / Ez) of the camera-space point.
  OBJ_tdst_GameObject* boxed = Object({0, 0, 0}, OBJ_C_IdentityFlag_GeoBV);
  // The identity flag given to Object is what makes the bounding volume; the test can't go on
  // without it.
  ASSERT_NE(boxed->pst_BV, nullptr);
  // The scale is worked out from the x and z of the minimum corner; y is scaled by 1.
  boxed->pst_BV->st_GeoMin = V{-2, 0, -4};
  Add(boxed, 7, mdftool::CameraCardData(card));
  Apply(boxed);
  V ab;
  // The screen's corner (0, 0) at the card's distance. The expected scale comes from the same
  // conversion, so the test doesn't depend on the camera's formula.
  const V screen{0, 0, 4};
  CAM_ScreenToCamera(&dd_->st_Camera, &ab, &screen);
  // A zero here would make the expected scale zero and the comparison below meaningless.
  ASSERT_NE(ab.x, 0.0f);
  EXPECT_TRUE(M(boxed)->lType & MATH_Ci_Scale);
  EXPECT_FLOAT_EQ(M(boxed)->Sx, ab.x / -2);
  EXPECT_FLOAT_EQ(M(boxed)->Sy, 1.0f);
  EXPECT_FLOAT_EQ(M(boxed)->Sz, -(ab.y / -4));
  // A flat box keeps the scale it had.
  boxed->pst_BV->st_GeoMin = V{0, 0, -4};
  // Takes off the scale bit left by the first Apply, to show that the second doesn't set it. A box
  // of no width has Ex = 0, which can't be divided by.
  M(boxed)->lType &= ~MATH_Ci_Scale;
  Apply(boxed);
  EXPECT_FALSE(M(boxed)->lType & MATH_Ci_Scale);
}

TEST_F(MdfDisplay, CardsTowardTheCameraAndAwayFromTheTarget) {
  MATH_tdst_Matrix& cam = dd_->st_Camera.st_Matrix;
  cam.T = V{0, -10, 0};
  OBJ_tdst_GameObject* target = Object({0, 0, 0});
  // Mode 1: on the line to the camera at d^2 / |V| from the target; a card
  // of radius sqrt(d^2 - |P - T|^2) / 100.
  mdftool::CameraCard card;
  card.mode = 1;
  card.distance = 5;
  // Starts away from the line to the camera, so the check on T shows that its old position plays
  // no part.
  OBJ_tdst_GameObject* toward = Object({3, 3, 3});
  Add(toward, 7, mdftool::CameraCardData(card));
  // Set by hand, as stored keys are not resolved in these tests.
  Data<MDF_tdst_CameraCard>(toward)->pst_Target = target;
  Apply(toward);
  // d^2 / |V| = 25 / 10 = 2.5 from the target at the origin toward the camera at y = -10.
  ExpectVec(M(toward)->T, 0, -2.5f, 0, "position");
  ExpectVec(M(toward)->J, 0, 1, 0, "y away from the camera");
  ExpectVec(M(toward)->K, 0, 0, 1, "z");
  ExpectVec(M(toward)->I, 1, 0, 0, "x");
  // The card is 2.5 from the target, so the radius is sqrt(25 - 6.25) / 100, about 0.043. It uses
  // the engine's own root, as an exact one might differ by more than EXPECT_FLOAT_EQ allows.
  const float r = MATH_FastSqrt(25 - 6.25f) / 100;
  EXPECT_FLOAT_EQ(M(toward)->Sx, r);
  EXPECT_FLOAT_EQ(M(toward)->Sy, 1.0f);
  EXPECT_FLOAT_EQ(M(toward)->Sz, r);
  // Mode 2: Y points away from the target; position and scale untouched.
  card.mode = 2;
  // The owner is straight above the target, so Y has to turn from its identity direction to +Z.
  OBJ_tdst_GameObject* away = Object({0, 0, 4});
  Add(away, 7, mdftool::CameraCardData(card));
  Data<MDF_tdst_CameraCard>(away)->pst_Target = target;
  Apply(away);
  ExpectVec(M(away)->T, 0, 0, 4);
  ExpectVec(M(away)->J, 0, 0, 1, "y");
  ExpectVec(M(away)->K, 0, -1, 0, "z");
  EXPECT_FALSE(M(away)->lType & MATH_Ci_Scale);
  // Without a target, and in an unknown mode, nothing happens.
  for (u8 mode : {1, 2, 3}) {
    card.mode = mode;
    OBJ_tdst_GameObject* lone = Object({0, 0, 4});
    Add(lone, 7, mdftool::CameraCardData(card));
    // Mode 3 does get a target, so the unknown mode alone must stop it. Modes 1 and 2 are stopped
    // by the null.
    Data<MDF_tdst_CameraCard>(lone)->pst_Target = mode == 3 ? target : nullptr;
    Apply(lone);
    ExpectVec(M(lone)->T, 0, 0, 4);
    ExpectVec(M(lone)->J, 0, 1, 0);
  }
}

TEST_F(MdfDisplay, ACardGroupIndexPicksTheTarget) {
  dd_->st_Camera.st_Matrix.T = V{0, -10, 0};
  OBJ_tdst_GameObject* target = Object({0, 0, 0});
  // First in the group and off the target's line, so picking index 0 would give another Y axis.
  OBJ_tdst_GameObject* other = Object({0, 5, 0});
  mdftool::CameraCard card;
  // Of the formats tested here, this is the one that stores a group index.
  card.format = 28;
  card.mode = 2;
  card.groupIndex = 1;
  OBJ_tdst_GameObject* o = Object({0, 0, 4});
  Add(o, 7, mdftool::CameraCardData(card));
  // No group: no target.
  Apply(o);
  ExpectVec(M(o)->J, 0, 1, 0);
  GRP_tdst_Group* group = GRP_Create();
  GRP_AddObject(group, other);
  GRP_AddObject(group, target);
  o->pst_Behaviour->pst_Group = group;
  Apply(o);
  // Apply itself writes the target it found in the group into the block.
  EXPECT_EQ(Data<MDF_tdst_CameraCard>(o)->pst_Target.get(), target);
  ExpectVec(M(o)->J, 0, 0, 1);
  // Detached before the group is freed, so the owner isn't left with a pointer to it when TearDown
  // removes it.
  o->pst_Behaviour->pst_Group = nullptr;
  GRP_FreeGroupTable(group);
}

TEST_F(MdfDisplay, WithoutADisplayTheCameraTypesLeaveTheOwner) {
  mdftool::CameraCard card;
  card.mode = 0;
  OBJ_tdst_GameObject* o = Object({1, 1, 1});
  Add(o, 7, mdftool::CameraCardData(card));
  OBJ_tdst_GameObject* facing = Object({1, 1, 1});
  Add(facing, 5, mdftool::DisplayFlagData());
  // Null just for the two Applies; both types read the camera from the display and must do nothing
  // without one.
  GDI_gpst_CurrentDisplayData = nullptr;
  Apply(o);
  Apply(facing);
  GDI_gpst_CurrentDisplayData = dd_;
  ExpectVec(M(o)->T, 1, 1, 1);
  ExpectVec(M(o)->J, 0, 1, 0);
  ExpectVec(M(facing)->I, 1, 0, 0);
}

TEST_F(MdfDisplay, ANonFiniteCardDistanceNeverMovesTheOwner) {
  mdftool::CameraCard card;
  card.mode = 0;
  // The camera is finite, so what can't be represented comes from the distance alone. The card
  // would be placed there and must keep its old position instead.
  card.distance = std::numeric_limits<float>::infinity();
  OBJ_tdst_GameObject* o = Object({1, 1, 1});
  Add(o, 7, mdftool::CameraCardData(card));
  dd_->st_Camera.st_Matrix.T = V{0, -10, 0};
  Apply(o);
  ExpectVec(M(o)->T, 1, 1, 1);
}

// ---------------------------------------------------------------------------
// Scale wobble.

TEST_F(MdfDisplay, ScaleWobbleFollowsTheNoiseBetweenItsBounds) {
  OBJ_tdst_GameObject* o = Object();
  // A stored inactive bit has no effect.
  MDF_tdst_Modifier* m = Add(o, 26, mdftool::ScaleWobbleData({1, 2, 0.5f}, {3, 2, 1.5f}, {0, 0, 0}), kInactive);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  ENG_gf_GameTime = 3;
  AI_gf_PausedTime = 1;
  // Zero frequencies: the noise at the seeds, whatever the time.
  const float seeds[3] = {6.11f, 22.0f, 16.34f};
  float expected[3];
  // On y both bounds are 2, so the scale there is 2 whatever the noise gives.
  const float lo[3] = {1, 2, 0.5f}, hi[3] = {3, 2, 1.5f};
  for (int k = 0; k < 3; ++k)
    expected[k] = lo[k] + (MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, seeds[k]) + 1) * 0.5f * (hi[k] - lo[k]);
  // Two different times must give the same scale, since a zero frequency takes time out of the
  // noise's argument.
  for (float time : {3.0f, 50.0f}) {
    ENG_gf_GameTime = time;
    Apply(o);
    V s;
    MATH_GetScale(&s, M(o));
    ExpectVec(s, expected[0], expected[1], expected[2], "scale while drawn");
    Unapply(o);
    // Read back after Unapply: the wobble must not pile up from one drawing to the next.
    MATH_GetScale(&s, M(o));
    ExpectVec(s, 1, 1, 1, "scale after the drawing");
  }
  // With a frequency the scale moves with the paused-corrected game time.
  auto* d = Data<MDF_tdst_ScaleWobble>(o);
  d->st_Frequency = V{1, 0, 0};
  ENG_gf_GameTime = 1.25f;
  AI_gf_PausedTime = 1.0f;
  Apply(o);
  // The argument is the frequency times the time less the pause, plus the seed: 1 x (1.25 - 1) +
  // 6.11. The noise is then mapped from -1 .. 1 to the bounds 1 .. 3, so a noise of 0 would give
  // 2.
  EXPECT_FLOAT_EQ(d->st_Scale.x, 1 + (MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, 0.25f + 6.11f) + 1) * 0.5f * 2);
  Unapply(o);
  // Bounds of no number leave the scale as it is, and so does the drawing's end.
  d->st_Frequency = V{0, 0, 0};
  // One bad bound on y is enough: x and z keep their scale too, so no axis is written on its own.
  d->st_Min = V{1, std::numeric_limits<float>::quiet_NaN(), 1};
  Apply(o);
  V kept;
  MATH_GetScale(&kept, M(o));
  ExpectVec(kept, 1, 1, 1, "scale from bounds of no number");
  // Unapply after an Apply that changed nothing must not bring back a scale from an earlier
  // drawing.
  Unapply(o);
  MATH_GetScale(&kept, M(o));
  ExpectVec(kept, 1, 1, 1, "after it");
  // The stored frequencies, each to its own axis.
  OBJ_tdst_GameObject* other = Object();
  // Nine stored floats with a different frequency on each axis, so swapped axes or groups show.
  Add(other, 26, mdftool::ScaleWobbleData({1, 2, 0.5f}, {3, 2, 1.5f}, {4, 5, 6}));
  ExpectVec(Data<MDF_tdst_ScaleWobble>(other)->st_Min, 1, 2, 0.5f);
  ExpectVec(Data<MDF_tdst_ScaleWobble>(other)->st_Max, 3, 2, 1.5f);
  ExpectVec(Data<MDF_tdst_ScaleWobble>(other)->st_Frequency, 4, 5, 6);
  // Defaults: min and max 1, frequencies 0.
  MDF_tdst_Modifier* fresh = MDF_CreateModifier(o, 26, nullptr);
  auto* f = static_cast<MDF_tdst_ScaleWobble*>(fresh->p_Data.get());
  ExpectVec(f->st_Min, 1, 1, 1);
  ExpectVec(f->st_Max, 1, 1, 1);
  ExpectVec(f->st_Frequency, 0, 0, 0);
  EXPECT_EQ(fresh->ul_Flags, MDF_C_Flag_DisplayTime);
  MDF_Modifier_Delete(fresh);
}

// ---------------------------------------------------------------------------
// Object copies.

struct CopyCall {
  OBJ_tdst_GameObject* object;
  i32 reflex;  // -1: a skeleton draw
  V at;        // the object's position at the call
};
// Filled by the two recorders below in the order of the calls. It is a global because the engine
// calls them through plain function pointers, which carry no context.
std::vector<CopyCall> g_calls;

// Notes the position at once, since the object stands at the copy's place just while it is drawn.
void RecordDraw(OBJ_tdst_GameObject* o) { g_calls.push_back({o, -1, OBJ_pst_GetAbsoluteMatrix(o)->T}); }
// Stands in for the AI call and notes which event was asked for; the 0 it returns is a fixed
// answer.
i32 RecordReflex(OBJ_tdst_GameObject* o, i32 event) {
  g_calls.push_back({o, event, OBJ_pst_GetAbsoluteMatrix(o)->T});
  return 0;
}

mdftool::CopyEntry Entry(float x, i32 slot, i32 enabled) {
  mdftool::CopyEntry e;
  // The matrix is stored as rows of four floats, I, J, K and T, so float 12 is the x of the
  // position. An entry is 64 bytes of matrix and three words: type, slot and enabled, 76 in all.
  e.matrix[12] = x;
  e.type = 2;
  e.slot = slot;
  e.enabled = enabled;
  return e;
}

// Puts recorders in place of the skeleton draw and the reflex call, so the tests see which copies
// are drawn, where and in what order, without an animated model.
class MdfCopies : public MdfDisplay {
 protected:
  void SetUp() override {
    MdfDisplay::SetUp();
    // The list is global and would otherwise still hold the calls of the test before.
    g_calls.clear();
    MDF_gpfn_CopyDrawSkeleton = RecordDraw;
    MDF_gpfn_CopyRunReflex = RecordReflex;
  }
  void TearDown() override {
    // The engine's own functions go back before the base class tears down, so later tests don't
    // reach the recorders.
    MDF_gpfn_CopyDrawSkeleton = OBJ_DisplaySkeletonBones;
    MDF_gpfn_CopyRunReflex = AI_RunReflex;
    MdfDisplay::TearDown();
  }
  // The animation part matters: an object without it is passed over when copies are drawn.
  OBJ_tdst_GameObject* Animated(V at) { return Object(at, OBJ_C_IdentityFlag_Anims); }
  // An owner whose type-31 modifier holds the entries, its slots the objects.
  MDF_tdst_Modifier* Copies(OBJ_tdst_GameObject* owner, const std::vector<mdftool::CopyEntry>& entries,
                            const std::vector<OBJ_tdst_GameObject*>& slots) {
    // Zero keys ask for no objects; the slots are filled directly below instead.
    const u32 keys[5] = {0, 0, 0, 0, 0};
    MDF_tdst_Modifier* m = Add(owner, 31, mdftool::ObjectCopiesData(keys, entries));
    auto* d = static_cast<MDF_tdst_ObjectCopies*>(m->p_Data.get());
    // No bounds check: at most five objects may be given, one for each stored key.
    for (size_t i = 0; i < slots.size(); ++i) d->apst_Object[i] = slots[i];
    return m;
  }
};

TEST_F(MdfCopies, StoredForm) {
  const u32 keys[5] = {0, 0x1234, 0, 0, 0x5678};
  OBJ_tdst_GameObject* o = Object();
  const Bytes data = mdftool::ObjectCopiesData(keys, {Entry(1, 4, 1), Entry(2, 7, 0)});
  // 28 bytes stand before the entries, then 76 for each: 180 + 4 = 184 for two.
  EXPECT_EQ(data.size(), 4u + 20 + 4 + 2 * 76);
  const i32 requests = LOA_gi_WriteRequest;
  MDF_tdst_Modifier* m = Add(o, 31, data, kInactive);
  EXPECT_EQ(LOA_gi_WriteRequest - requests, 2) << "one request per non-zero key";
  // The whole flags word is set: a stored inactive bit is lost.
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  auto* d = static_cast<MDF_tdst_ObjectCopies*>(m->p_Data.get());
  ASSERT_EQ(d->l_NbEntries, 2);
  EXPECT_EQ(d->l_NbAllocated, 2);
  EXPECT_EQ(d->dst_Entry.get()[0].st_Matrix.T.x, 1.0f);
  EXPECT_EQ(d->dst_Entry.get()[0].st_Matrix.lType, 2u);
  EXPECT_EQ(d->dst_Entry.get()[0].l_ObjectSlot, 4);
  // Slot 7 is kept as stored although there are five slots; it is at the drawing that such an
  // entry is passed over.
  EXPECT_EQ(d->dst_Entry.get()[1].l_ObjectSlot, 7);
  EXPECT_EQ(d->dst_Entry.get()[1].l_Enabled, 0);
  EXPECT_EQ(MDF_FindType31(o), m);
  // One of the two entries is enabled, while the maximum counts both.
  EXPECT_EQ(MDF_Type31_CountEnabled(m), 1u);
  EXPECT_EQ(MDF_Type31_GetMaximum(m), 2u);
  // Big-endian words.
  LOA_gb_BigEndianData = 1;
  Read(o, mdftool::WriteClosedChain({{31, 0, mdftool::ObjectCopiesData(keys, {Entry(3, 1, 1)}, {false, true})}}, true));
  LOA_gb_BigEndianData = 0;
  d = Data<MDF_tdst_ObjectCopies>(o);
  ASSERT_EQ(d->l_NbEntries, 1);
  EXPECT_EQ(d->dst_Entry.get()[0].st_Matrix.T.x, 3.0f);
  EXPECT_EQ(d->dst_Entry.get()[0].l_ObjectSlot, 1);
}

TEST_F(MdfCopies, BadCounts) {
  const u32 keys[5] = {0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    // The count written in the record, set apart from the entries that really follow. Three would
    // need 228 bytes where two give 152. 0x7FFFFFFF x 76 is 76 short of 38 x 2^32, so a 32-bit
    // product would not show the true size.
    i32 count;
    size_t entries;
    bool refused;
    i32 loaded;
  } cases[] = {
      {"negative: no entries", -3, 0, false, 0},
      {"more than the bytes hold", 3, 2, true, 0},
      {"a count whose bytes pass 32 bits", 0x7FFFFFFF, 1, true, 0},
      {"what the bytes hold", 2, 2, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Object();
    std::vector<mdftool::CopyEntry> entries(c.entries, Entry(1, 0, 1));
    const Bytes chain =
        mdftool::WriteClosedChain({{31, 0, mdftool::ObjectCopiesDataWithCount(keys, c.count, entries)}});
    bool bad = false;
    const u32 used = Read(o, chain, &bad);
    EXPECT_EQ(bad, c.refused);
    if (c.refused) {
      // A bad count refuses the whole modifier, not just its entries.
      EXPECT_EQ(First(o), nullptr);
      continue;
    }
    // 8 bytes of type and flags, 28 before the entries and 76 for each: 188 for two and 36 for
    // none.
    EXPECT_EQ(used, 8u + 28 + 76 * static_cast<u32>(c.loaded));
    auto* d = Data<MDF_tdst_ObjectCopies>(o);
    EXPECT_EQ(d->l_NbEntries, c.loaded);
    EXPECT_EQ(d->dst_Entry.get() == nullptr, c.loaded == 0);
    // The slots are empty here, so this also runs enabled entries that have no object.
    Apply(o);
  }
}

TEST_F(MdfCopies, EachEnabledEntryDrawsItsSlotsObjectThere) {
  // Each object has its own height, so a wrong one put back afterwards would show.
  OBJ_tdst_GameObject* a = Animated({0, 0, 9});
  OBJ_tdst_GameObject* b = Animated({0, 0, 8});
  OBJ_tdst_GameObject* still = Object({0, 0, 7});  // not animated: never drawn
  OBJ_tdst_GameObject* owner = Object();
  Copies(owner, {Entry(1, 0, 1), Entry(2, 1, 1), Entry(3, 0, 0), Entry(4, 0, 1), Entry(5, 2, 1), Entry(6, 9, 1)},
         {a, b, still});
  // A mark in the display's state, which the copies must leave as they found it.
  dd_->ul_DisplayParam = 77;
  Apply(owner);
  // Slot by slot: reflex 0, one draw per enabled entry of the slot, reflex 1.
  const struct {
    OBJ_tdst_GameObject* object;
    i32 reflex;
    // Zero for the reflexes: they run while the object is at its own place, and just the draws see
    // it moved to the entry's x.
    float x;
  } expected[] = {{a, 0, 0}, {a, -1, 1}, {a, -1, 4}, {a, 1, 0}, {b, 0, 0}, {b, -1, 2}, {b, 1, 0}};
  // Must hold before the loop, which uses the same index in both lists. Entry 4 comes before entry
  // 2 because the order goes by slot; the disabled entry, the one for the still object and the one
  // for slot 9 leave no call.
  ASSERT_EQ(g_calls.size(), std::size(expected));
  for (size_t i = 0; i < g_calls.size(); ++i) {
    EXPECT_EQ(g_calls[i].object, expected[i].object) << i;
    EXPECT_EQ(g_calls[i].reflex, expected[i].reflex) << i;
    EXPECT_EQ(g_calls[i].at.x, expected[i].x) << i;
  }
  // The objects are back where they were; the owner's drawing goes on.
  ExpectVec(M(a)->T, 0, 0, 9);
  ExpectVec(M(b)->T, 0, 0, 8);
  EXPECT_EQ(dd_->pst_CurrentObject, owner);
  EXPECT_EQ(dd_->ul_DisplayParam, 77u);
}

TEST_F(MdfCopies, NothingIsDrawnWithoutEntriesOrWhileDeactivated) {
  OBJ_tdst_GameObject* a = Animated({0, 0, 9});
  OBJ_tdst_GameObject* owner = Object();
  MDF_tdst_Modifier* m = Copies(owner, {Entry(1, 0, 1)}, {a});
  MDF_SetObjectDeactivated(owner, 0);
  // Clears the modifier's own bit again, so that the owner's deactivation is the one thing left to
  // stop the drawing.
  m->ul_Flags &= ~MDF_C_Flag_Inactive;
  MDF_ApplyFlaggedModifiers(owner, MDF_C_Flag_DisplayTime);
  EXPECT_TRUE(g_calls.empty());
  MDF_ClearObjectDeactivated(owner, 0);
  MDF_Type31_SetValue(m, 0);
  Apply(owner);
  EXPECT_TRUE(g_calls.empty());
  // A matrix that is not finite is never drawn.
  MDF_Type31_SetValue(m, 1);
  // The entry made by growing from 0 is zeroed and so disabled. It must be enabled, or the bad
  // matrix would not be what keeps it from being drawn.
  MDF_Type31_SetEntryEnabled(m, 0, 1);
  static_cast<MDF_tdst_ObjectCopies*>(m->p_Data.get())->dst_Entry.get()[0].st_Matrix.T.x =
      std::numeric_limits<float>::quiet_NaN();
  Apply(owner);
  // The reflexes around the slot still run; just the draw between them is left out.
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].reflex, 0);
  EXPECT_EQ(g_calls[1].reflex, 1);
  ExpectVec(M(a)->T, 0, 0, 9);
}

TEST_F(MdfCopies, DuringARewindNoReflexRuns) {
  OBJ_tdst_GameObject* a = Animated({0, 0, 9});
  OBJ_tdst_GameObject* owner = Object();
  Copies(owner, {Entry(1, 0, 1), Entry(2, 0, 1)}, {a});
  VCR_tdst_Recorder recorder{};
  // The rest of the recorder is zero; the state is what VCR_IsRewinding is expected to go by.
  recorder.l_State = VCR_C_Rewinding;
  VCR_tdst_Recorder* const saved = VCR_gpst_Recorder;
  VCR_gpst_Recorder = &recorder;
  ASSERT_TRUE(VCR_IsRewinding());
  Apply(owner);
  // Put back before the calls are checked, since the recorder is a local of this test.
  VCR_gpst_Recorder = saved;
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].reflex, -1);
  EXPECT_EQ(g_calls[1].reflex, -1);
}

TEST_F(MdfCopies, TheRealDrawAndReflexLeaveTheObjectWhereItWas) {
  // SetUp has put the recorders in, so the real functions must be set again after it. This shows
  // that they too work with an object that has nothing beyond its bare parts.
  MDF_gpfn_CopyDrawSkeleton = OBJ_DisplaySkeletonBones;
  MDF_gpfn_CopyRunReflex = AI_RunReflex;
  OBJ_tdst_GameObject* a = Animated({0, 0, 9});
  OBJ_tdst_GameObject* owner = Object();
  Copies(owner, {Entry(1, 0, 1), Entry(2, 0, 1)}, {a});
  Apply(owner);
  ExpectVec(M(a)->T, 0, 0, 9);
  EXPECT_EQ(dd_->pst_CurrentObject, owner);
}

TEST_F(MdfCopies, TheTableGrowsShrinksAndIgnoresIndicesOutside) {
  OBJ_tdst_GameObject* owner = Object();
  MDF_tdst_Modifier* m = Copies(owner, {Entry(1, 3, 1), Entry(2, 4, 1)}, {});
  // The block stays the same through every resize below, but its entry table may be replaced, so
  // dst_Entry is fetched anew each time.
  auto* d = static_cast<MDF_tdst_ObjectCopies*>(m->p_Data.get());
  // Growing keeps the old entries and adds disabled ones.
  MDF_Type31_SetValue(m, 4);
  ASSERT_EQ(d->l_NbEntries, 4);
  EXPECT_EQ(d->l_NbAllocated, 4);
  EXPECT_EQ(MDF_Type31_GetEntryObject(m, 1), 4);
  EXPECT_EQ(d->dst_Entry.get()[1].st_Matrix.T.x, 2.0f);
  EXPECT_EQ(MDF_Type31_GetEntryEnabled(m, 3), 0);
  EXPECT_EQ(MDF_Type31_CountEnabled(m), 2u);
  // Setters and getters inside the count.
  const V t{5, 6, 7}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
  MDF_Type31_SetEntryMatrix(m, 3, &t, &x, &y, &z);
  ExpectVec(d->dst_Entry.get()[3].st_Matrix.T, 5, 6, 7);
  ExpectVec(d->dst_Entry.get()[3].st_Matrix.I, 0, 1, 0);
  // The setter gives the matrix type itself; the caller passes just the vectors.
  EXPECT_EQ(d->dst_Entry.get()[3].st_Matrix.lType, 6u);
  MDF_Type31_SetEntryObject(m, 3, 2);
  MDF_Type31_SetEntryObject(m, 3, -1);  // a negative slot is ignored
  EXPECT_EQ(MDF_Type31_GetEntryObject(m, 3), 2);
  MDF_Type31_SetEntryEnabled(m, 3, 5);
  // The number is kept as given and not turned into 1. Counting treats it as one enabled entry, so
  // the count goes from 2 to 3.
  EXPECT_EQ(MDF_Type31_GetEntryEnabled(m, 3), 5);
  EXPECT_EQ(MDF_Type31_CountEnabled(m), 3u);
  // Indices outside 0 .. count - 1, negative ones included: ignored, read 0.
  for (i32 index : {-1, 4, INT_MIN}) {
    MDF_Type31_SetEntryObject(m, index, 1);
    MDF_Type31_SetEntryEnabled(m, index, 1);
    MDF_Type31_SetEntryMatrix(m, index, &t, &x, &y, &z);
    // Reading gives 0, the same as a real entry for slot 0 would, so a caller can't tell the two
    // apart by the value.
    EXPECT_EQ(MDF_Type31_GetEntryObject(m, index), 0) << index;
    EXPECT_EQ(MDF_Type31_GetEntryEnabled(m, index), 0) << index;
  }
  EXPECT_EQ(MDF_Type31_CountEnabled(m), 3u);
  EXPECT_EQ(MDF_Type31_GetObject(m, -1), nullptr);
  // The slots run from 0 to 4, whatever the number of entries.
  EXPECT_EQ(MDF_Type31_GetObject(m, 5), nullptr);
  // A table too large to be made leaves the modifier as it was.
  MDF_Type31_SetValue(m, INT_MAX);
  // The old table must not be given up before the new one is certain; the entry set above is still
  // readable.
  EXPECT_EQ(d->l_NbEntries, 4);
  EXPECT_EQ(MDF_Type31_GetEntryObject(m, 3), 2);
  // Shrinking keeps the first entries; 0 frees the table.
  MDF_Type31_SetValue(m, 1);
  EXPECT_EQ(MDF_Type31_GetEntryObject(m, 0), 3);
  // Entry 1 held slot 4 before. It now lies outside the count and reads as 0.
  EXPECT_EQ(MDF_Type31_GetEntryObject(m, 1), 0);
  MDF_Type31_SetValue(m, 0);
  EXPECT_EQ(d->dst_Entry.get(), nullptr);
  EXPECT_EQ(MDF_Type31_CountEnabled(m), 0u);
  MDF_Type31_SetValue(m, -2);
  // A negative count acts like 0, also when the table is already gone.
  EXPECT_EQ(d->dst_Entry.get(), nullptr);
  EXPECT_EQ(MDF_Type31_GetMaximum(m), 0u);
}

TEST_F(MdfCopies, ACopyOfTheModifierHasZeroedEntriesOfTheSameCount) {
  OBJ_tdst_GameObject* a = Animated({0, 0, 9});
  OBJ_tdst_GameObject* owner = Object();
  Copies(owner, {Entry(1, 0, 1), Entry(2, 0, 1)}, {a});
  OBJ_tdst_GameObject* copy = Object();
  MDF_DuplicateModifiers(copy, First(owner));
  auto* d = Data<MDF_tdst_ObjectCopies>(copy);
  ASSERT_NE(d, nullptr);
  // Unlike the copied face-the-camera modifier, this one keeps the display-time bit.
  EXPECT_EQ(First(copy)->ul_Flags, MDF_C_Flag_DisplayTime);
  // The slots are carried over while the entries start empty: room for two, none enabled, so the
  // copy draws nothing until they are set.
  EXPECT_EQ(d->apst_Object[0].get(), a);
  ASSERT_EQ(d->l_NbEntries, 2);
  EXPECT_EQ(d->dst_Entry.get()[1].l_Enabled, 0);
  EXPECT_EQ(d->dst_Entry.get()[1].st_Matrix.T.x, 0.0f);
  // Created with no data to read, it starts without a table.
  MDF_tdst_Modifier* empty = MDF_CreateModifier(copy, 31, nullptr);
  auto* e = static_cast<MDF_tdst_ObjectCopies*>(empty->p_Data.get());
  EXPECT_EQ(e->l_NbEntries, 0);
  EXPECT_EQ(e->dst_Entry.get(), nullptr);
  MDF_Modifier_Delete(empty);
}

}  // namespace mdf_display_test
