// Materials: single materials (type 5) with their texture layers, and
// multi-materials (type 4) whose sub-materials are chosen per element; the
// material queries and the drawing of one element or sprite element through
// the driver table.
#pragma once
#include "base/math/math.h"
#include "gfx/gro/gro.h"
#include "platform/p32.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct OBJ_tdst_GameObject;
struct GRO_tdst_Geometry;
struct GRO_tdst_Element;
struct GRO_tdst_SpriteElement;

// One texture layer of a single material.
struct GRO_tdst_MaterialLayer {
  i16 w_Texture;  // -1: none
  u16 uw_Level;
  u32 ul_Flags;
  u32 ul_UVWordU;
  u32 ul_UVWordV;
  u32 ul_Flags2;
  float f_ScrollU;
  float f_ScrollV;
  float f_Angle;
  P32<GRO_tdst_MaterialLayer> pst_Next;  // null or -1 ends the list
};
static_assert(sizeof(GRO_tdst_MaterialLayer) == 36);

struct GRO_tdst_SingleMaterial {
  GRO_tdst_Object st_Header;
  u32 ul_Color;
  u32 ul_MatFlags;  // 0x40 depth-biased, 0x100 private copy
  P32<GRO_tdst_MaterialLayer> pst_FirstLayer;
  u32 ul_Info;
};
static_assert(sizeof(GRO_tdst_SingleMaterial) == 24);

struct GRO_tdst_MultiMaterial {
  GRO_tdst_Object st_Header;
  i32 l_NbSubMaterials;
  P32<P32<GRO_tdst_SingleMaterial>> dpst_SubMaterial;  // entries may be null
  u32 ul_Info;
};
static_assert(sizeof(GRO_tdst_MultiMaterial) == 20);

// Layer flag bits.
constexpr u32 GRO_Cul_LF_SecondPass = 0x100;
constexpr u32 GRO_Cul_LF_AlphaFromLevel = 0x400;
constexpr u32 GRO_Cul_LF_Hidden = 0x800;
constexpr u32 GRO_Cul_LF_Combined = 0x1000;
constexpr u32 GRO_Cul_LF_ScrollU = 0x40000000;
constexpr u32 GRO_Cul_LF_ScrollV = 0x80000000;
inline u32 GRO_LayerColorSource(u32 flags) { return (flags >> 13) & 7; }
inline u32 GRO_LayerUVSource(u32 flags) { return (flags >> 20) & 0xF; }

// The vertex work block of the object renderers: the colours handed to the
// driver and the texture coordinates generated for a layer.
constexpr u32 GRO_Cul_WorkMaxPoints = 65536;
struct GRO_tdst_VertexWork {
  u32 ul_LightCount;  // first word of the light area
  u32 ul_Flags;       // bit 4: the colour array holds this object's colours
  u32* pul_Colors;    // colours the driver reads for DrawElement
  u32 ul_ColorCount;
  u32 ul_ColorConstant;  // constant colour of the current layer (0: none)
  u32 ul_AlphaOverride;
  u32 aul_Colors[GRO_Cul_WorkMaxPoints];
  float af_UV[GRO_Cul_WorkMaxPoints][2];
  // Positions made by skinning: the first area is the current one; the
  // second takes a skin computed from positions already in the first.
  MATH_tdst_Vector ast_Skinned[2][GRO_Cul_WorkMaxPoints];
};
extern GRO_tdst_VertexWork GRO_gst_VertexWork;
constexpr u32 GRO_Cul_WF_ObjectColors = 4;

// Per-display drawing state of the materials and geometries.
struct GRO_tdst_DrawState {
  GRO_tdst_Object* pst_CurrentMaterial;
  GRO_tdst_Geometry* pst_CurrentGeometry;
  u32* pul_PrelitColors;    // the visual's colours block, or null
  u32* pul_GeometryColors;  // the geometry's colours block, or null
  GRO_tdst_Object* pst_OverrideMaterial;
  u8 uc_PostPass;  // set by the world pass before its later object pass
  u32 ul_Ambient;
  float f_DepthBias;
  const float (*pf_CurrentUVs)[2];  // coordinates of the current layer, or null
  i32 b_UVTransform;                // the renderer applies af_UVTransform
  float af_UVTransform[6];
};
extern GRO_tdst_DrawState GRO_gst_DrawState;

// The single material that draws elements without a material.
extern GRO_tdst_SingleMaterial GRO_gst_DefaultMaterial;

void GRO_MaterialRegister();

// Single materials: creation from a material file, empty creation, a copy
// that takes a reference on every layer's texture, release, and the
// information word derived from the layers.
GRO_tdst_Object* GRO_SingleMaterialCreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world,
                                                  u32 version);
GRO_tdst_SingleMaterial* GRO_SingleMaterialCreate();
GRO_tdst_SingleMaterial* GRO_SingleMaterialCopy(GRO_tdst_SingleMaterial* source);
i32 GRO_SingleMaterialRelease(GRO_tdst_Object* object);
void GRO_SingleMaterialComputeInfo(GRO_tdst_SingleMaterial* material);

// Multi-materials: the sub-materials load after the multi-material through
// loader requests that fill their slots. A count above 255 becomes 0.
GRO_tdst_Object* GRO_MultiMaterialCreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world,
                                                 u32 version);
