// The geometry-time modifiers that move vertices: vertex attach (type 0),
// mirror (type 12) and morph (type 4), read from stored chains and run
// through drawings of their owner's geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace mdf_vertex_test {

using mdftool::Bytes;
using V = MATH_tdst_Vector;

// This is an absolute tolerance per component. The cross-fade test allows a looser 0.01 on channel
// positions instead.
constexpr float kTol = 1e-4f;

// The three checks are non-fatal, so one wrong vertex reports each bad component and the test
// carries on. The label tells apart several vectors checked in one test or loop.
void ExpectVec(const V& v, float x, float y, float z, const char* what = "") {
  EXPECT_NEAR(v.x, x, kTol) << what;
  EXPECT_NEAR(v.y, y, kTol) << what;
  EXPECT_NEAR(v.z, z, kTol) << what;
}

// The fixture runs stored modifier chains through drawings without a renderer. A test builds an
// owner with Object, loads bytes into its modifier list with Read, and calls Draw, which applies
// the geometry modifiers, copies out what would be drawn and unapplies them. Tests then compare
// the drawn copy with the geometry's own arrays, which have to come back unchanged. The loader,
// display and clock state are globals, so SetUp and TearDown bracket each test with known values.
class MdfVertex : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    // Read decodes words by this flag. Tests that load big-endian bytes raise it themselves after
    // building their data.
    LOA_gb_BigEndianData = 0;
    // Zeroed memory means no current object, no current points and no draw-state bits until Draw
    // sets them.
    dd_ = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
    GDI_gpst_CurrentDisplayData = dd_;
    // Morph tests change the microsecond frame length and wave tests the frame time in seconds.
    // Both are globals that would otherwise leak into the next test.
    savedFrame_ = ENG_gll_FrameMicro;
    savedFrameTime_ = ENG_gf_FrameTime;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      // The geometry is detached from the visual before it is freed, so the object's removal below
      // never meets a pointer to freed memory. Objects made without points have a null graphic
      // object and skip the free.
      if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
        auto* g = reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get());
        v->pst_GraphicObject = nullptr;
        if (g) GRO_GeometryFree(g);
      }
      OBJ_GameObject_Remove(o, 0);
    }
    // The global is cleared before its block is freed. Some tests have already nulled it, which is
    // why the free goes through dd_ and not through the global.
    GDI_gpst_CurrentDisplayData = nullptr;
    MEM_Free(dd_);
    LOA_gb_BigEndianData = 0;
    LOA_gi_SpeedMode = 0;
    ENG_gll_FrameMicro = savedFrame_;
    ENG_gf_FrameTime = savedFrameTime_;
  }

  // An object at (x, y, z) whose visual is a geometry of the given points
  // (normals (0, 0, 1)).
  OBJ_tdst_GameObject* Object(std::vector<V> points, float x = 0, float y = 0, float z = 0) {
    // The visual part is requested for every object, even one that gets no points, so
    // OBJ_pst_GetVisual can be used on all of them.
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                   OBJ_C_IdentityFlag_Visu);
    // First and Read go straight through pst_Behaviour, so the behaviour parts have to exist
    // before either is called.
    OBJ_EnsureBehaviourParts(o);
    // Registering the object here hands it to TearDown, which removes it together with whatever
    // geometry its visual holds by then.
    objects_.push_back(o);
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    MATH_SetIdentityMatrix(m);
    // T is written directly, so the translation bit in lType has to be set by hand on the next
    // line.
    m->T = V{x, y, z};
    m->lType |= MATH_Ci_Translation;
    // With no points the visual stays empty. That is enough for tests that only load chains, but
    // Geo and Draw need an object with points.
    if (!points.empty()) {
      GRO_tdst_Geometry* g = GRO_GeometryCreate(static_cast<i32>(points.size()), 0, 0, 0);
      for (size_t i = 0; i < points.size(); ++i) {
        g->dst_Point.get()[i] = points[i];
        g->dst_Normal.get()[i] = V{0, 0, 1};
      }
      // The visual stores a pointer to the header. Geo and TearDown cast it back to the whole
      // geometry, which relies on the header lying at the geometry's address.
      OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
    }
    return o;
  }
  static GRO_tdst_Geometry* Geo(OBJ_tdst_GameObject* o) {
    return reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
  }
  // This is the head of the chain: rank 0 for Data, and the modifier that runs first.
  static MDF_tdst_Modifier* First(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }
  template <class T>
  static T* Data(OBJ_tdst_GameObject* o, int rank = 0) {
    // The rank counts along pst_Next from the head, so it matches the record order in the stored
    // chain. A chain that is too short gives null. The cast is unchecked: T has to be the data
    // type of the record at that rank.
    MDF_tdst_Modifier* m = First(o);
    for (int i = 0; i < rank && m; ++i) m = m->pst_Next.get();
    return m ? static_cast<T*>(m->p_Data.get()) : nullptr;
  }

  // Reads the chain into the object's list; returns the bytes used.
  u32 Read(OBJ_tdst_GameObject* o, const Bytes& bytes, bool* bad = nullptr) {
    // The extra byte keeps the allocation non-empty for an empty chain. The cursor's end leaves it
    // out, so the loader sees exactly the bytes given.
    u8* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(bytes.size()) + 1));
    std::memcpy(buffer, bytes.data(), bytes.size());
    LOA_tdst_Cursor c{buffer, buffer + bytes.size(), false};
    // The count returned leaves out the four-byte terminator of a closed chain. A lone mirror
    // record of 8 + 12 bytes in a 24-byte chain returns 20, hence the size() - 4 in the tests.
    const u32 used = MDF_LoadModifierChain(&o->pst_Behaviour->pst_Modifiers, &c, 1, o);
    if (bad) *bad = c.b_Bad;
    // The buffer goes away as soon as the load ends, so later checks of links, targets and
    // channels also show that the loaded data does not point into it.
    MEM_Free(buffer);
    // The target keys the tests write are never resolved.
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;
    return used;
  }

  // One drawing as the geometry render makes it: the work bit cleared, the
  // stored points current, Apply; the points drawn are copied out; Unapply.
  std::vector<V> Draw(OBJ_tdst_GameObject* o) {
    // Draw needs an object with points and the global display data still set to dd_. Tests that
    // null that global call Apply and Unapply directly.
    GRO_tdst_Geometry* g = Geo(o);
    dd_->pst_CurrentObject = o;
    // A previous drawing can leave this bit set and the current points in the work buffer. Without
    // both resets the next drawing would start from already modified points.
    dd_->ul_DrawState &= ~GDI_Cul_DS_PositionsInWork;
    dd_->pst_CurrentPoints = g->dst_Point.get();
    MDF_ApplyGeometryModifiers(o);
    // The points are read through the display data because a modifier may have switched it to the
    // work buffer. The copy has to be made before Unapply: an attach that runs without a work copy
    // writes into the stored array, and its glue is gone afterwards.
    std::vector<V> drawn(dd_->pst_CurrentPoints, dd_->pst_CurrentPoints + g->l_NbPoints);
    // Normals are taken from the geometry itself, where a mirror flips them for the length of the
    // drawing. After Unapply they would show their stored values again.
    normalsDuring_.assign(g->dst_Normal.get(), g->dst_Normal.get() + g->l_NbPoints);
    MDF_UnapplyGeometryModifiers(o);
    return drawn;
  }

  // The fixture owns this block. GDI_gpst_CurrentDisplayData only borrows it.
  GDI_tdst_DisplayData* dd_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
  // Holds the normals of the latest Draw, and each call overwrites them.
  std::vector<V> normalsDuring_;
  i64 savedFrame_ = 0;
  float savedFrameTime_ = 0;
};

// ---------------------------------------------------------------------------
// Loading.

