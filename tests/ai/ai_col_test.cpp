// The collision family of scripts over small worlds built in code: zones,
// reports, object queries, ray casts, detection lists and collision objects.
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_col_part.h"
#include "ai_call_fixture.h"
#include "base/lst/list.h"
#include "base/tab/table.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_ray.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "collision/dyn/dyn.h"
#include "engine/world/world.h"

namespace ai_col_test {

namespace {

using namespace aitest;
using Vec = MATH_tdst_Vector;

// Fills every word of an Array before a call. A word that still holds it afterwards was not
// written, which is how the tests see where a function stopped storing.
constexpr u32 kGuard = 0xDEADBEEFu;

// Zeroed engine memory for n items. Unlike Block it does not go on blocks_, so the fixture's
// teardown does not free it: whatever it is hung on has to, and the world and its reports are
// freed by hand in TearDown.
template <class T>
T* Raw(size_t n) {
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}

// An array variable of n entries of `words` words each, with a guard word
// after them.
struct Array {
  // Word 0 holds the dimension, counted in entries and not in words. Array(2, 3) makes 8 words:
  // the dimension 2, six words for two vectors, and the guard at w[7].
  Array(u32 n, u32 words = 1) : w(1 + n * words + 1, kGuard), per(words) { w[0] = n; }
  // Counts in words and steps over the dimension, so Word(0) is w[1]. Word(n) of a one-word array
  // of n entries is the guard.
  u32 Word(size_t i) const { return w[1 + i]; }
  OBJ_tdst_GameObject* Obj(size_t i) const { return plat::WordToPtr<OBJ_tdst_GameObject>(Word(i)); }
  Vec Vector(size_t i) const {
    Vec v;
    // Entry i starts per words after the one before it: with three words each, Vector(1) is read
    // from w[4] to w[6].
    std::memcpy(&v, &w[1 + i * per], 12);
    return v;
  }
  u32 guard() const { return w.back(); }
  // Points at the dimension word and not at the first entry, because the called function reads its
  // limit from there.
  void* data() { return w.data(); }
  std::vector<u32> w;
  u32 per;
};

// One zone to be built by Zoned. The defaults give an active-looking unit box of -1 to 1; with
// flags 0 the zone pair test finds no meeting, so 0x04 has to stay set for a zone that should take
// part. For a sphere, max is not used.
struct ZoneDef {
  u8 type = COL_C_ZoneBox;
  Vec min{-1, -1, -1};  // sphere: the centre
  Vec max{1, 1, 1};
  float radius = 1;
  u8 flags = 0x04;
};

// Each test runs in a small world of its own, which the library functions reach through the global
// WOR_gpst_CurrentWorld. The helpers build objects in two steps: Thing, Zoned, BoxCob or MeshFloor
// make one, and Enter places it and puts it in the world's tables. An object that was not entered
// is missing from those tables, but can still be the applied object or stand in a report.
class AiCol : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    MATH_InitModule();
    world_ = Raw<WOR_tdst_World>(1);
    world_->dst_Reports = Raw<COL_tdst_Report>(WOR_C_ReportCount);
    // The tables start with room for 8 keys, and one test enters 261 objects, so they have to be
    // able to grow.
    for (TAB_tdst_Table* t : Tables()) TAB_KeyTable_Create(t, 8, 1.0f);
    saved_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
  }
  void TearDown() override {
    // The global goes back before anything is freed, since the base teardown removes the objects
    // after this world is gone. The events are deleted here because the detection lists refer to
    // them without owning them, and the broad phase has to go while the world that holds it still
    // exists.
    WOR_gpst_CurrentWorld = saved_;
    for (COL_CLineEvent* e : events_) COL_DeleteLineEvent(e);
    if (world_->pst_BroadPhase) COL_BroadPhaseFree(world_);
    for (TAB_tdst_Table* t : Tables()) TAB_Table_Destroy(t);
    MEM_Free(world_->dst_Reports);
    MEM_Free(world_);
    AiCall::TearDown();
  }
  std::vector<TAB_tdst_Table*> Tables() {
    return {&world_->st_ActiveObjects, &world_->st_CobObjects, &world_->st_ZDEObjects};
  }

  // An active object with a collision record.
  OBJ_tdst_GameObject* Thing(u32 identity = 0) {
    // The extended and base identity bits are added whatever the caller passes. COL_CreateCobSet
    // gives the object the collision record on which Zoned and BoxCob hang their parts, so both
    // start from here.
    OBJ_tdst_GameObject* o =
        Object(identity | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_BaseObject);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    COL_CreateCobSet(o);
    return o;
  }
  // Zone number i is slot i; own zones (resizable) where the mask says so.
  OBJ_tdst_GameObject* Zoned(const std::vector<ZoneDef>& defs, u16 ownMask = 0,
                             u32 identity = OBJ_C_IdentityFlag_ZDE) {
    // A zone set needs both the zone identity and the set itself. The identity is a parameter so
    // that a test can hang zones on an object that lacks the bit and see them ignored.
    OBJ_tdst_GameObject* o = Thing(identity);
    auto* model = Raw<COL_tdst_ZoneModel>(1);
    model->uw_Refs = 1;
    model->uc_NbZones = static_cast<u8>(defs.size());
    model->dst_Zones = Raw<COL_tdst_Zone>(defs.size());
    model->puc_NumberTable = Raw<u8>(COL_C_ZoneNumbers);
    // Maps zone numbers to slots. With two zones, 0 gives 0, 1 gives 1, and the other numbers of
    // the table give COL_C_NoZoneSlot, which is a different case from a number outside the table.
    for (u32 n = 0; n < COL_C_ZoneNumbers; ++n) model->puc_NumberTable[n] = n < defs.size() ? n : COL_C_NoZoneSlot;
    auto* set = Raw<COL_tdst_ZoneSet>(1);
    set->pst_Model = model;
    set->uc_NbZones = static_cast<u8>(defs.size());
    set->uc_NbOwn = static_cast<u8>(defs.size());
    set->dst_Own = Raw<COL_tdst_Zone>(defs.size());
    set->p_Slots = Raw<u32>(defs.size());
    // Every zone starts active; tests that need an inactive one clear its bit, such as 0xFFFE for
    // zone 0.
    set->uw_ActivationMask = 0xFFFF;
    set->uw_OwnMask = ownMask;
    // A copy of the object's matrix as it is now. The rest test and the moving segment test
    // compare the object with this copy, so it has to be separate memory and not the same matrix.
    set->pst_RefMatrix = Raw<MATH_tdst_Matrix>(1);
    *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
    for (size_t i = 0; i < defs.size(); ++i) {
      // Each definition is built twice, with separate geometry, once in the model and once in the
      // object's own zones. Sharing one shape would let a resize of the own zone change the model
      // too, and the test of model zones could not see the difference.
      for (COL_tdst_Zone* z : {&model->dst_Zones[i], &set->dst_Own[i]}) {
        z->uc_Flags = defs[i].flags;
        z->uc_Type = defs[i].type;
        if (defs[i].type == COL_C_ZoneBox) {
          auto* box = Raw<COL_tdst_BoxShape>(1);
          box->st_Min = defs[i].min;
          box->st_Max = defs[i].max;
          z->p_Geometry = box;
        } else {
          auto* s = Raw<COL_tdst_SphereShape>(1);
          s->st_Center = defs[i].min;
          s->f_Radius = defs[i].radius;
          z->p_Geometry = s;
        }
      }
      // Picks which of the two copies the slot uses. With ownMask 0x3 and three zones, slots 0 and
      // 1 point at the object's own zones and slot 2 at the model's.
      COL_tdst_Zone* used = (ownMask & (1u << i)) ? &set->dst_Own[i] : &model->dst_Zones[i];
      set->p_Slots[i] = plat::PtrToWord(used);
    }
    o->pst_Behaviour->pst_Collision->pst_Zones = set;
    return o;
  }
  static COL_tdst_ZoneSet* Zones(OBJ_tdst_GameObject* o) { return COL_GetZoneSet(o); }
  // Casts without looking at the zone's type, so n must number a box zone that has a slot.
  static COL_tdst_BoxShape* BoxOf(OBJ_tdst_GameObject* o, u32 n) {
    return static_cast<COL_tdst_BoxShape*>(COL_GetZoneByNumber(o, n, nullptr)->p_Geometry.get());
  }
  static MATH_tdst_Matrix* M(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o); }

  // In the world's active table (and the cob and zone tables by identity),
  // ready, with a box volume.
  OBJ_tdst_GameObject* Enter(OBJ_tdst_GameObject* o, Vec at, Vec min = {-1, -1, -1}, Vec max = {1, 1, 1}) {
    // The place and the volume are set here and can be changed by a test later, but which tables
    // the object joins is decided once, from the identity bits it has at this moment. Bits that
    // matter for that have to be set before the call.
    M(o)->T = at;
    // The reference matrix moves along, so a newly entered object counts as standing still. A test
    // that wants movement changes only one of the two afterwards.
    if (Zones(o) && Zones(o)->pst_RefMatrix) Zones(o)->pst_RefMatrix->T = at;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active;
    o->pst_BV->st_Min = min;
    o->pst_BV->st_Max = max;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs)
      TAB_KeyTable_Add(&world_->st_CobObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE)
      TAB_KeyTable_Add(&world_->st_ZDEObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    TAB_KeyTable_Add(&world_->st_ActiveObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  }

  // An object whose one collision object is a box primitive (local corners)
  // with a surface of these flags.
  OBJ_tdst_GameObject* BoxCob(Vec min, Vec max, u32 surfaceFlags = 0, u32 identity = 0) {
    // The Cobs identity is always added, because Enter puts only such objects in the cob table.
    OBJ_tdst_GameObject* o = Thing(identity | OBJ_C_IdentityFlag_Cobs);
    auto* box = Raw<COL_tdst_BoxShape>(1);
    box->st_Min = min;
    box->st_Max = max;
    auto* cob = Raw<COL_tdst_Cob>(1);
    cob->uc_Type = COL_C_CobBox;
    cob->uw_Refs = 1;
    auto* shape = Raw<COL_tdst_CobShape>(1);
    shape->p_Geometry = box;
    // The shape names its surface by id, and the table below turns the id into a surface: 7 stands
    // at index 0 of pul_Ids, so dst_Surfaces[0] is the one found. The two sevens have to match.
    shape->ul_SurfaceId = 7;
    cob->p_Shape = shape;
    auto* table = Raw<COL_tdst_SurfaceTable>(1);
    table->ul_Count = 1;
    table->ul_Refs = 1;
    table->pul_Ids = Raw<u32>(1);
    table->pul_Ids[0] = 7;
    table->dst_Surfaces = Raw<COL_tdst_Surface>(1);
    table->dst_Surfaces[0].ul_Flags = surfaceFlags;
    cob->pst_Surfaces = table;
    cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    // Replaces the list of the set that Thing made with one of a single entry. The activity mask
    // is left as COL_CreateCobSet set it.
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    set->dpst_Cobs = Raw<P32<COL_tdst_Cob>>(1);
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    return o;
  }

  // An object whose one collision object is a mesh: the square -5..5 at
  // z 0 facing up, its element on a surface of these flags.
  OBJ_tdst_GameObject* MeshFloor(u32 surfaceFlags) {
    // Starts from BoxCob for its surface table and its place in the cob set, then changes the type
    // and the shape. The box corners are not used, hence the zeros.
    OBJ_tdst_GameObject* o = BoxCob({0, 0, 0}, {0, 0, 0}, surfaceFlags);
    COL_tdst_Cob* cob = COL_GetCobSet(o)->dpst_Cobs[0];
    cob->uc_Type = COL_C_CobMesh;
    auto* mesh = Raw<COL_tdst_CobMesh>(1);
    cob->p_Shape = mesh;
    const Vec v[4] = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    mesh->ul_NbVertices = 4;
    mesh->dst_Vertices = Raw<Vec>(4);
    for (int i = 0; i < 4; ++i) mesh->dst_Vertices[i] = v[i];
    mesh->ul_NbElements = 1;
    mesh->dst_Elements = Raw<COL_tdst_CobElement>(1);
    COL_tdst_CobElement& el = mesh->dst_Elements[0];
    el.uw_NbTriangles = 2;
    // The same id as in BoxCob, so the element finds the surface whose flags were passed in.
    el.ul_SurfaceId = 7;
    el.dst_Triangles = Raw<COL_tdst_CobTriangle>(2);
    // The square is split along the diagonal from corner 0 to corner 2. Both triangles run
    // counterclockwise seen from above, which agrees with the normals (0, 0, 1) given below.
    const u16 tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 3; ++k) el.dst_Triangles[t].auw_Index[k] = tri[t][k];
    mesh->ul_NbTriangles = 2;
    mesh->dst_FaceNormals = Raw<Vec>(2);
    mesh->dst_FaceNormals[0] = mesh->dst_FaceNormals[1] = Vec{0, 0, 1};
    // Works from the triangles, so it comes after they are all in place.
    COL_CobComputeAdjacency(cob);
    return o;
  }

  // An object in the cob table whose collision object carries one segment
  // (local ends a and b).
  OBJ_tdst_GameObject* Edge(Vec at, Vec a, Vec b) {
    // The volume of -2 to 2 is wider than the box of the collision object. The segment ends are
    // local to the edge object, so they move with it and take its scale.
    OBJ_tdst_GameObject* edge = Enter(BoxCob({-1, -1, -1}, {1, 1, 1}), at, {-2, -2, -2}, {2, 2, 2});
    auto* events = Raw<COL_tdst_LineEventList>(1);
    events->ul_Count = 1;
    events->dpst_Events = Raw<P32<COL_CLineEvent>>(1);
    COL_CLineEvent* e = COL_NewLineEvent(COL_C_LineEventPlain);
    e->st_A = a;
    e->st_B = b;
    // The direction is b minus a at full length, not a unit vector.
    MATH_SubVector(&e->st_Direction, &b, &a);
    e->f_Radius = 0.5f;
    events->dpst_Events[0] = e;
    COL_GetCobSet(edge)->dpst_Cobs[0]->pst_LineEvents = events;
    // Switches on every bit, so the segment is not passed over for a disabled collision object.
    COL_GetCobSet(edge)->uc_ActivityMask = 0xFF;
    return edge;
  }

  // Fills report i directly instead of running a collision pass. The object may stand on either
  // side, and several tests place it as B on purpose, since the normal is then turned round by
  // some functions and not by others.
  COL_tdst_Report& Report(i32 i, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, u32 flags, Vec normal = {0, 0, 1},
                          Vec point = {1, 2, 3}, COL_tdst_Surface* surface = nullptr) {
    COL_tdst_Report& r = world_->dst_Reports[i];
    r = COL_tdst_Report{};
    r.pst_A = a;
    r.pst_B = b;
    r.ul_Flags = flags;
    r.st_Normal = normal;
    r.st_Point = point;
    r.pst_Surface = surface;
    // The count only rises, to one past the highest report written. A test that wants to start
    // again from report 0 has to set l_NbReports to 0 itself.
    world_->l_NbReports = std::max(world_->l_NbReports, i + 1);
    return r;
  }

  // A segment of the world's detection list 0 (no owning object: world
  // points).
  i32 Segment(Vec a, Vec b, u32 flags = 1, float radius = 0.5f) {
    COL_CLineEvent* e = COL_NewLineEvent(COL_C_LineEventPlain);
    // Kept here so that TearDown can delete the event; the entry in the list only refers to it.
    events_.push_back(e);
    e->st_A = a;
    e->st_B = b;
    MATH_SubVector(&e->st_Direction, &b, &a);
    e->ul_Flags = flags;
    e->f_Radius = radius;
    e->ul_Data = 77;
    COL_tdst_DetectionList* list = &world_->ast_DetectionLists[0];
    // The first segment of a test sets the list up, as a sphere of radius 10 about the origin
    // without an owner. Later ones find the kind already set and are appended, so earlier entries
    // keep their index.
    if (list->ul_Kind == 0) {
      const COL_tdst_DetectSphere s{{0, 0, 0}, 10};
      list->InitSphere(nullptr, &s);
    }
    list->Add(nullptr, e);
    // The entry was just appended, so its index is the count less one: 0 for the first segment, 1
    // for the second.
    return static_cast<i32>(list->ul_Count) - 1;
  }
  u32 Flip(i32 e) const { return world_->ast_DetectionLists[0].ast_Entries[e].ul_Flags & COL_C_DetectReversed; }
  // Sets or clears the reversed bit alone and leaves the entry's other flags as they are. A
  // reversed entry gives its ends in the opposite order.
  void SetFlip(i32 e, bool on) {
    u32& f = world_->ast_DetectionLists[0].ast_Entries[e].ul_Flags;
    f = on ? (f | COL_C_DetectReversed) : (f & ~COL_C_DetectReversed);
  }

  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_ = nullptr;
  std::vector<COL_CLineEvent*> events_;
};

