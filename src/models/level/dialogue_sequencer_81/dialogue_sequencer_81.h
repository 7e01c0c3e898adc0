// Dialogue sequencer 81: the scene of voice banks 810101-810202 over ten
// sector channel values (0-9 themselves, six with actions) and five
// one-shots, with two short timed phases; the companion interacts with an
// object of the listener hub's key table and shows or hides the objects on
// its bones.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ81_C_OneShot = 0;     // one-shots received
constexpr u32 DLGSEQ81_C_Inside = 4;      // channels the hero is inside
constexpr u32 DLGSEQ81_C_Running = 8;     // bits 2, 3: phases
constexpr u32 DLGSEQ81_C_Entered = 12;    // channels entered once
constexpr u32 DLGSEQ81_C_Time0 = 16;      // float: start of phases 2 and 3 (stored as it is)
constexpr u32 DLGSEQ81_C_OwnerKey = 20;   // factory key
constexpr u32 DLGSEQ81_C_Ref0 = 28;       // objects o_Ref0 ... o_Ref4 at 28 + 4k
constexpr u32 DLGSEQ81_C_Hero = 48;       // object: actor slot 0
constexpr u32 DLGSEQ81_C_Companion = 52;  // object: actor slot 1

extern const MOD_tdst_Model DLGSEQ81_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ81_gst_Member;

// Table routines (rows 163-167 of the model link table).
int DialogueSequencer_81_HandleMessages();
int DialogueSequencer_81_Shutdown();
int DialogueSequencer_81_StartUp();
int DialogueSequencer_81_RunPhases();

// Procedures on the sequencer object.
void DialogueSequencer_81_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_81_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_81_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_81_RestoreState(OBJ_tdst_GameObject* object);
