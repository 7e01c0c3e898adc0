// Dialogue sequencer 73: the scene of voice banks 730101-730103 over six
// sector channels and six one-shots (values from 7300), with one timed
// reminder. Whenever the actor manager's flag 25 is found clear, channels 0
// and 5 may play again; channel 0 clears the manager's flag 18.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ73_C_OneShot = 0;     // one-shots received
constexpr u32 DLGSEQ73_C_Inside = 4;      // channels the hero is inside
constexpr u32 DLGSEQ73_C_Running = 12;    // bit 3: the reminder
constexpr u32 DLGSEQ73_C_Said = 16;       // bits 0, 1: exchanges of channels 5 and 4
constexpr u32 DLGSEQ73_C_Time0 = 20;      // float: start of the reminder
constexpr u32 DLGSEQ73_C_Entered = 24;    // channels entered once
constexpr u32 DLGSEQ73_C_OwnerKey = 28;   // factory key
constexpr u32 DLGSEQ73_C_Ref0 = 36;       // objects o_Ref0 ... o_Ref4 at 36 + 4k
constexpr u32 DLGSEQ73_C_Hero = 56;       // object: actor slot 0
constexpr u32 DLGSEQ73_C_Companion = 60;  // object: actor slot 1

// The actor manager and its two flags.
constexpr u32 DLGSEQ73_C_ActorManagerKey = 0x080003B6u;
constexpr i32 DLGSEQ73_C_ReplayFlag = 25, DLGSEQ73_C_ClearedFlag = 18;

extern const MOD_tdst_Model DLGSEQ73_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ73_gst_Member;

// Table routines (rows 146-151 of the model link table).
int DialogueSequencer_73_HandleMessages();
int DialogueSequencer_73_RunPhases();
int DialogueSequencer_73_Shutdown();
int DialogueSequencer_73_StartUp();
int DialogueSequencer_73_Store();

// Procedures on the sequencer object.
void DialogueSequencer_73_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_73_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_73_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_73_RestoreState(OBJ_tdst_GameObject* object);
