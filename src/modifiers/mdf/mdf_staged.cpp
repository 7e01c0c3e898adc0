// The staged particle-and-material effect (type 28). Sub-mode 0 runs a
// timed sequence on up to three particle-generator objects: a start trigger
// sends runners along a graph of the owner's gizmo points, which carry
// particle sources, while an intensity grows; the effect then holds one
// frame, dies away and returns to idle. A flickering brightness goes into
// the owner's adjustable material layers every frame, a palette cross-fade
// and a light level run on triggers of their own. Sub-mode 1 emits one
// burst of sources around the owner and hides it after a delay; sub-mode 3
// tints a material with the light that falls on the owner.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "gfx/light/light_vertex.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/crt.h"

namespace {

using V = MATH_tdst_Vector;

// RequestObject treats this key, like 0, as no object, and the layer walk in MDF_Staged_Update
// takes it as the end of the list.
constexpr u32 kNoKey = 0xFFFFFFFFu;
// Generator flags the stages set and clear.
constexpr u32 kGenStartClear = 0x00C10000u;
// Holds every bit of kGenStartClear, and adds kGenBone and 0x2000.
constexpr u32 kGenReducedClear = 0x00D12000u;
// Shares bit 0x10000 with kGenStartClear, so a new start takes back that part of what StageFull
// sets.
constexpr u32 kGenFull = 0x50000u;
constexpr u32 kGenAttached = 0x2000000u;
constexpr u32 kGenBone = 0x100000u;
constexpr u32 kGenFloor = 0x400u;
// Generator parameters the stages write: the ground height (floor), the
// two emission values (speed range), the drift (acceleration) and the two
// scale values (shape sizes A and B).
constexpr i32 kParamGround = 23;
constexpr i32 kParamEmission = 4;
constexpr i32 kParamDrift = 19;
constexpr i32 kParamScale = 1;
// Sub-material flags: alpha driven (0x10) and full (0x800).
constexpr u32 kMatAlpha = 0x10;
constexpr u32 kMatFull = 0x800;
// Layer flag 8 marks an adjustable level.
constexpr u32 kLayerAdjustable = 0x8;
// Bit 3 of the visual's draw mask shows the object.
constexpr u32 kDrawVisible = 0x8;
// Bound of the walk up a hierarchy.
constexpr i32 kMaxDepth = 64;
// The runner phase masks, by ul_Phase.
constexpr u8 kPhaseMask[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x80};

MDF_tdst_Staged* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Staged*>(m->p_Data.get()); }

GRO_tdst_ParticleGenerator* Generator(MDF_tdst_Staged* d, int i) {
  return GRO_ObjectGetParticleGenerator(d->apst_Generators[i].get());
}

// t over a duration; a duration of 0 (or below) is over at once.
float Ratio(float t, float duration) { return duration > 0.0f ? t / duration : 1.0e30f; }

GRO_tdst_MultiMaterial* MultiOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
  GRO_tdst_Object* m = v ? v->pst_Material.get() : nullptr;
  // The type is checked before the cast, so a plain single material gives null here and the steps
  // that work on sub-materials do nothing.
  return (m && GRO_GetTypeOf(m) == GRO_Cl_MultiMaterial) ? reinterpret_cast<GRO_tdst_MultiMaterial*>(m) : nullptr;
}

// Sub-material i when it is a single material; null past the count.
GRO_tdst_SingleMaterial* Sub(GRO_tdst_MultiMaterial* multi, i32 i) {
  // An index of -1 stands for no sub-material and ends here as null, so callers can pass
  // l_ExtraSubMaterial unchecked.
  if (!multi || i < 0 || i >= multi->l_NbSubMaterials || !multi->dpst_SubMaterial) return nullptr;
  GRO_tdst_SingleMaterial* s = multi->dpst_SubMaterial.get()[i].get();
  return (s && GRO_GetTypeOf(&s->st_Header) == GRO_Cl_SingleMaterial) ? s : nullptr;
}

// Every sub-material the alpha steps touch: the first l_NbSubMaterials + 4
// and the extra one.
template <class F>
void ForTouched(MDF_tdst_Staged* d, GRO_tdst_MultiMaterial* multi, F f) {
  if (!multi) return;
  // With l_NbSubMaterials at 2 this covers indices 0 to 5, cut to what the material has. The sum
  // is made in 64 bits so that a very large stored count can't overflow.
  const i64 n = std::min<i64>(static_cast<i64>(d->l_NbSubMaterials) + 4, multi->l_NbSubMaterials);
  for (i32 i = 0; i < n; ++i)
    if (GRO_tdst_SingleMaterial* s = Sub(multi, i)) f(s);
  // When the extra index lies inside the range above, f runs on it a second time, so f has to bear
  // being repeated.
  if (GRO_tdst_SingleMaterial* s = Sub(multi, d->l_ExtraSubMaterial)) f(s);
}

void SetAlpha(GRO_tdst_SingleMaterial* s, u32 alpha, u32 flags) {
  // Alpha is the top byte of the colour and must be 0 to 255. The flags are only added, never
  // taken away.
  s->ul_Color = (s->ul_Color & 0x00FFFFFFu) | (alpha << 24);
  s->ul_MatFlags |= flags;
}

