// Particle generators: the record and its file, the particle pool, the
// source lists and the type-11 row.
#include "gfx/gro/particle.h"

#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "engine/world/world_manage.h"
#include "gfx/mat/mat.h"

// Reads particle generator records from versioned data, lends blocks of a fixed particle pool and
// keeps the source list of each visual. GRO_ParticleGeneratorRead fills the shared record, then
// queues the objects it names. A list copies the particle capacity from the record in
// GRO_ParticleSourcesRebuild; the change counters tell whether that copy is stale. Sources take
// pool blocks on request and return them on removal or rebuild. GRO_ParticleGeneratorRegister
// clears the pool bitmap, so it has to run before lists are built.
GRO_tdst_Particle GRO_gast_ParticlePool[GRO_Cul_PoolBlocks * GRO_Cul_PoolBlockSize];
u32 GRO_gaul_ParticlePoolBits[GRO_Cul_PoolWords];
// Next id to hand out. It starts at 2 because 1 is the default source's, and goes back to 2 on
// reaching kLastSourceId, so ids stay positive.
i32 GRO_gl_ParticleSourceId = 2;
OBJ_tdst_GameObject* GRO_gpst_ParticleScriptObject = nullptr;

namespace {

constexpr i32 kLastSourceId = 0x8000000;
constexpr u32 kDefaultSourceId = 1;
constexpr u32 kKind_Redraw = 0x08;

GRO_tdst_ParticleGenerator* AsGenerator(GRO_tdst_Object* o) {
  return GRO_GetTypeOf(o) == GRO_Cl_ParticleGenerator ? reinterpret_cast<GRO_tdst_ParticleGenerator*>(o) : nullptr;
}

// Rounds up to whole blocks: 32 particles take 1 block, 33 take 2, and a count of zero or less
// takes none.
u32 BlocksFor(i32 particles) {
  return particles <= 0 ? 0 : (static_cast<u32>(particles) + GRO_Cul_PoolBlockSize - 1) / GRO_Cul_PoolBlockSize;
}

bool BlockUsed(u32 block) { return (GRO_gaul_ParticlePoolBits[block >> 5] >> (block & 31)) & 1; }

// Keys 0 and 0xFFFFFFFF name no object and leave the field null. Otherwise the loader gets the
// address of the field, so the record must stay in place until the request is served.
void RequestObject(u32 key, P32<OBJ_tdst_GameObject>* out) {
  if (key == 0 || key == 0xFFFFFFFFu) return;
  LOA_AddRequest(key, reinterpret_cast<P32<void>*>(out), OBJ_LoadGaoFile, LOA_kMustExist);
}

void ReadParams(LOA_tdst_Cursor& c, float* dst, u32 count) {
  for (u32 i = 0; i < count; ++i) dst[i] = c.F32();
}

// The run of fields shared by every version from the shape byte to
// parameter 30; the colours in between are read by the caller's rule.
template <typename Colors>
void ReadBody(LOA_tdst_Cursor& c, GRO_tdst_ParticleGenerator* g, bool param17InRun, Colors colors) {
  g->uc_Shape = c.U8();
  g->uc_SpeedMode = c.U8();
  ReadParams(c, &g->af_Param[0], 4);
  g->f_Rate = c.F32();
  ReadParams(c, &g->af_Param[4], param17InRun ? 14 : 13);
  if (!param17InRun) g->af_Param[17] = c.F32();
  // Parameter 18 is stored after 22, so it is left out here and read last. The reads follow the
  // file layout; swapping two would misplace values.
  ReadParams(c, &g->af_Param[19], 3);
  g->af_Param[22] = c.F32();
  g->af_Param[18] = c.F32();
  // The callback must consume exactly the colour words of its version, one up to version 10 and
  // four from 11, or the parameters behind them shift.
  colors();
  ReadParams(c, &g->af_Param[23], 8);
}

}  // namespace

// ---------------------------------------------------------------------------
// The record and its file.

