// Dialogue sequencer 24: the scene of voice series 24 over 31 sector
// channels and 30 one-shots (values from 2400), heard only while bit 9 of
// the actor manager's flag word is set. Channel 3 has a repeat-entry
// action; six channels and one one-shot run timed phases, two of them
// counting how often the hero leaves an action; channel 24's phase closes
// sequencer 22's gate (bit 8). A store taken in the middle of two moves
// marks them for a resume step on the first handler run after a restore,
// and the first of them makes the listener hub see the scene as ready.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ24_C_Ch26Count = 0;       // int: leaves of action 593 while channel 26 runs
constexpr u32 DLGSEQ24_C_OneShot = 4;         // one-shots received
constexpr u32 DLGSEQ24_C_Inside = 8;          // channels the hero is inside
constexpr u32 DLGSEQ24_C_Ch2Count = 12;       // int: leaves of action 88 while channel 2 runs
constexpr u32 DLGSEQ24_C_RunningOneShot = 16; // bit 8: one-shot 8's phase
constexpr u32 DLGSEQ24_C_Running = 20;        // channel phases running
constexpr u32 DLGSEQ24_C_Said = 24;           // lines and moves done; bits 22 and 0 the resume marks
constexpr u32 DLGSEQ24_C_PhaseTime = 28;      // float: start of the phases of channels 3, 13 and one-shot 8
constexpr u32 DLGSEQ24_C_Entered = 32;        // channels entered once
constexpr u32 DLGSEQ24_C_StoredTime = 36;     // float: stored and restored only
constexpr u32 DLGSEQ24_C_OwnerKey = 44;       // factory key
constexpr u32 DLGSEQ24_C_ResumePending = 48;  // int: run the resume step at the next handler run
constexpr u32 DLGSEQ24_C_Ref0 = 56;           // objects R56 ... R132 at 56 + 4k
constexpr i32 DLGSEQ24_C_NbRefs = 20;
constexpr u32 DLGSEQ24_C_Hero = 136;       // object: actor slot 0
constexpr u32 DLGSEQ24_C_Companion = 140;  // object: actor slot 1

// The actor manager's key, the gate's bit and the bit of sequencer 22's
// gate that channel 24's phase clears.
constexpr u32 DLGSEQ24_C_ActorManagerKey = 0x080003B6u;
constexpr i32 DLGSEQ24_C_GateBit = 9;
constexpr i32 DLGSEQ24_C_NextGateBit = 8;
// The model key under which the listener hub asks IsReady.
constexpr u32 DLGSEQ24_C_ModelKey = 0x64000818u;

extern const MOD_tdst_Model DLGSEQ24_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ24_gst_Member;

// Table routines (rows 212-217 of the model link table).
int DialogueSequencer_24_HandleMessages();
int DialogueSequencer_24_RunPhases();
int DialogueSequencer_24_Shutdown();
int DialogueSequencer_24_StartUp();
int DialogueSequencer_24_Store();

// Procedures on the sequencer object.
void DialogueSequencer_24_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_24_OneShot(OBJ_tdst_GameObject* object, i32 n);
// With an owner key: the resume marks brought up to date, then the slots.
void DialogueSequencer_24_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_24_RestoreState(OBJ_tdst_GameObject* object);
// Said 22 = said 27 and one-shot 17 not come; said 0 = said 28 and
// one-shot 14 not come.
void DialogueSequencer_24_UpdateResume(OBJ_tdst_GameObject* object);
// The moves the resume marks stand for: one-shot 17's, then the walk to the
// hub object of key 2425 with one-shot 14's (kept while the hub has none).
void DialogueSequencer_24_Resume(OBJ_tdst_GameObject* object);
// out = 1 while said 22 is set, else 0.
void DialogueSequencer_24_IsReady(OBJ_tdst_GameObject* object, i32* out);
// out = how many of said 13, 14 and 15 (the hero inside areas 2-4) are set.
void DialogueSequencer_24_CountAreasInside(OBJ_tdst_GameObject* object, i32* out);
