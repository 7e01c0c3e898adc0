// Many springs from one modifier: type 33 swings some of the owner's gizmo
// matrices, type 34 draws the owner once per entry, each copy bent by its
// own spring and pushed by the objects that come close.
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/sndi.h"

// Both modifiers keep an array of entries with a spring in each, and share the templates that
// allocate, read, copy and free such arrays. Loading replaces the array and Reinit puts the
// entries back to their rest matrices. Each Apply builds an entry's world matrix, lets the spring
// solver change it in place, then multiplies by the parent's inverse to store the new local
// matrix. The gizmo type writes that result into the owner's matrix table. The instance type uses
// the owner's absolute matrix as scratch space, calls this draw pointer once per entry, and
// restores the matrix when the loop is over.
void (*MDF_gpfn_InstanceDraw)(OBJ_tdst_GameObject* object) = GRO_RenderObjectVisual;

namespace {

constexpr u32 kDrawBit = 0x8;
// The least stored entry of each type: a spring of version 0 without planes
// is 32 bytes; type 33 adds the gizmo word and a matrix, type 34 two
// matrices.
constexpr u64 kStoredSpring = 32;
// A stored matrix takes 68 bytes, the 16 floats and one type word that ReadMatrix consumes, so an
// entry needs at least 4 + 68 + 32 = 104 bytes.
constexpr u64 kStoredGizmoEntry = 4 + 68 + kStoredSpring;
constexpr u64 kStoredInstance = 68 + 68 + kStoredSpring;

MDF_tdst_GizmoSprings* Gizmos(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_GizmoSprings*>(m->p_Data.get()); }
MDF_tdst_SpringInstances* Instances(MDF_tdst_Modifier* m) {
  return static_cast<MDF_tdst_SpringInstances*>(m->p_Data.get());
}

void ReadMatrix(LOA_tdst_Cursor* c, MATH_tdst_Matrix* m) {
  float* f = MATH_pf_Floats(m);
  for (int i = 0; i < 16; ++i) f[i] = MDF_ReadF32(c);
  m->lType = MDF_ReadU32(c);
}

template <class E>
E* AllocEntries(u32 n) {
  // A count of 0 gives null, so a null array with a zero count is a normal state: FreeEntries
  // accepts it and the entry loops don't run.
  return n ? static_cast<E*>(MEM_AllocZeroed(static_cast<u32>(static_cast<u64>(n) * sizeof(E)))) : nullptr;
}

template <class E>
void FreeEntries(E* entries, u32 n) {
  if (!entries) return;
  // The plane data hangs off each entry, so it has to go before the array that holds the pointers
  // to it. Here n may count only entries whose spring has been initialised.
  for (u32 i = 0; i < n; ++i) MDF_Spring_FreePlanes(&entries[i].st_Spring);
  MEM_Free(entries);
}

template <class E>
E* CopyEntries(const E* source, u32 n) {
  if (!source || !n) return nullptr;
  E* e = AllocEntries<E>(n);
  for (u32 i = 0; i < n; ++i) {
    // The assignment brings over the matrices and plain fields. The spring is then copied by its
    // own function, because FreeEntries releases planes per entry and two arrays must not share
    // them.
    e[i] = source[i];
    MDF_Spring_Copy(&e[i].st_Spring, &source[i].st_Spring);
  }
  return e;
}

// The owner's gizmo matrix of the index, null past the owner's table.
MATH_tdst_Matrix* Gizmo(OBJ_tdst_GameObject* owner, u32 index) {
  OBJ_tdst_BodyParts* body = owner->pst_Body.get();
  OBJ_tdst_ExtraMatrices* x = body ? body->pst_ExtraMatrices.get() : nullptr;
  if (!x || !x->p_Array || index >= x->ul_Count) return nullptr;
  // The same p_Array has two layouts: a table of references when this flag is set, else matrices
  // placed one after another. A reference may itself be null, so callers test the result in both
  // cases.
  if (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs)
    return static_cast<OBJ_tdst_MatrixRef*>(x->p_Array.get())[index].pst_Matrix.get();
  return static_cast<MATH_tdst_Matrix*>(x->p_Array.get()) + index;
}

bool HasGizmos(OBJ_tdst_GameObject* owner) {
  // The matrix is tested here because both callers ask for the owner's absolute matrix right
  // afterwards. Gizmo checks the body and the table for itself.
  return owner && owner->pst_Matrix && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices);
}

