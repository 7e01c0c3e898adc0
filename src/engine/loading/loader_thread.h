// The background world loader and its loading thread.
//
// World lists after the first one load on a second thread that runs as a
// co-routine of the main thread: two semaphores hand control back and forth,
// so exactly one of the two threads runs at any time. The main thread gives
// the loader a slice of about one millisecond per frame (through the portal
// check) or lets it run to the end of its list while it waits. Loading code
// gives control back at its yield points (cLoader::YieldToLoader) once the
// slice is used up; on the main thread those yields do nothing.
#pragma once
#include <map>
#include <thread>
#include <vector>

#include "platform/semaphore.h"
#include "platform/types.h"

struct WOR_tdst_World;

// The co-routine carrier: the thread and the two semaphores (initial count 0,
// maximum 1) of the hand-off. The semaphores are private to the process: no
// other process takes part in the hand-off.
class cLoaderThread {
 public:
  using Entry = void (*)(void* owner, void* parameter);

  cLoaderThread();
  virtual ~cLoaderThread();
  cLoaderThread(const cLoaderThread&) = delete;
  cLoaderThread& operator=(const cLoaderThread&) = delete;

  // Starts the thread on entry (owner, parameter); the stack is the
  // system's default (the thread runs the same loading code as the main
  // thread). False when the thread cannot be made.
  virtual bool Create(Entry entry, void* owner, u32 stackHint, void* parameter);
  // Loader thread: wake the main thread, then sleep until resumed.
  virtual void YieldToMain();
  // Main thread: wake the loader, then sleep until it yields.
  virtual void Resume();
  virtual bool IsLoaderThread() const;
  // On the loader thread: wake the main thread; the caller then returns from
  // the thread's entry, which ends the thread. Elsewhere nothing. Returns 0.
  virtual i32 ExitIfLoaderThread();

  // The first wait of the thread, before its first resume.
  void WaitForFirstResume() { h_LoaderSema.Wait(); }
  // One more release of the loader's semaphore (false at its maximum).
  bool ReleaseLoader() { return h_LoaderSema.Release(); }
  // Waits for the thread to end.
  void Join();

 private:
  std::thread h_Thread;
  plat::Semaphore h_MainSema{0, 1};
  plat::Semaphore h_LoaderSema{0, 1};
  std::thread::id ul_ThreadId;
};

class cLoader {
 public:
  // World states of st_WorldStates.
  static constexpr u8 kLoaded = 0;  // loaded, not merged
  static constexpr u8 kMerged = 1;  // merged (in use)
  static constexpr u8 kPurge = 3;   // to be purged

  explicit cLoader(WOR_tdst_World* container);
  ~cLoader();

  // Body of the background thread.
  void Run();
  // Main thread, once per frame: one slice when there is work.
  void GiveSlice();
  // Main thread: lets the loader run unsliced until it is idle.
  void WaitUntilIdle();
  bool IsIdle() const { return b_Idle != 0; }
  // Yield point of loading code: returns at once on the main thread; on the
  // background loading thread hands control back when its slice is used up.
  static void YieldToLoader(const char* label, i32 step, i32 reserved);
  // Loader thread, before reading a world's stream: yields until the stream
  // has data (background mode only).
  void WaitForStream();
  static void RestartSlice();

  // The background job and its steps.
  void LoadWOL();
  void ManageList();
  void PurgeLoadedWorlds(i32 all);
  i32 LoadWorlds();
  void MergeLoadedWorlds();

  // Main thread: switches the game to a list (loading it first when needed).
  void SwitchTo(u32 listKey, i32 bKeepOld);
  // Loads a world list while the main thread waits; the world of the list's
  // last world key, or null.
  WOR_tdst_World* LoadWorldList(u32 listKey);
  // Tells the loader that a world was loaded and merged by the main thread.
  void AddLoadedWorld(u32 worldKey, WOR_tdst_World* world);
  void ClearSets();
  // Ends the thread (letting a list in progress finish) and purges every
  // loaded world.
  void Destroy();

  // The state of a world key; -1 when the map does not hold it.
  i32 WorldState(u32 worldKey) const;
  const std::vector<u32>& ActiveSet() const { return *pst_ActiveSet; }
  const std::vector<u32>& PendingSet() const { return *pst_PendingSet; }
  bool HasThread() const { return pst_Thread != nullptr; }

  // Hand-off.
  u8 b_Idle = 1;
  u8 b_Background = 1;
  u8 b_MainWaiting = 0;
  u8 b_Stop = 0;
  u8 b_Enabled = 1;
  u32 ul_CurrentList = 0;
  u32 ul_RequestedList = 0;
  cLoaderThread* pst_Thread = nullptr;

  // The lists and their worlds.
  u32 ul_MergedList = 0;
  u32 ul_LastWorld = 0xFFFFFFFFu;
  std::vector<u32> st_ToLoad;
  std::vector<u32>* pst_ActiveSet;
  std::vector<u32>* pst_PendingSet;
  WOR_tdst_World* pst_Container;
  u8 b_RequestYield = 1;
  u8 b_JobYield = 1;
  u8 b_YieldAllowed = 1;
  std::map<u32, u8> st_WorldStates;

 private:
  bool OnLoaderThread() const { return pst_Thread && pst_Thread->IsLoaderThread(); }
  // Loader thread: gives control to the main thread and starts a new slice
  // when it comes back.
  void HandToMain();
  void SwapBankSet();

  std::vector<u32> st_SetA;
  std::vector<u32> st_SetB;
  // The list whose worlds the active set holds (0: none known).
  u32 ul_ActiveList = 0;
};

extern cLoader* WOR_gpst_Loader;
// Slice timing: counter ticks per millisecond and the end of the current slice.
extern i64 cLoader_gll_TicksPerMs;
extern i64 cLoader_gll_SliceEnd;
// Observer of the yield points reached on the background thread (label and
// step), for instrumentation; null normally.
using cLoader_tdpfnYieldObserver = void (*)(const char* label, i32 step);
extern cLoader_tdpfnYieldObserver cLoader_gpfn_YieldObserver;

void WOR_CreateLoader(WOR_tdst_World* container);
void WOR_DestroyLoader();
