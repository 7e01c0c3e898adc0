// PC geometry data: bone tables, the static vertex buffer and index lists of
// a geometry, a visual's second stream, the second-pass textures and the
// deferred second pass.
#include "gfx/geo/geo_pc.h"

#include <cstring>
#include <vector>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loa_read.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/world/world_display.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/light/light.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/tex/tex.h"

// Builds the PC-side data of a geometry from a stream cursor or a keyed bigfile entry, and keeps
// the state of the second pass. Each block's sizes and indices are checked before buffers are made
// from it, and a bad vertex block puts the geometry back on the portable drawing path. The bone
// table has to be loaded before the vertex block, which compares the bone count with the hardware
// limit. During drawing, objects are recorded with their matrix in one fixed list, which the
// second pass later draws and empties; its textures sit in a linked list shared by key and counted
// by reference.
GRO_tdst_SecondPassTexture* GRO_gpst_SecondPassTextures = nullptr;
GRO_tdst_SecondPassList GRO_gst_SecondPass{};

namespace {

// Stands both for "no key" and for a failed position lookup.
constexpr u32 kNone = 0xFFFFFFFFu;
// Held in the display's draw state only while GRO_SecondPassDraw runs.
constexpr u32 kDS_SecondPass = 0x2000;
constexpr u32 kSecondPassDrawMode = 0x74284;

// Fields of these blocks follow the data's byte order; vertex data,
// indices and a second stream's count and stride are stored as they are.
u32 U32(LOA_tdst_Cursor* c) {
  const u32 v = c->U32();
  // With big-endian data a raw value of 0x05000000 becomes 5.
  return LOA_gb_BigEndianData ? __builtin_bswap32(v) : v;
}
u16 U16(LOA_tdst_Cursor* c) {
  const u16 v = c->U16();
  return LOA_gb_BigEndianData ? __builtin_bswap16(v) : v;
}
// The words are read one by one so that each gets its byte swap, then copied as raw bits, which
// leaves the float values intact. The matrix type must hold at least the 68 bytes copied.
void ReadMatrix(LOA_tdst_Cursor* c, MATH_tdst_Matrix* m) {
  u32 words[17];
  for (u32& w : words) w = U32(c);
  std::memcpy(m, words, sizeof words);
}

// The size is narrowed to 32 bits, so callers must stay below that. The largest triangle count
// ReadElementTable accepts, 0x0FFFFFFF, needs 0x5FFFFFFC bytes for its index array and fits.
void* Alloc(u64 size) {
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}

// A geometry without a skin counts as 0 bones, so it cannot exceed the hardware limit.
u32 BoneCount(const GRO_tdst_Geometry* g) {
  auto* table = static_cast<GRO_tdst_BoneTable*>(g->p_Skin.get());
  return table ? table->uw_NbBones : 0;
}

// A separate bigfile entry named by a key, read into its own block; null
// when the key is none or the bigfile does not hold it.
u8* ReadKeyedBlock(u32 key, u32* length) {
  if (key == kNone) return nullptr;
  const u32 position = BIG_KeyToPos(key);
  // Getting the key itself back counts as not found, just like the none value.
  if (position == kNone || position == key) return nullptr;
  // The block belongs to the caller, which frees it with LOA_MemFree.
  return BIG_ReadFileAlloc(position, length, 1);
}

void DropIndexLists(GRO_tdst_Geometry* g) {
  GRO_tdst_Element* el = g->dst_Element.get();
  for (i32 i = 0; el && i < g->l_NbElements; ++i) {
    if (auto* list = static_cast<PCIndexList*>(el[i].p_IndexBuffer.get())) {
      list->Release();  // deletes the list
    }
    // Clearing the pointer lets this run twice on one geometry, as happens when ReadVertexBlock
    // drops the lists and DropPCData follows.
    el[i].p_IndexBuffer = nullptr;
  }
}

void DropVertexBuffer(GRO_tdst_Geometry* g) {
  if (void* b = g->pst_DeviceBuffer.get()) PCVertexBuffer_Release(b);
  g->pst_DeviceBuffer = nullptr;
}

// Back to the portable drawing path.
void DropPCData(GRO_tdst_Geometry* g) {
  DropVertexBuffer(g);
  DropIndexLists(g);
  g->l_BufferKind = GRO_Cl_PCKindPlain;
  // GRO_GeometryRender tests this flag: 1 makes it finish the vertex colours on the CPU and skip
  // selecting the static buffer.
  g->b_NoDeviceBuffer = 1;
}

// The caller must already have checked that count x stride bytes are readable at data. The new
// buffer's reference passes to the geometry or visual that stores it.
PCVertexBuffer* MakeVertexBuffer(u32 count, u32 stride, const u8* data) {
  PCVertexBuffer* vb = PCBufferMgr::Get().CreateVertexBuffer(count, stride, 0);
  std::memcpy(vb->m_pData, data, static_cast<size_t>(count) * stride);
  vb->m_bDirty = 1;
  vb->Upload();
  return vb;
}

// Stream mode: the element table ahead of the vertex block. Elements the
// geometry already has keep their triangle arrays, so their counts must
// agree with them. The file's triangle counts size the index section.
bool ReadElementTable(GRO_tdst_Geometry* g, LOA_tdst_Cursor* c, std::vector<u32>* fileTriangles) {
  const u32 count = U32(c);
  // An entry is two words, so 20 bytes left allow at most 2 entries. Dividing what is left avoids
  // the overflow that multiplying the count could cause.
  if (c->b_Bad || count > c->Left() / 8 || count > 0x7FFFFFFF) {
    c->b_Bad = true;
    return false;
  }
  GRO_tdst_Element* el = g->dst_Element.get();
  if (!el) {
    g->l_NbElements = static_cast<i32>(count);
    if (count) {
      // Zeroed elements have no triangle array, so the loop below takes their counts from the file
      // without comparing them.
      el = static_cast<GRO_tdst_Element*>(MEM_AllocZeroed(count * sizeof(GRO_tdst_Element)));
      g->dst_Element = el;
    }
  }
  bool ok = count == static_cast<u32>(g->l_NbElements);
  for (u32 i = 0; i < count; ++i) {
    const u32 material = U32(c);
    const u32 triangles = U32(c);
    // Recorded even after a mismatch: the loop must consume the whole table to reach the vertex
    // block, and these counts later give the length of the index section.
    fileTriangles->push_back(triangles);
    if (!ok) continue;
    if ((el[i].dst_Triangle && static_cast<u32>(el[i].l_NbTriangles) != triangles) || triangles > 0x0FFFFFFF) {
      ok = false;
      continue;
    }
    el[i].l_MaterialId = static_cast<i32>(material);
    el[i].l_NbTriangles = static_cast<i32>(triangles);
  }
  return ok;
}

// The block after the element table. Returns false with the reason when the
// block cannot be used; it is still read to its end so that a stream goes
// on, and the cursor is marked bad only when that end is not in the data.
bool ReadVertexBlock(GRO_tdst_Geometry* g, LOA_tdst_Cursor* c, const std::vector<u32>* fileTriangles, bool ok,
                     const char** why) {
  const u32 size = U32(c);
  bool tooManyBones = false;
  u32 vertices = 0;
  if (size == 0) {
    g->l_BufferKind = GRO_Cl_PCKindPlain;
    g->b_NoDeviceBuffer = 1;
    // Without a vertex block, the indices are checked against the geometry's own points.
    vertices = static_cast<u32>(g->l_NbPoints);
  } else {
    g->b_NoDeviceBuffer = 0;
    const u32 kind = U32(c);
    if (c->b_Bad || size > c->Left()) {
      c->b_Bad = true;
      *why = "vertex block past the end of the data";
      return false;
    }
    // The size is measured from here, after the kind word, and covers the count, the stride and
    // the vertices. For example, 100 vertices of 32 bytes need a size of at least 3208.
    u8* const start = c->pc_Cur;
    const u32 count = size >= 8 ? U32(c) : 0;
    const u32 stride = size >= 8 ? U32(c) : 0;
    g->l_BufferKind = static_cast<i32>(kind);
    // Relies on the bone table already being attached to the geometry; otherwise the count would
    // read as 0.
    tooManyBones = kind == GRO_Cl_PCKindSkinned && BoneCount(g) > GRO_HardwareBoneLimit();
    // Testing for less than 8 first keeps size - 8 from wrapping, and the 64-bit product cannot
    // overflow.
    if (size < 8 || static_cast<u64>(count) * stride > size - 8) {
      if (ok) *why = "vertex count x stride past the block size";
      ok = false;
    } else if (tooManyBones || count == 0 || stride == 0) {
      g->b_NoDeviceBuffer = 1;
    } else if (ok) {
      g->pst_DeviceBuffer = MakeVertexBuffer(count, stride, c->pc_Cur);
    }
    vertices = count;
    // Moves to the declared end whatever the checks found, so the index flag is read from the
    // right place.
    c->pc_Cur = start + size;
  }

  const u32 indexFlag = U32(c);
  if (c->b_Bad) {
    *why = "truncated block";
    return false;
  }
  GRO_tdst_Element* el = g->dst_Element.get();
  if (!indexFlag) {
    DropIndexLists(g);
  } else {
    // Every element's indices must lie in the data and name a vertex.
    u8* p = c->pc_Cur;
    // Counted in bytes, at three 16-bit indices per triangle: elements of 10 and 4 triangles take
    // 84 bytes.
    u64 total = 0;
    if (fileTriangles) {
      // The file's own counts are used because a rejected element table may leave different counts
      // in the geometry.
      for (u32 n : *fileTriangles) total += static_cast<u64>(n) * 6;
    } else {
      for (i32 i = 0; el && i < g->l_NbElements; ++i) total += static_cast<u64>(el[i].l_NbTriangles) * 6;
    }
    if (total > c->Left()) {
      c->b_Bad = true;
      *why = "index lists past the end of the data";
      return false;
    }
    // The cursor passes the index section before the indices are checked, so a bad index does not
    // stop the stream from going on.
    c->pc_Cur += total;
    for (u64 k = 0; k < total / 2 && ok && !tooManyBones; ++k) {
      u16 index;
      std::memcpy(&index, p + 2 * k, 2);
      // With 100 vertices, indices 0 to 99 pass and 100 fails.
      if (index >= vertices) {
        *why = "index past the vertices";
        ok = false;
      }
    }
    for (i32 i = 0; ok && el && i < g->l_NbElements; ++i) {
      const u32 n = static_cast<u32>(el[i].l_NbTriangles);
      el[i].p_IndexBuffer = nullptr;
      if (!tooManyBones) {
        // The two extra bytes keep the allocation from being empty for an element with no
        // triangles.
        auto* indices = static_cast<u16*>(Alloc(static_cast<u64>(n) * 6 + 2));
        std::memcpy(indices, p, static_cast<size_t>(n) * 6);
        el[i].p_IndexBuffer = PCIndexList::Create(n, indices);
        MEM_Free(indices);
      }
      p += static_cast<size_t>(n) * 6;
    }
  }
  // Too many bones is not an error, so the result is left as it was. With the plain kind,
  // GRO_GeometryRender recomputes the normals after skinning.
  if (tooManyBones) {
    DropIndexLists(g);
    g->l_BufferKind = GRO_Cl_PCKindPlain;
    g->b_NoDeviceBuffer = 1;
  }
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bone tables.

u32 GRO_HardwareBoneLimit() { return (GSM_Get().GetCaps() >> 3) & 0x3F; }

u32 GRO_GeometryLoadBoneTable(LOA_tdst_Cursor* c, GRO_tdst_Geometry* g) {
  u8* const start = c->pc_Cur;
  const u16 first = U16(c);
  const u16 count = U16(c);
  // Each bone record takes at least its two words and its matrix.
  if (c->b_Bad || count > c->Left() / (4 + LOA_kMatrixSize)) {
    c->b_Bad = true;
    LOG_Printf("[Error] GRO_GeometryLoadBoneTable() - bone table past the end of the geometry\n");
    return static_cast<u32>(c->pc_Cur - start);
  }
  auto* table = static_cast<GRO_tdst_BoneTable*>(MEM_AllocZeroed(sizeof(GRO_tdst_BoneTable)));
  table->uw_First = first;
  table->uw_NbBones = count;
  // One spare slot keeps the array from being empty when the table has no bones.
  auto* bones = static_cast<P32<GRO_tdst_Bone>*>(MEM_AllocZeroed(static_cast<u32>(count) * 4 + 4));
  table->dpst_Bones = bones;
  // Attached before its bones are read so that GRO_FreeSkin can take down a partly filled table.
  g->p_Skin = table;
  // Records are stored last bone first: with 3 bones, the first record read fills slot 2.
  for (i32 i = count - 1; i >= 0; --i) {
    const u16 number = U16(c);
    const u16 entries = U16(c);
    // The matrix size is tested first because the subtraction would wrap with fewer bytes left.
    // With 20 bytes beyond the matrix, at most 5 entries are accepted.
    if (c->b_Bad || c->Left() < LOA_kMatrixSize || entries > (c->Left() - LOA_kMatrixSize) / 4) {
      c->b_Bad = true;
      break;
    }
    auto* bone = static_cast<GRO_tdst_Bone*>(MEM_AllocZeroed(sizeof(GRO_tdst_Bone)));
    bones[i] = bone;
    bone->uw_Bone = number;
    bone->uw_NbEntries = entries;
    ReadMatrix(c, &bone->st_Offset);
    auto* values = static_cast<u32*>(MEM_AllocZeroed((static_cast<u32>(entries) + 4) * 4));
    bone->pul_Entries = values;
    for (u32 k = 0; k < entries; ++k) values[k] = U32(c);
  }
  if (c->b_Bad) {
    LOG_Printf("[Error] GRO_GeometryLoadBoneTable() - bone table past the end of the geometry\n");
    GRO_FreeSkin(g);
  }
  return static_cast<u32>(c->pc_Cur - start);
}

void GRO_FreeSkin(GRO_tdst_Geometry* g) {
  auto* table = static_cast<GRO_tdst_BoneTable*>(g->p_Skin.get());
  if (!table) return;
  P32<GRO_tdst_Bone>* bones = table->dpst_Bones.get();
  for (u32 i = 0; bones && i < table->uw_NbBones; ++i) {
    // Slots stay null when loading stopped partway, so they are skipped here.
    if (GRO_tdst_Bone* b = bones[i].get()) {
      MEM_Free(b->pul_Entries.get());
      MEM_Free(b);
    }
  }
  MEM_Free(bones);
  MEM_Free(table);
  g->p_Skin = nullptr;
}

// ---------------------------------------------------------------------------
// PC vertex blocks.

void GRO_GeometryLoadPCData(GRO_tdst_Geometry* g, LOA_tdst_Cursor* cursor, u32 key, bool withElements) {
  const bool stream = LOA_IsSpeedMode();
  u8* data = nullptr;
  LOA_tdst_Cursor own{};
  LOA_tdst_Cursor* c = cursor;
  const char* why = nullptr;
  bool ok = true;
  std::vector<u32> fileTriangles;
  if (stream) {
    // A mismatch does not end the load: ReadVertexBlock still runs with ok false, to step over the
    // block without building from it.
    if (withElements) ok = ReadElementTable(g, c, &fileTriangles);
    if (!ok) why = "element table does not match the geometry";
  } else {
    u32 length = 0;
    data = ReadKeyedBlock(key, &length);
    // A key with no entry leaves the geometry as it was, without an error line.
    if (!data) return;
    own = LOA_tdst_Cursor{data, data + length, false};
    c = &own;
  }
  if (!c->b_Bad) ok = ReadVertexBlock(g, c, withElements && stream ? &fileTriangles : nullptr, ok, &why);
  if (!ok || c->b_Bad) {
    DropPCData(g);
    LOG_Printf("[Error] GRO_GeometryLoadPCData() - bad PC vertex block (%08x): %s\n", key,
               why ? why : "truncated block");
  }
  if (data) LOA_MemFree(data);
}

// ---------------------------------------------------------------------------
// Second streams.

namespace {

// Present flag, size, then count and stride (stored unswapped) and the
// vertices; the cursor ends past the size's bytes.
void ReadSecondStream(OBJ_tdst_Visual* visual, LOA_tdst_Cursor* c) {
  // An absent stream leaves the visual's buffer pointer alone, whereas a present one of size 0
  // clears it.
  if (!U32(c)) return;
  const u32 size = U32(c);
  if (c->b_Bad) return;
  if (size == 0) {
    visual->pst_VertexBuffer = nullptr;
    return;
  }
  if (size > c->Left() || size < 8) {
    c->b_Bad = true;
    return;
  }
  u8* const start = c->pc_Cur;
  u32 count, stride;
  std::memcpy(&count, start, 4);
  std::memcpy(&stride, start + 4, 4);
  c->pc_Cur = start + size;
  // The two leading words are excluded from the space: a size of 168 holds 20 vertices of 8 bytes.
  if (static_cast<u64>(count) * stride > size - 8) {
    c->b_Bad = true;
    return;
  }
  visual->pst_VertexBuffer = count && stride ? MakeVertexBuffer(count, stride, start + 8) : nullptr;
}

}  // namespace

void GRO_VisualLoadSecondStream(OBJ_tdst_Visual* visual, LOA_tdst_Cursor* cursor, u32 key) {
  if (LOA_IsSpeedMode()) {
    ReadSecondStream(visual, cursor);
    if (cursor->b_Bad)
      LOG_Printf("[Error] GRO_VisualLoadSecondStream() - second stream past the end of the object\n");
    return;
  }
  u32 length = 0;
  u8* data = ReadKeyedBlock(key, &length);
  if (!data) return;
  LOA_tdst_Cursor c{data, data + length, false};
  ReadSecondStream(visual, &c);
  if (c.b_Bad) LOG_Printf("[Error] GRO_VisualLoadSecondStream() - bad second stream file (%08x)\n", key);
  LOA_MemFree(data);
}

void PCVertexBuffer_AddRef(void* buffer) {
  if (buffer) static_cast<PCVertexBufferBase*>(buffer)->AddRef();
}

void PCVertexBuffer_Release(void* buffer) {
  if (buffer) static_cast<PCVertexBufferBase*>(buffer)->Release();
}

// ---------------------------------------------------------------------------
// Second-pass textures.

GRO_tdst_SecondPassTexture* GRO_SecondPassTextureGet(u32 key, bool create, bool addRef, bool noTexture) {
  GRO_tdst_SecondPassTexture* last = nullptr;
  for (GRO_tdst_SecondPassTexture* e = GRO_gpst_SecondPassTextures; e; e = e->pst_Next.get()) {
    // Remembers the tail so that a new entry is appended, which keeps the list in creation order.
    last = e;
    if (e->ul_Key != key) continue;
    if (addRef) {
      e->uw_RefCount++;
      if (!noTexture) TEX_AddTextureRef(e->w_Texture);
    }
    return e;
  }
  if (!create) return nullptr;
  auto* e = static_cast<GRO_tdst_SecondPassTexture*>(MEM_AllocZeroed(sizeof(GRO_tdst_SecondPassTexture)));
  e->ul_Key = key;
  e->w_Texture = -1;
  // A new entry starts with one reference whatever addRef says. With noTexture it starts at 0 and
  // its texture stays -1.
  e->uw_RefCount = noTexture ? 0 : 1;
  if (!noTexture) {
    e->w_Texture = TEX_AddTexture(key);
    TEX_AddTextureRef(e->w_Texture);
  }
  if (last)
    last->pst_Next = e;
  else
    GRO_gpst_SecondPassTextures = e;
  return e;
}

void GRO_SecondPassTextureRelease(GRO_tdst_SecondPassTexture* entry) {
  if (!entry) return;
  // The test keeps a count of 0 from wrapping to 65535; an entry made with noTexture is therefore
  // removed at its first release.
  if (entry->uw_RefCount) entry->uw_RefCount--;
  TEX_ReleaseTexture(entry->w_Texture);
  if (entry->uw_RefCount) return;
  P32<GRO_tdst_SecondPassTexture>* link = nullptr;
  GRO_tdst_SecondPassTexture* prev = nullptr;
  // The list is singly linked, so the predecessor has to be found by walking. The head is a plain
  // pointer, unlike the links, and is updated separately.
  for (GRO_tdst_SecondPassTexture* e = GRO_gpst_SecondPassTextures; e; prev = e, e = e->pst_Next.get()) {
    if (e != entry) continue;
    if (prev)
      link = &prev->pst_Next;
    if (link)
      *link = e->pst_Next;
    else
      GRO_gpst_SecondPassTextures = e->pst_Next.get();
    MEM_Free(e);
    return;
  }
}

// The array is indexed by texture number and must have TEX_Cl_MaxTextures bytes. Entries without a
// texture hold -1 and are skipped.
void GRO_SecondPassTexturesMarkUsed(u8* used) {
  for (GRO_tdst_SecondPassTexture* e = GRO_gpst_SecondPassTextures; e; e = e->pst_Next.get())
    if (e->w_Texture >= 0 && e->w_Texture < TEX_Cl_MaxTextures) used[e->w_Texture] = 1;
}

// ---------------------------------------------------------------------------
// The deferred second pass.

void GRO_SecondPassForget(OBJ_tdst_GameObject* object) {
  GRO_tdst_SecondPassList* list = &GRO_gst_SecondPass;
  u32 kept = 0;
  // Compacts in place and keeps the order: forgetting A in A, B, A, C moves B to slot 0 and C to
  // slot 1, leaving a count of 2.
  for (u32 i = 0; i < list->ul_Count && i < GRO_Cul_SecondPassCapacity; ++i) {
    if (list->ast_Entry[i].pst_Object == object) continue;
    if (kept != i) list->ast_Entry[kept] = list->ast_Entry[i];
    ++kept;
  }
  list->ul_Count = kept;
}

void GRO_SecondPassRecord(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_SecondPassList* list = &GRO_gst_SecondPass;
  if (!dd || list->ul_Count >= GRO_Cul_SecondPassCapacity) return;
  GRO_tdst_SecondPassEntry* e = &list->ast_Entry[list->ul_Count++];
  e->pst_Object = object;
  // The matrix is copied by value because the current one changes as further objects are drawn
  // before the second pass.
  if (dd->pst_CurrentMatrix)
    e->st_Matrix = *dd->pst_CurrentMatrix;
  else
    MATH_SetIdentityMatrix(&e->st_Matrix);
}

// GRO_GeometryRender calls this before its deferral decision, so an object put off to the display
// list is already recorded at that point.
void LIGHT_RegisterSharedLighting(OBJ_tdst_GameObject* object) { GRO_SecondPassRecord(object); }

namespace {

// The fog record of a second-pass object: the entry of its visual's
// fog-volume light, else the default entry of the fog table, else none.
const GDI_tdst_Fog* SecondPassFog(OBJ_tdst_Visual* v, GDI_tdst_Fog* zoneFog) {
  const WOR_tdst_FogVolumes* fog = &WOR_gst_FogVolumes;
  if (OBJ_tdst_GameObject* zone = LIGHT_GetLightObject(v->pst_RefObject2.get(), LIGHT_Cul_FogLink)) {
    auto* light = reinterpret_cast<LIGHT_tdst_Light*>(zone->pst_Behaviour->pst_Light.get());
    if (light->uc_FogIndex < WOR_C_FogVolumeCapacity) {
      *zoneFog = fog->ast_Fog[light->uc_FogIndex];
      // Only the caller's copy loses its colour; the shared fog table keeps its own for other
      // drawing.
      zoneFog->ul_Color = 0;
      return zoneFog;
    }
  }
  if (fog->l_Selected >= 0 && fog->l_Selected < static_cast<i32>(WOR_C_FogVolumeCapacity))
    return &fog->ast_Fog[fog->l_Selected];
  return nullptr;
}

}  // namespace

void GRO_SecondPassDraw() {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_SecondPassList* list = &GRO_gst_SecondPass;
  if (!dd) {
    // Emptied even when nothing can be drawn, so the entries do not carry over to a later call.
    list->ul_Count = 0;
    return;
  }
  dd->ul_DrawState |= kDS_SecondPass;
  PCRenderState::Get().ResetMode();
  MATH_tdst_Matrix* const saved = dd->pst_CurrentMatrix;
  for (u32 i = 0; i < list->ul_Count; ++i) {
    GRO_tdst_SecondPassEntry* e = &list->ast_Entry[i];
    // Points into the list entry itself, so the saved pointer has to be put back before the slots
    // are reused.
    dd->pst_CurrentMatrix = &e->st_Matrix;
    if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(&e->st_Matrix);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(e->pst_Object);
    if (!v) continue;
    auto* g = reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get());
    dd->pst_CurrentObject = e->pst_Object;
    dd->pst_CurrentGraphicObject = &g->st_Header;
    GDI_tdst_Fog zoneFog;
    if (const GDI_tdst_Fog* fog = SecondPassFog(v, &zoneFog); fog && dd->st_Driver.Request)
      dd->st_Driver.Request(GDI_Cul_Request_SetFog, reinterpret_cast<uintptr_t>(fog));
    // This work area is shared with GRO_GeometryRender, so its counts are reset for each entry
    // rather than inherited from the last geometry drawn.
    GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
    w->ul_ColorConstant = 0xFF808080;
    w->ul_LightCount = 0;
    w->ul_ColorCount = 0;
    w->ul_AlphaOverride = 0;
    auto* entry = static_cast<GRO_tdst_SecondPassTexture*>(v->pst_SharedLighting.get());
    if (dd->st_Driver.SetDrawMode) dd->st_Driver.SetDrawMode(entry ? entry->w_Texture : -1, kSecondPassDrawMode, 0);
    // Other graphic-object types get their state set but draw nothing here.
    if (GRO_GetTypeOf(&g->st_Header) == GRO_Cl_Geometry) Xbox_DrawSecondStream(g, v);
  }
  dd->pst_CurrentMatrix = saved;
  list->ul_Count = 0;
  dd->ul_DrawState &= ~kDS_SecondPass;
}
