// Loading game objects from ".gao" files and the files they reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "base/log/log.h"
#include "platform/path.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"
#include "col/col_writer.h"
#include "collision/col/col_res.h"
#include "engine/eve/eve.h"
#include "eve/eve_writer.h"
#include "gao/gao_writer.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/tex/tex.h"
#include "gro/gro_writer.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace gao_load_test {

namespace {

using bigtool::Bytes;
using gaotool::Gao;

// Keys tie the written files together: Full() and the group, table and link files name other files
// by these numbers. The requests use LOA_kMustExist, so a key that is referenced needs its file in
// the bigfile before Open.
constexpr u32 kMain = 0x10000001u;
constexpr u32 kFather = 0x10000002u;
constexpr u32 kMember1 = 0x10000003u;
constexpr u32 kMember2 = 0x10000004u;
constexpr u32 kWindTarget = 0x10000005u;
constexpr u32 kRefTarget = 0x10000006u;
constexpr u32 kGroup = 0x20000001u;
constexpr u32 kTable = 0x20000002u;
constexpr u32 kLinks = 0x20000003u;
constexpr u32 kBuffer = 0x20000004u;
constexpr u32 kWorld = 0x3A000001u;
constexpr u32 kCobSet = 0x30000001u;

// Three vertices of five bytes make the 15 data bytes. ExpectFull reads byte 14, the last, to show
// that the whole block arrived.
gaotool::VertexBlock VertexData() {
  gaotool::VertexBlock v;
  v.present = true;
  v.count = 3;
  v.stride = 5;
  v.data = Bytes(15, 0xEE);
  return v;
}

// A plain object: no parts, just the fixed prefix.
Gao Plain(u32 status = 0) {
  Gao g;
  g.status = status;
  return g;
}

// An object with a visual, a father, references to other objects' matrices,
// a behaviour part with most of its items, a group, links and a wind
// receiver.
Gao Full() {
  Gao g;
  g.identity = 0x1000 | 0x4000 | 0x400000 | 0x200000 | 0x1000000 | 0x2000 | 0x800000 | 0x20000000 | 0x40 |
               0x40000 | 0x80000 | 0x10000 | 0x8000000 | 0x100;
  // Only 0x20 is off, and the loaded object still shows it because the loader sets it itself. The
  // status ends as 0x7BF0FFA0: the kept bits 0x7B90FF80 plus 0x600000 and 0x20.
  g.status = 0xFFFFFFFFu & ~0x20u;
  // The low four bits are dropped on loading, leaving 0x10. That bit selects the wind receiver
  // with a single target, whose key is windTarget below; 0x20 would select the one with two
  // sources.
  g.kind = 0x1F;
  // A zero here is replaced by 16 on loading, the same value a newly created object has.
  g.visiCoef = 0;
  g.fade = 200;
  g.misc = 7;
  g.userFlags = 0x55;
  // The file holds 0x0D and the loader adds 0x02, so 0x0F is expected.
  g.marks = 0x0C | 0x01;
  g.matrix = gaotool::Matrix::Translation(1, 2, 3);
  g.box = {-1, -2, -3, 1, 2, 3};
  g.geoBox = {-4, -5, -6, 4, 5, 6};
  g.visual.drawMask = 0xFFFFFFFFu;
  // Loaded as level 12 - 16 = -4. The low value is not a plain four-bit signed number, though: in
  // the version table 0x0A stays 10, while 0x0B becomes -5.
  g.visual.option = 0x0C;
  g.visual.colors = {0x11223344u, 0x55667788u};
  g.visual.editorCount = 1;
  g.visual.ref1 = kRefTarget;
  // The buffer is given twice on purpose. The plain layout names a separate file by key, the
  // stream layout carries the bytes inline, and the same expectations serve both.
  g.visual.bufferKey = kBuffer;
  g.visual.inlineBuffer = VertexData();
  g.fatherKey = kFather;
  g.local = gaotool::Matrix::Translation(9, 8, 7);
  // With 0x1000000 set, the extra list holds references to other objects' matrices instead of
  // matrices. The second entry has no object and index 0xFFFFFFFF, which must load as null and -1.
  g.matrixRefs = {{kRefTarget, 3}, {gaotool::kNone, 0xFFFFFFFFu}};
  g.groupKey = kGroup;
  g.modifierWord = 0;
  g.behaviourWord = 0xCAFEF00Du;
  g.drawDistance = 1234;
  g.initBehaviourFlags = 0xBEEF;
  g.aiPriority = 3;
  g.behaviourByte = 9;
  g.aiFlags = 0xFFFF;
  g.sound.size = 16;
  g.sound.words[0] = 0x77;
  g.sound.words[1] = 5;
  g.sound.words[2] = 6;
  g.sound.values[0] = 2.5f;
  g.sound.values[1] = 4.0f;
  g.linksKey = kLinks;
  // Numbering the words 100 to 121 lets a check tell from the value alone which file word landed
  // in a field.
  for (u32 i = 0; i < 22; ++i) g.extraData[i] = 100 + i;
  g.windTarget = kWindTarget;
  g.cobSetKey = kCobSet;
  return g;
}

class GaoLoadTest : public bigtest::BigTest {
 protected:
  // The loaded objects go first, while the bigfile and loader set up by the base fixture still
  // exist.
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : loaded_) OBJ_GameObject_Remove(o, 0);
    BigTest::TearDown();
  }

  // Resolves a request for key and returns what landed in the slot.
  OBJ_tdst_GameObject* Load(u32 key) {
    // The slot is a local variable, so the request must be resolved before returning. Resolving
    // also handles the requests that the object's own references add, which is why its neighbours
    // are loaded too.
    P32<void> slot;
    LOA_AddRequest(key, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    return static_cast<OBJ_tdst_GameObject*>(slot.get());
  }
  // The object registered for key, to be freed after the test.
  OBJ_tdst_GameObject* Loaded(u32 key) {
    void* a = LOA_PosToAddress(BIG_KeyToPos(key));
    // A key that is not registered gives the LOA_NoAddress value, which is tested for separately
    // from null.
    if (a == LOA_NoAddress()) return nullptr;
    auto* o = static_cast<OBJ_tdst_GameObject*>(a);
    // Several checks ask for the same object. Adding it twice would make TearDown remove it twice,
    // so the list is searched first.
    if (std::find(loaded_.begin(), loaded_.end(), o) == loaded_.end()) loaded_.push_back(o);
    return o;
  }

  // Adds the files the full object references.
  void AddNeighbours(bigtool::BigFileBuilder& b) {
    // The two members are reached through the table and the links, not directly from the full
    // object. The main file is left out because its layout differs between tests.
    b.AddFile(kFather, gaotool::WriteGao(Plain()));
    b.AddFile(kMember1, gaotool::WriteGao(Plain()));
    b.AddFile(kMember2, gaotool::WriteGao(Plain()));
    b.AddFile(kWindTarget, gaotool::WriteGao(Plain()));
    b.AddFile(kRefTarget, gaotool::WriteGao(Plain()));
    b.AddFile(kGroup, gaotool::WriteGroup(kTable, 0x42));
    b.AddFile(kTable, gaotool::WriteObjectTable({kMember1, kMember2}));
    gaotool::LinkEntry e;
    e.network = gaotool::kNone;
    e.links = {{7, kMember1, 3, 0x1234}, {8, kMember2, 4, 0x5678}};
    b.AddFile(kLinks, gaotool::WriteNetworkLinks({e}));
    b.AddFile(kBuffer, gaotool::WriteVertexBufferFile(VertexData()));
    b.AddFile(kCobSet, coltool::WriteCobSet({coltool::kNone}));
  }

  // Shared by the plain and the stream test. A failed ASSERT leaves this function but not the
  // calling test. Looking up neighbours through Loaded also signs them up for removal, so these
  // calls do more than compare.
  void ExpectFull(OBJ_tdst_GameObject* o) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ul_IdentityFlags & 0x01000000u, 0x01000000u);
    // Kept status bits, initial bits copied into the live ones, the
    // detection bit that 0x100000 asks for, the cobs mark.
    EXPECT_EQ(o->ul_StatusFlags, ((0xFFFFFFFFu & ~0x20u) & 0x7B90FF80u) | 0x200000u | 0x400000u | 0x20u | 0x80u);
    EXPECT_EQ(o->uc_Kind, 0x10);
    EXPECT_EQ(o->uc_VisiCoef, 16);
    EXPECT_EQ(o->uc_Fade, 200);
    EXPECT_EQ(o->uc_Misc, 7);
    EXPECT_EQ(o->uc_UserFlags, 0x55);
    EXPECT_EQ(o->uc_Marks, 0x0C | 0x03);
    EXPECT_FLOAT_EQ(o->pst_Matrix->T.y, 2.0f);
    // Full() sets a single matrix, so the translation found in the initial matrix has to be a copy
    // of the same values.
    EXPECT_FLOAT_EQ(OBJ_pst_GetInitialMatrix(o)->T.z, 3.0f);
    EXPECT_FLOAT_EQ(o->pst_BV->st_Min.x, -1.0f);
    EXPECT_FLOAT_EQ(o->pst_BV->st_BoxMax.z, 3.0f);
    EXPECT_FLOAT_EQ(o->pst_BV->st_GeoMin.y, -5.0f);

    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->pst_GraphicObject.get(), nullptr);
    EXPECT_EQ(v->ul_DrawMask, 0xFFFFFFFFu);
    EXPECT_EQ(v->c_Level, -4);
    ASSERT_NE(v->pul_VertexColors.get(), nullptr);
    // Word 0 of the loaded block is the number of colours and the colours follow, so index 2 is
    // the second and last one.
    EXPECT_EQ(v->pul_VertexColors.get()[0], 2u);
    EXPECT_EQ(v->pul_VertexColors.get()[2], 0x55667788u);
    EXPECT_EQ(v->pst_RefObject1.get(), Loaded(kRefTarget));
    EXPECT_EQ(v->pst_RefObject2.get(), nullptr);
    // The second vertex stream: from its own file in the plain layout,
    // inline in the stream.
    auto* stream = static_cast<PCVertexBufferBase*>(v->pst_VertexBuffer.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->m_Capacity, 3u);
    EXPECT_EQ(stream->m_Stride, 5u);
    EXPECT_EQ(stream->m_pData[14], 0xEE);

    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    ASSERT_NE(h, nullptr);
    OBJ_tdst_GameObject* father = Loaded(kFather);
    ASSERT_NE(father, nullptr);
    EXPECT_EQ(h->pst_Father.get(), father);
    EXPECT_EQ(h->pst_InitialFather.get(), father);
    EXPECT_FLOAT_EQ(h->st_LocalMatrix.T.x, 9.0f);

    OBJ_tdst_ExtraMatrices* extra = o->pst_Body->pst_ExtraMatrices;
    ASSERT_EQ(extra->ul_Count, 2u);
    // The array has no type of its own; bit 0x1000000 of the identity says it holds references. In
    // an object without that bit the same pointer must be read as matrices.
    auto* refs = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get());
    EXPECT_EQ(refs[0].pst_Object.get(), Loaded(kRefTarget));
    EXPECT_EQ(refs[0].l_Index, 3);
    EXPECT_EQ(refs[0].pst_Matrix.get(), nullptr);
    EXPECT_EQ(refs[1].pst_Object.get(), nullptr);
    EXPECT_EQ(refs[1].l_Index, -1);

    OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
    EXPECT_EQ(beh->ul_BehaviourWord, 0xCAFEF00Du);
    // The file says 1234, but the object starts with zero.
    EXPECT_EQ(beh->ul_DrawDistance, 0u);
    EXPECT_EQ(beh->uw_InitBehaviourFlags, 0xBEEF);
    // The file has one word for both: it fills the initial flags, and the live flags start as a
    // copy.
    EXPECT_EQ(beh->uw_BehaviourFlags, 0xBEEF);
    EXPECT_EQ(beh->uc_AIPriority, 3);
    EXPECT_EQ(beh->uc_BehaviourByte, 9);
    // Bit 0x8 is lost from 0xFFFF even in the newest layout; older versions lose more, as a later
    // test shows.
    EXPECT_EQ(beh->uw_AIFlags, 0xFFF7);
    EXPECT_EQ(beh->w_LinkIndex1, -1);
    EXPECT_EQ(beh->w_LinkIndex2, -1);
    ASSERT_NE(beh->pst_Sound.get(), nullptr);
    EXPECT_EQ(beh->pst_Sound->l_Key, 0x77);
    EXPECT_EQ(beh->pst_Sound->ul_Word2, 6u);
    EXPECT_FLOAT_EQ(beh->pst_Sound->f_Value2, 4.0f);
    ASSERT_NE(beh->pst_ExtraData.get(), nullptr);
    // The 22 words split into a head of five (100 to 104), two vectors (105 to 110) and a tail of
    // eleven (111 to 121). By that order aul_Tail[7] would be 118, but it takes the next word,
    // 119.
    EXPECT_EQ(beh->pst_ExtraData->aul_Head[4], 104u);
    EXPECT_EQ(beh->pst_ExtraData->aul_Tail[7], 119u);  // word 19 took word 20
    EXPECT_EQ(beh->pst_ExtraData->aul_Tail[8], 119u);
    EXPECT_EQ(beh->pst_ExtraData->aul_Tail[10], 121u);
    // The file words are plain integers, so the float field is compared by its bits. Word 5 + 3 +
    // 2 = 10 is the last component of the second vector, hence 110.
    EXPECT_EQ(std::bit_cast<u32>(beh->pst_ExtraData->ast_Vectors[1].z), 110u);

    auto* group = static_cast<GRP_tdst_Group*>(beh->pst_Group.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ul_Flags, 0x42u);
    // Loading attaches the group without counting the object as one of its users.
    EXPECT_EQ(group->ul_NbObjectsUsingMe, 0u);
    ASSERT_NE(GRP_GetObjectByIndex(group, 1), nullptr);
    // Once resolved, ul_Key no longer holds a file key but the address of the loaded object as a
    // word.
    EXPECT_EQ(GRP_GetObjectByIndex(group, 0)->ul_Key, plat::PtrToWord(Loaded(kMember1)));
    EXPECT_EQ(GRP_GetObjectByIndex(group, 1)->ul_Key, plat::PtrToWord(Loaded(kMember2)));
    EXPECT_EQ(GRP_GetObjectByIndex(group, 2), nullptr);

    OBJ_tdst_NetworkLinks* links = beh->pst_NetworkLinks;
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->ul_Count, 1u);
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
    ASSERT_EQ(entry->ul_NbLinks, 2u);
    OBJ_tdst_NetworkLink* l = entry->dst_Links;
    // Each value is stored twice, live and initial, and both must start with what the file says.
    EXPECT_EQ(l[1].uw_Value, 8);
    EXPECT_EQ(l[1].uw_InitValue, 8);
    EXPECT_EQ(l[1].pst_Target.get(), Loaded(kMember2));
    EXPECT_EQ(l[1].uc_Byte, 4);
    EXPECT_EQ(l[1].uc_InitByte, 4);
    EXPECT_EQ(l[1].uw_Word, 0x5678);

    ASSERT_NE(beh->pst_WindReceiver.get(), nullptr);
    EXPECT_EQ(beh->pst_WindReceiver->GetKind(), 1);
    auto* single = static_cast<OBJ_WindReceiverSingle*>(beh->pst_WindReceiver.get());
    EXPECT_EQ(single->pst_Target.get(), Loaded(kWindTarget));
    Loaded(kMember1);
  }

  // Objects that TearDown removes. A test that removes an object itself must keep it out of this
  // list or take it off again.
  std::vector<OBJ_tdst_GameObject*> loaded_;
};