OBJ_tdst_GameObject* RootOf(OBJ_tdst_GameObject* o) {
  // The walk ends at the first object without a hierarchy or father. The bound stops it if the
  // links form a loop.
  for (i32 i = 0; i < kMaxDepth; ++i) {
    OBJ_tdst_Hierarchy* h = (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(o) : nullptr;
    if (!h || !h->pst_Father) break;
    o = h->pst_Father.get();
  }
  return o;
}

MDF_tdst_Shadow* ShadowOf(OBJ_tdst_GameObject* o) {
  MDF_tdst_Modifier* m = MDF_FindModifier(o, static_cast<int>(MDF_C_Type_Shadow), true, 0);
  return m ? static_cast<MDF_tdst_Shadow*>(m->p_Data.get()) : nullptr;
}

// The world matrix of gizmo i of the object: its extra matrix placed by
// the object's; the object's own matrix past them.
MATH_tdst_Matrix GizmoWorld(OBJ_tdst_GameObject* o, u32 index) {
  MATH_tdst_Matrix w = *OBJ_pst_GetAbsoluteMatrix(o);
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) || !o->pst_Body) return w;
  OBJ_tdst_ExtraMatrices* extra = o->pst_Body->pst_ExtraMatrices.get();
  if (!extra || !extra->p_Array || index >= extra->ul_Count) return w;
  // A referenced matrix is used as it stands, as a world matrix, while one from the plain table is
  // placed by the object's matrix. A null reference leaves the object's own matrix as the result.
  if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs) {
    const OBJ_tdst_MatrixRef& ref = static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get())[index];
    if (ref.pst_Matrix) MATH_CopyMatrix(&w, ref.pst_Matrix.get());
    return w;
  }
  MATH_MulMatrixMatrix(&w, static_cast<MATH_tdst_Matrix*>(extra->p_Array.get()) + index, OBJ_pst_GetAbsoluteMatrix(o));
  return w;
}

// Node makes no check of its own, so an index read from data or held by a runner has to pass this
// test first.
bool ValidNode(const MDF_tdst_Staged* d, u32 n) { return n < d->ul_NbNodes && d->pst_Nodes; }

MDF_tdst_StagedNode* Node(MDF_tdst_Staged* d, u32 n) { return &d->pst_Nodes.get()[n]; }

bool PhaseMatches(const MDF_tdst_Staged* d, u8 flags) {
  const u8 mask = flags & MDF_C_StagedNode_PhaseMask;
  if (!mask) return true;
  // In phase 2 the wanted bit is 0x04, and in phase 5 it is 0x80. A phase past the table wants
  // nothing, so then only nodes without phase bits pass.
  const u8 want = d->ul_Phase < sizeof(kPhaseMask) ? kPhaseMask[d->ul_Phase] : 0;
  return (mask & want) != 0;
}

// The branch sits in bits 1 to 3 of the state beside the active flag, so branch 5 is stored as 10.
u32 Branch(const MDF_tdst_StagedRunner& r) { return (r.uc_State >> 1) & 7u; }

// A runner from node `from` on branch b (at most 15 run at once; a branch
// leading to no node starts none).
void StartRunner(MDF_tdst_Staged* d, OBJ_tdst_GameObject* o, u32 from, u32 b) {
  const u8 to = Node(d, from)->auc_Next[b];
  if (!ValidNode(d, to)) return;
  for (MDF_tdst_StagedRunner& r : d->ast_Runners) {
    if (r.uc_State & MDF_C_StagedRunner_Active) continue;
    // The full reset also drops the source ids left by the slot's last runner, so PlaceSources
    // adds new sources instead of moving old ones.
    r = MDF_tdst_StagedRunner{};
    r.st_Position = GizmoWorld(o, from).T;
    r.f_Value = static_cast<float>(Node(d, from)->aul_Start[b]);
    r.uc_From = static_cast<u8>(from);
    r.uc_To = to;
    r.uc_State = static_cast<u8>(MDF_C_StagedRunner_Active | (b << 1));
    return;
  }
}

// Moves a runner to the growing time t (ms): past its to-node it starts
// runners on that node's branches of the current phase and goes on to the
// node's first next node, or stops there.
void Advance(MDF_tdst_Staged* d, OBJ_tdst_GameObject* o, MDF_tdst_StagedRunner& r, float t) {
  // One pass per node at most: a graph whose times do not grow ends here.
  for (u32 pass = 0; pass <= d->ul_NbNodes; ++pass) {
    if (!ValidNode(d, r.uc_From) || !ValidNode(d, r.uc_To)) {
      r.uc_State = 0;
      return;
    }
    MDF_tdst_StagedNode* from = Node(d, r.uc_From);
    MDF_tdst_StagedNode* to = Node(d, r.uc_To);
    if (t < static_cast<float>(to->ul_Time)) {
      const float span = static_cast<float>(to->ul_Time) - static_cast<float>(from->ul_Time);
      // Between nodes at 1000 and 3000 ms, a time of 1500 gives k = 0.25, and a value going from
      // 100 to 200 is then 125. Two nodes at the same time give k = 1, and a time before the
      // from-node is held at 0.
      float k = span > 0.0f ? (t - static_cast<float>(from->ul_Time)) / span : 1.0f;
      k = std::clamp(k, 0.0f, 1.0f);
      const V a = GizmoWorld(o, r.uc_From).T, b = GizmoWorld(o, r.uc_To).T;
      MATH_BlendVector(&r.st_Position, &a, &b, k);
      const u32 br = Branch(r);
      const float v0 = static_cast<float>(from->aul_Start[br]), v1 = static_cast<float>(to->aul_End[br]);
      r.f_Progress = k;
      r.f_Value = v0 + (v1 - v0) * k;
      return;
    }
    const u32 at = r.uc_To;
    for (u32 b = 0; b < MDF_C_StagedNbBranches; ++b) {
      const u8 next = to->auc_Next[b];
      // The flags tested are those of the node the branch leads to. The present runner is still
      // active at this point, so StartRunner can't hand out its slot while it is in use.
      if (ValidNode(d, next) && PhaseMatches(d, Node(d, next)->uc_Flags)) StartRunner(d, o, at, b);
    }
    r.st_Position = GizmoWorld(o, at).T;
    r.f_Progress = 0.0f;
    r.uc_From = static_cast<u8>(at);
    // The runner itself goes on along uc_FirstNext and keeps its branch bits, so it still reads
    // the start and end values of the branch it was started on.
    r.uc_To = to->uc_FirstNext;
    if (!ValidNode(d, r.uc_To)) {
      r.uc_State = 0;
      return;
    }
  }
  r.uc_State = 0;
}

