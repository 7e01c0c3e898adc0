// The griffin's variable layout: its tables are plain runs of words, one
// row per element.
#include "models/enemies/sand_griffin/sand_griffin.h"

namespace {

using K = MOD_VarKind;

// Lists the griffin's variables by byte position, kind and name, with a separate row for each
// table element because these tables have no header word. The positions are written as numbers and
// must agree with the constants in SandGriffinVar, which the code uses for access. Elements lie 4
// bytes apart, as At computes: a_Bones[11] is at 184 + 44 = 228. A vector takes 12 bytes, so
// v_Home at 144 ends where o_BlowPlace begins at 156. Some words, such as 76, 132 and 232, have no
// row. A longer table needs more rows here as well as a larger count in the header.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Int, K::Int, {}, "i_Action"},
    {4, K::Float, K::Float, {}, "f_HoldStart"},
    {16, K::Object, K::Object, {}, "o_Hero"},
    {24, K::Int, K::Int, {}, "a_WeaponActive[0]"},
    {28, K::Int, K::Int, {}, "a_WeaponActive[1]"},
    {32, K::Int, K::Int, {}, "a_WeaponActive[2]"},
    {36, K::Int, K::Int, {}, "a_WeaponActive[3]"},
    {40, K::Int, K::Int, {}, "a_WeaponActive[4]"},
    {44, K::Int, K::Int, {}, "a_WeaponActive[5]"},
    {48, K::Int, K::Int, {}, "a_WeaponActive[6]"},
    {52, K::Int, K::Int, {}, "a_WeaponActive[7]"},
    {56, K::Int, K::Int, {}, "a_WeaponActive[8]"},
    {60, K::Int, K::Int, {}, "a_WeaponActive[9]"},
    {64, K::Int, K::Int, {}, "a_WeaponActive[10]"},
    {68, K::Int, K::Int, {}, "a_WeaponActive[11]"},
    {72, K::Int, K::Int, {}, "i_PreviousAction"},
    {80, K::Float, K::Float, {}, "f_BlowStart"},
    {84, K::Float, K::Float, {}, "f_ActionStartTime"},
    {88, K::Int, K::Int, {}, "b_Holding"},
    {96, K::Float, K::Float, {}, "f_BlowStrength"},
    {104, K::Int, K::Int, {}, "i_HitCount"},
    {112, K::Object, K::Object, {}, "a_HitObjects[0]"},
    {116, K::Object, K::Object, {}, "a_HitObjects[1]"},
    {120, K::Object, K::Object, {}, "a_HitObjects[2]"},
    {124, K::Object, K::Object, {}, "a_HitObjects[3]"},
    {128, K::Object, K::Object, {}, "a_HitObjects[4]"},
    {136, K::Float, K::Float, {}, "f_HeadTurn"},
    {140, K::Int, K::Int, {}, "i_PerchMode"},
    {144, K::Vector, K::Vector, {}, "v_Home"},
    {156, K::Object, K::Object, {}, "o_BlowPlace"},
    {160, K::Vector, K::Vector, {}, "v_HomeDirection"},
    {172, K::Int, K::Int, {}, "i_PerchValue"},
    {184, K::Object, K::Object, {}, "a_Bones[0]"},
    {188, K::Object, K::Object, {}, "a_Bones[1]"},
    {192, K::Object, K::Object, {}, "a_Bones[2]"},
    {196, K::Object, K::Object, {}, "a_Bones[3]"},
    {200, K::Object, K::Object, {}, "a_Bones[4]"},
    {204, K::Object, K::Object, {}, "a_Bones[5]"},
    {208, K::Object, K::Object, {}, "a_Bones[6]"},
    {212, K::Object, K::Object, {}, "a_Bones[7]"},
    {216, K::Object, K::Object, {}, "a_Bones[8]"},
    {220, K::Object, K::Object, {}, "a_Bones[9]"},
    {224, K::Object, K::Object, {}, "a_Bones[10]"},
    {228, K::Object, K::Object, {}, "a_Bones[11]"},
    {236, K::Object, K::Object, {}, "a_Weapons[0]"},
    {240, K::Object, K::Object, {}, "a_Weapons[1]"},
    {244, K::Object, K::Object, {}, "a_Weapons[2]"},
    {248, K::Object, K::Object, {}, "a_Weapons[3]"},
    {252, K::Object, K::Object, {}, "a_Weapons[4]"},
    {256, K::Object, K::Object, {}, "a_Weapons[5]"},
    {260, K::Object, K::Object, {}, "a_Weapons[6]"},
    {264, K::Object, K::Object, {}, "a_Weapons[7]"},
    {268, K::Object, K::Object, {}, "a_Weapons[8]"},
    {272, K::Object, K::Object, {}, "a_Weapons[9]"},
    {276, K::Object, K::Object, {}, "a_Weapons[10]"},
    {280, K::Object, K::Object, {}, "a_Weapons[11]"},
    {284, K::Object, K::Object, {}, "o_Perch"},
};

}  // namespace

// VarsOf binds a griffin's instance against this model. The count follows from the array's size,
// so new rows are included without an edit here. The header has to stay included: its extern
// declaration makes this const visible to other files, where a const at namespace scope would
// otherwise be local to this one.
const MOD_tdst_Model SANDGRIFFIN_gst_Model = {"SandGriffin", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};