// ---------------------------------------------------------------------------
// Zones

TEST_F(AiCol, ActivationAndFlagWordsSetThenClear) {
  OBJ_tdst_GameObject* o = Zoned({ZoneDef{}});
  Zones(o)->uw_ActivationMask = 0x00F0;
  // The second mask is cleared first, then the first is set: 0x00F0 loses everything to 0xFFFF and
  // ends as 0x3. The other order would leave 0.
  AI_EvalFunc_COLSetZDEActivation_C(o, 0x3, 0xFFFF);
  EXPECT_EQ(Call(11301, o, {}, Val::I).i, 0x3);
  Call(11300, o, {I(0), I(0)});
  EXPECT_EQ(Zones(o)->uw_ActivationMask, 0x3);
  Call(11300, o, {I(0x10), I(0x1)});
  // From 0x3, clearing 0x1 leaves 0x2 and setting 0x10 gives 0x12.
  EXPECT_EQ(Zones(o)->uw_ActivationMask, 0x12);

  Zones(o)->uw_CrossingBits = 0x00F0;
  Call(11021, o, {I(0x101), I(0x0F1)});  // a bit in both masks ends set
  EXPECT_EQ(Call(11046, o, {}, Val::I).i, 0x101);
  Call(11047, o, {I(0x12345)});
  // The word has 16 bits, so 0x12345 loses its top digit.
  EXPECT_EQ(Zones(o)->uw_CrossingBits, 0x2345);
}

TEST_F(AiCol, AnObjectWithZoneIdentityButNoZoneSet) {
  OBJ_tdst_GameObject* o = Thing(OBJ_C_IdentityFlag_ZDE);
  // With the identity bit but no set behind it, readers give 0 and the two writers return without
  // touching anything.
  EXPECT_EQ(Call(11301, o, {}, Val::I).i, 0);
  Call(11300, o, {I(1), I(0)});
  Call(11151, o, {I(0), V(1, 1, 1)});
  EXPECT_EQ(Call(11160, o, {I(0)}, Val::I).i, 0);
  EXPECT_EQ(Call(11152, o, {I(0)}, Val::I).i, 0);
  // Zones but no zone identity: as if there were none.
  OBJ_tdst_GameObject* hidden = Zoned({ZoneDef{}}, 0, 0);
  EXPECT_EQ(Call(11301, hidden, {}, Val::I).i, 0);
  EXPECT_EQ(Call(11154, hidden, {I(0)}, Val::I).i, 0);
}

TEST_F(AiCol, ResizingAndMovingOwnZonesOnly) {
  ZoneDef box;
  box.min = {-1, -1, 0};
  box.max = {1, 1, 2};
  ZoneDef sphere;
  sphere.type = COL_C_ZoneSphere;
  sphere.min = {0, 0, 1};
  sphere.radius = 0.5f;
  OBJ_tdst_GameObject* o = Zoned({box, sphere, box}, 0x3);
  // The box is already 2 deep and 2 high, so only x changes, from -1..1 to -2..2. Reading the size
  // back gives the x size, 4.
  Call(11151, o, {I(0), V(4, 2, 2)});
  ExpectVec(Call(11156, o, {I(0)}, Val::V).v, -2, -1, 0);
  ExpectVec(Call(11155, o, {I(0)}, Val::V).v, 2, 1, 2);
  EXPECT_EQ(Call(11153, o, {I(0)}, Val::F).f, 4.0f);
  // The point becomes the centre of the box: with sizes 4, 2 and 2 about (10, 0, 1), the corners
  // are (8, -1, 0) and (12, 1, 2).
  Call(11150, o, {I(0), V(10, 0, 1)});
  ExpectVec(BoxOf(o, 0)->st_Min, 8, -1, 0);
  ExpectVec(BoxOf(o, 0)->st_Max, 12, 1, 2);

  // For a sphere only the first component counts, as the radius. The nines are there to show that
  // the other two are ignored.
  Call(11151, o, {I(1), V(3, 9, 9)});
  EXPECT_EQ(Call(11153, o, {I(1)}, Val::F).f, 3.0f);
  Call(11150, o, {I(1), V(5, 6, 7)});
  M(o)->T = {1, 0, 0};
  // The moved centre (5, 6, 7) plus the object's place (1, 0, 0).
  ExpectVec(Call(11157, o, {I(1)}, Val::V).v, 6, 6, 7);
  ExpectVec(Call(11155, o, {I(1)}, Val::V).v, 0, 0, 0);  // not a box
  EXPECT_EQ(Call(11154, o, {I(1)}, Val::I).i, COL_C_ZoneSphere);

  // Slot 2 is the model's: its resizable bit is clear.
  Call(11151, o, {I(2), V(4, 4, 4)});
  Call(11150, o, {I(2), V(9, 9, 9)});
  ExpectVec(BoxOf(o, 2)->st_Min, -1, -1, 0);
  ExpectVec(BoxOf(o, 2)->st_Max, 1, 1, 2);
}

TEST_F(AiCol, ZoneNumbersWithoutSlotOrOutOfRange) {
  OBJ_tdst_GameObject* o = Zoned({ZoneDef{}, ZoneDef{}}, 0x3);
  COL_GetZoneByNumber(o, 1, nullptr)->uc_Tag = 200;
  // The tag is a byte read without sign: 200 comes back as 200 and not as a negative number.
  EXPECT_EQ(Call(11152, o, {I(1)}, Val::I).i, 200);
  EXPECT_EQ(Call(11152, o, {I(5)}, Val::I).i, -1);  // mapped to 255
  // Number 16 lies outside the table and gives 0, while number 5 is in the table without a slot
  // and gives -1.
  EXPECT_EQ(Call(11152, o, {I(16)}, Val::I).i, 0);
  // The tag keeps the low byte of the argument, and zone 0 still has flags 0x04. The next two
  // calls set and clear bit 0x10 and leave that bit alone.
  Call(11183, o, {I(0), I(0x1FE)});
  EXPECT_EQ(COL_GetZoneByNumber(o, 0, nullptr)->uc_Tag, 0xFE);
  Call(11158, o, {I(0)});
  EXPECT_EQ(COL_GetZoneByNumber(o, 0, nullptr)->uc_Flags, 0x14);
  Call(11159, o, {I(0)});
  EXPECT_EQ(COL_GetZoneByNumber(o, 0, nullptr)->uc_Flags, 0x04);
  EXPECT_EQ(Call(11160, o, {I(1)}, Val::I).i, 1);
  // Numbers whose low byte names a zone are still outside 0-15.
  for (i32 n : {-1, 16, 256, 257, 0x101}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Call(11160, o, {I(n)}, Val::I).i, 0);
    EXPECT_EQ(Call(11153, o, {I(n)}, Val::F).f, 0.0f);
    EXPECT_EQ(Call(11154, o, {I(n)}, Val::I).i, 0);
    ExpectVec(Call(11157, o, {I(n)}, Val::V).v, 0, 0, 0);
    Call(11183, o, {I(n), I(9)});
    Call(11151, o, {I(n), V(8, 8, 8)});
  }
  // 257 has the low byte 1. Had the number been cut to a byte, the writes in the loop would have
  // changed this zone's tag to 9 and its box to a size of 8.
  EXPECT_EQ(COL_GetZoneByNumber(o, 1, nullptr)->uc_Tag, 200);
  ExpectVec(BoxOf(o, 1)->st_Max, 1, 1, 1);
}

TEST_F(AiCol, ZoneSetParametersAndReferenceMatrix) {
  OBJ_tdst_GameObject* o = Zoned({ZoneDef{}});
  Call(11026, o, {I(0x1207)});
  EXPECT_EQ(Call(11025, o, {}, Val::I).i, 7);
  // The first argument goes to uc_Byte5 and the second to uc_Byte4, each cut to its low byte.
  Call(11304, o, {I(0x101), I(0x202)});
  EXPECT_EQ(Zones(o)->uc_Byte5, 1);
  EXPECT_EQ(Zones(o)->uc_Byte4, 2);
  // The value is stored as a yes or no: 5 becomes 1.
  Call(11305, o, {I(5)});
  EXPECT_EQ(Zones(o)->ul_Loaded, 1u);
  Call(11305, o, {I(0)});
  EXPECT_EQ(Zones(o)->ul_Loaded, 0u);
  Call(11115, o, {V(1, 2, 3)});
  ExpectVec(Zones(o)->pst_RefMatrix->T, 1, 2, 3);
  Call(11018, o, {F(0.25f)});
  EXPECT_EQ(COL_gf_GlobalFactor, 0.25f);
  // The factor is a global that outlives the test, so it is put back by hand.
  COL_gf_GlobalFactor = 0.5f;
}