TEST_F(MdfVertex, StoredFormsOfTheThreeTypes) {
  mdftool::Morph morph;
  // Mode 3 stores both the cross-fade pair and the four noise fields, so this one record covers
  // the longest form of the morph header.
  morph.mode = 3;
  morph.param4 = 77;
  morph.nbVertices = 9;
  morph.cyclePeriod = 2;
  morph.fadeWidth = 0.25f;
  morph.noise[0] = 1;
  morph.noise[1] = 3;
  morph.noise[2] = 0.5f;
  morph.noise[3] = 0.125f;
  // A target is a list of vertex indices followed by a flat list of x, y, z offsets, three floats
  // per index. The second target is empty, to cover a record with no arrays.
  morph.targets = {{{4, 1}, {1, 2, 3, 4, 5, 6}}, {{}, {}}};
  // The first channel lists targets 1, -1 and 0. The -1 has to survive loading, since drawing
  // treats it as an entry to step over. The second channel lists nothing.
  morph.channels = {{0.5f, 1.5f, {1, -1, 0}}, {1, 0, {}}};
  const Bytes attach = mdftool::VertexAttachData(0xFFFFFFFFu, {{1, 2}, {3, 4}});
  const Bytes mirror = mdftool::MirrorData(4, 2.5f);
  const Bytes morphBytes = mdftool::MorphData(morph);
  const Bytes chain = mdftool::WriteClosedChain({{0, 0, attach}, {12, 0, mirror}, {4, 0, morphBytes}});
  OBJ_tdst_GameObject* o = Object({});
  // The flag starts at the wrong value, so the check below proves that Read wrote it.
  bool bad = true;
  EXPECT_EQ(Read(o, chain, &bad), chain.size() - 4);
  EXPECT_FALSE(bad);
  // Three words come first (editor word, target key, link count), then two links of two words
  // each: 12 + 16 = 28 bytes.
  EXPECT_EQ(attach.size(), 4u + 4 + 4 + 16);
  // The sum follows the record: five header words, the cross-fade pair, four noise fields, then
  // the targets and channels. The filled target takes a count, a 64-byte name, two indices and two
  // offsets, 100 bytes, and the empty one 68. The channels take 88 and 76, for 376 in all.
  EXPECT_EQ(morphBytes.size(), 20u + 8 + 16 + (4 + 64 + 8 + 24) + (4 + 64) + (12 + 64 + 12) + (12 + 64));

  auto* a = Data<MDF_tdst_VertexAttach>(o, 0);
  // The written key of all ones resolves to no object, so the pointer is null. Tests that need a
  // target set it by hand.
  EXPECT_EQ(a->pst_Target.get(), nullptr);
  // This check is fatal because the next lines index the link array. The target and channel counts
  // below are guarded the same way.
  ASSERT_EQ(a->ul_NbLinks, 2u);
  EXPECT_EQ(a->dst_Link.get()[1].ul_Vertex, 3u);
  EXPECT_EQ(a->dst_Link.get()[1].ul_TargetVertex, 4u);
  auto* mi = Data<MDF_tdst_Mirror>(o, 1);
  EXPECT_EQ(mi->ul_Flags, 4u);
  EXPECT_EQ(mi->f_Plane, 2.5f);

  MDF_tdst_Morph* d = MDF_GetMorphData(o);
  // The lookup takes no rank: it has to find the morph behind the attach and the mirror, at rank
  // 2.
  ASSERT_EQ(d, Data<MDF_tdst_Morph>(o, 2));
  EXPECT_EQ(d->ul_Param4, 77u);
  EXPECT_EQ(d->ul_NbVertices, 9u);
  EXPECT_EQ(d->f_CyclePeriod, 2.0f);
  EXPECT_EQ(d->f_FadeWidth, 0.25f);
  EXPECT_EQ(d->f_NoiseMinPeriod, 1.0f);
  EXPECT_EQ(d->f_NoiseMaxPeriod, 3.0f);
  EXPECT_EQ(d->f_NoiseFrequency, 0.5f);
  EXPECT_EQ(d->f_NoiseAmount, 0.125f);
  ASSERT_EQ(d->ul_NbTargets, 2u);
  const MDF_tdst_MorphTarget& t = d->dst_Target.get()[0];
  ASSERT_EQ(t.ul_NbVertices, 2u);
  EXPECT_EQ(t.aul_Vertex.get()[0], 4u);
  ExpectVec(t.ast_Offset.get()[1], 4, 5, 6);
  EXPECT_EQ(d->dst_Target.get()[1].ul_NbVertices, 0u);
  // An empty target keeps a null index array, so code that walks it has to go by the count.
  EXPECT_EQ(d->dst_Target.get()[1].aul_Vertex.get(), nullptr);
  ASSERT_EQ(d->ul_NbChannels, 2u);
  const MDF_tdst_MorphChannel& c = d->dst_Channel.get()[0];
  EXPECT_EQ(c.f_Weight, 0.5f);
  EXPECT_EQ(c.f_Position, 1.5f);
  ASSERT_EQ(c.ul_NbTargets, 3u);
  EXPECT_EQ(c.al_Target.get()[1], -1);
  EXPECT_EQ(d->dst_Channel.get()[1].al_Target.get(), nullptr);
}

TEST_F(MdfVertex, ModesWithoutTheirFieldsAndBinarizedStreams) {
  mdftool::Morph morph;
  // Mode 2 stores the cross-fade pair but not the noise fields.
  morph.mode = 2;
  morph.cyclePeriod = 4;
  morph.fadeWidth = 1;
  morph.noise[0] = 9;  // not stored in mode 2
  morph.targets = {{{0}, {1, 1, 1}}};
  morph.channels = {{1, 1, {0}}};
  // In binarized streams the editor word and the names are left out.
  const u8 savedDynamic = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 1;
  // The two globals together select the binarized form. The writers are told the same through
  // their last argument, and both sides have to agree or the fields shift.
  LOA_gi_SpeedMode = LOA_kSpeedModeOn;
  const Bytes chain = mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(2, -1, true)},
                                                 {0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{0, 0}}, true)},
                                                 {4, 0, mdftool::MorphData(morph, true)}});
  OBJ_tdst_GameObject* o = Object({});
  bool bad = true;
  EXPECT_EQ(Read(o, chain, &bad), chain.size() - 4);
  EXPECT_FALSE(bad);
  EXPECT_EQ(Data<MDF_tdst_Mirror>(o, 0)->f_Plane, -1.0f);
  EXPECT_EQ(Data<MDF_tdst_VertexAttach>(o, 1)->ul_NbLinks, 1u);
  MDF_tdst_Morph* d = MDF_GetMorphData(o);
  EXPECT_EQ(d->f_CyclePeriod, 4.0f);
  // The writer was given 9 here. Reading 0 shows the field was neither written nor picked up from
  // neighbouring bytes.
  EXPECT_EQ(d->f_NoiseMinPeriod, 0.0f);
  EXPECT_EQ(d->dst_Channel.get()[0].al_Target.get()[0], 0);
  // The flags go back before the second half, which writes and reads the ordinary form with editor
  // word and names.
  LOA_gi_SpeedMode = 0;
  LOA_gb_DynamicLoading = savedDynamic;

  // Other modes store neither the cross-fade nor the noise fields.
  morph.mode = 1;
  OBJ_tdst_GameObject* p = Object({});
  const Bytes plain = mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(morph)}});
  EXPECT_EQ(Read(p, plain, &bad), plain.size() - 4);
  EXPECT_FALSE(bad);
  // The writer's struct still holds 4 from above, but mode 1 leaves it out of the stream, so the
  // loaded field stays 0.
  EXPECT_EQ(MDF_GetMorphData(p)->f_CyclePeriod, 0.0f);
}

