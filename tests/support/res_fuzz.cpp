/*
 * Feeds arbitrary bytes to the resource loaders and then uses what they return. InputBigfile turns
 * the input into a temporary bigfile, and each Run function opens one, sets the loader's globals
 * from the options byte, and loads the first key in two rounds, so that the second meets whatever
 * the first left behind. Stops raised by the engine are caught around the risky calls, after which
 * the pending loader or interpreter state is reset by hand. Engine globals outlive a call, so each
 * function puts back those it points at its own locals.
 */
#include "support/res_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ai/interp/ai.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "bigfile/big_writer.h"
#include "engine/eve/eve.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"
#include "gfx/mat/mat.h"
#include "gfx/str/str.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf.h"
#include "support/damage.h"

namespace resfuzz {

namespace {

// The input's files in a bigfile of their own, open while it lives.
class InputBigfile {
 public:
  // Splits the input into files and opens the result. On an early return open_ stays false, and
  // callers must check Open() before loading.
  InputBigfile(const u8* data, size_t size) {
    if (size < 1) return;
    options_ = data[0];
    bigtool::BigFileBuilder b;
    size_t at = 1;
    u32 key = kFirstKey;
    // A file needs its whole four-byte length, so up to three trailing bytes are ignored. A length
    // of zero still adds an empty file and uses up a key.
    while (at + 4 <= size && key < kFirstKey + 16) {
      u32 n = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<u32>(data[at + 3]) << 24;
      at += 4;
      // A length past the end is cut to what remains. With size 9 and a first length of 100, at is
      // 5 after the length, so the file gets 4 bytes. Comparing with size - at avoids the overflow
      // that at + n could have.
      if (n > size - at) n = static_cast<u32>(size - at);
      b.AddFile(key++, bigtool::Bytes(data + at, data + at + n));
      at += n;
    }
    if (key == kFirstKey) return;
    path_ = "/tmp/tarvek_resfuzz_" + std::to_string(::getpid()) + ".bf";
    if (!b.WriteTo(path_)) return;
    LOA_InitTables();
    open_ = test::RunCatchingStops([&] { BIG_Open(path_.c_str()); }).empty();
  }
  // Runs after the caller's own clean-up, since the object is declared ahead of it. The byte order
  // goes back to little-endian here, so the Run functions need not restore it on their early
  // returns.
  ~InputBigfile() {
    LOA_gb_BigEndianData = 0;
    if (open_) LOA_InitTables();
    // An open that stopped half way leaves the header and the file behind:
    // closed too, so that no later test reads this input's first world.
    if (!path_.empty()) BIG_Close();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  bool Open() const { return open_; }
  u8 Options() const { return options_; }

 private:
  std::string path_;
  bool open_ = false;
  u8 options_ = 0;
};

// These globals point into the object and its events, so they are cleared before the object is
// removed.
void ResetEventContext() {
  EVE_gpst_CurrentOwner = nullptr;
  EVE_gpst_CurrentGO = nullptr;
  EVE_gpst_CurrentData = nullptr;
  EVE_gpst_CurrentListTracks = nullptr;
  EVE_gpst_CurrentTrack = nullptr;
  EVE_gpst_CurrentState = nullptr;
  EVE_gpst_RootMatrix = nullptr;
  EVE_gpf_OutQuaternion = nullptr;
  EVE_gpst_OutPosition = nullptr;
}

// Waiting on an AI call is no longer supported: the player stops on such an
// event by design.
bool HasWaitFlags(const EVE_tdst_ListTracks* l) {
  for (u32 t = 0; t < l->uw_NbTracks; ++t) {
    const EVE_tdst_Track& track = l->dst_Track.get()[t];
    for (u32 e = 0; e < track.uw_NbEvents; ++e)
      if (track.dst_Event.get()[e].uw_Flags & (EVE_C_EventFlag_WaitFalse | EVE_C_EventFlag_WaitTrue)) return true;
  }
  return false;
}

}  // namespace

void RunEventTracks(const u8* data, size_t size) {
  InputBigfile big(data, size);
  if (!big.Open()) return;
  LOA_gb_BigEndianData = big.Options() & 1;
  for (int round = 0; round < 2; ++round) {
    auto* list = static_cast<EVE_tdst_ListTracks*>(EVE_LoadListTracks(BIG_KeyToPos(kFirstKey)));
    // The object keys the tracks name are not resolved here.
    LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
    if (!list) return;
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events);
    EVE_CreateObjectEvents(o);
    EVE_tdst_ObjectEvents* events = o->pst_Behaviour->pst_Events;
    // The object was created with a list of its own; it is released before the loaded one takes
    // its place.
    EVE_ReleaseListTracks(events->pst_ListTracks);
    events->pst_ListTracks = list;
    EVE_AttachListTracks(o, 1);
    if (!HasWaitFlags(list)) {
      // AI calls run their nodes: a node the interpreter must never run
      // stops by design, which ends the play.
      const std::string stop = test::RunCatchingStops([&] {
        for (int frame = 0; frame < 4; ++frame) {
          ENG_gf_FrameTime = 0.1f;
          EVE_gpst_CurrentOwner = o;
          EVE_gpst_CurrentData = events;
          EVE_gpst_CurrentListTracks = list;
          EVE_gpst_RootMatrix = OBJ_pst_GetAnimRootMatrix(o);
          EVE_PlayObjectEvents(events, nullptr);
        }
      });
      if (!stop.empty()) {
        // A stop unwinds out of the interpreter in mid-call, leaving its stack level and node
        // stacks as they were. They are emptied so that the next round starts from nothing.
        AI_gi_StackLevel = 0;
        AI_ClearDynAINodeStacks();
      }
    }
    ResetEventContext();
    OBJ_GameObject_Remove(o, 0);
  }
}

void RunTextures(const u8* data, size_t size) {
  InputBigfile big(data, size);
  if (!big.Open()) return;
  const u8 options = big.Options();
  TEX_InitProcedural();  // the kinds' table, as the display's start fills it
  TEX_InitList();
  GDI_tdst_DisplayData dd{};
  static_assert((GDI_Cul_TexSettingsAtCreation & (0x100000u | 0x7000u | 0x8u | 0x4u)) ==
                    (0x100000u | 0x7000u | 0x8u | 0x4u),
                "kGameTextureOptions gives the settings the game starts with");
  // The four groups are cleared, then set again one by one from the option bits. Options 5 gives
  // 0x100000 and 0x8 alone; 0x0F gives back the creation settings, because the assertion above
  // holds that all four are on in them.
  u32 settings = GDI_Cul_TexSettingsAtCreation & ~(0x100000u | 0x7000u | 0x8u | 0x4u);
  if (options & 1) settings |= 0x100000u;
  if (options & 2) settings |= 0x7000u;
  if (options & 4) settings |= 0x8u;
  if (options & 8) settings |= 0x4u;
  dd.st_TexSettings.ul_Flags = settings;
  // Points at a local, so it must be null again before this function returns.
  GDI_gpst_CurrentDisplayData = &dd;
  for (int round = 0; round < 2; ++round) {
    const i16 slot = TEX_AddTexture(kFirstKey, 0);
    // Paired with the TEX_ReleaseTexture that ends the round.
    TEX_AddTextureRef(slot);
    const u32 n = static_cast<u32>(TEX_gst_GlobalTexList.l_NumberMaxOfTextures);
    auto* used = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), n));
    // One byte for each texture slot, all marked as used, so the census does not leave this
    // texture out.
    std::memset(used, 1, n);
    TEX_UploadWithCensus(&dd, used);
    if (TEX_tdst_Texture* t = TEX_GetTexture(slot)) {
      // The volatile read keeps the compiler from dropping the access to the texture's record.
      volatile i32 size = t->l_Size;
      (void)size;
    }
    TEX_ReleaseTexture(slot);
  }
  // As a world's detach does: the animated textures' kind objects and
  // pixels are given back.
  TEX_FreeProcedural(&dd);
  GDI_gpst_CurrentDisplayData = nullptr;
  TEX_CloseList();
  TEX_FreeDescriptors();
  // The fonts are global too: freed and zeroed together, so that the next input finds neither an
  // old pointer nor an old count.
  MEM_Free(STR_gast_Font);
  STR_gast_Font = nullptr;
  STR_gl_NumberOfFonts = 0;
}

