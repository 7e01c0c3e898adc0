// The effect types of the manager: one row per type, with its initial
// flags, the lists that accept it, its routines and its parameter ids.
//
// A type's parameter entries (one per id of a kind, first to last) name a
// field of its data record or mark the id as the setter's; a range without
// entries ignores every id.
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_types.h"
#include "effects/gfx/gfx_axis_quad.h"
#include "effects/gfx/gfx_beam.h"
#include "effects/gfx/gfx_glow.h"
#include "effects/gfx/gfx_lightning.h"
#include "effects/gfx/gfx_trail.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_screen_text.h"
#include "effects/gfx/gfx_sun_rays.h"

namespace {

// The routines of a row, adapted from each type's own signature: a routine
// may take its record's own type, the adapters cast.
template <class F>
struct FirstArg;
// Only this specialisation has a body, so a routine without a first argument fails to compile in
// Rec. For i32 (*)(GFX_tdst_Smoke*) the type is GFX_tdst_Smoke*; for the trail's routines it is
// void*.
template <class R, class A, class... Rest>
struct FirstArg<R (*)(A, Rest...)> {
  using type = A;
};
// The cast from void* to this type needs no definition of the record, so a forward declaration in
// gfx_types.h is enough. The routines of one row must agree on the record they work on, because
// the casts hide a mismatch from the compiler.
template <auto F>
using Rec = typename FirstArg<decltype(F)>::type;

// The create column takes an owner; this adapter drops it for routines without arguments. The
// record goes back as void*, and the other adapters of the row cast it to the type that their
// routine expects.
template <auto F>
void* Create(OBJ_tdst_GameObject*) {
  return F();
}
// For records that need their owner at creation, as in rows 17, 19, 20, 21 and 23. F must be
// callable with the owner as its single argument.
template <auto F>
void* CreateOwned(OBJ_tdst_GameObject* owner) {
  return F(owner);
}
// Types 4 and 5 share one create routine, which takes an argument, so Create does not fit; these
// two wrappers fix it at 0 for the glow and 1 for the nine-part halo. Both rows then use the same
// renderer and end-of-frame routine.
void* CreateGlow(OBJ_tdst_GameObject*) { return GFX_GlowCreate(0); }
void* CreateHalo(OBJ_tdst_GameObject*) { return GFX_GlowCreate(1); }

// The column also passes a material, which is left alone here; a type that has to deal with it
// uses DestroyWithMaterial.
template <auto F>
void Destroy(void* data, GRO_tdst_Object*) {
  F(static_cast<Rec<F>>(data));
}
// Row 16 is the one user: GFX_MapDestroy takes the material beside the record.
template <auto F>
void DestroyWithMaterial(void* data, GRO_tdst_Object* material) {
  F(static_cast<Rec<F>>(data), material);
}

// Renderers: Draw gives a result, Run none (the effect goes on).
template <auto F>
i32 Draw(void* data, GRO_tdst_Object*, OBJ_tdst_GameObject*) {
  // The routine's own result goes back unchanged, so rows with Draw, DrawOwned or DrawAll carry 1
  // in the column that says the renderer has a result.
  return F(static_cast<Rec<F>>(data));
}
// The fixed 1 fills in the return value that a void routine cannot give. Rows with Run carry 0 in
// the result column, so when a renderer starts to return a value, its adapter and that column have
// to change together.
template <auto F>
i32 Run(void* data, GRO_tdst_Object*, OBJ_tdst_GameObject*) {
  F(static_cast<Rec<F>>(data));
  return 1;
}
// Used by row 20: the ring emitter's renderer is given the owner on each draw as well as at
// creation. The material is dropped.
template <auto F>
i32 DrawOwned(void* data, GRO_tdst_Object*, OBJ_tdst_GameObject* owner) {
  return F(static_cast<Rec<F>>(data), owner);
}
// Used by row 16, whose renderer needs all three arguments; they are passed in the column's own
// order.
template <auto F>
i32 DrawAll(void* data, GRO_tdst_Object* material, OBJ_tdst_GameObject* owner) {
  return F(static_cast<Rec<F>>(data), material, owner);
}

// Drops the last argument, the field offset, for routines that pick the field from the id
// themselves, as the switch in GFX_TrailSetFloat does. SetInt and SetVector work the same way.
template <auto F>
void SetFloat(void* data, i32 id, float value, u16) {
  F(static_cast<Rec<F>>(data), id, value);
}
template <auto F>
void SetInt(void* data, i32 id, i32 value, u16) {
  F(static_cast<Rec<F>>(data), id, value);
}
// The vector is handed on as a pointer; GFX_TrailSetVector, for one, copies the value and does not
// keep the pointer.
template <auto F>
void SetVector(void* data, i32 id, const MATH_tdst_Vector* value, u16) {
  F(static_cast<Rec<F>>(data), id, value);
}
// The three At adapters also hand over the field offset of the id's entry. Row 10 uses them: its
// setters apply the offset to the last spark, so the place written depends on more than the id.
template <auto F>
void SetFloatAt(void* data, i32 id, float value, u16 offset) {
  F(static_cast<Rec<F>>(data), id, value, offset);
}
template <auto F>
void SetIntAt(void* data, i32 id, i32 value, u16 offset) {
  F(static_cast<Rec<F>>(data), id, value, offset);
}
template <auto F>
void SetVectorAt(void* data, i32 id, const MATH_tdst_Vector* value, u16 offset) {
  F(static_cast<Rec<F>>(data), id, value, offset);
}
// Serves two columns of the same shape: the end of frame for types 4 and 5 and the cache reset for
// the map.
template <auto F>
void OnData(void* data) {
  F(static_cast<Rec<F>>(data));
}
// Unlike OnData it returns an answer. Row 4 uses it for mark dying, where 1 means that the glow
// has been told to end and 0 that it has not.
template <auto F>
i32 AskData(void* data) {
  return F(static_cast<Rec<F>>(data));
}

// The entry pointer carries no length, so count has to match the size of the array when either
// changes. R(12000, 20, GFX_gast_TrailFloats) covers ids 12000 to 12019, one entry each. Where the
// entries are left out, as in rows 3 and 26, the pointer is null.
constexpr GFX_tdst_ParamRange R(i32 first, i32 count, const GFX_tdst_ParamEntry* entries = nullptr) {
  return {first, count, entries};
}
// A count of 0 covers no id, whatever the first value is.
constexpr GFX_tdst_ParamRange kNone{0, 0, nullptr};

constexpr GFX_tde_TypeKeys kAll = GFX_C_Keys_All;
// Used by rows 23 and 24, the screen gauge and the screen-element set.
constexpr GFX_tde_TypeKeys kFixed = GFX_C_Keys_Fixed;
// Rows 0, 3 and 27 have no routines, and no list accepts them. They must hold their places,
// because a row's position is its type number.
constexpr GFX_tde_TypeKeys kNever = GFX_C_Keys_None;

}  // namespace