TEST_F(MdfVertex, AHandWrittenBigEndianMirror) {
  // The bytes are spelled out so that the layout is checked without the writer. 0x40A00000 is 1.25
  // x 2^2 = 5 as an IEEE float.
  const Bytes chain = {0, 0, 0, 12,  0, 0, 0, 0,  // type, flags
                       0, 0, 0, 0,                // editor word
                       0, 0, 0, 2,                // across Y
                       0x40, 0xA0, 0, 0,          // plane 5
                       0xFF, 0xFF, 0xFF, 0xFF};
  LOA_gb_BigEndianData = 1;
  OBJ_tdst_GameObject* o = Object({});
  EXPECT_EQ(Read(o, chain), 20u);
  EXPECT_EQ(Data<MDF_tdst_Mirror>(o)->ul_Flags, 2u);
  EXPECT_EQ(Data<MDF_tdst_Mirror>(o)->f_Plane, 5.0f);
}

// Counts larger than the bytes left refuse the record before anything is
// allocated for them; what was read is freed with the object.
TEST_F(MdfVertex, CountsPastTheBytesLeftRefuseTheRecord) {
  // Turns words into little-endian bytes, lowest byte first: 0x20000000 becomes 00 00 00 20.
  auto words = [](std::initializer_list<u32> list) {
    Bytes b;
    for (u32 w : list)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(w >> (8 * i)));
    return b;
  };
  mdftool::Morph big;
  // One target with two vertices and one channel with two indices, so that either array can be cut
  // in its middle.
  big.targets = {{{0, 1}, {1, 1, 1, 2, 2, 2}}};
  big.channels = {{1, 1, {0, 0}}};
  Bytes cutTarget = mdftool::MorphData(big);
  // The parenthesis is the whole channel record: three words, the name and two indices, 84 bytes.
  // The further 12 bytes are the second of the target's two offsets.
  cutTarget.resize(cutTarget.size() - 12 - (4 + 4 + 4 + 64 + 8));  // into the target's offsets
  Bytes cutChannel = mdftool::MorphData(big);
  cutChannel.resize(cutChannel.size() - 4);  // the channel's last index
  // Some counts are picked to wrap in 32 bits: 0x20000000 links of 8 bytes make 2^32 bytes, which
  // is 0 in a u32. A size check that multiplied in 32 bits would let them through.
  struct Case {
    const char* name;
    u32 type;
    Bytes data;
  } cases[] = {
      {"links", 0, words({0, 0xFFFFFFFFu, 0x20000000u, 1, 2})},
      {"links one short", 0, words({0, 0xFFFFFFFFu, 2, 1, 2, 3})},
      {"mirror cut", 12, words({0, 1})},
      {"targets", 4, words({0, 0, 4, 0x40000000u, 0})},
      {"channels", 4, words({0, 0, 4, 0, 0xFFFFFFFFu})},
      {"a target's vertices", 4, [&] {
         Bytes b = words({0, 0, 4, 1, 0, 0xFFFFFFF0u});
         // The name and 16 more bytes follow the count, room for one vertex (an index and an
         // offset) against the 0xFFFFFFF0 announced.
         b.resize(b.size() + 64 + 16, 0);
         return b;
       }()},
      {"a target cut", 4, cutTarget},
      {"a channel cut", 4, cutChannel},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object({});
    // Here the flag starts false, the opposite of the loading tests above, because the loader is
    // expected to raise it.
    bool bad = false;
    const Bytes chain = mdftool::WriteClosedChain({{c.type, 0, c.data}});
    // Where the loader stops inside a refused record is left open. The count just may not exceed
    // the bytes it was given.
    EXPECT_LE(Read(o, chain, &bad), chain.size()) << c.name;
    EXPECT_TRUE(bad) << c.name;
    // Duplicating from a null source empties the object's list, so this frees whatever the refused
    // load left behind.
    MDF_DuplicateModifiers(o, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Vertex attach.

TEST_F(MdfVertex, ALinkedVertexStaysOnItsTargetVertexWhicheverObjectMoves) {
  // Owner vertex 2 on target vertex 1 (the target has no vertex 2).
  OBJ_tdst_GameObject* owner = Object({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 10, 0, 0);
  // The target has two vertices, so gluing by the owner's index 2 instead of the link's target
  // index 1 would find nothing.
  OBJ_tdst_GameObject* target = Object({{0, 0, 0}, {0, 5, 0}}, 20, 0, 0);
  Read(owner, mdftool::WriteClosedChain({{0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{2, 1}})}}));
  // The stored key resolves to nothing, so the tests link the target after loading.
  Data<MDF_tdst_VertexAttach>(owner)->pst_Target = target;

  std::vector<V> drawn = Draw(owner);
  ExpectVec(drawn[2], 10, 5, 0, "glued: target (20, 5, 0) seen from the owner at 10");
  ExpectVec(drawn[1], 1, 0, 0);
  ExpectVec(drawn[0], 0, 0, 0);
  ExpectVec(Geo(owner)->dst_Point.get()[2], 2, 0, 0, "the stored vertex is back");

  // The target's vertex is now at (20, 3, 0) + (0, 5, 0) = (20, 8, 0) in the world. Less the
  // owner's (10, 0, 0) that gives (10, 8, 0).
  OBJ_pst_GetAbsoluteMatrix(target)->T = V{20, 3, 0};
  ExpectVec(Draw(owner)[2], 10, 8, 0, "the target moved");
  // With the owner at (0, 0, 1) the same world point (20, 8, 0) becomes (20, 8, -1) in the owner's
  // space.
  OBJ_pst_GetAbsoluteMatrix(owner)->T = V{0, 0, 1};
  ExpectVec(Draw(owner)[2], 20, 8, -1, "the owner moved");
  ExpectVec(Geo(owner)->dst_Point.get()[2], 2, 0, 0);
}

TEST_F(MdfVertex, AttachGluesIntoTheWorkBufferOnceAModifierCopiedThere) {
  // A mirror first (modifiers run head first): the attach writes into the
  // mirrored copy and leaves the stored points alone during the drawing.
  OBJ_tdst_GameObject* owner = Object({{1, 0, 0}, {2, 0, 0}});
  OBJ_tdst_GameObject* target = Object({{7, 7, 7}});
  // Flags 0 and plane 0 mirror across X at the origin, so an untouched vertex of the copy shows a
  // negated x.
  Read(owner, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(0, 0)},
                                         {0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{0, 0}})}}));
  Data<MDF_tdst_VertexAttach>(owner, 1)->pst_Target = target;
  GRO_tdst_Geometry* g = Geo(owner);
  // The steps of Draw are written out here because the stored points have to be inspected between
  // Apply and Unapply.
  dd_->pst_CurrentObject = owner;
  dd_->ul_DrawState &= ~GDI_Cul_DS_PositionsInWork;
  dd_->pst_CurrentPoints = g->dst_Point.get();
  MDF_ApplyGeometryModifiers(owner);
  ExpectVec(g->dst_Point.get()[0], 1, 0, 0, "stored");
  // Both objects stand at the origin, so the target's vertex appears with its own coordinates. The
  // attach ran second, so its glue is not mirrored.
  ExpectVec(dd_->pst_CurrentPoints[0], 7, 7, 7, "drawn");
  ExpectVec(dd_->pst_CurrentPoints[1], -2, 0, 0, "mirrored");
  MDF_UnapplyGeometryModifiers(owner);
  ExpectVec(g->dst_Point.get()[0], 1, 0, 0);
}

