/*
 * Reads a project file into memory, checks it, hands its tables and settings to the bank, map and
 * tool modules, and afterwards routes handle and editor id lookups to the bank or map module. One
 * global record holds the parsed header, the load mode and the initialised flag. Loading sets the
 * flag as its last step, and the handle lookups refuse to work until then. As events load, their
 * stored handles are turned into pointer words through these same lookups, so the project has to
 * be initialised first.
 */
#include "sound/snd/snd_project.h"

#include <cstring>

#include "platform/p32.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_data.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_map.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_xdtool.h"

namespace {

constexpr u32 kReverbSize = SND_C_ReverbRecordSize;
constexpr u32 kChannelSize = SND_C_ChannelRecordSize;

// The file's header decoded field by field. All table offsets count from the start of the data
// block, while dataOffset is a position in the file.
struct Header {
  u32 version;
  char tag[8];
  u32 localised;
  i32 setting[4];  // A to D
  u32 dataOffset, dataSize;
  i32 settingE;
  u32 reverbOffset, reverbCount;
  u32 channelsOffset, channelsCount;
  u32 bankSetsOffset, bankSetsCount;
  u32 sndTocSize, sndTocOffset;
  u32 rendererKind;
  // Checked and used only when rendererKind is 2; a size of 0 means that the pair is absent.
  u32 pair1Offset, pair1Size, pair2Offset, pair2Size;
  i32 times[6];
  i32 curves[6];
  // Raw 16.16 values, where 65536 is 1.0. For the last three, a raw -1 switches the value off.
  i32 distSatur, dist2, transit, inaudible;
};

// The header is filled while the file is still being checked, so its contents count only once
// initialised is set.
struct Project {
  Header header{};
  i32 initialised = 0;
  i32 loadMode = SND_C_LoadModeNone;
};
Project g_Project;

// Reads each word at a fixed byte offset as little endian. The last one starts at 156, so b must
// hold the full 160 bytes.
void ParseHeader(const u8* b, Header* h) {
  auto w = [b](u32 off) { return SND_fn_ulReadLe32(b + off); };
  auto iw = [&w](u32 off) { return static_cast<i32>(w(off)); };
  h->version = w(0);
  std::memcpy(h->tag, b + 4, 8);
  h->localised = w(12);
  for (u32 i = 0; i < 4; ++i) h->setting[i] = iw(16 + 4 * i);
  h->dataOffset = w(32);
  h->dataSize = w(36);
  h->settingE = iw(40);
  h->reverbOffset = w(44);
  h->reverbCount = w(48);
  h->channelsOffset = w(52);
  h->channelsCount = w(56);
  h->bankSetsOffset = w(60);
  h->bankSetsCount = w(64);
  h->sndTocSize = w(68);
  h->sndTocOffset = w(72);
  h->rendererKind = w(76);
  h->pair1Offset = w(80);
  h->pair1Size = w(84);
  h->pair2Offset = w(88);
  h->pair2Size = w(92);
  for (u32 i = 0; i < 6; ++i) h->times[i] = iw(96 + 4 * i);
  for (u32 i = 0; i < 6; ++i) h->curves[i] = iw(120 + 4 * i);
  h->distSatur = iw(144);
  h->dist2 = iw(148);
  h->transit = iw(152);
  h->inaudible = iw(156);
}

// A table of count records of size bytes at offset inside the data block.
bool Inside(u32 offset, u64 count, u64 size, u32 dataSize) {
  // Widened to 64 bits so that large 32-bit values cannot wrap round and pass. Offset 100 with 3
  // records of 20 bytes needs a block of at least 160. An empty table must still have an offset no
  // greater than dataSize.
  return u64{offset} + count * size <= dataSize;
}

// The tag fills its 8 bytes and may lack a terminator, so it is compared from a copy with a ninth
// zero byte.
bool TagIs(const char* tag, const char* want) {
  char t[9] = {};
  std::memcpy(t, tag, 8);
  return SND_fn_lStriCmp(t, want) == 0;
}

// The project's tables checked against its data block (code 13 on a breach).
bool TablesInside(const Header& h, const u8* data) {
  const u32 n = h.dataSize;
  bool ok = Inside(h.reverbOffset, h.reverbCount, kReverbSize, n) &&
            Inside(h.channelsOffset, h.channelsCount, kChannelSize, n) &&
            Inside(h.bankSetsOffset, h.bankSetsCount, SND_C_BankSetRecordSize, n) &&
            Inside(h.sndTocOffset, 1, h.sndTocSize, n);
  // An absent pair is skipped whatever its offset says, unlike an empty table above.
  if (ok && h.rendererKind == 2)
    ok = (!h.pair1Size || Inside(h.pair1Offset, 1, h.pair1Size, n)) &&
         (!h.pair2Size || Inside(h.pair2Offset, 1, h.pair2Size, n));
  // Each channel record must have a zero within its first 256 bytes, so that text starting there
  // ends. This runs only after the table is known to lie inside the block, as it reads the
  // records.
  for (u32 i = 0; ok && i < h.channelsCount; ++i)
    ok = std::memchr(data + h.channelsOffset + u64{i} * kChannelSize, 0, 256) != nullptr;
  if (!ok)
    SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, project file is corrupted.");
  return ok;
}

}  // namespace

