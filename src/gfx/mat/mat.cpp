// Materials: the rows of types 4 and 5, the material queries and the
// packed texture-coordinate transform of a layer.
#include "gfx/mat/mat.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/vcr/vcr.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/tex/tex.h"

GRO_tdst_VertexWork GRO_gst_VertexWork{};
GRO_tdst_DrawState GRO_gst_DrawState{};
// Holds only zeros until GRO_MaterialRegister gives it a header, an empty layer list and an
// information word, so registration has to run before anything draws with it.
GRO_tdst_SingleMaterial GRO_gst_DefaultMaterial{};

// Entry k is the sine of k * 22.5 degrees. GRO_LayerRotate reads cosines from the same table a
// quarter turn further on, at (k + 4) & 15: step 2 takes entry 2 for the sine and entry 6 for the
// cosine, both 0.7071068.
const float GRO_gaf_RotationSines[16] = {0.0f,        0.3826834f,  0.7071068f,  0.9238795f,  1.0f,       0.9238795f,
                                         0.7071068f,  0.3826834f,  0.0f,        -0.3826834f, -0.7071068f, -0.9238795f,
                                         -1.0f,       -0.9238795f, -0.7071068f, -0.3826834f};

namespace {

constexpr u32 kLayerEnd = 0xFFFFFFFFu;

// The raw word is compared first, so the all-ones end marker is not handed out as a layer address.
// Loops over layers need only test for null.
GRO_tdst_MaterialLayer* NextLayer(GRO_tdst_MaterialLayer* layer) {
  return layer->pst_Next.word() == kLayerEnd ? nullptr : layer->pst_Next.get();
}
GRO_tdst_MaterialLayer* FirstLayer(GRO_tdst_SingleMaterial* m) {
  return m->pst_FirstLayer.word() == kLayerEnd ? nullptr : m->pst_FirstLayer.get();
}


// Type 5 answers null through its row; copies of single materials come from GRO_MaterialDuplicate,
// which does not consult the row.
GRO_tdst_Object* DuplicateNone(GRO_tdst_Object*) { return nullptr; }
GRO_tdst_Object* CreateMulti(i32) { return &GRO_MultiMaterialCreate()->st_Header; }
GRO_tdst_Object* CreateSingle(i32) { return &GRO_SingleMaterialCreate()->st_Header; }

}  // namespace

u32 GRO_SingleMaterialGetInfo(GRO_tdst_Object* single, i32) {
  return reinterpret_cast<GRO_tdst_SingleMaterial*>(single)->ul_Info;
}

// Indices past the end share the last slot: with 3 sub-materials, index 7 yields slot 2. The slot
// itself may hold null, so a non-empty multi-material can still return null.
GRO_tdst_SingleMaterial* GRO_MultiMaterialGetSub(GRO_tdst_MultiMaterial* multi, i32 index) {
  const i32 n = multi->l_NbSubMaterials;
  if (n <= 0 || !multi->dpst_SubMaterial) return nullptr;
  const i32 i = index < n - 1 ? index : n - 1;
  if (i < 0) return nullptr;  // callers pass indices from 0 up
  return multi->dpst_SubMaterial.get()[i].get();
}

namespace {

constexpr u32 kMaxNesting = 8;
// A stack per thread of the multi-materials being walked; its first t_depth entries are valid.
thread_local GRO_tdst_Object* t_walk[kMaxNesting];
thread_local u32 t_depth = 0;

}  // namespace

// On a full stack nothing is pushed and entered_ stays false, which also keeps the destructor from
// popping another walk's entry. Callers must test Entered() before going into entries. Walks have
// to end in reverse order of their start, as local objects do.
GRO_MultiMaterialWalk::GRO_MultiMaterialWalk(GRO_tdst_Object* multi) : entered_(t_depth < kMaxNesting) {
  if (entered_) t_walk[t_depth++] = multi;
}

GRO_MultiMaterialWalk::~GRO_MultiMaterialWalk() {
  if (entered_) --t_depth;
}

bool GRO_MultiMaterialWalk::Follow(GRO_tdst_SingleMaterial* entry) {
  if (!entry) return false;
  // Compared before the entry is read: one on the walk is never entered.
  for (u32 i = 0; i < t_depth; ++i)
    if (t_walk[i] == &entry->st_Header) return false;
  // A single material needs no room on the stack, so it may be followed at full depth; a nested
  // multi-material needs a free place for its own walk.
  return GRO_GetTypeOf(&entry->st_Header) != GRO_Cl_MultiMaterial || t_depth < kMaxNesting;
}

