// Geometry records: creation, release, the type-1 row and the reader of
// geometry files.
#include "gfx/geo/geo.h"

#include <bit>
#include <cstring>

#include "base/loader/loa_read.h"
#include "gfx/gro/gro_reader.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/mat/mat.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/pcrender/pc_stream.h"

namespace {

// Creates, loads and frees geometry records and plugs them into the object type table.
// GRO_GeometryLoad starts from a zeroed record and lets ReadGeometry fill it in file order,
// checking counts against the bytes left before it allocates. Arrays are hung on the record as
// soon as they exist, so on a bad file or an exception GRO_GeometryFree can release whatever was
// built so far. Finished records are reference counted and go away through GRO_GeometryRelease,
// which uses the same free routine.
void* Alloc(u32 size) { return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size); }


// The type table's Duplicate entry for geometry: no copy is made and the caller gets null.
GRO_tdst_Object* DuplicateNone(GRO_tdst_Object*) { return nullptr; }

using Reader = GRO_tdst_BodyReader;

}  // namespace

// Rewrites flag bits that depend on each other. The rules run in order on the same word, so a
// later one sees what an earlier one changed. With 0x44, bit 0x40 first sets 0x10, giving 0x54;
// then 0x10 rules out 0x4, and the result is 0x50. The bits that trigger a rule, such as 0x40 or
// 0x200, stay as they are unless they are also the bit being set.
u32 GRO_GeometryNormaliseFlags(u32 f) {
  auto set = [&f](u32 bit, bool on) { f = on ? (f | bit) : (f & ~bit); };
  set(0x1000, (f & 0x3000) && !(f & 0x4000));
  set(0x8000, (f & 0x18000) != 0);
  set(0x10, (f & 0x50) != 0);
  set(0x4, (f & 0x24) && !(f & 0x10));
  set(0x80, (f & 0x80) && !(f & 0x200));
  set(0x100, (f & 0x100) && !(f & 0x400));
  return f;
}

// The counts must already be in the record. A count of zero leaves its pointer untouched, and
// existing arrays are overwritten without being freed, so this is for a record that has none yet.
// Without normals dst_Normal stays as it was.
void GRO_GeometryAllocArrays(GRO_tdst_Geometry* g, bool normals) {
  const u32 points = static_cast<u32>(g->l_NbPoints);
  if (points) {
    g->dst_Point = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(points * sizeof(MATH_tdst_Vector)));
    if (normals) g->dst_Normal = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(points * sizeof(MATH_tdst_Vector)));
  }
  if (g->l_NbUVs > 0) g->dst_UV = static_cast<float(*)[2]>(MEM_AllocZeroed(static_cast<u32>(g->l_NbUVs) * 8));
  if (g->l_NbElements > 0)
    g->dst_Element = static_cast<GRO_tdst_Element*>(
        MEM_AllocZeroed(static_cast<u32>(g->l_NbElements) * sizeof(GRO_tdst_Element)));
}

namespace {

// The colour block: three spare words, the count, then the colours.
u32* AllocColorBlock(u32 count) {
  // For 10 colours this takes 14 words. The returned pointer is at word 3, so index 0 is the count
  // and the colours start at index 1. Whoever frees the block must step back 3 words first, as
  // GRO_GeometryFree does.
  u32* block = static_cast<u32*>(MEM_AllocZeroed((count + 4) * 4));
  block[3] = count;
  return block + 3;
}

}  // namespace

// Points and normals are allocated together here. The elements come out empty: set l_NbTriangles
// on each and then call GRO_ElementAllocTriangles.
GRO_tdst_Geometry* GRO_GeometryCreate(i32 points, i32 uvs, i32 elements, i32 colors) {
  auto* g = static_cast<GRO_tdst_Geometry*>(MEM_AllocZeroed(sizeof(GRO_tdst_Geometry)));
  GRO_Init(&g->st_Header, GRO_Cl_Geometry);
  g->l_NbPoints = points;
  g->l_NbUVs = uvs;
  g->l_NbElements = elements;
  g->b_NoDeviceBuffer = 1;
  GRO_GeometryAllocArrays(g, true);
  if (colors > 0) g->pul_Colors = AllocColorBlock(static_cast<u32>(colors));
  return g;
}

