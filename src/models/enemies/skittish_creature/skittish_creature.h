// The skittish creature (model SkittishCreature): a small ambient creature
// run by one state machine of short routines on track 2. It idles, grows
// alert when the hero or a second watched object comes within 2 units,
// watches until both are beyond 8 units (with no second watched object it
// watches until its alarm is set), calms down, and with its alarm set it
// leaves, stays away, comes back, lands and is alert again. A reset message
// sends it back to idling.
#pragma once
#include "models/runtime/models.h"

// The creature's variable block (byte positions of its variables file).
namespace SkittishCreatureVar {
constexpr u32 i_State = 0;        // 0 idle, 1 watching, 2 away, 3 alert, 4 calming, 5 leaving, 6 returning
constexpr u32 b_Returned = 4;     // int: 1 after a landing, until the watch has waited once
constexpr u32 b_Alarm = 8;        // int: 1 = leave instead of settling (level logic)
constexpr u32 i_SubState = 12;    // int: 0 start the state's action, 1 wait for it
constexpr u32 f_LeaveDelay = 16;  // float (level data)
constexpr u32 f_LeaveStart = 20;  // float (level data)
constexpr u32 f_StepStart = 24;   // float: start of the away and return steps
constexpr u32 f_AwayTime = 28;    // float (level data)
constexpr u32 f_ReturnTime = 32;  // float (level data)
constexpr u32 o_Watched = 36;     // object: second watched object, 0 none (level data)
constexpr u32 o_Hero = 40;        // object: actor slot 0
}  // namespace SkittishCreatureVar

constexpr u32 SKITTISHCREATURE_C_KeyReadMessages = 0x70001ae9u;
constexpr u32 SKITTISHCREATURE_C_KeyAlert = 0x70001aefu;
constexpr u32 SKITTISHCREATURE_C_KeyCalm = 0x70001af0u;
constexpr u32 SKITTISHCREATURE_C_KeyLeave = 0x70001af1u;
constexpr u32 SKITTISHCREATURE_C_KeyLand = 0x70001af2u;
constexpr u32 SKITTISHCREATURE_C_KeyIdle = 0x70001af7u;
constexpr u32 SKITTISHCREATURE_C_KeyWatch = 0x70001af8u;
constexpr u32 SKITTISHCREATURE_C_KeyAway = 0x70001af9u;
constexpr u32 SKITTISHCREATURE_C_KeyReturn = 0x70001b02u;
constexpr u32 SKITTISHCREATURE_C_KeyStoreHero = 0x70001b04u;
extern const MOD_tdst_Model SKITTISHCREATURE_gst_Model;

int SkittishCreature_ReadMessages();
int SkittishCreature_bhv_Alert();
int SkittishCreature_bhv_Calm();
int SkittishCreature_bhv_Leave();
int SkittishCreature_bhv_Land();
int SkittishCreature_bhv_Idle();
int SkittishCreature_bhv_Watch();
int SkittishCreature_bhv_Away();
int SkittishCreature_bhv_Return();
int SkittishCreature_StoreHero();