GRO_tdst_ParticleGenerator* GRO_ParticleGeneratorRead(const u8* data, u32 length, u32 H) {
  LOA_tdst_Cursor c{const_cast<u8*>(data), const_cast<u8*>(data) + length, false};
  const u32 particles = c.U32();
  // Below 21 the version is a second word of the body. From 21 on the header's number is used and
  // no such word is read.
  const u32 V = H < 21 ? c.U32() : H;
  if (c.b_Bad) {
    LOG_Printf("[Error] GRO_ParticleGeneratorLoad() - particle generator file is truncated\n");
    return nullptr;
  }
  if (V < GRO_Cul_PG_MinVersion || V > GRO_Cul_PG_MaxVersion) {
    LOG_Printf("[Error] GRO_ParticleGeneratorLoad() - particle generator version %u is not supported\n", V);
    return nullptr;
  }
  // Zeroed memory supplies the defaults of fields an older version lacks, such as null objects and
  // zero counts.
  auto* g = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
  GRO_Init(&g->st_Header, GRO_Cl_ParticleGenerator);
  g->l_NbParticles = static_cast<i32>(particles);
  g->l_ImpactSound = -1;
  MATH_SetIdentityMatrix(&g->st_Matrix);
  u32 shapeKey = 0, shapeGraphicKey = 0, endKey = 0, deathKey = 0, death2Key = 0, instanceKey = 0;

  if (V <= 10) {
    g->ul_Flags = V == 9 ? static_cast<u32>(static_cast<i32>(static_cast<i16>(c.U16()))) : c.U32();
    ReadBody(c, g, false, [&] {
      const u32 color = c.U32();
      g->ul_ColorBirth = g->ul_ColorMain = g->ul_ColorMainEnd = g->ul_ColorDeath = color;
    });
    shapeGraphicKey = c.U32();
  } else if (V == 11) {
    g->ul_Flags = c.U32();
    ReadBody(c, g, false, [&] {
      g->ul_ColorBirth = c.U32();
      g->ul_ColorMain = c.U32();
      g->ul_ColorMainEnd = c.U32();
      g->ul_ColorDeath = c.U32();
    });
    shapeGraphicKey = c.U32();
  } else {
    g->ul_Flags = c.U32();
    if (V >= 20) g->ul_Flags2 = c.U32();
    if (V < 16) g->ul_Flags |= GRO_Cul_PG_OldFile;
    ReadBody(c, g, true, [&] {
      g->ul_ColorBirth = c.U32();
      g->ul_ColorMain = c.U32();
      g->ul_ColorMainEnd = c.U32();
      g->ul_ColorDeath = c.U32();
    });
    g->uc_GridX = c.U8();
    g->uc_GridY = c.U8();
    u8 frameTime = c.U8();
    // Up to version 20 the byte counts units four times as long: 10 becomes 40, 63 becomes 252,
    // and 64 or more is held at 255.
    if (V <= 20) frameTime = frameTime < 64 ? static_cast<u8>(frameTime * 4) : 255;
    g->uc_FrameTime = frameTime;
    shapeKey = c.U32();
    endKey = c.U32();
    g->uw_SpawnOnEndCount = c.U16();
    deathKey = c.U32();
    g->uw_SpawnOnDeathCount = c.U16();
    // These tests follow the order of the stream, not of the versions: the fields present from
    // version 16 come before those from 14 and 15.
    if (V >= 16) {
      death2Key = c.U32();
      g->uw_SpawnOnDeath2Count = c.U16();
    }
    if (V >= 14) instanceKey = c.U32();
    if (V >= 15) ReadParams(c, g->af_Param2, 8);
    if (V >= 17) {
      g->c_QuadAxis1 = static_cast<i8>(c.U8());
      g->c_QuadAxis2 = static_cast<i8>(c.U8());
    }
  }
  if (V <= 12) {
    for (u32* color : {&g->ul_ColorBirth, &g->ul_ColorMain, &g->ul_ColorMainEnd, &g->ul_ColorDeath})
      *color = COLOR_Blend(0, *color, 0.5f);
  }
  if (V >= 18) g->l_ImpactSound = static_cast<i32>(c.U32());
  if (V >= 19) c.U32();
  if (V >= 22) {
    g->uc_Motion = c.U8();
    ReadParams(c, g->af_Motion, 5);
    if (V >= 23) g->f_Motion5 = c.F32();
    c.Vector(&g->st_MotionVector);
  }
  // One check after the last read covers the whole record. It must come before the requests below,
  // which hand out addresses inside the record that is freed here.
  if (c.b_Bad) {
    LOG_Printf("[Error] GRO_ParticleGeneratorLoad() - particle generator file is truncated (version %u)\n", V);
    MEM_Free(g);
    return nullptr;
  }
  g->l_NbSources = 1;
  // The unsigned compare catches negative counts too: 500 is kept, while 501 and -1 both become
  // 32.
  if (static_cast<u32>(g->l_NbParticles) > 500) g->l_NbParticles = 32;
  // The second flag word overrides the first. Before version 20 it is not read and stays zero, so
  // neither line has an effect.
  if (g->ul_Flags2 & 0x10) g->ul_Flags &= ~GRO_Cul_PG_Active;
  if (g->ul_Flags2 & 0x20) g->ul_Flags |= GRO_Cul_PG_Motion;

  // Versions before 12 name a graphic object, not a game object: it is
  // loaded (so the file's references stay balanced) but kept apart from the
  // shape object, which the emission uses as a game object.
  if (shapeGraphicKey != 0 && shapeGraphicKey != 0xFFFFFFFFu)
    LOA_AddRequest(shapeGraphicKey, reinterpret_cast<P32<void>*>(&g->pst_ShapeGraphic), GRO_Load, LOA_kMustExist);
  RequestObject(shapeKey, &g->pst_ShapeObject);
  RequestObject(endKey, &g->pst_SpawnOnEnd);
  RequestObject(deathKey, &g->pst_SpawnOnDeath);
  RequestObject(death2Key, &g->pst_SpawnOnDeath2);
  RequestObject(instanceKey, &g->pst_InstanceObject);
  return g;
}

