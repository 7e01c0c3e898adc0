#include "support/mdf_fuzz.h"

#include <cmath>
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_rope.h"
#include "base/bigfile/big_stream.h"
#include "engine/vis/vis.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"
#include "base/clock/engine_clock.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_forget.h"
#include "engine/world/world.h"
#include "sound/sndi/sndi.h"
#include "support/fuzz_camera.h"
#include "support/fuzz_stop.h"

namespace mdffuzz {

namespace {

OBJ_tdst_GameObject* Link(OBJ_tdst_GameObject* father, float x, u32 extra = 0) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                 OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos |
                                                 extra);
  OBJ_EnsureBehaviourParts(o);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  h->pst_Father = father;
  h->pst_InitialFather = father;
  h->st_LocalMatrix.T = MATH_tdst_Vector{x, 0, 1};
  h->st_LocalMatrix.lType |= MATH_Ci_Translation;
  OBJ_pst_GetInitialMatrix(o)->T = h->st_LocalMatrix.T;
  OBJ_ComputeGlobalFromLocal(o);
  return o;
}

// A small geometry with points, normals, colours and two elements (the
// second one's triangle names a point it lacks) as the object's visual.
GRO_tdst_Geometry* GiveGeometry(OBJ_tdst_GameObject* o) {
  GRO_tdst_Geometry* g = GRO_GeometryCreate(4, 0, 2, 4);
  for (i32 i = 0; i < 4; ++i) {
    g->dst_Point.get()[i] = MATH_tdst_Vector{static_cast<float>(i), 1, 2};
    if (g->dst_Normal) g->dst_Normal.get()[i] = MATH_tdst_Vector{0, 0, 1};
    g->pul_Colors.get()[1 + i] = 0x80000000u * static_cast<u32>(i & 1);
  }
  for (i32 e = 0; e < 2; ++e) {
    GRO_tdst_Element& el = g->dst_Element.get()[e];
    el.l_NbTriangles = 1;
    el.l_MaterialId = e;
    GRO_ElementAllocTriangles(&el);
    GRO_tdst_Triangle& t = el.dst_Triangle.get()[0];
    t.auw_Index[0] = static_cast<u16>(2 * e);
    t.auw_Index[1] = static_cast<u16>(2 * e + 1);
    t.auw_Index[2] = static_cast<u16>(e ? 9 : 0);
  }
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
  return g;
}

// One drawing of the object's geometry, as the render does it.
void Draw(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* o, GRO_tdst_Geometry* g) {
  dd->pst_CurrentObject = o;
  dd->ul_DrawState &= ~GDI_Cul_DS_PositionsInWork;
  dd->pst_CurrentPoints = g->dst_Point.get();
  MDF_ApplyGeometryModifiers(o);
  MDF_UnapplyGeometryModifiers(o);
}

// Reads the chain onto the owner; an assertion stop the data causes (a
// wrong sound-placeholder marker, a 33rd shadow) ends this read only.
u32 ReadChain(OBJ_tdst_GameObject* owner, u8* block, u32 length, i32 bChain, bool* stopped) {
  fuzzstop::StopCatcher catcher;
  LOA_tdst_Cursor c{block, block + length, false};
  try {
    const u32 used = MDF_LoadModifierChain(&owner->pst_Behaviour->pst_Modifiers, &c, bChain, owner);
    if (used > length) __builtin_trap();
    return used;
  } catch (const fuzzstop::Stopped&) {
    *stopped = true;
    return 0;
  }
}

