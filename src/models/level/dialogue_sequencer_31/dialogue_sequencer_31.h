// Dialogue sequencer 31: the scene of voice banks 310101 and 310201 over six
// sector channels and two one-shots (values from 3100): the companion is
// placed and walks between marked objects while the hero and the companion
// talk in four timed phases.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ31_C_Time0 = 0;         // float: start of phase 0
constexpr u32 DLGSEQ31_C_OneShot = 4;       // one-shots received
constexpr u32 DLGSEQ31_C_Inside = 8;        // channels the hero is inside
constexpr u32 DLGSEQ31_C_Running = 16;      // phases 0-3
constexpr u32 DLGSEQ31_C_Said = 20;         // moves and lines done: bits 0, 1, 3, 5, 6
constexpr u32 DLGSEQ31_C_Time1 = 24;        // float: start of phase 1
constexpr u32 DLGSEQ31_C_Entered = 28;      // channels entered once
constexpr u32 DLGSEQ31_C_Time2 = 32;        // float: start of phase 2
constexpr u32 DLGSEQ31_C_Phase3Armed = 36;  // int: phase 3 may speak
constexpr u32 DLGSEQ31_C_Notify = 40;       // object: told by channel 0
constexpr u32 DLGSEQ31_C_OwnerKey = 44;     // factory key
constexpr u32 DLGSEQ31_C_Ref0 = 52;         // objects o_Ref0 ... o_Ref5 at 52 + 4k
constexpr u32 DLGSEQ31_C_Hero = 76;         // object: actor slot 0
constexpr u32 DLGSEQ31_C_Companion = 80;    // object: actor slot 1

extern const MOD_tdst_Model DLGSEQ31_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ31_gst_Member;

// Table routines (rows 117-122 of the model link table).
int DialogueSequencer_31_HandleMessages();
int DialogueSequencer_31_RunPhases();
int DialogueSequencer_31_Shutdown();
int DialogueSequencer_31_StartUp();
int DialogueSequencer_31_Store();

// Procedures on the sequencer object.
void DialogueSequencer_31_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_31_OneShot(OBJ_tdst_GameObject* object, i32 n);
// One-shot 0: the hero's line.
void DialogueSequencer_31_OneShot0(OBJ_tdst_GameObject* object);
void DialogueSequencer_31_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_31_RestoreState(OBJ_tdst_GameObject* object);
