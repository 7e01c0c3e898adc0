// Sources, the leaves of the audio graph: SStream reads a sound's bytes
// through the asynchronous stream services, SMemory from a loaded block,
// SSilence delivers a pause of a given length.
#pragma once
#include "sound/graph/node.h"

// The part of a resource record that says where its bytes are.
struct SND_tdst_SourceDesc {
  u32 ul_Streamed;          // non-zero: read from a file
  char sz_FileName[40];     // streams: the file's short name
  const u8* p_Data;         // memory: the data
  u32 ul_Offset;            // streams: where the data starts in the file
  i32 l_BufferSize;         // bytes per read; -2 asks for synchronous reads
  u32 ul_Size;              // bytes of data
};

class SSource : public TNode {
 public:
  using DestroyFn = void (*)(TNode**);

  i32 Connect(TNode*) override { return -1; }
  bool Reconnect(TNode*, i32) override { return false; }
  bool Disconnect(i32) override { return false; }
  bool AcceptsInputFormat(const TFormat*) override { return false; }
  void SetPosByte(SndReal pos) override = 0;
  SndReal GetPosByte() override = 0;
  i32 Read(TBuffer* buffer, u32* count, TNode* caller) override = 0;
  // Slots 17 and 18.
  virtual bool Open(const SND_tdst_SourceDesc* desc) = 0;
  virtual bool Attach(const SND_tdst_SourceDesc* desc, void* owner) = 0;

  DestroyFn m_pfnDestroy = TNode_Destroy;
};

// A stream opened from the mixing tick must not wait for its file: its open
// is handed to the stream-opening thread, which resolves the name, opens the
// file and starts its read, and the stream takes the opened file at a later
// read (starved until then).
struct SndStreamOpening;

class SStream : public SSource {
 public:
  ~SStream() override;
  void SetPosByte(SndReal) override {}
  SndReal GetPosByte() override;
  i32 Read(TBuffer* buffer, u32* count, TNode* caller) override;
  bool Open(const SND_tdst_SourceDesc* desc) override;
  bool Attach(const SND_tdst_SourceDesc* desc, void* owner) override;

  SndHandle m_hReading = -1;
  SndHandle m_hDraining = -1;
  u32 m_ulDelivered = 0;
  u8 m_bRestart = 0;
  u32 m_ulTotal = 0;
  u32 m_ulDrainSize = 0;
  u32 m_ulLeftToRead = 0;
  u32 m_ulLeftToDrain = 0;
  u8 m_bCounted = 0;
  char m_szFileName[40] = {};
  SndStreamOpening* m_pOpening = nullptr;  // an open waiting on the stream-opening thread

 private:
  // Takes the file the stream-opening thread opened; false while it is not
  // there yet.
  bool TakeOpened();
  // Gives up a waiting open (the file, should it come, is closed).
  void DropOpening();
  void Uncount();
  void CloseDraining();
  i32 DrainEndCheck(u32 asked, u32 got);
};

class SMemory : public SSource {
 public:
  void SetPosByte(SndReal pos) override;
  SndReal GetPosByte() override;
  i32 Read(TBuffer* buffer, u32* count, TNode* caller) override;
  bool Open(const SND_tdst_SourceDesc*) override { return true; }
  bool Attach(const SND_tdst_SourceDesc* desc, void* owner) override;

  u32 m_ulPosition = 0;
  SND_tdst_SourceDesc m_stDesc = {};
  u8 m_bNearEndReported = 0;
  u32 m_ulNearEndThreshold = 0;
};

class SSilence : public TNode {
 public:
  i32 Connect(TNode*) override { return -1; }
  bool Reconnect(TNode*, i32) override { return false; }
  bool Disconnect(i32) override { return false; }
  bool AcceptsInputFormat(const TFormat*) override { return false; }
  void SetPosition(SndReal t) override { m_rPosition = t; }
  SndReal GetPosition() override { return m_lState == NODE_ENDED ? SND_C_PosEnded : m_rPosition; }
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;

  u32 m_ulRate = 0;
  u32 m_ulLengthFrames = 0;
  SndReal m_rLength = 0;
  SndReal m_rPosition = 0;
  u8 m_bNearEndReported = 0;
  u8 m_bCountdown = 0;
  SndReal m_rCountdown = 0;
  SndReal m_rNearEndThreshold = 0x8000;
};

// While one lives, streams opened on its thread open their files on the
// stream-opening thread (the mixing tick's work near a part's end).
class SndDeferredStreamOpens {
 public:
  SndDeferredStreamOpens();
  ~SndDeferredStreamOpens();
  SndDeferredStreamOpens(const SndDeferredStreamOpens&) = delete;
  SndDeferredStreamOpens& operator=(const SndDeferredStreamOpens&) = delete;

 private:
  bool m_bPrevious;
};

// Opens asked of the stream-opening thread and not done yet.
u32 SND_fn_ulPendingStreamOpens();
// Open records in use: asked and not yet taken by their stream or given up.
u32 SND_fn_ulStreamOpenRecords();
// Waits until no open is pending, at most timeoutMs; true when none is.
bool SND_fn_bWaitStreamOpens(u32 timeoutMs);
// Stops the stream-opening thread once the opens asked of it are done with
// (the tool's end); a later deferred open starts it again.
void SND_fn_vStopStreamOpens();

i32 CreateSource(SSource** out, const SND_tdst_SourceDesc* desc, void* owner);
i32 CreateSilence(SSilence** out, const TFormat* format, u32 lengthFrames, u32 rate);
// Hands the stream limits of the project to the stream services and starts
// the stream-opening thread.
void InitStreams();

// The streams reading now, the short report of the last refused start.
u32 SND_fn_ulGetReadingStreams();
const char* SND_fn_szGetStreamLimitReport();
