// Dialogue sequencer 74: a short scene of voice bank 740101 over six sector
// channels and one one-shot (values from 7400): the companion follows the
// hero or walks to an object, remarks on the hero's moves, and repeats a
// hint at most twice while its phase runs.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ74_C_HintCount = 0;   // float: hints given (0, 1, 2)
constexpr u32 DLGSEQ74_C_OneShot = 4;     // one-shots received
constexpr u32 DLGSEQ74_C_Inside = 8;      // channels the hero is inside
constexpr u32 DLGSEQ74_C_Stored12 = 12;   // int: kept in the factory only
constexpr u32 DLGSEQ74_C_Running = 16;    // bit 2: the hint phase
constexpr u32 DLGSEQ74_C_Said = 20;       // bit 1 ends the hint phase (set from outside)
constexpr u32 DLGSEQ74_C_Time0 = 24;      // float: start of the phase, then time of the last hint
constexpr u32 DLGSEQ74_C_Entered = 28;    // channels entered once
constexpr u32 DLGSEQ74_C_OwnerKey = 32;   // factory key
constexpr u32 DLGSEQ74_C_Ref0 = 40;       // object: where the companion walks
constexpr u32 DLGSEQ74_C_Hero = 44;       // object: actor slot 0
constexpr u32 DLGSEQ74_C_Companion = 48;  // object: actor slot 1

extern const MOD_tdst_Model DLGSEQ74_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ74_gst_Member;

// Table routines (rows 123-128 of the model link table).
int DialogueSequencer_74_HandleMessages();
int DialogueSequencer_74_RunPhases();
int DialogueSequencer_74_Shutdown();
int DialogueSequencer_74_StartUp();
int DialogueSequencer_74_Store();

// Procedures on the sequencer object.
void DialogueSequencer_74_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_74_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_74_Phase2(OBJ_tdst_GameObject* object);
void DialogueSequencer_74_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_74_RestoreState(OBJ_tdst_GameObject* object);