TEST_F(GaoLoadTest, FullObjectInThePlainLayout) {
  bigtool::BigFileBuilder b;
  b.AddFile(kMain, gaotool::WriteGao(Full()));
  AddNeighbours(b);
  Open(b);
  OBJ_tdst_GameObject* o = Load(kMain);
  // The global still points to an object after the load is done; it is not reset to null by the
  // time Load returns.
  EXPECT_EQ(OBJ_gpst_LoadingObject != nullptr, true);
  ExpectFull(o);
  loaded_.push_back(o);
}

// Speed mode: the records come from the world's stream in the order the
// loader resolves them, in the shorter stream layout.
TEST_F(GaoLoadTest, FullObjectFromTheSpeedModeStream) {
  gaotool::LinkEntry e;
  e.network = gaotool::kNone;
  e.links = {{7, kMember1, 3, 0x1234}, {8, kMember2, 4, 0x5678}};
  // The order matters because records are taken as they come. The main object is first, then its
  // references in the order met, then the table named by the group, and last the table's members.
  // There is no record for kBuffer, whose bytes lie inline in the main object.
  std::vector<bigtool::StreamRecord> records = {
      {kMain, gaotool::WriteGao(Full(), true)},
      {kRefTarget, gaotool::WriteGao(Plain(), true)},
      {kFather, gaotool::WriteGao(Plain(), true)},
      {kGroup, gaotool::WriteGroup(kTable, 0x42)},
      {kLinks, gaotool::WriteNetworkLinks({e})},
      {kWindTarget, gaotool::WriteGao(Plain(), true)},
      {kCobSet, coltool::WriteCobSet({coltool::kNone})},
      {kTable, gaotool::WriteObjectTable({kMember1, kMember2}, true)},
      {kMember1, gaotool::WriteGao(Plain(), true)},
      {kMember2, gaotool::WriteGao(Plain(), true)},
  };
  bigtool::BigFileBuilder b;
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
  Open(b);
  // Speed mode has to start after the bigfile is open and before the first request, so that the
  // main object already comes from the stream.
  LOA_BeginSpeedMode(kWorld, 0);
  ExpectFull(Load(kMain));
  // Called for its side effect: it puts the main object on the list for removal.
  Loaded(kMain);
}

