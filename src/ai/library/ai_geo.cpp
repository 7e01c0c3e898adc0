/*
 * Lets scripts read and change the materials of game objects: colours, flags, layers and the
 * packed UV words, or the whole material by sharing or duplicating it. AI_GEOGetMaterial resolves
 * the material number, and Layer, Colour and MaterialFlags go from there to the word wanted. When
 * something on that path is missing, setters do nothing and getters give 0. Changes are written
 * into the material itself, so objects that share it change together. Handlers take the applied
 * object first and then their arguments from the stack.
 */
#include "ai/library/ai_geo.h"

#include <bit>
#include <cmath>

#include "ai/library/ai_frame.h"
#include "base/bigfile/bigfile.h"
#include "base/math/math.h"
#include "base/loader/loader.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"

using namespace ailib;

namespace {

// The bit means hidden, so switching a layer on clears it.
constexpr u32 kLayerInactive = GRO_Cul_LF_Hidden;
// These two marks in ul_Flags record, for U and V apart, which of the two kinds of offset was
// written last.
constexpr u32 kOffsetMarkU = 0x40000000;
constexpr u32 kOffsetMarkV = 0x80000000;
// In ul_Flags2, bit 15 says that a frame is fixed and the 15 bits below hold its number.
constexpr u32 kFixedFrame = 0x8000;
constexpr u32 kFrameMask = 0x7FFF;

// The identity flag is tested before a visual is asked for; objects without it give null.
OBJ_tdst_Visual* VisualOf(OBJ_tdst_GameObject* o) {
  return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) ? OBJ_pst_GetVisual(o) : nullptr;
}

GRO_tdst_MaterialLayer* Layer(OBJ_tdst_GameObject* o, i32 material, i32 layer, i32 sub) {
  // The callee wants sub before layer, the reverse of this function's own order.
  return GRO_MaterialGetLayer(AI_GEOGetMaterial(o, material), sub, layer);
}

u32* Colour(OBJ_tdst_GameObject* o, i32 material, i32 /*variant: one colour word serves them all*/) {
  return GRO_MaterialGetColors(AI_GEOGetMaterial(o, material), 0);
}

// A single material's flag word (a multi-material has none).
u32* MaterialFlags(OBJ_tdst_GameObject* o, i32 material) {
  GRO_tdst_Object* m = AI_GEOGetMaterial(o, material);
  // The cast below is valid only for this type, so the check must come first.
  if (GRO_GetTypeOf(m) != GRO_Cl_SingleMaterial) return nullptr;
  return &reinterpret_cast<GRO_tdst_SingleMaterial*>(m)->ul_MatFlags;
}

// The two packed words 0 and 0x08001000 stand for scale 1 and offset 0.
u32 Unpacked(u32 word) { return word == 0 || word == 0x08001000u ? 0x3F800000u : word; }
// Keeps the top 15 bits of the float in bits 17 to 31 and leaves the offset and rotation bits
// alone. Precision is lost: 1.5 (0x3FC00000) survives whole, but 1.01 becomes 1.0, as steps
// between 1 and 2 are 1/64.
void PackScale(u32* word, float scale) {
  *word = (Unpacked(*word) & 0x0001FFFFu) | (std::bit_cast<u32>(scale) & 0xFFFE0000u);
}
// The float's top 15 bits go to bits 1 to 15, between the rotation bits 0 and 16, which stay. On
// an empty word, offset 0.5 (0x3F000000) gives 0x3F803F00: scale 1 with offset 0.5.
void PackOffset(u32* word, float offset) {
  *word = (Unpacked(*word) & 0xFFFF0001u) | ((std::bit_cast<u32>(offset) >> 16) & 0xFFFEu);
}

// The rotation fraction in sixteenths of a turn: bit 3 in bit 16 and bit 2
// in bit 0 of the U word, bit 1 in bit 16 and bit 0 in bit 0 of the V word.
void PackRotation(u32* u, u32* v, float value) {
  // After adding 49152.0 the low 8 mantissa bits hold the fraction in
  // 1/256 units; bits 4-7 are its sixteenths.
  const u32 k = (std::bit_cast<u32>(value + 49152.0f) >> 4) & 0xF;
  *u = (*u & ~0x10001u) | ((k & 8) ? 0x10000u : 0) | ((k & 4) ? 1u : 0);
  *v = (*v & ~0x10001u) | ((k & 2) ? 0x10000u : 0) | ((k & 1) ? 1u : 0);
}

}  // namespace