u8 SND_fn_bProjectInitialised() { return g_Project.initialised ? 1 : 0; }
i32 SND_fn_lGetLoadMode() { return g_Project.loadMode; }
// The flag is tested first because the header may already hold values from a file that is still
// loading.
u8 SND_fn_bProjectLocalised() { return g_Project.initialised && g_Project.header.localised ? 1 : 0; }

void SND_fn_vSetDefaultRollOffFloatSnd(float distSatur, float limit, float transit, float inaudible) {
  // Written as a negation so that a NaN is refused as well as zero and negative values.
  if (!(distSatur > 0.0f)) {
    SND_fn_vDisplayError(SND_E_Warning, "DistSatur must be greater than 0.");
    return;
  }
  // The two distances are compared only when both are enabled; equal values are accepted.
  if (transit != -1.0f && inaudible != -1.0f && inaudible < transit) {
    SND_fn_vDisplayError(SND_E_Warning, "DistInaudible must be greater than TransitLinear.");
    return;
  }
  auto real = [](float v) { return v == -1.0f ? SND_C_RollOffOff : SND_RealFromDouble(v); };
  SND_tdst_RollOff r{real(distSatur), real(limit), real(transit), real(inaudible)};
  SND_fn_vSetDefaultRollOffResSnd(&r);
}

