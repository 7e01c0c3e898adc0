/*
 * Sorts objects into sectors, each bounded by the volume of an owner object, and hides the objects
 * that cannot be seen through a set of portals. Membership is recorded twice: the sector lists its
 * members, and each member's behaviour part keeps the sector number and slot, so both sides must
 * change together. The membership update files an object under the first sector that contains it.
 * The visibility routine then takes a group and a sector, narrows the camera's frustum to each
 * visible portal, and flags whatever no portal shows. The handlers at the end unpack script
 * arguments for these routines.
 */
#include "ai/library/ai_sector.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "collision/col/col_query.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"

using namespace ailib;

// Only the first AI_gi_NbSectors entries are live and they stay packed: a sector's number is its
// index here, and deleting a sector moves the last one into the gap.
AI_tdst_Sector AI_gast_Sectors[AI_C_MaxSectors];
i32 AI_gi_NbSectors = 0;

namespace {

constexpr u32 kHidden = OBJ_C_StatusFlag_PortalHidden;       // 0x20000
constexpr u32 kKeepSectors = 0x10000u;                       // out of the automatic assignment
constexpr u32 kNoSector = 0x10000000u;                        // belongs to no sector
constexpr float kSideLimit = 0.3f;                            // cosine of about 72.5 degrees

// The behaviour part's two sector words: the sector number and the slot.
void SetPlace(OBJ_tdst_GameObject* o, u16 sector, u16 slot) {
  // The caller must have checked pst_Behaviour. The words are signed, and AI_SectorIndexOf and
  // AI_SectorSlotOf cast them back to u16, so the values return unchanged.
  o->pst_Behaviour->w_LinkIndex1 = static_cast<i16>(sector);
  o->pst_Behaviour->w_LinkIndex2 = static_cast<i16>(slot);
}

// Whether the slot of the sector holds the object: the words an object keeps
// are only trusted when they do (a new object's words are 0, and a reset of
// the sectors leaves them to the object's own reset).
bool IsMemberAt(const AI_tdst_Sector& s, u16 slot, OBJ_tdst_GameObject* o) {
  // The slot is tested against the member count first, so a stale slot is never used to read the
  // array.
  return slot < s.l_NbMembers && s.apst_Members[slot] == o;
}

// The members of an object's group part, empty slots skipped.
template <class F>
void ForEachGroupMember(OBJ_tdst_GameObject* o, F f) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Behaviour) return;
  auto* group = static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
  TAB_tdst_Table* table = group ? group->pst_AllObjects.get() : nullptr;
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, f);
}

// Tells a group without a table from one whose table is merely empty;
// AI_EvalFunc_OBJSectorVisibility_C does nothing for the former.
bool HasGroupTable(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Behaviour) return false;
  auto* group = static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
  return group && group->pst_AllObjects && group->pst_AllObjects->pul_Base;
}

// Takes the object out of the sector it records: the sector's last member
// takes its slot. Nothing when its words name no member slot holding it (a
// stale place after the sectors were reset).
void LeaveSector(OBJ_tdst_GameObject* o) {
  // With members A, B, C, removing A moves C to slot 0, sets C's slot word to 0, clears slot 2 and
  // leaves a count of 2. The object's own words are not touched, so a caller that gives it a new
  // place must do so afterwards.
  const u16 index = AI_SectorIndexOf(o);
  const u16 slot = AI_SectorSlotOf(o);
  if (index >= AI_gi_NbSectors) return;
  AI_tdst_Sector& s = AI_gast_Sectors[index];
  if (!IsMemberAt(s, slot, o)) return;
  const i32 last = s.l_NbMembers - 1;
  OBJ_tdst_GameObject* moved = s.apst_Members[last];
  s.apst_Members[slot] = moved;
  // The moved member has to learn its new slot, or IsMemberAt would reject it from now on.
  if (moved && moved != o && moved->pst_Behaviour) moved->pst_Behaviour->w_LinkIndex2 = static_cast<i16>(slot);
  s.apst_Members[last] = nullptr;
  s.l_NbMembers = last;
}

