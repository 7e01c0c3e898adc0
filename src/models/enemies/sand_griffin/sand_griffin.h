// The sand griffin (model SandGriffin): a large creature that stays at its
// home point and watches the hero. It turns its head towards him, reacts
// with turns and strikes when he comes within 5 units, and hits with twelve
// weapon objects that follow bones of its skeleton. On the player's button
// 1 it moves beside a blowing place and blows a wind that pushes the hero
// away; holding button 15 weakens the wind, and after 4 s of holding the
// griffin breaks off.
//
// Every procedure takes the griffin first (the perch reader the perch) and
// runs inside a procedure frame on it.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The griffin's variable block (byte positions of its variables file). The
// tables are plain runs of words, without a header.
namespace SandGriffinVar {
constexpr u32 i_Action = 0;            // int: action being played (or the pending transition's), bit 31 cleared
constexpr u32 f_HoldStart = 4;         // float: time from which button 15 counts as held
constexpr u32 o_Hero = 16;             // object: actor slot 0
constexpr u32 a_WeaponActive = 24;     // int[12]
constexpr u32 i_PreviousAction = 72;   // int
constexpr u32 f_BlowStart = 80;        // float
constexpr u32 f_ActionStartTime = 84;  // float
constexpr u32 b_Holding = 88;          // int
constexpr u32 f_BlowStrength = 96;     // float: 0 to 6.5
constexpr u32 i_HitCount = 104;        // int
constexpr u32 a_HitObjects = 112;      // object[5]
constexpr u32 f_HeadTurn = 136;        // float: -1 to +1
constexpr u32 i_PerchMode = 140;       // int: copied from the perch
constexpr u32 v_Home = 144;            // vec: level data
constexpr u32 o_BlowPlace = 156;       // object: level data or copied from the perch
constexpr u32 v_HomeDirection = 160;   // vec: level data
constexpr u32 i_PerchValue = 172;      // int: copied from the perch
constexpr u32 a_Bones = 184;           // object[12]
constexpr u32 a_Weapons = 236;         // object[12]
constexpr u32 o_Perch = 284;           // object: level data
}  // namespace SandGriffinVar

constexpr i32 SANDGRIFFIN_C_Weapons = 12;
constexpr i32 SANDGRIFFIN_C_HitObjects = 5;
extern const MOD_tdst_Model SANDGRIFFIN_gst_Model;

// Variables of the perch object that the griffin reads, and of the hero
// that the wind writes.
constexpr u32 SANDGRIFFIN_C_PerchBlowPlace = 4, SANDGRIFFIN_C_PerchValue = 12, SANDGRIFFIN_C_PerchMode = 8;
constexpr u32 SANDGRIFFIN_C_HeroPush = 252, SANDGRIFFIN_C_HeroWindFlag = 1832;

// The weapon objects, in table order.
constexpr u32 SANDGRIFFIN_C_WeaponKeys[SANDGRIFFIN_C_Weapons] = {
    0x0a000799u, 0x0a00079au, 0x33000e8cu, 0x0a00079bu, 0x33000e8du, 0x0a00079cu,
    0x0a00079du, 0x0a00079eu, 0x33000e94u, 0x33000e95u, 0x33000e96u, 0x33000e97u};
// The animation channels of the bones the weapons follow.
constexpr i32 SANDGRIFFIN_C_BoneChannels[SANDGRIFFIN_C_Weapons] = {30, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// The actor that registers with the actor list and the registry.
constexpr u32 SANDGRIFFIN_C_ActorKey = 0x3300115cu;

// Keys of the griffin's functions.
constexpr u32 SANDGRIFFIN_C_KeyInit = 0x33000e0eu;           // row 628
constexpr u32 SANDGRIFFIN_C_KeyWatch = 0x33000e18u;          // row 629
constexpr u32 SANDGRIFFIN_C_KeyUpdateWeapons = 0x0a00078fu;  // row 630
constexpr u32 SANDGRIFFIN_C_KeyRegister = 0x33001170u;       // row 631
constexpr u32 SANDGRIFFIN_C_KeyBlow = 0x33001176u;           // row 632
constexpr u32 SANDGRIFFIN_C_KeyWatchNear = 0x330011e3u;      // row 633

// Table routines (on the current object).
int SandGriffin_Init();
int SandGriffin_bhv_Watch();
int SandGriffin_UpdateWeapons();
int SandGriffin_Register();
int SandGriffin_bhv_Blow();
int SandGriffin_bhv_WatchNear();

// Procedures.
void SandGriffin_fn_SetAction(OBJ_tdst_GameObject* griffin, i32 action);
void SandGriffin_fn_ClearHits(OBJ_tdst_GameObject* griffin);
void SandGriffin_fn_SetAttackAction(OBJ_tdst_GameObject* griffin, i32 action);
// Weapon 0-11, or -1 for all twelve; on sets zone activation bits 0x8.
void SandGriffin_fn_SetWeaponActivation(OBJ_tdst_GameObject* griffin, i32 weapon, i32 on);
void SandGriffin_fn_AttachWeapons(OBJ_tdst_GameObject* griffin);
void SandGriffin_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* griffin);
// Runs on the perch: copies its mode, and in mode 0 its value and blowing
// place, into the griffin.
void SandGriffin_fn_ReadPerch(OBJ_tdst_GameObject* perch, OBJ_tdst_GameObject* griffin);

// The reaction to a hero within 5 units at the signed angle a (radians)
// from him to the home direction: 6 ahead (|a| up to 0.523599), 7 and 8 on
// the sides, 9 and 10 the turns beyond pi/2, 0 exactly at +-pi/2.
i32 SandGriffin_ReactionFor(float a);