// Every failure breaks out of the one-pass loop to the shared clean-up, so the critical section is
// left on a single path. Keep it that way: a return inside the loop would skip both the clean-up
// and the leaving.
u8 SND_fn_bInitProject(const char* name) {
  SND_M_EnterEngine("snddata");
  SndHandle file = SND_C_NoFile;
  u8* data = nullptr;
  bool ok = false;
  g_Project.initialised = 0;
  do {
    const size_t length = name ? std::strlen(name) : 0;
    // Both tests fail the load and differ only in the error: 40 characters report an open error,
    // 34 a warning. At most 32 characters go on, which with the 5 bytes of extension and
    // terminator take 37 of the 48 in fileName.
    if (length >= 37) {
      SND_fn_vDisplayError(SND_E_OpenFile, "ERROR: Project name length is too long.");
      break;
    }
    if (length > 32) {
      SND_fn_vDisplayError(SND_E_Warning, "ERROR: Filename is too long.");
      break;
    }
    char fileName[48];
    std::memcpy(fileName, name, length);
    std::memcpy(fileName + length, ".SP0", 5);
    char path[256];
    SND_fn_vResolveFileNameInMaster(fileName, path, sizeof path);
    file = SND_fn_hOpenFileReadSnd(path);
    if (file == SND_C_NoFile) {
      SND_fn_vDisplayError(SND_E_OpenFile, "ERROR: Cannot open project file.");
      break;
    }
    u8 raw[SND_C_ProjectHeaderSize];
    if (SND_fn_ulReadFileSnd(file, sizeof raw, raw) != sizeof raw) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, project file is corrupted.");
      break;
    }
    // Parsed straight into the global header, which is why the failure path has to clear it.
    Header& h = g_Project.header;
    ParseHeader(raw, &h);
    if (h.version != SND_C_DataVersion) {
      SND_fn_vDisplayError(SND_E_ReadFile,
                           "ERROR: Obsolet project file; KORU's version and project's version doesn't match.");
      break;
    }
    // The offset is passed as a signed value, so anything above 0x7FFFFFFF is refused even if the
    // seek reports the expected position.
    if (SND_fn_ulSeekFileSnd(file, static_cast<i32>(h.dataOffset), 0) != h.dataOffset ||
        h.dataOffset > 0x7FFFFFFFu) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error seeking, project file is corrupted.");
      break;
    }
    // A language has to be set before a localised project is opened.
    if (h.localised && SND_fn_szGetCurrentLangDirectory()[0] == 0) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: This project is localised and you have not set any language.");
      break;
    }
    if (h.dataSize) {
      // The block cannot be larger than what the file still holds.
      const u32 end = SND_fn_ulSeekFileSnd(file, 0, 2);
      // Measuring the end moved the file position, so it goes back to the block before the read.
      SND_fn_ulSeekFileSnd(file, static_cast<i32>(h.dataOffset), 0);
      // Done before the allocation so that a corrupt size cannot request a huge block. An offset
      // of 160 with a size of 1000 needs a file of at least 1160 bytes.
      if (u64{h.dataOffset} + h.dataSize > end) {
        SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, project file is corrupted.");
        break;
      }
      data = static_cast<u8*>(SND_fn_pvMallocSnd(h.dataSize));
      if (SND_fn_ulReadFileSnd(file, h.dataSize, data) != h.dataSize) {
        SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, project file is corrupted.");
        break;
      }
    }
    // Must come before the first use of a table offset, since the steps below add them to data
    // unchecked.
    if (!TablesInside(h, data)) break;
    // Also rules out a null data below: a non-empty table that passed the check implies a
    // non-empty block.
    if (h.sndTocSize == 0) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, Size of SndToc is 0.");
      break;
    }
    const bool bankMode = TagIs(h.tag, "BANK");
    const bool mapMode = TagIs(h.tag, "MAP ");
    // An unknown tag has no message of its own; only the general warning at the end is shown.
    if (!bankMode && !mapMode) break;
    SND_fn_vSetProjectSettingE(h.settingE);
    SND_fn_vSetReverbTable(h.reverbCount ? data + h.reverbOffset : nullptr, h.reverbCount);
    SND_fn_vSetChannelList(h.channelsCount ? data + h.channelsOffset : nullptr, h.channelsCount);
    if (!SND_fn_bCopyBankSets(data, h.dataSize, h.bankSetsOffset, h.bankSetsCount)) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, project file is corrupted.");
      break;
    }
    if (!SND_fn_bLoadSndToc(data + h.sndTocOffset, h.sndTocSize)) break;
    SND_fn_vSetProjectSettingC(h.setting[2]);
    SND_fn_vSetProjectSettingD(h.setting[3]);
    SND_fn_vSetProjectSettingB(h.setting[1]);
    SND_fn_vSetProjectSettingA(h.setting[0]);
    // The block points into data, so it must be handed over before data is freed.
    SND_tdst_RendererBlock block{h.rendererKind, nullptr, 0, nullptr, 0};
    if (h.rendererKind == 2) {
      if (h.pair1Size) block = {2, data + h.pair1Offset, h.pair1Size, nullptr, 0};
      if (h.pair2Size) {
        block.p_Pair2 = data + h.pair2Offset;
        block.ul_Size2 = h.pair2Size;
      }
    }
    if (!SND_fn_lSetProjectBlock(&block)) break;
    for (i32 i = 0; i < 6; ++i) SND_fn_vSetProjectTiming(static_cast<SND_tde_ProjectTiming>(i), h.times[i]);
    // The curves follow the times in the same enumeration: 0 to 5 are times, 6 to 11 their curves.
    for (i32 i = 0; i < 6; ++i) SND_fn_vSetProjectTiming(static_cast<SND_tde_ProjectTiming>(6 + i), h.curves[i]);
    // Turns 16.16 into a float but keeps raw -1 as -1.0, the disabled mark. 98304 gives 1.5,
    // whereas plain division would turn -1 into a tiny negative number.
    auto f = [](i32 v) { return v == -1 ? -1.0f : static_cast<float>(v) / 65536.0f; };
    // The first distance has no disabled form and is converted directly. Values refused here only
    // give a warning, and the load goes on.
    SND_fn_vSetDefaultRollOffFloatSnd(static_cast<float>(h.distSatur) / 65536.0f, f(h.dist2), f(h.transit),
                                      f(h.inaudible));
    SND_fn_vFreeSnd(data);
    // Cleared because the voice limit step can still fail, and the failure path would then free
    // the block a second time.
    data = nullptr;
    if (mapMode) {
      g_Project.loadMode = SND_C_LoadModeMap;
      SND_fn_vInitMapMode();
    } else {
      g_Project.loadMode = SND_C_LoadModeBank;
      SND_fn_vInitBankMode();
    }
    SND_fn_vCloseFileSnd(file);
    // Reset for the same reason, so that the failure path does not close the handle again.
    file = SND_C_NoFile;
    if (!SND_fn_bApplyProjectVoiceLimitsTool()) break;
    g_Project.initialised = 1;
    ok = true;
  } while (false);
  if (!ok) {
    g_Project.initialised = 0;
    SND_fn_vDisplayError(SND_E_Warning, "ERROR: Cannot initialize project.");
    SND_fn_vFreeSnd(data);
    SND_fn_vCloseFileSnd(file);
    g_Project.header = {};
  }
  SND_fn_vQuitCriticalSectionThreadSnd();
  return ok ? 1 : 0;
}

