// The modifier core: the type table, the modifier record's creation,
// loading from object files, duplication and destruction, lookup, and the
// passes that call Apply and Unapply at their fixed points of the world
// update and of the display.
#include <cmath>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/lod/lod.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_forget.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"

// Holds one row of functions per modifier type, and each modifier record points to its row.
// MDF_InitTypes has to fill the table before a chain is loaded, since the loader refuses a type
// whose row has no Load. Loading and duplication both build records through MDF_CreateModifier and
// link them into the list that hangs from an object's behaviour. The passes then walk that list
// and use the flag bits of each record to decide whether its Apply or Unapply is called. The noise
// and vector functions at the end stand apart from the records and the table.
MDF_tdst_Type MDF_gast_Types[MDF_C_NbTypes];

namespace {

// Stands where the next record's type would be and ends a chain.
constexpr u32 kEnd = 0xFFFFFFFFu;

// An object without a behaviour gives null, which the walks and passes treat as an empty list.
MDF_tdst_Modifier* FirstOf(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return nullptr;
  return object->pst_Behaviour->pst_Modifiers.get();
}

// A walk over a list stops after MDF_C_MaxListWalk modifiers: a list made
// by hand may close on itself. The loader never makes a longer one.
struct Walk {
  MDF_tdst_Modifier* m;
  i32 n = 0;
  explicit Walk(MDF_tdst_Modifier* first) : m(first) {}
  // Gives null both at the end of the list and at the limit, so one loop condition covers the two.
  MDF_tdst_Modifier* Cur() const { return n < MDF_C_MaxListWalk ? m : nullptr; }
  void Next() {
    // The link is read from the current modifier after the loop body has run, so a body must not
    // free the modifier it is given.
    m = m->pst_Next.get();
    ++n;
  }
};

bool Active(const MDF_tdst_Modifier* m) { return !(m->ul_Flags & MDF_C_Flag_Inactive); }

// Apply is never null in the table; a record made by hand may have a row
// without it.
void Apply(MDF_tdst_Modifier* m, void* argument) {
  if (m->pst_Type->pfn_Apply) m->pst_Type->pfn_Apply(m, argument);
}

// The first word of the owner's first body part: the graphic object when
// that part is a visual.
void* FirstBodyWord(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Body || !o->pst_Body->pst_VisualOrAnim) return nullptr;
  // The body part is read as a 32-bit pointer at its very start. Whether the result is a graphic
  // object depends on the owner, and callers that need one must know that the owner is a visual.
  return static_cast<P32<void>*>(o->pst_Body->pst_VisualOrAnim.get())->get();
}

// The graphic object of the owner's visual part, or the first level that a
// level-of-detail switch wraps.
void* GeometryArgument(OBJ_tdst_GameObject* o) {
  auto* g = static_cast<GRO_tdst_Object*>(FirstBodyWord(o));
  // Only one level of wrapping is removed, and the result may be null if the switch has no first
  // level.
  if (g && GRO_GetTypeOf(g) == GRO_Cl_LODSwitch) g = reinterpret_cast<GRO_tdst_LODObject*>(g)->apst_Level[0].get();
  return g;
}

// The keys of these tables are the objects' addresses, stored as words; that is why a key can be
// turned straight into an object pointer.
template <class F>
void ForEachObject(TAB_tdst_Table* table, F f) {
  if (!table || !table->pul_Base) return;
  // The end is asked for again on each turn, so a change of the table's length during a call is
  // noticed.
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e) {
    // A table may have holes; an empty key is no address and must not reach the callback.
    if (TAB_IsEmptyEntry(e->ul_Key)) continue;
    f(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key));
  }
}

// The bones of an animated object's skeleton group.
template <class F>
void ForEachBone(OBJ_tdst_GameObject* object, F f) {
  // The flag is tested before the animation data is asked for, and an object without a skeleton
  // group simply has no bones to visit.
  if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
  GRP_tdst_Group* g = a ? a->pst_Skeleton.get() : nullptr;
  if (!g || !g->pst_AllObjects) return;
  ForEachObject(g->pst_AllObjects.get(), f);
}