// The source of a generator object with this id, or null.
GRO_tdst_ParticleSource* FindSource(GRO_tdst_ParticleSources* list, i32 id) {
  // Ids of 0 or less mean no source yet; the caller then adds one.
  if (!list || !list->dst_Source || id <= 0) return nullptr;
  for (i32 i = 0; i < list->l_NbSources && i < list->l_Allocated; ++i)
    if (list->dst_Source[i].l_Id == id) return &list->dst_Source[i];
  return nullptr;
}

// Places the runner's sources in generators A and B at its position, the
// direction being the from-node gizmo's row that the node flags choose
// (the source's second axis).
void PlaceSources(MDF_tdst_Staged* d, OBJ_tdst_GameObject* o, MDF_tdst_StagedRunner& r) {
  const MATH_tdst_Matrix g = GizmoWorld(o, r.uc_From);
  const u8 flags = Node(d, r.uc_From)->uc_Flags;
  const V rows[3] = {g.I, g.J, g.K};
  // The J flag wins over K, and with neither set the direction is I.
  const int k = (flags & MDF_C_StagedNode_DirJ) ? 1 : (flags & MDF_C_StagedNode_DirK) ? 2 : 0;
  V axis1, axis2, axis3;
  MATH_NormalizeVectorOrZero(&axis1, &rows[(k + 2) % 3]);
  MATH_NormalizeVectorOrZero(&axis2, &rows[k]);
  MATH_NormalizeVectorOrZero(&axis3, &rows[(k + 1) % 3]);
  for (int i = 0; i < 2; ++i) {
    OBJ_tdst_GameObject* go = d->apst_Generators[i].get();
    GRO_tdst_ParticleGenerator* gen = Generator(d, i);
    GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(go);
    if (!gen || !list) continue;
    // A source that still exists is moved. One that has left the list is no longer found under its
    // id, so the runner gets a new one below.
    if (GRO_tdst_ParticleSource* s = FindSource(list, r.al_Source[i])) {
      const V unit{1.0f, 1.0f, 1.0f};
      MATH_MakeMatrix(&s->st_Matrix, &axis1, &axis2, &axis3, &r.st_Position, &unit, 1.0f, 6);
      continue;
    }
    const i32 id = GRO_ParticleGeneratorAddSource(gen, go, &r.st_Position, &axis1, &axis2, &axis3, nullptr);
    // A failed add is stored as 0, which makes the next update try again.
    r.al_Source[i] = id > 0 ? id : 0;
  }
}

void ReleaseOwned(MDF_tdst_Staged* d) {
  // Only generators duplicated for a copied effect are removed here; those requested by a load are
  // not this record's to delete. Clearing the flag at the end makes a second call do nothing.
  if (!(d->ul_Owned & MDF_C_Staged_Owned)) return;
  for (P32<OBJ_tdst_GameObject>& g : d->apst_Generators) {
    OBJ_tdst_GameObject* o = g.get();
    if (!o) continue;
    // The object leaves its world before it is removed, so the world isn't left holding a deleted
    // object.
    if (o->pst_World) WOR_DetachObject(o->pst_World.get(), o);
    OBJ_GameObject_Remove(o, 0);
    g = nullptr;
  }
  d->ul_Owned &= ~MDF_C_Staged_Owned;
}

// A copy of a generator object with a generator of its own, held by the
// copy's visual (released with it).
OBJ_tdst_GameObject* DuplicateGenerator(OBJ_tdst_GameObject* source) {
  if (!source) return nullptr;
  OBJ_tdst_GameObject* o = OBJ_GameObject_Duplicate(WOR_gpst_CurrentWorld, source, false, false, nullptr);
  OBJ_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
  if (!v) return o;
  if (GRO_tdst_Object* copy = GRO_ParticleGeneratorDuplicate(v->pst_GraphicObject.get())) {
    v->pst_GraphicObject = copy;
    GRO_AddRefObject(copy);
    // The material is still shared with the source object, so the copy takes its own reference on
    // it. The flag cleared next marks the visual as one whose references are counted.
    GRO_AddRefObject(v->pst_Material.get());
    v->uc_VisualFlags &= static_cast<u8>(~OBJ_C_VisualFlag_Uncounted);
  }
  return o;
}

// The palette of the sub-material's first layer when its texture is
// palettized, else null.
TEX_tdst_Palette* LivePalette(GRO_tdst_SingleMaterial* s) {
  GRO_tdst_MaterialLayer* l = s ? s->pst_FirstLayer.get() : nullptr;
  TEX_tdst_Texture* t = (l && l->w_Texture >= 0) ? TEX_GetTexture(l->w_Texture) : nullptr;
  if (!t || !(t->uw_Flags & TEX_Cuw_Palettized)) return nullptr;
  TEX_tdst_Palette* p = TEX_GetPalette(t->w_Palette);
  return (p && p->pul_Colors) ? p : nullptr;
}

// A private copy of that palette: {u32 count, colours}; null without one.
u32* CopyPalette(GRO_tdst_SingleMaterial* s) {
  TEX_tdst_Palette* p = LivePalette(s);
  if (!p) return nullptr;
  // The size is in bytes and a colour takes four. The count goes in front of the colours so that
  // BlendPalettes can bound its loop without the texture.
  const u32 count = TEX_PaletteDataSize(p) / 4;
  auto* copy = static_cast<u32*>(MEM_AllocZeroed((count + 1) * 4));
  copy[0] = count;
  std::memcpy(copy + 1, p->pul_Colors.get(), count * 4);
  return copy;
}