// One record more than l_NbTriangles is allocated and flagged as the end mark, so 4 triangles take
// 5 records and an element with none still has the mark. Old pointers are overwritten, not freed.
void GRO_ElementAllocTriangles(GRO_tdst_Element* e) {
  const u32 n = static_cast<u32>(e->l_NbTriangles) + 1;
  auto* t = static_cast<GRO_tdst_Triangle*>(MEM_AllocZeroed(n * sizeof(GRO_tdst_Triangle)));
  t[n - 1].ul_Flags = GRO_Cul_Triangle_EndMark;
  e->dst_Triangle = t;
  e->pst_Strips = nullptr;
  e->p_IndexBuffer = nullptr;
}

// Frees what the element owns but not the element, which is a slot in the geometry's array. The
// strips' pst_Pairs point into the merged block and must not be freed one by one.
void GRO_ElementFree(GRO_tdst_Element* e) {
  MEM_Free(e->dst_Triangle.get());
  e->dst_Triangle = nullptr;
  e->l_NbTriangles = 0;
  if (GRO_tdst_Strips* s = e->pst_Strips.get()) {
    MEM_Free(s->pst_Merged.get());
    MEM_Free(s->pst_Strip.get());
    MEM_Free(s);
    e->pst_Strips = nullptr;
  }
  if (auto* list = static_cast<PCIndexList*>(e->p_IndexBuffer.get())) {
    list->Release();  // deletes the list
    e->p_IndexBuffer = nullptr;
  }
}

// Uses the stored counts, so the end marks are not included and elements whose triangles were
// replaced by strips still count.
u32 GEO_GetTriangleCount(const GRO_tdst_Geometry* geometry) {
  if (!geometry || !geometry->dst_Element) return 0;
  u32 total = 0;
  for (i32 i = 0; i < geometry->l_NbElements; ++i)
    total += static_cast<u32>(geometry->dst_Element.get()[i].l_NbTriangles);
  return total;
}

// Empties the record but leaves the record itself to the caller. It also runs on half-loaded
// geometry, where arrays not reached yet are still null.
void GRO_GeometryFree(GRO_tdst_Geometry* g) {
  MEM_Free(g->dst_Point.get());
  g->dst_Point = nullptr;
  MEM_Free(g->dst_Normal.get());
  g->dst_Normal = nullptr;
  // pul_Colors points at the count word, 3 words into the allocation.
  if (u32* colors = g->pul_Colors.get()) MEM_Free(colors - 3);
  g->pul_Colors = nullptr;
  if (g->p_Skin) GRO_FreeSkin(g);
  g->p_Skin = nullptr;
  MEM_Free(g->dst_UV.get());
  g->dst_UV = nullptr;
  MEM_Free(g->p_Extra.get());
  g->p_Extra = nullptr;
  if (GRO_tdst_Element* el = g->dst_Element.get()) {
    for (i32 i = 0; i < g->l_NbElements; ++i) GRO_ElementFree(&el[i]);
    MEM_Free(el);
  }
  g->dst_Element = nullptr;
  if (void* buffer = g->pst_DeviceBuffer.get()) PCVertexBuffer_Release(buffer);
  g->pst_DeviceBuffer = nullptr;
  if (GRO_tdst_SpriteElement* sp = g->dst_Sprite.get()) {
    for (i32 i = 0; i < g->l_NbSprites; ++i) MEM_Free(sp[i].pst_Sprites.get());
    MEM_Free(sp);
  }
  g->dst_Sprite = nullptr;
  // The counts are cleared last because the loops above need them to reach each element and sprite
  // entry.
  g->l_NbPoints = g->l_NbUVs = g->l_NbElements = g->l_NbSprites = 0;
}