void SetFlagsOfList(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  // Bits are cleared first and set afterwards, so a bit named in both masks ends up set.
  for (Walk w(FirstOf(object)); MDF_tdst_Modifier* m = w.Cur(); w.Next()) m->ul_Flags = (m->ul_Flags & ~clear) | set;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared operations.

void MDF_EmptyOperation(MDF_tdst_Modifier*, void*) {}
// Serves in two columns of the type table: as a Destroy for a type with no data to free, and as an
// empty Reinit.
void MDF_EmptyDestroy(MDF_tdst_Modifier*) {}
void MDF_EmptyListTextures(MDF_tdst_Modifier*, u8*) {}

void MDF_FreeData(MDF_tdst_Modifier* modifier) {
  // Leaves p_Data pointing at freed memory. That is enough as a Destroy, because
  // MDF_Modifier_Delete frees the record straight after it; code that keeps the record needs
  // MDF_FreeDataAndClear.
  if (modifier->p_Data) MEM_Free(modifier->p_Data.get());
}

void MDF_FreeDataAndClear(MDF_tdst_Modifier* modifier) {
  MDF_FreeData(modifier);
  modifier->p_Data = nullptr;
}

OBJ_tdst_GameObject* MDF_DrawnObject(MDF_tdst_Modifier* modifier) {
  // The display passes store the object they work for in the display data, and that one wins over
  // the recorded owner. Outside a display, or with no current object, the owner is used.
  if (GDI_gpst_CurrentDisplayData && GDI_gpst_CurrentDisplayData->pst_CurrentObject)
    return GDI_gpst_CurrentDisplayData->pst_CurrentObject;
  return modifier->pst_Owner.get();
}

GRO_tdst_Geometry* MDF_DrawnGeometry(void* argument) {
  auto* o = static_cast<GRO_tdst_Object*>(argument);
  // Null means there is nothing to deform: another kind of graphic object, no point array, or no
  // points. The argument itself must be a graphic object, as its type is read first.
  if (GRO_GetTypeOf(o) != GRO_Cl_Geometry) return nullptr;
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(o);
  return (g->dst_Point && g->l_NbPoints > 0) ? g : nullptr;
}

u32 MDF_UsedSince(LOA_tdst_Cursor* cursor, const u8* start) {
  // A Load returns this as its size. The 0 of a bad cursor is also a possible size, so the chain
  // loader looks at b_Bad as well.
  return cursor->b_Bad ? 0 : static_cast<u32>(cursor->pc_Cur - start);
}

// ---------------------------------------------------------------------------
// The type table.

namespace {

using Create = decltype(MDF_tdst_Type::pfn_Create);
using Destroy = decltype(MDF_tdst_Type::pfn_Destroy);
using Pass = decltype(MDF_tdst_Type::pfn_Apply);
using Load = decltype(MDF_tdst_Type::pfn_Load);
using Reinit = decltype(MDF_tdst_Type::pfn_Reinit);
using List = decltype(MDF_tdst_Type::pfn_ListTextures);

// An empty function and a null entry have nearly the same effect in the Unapply and Reinit
// columns, since callers test for null. With the empty one the display pass still looks up its
// argument and sets the current object.
constexpr Pass kEmpty = MDF_EmptyOperation;
constexpr Reinit kEmptyReinit = MDF_EmptyDestroy;

void Row(u32 id, Create c, Destroy d, Pass a, Pass u, Load l, Reinit r, List t) {
  // The values are placed by position and must follow the field order of MDF_tdst_Type. The id is
  // both index and stored field, which lets MDF_Modifier_Delete and duplication get the type back
  // from a record.
  MDF_gast_Types[id] = MDF_tdst_Type{id, c, d, a, u, l, r, t};
}

}  // namespace

// Expands to two arguments of Row: MDF_OWN(Rope) becomes MDF_Rope_Create, MDF_Rope_Destroy.
#define MDF_OWN(N) MDF_##N##_Create, MDF_##N##_Destroy

// The row numbers are the type words found in object files, so rows cannot be renumbered without
// changing the data.
void MDF_InitTypes() {
  // Cleared first, so that an id without a row below keeps a null Load and is refused by the
  // loader.
  for (MDF_tdst_Type& t : MDF_gast_Types) t = MDF_tdst_Type{};
  Row(0, MDF_OWN(VertexAttach), MDF_VertexAttach_Apply, MDF_VertexAttach_Unapply, MDF_VertexAttach_Load, nullptr,
      nullptr);
  // MDF_FreeData suits a type whose data is a single block; types that own more, such as a table
  // inside their data, bring their own Destroy.
  Row(1, MDF_VertexWave_Create, MDF_FreeData, MDF_VertexWave_Apply, kEmpty, MDF_VertexWave_Load, nullptr, nullptr);
  Row(2, MDF_OWN(Shatter), MDF_Shatter_Apply, MDF_Shatter_Unapply, MDF_LoadDisplayFlagOnly,
      MDF_Shatter_Reinit, nullptr);
  // The knee has its own Create and Load, but its Apply and Reinit carry the broader IK name.
  Row(3, MDF_IKKnee_Create, MDF_FreeData, MDF_IK_Apply, kEmpty, MDF_IKKnee_Load, MDF_IK_Reinit, nullptr);
  Row(4, MDF_OWN(Morph), MDF_Morph_Apply, kEmpty, MDF_Morph_Load, nullptr, nullptr);
  Row(5, MDF_FaceCamera_Create, MDF_EmptyDestroy, MDF_FaceCamera_Apply, kEmpty, MDF_LoadDisplayFlagOnly,
      kEmptyReinit, nullptr);
  Row(6, MDF_OWN(Shadow), kEmpty, kEmpty, MDF_Shadow_Load, kEmptyReinit, nullptr);
  Row(7, MDF_CameraCard_Create, MDF_FreeData, MDF_CameraCard_Apply, kEmpty, MDF_CameraCard_Load, kEmptyReinit,
      nullptr);
  Row(8, MDF_OWN(SoundPlaceholder), kEmpty, kEmpty, MDF_SoundPlaceholder_Load, MDF_SoundPlaceholder_Reinit, nullptr);
  Row(9, MDF_OWN(GizmoTrail), MDF_GizmoTrail_Apply, kEmpty, MDF_GizmoTrail_Load, kEmptyReinit,
      MDF_GizmoTrail_ListTextures);
  Row(10, MDF_ParticleChain_Create, MDF_FreeData, MDF_ParticleChain_Apply, kEmpty, MDF_ParticleChain_Load,
      MDF_ParticleChain_Reinit, nullptr);
  // The work of this type is done in the Unapply pass, and its Apply does nothing. Rows 17, 23 and
  // 30 are laid out the same way.
  Row(11, MDF_PointCloud_Create, MDF_FreeData, kEmpty, MDF_PointCloud_Unapply, MDF_PointCloud_Load, nullptr,
      MDF_PointCloud_ListTextures);
  Row(12, MDF_Mirror_Create, MDF_FreeData, MDF_Mirror_Apply, MDF_Mirror_Unapply, MDF_Mirror_Load, nullptr, nullptr);
  Row(13, MDF_LagOrientation_Create, MDF_FreeData, MDF_LagOrientation_Apply, kEmpty, MDF_LagOrientation_Load,
      MDF_LagOrientation_Reinit, nullptr);
  Row(14, MDF_FollowerChain_Create, MDF_FreeData, MDF_FollowerChain_Apply, kEmpty, MDF_FollowerChain_Load,
      MDF_FollowerChain_Reinit, nullptr);
  Row(15, MDF_OWN(SoundVolume), MDF_SoundVolume_Apply, kEmpty, MDF_SoundVolume_Load, MDF_SoundVolume_Reinit,
      nullptr);
  Row(16, MDF_OWN(DataHolder), kEmpty, kEmpty, MDF_DataHolder_Load, MDF_DataHolder_Reinit, nullptr);
  Row(17, MDF_OWN(Water), kEmpty, MDF_Water_Unapply, MDF_Water_Load, nullptr, nullptr);
  Row(18, MDF_OWN(SoftBody), MDF_SoftBody_Apply, kEmpty, MDF_SoftBody_Load, MDF_SoftBody_Reinit, nullptr);
  Row(19, MDF_DanglingChild_Create, MDF_FreeData, MDF_DanglingChild_Apply, kEmpty, MDF_DanglingChild_Load,
      MDF_DanglingChild_Reinit, nullptr);
  Row(20, MDF_OWN(Rope), MDF_Rope_Apply, kEmpty, MDF_Rope_Load, MDF_Rope_Reinit, nullptr);
  // A null Unapply is allowed here because each Unapply pass tests for it.
  Row(21, MDF_OWN(WaterSurface), MDF_WaterSurface_Apply, nullptr, MDF_WaterSurface_Load, kEmptyReinit, nullptr);
  Row(22, MDF_OWN(SpringBone), MDF_SpringBone_Apply, kEmpty, MDF_SpringBone_Load, MDF_SpringBone_Reinit, nullptr);
  Row(23, MDF_OWN(LightBeam), kEmpty, MDF_LightBeam_Unapply, MDF_LightBeam_Load, kEmptyReinit,
      MDF_LightBeam_ListTextures);
  Row(24, MDF_OWN(WaterDisturber), MDF_WaterDisturber_Apply, MDF_WaterDisturber_Unapply, MDF_WaterDisturber_Load,
      nullptr, nullptr);
  Row(25, MDF_IKChain_Create, MDF_FreeData, MDF_IKChain_Apply, kEmpty, MDF_IKChain_Load, nullptr, nullptr);
  Row(26, MDF_ScaleWobble_Create, MDF_FreeDataAndClear, MDF_ScaleWobble_Apply, MDF_ScaleWobble_Unapply,
      MDF_ScaleWobble_Load, nullptr, nullptr);
  Row(27, MDF_OWN(WindSource), MDF_WindSource_Apply, kEmpty, MDF_WindSource_Load, MDF_WindSource_Reinit, nullptr);
  Row(28, MDF_OWN(StagedEffect), MDF_StagedEffect_Apply, kEmpty, MDF_StagedEffect_Load, MDF_StagedEffect_Reinit,
      MDF_EmptyListTextures);
  Row(29, MDF_OWN(Bridge), MDF_Bridge_Apply, kEmpty, MDF_Bridge_Load, MDF_Bridge_Reinit, nullptr);
  Row(30, MDF_GeneratorLink_Create, MDF_FreeData, kEmpty, MDF_GeneratorLink_Unapply, MDF_GeneratorLink_Load,
      kEmptyReinit, nullptr);
  Row(31, MDF_OWN(ObjectCopies), MDF_ObjectCopies_Apply, kEmpty, MDF_ObjectCopies_Load, nullptr, nullptr);
  // The drawing function sits in the Unapply column and is therefore called by the Unapply passes.
  Row(32, MDF_OWN(Halo), MDF_Halo_Apply, MDF_Halo_Draw, MDF_Halo_Load, nullptr, MDF_Halo_ListTextures);
  Row(33, MDF_OWN(GizmoSprings), MDF_GizmoSprings_Apply, kEmpty, MDF_GizmoSprings_Load, MDF_GizmoSprings_Reinit,
      nullptr);
  Row(34, MDF_OWN(SpringInstances), MDF_SpringInstances_Apply, kEmpty, MDF_SpringInstances_Load,
      MDF_SpringInstances_Reinit, nullptr);
  Row(35, MDF_OWN(VoiceBank), kEmpty, kEmpty, MDF_VoiceBank_Load, kEmptyReinit, nullptr);
  Row(36, MDF_OWN(RoomPortal), MDF_RoomPortal_Apply, nullptr, MDF_RoomPortal_Load, kEmptyReinit, nullptr);
}

#undef MDF_OWN

// ---------------------------------------------------------------------------
// Records.

MDF_tdst_Modifier* MDF_CreateModifier(OBJ_tdst_GameObject* object, u32 typeId, void* source) {
  auto* m = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
  // The id is used as an index without a check; the chain loader tests it beforehand, and
  // duplication takes it from an existing record.
  m->pst_Type = &MDF_gast_Types[typeId];
  // Set before Create runs, so the record already names its owner by then. The zeroed allocation
  // leaves the links and the group null.
  m->pst_Owner = object;
  // The source is the data block of another modifier of the same type, or null for a new one that
  // a Load or a caller fills.
  if (m->pst_Type->pfn_Create) m->pst_Type->pfn_Create(object, m, source);
  // Counted only for types that keep other objects; MDF_Modifier_Delete takes the count back by
  // the same test.
  if (MDF_KeepsOtherObjects(typeId)) ++MDF_gul_NbKeepingModifiers;
  return m;
}

// Does not touch the list: a modifier still linked must go through MDF_UnlinkModifier first, or
// its neighbours keep pointing at freed memory.
void MDF_Modifier_Delete(MDF_tdst_Modifier* modifier) {
  if (!modifier) return;
  // The counter is unsigned, so it is tested for 0 before the decrement to keep it from wrapping.
  if (modifier->pst_Type && MDF_KeepsOtherObjects(modifier->pst_Type->ul_Id) && MDF_gul_NbKeepingModifiers)
    --MDF_gul_NbKeepingModifiers;
  // Destroy needs the record to find the data, so it runs before the record is freed.
  if (modifier->pst_Type && modifier->pst_Type->pfn_Destroy) modifier->pst_Type->pfn_Destroy(modifier);
  MEM_Free(modifier);
}

void MDF_UnlinkModifier(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier) {
  if (!object || !object->pst_Behaviour || !modifier) return;
  P32<MDF_tdst_Modifier>& head = object->pst_Behaviour->pst_Modifiers;
  MDF_tdst_Modifier* m = nullptr;
  // The modifier is searched for in this object's own list; one that belongs to another object is
  // not found and nothing changes.
  for (Walk w(head.get()); MDF_tdst_Modifier* x = w.Cur(); w.Next())
    if (x == modifier) {
      m = x;
      break;
    }
  if (!m) return;
  MDF_tdst_Modifier* next = m->pst_Next.get();
  MDF_tdst_Modifier* prev = m->pst_Prev.get();
  // The first modifier is reached from the behaviour and not from a neighbour, so its removal
  // moves the head. In a list A, B, C, removing A makes B the head with no previous one, and
  // removing B joins A and C. The removed record keeps its old links.
  if (m == head.get()) {
    head = next;
    if (next) next->pst_Prev = nullptr;
  } else {
    if (prev) prev->pst_Next = next;
    if (next) next->pst_Prev = prev;
  }
}

GRP_tdst_Group* MDF_GetModifierGroup(MDF_tdst_Modifier* modifier) {
  if (!modifier) return nullptr;
  // A group given by MDF_SetSkeletonGroup comes before that of the owner's behaviour.
  if (modifier->pst_Group) return modifier->pst_Group.get();
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!owner || !owner->pst_Behaviour) return nullptr;
  return static_cast<GRP_tdst_Group*>(owner->pst_Behaviour->pst_Group.get());
}

