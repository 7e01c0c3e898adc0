// Zone accessors of the scripts, the pass context's pair set-up and the
// per-pass placement of a sphere zone.
#include <cmath>

#include "collision/col/col_pass.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"

// Finds an object's collision zones, lets scripts read and edit them, and prepares a sphere zone
// for a collision pass. A script's zone number goes through the model's number table to a slot,
// and the slot gives the zone whose box or sphere shape is read or changed. Edits go through only
// for slots marked in the set's own mask, while reads accept any valid slot. For a pass, the
// global context takes a pair of objects first; placement then needs the zone and the inverse of
// B's matrix in the context as well.
COL_tdst_PassContext COL_gst_PassContext = [] {
  COL_tdst_PassContext c{};
  c.f_SlopeLimit = 0.5f;
  c.f_DynParam = -1.0f;
  c.pst_Up = &MATH_gst_BaseVectorK;
  return c;
}();

namespace {

// Tested with a plain AND, so either bit is enough for an object to have its zones looked up.
constexpr u32 kZoneIdentity = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;

// The cast is unchecked: call it only once the zone's type is known to be a box.
const MATH_tdst_Vector* BoxMax(COL_tdst_Zone* z) { return &static_cast<COL_tdst_BoxShape*>(z->p_Geometry.get())->st_Max; }

// The bound comes before the shift, so slots from 16 up count as not owned.
bool IsOwn(const COL_tdst_ZoneSet* set, u32 slot) { return slot < 16 && (set->uw_OwnMask & (1u << slot)); }

}  // namespace

// Null when a link on the way is missing, and also when the collision part holds no zone set.
COL_tdst_ZoneSet* COL_GetZoneSet(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour || !object->pst_Behaviour->pst_Collision) return nullptr;
  return object->pst_Behaviour->pst_Collision->pst_Zones;
}

COL_tdst_CobSet* COL_GetCobSet(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour || !object->pst_Behaviour->pst_Collision) return nullptr;
  return object->pst_Behaviour->pst_Collision->pst_Cobs;
}

// Searches the table backwards, from slot to number, because activation bits are indexed by
// number. The first number naming the slot decides. The answer is the raw bit, not 1: number 5
// active gives 0x20.
u32 COL_IsZoneActive(const COL_tdst_ZoneSet* set, u32 slot) {
  if (!set || !set->pst_Model || !set->pst_Model->puc_NumberTable) return 0;
  const u8* table = set->pst_Model->puc_NumberTable;
  for (u32 n = 0; n < COL_C_ZoneNumbers; ++n)
    if (table[n] == slot) return set->uw_ActivationMask & (1u << n);
  return 0;
}

void COL_SetContextPair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  COL_tdst_PassContext& c = COL_gst_PassContext;
  c.pst_ObjectA = a;
  COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
  // Without a zone set the reference matrix is null, which COL_PlaceZone takes as no movement
  // since the last pass.
  c.pst_RefMatrixA = set ? set->pst_RefMatrix.get() : nullptr;
  c.pst_MatrixA = OBJ_pst_GetAbsoluteMatrix(a);
  c.pst_ObjectB = b;
  c.pst_MatrixB = OBJ_pst_GetAbsoluteMatrix(b);
  c.pst_Up = &MATH_gst_BaseVectorK;
}

COL_tdst_Zone* COL_GetZoneByNumber(OBJ_tdst_GameObject* object, u32 number, u32* slot) {
  if (!object || !(object->ul_IdentityFlags & kZoneIdentity) || number >= COL_C_ZoneNumbers) return nullptr;
  COL_tdst_ZoneSet* set = COL_GetZoneSet(object);
  if (!set || !set->pst_Model || !set->pst_Model->puc_NumberTable || !set->p_Slots) return nullptr;
  const u8 s = set->pst_Model->puc_NumberTable[number];
  // 255 and any slot past the count name no zone.
  if (s >= set->uc_NbZones) return nullptr;
  COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[s]);
  if (!zone || !zone->p_Geometry) return nullptr;
  // Written only on success; a caller's variable keeps its old value when null is returned.
  if (slot) *slot = s;
  return zone;
}

