// The engine's multichannel ADPCM decoder (decoder type 2): 4-bit codes
// with a two-pole, four-zero adaptive predictor, or 6-bit codes with an
// adaptive step and one zero; 1, 2, 4 or 6 channels, stereo optionally as
// mid and side; blocks of packed codes with the channel states stored
// every R blocks.
#pragma once
#include "sound/graph/decoder.h"

// One channel's decoder state (52 bytes in a state block).
struct SND_tdst_AdpcmChannel {
  i32 l_Y;          // scale factor, log2 in 1/256 steps
  i32 l_SezPrev;    // sez of the previous sample (also the sample restored after a state block)
  i32 l_SezBefore;  // sez of the sample before
  i16 w_A1, w_A2;   // pole coefficients, 1/1024
  i16 aw_B[4];      // zero coefficients, 1/1024
  i16 aw_Sr[2];     // 4-bit: last two reconstructed samples, newest first
  i16 aw_Dq[5];     // 4-bit: last five differences, newest first
  i32 l_S;          // 6-bit: the reconstructed value
  i32 l_DqPrev;     // 6-bit: the previous difference
};

constexpr u32 SND_C_AdpcmStateBytes = 52;
constexpr u32 SND_C_AdpcmTagBytes = 8;
constexpr u32 SND_C_AdpcmHeaderBytes = 48;

// The start state of a channel: y 5, everything else 0.
void SND_fn_vAdpcmInitChannel(SND_tdst_AdpcmChannel* c);
// One code; the state moves on; the output sample.
i16 SND_fn_wAdpcmDecode4(SND_tdst_AdpcmChannel* c, u32 code);
i16 SND_fn_wAdpcmDecode6(SND_tdst_AdpcmChannel* c, u32 code);
// A state block's 52 bytes of one channel, in the layout of the mode.
void SND_fn_vAdpcmReadState(SND_tdst_AdpcmChannel* c, const u8* bytes, bool fourBit);

class TAdpcmDecoder : public TDecoder {
 public:
  ~TAdpcmDecoder() override;
  // Any of 1, 2, 4 and 6 channels, 16 bits.
  bool IsValidFormat(const TFormat* format) override;
  bool SetFormat(const TFormat* format) override;
  void SetPosition(SndReal t) override;
  SndReal GetPosition() override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;
  void Reset() override;
  u32 GetReadSize() override { return 1153; }

  // Stream format.
  u32 m_aulHeader[12] = {};
  i32 m_lMode = 0;
  u32 m_ulChannels = 0;
  u32 m_ulBits = 0;
  u32 m_ulCodesPerBlock = 0;
  u32 m_ulCodesLast = 0;
  u32 m_ulBlocks = 0;
  u32 m_ulR = 1;
  u8 m_bJoint = 0;
  u32 m_ulBlockBytes = 0;
  u32 m_ulLastBlockBytes = 0;
  u32 m_ulFrameBytes = 2;

  SND_tdst_AdpcmChannel m_astChannel[6] = {};

  // Reading.
  u8 m_aucHead[SND_C_AdpcmTagBytes + SND_C_AdpcmHeaderBytes] = {};
  u32 m_ulHeadFill = 0;
  u8 m_bHeaderRead = 0;
  u8* m_pRaw = nullptr;  // the block or state block being read
  u32 m_ulRawCapacity = 0;
  u32 m_ulRawFill = 0;

  // Block counters.
  u32 m_ulBlocksRead = 0;
  u32 m_ulSinceState = 0;
  u8 m_bStateDue = 1;
  u8 m_bFirstStateApplied = 0;
  u8 m_bApplyNextState = 0;
  u8 m_bRestoreFirst = 0;
  i16 m_awRestore[6] = {};

  u8* m_pCodes = nullptr;  // the block's codes, unpacked
  // The decoded block.
  i16* m_pOut = nullptr;
  u32 m_ulOutCapacity = 0;  // samples
  u32 m_ulOutFrames = 0;
  u32 m_ulOutAt = 0;
  u8 m_bEndAfter = 0;

  // Seeking and position.
  u8 m_bSeekPending = 0;
  u32 m_ulSeekTarget = 0;
  u32 m_ulSkip = 0;
  u32 m_ulDelivered = 0;

 private:
  i32 ReadHeader(i32* nearEnd);
  // Reads into m_pRaw until it holds bytes; the source's code.
  i32 Fill(u32 bytes, i32* nearEnd);
  void ApplyStateBlock();
  u32 DecodeBlock(u32 codes);
  void PerformSeek();
  u32 Deliver(i16* dst, u32 wanted);
  i32 Fail(i32 code, const char* text);
};