// ---------------------------------------------------------------------------
// Loading.

// The modifiers of a refused chain are destroyed: the object keeps none.
static void DestroyChain(P32<MDF_tdst_Modifier>* first) {
  // The head is taken and then cleared before anything is freed, so the object never shows a
  // half-destroyed list.
  MDF_tdst_Modifier* m = first->get();
  *first = nullptr;
  for (i32 n = 0; m && n < MDF_C_MaxListWalk; ++n) {
    // Read before the deletion, which frees the record that holds the link.
    MDF_tdst_Modifier* next = m->pst_Next.get();
    MDF_Modifier_Delete(m);
    m = next;
  }
}

// Returns the bytes consumed and moves the cursor by as many. The end word is neither consumed nor
// counted. With bChain at 0 a single record is read, whatever follows it.
u32 MDF_LoadModifierChain(P32<MDF_tdst_Modifier>* first, LOA_tdst_Cursor* cursor, i32 bChain,
                          OBJ_tdst_GameObject* owner) {
  u8* const start = cursor->pc_Cur;
  // Records of a refused chain are freed at once: the references they asked
  // the loader for must then land nowhere.
  const i32 requests = LOA_gi_WriteRequest;
  // Holds the place where the next record's address goes: the caller's head at first, then the
  // pst_Next of the latest record. The first record needs no special case that way.
  P32<MDF_tdst_Modifier>* slot = first;
  MDF_tdst_Modifier* previous = nullptr;
  // A chain that is only its end word holds no modifier.
  if (cursor->Has(4)) {
    // A copy of the cursor is read, so looking at the next word does not consume it.
    LOA_tdst_Cursor peek = *cursor;
    if (MDF_ReadU32(&peek) == kEnd) return 0;
  }
  // Every record takes at least its 8 bytes, so the walk ends with the data;
  // a chain longer than a list walk goes is refused.
  u32 type = 0xFFFFFFFFu;
  for (i32 count = 0;; ++count) {
    // Tested before a record is read, so exactly MDF_C_MaxListWalk records are accepted and only
    // one more is refused.
    if (count == MDF_C_MaxListWalk) {
      LOG_Printf("[Error] MDF_LoadModifierChain() - object %08x: more than %d modifiers\n", LOA_GetCurrentKey(),
                 MDF_C_MaxListWalk);
      cursor->b_Bad = true;
      LOA_DropRequestsSince(requests);
      DestroyChain(first);
      return static_cast<u32>(cursor->pc_Cur - start);
    }
    type = MDF_ReadU32(cursor);
    const u32 flags = MDF_ReadU32(cursor);
    // A record cut short within its two header words refuses the whole chain, including the
    // records already read.
    if (cursor->b_Bad) break;
    // A row without its Load: an unknown type, or the table not filled.
    if (type >= MDF_C_NbTypes || !MDF_gast_Types[type].pfn_Load) {
      cursor->b_Bad = true;
      break;
    }
    // A null source makes an empty record for Load to fill.
    MDF_tdst_Modifier* m = MDF_CreateModifier(owner, type, nullptr);
    m->pst_Owner = owner;
    // The record is linked before its Load runs, so that if the Load fails DestroyChain finds this
    // record too.
    m->pst_Prev = previous;
    *slot = m;
    slot = &m->pst_Next;
    previous = m;
    m->ul_Flags |= flags & MDF_C_Flag_Inactive;

    // Load works on a cursor of its own. The chain moves only by the size it reports, so what it
    // read beyond or short of that size has no effect on the next record.
    LOA_tdst_Cursor data{cursor->pc_Cur, cursor->pc_End, false};
    const u32 used = m->pst_Type->pfn_Load(m, &data);
    // The reported size is held against the bytes left before the cursor moves, which keeps it
    // within the data.
    if (data.b_Bad || used > cursor->Left()) {
      cursor->b_Bad = true;
      break;
    }
    cursor->pc_Cur += used;
    // Data that stops after a complete record ends the chain just as an end word does.
    if (!cursor->Has(4)) break;
    LOA_tdst_Cursor peek = *cursor;
    if (!bChain || MDF_ReadU32(&peek) == kEnd) break;
  }
  if (cursor->b_Bad) {
    LOG_Printf("[Error] MDF_LoadModifierChain() - object %08x: modifier of type %u refused, the chain is dropped\n",
               LOA_GetCurrentKey(), type);
    // Dropped before the records are destroyed, because pending requests hold addresses inside
    // them.
    LOA_DropRequestsSince(requests);
    DestroyChain(first);
  }
  return static_cast<u32>(cursor->pc_Cur - start);
}

