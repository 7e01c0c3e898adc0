/*
 * Splits one chunked byte source into a separate byte stream for each track. Read finds the track
 * from the calling node, delivers its prefix out of the preamble, then copies its part of each
 * chunk from the shared ring; the track that first needs a chunk loads it for the others.
 * Initialise parses the header and preamble and builds the ring during the first reads, so the
 * largest request has to be set before then. When the source starves, fill counters keep the bytes
 * already received.
 */
#include "sound/graph/multitrack.h"

#include <cstring>

namespace {

// Shared by every demultiplexer: after a source starved an initialisation,
// the other tracks get their turns before anyone asks the source again.
i32 g_lTurn = 0;

constexpr u32 kMaxChunkBytes = 1u << 20;
constexpr u32 kMaxPreambleBytes = 1u << 20;
constexpr u64 kMaxRingBytes = 64ull << 20;

// Builds the word byte by byte, so the data are read as little-endian on any host and need no
// alignment.
u32 Word(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }

}  // namespace

void SND_fn_vResetDemuxTurns() { g_lTurn = 0; }

i32 CreateDemux(TMultiTrackDemux** out, u32 trackCount) {
  if (!out || trackCount == 0 || trackCount > SND_C_MaxDemuxTracks) return -1;
  TMultiTrackDemux* d = SND_NewNode<TMultiTrackDemux>();
  TFormat f = {2, 16, 1, 0};
  d->TNode::SetFormat(&f);
  d->m_ulTracks = trackCount;
  *out = d;
  return 0;
}

TMultiTrackDemux::~TMultiTrackDemux() {
  FreeRing();
  SND_fn_vFreeSnd(m_pPreamble);
}

void TMultiTrackDemux::FreeRing() {
  SND_fn_vFreeSnd(m_pRing);
  SND_fn_vFreeSnd(m_pSlots);
  SND_fn_vFreeSnd(m_pCursor);
  SND_fn_vFreeSnd(m_pStart);
  SND_fn_vFreeSnd(m_pEnd);
  m_pRing = nullptr;
  m_pSlots = nullptr;
  m_pCursor = m_pStart = m_pEnd = nullptr;
  m_ulSlots = 0;
}

// Starts the stream over, since everything parsed or loaded depends on the count. Track keys are
// wiped too, so SetTrackKey must be called again; the input and the largest request stay.
bool TMultiTrackDemux::SetTrackCount(u32 n) {
  if (n < 2 || n > SND_C_MaxDemuxTracks) return false;
  FreeRing();
  SND_fn_vFreeSnd(m_pPreamble);
  m_pPreamble = nullptr;
  m_ulTracks = n;
  std::memset(m_astTrack, 0, sizeof m_astTrack);
  std::memset(m_apPrefix, 0, sizeof m_apPrefix);
  std::memset(m_aulPrefixSize, 0, sizeof m_aulPrefixSize);
  m_ulHeaderFill = m_ulPreambleFill = m_ulLoadFill = 0;
  m_bInitialised = m_bHeaderRead = m_bPreambleRead = m_bFirstChunk = m_bFailed = 0;
  m_bWaiting = m_bNearEnd = 0;
  m_lWaitingTrack = -1;
  m_ulPosition = 0;
  m_ullLoads = 0;
  m_lState = NODE_RUNNING;
  return true;
}

void TMultiTrackDemux::SetTrackKey(TNode* key, u32 track) {
  if (key && track < m_ulTracks && !m_astTrack[track].p_Key) m_astTrack[track].p_Key = key;
}

void TMultiTrackDemux::ClearTrackKey(TNode* key) {
  for (u32 t = 0; t < m_ulTracks; ++t)
    if (m_astTrack[t].p_Key == key) m_astTrack[t].p_Key = nullptr;
}

i32 TMultiTrackDemux::TrackOfKey(TNode* key) const {
  if (!key) return -1;
  for (u32 t = 0; t < m_ulTracks; ++t)
    if (m_astTrack[t].p_Key == key) return static_cast<i32>(t);
  return -1;
}