// The prefix written by hand from the file tables: a version 1 object keeps
// its name at the end, a version 2 object right after the identity word.
TEST_F(GaoLoadTest, NamePlacementByVersion) {
  auto word = [](Bytes& out, u32 v) { bigtool::PutU32(out, v); };
  // Writes the fixed part byte by byte, independently of gaotool, so that a mistake shared by
  // writer and reader cannot hide. Tag, version, a zero word and the identity word take the first
  // 16 bytes.
  auto prefix = [&](u32 version, bool nameFirst) {
    Bytes out{'.', 'g', 'a', 'o'};
    word(out, version);
    word(out, 0);
    word(out, 0x100);  // cob set key at the end
    if (nameFirst) {
      word(out, 3);
      out.insert(out.end(), {'a', 'b', 'c'});
    }
    word(out, 0x0000AB00u);  // status: file bits
    // The eight single bytes. The kind 0x25 must load as 0x20, the zero behind it as 16, and the
    // marks 0x08 at the end as 0x0A.
    out.insert(out.end(), {0x25, 0, 0, 0, 9, 1, 2, 0x08});
    // Indices 0, 5, 10 and 15 get 0x3F800000, the bits of 1.0f. The zero word after the loop is
    // the matrix type, which completes the 68 bytes.
    for (int i = 0; i < 16; ++i) word(out, i % 5 == 0 ? 0x3F800000u : 0);
    word(out, 0);
    word(out, 0);  // reserved
    for (int i = 0; i < 6; ++i) word(out, 0);
    word(out, 0xFFFFFFFFu);  // cob set key
    if (!nameFirst) {
      word(out, 2);
      out.insert(out.end(), {'x', 'y'});
    }
    return out;
  };
  bigtool::BigFileBuilder b;
  b.AddFile(0x11, prefix(1, false));
  b.AddFile(0x12, prefix(2, true));
  Open(b);
  // If the reader looked for the name in the wrong place, the status, the bytes and the matrix
  // behind it would shift. Checking all three for both files pins the position down.
  for (u32 key : {0x11u, 0x12u}) {
    SCOPED_TRACE(key);
    OBJ_tdst_GameObject* o = Load(key);
    ASSERT_NE(o, nullptr);
    loaded_.push_back(o);
    EXPECT_EQ(o->ul_StatusFlags, 0xAB00u | 0x80u);
    EXPECT_EQ(o->uc_Kind, 0x20);
    EXPECT_EQ(o->uc_VisiCoef, 16);
    EXPECT_EQ(o->uc_Fade, 9);
    EXPECT_EQ(o->uc_Marks, 0x08 | 0x02);
    EXPECT_FLOAT_EQ(o->pst_Matrix->I.y, 0.0f);
    EXPECT_FLOAT_EQ(o->pst_Matrix->J.y, 1.0f);
  }
}