GRO_tdst_Object* AI_GEOGetMaterial(OBJ_tdst_GameObject* object, i32 material) {
  const u32 m = static_cast<u32>(material);
  // Numbers above 0xFFFFFF are file keys and need no object; smaller ones are indices into the
  // object's material. A negative number turns into a large unsigned one and is looked up as a
  // key.
  if (m > 0xFFFFFFu) {
    const u32 position = BIG_KeyToPos(m);
    // The kind is checked because the address is about to be cast to a graphic object.
    if (position == BIG_kNone || LOA_KindOf(position) != GRO_Load) return nullptr;
    void* address = LOA_PosToAddress(position);
    // The loader has its own marker for no address, so null alone is not a sufficient test.
    if (!address || address == LOA_NoAddress()) return nullptr;
    return static_cast<GRO_tdst_Object*>(address);
  }
  OBJ_tdst_Visual* v = VisualOf(object);
  if (!v || !v->pst_Material) return nullptr;
  GRO_tdst_Object* mat = v->pst_Material;
  // A material that is not a multi-material is returned whatever the index.
  if (GRO_GetTypeOf(mat) != GRO_Cl_MultiMaterial) return mat;
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(mat);
  if (multi->l_NbSubMaterials <= 0 || !multi->dpst_SubMaterial) return nullptr;
  // The index wraps round: 5 with 3 sub-materials picks number 2.
  GRO_tdst_SingleMaterial* sub = multi->dpst_SubMaterial.get()[m % static_cast<u32>(multi->l_NbSubMaterials)];
  return sub ? &sub->st_Header : nullptr;
}

void AI_EvalFunc_GEOSetColor1_C(OBJ_tdst_GameObject* object, i32 colour, i32 material) {
  if (u32* c = Colour(object, material, 1)) *c = static_cast<u32>(colour);
}

void AI_EvalFunc_GEOSetLayerActive_C(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 bActive) {
  AI_GEOSetLayerActiveIn(object, material, layer, 0, bActive);
}

void AI_GEOSetLayerActiveIn(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 sub, i32 bActive) {
  GRO_tdst_MaterialLayer* l = Layer(object, material, layer, sub);
  if (!l) return;
  if (bActive) l->ul_Flags &= ~kLayerInactive;
  else l->ul_Flags |= kLayerInactive;
}

void AI_GEOSetLayerFlags(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 set, i32 clear) {
  // The material number also serves as the sub index here, while the level and UV functions pass
  // 0.
  GRO_tdst_MaterialLayer* l = Layer(object, material, layer, material);
  // Clearing comes first, so a bit given in both masks ends up set. GEOSetMaterialFlags works the
  // other way round.
  if (l) l->ul_Flags = (l->ul_Flags & ~static_cast<u32>(clear)) | static_cast<u32>(set);
}

void AI_EvalFunc_GEOSetLayerLevel_C(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 level) {
  GRO_tdst_MaterialLayer* l = Layer(object, material, layer, 0);
  // Only bits 3 to 7 of the level are kept, in bits 11 to 15 of the word; the low 11 bits stay.
  // Level 205 is stored as 0xC800 and reads back as 200.
  if (l) l->uw_Level = static_cast<u16>((l->uw_Level & 0x7FFu) | ((static_cast<u32>(level) & 0xF8u) << 8));
}

// The byte parameter is the top byte of the layer's second flag word.
void AI_EvalFunc_GEOSetLayerByte_C(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 value) {
  GRO_tdst_MaterialLayer* l = Layer(object, material, layer, material);
  if (l) l->ul_Flags2 = (l->ul_Flags2 & 0x00FFFFFFu) | ((static_cast<u32>(value) & 0xFFu) << 24);
}

