#include "sound/graph/source.h"

#include <cstring>
#include <string>

#include "platform/crt.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_settings.h"

namespace {

u32 g_ulReadingStreams = 0;
u32 g_aulStreamIds[16] = {};
char g_szStreamLimitReport[256] = {};

// Appends text while the whole stays within limit - 1 characters; false
// (nothing appended) when it would not fit.
bool AppendWithin(std::string& s, const std::string& text, size_t limit) {
  if (s.size() + text.size() > limit - 1) return false;
  s += text;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- SStream

SStream::~SStream() {
  if (m_hReading != -1) {
    SND_fn_vAbortLastStreamAsyncSnd(m_hReading);
    SND_fn_vDestroyStreamAsyncSnd(m_hReading);
  }
  if (m_hDraining != -1) {
    SND_fn_vAbortLastStreamAsyncSnd(m_hDraining);
    SND_fn_vDestroyStreamAsyncSnd(m_hDraining);
  }
  Uncount();
}

void SStream::Uncount() {
  if (!m_bCounted) return;
  m_bCounted = 0;
  if (g_ulReadingStreams > 0) --g_ulReadingStreams;
}

SndReal SStream::GetPosByte() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  return static_cast<SndReal>(m_ulDelivered);
}

bool SStream::Attach(const SND_tdst_SourceDesc*, void* owner) {
  m_pOwner = owner;
  return m_hReading != -1;
}

bool SStream::Open(const SND_tdst_SourceDesc* desc) {
  if (!desc) return false;
  const u32 id = SND_fn_ulOwnerResourceId(m_pOwner);
  const i32 limit = SND_fn_lGetMaxStreams();
  if (limit < 0 || g_ulReadingStreams >= static_cast<u32>(limit)) {
    std::string text = SND_fn_szFormatSnd(
        "There are currently more than %d Streaming Source playing at the same time !\n->Res 0x%x cannot be started "
        "because ",
        limit, id);
    std::string shortText = SND_fn_szFormatSnd(">%d streams, 0x%08X not started, playing: ", limit, id);
    const u32 listed = g_ulReadingStreams < 16 ? g_ulReadingStreams : 16;
    for (u32 i = 0; i < listed; ++i) {
      const char* format = i == 0 ? "0x%x" : (i + 1 == listed ? " and 0x%x" : ", 0x%x");
      std::string item = SND_fn_szFormatSnd(format, g_aulStreamIds[i]);
      AppendWithin(text, item, 1024);
      AppendWithin(shortText, item, 256);
    }
    AppendWithin(text, " are already being streamed.\n", 1024);
    plat::CopyString(g_szStreamLimitReport, sizeof g_szStreamLimitReport, shortText.c_str());
    SND_fn_vDisplayErrorEx(8, text.c_str(), 3);
    return false;
  }
  char name[40];
  plat::CopyString(name, sizeof name, desc->sz_FileName);
  plat::CopyString(m_szFileName, sizeof m_szFileName, desc->sz_FileName);
  char path[256];
  SND_fn_vResolveFileName(name, path, 256);
  SndHandle h = SND_fn_hCreateStreamAsyncSnd(path, desc->l_BufferSize);
  if (h == -1) return false;
  m_hReading = h;
  SND_fn_vStartStreamAsyncSnd(h, desc->ul_Offset, desc->ul_Size);
  m_ulTotal = m_ulLeftToRead = desc->ul_Size;
  if (g_ulReadingStreams < 16) g_aulStreamIds[g_ulReadingStreams] = id;
  ++g_ulReadingStreams;
  m_bCounted = 1;
  return true;
}

void SStream::CloseDraining() {
  SND_fn_vDestroyStreamAsyncSnd(m_hDraining);
  m_hDraining = -1;
  m_bRestart = 1;
}

i32 SStream::DrainEndCheck(u32 asked, u32 got) {
  if (got < asked)
    SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("Size of file %s size was lower than expected.", m_szFileName), 3);
  CloseDraining();
  return GD_LAST;
}