const MATH_tdst_Vector* AxisRow(const MATH_tdst_Matrix* m, u32 flags) {
  // X wins when both axis flags are set, and K is the answer when neither is.
  return (flags & MDF_C_Spring_AxisX) ? &m->I : (flags & MDF_C_Spring_AxisY) ? &m->J : &m->K;
}

void StartPushSound(MDF_tdst_SpringInstances* d, OBJ_tdst_GameObject* o) {
  i32 free = -1;
  for (u32 i = 0; i < MDF_C_NbPushSounds; ++i) {
    // One sound per object: an object that still holds a slot starts nothing new. Otherwise the
    // last empty slot is taken (with 0 and 2 empty, slot 2), and when all are busy the push stays
    // silent.
    if (d->ast_Sounds[i].pst_Object.get() == o) return;
    if (!d->ast_Sounds[i].pst_Object) free = static_cast<i32>(i);
  }
  if (free < 0) return;
  d->ast_Sounds[free].pst_Object = o;
  d->ast_Sounds[free].l_PlayId = SNDI_PlayEditorEvent(o, 2, d->ul_SoundId, 0);
}

// Reads n stored entries (each its own head, then a spring); null with the
// cursor bad when the data runs out.
template <class E, class Head>
E* ReadEntries(LOA_tdst_Cursor* c, u32 n, Head head) {
  // For n = 0 this is null although nothing failed, so callers have to test the cursor and not the
  // pointer.
  E* e = AllocEntries<E>(n);
  u32 read = 0;
  for (; read < n && !c->b_Bad; ++read) {
    head(c, &e[read]);
    MDF_Spring_Init(&e[read].st_Spring);
    MDF_Spring_Read(&e[read].st_Spring, c);
  }
  if (!c->b_Bad) return e;
  // The increment runs after the body, so read includes the entry in which the data ran out. If
  // the third entry fails, read is 3 and the planes of all three are released.
  FreeEntries(e, read);
  return nullptr;
}

// A copy of a record of either type, with its own entries.
template <class D>
D* CopyRecord(const D* source) {
  auto* d = static_cast<D*>(MEM_AllocZeroed(sizeof(D)));
  *d = *source;
  // Until this line the copy still points at the source's entries; freeing it earlier would free
  // the source's array.
  d->pst_Entries = CopyEntries(source->pst_Entries.get(), source->ul_NbEntries);
  if (!d->pst_Entries) d->ul_NbEntries = 0;
  return d;
}

void ClearSounds(MDF_tdst_SpringInstances* d) {
  // This only forgets the slots; a sound that is playing is not stopped here.
  for (MDF_tdst_PushSound& s : d->ast_Sounds) s = MDF_tdst_PushSound{nullptr, -1};
}

}  // namespace

// ---------------------------------------------------------------------------
// Type 33.

void MDF_GizmoSprings_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  MDF_tdst_GizmoSprings* d;
  if (source) {
    d = CopyRecord(static_cast<const MDF_tdst_GizmoSprings*>(source));
  } else {
    d = static_cast<MDF_tdst_GizmoSprings*>(MEM_AllocZeroed(sizeof(MDF_tdst_GizmoSprings)));
    d->f_Word4 = 2.0f;
  }
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_GizmoSprings_Destroy(MDF_tdst_Modifier* modifier) {
  // The entries go first, since their pointer and count live in the record that the next call
  // frees.
  if (MDF_tdst_GizmoSprings* d = Gizmos(modifier)) FreeEntries(d->pst_Entries.get(), d->ul_NbEntries);
  MDF_FreeDataAndClear(modifier);
}

