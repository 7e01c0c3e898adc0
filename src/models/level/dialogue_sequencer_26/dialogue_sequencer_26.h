// Dialogue sequencer 26: the scene of voice bank 260101 over six sector
// channels and six one-shots (values from 2600), with one timed phase in
// which the companion walks a short route. Its state lives in int arrays
// and is never stored: a reload plays the scene again.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables (an array has one header word,
// then its elements).
constexpr u32 DLGSEQ26_C_Inside = 0;         // int array of 6: inside channel i
constexpr u32 DLGSEQ26_C_PhaseRunning = 36;  // int: the phase runs
constexpr u32 DLGSEQ26_C_EnteredTime = 56;   // float array of 6: time of channel i's first entry
constexpr u32 DLGSEQ26_C_OneShot = 112;      // int array of 6: one-shot i came
constexpr u32 DLGSEQ26_C_Entered = 168;      // int array of 6: channel i entered once
constexpr u32 DLGSEQ26_C_Interacted = 196;   // int: channel 2's interaction was done
constexpr u32 DLGSEQ26_C_Time0 = 200;        // float: start of the phase
constexpr u32 DLGSEQ26_C_Ref0 = 208;         // objects o_Ref0 ... o_Ref5 at 208 + 4k
constexpr u32 DLGSEQ26_C_Hero = 232;         // object: actor slot 0
constexpr u32 DLGSEQ26_C_Companion = 236;    // object: actor slot 1
constexpr u32 DLGSEQ26_C_Moved = 240;        // int: the phase's first move was done

// Byte position of element i of an array variable.
constexpr u32 DLGSEQ26_Element(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

extern const MOD_tdst_Model DLGSEQ26_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ26_gst_Member;

// Table routines (rows 135-139 of the model link table).
int DialogueSequencer_26_HandleMessages();
int DialogueSequencer_26_RunPhases();
int DialogueSequencer_26_Shutdown();
int DialogueSequencer_26_StartUp();

// Procedures on the sequencer object.
void DialogueSequencer_26_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_26_OneShot(OBJ_tdst_GameObject* object, i32 n);
