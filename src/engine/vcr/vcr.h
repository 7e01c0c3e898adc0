// The time recorder: samples the registered objects into ring-buffer event
// tracks while it records, and plays them backwards to rewind time.
//
// Times are 64-bit microseconds of the engine clock. Recorded durations are
// milliseconds (l_MicroPerUnit); the event player reads them as 1/60 s, so
// one real second is f_UnitsPerSecond event-track seconds.
#pragma once
#include "engine/eve/eve.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Kinds of an entry (ul_Kinds): one ring track each.
constexpr u32 VCR_C_Kind_Position = 0x0001;
constexpr u32 VCR_C_Kind_Rotation = 0x0002;
constexpr u32 VCR_C_Kind_Action = 0x0004;
constexpr u32 VCR_C_Kind_AI = 0x0008;
constexpr u32 VCR_C_Kind_Dynamics = 0x0010;
constexpr u32 VCR_C_Kind_FatherSnapshot = 0x0020;
constexpr u32 VCR_C_Kind_TrackStates = 0x0040;
constexpr u32 VCR_C_Kind_NotRecorded = 0x0080;
constexpr u32 VCR_C_Kind_Rope = 0x0100;
constexpr u32 VCR_C_Kind_Points = 0x0200;
constexpr u32 VCR_C_Kind_Blend = 0x0400;
constexpr u32 VCR_C_Kind_Layer = 0x0800;
constexpr u32 VCR_C_Kind_Father = 0x1000;
constexpr u32 VCR_C_Kind_Type31 = 0x2000;

// Kinds in track creation order.
constexpr u32 VCR_C_NbKinds = 13;
extern const u32 VCR_gaul_KindOrder[VCR_C_NbKinds];

// Recorder states.
constexpr i32 VCR_C_Off = 0;
constexpr i32 VCR_C_Recording = 1;
constexpr i32 VCR_C_Rewinding = 3;
constexpr i32 VCR_C_StopRequested = 4;
constexpr i32 VCR_C_RewindEnd = 5;
constexpr i32 VCR_C_Paused = 6;

constexpr u32 VCR_C_RingSize = 26;
constexpr i64 VCR_C_MaxRecordedTime = 9000000;

struct VCR_tdst_ObjectRecord {
  i64 ll_Remaining;
  i64 ll_SampleTime;
  i64 ll_ActionTime;
  i64 ll_LayerTime;
  i64 ll_FatherTime;
  P32<OBJ_tdst_GameObject> pst_GO;
  P32<EVE_tdst_ObjectEvents> pst_Events;
  // The track and state arrays of pst_Events, fixed while the entry lives.
  P32<EVE_tdst_Track> pst_Tracks;
  P32<EVE_tdst_TrackState> pst_TrackStates;
  u32 ul_Kinds;
  P32<EVE_tdst_Event> pst_LastAIEvent;
  i32 b_ForceSample;
  i8 ac_Track[VCR_C_NbKinds];  // track index of each kind (creation order), -1 none
};

struct VCR_tdst_Recorder {
  i64 ll_LastSampleTime;
  i64 ll_StopTime;
  P32<i32> pl_SampleRing;  // VCR_C_RingSize entries: each global sample's length (ms)
  i32 l_RingIndex;
  i64 ll_PlayPos;
  float f_RewindSpeed;
  float f_ActionOffset;
  i64 ll_PlayStep;
  i64 ll_RecordedTime;
  float f_UnitsPerSecond;
  i32 l_MicroPerUnit;
  i32 b_ForceSample;
  i32 b_Accumulate;
  i32 l_State;
  i32 l_PrevState;
  P32<P32<VCR_tdst_ObjectRecord>> dpst_Records;
  u32 ul_NbRecords;
  u32 ul_Capacity;
};

extern VCR_tdst_Recorder* VCR_gpst_Recorder;

// Engine side.
VCR_tdst_Recorder* VCR_Create();
void VCR_Destroy(VCR_tdst_Recorder* recorder);
void VCR_Pause();
void VCR_Resume();
void VCR_Update();
void VCR_PlaybackStep();
// An action change, and a secondary-layer start or stop, of a recorded object.
void VCR_SampleAction(OBJ_tdst_GameObject* object);
void VCR_SampleLayer(OBJ_tdst_GameObject* object);
// Moves the playback clock (the recorder's first 64-bit field) forward.
void VCR_MovePlaybackClock(i64 microseconds);

// Script side.
bool VCR_IsRecording();
bool VCR_IsPaused();
bool VCR_IsRewinding();
// Starts recording the registered objects (stays off with none).
void VCR_StartRecording();
void VCR_StopRecording();
void VCR_Reset();
void VCR_StartRewind();
void VCR_RequestStopRewind();
void VCR_ClearRecordedTime();
i32 VCR_ConsumeRecordedTime(i64 microseconds);
void VCR_SampleObjectNow(OBJ_tdst_GameObject* object);
void VCR_AddObject(OBJ_tdst_GameObject* object);
void VCR_RemoveObject(OBJ_tdst_GameObject* object);

// The entry of an object, or null.
VCR_tdst_ObjectRecord* VCR_FindRecord(OBJ_tdst_GameObject* object);
// The ring track of a kind of an entry, with its state; false when none.
bool VCR_KindTrack(VCR_tdst_ObjectRecord* record, u32 kind, EVE_tdst_Track** track, EVE_tdst_TrackState** state);