// Visual records across versions: the fields present, the draw-mask bits
// older versions lose and the option word of versions below 4.
TEST_F(GaoLoadTest, VisualRecordsAcrossVersions) {
  struct Case {
    u32 version;
    u32 option;
    u32 expectMask;
    i8 level;
    bool ref1, ref2;
  };
  // Option bits change the mask in version 3 only. With the older bits gone the mask is
  // 0xFFE3FDFF; 0x0400 and 0x0800 turn it into 0x8FE3FDFF, and 0x1000 and 0x2000 flip it to
  // 0xFD2255FF. Version 2 ignores the level and loads neither reference. Version 9 loses just
  // 0xC0200, and version 10 keeps the mask whole.
  const Case cases[] = {
      {1, 0x00, 0xFFFFFFFFu & ~0x1C0200u, 0, true, true},
      {2, 0xFF | 0x2700, 0xFFFFFFFFu & ~0x1C0200u, 0, false, false},
      {3, 0x0B | 0x0400 | 0x0800, 0x8FFFFFFFu & ~0x1C0200u, 11 - 16, false, true},
      {3, 0x05 | 0x1000 | 0x2000, (0xFFFFFFFFu & ~0x1C0200u) ^ 0x02C1A800u, 5, true, false},
      {4, 0x2700 | 0x1800, 0xFFFFFFFFu & ~0x1C0200u, 0, true, true},
      {5, 0x0A, 0xFFFFFFFFu & ~0x1C0200u, 10, true, true},
      {7, 0x00, 0xFFFFFFFFu & ~0x1C0200u, 0, true, true},
      {9, 0x00, 0xFFFFFFFFu & ~0xC0200u, 0, true, true},
      {10, 0x00, 0xFFFFFFFFu, 0, true, true},
  };
  bigtool::BigFileBuilder b;
  b.AddFile(kRefTarget, gaotool::WriteGao(Plain()));
  u32 key = 0x50;
  for (const Case& c : cases) {
    Gao g;
    g.version = c.version;
    g.identity = 0x1000 | 0x4000 | 0x100;  // a cob set key follows the visual
    g.visual.drawMask = 0xFFFFFFFFu;
    g.visual.option = c.option;
    g.visual.drawOrder = 0x66;
    g.visual.visualByte = 0x77;
    g.visual.colors = {1, 2, 3};
    g.visual.editorCount = 1;
    g.visual.lightingKey = gaotool::kNone;
    g.visual.ref1 = g.visual.ref2 = kRefTarget;
    b.AddFile(key++, gaotool::WriteGao(g));
  }
  Open(b);
  // The key counter starts again so that the second loop meets the files in the order the first
  // one wrote them.
  key = 0x50;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " option " << c.option);
    OBJ_tdst_GameObject* o = Load(key++);
    ASSERT_NE(o, nullptr);
    loaded_.push_back(o);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    EXPECT_EQ(v->ul_DrawMask, c.expectMask);
    EXPECT_EQ(v->c_Level, c.level);
    // A field the version does not have is not in the file and stays 0; the next field must then
    // be read from where it would have been.
    EXPECT_EQ(v->uc_DrawOrderFlags, c.version >= 3 ? 0x66 : 0);
    EXPECT_EQ(v->uc_VisualByte, c.version >= 5 ? 0x77 : 0);
    // Index 3 is the last of three colours, as word 0 is the count.
    EXPECT_EQ(v->pul_VertexColors.get()[3], 3u);
    EXPECT_EQ(v->pst_RefObject1.get() != nullptr, c.ref1);
    EXPECT_EQ(v->pst_RefObject2.get() != nullptr, c.ref2);
    // Bit 0x80 comes with the cob set key, which lies behind the visual, so this also shows that
    // the reader stopped at the right byte.
    EXPECT_EQ(o->ul_StatusFlags & 0x80u, 0x80u);
  }
  Loaded(kRefTarget);
}

// A father key of none does not shorten the record: the local matrix still follows. Skipping it
// would make the reader take matrix floats for the extra-matrix count and the behaviour fields.
TEST_F(GaoLoadTest, FatherNoneStillReadsTheLocalMatrixAndExtraMatricesMayBeEmpty) {
  Gao g;
  g.identity = 0x1000 | 0x400000 | 0x200000 | 0x2000 | 0x800000;
  g.fatherKey = gaotool::kNone;
  g.local = gaotool::Matrix::Translation(5, 6, 7);
  g.groupKey = gaotool::kNone;
  g.behaviourWord = 0x1234;
  // The second object differs only in having two extra matrices. Without 0x1000000 they are stored
  // as whole matrices and not as references.
  Gao m = g;
  m.extraMatrices = {gaotool::Matrix::Translation(1, 1, 1), gaotool::Matrix::Translation(2, 2, 2)};
  bigtool::BigFileBuilder b;
  b.AddFile(0x60, gaotool::WriteGao(g));
  b.AddFile(0x61, gaotool::WriteGao(m));
  Open(b);
  OBJ_tdst_GameObject* o = Load(0x60);
  ASSERT_NE(o, nullptr);
  loaded_.push_back(o);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  EXPECT_EQ(h->pst_Father.get(), nullptr);
  EXPECT_EQ(h->pst_InitialFather.get(), nullptr);
  EXPECT_FLOAT_EQ(h->st_LocalMatrix.T.z, 7.0f);
  EXPECT_EQ(o->pst_Body->pst_ExtraMatrices->ul_Count, 0u);
  EXPECT_EQ(o->pst_Behaviour->pst_Group.get(), nullptr);
  // This word lies behind the matrix, the list and the group key, so its value confirms that each
  // of them was read at its proper length.
  EXPECT_EQ(o->pst_Behaviour->ul_BehaviourWord, 0x1234u);

  OBJ_tdst_GameObject* withMatrices = Load(0x61);
  ASSERT_NE(withMatrices, nullptr);
  loaded_.push_back(withMatrices);
  OBJ_tdst_ExtraMatrices* extra = withMatrices->pst_Body->pst_ExtraMatrices;
  ASSERT_EQ(extra->ul_Count, 2u);
  EXPECT_FLOAT_EQ(static_cast<MATH_tdst_Matrix*>(extra->p_Array.get())[1].T.y, 2.0f);
  EXPECT_EQ(withMatrices->pst_Behaviour->ul_BehaviourWord, 0x1234u);
}

TEST_F(GaoLoadTest, AIFlagsLoseBitsByVersionAndTwoSourceWind) {
  struct Case {
    u32 version;
    u16 expect;
  };
  // All start from 0xFFFF. Version 5 loses 0xB and gives 0xFFF4, versions 6 and 7 lose 0x9 and
  // give 0xFFF6, version 8 loses just 0x8.
  const Case cases[] = {{5, 0xFFF4}, {6, 0xFFF6}, {7, 0xFFF6}, {8, 0xFFF7}};
  bigtool::BigFileBuilder b;
  u32 key = 0x70;
  for (const Case& c : cases) {
    Gao g;
    g.version = c.version;
    g.identity = 0x2000;
    // Kind 0x20 asks for the receiver with two sources, which needs no target key in the file.
    g.kind = 0x20;
    g.aiFlags = 0xFFFF;
    b.AddFile(key++, gaotool::WriteGao(g));
  }
  Open(b);
  key = 0x70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OBJ_tdst_GameObject* o = Load(key++);
    ASSERT_NE(o, nullptr);
    loaded_.push_back(o);
    EXPECT_EQ(o->pst_Behaviour->uw_AIFlags, c.expect);
    ASSERT_NE(o->pst_Behaviour->pst_WindReceiver.get(), nullptr);
    EXPECT_EQ(o->pst_Behaviour->pst_WindReceiver->GetKind(), 2);
  }
}

TEST_F(GaoLoadTest, WrongTagGivesNullAndNothingIsRegistered) {
  Bytes bad = gaotool::WriteGao(Plain());
  // One changed letter is enough, as the tag is case-sensitive. The refused file leaves no object
  // behind, so nothing is put on the removal list.
  bad[1] = 'G';
  bigtool::BigFileBuilder b;
  b.AddFile(0x80, bad);
  Open(b);
  EXPECT_EQ(Load(0x80), nullptr);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x80)), LOA_NoAddress());
}

