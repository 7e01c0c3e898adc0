// Dialogue sequencer 51: the long companion scene of voice banks
// 510201-510502 over thirty sector channels and nineteen one-shots (values
// from 5100). The companion is walked to objects, placed at markers, sent to
// carry out interactions that the listener hub holds under keys, or made to
// follow the hero; five timed phases follow up. An interaction that a store
// interrupted is resumed on the first handler run after the restore, and
// the listener hub may ask whether such a resume is due.
#pragma once
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 DLGSEQ51_C_Time0 = 0;           // float: start of the running timed step
constexpr u32 DLGSEQ51_C_OneShot = 4;         // one-shots received
constexpr u32 DLGSEQ51_C_Inside = 8;          // channels the hero is inside
constexpr u32 DLGSEQ51_C_Running = 12;        // bits 11, 14, 16: phases
constexpr u32 DLGSEQ51_C_Running2 = 16;       // bits 11 and 24: phases A and B
constexpr u32 DLGSEQ51_C_Said = 20;           // lines and moves done; bits 12, 13 resumes due
constexpr u32 DLGSEQ51_C_Entered = 24;        // channels entered once
constexpr u32 DLGSEQ51_C_Notify24 = 28;       // object told by channel 24
constexpr u32 DLGSEQ51_C_Notify16 = 32;       // object told by one-shot 16
constexpr u32 DLGSEQ51_C_Notify7 = 36;        // object told by channel 7
constexpr u32 DLGSEQ51_C_OwnerKey = 40;       // factory key
constexpr u32 DLGSEQ51_C_ResumePending = 44;  // int: resume at the next handler run
constexpr u32 DLGSEQ51_C_Ref0 = 52;           // objects o_Ref0 ... o_Ref29 at 52 + 4k
constexpr u32 DLGSEQ51_C_Hero = 172;          // object: actor slot 0
constexpr u32 DLGSEQ51_C_Notify11 = 176;      // object told by phase 11
constexpr u32 DLGSEQ51_C_Companion = 180;     // object: actor slot 1
constexpr u32 DLGSEQ51_C_Notify22 = 184;      // object told by channel 22
constexpr i32 DLGSEQ51_C_NbRefs = 30;

// The model key under which the listener hub asks IsReady.
constexpr u32 DLGSEQ51_C_ModelKey = 0x640014DAu;

extern const MOD_tdst_Model DLGSEQ51_gst_Model;
extern const DLGSEQ_tdst_Member DLGSEQ51_gst_Member;

// Table routines (rows 266-271 of the model link table).
int DialogueSequencer_51_HandleMessages();
int DialogueSequencer_51_RunPhases();
int DialogueSequencer_51_Shutdown();
int DialogueSequencer_51_StartUp();
int DialogueSequencer_51_Store();

// Procedures on the sequencer object.
void DialogueSequencer_51_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on);
void DialogueSequencer_51_OneShot(OBJ_tdst_GameObject* object, i32 n);
// The interrupted interaction taken up again: with said bit 12 the
// companion placed at o_Ref0 and one-shot 3 marked; else with said bit 13
// placed at o_Ref4 and one-shot 11 played and marked. The bit is cleared.
void DialogueSequencer_51_Resume(OBJ_tdst_GameObject* object);
// Said bit 12 = the interaction of hub key 5103 began and one-shot 3 has not
// come; bit 13 = the one of hub key 5111 began and one-shot 11 has not come.
void DialogueSequencer_51_UpdateResumeBits(OBJ_tdst_GameObject* object);
// out = 1 while said bit 12 or 13 is set, else 0.
void DialogueSequencer_51_IsReady(OBJ_tdst_GameObject* object, i32* out);
// The resume bits brought up to date, then the slots, under the owner key.
void DialogueSequencer_51_StoreState(OBJ_tdst_GameObject* object);
void DialogueSequencer_51_RestoreState(OBJ_tdst_GameObject* object);