u32 MDF_GizmoSprings_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_GizmoSprings* d = Gizmos(modifier);
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // An unknown version consumes just its own four bytes and leaves the record as it was.
  if (version != 1) return 4;
  const u32 n = MDF_ReadU32(c);
  const u32 word = MDF_ReadU32(c);
  // The product is taken in 64 bits and checked before anything is allocated, so a damaged count
  // such as 0x10000000 can neither wrap to a small size nor ask for a huge block.
  if (c->b_Bad || static_cast<u64>(n) * kStoredGizmoEntry > c->Left()) {
    c->b_Bad = true;
    return 0;
  }
  auto* e = ReadEntries<MDF_tdst_GizmoSpring>(c, n, [](LOA_tdst_Cursor* c, MDF_tdst_GizmoSpring* e) {
    e->ul_Gizmo = MDF_ReadU32(c);
    ReadMatrix(c, &e->st_Rest);
  });
  if (c->b_Bad) return 0;
  // The old entries are dropped only once the new ones have been read in full, so a failed load
  // keeps the previous set.
  FreeEntries(d->pst_Entries.get(), d->ul_NbEntries);
  d->ul_NbEntries = n;
  d->pst_Entries = e;
  d->ul_Word2 = word;
  return MDF_UsedSince(c, start);
}

void MDF_GizmoSprings_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_GizmoSprings* d = Gizmos(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || !HasGizmos(owner)) return;
  const MATH_tdst_Matrix* O = OBJ_pst_GetAbsoluteMatrix(owner);
  for (u32 i = 0; i < d->ul_NbEntries; ++i) {
    MDF_tdst_GizmoSpring& e = d->pst_Entries.get()[i];
    MATH_tdst_Matrix* G = Gizmo(owner, e.ul_Gizmo);
    if (!G) continue;
    *G = e.st_Rest;
    MATH_tdst_Matrix W;
    // The gizmo already holds its rest matrix here, so the spring restarts from the rest pose as
    // the owner now places it in the world.
    MATH_MulMatrixMatrix(&W, G, O);
    MDF_Spring_Reinit(&e.st_Spring, &W, G, O);
  }
}

void MDF_GizmoSprings_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_GizmoSprings* d = Gizmos(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated) || !HasGizmos(owner)) return;
  const MATH_tdst_Matrix* O = OBJ_pst_GetAbsoluteMatrix(owner);
  MATH_tdst_Matrix Oi;
  // One inverse serves the whole loop, because the owner's matrix stays the same while its gizmos
  // are worked on.
  MATH_InvertMatrix(&Oi, O);
  for (u32 i = 0; i < d->ul_NbEntries; ++i) {
    MDF_tdst_GizmoSpring& e = d->pst_Entries.get()[i];
    MATH_tdst_Matrix* G = Gizmo(owner, e.ul_Gizmo);
    if (!G) continue;
    MATH_tdst_Matrix W;
    MATH_MulMatrixMatrix(&W, G, O);
    MDF_Spring_SolveInverse(&e.st_Spring, &W, &e.st_Rest, O, &Oi, owner, nullptr, 0);
    // W now holds the solved world pose; the owner's inverse brings it back into the owner's
    // space, which is how gizmo matrices are stored.
    MATH_MulMatrixMatrix(G, &W, &Oi);
  }
}

// ---------------------------------------------------------------------------
// Type 34.

void MDF_SpringInstances_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  MDF_tdst_SpringInstances* d;
  if (source) {
    d = CopyRecord(static_cast<const MDF_tdst_SpringInstances*>(source));
  } else {
    d = static_cast<MDF_tdst_SpringInstances*>(MEM_AllocZeroed(sizeof(MDF_tdst_SpringInstances)));
    // This is a squared distance, compared with a squared norm in Apply, so a reach of 3 units is
    // stored as 9.
    d->f_PushRadius2 = 1.0f;
    d->f_PushFactor = 2.0f;
    d->f_PushLift = -8.0f;
    d->ul_SoundId = MDF_C_NoSound;
    // Also squared: a push has to be longer than 15 to make a sound.
    d->f_SoundThreshold2 = 225.0f;
    ClearSounds(d);
  }
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_SpringInstances_Destroy(MDF_tdst_Modifier* modifier) {
  if (MDF_tdst_SpringInstances* d = Instances(modifier)) FreeEntries(d->pst_Entries.get(), d->ul_NbEntries);
  MDF_FreeDataAndClear(modifier);
}