AI_tdst_Sector* SectorOf(i32 sector) {
  // A script may pass -1 or AI_C_NoSector to mean no sector; callers then skip the sector part and
  // work on the group alone.
  if (sector == -1 || sector == AI_C_NoSector || sector < 0 || sector >= AI_gi_NbSectors) return nullptr;
  return &AI_gast_Sectors[sector];
}

// The camera of a view: its display data's.
CAM_tdst_Camera* ViewCamera(WOR_tdst_View* view) {
  return view && view->pst_DisplayData ? &view->pst_DisplayData->st_Camera : nullptr;
}

// The corners of an object's bounding box placed at its position.
void PortalCorners(OBJ_tdst_GameObject* portal, MATH_tdst_Vector corners[8]) {
  const OBJ_tdst_BV* bv = portal->pst_BV.get();
  MATH_tdst_Vector lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
  if (bv) {
    // Other volume types keep their enclosing box in separate fields.
    const bool box = OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox;
    lo = box ? bv->st_Min : bv->st_BoxMin;
    hi = box ? bv->st_Max : bv->st_BoxMax;
  }
  // Only the position is applied, not rotation or scale. Without a bounding volume all eight
  // corners fall on this point.
  const MATH_tdst_Vector* t = OBJ_pst_GetPosition(portal);
  // Bits 0, 1 and 2 of the index pick the high x, y and z: corner 5 is high x, low y, high z.
  for (int i = 0; i < 8; ++i)
    MATH_InitVector(&corners[i], ((i & 1) ? hi.x : lo.x) + t->x, ((i & 2) ? hi.y : lo.y) + t->y,
                    ((i & 4) ? hi.z : lo.z) + t->z);
}

}  // namespace

u16 AI_SectorIndexOf(OBJ_tdst_GameObject* object) {
  return object && object->pst_Behaviour ? static_cast<u16>(object->pst_Behaviour->w_LinkIndex1) : AI_C_NoSector;
}

u16 AI_SectorSlotOf(OBJ_tdst_GameObject* object) {
  return object && object->pst_Behaviour ? static_cast<u16>(object->pst_Behaviour->w_LinkIndex2) : AI_C_NoSector;
}

// ---------------------------------------------------------------------------
// Engine routines.

void AI_SectorResetAll() { AI_gi_NbSectors = 0; }

void AI_SectorRemoveObject(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return;
  // The object's words keep the old place, but IsMemberAt rejects them since that slot no longer
  // holds the object.
  LeaveSector(object);
}

// Where sectors overlap, the lowest number wins. Objects flagged kNoSector skip the search and are
// taken out of any sector they were in.
void OBJ_UpdateSectorMembership(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour || !object->pst_Matrix) return;
  if (!(object->ul_StatusFlags & kNoSector)) {
    for (i32 n = 0; n < AI_gi_NbSectors; ++n) {
      AI_tdst_Sector& s = AI_gast_Sectors[n];
      if (!s.pst_Owner || !COL_IsPositionInBV(s.pst_Owner, object, 0)) continue;
      // An object that stays in its sector keeps its slot and its hidden flag, so the last
      // visibility result survives this update.
      if (AI_SectorIndexOf(object) == n && IsMemberAt(s, AI_SectorSlotOf(object), object)) return;
      // This reads the old sector and slot words, so it must run before SetPlace overwrites them.
      LeaveSector(object);
      if (s.l_NbMembers >= AI_C_MaxSectorMembers) {
        // A full sector takes no one more: the object is in no sector.
        SetPlace(object, AI_C_NoSector, AI_C_NoSector);
      } else {
        s.apst_Members[s.l_NbMembers] = object;
        SetPlace(object, static_cast<u16>(n), static_cast<u16>(s.l_NbMembers));
        ++s.l_NbMembers;
      }
      // An object that has just changed sector starts out shown until a visibility pass or a
      // script hides it.
      object->ul_StatusFlags &= ~kHidden;
      return;
    }
  }
  // Reached by objects flagged kNoSector and by those that no sector contains.
  LeaveSector(object);
  SetPlace(object, AI_C_NoSector, AI_C_NoSector);
  object->ul_StatusFlags &= ~kHidden;
}

