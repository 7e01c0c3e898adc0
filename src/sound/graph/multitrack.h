// The MultiTrack demultiplexer: one source holds 2 to 8 synchronised tracks
// cut into chunks; each track's decoder reads its own byte stream, and the
// chunks are read once into a ring that all tracks share.
#pragma once
#include "sound/graph/node.h"

constexpr u32 SND_C_MultiTrackHeaderBytes = 32;
constexpr u32 SND_C_MultiTrackVersion = 4;
constexpr u32 SND_C_MaxDemuxTracks = 8;

class TMultiTrackDemux : public TSingleInputNode {
 public:
  struct Slot {
    u8* p_Data;
    u32 ul_ChunkId;
    u32 ul_Kind;
    u32 ul_Bytes;     // what the source gave
    u64 ull_Loaded;   // load order (0: never loaded)
  };
  struct Track {
    TNode* p_Key;     // the decoder reading the track
    u32 ul_Slot;
    u8 b_Finished;
    u32 ul_PrefixAt;  // prefix bytes delivered
  };

  ~TMultiTrackDemux() override;
  bool AcceptsInputFormat(const TFormat* format) override { return format && format->ul_Encoding == 2; }
  SndReal GetPosByte() override;
  i32 Read(TBuffer* buffer, u32* count, TNode* caller) override;

  bool SetTrackCount(u32 n);
  void SetTrackKey(TNode* key, u32 track);
  void ClearTrackKey(TNode* key);
  i32 TrackOfKey(TNode* key) const;
  void SetLargestRequest(u32 bytes) { m_ulLargestRequest = bytes; }
  u32 SlotCount() const { return m_ulSlots; }
  u32 TrackCount() const { return m_ulTracks; }
  bool Failed() const { return m_bFailed; }

  // Header words.
  u32 m_aulHeader[8] = {};
  u8 m_aucHeaderBytes[SND_C_MultiTrackHeaderBytes] = {};
  u32 m_ulHeaderFill = 0;
  u8* m_pPreamble = nullptr;
  u32 m_ulPreambleFill = 0;
  u32 m_aulPrefixSize[8] = {};
  const u8* m_apPrefix[8] = {};

  u32 m_ulTracks = 0;
  Track m_astTrack[8] = {};
  // Per slot and track: the read cursor and where the track's data start
  // and end.
  u32* m_pCursor = nullptr;
  u32* m_pStart = nullptr;
  u32* m_pEnd = nullptr;
  Slot* m_pSlots = nullptr;
  u8* m_pRing = nullptr;
  u32 m_ulSlots = 0;
  u64 m_ullLoads = 0;
  u32 m_ulLoadFill = 0;  // bytes of a chunk load that waits for the source

  u8 m_bInitialised = 0;
  u8 m_bHeaderRead = 0;
  u8 m_bPreambleRead = 0;
  u8 m_bFirstChunk = 0;
  u8 m_bFailed = 0;
  u8 m_bWaiting = 0;
  u8 m_bNearEnd = 0;
  i32 m_lWaitingTrack = -1;
  u32 m_ulLargestRequest = 0;
  u32 m_ulPosition = 0;

 private:
  i32 Initialise();
  // Reads into dst until it holds bytes; the source's code.
  i32 FillFrom(u8* dst, u32 bytes, u32* fill);
  i32 LoadChunk(u32 slot, u32 track, bool first);
  // The reports on a chunk just loaded.
  void CheckChunk(u32 slot, i32 code, u32 previousId);
  void FreePreambleWhenDelivered();
  void FreeRing();
  i32 Broken();
  bool IsLast(u32 slot) const { return m_pSlots[slot].ull_Loaded && m_pSlots[slot].ul_ChunkId == m_aulHeader[3]; }
  u32 At(u32 slot, u32 track) const { return slot * m_ulTracks + track; }
};

i32 CreateDemux(TMultiTrackDemux** out, u32 trackCount);

// The turn counter shared by every demultiplexer (tests start from 0).
void SND_fn_vResetDemuxTurns();
