// Players: one small graph per played resource. A sample plays through a
// source and a voice chain, a MultiTrack through a demultiplexer, one chain
// and fader per track, a mixer, a pitch, a volume and an output fader, a
// silence through a silent source. A player moves to another resource of
// its kind without rebuilding its graph (a transition).
#pragma once
#include "sound/graph/mixer.h"
#include "sound/graph/multitrack.h"
#include "sound/graph/source.h"
#include "sound/graph/voice_chain.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/tool/snd_toolres.h"

class TPlayer {
 public:
  using ReleaseFn = void (*)(TPlayer** player);

  TPlayer() = default;
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  // Slots 0 to 17.
  virtual bool IsValidFormat(const TFormat* format);
  virtual bool SetFormat(const TFormat* format);
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual void SetPosition(SndReal t) = 0;
  virtual void SetFade(SndReal duration, i32 curve, SndReal target) = 0;
  virtual void SetLevel(SndReal level) = 0;
  virtual SndReal GetPosition() = 0;
  virtual void GetGains(SndReal* left, SndReal* right) = 0;
  virtual TNode* GetOutput() = 0;
  virtual bool IsEnded();
  virtual void SetParams(const SND_tdst_SndPar* params) = 0;
  virtual void SetTrackChainFade(SndReal, SndReal, i32, u32, u32) {}
  virtual void SetTrackFade(SndReal, SndReal, i32, u32, u32) {}
  virtual void GetFadeState(TFader::FadeState*) {}
  virtual void SetFadeState(const TFader::FadeState*) {}
  virtual bool Prepare(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) = 0;
  virtual bool Transition(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) = 0;
  virtual ~TPlayer() = default;

  // Builds the graph for the resource and descriptor held; false released
  // what was built.
  virtual bool Build() = 0;

  SND_tdst_ToolRes* m_pResource = nullptr;
  TFormat m_stFormat = {};
  ReleaseFn m_pfnRelease = nullptr;
  SND_tdst_SourceDesc m_stDesc = {};
};

class TSamplePlayer : public TPlayer {
 public:
  ~TSamplePlayer() override;
  bool Pause() override;
  bool Resume() override;
  void SetPosition(SndReal t) override;
  void SetFade(SndReal duration, i32 curve, SndReal target) override;
  void SetLevel(SndReal level) override;
  SndReal GetPosition() override;
  void GetGains(SndReal* left, SndReal* right) override;
  TNode* GetOutput() override;
  void SetParams(const SND_tdst_SndPar* params) override;
  void GetFadeState(TFader::FadeState* state) override;
  void SetFadeState(const TFader::FadeState* state) override;
  bool Prepare(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) override;
  bool Transition(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) override;
  bool Build() override;

  i32 m_lSourceId = -1;
  SSource* m_pSource = nullptr;
  SSource* m_pNextSource = nullptr;
  TVoiceChain* m_pChain = nullptr;

 private:
  void ReleaseGraph();
};

class TMultiTrackPlayer : public TPlayer {
 public:
  ~TMultiTrackPlayer() override;
  bool Pause() override;
  bool Resume() override;
  void SetPosition(SndReal) override {}
  void SetFade(SndReal duration, i32 curve, SndReal target) override;
  void SetLevel(SndReal level) override;
  SndReal GetPosition() override;
  void GetGains(SndReal* left, SndReal* right) override;
  TNode* GetOutput() override { return m_pOutFader; }
  void SetParams(const SND_tdst_SndPar* params) override;
  void SetTrackChainFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) override;
  void SetTrackFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) override;
  void GetFadeState(TFader::FadeState* state) override;
  void SetFadeState(const TFader::FadeState* state) override;
  bool Prepare(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) override;
  bool Transition(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) override;
  bool Build() override;

  SSource* m_pSource = nullptr;
  SSource* m_pNextSource = nullptr;
  i32 m_lSourceId = -1;
  TMultiTrackDemux* m_pDemux = nullptr;
  TVoiceChain* m_apChain[SND_C_MaxTracks] = {};
  TFader* m_apTrackFader[SND_C_MaxTracks] = {};
  u8 m_abLevels[SND_C_MaxTracks] = {};
  i32 m_alDemuxId[SND_C_MaxTracks] = {};
  i32 m_alFaderId[SND_C_MaxTracks] = {};
  i32 m_alMixerId[SND_C_MaxTracks] = {};
  TMixer* m_pMixer = nullptr;
  TPitch* m_pPitch = nullptr;
  TVolume* m_pVolume = nullptr;
  TFader* m_pOutFader = nullptr;
  i32 m_lMixerId = -1;   // the mixer's id in the pitch node
  i32 m_lPitchId = -1;   // the pitch node's id in the volume node
  i32 m_lVolumeId = -1;  // the volume node's id in the output fader
  u32 m_ulTracks = 0;
  u32 m_ulMixRate = 0;
  u32 m_ulChannelKey = 0;
  SND_tdst_PrivSndPar m_stPriv = {SND_C_One, 0, 0, {}};
  i32 m_lAngle = 0;

  // Per-track levels from the channel settings, then per-track parameters.
  void ApplyTrackLevels();
  void ApplyOutput();
  // The resource's tracks, channel key and mixing rate (the highest rate).
  void TakeResource(SND_tdst_ToolRes* resource);

 private:
  void ReleaseGraph();
};

class TSilencePlayer : public TPlayer {
 public:
  ~TSilencePlayer() override;
  bool Pause() override;
  bool Resume() override;
  void SetPosition(SndReal t) override;
  void SetFade(SndReal duration, i32 curve, SndReal target) override;
  void SetLevel(SndReal level) override;
  SndReal GetPosition() override;
  void GetGains(SndReal* left, SndReal* right) override;
  TNode* GetOutput() override { return m_pSilence; }
  void SetParams(const SND_tdst_SndPar*) override {}
  bool Prepare(const SND_tdst_SourceDesc*, SND_tdst_ToolRes*) override { return true; }
  bool Transition(const SND_tdst_SourceDesc* desc, SND_tdst_ToolRes* resource) override;
  bool Build() override;

  SSilence* m_pSilence = nullptr;
};

i32 CreatePlayer(TPlayer** out, const SND_tdst_SourceDesc* desc, const TFormat* format, SND_tdst_ToolRes* resource,
                 const SND_tdst_SndPar* params);
// Releases a player through its own release function.
void SND_fn_vReleasePlayer(TPlayer** player);