// Water surfaces are cut from a grid: each type-21 modifier of the owner
// builds its patches from a 2 x 2 cell grid, steps, takes an impulse and
// draws; no height may become non-finite.
void StepWater(OBJ_tdst_GameObject* owner, int frame) {
  static GRO_tdst_Geometry* grid = [] {
    GRO_tdst_Geometry* g = GRO_GeometryCreate(9, 0, 1, 0);
    for (i32 i = 0; i < 9; ++i)
      g->dst_Point.get()[i] = MATH_tdst_Vector{static_cast<float>(i % 3), static_cast<float>(i / 3), 0.0f};
    return g;
  }();
  const i64 savedMicro = ENG_gll_FrameMicro;
  ENG_gll_FrameMicro = 20000;
  for (MDF_tdst_Modifier* m = owner->pst_Behaviour->pst_Modifiers.get(); m; m = m->pst_Next.get()) {
    if (m->pst_Type->ul_Id != 21 || !m->p_Data) continue;
    auto* s = static_cast<MDF_tdst_WaterSurface*>(m->p_Data.get());
    MDF_WaterSurface_FrameReset();
    MDF_tdst_WaterPatch* p0 = s->b_Built ? MDF_WaterSurface_Patch(s, 0, 0) : nullptr;
    if (p0) {
      MATH_tdst_Vector at = OBJ_pst_GetAbsoluteMatrix(owner)->T;
      at.x += 0.5f;
      at.y += 0.5f;
      at.z -= 1.0f + static_cast<float>(frame);
      float amplitude = 0.75f;
      MDF_WaterSurface_AddImpulses(owner, &at, &amplitude, 1);
    }
    MDF_WaterSurface_Apply(m, grid);
    MDF_WaterSurface_Draw(owner);
    for (i32 r = 0; r < s->l_NbRows; ++r)
      for (i32 k = 0; k < s->l_NbColumns; ++k)
        if (MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(s, r, k))
          for (i32 i = 0; i < p->uc_W * p->uc_H; ++i)
            if (!std::isfinite(p->pf_Height.get()[i])) __builtin_trap();
  }
  ENG_gll_FrameMicro = savedMicro;
}

// Effects the owner asks for, in the world's dynamic list: a ring emitter
// (reads the owner's matrix), smoke and puffs (its fade byte), an axis quad
// and a glow (its position), each visible.
void AskEffects(WOR_tdst_World* world, OBJ_tdst_GameObject* owner) {
  for (i32 type : {20, 13, 6, 21, 4}) {
    const i32 key = GFX_Create(&world->pst_GFXList, type, owner);
    if (key < 0) continue;
    GFX_SetFlag(world->pst_GFXList, static_cast<u16>(key), 0, 1);
    if (type == 20) GFX_SetIntParam(world->pst_GFXList, static_cast<u16>(key), 20100, 3);
    if (type == 13) GFX_SetIntParam(world->pst_GFXList, static_cast<u16>(key), 13100, 4);
  }
}

// The owner leaves the game between two frames: what its modifiers
// registered and the effects it asked for go with it; every later frame
// runs without it. Its visual and group are the harness's own.
void DropOwner(OBJ_tdst_GameObject* owner, WOR_tdst_World* world) {
  OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
  owner->pst_Behaviour->pst_Group = nullptr;
  OBJ_GameObject_Remove(owner, 0);
  for (GFX_tdst_Effect* e = world->pst_GFXList; e; e = e->pst_Next)
    if (e->pst_Owner == owner) __builtin_trap();
}

// The frame's steps that do not go through the owner: the shadow requests,
// the effects' world pass, and the drawings after the world.
void WorldFrame(WOR_tdst_World* world, int frame) {
  ENG_gf_FrameTime = 0.25f * static_cast<float>(frame + 1);
  GFX_DrawList(&world->pst_GFXList, 0);
  ENG_gf_FrameTime = 0.0f;
}

}  // namespace