// The loaded length includes the 8-byte header, which is taken off. A length under 8 becomes 0
// instead of wrapping round to a huge one.
GRO_tdst_Object* GRO_ParticleGeneratorLoad(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32 version) {
  const u32 length = GRO_gul_LoadedFileLength >= 8 ? GRO_gul_LoadedFileLength - 8 : 0;
  GRO_tdst_ParticleGenerator* g = GRO_ParticleGeneratorRead(*cursor, length, version);
  return g ? &g->st_Header : nullptr;
}

GRO_tdst_Object* GRO_ParticleGeneratorDuplicate(GRO_tdst_Object* object) {
  GRO_tdst_ParticleGenerator* g = AsGenerator(object);
  if (!g) return nullptr;
  auto* copy = static_cast<GRO_tdst_ParticleGenerator*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_ParticleGenerator)));
  std::memcpy(static_cast<void*>(copy), g, sizeof(GRO_tdst_ParticleGenerator));
  copy->st_Header.l_RefCount = 0;
  return &copy->st_Header;
}

GRO_tdst_ParticleGenerator* GRO_ObjectGetParticleGenerator(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Visual* visual = object ? OBJ_pst_GetVisual(object) : nullptr;
  return visual ? AsGenerator(visual->pst_GraphicObject) : nullptr;
}

GRO_tdst_ParticleSources* GRO_ObjectGetParticleSources(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Visual* visual = object ? OBJ_pst_GetVisual(object) : nullptr;
  if (!visual || !AsGenerator(visual->pst_GraphicObject)) return nullptr;
  return static_cast<GRO_tdst_ParticleSources*>(visual->p_TypeExtra.get());
}

// ---------------------------------------------------------------------------
// Pool.

GRO_tdst_Particle* GRO_ParticlePoolAlloc(i32 particles) {
  // First-fit search for neighbouring free blocks, since a source indexes its particles as one
  // array. For 33 particles two blocks are needed; if 4 and 5 are the first free pair, both are
  // marked and the address of particle 128 is returned. Null means a count out of range or no run
  // long enough. Old particle contents are not cleared.
  const u32 wanted = BlocksFor(particles);
  if (!wanted || wanted > GRO_Cul_PoolBlocks) return nullptr;
  u32 run = 0;
  for (u32 w = 0; w < GRO_Cul_PoolWords; ++w) {
    // A full word is passed in one step but still ends the run. Otherwise the run carries across
    // words, from block 31 to block 32 for instance.
    if (GRO_gaul_ParticlePoolBits[w] == 0xFFFFFFFFu) {
      run = 0;
      continue;
    }
    for (u32 b = 0; b < 32; ++b) {
      const u32 block = w * 32 + b;
      if (BlockUsed(block)) {
        run = 0;
        continue;
      }
      if (++run < wanted) continue;
      const u32 first = block + 1 - wanted;
      for (u32 k = first; k <= block; ++k) GRO_gaul_ParticlePoolBits[k >> 5] |= 1u << (k & 31);
      return &GRO_gast_ParticlePool[first * GRO_Cul_PoolBlockSize];
    }
  }
  return nullptr;
}

