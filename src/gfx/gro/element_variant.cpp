// Graphic-object types 12 and 13: a geometry drawn with an element list of
// its own, and a parameter record that carries two textures.
#include "gfx/gro/element_variant.h"

#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/tex/tex.h"

namespace {

// Fills two rows of the type table. Both loaders read through a bounds-checked local cursor and
// move the caller's cursor only when the whole record was read, returning null on truncated data.
// The variant owns its elements and lends them to the geometry for the length of one draw call,
// then puts the geometry, its visual and the type row back. The texture pair keeps texture indices
// that the census callback marks. Registration overrides default callbacks, so GRO_InitTypeTable
// has to run before it.
constexpr u32 kDM_Draw = 0x8;

GRO_tdst_ElementVariant* AsVariant(GRO_tdst_Object* o) {
  return GRO_GetTypeOf(o) == GRO_Cl_ElementVariant ? reinterpret_cast<GRO_tdst_ElementVariant*>(o) : nullptr;
}
GRO_tdst_TexturePairParams* AsPair(GRO_tdst_Object* o) {
  return GRO_GetTypeOf(o) == GRO_Cl_TexturePairParams ? reinterpret_cast<GRO_tdst_TexturePairParams*>(o) : nullptr;
}

// The caller's cursor must stand right behind the 8-byte file header, because the end is derived
// from the whole file's length: a 100-byte file leaves 92 readable bytes. A length below 8 gives
// an empty range.
LOA_tdst_Cursor FileCursor(u8** cursor) {
  const u32 length = GRO_gul_LoadedFileLength >= 8 ? GRO_gul_LoadedFileLength - 8 : 0;
  return LOA_tdst_Cursor{*cursor, *cursor + length, false};
}

// The count covers only elements whose contents are to be freed, and the array itself goes in any
// case. A loader that failed part way can thus pass the number it completed.
void FreeElements(GRO_tdst_Element* elements, i32 count) {
  if (!elements) return;
  for (i32 i = 0; i < count; ++i) GRO_ElementFree(&elements[i]);
  MEM_Free(elements);
}

i32 PreRenderAlways(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  return 1;
}

void RenderNothing(OBJ_tdst_GameObject*) {}

}  // namespace

GRO_tdst_Object* GRO_ElementVariantLoad(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32 version) {
  LOA_tdst_Cursor c = FileCursor(cursor);
  const bool speed = LOA_IsSpeedMode();
  const u32 flags = c.U32();
  const u32 key = c.U32();
  const u32 count = c.U32();
  // Every element takes at least its triangle count (and material index).
  const u32 perElement = version != 0 ? 8 : 4;
  // Dividing the bytes left avoids the overflow that multiplying a file-supplied count could
  // cause. With 80 bytes left and a nonzero version, at most 10 elements pass.
  if (c.b_Bad || count > c.Left() / perElement) {
    LOG_Printf("[Error] GRO_ElementVariantLoad() - element list is truncated (%u elements, %u bytes left)\n", count,
               c.Left());
    return nullptr;
  }
  // A triangle takes 12 bytes of indices and 4 of flags; outside speed mode 4 more bytes follow,
  // which the loop skips.
  const u32 perTriangle = speed ? 16 : 20;
  // The element records are larger than their file entries: the size is
  // computed in 64 bits, and one beyond 32 bits is memory that cannot be had.
  const u64 bytes = u64{count} * sizeof(GRO_tdst_Element);
  if (bytes > 0xFFFFFFFFu) throw zor::MemoryException("There is not enough memory!");
  auto* elements = count ? static_cast<GRO_tdst_Element*>(MEM_AllocZeroed(static_cast<u32>(bytes))) : nullptr;
  for (u32 i = 0; i < count; ++i) {
    GRO_tdst_Element* e = &elements[i];
    e->l_MaterialId = version != 0 ? static_cast<i32>(c.U32()) : 0;
    const u32 triangles = c.U32();
    // 100 bytes left admit 6 triangles in speed mode and 5 otherwise. Once this passes, the
    // triangle loop below cannot run past the end.
    if (c.b_Bad || triangles > c.Left() / perTriangle) {
      LOG_Printf("[Error] GRO_ElementVariantLoad() - element %u is truncated (%u triangles, %u bytes left)\n", i,
                 triangles, c.Left());
      // Element i has no triangles allocated yet, so only the i elements before it have contents
      // to free.
      FreeElements(elements, static_cast<i32>(i));
      return nullptr;
    }
    e->l_NbTriangles = static_cast<i32>(triangles);
    // The allocation gets nothing but the element, so the triangle count must be stored first.
    GRO_ElementAllocTriangles(e);
    GRO_tdst_Triangle* t = e->dst_Triangle.get();
    for (u32 k = 0; k < triangles; ++k) {
      for (u16& v : t[k].auw_Index) v = c.U16();
      for (u16& v : t[k].auw_UV) v = c.U16();
      t[k].ul_Flags = c.U32();
      if (!speed) c.Skip(4);
    }
  }

  // The object is made only after the list has been read, so the error paths above have just the
  // elements to clean up.
  auto* v = static_cast<GRO_tdst_ElementVariant*>(MEM_AllocZeroed(sizeof(GRO_tdst_ElementVariant)));
  GRO_Init(&v->st_Header, GRO_Cl_ElementVariant);
  v->ul_Flags = flags;
  v->dst_Element = elements;
  v->l_NbElements = static_cast<i32>(count);
  // Keys 0 and 0xFFFFFFFF mean no geometry: the pointer stays null from the zeroed allocation and
  // rendering returns early. Otherwise the loader is given the address of this field, so the
  // object must stay where it is.
  if (key != 0 && key != 0xFFFFFFFFu)
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&v->pst_Geometry), GRO_Load, LOA_kMustExist);
  *cursor = c.pc_Cur;
  return &v->st_Header;
}