void AI_GEOSetLayerUV(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 which, float value) {
  GRO_tdst_MaterialLayer* l = Layer(object, material, layer, 0);
  if (!l) return;
  // Even choices act on U and odd ones on V up to 5: 0 and 1 scale, 2 to 5 offset. 6 is the
  // rotation and 7 the fixed frame; other values change nothing.
  switch (which) {
    case 0: PackScale(&l->ul_UVWordU, value); break;
    case 1: PackScale(&l->ul_UVWordV, value); break;
    case 2:
      PackOffset(&l->ul_UVWordU, value);
      l->ul_Flags &= ~kOffsetMarkU;
      break;
    case 3:
      PackOffset(&l->ul_UVWordV, value);
      l->ul_Flags &= ~kOffsetMarkV;
      break;
    case 4:
      // Packs the same word as case 2; only the mark tells the two kinds of offset apart.
      PackOffset(&l->ul_UVWordU, value);
      l->ul_Flags |= kOffsetMarkU;
      break;
    case 5:
      PackOffset(&l->ul_UVWordV, value);
      l->ul_Flags |= kOffsetMarkV;
      break;
    case 6:
      // Setting a rotation ends the fixed frame, but the frame number stays in the low bits.
      l->ul_Flags2 &= ~kFixedFrame;
      // Whole turns drop out and fractions are cut to sixteenths: 0.25 and 1.25 both give 4, and
      // -0.25 gives 12.
      PackRotation(&l->ul_UVWordU, &l->ul_UVWordV, value);
      break;
    case 7:
      // The fraction is dropped and the fixed bit added: 12.7 makes the low 16 bits 0x800C.
      l->ul_Flags2 = (l->ul_Flags2 & ~kFrameMask) | kFixedFrame | (static_cast<u32>(MATH_TruncToInt(value)) & kFrameMask);
      break;
    default: break;
  }
}

float AI_GEOGetLayerUV(OBJ_tdst_GameObject* object, i32 material, i32 layer, i32 which) {
  GRO_tdst_MaterialLayer* l = Layer(object, material, layer, 0);
  if (!l) return 0.0f;
  switch (which) {
    case 0: return GRO_PackedUVScale(l->ul_UVWordU);
    case 1: return GRO_PackedUVScale(l->ul_UVWordV);
    case 2:
    // Read from the layer's computed transform, unlike 4 and 5, which unpack the stored offset
    // directly.
    case 3: {
      float t[6];
      GRO_MaterialLayerGetUVTransform(l, t);
      return which == 2 ? t[4] : t[5];
    }
    case 4: return GRO_PackedUVOffset(l->ul_UVWordU);
    case 5: return GRO_PackedUVOffset(l->ul_UVWordV);
    // Undoes the sixteenths, so a stored 4 comes back as 0.25.
    case 6: return GRO_PackedUVGetRotation(l->ul_UVWordU, l->ul_UVWordV) / 16.0f;
    // Gives the stored number whether or not the fixed bit is set.
    case 7: return static_cast<float>(l->ul_Flags2 & kFrameMask);
    default: return 0.0f;
  }
}

void AI_EvalFunc_OBJShareMaterial_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  OBJ_tdst_Visual* v = VisualOf(object);
  OBJ_tdst_Visual* s = VisualOf(source);
  if (!v || !s) return;
  // The new reference is taken first: sharing an object's own material must
  // not free it on the way.
  GRO_tdst_Object* shared = s->pst_Material;
  GRO_AddRefObject(shared);
  GRO_Release(v->pst_Material);
  v->pst_Material = shared;
}

void AI_EvalFunc_OBJDuplicateMaterial_C(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Visual* v = VisualOf(object);
  if (!v || !v->pst_Material) return;
  GRO_tdst_Object* copy = GRO_MaterialDuplicate(v->pst_Material);
  // If no copy could be made, the object keeps its old material.
  if (!copy) return;
  // The visual holds a counted reference to its material. The old one is released only now, after
  // the copy has been made from it.
  GRO_AddRefObject(copy);
  GRO_Release(v->pst_Material);
  v->pst_Material = copy;
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(OBJDuplicateMaterial) {
  AI_EvalFunc_OBJDuplicateMaterial_C(TakeApplied());
  return Next(node);
}

namespace {
AI_tdst_Node* SetColour(AI_tdst_Node* node, i32 variant) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Material is on top here and the colour under it; in the layer setters the material is popped
  // last.
  const i32 material = AI_TakeInt();
  const i32 colour = AI_TakeInt();
  if (u32* c = Colour(o, material, variant)) *c = static_cast<u32>(colour);
  return Next(node);
}
AI_tdst_Node* GetColour(AI_tdst_Node* node, i32 variant) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32* c = Colour(o, AI_TakeInt(), variant);
  AI_PushInt(c ? static_cast<i32>(*c) : 0);
  return Next(node);
}
}  // namespace

// The six colour handlers reach the same word, so a value set through GEOSetColor0 is also what
// GEOGetColor2 reads.
H(GEOSetColor1) { return SetColour(node, 1); }
H(GEOGetColor1) { return GetColour(node, 1); }
H(GEOSetColor0) { return SetColour(node, 0); }
H(GEOGetColor0) { return GetColour(node, 0); }
H(GEOSetColor2) { return SetColour(node, 2); }
H(GEOGetColor2) { return GetColour(node, 2); }

