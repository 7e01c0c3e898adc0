// The renderer's side of a sample resource: the record filled from the
// description, the data loaded or handed over, the preallocated buffer
// pairs made at once or step by step, and their release.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/p32.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_system.h"

using namespace plat;

namespace {

// A description the record can safely be made from: 1 or 2 channels of 8
// or 16 bits at a rate above 0, an attack within the total and, for data
// in memory, a total within the data after the bytes the data pointer is
// moved by (the file offset when the data is handed over in a block).
bool DescriptionValid(const SND_tdst_SampleDesc* d, bool inMemory, u32 moved) {
  if (d->uw_Channels != 1 && d->uw_Channels != 2) return false;
  if (d->uw_Bits != 8 && d->uw_Bits != 16) return false;
  if (d->ul_Rate == 0) return false;
  if (d->ul_AttackSize > d->ul_TotalSize) return false;
  if (inMemory && u64{moved} + d->ul_TotalSize > d->ul_DataSize) return false;
  // Each preallocated pair holds its own copy of the sample: the pairs, and
  // their array, must fit in the engine's address space.
  const u64 perPair = std::max<u64>(d->ul_TotalSize, sizeof(void*));
  if (u64{d->ul_PairCount} * perPair > 0xFFFFFFFFu) return false;
  return true;
}

void Refuse(const SND_tdst_SampleDesc* d) {
  SND_fn_vDisplayError(SND_E_ReadFile,
                       SND_fn_szFormatSnd("The description of sample resource 0x%x is invalid.", d->ul_Id));
}

// A loop shorter than one frame would give the player nothing to play at
// each turn: the sample is played without its loop.
void ClearEmptyLoop(SND_tdst_ToolRes* r) {
  if (!r->b_HasLoop) return;
  const u32 frameBytes = u32{r->uw_Channels} * r->uw_Bits / 8;
  const bool lengthsKnown = r->ul_TotalLength != 0;
  if (r->ul_TotalSize - r->ul_AttackSize >= frameBytes &&
      (!lengthsKnown || r->ul_TotalLength > r->ul_AttackLength))
    return;
  SND_fn_vDisplayError(SND_E_ReadFile,
                       SND_fn_szFormatSnd("The loop of sample resource 0x%x is shorter than one frame: "
                                          "the sample is played without it.",
                                          r->ul_Id));
  r->b_HasLoop = 0;
}

// Fills the record (without pairs); the data pointer for a sample in memory.
void FillRecord(const SND_tdst_SampleDesc* d, SND_tdst_ToolRes* r, const u8* data) {
  r->ul_Id = d->ul_Id;
  r->l_Kind = SND_C_ResSample;
  r->r_Volume = d->r_Volume;
  r->ul_Streamed = d->ul_Streamed;
  r->a_Pairs = nullptr;
  r->ul_PairCount = 0;
  r->p_Limiter = nullptr;
  r->l_InstanceLimit = -1;
  if (d->ul_Streamed) {
    r->b_SoftwareMix = 1;
    SND_fn_vStrncpy(r->sz_FileName, d->sz_FileName, 38);
    r->sz_FileName[37] = 0;
    r->ul_FileOffset = d->ul_FileOffset;
  }
  r->b_Pan = d->b_Pan;
  r->b_Room = d->b_Room;
  r->b_3D = d->b_3D;
  r->b_HasLoop = d->b_HasLoop;
  r->b_SoftwareMix = d->ul_Streamed ? 1 : d->b_SoftwareMix;
  r->ul_AttackSize = d->ul_AttackSize;
  r->ul_TotalSize = d->ul_TotalSize;
  r->ul_Size = d->ul_TotalSize;
  r->ul_Rate = d->ul_Rate;
  r->uw_Bits = d->uw_Bits;
  r->uw_Channels = d->uw_Channels;
  r->l_DecoderType = r->b_SoftwareMix ? d->l_DecoderType : 0;
  r->ul_AttackLength = d->ul_AttackLength;
  r->ul_TotalLength = d->ul_TotalLength;
  if (d->uw_Bits == 16 && (d->l_DecoderType == 0 || d->l_DecoderType == 1)) {  // PCM
    if (!r->ul_AttackLength) r->ul_AttackLength = d->ul_AttackSize >> d->uw_Channels;
    if (!r->ul_TotalLength) r->ul_TotalLength = d->ul_TotalSize >> d->uw_Channels;
  }
  r->ul_BytesPerSecond = d->ul_Rate * d->uw_Channels * d->uw_Bits / 8;
  r->p_Data = d->ul_Streamed ? nullptr : data;
  ClearEmptyLoop(r);
}

// The hardware part: instance limiter and pair array. False without memory.
bool PrepareHardware(const SND_tdst_SampleDesc* d, SND_tdst_ToolRes* r) {
  r->l_InstanceLimit = d->l_InstanceLimit;
  if (d->ul_PairCount) {
    r->a_Pairs = static_cast<DSVoicePair**>(SND_fn_pvMallocSnd(d->ul_PairCount * sizeof(DSVoicePair*)));
    if (!r->a_Pairs) return false;
    std::memset(r->a_Pairs, 0, d->ul_PairCount * sizeof(DSVoicePair*));
    r->ul_PairCount = d->ul_PairCount;
  }
  if (r->l_InstanceLimit != -1) {
    auto* l = static_cast<SndVoiceLimiter*>(SND_fn_pvMallocSnd(sizeof(SndVoiceLimiter)));
    l->Clear();
    const u32 limit = static_cast<u32>(r->l_InstanceLimit);
    l->Init(RDSound3D_DriverOps(), limit, &limit, 1);
    r->p_Limiter = l;
  }
  return true;
}

// Gives back what PrepareHardware made: the limiter, the pairs made so far
// and their array.
void ReleaseHardware(SND_tdst_ToolRes* r) {
  if (r->p_Limiter) {
    r->p_Limiter->Release();
    SND_fn_vFreeSnd(r->p_Limiter);
    r->p_Limiter = nullptr;
  }
  for (u32 i = 0; i < r->ul_PairCount; ++i) DSDestroyVoicePair(r->a_Pairs[i]);
  if (r->a_Pairs) SND_fn_vFreeSnd(r->a_Pairs);
  r->a_Pairs = nullptr;
  r->ul_PairCount = 0;
}

}  // namespace

