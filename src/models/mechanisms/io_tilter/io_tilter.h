// The tilting object: on an actor's arrival (message 208) it levels itself
// and then sways, less the higher the actor stands in its frame; other
// messages turn it by quarter or half turns about the vertical or tilt it to
// the angle of its heading. Track 0 handles the messages, track 2 runs the
// motion of the moment.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the object's variables.
constexpr u32 IOTILT_C_SwayInterval = 0;  // float: seconds until the next sway target
constexpr u32 IOTILT_C_TurnTarget = 4;    // vector: horizontal sight an animated quarter turn ends on
constexpr u32 IOTILT_C_SwayTime = 16;     // float: game time of the last sway target
constexpr u32 IOTILT_C_Heading = 20;      // int: 0-3
constexpr u32 IOTILT_C_ActorHeight = 24;  // float: the arriving actor's height in the object's frame
constexpr u32 IOTILT_C_Reversed = 28;     // int: 1 when that actor faced against the object's sight
constexpr u32 IOTILT_C_State = 32;        // int: one of IOTILT_C_State*
constexpr u32 IOTILT_C_SwaySign = 36;     // int: +1, or -1 when reversed
constexpr u32 IOTILT_C_TiltAngles = 40;   // array of 4 floats: tilt angle in degrees per heading
constexpr u32 IOTILT_C_SwayTarget = 60;   // float: sway target angle in radians
constexpr u32 IOTILT_C_TurnStart = 64;    // vector: the horizontal sight at an animated quarter turn

constexpr i32 IOTILT_C_StateIdle = 0, IOTILT_C_StateLevelling = 1, IOTILT_C_StateSwaying = 2,
              IOTILT_C_StateTurning = 3, IOTILT_C_StateTilting = 4;

// Message ids.
constexpr i32 IOTILT_C_MsgArrive = 208, IOTILT_C_MsgQuarterTurn = 209, IOTILT_C_MsgQuickQuarterTurn = 210,
              IOTILT_C_MsgHalfTurn = 211, IOTILT_C_MsgTilt = 212;

extern const MOD_tdst_Model IOTILT_gst_Model;

// Table routines.
int IO_Tilter_Init();
int IO_Tilter_Messages();
int IO_Tilter_Level();
int IO_Tilter_QuarterTurn();
int IO_Tilter_Sway();
int IO_Tilter_Tilt();

// The z of (actor position - object position) in the object's own frame.
void IO_Tilter_GetActorLocalHeight(OBJ_tdst_GameObject* object, float* height, OBJ_tdst_GameObject* actor);
