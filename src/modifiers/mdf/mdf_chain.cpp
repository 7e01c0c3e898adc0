// The particle chain (type 10): up to 50 objects of a group hang from an
// anchor and swing behind the owner. Verlet steps under gravity, per-node
// forces and one-step impulses, five rounds of distance constraints with a
// floor, then every node's axes are rebuilt along the chain.
#include <cmath>

#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

// Moves a row of game objects as a hanging chain by writing straight into their absolute matrices.
// Create and Load store group indices, and Resolve turns these into object and matrix pointers, so
// MDF_ParticleChain_Reinit must run after a load for the chain to find its nodes. Script calls add
// to two arrays that the next step reads: constant forces stay until cleared, impulses are used
// up. MDF_ParticleChain_Apply then undoes the owner's carry, integrates, applies the floor and
// lengths, and rebuilds the axes. A rewind suspends the steps, and the first step after it is
// handled apart.
constexpr u32 kMax = MDF_C_ChainMaxElements;
constexpr int kRounds = 5;

MDF_tdst_ParticleChain* ChainOf(MDF_tdst_Modifier* m) {
  return static_cast<MDF_tdst_ParticleChain*>(m->p_Data.get());
}

// Bounds every walk over the fixed arrays, even if the stored count is larger.
u32 NodeCount(const MDF_tdst_ParticleChain* d) { return d->ul_NbNodes < kMax ? d->ul_NbNodes : kMax; }

// The nodes a step moves: those before the first one without an object.
u32 ResolvedCount(const MDF_tdst_ParticleChain* d) {
  // A gap ends the chain: with nodes 0, 1 and 3 found but 2 missing, only two nodes move.
  u32 n = 0;
  while (n < NodeCount(d) && d->apst_Node[n] && d->apst_NodeMatrix[n]) ++n;
  return n;
}

// A reference into the object's own matrix, so assigning to it moves the object at once.
MATH_tdst_Vector& NodePos(MDF_tdst_ParticleChain* d, u32 i) { return d->apst_NodeMatrix[i]->T; }

// Gives -1 for a null or foreign object, which makes the script calls below do nothing.
i32 NodeIndex(MDF_tdst_ParticleChain* d, OBJ_tdst_GameObject* node) {
  if (!d || !node) return -1;
  for (u32 i = 0; i < NodeCount(d); ++i)
    if (d->apst_Node[i].get() == node) return static_cast<i32>(i);
  return -1;
}

OBJ_tdst_GameObject* Member(GRP_tdst_Group* group, i32 index) {
  TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(group, static_cast<u32>(index));
  return (e && !TAB_IsEmptyEntry(e->ul_Key)) ? plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key) : nullptr;
}

void Resolve(MDF_tdst_Modifier* modifier, MDF_tdst_ParticleChain* d) {
  // Positions may have changed freely, so the next step must take each node as being at rest.
  d->ul_Flags |= MDF_C_Chain_ResetPrev;
  GRP_tdst_Group* group = MDF_GetModifierGroup(modifier);
  if (!group) return;
  for (u32 i = 0; i < NodeCount(d); ++i) {
    OBJ_tdst_GameObject* o = Member(group, d->al_NodeIndex[i]);
    // An object without a matrix counts as missing, because the step writes through that pointer.
    d->apst_Node[i] = (o && o->pst_Matrix) ? o : nullptr;
    d->apst_NodeMatrix[i] = (o && o->pst_Matrix) ? OBJ_pst_GetAbsoluteMatrix(o) : nullptr;
  }
  // If the index is -1 or leads to no usable object, the anchor stays as it was, which is the
  // owner after Create or Load.
  if (d->l_AnchorIndex != -1)
    if (OBJ_tdst_GameObject* a = Member(group, d->l_AnchorIndex); a && a->pst_Matrix) d->pst_Anchor = a;
}

MATH_tdst_Vector Normalised(const MATH_tdst_Vector& v) {
  MATH_tdst_Vector out;
  MATH_NormalizeVectorOrZero(&out, &v);
  return out;
}

MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  MATH_tdst_Vector out;
  MATH_CrossProduct(&out, &a, &b);
  return out;
}