// ---------------------------------------------------------------------------
// C routines.

i32 AI_EvalFunc_OBJSectorCreate_C(OBJ_tdst_GameObject* owner, i32 flag) {
  if (!flag || AI_gi_NbSectors >= AI_C_MaxSectors) return -1;
  AI_tdst_Sector& s = AI_gast_Sectors[AI_gi_NbSectors];
  // AI_SectorResetAll only sets the count to 0, so the entry may still hold an old owner and
  // members.
  std::memset(&s, 0, sizeof(s));
  s.pst_Owner = owner;
  return AI_gi_NbSectors++;
}

void AI_EvalFunc_OBJSectorDelete_C(OBJ_tdst_GameObject* owner) {
  i32 n = 0;
  while (n < AI_gi_NbSectors && AI_gast_Sectors[n].pst_Owner != owner) ++n;
  if (n >= AI_gi_NbSectors) return;
  AI_tdst_Sector& s = AI_gast_Sectors[n];
  // The list is walked directly because LeaveSector would reorder and shrink it during the loop.
  for (i32 i = 0; i < s.l_NbMembers; ++i) {
    OBJ_tdst_GameObject* m = s.apst_Members[i];
    if (!m) continue;
    if (m->pst_Behaviour) SetPlace(m, AI_C_NoSector, AI_C_NoSector);
    m->ul_StatusFlags &= ~kHidden;
  }
  // With four sectors, deleting number 1 copies sector 3 into entry 1 and rewrites its members'
  // sector word to 1. Their slots stay the same because the member list is copied whole.
  const i32 last = AI_gi_NbSectors - 1;
  AI_tdst_Sector& moved = AI_gast_Sectors[last];
  if (last != n) {
    s = moved;
    for (i32 i = 0; i < s.l_NbMembers; ++i)
      if (OBJ_tdst_GameObject* m = s.apst_Members[i]; m && m->pst_Behaviour)
        m->pst_Behaviour->w_LinkIndex1 = static_cast<i16>(n);
  }
  moved.pst_Owner = nullptr;
  moved.l_NbMembers = 0;
  AI_gi_NbSectors = last;
}

void AI_EvalFunc_OBJSectorSetHidden_C(OBJ_tdst_GameObject* object, i32 sector, i32 bHidden) {
  auto mark = [bHidden](OBJ_tdst_GameObject* o) {
    if (bHidden) o->ul_StatusFlags |= kHidden;
    else o->ul_StatusFlags &= ~kHidden;
  };
  // An object that is both in the group and in the sector is marked twice, with the same result.
  ForEachGroupMember(object, mark);
  if (AI_tdst_Sector* s = SectorOf(sector))
    for (i32 i = 0; i < s->l_NbMembers; ++i)
      if (s->apst_Members[i]) mark(s->apst_Members[i]);
}

void AI_EvalFunc_OBJGroupKeepSectors_C(OBJ_tdst_GameObject* object) {
  // The flag is set on the members present now; objects that join the group later need another
  // call.
  ForEachGroupMember(object, [](OBJ_tdst_GameObject* o) { o->ul_StatusFlags |= kKeepSectors; });
}

