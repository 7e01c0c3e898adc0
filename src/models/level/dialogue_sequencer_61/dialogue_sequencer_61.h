// Dialogue sequencer 61: the scene of voice banks 610101-610202 over fifteen
// sector channels and seven one-shots (values from 6100): the companion is
// led through places, objects and an interaction, with lines of the hero,
// the companion and the third voice, four timed phases, and a ready state
// that the listener hub asks for and triggers.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ61_C_Time0 = 4;          // float: start of phase 10
constexpr u32 DLGSEQ61_C_OneShot = 8;        // one-shots received
constexpr u32 DLGSEQ61_C_Inside = 12;        // channels the hero is inside
constexpr u32 DLGSEQ61_C_Running2 = 16;      // bit 5: phase 5
constexpr u32 DLGSEQ61_C_Running = 20;       // bits 6, 7, 8, 10: phases
constexpr u32 DLGSEQ61_C_Said = 24;          // bit 1 ready; bits 2, 3 lines said
constexpr u32 DLGSEQ61_C_Time1 = 28;         // float: start of phases 7 and 8
constexpr u32 DLGSEQ61_C_Entered = 32;       // channels entered once
constexpr u32 DLGSEQ61_C_Time2 = 36;         // float: start of phase 5
constexpr u32 DLGSEQ61_C_OwnerKey = 40;      // factory key
constexpr u32 DLGSEQ61_C_ReadyRequest = 44;  // int: run the ready action at the next handler run
constexpr u32 DLGSEQ61_C_Ref0 = 52;          // objects o_Ref0 ... o_Ref10 at 52 + 4k
constexpr u32 DLGSEQ61_C_Hero = 96;          // object: actor slot 0
constexpr u32 DLGSEQ61_C_Companion = 100;    // object: actor slot 1

// The model key under which the listener hub asks IsReady.
constexpr u32 DLGSEQ61_C_ModelKey = 0x8A000292u;

extern const MOD_tdst_Model DLGSEQ61_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ61_gst_Member;

// Table routines (rows 129-134 of the model link table).
int DialogueSequencer_61_HandleMessages();
int DialogueSequencer_61_RunPhases();
int DialogueSequencer_61_Shutdown();
int DialogueSequencer_61_StartUp();
int DialogueSequencer_61_Store();

// Procedures on the sequencer object.
void DialogueSequencer_61_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_61_OneShot(OBJ_tdst_GameObject* object, i32 n);
// With the ready bit set: the companion placed at o_Ref7, one-shot 5's
// action and its received bit, the ready bit cleared.
void DialogueSequencer_61_ReadyAction(OBJ_tdst_GameObject* object);
// The ready bit = channel 6 was entered and one-shot 5 has not come.
void DialogueSequencer_61_UpdateReady(OBJ_tdst_GameObject* object);
// out = 1 while the ready bit is set, else 0.
void DialogueSequencer_61_IsReady(OBJ_tdst_GameObject* object, i32* out);
// The ready bit brought up to date, then the slots, under the owner key.
void DialogueSequencer_61_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_61_RestoreState(OBJ_tdst_GameObject* object);
