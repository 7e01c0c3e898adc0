/*
 * Sums the PCM blocks of several input nodes into one 16-bit block, picking the arithmetic by the
 * number of inputs. Connect and Disconnect maintain a linked list and choose the routine; GetData
 * runs it, and the routine asks each link's node for frames through Pull and folds the returned
 * codes into one result. The mixer owns its links and working buffers but only refers to its
 * inputs. SetFormat must run before Grow, because its frame size turns frames into bytes.
 */
#include "sound/graph/mixer.h"

#include <cstring>

// The sum is made in 32 bits before clamping: 30000 + 10000 gives 40000, which is stored as 32767
// and does not wrap negative.
void AddSaturate16(i16* dst, const i16* src, u32 bytes) {
  for (u32 i = 0; i < bytes / 2; ++i) {
    i32 v = i32{dst[i]} + src[i];
    dst[i] = static_cast<i16>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
  }
}

void Widen16To32(i32* acc, const i16* src, u32 bytes) {
  for (u32 i = 0; i < bytes / 2; ++i) acc[i] = src[i];
}

void Accumulate16To32(i32* acc, const i16* src, u32 bytes) {
  // The addition goes through unsigned values, where wrapping is defined; a signed overflow would
  // be undefined behaviour.
  for (u32 i = 0; i < bytes / 2; ++i) acc[i] = static_cast<i32>(static_cast<u32>(acc[i]) + static_cast<u32>(i32{src[i]}));
}

void Saturate32To16(i16* dst, const i32* acc, u32 bytes) {
  for (u32 i = 0; i < bytes / 2; ++i) dst[i] = static_cast<i16>(acc[i] > 32767 ? 32767 : (acc[i] < -32768 ? -32768 : acc[i]));
}

// The mix routines start the result at GD_PAUSED, the weakest value. An ended input replaces only
// that, and a playing input outranks an ended one: ENDED then OK gives GD_OK, while ENDED then
// LAST gives GD_LAST.
bool SND_fn_bFoldMixResult(i32 code, i32* r) {
  switch (code) {
    case GD_OK:
    case GD_PAUSED:
      if (*r != GD_NEAR_END && *r != GD_ERROR) *r = GD_OK;
      return true;
    case GD_ENDED:
      if (*r == GD_PAUSED) *r = GD_ENDED;
      return true;
    case GD_SILENT:
      *r = GD_OK;
      return false;
    case GD_LAST:
      if (*r == GD_PAUSED || *r == GD_ENDED) *r = GD_LAST;
      return true;
    case GD_NEAR_END:
      *r = GD_NEAR_END;
      return true;
    case GD_STARVED:
      if (*r == GD_PAUSED) *r = GD_STARVED;
      return true;
    case GD_SILENT_LAST:
      if (*r == GD_PAUSED || *r == GD_ENDED) *r = GD_LAST;
      return false;
    case GD_SILENT_NEAR_END:
      *r = GD_NEAR_END;
      return false;
    case GD_ERROR:
      *r = GD_ERROR;
      return true;
    default:
      return true;
  }
}

TMixer::~TMixer() {
  while (Link* l = m_pFirst) {
    m_pFirst = l->p_Next;
    SND_fn_vFreeSnd(l);
  }
  SND_fn_vFreeSndAligned(m_stTemp.p_Data, 0);
  SND_fn_vFreeSndAligned(m_stAcc.p_Data, 0);
}

bool TMixer::AcceptsInputFormat(const TFormat* f) {
  // Channel counts are not compared here; Pull checks them on each block and fails the mix on a
  // mismatch.
  return f && f->ul_Encoding == m_stFormat.ul_Encoding && f->uw_Bits == m_stFormat.uw_Bits &&
         f->ul_Rate == m_stFormat.ul_Rate;
}

bool TMixer::SetFormat(const TFormat* format) {
  if (!TNode::SetFormat(format) || format->uw_Bits != 16) return false;
  m_uwChannels = format->uw_Channels;
  m_ulFrameBytes = m_uwChannels * 2u;
  return true;
}

void TMixer::ChooseRoutine() {
  // No links also selects MixOne, which reads m_pFirst; GetData returns before the call in that
  // case.
  m_pRoutine = m_ulLinkCount <= 1 ? &TMixer::MixOne : (m_ulLinkCount == 2 ? &TMixer::MixTwo : &TMixer::MixMany);
}

