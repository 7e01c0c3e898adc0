// Compound resource kinds: Sequence, Switch, Random, Theme and MultiLayer.
// A compound plays its children through the resource layer, so children
// may be compounds too.
#pragma once
#include <vector>

#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"

struct SND_tdst_ResSource;

// The game's MultiLayer parameters for one sound.
struct SND_tdst_MultiLayerBlock {
  i32 al_Param[32];
  u32 ul_SwitchMask;
};

// Plays nest at most this deep (a compound that contains itself fails).
constexpr i32 SND_C_MaxCompoundDepth = 16;

struct SND_tdst_SequenceRes {
  i32 b_Loop;
  u32 ul_LoopStart;
  u32 ul_LoopEnd;
  u32 ul_LoopCount;
  u32 ul_PartCount;
  u32 aul_Word[2];
  SND_tdst_ToolRes** a_Parts;
  SndReal r_Length;
};

struct SND_tdst_SwitchChild {
  SND_tdst_ToolRes* p_Res;
  i32 l_Key;
};
struct SND_tdst_SwitchRes {
  SND_tdst_SwitchChild* a_Children;
  u32 ul_Count;
  u32 ul_StateIndex;
  i32 l_DefaultKey;
  i32 b_Reevaluate;
};

struct SND_tdst_RandomChild {
  SND_tdst_ToolRes* p_Res;
  SndReal r_Weight;
  i32 b_RepeatAllowed;
};
struct SND_tdst_RandomRes {
  SND_tdst_RandomChild* a_Children;
  u32 ul_Count;
  SndReal r_Nothing;
  i32 b_NothingTwice;
  i32 l_LastResult;
  i32 l_LastPlayed;
};

struct SND_tdst_ThemePart {
  SND_tdst_ToolRes* p_Res;
  u32 b_LoopStart;
  u32 b_LoopEnd;
  u32 ul_Repeat;
  u32 ul_Word;
};
struct SND_tdst_ThemeRes {
  u32 ul_StartPart;  // the loop start index of the part list
  u32 ul_PartCount;
  SND_tdst_ThemePart* a_Parts;
  SND_tdst_ThemePart st_EndPart;
  i32 b_HasEnd;
  SndReal r_Time1;
  i32 l_Curve1;
  SndReal r_Time2;
  i32 l_Curve2;
  u32 b_NoLoop;
  u32 ul_SwitchMode;  // 3: synchronised
  u32 ul_TrackMask;
  SndReal r_FadeTime;
  i32 l_FadeCurve;
  u32 b_FadeAtOnce;
  SndReal r_Length;
  i32 b_Valid;
};

struct SND_tdst_MLPoint {
  i32 x;
  i32 y;
};
struct SND_tdst_MLCurve {
  u32 ul_Target;  // 0 volume, 1 pitch, 2 pan
  u32 ul_ParamId;
  u32 ul_PointCount;
  SND_tdst_MLPoint* a_Points;
};
struct SND_tdst_MLLayer {
  SND_tdst_ToolRes* p_Res;
  i32 l_SwitchBit;  // -1 none
  i32 b_SwitchSense;
  SND_tdst_MLCurve* a_Curves;
  u32 ul_CurveCount;
};
struct SND_tdst_MultiLayerRes {
  u32 ul_LayerCount;
  SND_tdst_MLLayer* a_Layers;
};

// Loading and freeing the compound record of a resource (1 when the
// description is sound).
u8 SND_fn_bLoadCompoundSnd(i32 kind, const SND_tdst_ResSource* source, SND_tdst_ToolRes* resource);
void SND_fn_vFreeCompoundSnd(SND_tdst_ToolRes* resource);
bool SND_fn_bIsCompoundKind(i32 kind);

// The play entries of the compound kinds.
SndHandle SND_fn_lPlaySequence(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block);
SndHandle SND_fn_lPlaySwitch(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block);
SndHandle SND_fn_lPlayRandom(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block);
SndHandle SND_fn_lPlayTheme(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block);
SndHandle SND_fn_lPlayMultiLayer(SND_tdst_ToolRes* r, i32 extra, const SND_tdst_SndPar* p, i32 extra2, void* block);

// Queries over the children.
SndReal SND_fn_rGetCompoundLength(SND_tdst_ToolRes* r);
i32 SND_fn_lGetCompoundLoopState(SND_tdst_ToolRes* r);
void SND_fn_vGetCompoundFlags(SND_tdst_ToolRes* r, u32* bits);

// Installs the rows of the compound kinds; module start and stop of the
// Theme support.
void SND_fn_vInstallCompoundOps();
void SND_fn_vStartCompounds();
void SND_fn_vStopCompounds();

// The random choice of a Random (exposed for tests): a child index or -1.
i32 SND_fn_lRandomChoice(SND_tdst_RandomRes* random);
// The parameters a MultiLayer hands its layer (volume offset, switch,
// curves); 0 when the curves fail.
u8 SND_fn_bGetLayerParams(const SND_tdst_ToolRes* multiLayer, u32 layer, const SND_tdst_SndPar* params,
                          const SND_tdst_MultiLayerBlock* block, SND_tdst_SndPar* out);
// The MultiLayer curves applied to parameters (0 when they fail).
u8 fn_bModifyMultiLayerParams(const SND_tdst_MLLayer* layer, const SND_tdst_MultiLayerBlock* block,
                              SND_tdst_SndPar* params);