TEST_F(MdfVertex, LinksOutsideEitherGeometryAreSkippedAndDoubleLinksRestore) {
  // Of the four links below, {5, 0} names a vertex the owner lacks, {1, 9} one the target lacks,
  // and {0, 0} is valid but given twice.
  OBJ_tdst_GameObject* owner = Object({{1, 0, 0}, {2, 0, 0}});
  OBJ_tdst_GameObject* target = Object({{0, 0, 3}});
  Read(owner, mdftool::WriteClosedChain(
                  {{0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{5, 0}, {1, 9}, {0, 0}, {0, 0}})}}));
  auto* a = Data<MDF_tdst_VertexAttach>(owner);
  // Without a target nothing is glued, and Unapply puts back what is there.
  std::vector<V> drawn = Draw(owner);
  ExpectVec(drawn[0], 1, 0, 0);
  ExpectVec(Geo(owner)->dst_Point.get()[0], 1, 0, 0);
  a->pst_Target = target;
  drawn = Draw(owner);
  ExpectVec(drawn[0], 0, 0, 3);
  ExpectVec(drawn[1], 2, 0, 0, "target vertex 9 does not exist");
  // When the second link is glued, the vertex already holds (0, 0, 3). Restoring that value would
  // leave the glue in the geometry, so the point from before the first link has to win.
  ExpectVec(Geo(owner)->dst_Point.get()[0], 1, 0, 0, "linked twice, restored to the stored point");
  ExpectVec(Geo(owner)->dst_Point.get()[1], 2, 0, 0);
}

// Two attaches gluing one vertex: the second one's glue is drawn, and the
// stored geometry keeps its points (the passes unapply head first).
TEST_F(MdfVertex, TwoAttachesOnOneVertexLeaveTheStoredPoints) {
  // All three objects stand at the origin, so the drawn z tells which attach won: 3 for the first,
  // 4 for the second.
  OBJ_tdst_GameObject* owner = Object({{1, 0, 0}});
  OBJ_tdst_GameObject* a = Object({{0, 0, 3}});
  OBJ_tdst_GameObject* b = Object({{0, 0, 4}});
  Read(owner, mdftool::WriteClosedChain({{0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{0, 0}})},
                                         {0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{0, 0}})}}));
  Data<MDF_tdst_VertexAttach>(owner, 0)->pst_Target = a;
  Data<MDF_tdst_VertexAttach>(owner, 1)->pst_Target = b;
  // The second drawing would start from a wrong stored point if the first one had left any glue
  // behind.
  for (int drawing = 0; drawing < 2; ++drawing) {
    ExpectVec(Draw(owner)[0], 0, 0, 4);
    // At the second attach's turn the vertex already held the first one's glue, (0, 0, 3). Putting
    // that back after the first attach had restored its point would leave z at 3 in the stored
    // geometry.
    ExpectVec(Geo(owner)->dst_Point.get()[0], 1, 0, 0);
  }
  // Without a drawing nothing is glued.
  GDI_gpst_CurrentDisplayData = nullptr;
  MDF_ApplyGeometryModifiers(owner);
  ExpectVec(Geo(owner)->dst_Point.get()[0], 1, 0, 0);
  MDF_UnapplyGeometryModifiers(owner);
}

// ---------------------------------------------------------------------------
// Mirror.

TEST_F(MdfVertex, MirrorAxesAndPlanes) {
  // A point is reflected as 2 x plane - coordinate: x = 1 with plane 5 gives 9, and z = 3 gives 7.
  // A normal just changes sign on that axis, whatever the plane. With no axis bit set the mirror
  // is across X.
  struct Case {
    u32 flags;
    float plane;
    V expected;  // the mirror of (1, 2, 3)
    V normal;    // the mirror of (0.48, 0.6, 0.64) during the drawing
  } cases[] = {
      {0, 0, {-1, 2, 3}, {-0.48f, 0.6f, 0.64f}},  {1, 0, {-1, 2, 3}, {-0.48f, 0.6f, 0.64f}},
      {2, 0, {1, -2, 3}, {0.48f, -0.6f, 0.64f}},  {4, 0, {1, 2, -3}, {0.48f, 0.6f, -0.64f}},
      {6, 0, {1, -2, 3}, {0.48f, -0.6f, 0.64f}},  // both bits: across Y
      {1, 5, {9, 2, 3}, {-0.48f, 0.6f, 0.64f}},   {4, 5, {1, 2, 7}, {0.48f, 0.6f, -0.64f}},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object({{1, 2, 3}});
    // The normal has length 1 and three different components, so a flip on the wrong axis shows.
    Geo(o)->dst_Normal.get()[0] = V{0.48f, 0.6f, 0.64f};
    Read(o, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(c.flags, c.plane)}}));
    const std::vector<V> drawn = Draw(o);
    ExpectVec(drawn[0], c.expected.x, c.expected.y, c.expected.z, "point");
    ExpectVec(normalsDuring_[0], c.normal.x, c.normal.y, c.normal.z, "normal");
    ExpectVec(Geo(o)->dst_Point.get()[0], 1, 2, 3, "stored point");
    // The normals are changed in the geometry itself, so the flip has to be undone once the
    // drawing is over. The points are mirrored in a copy.
    ExpectVec(Geo(o)->dst_Normal.get()[0], 0.48f, 0.6f, 0.64f, "normal after Unapply");
  }
}

TEST_F(MdfVertex, TwoDrawingsInAFrameMirrorOncePerDrawing) {
  OBJ_tdst_GameObject* o = Object({{1, 2, 3}, {4, 5, 6}});
  Read(o, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(1, 5)}}));
  // 2 x 5 - 4 = 6. If the second drawing mirrored the first one's result, x would be back at 4.
  EXPECT_EQ(Draw(o)[1].x, 6.0f);
  EXPECT_EQ(Draw(o)[1].x, 6.0f);
  // Unapply leaves the display data pointing at the work buffer with the work bit set. Resetting
  // both for the next drawing is the caller's job, as Draw does.
  EXPECT_EQ(dd_->pst_CurrentPoints, GRO_gst_VertexWork.ast_Skinned[0]);
  EXPECT_TRUE(dd_->ul_DrawState & GDI_Cul_DS_PositionsInWork);
  // Two mirrors on one geometry work on the same copy: they undo each other.
  OBJ_tdst_GameObject* twice = Object({{1, 2, 3}, {4, 5, 6}});
  Read(twice, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(1, 5)}, {12, 0, mdftool::MirrorData(1, 5)}}));
  // The second mirror finds the work bit set and mirrors the copy again: x goes from 4 to 6 and
  // back to 4.
  ExpectVec(Draw(twice)[1], 4, 5, 6);
}

TEST_F(MdfVertex, WithoutADrawingTheMirrorLeavesTheGeometry) {
  OBJ_tdst_GameObject* o = Object({{1, 2, 3}});
  // The mirror is across Z because the stored normals are (0, 0, 1), so an unwanted flip would be
  // visible.
  Read(o, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(4, 0)}}));
  GDI_gpst_CurrentDisplayData = nullptr;
  MDF_ApplyGeometryModifiers(o);
  ExpectVec(Geo(o)->dst_Point.get()[0], 1, 2, 3);
  ExpectVec(Geo(o)->dst_Normal.get()[0], 0, 0, 1);
  MDF_UnapplyGeometryModifiers(o);
  // Unapply may not flip either: with the flip in Apply skipped, undoing it would turn the normal
  // to (0, 0, -1).
  ExpectVec(Geo(o)->dst_Normal.get()[0], 0, 0, 1);
}

// ---------------------------------------------------------------------------
// Morph.