// With no project open this still resets the state and returns 1. If closing the mode fails, the
// reverb and channel tables are left set, but the project counts as closed all the same.
u8 SND_fn_bCloseProject() {
  SND_M_EnterEngine("snddata");
  u8 ok = 1;
  if (g_Project.initialised) {
    if (g_Project.loadMode == SND_C_LoadModeMap) ok = SND_fn_bCloseMapMode();
    else if (g_Project.loadMode == SND_C_LoadModeBank) ok = SND_fn_bCloseBankMode();
    else {
      SND_fn_vDisplayError(SND_E_FatalError, "ERROR: Cannot get binary event, load mode is not valid.");
      ok = 0;
    }
    if (ok) {
      SND_fn_vSetReverbTable(nullptr, 0);
      SND_fn_vSetChannelList(nullptr, 0);
    }
  }
  g_Project.initialised = 0;
  g_Project.loadMode = SND_C_LoadModeNone;
  SND_fn_vProjectUnloadedTool();
  SND_fn_vQuitCriticalSectionThreadSnd();
  return ok;
}

// Does not enter the critical section itself, unlike the init and close functions.
SND_tdst_ToolRes* SND_fn_pGetBinRes(i32 handle) {
  if (!g_Project.initialised) {
    SND_fn_vDisplayError(SND_E_FatalError, "ERROR: Cannot get binary resource, project has not been initialized yet.");
    return nullptr;
  }
  switch (g_Project.loadMode) {
    case SND_C_LoadModeBank: return SND_fn_pGetBankRes(handle);
    case SND_C_LoadModeMap: return SND_fn_pGetMapRes(handle);
    default:
      SND_fn_vDisplayError(SND_E_FatalError, "ERROR: Cannot get binary resource, load mode is not valid.");
      return nullptr;
  }
}

SND_tdst_Event* SND_fn_pGetBinEvent(i32 handle) {
  if (!g_Project.initialised) {
    SND_fn_vDisplayError(SND_E_FatalError, "ERROR: Cannot get binary event, project has not been initialized yet.");
    return nullptr;
  }
  switch (g_Project.loadMode) {
    case SND_C_LoadModeBank: return SND_fn_pGetBankEvent(handle);
    case SND_C_LoadModeMap: return SND_fn_pGetMapEvent(handle);
    default:
      SND_fn_vDisplayError(SND_E_FatalError, "ERROR: Cannot get binary event, load mode is not valid.");
      return nullptr;
  }
}

