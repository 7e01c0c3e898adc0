// The halo sprite (type 32): one camera-facing sprite at a point of the
// owner, drawn with the halo's own material and tinted at every draw with a
// random intensity between two limits (every sub-material of a
// multi-material alike). With the halo occlusion on, the renderer's halo
// batch measures how much of it shows and draws it late in the frame;
// otherwise the modifier draws it right after its owner.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_occlusion_mgr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/crt.h"

namespace {

constexpr u32 kNoKey = 0xFFFFFFFFu;

MDF_tdst_Halo* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Halo*>(m->p_Data.get()); }

void SetHalfSize(MDF_tdst_Halo* h, float half) { h->st_Sprite.ul_Param1 = std::bit_cast<u32>(half); }

// The batch's drawing of the halo: the half size it asks for, then the draw.
void DrawForBatch(PCOcclusionSource* source, float visibility) {
  auto* s = static_cast<MDF_tdst_HaloSource*>(source);
  if (!s->pst_Modifier || !s->pst_Modifier->p_Data) return;
  SetHalfSize(Data(s->pst_Modifier), s->f_DrawSize);
  MDF_Halo_DrawWithVisibility(s->pst_Modifier, visibility);
}

// A fresh batch entry for the modifier (nothing of a source's copied).
void ResetSource(MDF_tdst_Halo* h, MDF_tdst_Modifier* m) {
  new (&h->st_Source) MDF_tdst_HaloSource();
  h->st_Source.pst_Modifier = m;
  h->st_Source.pfn_Draw = DrawForBatch;
}

// The colour byte b scaled by f, truncated, limited to 0..255 (a negative
// product, from limits below 0, gives 0).
u32 Scaled(u32 b, float f) {
  const float v = static_cast<float>(b) * f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<u32>(v);
}

// Pushes the owner's matrix as the current one; false when the stack is
// full (nothing pushed, so nothing may be dropped after the draw).
bool PushOwner(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* owner) {
  if (!GDI_PushMatrix(&dd->st_MatrixStack, OBJ_pst_GetAbsoluteMatrix(owner))) return false;
  dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
  if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(dd->pst_CurrentMatrix);
  return true;
}

// One material the draw tints: its colour word and the link after its first
// layer, as found.
struct Tinted {
  GRO_tdst_SingleMaterial* material;
  u32 color;
  GRO_tdst_MaterialLayer* first;
  P32<GRO_tdst_MaterialLayer> link;
};

// The single materials of the halo's material into out: itself, or every
// distinct single sub-material of a multi-material.
void MaterialsOf(GRO_tdst_Object* material, std::vector<GRO_tdst_SingleMaterial*>* out) {
  out->clear();
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_SingleMaterial) {
    out->push_back(reinterpret_cast<GRO_tdst_SingleMaterial*>(material));
  } else if (type == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    if (!multi->dpst_SubMaterial) return;
    for (i32 i = 0; i < multi->l_NbSubMaterials; ++i) {
      GRO_tdst_SingleMaterial* sub = multi->dpst_SubMaterial.get()[i].get();
      if (!sub || GRO_GetTypeOf(&sub->st_Header) != GRO_Cl_SingleMaterial) continue;
      if (std::find(out->begin(), out->end(), sub) == out->end()) out->push_back(sub);
    }
  }
}

// Draws the sprite with every material of the halo tinted by k (colour
// bytes 0-2 scaled, byte 3 cleared) and only its first layer; the materials
// are left as found. The lists keep their room from draw to draw, so a
// draw allocates only when a halo has more materials than any before.
void DrawTinted(GDI_tdst_DisplayData* dd, MDF_tdst_Halo* h, float k) {
  GRO_tdst_Object* material = h->pst_Material.get();
  static std::vector<GRO_tdst_SingleMaterial*> materials;
  static std::vector<Tinted> tinted;
  MaterialsOf(material, &materials);
  tinted.clear();
  for (GRO_tdst_SingleMaterial* m : materials) {
    Tinted t{m, m->ul_Color, m->pst_FirstLayer.get(), nullptr};
    if (t.first) {
      t.link = t.first->pst_Next;
      t.first->pst_Next = nullptr;
    }
    m->ul_Color = Scaled(t.color & 0xFF, k) | Scaled((t.color >> 8) & 0xFF, k) << 8 |
                  Scaled((t.color >> 16) & 0xFF, k) << 16;
    tinted.push_back(t);
  }
  dd->pst_CurrentPoints = h->pst_Points.get();
  GRO_RenderSpriteElement(&h->st_Geometry, material, &h->st_Sprite);
  for (const Tinted& t : tinted) {
    t.material->ul_Color = t.color;
    if (t.first && t.link) t.first->pst_Next = t.link;
  }
}