// Three targets moving vertex 0 by 1, 10 and 100 along x (target 2 also
// moves vertex 1, and names vertex 50 that the geometry does not have).
mdftool::Morph ThreeTargets(std::vector<mdftool::MorphChannel> channels) {
  // The mode stays at the writer's default. Tests that need the cross-fade or the noise set it on
  // the result.
  mdftool::Morph m;
  m.nbVertices = 2;
  // The steps of 1, 10 and 100 let the drawn x show which targets took part and with what share.
  m.targets = {{{0}, {1, 0, 0}}, {{0}, {10, 0, 0}}, {{0, 1, 50}, {100, 0, 0, 0, 1, 0, 5, 5, 5}}};
  m.channels = std::move(channels);
  return m;
}

// Position p blends the list entries numbered from 1 around it, and 0 means no target. With the
// list {1, 2}, 1.5 gives 0.5 x 10 + 0.5 x 100 = 55, and 0.5 gives half of the first, 5. Past the
// end the last valid entry stays in full.
TEST_F(MdfVertex, ChannelPositionsBlendTheirListedTargets) {
  // An invalid entry is bridged between its valid neighbours. In {0, -1, 1, 2}, position 2.5 lies
  // three quarters of the way from entry 1 (target 0) to entry 3 (target 1): 0.25 x 1 + 0.75 x 10
  // = 7.75. An index such as 7, beyond the three targets, counts as invalid too.
  struct Case {
    const char* name;
    float weight;
    float position;
    std::vector<i32> list;
    float x;  // vertex 0's x as drawn
  } cases[] = {
      {"position 1 shows the first listed target", 1, 1.0f, {1, 2}, 10},
      {"1.5 halves the first and the second", 1, 1.5f, {1, 2}, 55},
      {"0.5 halves the first", 1, 0.5f, {1, 2}, 5},
      {"0 shows nothing", 1, 0.0f, {1, 2}, 0},
      {"past the end: the last valid target", 1, 7.0f, {1, 2, -1}, 100},
      {"invalid entries are stepped over", 1, 2.5f, {0, -1, 1, 2}, 0.75f * 10 + 0.25f * 1},
      {"only -1 entries add nothing", 1, 1.5f, {-1, -1}, 0},
      {"only -1 entries, past the end", 1, 9.0f, {-1, 7}, 0},
      {"weight 0 disables the channel", 0, 1.0f, {1, 2}, 0},
      {"weight scales", 0.5f, 2.0f, {1, 2}, 50},
      {"a negative position", 1, -1.5f, {1, 2}, 0},
  };
  for (const Case& c : cases) {
    // Both vertices start at the origin, so the drawn x is the blended offset itself.
    OBJ_tdst_GameObject* o = Object({{0, 0, 0}, {0, 0, 0}});
    Read(o, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(ThreeTargets({{c.weight, c.position, c.list}}))}}));
    const std::vector<V> drawn = Draw(o);
    EXPECT_NEAR(drawn[0].x, c.x, kTol) << c.name;
    ExpectVec(Geo(o)->dst_Point.get()[0], 0, 0, 0, c.name);
  }
}

TEST_F(MdfVertex, ChannelsAddUpAndTheStoredGeometryStays) {
  OBJ_tdst_GameObject* o = Object({{0, 0, 0}, {0, 0, 0}});
  Read(o, mdftool::WriteClosedChain(
              {{4, 0, mdftool::MorphData(ThreeTargets({{1, 1, {0}}, {2, 1, {2}}, {1, 0, {1}}}))}}));
  const std::vector<V> drawn = Draw(o);
  // Channel 0 adds 1, channel 1 adds 2 x 100, and channel 2 at position 0 adds nothing. Channel 1
  // also lifts vertex 1 by 2 x 1 in y, and its entry for vertex 50 is skipped.
  ExpectVec(drawn[0], 201, 0, 0);
  ExpectVec(drawn[1], 0, 2, 0);
  ExpectVec(Draw(o)[0], 201, 0, 0, "a second drawing starts again from the stored points");
  // No vertex count (or no channel) leaves the morph off.
  MDF_GetMorphData(o)->ul_NbVertices = 0;
  // The targets and channels are still loaded. Clearing the count alone is enough to switch the
  // morph off.
  EXPECT_EQ(Draw(o)[0].x, 0.0f);
}

TEST_F(MdfVertex, CrossFadeRunsTheChannelsInTurn) {
  // The stored positions are 0 because the cross-fade overwrites f_Position at each drawing. Its
  // steps below read that field, not the drawn points.
  mdftool::Morph m = ThreeTargets({{1, 0, {0}}, {1, 0, {1}}});
  m.mode = 2;
  // With two channels the 2 s cycle has four steps of half a second: channel 0 up, channel 1 up,
  // channel 0 down, channel 1 down. At 25 ms a drawing, a step is 20 drawings and the cycle 80.
  m.cyclePeriod = 2;
  m.fadeWidth = 0;
  OBJ_tdst_GameObject* o = Object({{0, 0, 0}});
  Read(o, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(m)}}));
  MDF_tdst_Morph* d = MDF_GetMorphData(o);
  MDF_tdst_MorphChannel* c = d->dst_Channel.get();
  ENG_gll_FrameMicro = 25000;  // 40 frames a cycle
  // Frame 85 is 0.125 s into the second cycle, a quarter of a step, which gives (1 - cos 45
  // degrees) / 2, about 0.146.
  const float quarter = (1.0f - std::cos(0.25f * 3.14159265f)) * 0.5f;  // the ramp a quarter up
  struct Step {
    int frame;  // after this many frames
    float p0, p1;
  } steps[] = {
      {10, 0.5f, 0},      // 0.25 s: channel 0 half up
      {20, 1, 0},         // 0.5 s: channel 0 up, channel 1 not yet
      {30, 1, 0.5f},      // 0.75 s: channel 1 half up
      {50, 0.5f, 1},      // 1.25 s: channel 0 half down
      {70, 0, 0.5f},      // 1.75 s: channel 1 half down
      {85, quarter, 0},   // 2.125 s: the cycle again
  };
  int done = 0;
  for (const Step& s : steps) {
    // The counter runs on across the steps, so frame numbers count from the start. The morph's
    // time moves on by drawing.
    for (; done < s.frame; ++done) Draw(o);
    EXPECT_NEAR(c[0].f_Position, s.p0, 0.01f) << "frame " << s.frame;
    EXPECT_NEAR(c[1].f_Position, s.p1, 0.01f) << "frame " << s.frame;
  }
  // A fade width of 0.5 starts each ramp half a step early and stretches
  // it: (sin((x + 0.5) / 1.5 pi - pi / 2) + 1) / 2.
  m.fadeWidth = 0.5f;
  OBJ_tdst_GameObject* wide = Object({{0, 0, 0}});
  Read(wide, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(m)}}));
  MDF_tdst_MorphChannel* w = MDF_GetMorphData(wide)->dst_Channel.get();
  for (int i = 0; i < 10; ++i) Draw(wide);  // 0.25 s: x = 0.5 for channel 0
  // (0.5 + 0.5) / 1.5 is 2/3, and (sin(30 degrees) + 1) / 2 = 0.75. Without a fade width it would
  // be 0.5 here.
  EXPECT_NEAR(w[0].f_Position, 0.75f, 0.01f);
  EXPECT_NEAR(w[1].f_Position, 0.0f, 0.01f);
  for (int i = 0; i < 10; ++i) Draw(wide);  // 0.5 s: x = 0 for channel 1
  EXPECT_NEAR(w[0].f_Position, 1.0f, 0.01f);
  // (0 + 0.5) / 1.5 is 1/3, and (sin(-30 degrees) + 1) / 2 = 0.25: channel 1 is already rising
  // while channel 0 arrives at 1.
  EXPECT_NEAR(w[1].f_Position, 0.25f, 0.01f);
  // A long frame counts as 0.033 s.
  const float before = d->f_Time;
  // Half a second in one frame, far above the cap.
  ENG_gll_FrameMicro = 500000;
  Draw(o);
  EXPECT_NEAR(d->f_Time, before + 0.033f, 1e-5f);
}