SND_tdst_Event* SND_fn_pGetEventFromEditorId(u32 editorId) {
  if (!g_Project.initialised) {
    SND_fn_vDisplayError(SND_E_FatalError,
                         "ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet.");
    return nullptr;
  }
  switch (g_Project.loadMode) {
    case SND_C_LoadModeBank: return SND_fn_pFindBankEventByEditorId(editorId);
    // The map search is also told whether the project is localised; the bank search has no such
    // distinction.
    case SND_C_LoadModeMap: return SND_fn_pFindMapEventByEditorId(editorId, g_Project.header.localised != 0);
    default:
      SND_fn_vDisplayError(SND_E_FatalError,
                           "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
      return nullptr;
  }
}

// The handle is the event's address as a 32-bit word, or 0 when no event is found.
u32 SND_fn_hGetSoundEventHandleFromEditorId(u32 editorId) {
  SND_M_EnterEngine("snddata");
  SND_tdst_Event* e = SND_fn_pGetEventFromEditorId(editorId);
  SND_fn_vQuitCriticalSectionThreadSnd();
  return e ? plat::PtrToWord(e) : 0;
}

// Works in bank mode only; otherwise it returns null without reporting an error.
SND_tdst_ToolRes* SND_fn_pstGetResFromEdIdSnd(u32 editorId) {
  if (!g_Project.initialised || g_Project.loadMode != SND_C_LoadModeBank) return nullptr;
  return SND_fn_pFindBankResByEditorId(editorId);
}

// Rewrites the event's reference words in place, from handles to addresses. Run it once per
// freshly loaded record: a second pass would take the addresses for handles.
u8 SND_fn_bInitBinEvent(SND_tdst_Event* e, const u8* extra, u32 extraSize) {
  e->b_Loaded = 0;
  // A reference word: -1 is none; anything else must name a record.
  auto event = [](u32& word) {
    if (word == 0xFFFFFFFFu) {
      word = 0;
      return true;
    }
    SND_tdst_Event* target = SND_fn_pGetBinEvent(static_cast<i32>(word));
    // A failed lookup leaves 0 rather than the raw handle, so the word never holds a handle that
    // could pass for an address.
    word = target ? plat::PtrToWord(target) : 0;
    return target != nullptr;
  };
  auto resource = [](u32& word) {
    if (word == 0xFFFFFFFFu) {
      word = 0;
      return true;
    }
    SND_tdst_ToolRes* target = SND_fn_pGetBinRes(static_cast<i32>(word));
    word = target ? plat::PtrToWord(target) : 0;
    return target != nullptr;
  };
  bool ok = true;
  switch (e->ul_Kind) {
    case SND_C_EventStop: ok = event(SND_M_EventWord(e, 2)); break;
    case SND_C_EventStopNGo:
      ok = event(SND_M_EventWord(e, 2));
      // The call stands before "&& ok" so that the second word is converted even when the first
      // one failed.
      ok = event(SND_M_EventWord(e, 3)) && ok;
      break;
    case SND_C_EventStopAll:
    case SND_C_EventEffect:
    case SND_C_EventVolume: break;
    case SND_C_EventSwitch: {
      // The word starts as a byte offset into extra and becomes an address inside it, so extra
      // must live as long as the event. The pairs themselves are not changed here.
      u32& list = SND_M_EventWord(e, 5);
      const u32 count = SND_M_EventWord(e, 6);
      if (count && extra) {
        // The pairs must lie inside the extra data.
        if (u64{list} + u64{count} * sizeof(SND_tdst_SwitchPair) > extraSize) {
          list = 0;
          ok = false;
        } else {
          list = plat::PtrToWord(extra + list);
        }
      } else {
        list = 0;
      }
      // Resolved even when the list was refused, so that no raw handle is left in the word.
      ok = event(SND_M_EventWord(e, 4)) && ok;
      break;
    }
    case SND_C_EventPlay:
    case SND_C_EventExtraPitch:
    case SND_C_EventExtraVolume:
    case SND_C_EventExtraPan:
    case SND_C_EventExtraAll: ok = resource(SND_M_EventWord(e, 2)); break;
    default:
      SND_fn_vDisplayError(22, "ERROR: Cannot init binary event, unknown event type.");
      return 0;
  }
  if (!ok) {
    SND_fn_vDisplayError(SND_E_ReadFile,
                         SND_fn_szFormatSnd("ERROR: Event 0x%x refers outside its bank or map.", e->ul_EditorId));
    return 0;
  }
  // Set only after every reference has resolved; the failing paths return with the 0 stored at the
  // start.
  e->b_Loaded = 1;
  return 1;
}

void SND_fn_vReloadLocalisedData() {
  SND_M_EnterEngine("snddata");
  if (g_Project.initialised && g_Project.header.localised) {
    // Bank mode passes through both tests without any action; the second one only reports an
    // invalid mode.
    if (g_Project.loadMode == SND_C_LoadModeMap) SND_fn_vReloadLocalisedMaps();
    else if (g_Project.loadMode != SND_C_LoadModeBank)
      SND_fn_vDisplayError(SND_E_FatalError,
                           "ERROR: Cannot resolve event pointer with editor Id, load mode is not valid.");
  }
  SND_fn_vQuitCriticalSectionThreadSnd();
}