// One number of the runtime's generator, as a fraction of its maximum.
float RandomFraction() { return static_cast<float>(plat::Rand()) / static_cast<float>(plat::kRandMax); }

}  // namespace

void MDF_Halo_BuildGeometry(MDF_tdst_Halo* h) {
  GRO_tdst_Geometry* g = &h->st_Geometry;
  GRO_Init(&g->st_Header, GRO_Cl_Geometry);
  auto* point = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(sizeof(MATH_tdst_Vector)));
  g->l_NbPoints = 1;
  g->dst_Point = point;
  g->l_NbUVs = 1;
  g->dst_UV = nullptr;
  g->l_NbElements = 0;
  g->dst_Element = nullptr;
  g->l_NbSprites = 1;
  g->dst_Sprite = &h->st_Sprite;
  g->b_NoDeviceBuffer = 1;
  h->ul_SpriteEntry = std::bit_cast<u32>(1.0f);  // its low 16 bits: point 0
  h->st_Sprite.l_NbSprites = 1;
  h->st_Sprite.l_MaterialId = 0;
  h->st_Sprite.pst_Sprites = reinterpret_cast<GRO_tdst_StripPair*>(&h->ul_SpriteEntry);
  SetHalfSize(h, 1.0f);
  h->st_Sprite.ul_Param2 = std::bit_cast<u32>(1.0f);
  h->pst_Points = point;
}

void MDF_Halo_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* h = static_cast<MDF_tdst_Halo*>(MEM_AllocZeroed(sizeof(MDF_tdst_Halo)));
  if (const auto* s = static_cast<const MDF_tdst_Halo*>(source)) {
    std::memcpy(static_cast<void*>(h), s, sizeof(MDF_tdst_Halo));
  } else {
    h->f_OcclusionSize = 0.3f;
    h->f_SpriteSize = 4.0f;
    h->f_IntensityMin = 255.0f;
    h->f_IntensityMax = 255.0f;
    h->f_CameraPull = 1.0f;
    h->ul_MaterialKey = kNoKey;
  }
  // A copy shares the material and builds its own geometry.
  h->b_Enabled = 1;
  std::memset(static_cast<void*>(&h->st_Geometry), 0, sizeof(h->st_Geometry));
  std::memset(static_cast<void*>(&h->st_Sprite), 0, sizeof(h->st_Sprite));
  h->ul_SpriteEntry = 0;
  h->pst_Points = nullptr;
  ResetSource(h, modifier);
  modifier->p_Data = h;
  modifier->pst_Owner = object;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_Halo_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Halo* h = Data(modifier);
  if (!h) return;
  // The batch forgets the halo before its record goes.
  PCOcclusionMgr::Get().Forget(&h->st_Source);
  if (h->pst_Points) MEM_Free(h->pst_Points.get());
  MEM_Free(h);
  modifier->p_Data = nullptr;
}

void MDF_Halo_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_Halo* h = Data(modifier);
  if (!h || !h->b_Enabled || !PCOcclusionMgr::Active()) return;
  if (!h->pst_Points) MDF_Halo_BuildGeometry(h);
  MDF_tdst_HaloSource& s = h->st_Source;
  s.pst_Modifier = modifier;
  s.f_ProbeSize = h->f_OcclusionSize;
  s.f_DisplaySize = h->f_SpriteSize;
  s.f_DepthOffset = h->f_CameraPull;
  s.f_DrawSize = h->f_SpriteSize * 0.5f;
  PCOcclusionMgr::Get().Request(&s);
}