// The palette fade: the first palette's colours (the second's with the
// direction flag) mixed toward the other copy by level x f_PaletteBlend;
// blend mode bit 0 mixes the alpha too. The colours are written in place.
void BlendPalettes(MDF_tdst_Staged* d, GRO_tdst_MultiMaterial* multi, float level) {
  if (!d->pv_PaletteA || !d->pv_PaletteB) return;
  const bool reverse = (d->ul_Flags & MDF_C_Staged_FadeReverse) != 0;
  const u32* from = reverse ? d->pv_PaletteB.get() : d->pv_PaletteA.get();
  const u32* to = reverse ? d->pv_PaletteA.get() : d->pv_PaletteB.get();
  // The direction flag swaps the palette written to as well as the two copies, so the fade always
  // starts from the colours that belong to the sub-material being changed.
  TEX_tdst_Palette* live = LivePalette(Sub(multi, reverse ? d->l_ExtraSubMaterial : d->l_NbSubMaterials));
  if (!live) return;
  // The live palette may differ in size from the copies taken earlier, so the smallest of the
  // three bounds both the reads and the writes.
  const u32 count = std::min({from[0], to[0], TEX_PaletteDataSize(live) / 4});
  const float w = std::clamp(level * d->f_PaletteBlend, 0.0f, 1.0f);
  const bool alpha = (d->ul_PaletteBlendMode & 1) != 0;
  u32* out = live->pul_Colors.get();
  for (u32 i = 0; i < count; ++i) {
    const u32 a = from[1 + i], b = to[1 + i];
    u32 c = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
      const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
      // Mixing starts from the untouched copies each time, so rounding doesn't build up over
      // frames. A channel going from 100 to 200 at weight 0.25 becomes 125.
      u32 x = static_cast<u32>(ca + (cb - ca) * w);
      if (shift == 24 && !alpha) x = (a >> 24) & 0xFF;
      c |= (x & 0xFF) << shift;
    }
    out[i] = c;
  }
}

void StageStart(MDF_tdst_Staged* d, OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* owner, float dt) {
  d->ul_Stage = 2;
  // StageGrow runs in the same update and adds dt, so the growing time begins at exactly 0. The
  // other timers that start at -dt work the same way.
  d->f_GrowTime = -dt;
  for (MDF_tdst_StagedRunner& r : d->ast_Runners) r = MDF_tdst_StagedRunner{};
  if (ValidNode(d, d->ul_StartNode))
    for (u32 b = 0; b < MDF_C_StagedNbBranches; ++b)
      if (Node(d, d->ul_StartNode)->auc_Next[b] != MDF_C_StagedNoNode) StartRunner(d, o, d->ul_StartNode, b);
  // The ground is the height of the topmost parent, so an owner attached high on a body still gets
  // that body's base.
  const float ground = OBJ_pst_GetPosition(RootOf(owner))->z;
  for (int i = 0; i < 2; ++i) {
    GRO_tdst_ParticleGenerator* g = Generator(d, i);
    if (!g) continue;
    g->ul_Flags &= ~kGenStartClear;
    if (d->ul_Flags & MDF_C_Staged_ClearFloor) g->ul_Flags &= ~kGenFloor;
    g->af_Param[kParamGround] = ground;
  }
  if (GRO_tdst_ParticleGenerator* c = Generator(d, 2)) {
    c->ul_Flags &= ~kGenStartClear;
    if (d->ul_Flags & MDF_C_Staged_AttachC) {
      c->af_Param[kParamEmission] = 0.5f;
      c->af_Param[kParamEmission + 1] = 0.9f;
      c->af_Param[kParamDrift] = 0.0f;
      c->af_Param[kParamDrift + 1] = 0.0f;
      c->af_Param[kParamDrift + 2] = -0.3f;
      c->ul_Flags &= ~kGenReducedClear;
    }
  }
  // The shadow's byte is saved before StageGrow begins to overwrite the shadow's colour.
  if (MDF_tdst_Shadow* s = ShadowOf(o)) d->uc_ShadowByte = s->uc_Param9;
}

// Returns the light level of the growing stage.
float StageGrow(MDF_tdst_Staged* d, OBJ_tdst_GameObject* o, GRO_tdst_MultiMaterial* multi, float dt) {
  d->f_GrowTime += dt;
  const float r = std::min(Ratio(d->f_GrowTime, d->f_GrowDuration), 1.0f);
  if (MDF_tdst_Shadow* s = ShadowOf(o)) {
    const u32 grey = static_cast<u32>(plat::Rand()) & 0xFF;
    // The multiplication repeats one random byte in all four channels: 0x80 becomes 0x80808080.
    s->l_Param8 = static_cast<i32>(grey * 0x01010101u);
  }
  // Halfway through, with a bias of 20, this gives 147.5 and an alpha of 147. A positive bias
  // makes the cap of 255 arrive before the stage ends.
  const float b = std::min(255.0f, r * 255.0f + d->f_BrightnessBias);
  const float ms = d->f_GrowTime * 1000.0f;
  // Times in the graph are milliseconds. A runner started during this loop is advanced at once if
  // its slot comes later, otherwise in the next update.
  for (MDF_tdst_StagedRunner& runner : d->ast_Runners)
    if (runner.uc_State & MDF_C_StagedRunner_Active) Advance(d, o, runner, ms);
  // This second pass comes after all the moves, so runners born in the first one get their sources
  // in the same update and stopped ones get none.
  for (MDF_tdst_StagedRunner& runner : d->ast_Runners)
    if (runner.uc_State & MDF_C_StagedRunner_Active) PlaceSources(d, o, runner);
  // The intensity goes to the generators' main colour alpha.
  const u32 alpha = b > 0.0f ? static_cast<u32>(b) : 0u;
  for (int i = 0; i < 2; ++i)
    if (GRO_tdst_ParticleGenerator* g = Generator(d, i))
      g->ul_ColorMain = (g->ul_ColorMain & 0x00FFFFFFu) | (alpha << 24);
  ForTouched(d, multi, [](GRO_tdst_SingleMaterial* s) { SetAlpha(s, static_cast<u32>(plat::Rand()) & 0xFF, kMatAlpha); });
  GRO_tdst_ParticleGenerator* c = Generator(d, 2);
  // The attached flag makes this happen once per run; StageDie clears it again. It waits for full
  // intensity and for a target, and is left out when the effect attaches generator C itself.
  if (b >= 255.0f && !(d->ul_Flags & MDF_C_Staged_AttachC) && c && !(c->ul_Flags & kGenAttached) && d->pst_Target) {
    c->ul_Flags |= kGenAttached;
    c->pst_Target = d->pst_Target;
    ++c->l_ChangeCounter;
    GRO_ParticleSourcesRebuild(c, GRO_ObjectGetParticleSources(d->apst_Generators[2].get()));
    c->ul_Flags &= ~kGenBone;
  }
  // f_Brightness still holds the last update's value here. Once it has come down to 0 the light
  // stays 0, otherwise it falls to 0 over f_LightOutTime.
  const float light =
      d->f_Brightness == 0.0f ? 0.0f : std::max(0.0f, 1.0f - std::min(Ratio(d->f_GrowTime, d->f_LightOutTime), 1.0f));
  if (r >= 1.0f) d->ul_Stage = 3;
  return light;
}