i32 SStream::Read(TBuffer* buffer, u32* count, TNode*) {
  *count = 0;
  if (m_bRestart) {
    m_bRestart = 0;
    m_ulDelivered = 0;
  }
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) return m_lState;
  u32 got = 0;
  i32 result;
  if (m_hDraining != -1) {
    u32 asked = buffer->ul_Count < m_ulLeftToDrain ? buffer->ul_Count : m_ulLeftToDrain;
    i32 code = SND_fn_eSynchStreamAsyncSnd(m_hDraining, asked, buffer->p_Data, &got);
    if (got > asked) got = asked;
    m_ulLeftToDrain -= got;
    switch (code) {
      case SND_E_StreamMore:
        result = GD_OK;
        break;
      case SND_E_StreamDone:
        CloseDraining();
        result = GD_LAST;
        break;
      case SND_E_StreamShortEnd:
        result = DrainEndCheck(asked, got);
        break;
      case SND_E_StreamNotReady:
        if (m_ulLeftToDrain > 0) {
          result = GD_STARVED;
        } else {
          SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("GetData requested too many data while streaming %s.", m_szFileName), 3);
          result = DrainEndCheck(asked, got);
        }
        break;
      default:
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("Unexpected return value %d for SND_fn_eSynchStreamAsyncSnd.", code), 3);
        result = GD_ERROR;
        break;
    }
  } else if (m_hReading == -1) {
    return GD_LAST;
  } else if (SND_fn_bIsLastStreamAsyncDoneSnd(m_hReading)) {
    u32 asked = buffer->ul_Count < m_ulLeftToRead ? buffer->ul_Count : m_ulLeftToRead;
    SND_fn_eSynchStreamAsyncSnd(m_hReading, asked, buffer->p_Data, &got);
    if (got > asked) got = asked;
    m_hDraining = m_hReading;
    m_hReading = -1;
    m_ulLeftToRead -= got;
    m_ulDrainSize = m_ulLeftToDrain = m_ulLeftToRead;
    m_ulLeftToRead = 0;
    Uncount();
    result = GD_NEAR_END;
  } else {
    u32 asked = buffer->ul_Count < m_ulLeftToRead ? buffer->ul_Count : m_ulLeftToRead;
    i32 code = SND_fn_eSynchStreamAsyncSnd(m_hReading, asked, buffer->p_Data, &got);
    if (got > asked) got = asked;
    m_ulLeftToRead -= got;
    switch (code) {
      case SND_E_StreamMore:
        result = GD_OK;
        break;
      case SND_E_StreamDone:
      case SND_E_StreamShortEnd:
        SND_fn_vDisplayErrorEx(
            13, SND_fn_szFormatSnd("End of file %s occured too soon (file is probably not big enough).", m_szFileName), 3);
        result = GD_LAST;
        break;
      case SND_E_StreamNotReady:
        result = GD_STARVED;
        break;
      default:
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("Unexpected error %d while streaming %s.", code, m_szFileName), 3);
        result = GD_LAST;
        break;
    }
  }
  m_ulDelivered += got;
  *count = got;
  return result;
}

// ---------------------------------------------------------------- SMemory

bool SMemory::Attach(const SND_tdst_SourceDesc* desc, void* owner) {
  m_lState = NODE_RUNNING;
  m_pOwner = owner;
  m_stDesc = *desc;
  m_ulPosition = 0;
  m_bNearEndReported = 0;
  m_ulNearEndThreshold =
      static_cast<u32>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(desc->l_BufferSize), 0x8000));
  return true;
}

void SMemory::SetPosByte(SndReal pos) {
  const u32 p = static_cast<u32>(pos);
  if (pos >= 0 && p <= m_stDesc.ul_Size) {
    m_ulPosition = p;
    m_lState = NODE_RUNNING;
  } else if (pos >= 0 && u64{p} <= u64{m_stDesc.ul_Size} + 500) {
    m_ulPosition = m_stDesc.ul_Size;
  } else {
    SND_fn_vDisplayErrorEx(0, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range.", 3);
  }
}

SndReal SMemory::GetPosByte() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  return static_cast<SndReal>(m_ulPosition);
}