void RunObjects(const u8* data, size_t size) {
  // The type tables belong to the process, so they are filled on the first input and kept for the
  // later ones.
  static const bool ready = [] {
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    LIGHT_Register();
    MDF_InitTypes();
    return true;
  }();
  (void)ready;
  InputBigfile big(data, size);
  if (!big.Open()) return;
  LOA_gb_BigEndianData = big.Options() & 1;
  // Saved here and restored at the end; both ways out of the loop are breaks, so the restore is
  // always reached.
  const i32 compiled = AI_gb_CompiledFunctions;
  AI_gb_CompiledFunctions = 0;
  TEX_InitList();  // second-pass keys take texture slots
  for (int round = 0; round < 2; ++round) {
    P32<void> slot;
    const std::string stop = test::RunCatchingStops([&] {
      LOA_AddRequest(kFirstKey, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
      LOA_Resolve();
    });
    if (!stop.empty()) {
      // The queue may still hold a request that writes to slot, a local of this round. Setting
      // both indices to zero drops it before slot goes out of scope.
      LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
      OBJ_gpst_LoadingObject = nullptr;
      break;
    }
    auto* o = static_cast<OBJ_tdst_GameObject*>(slot.get());
    if (!o) break;
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
      if (const u32* colours = v->pul_VertexColors.get()) {
        // Word 0 is the count and the colours follow it, so a count of 3 reads word 3, the last
        // colour. A count larger than the allocation would show here under a memory checker.
        volatile u32 last = colours[colours[0]];
        (void)last;
      }
    }
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o)) {
      volatile float x = h->st_LocalMatrix.T.x;
      (void)x;
    }
    OBJ_GameObject_Remove(o, 0);
  }
  TEX_CloseList();
  GRO_gpst_SecondPassTextures = nullptr;  // entries of objects loaded by reference, never freed here
  AI_gb_CompiledFunctions = compiled;
}