// ---------------------------------------------------------------------------
// Reports

TEST_F(AiCol, ReportSelectionByMask) {
  OBJ_tdst_GameObject* me = Thing();
  OBJ_tdst_GameObject* other = Thing();
  Report(0, me, other, 0x80 | 0x800);
  // The report exists, but a report carrying 0x800 is passed over unless the mask names that bit.
  // For the same reason 0x80 finds nothing at the end of this block, although report 0 carries
  // 0x80 as well.
  EXPECT_EQ(Call(11007, me, {I(0)}, Val::I).i, 0);
  EXPECT_EQ(Call(11007, me, {I(0x800)}, Val::I).i, 1);
  Report(1, other, me, 0x40);
  EXPECT_EQ(Call(11007, me, {I(0)}, Val::I).i, 1);
  EXPECT_EQ(Call(11007, me, {I(0x40)}, Val::I).i, 1);
  EXPECT_EQ(Call(11007, me, {I(0x80)}, Val::I).i, 0);

  // Report only raises the count, so without this the old report 1 would still be selected.
  world_->l_NbReports = 0;
  Report(0, me, other, 0x80000080u);
  // The top bit works like 0x800: sharing 0x80 with the mask is not enough, the mask has to hold
  // the top bit too. The calls after it show that both sides of a report select it and a third
  // object does not.
  EXPECT_EQ(Call(11007, me, {I(0x80)}, Val::I).i, 0);
  EXPECT_EQ(Call(11007, me, {I(static_cast<i32>(0x80000080u))}, Val::I).i, 1);
  EXPECT_EQ(Call(11007, other, {I(static_cast<i32>(0x80000080u))}, Val::I).i, 1);
  EXPECT_EQ(Call(11007, Thing(), {I(static_cast<i32>(0x80000080u))}, Val::I).i, 0);
  // Bit 0x10000 reads the pass's moved-back mark of the zone set.
  OBJ_tdst_GameObject* z = Zoned({ZoneDef{}});
  EXPECT_EQ(Call(11007, z, {I(0x10000)}, Val::I).i, 0);
  Zones(z)->uw_CollisionFlags = COL_C_ZDE_MovedBack;
  // The answer is 2 here, apart from the 1 that a matching report gives.
  EXPECT_EQ(Call(11007, z, {I(0x10000)}, Val::I).i, 2);
}

// The contact point of the first selected report whose point is not the
// null vector; the reset of the stamp does nothing but leave the applied
// pair as the current one.
TEST_F(AiCol, ReportPointsSkipNullPoints) {
  OBJ_tdst_GameObject* me = Thing();
  OBJ_tdst_GameObject* other = Thing();
  Report(0, me, other, 0x800, {0, 0, 1}, {0, 0, 0});
  Report(1, me, other, 0x800, {0, 0, 1}, {1.5f, -2, 3.25f});
  Report(2, me, other, 0x40, {0, 0, 1}, {4, 5, 6});
  // Report 0 matches the mask but has a null point, so report 1 supplies the answer. The tolerance
  // of 0 asks for the point to come back unchanged.
  ExpectVec(Call(11029, me, {I(0x800)}, Val::V).v, 1.5f, -2, 3.25f, 0.0f);
  ExpectVec(Call(11029, me, {I(0x40)}, Val::V).v, 4, 5, 6, 0.0f);
  ExpectVec(Call(11029, me, {I(0x100)}, Val::V).v, 0, 0, 0, 0.0f);
  ExpectVec(Call(11029, Thing(), {I(0x800)}, Val::V).v, 0, 0, 0, 0.0f);

  AI_gpst_CurrentGameObject = other;
  Call(11136, me);
  // Call made me the applied object; afterwards it is the current one. The global is cleared again
  // below because it would otherwise point at an object that the teardown removes.
  EXPECT_EQ(AI_gpst_ApplyGameObject, other);
  AI_gpst_CurrentGameObject = nullptr;
}

TEST_F(AiCol, HandlesNormalsAndOtherObjects) {
  OBJ_tdst_GameObject* me = Thing();
  std::vector<OBJ_tdst_GameObject*> others;
  COL_tdst_Surface& plain = *Block<COL_tdst_Surface>();
  COL_tdst_Surface& marked = *Block<COL_tdst_Surface>();
  marked.ul_Flags = 0x400;
  marked.uw_Id = 0xFFFF;
  for (i32 i = 0; i < 6; ++i) {
    others.push_back(Thing());
    // Six reports with the object as B in each. The last alone has the surface with 0x400, so a
    // search by surface flags has to pass over five others.
    Report(i, others.back(), me, 0x80, {0, 1, 0}, {1, 2, 3}, i == 5 ? &marked : &plain);
  }
  const i32 handle = Call(11041, me, {I(0), I(0x400)}, Val::I).i;
  // A handle is the report's index with the top bit set: index 5 gives 0x80000005. Given such a
  // value instead of a mask, the functions below go straight to that report.
  EXPECT_EQ(static_cast<u32>(handle), 0x80000005u);
  EXPECT_EQ(Call(11013, me, {I(handle)}, Val::O).o, others[5]);
  EXPECT_EQ(Call(11013, me, {I(0)}, Val::O).o, others[0]);
  // The object is B: the normal turns round, except through a handle.
  ExpectVec(Call(11008, me, {I(0)}, Val::V).v, 0, -1, 0);
  ExpectVec(Call(11008, me, {I(handle)}, Val::V).v, 0, 1, 0);
  ExpectVec(Call(11008, others[0], {I(0)}, Val::V).v, 0, 1, 0);
  // The id 0xFFFF comes back as -1, while the unmarked surface of the first report has the id 0.
  EXPECT_EQ(Call(11038, me, {I(handle)}, Val::I).i, -1);
  EXPECT_EQ(Call(11038, me, {I(0)}, Val::I).i, 0);
  EXPECT_EQ(Call(11041, me, {I(0), I(0x1)}, Val::I).i, -1);
  // 11040: a normal facing the direction closely enough.
  static Vec out;  // engine-addressable
  out = {9, 9, 9};
  // The turned normal is (0, -1, 0), so its dot product with (0, 1, 0) is -1, and it faces the
  // direction. Against (1, 0, 0) the product is 0, which fails, and the output vector is then
  // cleared instead of keeping its old value.
  EXPECT_EQ(Call(11040, me, {I(0), V(0, 1, 0), F(0.5f), R(&out)}, Val::I).i, 1);
  ExpectVec(out, 0, -1, 0);
  EXPECT_EQ(Call(11040, me, {I(0), V(1, 0, 0), F(0.5f), R(&out)}, Val::I).i, 0);
  ExpectVec(out, 0, 0, 0);
}

TEST_F(AiCol, SurfacesOfReportsAndOfTheLastRayHit) {
  OBJ_tdst_GameObject* me = Thing();
  COL_tdst_Surface& ground = *Block<COL_tdst_Surface>();
  COL_tdst_Surface& ray = *Block<COL_tdst_Surface>();
  ground.ul_Flags = 0x11;
  ground.uc_Type = 3;
  ground.uw_Id = 42;
  ground.uc_SoundMaterial = 9;
  // The surface keeps its two values as raw words; the float is stored by its bits and read back
  // the same way, not converted to an integer.
  ground.ul_Value1 = std::bit_cast<u32>(1.5f);
  ray.ul_Flags = 0x2222;
  ray.ul_Value2 = std::bit_cast<u32>(2.5f);
  Report(0, me, Thing(), 0x40);  // no surface: passed over
  Report(1, me, Thing(), 0x40, {0, 0, 1}, {1, 2, 3}, &ground);
  // Report 0 has no surface, so this and the reads after it are answered from report 1.
  EXPECT_EQ(Call(11014, me, {I(0)}, Val::I).i, 0x11);
  EXPECT_EQ(Call(11045, me, {I(0)}, Val::I).i, 3);
  EXPECT_EQ(Call(11038, me, {I(0)}, Val::I).i, 42);
  EXPECT_EQ(Call(11017, me, {I(0)}, Val::I).i, 9);
  EXPECT_EQ(Call(11015, me, {I(0)}, Val::F).f, 1.5f);
  // 0xFFFF is not treated as a mask here: it asks for the surface of the world's last ray result,
  // which is null until the next statement sets it.
  EXPECT_EQ(Call(11014, me, {I(0xFFFF)}, Val::I).i, 0);  // the last hit carried none
  world_->st_RayResult.pst_Surface = &ray;
  EXPECT_EQ(Call(11014, me, {I(0xFFFF)}, Val::I).i, 0x2222);
  EXPECT_EQ(Call(11016, me, {I(0xFFFF)}, Val::F).f, 2.5f);
  // A search by surface id gives a handle too: 42 is found on report 1, hence the top bit plus 1.
  EXPECT_EQ(Call(11042, me, {I(0), I(42)}, Val::I).i, static_cast<i32>(0x80000001u));
  static i32 index;  // engine-addressable
  index = 7;
  // The mask is compared with the surface flags 0x11 and not with the report's 0x40. On success
  // the index is written beside the point; on failure the point is null and the index -1.
  ExpectVec(Call(11030, me, {I(0x10), R(&index)}, Val::V).v, 1, 2, 3);
  EXPECT_EQ(index, 1);
  ExpectVec(Call(11030, me, {I(0x100), R(&index)}, Val::V).v, 0, 0, 0);
  EXPECT_EQ(index, -1);
}

TEST_F(AiCol, MeanNormalFallsBackToTheFirstReport) {
  OBJ_tdst_GameObject* me = Thing();
  Report(0, Thing(), me, 0x40, {1, 0, 0});
  Report(1, me, Thing(), 0x40, {-1, 0, 0});
  // The stored normals (1, 0, 0) and (-1, 0, 0) add up to nothing, so the first report's normal is
  // used, and only that one is turned round for the object being B.
  ExpectVec(Call(11135, me, {I(0x40)}, Val::V).v, -1, 0, 0);  // negated: the object is B
  Vec v;
  EXPECT_EQ(AI_EvalFunc_COLGetReportsMeanNormal_C(me, 0x40, &v), 1);
  Report(2, me, Thing(), 0x40, {0, 0, 2});
  // The sum is now (0, 0, 2), made a unit vector. The normals are added as stored: had report 0
  // been turned first, x would not have cancelled.
  ExpectVec(Call(11135, me, {I(0x40)}, Val::V).v, 0, 0, 1);
  EXPECT_EQ(AI_EvalFunc_COLGetReportsMeanNormal_C(me, 0x100, &v), 0);
  ExpectVec(v, 0, 0, 0);
}

