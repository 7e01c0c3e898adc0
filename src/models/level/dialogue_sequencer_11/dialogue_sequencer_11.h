// Dialogue sequencer 11: the scene of voice banks 1101xx-1102xx (and three
// lines of bank 450101) over thirteen sector channels and five one-shots
// (values from 1100). It reads and writes progress ints of the game-state
// object, keeps its third-voice lines to once per game by story bits, waits
// for the hero to be available before he speaks, and hides the objects on
// the companion's bones at start-up.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ11_C_OneShot = 4;     // one-shots received
constexpr u32 DLGSEQ11_C_Inside = 8;      // channels the hero is inside
constexpr u32 DLGSEQ11_C_Running = 12;    // phases 0, 1, 6, 7, 11
constexpr u32 DLGSEQ11_C_Said = 16;       // bits 0, 2
constexpr u32 DLGSEQ11_C_Time0 = 20;      // float: start of phases 0 and 11
constexpr u32 DLGSEQ11_C_Entered = 24;    // channels entered once
constexpr u32 DLGSEQ11_C_Time1 = 28;      // float: start of phase 1
constexpr u32 DLGSEQ11_C_OwnerKey = 36;   // factory key
constexpr u32 DLGSEQ11_C_Ref0 = 44;       // objects o_Ref0 ... o_Ref9 at 44 + 4k
constexpr u32 DLGSEQ11_C_Hero = 84;       // object: actor slot 0
constexpr u32 DLGSEQ11_C_Companion = 88;  // object: actor slot 1

// Ints of the game-state object.
constexpr u32 DLGSEQ11_C_Progress = 180, DLGSEQ11_C_ProgressMode = 208, DLGSEQ11_C_Stage = 232,
              DLGSEQ11_C_Talk = 236;

extern const MOD_tdst_Model DLGSEQ11_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ11_gst_Member;

// Table routines (rows 152-157 of the model link table).
int DialogueSequencer_11_HandleMessages();
int DialogueSequencer_11_RunPhases();
int DialogueSequencer_11_Shutdown();
int DialogueSequencer_11_StartUp();
int DialogueSequencer_11_Store();

// Procedures on the sequencer object.
void DialogueSequencer_11_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_11_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_11_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_11_RestoreState(OBJ_tdst_GameObject* object);
