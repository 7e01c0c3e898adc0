// Dialogue sequencer 72: five sector channels and four one-shots (values
// from 7200) of voice bank 720101 with orders to the companion, gated by bit
// 18 of the actor manager's flag word.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ72_C_OneShot = 0;    // one-shots received
constexpr u32 DLGSEQ72_C_Inside = 4;     // channels the hero is inside
constexpr u32 DLGSEQ72_C_Said = 8;       // bit 0: channel 1 entered after one-shot 0
constexpr u32 DLGSEQ72_C_Entered = 12;   // channels entered once
constexpr u32 DLGSEQ72_C_OwnerKey = 16;  // factory key
constexpr u32 DLGSEQ72_C_Ref24 = 24, DLGSEQ72_C_Ref28 = 28, DLGSEQ72_C_Ref32 = 32;  // objects: places and targets
constexpr u32 DLGSEQ72_C_Hero = 36;       // object: actor slot 0
constexpr u32 DLGSEQ72_C_Companion = 40;  // object: actor slot 1

// The actor manager's key and the gate's bits.
constexpr u32 DLGSEQ72_C_ActorManagerKey = 0x080003B6u;
constexpr i32 DLGSEQ72_C_GateBit = 18, DLGSEQ72_C_ClearedBit = 25;

extern const MOD_tdst_Model DLGSEQ72_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ72_gst_Member;

// Table routines (rows 177-181 of the model link table).
int DialogueSequencer_72_HandleMessages();
int DialogueSequencer_72_Shutdown();
int DialogueSequencer_72_StartUp();
int DialogueSequencer_72_Store();

// Procedures on the sequencer object.
void DialogueSequencer_72_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_72_OneShot(OBJ_tdst_GameObject* object, i32 n);
void DialogueSequencer_72_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_72_RestoreState(OBJ_tdst_GameObject* object);