TEST_F(MdfVertex, TheNoisePaceKeepsChannelZerosPeriodBetweenItsBounds) {
  // Channel 0 lists three targets, so its position may run from 0 to 3. Channel 1 stands at 1 to
  // show that the noise leaves it alone.
  mdftool::Morph m = ThreeTargets({{1, 0, {0, 1, 2}}, {1, 1, {1}}});
  m.mode = 3;
  m.noise[0] = 0.2f;  // min period
  m.noise[1] = 0.4f;  // max period
  m.noise[2] = 3.7f;  // frequency
  m.noise[3] = 2.0f;  // amount
  OBJ_tdst_GameObject* o = Object({{0, 0, 0}});
  Read(o, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(m)}}));
  MDF_tdst_Morph* d = MDF_GetMorphData(o);
  ENG_gll_FrameMicro = 16000;
  // The fixture does not save the game time, so this test restores it itself.
  const float savedGameTime = ENG_gf_GameTime;
  bool changed = false;
  for (int i = 0; i < 400; ++i) {
    // The game time moves on by 0.37 a drawing, apart from the 16 ms frame step, so the 400
    // drawings cover a wide spread of it.
    ENG_gf_GameTime = 0.37f * static_cast<float>(i);
    Draw(o);
    EXPECT_GE(d->f_Period, 0.2f);
    EXPECT_LE(d->f_Period, 0.4f);
    const float p = d->dst_Channel.get()[0].f_Position;
    EXPECT_GE(p, 0.0f);
    // The small allowance covers float rounding at the top of the range.
    EXPECT_LE(p, 3.0f + 1e-3f);
    // A period stuck at its lower bound would pass both range checks. This catches it.
    changed |= d->f_Period != 0.2f;
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(d->dst_Channel.get()[1].f_Position, 1.0f) << "only channel 0 runs at the pace";
  ENG_gf_GameTime = savedGameTime;
}

TEST_F(MdfVertex, CopiesOwnTheirArraysAndANewMorphTakesTheOwnersVertexCount) {
  OBJ_tdst_GameObject* o = Object({{0, 0, 0}, {0, 0, 0}});
  Read(o, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(ThreeTargets({{1, 1.5f, {0, 2}}}))},
                                     {0, 0, mdftool::VertexAttachData(0xFFFFFFFFu, {{1, 0}})}}));
  // Three points against the source's two: the copied morph keeps its own data, while one created
  // fresh below takes its count from this owner.
  OBJ_tdst_GameObject* copy = Object({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  MDF_DuplicateModifiers(copy, First(o));
  MDF_tdst_Morph* a = MDF_GetMorphData(o);
  MDF_tdst_Morph* b = MDF_GetMorphData(copy);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  EXPECT_EQ(b->ul_NbTargets, 3u);
  // The arrays are nested, so a copy has to duplicate each level: the targets, the offsets inside
  // them, the index lists inside the channels, and the attach's links. A shared level would be
  // left dangling when the source is freed below.
  EXPECT_NE(b->dst_Target.get(), a->dst_Target.get());
  EXPECT_NE(b->dst_Target.get()[2].ast_Offset.get(), a->dst_Target.get()[2].ast_Offset.get());
  ExpectVec(b->dst_Target.get()[2].ast_Offset.get()[1], 0, 1, 0);
  EXPECT_NE(b->dst_Channel.get()[0].al_Target.get(), a->dst_Channel.get()[0].al_Target.get());
  EXPECT_EQ(b->dst_Channel.get()[0].al_Target.get()[1], 2);
  auto* la = Data<MDF_tdst_VertexAttach>(o, 1);
  auto* lb = Data<MDF_tdst_VertexAttach>(copy, 1);
  EXPECT_NE(la->dst_Link.get(), lb->dst_Link.get());
  EXPECT_EQ(lb->dst_Link.get()[0].ul_Vertex, 1u);
  // The copy draws on its own; the source is freed first.
  MDF_DuplicateModifiers(o, nullptr);
  // Position 1.5 over targets 0 and 2 gives 0.5 x 1 + 0.5 x 100 = 50.5. The copied attach has no
  // target and adds nothing.
  EXPECT_NEAR(Draw(copy)[0].x, 50.5f, kTol);

  // Created without a source: nothing but the owner's vertex count.
  MDF_tdst_Modifier* fresh = MDF_CreateModifier(copy, MDF_C_Type_Morph, nullptr);
  auto* f = static_cast<MDF_tdst_Morph*>(fresh->p_Data.get());
  EXPECT_EQ(f->ul_NbVertices, 3u);
  EXPECT_EQ(f->ul_NbChannels, 0u);
  MDF_Modifier_Delete(fresh);
  MDF_tdst_Modifier* mirror = MDF_CreateModifier(copy, MDF_C_Type_Mirror, nullptr);
  // A new mirror starts with the X bit set, across X.
  EXPECT_EQ(static_cast<MDF_tdst_Mirror*>(mirror->p_Data.get())->ul_Flags, 1u);
  MDF_Modifier_Delete(mirror);
}

// ---------------------------------------------------------------------------
// Vertex wave.

// Gives the geometry one colour per point: alpha in the top byte.
void GiveColors(GRO_tdst_Geometry* g, const std::vector<u32>& colors) {
  // The block has four leading words, then the colours. The count goes into the fourth word and
  // pul_Colors points at it, so word 0 seen from there is the count and the colour of point i is
  // word i + 1.
  u32* block = static_cast<u32*>(MEM_AllocZeroed(static_cast<u32>(colors.size() + 4) * 4));
  block[3] = static_cast<u32>(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) block[4 + i] = colors[i];
  g->pul_Colors = block + 3;
}

// Gives the geometry elements of the given sub-material ids, each one
// triangle whose first corner is the element's first point.
void GiveElements(GRO_tdst_Geometry* g, const std::vector<std::pair<i32, u16>>& idAndFirst) {
  // The geometry was created without elements, so the count and the array are both set here.
  g->l_NbElements = static_cast<i32>(idAndFirst.size());
  g->dst_Element = static_cast<GRO_tdst_Element*>(
      MEM_AllocZeroed(static_cast<u32>(idAndFirst.size() * sizeof(GRO_tdst_Element))));
  for (size_t i = 0; i < idAndFirst.size(); ++i) {
    GRO_tdst_Element& e = g->dst_Element.get()[i];
    e.l_MaterialId = idAndFirst[i].first;
    e.l_NbTriangles = 1;
    // The triangle count has to be set before this call, which allocates the triangles from the
    // element alone.
    GRO_ElementAllocTriangles(&e);
    e.dst_Triangle.get()[0].auw_Index[0] = idAndFirst[i].second;
  }
}

// Length and element keep the writer's defaults. Tests that restrict a wave to an element set
// both.
mdftool::VertexWave Wave(u32 flags, float amplitude, float frequency, float phase, float speed = 0) {
  mdftool::VertexWave w;
  w.flags = flags;
  w.amplitude = amplitude;
  w.frequency = frequency;
  w.phase = phase;
  w.speed = speed;
  return w;
}

TEST_F(MdfVertex, WaveStoredFormIsAlwaysTwentyEightBytes) {
  // The element word is read only when L is above 24.
  for (u32 length : {24u, 28u, 0u}) {
    mdftool::VertexWave w = Wave(0x15, 2, 3, 0.5f, 0.25f);
    w.length = length;
    w.element = 7;
    const Bytes data = mdftool::VertexWaveData(w);
    ASSERT_EQ(data.size(), 28u);
    OBJ_tdst_GameObject* o = Object({});
    // The mirror behind the wave checks the record's end: a loader that took fewer than 28 bytes
    // when the length says 24 or 0 would read it from the wrong place.
    const Bytes chain = mdftool::WriteClosedChain({{1, 0, data}, {12, 0, mdftool::MirrorData(2, 0)}});
    EXPECT_EQ(Read(o, chain), chain.size() - 4);
    auto* d = Data<MDF_tdst_VertexWave>(o);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ul_Flags, 0x15u);
    EXPECT_EQ(d->f_Phase, 0.5f);
    EXPECT_EQ(d->f_Amplitude, 2.0f);
    EXPECT_EQ(d->f_Frequency, 3.0f);
    EXPECT_EQ(d->f_Speed, 0.25f);
    // Lengths 24 and 0 leave the element at -1, although the 7 is in the stream in all three
    // cases.
    EXPECT_EQ(d->l_Element, length > 24 ? 7 : -1) << length;
    EXPECT_EQ(Data<MDF_tdst_Mirror>(o, 1)->ul_Flags, 2u);
  }
  // Big-endian words, and a record cut short.
  OBJ_tdst_GameObject* o = Object({});
  LOA_gb_BigEndianData = 1;
  EXPECT_EQ(Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(2, 4, 1, 0), {false, true})}},
                                              true)),
            8u + 28);
  EXPECT_EQ(Data<MDF_tdst_VertexWave>(o)->f_Amplitude, 4.0f);
  LOA_gb_BigEndianData = 0;
  Bytes cut = mdftool::WriteChain({{1, 0, mdftool::VertexWaveData(Wave(2, 4, 1, 0))}});
  // The chain is written without a terminator, so the cut falls in the middle of the wave's last
  // word.
  cut.resize(cut.size() - 2);
  bool bad = false;
  Read(o, cut, &bad);
  EXPECT_TRUE(bad);
  // A new wave's defaults.
  MDF_tdst_Modifier* fresh = MDF_CreateModifier(o, 1, nullptr);
  auto* d = static_cast<MDF_tdst_VertexWave*>(fresh->p_Data.get());
  EXPECT_EQ(d->ul_Flags, 0u);
  EXPECT_EQ(d->f_Amplitude, 1.0f);
  EXPECT_EQ(d->f_Frequency, 1.0f);
  EXPECT_EQ(d->f_Speed, 0.1f);
  EXPECT_EQ(d->l_Element, -1);
  EXPECT_EQ(fresh->ul_Flags & MDF_C_Flag_PassMask, 0u);
  MDF_Modifier_Delete(fresh);
}