void GRO_MultiMaterialSetCount(GRO_tdst_MultiMaterial* multi, i32 count);
GRO_tdst_MultiMaterial* GRO_MultiMaterialCreate();       // one null slot
GRO_tdst_MultiMaterial* GRO_MultiMaterialCreateEmpty();  // no slot
// AddRef and Release pass through to every non-null sub-material.
GRO_tdst_Object* GRO_MultiMaterialAddRef(GRO_tdst_Object* multi);
i32 GRO_MultiMaterialRelease(GRO_tdst_Object* multi);

u32 GRO_MultiMaterialGetInfo(GRO_tdst_Object* multi, i32 index);
u32 GRO_SingleMaterialGetInfo(GRO_tdst_Object* single, i32 index);
u32 GRO_MaterialGetInfo(GRO_tdst_Object* material, i32 index, GRO_tdst_Geometry* geometry);
i32 GRO_MaterialHasAlpha(GRO_tdst_Object* material, i32 index, void* unused, GRO_tdst_Geometry* geometry);
void GRO_MaterialMarkUsedTextures(GRO_tdst_Object* material, u8* used);
// The sub-material min(index, count - 1) of a multi-material, null when empty.
GRO_tdst_SingleMaterial* GRO_MultiMaterialGetSub(GRO_tdst_MultiMaterial* multi, i32 index);
// A walk into the entries of multi-materials (counting, information,
// copies). Entries are meant to be single materials, but data may name a
// multi-material, the material itself or one that names it back included:
// an entry already on the walk closes a cycle and is not followed, nor is
// one deeper than the walk can hold. Every walk cuts a cycle at the same
// place, so counting and release stay balanced.
class GRO_MultiMaterialWalk {
 public:
  explicit GRO_MultiMaterialWalk(GRO_tdst_Object* multi);
  ~GRO_MultiMaterialWalk();
  GRO_MultiMaterialWalk(const GRO_MultiMaterialWalk&) = delete;
  GRO_MultiMaterialWalk& operator=(const GRO_MultiMaterialWalk&) = delete;
  bool Entered() const { return entered_; }
  // An entry that may be walked into.
  static bool Follow(GRO_tdst_SingleMaterial* entry);

 private:
  bool entered_;
};
// A private copy: a multi-material copies its sub-materials, a single
// material its layers and is marked as a copy (0x100).
GRO_tdst_Object* GRO_MaterialDuplicate(GRO_tdst_Object* material);
u32* GRO_MaterialGetColors(GRO_tdst_Object* material, i32 sub);
GRO_tdst_MaterialLayer* GRO_MaterialGetLayer(GRO_tdst_Object* material, i32 sub, i32 layer);

// Packed texture-coordinate words.
float GRO_PackedUVScale(u32 word);
float GRO_PackedUVOffset(u32 word);
// Stores an offset in a packed word (its scale and rotation bits kept; the
// words 0 and 0x08001000, scale 1 and offset 0, are first made explicit).
void GRO_PackedUVSetOffset(u32* word, float offset);
// Stores a scale in a packed word (its offset and rotation bits kept; the
// special words are first made explicit as above).
void GRO_PackedUVSetScale(u32* word, float scale);
void GRO_PackedUVSetRotation(u32* wordU, u32* wordV, float step);
float GRO_PackedUVGetRotation(u32 wordU, u32 wordV);
bool GRO_LayerIsTransformed(const GRO_tdst_MaterialLayer* layer);
extern const float GRO_gaf_RotationSines[16];
// {scale U, cross, cross, scale V, offset U, offset V}.
void GRO_MaterialLayerGetUVTransform(GRO_tdst_MaterialLayer* layer, float out[6]);
void GRO_LayerScroll(GRO_tdst_MaterialLayer* layer, float transform[6]);
void GRO_LayerRotate(GRO_tdst_MaterialLayer* layer, float transform[6]);

void GRO_RenderElement(GRO_tdst_Geometry* geometry, GRO_tdst_Object* material, GRO_tdst_Element* element);
void GRO_RenderSpriteElement(GRO_tdst_Geometry* geometry, GRO_tdst_Object* material,
                             GRO_tdst_SpriteElement* sprite);
void GRO_DrawElementLayers(GRO_tdst_Geometry* geometry, GRO_tdst_Element* element, GRO_tdst_SingleMaterial* material);
// Chooses the texture coordinates of a layer for the driver.
void GRO_LayerSetupUVs(GRO_tdst_Geometry* geometry, GRO_tdst_Element* element, GRO_tdst_MaterialLayer* layer);
// Texture coordinates of source 3, 6 or 8 for every point of the geometry,
// into the vertex work buffer; returns how many (0: none made).
u32 GRO_GenerateLayerUVs(GRO_tdst_Geometry* geometry, GRO_tdst_MaterialLayer* layer, u32 source);
// The matrix through which a planar layer of an object maps its points, by
// the mapping source of the layer's flag word (bits 6-7): none the identity,
// 1 the object's matrix, 2 the object's matrix into the camera scaled by the
// view ratio (the object's matrix without display data), 3 the object's extra
// matrix named by bits 8-10 (the identity when it has none).
void GRO_MaterialLayerGetMappingMatrix(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, u32 flags,
                                       MATH_tdst_Matrix* out);
void GRO_DrawSpriteLayers(GRO_tdst_Geometry* geometry, GRO_tdst_SpriteElement* sprite,
                          GRO_tdst_SingleMaterial* material);
