// Dialogue sequencer 12: two sector channels and two one-shots (values
// 1200-1201) of voice banks 120101 and 120102. Each channel's first entry
// starts a phase that speaks when the hero is free: channel 0's as soon as
// the hero is available inside it, channel 1's 8.5 s after the entry; the
// one-shots set game-state flags.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ12_C_OneShot = 0;    // one-shots received
constexpr u32 DLGSEQ12_C_Inside = 4;     // channels the hero is inside
constexpr u32 DLGSEQ12_C_Running = 8;    // bits 0 and 1 while the channels' phases run
constexpr u32 DLGSEQ12_C_Ch1Start = 12;  // float: game time of channel 1's first entry
constexpr u32 DLGSEQ12_C_Entered = 16;   // channels entered once
constexpr u32 DLGSEQ12_C_OwnerKey = 20;  // factory key
constexpr u32 DLGSEQ12_C_Hero = 24;      // object: actor slot 0

extern const MOD_tdst_Model DLGSEQ12_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ12_gst_Member;

// Table routines (rows 192-197 of the model link table).
int DialogueSequencer_12_HandleMessages();
int DialogueSequencer_12_Shutdown();
int DialogueSequencer_12_StartUp();
int DialogueSequencer_12_RunPhases();
int DialogueSequencer_12_Store();

// Procedures on the sequencer object.
void DialogueSequencer_12_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_12_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_12_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_12_RestoreState(OBJ_tdst_GameObject* object);