H(GEOSetLayerActive) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Pops get their own statements because C++ does not fix the order in which call arguments are
  // evaluated. Only the last pop may stand inside the call.
  const i32 active = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_EvalFunc_GEOSetLayerActive_C(o, AI_TakeInt(), layer, active);
  return Next(node);
}
H(GEOGetLayerLevel) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 layer = AI_TakeInt();
  const GRO_tdst_MaterialLayer* l = Layer(o, AI_TakeInt(), layer, 0);
  // Moves the five level bits back to steps of 8, from 0 to 248.
  AI_PushInt(l ? (l->uw_Level >> 11) * 8 : 0);
  return Next(node);
}
H(GEOSetLayerLevel) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 level = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_EvalFunc_GEOSetLayerLevel_C(o, AI_TakeInt(), layer, level);
  return Next(node);
}
H(GEOGetLayerByte) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 layer = AI_TakeInt();
  const i32 material = AI_TakeInt();
  // Must pass the material as sub, as the setter does, to read the byte of the same layer.
  const GRO_tdst_MaterialLayer* l = Layer(o, material, layer, material);
  AI_PushInt(l ? static_cast<i32>(l->ul_Flags2 >> 24) : 0);
  return Next(node);
}
H(GEOSetLayerByte) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 value = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_EvalFunc_GEOSetLayerByte_C(o, AI_TakeInt(), layer, value);
  return Next(node);
}
H(GEOSetMaterialFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  // Setting comes first, so a bit given in both masks ends up clear.
  if (u32* f = MaterialFlags(o, AI_TakeInt())) *f = (*f | set) & ~clear;
  return Next(node);
}
H(GEOGetMaterialFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32* f = MaterialFlags(o, AI_TakeInt());
  AI_PushInt(f ? static_cast<i32>(*f) : 0);
  return Next(node);
}
H(GEOSetLayerActiveIn) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 active = AI_TakeInt();
  const i32 sub = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_GEOSetLayerActiveIn(o, AI_TakeInt(), layer, sub, active);
  return Next(node);
}
H(GEOGetLayerTextureEntry) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 layer = AI_TakeInt();
  const GRO_tdst_MaterialLayer* l = Layer(o, AI_TakeInt(), layer, 0);
  const TEX_tdst_Procedural* p = l ? TEX_FindProcedural(l->w_Texture) : nullptr;
  // The script receives the entry's address as a word, or 0 when the layer's texture has no
  // procedural entry.
  AI_PushInt(p ? static_cast<i32>(plat::PtrToWord(p)) : 0);
  return Next(node);
}
// Every element of the geometry draws with the chosen sub-material.
H(GEOSelectSubMaterial) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 index = AI_TakeInt();
  OBJ_tdst_Visual* v = VisualOf(o);
  // Both casts below depend on these type checks. A negative index is refused because the
  // remainder would be negative too.
  if (!v || index < 0 || GRO_GetTypeOf(v->pst_Material) != GRO_Cl_MultiMaterial ||
      GRO_GetTypeOf(v->pst_GraphicObject) != GRO_Cl_Geometry)
    return Next(node);
  const i32 count = reinterpret_cast<GRO_tdst_MultiMaterial*>(v->pst_Material.get())->l_NbSubMaterials;
  if (count <= 0) return Next(node);
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(v->pst_GraphicObject.get());
  // The choice is written into the geometry, not the object, so it holds wherever that geometry is
  // drawn. Index 7 with 3 sub-materials selects 1.
  for (i32 i = 0; g->dst_Element && i < g->l_NbElements; ++i) g->dst_Element.get()[i].l_MaterialId = index % count;
  return Next(node);
}
H(GEOSetLayerUV) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float value = AI_TakeFloat();
  const i32 which = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_GEOSetLayerUV(o, AI_TakeInt(), layer, which, value);
  return Next(node);
}
H(GEOGetLayerUV) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 which = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_PushFloat(AI_GEOGetLayerUV(o, AI_TakeInt(), layer, which));
  return Next(node);
}
H(GEOSetLayerFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The clear mask lies on top of the set mask, as in GEOSetMaterialFlags.
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  const i32 layer = AI_TakeInt();
  AI_GEOSetLayerFlags(o, AI_TakeInt(), layer, set, clear);
  return Next(node);
}
H(GEOShareMaterial) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The applied object receives the material; the object on the stack supplies it.
  AI_EvalFunc_OBJShareMaterial_C(o, TakeObject());
  return Next(node);
}
