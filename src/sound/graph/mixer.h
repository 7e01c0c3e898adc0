// The mixer node: any number of inputs summed into one block with 16-bit
// saturation, and the block routines that do the arithmetic.
#pragma once
#include "sound/graph/node.h"

// Block routines over byte counts of signed 16-bit samples.
void AddSaturate16(i16* dst, const i16* src, u32 bytes);
void Widen16To32(i32* acc, const i16* src, u32 bytes);
void Accumulate16To32(i32* acc, const i16* src, u32 bytes);
void Saturate32To16(i16* dst, const i32* acc, u32 bytes);

class TMixer : public TNode {
 public:
  // Sizes the mixing buffers for pulls of up to `frames` frames.
  bool Reserve(u32 frames) { return Grow(frames); }
  struct Link {
    TNode* p_Input;
    i32 l_Id;
    TFormat st_Format;
    Link* p_Next;
    Link* p_Previous;
    TMixer* p_Owner;
  };

  TMixer() = default;
  ~TMixer() override;

  i32 Connect(TNode* input) override;
  bool Reconnect(TNode* input, i32 id) override;
  bool Disconnect(i32 id) override;
  bool AcceptsInputFormat(const TFormat* format) override;
  bool SetFormat(const TFormat* format) override;
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;

  u32 InputCount() const { return m_ulLinkCount; }

 private:
  using Routine = i32 (TMixer::*)(TBuffer* out, u32* count);
  void ChooseRoutine();
  Link* Find(i32 id) const;
  // Grows the temporary (and with it the accumulator) to frames; false when
  // memory cannot be had.
  bool Grow(u32 frames);
  // Pulls one input into buffer; folds its code into r. Returns whether the
  // frames are to be mixed; -1 in *fail on a channel mismatch.
  bool Pull(Link* l, void* buffer, u32 frames, u32* got, i32* r, bool* fail);

  i32 MixOne(TBuffer* out, u32* count);
  i32 MixTwo(TBuffer* out, u32* count);
  i32 MixMany(TBuffer* out, u32* count);

  Link* m_pFirst = nullptr;
  Link* m_pLast = nullptr;
  u32 m_ulLinkCount = 0;
  u16 m_uwChannels = 0;
  u32 m_ulFrameBytes = 0;
  i32 m_lNextId = 1;
  TBuffer m_stTemp = {0, nullptr};
  TBuffer m_stAcc = {0, nullptr};
  u32 m_ulTempCapacity = 0;
  u32 m_ulAccCapacity = 0;
  Routine m_pRoutine = &TMixer::MixOne;
};

// Folds one input's code into the mixer's combined result; answers whether
// the input's frames are mixed.
bool SND_fn_bFoldMixResult(i32 code, i32* r);

i32 CreateMixer(TMixer** out, const TFormat* format);