// ---------------------------------------------------------------------------
// Duplication, lookup, reinit, textures.

void MDF_DuplicateModifiers(OBJ_tdst_GameObject* target, MDF_tdst_Modifier* source) {
  if (!target || !target->pst_Behaviour) return;
  // The target's own modifiers are unlinked and destroyed head first in
  // both cases (a null source only empties the list).
  P32<MDF_tdst_Modifier>& head = target->pst_Behaviour->pst_Modifiers;
  // Each turn takes the head, and the unlinking brings the next modifier there. The source must
  // not be in the target's own list, since it would be freed here before it is copied.
  for (i32 n = 0; head && n < MDF_C_MaxListWalk; ++n) {
    MDF_tdst_Modifier* m = head.get();
    MDF_UnlinkModifier(target, m);
    MDF_Modifier_Delete(m);
  }
  head = nullptr;
  if (!source) return;
  P32<MDF_tdst_Modifier>* slot = &target->pst_Behaviour->pst_Modifiers;
  MDF_tdst_Modifier* previous = nullptr;
  for (Walk w(source); MDF_tdst_Modifier* s = w.Cur(); w.Next()) {
    // Only the type and the data block are handed on. Flags come from the type's Create, and the
    // group starts null, so the copy uses the group of its new owner's behaviour.
    MDF_tdst_Modifier* m = MDF_CreateModifier(target, s->pst_Type->ul_Id, s->p_Data.get());
    m->pst_Owner = target;
    m->pst_Prev = previous;
    *slot = m;
    slot = &m->pst_Next;
    previous = m;
  }
}