SndReal TMultiTrackDemux::GetPosByte() {
  if (m_pInput && m_pInput->GetPosByte() == SND_C_PosEnded) return SND_C_PosEnded;
  return static_cast<SndReal>(m_ulPosition);
}

// Makes the failure lasting: Read answers GD_ERROR at once until SetTrackCount clears the flag. An
// error code from the source itself does not pass through here, so a later Read asks again.
i32 TMultiTrackDemux::Broken() {
  m_bFailed = 1;
  m_lState = NODE_ENDED;
  return GD_ERROR;
}

// The count in fill carries over between calls, so a starved read goes on behind the bytes already
// there. An empty answer ends the loop even with GD_OK, or it could spin forever; callers
// therefore check the count as well as the code.
i32 TMultiTrackDemux::FillFrom(u8* dst, u32 bytes, u32* fill) {
  i32 code = GD_OK;
  while (*fill < bytes) {
    const u32 want = bytes - *fill;
    TBuffer request = {want, dst + *fill};
    u32 got = 0;
    code = m_pInput->Read(&request, &got, this);
    if (got > want) got = want;
    *fill += got;
    if ((code != GD_OK && code != GD_NEAR_END) || got == 0) break;
  }
  return code;
}

i32 TMultiTrackDemux::Initialise() {
  // With three tracks, an attempt that starves leaves the counter at 1. The next two calls move it
  // to 2 and back to 0 without touching the source, and the one after that tries again.
  if (g_lTurn != 0) {
    if (++g_lTurn >= static_cast<i32>(m_ulTracks)) g_lTurn = 0;
    return GD_STARVED;
  }
  g_lTurn = 1;
  if (m_bFailed) return GD_ERROR;
  i32 code = GD_OK;
  if (!m_bHeaderRead) {
    code = FillFrom(m_aucHeaderBytes, SND_C_MultiTrackHeaderBytes, &m_ulHeaderFill);
    if (code == GD_STARVED && m_ulHeaderFill < SND_C_MultiTrackHeaderBytes) {
      m_bWaiting = 1;
      return GD_STARVED;
    }
    if (code == GD_ERROR) {
      SND_fn_vDisplayError(8, "Initialize : Problem getting data from source!");
      return GD_ERROR;
    }
    if (m_ulHeaderFill < SND_C_MultiTrackHeaderBytes) return Broken();
    for (u32 i = 0; i < 8; ++i) m_aulHeader[i] = Word(m_aucHeaderBytes + 4 * i);
    const u32* h = m_aulHeader;
    if (h[0] != SND_C_MultiTrackVersion) {
      SND_fn_vDisplayError(13, "You have an old MultiTrack version. Rebuild your MultiTrack files!");
      return Broken();
    }
    // A chunk opens with 12 bytes and one size word per track, which makes 20 bytes for two
    // tracks. The checks below also keep word 6 above zero, because it later divides the largest
    // request.
    const u32 chunkHeader = 12 + 4 * m_ulTracks;
    if (h[1] != m_ulTracks || h[2] <= SND_C_MultiTrackHeaderBytes || h[3] == 0 || h[4] != chunkHeader || h[5] == 0 ||
        h[6] == 0 || h[7] == 0)
      return Broken();
    // Sizes that the ring and the preamble are made from stay sensible.
    if (h[5] < chunkHeader || h[5] > kMaxChunkBytes || h[6] > h[5] - chunkHeader || h[7] > kMaxPreambleBytes ||
        h[7] < 4 * m_ulTracks)
      return Broken();
    m_pPreamble = static_cast<u8*>(SND_fn_pvReAllocSnd(m_pPreamble, h[7]));
    if (!m_pPreamble) return Broken();
    m_ulPreambleFill = 0;
    m_bHeaderRead = 1;
  }
  if (!m_bPreambleRead) {
    code = FillFrom(m_pPreamble, m_aulHeader[7], &m_ulPreambleFill);
    if (code == GD_STARVED && m_ulPreambleFill < m_aulHeader[7]) {
      m_bWaiting = 1;
      return GD_STARVED;
    }
    if (code == GD_ERROR) {
      SND_fn_vDisplayError(8, "Initialize : Problem getting data from source!");
      return GD_ERROR;
    }
    if (m_ulPreambleFill < m_aulHeader[7]) return Broken();
    // One size word per track opens the preamble and the prefixes follow back to back: sizes 10
    // and 6 for two tracks put them at 8 and 18, ending at 24. The 64-bit sum cannot wrap, and
    // each end is checked before it serves as the next start.
    u64 at = 4ull * m_ulTracks;
    for (u32 t = 0; t < m_ulTracks; ++t) {
      m_aulPrefixSize[t] = Word(m_pPreamble + 4 * t);
      m_apPrefix[t] = m_aulPrefixSize[t] ? m_pPreamble + at : nullptr;
      at += m_aulPrefixSize[t];
      if (at > m_aulHeader[7]) return Broken();
    }
    m_bPreambleRead = 1;
  }
  // Ring: twice the chunks that the largest request may span.
  const u32 perChunk = m_aulHeader[6];
  // A request of 5,000 bytes with 2,000 per chunk gives q = 2 and a remainder, so 2 * 3 + 2 = 8
  // slots; 4,000 bytes give 4. Two is the minimum because the next slot must differ from the
  // current one.
  u32 q = m_ulLargestRequest / perChunk;
  u32 slots;
  if (m_ulLargestRequest % perChunk) slots = 2 * (q + 1) + 2;
  else slots = 2 * q;
  if (slots < 2) slots = 2;
  const u64 ringBytes = u64{slots} * m_aulHeader[5];
  if (ringBytes > kMaxRingBytes) return Broken();
  FreeRing();
  m_pRing = static_cast<u8*>(SND_fn_pvMallocSnd(static_cast<u32>(ringBytes)));
  m_pSlots = static_cast<Slot*>(SND_fn_pvMallocSnd(slots * static_cast<u32>(sizeof(Slot))));
  const u32 cells = slots * m_ulTracks * 4;
  m_pCursor = static_cast<u32*>(SND_fn_pvMallocSnd(cells));
  m_pStart = static_cast<u32*>(SND_fn_pvMallocSnd(cells));
  m_pEnd = static_cast<u32*>(SND_fn_pvMallocSnd(cells));
  if (!m_pRing || !m_pSlots || !m_pCursor || !m_pStart || !m_pEnd) {
    FreeRing();
    return Broken();
  }
  m_ulSlots = slots;
  for (u32 k = 0; k < slots; ++k) m_pSlots[k] = {m_pRing + u64{k} * m_aulHeader[5], 0, 0, 0, 0};
  std::memset(m_pCursor, 0, cells);
  std::memset(m_pStart, 0, cells);
  std::memset(m_pEnd, 0, cells);
  for (u32 t = 0; t < m_ulTracks; ++t) {
    m_astTrack[t].ul_Slot = 0;
    m_astTrack[t].b_Finished = 0;
  }
  m_bInitialised = 1;
  m_bWaiting = 0;
  g_lTurn = 0;
  if (code == GD_NEAR_END) m_bNearEnd = 1;
  return code;
}