// The modifier's own drawing, right after the owner's.
void MDF_Halo_Draw(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_Halo* h = Data(modifier);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!h || !dd || !owner || PCOcclusionMgr::Active()) return;
  const bool pushed = PushOwner(dd, owner);
  if (!h->pst_Points) MDF_Halo_BuildGeometry(h);
  MATH_tdst_Vector* point = h->pst_Points.get();
  *point = h->st_Offset;
  SetHalfSize(h, h->f_SpriteSize * 0.5f);
  // Toward the camera, in world axes, applied in the owner's space.
  MATH_tdst_Vector toward, d;
  MATH_SubVector(&toward, &dd->st_Camera.st_Matrix.T, &OBJ_pst_GetAbsoluteMatrix(owner)->T);
  MATH_NormalizeVectorOrZero(&d, &toward);
  MATH_AddScaleVector(point, point, &d, h->f_CameraPull);
  const float k = (h->f_IntensityMin + RandomFraction() * (h->f_IntensityMax - h->f_IntensityMin)) / 255.0f;
  DrawTinted(dd, h, k);
  if (pushed) GDI_DropMatrix(&dd->st_MatrixStack);
}

void MDF_Halo_DrawWithVisibility(MDF_tdst_Modifier* modifier, float visibility) {
  MDF_tdst_Halo* h = modifier ? Data(modifier) : nullptr;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* owner = modifier ? modifier->pst_Owner.get() : nullptr;
  if (!h || !dd || !owner) return;
  const bool pushed = PushOwner(dd, owner);
  if (!h->pst_Points) MDF_Halo_BuildGeometry(h);
  *h->pst_Points.get() = h->st_Offset;
  const float factor = PCOcclusionMgr::Active() ? 1.5f : 1.0f;
  const float lo = std::fmin(factor * h->f_IntensityMin, 255.0f);
  const float hi = std::fmin(factor * h->f_IntensityMax, 255.0f);
  const float k = (lo + RandomFraction() * (hi - lo)) / 255.0f;
  DrawTinted(dd, h, k * visibility);
  if (pushed) GDI_DropMatrix(&dd->st_MatrixStack);
}

u32 MDF_Halo_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Halo* h = Data(modifier);
  const u32 version = MDF_ReadU32(c);
  const bool old = version < 3;
  const float occlusion = MDF_ReadF32(c);
  if (old) MDF_ReadU32(c);
  const float sprite = MDF_ReadF32(c);
  if (old) MDF_ReadU32(c);
  const float pull = MDF_ReadF32(c);
  MATH_tdst_Vector offset;
  offset.x = MDF_ReadF32(c);
  offset.y = MDF_ReadF32(c);
  offset.z = MDF_ReadF32(c);
  const float lo = MDF_ReadF32(c);
  const float hi = MDF_ReadF32(c);
  const u32 key = MDF_ReadU32(c);
  if (c->b_Bad || !h) return 0;
  // The offset and the pull place the sprite: values that are no number
  // count as 0.
  for (float* f : {&offset.x, &offset.y, &offset.z})
    if (!std::isfinite(*f)) *f = 0.0f;
  h->f_OcclusionSize = occlusion;
  h->f_SpriteSize = sprite;
  h->f_CameraPull = std::isfinite(pull) ? pull : 0.0f;
  h->st_Offset = offset;
  h->f_IntensityMin = lo;
  h->f_IntensityMax = hi;
  h->ul_MaterialKey = key;
  h->pst_Material = nullptr;
  if (key != kNoKey) LOA_AddRequest(key, LOA_Slot(&h->pst_Material), GRO_Load, LOA_kMustExist);
  return old ? 48 : 40;
}

void MDF_Halo_ListTextures(MDF_tdst_Modifier* modifier, u8* used) {
  MDF_tdst_Halo* h = Data(modifier);
  if (h && h->pst_Material) GRO_MaterialMarkUsedTextures(h->pst_Material.get(), used);
}
