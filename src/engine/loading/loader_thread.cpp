// The background loading thread: the co-routine hand-off between the main
// thread and the loader thread, the slices and the waits.
#include "engine/loading/loader_thread.h"

#include "base/bigfile/big_stream.h"
#include "base/bigfile/big_streambuf.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/eng/eng.h"
#include "platform/clock.h"

cLoader* WOR_gpst_Loader = nullptr;
i64 cLoader_gll_TicksPerMs = 0;
i64 cLoader_gll_SliceEnd = 0;
cLoader_tdpfnYieldObserver cLoader_gpfn_YieldObserver = nullptr;

// ---------------------------------------------------------------------------
// The carrier.

cLoaderThread::cLoaderThread() = default;

cLoaderThread::~cLoaderThread() { Join(); }

bool cLoaderThread::Create(Entry entry, void* owner, u32, void* parameter) {
  try {
    h_Thread = std::thread([=] { entry(owner, parameter); });
  } catch (const std::system_error&) {
    return false;
  }
  ul_ThreadId = h_Thread.get_id();
  return true;
}

void cLoaderThread::YieldToMain() {
  h_MainSema.Release();
  h_LoaderSema.Wait();
}

void cLoaderThread::Resume() {
  h_LoaderSema.Release();
  h_MainSema.Wait();
}

bool cLoaderThread::IsLoaderThread() const {
  return ul_ThreadId != std::thread::id() && std::this_thread::get_id() == ul_ThreadId;
}

i32 cLoaderThread::ExitIfLoaderThread() {
  if (IsLoaderThread()) h_MainSema.Release();
  return 0;
}

void cLoaderThread::Join() {
  if (h_Thread.joinable() && std::this_thread::get_id() != h_Thread.get_id()) h_Thread.join();
}

// ---------------------------------------------------------------------------
// Slices and yields.

namespace {

constexpr i64 kCompactionPeriod = 60000000;

i64 Now() { return static_cast<i64>(plat::CounterNow()); }

void LockAllocator() { MEM_GetDefaultAllocator()->Lock(); }
void UnlockAllocator() { MEM_GetDefaultAllocator()->Unlock(); }

}  // namespace

void cLoader::RestartSlice() { cLoader_gll_SliceEnd = Now() + cLoader_gll_TicksPerMs; }

void cLoader::YieldToLoader(const char* label, i32 step, i32) {
  cLoader* loader = WOR_gpst_Loader;
  if (!loader || !loader->OnLoaderThread()) return;
  if (cLoader_gpfn_YieldObserver) cLoader_gpfn_YieldObserver(label, step);
  if (!loader->b_Background || loader->b_MainWaiting) return;
  if (Now() <= cLoader_gll_SliceEnd) return;
  UnlockAllocator();
  loader->pst_Thread->YieldToMain();
  RestartSlice();
  LockAllocator();
}

void cLoader::HandToMain() {
  UnlockAllocator();
  pst_Thread->YieldToMain();
  RestartSlice();
  LockAllocator();
}

void cLoader::WaitForStream() {
  if (!b_Background || !OnLoaderThread()) return;
  // A stream that can give nothing more is not waited for: its reader
  // reports the fault.
  while (!b_MainWaiting && LOA_gi_SpeedMode == LOA_kSpeedModeOn && !BIG_StreamBuf_IsReady(1) &&
         !BIG_StreamBuf_Exhausted()) {
    HandToMain();
  }
  RestartSlice();
}

void cLoader::GiveSlice() {
  if (!pst_Thread) return;
  if (b_Idle && ul_RequestedList == ul_CurrentList) return;
  pst_Thread->Resume();
}

void cLoader::WaitUntilIdle() {
  if (!pst_Thread) return;
  b_MainWaiting = 1;
  // Until the loader is idle with no request it would still take: a request
  // made while it was idle is loaded now, not at some later slice.
  for (;;) {
    BIG_StreamBuf_Pump();
    if (b_Idle && (ul_RequestedList == ul_CurrentList || !b_Enabled || b_Stop)) break;
    pst_Thread->Resume();
  }
  b_MainWaiting = 0;
}

void cLoader::Run() {
  pst_Thread->WaitForFirstResume();
  for (;;) {
    pst_Thread->YieldToMain();
    if (b_Stop) {
      pst_Thread->ExitIfLoaderThread();
      return;
    }
    if (!b_Enabled || ul_RequestedList == ul_CurrentList) continue;
    LoadWOL();
    b_Idle = 1;
    b_MainWaiting = 0;
    TAB_CompactAll();
    TAB_gll_NextCompaction = ENG_gll_TimeMicro + kCompactionPeriod;
  }
}

// ---------------------------------------------------------------------------
// Creation and destruction.

void WOR_CreateLoader(WOR_tdst_World* container) {
  if (WOR_gpst_Loader) WOR_DestroyLoader();
  void* memory = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(cLoader));
  auto* loader = new (memory) cLoader(container);
  if (!loader->HasThread()) {
    // Without its thread the loader could not run apart from the main
    // thread: lists then load on the main thread, as the first one does.
    LOG_Printf("[Error] cLoader::cLoader() - the loading thread could not be created\n");
    loader->~cLoader();
    MEM_Free(memory);
    return;
  }
  WOR_gpst_Loader = loader;
}

void WOR_DestroyLoader() {
  cLoader* loader = WOR_gpst_Loader;
  if (!loader) return;
  loader->Destroy();
  WOR_gpst_Loader = nullptr;
  loader->~cLoader();
  MEM_Free(loader);
}
