// The voice chain: decoder, pitch, volume and fader, built, rebuilt and
// driven as one; and its two gain nodes.
#pragma once
#include "sound/graph/decoder.h"
#include "sound/graph/node.h"
#include "sound/graph/pitch.h"
#include "sound/tool/snd_params.h"

class TVolume : public TSingleInputNode {
 public:
  // The chain's volume stage, TVolumeStereo, inherits these overrides and adds only a GetData and
  // an input buffer of its own, so a change to the format or gain handling here reaches it too.
  bool AcceptsInputFormat(const TFormat* format) override;
  bool SetFormat(const TFormat* format) override;
  void SetVolume(SndReal volume) override;
  void SetPosition(SndReal t) override;
  SndReal GetPosition() override;
  // Slots 17 to 19.
  virtual void SetGains(SndReal left, SndReal right);
  virtual void GetGains(SndReal* left, SndReal* right);
  virtual void GetEffectiveGains(SndReal* left, SndReal* right);

  // The defaults agree with one another: one input channel of 2 bytes a frame, and an output frame
  // of twice that.
  u32 m_ulInputFrameBytes = 2;
  u32 m_ulFrameBytes = 4;
  u16 m_uwInputChannels = 1;
  SndReal m_rVolume = SND_C_One;
  SndReal m_rEffL = SND_C_One;
  SndReal m_rEffR = SND_C_One;
  // These integers start at 0x4000 while the gains start at SND_C_One, so values of the two pairs
  // are not interchangeable.
  i32 m_wMulL = 0x4000;
  i32 m_wMulR = 0x4000;
  SndReal m_rGainL = SND_C_One;
  SndReal m_rGainR = SND_C_One;

 protected:
  void OnConnected() override;
};

class TVolumeStereo : public TVolume {
 public:
  ~TVolumeStereo() override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;

  // Starts without memory and with a capacity of 0, so there is no input storage until something
  // sets it.
  TBuffer m_stInput = {0, nullptr};
  u32 m_ulInputCapacity = 0;
};

class TFader : public TSingleInputNode {
 public:
  // A snapshot of four of the fader's values. Duration, curve and start are not among them, so it
  // does not carry the shape of a fade.
  struct FadeState {
    i32 l_Remaining;
    SndReal r_Level;
    i32 b_Fading;
    SndReal r_Current;
  };

  // Accepts any format without looking at it, so a connection is never refused here because of its
  // format.
  bool AcceptsInputFormat(const TFormat*) override { return true; }
  // Only stores the value; nothing is recomputed here. The field starts at 0, where TVolume's
  // starts at SND_C_One.
  void SetVolume(SndReal v) override { m_rVolumeOffset = v; }
  // The position is always unknown at this node, so a caller that needs one must ask another node
  // of the chain.
  SndReal GetPosition() override { return SND_C_PosUnknown; }
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;
  void SetFade(SndReal duration, i32 curve, SndReal target);
  void SetLevel(SndReal level);
  void GetFadeState(FadeState* out) const;
  void SetFadeState(const FadeState* in);

  SndReal m_rVolumeOffset = 0;
  i32 m_lRemaining = 0;
  SndReal m_rLevel = 0;
  u8 m_bFading = 0;
  SndReal m_rDuration = 0;
  i32 m_lCurve = 0;
  SndReal m_rStart = 0;
  SndReal m_rCurrent = 0;
};

i32 CreateVolume(TVolume** out, const TFormat* format);
i32 CreateFader(TFader** out, const TFormat* format);

struct TVoiceChain {
  TFormat st_SourceFormat;
  TFormat st_OutputFormat;
  i32 l_DecoderType;
  TDecoder* p_Decoder;
  TPitch* p_Pitch;
  TVolume* p_Volume;
  TFader* p_Fader;
  // Each id belongs to the node that receives the data, so it has a meaning only together with
  // that node.
  i32 l_VolumeId;   // the volume node's id in the fader
  i32 l_DecoderId;  // the decoder's id in the pitch node
  i32 l_PitchId;    // the pitch node's (or decoder's) id in the volume node
  i32 l_SurroundAngle;
  SndReal r_Latency;

  static i32 Create(TVoiceChain** out, const TFormat* source, const TFormat* output, i32 decoderType, void* owner);
  bool Init(const TFormat* source, const TFormat* output, i32 decoderType, void* owner);
  bool Build(void* owner);
  // Prepares the chain for another resource; false destroyed the chain's
  // nodes (the caller then releases it).
  bool Rebuild(const TFormat* source, const TFormat* output, i32 decoderType, void* owner);
  void SetParams(const SND_tdst_PrivSndPar* params);
  void SetFade(SndReal duration, i32 curve, SndReal target);
  void SetLevel(SndReal level);
  void GetFadeState(TFader::FadeState* out) const;
  void SetFadeState(const TFader::FadeState* in);
  void GetGains(SndReal* left, SndReal* right);
  SndReal GetPosition();
  void SetPosition(SndReal t);
  i32 ConnectSource(TNode* source);
  bool DisconnectSource(i32 id);
  TNode* GetOutput();
  void Pause();
  void Resume();
  static void Destroy(TVoiceChain** chain);

 private:
  void DestroyNodes();
};