TEST_F(AiCol, ReportArraysStayWithinTheirDimension) {
  OBJ_tdst_GameObject* me = Thing();
  OBJ_tdst_GameObject* a = Thing();
  OBJ_tdst_GameObject* b = Thing();
  OBJ_tdst_GameObject* c = Thing();
  Report(0, me, a, 0x40, {0, 0, 1}, {1, 0, 0});
  Report(1, me, a, 0x80, {0, 0, 1.0005f}, {2, 0, 0});
  Report(2, b, me, 0x40, {1, 0, 0}, {3, 0, 0});
  Report(3, me, c, 0x100000, {0, 1, 0}, {4, 0, 0});
  {
    Array objs(2);
    // Three reports match 0xC0, but two of them name the same object, which is stored once.
    EXPECT_EQ(Call(11048, me, {R(objs.data()), I(10), I(0xC0)}, Val::I).i, 2);
    EXPECT_EQ(objs.Obj(0), a);
    EXPECT_EQ(objs.Obj(1), b);
    EXPECT_EQ(objs.guard(), kGuard);
  }
  {
    Array points(5, 3);
    // Here the limit passed in is the smaller one: two points fill words 1 to 6 and the guard
    // value is still in word 7, though the array has room for five.
    EXPECT_EQ(Call(11051, me, {R(points.data()), I(2), I(0)}, Val::I).i, 2);
    ExpectVec(points.Vector(1), 2, 0, 0);
    EXPECT_EQ(points.w[1 + 6], kGuard);
  }
  {
    Array normals(2, 3);  // three distinct normals qualify
    // Normals that differ by 0.0005 count as the same, so reports 0 and 1 give one entry. That
    // leaves three directions for an array of two. The normal of report 2 is stored as it stands,
    // although the object is B there.
    EXPECT_EQ(Call(11131, me, {R(normals.data()), I(0)}, Val::I).i, 2);
    ExpectVec(normals.Vector(0), 0, 0, 1);
    ExpectVec(normals.Vector(1), 1, 0, 0);
    EXPECT_EQ(normals.guard(), kGuard);
    EXPECT_EQ(Call(11134, me, {I(0)}, Val::I).i, 3);
  }
  {
    Array hitting(1);
    me->ul_IdentityFlags |= OBJ_C_IdentityFlag_Cobs;
    EXPECT_EQ(Call(11022, me, {R(hitting.data()), V(0, 0, 0), I(0x40)}, Val::I).i, 1);
    // b comes back although a's report matches the mask and stands earlier; the two differ in that
    // the object is B in b's report and A in a's.
    EXPECT_EQ(hitting.Obj(0), b);
    EXPECT_EQ(Call(11022, me, {R(hitting.data()), V(-1, 0, 0), I(0x40)}, Val::I).i, 0);
    EXPECT_EQ(hitting.guard(), kGuard);
  }
}

TEST_F(AiCol, TheReportFacingADirectionMost) {
  OBJ_tdst_GameObject* me = Thing();
  OBJ_tdst_GameObject* wall = Thing();
  OBJ_tdst_GameObject* other = Thing();
  Report(0, me, other, 0x80, {-0.5f, 0, 0});
  Report(1, me, wall, 0x80, {-1, 0, 0});
  Report(2, me, other, 0x80 | 0x1000, {-1, 0, 0});
  static i32 index;  // engine-addressable
  index = 9;
  // The products with (1, 0, 0) are -0.5, -1 and -1. The last report ties with the wall but
  // carries 0x1000 and is left out, so the wall wins with index 1. When nothing faces the
  // direction, the index is set to 0.
  EXPECT_EQ(Call(11024, me, {V(1, 0, 0), R(&index)}, Val::O).o, wall);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Call(11024, me, {V(-1, 0, 0), R(&index)}, Val::O).o, nullptr);
  EXPECT_EQ(index, 0);
  // The tolerance moves the threshold to 0.001 - tolerance.
  EXPECT_EQ(Call(11133, me, {V(1, 0, 0), F(0.6f), R(&index)}, Val::O).o, wall);
  // Threshold 0.001 + 0.5 = 0.501. Against (-1, 0, 0) the first normal gives 0.5, just below it,
  // and the wall gives 1, so report 0 is chosen.
  EXPECT_EQ(Call(11133, me, {V(-1, 0, 0), F(-0.5f), R(&index)}, Val::O).o, other);
  EXPECT_EQ(index, 0);
  // 11037 leaves out 0x2000 but not 0x1000 or 0x800.
  world_->dst_Reports[1].ul_Flags |= 0x2000;
  EXPECT_EQ(Call(11037, me, {V(1, 0, 0), R(&index)}, Val::O).o, other);
  EXPECT_EQ(index, 2);
}

// ---------------------------------------------------------------------------
// Object queries

TEST_F(AiCol, QueriesKeepTheirCandidates) {
  OBJ_tdst_GameObject* me = Enter(Zoned({ZoneDef{}}), {0, 0, 0});
  OBJ_tdst_GameObject* inside = Enter(Thing(), {0.5f, 0, 0});
  OBJ_tdst_GameObject* onFace = Enter(Thing(), {1, 0, 0});
  Enter(Thing(), {5, 0, 0});
  {
    Array out(4);
    // The object on the face at x 1 is not counted, as the box is open at its faces, and the
    // object itself is left out too. The word after the single result must be untouched.
    EXPECT_EQ(Call(11100, me, {R(out.data()), I(0), I(253), I(-1), I(0), I(5)}, Val::I).i, 1);
    EXPECT_EQ(out.Obj(0), inside);  // not the object itself, not the one on the face
    EXPECT_EQ(out.Word(1), kGuard);
  }
  EXPECT_EQ(Call(11110, me, {O(inside)}, Val::I).i, 1);
  EXPECT_EQ(Call(11110, me, {O(onFace)}, Val::I).i, 0);
  // The same question from the other side: here the applied object is the one tested and the
  // argument holds the volume.
  EXPECT_EQ(Call(11111, inside, {O(me)}, Val::I).i, 1);
  EXPECT_EQ(Call(11117, me, {V(0, 0, 0.99f)}, Val::I).i, 1);
  EXPECT_EQ(Call(11117, me, {V(0, 0, -1)}, Val::I).i, 0);
  // A flat box contains nothing.
  me->pst_BV->st_Max.z = -1;
  EXPECT_EQ(Call(11110, me, {O(inside)}, Val::I).i, 0);
  me->pst_BV->st_Max.z = 1;
  // Zone codes need the detection identity; the zone tests need the zone.
  OBJ_tdst_GameObject* plain = Enter(Zoned({ZoneDef{}}, 0, OBJ_C_IdentityFlag_ZDM), {50, 0, 0});
  {
    Array out(4);
    // The object has a zone, but carries the other zone identity, so the query stores nothing.
    EXPECT_EQ(Call(11100, plain, {R(out.data()), I(0), I(10), I(-1), I(0), I(5)}, Val::I).i, 0);
    EXPECT_EQ(out.Word(0), kGuard);
    EXPECT_EQ(Call(11105, me, {R(out.data()), I(0), I(-1), I(0), I(5)}, Val::I).i, 1);
    EXPECT_EQ(out.Obj(0), inside);
    // Zone number 16 is out of range and finds nothing, though zone 0 would have found one object.
    EXPECT_EQ(Call(11105, me, {R(out.data()), I(16), I(-1), I(0), I(5)}, Val::I).i, 0);
  }
}

// Each list query by its own code: which table, which object's zone, and
// position, centre or volume; zone number 0 never stands in for the one
// passed.
TEST_F(AiCol, EachListQueryItsTableZoneAndDirection) {
  // Zone 0 around the asking object's position, zone 1 off to +x (2..4).
  OBJ_tdst_GameObject* me =
      Enter(Zoned({ZoneDef{COL_C_ZoneBox, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                   ZoneDef{COL_C_ZoneBox, {2, -1, -1}, {4, 1, 1}}}),
            {0, 0, 0}, {1.5f, -1, -1}, {3.5f, 1, 1});  // volume centre (2.5, 0, 0)
  // A plain object whose position and centre lie in my zone 1 and volume.
  OBJ_tdst_GameObject* a = Enter(Thing(), {3, 0, 0.25f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  // A plain object whose volume (centre (0.2, 0, 0)) holds my position, its
  // own position far off.
  OBJ_tdst_GameObject* b = Enter(Thing(), {0.2f, 5, 0}, {-1, -6, -1}, {1, -4, 1});
  // An object with zones at x 10: its zone 1 holds my position (world
  // -2..2), its zone 2 my volume centre (world 2..3), its zone 0 neither.
  OBJ_tdst_GameObject* z =
      Enter(Zoned({ZoneDef{COL_C_ZoneBox, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                   ZoneDef{COL_C_ZoneBox, {-12, -1, -1}, {-8, 1, 1}},
                   ZoneDef{COL_C_ZoneBox, {-8, -1, -1}, {-7, 1, 1}}}),
            {10, 0, 0});
  // One row for each query and zone. A zone of -1 means the function takes no zone number; none
  // may then be pushed, because Call checks that the stack is empty after the result is taken.
  struct Case {
    const char* what;
    u16 id;
    i32 zone;  // -1: no zone argument
    std::vector<OBJ_tdst_GameObject*> want;
  } cases[] = {
      {"my zone meets its volume", 11101, 1, {a}},
      {"my zone 0 meets the volume round my position", 11101, 0, {b}},
      {"its zone meets my volume", 11107, 2, {z}},
      {"its zone 0 meets nothing", 11107, 0, {}},
      {"my position in its zone", 11108, 1, {z}},
      {"my position not in its zone 2", 11108, 2, {}},
      {"its centre in my zone", 11113, 1, {a}},
      {"its centre in my zone 0", 11113, 0, {b}},
      {"my centre in its zone", 11114, 2, {z}},
      {"my centre not in its zone 1", 11114, 1, {}},
      {"my position in its volume", 11109, -1, {b}},
  };
  // The objects are placed so that a mix-up shows. The volume of b spans x -0.8 to 1.2 and y -1 to
  // 1 while b itself stands at y 5, so a test on positions would miss it, and a lies at x 3, where
  // only zone 1 and the asking object's volume reach.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Array out(4);
    std::vector<Val> args = {R(out.data())};
    if (c.zone >= 0) args.push_back(I(c.zone));
    for (Val v : {I(-1), I(0), I(5)}) args.push_back(v);
    EXPECT_EQ(Call(c.id, me, args, Val::I).i, static_cast<i32>(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(out.Obj(i), c.want[i]);
    EXPECT_EQ(out.Word(c.want.size()), kGuard);
  }
}

// The nearest-object search keeps to the radius (strictly) around the point;
// the displayed objects are those of the display list that are faded in.
TEST_F(AiCol, ObjectsNearAPointAndOnDisplay) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 0});
  OBJ_tdst_GameObject* a = Enter(Thing(), {3, 0.5f, 0});
  OBJ_tdst_GameObject* b = Enter(Thing(), {-2, 0, 1});
  // The object a is exactly 0.5 away from (3, 0, 0): a radius of 0.6 finds it and a radius of 0.5
  // does not.
  EXPECT_EQ(Call(11116, me, {V(3, 0, 0), F(0.6f), I(-1), I(0), I(5)}, Val::O).o, a);
  EXPECT_EQ(Call(11116, me, {V(3, 0, 0), F(0.5f), I(-1), I(0), I(5)}, Val::O).o, nullptr);
  EXPECT_EQ(Call(11116, me, {V(-2, 0.25f, 1), F(0.3f), I(-1), I(0), I(5)}, Val::O).o, b);

  LST_Init(&world_->st_DisplayList, nullptr);
  for (OBJ_tdst_GameObject* o : {me, a, b}) LST_Insert(&world_->st_DisplayList, o);
  // A fade of 0 keeps an object out; any value above it is enough, as 3 shows.
  me->uc_Fade = 0;
  a->uc_Fade = 3;
  b->uc_Fade = 200;
  {
    Array out(4);
    EXPECT_EQ(Call(11132, me, {R(out.data()), I(-1), I(0), I(5)}, Val::I).i, 2);
    EXPECT_EQ(out.Obj(0), a);
    EXPECT_EQ(out.Obj(1), b);
    EXPECT_EQ(out.Word(2), kGuard);
  }
  {
    Array one(1);
    EXPECT_EQ(Call(11132, me, {R(one.data()), I(-1), I(0), I(5)}, Val::I).i, 1);
    EXPECT_EQ(one.Obj(0), a);
    EXPECT_EQ(one.guard(), kGuard);
  }
  // The list refers to objects and lives in the world, so it is emptied before the teardown frees
  // both.
  LST_Clear(&world_->st_DisplayList);
}

TEST_F(AiCol, QueriesStopAtTheArrayAndAt255) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 0}, {-10, -10, -10}, {10, 10, 10});
  std::vector<OBJ_tdst_GameObject*> inside;
  // The objects stand at z 0 to 2.59, all well inside the volume of -10 to 10, so the results
  // below are cut by the limits and not by position.
  for (int i = 0; i < 260; ++i) inside.push_back(Enter(Thing(), {0, 0, 0.01f * static_cast<float>(i)}));
  Array small(3);
  EXPECT_EQ(Call(11106, me, {R(small.data()), I(-1), I(0), I(5)}, Val::I).i, 3);
  EXPECT_EQ(small.guard(), kGuard);
  Array big(300);
  // The array has room for 300 and 260 objects qualify, but the query stops at 255, and the word
  // after the last stored one is untouched.
  EXPECT_EQ(Call(11106, me, {R(big.data()), I(-1), I(0), I(5)}, Val::I).i, 255);
  EXPECT_EQ(big.Word(255), kGuard);
}

