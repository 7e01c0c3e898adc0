// Dialogue sequencer 35: the scene of voice banks 350100-350106 over
// thirteen sector channels and eight one-shots (values from 3500): channel
// actions and three channel phases, idle chatter of the hero every 5-15 s,
// and a ready bit with a ready action that puts the companion back at hub
// object 3502 when the scene is resumed.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ35_C_OneShot = 0;        // one-shots received
constexpr u32 DLGSEQ35_C_Inside = 4;         // channels the hero is inside
constexpr u32 DLGSEQ35_C_Running2 = 8;       // bit 6 while the chatter runs
constexpr u32 DLGSEQ35_C_Running = 12;       // bits 3, 4 and 7 while those channels' phases run
constexpr u32 DLGSEQ35_C_Said = 16;          // lines and moves done; bit 2 the ready bit
constexpr u32 DLGSEQ35_C_Time0 = 20;         // float: start of phases and of the chatter interval
constexpr u32 DLGSEQ35_C_Entered = 24;       // channels entered once
constexpr u32 DLGSEQ35_C_Ch7Time = 28;       // float: time of channel 7's exchange
constexpr u32 DLGSEQ35_C_ChatterRoll = 32;   // float: the last chatter draw
constexpr u32 DLGSEQ35_C_Notify = 36;        // object: told by channel 12
constexpr u32 DLGSEQ35_C_ChatterDelay = 40;  // float: seconds of the chatter interval
constexpr u32 DLGSEQ35_C_OwnerKey = 44;      // factory key
constexpr u32 DLGSEQ35_C_ReadyRequest = 48;  // int: run the ready action at the next handler run
// Objects: places and targets of the companion.
constexpr u32 DLGSEQ35_C_Ref56 = 56, DLGSEQ35_C_Ref60 = 60, DLGSEQ35_C_Ref64 = 64, DLGSEQ35_C_Ref68 = 68,
              DLGSEQ35_C_Ref72 = 72;
constexpr u32 DLGSEQ35_C_Hero = 76;       // object: actor slot 0
constexpr u32 DLGSEQ35_C_Companion = 80;  // object: actor slot 1
constexpr u32 DLGSEQ35_C_Notify2 = 84;    // object: told by one-shot 2

// The model key under which the listener hub asks IsReady.
constexpr u32 DLGSEQ35_C_ModelKey = 0x8A000006u;

extern const MOD_tdst_Model DLGSEQ35_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ35_gst_Member;

// Table routines (rows 170-175 of the model link table).
int DialogueSequencer_35_HandleMessages();
int DialogueSequencer_35_RunPhases();
int DialogueSequencer_35_StartUp();
int DialogueSequencer_35_Shutdown();
int DialogueSequencer_35_Store();

// Procedures on the sequencer object.
void DialogueSequencer_35_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_35_OneShot(OBJ_tdst_GameObject* object, i32 n);
// The ready action: with the companion and the ready bit set, the companion
// placed at hub object 3502 (when the hub has it), the move remembered and
// the ready bit cleared.
void DialogueSequencer_35_ReadyAction(OBJ_tdst_GameObject* object);
// The ready bit = the companion was sent to hub object 3502 (or channel 7's
// exchange was said) and one-shot 1 has not come.
void DialogueSequencer_35_UpdateReady(OBJ_tdst_GameObject* object);
// out = the ready bit's value in the said word (4 or 0).
void DialogueSequencer_35_IsReady(OBJ_tdst_GameObject* object, i32* out);
// The ready bit brought up to date, then the slots, under the owner key.
void DialogueSequencer_35_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_35_RestoreState(OBJ_tdst_GameObject* object);
