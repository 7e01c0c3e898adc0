// The software audio graph: nodes pulled by their consumers. Sources
// deliver bytes, decoders make 16-bit PCM frames, filters reshape them and
// mixers sum them. Positions are 16.16 seconds, gains 16.16 factors.
#pragma once
#include <new>

#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_system.h"

struct TFormat {
  u32 ul_Encoding;  // 1 PCM frames, 2 a raw byte stream, 0 invalid
  u16 uw_Bits;      // always 16
  u16 uw_Channels;  // 1 or 2
  u32 ul_Rate;      // Hz
};
static_assert(sizeof(TFormat) == 12);

// A pull's block: frames (bytes for a byte stream) and the caller's buffer.
struct TBuffer {
  u32 ul_Count;
  void* p_Data;
};

// Result codes of GetData and Read.
enum : i32 {
  GD_ERROR = -1,
  GD_OK = 0,
  GD_PAUSED = 1,
  GD_ENDED = 2,
  GD_SILENT = 3,
  GD_LAST = 4,
  GD_NEAR_END = 5,
  GD_STARVED = 6,
  GD_SILENT_LAST = 7,
  GD_SILENT_NEAR_END = 8,
};

enum : i32 { NODE_RUNNING = 0, NODE_PAUSED = 1, NODE_ENDED = 2 };

constexpr SndReal SND_C_PosUnknown = -0x10000;  // -1.0
constexpr SndReal SND_C_PosEnded = -0x20000;    // -2.0
// Frames a node's working buffers are made for when it is created, so that
// the mixing tick (which pulls a 1,024-byte block, 256 stereo frames)
// allocates nothing; a resampler reads up to four times that. Larger pulls
// still grow them.
constexpr u32 SND_C_ReservedPullFrames = 512;
constexpr u32 SND_C_ReservedPitchFrames = SND_C_ReservedPullFrames * 4 + 2;

class TNode {
 public:
  TNode() = default;
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  // Slots 0 to 16.
  virtual i32 Connect(TNode* input) = 0;
  virtual bool Reconnect(TNode* input, i32 oldId) = 0;
  virtual bool Disconnect(i32 id) = 0;
  virtual bool AcceptsInputFormat(const TFormat* format) = 0;
  virtual bool IsValidFormat(const TFormat* format);
  virtual bool SetFormat(const TFormat* format);
  virtual void SetVolume(SndReal) {}
  virtual void SetPosByte(SndReal) {}
  virtual SndReal GetPosByte() { return SND_C_PosUnknown; }
  virtual void SetPosition(SndReal) {}
  virtual SndReal GetPosition() { return SND_C_PosUnknown; }
  virtual i32 Query() { return 0; }
  virtual bool IsEnded() { return m_lState == NODE_ENDED; }
  virtual i32 Read(TBuffer*, u32* count, TNode*) {
    if (count) *count = 0;
    return GD_ERROR;
  }
  virtual i32 GetData(TBuffer*, u32* count, TNode*) {
    if (count) *count = 0;
    return GD_ERROR;
  }
  virtual void Reset() { m_lState = NODE_RUNNING; }
  virtual ~TNode() = default;

  // The previous state; a running node becomes paused.
  i32 Pause();
  void Resume();
  void GetFormat(TFormat* out) const { *out = m_stFormat; }
  const TFormat& Format() const { return m_stFormat; }
  i32 State() const { return m_lState; }
  void SetOwner(void* owner) { m_pOwner = owner; }
  void* Owner() const { return m_pOwner; }

  void* m_pOwner = nullptr;
  i32 m_lState = NODE_RUNNING;
  i32 m_lInputCount = 0;
  TFormat m_stFormat = {};
};

// A node with one input: the shared Connect, Disconnect and Reconnect rules.
class TSingleInputNode : public TNode {
 public:
  i32 Connect(TNode* input) override;
  bool Reconnect(TNode* input, i32 oldId) override;
  bool Disconnect(i32 id) override;
  TNode* Input() const { return m_pInput; }

 protected:
  // Called once the input is stored (before Connect answers 0).
  virtual void OnConnected() {}
  TNode* m_pInput = nullptr;
};

// Deletes a node through its destructor and nulls the pointer.
void TNode_Destroy(TNode** node);

// Builds a T in engine memory; null when the constructor throws nothing
// and memory is there (the engine allocator throws when it is not).
template <class T, class... Args>
T* SND_NewNode(Args&&... args) {
  void* mem = SND_fn_pvMallocSnd(sizeof(T));
  return new (mem) T(static_cast<Args&&>(args)...);
}

// The owner's resource id (the first word of its record), 0 without owner.
u32 SND_fn_ulOwnerResourceId(const void* owner);