u32 MDF_SpringInstances_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_SpringInstances* d = Instances(modifier);
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  if (version > 2) return 4;
  // Streams before version 2 carry no sound words, so the record's present values are kept for
  // them.
  u32 sound = d->ul_SoundId;
  float threshold = d->f_SoundThreshold2;
  if (version == 2) {
    sound = MDF_ReadU32(c);
    threshold = MDF_ReadF32(c);
  }
  const float radius = MDF_ReadF32(c);
  const float factor = MDF_ReadF32(c);
  const float lift = MDF_ReadF32(c);
  const u32 n = MDF_ReadU32(c);
  if (c->b_Bad || static_cast<u64>(n) * kStoredInstance > c->Left()) {
    c->b_Bad = true;
    return 0;
  }
  auto* e = ReadEntries<MDF_tdst_SpringInstance>(c, n, [](LOA_tdst_Cursor* c, MDF_tdst_SpringInstance* e) {
    ReadMatrix(c, &e->st_Rest);
    ReadMatrix(c, &e->st_Root);
  });
  if (c->b_Bad) return 0;
  FreeEntries(d->pst_Entries.get(), d->ul_NbEntries);
  d->ul_SoundId = sound;
  d->f_SoundThreshold2 = threshold;
  d->f_PushRadius2 = radius;
  d->f_PushFactor = factor;
  d->f_PushLift = lift;
  d->ul_NbEntries = n;
  d->pst_Entries = e;
  return MDF_UsedSince(c, start);
}

void MDF_SpringInstances_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_SpringInstances* d = Instances(modifier);
  if (!d) return;
  for (u32 i = 0; i < d->ul_NbEntries; ++i) {
    MDF_tdst_SpringInstance& e = d->pst_Entries.get()[i];
    e.st_Local = e.st_Rest;
    MATH_tdst_Matrix W;
    MATH_MulMatrixMatrix(&W, &e.st_Local, &e.st_Root);
    MDF_Spring_Reinit(&e.st_Spring, &W, &e.st_Local, &e.st_Root);
  }
  ClearSounds(d);
}

// Chooses how much work an entry gets: 1 is a full step with pushers, 2 a step without them, and 0
// no step at all. Closer than 8 units to the camera or 3 to the main actor gives 1. With no main
// actor the distance stays 0, which also gives 1.
i32 MDF_SpringInstance_Level(MDF_tdst_SpringInstance* e) {
  const MATH_tdst_Vector& r = e->st_Root.T;
  MATH_tdst_Vector d;
  if (GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData) {
    MATH_SubVector(&d, &dd->st_Camera.st_Matrix.T, &r);
    if (MATH_SqrNormVector(&d) < 64.0f) return 1;
  }
  float hero = 0.0f;
  if (OBJ_tdst_GameObject* h = OBJ_gpst_MainActor; h && h->pst_Matrix) {
    MATH_SubVector(&d, OBJ_pst_GetPosition(h), &r);
    hero = MATH_SqrNormVector(&d);
  }
  if (hero < 9.0f) return 1;
  const u32 flags = e->st_Spring.ul_Flags;
  const float a = MATH_DotProduct(AxisRow(&e->st_Local, flags), AxisRow(&e->st_Rest, flags));
  // With unit rows, a is the cosine between the present and the rest axis. At 0.995 the entry is
  // stopped and left alone, at 0.98 its speed is cleared but it still steps, and at 0.9 it keeps
  // its speed. The negated test also sends a value that is no number to the stop.
  if (!(a < 0.99f)) {
    e->st_Spring.st_TipSpeed = MATH_tdst_Vector{0, 0, 0};
    return 0;
  }
  if (a > 0.965f) e->st_Spring.st_TipSpeed = MATH_tdst_Vector{0, 0, 0};
  return 2;
}

