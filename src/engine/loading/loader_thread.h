// The background world loader.
#pragma once
#include "platform/types.h"

struct WOR_tdst_World;

class cLoader {
 public:
  void WaitUntilIdle();
  bool IsIdle() const;
  // Loads a world list while the main thread waits; the world of the list's
  // last world key, or null.
  WOR_tdst_World* LoadWorldList(u32 listKey);
  // Tells the loader that a world was loaded and merged by the main thread.
  void AddLoadedWorld(u32 worldKey, WOR_tdst_World* world);
  // Yield point of loading code: returns at once on the main thread; on the
  // background loading thread hands control back when its slice is used up.
  static void YieldToLoader(const char* label, i32 step, i32 reserved);

  u8 b_YieldAllowed = 0;
  u8 b_JobYield = 0;
};

extern cLoader* WOR_gpst_Loader;
void WOR_CreateLoader();
void WOR_DestroyLoader();
