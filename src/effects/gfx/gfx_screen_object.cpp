// Object screen elements: the object is drawn with its own geometry and
// material, moved for the time of the draw to the set's place and faded
// layer by layer.
#include "effects/gfx/gfx_screen_object.h"

#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"

// Status bit of an object while it is drawn as a screen element.
constexpr u32 kStatus_ScreenElement = 0x2;

GFX_CObjectElement::GFX_CObjectElement(u32 flags, OBJ_tdst_GameObject* object)
    : GFX_CScreenElement(flags), pst_Object(object) {}

// The base hooks leave the layer and the alpha as they are, so a plain element fades by the set's
// alpha alone.
void GFX_CObjectElement::PrepareLayer(GRO_tdst_MaterialLayer*) {}
float GFX_CObjectElement::GetAlphaFactor() { return 1.0f; }

// The ratio acts as a second opacity: a set alpha of 0.8 with a ratio of 0.5 gives 0.4 on the
// layers it applies to.
float GFX_CObjectElement2::GetAlphaFactor() { return f_Ratio; }

GFX_CObjectElement3::GFX_CObjectElement3(u32 flags, OBJ_tdst_GameObject* object, float uStart, float uEnd)
    : GFX_CObjectElement(flags, object), f_UStart(uStart), f_UEnd(uEnd) {}

// Slides the texture with the ratio: from 0.2 to 0.8, a ratio of 0.5 gives a U offset of 0.5. The
// offset is set outright, so preparing a layer twice in a draw changes nothing.
void GFX_CObjectElement3::PrepareLayer(GRO_tdst_MaterialLayer* layer) {
  layer->ul_Flags &= ~GRO_Cul_LF_ScrollU;
  GRO_PackedUVSetOffset(&layer->ul_UVWordU, f_UStart + (f_UEnd - f_UStart) * f_Ratio);
}

namespace {

// Both bits together mean 4, not the product of the two single factors.
float DepthFactor(u32 flags) {
  const u32 f = flags & (GFX_C_Object_Depth14 | GFX_C_Object_Depth2);
  if (f == (GFX_C_Object_Depth14 | GFX_C_Object_Depth2)) return 4.0f;
  if (f == GFX_C_Object_Depth14) return 1.4142135f;
  if (f == GFX_C_Object_Depth2) return 2.0f;
  return 1.0f;
}

bool IsLastLayer(const GRO_tdst_MaterialLayer* layer) {
  const u32 next = layer->pst_Next.word();
  return next == 0 || next == 0xFFFFFFFFu;
}

}  // namespace

void GFX_CObjectElement::Update(GFX_tdst_ElementSet* set) {
  OBJ_tdst_GameObject* o = pst_Object;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // These checks also cover ApplyAlpha, which uses the visual, its material and its geometry
  // without testing them again. They come before any change, so an early return leaves the object
  // as it was.
  if (!o || !dd || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !o->pst_Matrix) return;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
  if (!visual || GRO_GetTypeOf(visual->pst_GraphicObject.get()) != GRO_Cl_Geometry || !visual->pst_Material) return;

  const u32 status = o->ul_StatusFlags;
  o->ul_StatusFlags |= kStatus_ScreenElement;
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  // The whole matrix is kept, since the rotation and the type flags change as well as the
  // translation.
  const MATH_tdst_Matrix saved = *m;

  MATH_tdst_Vector p = set->st_Position;
  if (GFX_ElementSetEffectFlags() & GFX_C_Flag_ScreenPlacement) {
    const CAM_tdst_Camera* cam = &dd->st_Camera;
    MATH_tdst_Vector screen;
    screen.x = set->st_Position.x * cam->f_ViewportWidth + static_cast<float>(cam->l_ViewportX);
    screen.y = set->st_Position.y * cam->f_ViewportHeight + static_cast<float>(cam->l_ViewportY);
    // The shift has two uses: a sideways move in viewport widths, 0.1 of 640 being 64, or with the
    // rotate flag the angle of the local Y turn below. The sideways move applies only with screen
    // placement.
    if (f_Shift != 0.0f && !(ul_Flags & GFX_C_Object_Rotate)) screen.x += f_Shift * cam->f_ViewportWidth;
    screen.z = set->st_Position.z * DepthFactor(ul_Flags);
    CAM_ScreenToWorld(cam, &p, &screen);
  }
  // x and z are added to the object's own place, y replaces its height.
  m->T.x += p.x;
  m->T.y = p.y;
  m->T.z += p.z;
  m->lType |= MATH_Ci_Translation;
  if (f_Shift != 0.0f && (ul_Flags & GFX_C_Object_Rotate)) MATH_RotateLocalY(m, f_Shift);

  // The levels must be written before the draw that reads them.
  ApplyAlpha(set->f_Alpha);
  GRO_RenderObjectVisual(o);

  *m = saved;
  o->ul_StatusFlags = status;
}

void GFX_CObjectElement::ApplyAlpha(float alpha) {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(pst_Object);
  GRO_tdst_Object* material = visual->pst_Material.get();
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_SingleMaterial) {
    ApplyLayerAlpha(material, alpha);
    return;
  }
  if (type != GRO_Cl_MultiMaterial) return;
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
  if (multi->l_NbSubMaterials <= 0 || !multi->dpst_SubMaterial) return;
  // The count is known to be positive here, so the modulo in the loop helper cannot divide by
  // zero.
  const u32 count = static_cast<u32>(multi->l_NbSubMaterials);
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(visual->pst_GraphicObject.get());
  // A sub-material used by several elements is faded once per element.
  auto fade = [&](i32 id) {
    GRO_tdst_SingleMaterial* sub = multi->dpst_SubMaterial.get()[static_cast<u32>(id) % count].get();
    if (sub && GRO_GetTypeOf(&sub->st_Header) == GRO_Cl_SingleMaterial) ApplyLayerAlpha(&sub->st_Header, alpha);
  };
  for (i32 i = 0; i < g->l_NbElements && g->dst_Element; ++i) fade(g->dst_Element.get()[i].l_MaterialId);
  for (i32 i = 0; i < g->l_NbSprites && g->dst_Sprite; ++i) fade(g->dst_Sprite.get()[i].l_MaterialId);
}

void GFX_CObjectElement::ApplyLayerAlpha(GRO_tdst_Object* material, float alpha) {
  auto* single = reinterpret_cast<GRO_tdst_SingleMaterial*>(material);
  const bool all = (ul_Flags & GFX_C_Object_AllLayers) != 0;
  // Without the all-layers flag only the last layer gets the hooks; the others take the plain set
  // alpha.
  for (GRO_tdst_MaterialLayer* layer = single->pst_FirstLayer.get(); layer;) {
    const bool last = IsLastLayer(layer);
    float v = alpha;
    if (all || last) {
      PrepareLayer(layer);
      v = alpha * GetAlphaFactor();
    }
    // Opacity 1 maps to 31, the top of the five-bit field, so v should stay within 0 to 1. The
    // level is replaced rather than scaled, so repeated fading does not add up.
    const u32 level = static_cast<u32>(GFX_Truncate(v * 31.0f)) & 0x1F;
    layer->uw_Level = static_cast<u16>((layer->uw_Level & 0x7FFu) | (level << 11));
    layer = last ? nullptr : layer->pst_Next.get();
  }
}