// The count must be the one given to the allocation: a smaller one can leave blocks taken, a
// larger one can free blocks of a neighbour.
void GRO_ParticlePoolFree(GRO_tdst_Particle* particle, i32 particles) {
  if (!particle) return;
  const u32 first = static_cast<u32>(particle - GRO_gast_ParticlePool) / GRO_Cul_PoolBlockSize;
  const u32 count = BlocksFor(particles);
  for (u32 k = first; k < first + count && k < GRO_Cul_PoolBlocks; ++k)
    GRO_gaul_ParticlePoolBits[k >> 5] &= ~(1u << (k & 31));
}

// ---------------------------------------------------------------------------
// Source lists.

namespace {

// Returns what the source owns and clears the pointers. The pool blocks are measured by the list's
// capacity, so that must not change while a source holds particles.
void ReleaseSource(GRO_tdst_ParticleSources* list, GRO_tdst_ParticleSource* s) {
  if (s->h_Target) LOA_ReleaseHandle(s->h_Target);
  s->h_Target = nullptr;
  GRO_ParticlePoolFree(s->dst_Particle, list->l_Capacity);
  s->dst_Particle = nullptr;
  s->uw_NbParticles = 0;
  MEM_Free(s->p_Extra);
  s->p_Extra = nullptr;
}

void FreeSources(GRO_tdst_ParticleSources* list) {
  for (i32 i = 0; i < list->l_NbSources; ++i) ReleaseSource(list, &list->dst_Source[i]);
  MEM_Free(list->dst_Source);
  list->dst_Source = nullptr;
  list->l_NbSources = 0;
  list->l_Allocated = 0;
}

}  // namespace

GRO_tdst_ParticleSources* GRO_ParticleSourcesCreate(OBJ_tdst_Visual* visual) {
  auto* list = static_cast<GRO_tdst_ParticleSources*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleSources)));
  // Differs from the 0 of a new record, so the first rebuild is not skipped as up to date.
  list->l_ChangeCounter = -1;
  if (visual) {
    visual->p_TypeExtra = list;
    if (GRO_tdst_ParticleGenerator* g = AsGenerator(visual->pst_GraphicObject)) GRO_ParticleSourcesRebuild(g, list);
  }
  return list;
}

// Does nothing while the counters agree. Otherwise it drops all sources with their live particles
// and starts again with one default source. Freeing comes first because the old blocks are
// measured by the old capacity.
void GRO_ParticleSourcesRebuild(GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list) {
  if (!g || !list || list->l_ChangeCounter == g->l_ChangeCounter) return;
  FreeSources(list);
  i32 sources = g->l_NbSources < 1 ? 1 : g->l_NbSources;
  if (sources > GRO_Cl_PG_MaxSources) sources = GRO_Cl_PG_MaxSources;
  list->l_Capacity = static_cast<u32>(g->l_NbParticles) > 500 ? 32 : g->l_NbParticles;
  list->l_Allocated = sources;
  list->dst_Source = static_cast<GRO_tdst_ParticleSource*>(
      MEM_AllocZeroed(static_cast<u32>(sources) * static_cast<u32>(sizeof(GRO_tdst_ParticleSource))));
  GRO_ParticleSourcesReset(list);
  list->l_ChangeCounter = g->l_ChangeCounter;
}

void GRO_ParticleSourcesFree(GRO_tdst_ParticleSources* list) {
  if (!list) return;
  FreeSources(list);
  list->l_Capacity = 0;
}