// With bByRank, n counts the modifiers of this type from 0 in list order; otherwise n is an id
// stored in the modifier's data.
MDF_tdst_Modifier* MDF_FindModifier(OBJ_tdst_GameObject* object, int typeId, bool bByRank, int n) {
  if (!object || !object->pst_Behaviour) return nullptr;
  int count = 0;
  for (Walk w(FirstOf(object)); MDF_tdst_Modifier* m = w.Cur(); w.Next()) {
    if (MDF_GetTypeId(m) != typeId) continue;
    if (bByRank) {
      // The count is compared before it grows: for n = 1 the first match compares 0 and is passed
      // over, and the second compares 1 and is returned.
      if (count++ == n) return m;
      continue;
    }
    // The data read below has the overlay's layout, so a search by id is meant for that type alone
    // and any other is reported.
    if (typeId != static_cast<int>(MDF_C_Type_Overlay)) {
      ERR_AssertFailed(0, "Libraries\\ENGine\\Sources\\MoDiFier\\MDFstruct", 0, "0L",
                       "Modifier Type is Not Implemented for multiple instance", nullptr, 1);
    }
    auto* d = static_cast<MDF_tdst_Overlay*>(m->p_Data.get());
    if (d && static_cast<int>(d->ul_DataId) == n) return m;
  }
  return nullptr;
}