TEST_F(AiCol, ZonePairTestsNeedActiveZones) {
  OBJ_tdst_GameObject* a = Enter(Zoned({ZoneDef{}}), {0, 0, 0});
  OBJ_tdst_GameObject* b = Enter(Zoned({ZoneDef{}}), {1.5f, 0, 0});
  // The zones span x -1 to 1 and 0.5 to 2.5 and so overlap. Each following check takes away one
  // condition and puts it back: the activation bit, the zone flag 0x04, then the active status of
  // the object.
  EXPECT_EQ(Call(11102, a, {O(b), I(0), I(0)}, Val::I).i, 1);
  Zones(b)->uw_ActivationMask = 0xFFFE;
  EXPECT_EQ(Call(11102, a, {O(b), I(0), I(0)}, Val::I).i, 0);
  Zones(b)->uw_ActivationMask = 0xFFFF;
  COL_GetZoneByNumber(b, 0, nullptr)->uc_Flags = 0;
  EXPECT_EQ(Call(11102, a, {O(b), I(0), I(0)}, Val::I).i, 0);
  COL_GetZoneByNumber(b, 0, nullptr)->uc_Flags = 0x04;
  b->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  EXPECT_EQ(Call(11102, a, {O(b), I(0), I(0)}, Val::I).i, 0);
  b->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  // The zone boxes still overlap, but the place of b at x 1.5 is outside the zone of a. Moved to
  // 0.5 it is inside.
  EXPECT_EQ(Call(11104, a, {O(b), I(0)}, Val::I).i, 0);
  M(b)->T = {0.5f, 0, 0};
  EXPECT_EQ(Call(11104, a, {O(b), I(0)}, Val::I).i, 1);
  EXPECT_EQ(Call(11112, a, {O(b), I(0)}, Val::I).i, 1);
  EXPECT_EQ(Call(11103, a, {O(b), I(0)}, Val::I).i, 1);
  EXPECT_EQ(Call(11103, a, {O(b), I(16)}, Val::I).i, 0);
}

TEST_F(AiCol, SegmentsCrossingZones) {
  // The segment the object carries, where it was and where it is now.
  OBJ_tdst_GameObject* me = Enter(Zoned({ZoneDef{}}), {0, 0, 0});
  OBJ_tdst_GameObject* target = Enter(Zoned({ZoneDef{}}), {10, 0, 0});
  // The target's zone spans x 9 to 11. An end at 9.5 reaches into it and one at 8.5 does not.
  EXPECT_EQ(Call(11043, me, {V(0, 0, 0), V(9.5f, 0, 0), O(target), I(0)}, Val::I).i, 1);
  EXPECT_EQ(Call(11043, me, {V(0, 0, 0), V(8.5f, 0, 0), O(target), I(0)}, Val::I).i, 0);
  // Moving through the zone: a2-a1 crosses it.
  M(me)->T = {20, 0, 0};
  // The object now stands at x 20 while its reference matrix is still at 0, so the segment has
  // swept across the zone between them. Once the reference catches up in the next step, the
  // segment lies at x 20 before and after, and nothing is crossed.
  EXPECT_EQ(Call(11043, me, {V(0, 0, 0), V(0, 0, 5), O(target), I(0)}, Val::I).i, 1);
  Zones(me)->pst_RefMatrix->T = {20, 0, 0};
  EXPECT_EQ(Call(11043, me, {V(0, 0, 0), V(0, 0, 5), O(target), I(0)}, Val::I).i, 0);
  // A sphere zone.
  ZoneDef ball;
  ball.type = COL_C_ZoneSphere;
  ball.min = {0, 0, 0};
  ball.radius = 1;
  OBJ_tdst_GameObject* sphere = Enter(Zoned({ball}), {30, 0, 0});
  // Local x 10 is world x 30, the centre of the sphere. The segment passes it at a distance of
  // 0.5, inside the radius of 1; at 1.5 it misses.
  EXPECT_EQ(Call(11043, me, {V(10, 0.5f, 0), V(10, 0.5f, 3), O(sphere), I(0)}, Val::I).i, 1);
  EXPECT_EQ(Call(11043, me, {V(10, 1.5f, 0), V(10, 1.5f, 3), O(sphere), I(0)}, Val::I).i, 0);
  Array out(4);
  // The same segment as the one that hit the sphere, but with 0 as second argument nothing is
  // stored; with 4 the sphere is found.
  EXPECT_EQ(Call(11044, me, {R(out.data()), I(0), V(10, 0.5f, 0), V(10, 0.5f, 3), I(0), I(-1), I(0), I(5)},
                 Val::I).i,
            0);
  EXPECT_EQ(out.Word(0), kGuard);
  EXPECT_EQ(Call(11044, me, {R(out.data()), I(4), V(10, 0.5f, 0), V(10, 0.5f, 3), I(0), I(-1), I(0), I(5)},
                 Val::I).i,
            1);
  EXPECT_EQ(out.Obj(0), sphere);
}

// ---------------------------------------------------------------------------
// Ray casts

TEST_F(AiCol, RayLengthIsTheDirectionsLength) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 0});
  OBJ_tdst_GameObject* near = Enter(BoxCob({-5, -5, -0.5f}, {5, 5, 0}), {0, 0, -9.5f}, {-5, -5, -1}, {5, 5, 1});
  // The top of the box lies at z -9.5 and the direction is 10 long, so it is just reached. Moved
  // down by 1, the top is at -10.5 and out of reach.
  EXPECT_EQ(Call(11010, me, {V(0, 0, 0), V(0, 0, -10), I(-1), I(0), I(5), I(2)}, Val::O).o, near);
  ExpectVec(Call(11011, me, {}, Val::V).v, 0, 0, -9.5f);
  ExpectVec(Call(11012, me, {}, Val::V).v, 0, 0, 1);
  M(near)->T = {0, 0, -10.5f};
  EXPECT_EQ(Call(11010, me, {V(0, 0, 0), V(0, 0, -10), I(-1), I(0), I(5), I(2)}, Val::O).o, nullptr);
  EXPECT_EQ(Call(11010, me, {V(0, 0, 0), V(0, 0, 0), I(-1), I(0), I(5), I(2)}, Val::O).o, nullptr);
  // A cast that misses leaves the point of the last hit in place, so callers have to look at the
  // returned object before using it.
  ExpectVec(Call(11011, me, {}, Val::V).v, 0, 0, -9.5f);
  // 11009 takes the length as given.
  EXPECT_EQ(Call(11009, me, {V(0, 0, 0), V(0, 0, -1), F(11), I(-1), I(0), I(5), I(2)}, Val::O).o, near);
  // Modes outside 0 to 5 cast nothing, even though the floor is within the length of 11.
  for (i32 mode : {-1, 6, 7}) {
    EXPECT_EQ(Call(11009, me, {V(0, 0, 0), V(0, 0, -1), F(11), I(-1), I(0), I(5), I(mode)}, Val::O).o, nullptr);
    EXPECT_EQ(Call(11010, me, {V(0, 0, 0), V(0, 0, -11), I(-1), I(0), I(5), I(mode)}, Val::O).o, nullptr);
  }
}

TEST_F(AiCol, EachModeItsCasterAndFilters) {
  OBJ_tdst_GameObject* caster = Enter(Zoned({ZoneDef{}}, 0, OBJ_C_IdentityFlag_ZDM), {0, 0, 0});
  // Shares its bit with the surface flag 0x4 in the rows below. Those surfaces are let through by
  // modes 0, 1, 3 and 4, while modes 2 and 5 hit them all the same.
  Zones(caster)->uw_CrossingBits = 0x4;
  // Primitives pass the zone-flag filter only; faces of meshes all three.
  struct Case {
    u32 surface;
    bool mesh;
    bool animated;  // seen by the display-geometry caster of mode 0
    bool hit[6];    // modes 0 to 5
  } cases[] = {
      {0x0, false, true, {true, true, true, true, true, true}},
      {0x0, false, false, {false, true, true, true, true, true}},
      {0x4, false, true, {false, false, true, false, false, true}},
      {0x0, true, true, {false, true, true, true, true, true}},
      {0x4, true, false, {false, false, true, false, false, true}},
      {0x1000, true, false, {false, false, false, true, false, false}},
      {0x200000, true, false, {false, true, true, true, false, false}},
      {0x201000, true, false, {false, false, false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    // The floors of earlier rows still exist until the teardown; emptying the tables keeps them
    // out of the ray's way. The caster drops out as well, but is passed to the calls directly.
    TAB_Table_Clear(&world_->st_ActiveObjects);
    TAB_Table_Clear(&world_->st_CobObjects);
    const u32 id = c.animated ? OBJ_C_IdentityFlag_Anims : 0;
    OBJ_tdst_GameObject* cob = c.mesh ? MeshFloor(c.surface) : BoxCob({-5, -5, -1}, {5, 5, 0}, c.surface);
    cob->ul_IdentityFlags |= id;
    OBJ_tdst_GameObject* floor = Enter(cob, {0, 0, -5}, {-5, -5, -1}, {5, 5, 1});
    for (i32 mode = 0; mode <= 5; ++mode) {
      SCOPED_TRACE(mode);
      OBJ_tdst_GameObject* expected = c.hit[mode] ? floor : nullptr;
      EXPECT_EQ(Call(11010, caster, {V(0, 0, 0), V(0, 0, -10), I(-1), I(0), I(5), I(mode)}, Val::O).o, expected);
      const Vec down{0, 0, -1};
      // The C function takes a unit direction and a length, the call above a direction whose
      // length is the reach. Both describe the same ray and must agree.
      EXPECT_EQ(AI_EvalFunc_COLRayCastDir_C(caster, &MATH_gst_ZeroVector, &down, 10, -1, 0, 5, mode), expected);
    }
  }
}

TEST_F(AiCol, TheDetectedCastsUseTheOverlapListAndTheFilterWord) {
  OBJ_tdst_GameObject* caster = Enter(Thing(), {0, 0, 0});
  OBJ_tdst_GameObject* floor = Enter(BoxCob({-5, -5, -1}, {5, 5, 0}, 0x4), {0, 0, -5}, {-5, -5, -1}, {5, 5, 1});
  const Vec origin{0, 0, 0}, down{0, 0, -10};
  EXPECT_EQ(AI_EvalFunc_COLRayCastEx_C(caster, &origin, &down, -1, 0, 5, 2, 0, nullptr), nullptr);  // not near
  caster->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
  COL_CreateDetectionList(caster);
  // Both objects get a detection list before the pair is added, since the pair is recorded there.
  // Until then the cast finds nothing, although the floor lies right under the caster.
  COL_CreateDetectionList(floor);
  COL_BroadPhaseAddPair(caster, floor);
  EXPECT_EQ(AI_EvalFunc_COLRayCastEx_C(caster, &origin, &down, -1, 0, 5, 2, 0, nullptr), floor);
  // The last argument names an object to leave out.
  EXPECT_EQ(AI_EvalFunc_COLRayCastEx_C(caster, &origin, &down, -1, 0, 5, 2, 0, floor), nullptr);
  // Mode 3 filters through the filter word of a caster without zones.
  EXPECT_EQ(AI_EvalFunc_COLRayCastEx_C(caster, &origin, &down, -1, 0, 5, 3, 0, nullptr), floor);
  // The filter word 0x4 matches the surface flag 0x4, so mode 3 passes through the floor that it
  // hit with a filter of 0.
  EXPECT_EQ(AI_EvalFunc_COLRayCastEx_C(caster, &origin, &down, -1, 0, 5, 3, 0x4, nullptr), nullptr);
  // This id takes a direction and a length, the next one a direction 10 long; the filter word and
  // the excluded object follow in both.
  EXPECT_EQ(Call(11049, caster, {V(0, 0, 0), V(0, 0, -1), F(10), I(-1), I(0), I(5), I(3), I(0x4), O(nullptr)},
                 Val::O).o,
            nullptr);
  EXPECT_EQ(Call(11050, caster, {V(0, 0, 0), V(0, 0, -10), I(-1), I(0), I(5), I(3), I(0), O(nullptr)}, Val::O).o,
            floor);
}

TEST_F(AiCol, CrossedObjectsKeepTheLastOneMet) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 10});
  for (int i = 0; i < 17; ++i) {
    OBJ_tdst_GameObject* o =
        Enter(BoxCob({-5, -5, -0.5f}, {5, 5, 0}), {0, 0, -static_cast<float>(i)}, {-5, -5, -1}, {5, 5, 1});
    // A box with this status is noted as crossed but does not stop the ray, which is why the cast
    // below returns null after passing all of them.
    o->ul_StatusFlags |= COL_C_StatusRayFlagged;
  }
  // The order in which the caster meets them is the table's.
  std::vector<OBJ_tdst_GameObject*> order;
  TAB_tdst_Table* t = &world_->st_CobObjects;
  // The walk goes over the raw entries, so empty ones have to be skipped. A table's order need not
  // be the order in which the boxes were entered.
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(t); e < TAB_pst_KeyNext(t); ++e)
    if (!TAB_IsEmptyEntry(e->ul_Key)) order.push_back(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key));
  ASSERT_EQ(order.size(), 17u);
  EXPECT_EQ(Call(11010, me, {V(0, 0, 10), V(0, 0, -100), I(-1), I(0), I(5), I(2)}, Val::O).o, nullptr);
  // Room for 16. The 17th box met overwrites the last place, so index 15 gives order[16] and
  // order[15] is lost.
  EXPECT_EQ(Call(11028, me, {}, Val::I).i, 16);
  EXPECT_EQ(Call(11027, me, {I(0)}, Val::O).o, order[0]);
  EXPECT_EQ(Call(11027, me, {I(14)}, Val::O).o, order[14]);
  EXPECT_EQ(Call(11027, me, {I(15)}, Val::O).o, order[16]);
  EXPECT_EQ(Call(11027, me, {I(16)}, Val::O).o, nullptr);
  EXPECT_EQ(Call(11027, me, {I(-1)}, Val::O).o, nullptr);
}