// Truncated files and counts larger than the file give an error line and
// never a read past the end; what was read is kept.
TEST_F(GaoLoadTest, TruncatedFilesAndOversizedCounts) {
  Gao g = Full();
  Bytes whole = gaotool::WriteGao(g);
  Gao colours;
  colours.identity = 0x1000 | 0x4000;
  Bytes huge = gaotool::WriteGao(colours);
  // The vertex-colour count of the visual: after the prefix and three words.
  size_t at = 16 + 4 + colours.name.size() + 4 + 8 + 68 + 4 + 24 + 4 * 3 + 2 + 4;
  // The bytes spell 0x3FFFFFFF in little-endian order. A count word plus that many colours is
  // 0x40000000 words or 0x100000000 bytes, which wraps to 0 in 32 bits, so a size computed that
  // way would look harmless. The count has to be held against the bytes left in the file.
  std::memcpy(&huge[at], "\xFF\xFF\xFF\x3F", 4);
  bigtool::BigFileBuilder b;
  AddNeighbours(b);
  u32 key = 0x90;
  // The cuts fall in the identity word (bytes 12 to 15), in the fixed part, halfway through, and
  // three bytes before the end. The files get keys 0x90 to 0x93, and the one with the huge count
  // gets 0x94.
  for (size_t cut : {size_t{14}, size_t{40}, whole.size() / 2, whole.size() - 3}) {
    b.AddFile(key++, Bytes(whole.begin(), whole.begin() + cut));
  }
  b.AddFile(key, huge);
  Open(b);
  EXPECT_EQ(Load(0x90), nullptr);  // cut inside the identity word
  for (u32 k = 0x91; k <= key; ++k) {
    SCOPED_TRACE(k);
    OBJ_tdst_GameObject* o = Load(k);
    ASSERT_NE(o, nullptr);
    loaded_.push_back(o);
  }
  // The loop ran in key order, so the last object is the one with the huge count. It must be taken
  // before the Loaded calls below append others.
  OBJ_tdst_GameObject* last = loaded_.back();
  EXPECT_EQ(OBJ_pst_GetVisual(last)->pul_VertexColors.get(), nullptr);
  // How many neighbours were loaded depends on how far each cut file could be read. Loaded passes
  // over keys that have no object.
  for (u32 k : {kFather, kMember1, kMember2, kWindTarget, kRefTarget}) Loaded(k);
}

// A file that holds the tag and nothing more is a truncated object file
// and says so; one too short for the tag is not an object file at all.
TEST_F(GaoLoadTest, TheTagAloneIsATruncatedFileAndLessIsNoObjectFile) {
  bigtool::BigFileBuilder b;
  b.AddFile(0xB0, Bytes{'.', 'g', 'a'});
  b.AddFile(0xB1, Bytes{'.', 'g', 'a', 'o'});
  Open(b);
  const std::string old = plat::GetCurrentDir();
  // The log file is written to the current directory, so the test moves into its own one and goes
  // back once the logs are read.
  ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
  LOG_Open();
  EXPECT_EQ(Load(0xB0), nullptr);
  // The log is closed before reading so that its lines are in the file. Opening it separately for
  // the two loads keeps their messages apart: the three-byte file must log nothing from
  // OBJ_LoadGaoFile.
  LOG_Close();
  const std::string tooShort = test::ReadFile(dir_ / "JIX.LOG");
  LOG_Open();
  EXPECT_EQ(Load(0xB1), nullptr);
  LOG_Close();
  const std::string tagOnly = test::ReadFile(dir_ / "JIX.LOG");
  plat::SetCurrentDir(old);
  EXPECT_EQ(tooShort.find("OBJ_LoadGaoFile"), std::string::npos) << tooShort;
  char line[96];
  // The message names the file by its position in the bigfile, not by its key, so the expected
  // text is built from BIG_KeyToPos.
  std::snprintf(line, sizeof line, "[Error] OBJ_LoadGaoFile() - truncated object file (%08x)\n", BIG_KeyToPos(0xB1));
  EXPECT_NE(tagOnly.find(line), std::string::npos) << tagOnly;
}

TEST_F(GaoLoadTest, VersionAboveTenStops) {
  Gao g = Plain();
  g.version = 11;
  bigtool::BigFileBuilder b;
  b.AddFile(0xA0, gaotool::WriteGao(g));
  Open(b);
  // The stop ends the process, so EXPECT_EXIT runs the load in a child process and checks the exit
  // code and the message there.
  EXPECT_EXIT(Load(0xA0), testing::ExitedWithCode(255),
              "The gao file format is newer than supported by this version of the editor");
}

TEST_F(GaoLoadTest, GroupTableHelpers) {
  bigtool::BigFileBuilder b;
  b.AddFile(kGroup, gaotool::WriteGroup(kTable, 7));
  // The middle entry has key 0. It still takes up a place, so the table reports three used entries
  // and kMember2 stays at index 2.
  b.AddFile(kTable, gaotool::WriteObjectTable({kMember1, 0, kMember2}));
  b.AddFile(kMember1, gaotool::WriteGao(Plain()));
  b.AddFile(kMember2, gaotool::WriteGao(Plain()));
  Open(b);
  P32<void> slot;
  LOA_AddRequest(kGroup, &slot, GRP_LoadGroup, LOA_kMustExist);
  LOA_Resolve();
  auto* group = static_cast<GRP_tdst_Group*>(slot.get());
  ASSERT_NE(group, nullptr);
  TAB_tdst_Table* table = group->pst_AllObjects;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->l_NbUsed, 3);
  EXPECT_EQ(GRP_GetObjectByIndex(group, 1)->ul_Key, 0u);  // key 0: no object
  OBJ_tdst_GameObject* extra = OBJ_GameObject_Create(0);
  // The object goes behind the existing entries, at index 3; the empty place at index 1 is not
  // reused.
  GRP_AddObject(group, extra);
  EXPECT_EQ(GRP_GetObjectByIndex(group, 3)->ul_Key, plat::PtrToWord(extra));
  EXPECT_EQ(GRP_GetObjectByIndex(group, 4), nullptr);
  EXPECT_EQ(GRP_GetObjectByIndex(nullptr, 0), nullptr);
  // Removing an entry empties its place without moving the others, so indices already handed out
  // keep their meaning.
  TAB_KeyTable_RemoveAt(table, GRP_GetObjectByIndex(group, 0));
  EXPECT_NE(GRP_GetObjectByIndex(group, 3), nullptr);  // the hole still counts

  // The group and its table are freed and forgotten by the loader, but the objects they list are
  // not. The members are therefore signed up for removal below, and the object created here is
  // removed by hand.
  GRP_FreeGroupTable(group);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kGroup)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kTable)), LOA_NoAddress());
  OBJ_GameObject_Remove(extra, 0);
  Loaded(kMember1);
  Loaded(kMember2);
}

TEST_F(GaoLoadTest, LinkListsLoadAndFree) {
  gaotool::LinkEntry first;
  first.network = gaotool::kNone;
  first.links = {{1, kMember1, 2, 3}};
  gaotool::LinkEntry empty;
  empty.network = gaotool::kNone;
  // Two equal entries with the last five bytes cut off, so the damage falls in the second one.
  Bytes truncated = gaotool::WriteNetworkLinks({first, first});
  truncated.resize(truncated.size() - 5);
  bigtool::BigFileBuilder b;
  b.AddFile(kLinks, gaotool::WriteNetworkLinks({first, empty}));
  b.AddFile(kLinks + 1, truncated);
  b.AddFile(kMember1, gaotool::WriteGao(Plain()));
  Open(b);
  P32<void> slot, bad;
  LOA_AddRequest(kLinks, &slot, OBJ_LoadNetworkLinks, LOA_kMustExist);
  LOA_AddRequest(kLinks + 1, &bad, OBJ_LoadNetworkLinks, LOA_kMustExist);
  LOA_Resolve();
  auto* links = static_cast<OBJ_tdst_NetworkLinks*>(slot.get());
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->ul_Count, 2u);
  auto* entries = static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
  EXPECT_EQ(entries[0].dst_Links->pst_Target.get(), Loaded(kMember1));
  EXPECT_EQ(entries[0].pst_Network.get(), nullptr);
  EXPECT_EQ(entries[1].ul_NbLinks, 0u);
  EXPECT_EQ(entries[1].dst_Links.get(), nullptr);
  auto* partial = static_cast<OBJ_tdst_NetworkLinks*>(bad.get());
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->ul_Count, 2u);
  // The list keeps its full count of two, and the entry that could not be read in full is left
  // with no links. Code walking the list can then trust the counts, and the partial list is freed
  // like a whole one.
  EXPECT_EQ(static_cast<OBJ_tdst_NetworkLinkEntry*>(partial->p_Entries.get())[1].ul_NbLinks, 0u);
  OBJ_FreeNetworkLinks(links);
  OBJ_FreeNetworkLinks(partial);
  // Freeing the list must also take its key out of the loader, or a later request would be given
  // the freed address.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kLinks)), LOA_NoAddress());
}

}  // namespace