// Index -1 asks for the multi-material's own stored word. Any other index goes to the chosen
// sub-material's row unchanged, so a nested multi-material clamps it again to its own count. An
// empty slot, a cycle or a full walk gives 0.
u32 GRO_MultiMaterialGetInfo(GRO_tdst_Object* object, i32 index) {
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(object);
  if (index == -1) return multi->ul_Info;
  GRO_MultiMaterialWalk walk(object);
  GRO_tdst_SingleMaterial* sub = GRO_MultiMaterialGetSub(multi, index);
  // The walk above already holds this object, so an entry that names the multi-material itself is
  // refused here instead of recursing without end.
  if (!walk.Entered() || !GRO_MultiMaterialWalk::Follow(sub)) return 0;
  GRO_tdst_Type* row = sub->st_Header.pst_Type.get();
  return row && row->GetInfo ? row->GetInfo(&sub->st_Header, index) : 0;
}

void GRO_MaterialRegister() {
  GRO_tdst_Type* multi = &GRO_gast_TypeTable[GRO_Cl_MultiMaterial];
  multi->CreateEmpty = CreateMulti;
  multi->CreateFromData = GRO_MultiMaterialCreateFromData;
  multi->Release = GRO_MultiMaterialRelease;
  multi->AddRef = GRO_MultiMaterialAddRef;
  multi->GetInfo = GRO_MultiMaterialGetInfo;
  GRO_tdst_Type* single = &GRO_gast_TypeTable[GRO_Cl_SingleMaterial];
  single->CreateEmpty = CreateSingle;
  single->CreateFromData = GRO_SingleMaterialCreateFromData;
  single->Duplicate = DuplicateNone;
  single->Release = GRO_SingleMaterialRelease;
  single->GetInfo = GRO_SingleMaterialGetInfo;
  // The assignment wipes the header too, so GRO_Init must follow it. The information word is
  // derived from the layers and therefore comes after the list has been ended.
  GRO_gst_DefaultMaterial = GRO_tdst_SingleMaterial{};
  GRO_Init(&GRO_gst_DefaultMaterial.st_Header, GRO_Cl_SingleMaterial);
  GRO_gst_DefaultMaterial.pst_FirstLayer = P32<GRO_tdst_MaterialLayer>::FromWord(kLayerEnd);
  GRO_SingleMaterialComputeInfo(&GRO_gst_DefaultMaterial);
}

namespace {

// Reads the row straight from the header, so the material must not be null; both callers test that
// first.
u32 RowInfo(GRO_tdst_Object* material, i32 index) {
  GRO_tdst_Type* row = material->pst_Type.get();
  return row && row->GetInfo ? row->GetInfo(material, index) : 0;
}

}  // namespace

u32 GRO_MaterialGetInfo(GRO_tdst_Object* material, i32 index, GRO_tdst_Geometry* geometry) {
  if (!material) return 0x11;
  if (GRO_GetTypeOf(material) == GRO_Cl_MultiMaterial && index == -1 && geometry) {
    // Bits 0x240 hold for the whole only when every element has them.
    u32 any = 0, all = 0x240;
    GRO_tdst_Element* el = geometry->dst_Element.get();
    for (i32 i = 0; i < geometry->l_NbElements; ++i) {
      const u32 info = RowInfo(material, el[i].l_MaterialId);
      any |= info;
      all &= info;
    }
    // Bits outside 0x240 are joined, those inside are intersected. Elements with 0x241 and 0x040
    // give any = 0x241 and all = 0x040, hence 0x041: 0x200 is lost because the second element
    // lacks it.
    return (any & ~0x240u) | all;
  }
  return RowInfo(material, index);
}

i32 GRO_MaterialHasAlpha(GRO_tdst_Object* material, i32 index, void*, GRO_tdst_Geometry* geometry) {
  if (!material) return 0;
  if (GRO_GetTypeOf(material) != GRO_Cl_MultiMaterial) return (RowInfo(material, index) & 0xC0) != 0;
  const u32 info = RowInfo(material, index);
  // 0x40 settles the answer at once. 0x80 alone is not enough for the whole of a multi-material:
  // with a geometry at hand, some element's sub-material must itself carry 0x40 or 0x80.
  if (info & 0x40) return 1;
  if (!(info & 0x80)) return 0;
  if (index == -1 && geometry) {
    GRO_tdst_Element* el = geometry->dst_Element.get();
    for (i32 i = 0; i < geometry->l_NbElements; ++i)
      if (RowInfo(material, el[i].l_MaterialId) & 0xC0) return 1;
    return 0;
  }
  return (info & 0xC0) != 0;
}