void StageFull(MDF_tdst_Staged* d, GRO_tdst_MultiMaterial* multi, float dt) {
  ForTouched(d, multi, [](GRO_tdst_SingleMaterial* s) { SetAlpha(s, 255, kMatAlpha | kMatFull); });
  for (int i = 0; i < 2; ++i)
    if (GRO_tdst_ParticleGenerator* g = Generator(d, i)) {
      g->ul_Flags |= kGenFull;
      // With the rate at 0 and the stage already moved on, this runs for one update only.
      g->f_Rate = 0.0f;
    }
  if (GRO_tdst_ParticleGenerator* c = Generator(d, 2)) c->ul_Flags |= kGenFull;
  d->ul_Stage = 4;
  d->f_DieTime = -dt;
}

void StageDie(MDF_tdst_Staged* d, float dt) {
  // This flag keeps f_Brightness at 0 from here on; Reinit or a new load clears it.
  d->ul_Flags |= MDF_C_Staged_FlickerOff;
  d->f_DieTime += dt;
  const float r = Ratio(d->f_DieTime, d->f_DieDuration);
  GRO_tdst_ParticleGenerator* c = Generator(d, 2);
  if (c) {
    c->af_Param[kParamScale] = r >= 0.15f ? 2.5f : r * 25.0f;
    c->af_Param[kParamScale + 1] = r >= 0.15f ? 1.5f : r * 15.0f;
  }
  // A dying time of 0 makes the ratio huge, so the effect ends in the update that began it. The
  // flag on C is cleared before the release, which may remove the object that C belongs to.
  if (r > 1.0f) {
    d->ul_Stage = 0;
    if (c) c->ul_Flags &= ~kGenAttached;
    ReleaseOwned(d);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Sub-mode 0.

void MDF_Staged_Update(MDF_tdst_Modifier* modifier, float dt) {
  MDF_tdst_Staged* d = Data(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || !owner || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated)) return;
  OBJ_tdst_GameObject* o = MDF_DrawnObject(modifier);
  GRO_tdst_MultiMaterial* multi = MultiOf(owner);
  float light = 1.0f;
  // Start and grow run in one update, and so do full and die. The step from grow to full waits for
  // the next update because of the else.
  if (d->ul_Stage == 1) StageStart(d, o, owner, dt);
  if (d->ul_Stage == 2) {
    light = StageGrow(d, o, multi, dt);
  } else if (d->ul_Stage == 3) {
    StageFull(d, multi, dt);
  }
  if (d->ul_Stage == 4) StageDie(d, dt);
  // Fetched again because StageDie may just have released the generators.
  GRO_tdst_ParticleGenerator* c = Generator(d, 2);
  if (c && (c->ul_Flags & kGenAttached) && (d->ul_Flags & MDF_C_Staged_AttachC)) {
    // These values have to come after StageDie, which writes the same two parameters.
    c->af_Param[kParamScale] = -2.0f;
    c->af_Param[kParamScale + 1] = -0.2f;
  }
  // Palette copies, made once both palettes can be had.
  if (!d->pv_PaletteA) {
    d->pv_PaletteA = CopyPalette(Sub(multi, d->l_NbSubMaterials));
    if (d->pv_PaletteA && !d->pv_PaletteB) d->pv_PaletteB = CopyPalette(Sub(multi, d->l_ExtraSubMaterial));
  }
  // Palette fade.
  switch (d->ul_FadeStage) {
    case 1:
      d->ul_FadeStage = 2;
      [[fallthrough]];
    case 2:
      // With a fade time of 2 seconds, a frame of 0.5 adds 0.25. A time of 0 adds a huge step, so
      // the level is cut to 1 in the same update.
      d->f_FadeLevel += Ratio(dt, d->f_FadeTime);
      // The product is the elapsed fade time over f_FadeLightTime. A fade of 2 seconds with a
      // light time of 1 is dark at level 0.5, before the colours are fully across.
      light = std::max(0.0f, 1.0f - Ratio(d->f_FadeTime, d->f_FadeLightTime) * d->f_FadeLevel);
      if (d->f_FadeLevel >= 1.0f) {
        d->ul_FadeStage = 3;
        d->f_FadeLevel = 1.0f;
        d->f_HoldElapsed = -dt;
      }
      BlendPalettes(d, multi, d->f_FadeLevel);
      break;
    case 3:
      d->f_HoldElapsed += dt;
      light = 0.0f;
      // During the hold nothing is blended: the palette keeps the colours written at level 1, and
      // only the light is held at 0.
      if (Ratio(d->f_HoldElapsed, d->f_HoldTime) >= 1.0f) d->ul_FadeStage = 4;
      break;
    case 4:
      d->f_FadeLevel -= Ratio(dt, d->f_FadeTime);
      if (d->f_FadeLevel < 0.0f) {
        d->f_FadeLevel = 0.0f;
        d->ul_FadeStage = 0;
      }
      light = 1.0f - d->f_FadeLevel;
      BlendPalettes(d, multi, d->f_FadeLevel);
      break;
    default:
      break;
  }
  // Light level.
  switch (d->ul_LightStage) {
    case 1:
      d->ul_LightStage = 2;
      d->f_LightElapsed = -dt;
      [[fallthrough]];
    case 2:
      d->f_LightElapsed += dt;
      // This stage doesn't end by itself. The light stays at 0 until a trigger sets stage 3, which
      // brings it back.
      light = std::max(0.0f, 1.0f - std::min(Ratio(d->f_LightElapsed, d->f_LightOutTime), 1.0f));
      break;
    case 3:
      d->ul_LightStage = 4;
      d->f_LightElapsed = -dt;
      [[fallthrough]];
    case 4:
      d->f_LightElapsed += dt;
      light = std::min(Ratio(d->f_LightElapsed, d->f_LightInTime), 1.0f);
      if (light >= 1.0f) {
        light = 1.0f;
        d->ul_LightStage = 0;
      }
      break;
    default:
      break;
  }
  // Flicker.
  if (!(d->ul_Flags & MDF_C_Staged_FlickerOff)) {
    // The position swings between 0 and 60 and turns round at each end, so the noise is read
    // forwards and then backwards without a jump.
    if (d->f_FlickerPos <= 0.0f)
      d->f_FlickerDir = 1.0f;
    else if (d->f_FlickerPos >= 60.0f)
      d->f_FlickerDir = -1.0f;
    d->f_FlickerPos += dt * d->f_FlickerSpeed * d->f_FlickerDir;
    // An infinite or undefined step would otherwise stay in the position for good; it begins again
    // at 0.
    if (!std::isfinite(d->f_FlickerPos)) d->f_FlickerPos = 0.0f;
    const float n = MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, d->f_FlickerPos + d->f_FlickerOffset);
    // A noise value of 0.25 with an amplitude of 2 gives 0.5 before the light is applied. Strong
    // noise is cut at 0 rather than going negative.
    d->f_Brightness = std::max(0.0f, 1.0f - std::fabs(n * d->f_FlickerAmplitude)) * light;
  } else {
    d->f_Brightness = 0.0f;
  }
  // Brightness into the adjustable layers of the sub-materials after the
  // first.
  const float level = d->f_Brightness * 31.0f;
  // The negated test also stops a value that is no number, which must not reach the conversion to
  // an integer.
  if (!(level >= 0.0f) || !multi) return;
  const u32 bits = std::min(static_cast<u32>(level), 31u);
  for (i32 i = 1; i < multi->l_NbSubMaterials; ++i) {
    GRO_tdst_SingleMaterial* s = Sub(multi, i);
    GRO_tdst_MaterialLayer* l = s ? s->pst_FirstLayer.get() : nullptr;
    // Bounded by what a material can hold; a list may end with -1.
    for (i32 k = 0; l && k < 256; ++k, l = l->pst_Next.word() == kNoKey ? nullptr : l->pst_Next.get()) {
      if (!(l->ul_Flags & kLayerAdjustable)) continue;
      l->ul_Flags |= GRO_Cul_LF_AlphaFromLevel;
      // The level fills the top five bits and the lower eleven are kept. A brightness of 0.5 gives
      // 15.5, stored as 15.
      l->uw_Level = static_cast<u16>((l->uw_Level & 0x7FFu) | (bits << 11));
    }
  }
}