namespace {

TEST_F(GaoLoadTest, CommandLineWriter) {
  std::string out = dir_ / "hero.gao";
  // The tool reads identity and status as hexadecimal, so 2000 and ab00 become 0x2000 and 0xAB00;
  // what is not given keeps a default.
  std::string cmd = test::BinDir() + "/make_gao " + out + " version=9 identity=2000 status=ab00 name=Hero x=4 y=5 z=6";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string bytes = test::ReadFile(out);
  bigtool::BigFileBuilder b;
  b.AddFile(0xB0, Bytes(bytes.begin(), bytes.end()));
  Open(b);
  OBJ_tdst_GameObject* o = Load(0xB0);
  ASSERT_NE(o, nullptr);
  loaded_.push_back(o);
  EXPECT_EQ(o->ul_IdentityFlags, 0x2000u);
  // Without identity bit 0x100 there is no cob set key, so 0x80 is not added to the status here.
  EXPECT_EQ(o->ul_StatusFlags, 0xAB00u);
  EXPECT_FLOAT_EQ(o->pst_Matrix->T.y, 5.0f);
  EXPECT_EQ(o->pst_Behaviour->uc_AIPriority, 127);
  // An argument the tool does not know must make it fail, not write a file that silently lacks
  // something. Its message is discarded.
  EXPECT_NE(std::system((test::BinDir() + "/make_gao " + out + " bogus 2>/dev/null").c_str()), 0);
}

}  // namespace

namespace {

// A short sound record has no float words, and an empty modifier chain is
// just its end word: the fields behind them stay in place.
TEST_F(GaoLoadTest, ShortSoundRecordAndEmptyModifierChain) {
  Gao g;
  g.identity = 0x2000 | 0x20000000 | 0x40;
  g.kind = 0x10;
  // Twelve bytes are three words and leave no room for the two floats, which then load as -1. With
  // a size of 16, as in the full object, they are present.
  g.sound.size = 12;
  g.sound.words[0] = 0x99;
  g.modifierWord = 1;
  for (u32 i = 0; i < 22; ++i) g.extraData[i] = i;
  g.windTarget = kWindTarget;
  bigtool::BigFileBuilder b;
  b.AddFile(0xC0, gaotool::WriteGao(g));
  b.AddFile(kWindTarget, gaotool::WriteGao(Plain()));
  Open(b);
  OBJ_tdst_GameObject* o = Load(0xC0);
  ASSERT_NE(o, nullptr);
  loaded_.push_back(o);
  OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
  EXPECT_EQ(beh->pst_Sound->l_Key, 0x99);
  EXPECT_FLOAT_EQ(beh->pst_Sound->f_Value1, -1.0f);
  EXPECT_FLOAT_EQ(beh->pst_Sound->f_Value2, -1.0f);
  // The last word of the extra data is 21 if the reader passed the short sound record and the
  // empty chain by the right number of bytes.
  EXPECT_EQ(beh->pst_ExtraData->aul_Tail[10], 21u);
  auto* single = static_cast<OBJ_WindReceiverSingle*>(beh->pst_WindReceiver.get());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->pst_Target.get(), Loaded(kWindTarget));
}

}  // namespace

namespace {

// A non-empty modifier block: a knee naming two other objects by key and a
// reach chain, then the fields behind the block. The object is used for a
// few frames, removed, and its key loaded again.
TEST_F(GaoLoadTest, AModifierBlockLoadsIsUsedAndLoadsAgain) {
  // Both tables must be set up before the load, which reads the modifier block by type.
  MATH_InitModule();
  MDF_InitTypes();
  Gao g;
  g.identity = 0x2000 | 0x40;
  g.kind = 0x10;
  g.modifierWord = 1;
  // The knee joins kFather to kMember1 with two lengths of 5 and names no third object. The reach
  // modifier follows it, which shows that the reader finds where the first record ends.
  g.modifierBlock = mdftool::WriteChain({{3, 0, mdftool::KneeData(kFather, kMember1, 5, 5, gaotool::kNone, 0)},
                                         {25, 0x02000000u, mdftool::ReachData(0, 1.0f)}});
  for (u32 i = 0; i < 22; ++i) g.extraData[i] = i;
  g.windTarget = kWindTarget;
  bigtool::BigFileBuilder b;
  b.AddFile(0xC1, gaotool::WriteGao(g));
  AddNeighbours(b);
  Open(b);
  // The second round meets a key whose object was removed while its neighbours remain loaded, so
  // the modifiers must be built again around the same two objects.
  for (int round = 0; round < 2; ++round) {
    OBJ_tdst_GameObject* o = Load(0xC1);
    ASSERT_NE(o, nullptr);
    OBJ_tdst_GameObject* root = Loaded(kFather);
    OBJ_tdst_GameObject* end = Loaded(kMember1);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(end, nullptr);
    OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
    MDF_tdst_Modifier* knee = MDF_FindModifier(o, 3, true, 0);
    MDF_tdst_Modifier* reach = MDF_FindModifier(o, 25, true, 0);
    ASSERT_NE(knee, nullptr);
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(beh->pst_Modifiers.get(), knee);
    EXPECT_EQ(MDF_GetNext(knee), reach);
    EXPECT_EQ(reach->ul_Flags, MDF_C_Flag_DisplayTime | MDF_C_Flag_Inactive);
    auto* k = static_cast<MDF_tdst_IKKnee*>(knee->p_Data.get());
    EXPECT_EQ(k->pst_Root.get(), root);
    EXPECT_EQ(k->pst_End.get(), end);
    EXPECT_EQ(k->pst_Other.get(), nullptr);
    // The fields behind the block are in place.
    EXPECT_EQ(beh->pst_ExtraData->aul_Tail[10], 21u);
    auto* single = static_cast<OBJ_WindReceiverSingle*>(beh->pst_WindReceiver.get());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->pst_Target.get(), Loaded(kWindTarget));
    // Used: the knee places its object between the two others.
    *OBJ_pst_GetPosition(root) = MATH_tdst_Vector{0, 0, 0};
    *OBJ_pst_GetPosition(end) = MATH_tdst_Vector{8, 0, 0};
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
    // Applying and taking back the modifiers over three frames must give one stable result and not
    // add up from frame to frame.
    for (int frame = 0; frame < 3; ++frame) {
      MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_DisplayTime);
      MDF_UnapplyDisplayModifiers(o);
    }
    // The ends are 8 apart and both lengths are 5, so the knee lies above the middle: x = 4 and y
    // = sqrt(25 - 16) = 3.
    EXPECT_NEAR(OBJ_pst_GetPosition(o)->x, 4.0f, 2e-3f);
    EXPECT_NEAR(OBJ_pst_GetPosition(o)->y, 3.0f, 2e-3f);
    // Removed here and kept off the removal list, since the next round loads the same key.
    OBJ_GameObject_Remove(o, 0);
  }
}