void MDF_SpringInstances_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_SpringInstances* d = Instances(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || !owner || !owner->pst_Matrix) return;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(owner);
  // The bit is needed while the copies are drawn and is cleared after the loop. A deactivated
  // owner returns before that and keeps it set.
  if (visual) visual->ul_DrawMask |= kDrawBit;
  const MATH_tdst_Matrix saved = *OBJ_pst_GetAbsoluteMatrix(owner);
  if (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated) return;
  if (d->ul_SoundId != MDF_C_NoSound)
    for (MDF_tdst_PushSound& s : d->ast_Sounds)
      if (s.pst_Object && !SNDI_IsPlaying(s.l_PlayId)) s = MDF_tdst_PushSound{nullptr, -1};
  const COL_tdst_CollisionParts* parts = owner->pst_Behaviour ? owner->pst_Behaviour->pst_Collision.get() : nullptr;
  const COL_tdst_OverlapList* list = parts ? parts->pst_OverlapList.get() : nullptr;
  const P32<OBJ_tdst_GameObject>* pushers = list ? list->dpst_Objects.get() : nullptr;
  const u32 nbPushers = pushers ? list->ul_Count : 0;
  MATH_tdst_Matrix* O = OBJ_pst_GetAbsoluteMatrix(owner);
  for (u32 i = 0; i < d->ul_NbEntries; ++i) {
    MDF_tdst_SpringInstance& e = d->pst_Entries.get()[i];
    // A root's scale is left out of the step and put back on the root and
    // the drawn matrix after it (a root without one: its scale words cleared).
    const bool scaled = (e.st_Root.lType & MATH_Ci_Scale) != 0;
    MATH_tdst_Vector scale{1.0f, 1.0f, 1.0f};
    if (scaled) MATH_GetScale(&scale, &e.st_Root);
    // The multiplications and inverses below have to see the root without scale. Its flag and
    // values come back after the step, since the root is kept for the next call.
    e.st_Root.lType &= ~MATH_Ci_Scale;
    MATH_tdst_Matrix W, Ri;
    MATH_MulMatrixMatrix(&W, &e.st_Local, &e.st_Root);
    MATH_InvertMatrix(&Ri, &e.st_Rest);
    const i32 level = MDF_SpringInstance_Level(&e);
    if (level != 0) {
      MATH_tdst_Vector push{0, 0, 0};
      if (level == 1)
        for (u32 k = 0; k < nbPushers; ++k) {
          const u32 word = pushers[k].word();
          OBJ_tdst_GameObject* o = pushers[k].get();
          // The raw word is tested as well as the pointer, because the overlap table can contain
          // entries marked empty.
          if (!o || TAB_IsEmptyEntry(word) || o == owner || !o->pst_Matrix) continue;
          MATH_tdst_Vector dist;
          MATH_SubVector(&dist, &W.T, OBJ_pst_GetPosition(o));
          if (!(MATH_SqrNormVector(&dist) < d->f_PushRadius2)) continue;
          if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body || !o->pst_Body->pst_Dyna) continue;
          MATH_tdst_Vector q;
          AI_GetDynSpeed(o->pst_Body->pst_Dyna.get(), &q);
          MATH_ScaleEqualVector(&q, d->f_PushFactor);
          // With a factor of 2 and a lift of -8, a speed of (3, 0, 0) gives (6, 0, -8), squared
          // length 100 and no sound at a threshold of 225. A speed of (7, 0, 0) gives 260 and
          // starts one.
          q.z += d->f_PushLift;
          MATH_AddEqualVector(&push, &q);
          if (d->ul_SoundId != MDF_C_NoSound && MATH_SqrNormVector(&q) > d->f_SoundThreshold2) StartPushSound(d, o);
        }
      MATH_tdst_Matrix Rooti;
      MATH_InvertMatrix(&Rooti, &e.st_Root);
      MDF_Spring_SolveInverse(&e.st_Spring, &W, &e.st_Rest, &e.st_Root, &Rooti, owner, &push, level == 2);
      MATH_MulMatrixMatrix(&e.st_Local, &W, &Rooti);
    }
    // Undoing the rest pose first means an entry at rest is drawn exactly with its root's
    // orientation, and only the bend away from rest shows. This also runs at level 0, using the
    // stored local matrix.
    MATH_MulMatrixMatrix(O, &Ri, &W);
    O->T = e.st_Root.T;
    O->lType |= MATH_Ci_Translation;
    if (scaled) {
      MATH_SetScale(&e.st_Root, &scale);
      MATH_SetScale(O, &scale);
    } else {
      e.st_Root.Sx = e.st_Root.Sy = e.st_Root.Sz = 0.0f;
      O->Sx = O->Sy = O->Sz = 0.0f;
      O->lType &= ~MATH_Ci_Scale;
    }
    // The draw has to happen inside the loop, because the next entry overwrites the same owner
    // matrix.
    MDF_gpfn_InstanceDraw(owner);
  }
  if (visual) visual->ul_DrawMask &= ~kDrawBit;
  *O = saved;
}
