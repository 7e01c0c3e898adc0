// Dialogue sequencer 62: two sector channels (6200-6204 accepted) and two
// one-shots (6200-6201) of voice banks 620101, 620102 and 620201, lines
// only. It handles no leave message, and it reads a message's type before
// its id.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ62_C_Flags = 0;      // bit word from the data; stored
constexpr u32 DLGSEQ62_C_OneShot = 4;    // one-shots received
constexpr u32 DLGSEQ62_C_Inside = 8;     // channels the hero is inside (never cleared)
constexpr u32 DLGSEQ62_C_Timer = 12;     // float: a game time from the data; stored relative
constexpr u32 DLGSEQ62_C_Entered = 16;   // channels entered once
constexpr u32 DLGSEQ62_C_OwnerKey = 20;  // factory key
constexpr u32 DLGSEQ62_C_Hero = 24;      // object: actor slot 0

extern const MOD_tdst_Model DLGSEQ62_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ62_gst_Member;

// Table routines (rows 186-191 of the model link table).
int DialogueSequencer_62_HandleMessages();
int DialogueSequencer_62_Shutdown();
int DialogueSequencer_62_StartUp();
int DialogueSequencer_62_Idle();
int DialogueSequencer_62_Store();

// Procedures on the sequencer object.
void DialogueSequencer_62_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_62_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_62_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_62_RestoreState(OBJ_tdst_GameObject* object);