// A chain whose second record the reader refuses (a type past the table,
// a mask count past the data, a count past the data): the object keeps no
// modifier, the file is reported damaged and the error names the object
// and the type.
TEST_F(GaoLoadTest, ARefusedModifierChainLeavesNoModifiers) {
  MATH_InitModule();
  MDF_InitTypes();
  const u32 words[9] = {};
  const Bytes holder = mdftool::DataHolderData(256, words);
  Bytes shortBank = mdftool::VoiceBankData(1, {2});
  shortBank[8] = 0x30;  // 48 lines
  mdftool::WaterWaves longMask;
  longMask.mask = true;
  longMask.rows = 0x7FFFFFF0;
  struct Case {
    u32 key;
    u32 type;
    Bytes data;
  } cases[] = {{0xE0, 37, {}}, {0xE1, 17, mdftool::WaterWavesData(longMask)}, {0xE2, 35, shortBank}};
  bigtool::BigFileBuilder b;
  AddNeighbours(b);
  for (const Case& c : cases) {
    Gao g;
    g.identity = 0x2000 | 0x40;
    g.kind = 0x10;
    g.modifierWord = 1;
    // A valid record of type 16 comes first, so the refusal strikes when part of the chain has
    // already been built.
    g.modifierBlock = mdftool::WriteChain({{16, 0, holder}, {c.type, 0, c.data}});
    g.windTarget = kWindTarget;
    b.AddFile(c.key, gaotool::WriteGao(g));
  }
  Open(b);
  const std::string old = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
  LOG_Open();
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Load(c.key);
    ASSERT_NE(o, nullptr);
    loaded_.push_back(o);
    // The object itself is kept, but the first, valid modifier is dropped along with the refused
    // one: a chain is taken whole or not at all.
    EXPECT_EQ(o->pst_Behaviour->pst_Modifiers.get(), nullptr) << c.type;
  }
  LOG_Close();
  const std::string log = test::ReadFile(dir_ / "JIX.LOG");
  plat::SetCurrentDir(old);
  for (const Case& c : cases) {
    char line[128];
    std::snprintf(line, sizeof line, "[Error] MDF_LoadModifierChain() - object %08x: modifier of type %u refused",
                  c.key, c.type);
    EXPECT_NE(log.find(line), std::string::npos) << line;
    std::snprintf(line, sizeof line, "[Error] OBJ_LoadGaoFile() - truncated object file");
    EXPECT_NE(log.find(line), std::string::npos);
  }
}

// The object builder writes a chain of every modifier type the writer
// knows, in both layouts; the reader takes them all.
TEST_F(GaoLoadTest, TheBuilderWritesModifierChainsTheReaderTakes) {
  MATH_InitModule();
  MDF_InitTypes();
  TEX_InitList();
  bigtool::BigFileBuilder b;
  for (bool speed : {false, true}) {
    const std::string out = dir_ / (speed ? "s.gao" : "p.gao");
    const std::string cmd = test::BinDir() + "/make_gao " + out +
                            " modifier=6 modifier=8 modifier=15 modifier=16 modifier=35 modifier=36"
                            " modifier=17 modifier=21 modifier=24 modifier=30" +
                            (speed ? " speed" : "");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string bytes = test::ReadFile(out);
    b.AddFile(speed ? 0xE9 : 0xE8, Bytes(bytes.begin(), bytes.end()));
  }
  Open(b);
  OBJ_tdst_GameObject* o = Load(0xE8);
  ASSERT_NE(o, nullptr);
  loaded_.push_back(o);
  std::vector<int> types;
  for (MDF_tdst_Modifier* m = o->pst_Behaviour->pst_Modifiers.get(); m; m = MDF_GetNext(m)) types.push_back(MDF_GetTypeId(m));
  // The chain keeps the order of the arguments, which is not the numeric order.
  EXPECT_EQ(types, (std::vector<int>{6, 8, 15, 16, 35, 36, 17, 21, 24, 30}));
  EXPECT_NE(std::system((test::BinDir() + "/make_gao " + (dir_ / "x.gao") + " modifier=37 2>/dev/null").c_str()), 0);
  // The object goes before the texture list is closed, and it is taken off the list so that
  // TearDown does not remove it again.
  OBJ_GameObject_Remove(o, 0);
  loaded_.pop_back();
  TEX_CloseList();
}

// Graphic objects, materials and lights come through the graphic-object
// loader; two objects naming the same key share one graphic object.
TEST_F(GaoLoadTest, GraphicKeysLoadSharedGraphicObjects) {
  GRO_InitTypeTable();
  Gao g;
  g.identity = 0x1000 | 0x4000 | 0x2000 | 0x10;
  g.visual.graphicKey = 0x40;
  g.visual.materialKey = 0x41;
  g.lightKey = 0x42;
  Gao other = g;
  other.visual.materialKey = gaotool::kNone;
  bigtool::BigFileBuilder b;
  b.AddFile(0xD0, gaotool::WriteGao(g));
  b.AddFile(0xD1, gaotool::WriteGao(other));
  // The three files have the same content, so telling the loaded objects apart depends on their
  // keys alone.
  for (u32 key : {0x40u, 0x41u, 0x42u}) b.AddFile(key, grotool::GraphicObjectFile(14, 1, {}));
  Open(b);
  OBJ_tdst_GameObject* o = Load(0xD0);
  OBJ_tdst_GameObject* p = Load(0xD1);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(p, nullptr);
  loaded_.push_back(o);
  loaded_.push_back(p);
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  ASSERT_NE(v->pst_GraphicObject.get(), nullptr);
  ASSERT_NE(v->pst_Material.get(), nullptr);
  EXPECT_NE(v->pst_Material.get(), v->pst_GraphicObject.get());
  // The second request for key 0x40 gives the object already loaded. The material key of none
  // gives null, and the light is shared in the same way.
  EXPECT_EQ(OBJ_pst_GetVisual(p)->pst_GraphicObject.get(), v->pst_GraphicObject.get());
  EXPECT_EQ(OBJ_pst_GetVisual(p)->pst_Material.get(), nullptr);
  ASSERT_NE(o->pst_Behaviour->pst_Light.get(), nullptr);
  EXPECT_EQ(p->pst_Behaviour->pst_Light.get(), o->pst_Behaviour->pst_Light.get());
}

// An object whose animation part holds the visual slot still has a visual
// record in its file: it is read past, and nothing it names stays taken
// (graphic object, material, shared lighting, renderer buffer).
TEST_F(GaoLoadTest, AVisualTheObjectCannotKeepTakesNothing) {
  GRO_InitTypeTable();
  TEX_InitList();
  constexpr u32 kLighting = 0x7A5A0001u;
  Gao g;
  g.identity = 0x1000 | 0x4000 | 0x2;  // visual and animation part
  g.visual.graphicKey = 0x40;
  g.visual.materialKey = 0x41;
  g.visual.lightingKey = kLighting;
  g.visual.bufferKey = kBuffer;
  g.visual.colors = {1, 2, 3};
  bigtool::BigFileBuilder b;
  b.AddFile(0xD0, gaotool::WriteGao(g));
  for (u32 key : {0x40u, 0x41u}) b.AddFile(key, grotool::GraphicObjectFile(14, 1, {}));
  b.AddFile(kBuffer, gaotool::WriteVertexBufferFile(VertexData()));
  Open(b);
  // The buffer count is taken before the load, because the buffer manager may already hold buffers
  // that have nothing to do with this object.
  const size_t buffers = PCBufferMgr::Get().m_VertexBuffers.size();
  OBJ_tdst_GameObject* o = Load(0xD0);
  ASSERT_NE(o, nullptr);
  loaded_.push_back(o);
  EXPECT_EQ(OBJ_pst_GetVisual(o), nullptr);
  EXPECT_NE(OBJ_pst_GetAnim(o), nullptr);
  // No address for the key means that the references taken while reading were given back and the
  // graphic object was freed. The checks below ask the same of the shared lighting and the
  // renderer buffer.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x40)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x41)), LOA_NoAddress());
  EXPECT_EQ(GRO_SecondPassTextureGet(kLighting, false, false, true), nullptr);
  EXPECT_EQ(PCBufferMgr::Get().m_VertexBuffers.size(), buffers);
  EXPECT_EQ(TEX_FindTextureByKey(kLighting), nullptr);
  TEX_CloseList();
}

}  // namespace