TMixer::Link* TMixer::Find(i32 id) const {
  for (Link* l = m_pFirst; l; l = l->p_Next)
    if (l->l_Id == id) return l;
  return nullptr;
}

// Appends at the tail, so inputs are pulled in the order they were connected. Disconnect does not
// give ids back, so an old id does not come to name a newer link.
i32 TMixer::Connect(TNode* input) {
  if (!input || !AcceptsInputFormat(&input->m_stFormat)) return -1;
  auto* l = static_cast<Link*>(SND_fn_pvMallocSnd(sizeof(Link)));
  *l = {input, m_lNextId, input->m_stFormat, nullptr, m_pLast, this};
  if (m_pLast) m_pLast->p_Next = l;
  else m_pFirst = l;
  m_pLast = l;
  ++m_ulLinkCount;
  m_lInputCount = static_cast<i32>(m_ulLinkCount);
  ChooseRoutine();
  return m_lNextId++;
}

bool TMixer::Reconnect(TNode* input, i32 id) {
  Link* l = Find(id);
  if (!l || !input || !AcceptsInputFormat(&input->m_stFormat)) return false;
  l->p_Input = input;
  l->st_Format = input->m_stFormat;
  ChooseRoutine();
  return true;
}

bool TMixer::Disconnect(i32 id) {
  Link* l = Find(id);
  if (!l) return false;
  if (l->p_Previous) l->p_Previous->p_Next = l->p_Next;
  else m_pFirst = l->p_Next;
  if (l->p_Next) l->p_Next->p_Previous = l->p_Previous;
  else m_pLast = l->p_Previous;
  SND_fn_vFreeSnd(l);
  --m_ulLinkCount;
  m_lInputCount = static_cast<i32>(m_ulLinkCount);
  ChooseRoutine();
  return true;
}

bool TMixer::Grow(u32 frames) {
  u64 bytes = u64{frames} * m_ulFrameBytes;
  // The limit keeps the accumulator's doubled size within 32 bits. Its samples take 4 bytes
  // against 2 in the temporary, so 512 stereo frames need 4,096 and 2,048 bytes.
  if (bytes > 0x3FFFFFFFu) return false;
  if (bytes <= m_ulTempCapacity && m_stTemp.p_Data && m_stAcc.p_Data) return true;
  SND_fn_vFreeSndAligned(m_stTemp.p_Data, 0);
  SND_fn_vFreeSndAligned(m_stAcc.p_Data, 0);
  m_stTemp.p_Data = SND_fn_pvMallocSndAligned(static_cast<u32>(bytes), 8);
  m_stAcc.p_Data = SND_fn_pvMallocSndAligned(static_cast<u32>(bytes * 2), 8);
  if (!m_stTemp.p_Data || !m_stAcc.p_Data) {
    m_ulTempCapacity = m_ulAccCapacity = 0;
    return false;
  }
  m_ulTempCapacity = static_cast<u32>(bytes);
  m_ulAccCapacity = static_cast<u32>(bytes * 2);
  return true;
}

bool TMixer::Pull(Link* l, void* buffer, u32 frames, u32* got, i32* r, bool* fail) {
  *got = 0;
  if (l->st_Format.uw_Channels != m_uwChannels || l->p_Input->m_stFormat.uw_Channels != m_uwChannels) {
    *fail = true;
    return false;
  }
  TBuffer b = {frames, buffer};
  i32 code = l->p_Input->GetData(&b, got, this);
  // The routines subtract this count from the block size to clear the tail, and a larger count
  // would wrap that unsigned difference.
  if (*got > frames) *got = frames;
  return SND_fn_bFoldMixResult(code, r);
}

i32 TMixer::MixOne(TBuffer* out, u32* count) {
  i32 r = GD_PAUSED;
  bool fail = false;
  u32 got = 0;
  bool mixed = Pull(m_pFirst, out->p_Data, out->ul_Count, &got, &r, &fail);
  if (fail) return GD_ERROR;
  auto* bytes = static_cast<u8*>(out->p_Data);
  if (!mixed) {
    std::memset(bytes, 0, u64{out->ul_Count} * m_ulFrameBytes);
    *count = out->ul_Count;
    return GD_OK;
  }
  if (got < out->ul_Count) std::memset(bytes + u64{got} * m_ulFrameBytes, 0, u64{out->ul_Count - got} * m_ulFrameBytes);
  *count = got;
  return r;
}