// A box is resized about its centre: x from 2 to 6 with size 10 has centre 4 and half size 5, so
// it becomes -1 to 9. A sphere takes size x as its radius, not its diameter.
void COL_ZDESetSize(OBJ_tdst_GameObject* object, u32 number, const MATH_tdst_Vector* size) {
  u32 slot = 0;
  COL_tdst_Zone* zone = COL_GetZoneByNumber(object, number, &slot);
  if (!zone || !IsOwn(COL_GetZoneSet(object), slot)) return;
  if (zone->uc_Type == COL_C_ZoneBox) {
    auto* box = static_cast<COL_tdst_BoxShape*>(zone->p_Geometry.get());
    MATH_tdst_Vector centre;
    MATH_AddVector(&centre, &box->st_Min, &box->st_Max);
    MATH_ScaleEqualVector(&centre, 0.5f);
    MATH_tdst_Vector half;
    MATH_ScaleVector(&half, size, 0.5f);
    MATH_SubVector(&box->st_Min, &centre, &half);
    MATH_AddVector(&box->st_Max, &centre, &half);
  } else if (zone->uc_Type == COL_C_ZoneSphere) {
    static_cast<COL_tdst_SphereShape*>(zone->p_Geometry.get())->f_Radius = size->x;
  }
}

float COL_ZDEGetSize(OBJ_tdst_GameObject* object, u32 number) {
  COL_tdst_Zone* zone = COL_GetZoneByNumber(object, number, nullptr);
  if (!zone) return 0.0f;
  if (zone->uc_Type == COL_C_ZoneBox) {
    auto* box = static_cast<COL_tdst_BoxShape*>(zone->p_Geometry.get());
    // A box answers its longest edge alone, so a box set to (2, 4, 6) reads back 6. The object's
    // scale is not applied.
    return MATH_Max3(box->st_Max.x - box->st_Min.x, box->st_Max.y - box->st_Min.y, box->st_Max.z - box->st_Min.z);
  }
  if (zone->uc_Type == COL_C_ZoneSphere) return static_cast<COL_tdst_SphereShape*>(zone->p_Geometry.get())->f_Radius;
  return 0.0f;
}

// The answer is in world space when the object has a matrix. With no zone, or a type other than
// box or sphere, the output is left untouched.
void COL_ZDEGetCenter(OBJ_tdst_GameObject* object, u32 number, MATH_tdst_Vector* out) {
  COL_tdst_Zone* zone = COL_GetZoneByNumber(object, number, nullptr);
  if (!zone) return;
  MATH_tdst_Vector local;
  if (zone->uc_Type == COL_C_ZoneBox) {
    auto* box = static_cast<COL_tdst_BoxShape*>(zone->p_Geometry.get());
    MATH_AddVector(&local, &box->st_Min, BoxMax(zone));
    MATH_ScaleEqualVector(&local, 0.5f);
  } else if (zone->uc_Type == COL_C_ZoneSphere) {
    local = static_cast<COL_tdst_SphereShape*>(zone->p_Geometry.get())->st_Center;
  } else {
    return;
  }
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  if (m)
    MATH_TransformVertex(out, m, &local);
  else
    *out = local;
}

// The centre is taken in the zone's local frame, so a result of COL_ZDEGetCenter must be brought
// back through the object's matrix before it is passed here.
void COL_ZDESetCenter(OBJ_tdst_GameObject* object, u32 number, const MATH_tdst_Vector* centre) {
  u32 slot = 0;
  COL_tdst_Zone* zone = COL_GetZoneByNumber(object, number, &slot);
  if (!zone || !IsOwn(COL_GetZoneSet(object), slot)) return;
  if (zone->uc_Type == COL_C_ZoneBox) {
    auto* box = static_cast<COL_tdst_BoxShape*>(zone->p_Geometry.get());
    MATH_tdst_Vector middle, shift;
    MATH_AddVector(&middle, &box->st_Min, &box->st_Max);
    MATH_ScaleEqualVector(&middle, 0.5f);
    // Both corners move by the same shift, which keeps the size: x from 2 to 6 has middle 4, so a
    // new centre of 10 shifts by 6 to give 8 to 12.
    MATH_SubVector(&shift, centre, &middle);
    MATH_AddEqualVector(&box->st_Min, &shift);
    MATH_AddEqualVector(&box->st_Max, &shift);
  } else if (zone->uc_Type == COL_C_ZoneSphere) {
    static_cast<COL_tdst_SphereShape*>(zone->p_Geometry.get())->st_Center = *centre;
  }
}