// In the normal mode a vertex moves across the driving axis by
// (w sin(k a + ph), w cos(k a + ph)): on a circle of radius w.
TEST_F(MdfVertex, WaveNormalModeMovesOnACircleAcrossTheDrivingAxis) {
  // With several axis bits set the lowest one decides: 7 drives along X and 6 along Y.
  struct Case {
    u32 flags;
    int axis, b, c;  // driving axis and the two that move
  } cases[] = {{1, 0, 1, 2}, {2, 1, 0, 2}, {4, 2, 0, 1}, {7, 0, 1, 2}, {6, 1, 0, 2}};
  const V start{0.5f, 1.5f, -2.0f};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object({start, {0, 0, 0}});
    Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(c.flags, 2, 0.75f, 1.0f))}}));
    const V p = Draw(o)[0];
    // The components are read as an array of three floats, so one loop body serves all the axes.
    const float* s = &start.x;
    const float* q = &p.x;
    // For flags 1 this is 0.75 x 0.5 + 1 = 1.375.
    const float angle = 0.75f * s[c.axis] + 1.0f;
    EXPECT_EQ(q[c.axis], s[c.axis]) << c.flags;
    // The comparison is exact because it uses the same fast sine as the wave. The circle check
    // below has a tolerance of 0.02, since the fast sine and cosine are approximations.
    EXPECT_EQ(q[c.b], s[c.b] + 2 * MATH_FastSin(angle)) << c.flags;
    EXPECT_EQ(q[c.c], s[c.c] + 2 * MATH_FastCos(angle)) << c.flags;
    EXPECT_NEAR(std::hypot(q[c.b] - s[c.b], q[c.c] - s[c.c]), 2.0f, 0.02f) << c.flags;
    ExpectVec(Geo(o)->dst_Point.get()[0], start.x, start.y, start.z, "stored point");
  }
}

// Bit 3 selects the cross mode: the vertex moves along the driving axis itself, by the waves of
// its other two coordinates added together.
TEST_F(MdfVertex, WaveCrossModes) {
  const V start{0.5f, 1.5f, -2.0f};
  const float k = 0.75f, ph = 1.0f, a = 2.0f;
  auto wave = [&](float x) { return a * MATH_FastSin(k * x + ph); };
  struct Case {
    u32 flags;
    V expected;
  } cases[] = {
      {1 | 8, {start.x + wave(start.y) + wave(start.z), start.y, start.z}},
      {2 | 8, {start.x, start.y + wave(start.x) + wave(start.z), start.z}},
      // Along Z without colour weighting: one factor 2 A sin(ph).
      {4 | 8,
       {start.x, start.y,
        start.z + 2 * a * MATH_FastSin(ph) * (MATH_FastSin(k * start.x) + MATH_FastSin(k * start.y))}},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object({start});
    Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(c.flags, a, k, ph))}}));
    const V p = Draw(o)[0];
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.flags;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.flags;
    EXPECT_FLOAT_EQ(p.z, c.expected.z) << c.flags;
  }
  // Along Z with colour weighting the two waves of x and y are added.
  OBJ_tdst_GameObject* o = Object({start});
  GiveColors(Geo(o), {0xFF000000u});
  Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(4 | 8 | 0x10, a, k, ph))}}));
  // Alpha 0xFF counts as 255/256, so even the strongest colour falls just short of the full
  // amplitude.
  const float w = a * 255.0f / 256.0f;
  EXPECT_FLOAT_EQ(Draw(o)[0].z,
                  start.z + w * MATH_FastSin(k * start.x + ph) + w * MATH_FastSin(k * start.y + ph));
}

TEST_F(MdfVertex, WavePhaseSpeedAndAmplitude) {
  const V start{0.5f, 1.5f, -2.0f};
  // Speed 0 stands at the stored phase, frame after frame.
  OBJ_tdst_GameObject* still = Object({start});
  Read(still, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(1, 1, 1, 0.75f))}}));
  // The frame time is well above 0, so a phase that stands still is due to the speed of 0.
  ENG_gf_FrameTime = 0.5f;
  const V first = Draw(still)[0];
  for (int i = 0; i < 3; ++i) ExpectVec(Draw(still)[0], first.x, first.y, first.z);
  EXPECT_EQ(Data<MDF_tdst_VertexWave>(still)->f_Phase, 0.75f);
  // Amplitude 0 changes nothing.
  OBJ_tdst_GameObject* flat = Object({start});
  // The amplitude is 0 but the speed is 0.5, so the same object also shows that the phase goes on
  // while nothing moves.
  Read(flat, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(1 | 8, 0, 1, 0.75f, 0.5f))}}));
  const V p = Draw(flat)[0];
  ExpectVec(p, start.x, start.y, start.z);
  // The phase moves by speed x 30 a second and stays in [0, 2 pi].
  auto* d = Data<MDF_tdst_VertexWave>(flat);
  // 0.75 + 0.5 x 30 x 0.5 = 8.25, which passes 2 pi and wraps to about 1.967.
  EXPECT_FLOAT_EQ(d->f_Phase, 0.75f + 0.5f * 30 * 0.5f - 6.2831855f);
  d->f_Phase = 0.1f;
  d->f_Speed = -0.1f;
  ENG_gf_FrameTime = 0.1f;
  Draw(flat);
  // 0.1 - 0.1 x 30 x 0.1 = -0.2, which wraps upwards to about 6.083.
  EXPECT_FLOAT_EQ(d->f_Phase, 0.1f - 0.3f + 6.2831855f);
  // No driving axis: nothing moves, the points are still drawn from the copy.
  OBJ_tdst_GameObject* none = Object({start});
  // 0x18 sets the cross and colour bits but none of the three axis bits.
  Read(none, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(0x18, 5, 1, 1))}}));
  ExpectVec(Draw(none)[0], start.x, start.y, start.z);
}

