// Event tracks of the applied object for scripts: start, stop, pause,
// resume and reset them, jump a track to its end, place every track at a
// time (also on the playing music) and read their state and time.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

void AI_EvalFunc_EVEStartAllTracks_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_EVEStopAllTracks_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_EVEStartTrack_C(OBJ_tdst_GameObject* object, i32 index);
void AI_EvalFunc_EVEResetAllTracks_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_EVETrackStopped_C(OBJ_tdst_GameObject* object, i32 index);
i32 AI_EvalFunc_EVEAllTracksStopped_C(OBJ_tdst_GameObject* object);
float AI_EvalFunc_EVEGetTime_C(OBJ_tdst_GameObject* object);

AI_tdst_Node* AI_EvalFunc_EVEStartAllTracks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEStopAllTracks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEPauseAllTracks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEResumeAllTracks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEStartTrack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEStopTrack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEPauseTrack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEResumeTrack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEResetAllTracks(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEResetTrack(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVETrackStopped(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEAllTracksStopped(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVETrackGoToEnd(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVESetTime(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEGetDuration(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVEGetTime(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_EVESyncToMusic(AI_tdst_Node* node);