namespace {

// Reads the strips of one element; the triangle array gives way to them.
void ReadStrips(Reader& r, GRO_tdst_Element* e) {
  MEM_Free(e->dst_Triangle.get());
  e->dst_Triangle = nullptr;
  auto* s = static_cast<GRO_tdst_Strips*>(MEM_AllocZeroed(sizeof(GRO_tdst_Strips)));
  // Attached to the element before anything is read, so GRO_ElementFree finds it if the strips
  // turn out to be bad.
  e->pst_Strips = s;
  s->ul_StripWord = r.U32();
  const u32 count = r.U32();
  if (!r.Room(count, 4)) return;  // every strip has at least its count word
  const u64 bytes = static_cast<u64>(count) * sizeof(GRO_tdst_Strip);
  // The allocator takes a 32-bit size; a larger product would be cut off and give a block too
  // small for the strips.
  if (bytes > 0xFFFFFFFFu) {
    r.ok = false;
    return;
  }
  s->l_NbStrips = count;
  if (!count) return;
  auto* strips = static_cast<GRO_tdst_Strip*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
  s->pst_Strip = strips;
  // The pairs are gathered into one block in file order; each strip keeps
  // its offset into it until the block exists.
  u8* const first = r.p;
  u64 total = 0;
  // This first pass only measures: it notes each length and skips the pairs, so that a single
  // block can be sized for all strips.
  for (u32 i = 0; i < count && r.ok; ++i) {
    const u32 word = r.U32();
    // The low 31 bits are the vertex count and the top bit says whether editor data is left out.
    // 0x80000005 means 5 vertices with the pairs next; 0x00000005 means 5 vertices with an
    // Editor(5) step before the pairs.
    const u32 n = word & 0x7FFFFFFFu;
    if (!(word & 0x80000000u)) r.Editor(n);
    strips[i].l_NbVertices = n;
    r.Skip(static_cast<u64>(n) * 4);
    total += n;
  }
  if (!r.ok || total > 0x3FFFFFFF) {
    r.ok = false;
    return;
  }
  auto* merged = static_cast<GRO_tdst_StripPair*>(MEM_AllocZeroed(static_cast<u32>(total) * 4 + 4));
  s->pst_Merged = merged;
  // The second pass reads the same bytes through its own reader, so r stays behind the strips. It
  // must treat the top bit just as the first pass did, or the pairs would be read from the wrong
  // place.
  Reader again{first, r.end, r.speed};
  u32 at = 0;
  for (u32 i = 0; i < count; ++i) {
    const u32 word = again.U32();
    const u32 n = word & 0x7FFFFFFFu;
    if (!(word & 0x80000000u)) again.Editor(n);
    // Strips of 3 and 4 vertices start at pairs 0 and 3 of the merged block.
    strips[i].pst_Pairs = merged + at;
    for (u32 k = 0; k < n; ++k, ++at) {
      merged[at].uw_Point = again.U16();
      merged[at].uw_UV = again.U16();
    }
  }
}

void ReadSprites(Reader& r, GRO_tdst_Geometry* g) {
  const u32 count = r.U32();
  // With a count outside 1 to 255 the geometry simply has no sprites; the load goes on from just
  // after the count.
  if (count < 1 || count > 255) return;
  r.Skip(4);
  auto* sprites = static_cast<GRO_tdst_SpriteElement*>(MEM_AllocZeroed(count * sizeof(GRO_tdst_SpriteElement)));
  g->dst_Sprite = sprites;
  // Set before the entries are read, so a load that fails midway still frees the pairs of the
  // entries already filled.
  g->l_NbSprites = static_cast<i32>(count);
  // The first entry of the file fills the last slot.
  for (u32 i = 0; i < count && r.ok; ++i) {
    // With 3 entries, file entries 0, 1 and 2 go to slots 2, 1 and 0.
    GRO_tdst_SpriteElement* s = &sprites[count - 1 - i];
    s->ul_Param2 = r.U32();
    s->ul_Param1 = r.U32();
    s->l_MaterialId = static_cast<i32>(r.U32());
    const u32 n = r.U32();
    r.Editor();
    if (!r.Room(n, 4)) break;
    s->l_NbSprites = static_cast<i32>(n);
    if (!n) continue;
    // This block is not zeroed because the loop below writes every pair.
    auto* pairs = static_cast<GRO_tdst_StripPair*>(Alloc(n * 4));
    s->pst_Sprites = pairs;
    for (u32 k = 0; k < n; ++k) {
      pairs[k].uw_Point = r.U16();
      pairs[k].uw_UV = r.U16();
    }
  }
}

// Reads the body strictly in file order, with the version deciding which words exist. Words of
// other versions still have to be stepped over, or everything after them shifts. False means the
// caller must throw the record away.
bool ReadGeometry(Reader& r, GRO_tdst_Geometry* g, u32 v) {
  u32 extraFlags = 0;
  if (v >= 4) g->ul_Flags = GRO_GeometryNormaliseFlags(r.U32());
  if (v == 6) {
    r.Editor(5);
    r.Skip(4);
  }
  if (v >= 7) extraFlags = r.U32();
  const u32 points = r.U32();
  const u32 colorCount = r.U32();
  const u32 colorsPresent = v >= 3 ? r.U32() : 0;
  const u32 uvs = r.U32();
  const u32 elements = r.U32();
  r.Editor();
  if (v <= 1) r.Skip(4);
  const u32 marker = r.U32();
  if (!r.ok) return false;
  if (marker == GRO_Cul_SkinMarker) {
    // The bone table has its own loader, which works on a different cursor type. It starts at the
    // reader's position and the position it reaches is copied back, so reading resumes after the
    // table.
    LOA_tdst_Cursor c{r.p, r.end, false};
    GRO_GeometryLoadBoneTable(&c, g);
    r.p = c.pc_Cur;
    if (c.b_Bad) return false;
  }
  // Versions 1 and 2 have this word, but their normals are never read, whatever it says.
  const u32 normalsFlag = v >= 1 ? r.U32() : 0;
  const bool normals = v >= 3 && normalsFlag != 0;

  // Each count must fit the data that follows before anything is allocated.
  const u64 shown = colorCount < points ? colorCount : points;
  // The sizes are 12 bytes per point, 8 per UV and 8 for the two header words of an element. The
  // upper limit is there because the record keeps the counts as signed 32-bit values.
  if (!r.Room(points, 12) || !r.Room(uvs, 8) || !r.Room(elements, 8) || points > 0x7FFFFFFF ||
      uvs > 0x7FFFFFFF || elements > 0x7FFFFFFF)
    return false;
  g->l_NbPoints = static_cast<i32>(points);
  g->l_NbUVs = static_cast<i32>(uvs);
  g->l_NbElements = static_cast<i32>(elements);
  GRO_GeometryAllocArrays(g, normals);

  MATH_tdst_Vector* p = g->dst_Point.get();
  for (u32 i = 0; i < points; ++i) {
    p[i].x = r.F32();
    p[i].y = r.F32();
    p[i].z = r.F32();
  }
  if (normals) {
    MATH_tdst_Vector* n = g->dst_Normal.get();
    for (u32 i = 0; i < points; ++i) {
      n[i].x = r.F32();
      n[i].y = r.F32();
      n[i].z = r.F32();
    }
  } else {
    r.Editor(static_cast<u64>(points) * 3);
  }
  if (colorsPresent) {
    if (colorCount && points) {
      // Sized by points rather than by the file's colour count, so there is one slot per point.
      // With 10 points and 6 colours the last 4 slots stay 0.
      g->pul_Colors = AllocColorBlock(points);
      u32* c = g->pul_Colors.get() + 1;
      for (u64 i = 0; i < shown; ++i) c[i] = r.U32();
    } else {
      r.Skip(shown * 4);
    }
  } else {
    r.Editor(shown);
  }
  float(*uv)[2] = g->dst_UV.get();
  for (u32 i = 0; i < uvs; ++i) {
    uv[i][0] = r.F32();
    uv[i][1] = r.F32();
  }
  GRO_tdst_Element* el = g->dst_Element.get();
  // The triangles of every element follow the element headers: their running
  // total must fit the bytes left, not each count on its own.
  u64 totalTriangles = 0;
  for (u32 i = 0; i < elements && r.ok; ++i) {
    const u32 triangles = r.U32();
    el[i].l_MaterialId = static_cast<i32>(r.U32());
    if (v < 2) r.Skip(8);
    r.Editor(6);
    totalTriangles += triangles;
    // Suppose 2400 bytes are left and two elements claim 100 triangles each. Either alone needs
    // 1600 bytes and would pass, but the running total of 200 needs 3200 and is refused.
    if (triangles > 0x0FFFFFFF || !r.Room(totalTriangles, 16)) return false;
    el[i].l_NbTriangles = static_cast<i32>(triangles);
  }
  if (!r.ok) return false;
  // Allocation waits until all headers are read and their total is accepted, so a false count
  // cannot ask for a huge block.
  for (u32 i = 0; i < elements; ++i) GRO_ElementAllocTriangles(&el[i]);
  for (u32 i = 0; i < elements && r.ok; ++i) {
    GRO_tdst_Triangle* t = el[i].dst_Triangle.get();
    for (i32 k = 0; k < el[i].l_NbTriangles; ++k) {
      for (u16& w : t[k].auw_Index) w = r.U16();
      for (u16& w : t[k].auw_UV) w = r.U16();
      t[k].ul_Flags = r.U32();
      r.Editor();
      // Indices past the arrays fall back to their last entry.
      for (u16& w : t[k].auw_Index)
        if (w >= points) w = static_cast<u16>(points - 1);
      // Without UVs there is no last entry to fall back to, so the UV indices keep the values from
      // the file.
      if (uvs)
        for (u16& w : t[k].auw_UV)
          if (w >= uvs) w = static_cast<u16>(uvs - 1);
    }
  }
  g->ul_StripFlags = r.U32();
  if (g->ul_StripFlags & 1)
    for (u32 i = 0; i < elements && r.ok; ++i) ReadStrips(r, &el[i]);
  if (!r.ok) return false;
  ReadSprites(r, g);
  if (!r.ok) return false;
  i32 key = -1;
  if (v >= 7) {
    r.Editor(2);
    // In speed mode the file has no key word here, and reading one would shift the data that
    // follows; 0 is used instead.
    key = r.speed ? 0 : static_cast<i32>(r.U32());
    r.Editor();
    if (!r.ok) return false;
    // Only this bit of the version 7 flags word announces the PC data block, which again is read
    // through a loader cursor and handed back.
    if (extraFlags & 4) {
      LOA_tdst_Cursor c{r.p, r.end, false};
      GRO_GeometryLoadPCData(g, &c, static_cast<u32>(key), true);
      r.p = c.pc_Cur;
      if (c.b_Bad) return false;
    }
  }
  return r.ok;
}

}  // namespace