TEST_F(AiCol, CastsAgainstVolumesOnly) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 10});
  OBJ_tdst_GameObject* far = Enter(Thing(), {0, 0, -5});
  OBJ_tdst_GameObject* flagged = Enter(Thing(), {0, 0, 0});
  flagged->ul_StatusFlags |= COL_C_StatusRayFlagged;
  world_->st_RayResult.st_Point = {7, 7, 7};
  // The ray from z 5 goes through the flagged object at the origin and meets the volume of the
  // next one, whose top is at z -4. With a length of 5 it ends at z 0, short of that.
  EXPECT_EQ(Call(11006, me, {V(0, 0, 5), V(0, 0, -20), I(-1), I(0), I(5)}, Val::O).o, far);
  EXPECT_EQ(Call(11005, me, {V(0, 0, 5), V(0, 0, -1), F(5), I(-1), I(0), I(5)}, Val::O).o, nullptr);
  EXPECT_EQ(Call(11006, me, {V(0, 0, 5), V(0, 0, 0), I(-1), I(0), I(5)}, Val::O).o, nullptr);
  // These casts leave the world's ray result alone, so the point set above survives a hit as well
  // as the misses.
  ExpectVec(world_->st_RayResult.st_Point, 7, 7, 7);
}

TEST_F(AiCol, FreeDirections) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, -5});
  static i32 flags;  // engine-addressable
  flags = 0x20 | 0x1;
  ExpectVec(Call(11023, me, {V(0, 0, 5), V(2, 0, 0), I(-1), I(0), I(5), I(1), R(&flags)}, Val::V).v, 2, 0, 0);
  // The flags go in and come out: bit 0x1 is kept, while 0x20 is replaced by 0x10.
  EXPECT_EQ(flags, 0x11);
  // A floor between the caster and every end point, and a block in front
  // of the origin: the first direction free from the origin, rounded.
  Enter(BoxCob({-50, -50, -1}, {50, 50, 1}, 0, OBJ_C_IdentityFlag_Anims), {0, 0, 0}, {-50, -50, -1}, {50, 50, 1});
  Enter(BoxCob({-0.2f, -0.2f, -1}, {0.2f, 0.2f, 1}, 0, OBJ_C_IdentityFlag_Anims), {1, 0, 5}, {-1, -1, -1}, {1, 1, 1});
  flags = 0;
  // The block spans x 0.8 to 1.2 and stops the straight way. The diagonal passes it: 2 times
  // 0.7071 is 1.414, given as 1.4 in x and y.
  ExpectVec(Call(11023, me, {V(0.04f, 0, 5), V(2, 0, 0), I(-1), I(0), I(5), I(1), R(&flags)}, Val::V).v, 1.4f, 1.4f,
            0);
  EXPECT_EQ(flags, 0x30);
}

// ---------------------------------------------------------------------------
// Detection lists

TEST_F(AiCol, AnEmptyListGivesEmptyResults) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 0});
  Segment({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(Call(11162, me, {I(0)}, Val::I).i, 1);
  // Refilling drops the segment put in by hand, and no entered object has segments to offer, so
  // the list ends up empty.
  EXPECT_EQ(Call(11169, me, {I(0), V(0, 0, 0), F(5)}, Val::I).i, 0);
  EXPECT_EQ(Call(11162, me, {I(0)}, Val::I).i, 0);
  // The indices cover an emptied list, an unused one, and numbers below and above the valid range.
  // Readers give 0 or null, while the two searches give -1, as 0 would be a valid entry.
  for (i32 l : {0, 1, 2, -1}) {
    SCOPED_TRACE(l);
    for (i32 e : {0, 1, -1, 10}) {
      EXPECT_EQ(Call(11168, me, {I(l), I(e)}, Val::O).o, nullptr);
      EXPECT_EQ(Call(11163, me, {I(l), I(e)}, Val::I).i, 0);
      EXPECT_EQ(Call(11170, me, {I(l), I(e)}, Val::I).i, 0);
      EXPECT_EQ(Call(11167, me, {I(l), I(e)}, Val::F).f, 0.0f);
      EXPECT_EQ(Call(11184, me, {I(l), I(e)}, Val::I).i, 0);
      ExpectVec(Call(11165, me, {I(l), I(e), I(0)}, Val::V).v, 0, 0, 0);
      ExpectVec(Call(11166, me, {I(l), I(e)}, Val::V).v, 0, 0, 0);
      ExpectVec(Call(11164, me, {I(l), I(e)}, Val::V).v, 0, 0, 0);
      ExpectVec(Call(11175, me, {I(l), I(e), V(1, 1, 1)}, Val::V).v, 0, 0, 0);
      EXPECT_EQ(Call(11172, me, {I(l), I(e), I(1), I(0), I(0)}, Val::I).i, -1);
    }
    EXPECT_EQ(Call(11171, me, {I(l), V(0, 0, 0), I(0), I(0)}, Val::I).i, -1);
    EXPECT_EQ(Call(11169, me, {I(l), V(0, 0, 0), F(5)}, Val::I).i, 0);
  }
}

TEST_F(AiCol, SegmentEndsDirectionAndOrientation) {
  const i32 e = Segment({0, 0, 0}, {2, 0, 0}, 0x5, 0.25f);
  OBJ_tdst_GameObject* me = Thing();
  EXPECT_EQ(Call(11163, me, {I(0), I(e)}, Val::I).i, 1);
  EXPECT_EQ(Call(11170, me, {I(0), I(e)}, Val::I).i, 0x5);
  EXPECT_EQ(Call(11167, me, {I(0), I(e)}, Val::F).f, 0.25f);
  EXPECT_EQ(Call(11184, me, {I(0), I(e)}, Val::I).i, 77);
  ExpectVec(Call(11165, me, {I(0), I(e), I(0)}, Val::V).v, 0, 0, 0);
  SetFlip(e, true);
  ExpectVec(Call(11165, me, {I(0), I(e), I(0)}, Val::V).v, 2, 0, 0);
  ExpectVec(Call(11165, me, {I(0), I(e), I(1)}, Val::V).v, 0, 0, 0);
  ExpectVec(Call(11166, me, {I(0), I(e)}, Val::V).v, 2, 0, 0);  // the flip does not turn it
  Call(11174, me, {I(0), I(e), V(0, 1, 0)});
  // The product with the segment's direction is 0 for (0, 1, 0), which clears the reversed bit; a
  // negative product, as for (-1, 0, 0), sets it.
  EXPECT_EQ(Flip(e), 0u);
  Call(11174, me, {I(0), I(e), V(-1, 0, 0)});
  EXPECT_EQ(Flip(e), 1u);
  ExpectVec(Call(11164, me, {I(0), I(e)}, Val::V).v, 0, 0, 0);  // nearest to the list's centre
  // The point is dropped straight onto the segment, which keeps its x of 1.5.
  ExpectVec(Call(11175, me, {I(0), I(e), V(1.5f, 3, 0)}, Val::V).v, 1.5f, 0, 0);
}

TEST_F(AiCol, ConnectedSegmentsWithinATenth) {
  OBJ_tdst_GameObject* me = Thing();
  const i32 a = Segment({-1, 0, 0}, {0, 0, 0});
  const i32 close = Segment({0.1f, 0, 0}, {1, 0, 0});
  const i32 far = Segment({2, 0, 0}, {1.11f, 0, 0});
  SetFlip(close, true);
  // The end of a at x 0 and the start of close at 0.1 lie exactly a tenth apart, which still
  // counts. The entry found also has its reversed bit brought in line, here cleared.
  EXPECT_EQ(Call(11172, me, {I(0), I(a), I(1), I(0), I(0)}, Val::I).i, close);
  EXPECT_EQ(Flip(close), 0u);
  EXPECT_EQ(Call(11172, me, {I(0), I(close), I(1), I(0), I(0)}, Val::I).i, -1);  // 0.11 from far's end 1
  // The last argument picks the other end to search from: the start of close at 0.1 leads back to
  // a.
  EXPECT_EQ(Call(11172, me, {I(0), I(close), I(1), I(0), I(1)}, Val::I).i, a);
  EXPECT_EQ(Call(11172, me, {I(0), I(a), I(0), I(0), I(0)}, Val::I).i, -1);  // type 0 finds no segment
  // No segment here carries flag 0x8, so the filter leaves nothing.
  EXPECT_EQ(Call(11172, me, {I(0), I(a), I(1), I(0x8), I(0)}, Val::I).i, -1);
  EXPECT_EQ(Call(11182, me, {I(0), I(a), I(1), I(0), V(1, 0, 0), I(0)}, Val::I).i, close);
  EXPECT_EQ(Call(11171, me, {I(0), V(2.9f, 0.1f, 0), I(0), I(0)}, Val::I).i, far);
  // Segments that do not touch keep their orientation.
  SetFlip(far, true);
  Call(11173, me, {I(0), I(a), I(far)});
  EXPECT_EQ(Flip(a), 0u);
  Call(11173, me, {I(0), I(far), I(a)});
  EXPECT_EQ(Flip(far), 1u);
  // End to start: the other's flip.
  SetFlip(close, true);
  // The end of a meets the start of close, so both run the same way and a takes over the flip that
  // close has.
  Call(11173, me, {I(0), I(a), I(close)});
  EXPECT_EQ(Flip(a), 1u);
}

TEST_F(AiCol, SphereCrossingsStopAtTheCount) {
  OBJ_tdst_GameObject* me = Thing();
  const i32 e = Segment({-5, 0, 0}, {5, 0, 0});
  Array indices(4), points(4, 3);
  EXPECT_EQ(Call(11180, me, {I(0), V(0, 0, 0), F(1), I(0), I(0), R(indices.data()), R(points.data()), I(1)}, Val::I).i,
            1);
  EXPECT_EQ(indices.Word(0), static_cast<u32>(e));
  // Which of the two crossings at x -1 and 1 comes first is left open; the sign is remembered, and
  // the full call below must give the same order.
  const Vec first = points.Vector(0);
  EXPECT_NEAR(std::fabs(first.x), 1.0f, 1e-5f);
  EXPECT_EQ(indices.Word(1), kGuard);
  // One point takes words 1 to 3, so word 4 is the first that must be untouched.
  EXPECT_EQ(points.w[4], kGuard);
  // Both crossings, but never past the smaller array.
  Array one(1);
  EXPECT_EQ(Call(11180, me, {I(0), V(0, 0, 0), F(1), I(0), I(0), R(one.data()), R(points.data()), I(8)}, Val::I).i,
            1);
  EXPECT_EQ(one.guard(), kGuard);
  EXPECT_EQ(Call(11180, me, {I(0), V(0, 0, 0), F(1), I(0), I(0), R(indices.data()), R(points.data()), I(8)}, Val::I).i,
            2);
  ExpectVec(points.Vector(0), first.x, 0, 0);
  ExpectVec(points.Vector(1), -first.x, 0, 0);
  EXPECT_EQ(Call(11180, me, {I(2), V(0, 0, 0), F(1), I(0), I(0), R(indices.data()), R(points.data()), I(8)}, Val::I).i,
            0);
}

// The local form: the centre through the list owner's matrix, the radius
// times its largest scale; the type and flag filters as the world form.
TEST_F(AiCol, LocalSphereCrossingsGoThroughTheOwnersMatrix) {
  OBJ_tdst_GameObject* me = Thing();
  const i32 kept = Segment({-5, 0, 0}, {5, 0, 0}, 0x5);
  // The sphere of the local form has a world radius of 2.4 and would cross this line at y 1 as
  // well. A count of 2 instead of 4 shows that the filter dropped it.
  Segment({-5, 1, 0}, {5, 1, 0}, 0x2);  // other flags: left out by the filter
  OBJ_tdst_GameObject* owner = Thing();
  M(owner)->T = {1, 0, 0};
  M(owner)->lType |= MATH_Ci_Scale | MATH_Ci_Translation;
  M(owner)->Sx = 2;
  M(owner)->Sy = 3;
  M(owner)->Sz = 1;
  // Set by hand, as Segment makes the list without an owner. The field is cleared at the end so
  // that the list does not keep an object the teardown removes.
  world_->ast_DetectionLists[0].pst_Owner = owner;
  Array indices(4), points(4, 3);
  // Local (0.5, 0, 0) is world (2, 0, 0); radius 0.8 times 3: crossings at
  // x -0.4 and 4.4.
  EXPECT_EQ(Call(11181, me, {I(0), V(0.5f, 0, 0), F(0.8f), I(1), I(0x4), R(indices.data()), R(points.data()), I(8)},
                 Val::I).i,
            2);
  EXPECT_EQ(indices.Word(0), static_cast<u32>(kept));
  EXPECT_EQ(indices.Word(1), static_cast<u32>(kept));
  const float x0 = points.Vector(0).x, x1 = points.Vector(1).x;
  EXPECT_NEAR(std::min(x0, x1), -0.4f, 1e-5f);
  EXPECT_NEAR(std::max(x0, x1), 4.4f, 1e-5f);
  EXPECT_EQ(points.Vector(0).y, 0.0f);
  EXPECT_EQ(indices.Word(2), kGuard);
  // The count bounds what is stored; type 2 finds nothing.
  EXPECT_EQ(Call(11181, me, {I(0), V(0.5f, 0, 0), F(0.8f), I(1), I(0x4), R(indices.data()), R(points.data()), I(1)},
                 Val::I).i,
            1);
  EXPECT_EQ(Call(11181, me, {I(0), V(0.5f, 0, 0), F(0.8f), I(2), I(0), R(indices.data()), R(points.data()), I(8)},
                 Val::I).i,
            0);
  // The world form of the same arguments: centre 0.5, radius 0.8.
  EXPECT_EQ(Call(11180, me, {I(0), V(0.5f, 0, 0), F(0.8f), I(1), I(0x4), R(indices.data()), R(points.data()), I(8)},
                 Val::I).i,
            2);
  // The owner's matrix plays no part here: 0.5 - 0.8 = -0.3.
  EXPECT_NEAR(std::min(points.Vector(0).x, points.Vector(1).x), -0.3f, 1e-5f);
  world_->ast_DetectionLists[0].pst_Owner = nullptr;
}

TEST_F(AiCol, FillingTheListsFromTheSegmentsOfCollisionObjects) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {10, 0, 0});
  OBJ_tdst_GameObject* edge = Edge({10, 0, 0}, {-1, 0, 0}, {1, 0, 0});
  M(edge)->lType |= MATH_Ci_Scale;
  // With the scale of 2, the local ends -1 and 1 lie at world x 8 and 12, and the radius of 0.5
  // becomes 1.
  M(edge)->Sx = M(edge)->Sy = M(edge)->Sz = 2;

  EXPECT_EQ(Call(11169, me, {I(1), V(10, 0, 0), F(0.5f)}, Val::I).i, 1);
  EXPECT_EQ(Call(11162, me, {I(1)}, Val::I).i, 1);
  EXPECT_EQ(Call(11168, me, {I(1), I(0)}, Val::O).o, edge);
  EXPECT_EQ(Call(11167, me, {I(1), I(0)}, Val::F).f, 1.0f);  // the largest scale applies
  ExpectVec(Call(11165, me, {I(1), I(0), I(0)}, Val::V).v, 8, 0, 0);
  EXPECT_EQ(world_->ast_DetectionLists[1].pst_Owner, me);
  EXPECT_EQ(Call(11169, me, {I(1), V(0, 0, 0), F(1)}, Val::I).i, 0);
  // This id takes the centre relative to the object, so (0, 0, 0) is world (10, 0, 0) and finds
  // the segment that the world form missed just before.
  EXPECT_EQ(Call(11161, me, {I(1), V(0, 0, 0), F(0.5f)}, Val::I).i, 1);
  EXPECT_EQ(Call(11176, me, {I(0), V(-0.5f, -0.5f, -0.5f), V(0.5f, 0.5f, 0.5f)}, Val::I).i, 1);
  EXPECT_EQ(Call(11176, me, {I(0), V(-0.5f, 3, -0.5f), V(0.5f, 4, 0.5f)}, Val::I).i, 0);
  // The same pairing for boxes: the previous id took corners relative to the object, this one
  // takes world corners. Each is tried once on the segment and once beside it in y.
  EXPECT_EQ(Call(11177, me, {I(0), V(9.5f, -0.5f, -0.5f), V(10.5f, 0.5f, 0.5f)}, Val::I).i, 1);
  EXPECT_EQ(Call(11177, me, {I(0), V(9.5f, 3, -0.5f), V(10.5f, 4, 0.5f)}, Val::I).i, 0);
  // The world box stands upright however tall: one ending at the segment's
  // height meets it only where its sides enclose it.
  struct TallBox {
    Vec a, b;
    i32 met;
  } tall[] = {
      {{9.5f, -0.5f, -30}, {10.5f, 0.5f, 0}, 1},
      {{9.5f, -2.2f, -30}, {10.5f, -1.2f, 0}, 0},
      {{9.5f, 1.2f, 0}, {10.5f, 2.2f, 30}, 0},
  };
  for (const TallBox& t : tall)
    EXPECT_EQ(Call(11177, me, {I(0), V(t.a.x, t.a.y, t.a.z), V(t.b.x, t.b.y, t.b.z)}, Val::I).i, t.met) << t.a.y;
  EXPECT_EQ(Call(11178, me, {I(0), V(0, 0.5f, -0.5f), F(1), F(1)}, Val::I).i, 1);
  EXPECT_EQ(Call(11178, me, {I(0), V(0, 3, -0.5f), F(1), F(1)}, Val::I).i, 0);
  // A second axis not perpendicular to the first is made so.
  EXPECT_EQ(Call(11179, me, {I(0), V(10, -0.5f, -0.3f), V(0, 1, 0), V(0, -1, 1)}, Val::I).i, 1);
  EXPECT_EQ(Call(11179, me, {I(0), V(10, 2, 2), V(0, 1, 0), V(0, 0, 1)}, Val::I).i, 0);
  // The same request found a segment through list 1, so the 0 comes from the list number.
  EXPECT_EQ(Call(11169, me, {I(2), V(10, 0, 0), F(0.5f)}, Val::I).i, 0);
}

