// The routines of the effect types that the type table (GFX_gast_Types)
// calls. Each type's own file defines its routines; a routine may take its
// type's record in place of void*, the table casts.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GRO_tdst_Object;
struct OBJ_tdst_GameObject;

// 1: beam ribbon.
void* GFX_BeamCreate();
void GFX_BeamDraw(void* data);
// 2: lightning bolt.
void* GFX_LightningCreate();
void GFX_LightningDestroy(void* data);
i32 GFX_LightningDraw(void* data);
// 4, 5: glow and nine-part halo.
void* GFX_GlowCreate(i32 b_Nine);
void GFX_GlowDraw(void* data);
void GFX_GlowPrePass(void* data);
// A glow that asks for a fade before removal is told to end: 1; else 0.
i32 GFX_GlowMarkDying(void* data);
// 6: puffs.
struct GFX_tdst_Puffs;
GFX_tdst_Puffs* GFX_PuffsCreate();
void GFX_PuffsDestroy(GFX_tdst_Puffs* data);
void GFX_PuffsSetInt(GFX_tdst_Puffs* data, i32 id, i32 value);
i32 GFX_PuffsDraw(GFX_tdst_Puffs* data);
// Its parameter entries: floats 6000-6003, integers 6100-6103 (6100 and
// 6103 by the setter), vectors 6200-6201.
struct GFX_tdst_ParamEntry;
extern const GFX_tdst_ParamEntry GFX_gast_PuffsFloats[4];
extern const GFX_tdst_ParamEntry GFX_gast_PuffsInts[4];
extern const GFX_tdst_ParamEntry GFX_gast_PuffsVectors[2];
// 7: screen grid.
void* GFX_GridCreate();
void GFX_GridSetVector(void* data, i32 id, const MATH_tdst_Vector* value);
i32 GFX_GridDraw(void* data);
// 8: camera streak.
void* GFX_CameraStreakCreate();
i32 GFX_CameraStreakDraw(void* data);
// 9: streaks.
struct GFX_tdst_Streaks;
GFX_tdst_Streaks* GFX_StreaksCreate();
void GFX_StreaksDestroy(GFX_tdst_Streaks* data);
i32 GFX_StreaksDraw(GFX_tdst_Streaks* data);
// Its parameter entries, all plain fields: floats 9000-9010, integers
// 9100-9102, vectors 9200-9202.
extern const GFX_tdst_ParamEntry GFX_gast_StreaksFloats[11];
extern const GFX_tdst_ParamEntry GFX_gast_StreaksInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_StreaksVectors[3];
// 10: spark slivers (the setters get the field offset of the id's entry in
// the last spark).
struct GFX_tdst_Sparks;
GFX_tdst_Sparks* GFX_SparksCreate();
void GFX_SparksDestroy(GFX_tdst_Sparks* data);
void GFX_SparksSetFloat(GFX_tdst_Sparks* data, i32 id, float value, u16 offset);
void GFX_SparksSetInt(GFX_tdst_Sparks* data, i32 id, i32 value, u16 offset);
void GFX_SparksSetVector(GFX_tdst_Sparks* data, i32 id, const MATH_tdst_Vector* value, u16 offset);
i32 GFX_SparksDraw(GFX_tdst_Sparks* data);
// Its parameter entries: floats 10000-10003 (by the setter), integers
// 10100-10103 (10102 and 10103 by the setter), vectors 10200-10201 (by the
// setter).
extern const GFX_tdst_ParamEntry GFX_gast_SparksFloats[4];
extern const GFX_tdst_ParamEntry GFX_gast_SparksInts[4];
extern const GFX_tdst_ParamEntry GFX_gast_SparksVectors[2];
// 11: colour fade.
void* GFX_ColorFadeCreate();
i32 GFX_ColorFadeDraw(void* data);
// 12: ribbon trail.
void* GFX_TrailCreate();
void GFX_TrailDestroy(void* data);
void GFX_TrailSetFloat(void* data, i32 id, float value);
void GFX_TrailSetInt(void* data, i32 id, i32 value);
void GFX_TrailSetVector(void* data, i32 id, const MATH_tdst_Vector* value);
i32 GFX_TrailDraw(void* data);
// 13: smoke and fire.
struct GFX_tdst_Smoke;
GFX_tdst_Smoke* GFX_SmokeCreate();
void GFX_SmokeDestroy(GFX_tdst_Smoke* data);
void GFX_SmokeSetFloat(GFX_tdst_Smoke* data, i32 id, float value);
void GFX_SmokeSetInt(GFX_tdst_Smoke* data, i32 id, i32 value);
void GFX_SmokeSetVector(GFX_tdst_Smoke* data, i32 id, const MATH_tdst_Vector* value);
i32 GFX_SmokeDraw(GFX_tdst_Smoke* data);
// Its parameter entries: floats 13000-13019 (13000-13015 by the setter),
// integers 13100-13119 (13100-13114 by the setter), vectors 13200-13219 (by
// the setter); the rest ignored.
extern const GFX_tdst_ParamEntry GFX_gast_SmokeFloats[20];
extern const GFX_tdst_ParamEntry GFX_gast_SmokeInts[20];
extern const GFX_tdst_ParamEntry GFX_gast_SmokeVectors[20];
// The composite explosion: several smoke effects in the current world's
// dynamic list at the position.
void GFX_CreateExplosion(float f_Size, float f_Duration, const MATH_tdst_Vector* pst_Pos, OBJ_tdst_GameObject* pst_Owner,
                         GRO_tdst_Object* pst_Material);