// Starts with every listed object as a candidate and strikes out those seen through some portal;
// what remains at the end is hidden. With no visible portal, all candidates are hidden.
void AI_EvalFunc_OBJSectorVisibility_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** portals, i32 count,
                                       i32 view, i32 sector) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!HasGroupTable(object) || !world || view < 0 || static_cast<u32>(view) >= world->ul_NbViews) return;
  WOR_tdst_View* v = &world->dst_View[view];
  CAM_tdst_Camera* camera = ViewCamera(v);
  if (!camera) return;
  // The callback runs before the view's camera matrix is read, so a change it makes to that matrix
  // takes effect here.
  if (v->pfn_Callback) v->pfn_Callback(v);
  CAM_SetObjectMatrix(camera, &v->st_CameraMatrix);
  CAM_ComputeViewMatrix(camera);
  CAM_ComputeFrustumPlanes(camera);
  // Sets the full view frustum, which the portals themselves are tested against before any
  // narrowing.
  VIS_SetupFrustum(camera);

  // Candidates: the group's members, then the sector's.
  static OBJ_tdst_GameObject* candidates[AI_C_MaxSectorCandidates];
  // An object listed by both group and sector appears twice, which does no harm as both entries
  // get the same test results. Objects beyond the array's limit keep their present flag.
  i32 nCandidates = 0;
  ForEachGroupMember(object, [&](OBJ_tdst_GameObject* o) {
    if (nCandidates < AI_C_MaxSectorCandidates) candidates[nCandidates++] = o;
  });
  if (AI_tdst_Sector* s = SectorOf(sector))
    for (i32 i = 0; i < s->l_NbMembers && nCandidates < AI_C_MaxSectorCandidates; ++i)
      if (s->apst_Members[i]) candidates[nCandidates++] = s->apst_Members[i];

  // Visible portals, in array order.
  static OBJ_tdst_GameObject* visible[AI_C_MaxVisiblePortals];
  i32 nPortals = 0;
  if (VIS_gi_PortalCulling && portals) {
    // The list ends at the first null entry, even when count is larger.
    for (i32 i = 0; i < count && portals[i] && nPortals < AI_C_MaxVisiblePortals; ++i) {
      OBJ_tdst_GameObject* p = portals[i];
      if (!p->pst_Matrix || VIS_IsObjectCulled(p) || (p->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed)) continue;
      visible[nPortals++] = p;
    }
  }

  const MATH_tdst_Vector eye = camera->st_Matrix.T;
  const MATH_tdst_Vector sight = camera->st_Matrix.K;
  static const MATH_tdst_Vector kAxisX{1.0f, 0.0f, 0.0f}, kAxisY{0.0f, 1.0f, 0.0f};
  for (i32 p = 0; p < nPortals; ++p) {
    MATH_tdst_Vector corners[8];
    PortalCorners(visible[p], corners);
    // Corners in camera space, each with its unit direction and distance.
    MATH_tdst_Vector local[8];
    float distance[8];
    for (int c = 0; c < 8; ++c) {
      MATH_tdst_Vector d;
      MATH_SubVector(&d, &corners[c], &eye);
      distance[c] = MATH_NormVector(&d);
      // A corner at the eye, behind it or too far to the side ends the whole routine, not just
      // this portal: candidates already shown stay shown and the others keep their flag. For
      // example, a corner at distance 10 with a dot product of 2 gives 0.2, below 0.3.
      if (distance[c] == 0.0f || MATH_DotProduct(&d, &sight) / distance[c] < kSideLimit) return;
      MATH_TransformVector(&local[c], &camera->st_InverseMatrix, &d);
    }
    // Each portal narrows the camera's own frustum.
    CAM_tdst_Camera narrowed = *camera;
    // Each side plane is pulled in to the portal corner nearest to it. With values 0.4, 0.1 and
    // 0.25 the corner at 0.1 is chosen.
    for (int side = 0; side < 4; ++side) {
      MATH_tdst_Vector* normal = &narrowed.ast_Planes[side];
      bool outside = false;
      // The values are cosines for a unit normal, at most 1, so the first corner always replaces
      // this start value.
      float best = 10.0f;
      int chosen = 0;
      for (int c = 0; c < 8; ++c) {
        const float k = MATH_DotProduct(&local[c], normal) / distance[c];
        if (k < 0.0f) outside = true;
        if (k < best) {
          best = k;
          chosen = c;
        }
      }
      // The portal reaches past this side of the view, so the camera's own plane is already the
      // tighter limit.
      if (outside) continue;
      MATH_tdst_Vector dir;
      MATH_ScaleVector(&dir, &local[chosen], 1.0f / distance[chosen]);
      // The new plane runs through the eye and contains both the corner's direction and the X or Y
      // axis.
      MATH_CrossProduct(normal, &dir, side < 2 ? &kAxisX : &kAxisY);
      // The cross product faces the same way for both sides of a pair, so one of them is turned
      // round to keep the normals pointing inwards.
      if (side == 1 || side == 3) MATH_NegVector(normal, normal);
    }
    // The cross product with an axis leaves that component 0, so the camera's own value is put
    // back; for planes that were not rebuilt this changes nothing.
    narrowed.ast_Planes[0].x = camera->ast_Planes[0].x;
    narrowed.ast_Planes[1].x = camera->ast_Planes[1].x;
    narrowed.ast_Planes[2].y = camera->ast_Planes[2].y;
    narrowed.ast_Planes[3].y = camera->ast_Planes[3].y;
    VIS_SetupFrustum(&narrowed);
    // The list is compacted in place, which works because kept never passes i. An object seen
    // through one portal is not tested against later ones, and an object without a matrix stays to
    // the end and is hidden.
    i32 kept = 0;
    for (i32 i = 0; i < nCandidates; ++i) {
      OBJ_tdst_GameObject* o = candidates[i];
      if (o->pst_Matrix && !VIS_IsObjectCulled(o)) {
        o->ul_StatusFlags &= ~kHidden;
      } else {
        candidates[kept++] = o;
      }
    }
    nCandidates = kept;
  }
  for (i32 i = 0; i < nCandidates; ++i) candidates[i]->ul_StatusFlags |= kHidden;
}