TEST_F(AiCol, RestAndSurfaceWalkWithoutAStart) {
  OBJ_tdst_GameObject* o = Enter(Zoned({ZoneDef{}}), {1, 2, 3});
  // The object and its reference matrix agree after Enter, so it is at rest. A change of 0.001 is
  // already movement, and an object without zones counts as resting.
  EXPECT_EQ(Call(11185, o, {}, Val::I).i, 1);
  M(o)->T.z += 0.001f;
  EXPECT_EQ(Call(11185, o, {}, Val::I).i, 0);
  EXPECT_EQ(Call(11185, Thing(), {}, Val::I).i, 1);
  ExpectVec(Call(11020, o, {F(0.1f), I(1), I(0)}, Val::V).v, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Collision objects

TEST_F(AiCol, EnableBits) {
  OBJ_tdst_GameObject* o = BoxCob({0, 0, 0}, {1, 1, 1});
  COL_GetCobSet(o)->uc_ActivityMask = 0xF0;
  Call(11302, o, {I(0x01), I(0xFF)});
  // As with the zone masks, clearing comes first and setting second: 0xF0 becomes 0 and then 0x01.
  EXPECT_EQ(Call(11303, o, {}, Val::I).i, 0x01);
  COL_GetCobSet(o)->dpst_Cobs[0]->uc_Flags = 0x23;
  EXPECT_EQ(Call(11190, o, {}, Val::I).i, 0x23);
  OBJ_tdst_GameObject* none = Thing();
  Call(11302, none, {I(0x01), I(0)});
  EXPECT_EQ(Call(11303, none, {}, Val::I).i, 0);
  EXPECT_EQ(Call(11190, none, {}, Val::I).i, 0);
}

TEST_F(AiCol, NearbyObjectsRegisterOnceAndStayInTheArray) {
  COL_BroadPhaseCreate(world_);
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 0});
  // The first call registers the object in the broad phase and counts no neighbours. The second
  // must find it registered: another pair of end points would show in uw_NbEndPoints.
  EXPECT_EQ(Call(11000, me, {}, Val::I).i, 0);
  EXPECT_TRUE(me->ul_StatusFlags & COL_C_StatusInBroadPhase);
  EXPECT_GE(me->w_BroadPhaseSlot, 0);
  const u16 endPoints = world_->pst_BroadPhase->uw_NbEndPoints;
  EXPECT_EQ(endPoints, 2);
  EXPECT_EQ(Call(11000, me, {}, Val::I).i, 0);
  EXPECT_EQ(world_->pst_BroadPhase->uw_NbEndPoints, endPoints);

  Array empty(3);
  EXPECT_EQ(Call(11002, me, {R(empty.data()), I(-1), I(0), I(5)}, Val::I).i, 0);
  // The result ends with a null word, which takes one place of the array. So an array of 2 returns
  // one object, 4 returns three, and one of dimension 0 is not written to.
  EXPECT_EQ(empty.Word(0), 0u);
  EXPECT_EQ(empty.Word(1), kGuard);

  COL_CreateDetectionList(me);
  me->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;  // keeps an overlap list
  std::vector<OBJ_tdst_GameObject*> near;
  for (int i = 0; i < 3; ++i) {
    near.push_back(Thing());
    COL_CreateDetectionList(near.back());
    // The pairs are recorded by hand, without any sweep, so the neighbours need not lie near the
    // object or be in the world's tables.
    COL_BroadPhaseAddPair(me, near.back());
  }
  near[0]->ul_StatusFlags |= 0x100;
  EXPECT_EQ(Call(11000, me, {}, Val::I).i, 3);
  // The first mask asks for a status bit and the second rules objects out. With 0x100 in both, the
  // only candidate is dropped again.
  EXPECT_EQ(Call(11001, me, {W(0x100), I(0), I(5)}, Val::O).o, near[0]);
  EXPECT_EQ(Call(11001, me, {W(0x100), I(0x100), I(5)}, Val::O).o, nullptr);
  Array small(2);
  EXPECT_EQ(Call(11002, me, {R(small.data()), I(-1), I(0), I(5)}, Val::I).i, 1);
  EXPECT_EQ(small.Obj(0), near[0]);
  EXPECT_EQ(small.Word(1), 0u);
  EXPECT_EQ(small.guard(), kGuard);
  Array room(4);
  EXPECT_EQ(Call(11002, me, {R(room.data()), I(-1), I(0), I(5)}, Val::I).i, 3);
  EXPECT_EQ(room.Word(3), 0u);
  Array none(0);
  EXPECT_EQ(Call(11002, me, {R(none.data()), I(-1), I(0), I(5)}, Val::I).i, 0);
  EXPECT_EQ(none.guard(), kGuard);
}

TEST_F(AiCol, VolumeIntersection) {
  OBJ_tdst_GameObject* a = Enter(Thing(), {0, 0, 0});
  OBJ_tdst_GameObject* b = Enter(Thing(), {1.5f, 0, 0});
  EXPECT_EQ(Call(11004, a, {O(nullptr)}, Val::I).i, 0);
  EXPECT_EQ(AI_EvalFunc_COLBVIntersect_C(a, nullptr), 0);
  // The volumes span x -1 to 1 and 0.5 to 2.5. Moved to 2.5, the second starts at 1.5 and no
  // longer touches the first.
  EXPECT_EQ(Call(11004, a, {O(b)}, Val::I).i, 1);
  M(b)->T = {2.5f, 0, 0};
  EXPECT_EQ(Call(11004, a, {O(b)}, Val::I).i, 0);
}