// Answers 1 when there is nothing to compare. Only translations are compared, each axis within
// 0.0001; turning is judged by the rigid body's angular vector instead of the matrices' rotation.
i32 COL_IsZDEMatrixInSync(OBJ_tdst_GameObject* object) {
  COL_tdst_ZoneSet* set = object && (object->ul_IdentityFlags & kZoneIdentity) ? COL_GetZoneSet(object) : nullptr;
  if (!set || !set->pst_RefMatrix) return 1;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  if (m) {
    const MATH_tdst_Vector& r = set->pst_RefMatrix->T;
    if (std::fabs(r.x - m->T.x) > 0.0001f || std::fabs(r.y - m->T.y) > 0.0001f || std::fabs(r.z - m->T.z) > 0.0001f)
      return 0;
  }
  if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Body && object->pst_Body->pst_Dyna) {
    DYN_tdst_RigidBody* body = object->pst_Body->pst_Dyna->pst_RigidBody;
    if (body) {
      const MATH_tdst_Vector& w = body->st_AngularVector;
      if (w.x != 0.0f || w.y != 0.0f || w.z != 0.0f) return 0;
    }
  }
  return 1;
}

namespace {

// The zone centre through A's matrix (with or without its scale), then into
// B's frame.
MATH_tdst_Vector PlaceThrough(const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* invB, const MATH_tdst_Vector* centre,
                              bool bNoScale) {
  MATH_tdst_Vector world, local;
  if (bNoScale)
    MATH_TransformVertexNoScale(&world, a, centre);
  else
    MATH_TransformVertex(&world, a, centre);
  // B's scale is left out even when A's was applied, so lengths in B's frame stay comparable with
  // world radii.
  MATH_TransformVertexNoScale(&local, invB, &world);
  return local;
}

}  // namespace

// Anything but a sphere with geometry leaves the context as it was. A's matrix must be set, since
// it is read without a null test.
void COL_PlaceZone(COL_tdst_PassContext* ctx) {
  COL_tdst_Zone* zone = ctx->pst_Zone;
  if (!zone || zone->uc_Type != COL_C_ZoneSphere || !zone->p_Geometry) return;
  const auto* sphere = static_cast<const COL_tdst_SphereShape*>(zone->p_Geometry.get());
  const MATH_tdst_Matrix* now = ctx->pst_MatrixA;
  // With no reference matrix both placements coincide, so the travel is zero and the sweep shrinks
  // to the zone itself.
  const MATH_tdst_Matrix* before = ctx->pst_RefMatrixA ? ctx->pst_RefMatrixA : now;
  const bool bNoScale = zone->uc_Flags & COL_C_ZoneFlag_NoScale;
  const bool bScaled = now->lType & MATH_Ci_Scale;
  ctx->st_ZoneNow = PlaceThrough(now, &ctx->st_InvMatrixB, &sphere->st_Center, bNoScale);
  ctx->f_ZoneRadius = sphere->f_Radius;
  // The largest axis scale keeps the shape a sphere: radius 2 under scales 1, 1 and 3 becomes 6.
  if (!bNoScale && bScaled) ctx->f_ZoneRadius *= MATH_GetMaxScale(now);
  ctx->st_ZoneBefore = PlaceThrough(before, &ctx->st_InvMatrixB, &sphere->st_Center, bNoScale);
  MATH_SubVector(&ctx->st_Travel, &ctx->st_ZoneNow, &ctx->st_ZoneBefore);
  const MATH_tdst_Vector& t = ctx->st_Travel;
  // Guards the division by the length below; a zero direction stands for a zone that did not move.
  if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f)
    ctx->st_TravelDir = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  else
    MATH_ScaleVector(&ctx->st_TravelDir, &t, 1.0f / MATH_NormVector(&t));
  MATH_AddScaleVector(&ctx->st_ZoneMid, &ctx->st_ZoneBefore, &t, 0.5f);
  MATH_tdst_Vector half;
  MATH_SubVector(&half, &ctx->st_ZoneMid, &ctx->st_ZoneBefore);
  // The half move is already in world units; the scale applies to the
  // shape's radius, whatever the zone's flag says.
  float radius = sphere->f_Radius;
  if (bScaled) radius *= MATH_GetMaxScale(now);
  // Radius of a sphere around the midpoint of the move. A travel of 8 with radius 2 and no scale
  // gives 4 + 2 = 6, just enough to enclose the zone at both ends.
  ctx->f_SweepRadius = MATH_NormVector(&half) + radius;
}
