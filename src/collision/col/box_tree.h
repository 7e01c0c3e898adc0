// Box tree over the triangles of a collision mesh (see col_res.h for the
// records).
#pragma once
#include "collision/col/col_res.h"

// Builds the tree of one triangle-mesh cob (the body of COL_BuildBoxTree).
void COL_BuildMeshBoxTree(COL_tdst_Cob* cob, bool bRebuild);
// Split code of a box of extents ex, ey, ez: bit 0 z, bit 1 y, bit 2 x.
u32 COL_BoxSplitCode(float ex, float ey, float ez);
// Splits node index of the mesh's tree (forcedCode 0: chosen from the box's
// shape); false when the node is not split.
bool COL_SplitBoxNode(void* mesh, u32 index, u32 forcedCode, bool bCollisionLayout);
// Removes empty lists and empty nodes, and tightens every node's box.
void COL_PruneBoxTree(COL_tdst_CobCellTable* tree, void* mesh, bool bCollisionLayout);
bool COL_TriangleOverlapsBox(const MATH_tdst_Vector* v0, const MATH_tdst_Vector* v1, const MATH_tdst_Vector* v2,
                             const MATH_tdst_Vector* min, const MATH_tdst_Vector* max);
// The three vertices of a triangle of an element; false when an index is out
// of range.
bool COL_GetTriangleVertices(void* mesh, u32 element, u32 triangle, const MATH_tdst_Vector* out[3],
                             bool bCollisionLayout);
