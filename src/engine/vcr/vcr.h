// The time recorder.
#pragma once
#include "platform/types.h"

struct VCR_tdst_Recorder;
struct OBJ_tdst_GameObject;

extern VCR_tdst_Recorder* VCR_gpst_Recorder;

VCR_tdst_Recorder* VCR_Create();
void VCR_Destroy(VCR_tdst_Recorder* recorder);
bool VCR_IsRecording();
bool VCR_IsPaused();
bool VCR_IsRewinding();
// Moves the playback clock (the recorder's first 64-bit field) forward.
void VCR_MovePlaybackClock(i64 microseconds);
// Starts recording the registered objects (stays off with none).
void VCR_StartRecording();
void VCR_Pause();
void VCR_Resume();
void VCR_Update();
void VCR_Reset();
void VCR_PlaybackStep();
void VCR_AddObject(OBJ_tdst_GameObject* object);
// Frees the object's entry (object removal, an object leaving its world).
void VCR_RemoveObject(OBJ_tdst_GameObject* object);
// An action change, and a secondary-layer start or stop, of a recorded object.
void VCR_SampleAction(OBJ_tdst_GameObject* object);
void VCR_SampleLayer(OBJ_tdst_GameObject* object);