// ---------------------------------------------------------------------------
// Sub-modes 1 and 3.

void MDF_Staged_Burst(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Staged* d = Data(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || !owner) return;
  MDF_tdst_StagedBurst& b = d->st_Burst;
  // Paused time is taken out, so the delay before hiding doesn't run on while the game is paused.
  const float now = ENG_gf_GameTime - AI_gf_PausedTime;
  if (b.b_Trigger) {
    b.b_Trigger = 0;
    for (int k = 0; k < 4; ++k) {
      OBJ_tdst_GameObject* e = b.apst_Emitter[k].get();
      GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(e);
      if (!g) continue;
      V at;
      // The offset is added in world axes; turning the owner doesn't turn the pattern.
      MATH_AddVector(&at, OBJ_pst_GetPosition(owner), &b.ast_Offset[k]);
      GRO_ParticleGeneratorAddSource(g, e, &at, nullptr, nullptr, nullptr, nullptr);
    }
    b.f_BurstTime = now;
  }
  // A burst time above 0 means the owner is still waiting to be hidden. Setting it back to 0 makes
  // the hiding happen once, and Reinit can show the owner again.
  if (b.f_BurstTime > 0.0f && now - b.f_BurstTime > b.f_HideDelay) {
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(owner)) v->ul_DrawMask &= ~kDrawVisible;
    b.f_BurstTime = 0.0f;
  }
}

