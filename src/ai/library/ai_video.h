// Video and front-end result functions of scripts: the loading movie, the
// movies to play, save-point progress, the save and load outcomes, the clock.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;

void AI_EvalFunc_VIDEOSetProgress_C(u32 code);
void AI_EvalFunc_VIDEOStartLoadingMovie_C();
void AI_EvalFunc_VIDEOPlay_C(i32 type, i32 number);
i32 AI_EvalFunc_VIDEOSaveResult_C(i32 value);
i32 AI_EvalFunc_VIDEOLoadResult_C();
float AI_EvalFunc_VIDEOGetPlayTime_C();
i32 AI_EvalFunc_MNUVideoPlayFile_C(const char* name, i32 skippable, i32 flag);
i32 AI_EvalFunc_MNUVideoPlay_C(i32 type, i32 number, i32 skippable, i32 flag);

AI_tdst_Node* AI_EvalFunc_VIDEOSetProgress(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VIDEOStartLoadingMovie(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VIDEOPlay(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VIDEOSaveResult(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VIDEOLoadResult(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VIDEOGetPlayTime(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUVideoPlayFile(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_MNUVideoPlay(AI_tdst_Node* node);