// Fills slot k for all tracks at once and replaces what it held, so no track may fall a full ring
// behind another. If the source starves, the waiting track is recorded and Read turns the others
// away until that load is done.
i32 TMultiTrackDemux::LoadChunk(u32 k, u32 t, bool first) {
  Slot& s = m_pSlots[k];
  u32 fill = m_lWaitingTrack == static_cast<i32>(t) ? m_ulLoadFill : 0;
  const i32 code = FillFrom(s.p_Data, m_aulHeader[5], &fill);
  if (code == GD_STARVED && fill < m_aulHeader[5]) {
    m_lWaitingTrack = static_cast<i32>(t);
    m_ulLoadFill = fill;
    return GD_STARVED;
  }
  m_lWaitingTrack = -1;
  m_ulLoadFill = 0;
  if (code == GD_ERROR) {
    SND_fn_vDisplayError(8, first ? "First chunk : Problem getting data from source!"
                                  : "GetDataByte : Problem getting data from source!");
    return GD_ERROR;
  }
  if (fill == 0 && (code == GD_ENDED || code == GD_LAST)) return GD_ENDED;
  const u32 header = m_aulHeader[4];
  if (fill < header) return Broken();
  // The tracks' sizes must fit in the bytes that came.
  u64 at = header;
  for (u32 i = 0; i < m_ulTracks; ++i) {
    const u32 size = Word(s.p_Data + 12 + 4 * i);
    m_pStart[At(k, i)] = m_pCursor[At(k, i)] = static_cast<u32>(at);
    at += size;
    if (at > fill) return Broken();
    m_pEnd[At(k, i)] = static_cast<u32>(at);
  }
  s.ul_ChunkId = Word(s.p_Data);
  s.ul_Kind = Word(s.p_Data + 8);
  s.ul_Bytes = fill;
  s.ull_Loaded = ++m_ullLoads;
  return code;
}