void GRO_VisualFreeParticleSources(OBJ_tdst_Visual* visual) {
  if (!visual || !AsGenerator(visual->pst_GraphicObject)) return;
  auto* list = static_cast<GRO_tdst_ParticleSources*>(visual->p_TypeExtra.get());
  if (!list) return;
  GRO_ParticleSourcesFree(list);
  MEM_Free(list);
  visual->p_TypeExtra = nullptr;
}

// Leaves only the default source. The loop starts at 1, so source 0 keeps its pool blocks and live
// particles.
void GRO_ParticleSourcesReset(GRO_tdst_ParticleSources* list) {
  if (!list || !list->dst_Source || list->l_Allocated < 1) return;
  for (i32 i = 1; i < list->l_NbSources; ++i) ReleaseSource(list, &list->dst_Source[i]);
  GRO_tdst_ParticleSource* s = &list->dst_Source[0];
  if (s->h_Target) LOA_ReleaseHandle(s->h_Target);
  s->h_Target = nullptr;
  s->l_Id = kDefaultSourceId;
  MATH_SetIdentityMatrix(&s->st_Matrix);
  // Type 0 makes the drawing code take the object's own matrix, so this source follows its object.
  s->st_Matrix.lType = 0;
  s->l_Budget = list->l_Capacity;
  list->l_NbSources = 1;
}

// Safe to repeat for a source: what it already holds is kept, and if the pool had no room the
// pointer stays null and a later call tries again.
void GRO_ParticleSourceAllocParticles(GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list, i32 index) {
  if (!g || !list || index < 0 || index >= list->l_NbSources) return;
  GRO_tdst_ParticleSource* s = &list->dst_Source[index];
  if (!s->dst_Particle) s->dst_Particle = GRO_ParticlePoolAlloc(list->l_Capacity);
  if ((g->ul_Flags & GRO_Cul_PG_Instances) && !s->p_Extra && list->l_Capacity > 0)
    s->p_Extra = static_cast<u32*>(MEM_AllocZeroed(static_cast<u32>(list->l_Capacity) * 8));
}

// Returns the new id, 0 without a generator or list, or -1 when the list is full. Spent burst
// sources are purged before the array grows. Growing can move the array, so keep no source
// pointers across this call.
i32 GRO_ParticleGeneratorAddSource(GRO_tdst_ParticleGenerator* g, OBJ_tdst_GameObject* object,
                                   const MATH_tdst_Vector* position, const MATH_tdst_Vector* axis1,
                                   const MATH_tdst_Vector* axis2, const MATH_tdst_Vector* axis3,
                                   OBJ_tdst_GameObject* target) {
  GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(object);
  if (!g || !list) return 0;
  if (list->l_NbSources >= list->l_Allocated) {
    GRO_ParticleSourcesPurge(g, list);
    if (list->l_NbSources >= list->l_Allocated) {
      // Growth goes by two up to 33: 1 becomes 3, then 5, and 31 becomes 33, while 32 and 33 are
      // refused.
      if (list->l_Allocated > 31) return -1;
      const i32 grown = list->l_Allocated + 2;
      list->dst_Source = static_cast<GRO_tdst_ParticleSource*>(Allocator::ReallocOrThrow(
          MEM_GetDefaultAllocator(), list->dst_Source,
          static_cast<u32>(grown) * static_cast<u32>(sizeof(GRO_tdst_ParticleSource))));
      std::memset(static_cast<void*>(&list->dst_Source[list->l_Allocated]), 0,
                  2 * sizeof(GRO_tdst_ParticleSource));
      list->l_Allocated = grown;
    }
  }
  object->uc_Kind &= static_cast<u8>(~kKind_Redraw);
  GRO_tdst_ParticleSource* s = &list->dst_Source[list->l_NbSources++];
  std::memset(static_cast<void*>(s), 0, sizeof(*s));
  s->l_Id = GRO_gl_ParticleSourceId;
  if (++GRO_gl_ParticleSourceId == kLastSourceId) GRO_gl_ParticleSourceId = 2;
  s->l_Budget = list->l_Capacity;
  s->h_Target = target ? LOA_HandleFromAddress(target) : nullptr;
  const bool noAxes = (!axis1 && !axis2 && !axis3) || (axis1 && axis1->x == 0.0f && axis1->y == 0.0f && axis1->z == 0.0f);
  const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};
  const MATH_tdst_Vector* at = position ? position : &origin;
  // With an axis missing or the first one zero, the object's matrix is copied and only its
  // position replaced, by the origin if none was given. The rotation bit keeps the type from being
  // 0, which would select the object's matrix.
  if (noAxes || !axis1 || !axis2 || !axis3) {
    MATH_CopyMatrix(&s->st_Matrix, OBJ_pst_GetAbsoluteMatrix(object));
    s->st_Matrix.T = *at;
    s->st_Matrix.lType |= MATH_Ci_Rotation;
  } else {
    const MATH_tdst_Vector unit{1.0f, 1.0f, 1.0f};
    MATH_MakeMatrix(&s->st_Matrix, axis1, axis2, axis3, at, &unit, 1.0f, 6);
  }
  MATH_CopyMatrix(&s->st_InitMatrix, &s->st_Matrix);
  return s->l_Id;
}

