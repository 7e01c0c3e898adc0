// Decoders: the first node of a voice chain, turning a byte source into
// 16-bit PCM frames. Type 1 plain PCM, 2 the multichannel ADPCM, 3
// IMA-ADPCM.
#pragma once
#include "sound/graph/node.h"

class TDecoder : public TSingleInputNode {
 public:
  using DestroyFn = void (*)(TNode**);

  bool AcceptsInputFormat(const TFormat* format) override { return format && format->ul_Encoding == 2; }
  // Slot 17: the most bytes one GetData may ask of the input.
  virtual u32 GetReadSize() = 0;

  DestroyFn m_pfnDestroy = TNode_Destroy;
};

class TPcmDecoder : public TDecoder {
 public:
  bool SetFormat(const TFormat* format) override;
  void SetPosition(SndReal t) override;
  SndReal GetPosition() override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;
  u32 GetReadSize() override;

  TBuffer m_stRequest = {0, nullptr};
  u32 m_ulShift = 1;
};

class TImaAdpcm : public TDecoder {
 public:
  ~TImaAdpcm() override;
  bool SetFormat(const TFormat* format) override;
  SndReal GetPosition() override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;
  void Reset() override;
  u32 GetReadSize() override;
  // Allocates the input buffer, once, at creation; false without memory.
  bool AllocateInput();

  struct Channel {
    i16 w_Predictor;
    u8 uc_Index;
  };

  u32 m_ulShift = 0;
  u32 m_ulPosition = 0;
  u32 m_ulRawLeft = 10;
  u8* m_pInputBuffer = nullptr;
  u32 m_ulInputCapacity = 0;
  Channel m_astChannel[2] = {};
  u8 m_bStereo = 0;
  u8 m_aucHeader[28] = {};
  i16 m_wHeld = 0;
  u8 m_bHeld = 0;
  u8 m_bHeaderRead = 0;
  u8 m_bFinalPending = 0;

 private:
  // Frames one read of the input buffer can give now.
  u32 StepFrames() const;
  // Decodes at most n frames (n no more than StepFrames()) from one read.
  i32 Step(i16* out, u32 n, u32* count);
  // Writes the held sample and then the header's last sample while room is
  // left; true when both (or all there are) were written.
  bool Flush(i16* out, u32 n, u32* written);
  void PutSample(i16* out, u32* written, i16 s);
};

// Decodes one 4-bit code for a channel.
i16 SND_fn_wImaDecode(TImaAdpcm::Channel* channel, u32 code);

i32 Create_TDecoder(TDecoder** out, const TFormat* format, i32 type, void* owner);