void RunChain(const u8* data, size_t size) {
  static const bool ready = [] {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    LOA_InitTables();
    TEX_InitList();
    return true;
  }();
  (void)ready;
  if (size < 1) return;
  const u8 options = data[0];
  const u32 length = static_cast<u32>(size - 1);
  LOA_gb_BigEndianData = options & 1;
  // Bit 2: a binarized stream; bit 3: sound on (events named by editor id);
  // bit 4: the root object is the hero.
  LOA_gb_DynamicLoading = (options & 4) ? 1 : 0;
  LOA_gi_SpeedMode = (options & 4) ? LOA_kSpeedModeOn : 0;
  SNDI_gb_SoundOn = (options & 8) ? 1 : 0;
  SNDI_gb_EditorIdHandles = 1;
  OBJ_tdst_GameObject* root = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* middle = Link(root, 3);
  OBJ_tdst_GameObject* owner = Link(middle, 4, OBJ_C_IdentityFlag_Visu);
  owner->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  owner->uc_Fade = 255;
  // Two gizmo matrices for the gizmo springs.
  OBJ_SetExtraMatrixCount(owner, 2, false);
  OBJ_gpst_MainActor = (options & 16) ? root : nullptr;
  GRO_tdst_Geometry* geometry = GiveGeometry(owner);
  static GDI_tdst_DisplayData* dd = [] {
    auto* d = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
    // The drawing types (halos, trails, overlays) draw through a driver
    // that draws nothing.
    d->st_Driver.SetDrawMode = [](i16, u32, u32) {};
    d->st_Driver.DrawElement = [](const void*, const MATH_tdst_Vector*, const void*, u32) { return 0; };
    d->st_Driver.DrawSprites = [](const void*, const MATH_tdst_Vector*) { return 0; };
    d->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    // Point clouds of the secondary pass queue the owner in the display
    // lists, keyed by the current matrix.
    GDI_CreateMatrixStack(&d->st_MatrixStack);
    GDI_InitMatrixStack(&d->st_MatrixStack, nullptr);
    d->st_MatrixStack.pst_Top->T.z = 5.0f;
    GDI_DisplayListsInit();
    return d;
  }();
  GDI_tdst_DisplayData* const savedDisplay = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = dd;
  GRO_tdst_Geometry* rootGeometry = GiveGeometry(root);
  static WOR_tdst_World* world = [] {
    WOR_tdst_World* w = WOR_World_New();
    WOR_World_Init(w, 8, true);
    return w;
  }();
  WOR_tdst_World* const savedWorld = WOR_gpst_CurrentWorld;
  WOR_gpst_CurrentWorld = world;
  AskEffects(world, owner);
  OBJ_tdst_GameObject* copy = Link(middle, 2);
  OBJ_tdst_GameObject* animated = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
  const MATH_tdst_Matrix animatedAt = *OBJ_pst_GetAbsoluteMatrix(animated);
  // The owner's group: group indices 0 and 1 name the root and the copy.
  GRP_tdst_Group* group = GRP_Create();
  GRP_AddObject(group, root);
  GRP_AddObject(group, copy);
  owner->pst_Behaviour->pst_Group = group;
  for (int round = 0; round < 2; ++round) {
    // The chain in a block of its own size, so that a read past it shows.
    u8* block = static_cast<u8*>(MEM_AllocZeroed(length ? length : 1));
    if (length) std::memcpy(block, data + 1, length);
    bool stopped = false;
    ReadChain(owner, block, length, (options & 2) ? 0 : 1, &stopped);
    MEM_Free(block);
    if (stopped) {
      MDF_DuplicateModifiers(owner, nullptr);
      continue;
    }
    // Object keys the records named are never resolved here.
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;
    // Vertex attaches glue onto the root's geometry; object copies draw the
    // animated object in their first two slots.
    for (MDF_tdst_Modifier* m = owner->pst_Behaviour->pst_Modifiers.get(); m; m = m->pst_Next.get()) {
      if (m->pst_Type->ul_Id == MDF_C_Type_VertexAttach && m->p_Data)
        static_cast<MDF_tdst_VertexAttach*>(m->p_Data.get())->pst_Target = root;
      // Staged effects start, fade their palettes and their light.
      if (m->pst_Type->ul_Id == MDF_C_Type_Staged && m->p_Data) {
        auto* staged = static_cast<MDF_tdst_Staged*>(m->p_Data.get());
        staged->ul_Stage = 1;
        staged->ul_FadeStage = 1;
        staged->ul_LightStage = 1;
        staged->st_Burst.b_Trigger = 1;
      }
      if (m->pst_Type->ul_Id == MDF_C_Type_Type31 && m->p_Data) {
        auto* copies = static_cast<MDF_tdst_ObjectCopies*>(m->p_Data.get());
        copies->apst_Object[0] = animated;
        copies->apst_Object[1] = animated;
      }
    }
    for (int frame = 0; frame < 3; ++frame) {
      if (!owner) {
        MDF_Shadow_RequestAll();
        WorldFrame(world, frame);
        MDF_Trail_DrawAll();
        MDF_Overlay_DrawQueue();
        continue;
      }
      MDF_Shadow_RequestAll();
      *OBJ_pst_GetPosition(root) = MATH_tdst_Vector{static_cast<float>(frame), 0, 1};
      // The display's camera sees the owner, so that what steps or draws
      // only in view (water patches, halos) does.
      fuzzcam::LookAt(&dd->st_Camera, OBJ_pst_GetAbsoluteMatrix(owner)->T);
      MDF_ApplyObjectFrameStartModifiers(owner);
      // As the render does for an object out of view.
      dd->pst_CurrentPoints = geometry->dst_Point.get();
      MDF_ApplyGeometryModifiers(owner);
      MDF_UnapplyGeometryModifiers(owner);
      // Every other drawing is the display's secondary pass.
      dd->ul_DrawState = (frame & 1) ? 0x4u : 0u;
      Draw(dd, owner, geometry);
      dd->ul_DrawState = 0;
      // A rope is grabbed, swung and turned, then let go.
      if (MDF_tdst_Rope* rope = MDF_GetRopeData(owner)) {
        const MATH_tdst_Vector toward{1, 0.5f, 0};
        if (frame == 0) {
          MDF_Rope_Grab(rope, copy, &toward);
          MDF_Rope_StartSwing(rope, -1.0f);
          MDF_Rope_SetTurnDirection(rope, &toward, 2.0f, 0.5f);
        } else if (frame == 2) {
          MDF_Rope_LetGo(rope);
          MDF_Rope_SetSwing(rope, 1, 0.5f, 0.5f, 0.75f);
        }
      }
      MDF_ApplyFlaggedModifiers(owner, 0x9000000);
      for (OBJ_tdst_GameObject* o : {root, copy, owner})
        if (!MATH_IsFiniteVector(OBJ_pst_GetPosition(o))) __builtin_trap();
      StepWater(owner, frame);
      MDF_UnapplyDisplayModifiers(owner);
      MDF_UnapplyObjectFrameEndModifiers(owner);
      // The world display's steps after the world: trails and overlays.
      WorldFrame(world, frame);
      MDF_Trail_DrawAll();
      MDF_Overlay_DrawQueue();
      // In the last round the owner is freed after its second frame.
      if (round == 1 && frame == 1) {
        DropOwner(owner, world);
        owner = nullptr;
      }
    }
    if (!owner) break;
    // The copies put the animated object back where it was.
    if (std::memcmp(OBJ_pst_GetAbsoluteMatrix(animated), &animatedAt, sizeof(animatedAt)) != 0) __builtin_trap();
    // After its drawings the geometry holds its stored points and normals,
    // and the owner shows it again.
    if (OBJ_pst_GetVisual(owner)->pst_GraphicObject.get() != &geometry->st_Header) __builtin_trap();
    for (i32 i = 0; i < 4; ++i) {
      const MATH_tdst_Vector& p = geometry->dst_Point.get()[i];
      if (p.x != static_cast<float>(i) || p.y != 1 || p.z != 2) __builtin_trap();
      if (geometry->dst_Normal && geometry->dst_Normal.get()[i].z != 1) __builtin_trap();
    }
    static u8 used8[4096];
    MDF_ListModifierTextures(owner->pst_Behaviour->pst_Modifiers.get(), used8);
    MDF_Shadow_ListTextures(used8);
    MDF_ReinitObjectModifiers(owner);
    MDF_SetObjectDeactivated(owner, 1);
    MDF_ClearObjectDeactivated(owner, 1);
    (void)MDF_FindModifier(owner, 3, true, 1);
    MDF_DuplicateModifiers(copy, owner->pst_Behaviour->pst_Modifiers.get());
    MDF_ApplyFlaggedModifiers(copy, 0x1000000);
    MDF_DuplicateModifiers(copy, nullptr);
    MDF_DuplicateModifiers(owner, nullptr);
  }
  GFX_DestroyList(&world->pst_GFXList);
  GFX_FreeSharedGeometry();
  WOR_gpst_CurrentWorld = savedWorld;
  GDI_gpst_CurrentDisplayData = savedDisplay;
  GDI_DisplayListsReset();
  VIS_ResetPortals();
  OBJ_gpst_MainActor = nullptr;
  SNDI_gb_SoundOn = 0;
  LOA_gb_DynamicLoading = 0;
  LOA_gi_SpeedMode = 0;
  if (owner) OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
  GRO_GeometryFree(geometry);
  OBJ_pst_GetVisual(root)->pst_GraphicObject = nullptr;
  GRO_GeometryFree(rootGeometry);
  if (owner) owner->pst_Behaviour->pst_Group = nullptr;
  GRP_FreeGroupTable(group);
  OBJ_GameObject_Remove(copy, 0);
  OBJ_GameObject_Remove(animated, 0);
  OBJ_GameObject_Remove(owner, 0);
  OBJ_GameObject_Remove(middle, 0);
  OBJ_GameObject_Remove(root, 0);
  LOA_gb_BigEndianData = 0;
}

}  // namespace mdffuzz