void MDF_ReinitObjectModifiers(OBJ_tdst_GameObject* object) {
  // The walk goes on from the modifier after its Reinit, so a Reinit must not delete its own
  // record.
  for (Walk w(FirstOf(object)); MDF_tdst_Modifier* m = w.Cur(); w.Next())
    if (m->pst_Type->pfn_Reinit) m->pst_Type->pfn_Reinit(m);
}


// Takes a modifier and not an object, so a list can be walked without its owner. The array is
// handed on untouched for the types to fill in.
void MDF_ListModifierTextures(MDF_tdst_Modifier* first, u8* used) {
  for (Walk w(first); MDF_tdst_Modifier* m = w.Cur(); w.Next())
    if (m->pst_Type->pfn_ListTextures) m->pst_Type->pfn_ListTextures(m, used);
}


void MDF_SetSkeletonGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group) {
  for (Walk w(FirstOf(object)); MDF_tdst_Modifier* m = w.Cur(); w.Next()) {
    // The group is stored before Reinit, so a Reinit that asks MDF_GetModifierGroup gets the new
    // one. A null group makes that lookup fall back to the owner's behaviour.
    m->pst_Group = group;
    if (m->pst_Type->pfn_Reinit) m->pst_Type->pfn_Reinit(m);
  }
}

// ---------------------------------------------------------------------------
// The passes. Each walks the owner's list head first; the Unapply passes
// walk in the same order as the Apply passes. The lists they walk are the
// loader's and the duplication's, which never close on themselves and hold
// at most MDF_C_MaxListWalk modifiers, so the per-frame walks go without a
// count.

void MDF_ApplyGeometryModifiers(OBJ_tdst_GameObject* object) {
  // Objects without modifiers leave before the graphic object is looked up.
  MDF_tdst_Modifier* first = FirstOf(object);
  if (!first) return;
  void* argument = GeometryArgument(object);
  // A modifier with a pass bit belongs to one of the flagged passes and is left out here; this
  // pass takes those with none.
  for (MDF_tdst_Modifier* m = first; m; m = m->pst_Next.get())
    if (!(m->ul_Flags & (MDF_C_Flag_PassMask | MDF_C_Flag_Inactive))) Apply(m, argument);
}