void MDF_Staged_LightTint(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Staged* d = Data(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  OBJ_tdst_Visual* v = owner ? OBJ_pst_GetVisual(owner) : nullptr;
  if (!d || !v) return;
  GRO_tdst_Object* m = v->pst_Material.get();
  // The visual's own light mask is used when there is a material, otherwise the one in the record.
  const u32 mask = m ? v->uc_VisualByte : d->uc_LightMask;
  const u32 light = LIGHT_GetColorAtPoint(OBJ_pst_GetPosition(owner), 0, true, mask);
  u32 colour = 0;
  for (u32 shift = 0; shift < 32; shift += 8)
    colour |= ((((d->ul_BaseColour >> shift) & 0xFF) * ((light >> shift) & 0xFF)) >> 8) << shift;
  GRO_tdst_SingleMaterial* target = nullptr;
  if (m && GRO_GetTypeOf(m) == GRO_Cl_SingleMaterial)
    target = reinterpret_cast<GRO_tdst_SingleMaterial*>(m);
  else if (m && GRO_GetTypeOf(m) == GRO_Cl_MultiMaterial)
    target = Sub(reinterpret_cast<GRO_tdst_MultiMaterial*>(m), static_cast<i32>(d->ul_TintSubMaterial));
  if (target) target->ul_Color = colour;
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_StagedEffect_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_Staged*>(MEM_AllocZeroed(sizeof(MDF_tdst_Staged)));
  modifier->p_Data = d;
  modifier->pst_Owner = object;
  const auto* s = static_cast<const MDF_tdst_Staged*>(source);
  if (!s) {
    // -1 means no extra sub-material; the zero left by the allocation would name the first one.
    d->l_ExtraSubMaterial = -1;
    return;
  }
  std::memcpy(static_cast<void*>(d), s, sizeof(MDF_tdst_Staged));
  // Set because the generators are duplicated below for mode 0, and that makes ReleaseOwned remove
  // them with this record.
  d->ul_Owned |= MDF_C_Staged_Owned;
  // A copy owns its node array and makes its own palettes at its first
  // update: nothing of the source's is freed twice.
  d->pv_PaletteA = nullptr;
  d->pv_PaletteB = nullptr;
  d->pst_Nodes = nullptr;
  if (s->pst_Nodes && s->ul_NbNodes) {
    const u32 size = s->ul_NbNodes * static_cast<u32>(sizeof(MDF_tdst_StagedNode));
    d->pst_Nodes = static_cast<MDF_tdst_StagedNode*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size));
    std::memcpy(d->pst_Nodes.get(), s->pst_Nodes.get(), size);
  }
  // Those ids belong to the source's generators. In the duplicates they could name nothing, or
  // another runner's source.
  for (MDF_tdst_StagedRunner& r : d->ast_Runners) r.al_Source[0] = r.al_Source[1] = 0;
  if (d->ul_Mode == 1) {
    // A burst pending in the source would otherwise fire or hide the new owner.
    d->st_Burst.b_Trigger = 0;
    d->st_Burst.f_BurstTime = 0.0f;
  }
  if (d->ul_Mode == 0)
    for (P32<OBJ_tdst_GameObject>& g : d->apst_Generators) g = DuplicateGenerator(g.get());
}

void MDF_StagedEffect_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Staged* d = Data(modifier);
  if (!d) return;
  if (d->ul_Mode == 0) {
    MEM_Free(d->pv_PaletteA.get());
    MEM_Free(d->pv_PaletteB.get());
    // The generators are reached through the record, so they have to go before it is freed. Other
    // modes never duplicate any, so they skip this.
    ReleaseOwned(d);
  }
  MEM_Free(d->pst_Nodes.get());
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

void MDF_StagedEffect_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_Staged* d = Data(modifier);
  if (!d) return;
  switch (d->ul_Mode) {
    case 0: MDF_Staged_Update(modifier, ENG_gf_FrameTime); break;
    case 1: MDF_Staged_Burst(modifier); break;
    case 3: MDF_Staged_LightTint(modifier); break;
    default: break;
  }
}

void MDF_StagedEffect_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Staged* d = Data(modifier);
  if (!d) return;
  if (d->ul_Mode == 0) d->ul_Flags &= ~MDF_C_Staged_FlickerOff;
  // Undoes the hiding done at the end of a burst.
  if (d->ul_Mode == 1 && modifier->pst_Owner)
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(modifier->pst_Owner.get())) v->ul_DrawMask |= kDrawVisible;
}

namespace {

void RequestObject(u32 key, P32<OBJ_tdst_GameObject>* slot) {
  *slot = nullptr;
  // The slot is null until the loader fills it, so the generator lookups must cope with an empty
  // one in the meantime.
  if (key != 0 && key != kNoKey) LOA_AddRequest(key, LOA_Slot(slot), OBJ_LoadGaoFile, LOA_kMustExist);
}

V ReadVector(LOA_tdst_Cursor* c) {
  V v;
  v.x = MDF_ReadF32(c);
  v.y = MDF_ReadF32(c);
  v.z = MDF_ReadF32(c);
  // Offsets place particle sources: values that are no number count as 0.
  for (float* f : {&v.x, &v.y, &v.z})
    if (!std::isfinite(*f)) *f = 0.0f;
  return v;
}

// The graph nodes of version v; false (cursor bad) when the count does not
// fit the bytes left.
bool ReadNodes(MDF_tdst_Staged* d, LOA_tdst_Cursor* c, u32 version) {
  const u32 k = version < 14 ? 3 : MDF_C_StagedNbBranches;
  // Before version 13 a node is 4 + 24 + 1 + 3 = 32 bytes, and version 13 adds one flag byte. This
  // must match the reads in the loop below field by field, or the check on the count is wrong.
  const u64 stored = 4 + 8ull * k + 1 + k + (version > 12 ? 1 : 0) + (version > 14 ? 8 : 0);
  const u32 n = MDF_ReadU32(c);
  if (c->b_Bad || static_cast<u64>(n) * stored > c->Left()) {
    c->b_Bad = true;
    return false;
  }
  // The old graph is dropped only after the count has been accepted, so a bad count leaves it in
  // place.
  MEM_Free(d->pst_Nodes.get());
  d->pst_Nodes = nullptr;
  d->ul_NbNodes = 0;
  if (!n) return true;
  auto* nodes = static_cast<MDF_tdst_StagedNode*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n * static_cast<u32>(sizeof(MDF_tdst_StagedNode))));
  std::memset(static_cast<void*>(nodes), 0, n * sizeof(MDF_tdst_StagedNode));
  for (u32 i = 0; i < n; ++i) {
    MDF_tdst_StagedNode& node = nodes[i];
    node.ul_Time = MDF_ReadU32(c);
    for (u32 b = 0; b < k; ++b) node.aul_Start[b] = MDF_ReadU32(c);
    for (u32 b = 0; b < k; ++b) node.aul_End[b] = MDF_ReadU32(c);
    node.uc_FirstNext = c->U8();
    // Old versions store three branches; the rest must read as no node, because a zero would lead
    // to node 0.
    std::memset(node.auc_Next, MDF_C_StagedNoNode, sizeof(node.auc_Next));
    for (u32 b = 0; b < k; ++b) node.auc_Next[b] = c->U8();
    if (version > 12) node.uc_Flags = c->U8();
    if (version > 14) {
      node.ul_LastB = MDF_ReadU32(c);
      node.ul_LastA = MDF_ReadU32(c);
    }
  }
  // The record takes the array even when the cursor went bad during the loop, so Destroy frees it
  // in either case.
  d->pst_Nodes = nodes;
  d->ul_NbNodes = n;
  return !c->b_Bad;
}

}  // namespace

