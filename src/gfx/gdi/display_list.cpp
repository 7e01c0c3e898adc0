// Depth-sorted display lists: queueing objects with their matrix and drawing
// the queued objects far to near at the end of the world pass.
#include "gfx/gdi/display_list.h"

#include <bit>
#include <cstring>

#include "ai/interp/ai.h"
#include "effects/gfx/gfx.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_render.h"

// Queues objects during a pass by linking nodes from a fixed pool into buckets chosen by
// reciprocal depth, then draws them bucket by bucket. Each queued object carries a copy of its
// matrix and draw mask, as both will have changed by the time of the flush. Low buckets hold the
// farthest objects, so walking upwards draws back to front. The flush ends with a reset that
// recycles the whole pool, so no node pointer may be kept past it.
GDI_tdst_DisplayList GDI_gast_DisplayLists[GDI_Cl_DisplayListCount];
GDI_tdst_DisplayList* GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[0];
GDI_tdst_DLPool GDI_gst_DLPool;
u32 GDI_gb_DisplayListsOff = 0;

namespace {

constexpr u32 kDS_FlushingLists = 0x4 | 0x10000;
constexpr u32 kDS_ObjectDone = 0x400;

// Graphic-object types whose drawing routine runs from the lists.
bool DrawnFromList(i32 type) {
  return type == GRO_Cl_Geometry || type == GRO_Cl_LODSwitch || type == GRO_Cl_ParticleGenerator || type == 12;
}

// Draws one list in rising bucket order, with each node's own mask, and puts back the caller's
// mask and state at the end. Within a bucket the newest node comes first, and a node linked to
// itself ends the chain.
void FlushList(GDI_tdst_DisplayData* dd, GDI_tdst_DisplayList* list) {
  const u32 savedMask = dd->ul_CurrentDrawMask;
  const u32 savedState = dd->ul_DrawState;
  dd->ul_DrawState |= kDS_FlushingLists;
  for (i32 b = list->l_Lowest; b <= list->l_Highest && b < GDI_Cl_DisplayListBuckets; ++b) {
    for (GDI_tdst_DLNode* node = list->apst_Bucket[b]; node;
         node = node->pst_Next == node ? nullptr : node->pst_Next) {
      OBJ_tdst_GameObject* object = node->pst_Item ? node->pst_Item->pst_Object : nullptr;
      // Nodes may have no item, and GDI_DisplayListRemoveObject clears the object of those it
      // finds.
      if (!object) continue;
      if (object->pst_Behaviour && object->pst_Behaviour->pst_AIInstance) AI_RunReflex(object, 0);
      dd->ul_CurrentDrawMask = node->ul_DrawMask;
      // A full stack refuses the push; comparing depths avoids dropping a matrix that was never
      // added.
      const u16 depthBefore = dd->st_MatrixStack.uw_Depth;
      GDI_PushMatrix(&dd->st_MatrixStack, &node->pst_Item->st_Matrix);
      dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
      dd->st_Driver.SetMatrix(&node->pst_Item->st_Matrix);
      if (dd->pst_VertexBuffer) {
        u32 first;
        // Clears bit 0 of the buffer's first word and keeps the rest; memcpy makes no demand on
        // the buffer's type or alignment.
        std::memcpy(&first, dd->pst_VertexBuffer, 4);
        first &= ~1u;
        std::memcpy(dd->pst_VertexBuffer, &first, 4);
      }
      dd->pst_CurrentObject = object;
      if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object)) {
        dd->ul_DisplayParam = object->pst_Body->ul_DisplayParam;
        GRO_tdst_Object* go = visual->pst_GraphicObject;
        if (go && go->pst_Type && DrawnFromList(go->pst_Type->l_Type) && go->pst_Type->Render) {
          go->pst_Type->Render(object);
        }
      }
      dd->ul_DrawState &= ~kDS_ObjectDone;
      if (dd->st_MatrixStack.uw_Depth > depthBefore) GDI_DropMatrix(&dd->st_MatrixStack);
    }
    list->apst_Bucket[b] = nullptr;
  }
  dd->ul_CurrentDrawMask = savedMask;
  dd->ul_DrawState = savedState;
}

}  // namespace

void GDI_DisplayListsInit() {
  // The reset reads the bucket ranges, so they have to be zeroed first.
  std::memset(static_cast<void*>(GDI_gast_DisplayLists), 0, sizeof(GDI_gast_DisplayLists));
  GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[0];
  GDI_DisplayListsReset();
}

void GDI_DisplayListsReset() {
  for (GDI_tdst_DisplayList& list : GDI_gast_DisplayLists) {
    // Buckets still holding nodes of the pool being recycled are emptied.
    for (i32 b = list.l_Lowest; b <= list.l_Highest && b < GDI_Cl_DisplayListBuckets; ++b) {
      list.apst_Bucket[b] = nullptr;
    }
    // Lowest above highest means empty, so the loops over the range do nothing. The first insert,
    // say into bucket 5, sets both to 5.
    list.l_Lowest = GDI_Cl_DisplayListBuckets;
    list.l_Highest = 0;
  }
  GDI_gst_DLPool.ul_NodeCursor = 0;
  GDI_gst_DLPool.ul_ItemCursor = 0;
  GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[0];
}