// clang-format off
// Columns: initial flags, lists, renderer has a result, matrix sent again,
// create, destroy, setters (float, int, vector), renderer, end of frame,
// mark dying, cache reset, parameter ids (float, int, vector, object).
GFX_tdst_Type GFX_gast_Types[GFX_Cl_NbTypes] = {
  /* 0 */ {0, kNever, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {kNone, kNone, kNone, kNone}},
  /* 1 */ {0, kAll, 0, 0, Create<GFX_BeamCreate>, nullptr, nullptr, nullptr, nullptr, Run<GFX_BeamDraw>, nullptr, nullptr, nullptr,
           {R(1000, 2, GFX_gast_BeamFloats), R(1100, 1, GFX_gast_BeamInts), R(1200, 3, GFX_gast_BeamVectors), kNone}},
  /* 2 */ {0, kAll, 1, 0, Create<GFX_LightningCreate>, Destroy<GFX_LightningDestroy>, nullptr, nullptr, nullptr, Draw<GFX_LightningDraw>, nullptr, nullptr, nullptr,
           {R(2000, 6, GFX_gast_LightningFloats), R(2100, 3, GFX_gast_LightningInts), R(2200, 3, GFX_gast_LightningVectors), kNone}},
  /* 3 */ {8, kNever, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
           {R(3000, 7), kNone, R(3200, 1), kNone}},
  /* 4 */ {0, kAll, 0, 0, CreateGlow, nullptr, nullptr, nullptr, nullptr, Run<GFX_GlowDraw>, OnData<GFX_GlowPrePass>, AskData<GFX_GlowMarkDying>, nullptr,
           {R(4000, 3, GFX_gast_GlowFloats), R(4100, 4, GFX_gast_GlowInts), R(4200, 2, GFX_gast_GlowVectors), kNone}},
  /* 5 */ {0, kAll, 0, 0, CreateHalo, nullptr, nullptr, nullptr, nullptr, Run<GFX_GlowDraw>, OnData<GFX_GlowPrePass>, nullptr, nullptr,
           {R(4000, 21, GFX_gast_HaloFloats), R(4100, 20, GFX_gast_HaloInts), R(4200, 2, GFX_gast_GlowVectors), kNone}},
  /* 6 */ {8, kAll, 1, 0, Create<GFX_PuffsCreate>, Destroy<GFX_PuffsDestroy>, nullptr, SetInt<GFX_PuffsSetInt>, nullptr, Draw<GFX_PuffsDraw>, nullptr, nullptr, nullptr,
           {R(6000, 4, GFX_gast_PuffsFloats), R(6100, 4, GFX_gast_PuffsInts), R(6200, 2, GFX_gast_PuffsVectors), kNone}},
  /* 7 */ {8, kAll, 1, 0, Create<GFX_GridCreate>, nullptr, nullptr, nullptr, SetVector<GFX_GridSetVector>, Draw<GFX_GridDraw>, nullptr, nullptr, nullptr,
           {kNone, R(7100, 11, GFX_gast_GridInts), R(7200, 4, GFX_gast_GridVectors), kNone}},
  /* 8 */ {8, kAll, 1, 0, Create<GFX_CameraStreakCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_CameraStreakDraw>, nullptr, nullptr, nullptr,
           {R(8000, 5, GFX_gast_CameraStreakFloats), R(8100, 1, GFX_gast_CameraStreakInts), R(8200, 1, GFX_gast_CameraStreakVectors), kNone}},
  /* 9 */ {8, kAll, 1, 0, Create<GFX_StreaksCreate>, Destroy<GFX_StreaksDestroy>, nullptr, nullptr, nullptr, Draw<GFX_StreaksDraw>, nullptr, nullptr, nullptr,
           {R(9000, 11, GFX_gast_StreaksFloats), R(9100, 3, GFX_gast_StreaksInts), R(9200, 3, GFX_gast_StreaksVectors), kNone}},
  /* 10 */ {8, kAll, 1, 0, Create<GFX_SparksCreate>, Destroy<GFX_SparksDestroy>, SetFloatAt<GFX_SparksSetFloat>, SetIntAt<GFX_SparksSetInt>, SetVectorAt<GFX_SparksSetVector>, Draw<GFX_SparksDraw>, nullptr, nullptr, nullptr,
           {R(10000, 4, GFX_gast_SparksFloats), R(10100, 4, GFX_gast_SparksInts), R(10200, 2, GFX_gast_SparksVectors), kNone}},
  /* 11 */ {8, kAll, 1, 0, Create<GFX_ColorFadeCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_ColorFadeDraw>, nullptr, nullptr, nullptr,
           {R(11000, 6, GFX_gast_ColorFadeFloats), R(11100, 2, GFX_gast_ColorFadeInts), kNone, kNone}},
  /* 12 */ {0, kAll, 1, 0, Create<GFX_TrailCreate>, Destroy<GFX_TrailDestroy>, SetFloat<GFX_TrailSetFloat>, SetInt<GFX_TrailSetInt>, SetVector<GFX_TrailSetVector>, Draw<GFX_TrailDraw>, nullptr, nullptr, nullptr,
           {R(12000, 20, GFX_gast_TrailFloats), R(12100, 20, GFX_gast_TrailInts), R(12200, 20, GFX_gast_TrailVectors), kNone}},
  /* 13 */ {8, kAll, 1, 0, Create<GFX_SmokeCreate>, Destroy<GFX_SmokeDestroy>, SetFloat<GFX_SmokeSetFloat>, SetInt<GFX_SmokeSetInt>, SetVector<GFX_SmokeSetVector>, Draw<GFX_SmokeDraw>, nullptr, nullptr, nullptr,
           {R(13000, 20, GFX_gast_SmokeFloats), R(13100, 20, GFX_gast_SmokeInts), R(13200, 20, GFX_gast_SmokeVectors), kNone}},
  /* 14 */ {8, kAll, 1, 0, Create<GFX_FrameMaskCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_FrameMaskDraw>, nullptr, nullptr, nullptr,
           {R(14000, 12, GFX_gast_FrameMaskFloats), R(14100, 3, GFX_gast_FrameMaskInts), kNone, kNone}},
  /* 15 */ {8, kAll, 1, 0, Create<GFX_IrisCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_IrisDraw>, nullptr, nullptr, nullptr,
           {R(15000, 4, GFX_gast_IrisFloats), R(15100, 1, GFX_gast_IrisInts), kNone, kNone}},
  /* 16 */ {0, kAll, 1, 0, Create<GFX_MapCreate>, DestroyWithMaterial<GFX_MapDestroy>, nullptr, SetInt<GFX_MapSetInt>, nullptr, DrawAll<GFX_MapDraw>, nullptr, nullptr, OnData<GFX_MapInvalidateCache>,
           {R(16000, 4, GFX_gast_MapFloats), R(16100, 6, GFX_gast_MapInts), R(16200, 7, GFX_gast_MapVectors), kNone}},
  /* 17 */ {1, kAll, 0, 1, CreateOwned<GFX_ObjectRedrawCreate>, nullptr, nullptr, nullptr, nullptr, Run<GFX_ObjectRedrawDraw>, nullptr, nullptr, nullptr,
           {R(17000, 1, GFX_gast_ObjectRedrawFloats), kNone, R(17200, 1, GFX_gast_ObjectRedrawVectors), kNone}},
  /* 18 */ {1, kAll, 0, 0, Create<GFX_SunRaysCreate>, nullptr, nullptr, SetInt<GFX_SunRaysSetParam>, nullptr, Run<GFX_SunRaysDraw>, nullptr, nullptr, nullptr,
           {R(18000, 14, GFX_gast_SunRaysFloats), R(18100, 5, GFX_gast_SunRaysInts), R(18200, 1, GFX_gast_SunRaysVectors), kNone}},
  /* 19 */ {9, kAll, 1, 0, CreateOwned<GFX_ScreenTextCreate>, Destroy<GFX_ScreenTextDestroy>, nullptr, SetInt<GFX_ScreenTextSetInt>, nullptr, Draw<GFX_ScreenTextDraw>, nullptr, nullptr, nullptr,
           {kNone, R(19100, 3, GFX_gast_ScreenTextInts), kNone, kNone}},
  /* 20 */ {13, kAll, 1, 0, CreateOwned<GFX_RingEmitterCreate>, Destroy<GFX_RingEmitterDestroy>, nullptr, SetInt<GFX_RingEmitterSetParam>, nullptr, DrawOwned<GFX_RingEmitterDraw>, nullptr, nullptr, nullptr,
           {R(20000, 4, GFX_gast_RingFloats), R(20100, 3, GFX_gast_RingInts), R(20200, 3, GFX_gast_RingVectors), kNone}},
  /* 21 */ {13, kAll, 1, 0, CreateOwned<GFX_AxisQuadCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_AxisQuadDraw>, nullptr, nullptr, nullptr,
           {R(21000, 3, GFX_gast_AxisQuadFloats), R(21100, 3, GFX_gast_AxisQuadInts), R(21200, 2, GFX_gast_AxisQuadVectors), kNone}},
  /* 22 */ {8, kAll, 1, 0, Create<GFX_FountainCreate>, Destroy<GFX_FountainDestroy>, SetFloat<GFX_FountainSetFloat>, SetInt<GFX_FountainSetInt>, SetVector<GFX_FountainSetVector>, Draw<GFX_FountainDraw>, nullptr, nullptr, nullptr,
           {R(22000, 6, GFX_gast_FountainFloats), R(22100, 3, GFX_gast_FountainInts), R(22200, 3, GFX_gast_FountainVectors), kNone}},
  /* 23 */ {0, kFixed, 1, 0, CreateOwned<GFX_ScreenGaugeCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_ScreenGaugeRender>, nullptr, nullptr, nullptr,
           {R(23000, 6, GFX_gast_ScreenGaugeFloats), R(23100, 2, GFX_gast_ScreenGaugeInts), kNone, kNone}},
  /* 24 */ {0, kFixed, 1, 0, Create<GFX_ElementSetCreate>, Destroy<GFX_ElementSetDestroy>, nullptr, nullptr, nullptr, Draw<GFX_ElementSetRender>, nullptr, nullptr, nullptr,
           {R(24000, 2, GFX_gast_ElementSetFloats), kNone, R(24200, 1, GFX_gast_ElementSetVectors), kNone}},
  /* 25 */ {9, kAll, 1, 0, Create<GFX_AlphaFadeCreate>, nullptr, nullptr, nullptr, nullptr, Draw<GFX_AlphaFadeDraw>, nullptr, nullptr, nullptr,
           {R(25000, 3, GFX_gast_AlphaFadeFloats), R(25100, 1, GFX_gast_AlphaFadeInts), kNone, kNone}},
  /* 26 */ {9, kAll, 1, 0, Create<GFX_ScreenFXCreate>, Destroy<GFX_ScreenFXDestroy>, nullptr, nullptr, nullptr, Draw<GFX_ScreenFXRender>, nullptr, nullptr, nullptr,
           {R(26000, 1, GFX_gast_ScreenFXFloats), R(26100, 2, GFX_gast_ScreenFXInts), kNone, R(26300, 2)}},
  /* 27 */ {0, kNever, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {kNone, kNone, kNone, kNone}},
};
// clang-format on