u32 MDF_StagedEffect_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Staged* d = Data(modifier);
  const u8* start = c->pc_Cur;
  const u32 v = MDF_ReadU32(c);
  const u32 dataId = MDF_ReadU32(c);
  const u32 mode = MDF_ReadU32(c);
  if (c->b_Bad || !d) return 0;
  d->ul_DataId = dataId;
  d->ul_Mode = mode;
  switch (mode) {
    case 0: {
      // The flicker switch is a running state set by StageDie, so a stored one is ignored and a
      // loaded effect begins with flicker on.
      d->ul_Flags = MDF_ReadU32(c) & ~MDF_C_Staged_FlickerOff;
      d->f_GrowDuration = MDF_ReadF32(c);
      if (v > 2) d->f_DieDuration = MDF_ReadF32(c);
      // Versions 4 to 7 have one word here that is not kept; it has to be passed over or every
      // later field would shift.
      if (v >= 4 && v <= 7) c->Skip(4, LOA_kAbsentInStream);
      RequestObject(MDF_ReadU32(c), &d->apst_Generators[0]);
      if (v > 4) RequestObject(MDF_ReadU32(c), &d->apst_Generators[1]);
      if (v > 0) RequestObject(MDF_ReadU32(c), &d->apst_Generators[2]);
      if (v > 5) {
        d->f_FadeTime = MDF_ReadF32(c);
        d->f_HoldTime = MDF_ReadF32(c);
        d->f_Param4 = MDF_ReadF32(c);
      }
      if (v > 6) {
        d->f_PaletteBlend = MDF_ReadF32(c);
        d->ul_PaletteBlendMode = MDF_ReadU32(c);
        // It weighs palette colours: a value that is no number counts as 0.
        if (!std::isfinite(d->f_PaletteBlend)) d->f_PaletteBlend = 0.0f;
      }
      if (v > 7) {
        d->f_FlickerSpeed = MDF_ReadF32(c);
        d->f_FlickerAmplitude = MDF_ReadF32(c);
        d->f_FadeLightTime = MDF_ReadF32(c);
        d->f_LightOutTime = MDF_ReadF32(c);
        d->f_LightInTime = MDF_ReadF32(c);
      }
      // Older streams end here and have no graph, so the fields below keep their present values.
      if (v < 10) break;
      d->l_NbSubMaterials = static_cast<i32>(MDF_ReadU32(c));
      d->l_ExtraSubMaterial = v >= 17 ? static_cast<i32>(MDF_ReadU32(c)) : -1;
      if (v > 10) d->ul_StartNode = MDF_ReadU32(c);
      if (!ReadNodes(d, c, v)) return 0;
      if (v > 11) d->f_BrightnessBias = MDF_ReadF32(c);
      if (v >= 16) RequestObject(MDF_ReadU32(c), &d->pst_Target);
      break;
    }
    case 1: {
      MDF_tdst_StagedBurst& b = d->st_Burst;
      // Three emitters are read here and the fourth comes after the offsets, from version 10 on.
      // The order of the reads is the stored order and can't be changed.
      for (int k = 0; k < 3; ++k) RequestObject(MDF_ReadU32(c), &b.apst_Emitter[k]);
      b.f_HideDelay = MDF_ReadF32(c);
      if (v > 8)
        for (int k = 0; k < 3; ++k) b.ast_Offset[k] = ReadVector(c);
      if (v >= 10) {
        RequestObject(MDF_ReadU32(c), &b.apst_Emitter[3]);
        b.ast_Offset[3] = ReadVector(c);
      }
      break;
    }
    case 2:
      d->st_Stored = ReadVector(c);
      d->f_Stored = MDF_ReadF32(c);
      break;
    case 3:
      d->ul_BaseColour = MDF_ReadU32(c);
      d->ul_TintSubMaterial = MDF_ReadU32(c);
      break;
    default:
      break;
  }
  return MDF_UsedSince(c, start);
}

// ---------------------------------------------------------------------------
// Script access.

MDF_tdst_Staged* MDF_Staged_Find(OBJ_tdst_GameObject* object, i32 dataId) {
  if (!object || !object->pst_Behaviour) return nullptr;
  MDF_tdst_Staged* match = nullptr;
  MDF_tdst_Staged* last = nullptr;
  MDF_tdst_Modifier* m = object->pst_Behaviour->pst_Modifiers.get();
  for (i32 i = 0; m && i < MDF_C_MaxListWalk; ++i, m = m->pst_Next.get()) {
    if (MDF_GetTypeId(m) != static_cast<int>(MDF_C_Type_Staged) || !m->p_Data) continue;
    auto* d = Data(m);
    // The first modifier with the wanted id wins, and without a match the last staged one is used.
    // With ids 3, 5 and 8, asking for 7 gives the one with 8. Null comes back only when there is
    // no staged modifier with data.
    if (!match && static_cast<i32>(d->ul_DataId) == dataId) match = d;
    last = d;
  }
  return match ? match : last;
}

float* MDF_Staged_Param(MDF_tdst_Staged* d, i32 parameter) {
  // The result points into the record, so a write takes effect at once and the pointer ends with
  // the modifier's data. Number 5 and unknown numbers give null, which callers have to test.
  switch (parameter) {
    case 0: return &d->f_GrowDuration;
    case 1: return &d->f_DieDuration;
    case 2: return &d->f_FadeTime;
    case 3: return &d->f_HoldTime;
    case 4: return &d->f_Param4;
    case 6: return &d->f_LightOutTime;
    case 7: return &d->f_FlickerSpeed;
    case 8: return &d->f_FlickerAmplitude;
    case 9: return &d->f_FlickerOffset;
    case 10: return &d->f_LightInTime;
    case 11: return &d->f_FadeLightTime;
    default: return nullptr;
  }
}