GRO_tdst_Object* GRO_GeometryLoad(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32 version) {
  // The reader may go this far past the cursor. The test stops short files from wrapping: a length
  // of 5 gives 0, not 4294967293.
  const u32 length = GRO_gul_LoadedFileLength >= 8 ? GRO_gul_LoadedFileLength - 8 : 0;
  Reader r{*cursor, *cursor + length, LOA_IsSpeedMode()};
  auto* g = static_cast<GRO_tdst_Geometry*>(MEM_AllocZeroed(sizeof(GRO_tdst_Geometry)));
  GRO_Init(&g->st_Header, GRO_Cl_Geometry);
  g->b_NoDeviceBuffer = 1;
  bool ok = false;
  try {
    ok = ReadGeometry(r, g, version);
  } catch (...) {
    // An allocation can throw halfway through the file. The partial record is released before the
    // exception goes on to the caller.
    GRO_GeometryFree(g);
    MEM_Free(g);
    throw;
  }
  // On failure the caller's cursor is not moved; it only advances once the whole geometry has been
  // read.
  if (!ok) {
    LOG_Printf("[Error] GRO_GeometryLoad() - geometry file is truncated or has counts past its end\n");
    GRO_GeometryFree(g);
    MEM_Free(g);
    return nullptr;
  }
  *cursor = r.p;
  // The header pointer stands for the whole record: GRO_GeometryRelease and the accessors cast it
  // straight back, so st_Header has to stay the first member.
  return &g->st_Header;
}