void MDF_UnapplyGeometryModifiers(OBJ_tdst_GameObject* object) {
  MDF_tdst_Modifier* first = FirstOf(object);
  if (!first) return;
  void* argument = GeometryArgument(object);
  // Chooses by the same flags as the Apply pass, so a modifier whose flags have not changed in
  // between gets both calls.
  for (MDF_tdst_Modifier* m = first; m; m = m->pst_Next.get())
    if (!(m->ul_Flags & (MDF_C_Flag_PassMask | MDF_C_Flag_Inactive)) && m->pst_Type->pfn_Unapply)
      m->pst_Type->pfn_Unapply(m, argument);
}


// The argument is looked up when the first modifier of the pass is met
// (most objects of a pass have none of its modifiers).
void MDF_ApplyFlaggedModifiers(OBJ_tdst_GameObject* object, u32 mask) {
  // One bit in common with the mask is enough for a modifier to be chosen.
  MDF_tdst_Modifier* first = FirstOf(object);
  if (!first) return;
  void* argument = nullptr;
  bool found = false;
  for (MDF_tdst_Modifier* m = first; m; m = m->pst_Next.get()) {
    if (!Active(m) || !(m->ul_Flags & mask)) continue;
    if (!found) {
      // This is the word as it stands: a level-of-detail switch is passed on as itself and not as
      // its first level, unlike in the geometry passes.
      argument = FirstBodyWord(object);
      found = true;
    }
    // Set again for each modifier, so a change of the current object made by an earlier Apply does
    // not carry over. MDF_DrawnObject relies on it.
    if (GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData) dd->pst_CurrentObject = object;
    Apply(m, argument);
  }
}

void MDF_UnapplyDisplayModifiers(OBJ_tdst_GameObject* object) {
  MDF_tdst_Modifier* first = FirstOf(object);
  if (!first) return;
  void* argument = nullptr;
  bool found = false;
  for (MDF_tdst_Modifier* m = first; m; m = m->pst_Next.get()) {
    // A null Unapply is skipped here, before the argument is looked up and the current object
    // changed.
    if (!Active(m) || !(m->ul_Flags & MDF_C_Flag_DisplayTime) || !m->pst_Type->pfn_Unapply) continue;
    if (!found) {
      // GeometryArgument reads the type of what it finds, so it is asked only for owners flagged
      // as visuals; others pass null, which an Unapply of this pass must expect.
      argument = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) ? GeometryArgument(object) : nullptr;
      found = true;
    }
    if (GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData) dd->pst_CurrentObject = object;
    m->pst_Type->pfn_Unapply(m, argument);
  }
}


// The argument of the two frame passes is the object itself and not its graphic object.
void MDF_ApplyObjectFrameStartModifiers(OBJ_tdst_GameObject* object) {
  for (MDF_tdst_Modifier* m = FirstOf(object); m; m = m->pst_Next.get())
    if (Active(m) && (m->ul_Flags & MDF_C_Flag_FrameStartEnd)) Apply(m, object);
}

// Types with a null Unapply are passed over even when they carry the flag.
void MDF_UnapplyObjectFrameEndModifiers(OBJ_tdst_GameObject* object) {
  for (MDF_tdst_Modifier* m = FirstOf(object); m; m = m->pst_Next.get())
    if (Active(m) && (m->ul_Flags & MDF_C_Flag_FrameStartEnd) && m->pst_Type->pfn_Unapply)
      m->pst_Type->pfn_Unapply(m, object);
}

// Goes through a table of objects; empty places are skipped and a null table does nothing.
void MDF_ApplyFrameStartModifiers(TAB_tdst_Table* table) {
  ForEachObject(table, [](OBJ_tdst_GameObject* o) { MDF_ApplyObjectFrameStartModifiers(o); });
}

void MDF_UnapplyFrameEndModifiers(TAB_tdst_Table* table) {
  ForEachObject(table, [](OBJ_tdst_GameObject* o) { MDF_UnapplyObjectFrameEndModifiers(o); });
}

void MDF_ApplyWorldModifiers(WOR_tdst_World* world) {
  if (!world) return;
  ForEachObject(&world->st_WorldModifierObjects, [](OBJ_tdst_GameObject* o) {
    // Objects with status bit 0x4 set sit out this pass, but their modifiers keep their flags.
    if (!(o->ul_StatusFlags & 0x4u)) MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_WorldPass);
  });
}

// ---------------------------------------------------------------------------
// Deactivation by the world.

void MDF_SetObjectDeactivated(OBJ_tdst_GameObject* object, i32 bWithBones) {
  // Marks the modifiers and leaves their other flags alone. The marking is a bit of its own, apart
  // from the Inactive one, and MDF_ObjectCopies_Apply is one place that heeds it.
  if (!object) return;
  SetFlagsOfList(object, MDF_C_Flag_ObjectDeactivated, 0);
  if (bWithBones)
    ForEachBone(object, [](OBJ_tdst_GameObject* bone) { SetFlagsOfList(bone, MDF_C_Flag_ObjectDeactivated, 0); });
}