// 14: screen frame mask.
void* GFX_FrameMaskCreate();
i32 GFX_FrameMaskDraw(void* data);
// 15: iris shutter.
void* GFX_IrisCreate();
i32 GFX_IrisDraw(void* data);
// 16: map display.
struct GFX_tdst_Map;
GFX_tdst_Map* GFX_MapCreate();
void GFX_MapDestroy(GFX_tdst_Map* data, GRO_tdst_Object* material);
void GFX_MapSetInt(GFX_tdst_Map* data, i32 id, i32 value);
i32 GFX_MapDraw(GFX_tdst_Map* data, GRO_tdst_Object* material, OBJ_tdst_GameObject* owner);
// Sets the last applied row mask back so that the rows are written again.
void GFX_MapInvalidateCache(GFX_tdst_Map* data);
// Its parameter entries: floats 16000-16003, integers 16100-16105 (16100-16102
// by the setter), vectors 16200-16206.
struct GFX_tdst_ParamEntry;
extern const GFX_tdst_ParamEntry GFX_gast_MapFloats[4];
extern const GFX_tdst_ParamEntry GFX_gast_MapInts[6];
extern const GFX_tdst_ParamEntry GFX_gast_MapVectors[7];
// Adds (mode 1), sets the first (mode 0) or removes (mode -1) a marker of
// the map effect with that key.
struct GFX_tdst_Effect;
void GFX_MapSetMarker(GFX_tdst_Effect* list, u16 key, OBJ_tdst_GameObject* object, i32 mode, i32 kind);
// 17: object redraw.
void* GFX_ObjectRedrawCreate(OBJ_tdst_GameObject* owner);
void GFX_ObjectRedrawDraw(void* data);
// 18: sun rays.
void* GFX_SunRaysCreate();
void GFX_SunRaysSetParam(void* data, i32 id, i32 value);
void GFX_SunRaysDraw(void* data);
// 19: screen text.
void* GFX_ScreenTextCreate(OBJ_tdst_GameObject* owner);
void GFX_ScreenTextDestroy(void* data);
void GFX_ScreenTextSetInt(void* data, i32 id, i32 value);
i32 GFX_ScreenTextDraw(void* data);
// 20: ring emitter.
struct GFX_tdst_RingEmitter;
GFX_tdst_RingEmitter* GFX_RingEmitterCreate(OBJ_tdst_GameObject* owner);
void GFX_RingEmitterDestroy(GFX_tdst_RingEmitter* data);
void GFX_RingEmitterSetParam(GFX_tdst_RingEmitter* data, i32 id, i32 value);
i32 GFX_RingEmitterDraw(GFX_tdst_RingEmitter* data, OBJ_tdst_GameObject* owner);
// Its parameter entries: floats 20000-20003, integers 20100-20102 (20100 by
// the setter), vectors 20200-20202.
extern const GFX_tdst_ParamEntry GFX_gast_RingFloats[4];
extern const GFX_tdst_ParamEntry GFX_gast_RingInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_RingVectors[3];
// 21: axis light quad.
void* GFX_AxisQuadCreate(OBJ_tdst_GameObject* owner);
i32 GFX_AxisQuadDraw(void* data);
// 22: fountain.
struct GFX_tdst_Fountain;
GFX_tdst_Fountain* GFX_FountainCreate();
void GFX_FountainDestroy(GFX_tdst_Fountain* data);
void GFX_FountainSetFloat(GFX_tdst_Fountain* data, i32 id, float value);
void GFX_FountainSetInt(GFX_tdst_Fountain* data, i32 id, i32 value);
void GFX_FountainSetVector(GFX_tdst_Fountain* data, i32 id, const MATH_tdst_Vector* value);
i32 GFX_FountainDraw(GFX_tdst_Fountain* data);
// Its parameter entries: floats 22000-22005, integers 22100-22102, vectors
// 22200-22202, all by the setters.
extern const GFX_tdst_ParamEntry GFX_gast_FountainFloats[6];
extern const GFX_tdst_ParamEntry GFX_gast_FountainInts[3];
extern const GFX_tdst_ParamEntry GFX_gast_FountainVectors[3];
// 23: screen gauge and frame.
void* GFX_ScreenGaugeCreate(OBJ_tdst_GameObject* owner);
i32 GFX_ScreenGaugeRender(void* data);
// Its parameter entries: floats 23000 to 23005 (position, size, ratio,
// opacity), integers 23100 and 23101 (the two sub-material indices).
struct GFX_tdst_ParamEntry;
extern const GFX_tdst_ParamEntry GFX_gast_ScreenGaugeFloats[6];
extern const GFX_tdst_ParamEntry GFX_gast_ScreenGaugeInts[2];
// 24: screen-element set.
void* GFX_ElementSetCreate();
void GFX_ElementSetDestroy(void* data);
i32 GFX_ElementSetRender(void* data);
// Its parameter entries: floats 24000 (spare) and 24001 (opacity), vector
// 24200 (position).
struct GFX_tdst_ParamEntry;
extern const GFX_tdst_ParamEntry GFX_gast_ElementSetFloats[2];
extern const GFX_tdst_ParamEntry GFX_gast_ElementSetVectors[1];
// 25: alpha fade.
void* GFX_AlphaFadeCreate();
i32 GFX_AlphaFadeDraw(void* data);
// 26: full-screen effect driver.
void* GFX_ScreenFXCreate();
void GFX_ScreenFXDestroy(void* data);
i32 GFX_ScreenFXRender(void* data);
// Its parameter entries: float 26000 (variation), integers 26100 (command)
// and 26101 (mode).
extern const GFX_tdst_ParamEntry GFX_gast_ScreenFXFloats[1];
extern const GFX_tdst_ParamEntry GFX_gast_ScreenFXInts[2];