// Returns the references still held. A result of 0 means either that the object was freed or that
// it was not a geometry and nothing was done.
i32 GRO_GeometryRelease(GRO_tdst_Object* object) {
  if (GRO_GetTypeOf(object) != GRO_Cl_Geometry) return 0;
  if (--object->l_RefCount > 0) return object->l_RefCount;
  GRO_GeometryFree(reinterpret_cast<GRO_tdst_Geometry*>(object));
  // The loader drops the address while the block is still allocated, before the allocator can hand
  // the same address to another object.
  LOA_DeleteAddress(object);
  MEM_Free(object);
  return 0;
}

// A material that is not a multi-material is marked whole. For a multi-material only the
// sub-materials that elements or sprites refer to are marked, so textures of unused ones are not
// added.
void GRO_GeometryListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material) {
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(object);
  if (GRO_GetTypeOf(material) != GRO_Cl_MultiMaterial) {
    GRO_MaterialMarkUsedTextures(material, used);
    return;
  }
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
  const i32 n = multi->l_NbSubMaterials;
  P32<GRO_tdst_SingleMaterial>* subs = multi->dpst_SubMaterial.get();
  if (!subs || n <= 0) return;
  for (i32 i = 0; i < g->l_NbElements; ++i) {
    i32 id = g->dst_Element.get()[i].l_MaterialId;
    // An element id out of range falls back to sub-material 0, whereas a sprite's is ignored. With
    // 3 sub-materials, id 5 marks number 0 for an element and nothing for a sprite.
    if (id < 0 || id >= n) id = 0;
    if (subs[id]) GRO_MaterialMarkUsedTextures(&subs[id]->st_Header, used);
  }
  for (i32 i = 0; i < g->l_NbSprites; ++i) {
    const i32 id = g->dst_Sprite.get()[i].l_MaterialId;
    if (id >= 0 && id < n && subs[id]) GRO_MaterialMarkUsedTextures(&subs[id]->st_Header, used);
  }
}