TEST_F(MdfVertex, WaveWeightsByColourAlpha) {
  // Bit 4 scales the amplitude by alpha / 256, and bit 5 along with it takes 1 minus that: alpha
  // 255 gives 1/256 and alpha 0 the full amplitude. The colour 0x00FFFFFF shows that the other
  // three bytes have no say.
  struct Case {
    u32 flags;
    u32 color;
    float weight;  // of the amplitude
  } cases[] = {
      {0x1 | 0x10, 0xFF000000u, 255.0f / 256}, {0x1 | 0x30, 0xFF000000u, 1.0f / 256},
      {0x1 | 0x10, 0x00FFFFFFu, 0.0f},         {0x1 | 0x30, 0x00FFFFFFu, 1.0f},
      {0x1 | 0x20, 0x00FFFFFFu, 1.0f},  // bit 5 alone: no colour weighting
      {0x1, 0x00000000u, 1.0f},
  };
  // At the origin the angle is just the phase, so each moved point's y is its weighted amplitude
  // times sin(0.5).
  const V start{0, 0, 0};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object({start, start});
    GiveColors(Geo(o), {c.color});  // the second point has no colour: full amplitude
    Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(c.flags, 4, 1, 0.5f))}}));
    const std::vector<V> drawn = Draw(o);
    EXPECT_FLOAT_EQ(drawn[0].y, c.weight * 4 * MATH_FastSin(0.5f)) << std::hex << c.flags << " " << c.color;
    EXPECT_FLOAT_EQ(drawn[1].y, 4 * MATH_FastSin(0.5f));
  }
  // Without colours on the drawn geometry the amplitude is used.
  OBJ_tdst_GameObject* o = Object({start});
  Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(Wave(0x11, 4, 1, 0.5f))}}));
  EXPECT_FLOAT_EQ(Draw(o)[0].y, 4 * MATH_FastSin(0.5f));
}

TEST_F(MdfVertex, WaveRestrictedToOneElement) {
  struct Case {
    i32 element;
    std::vector<int> moved;  // of points 0..5
  } cases[] = {
      {-1, {0, 1, 2, 3, 4, 5}},
      {0, {0, 1}},        // the first element: points 0 up to the next one's first
      {3, {2, 3, 4, 5}},  // the last element: to the last point
      {9, {0, 1, 2, 3, 4, 5}},  // an id the geometry lacks: every point
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object(std::vector<V>(6, V{0, 0, 0}));
    // Element 0 starts at point 0 and element 3 at point 2. An element's points run from its own
    // first point up to the first point of the next one.
    GiveElements(Geo(o), {{0, 0}, {3, 2}});
    mdftool::VertexWave w = Wave(1, 1, 1, 1);
    // At 28 the element word is read. At 24 it would be ignored and the wave would move every
    // point.
    w.length = 28;
    w.element = c.element;
    Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(w)}}));
    const std::vector<V> drawn = Draw(o);
    for (int i = 0; i < 6; ++i) {
      // With phase 1 a moved point gets y = sin(1), clearly not 0, so comparing with 0 tells moved
      // points from still ones.
      const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
      EXPECT_EQ(drawn[i].y != 0.0f, moved) << "element " << c.element << " point " << i;
    }
  }
  // An element whose first point lies past the geometry is clipped to it,
  // and strips name the first point before the triangles do.
  OBJ_tdst_GameObject* o = Object(std::vector<V>(4, V{0, 0, 0}));
  // The geometry has four points. Element 1 starts at point 3 by its triangle, and element 2 at
  // 60000, far beyond the end.
  GiveElements(Geo(o), {{1, 3}, {2, 60000}});
  GRO_tdst_Element& e = Geo(o)->dst_Element.get()[0];
  auto* strips = static_cast<GRO_tdst_Strips*>(MEM_AllocZeroed(sizeof(GRO_tdst_Strips)));
  auto* strip = static_cast<GRO_tdst_Strip*>(MEM_AllocZeroed(sizeof(GRO_tdst_Strip)));
  auto* pairs = static_cast<GRO_tdst_StripPair*>(MEM_AllocZeroed(sizeof(GRO_tdst_StripPair)));
  // The strip names point 1 and the triangle point 3, so the points that move show which of the
  // two was used.
  pairs[0].uw_Point = 1;
  strip->l_NbVertices = 1;
  strip->pst_Pairs = pairs;
  strips->ul_StripWord = 1;
  strips->l_NbStrips = 1;
  strips->pst_Strip = strip;
  strips->pst_Merged = pairs;
  e.pst_Strips = strips;
  mdftool::VertexWave w = Wave(1, 1, 1, 1);
  w.length = 28;
  w.element = 1;
  Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(w)}}));
  const std::vector<V> drawn = Draw(o);
  EXPECT_EQ(drawn[0].y, 0.0f);
  // The range runs from the strip's point 1 to the next element's 60000, clipped to 4: points 1, 2
  // and 3 move.
  for (int i = 1; i < 4; ++i) EXPECT_NE(drawn[i].y, 0.0f) << i;
  w.element = 2;
  Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(w)}}));
  // Element 2 starts beyond the last point, so its range is empty. That differs from an unknown
  // id, which moves every point.
  for (const V& p : Draw(o)) EXPECT_EQ(p.y, 0.0f);
  // Strips whose word lacks bit 0 are not there: the triangles decide.
  strips->ul_StripWord = 0;
  w.element = 1;
  Read(o, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(w)}}));
  const std::vector<V> byTriangles = Draw(o);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(byTriangles[i].y, 0.0f) << i;
  // Starting from the triangle's corner 3, the clipped range holds the last point alone.
  EXPECT_NE(byTriangles[3].y, 0.0f);
}

// Load, some drawings, free, and the same chain again.
TEST_F(MdfVertex, LoadDrawFreeAndLoadAgain) {
  OBJ_tdst_GameObject* o = Object({{0, 0, 0}, {0, 0, 0}});
  // The channel shows target 2, which lifts vertex 1 along y, the axis the mirror behind it then
  // negates.
  mdftool::Morph m = ThreeTargets({{1, 1, {2}}});
  m.mode = 2;
  m.cyclePeriod = 1;
  const Bytes chain = mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(m)}, {12, 0, mdftool::MirrorData(2, 0)}});
  ENG_gll_FrameMicro = 20000;
  // The second round runs on the same object, so it depends on the first having emptied the list
  // and left the stored points at 0.
  for (int round = 0; round < 2; ++round) {
    bool bad = true;
    EXPECT_EQ(Read(o, chain, &bad), chain.size() - 4);
    EXPECT_FALSE(bad);
    for (int frame = 0; frame < 5; ++frame) {
      const std::vector<V> drawn = Draw(o);
      EXPECT_LE(drawn[1].y, 0.0f) << "morphed up, then mirrored across Y";
    }
    ExpectVec(Geo(o)->dst_Point.get()[1], 0, 0, 0);
    // This frees the whole chain while the object and its geometry live on.
    MDF_DuplicateModifiers(o, nullptr);
    EXPECT_EQ(First(o), nullptr);
  }
}

}  // namespace mdf_vertex_test
