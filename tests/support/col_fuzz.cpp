/*
 * Puts one input through the collision-object reader twice. Between read and release, the
 * elements, triangles and line events are walked, so that counts and indices taken from the input
 * are really followed. The results of these calls are dropped, since only the accesses matter.
 */
#include "support/col_fuzz.h"

#include <cstring>
#include <vector>

#include "collision/col/col_intersect.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"

namespace colfuzz {

namespace {

// Walks what the reader built, as the collision code would.
void Use(COL_tdst_Cob* cob) {
  if (cob->uc_Type == COL_C_CobMesh && cob->p_Shape) {
    COL_tdst_CobMesh* mesh = COL_CobComputeAdjacency(cob);
    // A null mesh from the adjacency step skips the loop, but the vertex copy below still runs.
    for (u32 e = 0; mesh && e < mesh->ul_NbElements; ++e) {
      COL_tdst_CobElement* el = &mesh->dst_Elements[e];
      COL_CobGetSurface(cob, el);
      for (u32 t = 0; t < el->uw_NbTriangles; ++t) {
        const COL_tdst_CobTriangle& tri = el->dst_Triangles[t];
        COL_CobFindTriangleByEdge(&mesh->dst_Vertices[tri.auw_Index[0]], &mesh->dst_Vertices[tri.auw_Index[1]], mesh,
                                  el, &tri);
      }
    }
    COL_CobKeepVertexCopy(cob);
  } else {
    COL_CobGetSurface(cob, nullptr);
  }
  if (COL_tdst_LineEventList* list = cob->pst_LineEvents) {
    const MATH_tdst_Vector origin{0, 0, 0};
    const COL_tdst_OrientedBox box{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1};
    for (u32 i = 0; i < list->ul_Count; ++i) {
      COL_CLineEvent* e = list->dpst_Events[i];
      e->DistanceToPoint(&origin);
      e->IntersectsBox(&box);
      e->Reset();
    }
  }
}

}  // namespace

void RunCob(const u8* data, size_t size) {
  // The caller's bytes are const, so the key is overwritten in a copy, which both rounds share.
  std::vector<u8> copy(data, data + size);
  if (copy.size() >= 4) std::memset(copy.data(), 0xFF, 4);  // no surface table to resolve
  for (int round = 0; round < 2; ++round) {
    COL_tdst_Cob* cob = COL_ReadCob(copy.data(), static_cast<u32>(copy.size()));
    if (!cob) return;
    Use(cob);
    // Whatever count the reader left, the release below then drops the one remaining reference.
    cob->uw_Refs = 1;
    COL_ReleaseCob(cob);
  }
}

}  // namespace colfuzz
