// The renderer's buffers: the result check every device call goes through,
// the wrapper around one device buffer, the writer that fills a buffer in
// bounded steps, and the loader that builds a voice's attack and loop
// buffers step by step.
#pragma once
#include <memory>

#include "platform/sound_device.h"
#include "platform/types.h"
#include "sound/tool/snd_toolres.h"

// 1 for success; otherwise reports the result's text, "\non calling\n" and
// the call with code 8 and answers 0.
i32 DSCheckResult(i32 result, const char* call);
// The message of a result (without the call).
const char* DSResultText(i32 result, char* buffer, u32 size);

// Bytes a write step copies at most.
constexpr u32 DS_C_WriteStep = 66688;

class DSBufferEx {
 public:
  DSBufferEx() = default;
  ~DSBufferEx() { Release(); }
  DSBufferEx(const DSBufferEx&) = delete;
  DSBufferEx& operator=(const DSBufferEx&) = delete;

  bool Attach(std::unique_ptr<plat::SndBuffer> buffer, i32 with3D, i32 withEAX);
  void Release();
  void Set3DMode(i32 on);
  i32 Play(u32 reserved, u32 priority, u32 flags);
  i32 SetVolume(i32 volume);
  i32 SetPan(i32 pan);
  i32 SetFrequency(u32 frequency);
  i32 SetCurrentPosition(u32 position);
  i32 GetCurrentPosition(u32* play, u32* write);
  i32 GetStatus(u32* status);
  i32 Stop();
  i32 AcquireResources(u32 flags);
  void SetEAXRoom(i32 room);
  // Starts writing bytes of data into the buffer: a write handle or -1.
  i32 StartWrite(const u8* data, u32 bytes);

  plat::SndBuffer* Buffer() const { return m_lpDSBuffer8.get(); }
  i32 Is3D() const { return m_b3D; }
  i32 Mode3D() const { return m_b3DOn; }
  i32 Room() const { return m_bRoom; }
  void SetRoomFlag(i32 room) { m_bRoom = room; }

 private:
  i32 m_b3D = 0;
  i32 m_b3DOn = 0;
  i32 m_bRoom = 0;
  i32 m_bEAX = 0;
  std::unique_ptr<plat::SndBuffer> m_lpDSBuffer8;
};

// Write step: 1 failed, 2 pending, 3 done; the writer is freed unless
// pending. An invalid handle reports code 8 and answers 0.
i32 DSStepWrite(i32 handle);

struct DSVoicePair {
  i32 inUse;
  i32 preallocated;
  u32 size;    // attack part plus loop part
  u32 stamp;   // renderer tick when cached
  SND_tdst_ToolRes* resource;
  DSBufferEx* attack;  // may be none
  DSBufferEx* loop;    // may be none
};
void DSDestroyVoicePair(DSVoicePair* pair);

// Builds a pair's two buffers (states 0 describe ... 6 failed, 7 done).
class DSVoicePairLoader {
 public:
  DSVoicePairLoader(plat::SndDevice* device, SND_tdst_ToolRes* resource, i32 algorithm,
                    i32 eaxSupported);
  ~DSVoicePairLoader();
  void Step();
  i32 Status() const;  // 1 failed, 2 pending, 3 done
  void Take(DSBufferEx** attack, DSBufferEx** loop);
  u32 AttackSize() const { return m_AttackSize; }
  u32 LoopSize() const { return m_LoopSize; }
  // The buffer description of the pair's buffers.
  const plat::SndBufferDesc& Desc() const { return m_dsBufferDesc; }

 private:
  bool MakeBuffer(u32 bytes, DSBufferEx** out, const u8* data);
  i32 m_Write = -1;
  u32 m_AttackSize = 0;
  u32 m_LoopSize = 0;
  i32 m_b3D = 0;
  plat::SndDevice* m_Device;
  plat::SndBufferDesc m_dsBufferDesc{};
  DSBufferEx* m_Attack = nullptr;
  DSBufferEx* m_Loop = nullptr;
  plat::SndWaveFormat m_Format{};
  i32 m_State = 0;
  const u8* m_Data = nullptr;
  SND_tdst_ToolRes* m_Resource;
  i32 m_Algorithm;
  i32 m_bEAX;
};

// Creates a pair with a loader (0 loading, 1 loader done, 2 failed, 3 done).
class DSVoicePairRequest {
 public:
  DSVoicePairRequest(plat::SndDevice* device, SND_tdst_ToolRes* resource, i32 preallocated,
                     i32 algorithm, i32 eaxSupported);
  ~DSVoicePairRequest();
  void Step();
  i32 Status() const;  // 1 failed, 2 pending, 3 done
  // The pair (only when done); the caller owns it.
  DSVoicePair* TakePair();

 private:
  DSVoicePair* m_Pair = nullptr;
  DSVoicePairLoader* m_Loader = nullptr;
  SND_tdst_ToolRes* m_Resource;
  i32 m_Preallocated;
  i32 m_State = 0;
};

// Steps a request until it is no longer pending: the pair or null.
DSVoicePair* DSCreateVoicePairSync(plat::SndDevice* device, SND_tdst_ToolRes* resource,
                                   i32 preallocated, i32 algorithm, i32 eaxSupported);