TEST_F(AiCol, CobObjectsNearAPointOnceEach) {
  OBJ_tdst_GameObject* me = Enter(Thing(), {0, 0, 0});
  OBJ_tdst_GameObject* box = Enter(BoxCob({-1, -1, -1}, {1, 1, 1}), {2, 0, 0});
  COL_tdst_CobSet* set = COL_GetCobSet(box);
  // Twice the same cob: two touches, one object.
  set->dpst_Cobs = Raw<P32<COL_tdst_Cob>>(2);
  set->dpst_Cobs[0] = set->dpst_Cobs[1] = COL_GetCobSet(BoxCob({-1, -1, -1}, {1, 1, 1}))->dpst_Cobs[0];
  set->uc_NbCobs = 2;
  set->uc_ActivityMask = 0xFF;
  // Three holders share the collision object: the two entries here and the object it was made for.
  // The count has to match, or it would be released too early on teardown.
  set->dpst_Cobs[0]->uw_Refs = 3;
  Array out(3);
  // The sphere reaches x 1.5 and the box starts at 1, so both entries are touched, yet the object
  // is stored once. The last argument limits the count, and 0 stores nothing.
  EXPECT_EQ(Call(11039, me, {R(out.data()), V(0.5f, 0, 0), F(1), I(-1), I(0), I(5), I(0), I(3)}, Val::I).i, 1);
  EXPECT_EQ(out.Obj(0), box);
  EXPECT_EQ(out.Word(1), kGuard);
  EXPECT_EQ(Call(11039, me, {R(out.data()), V(0.5f, 0, 0), F(1), I(-1), I(0), I(5), I(0), I(0)}, Val::I).i, 0);
  EXPECT_EQ(Call(11039, me, {R(out.data()), V(-5, 0, 0), F(1), I(-1), I(0), I(5), I(0), I(3)}, Val::I).i, 0);
}

TEST_F(AiCol, StandingUpRestoresTheSegmentsAndNeverMoves) {
  OBJ_tdst_GameObject* o = Enter(BoxCob({-1, -1, -1}, {1, 1, 1}, 0, OBJ_C_IdentityFlag_Dyna), {3, 4, 5});
  ASSERT_NE(COL_GetDynamics(o), nullptr);
  DYN_tdst_Dynamics* dyna = COL_GetDynamics(o);
  dyna->pst_RigidBody = DYN_AllocRigidBody();
  auto* list = Raw<COL_tdst_LineEventList>(1);
  list->ul_Count = 1;
  list->dpst_Events = Raw<P32<COL_CLineEvent>>(1);
  // The orientable kind keeps a second, saved copy of its ends. The working ends are set to
  // something else below, so the restoring can be seen.
  auto* e = static_cast<COL_COrientableLineEvent*>(COL_NewLineEvent(COL_C_LineEventOrientable));
  list->dpst_Events[0] = e;
  e->st_SavedA = {0, 0, 0};
  e->st_SavedB = {1, 0, 0};
  e->st_SavedDirection = {1, 0, 0};
  e->st_A = {5, 5, 5};
  e->st_B = {6, 6, 6};
  COL_GetCobSet(o)->dpst_Cobs[0]->pst_LineEvents = list;
  const MATH_tdst_Matrix before = *M(o);
  Call(11188, o);
  ExpectVec(e->st_A, 0, 0, 0);
  ExpectVec(e->st_B, 1, 0, 0);
  EXPECT_EQ(std::memcmp(&before, M(o), sizeof before), 0);
  // Lying on its side (X up): a quarter turn about Y.
  M(o)->I = {0, 0, 1};
  M(o)->K = {-1, 0, 0};
  Call(11188, o);
  // Worked out again from the saved ends and not from the result of the first call. The saved end
  // (1, 0, 0) becomes (0, 0, -1) in the object's own axes, while the object keeps its place.
  ExpectVec(e->st_B, 0, 0, -1);
  EXPECT_EQ(M(o)->T.x, 3.0f);
}

TEST_F(AiCol, RedirectedAlongAWall) {
  OBJ_tdst_GameObject* o = Enter(Thing(OBJ_C_IdentityFlag_Dyna), {0, 0, 0});
  ASSERT_NE(COL_GetDynamics(o), nullptr);
  DYN_tdst_RigidBody* rb = DYN_AllocRigidBody();
  COL_GetDynamics(o)->pst_RigidBody = rb;
  rb->st_AngularVector = {3, 4, 0};
  // The angular vector alone is not enough: without a report flagged 0x40 nothing is changed.
  EXPECT_EQ(Call(11187, o, {}, Val::I).i, 0);  // no ground report
  Report(0, o, Thing(), 0x40);
  M(o)->I = {0.6f, 0, 0.8f};
  M(o)->K = {-0.8f, 0, 0.6f};
  EXPECT_EQ(Call(11187, o, {}, Val::I).i, 1);
  // The length is kept, as 3 and 4 make 5, but the direction is new: it lies level, at right
  // angles to the object's tilted axis. A null vector has no length to keep, so the last call
  // gives 0.
  ExpectVec(rb->st_AngularVector, 0, -5, 0);
  EXPECT_EQ(rb->ul_Flags & 1, 1u);
  rb->st_AngularVector = {0, 0, 0};
  EXPECT_EQ(Call(11187, o, {}, Val::I).i, 0);
}

TEST_F(AiCol, PushedAlongAnEdgeNearTheContact) {
  OBJ_tdst_GameObject* o = Enter(Thing(OBJ_C_IdentityFlag_Dyna), {0, 0, 0});
  DYN_tdst_Dynamics* dyna = COL_GetDynamics(o);
  ASSERT_NE(dyna, nullptr);
  DYN_tdst_RigidBody* rb = DYN_AllocRigidBody();
  dyna->pst_RigidBody = rb;
  dyna->f_InvMass = 0.5f;
  rb->st_Inertia.I.x = rb->st_Inertia.J.y = rb->st_Inertia.K.z = 1;
  rb->st_CentreOfMass = {0, 1, 0};
  // A copy taken before the calls, since the push is added to whatever force is already there.
  const Vec force = dyna->st_Force;
  EXPECT_EQ(Call(11186, o, {F(2), F(1)}, Val::I).i, 0);  // no contact
  Report(0, o, Thing(), 0x80, {0, 0, 1}, {0, 0, 0});
  EXPECT_EQ(Call(11186, o, {F(2), F(1)}, Val::I).i, 0);  // no edge
  OBJ_tdst_GameObject* across = Edge({0, 0, 0}, {-0.1f, 0, 0}, {0.1f, 0, 0});
  // This edge runs along x, while the centre of mass lies off the contact along y. It is then
  // taken out of the cob table, so the next call sees only the edge that runs along y.
  EXPECT_EQ(Call(11186, o, {F(2), F(1)}, Val::I).i, 0);  // an edge across the way
  TAB_KeyTable_Remove(&world_->st_CobObjects, plat::PtrToWord(across));
  Edge({0, 0, 0}, {0, -0.1f, 0}, {0, 0.1f, 0});
  EXPECT_EQ(Call(11186, o, {F(2), F(1)}, Val::I).i, 1);
  EXPECT_EQ(world_->ast_DetectionLists[0].pst_Owner, o);
  // The push goes along y, the way of the edge. Its size matches the first argument divided by the
  // inverse mass: 2 / 0.5 = 4.
  ExpectVec(dyna->st_Force, force.x, force.y + 4, force.z);
}

// A long box turned about z is found by a ray through its turned part once
// its bounding volume is the world-axis box around the turned corners; a
// volume still holding the unturned corners keeps the ray out, as the
// volume carries no rotation.
TEST_F(AiCol, ARayFindsATurnedBoxThroughItsWorldAxisVolume) {
  OBJ_tdst_GameObject* caster = Enter(Thing(), {0, 0, 0});
  const Vec lo{-3, -0.25f, -1}, hi{3, 0.25f, 1};
  // A quarter turn. At half of it, (1.5, 1.5) lies 2.12 along the box's long axis, inside its 3,
  // while (1.5, -1.5) lies 2.12 across it, far outside 0.25.
  const float quarter = 1.5707964f;
  struct Case {
    float angle;
    Vec at;          // where the ray comes down, relative to the box
    bool worldAxis;  // volume rebuilt around the turned corners
    bool hit;
  } cases[] = {
      {0.0f, {2.0f, 0, 0}, true, true},
      {0.0f, {1.5f, 1.5f, 0}, true, false},
      {quarter / 2, {1.5f, 1.5f, 0}, true, true},
      {quarter / 2, {-1.5f, -1.5f, 0}, true, true},
      {quarter / 2, {1.5f, -1.5f, 0}, true, false},
      {quarter / 2, {1.5f, 1.5f, 0}, false, false},
      {quarter, {0, 2.0f, 0}, true, true},
      {quarter, {2.0f, 0, 0}, true, false},
      {quarter, {0, 2.0f, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angle << " " << c.at.x << "," << c.at.y << " " << c.worldAxis);
    TAB_Table_Clear(&world_->st_ActiveObjects);
    TAB_Table_Clear(&world_->st_CobObjects);
    OBJ_tdst_GameObject* box = BoxCob(lo, hi);
    // Comes before Enter, which changes only the place and so keeps the rotation.
    MATH_MakeRotationZ(M(box), c.angle, 1);
    const Vec at{0, 0, -5};
    Enter(box, at, lo, hi);
    if (c.worldAxis) {
      // The world-axis box around the eight turned corners (the volume here
      // has no geometry box of its own to build it from).
      Vec mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
      // The three low bits of k choose the low or high bound on x, y and z, which gives all eight
      // corners.
      for (int k = 0; k < 8; ++k) {
        const Vec corner{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        Vec turned;
        MATH_TransformVector(&turned, M(box), &corner);
        mn = {std::min(mn.x, turned.x), std::min(mn.y, turned.y), std::min(mn.z, turned.z)};
        mx = {std::max(mx.x, turned.x), std::max(mx.y, turned.y), std::max(mx.z, turned.z)};
      }
      box->pst_BV->st_Min = mn;
      box->pst_BV->st_Max = mx;
    }
    // The tables were emptied for this row, so the caster is entered again, right above the spot
    // to be tested.
    Enter(caster, {c.at.x, c.at.y, 0});
    const Vec down{0, 0, -1};
    const Vec from{c.at.x, c.at.y, 0};
    // The top of the box is at z -4, well within the length of 10, so a miss comes from the turn
    // or the volume and not from the reach.
    EXPECT_EQ(AI_EvalFunc_COLRayCastDir_C(caster, &from, &down, 10, -1, 0, 5, 1), c.hit ? box : nullptr);
    // A switched-off collision object is passed through.
    COL_GetCobSet(box)->uc_ActivityMask = 0;
    EXPECT_EQ(AI_EvalFunc_COLRayCastDir_C(caster, &from, &down, 10, -1, 0, 5, 1), nullptr);
  }
}

// Byte 1 of the collision data is the enable byte of the collision-object
// set: 0 for an object without collision-object identity, without a set, or
// for no object.
TEST_F(AiCol, PartByteOneIsTheEnableByte) {
  OBJ_tdst_GameObject* cobs = Thing(OBJ_C_IdentityFlag_Cobs);
  COL_GetCobSet(cobs)->uc_ActivityMask = 0x5A;
  // A count that differs from the mask, so that reading the wrong byte of the set would show.
  COL_GetCobSet(cobs)->uc_NbCobs = 3;
  EXPECT_EQ(AI_EvalFunc_COLGetPartByte1_C(cobs), 0x5A);
  COL_GetCobSet(cobs)->uc_ActivityMask = 0;
  EXPECT_EQ(AI_EvalFunc_COLGetPartByte1_C(cobs), 0);
  OBJ_tdst_GameObject* plain = Thing();
  // The mask is set here too; the 0 comes from the missing identity bit and not from an empty
  // byte.
  COL_GetCobSet(plain)->uc_ActivityMask = 0x5A;
  EXPECT_EQ(AI_EvalFunc_COLGetPartByte1_C(plain), 0);
  EXPECT_EQ(AI_EvalFunc_COLGetPartByte1_C(Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                  OBJ_C_IdentityFlag_Cobs)),
            0);
  EXPECT_EQ(AI_EvalFunc_COLGetPartByte1_C(nullptr), 0);
}

}  // namespace

}  // namespace ai_col_test