i32 RDSound3D::LoadResource(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* resource) {
  u8* data = nullptr;
  if (!desc->ul_Streamed) {
    data = static_cast<u8*>(SND_fn_pvMallocSnd(desc->ul_DataSize ? desc->ul_DataSize : 1));
    char path[256];
    SND_fn_vResolveFileName(desc->sz_FileName, path, sizeof path);
    if (!SND_fn_bLoadDataInMem(data, desc->ul_DataSize, path, desc->ul_FileOffset)) {
      SND_fn_vDisplayError(SND_E_ReadFile, path);
      SND_fn_vFreeSnd(data);
      return 0;
    }
  }
  if (!InitResource(desc, resource, data)) {
    if (data) SND_fn_vFreeSnd(data);
    return 0;
  }
  return 1;
}

i32 RDSound3D::InitResource(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* resource,
                            const u8* data) {
  if (!DescriptionValid(desc, !desc->ul_Streamed, 0)) {
    Refuse(desc);
    return 0;
  }
  FillRecord(desc, resource, data);
  if (resource->ul_Streamed || resource->b_SoftwareMix) return 1;
  if (!PrepareHardware(desc, resource)) return 0;
  for (u32 i = 0; i < resource->ul_PairCount; ++i) {
    resource->a_Pairs[i] = DSCreateVoicePairSync(m_lpDSObject8.get(), resource, 1,
                                                 RDSound3D_Get3DAlgorithm(), m_bEAXSupported);
    if (resource->a_Pairs[i]) resource->a_Pairs[i]->preallocated = 1;
  }
  return 1;
}

void RDSound3D::ReleaseResource(SND_tdst_ToolRes* r, void* owner) {
  if (r->l_Loaded && !r->ul_Streamed && r->l_Kind == SND_C_ResSample && !r->b_SoftwareMix) {
    ReleaseHardware(r);
    if (owner && r->p_Data) {
      SND_fn_vFreeSnd(const_cast<u8*>(r->p_Data));
      r->p_Data = nullptr;
    }
    for (SndListNode* n = m_Cache.m_List.p_First; n;) {
      SndListNode* next = n->p_Next;
      auto* pair = static_cast<DSVoicePair*>(n->p_Item);
      if (pair->resource == r) {
        m_Cache.m_ulUsed -= pair->size;
        m_Cache.m_List.Unlink(n);
        DSDestroyVoicePair(pair);
      }
      n = next;
    }
  }
  r->l_Kind = 0;
}

