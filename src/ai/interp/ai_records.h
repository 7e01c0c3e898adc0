// The AI records: nodes, functions, variables, models, instances, reflex
// registrations, dynamic-function descriptors and the compiled-model links.
//
// Every word that may hold an engine address (record pointers, string and
// key-type node values once relocated, key-type variables, node slots) is a
// 4-byte word, so the records keep the sizes the scripts rely on.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;

// One node of an AI function: an immediate value, a parameter (a type,
// keyword, function or field id, a table row once relocated), flags and a
// category (a category id, its row once relocated; 31 ends a function).
struct AI_tdst_Node {
  i32 l_Value;
  i16 w_Param;
  u8 uc_Flags;
  u8 uc_Category;
};
static_assert(sizeof(AI_tdst_Node) == 8);

constexpr u8 AI_C_NodeFlag_Relocated = 0x04;  // first node of a relocated function
constexpr u8 AI_C_NodeFlag_Debug = 0x02;
constexpr u8 AI_C_Category_End = 31;

// A native routine of a compiled model: (function, node slot, local base,
// stack offset) -> 1000 or a control value.
using AI_tdpfnNative = u32 (*)(AI_tdst_Function* function, i32* slot, u32 localBase, i32 stackOffset);

struct AI_tdst_Function {
  P32<AI_tdst_Node> pst_Nodes;  // null when the nodes were not loaded
  u32 ul_SizeLocals;
  P32<char> pc_Data;            // string constants
  i16 w_RefCount;
  u16 uw_Flags;                 // AI_C_FunctionFlag_Refused: a bad node, never run
  AI_tdpfnNative p_Native;      // null when the function has no native code
  u32 ul_LoadStamp;
  u32 ul_NbNodes;               // nodes in pst_Nodes
  u32 ul_DataSize;              // bytes in pc_Data
  u32 ul_Key;                   // the file key it was loaded from (error lines)
};

struct AI_tdst_VarDesc {
  u32 ul_Offset;
  u32 ul_Count;  // bits 0-29 elements, bits 30-31 dimensions
  i16 w_Type;    // a type id in the file, its type row once relocated
  u16 uw_Flags;
};
static_assert(sizeof(AI_tdst_VarDesc) == 12);

constexpr u16 AI_C_VarFlag_Saved = 0x10;
constexpr u16 AI_C_VarFlag_ResetWithUniverse = 0x20;

inline u32 AI_VarElements(u32 count) { return count & 0x3FFFFFFFu; }
// Dimension words in front of the elements (none for a plain variable).
inline u32 AI_VarDimensions(u32 count) { return count == 1 ? 0 : count >> 30; }

struct AI_tdst_Vars {
  P32<u8> pc_InitBuffer;
  u32 ul_InitSize;
  P32<AI_tdst_VarDesc> pst_Descriptors;
  u32 ul_NbDescriptors;
  u32 ul_Header;
  P32<u32> pul_NameHashes;  // {CRC-32 of the name, 0} per descriptor
  P32<AI_tdst_Function> apst_TrackFunctions[5];
  u32 ul_NbReflexes;
  P32<P32<AI_tdst_Function>> ppst_Reflexes;
  u16 uw_Users;      // models and instances that took the record
  u8 uc_Relocated;   // 1 once its key-type values and types were relocated
  u8 uc_Pad;
};
static_assert(sizeof(AI_tdst_Vars) == 56);

struct AI_tdst_Model {
  P32<AI_tdst_Vars> pst_Vars;
  P32<P32<AI_tdst_Function>> ppst_Functions;
  u32 ul_NbFunctions;
  i16 w_RefCount;
  u8 uc_Relocated;
  u8 uc_Pad;
};
static_assert(sizeof(AI_tdst_Model) == 16);

struct AI_tdst_ReflexEntry {
  P32<AI_tdst_Function> pst_Function;  // null: free entry
  i32 l_Event;
  P32<OBJ_tdst_GameObject> pst_Object;
};
static_assert(sizeof(AI_tdst_ReflexEntry) == 12);

constexpr i32 AI_C_NbTracks = 5;

struct AI_tdst_Instance {
  P32<AI_tdst_Model> pst_Model;
  i32 al_NodeSlots[AI_C_NbTracks];  // node to run next, -1 or a native label; 0 = nothing
  P32<AI_tdst_Function> apst_Tracks[AI_C_NbTracks];
  float af_Timers[AI_C_NbTracks];
  P32<u8> pc_VarsBufferInit;
  P32<u8> pc_VarsBuffer;
  i32 l_NbReflexEntries;
  P32<AI_tdst_ReflexEntry> pst_ReflexEntries;
  P32<AI_tdst_Vars> pst_OwnVars;
  P32<void> pst_FactoryData;
};
static_assert(sizeof(AI_tdst_Instance) == 88);

constexpr i32 AI_C_MaxDynParams = 16;

struct AI_tdst_DynAIFunction {
  i32 l_Index;
  i32 l_ID;
  u32 ul_ModelKey;
  u32 ul_FileKey;
  P32<AI_tdst_Node> pst_Body;
  i32 l_NbParam;
  i32 l_ReturnType;
  i32 al_ParamType[AI_C_MaxDynParams];
};
static_assert(sizeof(AI_tdst_DynAIFunction) == 92);

struct AI_tdst_CompiledLink {
  u32 ul_Key;
  AI_tdpfnNative pfn_Native;
};

// Value type ids.
constexpr i32 AI_C_Type_Bool = 32;
constexpr i32 AI_C_Type_Int = 33;
constexpr i32 AI_C_Type_Float = 34;
constexpr i32 AI_C_Type_Vector = 37;
constexpr i32 AI_C_Type_String = 38;
constexpr i32 AI_C_Type_Function = 39;
constexpr i32 AI_C_Type_GameObject = 40;
constexpr i32 AI_C_Type_Message = 41;
constexpr i32 AI_C_Type_Model = 42;
constexpr i32 AI_C_Type_Network = 43;
constexpr i32 AI_C_Type_TextRef = 44;
constexpr i32 AI_C_Type_Word45 = 45;
constexpr i32 AI_C_Type_Word46 = 46;
constexpr i32 AI_C_Type_SoundEvent = 47;
constexpr i32 AI_C_Type_Word48 = 48;
constexpr i32 AI_C_Type_Int64 = 50;