// With two inputs a single saturating addition equals clamping the exact sum, so no accumulator is
// used. The first input that delivers frames is written straight into the output.
i32 TMixer::MixTwo(TBuffer* out, u32* count) {
  const u32 n = out->ul_Count;
  if (!Grow(n)) return GD_ERROR;
  i32 r = GD_PAUSED;
  bool fail = false, first = true;
  u32 most = 0;
  for (Link* l = m_pFirst; l; l = l->p_Next) {
    u32 got = 0;
    void* into = first ? out->p_Data : m_stTemp.p_Data;
    bool mixed = Pull(l, into, n, &got, &r, &fail);
    if (fail) return GD_ERROR;
    if (!mixed || got == 0) continue;
    if (first) {
      // Silence behind the first input lets a longer second one be added over it: after 100 and
      // 200 frames, frames 100 to 199 hold the second input alone.
      std::memset(static_cast<u8*>(out->p_Data) + u64{got} * m_ulFrameBytes, 0, u64{n - got} * m_ulFrameBytes);
      first = false;
    } else {
      AddSaturate16(static_cast<i16*>(out->p_Data), static_cast<const i16*>(m_stTemp.p_Data), got * m_ulFrameBytes);
    }
    if (got > most) most = got;
  }
  if (first) std::memset(out->p_Data, 0, u64{n} * m_ulFrameBytes);
  *count = most;
  return r;
}

// Clamping once, after the last input, makes the result independent of order: 30000 + 10000 -
// 20000 gives 20000, where clamping at each step would give 12767.
i32 TMixer::MixMany(TBuffer* out, u32* count) {
  const u32 n = out->ul_Count;
  if (!Grow(n)) return GD_ERROR;
  i32 r = GD_PAUSED;
  bool fail = false, first = true;
  u32 most = 0;
  auto* acc = static_cast<i32*>(m_stAcc.p_Data);
  auto* temp = static_cast<i16*>(m_stTemp.p_Data);
  const u32 samplesPerFrame = m_uwChannels;
  for (Link* l = m_pFirst; l; l = l->p_Next) {
    u32 got = 0;
    bool mixed = Pull(l, temp, n, &got, &r, &fail);
    if (fail) return GD_ERROR;
    if (!mixed || got == 0) continue;
    if (first) {
      Widen16To32(acc, temp, got * m_ulFrameBytes);
      std::memset(acc + u64{got} * samplesPerFrame, 0, u64{n - got} * samplesPerFrame * 4);
      first = false;
    } else {
      Accumulate16To32(acc, temp, got * m_ulFrameBytes);
    }
    if (got > most) most = got;
  }
  auto* dst = static_cast<u8*>(out->p_Data);
  if (!first) Saturate32To16(reinterpret_cast<i16*>(dst), acc, most * m_ulFrameBytes);
  std::memset(dst + u64{first ? 0 : most} * m_ulFrameBytes, 0, u64{n - (first ? 0 : most)} * m_ulFrameBytes);
  *count = most;
  return r;
}

i32 TMixer::GetData(TBuffer* out, u32* count, TNode*) {
  if (m_ulLinkCount == 0) {
    *count = 0;
    return GD_PAUSED;
  }
  if (m_lState == NODE_ENDED) return GD_ENDED;
  if (m_lState == NODE_PAUSED) return GD_PAUSED;
  *count = 0;
  return (this->*m_pRoutine)(out, count);
}

i32 CreateMixer(TMixer** out, const TFormat* format) {
  TMixer* m = SND_NewNode<TMixer>();
  // Reserve needs the frame size that SetFormat stores. On failure the half-made node is destroyed
  // and *out stays untouched.
  if (!m->SetFormat(format) || !m->Reserve(SND_C_ReservedPullFrames)) {
    TNode* n = m;
    TNode_Destroy(&n);
    return -1;
  }
  *out = m;
  return 0;
}