// Only sets entries and clears none, so one array can gather the textures of many materials. It
// needs room for TEX_Cl_MaxTextures bytes.
void GRO_MaterialMarkUsedTextures(GRO_tdst_Object* material, u8* used) {
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_SingleMaterial) {
    for (GRO_tdst_MaterialLayer* l = FirstLayer(reinterpret_cast<GRO_tdst_SingleMaterial*>(material)); l;
         l = NextLayer(l))
    {
      if (l->w_Texture < 0 || l->w_Texture >= TEX_Cl_MaxTextures) continue;
      used[l->w_Texture] = 1;
      // A special texture also draws with the texture its descriptor names.
      const TEX_tdst_Texture* t = TEX_GetTexture(l->w_Texture);
      if (t && (t->uw_Flags & TEX_Cuw_Descriptor)) {
        const TEX_tdst_Descriptor* d = TEX_GetTextureDescriptor(t);
        if (d && d->w_TextureSlot >= 0 && d->w_TextureSlot < TEX_Cl_MaxTextures) used[d->w_TextureSlot] = 1;
      }
    }
  } else if (type == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    P32<GRO_tdst_SingleMaterial>* subs = multi->dpst_SubMaterial.get();
    // Nested multi-materials are passed over, so the recursion goes one level down and cannot run
    // in a cycle.
    for (i32 i = 0; subs && i < multi->l_NbSubMaterials; ++i)
      if (subs[i] && GRO_GetTypeOf(&subs[i]->st_Header) != GRO_Cl_MultiMaterial)
        GRO_MaterialMarkUsedTextures(&subs[i]->st_Header, used);
  }
}

namespace {

// The sub index matters only for multi-materials. A slot holding another multi-material gives
// null, since its record has no colour or layer list to return.
GRO_tdst_SingleMaterial* SingleOf(GRO_tdst_Object* material, i32 sub) {
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_MultiMaterial) {
    GRO_tdst_SingleMaterial* s = GRO_MultiMaterialGetSub(reinterpret_cast<GRO_tdst_MultiMaterial*>(material), sub);
    return s && GRO_GetTypeOf(&s->st_Header) == GRO_Cl_SingleMaterial ? s : nullptr;
  }
  return type == GRO_Cl_SingleMaterial ? reinterpret_cast<GRO_tdst_SingleMaterial*>(material) : nullptr;
}

}  // namespace

GRO_tdst_Object* GRO_MaterialDuplicate(GRO_tdst_Object* material) {
  const i32 type = GRO_GetTypeOf(material);
  if (type == GRO_Cl_MultiMaterial) {
    auto* src = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    GRO_tdst_MultiMaterial* copy = GRO_MultiMaterialCreateEmpty();
    copy->ul_Info = src->ul_Info;
    const i32 n = src->l_NbSubMaterials > 0 ? src->l_NbSubMaterials : 0;
    copy->l_NbSubMaterials = n;
    if (n && src->dpst_SubMaterial) {
      // Zeroed slots let skipped entries stay null while the others keep their index, which
      // elements use to choose a sub-material. Each slot is a 4-byte P32.
      auto* subs = static_cast<P32<GRO_tdst_SingleMaterial>*>(MEM_AllocZeroed(static_cast<u32>(n) * 4));
      copy->dpst_SubMaterial = subs;
      GRO_MultiMaterialWalk walk(material);
      for (i32 i = 0; walk.Entered() && i < n; ++i) {
        GRO_tdst_SingleMaterial* s = src->dpst_SubMaterial.get()[i].get();
        if (!GRO_MultiMaterialWalk::Follow(s)) continue;
        GRO_tdst_Object* d = GRO_MaterialDuplicate(&s->st_Header);
        // The new multi-material holds a reference on each copy in its slots. The outermost copy
        // is returned without one being added here.
        if (d) GRO_AddRef(d);
        subs[i] = reinterpret_cast<GRO_tdst_SingleMaterial*>(d);
      }
    }
    return &copy->st_Header;
  }
  if (type != GRO_Cl_SingleMaterial) return nullptr;
  auto* src = reinterpret_cast<GRO_tdst_SingleMaterial*>(material);
  GRO_tdst_SingleMaterial* copy = GRO_SingleMaterialCopy(src);
  copy->ul_MatFlags |= 0x100;
  return &copy->st_Header;
}

