// Dialogue sequencer 02: one one-shot (value 200) that has the third voice
// speak one line off-screen, once per game by a story bit.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ02_C_OneShot = 0;   // one-shots received
constexpr u32 DLGSEQ02_C_OwnerKey = 4;  // factory key
constexpr u32 DLGSEQ02_C_Hero = 8;      // object: actor slot 0

extern const MOD_tdst_Model DLGSEQ02_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ02_gst_Member;

// Table routines (rows 261-265 of the model link table).
int DialogueSequencer_02_HandleMessages();
int DialogueSequencer_02_Shutdown();
int DialogueSequencer_02_StartUp();
int DialogueSequencer_02_Store();

// Procedures on the sequencer object.
void DialogueSequencer_02_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_02_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_02_RestoreState(OBJ_tdst_GameObject* object);
