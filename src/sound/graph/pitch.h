// The pitch resampler: converts its input's rate to its own and applies a
// pitch factor, by linear interpolation with a 12-bit fractional position.
#pragma once
#include "sound/graph/node.h"

class TPitch : public TSingleInputNode {
 public:
  // Sizes the work buffer for pulls that read up to `frames` input frames.
  bool Reserve(u64 frames) { return GrowWork(frames); }
  TPitch() = default;
  ~TPitch() override;

  bool Disconnect(i32 id) override;
  bool AcceptsInputFormat(const TFormat* format) override;
  bool SetFormat(const TFormat* format) override;
  void SetPosition(SndReal t) override;
  SndReal GetPosition() override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;

  // Slots 17 to 22.
  virtual bool SetSimpleRatio(i32 mode);
  virtual void SetNearest(u8 flag) { m_bNearest = flag; }
  virtual void SetPitch(SndReal pitch);
  virtual u32 ResampleWhole(TBuffer* out) = 0;
  virtual u32 ResampleHalfQuarter(TBuffer* out) = 0;
  virtual u32 ResampleLinear(TBuffer* out) = 0;

  u32 m_ulStep = 4096;
  u32 m_ulPitch = 4096;
  SndReal m_rRateRatio = SND_C_One;
  u16 m_uwChannels = 1;
  u32 m_ulFraction = 0;
  u8 m_bSimpleRatio = 1;
  u32 m_ulWorkCapacity = 0;
  u8 m_bNoHistory = 1;
  u32 m_ulFrameBytes = 2;
  u8 m_bNearest = 0;
  TBuffer m_stWork = {0, nullptr};
  i16 m_awHistory[2][2] = {};  // older, newer; up to two channels each

 protected:
  void OnConnected() override;

 private:
  bool GrowWork(u64 frames);
  void SaveHistory(u32 validFrames);
  u32 Resample(TBuffer* out);
};

class TPitchInterp : public TPitch {
 public:
  u32 ResampleWhole(TBuffer* out) override;
  u32 ResampleHalfQuarter(TBuffer* out) override;
  u32 ResampleLinear(TBuffer* out) override;

 private:
  // One linearly interpolated output frame at position p.
  void LinearFrame(const i16* work, i16* out, u32 p) const;
};

i32 CreatePitch(TPitch** out, const TFormat* format);