// Geometry is drawn as it is, so the visual's own graphic object is passed on without choosing a
// substitute.
i32 GRO_GeometryPreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out) {
  *out = visual->pst_GraphicObject.get();
  return 1;
}

// Sets six entries of the geometry row; the others keep what the table held before. GDI_Init calls
// this after setting up the table.
void GRO_GeometryRegister() {
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_Geometry];
  row->CreateFromData = GRO_GeometryLoad;
  row->Duplicate = DuplicateNone;
  row->Release = GRO_GeometryRelease;
  row->ListTextures = GRO_GeometryListTextures;
  row->PreRender = GRO_GeometryPreRender;
  row->Render = GRO_GeometryRender;
}

// The pointer leads to the geometry's own array, not a copy, and is lost once the geometry is
// freed. For another object type the result is null with a count of 0.
const MATH_tdst_Vector* GEO_GetVertices(GRO_tdst_Object* object, u32* count) {
  *count = 0;
  if (GRO_GetTypeOf(object) != GRO_Cl_Geometry) return nullptr;
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(object);
  *count = static_cast<u32>(g->l_NbPoints);
  return g->dst_Point.get();
}

// No reference is added for the returned geometry, so a caller that keeps it must take its own.
GRO_tdst_Object* GEO_GetAltGeometry(GRO_tdst_Object* object) {
  if (GRO_GetTypeOf(object) != GRO_Cl_Geometry) return nullptr;
  return reinterpret_cast<GRO_tdst_Geometry*>(object)->pst_AltGeometry.get();
}

// Stores the pointer as given and replaces the old one without freeing it. Other object types are
// silently ignored.
void GEO_SetBV(GRO_tdst_Object* object, void* bv) {
  if (GRO_GetTypeOf(object) == GRO_Cl_Geometry) reinterpret_cast<GRO_tdst_Geometry*>(object)->p_BV = bv;
}