i32 GDI_DisplayListBucket(float key) {
  const u32 bits = std::bit_cast<u32>(key);
  // Any key with the sign bit (negative, -0.0) sorts first.
  if (bits & 0x80000000u) return 0;
  // The bits of non-negative floats sort like their values. The shift leaves the exponent and five
  // mantissa bits, 32 buckets per doubling: key 0.5 gives 4032 and key 1.0 gives 4064.
  return static_cast<i32>(bits >> 18);
}

// Kind 1 reserves count consecutive items, at least one, and the node points at the first; other
// kinds get a null item. Returns null when a pool is full or the lists are off.
GDI_tdst_DLNode* GDI_DisplayListInsert(float key, i32 count, i32 kind) {
  GDI_tdst_DLPool* pool = &GDI_gst_DLPool;
  if (pool->ul_NodeCursor >= GDI_Cul_DLPoolNodes || GDI_gb_DisplayListsOff) return nullptr;
  GDI_tdst_DisplayList* list = GDI_gpst_CurrentDisplayList;
  const i32 bucket = GDI_DisplayListBucket(key);
  // The range may widen even if the items then run out; that only adds an empty bucket to the
  // walk.
  if (bucket < list->l_Lowest) list->l_Lowest = bucket;
  if (bucket > list->l_Highest) list->l_Highest = bucket;
  GDI_tdst_DLItem* item = nullptr;
  if (kind == 1) {
    const u32 n = count > 0 ? static_cast<u32>(count) : 1u;
    if (pool->ul_ItemCursor + n > GDI_Cul_DLPoolItems) return nullptr;
    item = &pool->ast_Item[pool->ul_ItemCursor];
    pool->ul_ItemCursor += n;
  }
  GDI_tdst_DLNode* node = &pool->ast_Node[pool->ul_NodeCursor++];
  node->pst_Item = item;
  node->ul_DrawMask = 0;
  node->ul_Unused = 0;
  node->pst_Next = list->apst_Bucket[bucket];
  list->apst_Bucket[bucket] = node;
  return node;
}

namespace {

void AddObjectWithKey(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, float key) {
  if (dd->ul_DrawState & GDI_Cul_DS_Queued) return;
  if (GDI_tdst_DLNode* node = GDI_DisplayListInsert(key, 1, 1)) {
    node->pst_Item->pst_Object = object;
    // Copied because later pushes reuse the stack entry.
    MATH_CopyMatrix(&node->pst_Item->st_Matrix, dd->st_MatrixStack.pst_Top);
    node->ul_DrawMask = dd->ul_CurrentDrawMask;
  }
  // Set even when the insert failed, so the object is not tried again while the flag stands.
  dd->ul_DrawState |= GDI_Cul_DS_Queued;
}

}  // namespace

void GDI_DisplayListAddObject(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object) {
  // A negative depth gives a negative key and lands in bucket 0, drawn first.
  AddObjectWithKey(dd, object, 1.0f / dd->st_MatrixStack.pst_Top->T.z);
}

void GDI_DisplayListAddObjectAt(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, float depth) {
  // Depth 0 gets key 0 rather than infinity, so it sorts with the farthest.
  AddObjectWithKey(dd, object, depth == 0.0f ? 0.0f : 1.0f / depth);
}

void GDI_DisplayListRemoveObject(OBJ_tdst_GameObject* object) {
  for (GDI_tdst_DisplayList& list : GDI_gast_DisplayLists) {
    for (i32 b = list.l_Lowest; b <= list.l_Highest && b < GDI_Cl_DisplayListBuckets; ++b) {
      for (GDI_tdst_DLNode* node = list.apst_Bucket[b]; node;
           node = node->pst_Next == node ? nullptr : node->pst_Next) {
        // The node stays linked and is skipped by the flush, so no chain has to be repaired while
        // it is walked.
        if (node->pst_Item && node->pst_Item->pst_Object == object) node->pst_Item->pst_Object = nullptr;
      }
    }
  }
}

void GDI_DisplayListsDisable() { GDI_gb_DisplayListsOff = 1; }
void GDI_DisplayListsEnable() { GDI_gb_DisplayListsOff = 0; }

void GDI_DisplayListsFlushAll() {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (dd) {
    PCRenderState::Get().ResetMode();
    MATH_tdst_Matrix savedBase;
    MATH_CopyMatrix(&savedBase, &dd->st_MatrixStack.dst_Matrix[0]);
    // The queued matrices already include the base that was on the stack; an identity base keeps
    // it from being applied twice. The old base returns after the flush.
    GDI_InitMatrixStack(&dd->st_MatrixStack, &MATH_gst_IdentityMatrix);
    GFX_PrepareSharedGeometry1(768, 768, 256, 0);
    for (i32 i = GDI_Cl_DisplayListCount - 1; i >= 0; --i) {
      GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[i];
      FlushList(dd, GDI_gpst_CurrentDisplayList);
    }
    GDI_InitMatrixStack(&dd->st_MatrixStack, &savedBase);
  }
  // Runs even without display data, so queued nodes are then dropped undrawn.
  GDI_DisplayListsReset();
}
