// Recorded object states: the data blocks of the time recorder's ring
// events (type 0x1000, one subtype per kind of state; type 0x100 for the
// object's own track states), how they are filled from the object and how
// they are restored while the recorder rewinds.
#pragma once
#include "base/math/math.h"
#include "engine/act/act.h"
#include "engine/eve/eve.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;

// Subtypes of the recorded-state events.
constexpr u16 EVE_C_State_Action = 1;
constexpr u16 EVE_C_State_AIInstance = 2;
constexpr u16 EVE_C_State_Dynamics = 3;
constexpr u16 EVE_C_State_FatherSnapshot = 4;
constexpr u16 EVE_C_State_Rope = 5;
constexpr u16 EVE_C_State_Points = 6;
constexpr u16 EVE_C_State_BlendWeights = 7;
constexpr u16 EVE_C_State_Secondary = 8;
constexpr u16 EVE_C_State_Father = 9;
constexpr u16 EVE_C_State_Type31 = 16;

// The father word of an object without hierarchy.
constexpr u32 EVE_C_NoFather = 0xDEADBABEu;

struct EVE_tdst_StateHeader {
  u16 uw_Size;
  u16 uw_Subtype;
};

struct EVE_tdst_ActionState {
  EVE_tdst_StateHeader st_Header;
  u32 ul_Action;  // uw_CurrentAction, uc_CurrentItem, uc_RepeatLeft as in memory; -1 none
  u32 ul_Target;  // uw_TargetAction (low half), uw_StartFrame (high half)
  ACT_tdst_Transition st_Transition;
  float f_Frequency;
};
static_assert(sizeof(EVE_tdst_ActionState) == 20);

struct EVE_tdst_AIState {
  EVE_tdst_StateHeader st_Header;
  i32 al_NodeSlots[5];
  P32<AI_tdst_Function> apst_Tracks[5];
  u32 aul_Action[5];  // an action record's words, header first
  float f_ActionSeconds;
  P32<u8> pc_Vars;  // the copy of the variables, right after this record
};
static_assert(sizeof(EVE_tdst_AIState) == 72);

struct EVE_tdst_DynamicsState {
  EVE_tdst_StateHeader st_Header;
  u32 aul_State[6];         // momentum, force
  float af_Forces[6];       // gravity, constant force (flag 0x4)
  float af_Angular[3];      // rigid-body angular vector (flag 0x10000)
  u32 aul_More[4];          // inverse mass, speed limits, collision value
  u32 ul_Flags;
  u16 auw_Zones[2];
  u8 uc_Cob;
  u8 uc_RigidFlags;
  u16 uw_Pad;
};
static_assert(sizeof(EVE_tdst_DynamicsState) == 92);

struct EVE_tdst_FatherState {
  EVE_tdst_StateHeader st_Header;
  u32 ul_Father;  // the father's word, 0 for none, EVE_C_NoFather without hierarchy
  MATH_tdst_Matrix st_Local;
};
static_assert(sizeof(EVE_tdst_FatherState) == 76);

struct EVE_tdst_RopeState {
  EVE_tdst_StateHeader st_Header;
  u32 aul_Words[8];
  u32 aul_Segments[20];
};
static_assert(sizeof(EVE_tdst_RopeState) == 116);

struct EVE_tdst_PointsState {
  EVE_tdst_StateHeader st_Header;
  P32<MATH_tdst_Vector> pst_Points;  // the points follow
};
static_assert(sizeof(EVE_tdst_PointsState) == 8);

struct EVE_tdst_BlendState {
  EVE_tdst_StateHeader st_Header;
  float af_Weights[8];  // 1-7: weights of layer 0's blend entries 1-7
};
static_assert(sizeof(EVE_tdst_BlendState) == 36);

struct EVE_tdst_SecondaryState {
  EVE_tdst_StateHeader st_Header;
  i32 l_Action;  // -1 none
};
static_assert(sizeof(EVE_tdst_SecondaryState) == 8);

struct EVE_tdst_Type31Element {
  MATH_tdst_Matrix st_Matrix;
  u32 aul_Words[2];
};
static_assert(sizeof(EVE_tdst_Type31Element) == 76);
constexpr u32 EVE_C_Type31Elements = 10;

struct EVE_tdst_Type31State {
  EVE_tdst_StateHeader st_Header;
  u32 ul_Unused;
  u32 ul_Count;
  EVE_tdst_Type31Element ast_Elements[EVE_C_Type31Elements];
};
static_assert(sizeof(EVE_tdst_Type31State) == 772);

struct EVE_tdst_SavedTrackState {
  float f_Time;
  u16 uw_CurrentEvent;
  u16 uw_Flags;
};
struct EVE_tdst_TrackStatesState {
  EVE_tdst_StateHeader st_Header;
  P32<EVE_tdst_SavedTrackState> pst_States;  // the states follow
};
static_assert(sizeof(EVE_tdst_TrackStatesState) == 8);

// Event-track seconds per real second while the recorder plays back.
extern float EVE_gf_RecorderUnitsPerSecond;

// The state block of an event, or null.
EVE_tdst_StateHeader* EVE_GetStateBlock(EVE_tdst_Event* event);
// Copies the object's state into the event's block. For an AI-instance
// record the last action event and the seconds since it was taken.
void EVE_RecordState(EVE_tdst_Event* event, OBJ_tdst_GameObject* object, EVE_tdst_Event* actionEvent = nullptr,
                     float actionSeconds = 0.0f);
// The father word an object's father records hold: its father's word (0
// for none) with a hierarchy, EVE_C_NoFather without.
u32 EVE_FatherWord(OBJ_tdst_GameObject* object);
// The reset form of an action record: every word -1.
void EVE_BlankActionState(EVE_tdst_Event* event);
// Selects the recorded action again and positions it t seconds in.
void EVE_RestoreAction(OBJ_tdst_GameObject* object, const EVE_tdst_ActionState* record, float t);
// Positions the current action at t seconds (items, repetitions, loop).
void EVE_SetActionTime(OBJ_tdst_GameObject* object, float t);
