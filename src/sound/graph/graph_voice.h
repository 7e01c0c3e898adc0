// Graph voices: a player and the channel node behind it that turns the
// codes coming up from the player into notifications (near end, end of
// data, end heard one output latency later, a fade-and-stop timer).
// TGraphVoice plays a resource and every resource queued behind it without
// a gap; TAttackLoopVoice plays a sample's attack once, then its loop.
#pragma once
#include "sound/graph/node.h"
#include "sound/graph/player.h"

using SndNotifyFn = void (*)(u32 user);

class TChannel : public TNode {
 public:
  i32 Connect(TNode* input) override;
  bool Reconnect(TNode* input, i32 oldId) override;
  bool Disconnect(i32 id) override;
  bool AcceptsInputFormat(const TFormat* format) override;
  bool SetFormat(const TFormat* format) override;
  SndReal GetPosition() override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;
  void Reset() override;

  void SetEndCallback(SndNotifyFn fn, u32 user) { m_pfnEnd = fn, m_ulEndUser = user; }
  void SetStopCallback(SndNotifyFn fn, u32 user) { m_pfnStop = fn, m_ulStopUser = user; }
  void SetNearEndCallback(SndNotifyFn fn, u32 user) { m_pfnNearEnd = fn, m_ulNearEndUser = user; }
  void SetHeardCallback(SndNotifyFn fn, u32 user) { m_pfnHeard = fn, m_ulHeardUser = user; }
  void StartStopTimer(SndReal duration);

  i32 m_bNoLatency = 0;
  TNode* m_pInput = nullptr;
  SndNotifyFn m_pfnEnd = nullptr, m_pfnStop = nullptr, m_pfnNearEnd = nullptr, m_pfnHeard = nullptr;
  u32 m_ulEndUser = 0, m_ulStopUser = 0, m_ulNearEndUser = 0, m_ulHeardUser = 0;
  i32 m_bTimer = 0;
  i32 m_lTimerLength = 0;
  i32 m_lTimerElapsed = 0;
  i32 m_bInputEnded = 0;
  i32 m_bEndPending = 0;
  i32 m_bNearEndPending = 0;
  i32 m_lLatencyLeft = 0;
  i32 m_lInputId = -1;
  u32 m_ulFrameBytes = 4;
  i32 m_lPosition = 0;
  i32 m_lStartLeft = 0;
  i32 m_bStarting = 1;
  SndReal m_rLatency = 0;

  i32 LatencyFrames() const;
};

i32 CreateChannel(TChannel** out, const TFormat* format);

// A voice heard through its own notifying channel node, fed by one player
// at a time: pausing, resuming and the gains go to both.
class TChannelVoice : public TPlayer {
 public:
  bool Pause() override;
  bool Resume() override;
  void SetFade(SndReal, i32, SndReal) override {}
  void SetLevel(SndReal) override {}
  void GetGains(SndReal* left, SndReal* right) override;
  TNode* GetOutput() override { return m_pChannel; }
  bool IsEnded() override { return !m_pChannel || m_pChannel->IsEnded(); }
  bool Prepare(const SND_tdst_SourceDesc*, SND_tdst_ToolRes*) override { return false; }
  bool Transition(const SND_tdst_SourceDesc*, SND_tdst_ToolRes*) override { return false; }
  bool Build() override { return true; }

  TChannel* m_pChannel = nullptr;
  TPlayer* m_pPlayer = nullptr;
  i32 m_lPlayerId = -1;
  SND_tdst_SndPar m_stParams = {};
};

class TGraphVoice : public TChannelVoice {
 public:
  ~TGraphVoice() override;
  void SetPosition(SndReal t) override;
  SndReal GetPosition() override;
  void SetParams(const SND_tdst_SndPar* params) override;
  void SetTrackChainFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) override;
  void SetTrackFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) override;

  bool Start(const SND_tdst_SndPar* params);
  bool QueueResource(SND_tdst_ToolRes* resource);
  void FadeAndStop(SndReal duration, i32 curve, SndReal target, SndNotifyFn callback, u32 user);
  void SetUserValue(u32 user) { m_ulUser = user; }

  // Channel notifications.
  static void OnNearEnd(u32 self);
  static void OnEnd(u32 self);
  static void OnStop(u32 self);
  static void OnHeard(u32 self);

  u32 m_ulUser = 0;
  TPlayer* m_pNewPlayer = nullptr;
  SND_tdst_ToolRes* m_pCurrent = nullptr;
  SND_tdst_ToolRes* m_pNext = nullptr;
  SND_tdst_ToolRes* m_pAfterNext = nullptr;
  i32 m_bTransition = 0;
  i32 m_bFadeAndStop = 0;
  SndNotifyFn m_pfnFadeAndStop = nullptr;
  u32 m_ulFadeAndStopUser = 0;

 private:
  bool MakePlayer(SND_tdst_ToolRes* resource, TPlayer** out);
  void ReleasePlayers();
};

i32 CreateGraphVoice(TGraphVoice** out, const TFormat* format, SND_tdst_ToolRes* resource,
                     SND_tdst_ToolRes* next, const SND_tdst_SndPar* params);
void DestroyGraphVoice(TGraphVoice** voice);

class TAttackLoopVoice : public TChannelVoice {
 public:
  ~TAttackLoopVoice() override;
  void SetPosition(SndReal t) override;
  SndReal GetPosition() override;
  void SetParams(const SND_tdst_SndPar* params) override;
  void SetTrackChainFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) override;
  void SetTrackFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key) override;

  bool Start(const SND_tdst_SndPar* params);
  static void OnNearEnd(u32 self);
  static void OnEnd(u32 self);

  SND_tdst_SourceDesc m_stAttack = {};
  SND_tdst_SourceDesc m_stLoop = {};
  SndReal m_rLoopStart = 0;
  i32 m_bInLoop = 0;
  i32 m_bLoopPrepared = 0;
};

i32 CreateAttackLoopVoice(TAttackLoopVoice** out, const SND_tdst_SourceDesc* desc,
                          const TFormat* format, SND_tdst_ToolRes* resource,
                          const SND_tdst_SndPar* params);
void DestroyAttackLoopVoice(TAttackLoopVoice** voice);

// The global notifications of the graph voices (end heard, near end),
// queued with the voice's user value.
void SND_fn_vSetGraphVoiceEndCallback(SndNotifyFn fn);
void SND_fn_vSetGraphVoiceNearEndCallback(SndNotifyFn fn);
