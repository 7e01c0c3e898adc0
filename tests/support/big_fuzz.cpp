/*
 * Feeds arbitrary bytes to the big file reader and to its block decoders. RunBigfile writes the
 * input to a temporary file, opens it, lets ReadEverything go through the key table, and then
 * calls Reset to bring the shared reader state back for the next input. RunBlocks skips the file
 * and decodes straight from memory. Stops caught on either path add to g_stops, which StopCount
 * reports.
 */
#include "support/big_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bigfile/big_comp.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/big_streambuf.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "support/fuzz_stop.h"

namespace bigfuzz {

namespace {

using fuzzstop::StopCatcher;
using fuzzstop::Stopped;

size_t g_stops = 0;

std::string TempPath() { return "/tmp/tarvek_fuzz_" + std::to_string(::getpid()) + ".bf"; }

// Leaves the reader closed whatever state a stop left it in.
void Reset() {
  LOA_EndSpeedMode();
  LOA_SetSkipKeyCheck(0);
  LOA_SetFetchKey(0xFFFFFFFFu);
  if (BIG_gst.h_CLibFileHandle) {
    std::fclose(BIG_gst.h_CLibFileHandle);
    BIG_gst.h_CLibFileHandle = nullptr;
  }
  BIG_StreamBuf_Close();
  BIG_FreeFat();
  LOA_MemFree(BIG_gst.dst_FileTable);
  BIG_gst.dst_FileTable = nullptr;
  LOA_gb_KeepSorted = 1;
}

void ReadEverything() {
  // Works on a copy of the table, so the walk does not depend on what the reads below do to the
  // original.
  std::vector<LOA_tdst_SortedPair> pairs(
      BIG_gst.st_KeyTable.dst_Pairs, BIG_gst.st_KeyTable.dst_Pairs + BIG_gst.st_KeyTable.i_Count);
  for (const auto& p : pairs) {
    u32 length = 0;
    BIG_ReadFile(p.ul_Value, &length, 1);
    BIG_ReadFile(p.ul_Value, &length, 0);
    BIG_GetFileLength(p.ul_Value);
    LOA_MemFree(BIG_ReadFileAlloc(p.ul_Value, &length, 0));
  }
  for (const auto& p : pairs) {
    u32 top = p.ul_Key >> 24;
    if (top < 0xFD) continue;
    // The key whose stream this is.
    u32 k = p.ul_Key;
    // Key 0xFF131234 gives world 0x03001234, and its bit 0x00100000 makes the second argument of
    // LOA_BeginSpeedMode 1. Keys under 0xFD and 0xFE are passed whole.
    u32 world = top == 0xFF ? (((k & 0x000F0000u) << 8) | (k & 0xFFFFu)) : k;
    try {
      LOA_BeginSpeedMode(world, top == 0xFF ? (k & 0x00100000u) != 0 : 0);
      LOA_SetSkipKeyCheck(1);
      // The cap of 64 reads ends the loop even when the data never ends speed mode.
      for (int i = 0; i < 64 && LOA_IsSpeedMode(); ++i) {
        u32 length = 0;
        BIG_ReadFile(0, &length, 1);
      }
    } catch (const Stopped&) {
      ++g_stops;
    }
    LOA_EndSpeedMode();
    LOA_SetSkipKeyCheck(0);
    try {
      // The synchronous reader over the same stream.
      LOA_BeginSpeedMode(world, top == 0xFF ? (k & 0x00100000u) != 0 : 0);
      u8 buf[3000];
      // The sizes run 1, 998, 1995, 2992, 989 and so on, and cannot exceed the 3000 bytes of buf.
      for (int i = 0; i < 64 && LOA_IsSpeedMode(); ++i) BIG_ReadAt(0, buf, 1 + (i * 997) % 3000);
    } catch (const Stopped&) {
      ++g_stops;
    }
    LOA_EndSpeedMode();
  }
}

}  // namespace

size_t StopCount() { return g_stops; }

void RunBigfile(const u8* data, size_t size) {
  StopCatcher catcher;
  std::string path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  LOA_gb_DynamicLoading = 1;
  BIG_InitStreaming();
  try {
    BIG_Open(path.c_str());
    ReadEverything();
  } catch (const Stopped&) {
    ++g_stops;
  }
  // Stands outside the try block so that it runs after a stop as well, and closes the file before
  // it is removed.
  Reset();
  std::remove(path.c_str());
}

void RunBlocks(const u8* data, size_t size) {
  StopCatcher catcher;
  if (size < 1) return;
  // First byte: form and room; the rest: the blocks.
  BIG_gb_CompressedStream = (data[0] & 1) ? 0 : 1;
  u32 room = (data[0] & 2) ? 0x20000 : 0x100000;
  std::vector<u8> in(data + 1, data + size);
  std::vector<u8> out(room);
  try {
    BIGcomp_tdst_State st;
    st.puc_Source = in.data();
    st.puc_Dest = out.data();
    if (BIG_gb_CompressedStream) {
      const u8* p = BIGcomp_DecodeAllAvailableBlocks(&st, in.data() + in.size(), room);
      BIGcomp_BlockComplete(p, static_cast<u32>(in.data() + in.size() - p));
    }
    st.puc_Source = in.data();
    BIGcomp_DecodeBlocks(&st, 4, in.data() + in.size(), room);
  } catch (const Stopped&) {
    ++g_stops;
  }
  // Also reached after a stop, so the form chosen by this input does not carry over to the next
  // one.
  BIG_gb_CompressedStream = 1;
}

}  // namespace bigfuzz
