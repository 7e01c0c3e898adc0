// Dialogue sequencer 25: the longest scene of voice series 25 (and bank
// 260101) over 45 sector channels and 25 one-shots (values from 2500). Its
// bit sets have 64 bits, each kept in a low and a high word; the low halves
// and two start times are stored under its own owner key, the high halves and
// the other two times in the factory data of a second object, the state
// holder. Channel phases and one-shot phases run side by side; a resume step
// replays one-shot 19 on the first handler run after a restore. Entering
// channel 1 closes the message gate of dialogue sequencer 24 (bit 9 of the
// actor manager's flag word).
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ25_C_Ch16Time = 0;            // float: channel 16 found the companion near the hero
constexpr u32 DLGSEQ25_C_Ch20Time = 4;            // float: channel 20's signal (0 = not yet)
constexpr u32 DLGSEQ25_C_RunningOneShotHi = 8;    // high word of the one-shot phases running
constexpr u32 DLGSEQ25_C_RunningHi = 12;          // high word of the channel phases running
constexpr u32 DLGSEQ25_C_OneShotHi = 16;          // high word of the one-shots received
constexpr u32 DLGSEQ25_C_OneShotLo = 20;          // one-shots received, bits 0-31
constexpr u32 DLGSEQ25_C_InsideHi = 24;           // high word of the channels the hero is inside
constexpr u32 DLGSEQ25_C_InsideLo = 28;           // channels the hero is inside, bits 0-31
constexpr u32 DLGSEQ25_C_RunningOneShotLo = 32;   // one-shot phases running, bits 0-31
constexpr u32 DLGSEQ25_C_RunningLo = 36;          // channel phases running, bits 0-31
constexpr u32 DLGSEQ25_C_EnteredHi = 40;          // high word of the channels entered
constexpr u32 DLGSEQ25_C_SaidHi = 44;             // high word of the lines and moves done
constexpr u32 DLGSEQ25_C_SaidLo = 48;             // lines and moves done, bits 0-31; bit 21 resume
constexpr u32 DLGSEQ25_C_PhaseTimeA = 52;         // float: start of several phases
constexpr u32 DLGSEQ25_C_EnteredLo = 56;          // channels entered, bits 0-31
constexpr u32 DLGSEQ25_C_PhaseTimeB = 60;         // float: start of several phases
constexpr u32 DLGSEQ25_C_StateHolder = 64;        // object: keeps the high half of the state
constexpr u32 DLGSEQ25_C_Notify206A = 68;         // object: told by channel 20's watch
constexpr u32 DLGSEQ25_C_OwnerKey = 72;           // factory key of the low half
constexpr u32 DLGSEQ25_C_ResumePending = 76;      // int: resume on the next handler run
constexpr u32 DLGSEQ25_C_Refs = 84;               // objects: thirty places and targets at 84 + 4k
constexpr i32 DLGSEQ25_C_NbRefs = 30;
constexpr u32 DLGSEQ25_C_Hero = 204;              // object: actor slot 0
constexpr u32 DLGSEQ25_C_Companion = 208;         // object: actor slot 1
constexpr u32 DLGSEQ25_C_Notify206B = 212;        // object: told by channel 12

// The actor manager's key and the bit of its flag word that channel 1 clears
// (the message gate of dialogue sequencer 24).
constexpr u32 DLGSEQ25_C_ActorManagerKey = 0x080003B6u;
constexpr i32 DLGSEQ25_C_Gate24Bit = 9;
// The id of the message sent by channels 12 and 20.
constexpr i32 DLGSEQ25_C_NotifyId = 206;
// The said bit of a pending resume.
constexpr i32 DLGSEQ25_C_ResumeBit = 21;

extern const MOD_tdst_Model DLGSEQ25_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ25_gst_Member;

// Table routines (rows 206-211 of the model link table). The shutdown gives
// back the run code of destroying the state holder.
int DialogueSequencer_25_HandleMessages();
int DialogueSequencer_25_RunPhases();
int DialogueSequencer_25_Shutdown();
int DialogueSequencer_25_StartUp();
int DialogueSequencer_25_Store();

// Procedures on the sequencer object.
void DialogueSequencer_25_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_25_OneShot(OBJ_tdst_GameObject* object, i32 n);
// The low half under the owner key (with the resume bit brought up to date
// first), then the high half in the state holder; each half only where its
// key or its holder is there.
void DialogueSequencer_25_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_25_RestoreState(OBJ_tdst_GameObject* object);
// Said bit 21 = said bit 18 set and one-shot 19 not come.
void DialogueSequencer_25_UpdateResume(OBJ_tdst_GameObject* object);
// With said bit 21 set: the companion placed at the object at 160, one-shot
// 19's action and its received bit, the said bit cleared.
void DialogueSequencer_25_Resume(OBJ_tdst_GameObject* object);

// The 64-bit sets: bit n of the low word for n < 32, bit n - 32 of the high
// word above. A test gives the bit itself (bit 63 is 0x80000000), not 1; a
// set sets (on non-zero) or clears. Bits outside 0-63 test as 0 and change
// nothing.
void DialogueSequencer_25_TestOneShot(OBJ_tdst_GameObject* object, i32* out, i32 n);
void DialogueSequencer_25_SetOneShot(OBJ_tdst_GameObject* object, i32 n, i32 on);
void DialogueSequencer_25_TestRunning(OBJ_tdst_GameObject* object, i32* out, i32 n);
void DialogueSequencer_25_SetRunning(OBJ_tdst_GameObject* object, i32 n, i32 on);
void DialogueSequencer_25_TestInside(OBJ_tdst_GameObject* object, i32* out, i32 n);
void DialogueSequencer_25_SetInside(OBJ_tdst_GameObject* object, i32 n, i32 on);
void DialogueSequencer_25_TestSaid(OBJ_tdst_GameObject* object, i32* out, i32 n);
void DialogueSequencer_25_SetSaid(OBJ_tdst_GameObject* object, i32 n, i32 on);
void DialogueSequencer_25_TestEntered(OBJ_tdst_GameObject* object, i32* out, i32 n);
void DialogueSequencer_25_SetEntered(OBJ_tdst_GameObject* object, i32 n, i32 on);
void DialogueSequencer_25_TestRunningOneShot(OBJ_tdst_GameObject* object, i32* out, i32 n);