// The last source moves into the gap, so indices are not stable and callers should keep ids. The
// vacated slot is zeroed because its pointers now belong to the moved copy.
void GRO_ParticleSourceRemove(GRO_tdst_ParticleSources* list, i32 id) {
  if (!list) return;
  for (i32 i = 0; i < list->l_NbSources; ++i) {
    if (list->dst_Source[i].l_Id != id) continue;
    ReleaseSource(list, &list->dst_Source[i]);
    const i32 last = list->l_NbSources - 1;
    if (i != last) list->dst_Source[i] = list->dst_Source[last];
    std::memset(static_cast<void*>(&list->dst_Source[last]), 0, sizeof(GRO_tdst_ParticleSource));
    list->l_NbSources = last;
    return;
  }
}

void GRO_ParticleSourcesPurge(GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list) {
  if (!g || !list || !(g->ul_Flags & GRO_Cul_PG_Burst)) return;
  // Runs backwards because a removal moves the last source into the gap: of four sources, removing
  // index 1 puts 3 there, which was already checked. Source 0 is left out and so survives.
  for (i32 i = list->l_NbSources - 1; i >= 1; --i) {
    const GRO_tdst_ParticleSource& s = list->dst_Source[i];
    if (s.l_Budget == 0 && s.uw_NbParticles == 0) GRO_ParticleSourceRemove(list, s.l_Id);
  }
}

// The new count makes the lists of all objects sharing this generator stale, but only the list of
// the object being reset is rebuilt here.
void GRO_ParticleGeneratorReinit(GRO_tdst_Object* object) {
  GRO_tdst_ParticleGenerator* g = AsGenerator(object);
  if (!g) return;
  g->l_ChangeCounter++;
  OBJ_tdst_GameObject* o = OBJ_gpst_Resetting;
  if (GRO_ObjectGetParticleGenerator(o) != g) return;
  if (GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(o)) GRO_ParticleSourcesRebuild(g, list);
}

void GRO_ParticleGeneratorRefresh(GRO_tdst_ParticleGenerator* g, i32 id) {
  if (!g) return;
  g->l_ChangeCounter++;
  if (id == -1) return;
  OBJ_tdst_GameObject* o = GRO_gpst_ParticleScriptObject;
  if (GRO_ObjectGetParticleGenerator(o) != g) return;
  if (GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(o)) GRO_ParticleSourcesRebuild(g, list);
}

namespace {

void ListMaterialTextures(GRO_tdst_Object*, u8* used, GRO_tdst_Object* material) {
  GRO_MaterialMarkUsedTextures(material, used);
}

i32 PreRenderAlways(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  return 1;
}

i32 ReleaseGenerator(GRO_tdst_Object* object) { return GRO_DefaultRelease(object); }

}  // namespace

// Clearing the bitmap marks the whole pool free; doing so while sources hold blocks would let the
// same particles be handed out twice.
void GRO_ParticleGeneratorRegister() {
  std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_ParticleGenerator];
  row->CreateFromData = GRO_ParticleGeneratorLoad;
  row->Duplicate = GRO_ParticleGeneratorDuplicate;
  row->Release = ReleaseGenerator;
  row->ListTextures = ListMaterialTextures;
  row->PreRender = PreRenderAlways;
  row->Render = GRO_ParticleGeneratorRender;
  row->Reinit = GRO_ParticleGeneratorReinit;
}
