// Dialogue sequencer 22: the scene of voice series 22 over 31 sector
// channels and 25 one-shots (values from 2200), heard only while bit 8 of
// the actor manager's flag word is set. One-shot events may carry two
// floats (a hint value); four channels and one one-shot run timed phases;
// channel 9 closes sequencer 21's gate (bit 7). A store taken while the
// companion is between a handover and her regroup marks the scene ready
// for the listener hub, and the first handler run after a restore brings
// her back.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ22_C_ExchangeCount = 0;    // int: runs of channel 2's exchange (stops at 2)
constexpr u32 DLGSEQ22_C_FullTime = 4;         // float: when one-shot 6 saw the hint value full; 0 none
constexpr u32 DLGSEQ22_C_DrainCount = 8;       // int: remarks of channel 25's phase
constexpr u32 DLGSEQ22_C_OneShot = 12;         // one-shots received
constexpr u32 DLGSEQ22_C_HintValue = 16;       // float: float 1 of the last one-shot that had one
constexpr u32 DLGSEQ22_C_Inside = 20;          // channels the hero is inside
constexpr u32 DLGSEQ22_C_HintValue2 = 24;      // float: its float 2
constexpr u32 DLGSEQ22_C_RunningOneShot = 28;  // bit 16: one-shot 16's phase
constexpr u32 DLGSEQ22_C_Running = 32;         // channel phases running (8, 19, 25, 27)
constexpr u32 DLGSEQ22_C_Said = 36;            // lines and moves done; bit 27 the ready bit
constexpr u32 DLGSEQ22_C_Time0 = 40;           // float: start of the phases of channels 8, 19, one-shot 16
constexpr u32 DLGSEQ22_C_Entered = 44;         // channels entered once
constexpr u32 DLGSEQ22_C_Time1 = 48;           // float: stored and restored only
constexpr u32 DLGSEQ22_C_Notify = 52;          // object: told by channel 24
constexpr u32 DLGSEQ22_C_OwnerKey = 56;        // factory key
constexpr u32 DLGSEQ22_C_ResumePending = 60;   // int: run the resume step at the next handler run
constexpr u32 DLGSEQ22_C_Ref0 = 68;            // objects at 68 ... 124 (68 + 4k)
constexpr i32 DLGSEQ22_C_NbRefs = 15;
constexpr u32 DLGSEQ22_C_Hero = 128;       // object: actor slot 0
constexpr u32 DLGSEQ22_C_Companion = 132;  // object: actor slot 1

// The actor manager's key, the gate's bit and the bit of sequencer 21's
// gate that channel 9 clears.
constexpr u32 DLGSEQ22_C_ActorManagerKey = 0x080003B6u;
constexpr i32 DLGSEQ22_C_GateBit = 8;
constexpr i32 DLGSEQ22_C_NextGateBit = 7;
// The model key under which the listener hub asks IsReady.
constexpr u32 DLGSEQ22_C_ModelKey = 0x640005EEu;

extern const MOD_tdst_Model DLGSEQ22_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ22_gst_Member;

// Table routines (rows 218-223 of the model link table).
int DialogueSequencer_22_HandleMessages();
int DialogueSequencer_22_RunPhases();
int DialogueSequencer_22_Shutdown();
int DialogueSequencer_22_StartUp();
int DialogueSequencer_22_Store();

// Procedures on the sequencer object.
void DialogueSequencer_22_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_22_OneShot(OBJ_tdst_GameObject* object, i32 n);
// The ready bit brought up to date, then the slots, under the owner key.
void DialogueSequencer_22_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_22_RestoreState(OBJ_tdst_GameObject* object);
// The ready bit (27) = bit 16 set and one-shot 14 not done.
void DialogueSequencer_22_UpdateReady(OBJ_tdst_GameObject* object);
// out = 1 while the ready bit is set, else 0.
void DialogueSequencer_22_IsReady(OBJ_tdst_GameObject* object, i32* out);
// The companion's line, message 116 to the third voice, her walk to the
// object at 92.
void DialogueSequencer_22_Regroup(OBJ_tdst_GameObject* object);
