// Occlusion queries of glare sources: each source that asks in a frame has
// a ring of three query pairs (every pixel of a probe, and its visible
// pixels); results are read up to three frames late, never waited for.
#pragma once
#include <map>

#include "platform/gpu/device.h"
#include "platform/types.h"

// What a glare source gives the queries: its sizes, and its drawing (the
// probe at visibility 0 while the queries run, the glare afterwards).
struct PCOcclusionSource {
  float f_ProbeSize = 0.0f;
  float f_DisplaySize = 0.0f;
  float f_DepthOffset = 0.0f;
  float f_DrawSize = 0.0f;
  void (*pfn_Draw)(PCOcclusionSource* source, float visibility) = nullptr;
};

class PCOcclusionQuery {
 public:
  explicit PCOcclusionQuery(PCOcclusionSource* source);
  ~PCOcclusionQuery();
  PCOcclusionQuery(const PCOcclusionQuery&) = delete;
  PCOcclusionQuery& operator=(const PCOcclusionQuery&) = delete;
  void Issue();
  void Poll();

  gpu::Query* m_apTotal[3] = {};
  gpu::Query* m_apVisible[3] = {};
  PCOcclusionSource* m_pSource = nullptr;
  float m_fVisibility = 0.0f;
  u32 m_Write = 0;
  u32 m_Read = 0;
  u32 m_Pending = 0;
};

class PCOcclusionMgr {
 public:
  using Map = std::map<PCOcclusionSource*, PCOcclusionQuery*>;

  static PCOcclusionMgr& Get();
  PCOcclusionMgr() = default;
  ~PCOcclusionMgr();
  PCOcclusionMgr(const PCOcclusionMgr&) = delete;
  PCOcclusionMgr& operator=(const PCOcclusionMgr&) = delete;
  // Video option 6 on and occlusion queries usable.
  static bool Active();
  void Init(gpu::Device* device);
  PCOcclusionQuery* Request(PCOcclusionSource* source);
  // A source about to be freed: its queries go and it is drawn no more.
  void Forget(PCOcclusionSource* source);
  void Update();
  void EndFrame();
  void ReleaseDeviceObjects();

  gpu::Device* m_pDevice = nullptr;
  Map m_MapA;
  Map m_MapB;
  Map* m_pCurrent = &m_MapA;
  Map* m_pPrevious = &m_MapB;
};

// The device the queries are made on.
extern gpu::Device* PCOcclusionMgr_gpDevice;
