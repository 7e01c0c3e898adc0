// Dialogue sequencer 01: four lines of the third voice from banks 10202 and
// 10301, one per sector channel (values 0-4), each kept to once per game by
// a story bit; a fifth channel tells a level object on which side the hero
// left its sector.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ01_C_Inside = 0;     // channels the hero is inside
constexpr u32 DLGSEQ01_C_Running = 4;    // bit 3: phase 3
constexpr u32 DLGSEQ01_C_Entered = 8;    // channels entered once
constexpr u32 DLGSEQ01_C_OwnerKey = 12;  // factory key
constexpr u32 DLGSEQ01_C_Hero = 16;      // object: actor slot 0

// The level object told the exit side of channel 4, and its int.
constexpr u32 DLGSEQ01_C_ExitObjectKey = 0x0B004619u;
constexpr u32 DLGSEQ01_C_ExitSide = 496;

extern const MOD_tdst_Model DLGSEQ01_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ01_gst_Member;

// Table routines (rows 140-145 of the model link table).
int DialogueSequencer_01_HandleMessages();
int DialogueSequencer_01_Shutdown();
int DialogueSequencer_01_StartUp();
int DialogueSequencer_01_RunPhases();
int DialogueSequencer_01_Store();

// Procedures on the sequencer object (the restore also serves another
// model of the same layout).
void DialogueSequencer_01_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_01_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_01_RestoreState(OBJ_tdst_GameObject* object);
