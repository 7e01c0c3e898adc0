#include "models/level/ambient_sound/ambient_sound.h"

#include "ai/library/ai_snd.h"

namespace {

constexpr i32 kMessage111 = 111;
constexpr i32 kEventId = 2;
constexpr i32 kLayerAOn = 220, kLayerBOn = 221, kAllOff = 222;

const MOD_tdst_VarLayout kLayout[] = {
    {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mb_LayerA"},
    {8, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mb_Message111"},
    {12, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mb_LayerB"},
    {16, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_LayerBStopSound"},
    {20, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_LayerAStopSound"},
    {24, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_LayerBStartSound"},
    {28, MOD_VarKind::Sound, MOD_VarKind::Sound, {}, "mi_LayerAStartSound"},
};

// A layer stops: its stop sound plays and it is marked off, when it plays
// and has a stop sound.
void Stop(OBJ_tdst_GameObject* object, i32* playing, u32 stopSound) {
  if (*playing && stopSound) {
    AI_EvalFunc_SNDPlay_C(object, 0, stopSound);
    *playing = 0;
  }
}

// A layer starts: its start sound plays and it is marked on, whatever it
// did before, when it has a start sound.
void Start(OBJ_tdst_GameObject* object, i32* playing, u32 startSound) {
  if (startSound) {
    AI_EvalFunc_SNDPlay_C(object, 0, startSound);
    *playing = 1;
  }
}

}  // namespace

const MOD_tdst_Model AMBIENTSOUND_gst_Model = {"AmbientSound", kLayout,
                                               static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int AmbientSound_ProcessMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AmbientSound_tdst_Vars* v = AmbientSound_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kMessage111) {
      v->mb_Message111 = 1;
      return;
    }
    if (m.i_Id != kEventId) return;
    if (m.i_Type == kLayerAOn) {
      Stop(object, &v->mb_LayerB, v->mi_LayerBStopSound);
      Start(object, &v->mb_LayerA, v->mi_LayerAStartSound);
    } else if (m.i_Type == kLayerBOn) {
      Stop(object, &v->mb_LayerA, v->mi_LayerAStopSound);
      Start(object, &v->mb_LayerB, v->mi_LayerBStartSound);
    } else if (m.i_Type == kAllOff) {
      Stop(object, &v->mb_LayerA, v->mi_LayerAStopSound);
      Stop(object, &v->mb_LayerB, v->mi_LayerBStopSound);
    }
  });
  return MOD_C_Done;
}

int AmbientSound_Idle() { return MOD_C_Done; }
