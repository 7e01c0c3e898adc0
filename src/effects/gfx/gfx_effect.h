// The effect manager: graphic effects that scripts and engine code ask for on
// a world, kept in the world's three effect lists, found by key, set up by
// parameter id, aged and drawn by list.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GRO_tdst_Object;
struct OBJ_tdst_GameObject;

// One effect request. Allocated from the default allocator and owned by its
// list; its data record is owned by the effect.
struct GFX_tdst_Effect {
  u8 c_Type;
  u16 uw_Flags;
  u16 uw_Key;
  void* p_Data;
  GRO_tdst_Object* pst_Material;  // lent to the shared object while drawn
  OBJ_tdst_GameObject* pst_Owner;
  GFX_tdst_Effect* pst_Next;
  float f_LifeTime;
};

constexpr u16 GFX_C_Flag_Visible = 0x0001;
constexpr u16 GFX_C_Flag_ModeA = 0x0002;
constexpr u16 GFX_C_Flag_ModeB = 0x0004;
constexpr u16 GFX_C_Flag_AutoRemove = 0x0008;
constexpr u16 GFX_C_Flag_Finished = 0x0080;

// The life time of a new effect (bits 0x7F7FFFF8): until it is destroyed.
extern const float GFX_Cf_EndlessLife;

// Key ranges of the three lists.
constexpr u16 GFX_Cuw_FirstDynamicKey = 1024;
constexpr u16 GFX_Cuw_LastDynamicKey = 2047;
constexpr u16 GFX_Cuw_FirstLateKey = 2048;

// ---------------------------------------------------------------------------
// Effect types: one row per type (0 to 27) in GFX_gast_Types.

constexpr i32 GFX_Cl_NbTypes = 28;

// Which creation operations accept a type.
enum GFX_tde_TypeKeys : u8 {
  GFX_C_Keys_None = 0,   // never created
  GFX_C_Keys_All = 1,    // every list
  GFX_C_Keys_Fixed = 2,  // the fixed-key list only
};

// Where one parameter id goes.
enum GFX_tde_ParamField : u8 {
  GFX_C_Field_Ignored = 0,  // no field: set does nothing, get gives 0
  GFX_C_Field_Byte,
  GFX_C_Field_Short,
  GFX_C_Field_Long,
  GFX_C_Field_Float,
  GFX_C_Field_Vector,
  GFX_C_Field_Object,
  GFX_C_Field_Setter,  // handled by the type's setter of that kind
};

struct GFX_tdst_ParamEntry {
  GFX_tde_ParamField e_Field;
  u16 uw_Offset;  // byte offset of the field in the data record
};

// The ids first .. first + count - 1 of one kind, with one entry each.
struct GFX_tdst_ParamRange {
  i32 l_First;
  i32 l_Count;
  const GFX_tdst_ParamEntry* pst_Entries;  // null: every id ignored
};

enum GFX_tde_ParamKind : u8 { GFX_C_Kind_Float, GFX_C_Kind_Int, GFX_C_Kind_Vector, GFX_C_Kind_Object, GFX_C_NbKinds };

struct GFX_tdst_Type {
  u16 uw_InitialFlags;
  GFX_tde_TypeKeys e_Keys;
  u8 b_RendererHasResult;  // the renderer's 0 finishes the effect
  u8 b_ResendMatrix;       // the base matrix goes to the driver again after the renderer
  // The data record, or null (the creation fails). The owner is passed to
  // every routine; the types that do not use it ignore it.
  void* (*pfn_Create)(OBJ_tdst_GameObject* owner);
  void (*pfn_Destroy)(void* data, GRO_tdst_Object* material);
  // Setters receive the id and the entry's field offset.
  void (*pfn_SetFloat)(void* data, i32 id, float value, u16 offset);
  void (*pfn_SetInt)(void* data, i32 id, i32 value, u16 offset);
  void (*pfn_SetVector)(void* data, i32 id, const MATH_tdst_Vector* value, u16 offset);
  i32 (*pfn_Render)(void* data, GRO_tdst_Object* material, OBJ_tdst_GameObject* owner);
  // End-of-frame routine (types 4 and 5).
  void (*pfn_EndFrame)(void* data);
  // Marks the data as dying when it asks for a fade before removal; 1 then
  // (type 4).
  i32 (*pfn_MarkDying)(void* data);
  // Sets the cached value of the data back so that it is applied again (type 16).
  void (*pfn_Invalidate)(void* data);
  GFX_tdst_ParamRange ast_Params[GFX_C_NbKinds];
};

extern GFX_tdst_Type GFX_gast_Types[GFX_Cl_NbTypes];

// ---------------------------------------------------------------------------
// Manager state.

extern u16 GFX_guw_NextKey;
extern u16 GFX_guw_NextLateKey;
// The effect of the last cached lookup; during a draw, the effect drawn.
extern GFX_tdst_Effect* GFX_gpst_LastFound;
// The list slot that the current draw pass walks.
extern GFX_tdst_Effect** GFX_gppst_DrawnList;

// The list slot of the world for a key: fixed below 1024, dynamic up to 2047,
// late from 2048.
struct WOR_tdst_World;
GFX_tdst_Effect** GFX_ListOfKey(WOR_tdst_World* world, i32 key);

// Lookup.
GFX_tdst_Effect* GFX_Find(GFX_tdst_Effect* list, u16 key);
GFX_tdst_Effect* GFX_GetEffect(GFX_tdst_Effect** list, u16 key);

// Creation: the new key, or -1.
i32 GFX_Create(GFX_tdst_Effect** list, i32 type, OBJ_tdst_GameObject* owner);
i32 GFX_CreateLate(GFX_tdst_Effect** list, i32 type, OBJ_tdst_GameObject* owner);
i32 GFX_CreateWithKey(GFX_tdst_Effect** list, i32 type, i32 key, OBJ_tdst_GameObject* owner);

// Destruction.
i32 GFX_Destroy(GFX_tdst_Effect** list, GFX_tdst_Effect* effect);
void GFX_Remove(GFX_tdst_Effect** list, u16 key);
void GFX_DestroyEffect(GFX_tdst_Effect* effect);
void GFX_DestroyList(GFX_tdst_Effect** list);

// Flags, material and parameters.
GFX_tdst_Effect* GFX_SetFlag(GFX_tdst_Effect* list, u16 key, i32 bit, i32 on);
void GFX_SetMaterial(GFX_tdst_Effect* list, u16 key, GRO_tdst_Object* material);
i32 GFX_GetIntParam(GFX_tdst_Effect* list, u16 key, i32 id);
void GFX_SetIntParam(GFX_tdst_Effect* list, u16 key, i32 id, i32 value);
float GFX_GetFloatParam(GFX_tdst_Effect* list, u16 key, i32 id);
void GFX_SetFloatParam(GFX_tdst_Effect* list, u16 key, i32 id, float value);
MATH_tdst_Vector* GFX_GetVectorParam(GFX_tdst_Effect* list, u16 key, i32 id);
void GFX_SetVectorParam(GFX_tdst_Effect* list, u16 key, i32 id, const MATH_tdst_Vector* value);
void GFX_SetObjectParam(GFX_tdst_Effect* list, u16 key, i32 id, OBJ_tdst_GameObject* object);
void* GFX_GetPointerParam(i32 id, i32 a, i32 b, i32 c);

// Passes.
void GFX_DrawList(GFX_tdst_Effect** list, i32 pass);
void GFX_EndFramePass(GFX_tdst_Effect* list);
void GFX_InvalidateType16Cache(GFX_tdst_Effect* list);