i32 SMemory::Read(TBuffer* buffer, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) return m_lState;
  const u32 left = m_stDesc.ul_Size - m_ulPosition;
  const u32 n = buffer->ul_Count < left ? buffer->ul_Count : left;
  if (n) std::memcpy(buffer->p_Data, m_stDesc.p_Data + m_ulPosition, n);
  m_ulPosition += n;
  *count = n;
  if (n == buffer->ul_Count && m_ulPosition < m_stDesc.ul_Size) {
    if (!m_bNearEndReported && m_stDesc.ul_Size - m_ulPosition <= m_ulNearEndThreshold) {
      m_bNearEndReported = 1;
      return GD_NEAR_END;
    }
    return GD_OK;
  }
  m_lState = NODE_ENDED;
  return GD_LAST;
}

// ---------------------------------------------------------------- SSilence

i32 SSilence::GetData(TBuffer* out, u32* count, TNode*) {
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) {
    *count = 0;
    return m_lState;
  }
  const u32 asked = out->ul_Count;
  SndReal d = SND_fn_rDivRealRealSnd(static_cast<SndReal>(asked), static_cast<SndReal>(m_ulRate));
  if (static_cast<i64>(m_rPosition) + d > m_rLength) {
    SndReal frames = SND_fn_rMulRealRealSnd(m_rLength - m_rPosition, static_cast<SndReal>(m_ulRate));
    *count = frames < 0 ? 0 : (static_cast<u32>(frames) > asked ? asked : static_cast<u32>(frames));
    m_lState = NODE_ENDED;
    m_rPosition = SND_C_PosEnded;
    m_bNearEndReported = 0;
    return GD_SILENT_LAST;
  }
  m_rPosition += d;
  if (m_bCountdown) {
    m_rCountdown -= d;
    if (m_rCountdown <= 0) m_bCountdown = 0;
  }
  *count = asked;
  if (m_rLength - m_rPosition < m_rNearEndThreshold && !m_bNearEndReported) {
    m_bNearEndReported = 1;
    return GD_SILENT_NEAR_END;
  }
  return GD_SILENT;
}

// ---------------------------------------------------------------- creation

i32 CreateSource(SSource** out, const SND_tdst_SourceDesc* desc, void* owner) {
  if (!desc) return -1;
  SSource* s;
  if (desc->ul_Streamed) {
    s = SND_NewNode<SStream>();
    TFormat f = {2, 16, 1, 0};
    s->TNode::SetFormat(&f);
    s->SetOwner(owner);
    if (!s->Open(desc)) {
      TNode* n = s;
      TNode_Destroy(&n);
      return -1;
    }
  } else {
    s = SND_NewNode<SMemory>();
    TFormat f = {2, 16, 1, 0};
    s->TNode::SetFormat(&f);
    if (!s->Attach(desc, owner)) {
      TNode* n = s;
      TNode_Destroy(&n);
      return -1;
    }
  }
  *out = s;
  return 0;
}

i32 CreateSilence(SSilence** out, const TFormat* format, u32 lengthFrames, u32 rate) {
  SSilence* s = SND_NewNode<SSilence>();
  if (!s->SetFormat(format) || lengthFrames == 0 || rate == 0) {
    TNode* n = s;
    TNode_Destroy(&n);
    return -1;
  }
  s->m_ulRate = rate;
  s->m_ulLengthFrames = lengthFrames;
  s->m_rLength = SND_fn_rDivRealRealSnd(static_cast<SndReal>(lengthFrames), static_cast<SndReal>(rate));
  *out = s;
  return 0;
}

void InitStreams() {
  SND_fn_bInitStreamAsyncSnd(SND_fn_lGetMaxStreams(),
                             static_cast<float>(SND_fn_lGetStreamParameter() + 1) / 65536.0f);
}

u32 SND_fn_ulGetReadingStreams() { return g_ulReadingStreams; }
const char* SND_fn_szGetStreamLimitReport() { return g_szStreamLimitReport; }
