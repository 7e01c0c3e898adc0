// Dialogue sequencer 21: the scene of voice series 21 over 32 sector
// channels and 30 one-shots (values from 0), gated by bit 7 of the actor
// manager's flag word. Channels have first-entry, repeat-entry, every-entry
// and leave actions; six channels and six one-shots arm timed phases; bit
// 21 of the said word tells the listener hub that the scene is ready.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ21_C_FollowStart = 0;     // float: start of one-shot 13's phase
constexpr u32 DLGSEQ21_C_WaitStart15 = 4;     // float: start of one-shot 15's phase
constexpr u32 DLGSEQ21_C_OneShot = 8;         // one-shots received
constexpr u32 DLGSEQ21_C_Ch9Start = 12;       // float: channel 9's wait
constexpr u32 DLGSEQ21_C_Inside = 16;         // channels the hero is inside
constexpr u32 DLGSEQ21_C_Ch13Start = 20;      // float: start of channel 13's phase
constexpr u32 DLGSEQ21_C_Ch24Start = 24;      // float: start of channel 24's phase
constexpr u32 DLGSEQ21_C_RunningOneShot = 28; // one-shot phases running
constexpr u32 DLGSEQ21_C_Running = 32;        // channel phases running
constexpr u32 DLGSEQ21_C_WaitStart = 36;      // float: start of several phases
constexpr u32 DLGSEQ21_C_Ch10Start = 40;      // float: last entry of channel 10
constexpr u32 DLGSEQ21_C_Ch29Start = 44;      // float: first entry of channel 29
constexpr u32 DLGSEQ21_C_Said = 48;           // lines and moves done; bit 21 the ready bit
constexpr u32 DLGSEQ21_C_Entered = 52;        // channels entered once
constexpr u32 DLGSEQ21_C_Notify = 56;         // object: told by channel 8
constexpr u32 DLGSEQ21_C_OwnerKey = 60;       // factory key
// Objects: targets of the companion's walks, and the place at 80.
constexpr u32 DLGSEQ21_C_Ref72 = 72, DLGSEQ21_C_Ref76 = 76, DLGSEQ21_C_Place80 = 80, DLGSEQ21_C_Ref84 = 84,
              DLGSEQ21_C_Ref88 = 88, DLGSEQ21_C_Ref96 = 96, DLGSEQ21_C_Ref104 = 104, DLGSEQ21_C_Ref108 = 108,
              DLGSEQ21_C_Ref120 = 120, DLGSEQ21_C_Ref132 = 132, DLGSEQ21_C_Ref136 = 136;
constexpr u32 DLGSEQ21_C_Hero = 148;       // object: actor slot 0
constexpr u32 DLGSEQ21_C_Companion = 152;  // object: actor slot 1

// The actor manager's key and the gate's bit; the object asked about the
// hero's action.
constexpr u32 DLGSEQ21_C_ActorManagerKey = 0x080003B6u;
constexpr i32 DLGSEQ21_C_GateBit = 7;
constexpr u32 DLGSEQ21_C_MechanismKey = 0x0B004619u;
// The model key under which the listener hub asks IsReady.
constexpr u32 DLGSEQ21_C_ModelKey = 0x6400076Du;

extern const MOD_tdst_Model DLGSEQ21_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ21_gst_Member;

// Table routines (rows 200-205 of the model link table).
int DialogueSequencer_21_HandleMessages();
int DialogueSequencer_21_RunPhases();
int DialogueSequencer_21_Shutdown();
int DialogueSequencer_21_StartUp();
int DialogueSequencer_21_Store();

// Procedures on the sequencer object.
void DialogueSequencer_21_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_21_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_21_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_21_RestoreState(OBJ_tdst_GameObject* object);
// out = 1 while the ready bit (bit 21 of the said word) is set, else 0.
void DialogueSequencer_21_IsReady(OBJ_tdst_GameObject* object, i32* out);
