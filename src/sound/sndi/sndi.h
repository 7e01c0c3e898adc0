// The game's sound interface and the sound engine entry points the engine
// core calls every frame.
#pragma once
#include "platform/types.h"

extern u8 SNDI_gb_SoundOn;
extern u8 SNDI_gb_SoundDisabled;

void SNDI_Init();
void SNDI_Shutdown();
void SNDI_PauseAll();
void SNDI_ResumeAll();
void SNDI_StopAll();
void SNDI_UpdateMasterFade();
void SNDI_PrunePlayHistory();
void SND_fn_vSynchroSound();
i32 SND_fn_lUpdateBankLoading();

class CMusicManager {
 public:
  static CMusicManager* GetInstance();
  void Update();
};

class CVoiceManager {
 public:
  static CVoiceManager* GetInstance();
  void Update();
};
