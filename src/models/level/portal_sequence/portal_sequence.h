// The portal sequence: the hero passes entries in a set order; each entry
// flashes the screen and sends him to its arrival point, a wrong one sends
// him back to the start (or to the checkpoint once he passed it). A voice
// calls from the current stage, audible only near it, and a dialogue plays
// when the last stage is reached.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// The stage table's columns.
enum PORTALSEQ_Column : i32 {
  PORTALSEQ_C_Entry = 0,      // the object the hero touches
  PORTALSEQ_C_Direction = 1,  // the direction reference
  PORTALSEQ_C_Arrival = 2,    // the arrival point
  PORTALSEQ_C_Voice = 3,      // the voice object
  PORTALSEQ_C_SoftBody = 4,   // the soft-body object (optional)
};
constexpr i32 PORTALSEQ_C_Rows = 17, PORTALSEQ_C_Columns = 5;

struct PORTALSEQ_tdst_Vars {
  i32 i_Stage;             // +0 stages passed; -1 after a wrong entry
  i32 b_TeleportPending;   // +4 a teleport was made; the next run of the teleport routine frees the hero
  i32 b_Done;              // +8 the sequence is complete
  i32 i_DialogueStage;     // +12 stage at which the dialogue starts; then the dialogue's part
  i32 b_BeforeCheckpoint;  // +16 1 until the checkpoint stage is reached
  i32 i_ChatterLine;       // +20 next numbered hero line, 0-14
  float f_LastTeleport;    // +24 game time of the last return teleport
  MOD_tdst_Array2<MOD_tdst_ObjRef, PORTALSEQ_C_Rows, PORTALSEQ_C_Columns> ao_Stages;  // +28 (column, row)
  i32 i_Unused376;                   // +376
  MOD_tdst_Array1<i32, 8> ai_Order;  // +380 (+384..+412) row of the stage table used at each stage
  i32 i_NearSound;                   // +416 loop sound of the voice object
  MOD_tdst_ObjRef o_CheckpointLook;  // +420
  i32 b_NearSoundOn;                 // +424
  i32 i_ReturnSound;                 // +428 played on the hero at a return teleport
  i32 i_Checkpoint;                  // +432 stage of the checkpoint
  i32 i_Unused436;                   // +436
  i32 i_FinishSound;                 // +440 played on the hero when the sequence completes
  MOD_tdst_ObjRef o_Start;           // +444
  MOD_tdst_ObjRef o_FinishPoint;     // +448
  i32 i_Unused452;                   // +452
  MOD_tdst_Array1<i32, 8> ai_ExitRow;  // +456 (+460..+488) arrival row of each stage; negative ends
  MOD_tdst_ObjRef o_Finish;            // +492
  i32 i_LoopSound;                     // +496 play of the voice object's loop, -1 none
  MOD_tdst_ObjRef o_Checkpoint;        // +500
  MOD_tdst_ObjRef o_DialogueTrigger;   // +504
  MOD_tdst_ObjRef o_StartLook;         // +508
  MOD_tdst_ObjRef o_Hero;              // +512
};
static_assert(offsetof(PORTALSEQ_tdst_Vars, f_LastTeleport) == 24);
static_assert(offsetof(PORTALSEQ_tdst_Vars, ao_Stages) == 28);
static_assert(offsetof(PORTALSEQ_tdst_Vars, ai_Order) == 380);
static_assert(offsetof(PORTALSEQ_tdst_Vars, i_NearSound) == 416);
static_assert(offsetof(PORTALSEQ_tdst_Vars, o_FinishPoint) == 448);
static_assert(offsetof(PORTALSEQ_tdst_Vars, ai_ExitRow) == 456);
static_assert(offsetof(PORTALSEQ_tdst_Vars, o_Finish) == 492);
static_assert(offsetof(PORTALSEQ_tdst_Vars, o_Hero) == 512);

extern const MOD_tdst_Model PORTALSEQ_gst_Model;
inline PORTALSEQ_tdst_Vars* PortalSequence_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<PORTALSEQ_tdst_Vars>(PORTALSEQ_gst_Model, instance);
}

constexpr u32 PORTALSEQ_C_MessagesKey = 0x70000315u;
constexpr u32 PORTALSEQ_C_ReapplyKey = 0x70001f6bu;
constexpr u32 PORTALSEQ_C_InitKey = 0x70000318u;
constexpr u32 PORTALSEQ_C_TeleportKey = 0x7000031du;
constexpr u32 PORTALSEQ_C_ChatterKey = 0x700004d1u;
constexpr u32 PORTALSEQ_C_StoreHeroKey = 0x700004d3u;
constexpr u32 PORTALSEQ_C_DialogueKey = 0x700004d5u;
constexpr u32 PORTALSEQ_C_ExchangeKey = 0x700004dau;
constexpr u32 PORTALSEQ_C_NearSoundKey = 0x700023aeu;
// The hero object, told of every teleport.
constexpr u32 PORTALSEQ_C_HeroObjectKey = 0xcc000431u;
// The exchange's bank (line 0 the hero's, 1 the voice's) and the bank of the
// numbered lines and the dialogue.
constexpr i32 PORTALSEQ_C_ExchangeBank = 760101, PORTALSEQ_C_LinesBank = 760100;

int PortalSequence_Messages();
int PortalSequence_Reapply();
int PortalSequence_Init();
int PortalSequence_Teleport();
int PortalSequence_Chatter();
int PortalSequence_StoreHero();
int PortalSequence_Dialogue();
int PortalSequence_Exchange();
int PortalSequence_NearSound();

// {2, 241} to the hero object: value 2 on entry, 4 on arrival; the object
// field the direction reference, vector 2 its sight.
void PortalSequence_Notify(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* object, i32 bArrival);
// (110, 0) to o_Finish.
void PortalSequence_SignalFinish(OBJ_tdst_GameObject* self);
// The soft bodies of stage n's entry row pushed along the travel, those of
// its arrival row pushed back.
void PortalSequence_PushSoftBodies(OBJ_tdst_GameObject* self, i32 stage);
// Every soft body from the row to the last still, back on its anchors.
void PortalSequence_ResetSoftBodies(OBJ_tdst_GameObject* self, i32 firstRow);
// The soft bodies reset, then the pushes of every stage passed again.
void PortalSequence_ReapplyPushes(OBJ_tdst_GameObject* self);
