#include "support/engine_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/bigfile/big_streambuf.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "base/tab/table.h"
#include "demo/demo_tree.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "ai/interp/ai_load.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "support/fuzz_stop.h"

namespace enginefuzz {

namespace {

using fuzzstop::StopCatcher;
using fuzzstop::Stopped;

size_t g_stops = 0;
size_t g_frames = 0;

// A driver that draws nothing and answers every call.
void InstallQuietDriver(GDI_tdst_DisplayData* dd) {
  GDI_tdst_DriverInterface& d = dd->st_Driver;
  d.Clear = [](u32, u32) { return 0; };
  d.DrawRectangle = [](float, float, float, float, u32, u32) { return 0; };
  d.Flip = [] {};
  d.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
  d.SetCamera = [](CAM_tdst_Camera*) {};
  d.DrawElement = [](const void*, const MATH_tdst_Vector*, const void*, u32) { return 0; };
  d.Request = [](u32, uintptr_t) -> u32 { return 0; };
  d.SetDrawMode = [](i16, u32, u32) {};
  d.DrawSprites = [](const void*, const MATH_tdst_Vector*) { return 0; };
  d.SetRenderTarget = [](i32, i32) {};
  d.SetMatrix2 = [](const MATH_tdst_Matrix*) { return 0; };
}

GDI_tdst_DisplayData* Display() {
  static GDI_tdst_DisplayData* dd = [] {
    ENG_InitModules();
    GDI_tdst_DisplayData* d = GDI_CreateDisplayData();
    InstallQuietDriver(d);
    d->f_ByteScale = 10.0f;
    return d;
  }();
  return dd;
}

std::string TempPath() { return "/tmp/tarvek_world_fuzz_" + std::to_string(::getpid()) + ".bf"; }

// The renderer's end of frame: device buffers released during the frame
// are deleted there (the quiet driver has no frame end of its own).
void EndFrame() { PCBufferMgr::Get().EndFrame(); }

// Closes every world (their objects with them) and the text banks.
void CloseWorlds() {
  LOA_gb_DynamicLoading = 1;  // closing the container removes its objects
  WOR_CloseAllWorlds();
  WOR_FlushDeferredDeletions(1);
  TEXT_Close();
  LOA_gb_DynamicLoading = 0;
  EndFrame();
}

// A stop inside a world's load leaves the world out of the list of loaded
// worlds, so closing the container would not free it: it is freed here with
// the objects it has so far. Its object table is where the loader's pending
// requests write, so the requests go first.
void FreeLoadingWorld() {
  WOR_tdst_World* world = WOR_gpst_LoadingWorld;
  WOR_gpst_LoadingWorld = nullptr;
  WOR_tdst_World* container = WOR_GetContainerWorld();
  if (!world || world == container) return;
  LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
  // An object the container holds (a key of a world merged before) is the
  // container's to free, and a key named twice gives one object twice.
  TAB_tdst_Table* all = &world->st_AllObjects;
  std::unordered_set<u32> seen;
  for (TAB_tdst_KeyElem* e = all->pul_Base ? TAB_pst_KeyBase(all) : nullptr; e && e < TAB_pst_KeyNext(all); ++e) {
    const u32 word = e->ul_Key;
    if (TAB_IsEmptyEntry(word) || (word & 1)) continue;
    const bool shared = container && container->st_AllObjects.pul_Base &&
                        TAB_KeyTable_Find(&container->st_AllObjects, word);
    if (!seen.insert(word).second || shared) {
      TAB_KeyTable_RemoveAt(all, e);
      continue;
    }
    // An object the stop caught before the world's initialisation never
    // counted itself in its action kit's actions and animations (the
    // initialisation does): releasing them would free lists that other
    // holders still name. The program never goes on after a stop; here the
    // kit is forgotten, not freed.
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(plat::WordToPtr<OBJ_tdst_GameObject>(word));
    if (anim && !(anim->uc_Flags & ANI_C_Flag_Initialised)) anim->pst_ActionKit = nullptr;
  }
  LOA_gb_DynamicLoading = 1;  // closing the world removes its objects
  WOR_FreeWorld(world);
  LOA_gb_DynamicLoading = 0;
}

// Script models outlive their worlds: without compiled scripts a model
// starts with a count of its own and stays with the loader, so the next
// load of its key finds it. The loader's tables start empty for the next
// input, so the models they still name are freed here.
void FreeKeptModels() {
  constexpr i32 kModel = 2;
  std::vector<AI_tdst_Model*> models;
  const LOA_tdst_SortedArray& keys = BIG_gst.st_KeyTable;
  for (i32 i = 0; keys.dst_Pairs && i < keys.i_Count; ++i) {
    void* record = LOA_PosToAddress(keys.dst_Pairs[i].ul_Value);
    if (record && record != LOA_NoAddress() && AI_IsRecordOfKind(record, kModel))
      models.push_back(static_cast<AI_tdst_Model*>(record));
  }
  for (AI_tdst_Model* m : models) AI_FreeModel(m, 0);
}

void OneRound(GDI_tdst_DisplayData* dd) {
  WOR_InitWorldTable();
  WOR_gb_FirstList = 1;
  WOR_LoadFirstWorld(0xFFFFFFFFu);
  WOR_LoadWorldList(0, tools::kDemoWorldList, 0);
  WOR_tdst_World* container = WOR_GetContainerWorld();
  if (container) {
    container->dst_View[0].pst_DisplayData = dd;
    for (int frame = 0; frame < 3; ++frame) {
      WOR_UpdateWorld(container);
      WOR_Display(container, dd);
      WOR_FlushDeferredDeletions(0);
      EndFrame();
    }
    container->dst_View[0].pst_DisplayData = nullptr;
    ++g_frames;
  }
  CloseWorlds();
}

}  // namespace

size_t StopCount() { return g_stops; }
size_t FramesRun() { return g_frames; }

void RunWorld(const u8* data, size_t size) {
  GDI_tdst_DisplayData* dd = Display();
  StopCatcher catcher;
  std::string path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  LOA_gb_DynamicLoading = 0;
  try {
    BIG_Open(path.c_str());
    // Loaded, used, freed, and the same keys loaded again.
    OneRound(dd);
    OneRound(dd);
  } catch (const Stopped&) {
    ++g_stops;
    // A stop inside a text-list load leaves the banks' memberships
    // uncounted (they are counted once both lists are in), so releasing the
    // lists would free a bank the other list still names. The program never
    // goes on after a stop; here the lists are forgotten, not freed.
    TEXT_gst_WorldBanks = TEXT_tdst_BankList{};
    TEXT_gst_UniverseBanks = TEXT_tdst_BankList{};
    try {
      FreeLoadingWorld();
      CloseWorlds();
    } catch (const Stopped&) {
    }
  }
  // The reader closed whatever state a stop left it in; the loader's
  // tables start empty for the next input.
  try {
    FreeKeptModels();
  } catch (const Stopped&) {
  }
  LOA_EndSpeedMode();
  if (BIG_gst.h_CLibFileHandle) {
    std::fclose(BIG_gst.h_CLibFileHandle);
    BIG_gst.h_CLibFileHandle = nullptr;
  }
  BIG_StreamBuf_Close();
  BIG_FreeFat();
  LOA_MemFree(BIG_gst.dst_FileTable);
  BIG_gst.dst_FileTable = nullptr;
  LOA_gb_KeepSorted = 1;
  WOR_FreeListTable();
  LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
  LOA_InitTables();
  LOA_ResetHandles();
  std::remove(path.c_str());
}

}  // namespace enginefuzz
