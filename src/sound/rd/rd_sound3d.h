// The sound renderer: owns the sound device, plays hardware samples on
// attack and loop buffers of their own, copies the software mix into its
// looping tool buffer every 10 ms, drives the 3D listener and the reverb.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/msg_thread.h"
#include "platform/sound_device.h"
#include "platform/types.h"
#include "sound/graph/node.h"
#include "sound/rd/ds_buffer.h"
#include "sound/rd/rd_toolbuffer.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/tool/snd_toolres.h"
#include "sound/tool/snd_voice_limiter.h"

// The base of the renderers: the output mode, the output format and the
// one input of the graph.
class RDRenderer : public TSingleInputNode {
 public:
  virtual i32 SetOutputMode(i32) { return 0; }
  virtual i32 IsValidOutputMode(i32) { return 0; }
  virtual i32 GetOutputMode() { return 1; }
  virtual SndReal GetLatency() { return 0; }
  virtual SndReal GetBufferDuration() { return GetLatency(); }
  virtual void Update() {}
  // Accepts a present PCM format of 16 bits and one or two channels.
  virtual bool SetOutputFormat(const TFormat* format);
  void CopyOutputFormat(const TFormat* format) { m_stFormat = *format; }
  i32 m_lOutputMode = 1;
};

// 3D algorithms a buffer may ask for.
enum : i32 {
  RD_C_3DAlgDefault = 0,
  RD_C_3DAlgHrtfFull = 1,
  RD_C_3DAlgHrtfLight = 2,
  RD_C_3DAlgNoVirtualization = 3,
};

// The tool layer's list: nodes {next, previous, item} in engine memory.
struct SndListNode {
  SndListNode* p_Next;
  SndListNode* p_Previous;
  void* p_Item;
};
struct SndList {
  SndListNode* p_First = nullptr;
  SndListNode* p_Last = nullptr;
  u32 ul_Count = 0;
  u32 Count() const { return ul_Count; }
  void Append(void* item);
  // Before the node (at the head when none).
  void InsertBefore(SndListNode* node, void* item);
  void* RemoveTail();
  void Unlink(SndListNode* node);
  void FreeAll();
};

// Buffer pairs released by voices, newest first, within a byte budget.
struct DS3DCache {
  i32 m_bEnabled = 1;
  u32 m_ulCapacity = 2097152;
  u32 m_ulUsed = 0;
  SndList m_List;
};

struct RDSound3DVoice {
  i32 l_State;      // 1 prepared, 2 waiting to start, 3 playing
  i32 b_LoopOnly;
  i32 b_Paused;
  i32 l_Priority;
  SND_tdst_ToolRes* p_Resource;
  DSVoicePair* p_Pair;
  SND_tdst_SndPar st_Params;
  SndReal r_SavedPosition;
  RDSound3DVoice* p_Next;
  RDSound3DVoice* p_Previous;
  void* p_List;
};

// EAX 3 listener properties.
using EAXLISTENERPROPERTIES = plat::SndReverbProperties;

class RDSound3DResLoader;

class RDSound3D : public RDRenderer {
 public:
  RDSound3D();
  ~RDSound3D() override;

  // Graph input (slots 0-3).
  bool AcceptsInputFormat(const TFormat* format) override;
  // Slots 4-29.
  i32 SetOutputMode(i32 mode) override;
  i32 IsValidOutputMode(i32 mode) override { return mode == 1 || mode == 3; }
  i32 GetOutputMode() override { return m_lOutputMode; }
  void GetVoiceLimits(i32* limits, i32* count);
  SndReal GetLatency() override;
  SndReal GetBufferDuration() override { return 0x6666; }  // 0.4 s
  i32 GetVoiceCount();
  void SetVoiceCount(i32 count);
  void Update() override;
  void SetDefaultRollOff(const SND_tdst_RollOff* rollOff);
  void SetDopplerFactor(SndReal factor);
  void ActivateListener(const SND_tdst_MicroRecord* record);
  void SetListener(const SND_tdst_MicroRecord* record);
  void DeactivateListener() { m_lListenerState = -1; }
  i32 ApplyVoiceLimits() { return 1; }
  void SetReverb(u32 effectId);
  i32 SetProjectBlock(void*) { return 1; }
  i32 LoadResource(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* resource);
  i32 InitResource(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* resource, const u8* data);
  void ReleaseResource(SND_tdst_ToolRes* resource, void* owner);
  SndHandle StartResourcePreparation(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* resource,
                                     const u8* data);
  i32 StepResourcePreparation(SndHandle handle);
  bool SetOutputFormat(const TFormat* format) override;

  // Start and the pieces it is made of (the thread, the timer, the tool
  // buffer).
  i32 Start(const TFormat* format, void* window);
  i32 CreateDevice(const TFormat* format, void* window);
  void ReleaseDevice();
  static void TimerCallback(u32 id, void* user);
  static u32 ThreadProc(plat::MsgThread* thread, void* arg);