// Only reports: a mismatch does not stop the stream. The last chunk's id and GD_LAST are expected
// to arrive together.
void TMultiTrackDemux::CheckChunk(u32 k, i32 code, u32 previousId) {
  const Slot& s = m_pSlots[k];
  if (s.ul_Kind != 3)
    SND_fn_vDisplayError(8, SND_fn_szFormatSnd("Current chunk (ID = %d) is not valid, invalid data taken from source",
                                               static_cast<i32>(previousId)));
  if (s.ul_ChunkId == m_aulHeader[3]) {
    if (code != GD_LAST) SND_fn_vDisplayError(8, "Problem found with stream source, C_END_OF_STREAM never returned!!");
  } else if (code == GD_LAST) {
    SND_fn_vDisplayError(8, "Incoherency found with Last Chunk ID when getting C_END_OF_STREAM from source");
  }
}

// The prefixes share one block, which has to stay until the slowest track has taken its own.
void TMultiTrackDemux::FreePreambleWhenDelivered() {
  if (!m_pPreamble) return;
  for (u32 t = 0; t < m_ulTracks; ++t)
    if (m_astTrack[t].ul_PrefixAt < m_aulPrefixSize[t]) return;
  SND_fn_vFreeSnd(m_pPreamble);
  m_pPreamble = nullptr;
  std::memset(m_apPrefix, 0, sizeof m_apPrefix);
}

