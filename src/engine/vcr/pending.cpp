// Least form until the time recorder lands: it never records.
#include "engine/vcr/vcr.h"

// Every function here has an empty body or returns null or false, so no recorder exists, no object
// is registered, and callers see a recorder that is neither recording, paused nor rewinding.
VCR_tdst_Recorder* VCR_gpst_Recorder = nullptr;

VCR_tdst_Recorder* VCR_Create() { return nullptr; }
void VCR_Destroy(VCR_tdst_Recorder*) {}
bool VCR_IsRecording() { return false; }
bool VCR_IsPaused() { return false; }
bool VCR_IsRewinding() { return false; }
void VCR_MovePlaybackClock(i64) {}
void VCR_Pause() {}
void VCR_Resume() {}
void VCR_Update() {}
void VCR_Reset() {}
void VCR_PlaybackStep() {}
void VCR_AddObject(OBJ_tdst_GameObject*) {}
void VCR_RemoveObject(OBJ_tdst_GameObject*) {}
void VCR_StartRecording() {}
void VCR_SampleAction(OBJ_tdst_GameObject*) {}
void VCR_SampleLayer(OBJ_tdst_GameObject*) {}