  // Applies volume, pan, frequency and 3D to one buffer.
  void ApplyParams(DSBufferEx* buffer, const SND_tdst_SndPar* params,
                   const SND_tdst_ToolRes* resource);

  // Hardware voices (the driver operations on the renderer).
  SndHandle VoicePlay(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params, i32 priority);
  i32 VoiceSetParams(RDSound3DVoice* voice, const SND_tdst_SndPar* params);
  void VoicePause(RDSound3DVoice* voice);
  i32 VoiceResume(RDSound3DVoice* voice);
  void VoiceStop(RDSound3DVoice* voice);
  SndReal VoiceGetPosition(RDSound3DVoice* voice);
  i32 VoiceIsPlaying(RDSound3DVoice* voice);
  void StartWaitingVoices();
  void CheckAttackToLoop();
  // Pairs.
  DSVoicePair* ObtainPair(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params);
  void ReturnPair(DSVoicePair* pair);
  void EmptyCache();

  // EAX.
  i32 SetUpEAX();
  i32 IsEAXCompatible();
  i32 EnableEAX(i32 flag);
  void SetReverbRecord(const void* record);
  void StepReverbTransition();

  // Members, in the order the system keeps them.
  DS3DCache m_Cache;
  i32 m_lListenerState = -1;
  SND_tdst_MicroRecord m_stListenerRecord{};
  plat::SndListener m_Listener{};
  float m_afListenerVelocity[3] = {0, 0, 0};
  float m_fDefaultMinDistance = 1.0f;
  float m_fDefaultMaxDistance = 1.0e9f;
  std::unique_ptr<plat::SndDevice> m_lpDSObject8;
  std::unique_ptr<plat::SndBuffer> m_lpDSSecondBuff8;  // the tool buffer
  std::unique_ptr<plat::SndBuffer> m_pDummyListenerSecondaryBuffer;
  plat::SndWaveFormat m_stWaveFormat{};
  RDToolBuffer m_Tool;
  u32 m_ulBytesPerSecond = 0;
  plat::MsgThread* m_pThread = nullptr;
  u32 m_ulTimerId = 0;
  u32 m_ulExitMessage = 0;
  std::mutex* m_pMutex = nullptr;
  void* m_hWnd = nullptr;
  i32 m_bCreated = 0;
  i32 m_bEAXEnabled = 0;
  i32 m_bEAXSupported = 0;
  EAXLISTENERPROPERTIES m_EAXDisabledPreset{};
  EAXLISTENERPROPERTIES m_lCurrentEAXReverb{};
  EAXLISTENERPROPERTIES m_lTargetEAXReverb{};
  EAXLISTENERPROPERTIES m_lTransitingEAXReverb{};
  i32 m_bFirstReverb = 1;
  i32 m_bTransitionPending = 0;
  i32 m_bTransitionStart = 0;
  SndHandle m_hTimer = SND_C_NoTimer;
  u32 m_ulTick = 0;
};

// Module state.
extern RDSound3D* g_pRDSound3D;
extern i32 g_bRDForceSoftware;
extern std::atomic<i32> g_bRDThreadRunning;
extern RDSound3DVoice* g_pRDVoiceFirst;
extern RDSound3DVoice* g_pRDVoiceLast;
extern u32 g_ulRDVoiceCount;

// Module entries.
struct SND_tdst_InitParams;
i32 RDSound3D_Create(const TFormat* format, void* window);
void RDSound3D_Destroy(RDSound3D** renderer);
void RDSound3D_SetForceSoftware(i32 flag);
void RDSound3D_Set3DAlgorithm(i32 quality);
i32 RDSound3D_Get3DAlgorithm();
plat::SndDevice* RDSound3D_GetDirectSound();
i32 RDSound3D_IsEAXCompatible();
i32 RDSound3D_EnableEAX(i32 flag);
// The renderer's driver table (hardware voices).
const SndVoiceDriverOps* RDSound3D_DriverOps();

// The device the renderer opens (OpenAL Soft's default output unless a
// test installs another maker); null restores the default.
using RDDeviceMaker = std::unique_ptr<plat::SndDevice> (*)(i32* result);
void RDSound3D_SetDeviceMaker(RDDeviceMaker maker);

// The pan table: DirectSound pans by private pan byte 0..128.
i32 RDSound3D_PanValue(u32 pan);
// The tool buffer's size for a rate: bytes per second x 400 / 1,024,000
// kilobytes, rounded up to whole frames.
u32 RDSound3D_ToolBufferSize(u32 bytesPerSecond, u32 blockAlign);
// Interpolates EAX listener properties (ratio 0..1.0).
void RDSound3D_InterpolateEAX(const EAXLISTENERPROPERTIES* a, const EAXLISTENERPROPERTIES* b,
                              float t, EAXLISTENERPROPERTIES* out);
// The disabled preset.
const EAXLISTENERPROPERTIES& RDSound3D_DisabledPreset();