// Returns the holders left, or 0 once freed. A new object has count 0, so releasing it without an
// AddRef frees it at once.
i32 GRO_ElementVariantRelease(GRO_tdst_Object* object) {
  GRO_tdst_ElementVariant* v = AsVariant(object);
  if (!v) return 0;
  const i32 count = --v->st_Header.l_RefCount;
  if (count > 0) return count;
  FreeElements(v->dst_Element.get(), v->l_NbElements);
  v->dst_Element = nullptr;
  LOA_DeleteAddress(v);
  MEM_Free(v);
  return 0;
}

i32 GRO_ElementVariantPreRender(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  return dd && (dd->ul_CurrentDrawMask & kDM_Draw) ? 1 : 0;
}

void GRO_ElementVariantRender(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Visual* visual = object ? OBJ_pst_GetVisual(object) : nullptr;
  if (!visual) return;
  GRO_tdst_Object* self = visual->pst_GraphicObject;
  GRO_tdst_ElementVariant* v = AsVariant(self);
  if (!v || v->l_NbElements <= 0 || !v->dst_Element) return;
  GRO_tdst_Object* go = v->pst_Geometry;
  // A null geometry reports type -1 and is turned away here too.
  if (GRO_GetTypeOf(go) != GRO_Cl_Geometry) return;
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(go);
  GRO_tdst_Element* ownElements = g->dst_Element;
  const i32 ownCount = g->l_NbElements;
  // The geometry only borrows this list. Left in place, it would dangle once the variant is
  // released, and other users of the geometry would draw the wrong triangles.
  g->dst_Element = v->dst_Element;
  g->l_NbElements = v->l_NbElements;
  visual->pst_GraphicObject = go;
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_Geometry];
  // All geometries share this row, so during the call GRO_GetTypeOf reports 12 for each of them.
  // Unless it is restored, the type test above would reject the geometry at the next draw.
  row->l_Type = GRO_Cl_ElementVariant;
  GRO_GeometryRender(object);
  row->l_Type = GRO_Cl_Geometry;
  g->dst_Element = ownElements;
  g->l_NbElements = ownCount;
  visual->pst_GraphicObject = self;
}

// Version 0 holds only aul_D and ul_F, 20 bytes; later versions hold 92. The read order is the
// file's and differs from the order of the struct's fields.
GRO_tdst_Object* GRO_TexturePairLoad(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32 version) {
  LOA_tdst_Cursor c = FileCursor(cursor);
  auto* p = static_cast<GRO_tdst_TexturePairParams*>(MEM_AllocZeroed(sizeof(GRO_tdst_TexturePairParams)));
  GRO_Init(&p->st_Header, GRO_Cl_TexturePairParams);
  // These defaults are what a version 0 record keeps, since its file has no values for them.
  for (i32& b : p->al_B) b = 1;
  p->f_G1 = 0.5f;
  p->f_G2 = 1.0f;
  p->f_G3 = 0.5f;
  p->w_Texture1 = p->w_Texture2 = -1;
  const bool v1 = version >= 1;
  if (v1) p->ul_A = c.U32();
  for (u32& d : p->aul_D) d = c.U32();
  if (v1) {
    for (u32& e : p->aul_E) e = c.U32();
    p->ul_H = c.U32();
    p->f_G2 = c.F32();
    for (i32& b : p->al_B) b = static_cast<i32>(c.U32());
    p->f_G1 = c.F32();
    p->f_G3 = c.F32();
  }
  p->ul_F = c.U32();
  if (v1) {
    const u32 key1 = c.U32();
    const u32 key2 = c.U32();
    p->ul_I = c.U32();
    // Tested before the textures are added, so a truncated record registers none. The second test
    // below serves version 0.
    if (c.b_Bad) {
      LOG_Printf("[Error] GRO_TexturePairLoad() - parameter record is truncated\n");
      MEM_Free(p);
      return nullptr;
    }
    if (key1 != 0xFFFFFFFFu) p->w_Texture1 = TEX_AddTexture(key1, 0);
    if (key2 != 0xFFFFFFFFu) p->w_Texture2 = TEX_AddTexture(key2, 0);
  }
  if (c.b_Bad) {
    LOG_Printf("[Error] GRO_TexturePairLoad() - parameter record is truncated\n");
    MEM_Free(p);
    return nullptr;
  }
  *cursor = c.pc_Cur;
  return &p->st_Header;
}

// Sets entries and clears none, so several objects can mark the same array. It must have a byte
// for every texture index in use.
void GRO_TexturePairListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object*) {
  GRO_tdst_TexturePairParams* p = AsPair(object);
  if (!p || !used) return;
  if (p->w_Texture1 >= 0) used[p->w_Texture1] = 1;
  if (p->w_Texture2 >= 0) used[p->w_Texture2] = 1;
}

void GRO_ElementVariantRegister() {
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_ElementVariant];
  row->CreateFromData = GRO_ElementVariantLoad;
  row->Release = GRO_ElementVariantRelease;
  row->PreRender = GRO_ElementVariantPreRender;
  row->Render = GRO_ElementVariantRender;
  row = &GRO_gast_TypeTable[GRO_Cl_TexturePairParams];
  row->CreateFromData = GRO_TexturePairLoad;
  // The record is a single allocation with no owned pointers, so the default release is enough.
  row->Release = GRO_DefaultRelease;
  row->ListTextures = GRO_TexturePairListTextures;
  row->PreRender = PreRenderAlways;
  row->Render = RenderNothing;
}