// Points into the material itself, so a write shows in everything that shares it; duplicate the
// material first for a private colour.
u32* GRO_MaterialGetColors(GRO_tdst_Object* material, i32 sub) {
  GRO_tdst_SingleMaterial* s = SingleOf(material, sub);
  return s ? &s->ul_Color : nullptr;
}

GRO_tdst_MaterialLayer* GRO_MaterialGetLayer(GRO_tdst_Object* material, i32 sub, i32 layer) {
  GRO_tdst_SingleMaterial* s = SingleOf(material, sub);
  if (!s || layer < 0) return nullptr;
  GRO_tdst_MaterialLayer* l = FirstLayer(s);
  for (i32 i = 0; l && i < layer; ++i) l = NextLayer(l);
  return l;
}

// ---------------------------------------------------------------------------
// Packed texture-coordinate words.

float GRO_PackedUVScale(u32 word) {
  if (word == 0 || word == 0x08001000u) return 1.0f;
  // The scale is the top 15 bits of a float: sign, exponent and 6 mantissa bits. Bit 16 belongs to
  // the rotation and is masked off. Between 1 and 2 the scale moves in steps of 1/64, so 1.01
  // reads back as 1.0.
  return std::bit_cast<float>(word & 0xFFFE0000u);
}

float GRO_PackedUVOffset(u32 word) {
  if (word == 0 || word == 0x08001000u) return 0.0f;
  // The offset is packed like the scale, but in bits 1-15. In 0x3F803F00 the low half shifts up to
  // 0x3F000000, an offset of 0.5, beside a scale of 1.0.
  return std::bit_cast<float>((word << 16) & 0xFFFE0000u);
}

void GRO_PackedUVSetOffset(u32* word, float offset) {
  // 0x3F800000 is the float 1.0 with empty offset and rotation bits. Without this step, an offset
  // written into word 0 would leave scale bits that read as 0.
  const u32 w = *word == 0 || *word == 0x08001000u ? 0x3F800000u : *word;
  *word = (w & 0xFFFF0001u) | ((std::bit_cast<u32>(offset) >> 16) & 0xFFFEu);
}

void GRO_PackedUVSetScale(u32* word, float scale) {
  const u32 w = *word == 0 || *word == 0x08001000u ? 0x3F800000u : *word;
  *word = (w & 0x0001FFFFu) | (std::bit_cast<u32>(scale) & 0xFFFE0000u);
}

// The step's four bits are spread over both words, high to low: U bit 16, U bit 0, V bit 16, V bit
// 0. Step 6 (binary 0110) sets U bit 0 and V bit 16. Fractions are dropped and steps wrap at 16,
// so -1 becomes 15.
void GRO_PackedUVSetRotation(u32* wordU, u32* wordV, float step) {
  // The 49152.0 trick: after the addition the mantissa holds the value in
  // 1/256 units, so the whole step sits in bits 8-11.
  const u32 k = (std::bit_cast<u32>(step + 49152.0f) >> 8) & 0xF;
  *wordU = (*wordU & ~0x10001u) | ((k & 8) ? 0x10000u : 0) | ((k & 4) ? 1u : 0);
  *wordV = (*wordV & ~0x10001u) | ((k & 2) ? 0x10000u : 0) | ((k & 1) ? 1u : 0);
}

namespace {
u32 RotationStep(u32 u, u32 v) {
  return ((u >> 16) & 1) << 3 | (u & 1) << 2 | ((v >> 16) & 1) << 1 | (v & 1);
}
}  // namespace

float GRO_PackedUVGetRotation(u32 wordU, u32 wordV) { return static_cast<float>(RotationStep(wordU, wordV)); }

bool GRO_LayerIsTransformed(const GRO_tdst_MaterialLayer* l) {
  if (l->ul_UVWordU == 0 || l->ul_UVWordV == 0) return false;
  // The float 1.0 is exactly 0x3F800000, so this holds only when both words have scale 1, no
  // offset and rotation step 0.
  return !(std::bit_cast<float>(l->ul_UVWordU) == 1.0f && l->ul_UVWordU == l->ul_UVWordV);
}

