// Depth-sorted display lists of the objects drawn after the world.
//
// An object renderer queues an object with its current object-to-camera
// matrix in one of eight lists; each list is a table of depth buckets keyed
// by the inverse of the camera-space depth. At the end of the world pass the
// lists are drawn, list 7 first, each from the farthest bucket to the
// nearest.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct OBJ_tdst_GameObject;

constexpr i32 GDI_Cl_DisplayListCount = 8;
constexpr i32 GDI_Cl_DisplayListBuckets = 8192;
constexpr u32 GDI_Cul_DLPoolNodes = 2047;
constexpr u32 GDI_Cul_DLPoolItems = 512;

// Drawing-state bit: the current object is already queued.
constexpr u32 GDI_Cul_DS_Queued = 0x1000;

// One queued object: the object and its matrix at insert time.
struct GDI_tdst_DLItem {
  OBJ_tdst_GameObject* pst_Object;
  MATH_tdst_Matrix st_Matrix;
};

// A bucket entry: pushed at the head of its bucket.
struct GDI_tdst_DLNode {
  GDI_tdst_DLNode* pst_Next;
  GDI_tdst_DLItem* pst_Item;
  u32 ul_DrawMask;
  u32 ul_Unused;
};

struct GDI_tdst_DisplayList {
  i32 l_Lowest;   // lowest used bucket, 8192 after a reset
  i32 l_Highest;  // highest used bucket, 0 after a reset
  GDI_tdst_DLNode* apst_Bucket[GDI_Cl_DisplayListBuckets];
};

// The entries of the lists: one static block reused every frame.
struct GDI_tdst_DLPool {
  GDI_tdst_DLNode ast_Node[GDI_Cul_DLPoolNodes];
  u32 ul_NodeCursor;
  GDI_tdst_DLItem ast_Item[GDI_Cul_DLPoolItems];
  u32 ul_ItemCursor;
};

extern GDI_tdst_DisplayList GDI_gast_DisplayLists[GDI_Cl_DisplayListCount];
extern GDI_tdst_DisplayList* GDI_gpst_CurrentDisplayList;
extern GDI_tdst_DLPool GDI_gst_DLPool;
extern u32 GDI_gb_DisplayListsOff;

void GDI_DisplayListsInit();
void GDI_DisplayListsReset();
// The bucket of a key: the float's bits shifted right by 18; 0 when negative.
i32 GDI_DisplayListBucket(float key);
// A node of the current list for one object item (kind 1, count 1), or null.
GDI_tdst_DLNode* GDI_DisplayListInsert(float key, i32 count, i32 kind);
void GDI_DisplayListAddObject(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object);
void GDI_DisplayListAddObjectAt(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, float depth);
void GDI_DisplayListRemoveObject(OBJ_tdst_GameObject* object);
void GDI_DisplayListsDisable();
void GDI_DisplayListsEnable();
void GDI_DisplayListsFlushAll();