// ---------------------------------------------------------------------------
// Handlers.

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(OBJSectorSetHidden) {
  // As in the other handlers here, the last parameter is taken first and the object the function
  // is applied to comes last.
  const i32 hidden = AI_TakeInt();
  const i32 sector = AI_TakeInt();
  AI_EvalFunc_OBJSectorSetHidden_C(TakeApplied(), sector, hidden);
  return Next(node);
}

H(OBJSectorCreate) {
  const i32 flag = AI_TakeInt();
  // The script receives the new sector's number, or -1 when none was created.
  AI_PushInt(AI_EvalFunc_OBJSectorCreate_C(TakeApplied(), flag));
  return Next(node);
}

H(OBJSectorVisibility) {
  const i32 sector = AI_TakeInt();
  const i32 view = AI_TakeInt();
  u8* array = TakeRef();
  OBJ_tdst_GameObject* o = TakeApplied();
  // The array variable: its dimension, then the object words.
  static OBJ_tdst_GameObject* portals[AI_C_MaxSectorCandidates];
  i32 n = 0;
  if (array) {
    i32 dimension;
    std::memcpy(&dimension, array, 4);
    // Limits the copy to the size of the static array; a dimension of 0 or less copies nothing.
    if (dimension > AI_C_MaxSectorCandidates) dimension = AI_C_MaxSectorCandidates;
    for (; n < dimension; ++n) {
      u32 w;
      std::memcpy(&w, array + 4 + 4 * n, 4);
      portals[n] = plat::WordToPtr<OBJ_tdst_GameObject>(w);
      // Stops before counting the zero word: words A, B, 0, C give n = 2.
      if (!w) break;
    }
  }
  AI_EvalFunc_OBJSectorVisibility_C(o, portals, n, view, sector);
  return Next(node);
}

H(OBJGroupKeepSectors) {
  AI_EvalFunc_OBJGroupKeepSectors_C(TakeApplied());
  return Next(node);
}

H(OBJSectorDelete) {
  AI_EvalFunc_OBJSectorDelete_C(TakeApplied());
  return Next(node);
}
