// The light cross: a one-time staged sequence that raises a cross of nine
// light beams around a pivot, plays an action on one object and moves four
// carriers, each carrying an object along its first animation, letting it
// go and playing its second. The sequence runs on track 2 and stops itself
// once the fourth carrier has finished.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The carrier table's columns.
enum LIGHTCROSS_Column : i32 {
  LIGHTCROSS_C_Carrier = 0,   // owns the event tracks
  LIGHTCROSS_C_Carried = 1,   // carried along the first animation
  LIGHTCROSS_C_Lit = 2,       // its material and texture layer change
  LIGHTCROSS_C_Identity = 3,  // names the row in message 206
};
constexpr i32 LIGHTCROSS_C_Rows = 4, LIGHTCROSS_C_Columns = 4;
constexpr i32 LIGHTCROSS_C_Beams = 9;

// Carrier states.
constexpr i32 LIGHTCROSS_C_Waiting = 0, LIGHTCROSS_C_Carrying = 1, LIGHTCROSS_C_Released = 2;

struct LIGHTCROSS_tdst_Vars {
  MOD_tdst_Array1<i32, LIGHTCROSS_C_Beams> ai_BeamIds;  // +0 (elements +4..+36) in the order of the beam table
  i32 i_Unused40;                                       // +40
  float f_StartTime;                                    // +44 the beams appear 2 s after it
  i32 i_Unused48;                                       // +48
  i32 b_NoMessages;                                     // +52 0: the start puts the message routine on track 0
  i32 i_Unused56;                                       // +56
  i32 b_BeamsDone;                                      // +60
  i32 ai_Unused64[11];                                  // +64..+104
  MOD_tdst_Array1<i32, LIGHTCROSS_C_Rows> ai_CarrierState;  // +108 (+112..+124) 0 waiting, 1 carrying, 2 released
  i32 ai_Unused128[2];                                      // +128..+132
  // +136 (elements +144..+204, (column, row)): ends where b_AutoStart begins.
  MOD_tdst_Array2<MOD_tdst_ObjRef, LIGHTCROSS_C_Rows, LIGHTCROSS_C_Columns> ao_Carriers;
  i32 b_AutoStart;             // +208 not 0: the start routine puts the step routine on track 2
  i32 ai_Unused212[22];        // +212..+296
  i32 ul_OwnerKey;             // +300 factory key, -1 not set
  i32 i_Unused304;             // +304
  i32 i_ActionState;           // +308 0 not started, 1 action 1 playing, 3 finished
  i32 i_TrackSet;              // +312 below 4: event tracks 0 and 1, else 2 and 3
  i32 i_Unused316;             // +316
  MOD_tdst_ObjRef o_Pivot;     // +320 centre of the cross
  MOD_tdst_ObjRef o_Actor;     // +324 plays actions 0 and 1
};
static_assert(offsetof(LIGHTCROSS_tdst_Vars, f_StartTime) == 44);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, b_NoMessages) == 52);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, b_BeamsDone) == 60);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, ai_CarrierState) == 108);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, ao_Carriers) == 136);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, ao_Carriers) + 8 + 64 == 208);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, b_AutoStart) == 208);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, ul_OwnerKey) == 300);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, i_ActionState) == 308);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, i_TrackSet) == 312);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, o_Pivot) == 320);
static_assert(offsetof(LIGHTCROSS_tdst_Vars, o_Actor) == 324);

extern const MOD_tdst_Model LIGHTCROSS_gst_Model;
inline LIGHTCROSS_tdst_Vars* Light_Cross_Sequence_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<LIGHTCROSS_tdst_Vars>(LIGHTCROSS_gst_Model, instance);
}

constexpr u32 LIGHTCROSS_C_MessagesKey = 0x32002a6cu;
constexpr u32 LIGHTCROSS_C_InitKey = 0x32002a6du;
constexpr u32 LIGHTCROSS_C_StartKey = 0x32002a6eu;
constexpr u32 LIGHTCROSS_C_StepKey = 0x32002a6fu;
// The object whose graphic every beam shows.
constexpr u32 LIGHTCROSS_C_BeamLookKey = 0x32002e5du;
// Material and layer of the column-2 objects switched by the beams.
constexpr i32 LIGHTCROSS_C_LitMaterial = 15, LIGHTCROSS_C_LitLayer = 1;
// The message of an identity object.
constexpr i32 LIGHTCROSS_C_RowMessage = 206;

int Light_Cross_Sequence_Messages();
int Light_Cross_Sequence_Init();
int Light_Cross_Sequence_Start();
int Light_Cross_Sequence_Step();

// A beam on the director from start to end at the width; out the effect id.
void Light_Cross_Sequence_AddBeam(OBJ_tdst_GameObject* director, i32* id, const MATH_tdst_Vector* start,
                                  const MATH_tdst_Vector* end, float width);
// The first row whose column-3 object is the sender (actor codes resolved),
// -1 when none.
void Light_Cross_Sequence_FindRow(OBJ_tdst_GameObject* director, i32* row, OBJ_tdst_GameObject* sender);
// One step of carrier k; done is 1 once its second animation has ended.
void Light_Cross_Sequence_CarrierStep(OBJ_tdst_GameObject* director, i32* done, i32 row);