i32 TMultiTrackDemux::Read(TBuffer* buffer, u32* count, TNode* caller) {
  *count = 0;
  if (m_bFailed) return GD_ERROR;
  // The state can serve as the result code because running, paused and ended are 0, 1 and 2 in
  // both enums.
  if (buffer->ul_Count == 0 || m_lState == NODE_ENDED || m_lState == NODE_PAUSED) return m_lState;
  if (!m_pInput) return GD_ERROR;
  if (!m_bInitialised) {
    const i32 code = Initialise();
    if (code == GD_STARVED || code == GD_ERROR) return code;
  }
  const i32 t = TrackOfKey(caller);
  if (t < 0) {
    SND_fn_vDisplayError(8, "Problem associating tracks!");
    return GD_ERROR;
  }
  if (m_lWaitingTrack >= 0 && m_lWaitingTrack != t) return GD_STARVED;
  Track& tr = m_astTrack[t];
  u8* dst = static_cast<u8*>(buffer->p_Data);
  const u32 want = buffer->ul_Count;
  u32 done = 0;

  // The track's prefix comes first.
  const u32 prefixBefore = tr.ul_PrefixAt;
  if (tr.ul_PrefixAt < m_aulPrefixSize[t] && m_apPrefix[t]) {
    u32 n = m_aulPrefixSize[t] - tr.ul_PrefixAt;
    if (n > want) n = want;
    std::memcpy(dst, m_apPrefix[t] + tr.ul_PrefixAt, n);
    tr.ul_PrefixAt += n;
    done = n;
    if (done == want) {
      FreePreambleWhenDelivered();
      *count = done;
      return GD_OK;
    }
  }
  if (!m_bFirstChunk) {
    const i32 code = LoadChunk(0, static_cast<u32>(t), true);
    if (code == GD_STARVED) {
      tr.ul_PrefixAt = prefixBefore;
      return GD_STARVED;
    }
    if (code == GD_ERROR) return GD_ERROR;
    if (code == GD_ENDED) {
      m_lState = NODE_ENDED;
      *count = done;
      return GD_LAST;
    }
    CheckChunk(0, code, 0);
    if (code == GD_NEAR_END) m_bNearEnd = 1;
    m_bFirstChunk = 1;
  }
  if (IsLast(tr.ul_Slot) && tr.b_Finished) {
    *count = done;
    return GD_LAST;
  }

  const u32 startSlot = tr.ul_Slot;
  const u32 startCursor = m_pCursor[At(startSlot, t)];
  const u32 startPosition = m_ulPosition;
  u32 moves = 0;
  while (done < want) {
    const u32 k = tr.ul_Slot;
    u32& cursor = m_pCursor[At(k, t)];
    u32 n = m_pEnd[At(k, t)] - cursor;
    if (n > want - done) n = want - done;
    std::memcpy(dst + done, m_pSlots[k].p_Data + cursor, n);
    cursor += n;
    done += n;
    // Track 0 alone moves the position, so bytes the tracks read in parallel are not added up;
    // prefix bytes do not count.
    if (t == 0) m_ulPosition += n;
    if (done == want || IsLast(k)) break;
    const u32 next = (k + 1) % m_ulSlots;
    // A lower load number marks the next slot as never loaded or left from an earlier lap. With
    // four slots loaded as 1 to 4, a track leaving slot 3 finds 1 < 4 and loads number 5; a second
    // track then finds 5 > 4 and reuses it.
    if (m_pSlots[next].ull_Loaded < m_pSlots[k].ull_Loaded || m_lWaitingTrack == t) {
      const i32 code = LoadChunk(next, static_cast<u32>(t), false);
      if (code == GD_STARVED) {
        // Nothing of this read happened.
        for (u32 i = 0, s = startSlot; i <= moves; ++i, s = (s + 1) % m_ulSlots)
          m_pCursor[At(s, t)] = i == 0 ? startCursor : m_pStart[At(s, t)];
        // The caller sees a count of 0 and can repeat the same request, so slot, cursors, position
        // and prefix all go back to where they were. Prefix bytes taken back are still in the
        // preamble, which has not been freed yet.
        tr.ul_Slot = startSlot;
        m_ulPosition = startPosition;
        tr.ul_PrefixAt = prefixBefore;
        return GD_STARVED;
      }
      if (code == GD_ERROR) {
        *count = done;
        return GD_ERROR;
      }
      if (code == GD_ENDED) {
        m_lState = NODE_ENDED;
        FreePreambleWhenDelivered();
        *count = done;
        return GD_LAST;
      }
      CheckChunk(next, code, m_pSlots[k].ul_ChunkId);
      if (code == GD_NEAR_END) m_bNearEnd = 1;
    }
    tr.ul_Slot = next;
    ++moves;
  }
  FreePreambleWhenDelivered();
  *count = done;
  const u32 k = tr.ul_Slot;
  // GD_LAST comes with the track's final bytes, not with an empty read after them. The node itself
  // ends here only once all tracks have finished.
  if (IsLast(k) && m_pCursor[At(k, t)] == m_pEnd[At(k, t)]) {
    tr.b_Finished = 1;
    bool all = true;
    for (u32 i = 0; i < m_ulTracks; ++i) all = all && m_astTrack[i].b_Finished;
    if (all) m_lState = NODE_ENDED;
    return GD_LAST;
  }
  if (m_bNearEnd) {
    m_bNearEnd = 0;
    return GD_NEAR_END;
  }
  return GD_OK;
}
