// The sand bird's variable layout.
#include "models/enemies/sand_bird/sand_bird.h"

using namespace SandBirdVar;

namespace {

using K = MOD_VarKind;

// Describes the bird's variable block as data: a row gives the position, the kind, the element
// kind, the dimensions and the name of one variable. Single variables repeat their kind as element
// kind and leave the dimensions empty, while the three tables are Array1 rows with an element kind
// and a length. A header word precedes the entries of a_HitObjects, so Bird::a_HitEntry adds 4
// before it indexes: entry 2 lies at a_HitObjects + 12. The two spot tables share the length
// SANDBIRD_C_Spots. Flags are Int rows, and so is o_Network, unlike the other o_ variables, which
// are Object rows.
const MOD_tdst_VarLayout kLayout[] = {
    {a_SpotTimes, K::Array1, K::Float, {SANDBIRD_C_Spots}, "a_SpotTimes"},
    {f_WaitDuration, K::Float, K::Float, {}, "f_WaitDuration"},
    {v_PrevSpeed, K::Vector, K::Vector, {}, "v_PrevSpeed"},
    {i_ActStepBack, K::Int, K::Int, {}, "i_ActStepBack"},
    {o_Owner, K::Object, K::Object, {}, "o_Owner"},
    {b_RetrieveRequested, K::Int, K::Int, {}, "b_RetrieveRequested"},
    {i_ActPeck, K::Int, K::Int, {}, "i_ActPeck"},
    {f_WaitStart, K::Float, K::Float, {}, "f_WaitStart"},
    {f_SlowStart, K::Float, K::Float, {}, "f_SlowStart"},
    {i_State, K::Int, K::Int, {}, "i_State"},
    {f_Life, K::Float, K::Float, {}, "f_Life"},
    {o_Waypoint, K::Object, K::Object, {}, "o_Waypoint"},
    {v_Speed, K::Vector, K::Vector, {}, "v_Speed"},
    {f_DiveSpeed, K::Float, K::Float, {}, "f_DiveSpeed"},
    {i_ActStepAside, K::Int, K::Int, {}, "i_ActStepAside"},
    {a_SpotStates, K::Array1, K::Int, {SANDBIRD_C_Spots}, "a_SpotStates"},
    {f_TimeFactor, K::Float, K::Float, {}, "f_TimeFactor"},
    {f_AttackStart, K::Float, K::Float, {}, "f_AttackStart"},
    {v_Destination, K::Vector, K::Vector, {}, "v_Destination"},
    {f_Bank, K::Float, K::Float, {}, "f_Bank"},
    {i_Interaction, K::Int, K::Int, {}, "i_Interaction"},
    {i_StateCode, K::Int, K::Int, {}, "i_StateCode"},
    {i_StepCount, K::Int, K::Int, {}, "i_StepCount"},
    {i_PerchSide, K::Int, K::Int, {}, "i_PerchSide"},
    {i_HitCount, K::Int, K::Int, {}, "i_HitCount"},
    {a_HitObjects, K::Array1, K::Object, {SANDBIRD_C_HitObjects}, "a_HitObjects"},
    {f_FlapWeight, K::Float, K::Float, {}, "f_FlapWeight"},
    {i_Flags, K::Int, K::Int, {}, "i_Flags"},
    {f_DeathTime, K::Float, K::Float, {}, "f_DeathTime"},
    {o_Network, K::Int, K::Int, {}, "o_Network"},
    {o_HitEffect, K::Object, K::Object, {}, "o_HitEffect"},
    {o_RepulseEffect, K::Object, K::Object, {}, "o_RepulseEffect"},
    {f_WaitMin, K::Float, K::Float, {}, "f_WaitMin"},
    {o_Neighbour, K::Object, K::Object, {}, "o_Neighbour"},
    {v_Position, K::Vector, K::Vector, {}, "v_Position"},
    {f_WaitMax, K::Float, K::Float, {}, "f_WaitMax"},
    {b_InActorList, K::Int, K::Int, {}, "b_InActorList"},
    {f_MinFlySpeed, K::Float, K::Float, {}, "f_MinFlySpeed"},
    {f_LieDuration, K::Float, K::Float, {}, "f_LieDuration"},
    {f_MaxFlySpeed, K::Float, K::Float, {}, "f_MaxFlySpeed"},
    {o_DoubleTemplate, K::Object, K::Object, {}, "o_DoubleTemplate"},
    {v_Sight, K::Vector, K::Vector, {}, "v_Sight"},
    {o_Pelvis, K::Object, K::Object, {}, "o_Pelvis"},
    {f_MaxSpeed, K::Float, K::Float, {}, "f_MaxSpeed"},
    {f_BrakeDistance, K::Float, K::Float, {}, "f_BrakeDistance"},
    {b_Engaged, K::Int, K::Int, {}, "b_Engaged"},
    {f_Damage, K::Float, K::Float, {}, "f_Damage"},
    {b_FallOnRelease, K::Int, K::Int, {}, "b_FallOnRelease"},
    {f_MaxLife, K::Float, K::Float, {}, "f_MaxLife"},
    {f_MinSpeed, K::Float, K::Float, {}, "f_MinSpeed"},
    {o_PathProvider, K::Object, K::Object, {}, "o_PathProvider"},
};

}  // namespace

// The row count is the table's size in bytes divided by the size of one row, so a row added to or
// removed from kLayout changes the count without an edit here. This works only while kLayout is a
// real array in the same file; a pointer to the rows would give a wrong count.
const MOD_tdst_Model SANDBIRD_gst_Model = {"SandBird", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};