// The step-by-step preparation of a sample (states 0 start, 1 next pair,
// 2 waiting for a pair, 3 failed, 4 done).
class RDSound3DResLoader {
 public:
  RDSound3DResLoader(const SND_tdst_SampleDesc* desc, SND_tdst_ToolRes* res, const u8* data,
                     SndDevice* device, i32 eax)
      : m_pDesc(desc), m_pRes(res), m_pData(data), m_pDevice(device), m_bEAX(eax) {}
  ~RDSound3DResLoader() { delete m_pRequest; }
  void Step() {
    for (;;) {
      switch (m_lState) {
        case 0: {
          const bool inMemory = !m_pDesc->ul_Streamed;
          if (!DescriptionValid(m_pDesc, inMemory, inMemory && m_pData ? m_pDesc->ul_FileOffset : 0)) {
            Refuse(m_pDesc);
            m_lState = 3;
            return;
          }
          const u8* data = m_pData ? m_pData + m_pDesc->ul_FileOffset : nullptr;
          FillRecord(m_pDesc, m_pRes, data);
          if (m_pRes->ul_Streamed || m_pRes->b_SoftwareMix) {
            m_lState = 4;
            return;
          }
          if (!PrepareHardware(m_pDesc, m_pRes)) {
            m_lState = 3;
            return;
          }
          m_lState = 1;
          continue;
        }
        case 1:
          if (m_ulNext >= m_pRes->ul_PairCount) {
            m_lState = 4;
            return;
          }
          m_pRequest = new (std::nothrow)
              DSVoicePairRequest(m_pDevice, m_pRes, 1, RDSound3D_Get3DAlgorithm(), m_bEAX);
          if (!m_pRequest) {
            m_lState = 3;
            ReleaseHardware(m_pRes);
            return;
          }
          m_lState = 2;
          continue;
        case 2:
          m_pRequest->Step();
          switch (m_pRequest->Status()) {
            case 2: return;
            case 3:
              m_pRes->a_Pairs[m_ulNext++] = m_pRequest->TakePair();
              delete m_pRequest;
              m_pRequest = nullptr;
              m_lState = 1;
              return;
            default:
              // The record is not loaded, so nothing releases it later: what
              // was made for it goes now.
              m_lState = 3;
              delete m_pRequest;
              m_pRequest = nullptr;
              ReleaseHardware(m_pRes);
              return;
          }
        default:
          return;
      }
    }
  }
  i32 Status() const { return m_lState == 3 ? 1 : m_lState == 4 ? 3 : 2; }

 private:
  DSVoicePairRequest* m_pRequest = nullptr;
  const SND_tdst_SampleDesc* m_pDesc;
  SND_tdst_ToolRes* m_pRes;
  const u8* m_pData;
  SndDevice* m_pDevice;
  i32 m_bEAX;
  i32 m_lState = 0;
  u32 m_ulNext = 0;
};

SndHandle RDSound3D::StartResourcePreparation(const SND_tdst_SampleDesc* desc,
                                              SND_tdst_ToolRes* resource, const u8* data) {
  void* mem = SND_fn_pvMallocSnd(sizeof(RDSound3DResLoader));
  if (!mem) return -1;
  auto* loader = new (mem) RDSound3DResLoader(desc, resource, data, m_lpDSObject8.get(), m_bEAXSupported);
  return static_cast<SndHandle>(PtrToWord(loader));
}

i32 RDSound3D::StepResourcePreparation(SndHandle handle) {
  if (handle == -1 || handle == 0) return 1;
  auto* loader = WordToPtr<RDSound3DResLoader>(static_cast<u32>(handle));
  loader->Step();
  i32 status = loader->Status();
  if (status != 2) {
    loader->~RDSound3DResLoader();
    SND_fn_vFreeSnd(loader);
  }
  return status;
}