// For a scrolling axis the packed offset is a speed, and the accumulated position replaces the
// offset in t. Bits 16-19 of ul_Flags2 hold the frame of the last update, so a layer drawn several
// times in a frame advances once. This function only reads that stamp;
// GRO_MaterialLayerGetUVTransform writes it.
void GRO_LayerScroll(GRO_tdst_MaterialLayer* l, float t[6]) {
  const u32 frame = GDI_gpst_CurrentDisplayData ? GDI_gpst_CurrentDisplayData->ul_FrameCounter & 0xF : 0;
  const bool newFrame = ((l->ul_Flags2 >> 16) & 0xF) != frame;
  const float dt = VCR_IsRewinding() ? -ENG_gf_FrameTime : ENG_gf_FrameTime;
  if (l->ul_Flags & GRO_Cul_LF_ScrollU) {
    if (newFrame) {
      l->f_ScrollU += dt * GRO_PackedUVOffset(l->ul_UVWordU);
      // Drops whole units and keeps the sign: 1.25 becomes 0.25 and -1.25 becomes -0.25. The value
      // stays small, so float precision does not fade as time passes.
      l->f_ScrollU -= std::trunc(l->f_ScrollU);
    }
    t[4] = l->f_ScrollU;
  }
  if (l->ul_Flags & GRO_Cul_LF_ScrollV) {
    if (newFrame) {
      l->f_ScrollV += dt * GRO_PackedUVOffset(l->ul_UVWordV);
      l->f_ScrollV -= std::trunc(l->f_ScrollV);
    }
    t[5] = l->f_ScrollV;
  }
}

void GRO_LayerRotate(GRO_tdst_MaterialLayer* l, float t[6]) {
  float s, c;
  // Bit 0x8000 selects a continuous spin, with its speed in the low 15 bits; otherwise the fixed
  // step packed in the two words is used.
  if (l->ul_Flags2 & 0x8000) {
    const u32 frame = GDI_gpst_CurrentDisplayData ? GDI_gpst_CurrentDisplayData->ul_FrameCounter & 0xF : 0;
    if (((l->ul_Flags2 >> 16) & 0xF) != frame) {
      const float dt = VCR_IsRewinding() ? -ENG_gf_FrameTime : ENG_gf_FrameTime;
      // The factor is pi / 1800, so the speed counts tenths of a degree per unit of frame time:
      // 900 turns the layer by a quarter turn per unit.
      l->f_Angle += static_cast<float>(l->ul_Flags2 & 0x7FFF) * dt * 0.0017453333f;
      constexpr float kTwoPi = 6.2831855f;
      while (l->f_Angle > kTwoPi) l->f_Angle -= kTwoPi;
      while (l->f_Angle < -kTwoPi) l->f_Angle += kTwoPi;
    }
    s = std::sin(l->f_Angle);
    c = std::cos(l->f_Angle);
  } else {
    const u32 k = RotationStep(l->ul_UVWordU, l->ul_UVWordV);
    s = GRO_gaf_RotationSines[k];
    c = GRO_gaf_RotationSines[(k + 4) & 15];
  }
  // The old values are saved because each result needs two of them. Only the 2x2 part turns; the
  // offsets in t[4] and t[5] stay. Step 4 (s = 1, c = 0) takes the identity to {0, -1, 1, 0}.
  const float m0 = t[0], m1 = t[1], m2 = t[2], m3 = t[3];
  t[0] = m0 * c - m2 * s;
  t[1] = m1 * c - m3 * s;
  t[2] = m2 * c + m0 * s;
  t[3] = m3 * c + m1 * s;
}

void GRO_MaterialLayerGetUVTransform(GRO_tdst_MaterialLayer* l, float t[6]) {
  t[0] = GRO_PackedUVScale(l->ul_UVWordU);
  t[3] = GRO_PackedUVScale(l->ul_UVWordV);
  t[1] = t[2] = 0.0f;
  // The offset is multiplied by the scale: 0.25 at scale 2 gives 0.5. A scrolling axis overwrites
  // this with its unscaled position, so scrolling has to come afterwards.
  t[4] = GRO_PackedUVOffset(l->ul_UVWordU) * t[0];
  t[5] = GRO_PackedUVOffset(l->ul_UVWordV) * t[3];
  if (l->ul_Flags & (GRO_Cul_LF_ScrollU | GRO_Cul_LF_ScrollV)) GRO_LayerScroll(l, t);
  GRO_LayerRotate(l, t);
  const u32 frame = GDI_gpst_CurrentDisplayData ? GDI_gpst_CurrentDisplayData->ul_FrameCounter & 0xF : 0;
  // Stamped last, because scrolling and rotation both compare against the old stamp; stamping
  // earlier would stop them from advancing. The mask leaves the spin flag and speed in the low 16
  // bits alone.
  l->ul_Flags2 = (l->ul_Flags2 & ~0xF0000u) | (frame << 16);
}
