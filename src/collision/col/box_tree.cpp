// Box tree over the triangles of a collision mesh: a flat array of
// axis-aligned boxes, each listing (per element) the triangles overlapping
// it. Built from one box around the whole mesh, split until every box holds
// at most 75 triangles, then pruned and tightened.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "collision/col/box_tree.h"
#include "engine/obj/obj.h"

namespace {


// The mesh's tree slot in the layout; only the collision layout exists.
P32<COL_tdst_CobCellTable>* TreeSlot(void* mesh, bool bCollisionLayout) {
  if (!mesh || !bCollisionLayout) return nullptr;
  return &static_cast<COL_tdst_CobMesh*>(mesh)->pst_CellTable;
}

u32 ElementCount(void* mesh, bool bCollisionLayout) {
  if (!mesh || !bCollisionLayout) return 0;
  return static_cast<COL_tdst_CobMesh*>(mesh)->ul_NbElements;
}

u32 TriangleCount(void* mesh, u32 element, bool bCollisionLayout) {
  if (element >= ElementCount(mesh, bCollisionLayout)) return 0;
  return static_cast<COL_tdst_CobMesh*>(mesh)->dst_Elements[element].uw_NbTriangles;
}

// Frees what the node owns, each entry's triangle array and then the entry array. The node itself
// is part of the tree's array and stays, box included.
void FreeLists(COL_tdst_CobCell* node) {
  if (COL_tdst_CobCellEntry* lists = node->dst_Entries) {
    for (i32 l = 0; l < node->l_NbEntries; ++l) MEM_Free(lists[l].puw_Triangles.get());
    MEM_Free(lists);
  }
  node->dst_Entries = nullptr;
  node->l_NbEntries = 0;
}

u32 NodeTriangles(const COL_tdst_CobCell& node) {
  u32 n = 0;
  for (i32 l = 0; l < node.l_NbEntries; ++l) n += node.dst_Entries[l].uw_NbTriangles;
  return n;
}

// The node array starts with room for 50 nodes; whenever the count passes
// a multiple of 50 it is reallocated to the new count plus 50, so that it
// always holds the count (a split adds at most 8).
void GrowNodes(COL_tdst_CobCellTable* tree, u32 oldCount, u32 newCount) {
  // Integer division turns the counts into blocks of 50. From 46 to 48 both give 0 and nothing
  // happens; from 46 to 54 the block changes and the array grows to 104 nodes, enough until the
  // count reaches 100.
  if (oldCount / COL_C_BoxTreeGrowth == newCount / COL_C_BoxTreeGrowth) return;
  u32 capacity = newCount + COL_C_BoxTreeGrowth;
  auto* nodes = static_cast<COL_tdst_CobCell*>(Allocator::ReallocOrThrow(
      MEM_GetDefaultAllocator(), tree->dst_Cells.get(), capacity * static_cast<u32>(sizeof(COL_tdst_CobCell))));
  std::memset(static_cast<void*>(nodes + oldCount), 0, (capacity - oldCount) * sizeof(COL_tdst_CobCell));
  // The array may have moved, so callers have to read dst_Cells again.
  tree->dst_Cells = nodes;
}

// Centre-relative outcodes of Voorhies' test over a box of half-extents h.
u32 FacePlane(const MATH_tdst_Vector& p, const MATH_tdst_Vector& h) {
  // One bit per face the point lies beyond; 0 means inside or exactly on the surface, as the
  // comparisons are strict. With h = (1, 1, 1) the point (2, 0, -3) gives 0x01 | 0x20 = 0x21.
  u32 out = 0;
  if (p.x > h.x) out |= 0x01;
  if (p.x < -h.x) out |= 0x02;
  if (p.y > h.y) out |= 0x04;
  if (p.y < -h.y) out |= 0x08;
  if (p.z > h.z) out |= 0x10;
  if (p.z < -h.z) out |= 0x20;
  return out;
}

// Tests the twelve 45 degree planes that touch the box along its edges. With h = (1, 1, 1) the
// point (1.5, 1.5, 0) gives 3 > 2 for x + y and sets 0x001.
u32 Bevel2D(const MATH_tdst_Vector& p, const MATH_tdst_Vector& h) {
  u32 out = 0;
  float xy = h.x + h.y, xz = h.x + h.z, yz = h.y + h.z;
  if (p.x + p.y > xy) out |= 0x001;
  if (p.x - p.y > xy) out |= 0x002;
  if (-p.x + p.y > xy) out |= 0x004;
  if (-p.x - p.y > xy) out |= 0x008;
  if (p.x + p.z > xz) out |= 0x010;
  if (p.x - p.z > xz) out |= 0x020;
  if (-p.x + p.z > xz) out |= 0x040;
  if (-p.x - p.z > xz) out |= 0x080;
  if (p.y + p.z > yz) out |= 0x100;
  if (p.y - p.z > yz) out |= 0x200;
  if (-p.y + p.z > yz) out |= 0x400;
  if (-p.y - p.z > yz) out |= 0x800;
  return out;
}

// The same for eight slanted planes, each touching the box at one corner.
u32 Bevel3D(const MATH_tdst_Vector& p, const MATH_tdst_Vector& h) {
  u32 out = 0;
  float s = h.x + h.y + h.z;
  if (p.x + p.y + p.z > s) out |= 0x01;
  if (p.x + p.y - p.z > s) out |= 0x02;
  if (p.x - p.y + p.z > s) out |= 0x04;
  if (p.x - p.y - p.z > s) out |= 0x08;
  if (-p.x + p.y + p.z > s) out |= 0x10;
  if (-p.x + p.y - p.z > s) out |= 0x20;
  if (-p.x - p.y + p.z > s) out |= 0x40;
  if (-p.x - p.y - p.z > s) out |= 0x80;
  return out;
}

MATH_tdst_Vector Lerp(float a, const MATH_tdst_Vector& p1, const MATH_tdst_Vector& p2) {
  return {p1.x + a * (p2.x - p1.x), p1.y + a * (p2.y - p1.y), p1.z + a * (p2.z - p1.z)};
}

// The mask leaves out the face whose plane the point was computed on, since rounding could put it
// a hair outside that face.
bool CheckPoint(const MATH_tdst_Vector& p1, const MATH_tdst_Vector& p2, float alpha, u32 mask,
                const MATH_tdst_Vector& h) {
  return (FacePlane(Lerp(alpha, p1, p2), h) & mask) == 0;
}

// The points where the edge meets the face planes it crosses, tested
// against the other faces.
bool CheckLine(const MATH_tdst_Vector& p1, const MATH_tdst_Vector& p2, u32 diff, const MATH_tdst_Vector& h) {
  // Callers pass edges whose end codes share no bit, so a bit in diff means exactly one end is
  // beyond that face. The divisor is then not zero and alpha lies between 0 and 1: from p1.x = -1
  // to p2.x = 3 with h.x = 1 it is 2 / 4 = 0.5.
  if ((diff & 0x01) && CheckPoint(p1, p2, (h.x - p1.x) / (p2.x - p1.x), 0x3E, h)) return true;
  if ((diff & 0x02) && CheckPoint(p1, p2, (-h.x - p1.x) / (p2.x - p1.x), 0x3D, h)) return true;
  if ((diff & 0x04) && CheckPoint(p1, p2, (h.y - p1.y) / (p2.y - p1.y), 0x3B, h)) return true;
  if ((diff & 0x08) && CheckPoint(p1, p2, (-h.y - p1.y) / (p2.y - p1.y), 0x37, h)) return true;
  if ((diff & 0x10) && CheckPoint(p1, p2, (h.z - p1.z) / (p2.z - p1.z), 0x2F, h)) return true;
  if ((diff & 0x20) && CheckPoint(p1, p2, (-h.z - p1.z) / (p2.z - p1.z), 0x1F, h)) return true;
  return false;
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The value is 0.0001, an absolute tolerance that does not scale with the mesh.
constexpr float kEps = 10e-5f;

// Two bits per component: one for below the tolerance, one for above its negative. A component
// near zero sets both and so agrees with either sign. For (0.5, 0, -0.5) the result is 32 | 2 | 16
// | 1 = 51.
u32 Sign3(const MATH_tdst_Vector& a) {
  return (a.x < kEps ? 4u : 0u) | (a.x > -kEps ? 32u : 0u) | (a.y < kEps ? 2u : 0u) | (a.y > -kEps ? 16u : 0u) |
         (a.z < kEps ? 1u : 0u) | (a.z > -kEps ? 8u : 0u);
}

// Whether a point of the triangle's plane lies inside the triangle.
bool PointInTriangle(const MATH_tdst_Vector& p, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b,
                     const MATH_tdst_Vector& c) {
  if (p.x > std::fmax(a.x, std::fmax(b.x, c.x)) || p.y > std::fmax(a.y, std::fmax(b.y, c.y)) ||
      p.z > std::fmax(a.z, std::fmax(b.z, c.z)) || p.x < std::fmin(a.x, std::fmin(b.x, c.x)) ||
      p.y < std::fmin(a.y, std::fmin(b.y, c.y)) || p.z < std::fmin(a.z, std::fmin(b.z, c.z)))
    return false;
  u32 s12 = Sign3(Cross(Sub(a, b), Sub(a, p)));
  u32 s23 = Sign3(Cross(Sub(b, c), Sub(b, p)));
  u32 s31 = Sign3(Cross(Sub(c, a), Sub(c, p)));
  return (s12 & s23 & s31) != 0;
}

}  // namespace

// Goes from cheap tests to costly ones: vertices inside the box, planes with all three vertices
// beyond them, edges against faces, and last the box diagonals against the triangle's interior.
// Touching counts as overlap, so a triangle lying in a split plane goes to the boxes on both
// sides.
bool COL_TriangleOverlapsBox(const MATH_tdst_Vector* v0, const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2,
                             const MATH_tdst_Vector* min, const MATH_tdst_Vector* max) {
  MATH_tdst_Vector centre{(min->x + max->x) * 0.5f, (min->y + max->y) * 0.5f, (min->z + max->z) * 0.5f};
  MATH_tdst_Vector h{(max->x - min->x) * 0.5f, (max->y - min->y) * 0.5f, (max->z - min->z) * 0.5f};
  MATH_tdst_Vector a = Sub(*v0, centre), b = Sub(*v1, centre), c = Sub(*v2, centre);

  u64 ca = FacePlane(a, h), cb = FacePlane(b, h), cc = FacePlane(c, h);
  if (!ca || !cb || !cc) return true;
  if (ca & cb & cc) return false;
  // Each family of planes gets its own bit range: faces 0 to 5, edges 8 to 19, corners 24 to 31.
  // Without the shifts, bits of different planes would coincide in the AND tests.
  ca |= static_cast<u64>(Bevel2D(a, h)) << 8;
  cb |= static_cast<u64>(Bevel2D(b, h)) << 8;
  cc |= static_cast<u64>(Bevel2D(c, h)) << 8;
  if (ca & cb & cc) return false;
  ca |= static_cast<u64>(Bevel3D(a, h)) << 24;
  cb |= static_cast<u64>(Bevel3D(b, h)) << 24;
  cc |= static_cast<u64>(Bevel3D(c, h)) << 24;
  if (ca & cb & cc) return false;

  if (!(ca & cb) && CheckLine(a, b, static_cast<u32>(ca | cb), h)) return true;
  if (!(ca & cc) && CheckLine(a, c, static_cast<u32>(ca | cc), h)) return true;
  if (!(cb & cc) && CheckLine(b, c, static_cast<u32>(cb | cc), h)) return true;

  // The four box diagonals against the triangle's plane.
  MATH_tdst_Vector n = Cross(Sub(a, b), Sub(a, c));
  float d = n.x * a.x + n.y * a.y + n.z * a.z;
  const float signs[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
  // Catches a triangle that the box pierces without touching its edges. Each diagonal runs through
  // the centre from t = -1 to t = 1, so four cover the eight corners. For h = (1, 1, 1) and the
  // plane z = 0.5, with n = (0, 0, 1) and d = 0.5, the first gives t = 0.5 and the hit (0.5, 0.5,
  // 0.5).
  for (const auto& s : signs) {
    MATH_tdst_Vector dir{s[0] * h.x, s[1] * h.y, s[2] * h.z};
    float denom = n.x * dir.x + n.y * dir.y + n.z * dir.z;
    // The diagonal is parallel to the plane or nearly so. A triangle without area has n = 0 and
    // skips all four.
    if (std::fabs(denom) <= kEps) continue;
    float t = d / denom;
    if (std::fabs(t) > 1.0f) continue;
    MATH_tdst_Vector hit{t * dir.x, t * dir.y, t * dir.z};
    if (PointInTriangle(hit, a, b, c)) return true;
  }
  return false;
}

// The results point into the mesh's vertex array. On false, out may be partly filled and must not
// be read.
bool COL_GetTriangleVertices(void* mesh, u32 element, u32 triangle, const MATH_tdst_Vector* out[3],
                             bool bCollisionLayout) {
  if (triangle >= TriangleCount(mesh, element, bCollisionLayout)) return false;
  auto* m = static_cast<COL_tdst_CobMesh*>(mesh);
  const COL_tdst_CobTriangle& t = m->dst_Elements[element].dst_Triangles[triangle];
  for (u32 i = 0; i < 3; ++i) {
    if (t.auw_Index[i] >= m->ul_NbVertices) return false;
    out[i] = &m->dst_Vertices[t.auw_Index[i]];
  }
  return true;
}

// The caller has to clear the mesh's pointer to the tree, as COL_BuildMeshBoxTree does.
void COL_FreeBoxTree(COL_tdst_CobCellTable* tree) {
  if (!tree) return;
  if (COL_tdst_CobCell* nodes = tree->dst_Cells) {
    for (u32 i = 0; i < tree->ul_NbCells; ++i) FreeLists(&nodes[i]);
    MEM_Free(nodes);
  }
  MEM_Free(tree);
}

u32 COL_BoxSplitCode(float ex, float ey, float ez) {
  u32 code = 0;
  if ((ez > 1.5f * ex || ez > 1.5f * ey) && ez > 2.0f) code |= 1;
  if ((ey > 1.5f * ex || ey > 1.5f * ez) && ey > 1.0f) code |= 2;
  if ((ex > 1.5f * ey || ex > 1.5f * ez) && ex > 1.0f) code |= 4;
  if (!code) code = (ez > 2.0f ? 1u : 0u) | (ey > 1.0f ? 2u : 0u) | (ex > 1.0f ? 4u : 0u);
  return code;
}

// The children take the node's place in the array, so the tree keeps no parents or links. A
// successful split shifts the later nodes and may move the array, which makes node pointers stale.
bool COL_SplitBoxNode(void* mesh, u32 index, u32 forcedCode, bool bCollisionLayout) {
  P32<COL_tdst_CobCellTable>* slot = TreeSlot(mesh, bCollisionLayout);
  if (!slot || !*slot) return false;
  COL_tdst_CobCellTable* tree = *slot;
  if (index >= tree->ul_NbCells) return false;

  // A copy, because the children are written over this node. The lists it points to still belong
  // to the array's node and last until FreeLists runs below.
  COL_tdst_CobCell parent = tree->dst_Cells[index];
  float ex = parent.st_Max.x - parent.st_Min.x;
  float ey = parent.st_Max.y - parent.st_Min.y;
  float ez = parent.st_Max.z - parent.st_Min.z;
  u32 code = forcedCode ? (forcedCode & 7) : COL_BoxSplitCode(ex, ey, ez);
  if (!code) return false;
  u32 k = (code == 7) ? 8 : (code == 1 || code == 2 || code == 4) ? 2 : 4;

  // Selector bit of each split axis (x, y, z) by code.
  u32 sx = 0, sy = 0, sz = 0;
  // The bits of the child number ci choose a half on each split axis, a set bit meaning the lower
  // one. For code 5, child 0 is upper in x and z, child 1 lower in x, child 2 lower in z and child
  // 3 lower in both.
  switch (code) {
    case 1: sz = 1; break;
    case 2: sy = 1; break;
    case 4: sx = 1; break;
    case 3: sz = 1; sy = 2; break;
    case 5: sx = 1; sz = 2; break;
    case 6: sy = 1; sx = 2; break;
    default: sx = 1; sy = 2; sz = 4; break;
  }
  MATH_tdst_Vector mid{(parent.st_Min.x + parent.st_Max.x) * 0.5f, (parent.st_Min.y + parent.st_Max.y) * 0.5f,
                       (parent.st_Min.z + parent.st_Max.z) * 0.5f};

  COL_tdst_CobCell children[8] = {};
  std::vector<u16> kept;
  for (u32 ci = 0; ci < k; ++ci) {
    COL_tdst_CobCell& child = children[ci];
    child.st_Min = parent.st_Min;
    child.st_Max = parent.st_Max;
    auto half = [&](u32 sel, float& lo, float& hi, float m) {
      if (!sel) return;
      if (ci & sel)
        hi = m;  // lower half
      else
        lo = m;  // upper half
    };
    half(sx, child.st_Min.x, child.st_Max.x, mid.x);
    half(sy, child.st_Min.y, child.st_Max.y, mid.y);
    half(sz, child.st_Min.z, child.st_Max.z, mid.z);
    // Each child gets one entry per parent entry, in the same order, even if it stays empty.
    child.l_NbEntries = parent.l_NbEntries;
    child.dst_Entries = parent.l_NbEntries ? static_cast<COL_tdst_CobCellEntry*>(MEM_AllocZeroed(
                                             static_cast<u32>(parent.l_NbEntries) * sizeof(COL_tdst_CobCellEntry)))
                                       : nullptr;
    for (i32 l = 0; l < parent.l_NbEntries; ++l) {
      const COL_tdst_CobCellEntry& from = parent.dst_Entries[l];
      COL_tdst_CobCellEntry& to = child.dst_Entries[l];
      to.uw_Element = from.uw_Element;
      kept.clear();
      for (u32 t = 0; t < from.uw_NbTriangles; ++t) {
        const MATH_tdst_Vector* v[3];
        if (!COL_GetTriangleVertices(mesh, from.uw_Element, from.puw_Triangles[t], v, bCollisionLayout)) continue;
        if (COL_TriangleOverlapsBox(v[0], v[1], v[2], &child.st_Min, &child.st_Max))
          kept.push_back(from.puw_Triangles[t]);
      }
      if (kept.empty()) continue;
      to.uw_NbTriangles = static_cast<u16>(kept.size());
      to.puw_Triangles = static_cast<u16*>(MEM_AllocZeroed(static_cast<u32>(kept.size() * sizeof(u16))));
      std::memcpy(to.puw_Triangles.get(), kept.data(), kept.size() * sizeof(u16));
    }
  }

  u32 oldCount = tree->ul_NbCells;
  u32 newCount = oldCount + k;
  // Comes before nodes is read, since the array may move.
  GrowNodes(tree, oldCount, newCount);
  COL_tdst_CobCell* nodes = tree->dst_Cells;
  FreeLists(&nodes[index]);
  // Opens a gap for the k children; the ranges can overlap, hence memmove. With 3 nodes, index 1
  // and k = 4, node 2 goes to 5 and the children fill 1 to 4.
  std::memmove(static_cast<void*>(nodes + index + k), nodes + index + 1,
               (oldCount - index - 1) * sizeof(COL_tdst_CobCell));
  std::memcpy(static_cast<void*>(nodes + index), children, k * sizeof(COL_tdst_CobCell));
  // One node went and k came, yet the count rises by k, which leaves a spare last place, node 6 in
  // that example. Zeroed, it is a node without triangles that the build loop passes over and
  // COL_PruneBoxTree drops.
  std::memset(static_cast<void*>(nodes + newCount - 1), 0, sizeof(COL_tdst_CobCell));
  tree->ul_NbCells = newCount;
  return true;
}

void COL_PruneBoxTree(COL_tdst_CobCellTable* tree, void* mesh, bool bCollisionLayout) {
  if (!tree) return;
  COL_tdst_CobCell* nodes = tree->dst_Cells;
  u32 kept = 0;
  for (u32 i = 0; i < tree->ul_NbCells; ++i) {
    COL_tdst_CobCell node = nodes[i];
    i32 lists = 0;
    for (i32 l = 0; l < node.l_NbEntries; ++l) {
      if (node.dst_Entries[l].uw_NbTriangles)
        node.dst_Entries[lists++] = node.dst_Entries[l];
      else
        MEM_Free(node.dst_Entries[l].puw_Triangles.get());
    }
    node.l_NbEntries = lists;
    if (!lists) {
      MEM_Free(node.dst_Entries.get());
      continue;
    }
    nodes[kept++] = node;
  }
  // Nodes moved forward leave copies behind that point to the same lists. Clearing the tail leaves
  // each list with one owner.
  if (kept < tree->ul_NbCells)
    std::memset(static_cast<void*>(nodes + kept), 0, (tree->ul_NbCells - kept) * sizeof(COL_tdst_CobCell));
  tree->ul_NbCells = kept;

  for (u32 i = 0; i < kept; ++i) {
    COL_tdst_CobCell& node = nodes[i];
    MATH_tdst_Vector lo{1000000.0f, 1000000.0f, 1000000.0f};
    MATH_tdst_Vector hi{-1000000.0f, -1000000.0f, -1000000.0f};
    for (i32 l = 0; l < node.l_NbEntries; ++l) {
      const COL_tdst_CobCellEntry& list = node.dst_Entries[l];
      for (u32 t = 0; t < list.uw_NbTriangles; ++t) {
        const MATH_tdst_Vector* v[3];
        if (!COL_GetTriangleVertices(mesh, list.uw_Element, list.puw_Triangles[t], v, bCollisionLayout)) continue;
        for (const MATH_tdst_Vector* p : v) {
          lo.x = std::fmin(lo.x, p->x);
          lo.y = std::fmin(lo.y, p->y);
          lo.z = std::fmin(lo.z, p->z);
          hi.x = std::fmax(hi.x, p->x);
          hi.y = std::fmax(hi.y, p->y);
          hi.z = std::fmax(hi.z, p->z);
        }
      }
    }
    // The bounds cover whole triangles, which may stick out of the node, so a side moves inward
    // but not outward. A node from 0 to 4 in x whose triangles span 1 to 9 becomes 1 to 4.
    if (lo.x > node.st_Min.x) node.st_Min.x = lo.x;
    if (lo.y > node.st_Min.y) node.st_Min.y = lo.y;
    if (lo.z > node.st_Min.z) node.st_Min.z = lo.z;
    if (hi.x < node.st_Max.x) node.st_Max.x = hi.x;
    if (hi.y < node.st_Max.y) node.st_Max.y = hi.y;
    if (hi.z < node.st_Max.z) node.st_Max.z = hi.z;
  }
}

// The cob's flag mirrors whether its mesh has a tree: it is cleared first and set again on the
// paths that end with one. An existing tree is kept unless bRebuild is set.
void COL_BuildMeshBoxTree(COL_tdst_Cob* cob, bool bRebuild) {
  if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) return;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
  cob->uc_Flags &= static_cast<u8>(~COL_C_CobFlag_CellTable);
  if (bRebuild && mesh->pst_CellTable) {
    COL_FreeBoxTree(mesh->pst_CellTable);
    mesh->pst_CellTable = nullptr;
  }
  if (mesh->pst_CellTable) {
    cob->uc_Flags |= COL_C_CobFlag_CellTable;
    return;
  }
  if (mesh->ul_NbTriangles < COL_C_BoxTreeMaxTriangles || !mesh->ul_NbVertices) return;

  MATH_tdst_Vector lo = mesh->dst_Vertices[0], hi = mesh->dst_Vertices[0];
  for (u32 i = 1; i < mesh->ul_NbVertices; ++i) {
    const MATH_tdst_Vector& p = mesh->dst_Vertices[i];
    lo.x = std::fmin(lo.x, p.x);
    lo.y = std::fmin(lo.y, p.y);
    lo.z = std::fmin(lo.z, p.z);
    hi.x = std::fmax(hi.x, p.x);
    hi.y = std::fmax(hi.y, p.y);
    hi.z = std::fmax(hi.z, p.z);
  }
  if (hi.x - lo.x < 2.0f && hi.y - lo.y < 2.0f && hi.z - lo.z < 2.0f) return;
  // Halving a box of infinite or undefined extent never makes it small:
  // vertices changed after load (the file's are checked) get no tree.
  for (float f : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
    if (!std::isfinite(f)) return;

  auto* tree = static_cast<COL_tdst_CobCellTable*>(MEM_AllocZeroed(sizeof(COL_tdst_CobCellTable)));
  tree->dst_Cells = static_cast<COL_tdst_CobCell*>(MEM_AllocZeroed(COL_C_BoxTreeGrowth * sizeof(COL_tdst_CobCell)));
  tree->ul_NbCells = 1;
  // Attached before the first split, because COL_SplitBoxNode finds the tree through the mesh.
  mesh->pst_CellTable = tree;
  COL_tdst_CobCell& root = tree->dst_Cells[0];
  root.st_Min = lo;
  root.st_Max = hi;
  u32 elements = mesh->ul_NbElements;
  root.l_NbEntries = static_cast<i32>(elements);
  root.dst_Entries = elements ? static_cast<COL_tdst_CobCellEntry*>(MEM_AllocZeroed(elements * sizeof(COL_tdst_CobCellEntry))) : nullptr;
  for (u32 e = 0; e < elements; ++e) {
    COL_tdst_CobCellEntry& list = root.dst_Entries[e];
    list.uw_Element = static_cast<u16>(e);
    u16 n = mesh->dst_Elements[e].uw_NbTriangles;
    list.uw_NbTriangles = n;
    if (!n) continue;
    list.puw_Triangles = static_cast<u16*>(MEM_AllocZeroed(n * 2u));
    for (u16 t = 0; t < n; ++t) list.puw_Triangles[t] = t;
  }

  // This split ignores the triangle count. If it is refused, the root stays as a tree of one node.
  COL_SplitBoxNode(mesh, 0, 0, true);
  for (u32 i = 0; i < tree->ul_NbCells;) {
    // After a split, place i holds the first child, which may itself be too full, so i does not
    // advance. A box too short to split is passed over and can keep more triangles than the limit.
    if (NodeTriangles(tree->dst_Cells[i]) > COL_C_BoxTreeMaxTriangles && COL_SplitBoxNode(mesh, i, 0, true)) continue;
    ++i;
  }
  cob->uc_Flags |= COL_C_CobFlag_CellTable;
  COL_PruneBoxTree(tree, mesh, true);
}

// Handles the first cob of the object's set and leaves any others as they are.
void COL_BuildBoxTree(OBJ_tdst_GameObject* object, bool bCollisionLayout, bool bRebuild) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !bCollisionLayout) return;
  if (!object->pst_Behaviour || !object->pst_Behaviour->pst_Collision) return;
  COL_tdst_CobSet* set = object->pst_Behaviour->pst_Collision->pst_Cobs;
  if (!set || !set->uc_NbCobs || !set->dpst_Cobs) return;
  COL_BuildMeshBoxTree(set->dpst_Cobs[0], bRebuild);
}
