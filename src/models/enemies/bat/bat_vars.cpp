// The bat's variable layout.
#include "models/enemies/bat/bat.h"

using namespace BatVar;

namespace {

using K = MOD_VarKind;

// Describes where each bat variable lies and how it is to be read, as one row per variable: a
// position constant from BatVar, two kinds, the array size and the name as text. For single values
// both kinds agree and the braces are empty. For the two arrays the first kind is Array1, the
// second is the kind of the elements and the braces hold the entry count. The b_ flags and
// o_Network are declared Int, so go by the kind and not by the prefix when adding or reading a
// row.
const MOD_tdst_VarLayout kLayout[] = {
    {f_WanderTime, K::Float, K::Float, {}, "f_WanderTime"},
    {i_PathCount, K::Int, K::Int, {}, "i_PathCount"},
    {v_PrevSpeed, K::Vector, K::Vector, {}, "v_PrevSpeed"},
    {o_Owner, K::Object, K::Object, {}, "o_Owner"},
    {f_WanderStart, K::Float, K::Float, {}, "f_WanderStart"},
    {f_SlowStart, K::Float, K::Float, {}, "f_SlowStart"},
    {i_State, K::Int, K::Int, {}, "i_State"},
    {f_Life, K::Float, K::Float, {}, "f_Life"},
    {o_Waypoint, K::Object, K::Object, {}, "o_Waypoint"},
    {f_DiveDelay, K::Float, K::Float, {}, "f_DiveDelay"},
    {f_WaypointHeight, K::Float, K::Float, {}, "f_WaypointHeight"},
    {v_Speed, K::Vector, K::Vector, {}, "v_Speed"},
    {f_DiveSpeed, K::Float, K::Float, {}, "f_DiveSpeed"},
    {f_FlockRadius, K::Float, K::Float, {}, "f_FlockRadius"},
    {f_TimeFactor, K::Float, K::Float, {}, "f_TimeFactor"},
    {b_Go, K::Int, K::Int, {}, "b_Go"},
    {f_HoverStart, K::Float, K::Float, {}, "f_HoverStart"},
    {v_Target, K::Vector, K::Vector, {}, "v_Target"},
    {f_Bank, K::Float, K::Float, {}, "f_Bank"},
    {i_StateCode, K::Int, K::Int, {}, "i_StateCode"},
    {f_FlockMinSpeed, K::Float, K::Float, {}, "f_FlockMinSpeed"},
    {a_Path, K::Array1, K::Object, {BAT_C_PathEntries}, "a_Path"},
    {f_FlockMaxSpeed, K::Float, K::Float, {}, "f_FlockMaxSpeed"},
    {i_HitCount, K::Int, K::Int, {}, "i_HitCount"},
    {a_HitObjects, K::Array1, K::Object, {BAT_C_HitObjects}, "a_HitObjects"},
    {f_FlapWeight, K::Float, K::Float, {}, "f_FlapWeight"},
    {i_Flags, K::Int, K::Int, {}, "i_Flags"},
    {f_DeathTime, K::Float, K::Float, {}, "f_DeathTime"},
    {f_HoverTime, K::Float, K::Float, {}, "f_HoverTime"},
    {f_LastDiveEnd, K::Float, K::Float, {}, "f_LastDiveEnd"},
    {o_Network, K::Int, K::Int, {}, "o_Network"},
    {o_FlockManager, K::Object, K::Object, {}, "o_FlockManager"},
    {v_Position, K::Vector, K::Vector, {}, "v_Position"},
    {b_IsActor, K::Int, K::Int, {}, "b_IsActor"},
    {b_InFlock, K::Int, K::Int, {}, "b_InFlock"},
    {f_Radius, K::Float, K::Float, {}, "f_Radius"},
    {f_MinSpeed, K::Float, K::Float, {}, "f_MinSpeed"},
    {f_MaxSpeed, K::Float, K::Float, {}, "f_MaxSpeed"},
    {v_Sight, K::Vector, K::Vector, {}, "v_Sight"},
    {f_SeekMaxSpeed, K::Float, K::Float, {}, "f_SeekMaxSpeed"},
    {f_SlowDownDistance, K::Float, K::Float, {}, "f_SlowDownDistance"},
    {f_FlightStart, K::Float, K::Float, {}, "f_FlightStart"},
    {f_Damage, K::Float, K::Float, {}, "f_Damage"},
    {f_MaxLife, K::Float, K::Float, {}, "f_MaxLife"},
    {f_LeaderMinSpeed, K::Float, K::Float, {}, "f_LeaderMinSpeed"},
    {f_LeaderMaxSpeed, K::Float, K::Float, {}, "f_LeaderMaxSpeed"},
};

}  // namespace

// The row count comes from the array's own size, total bytes divided by the bytes of one row, so
// the 46 rows above give 46 and a new row is counted without a second edit. The table has internal
// linkage, so code elsewhere reaches it through this model.
const MOD_tdst_Model BAT_gst_Model = {"Bat", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};
