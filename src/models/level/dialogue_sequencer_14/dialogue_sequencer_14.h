// Dialogue sequencer 14: two sector channels and two one-shots (values from
// 1400) that make the hero or the third voice say lines of banks 140101,
// 140102 and 450101; no phases, no companion.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ14_C_OneShot = 0;    // one-shots received
constexpr u32 DLGSEQ14_C_Inside = 4;     // channels the hero is inside
constexpr u32 DLGSEQ14_C_Entered = 8;    // channels entered once
constexpr u32 DLGSEQ14_C_OwnerKey = 12;  // factory key
constexpr u32 DLGSEQ14_C_Hero = 16;      // object: actor slot 0

extern const MOD_tdst_Model DLGSEQ14_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ14_gst_Member;
extern const MOD_tdst_LinkTable MOD_gst_DialogueSequencer14LinkTable;

// Table routines (rows 158-162 of the model link table).
int DialogueSequencer_14_HandleMessages();
int DialogueSequencer_14_Shutdown();
int DialogueSequencer_14_StartUp();
int DialogueSequencer_14_Store();

// Procedures on the sequencer object.
void DialogueSequencer_14_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_14_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_14_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_14_RestoreState(OBJ_tdst_GameObject* object);