void MDF_ClearObjectDeactivated(OBJ_tdst_GameObject* object, i32 bWithBones) {
  // Must be given the same bWithBones as the call that set the bit, or the modifiers of the bones
  // stay marked.
  if (!object) return;
  SetFlagsOfList(object, 0, MDF_C_Flag_ObjectDeactivated);
  if (bWithBones)
    ForEachBone(object, [](OBJ_tdst_GameObject* bone) { SetFlagsOfList(bone, 0, MDF_C_Flag_ObjectDeactivated); });
}


// ---------------------------------------------------------------------------
// Noise and vectors shared by the types.

float MATH_PerlinNoise1D(const MATH_tdst_PerlinNoise* tables, float x) {
  // The shift makes the cast below round down for x from -4096 up, where it would otherwise round
  // toward zero: -0.5 becomes 4095.5, cell 4095 with remainder 0.5. As 4096 is a multiple of 256,
  // the table index is the same as without it.
  const float t = x + 4096.0f;
  // Outside the integers' range (or of no number) the noise is 0.
  if (!(t > -2147483648.0f && t < 2147483648.0f)) return 0.0f;
  // The range test above comes first because casting a float outside the integer range is
  // undefined in C++.
  const i32 i = static_cast<i32>(t);
  const float r0 = t - static_cast<float>(i);
  const float r1 = r0 - 1.0f;
  // Each end of the cell contributes its gradient times the signed distance to it. At a whole x
  // the distance r0 and the blend s are both 0, so the noise is 0 there.
  const float u = r0 * tables->g1[tables->p[i & 255]];
  // The mask wraps the neighbour as well: after cell 255 comes 0, and the noise repeats every 256
  // units.
  const float v = r1 * tables->g1[tables->p[(i + 1) & 255]];
  // The smooth blend 3r² - 2r³ has no slope at either end, so cells join without a kink; r0 = 0.25
  // gives 0.15625 and 0.5 gives 0.5.
  const float s = r0 * r0 * (3.0f - 2.0f * r0);
  return u + s * (v - u);
}

float MATH_PerlinNoise2D(const MATH_tdst_PerlinNoise* tables, const float point[2]) {
  const float tx = point[0] + 4096.0f;
  const float ty = point[1] + 4096.0f;
  // Written as a negated test so that a NaN, which fails every comparison, also gives 0.
  if (!(tx > -2147483648.0f && tx < 2147483648.0f && ty > -2147483648.0f && ty < 2147483648.0f)) return 0.0f;
  const i32 ix = static_cast<i32>(tx);
  const i32 iy = static_cast<i32>(ty);
  const i32 bx0 = ix & 255, bx1 = (ix + 1) & 255;
  const i32 by0 = iy & 255, by1 = (iy + 1) & 255;
  // Distances to the near and far edge of the cell: 0.25 from one side is -0.75 from the other.
  const float rx0 = tx - static_cast<float>(ix), rx1 = rx0 - 1.0f;
  const float ry0 = ty - static_cast<float>(iy), ry1 = ry0 - 1.0f;
  const i32* p = tables->p;
  // The x cell is looked up first and the y cell is added to the result for a second lookup, so
  // each corner gets its own gradient from one table.
  const i32 i = p[bx0], j = p[bx1];
  // Permutation entries are 0 to 255 and the table repeats its first 258,
  // so these indices stay below 512.
  const float* g00 = tables->g2[p[i + by0]];
  const float* g10 = tables->g2[p[j + by0]];
  const float* g01 = tables->g2[p[i + by1]];
  const float* g11 = tables->g2[p[j + by1]];
  const float sx = rx0 * rx0 * (3.0f - 2.0f * rx0);
  const float sy = ry0 * ry0 * (3.0f - 2.0f * ry0);
  // Dot product of a corner's gradient with the offset from that corner to the point.
  float u = rx0 * g00[0] + ry0 * g00[1];
  float v = rx1 * g10[0] + ry0 * g10[1];
  // The two corners at the lower y are blended along x here and those at the higher y in b; the
  // last step blends the two along y.
  const float a = u + sx * (v - u);
  u = rx0 * g01[0] + ry1 * g01[1];
  v = rx1 * g11[0] + ry1 * g11[1];
  const float b = u + sx * (v - u);
  return a + sy * (b - a);
}

MATH_tdst_Vector* MATH_NormalizeVectorOrZero(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src) {
  // A zero vector has no direction and its length cannot be divided by, so it gives zero. The
  // comparison is exact: a very short vector still goes to MATH_NormalizeVector.
  if (src->x == 0.0f && src->y == 0.0f && src->z == 0.0f) {
    *dst = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return dst;
  }
  MATH_NormalizeVector(dst, src);
  return dst;
}