void RunMaterials(const u8* data, size_t size) {
  static const bool ready = [] {
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    LIGHT_Register();
    return true;
  }();
  (void)ready;
  InputBigfile big(data, size);
  if (!big.Open()) return;
  LOA_gb_BigEndianData = big.Options() & 1;
  TEX_InitList();
  for (int round = 0; round < 2; ++round) {
    P32<void> slot;
    const std::string stop = test::RunCatchingStops([&] {
      LOA_AddRequest(kFirstKey, &slot, GRO_Load, LOA_kMustExist);
      LOA_Resolve();
    });
    if (!stop.empty()) {
      LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
      break;
    }
    auto* o = static_cast<GRO_tdst_Object*>(slot.get());
    if (!o) break;
    // This reference is the harness's own and is given back by the GRO_Release at the end of the
    // round.
    GRO_AddRefObject(o);
    const i32 type = GRO_GetTypeOf(o);
    if (type == GRO_Cl_SingleMaterial || type == GRO_Cl_MultiMaterial) {
      static u8 used[TEX_Cl_MaxTextures];
      // The array is static and keeps the marks of earlier rounds and inputs unless cleared.
      std::memset(used, 0, sizeof used);
      GRO_MaterialMarkUsedTextures(o, used);
      // Runs from -1 to 3, so the query also meets an index below the first entry.
      for (i32 index = -1; index < 4; ++index) (void)GRO_MaterialGetInfo(o, index, nullptr);
      (void)GRO_MaterialHasAlpha(o, 1, nullptr, nullptr);
      (void)GRO_MaterialGetLayer(o, 1, 2);
      // The copy may be null. Otherwise it is counted and released while the original is still
      // held, so anything the two share is given up by the copy first.
      if (GRO_tdst_Object* copy = GRO_MaterialDuplicate(o)) {
        GRO_AddRefObject(copy);
        GRO_Release(copy);
      }
    }
    GRO_Release(o);
  }
  TEX_CloseList();
}

}  // namespace resfuzz