// Draws the nodes toward the plane through the owner's position with normal st_PlaneNormal, and
// damps their motion across it.
void PlaneForce(MDF_tdst_ParticleChain* d, OBJ_tdst_GameObject* owner, u32 n) {
  const MATH_tdst_Vector& normal = d->st_PlaneNormal;
  for (u32 i = 0; i < n; ++i) {
    MATH_tdst_Vector disp, rel;
    MATH_SubVector(&disp, &NodePos(d, i), &d->ast_PrevPos[i]);
    // Moving the previous position halfway up along the normal halves the speed across the plane:
    // a displacement of 2 becomes 1. Motion within the plane is untouched.
    MATH_AddScaleVector(&d->ast_PrevPos[i], &d->ast_PrevPos[i], &normal, 0.5f * MATH_DotProduct(&disp, &normal));
    MATH_SubVector(&rel, &NodePos(d, i), OBJ_pst_GetPosition(owner));
    const float t = MATH_DotProduct(&rel, &normal);
    // The pull stiffens tenfold beyond 7 units: t = 5 gives -50, t = 8 gives -800.
    const float k = (t > 7.0f || t < -7.0f) ? 100.0f : 10.0f;
    // Apply has already used and cleared the impulses when this runs, so the pull acts in the next
    // step.
    MATH_AddScaleVector(&d->ast_Impulse[i], &d->ast_ConstantForce[i], &normal, -k * t);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Script accessors.

void MDF_ParticleChain_ClearForces(MDF_tdst_ParticleChain* d) {
  if (!d) return;
  for (u32 i = 0; i < NodeCount(d); ++i) d->ast_ConstantForce[i] = MATH_tdst_Vector{0, 0, 0};
}

// Weights pile up and last: two calls with 5 pull with 10 in each step until ClearForces or
// Reinit.
void MDF_ParticleChain_AddWeight(MDF_tdst_ParticleChain* d, OBJ_tdst_GameObject* node, float weight) {
  const i32 i = NodeIndex(d, node);
  if (i >= 0) d->ast_ConstantForce[i].z -= weight;
}

void MDF_ParticleChain_AddImpulse(MDF_tdst_ParticleChain* d, OBJ_tdst_GameObject* node,
                                  const MATH_tdst_Vector* impulse) {
  const i32 i = NodeIndex(d, node);
  // A frame of no time gives no impulse (it would be infinite).
  if (i < 0 || ENG_gf_FrameTime == 0.0f) return;
  // The step multiplies forces by the time squared, so dividing once here turns the impulse into a
  // change of speed. At a frame time of 0.02 an impulse of 3 becomes a force of 150, which moves
  // the node 150 * 0.0004 = 0.06, or 3 * 0.02.
  MATH_AddScaleVector(&d->ast_Impulse[i], &d->ast_Impulse[i], impulse, 1.0f / ENG_gf_FrameTime);
}

void MDF_ParticleChain_AddWeightAndImpulse(MDF_tdst_ParticleChain* d, OBJ_tdst_GameObject* node,
                                           const MATH_tdst_Vector* impulse, float weight) {
  MDF_ParticleChain_AddWeight(d, node, weight);
  MDF_ParticleChain_AddImpulse(d, node, impulse);
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_ParticleChain_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_ParticleChain*>(MEM_AllocZeroed(sizeof(MDF_tdst_ParticleChain)));
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
  if (source) {
    std::memcpy(static_cast<void*>(d), source, sizeof(MDF_tdst_ParticleChain));
  } else {
    d->l_AnchorIndex = -1;
    // By default node i is member i of the group. The node count is still zero, so the Resolve
    // call below only marks the previous positions for a reset.
    for (u32 i = 0; i < kMax; ++i) d->al_NodeIndex[i] = static_cast<i32>(i);
    Resolve(modifier, d);
  }
  // A copied record still names the source's owner and anchor; both are replaced here.
  d->pst_Owner = object;
  d->pst_Anchor = object;
  if (object && object->pst_Matrix) d->st_LastOwnerPos = *OBJ_pst_GetPosition(object);
}

u32 MDF_ParticleChain_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_ParticleChain* d = ChainOf(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // Version 0 has no body, so the chain keeps its present settings.
  if (version == 0) return MDF_UsedSince(c, start);
  const float segment = MDF_ReadF32(c);
  MATH_tdst_Vector gravity{0, 0, 0};
  // Version 1 stores only the vertical part of gravity; the other two stay zero.
  if (version == 1) {
    gravity.z = MDF_ReadF32(c);
  } else {
    gravity = MDF_ReadVector(c);
  }
  const float valueC = MDF_ReadF32(c);
  const float floorZ = MDF_ReadF32(c);
  const float valueB = MDF_ReadF32(c);
  const float valueA = MDF_ReadF32(c);
  const u32 flags = MDF_ReadU32(c);
  const u32 nodes = MDF_ReadU32(c);
  const i32 anchor = static_cast<i32>(MDF_ReadU32(c));
  i32 index[kMax];
  // The full table is read whatever the node count says, since the stream holds all the entries.
  for (i32& i : index) i = static_cast<i32>(MDF_ReadU32(c));
  // Nothing has been stored so far, so a short stream leaves the chain as it was.
  if (c->b_Bad) return 0;
  d->f_SegmentLength = segment;
  d->st_Gravity = gravity;
  d->f_ChainValueC = valueC;
  d->f_FloorZ = floorZ;
  d->f_ChainValueB = valueB;
  d->f_ChainValueA = valueA;
  d->ul_Flags = flags;
  // The record holds 50 nodes: a larger count is cut here.
  d->ul_NbNodes = nodes < kMax ? nodes : kMax;
  d->l_AnchorIndex = anchor;
  std::memcpy(d->al_NodeIndex, index, sizeof index);
  d->pst_Owner = modifier->pst_Owner;
  // The anchor falls back to the owner until Resolve looks up the index just loaded.
  d->pst_Anchor = modifier->pst_Owner;
  return MDF_UsedSince(c, start);
}

void MDF_ParticleChain_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_ParticleChain* d = ChainOf(modifier);
  if (!d) return;
  if (d->ul_NbNodes > kMax) d->ul_NbNodes = kMax;
  for (u32 i = 0; i < kMax; ++i) d->ast_Force[i] = d->ast_ConstantForce[i] = d->ast_Impulse[i] = MATH_tdst_Vector{0, 0, 0};
  Resolve(modifier, d);
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  // Without this the first step would take the whole distance from the old position as the owner's
  // carry.
  if (owner && owner->pst_Matrix) d->st_LastOwnerPos = *OBJ_pst_GetPosition(owner);
  d->b_AfterRewind = 0;
  // The plane force does not outlast a reinit and has to be switched on again.
  d->ul_Flags &= ~MDF_C_Chain_PlaneForce;
}

void MDF_ParticleChain_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_ParticleChain* d = ChainOf(modifier);
  OBJ_tdst_GameObject* owner = d ? d->pst_Owner.get() : nullptr;
  OBJ_tdst_GameObject* anchor = d ? d->pst_Anchor.get() : nullptr;
  if (!owner || !owner->pst_Matrix || !anchor || !anchor->pst_Matrix) return;
  const u32 n = ResolvedCount(d);
  float dt = ENG_gf_FrameTime;
  // A frame of no time is stepped as a sixtieth of a second.
  if (dt == 0.0f) dt = 0.016666668f;
  if (VCR_IsRewinding()) {
    d->b_AfterRewind = 1;
    // Keeps the previous positions level with the nodes, so no speed builds up while they are
    // moved by the rewind.
    for (u32 i = 0; i < n; ++i) d->ast_PrevPos[i] = NodePos(d, i);
    return;
  }
  MATH_tdst_Vector remembered[kMax];
  if (d->b_AfterRewind) {
    if (VCR_gpst_Recorder) dt *= VCR_gpst_Recorder->f_RewindSpeed;
    // The places before the step are kept, because the end of this method puts the nodes back
    // there.
    for (u32 i = 0; i < n; ++i) remembered[i] = NodePos(d, i);
  }
  OBJ_ComputeHierarchyMatrix(owner, OBJ_pst_GetAbsoluteMatrix(owner), true);

  // The hierarchy pass carried the nodes with the owner; take the carry back
  // so that they keep their inertia in world space.
  MATH_tdst_Vector carry;
  MATH_SubVector(&carry, OBJ_pst_GetPosition(owner), &d->st_LastOwnerPos);
  // If the owner went from x = 10 to 12, a node carried from 5 to 7 is set back to 5; the
  // constraints then pull it along.
  if (MATH_SqrNormVector(&carry) > 0.0f && MATH_IsFiniteVector(&carry))
    for (u32 i = 0; i < n; ++i) {
      MATH_tdst_Vector at;
      MATH_SubVector(&at, &NodePos(d, i), &carry);
      if (MATH_IsFiniteVector(&at)) NodePos(d, i) = at;
    }
  if (anchor != owner) OBJ_ComputeHierarchyMatrix(anchor, OBJ_pst_GetAbsoluteMatrix(anchor), true);

  for (u32 i = 0; i < n; ++i) {
    MATH_AddVector(&d->ast_Force[i], &d->ast_ConstantForce[i], &d->st_Gravity);
    MATH_AddEqualVector(&d->ast_Force[i], &d->ast_Impulse[i]);
    // Cleared as soon as it is summed, so an impulse counts for one step only.
    d->ast_Impulse[i] = MATH_tdst_Vector{0, 0, 0};
  }
  if (d->ul_Flags & MDF_C_Chain_PlaneForce) PlaneForce(d, owner, n);

  const float dt2 = dt * dt;
  for (u32 i = 0; i < n; ++i) {
    MATH_tdst_Vector& p = NodePos(d, i);
    // With equal positions the formula below has no speed term and only the force moves the node.
    if (d->ul_Flags & MDF_C_Chain_ResetPrev) d->ast_PrevPos[i] = p;
    MATH_tdst_Vector next;
    next.x = 2.0f * p.x - d->ast_PrevPos[i].x + d->ast_Force[i].x * dt2;
    next.y = 2.0f * p.y - d->ast_PrevPos[i].y + d->ast_Force[i].y * dt2;
    next.z = 2.0f * p.z - d->ast_PrevPos[i].z + d->ast_Force[i].z * dt2;
    // Values from data never put a node at a non-number.
    if (!MATH_IsFiniteVector(&next)) next = p;
    d->ast_PrevPos[i] = p;
    p = next;
  }
  // Cleared after the loop, because each node has to see the flag.
  d->ul_Flags &= ~MDF_C_Chain_ResetPrev;

  // The floor comes first in a round and the lengths after it, so where the two conflict the last
  // word goes to the segment length.
  for (int round = 0; round < kRounds; ++round) {
    if (std::isfinite(d->f_FloorZ))
      for (u32 i = 0; i < n; ++i)
        if (NodePos(d, i).z < d->f_FloorZ) NodePos(d, i).z = d->f_FloorZ;
    MATH_tdst_Vector P = *OBJ_pst_GetPosition(anchor);
    MATH_tdst_Vector* prev = nullptr;
    for (u32 i = 0; i < n; ++i) {
      MATH_tdst_Vector& pos = NodePos(d, i);
      MATH_tdst_Vector delta;
      MATH_SubVector(&delta, &P, &pos);
      float e = MATH_NormVector(&delta) - d->f_SegmentLength;
      const MATH_tdst_Vector nrm = Normalised(delta);
      // The anchor cannot move, so the first node takes the whole error and later pairs share it.
      // For a length of 10 and a distance of 14, the first node moves 4, while in a later pair
      // each moves 2.
      if (i > 0) e *= 0.5f;
      // Values from data never put a node at a non-number.
      MATH_tdst_Vector movedPrev = prev ? *prev : MATH_tdst_Vector{0, 0, 0}, movedPos;
      if (i > 0) MATH_AddScaleVector(&movedPrev, prev, &nrm, -e);
      MATH_AddScaleVector(&movedPos, &pos, &nrm, e);
      // Both ends move or neither does, so a bad value cannot leave a pair half corrected.
      if (MATH_IsFiniteVector(&movedPos) && MATH_IsFiniteVector(&movedPrev)) {
        if (i > 0) *prev = movedPrev;
        pos = movedPos;
      }
      // The next segment is measured from the corrected place, so a correction runs down the chain
      // within one round.
      P = pos;
      prev = &pos;
    }
  }

  const MATH_tdst_Matrix* M = OBJ_pst_GetAbsoluteMatrix(anchor);
  for (u32 i = 0; i < n; ++i) {
    MATH_tdst_Matrix* node = d->apst_NodeMatrix[i].get();
    MATH_tdst_Vector x, y, z, to;
    // Here y points back to the predecessor; in the other case z points away from it.
    if (d->ul_Flags & MDF_C_Chain_OrientY) {
      MATH_SubVector(&to, &M->T, &node->T);
      y = Normalised(to);
      z = Normalised(Cross(M->I, y));
      x = Cross(y, z);
    } else {
      MATH_SubVector(&to, &node->T, &M->T);
      z = Normalised(to);
      y = Normalised(Cross(z, M->I));
      x = Cross(y, z);
    }
    // A node on its anchor, or values of no number, keep their axes.
    if (MATH_IsFiniteVector(&x) && MATH_IsFiniteVector(&y) && MATH_IsFiniteVector(&z) &&
        MATH_SqrNormVector(&x) > 0.5f && MATH_SqrNormVector(&z) > 0.5f) {
      node->I = x;
      node->J = y;
      node->K = z;
      node->lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
      // The step wrote the absolute matrix directly, so the local one has to be derived again to
      // match it.
      OBJ_ComputeLocalFromGlobal(d->apst_Node[i].get());
    }
    M = node;
  }
  d->st_LastOwnerPos = *OBJ_pst_GetPosition(owner);
  if (d->b_AfterRewind) {
    d->b_AfterRewind = 0;
    for (u32 i = 0; i < n; ++i) {
      // The stepped place becomes the previous one and the node returns to where it was. The next
      // step therefore sees the opposite speed: a node that went from 5 to 6 now heads for 4.
      d->ast_PrevPos[i] = NodePos(d, i);
      NodePos(d, i) = remembered[i];
    }
  }
}