namespace {

// A removed object is forgotten by the loader: the next request for its key
// loads the file again instead of handing back the freed record.
TEST_F(GaoLoadTest, RemovingAnObjectFreesItsLinkListAndItsNextLoadReadsItAnew) {
  Gao g;
  g.identity = 0x2000 | 0x40000;  // behaviour part with links
  g.fatherKey = gaotool::kNone;
  g.groupKey = gaotool::kNone;
  g.linksKey = kLinks;
  gaotool::LinkEntry e;
  e.network = gaotool::kNone;
  e.links = {{1, kMember1, 2, 3}};
  bigtool::BigFileBuilder b;
  b.AddFile(0x71, gaotool::WriteGao(g));
  b.AddFile(kLinks, gaotool::WriteNetworkLinks({e}));
  b.AddFile(kMember1, gaotool::WriteGao(Plain()));
  Open(b);
  OBJ_tdst_GameObject* first = Load(0x71);
  ASSERT_NE(first, nullptr);
  // Looked up directly and not through Loaded, because the test removes this object itself and the
  // list would remove it a second time.
  OBJ_tdst_GameObject* waypoint = static_cast<OBJ_tdst_GameObject*>(LOA_PosToAddress(BIG_KeyToPos(kMember1)));
  ASSERT_NE(first->pst_Behaviour->pst_NetworkLinks.get(), nullptr);
  // The object and the waypoint its links name are removed.
  OBJ_GameObject_Remove(first, 0);
  OBJ_GameObject_Remove(waypoint, 0);
  // The link list goes with the object that named it, key included.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kLinks)), LOA_NoAddress());
  // Loaded again, the object's links name the waypoint loaded again.
  OBJ_tdst_GameObject* second = Load(0x71);
  ASSERT_NE(second, nullptr);
  loaded_.push_back(second);
  OBJ_tdst_NetworkLinks* links = second->pst_Behaviour->pst_NetworkLinks;
  ASSERT_NE(links, nullptr);
  auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
  ASSERT_EQ(entry->ul_NbLinks, 1u);
  EXPECT_EQ(entry->dst_Links[0].pst_Target.get(), Loaded(kMember1));
  EXPECT_NE(LOA_PosToAddress(BIG_KeyToPos(kMember1)), LOA_NoAddress());
}

TEST_F(GaoLoadTest, RemovingAnActivatedObjectReleasesItsLight) {
  GRO_InitTypeTable();
  Gao g;
  g.identity = 0x2000 | 0x10;
  g.fatherKey = gaotool::kNone;
  g.groupKey = gaotool::kNone;
  g.lightKey = 0x42;
  bigtool::BigFileBuilder b;
  b.AddFile(0xD2, gaotool::WriteGao(g));
  b.AddFile(0x42, grotool::GraphicObjectFile(14, 1, {}));
  Open(b);
  OBJ_tdst_GameObject* o = Load(0xD2);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->pst_Behaviour->pst_Light.get(), nullptr);
  // What activation does: the light gains the object's reference.
  GRO_AddRef(o->pst_Behaviour->pst_Light.get());
  // This bit marks the object as activated, which tells the removal that there is a second
  // reference to release. If it gave back just one, the light would stay registered under its key.
  o->uc_Kind |= 0x04;
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x42)), LOA_NoAddress());
}

TEST_F(GaoLoadTest, RemovedObjectIsLoadedAgainNotReturnedFreed) {
  Gao g;
  g.identity = 0x1000;
  g.fatherKey = gaotool::kNone;
  g.groupKey = gaotool::kNone;
  bigtool::BigFileBuilder b;
  b.AddFile(0x70, gaotool::WriteGao(g));
  Open(b);
  OBJ_tdst_GameObject* first = Load(0x70);
  ASSERT_NE(first, nullptr);
  OBJ_GameObject_Remove(first, 0);
  // The key must be forgotten together with the object. The addresses of the two objects are not
  // compared, since the allocator may hand out the same block again.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x70)), LOA_NoAddress());
  OBJ_tdst_GameObject* second = Load(0x70);
  ASSERT_NE(second, nullptr);
  loaded_.push_back(second);
  EXPECT_EQ(second->ul_IdentityFlags & 0x1000u, 0x1000u);
}

// An object's event-track list and zone set, named by its behaviour items:
// both reach their parts, the zone set with its model, and the object's
// removal gives them back so that its next load reads them anew.
TEST_F(GaoLoadTest, EventTracksAndZoneSetReachTheirParts) {
  constexpr u32 kEvents = 0x40000001u, kZones = 0x40000002u, kZoneList = 0x40000003u;
  Gao g;
  g.identity = OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Events | OBJ_C_IdentityFlag_ZDM;
  g.eventsKey = kEvents;
  g.zoneSetKey = kZones;
  evetool::List list;
  evetool::Track track;
  track.events = {evetool::Plain(10), evetool::Plain(20)};
  list.tracks = {track, track};
  coltool::ZoneList zoneList;
  zoneList.zones = {{{0x10, 1, 0, 0}, "Box", coltool::ZoneBox({-1, -1, -1}, {1, 1, 1})}};
  coltool::ZoneSet zoneSet;
  zoneSet.listKey = kZoneList;
  zoneSet.zones = 1;
  zoneSet.shared = 1;
  zoneSet.index = {0};
  bigtool::BigFileBuilder b;
  b.AddFile(kMain, gaotool::WriteGao(g));
  b.AddFile(kEvents, evetool::BuildListTracks(list));
  b.AddFile(kZones, coltool::WriteZoneSet(zoneSet));
  b.AddFile(kZoneList, coltool::WriteZoneList(zoneList));
  Open(b);
  // The second round would fail if the removal left the track list or the zone set registered, or
  // kept a holder counted.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    OBJ_tdst_GameObject* o = Load(kMain);
    ASSERT_NE(o, nullptr);
    OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
    ASSERT_NE(beh, nullptr);
    ASSERT_NE(beh->pst_Events.get(), nullptr);
    EVE_tdst_ListTracks* tracks = beh->pst_Events->pst_ListTracks;
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->uw_NbTracks, 2);
    EXPECT_EQ(tracks->dst_Track.get()[1].uw_NbEvents, 2);
    // The key leads to the track list itself and not to the object's events part that points to
    // it.
    EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kEvents)), tracks);
    ASSERT_NE(beh->pst_Collision.get(), nullptr);
    COL_tdst_ZoneSet* zones = beh->pst_Collision->pst_Zones;
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->ul_Loaded, 1u);
    EXPECT_EQ(zones->uc_NbZones, 1);
    // The model comes from a third file, named by the zone set, so it has its own request that
    // must be resolved as well.
    ASSERT_NE(zones->pst_Model.get(), nullptr);
    EXPECT_EQ(zones->pst_Model->uc_NbZones, 1);
    // The object is the one holder in both rounds; a holder left over from the first would make
    // this 2.
    EXPECT_EQ(COL_SetHolders(zones), 1u);
    OBJ_GameObject_Remove(o, 0);
    EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kMain)), LOA_NoAddress());
    EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kZones)), LOA_NoAddress());
  }
}

}  // namespace

}  // namespace gao_load_test
