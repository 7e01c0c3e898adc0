#include "base/bigfile/big_streambuf.h"

#include <cstdlib>
#include <new>
#include <string>

#include "base/file/async_read_manager.h"
#include "base/file/file_device.h"
#include "base/file/file_exception.h"
#include "base/file/file_manager.h"
#include "base/file/file_memory.h"

// The bigfile opened a second time through the file manager, and the
// read-ahead stream on it that the stream manager fills.
namespace {

zor::File* g_file = nullptr;
zor::AsyncReadStream* g_stream = nullptr;

zor::AsyncReadManager* Manager() { return zor::AsyncReadManager::Get(); }

}  // namespace

bool BIG_StreamBuf_Open(const char* path, u32 budget) {
  BIG_StreamBuf_Close();
  // The file manager's virtual form of the path (absolute native paths lie
  // on drive c:).
  std::string native = path;
  if (!native.empty() && native[0] == '/') native = "c:" + native;
  char virt[256];
  zor::FileManager::NativeToVirtual(native.c_str(), virt, sizeof virt);
  try {
    g_file = zor::FileManager::GetInstance()->Open(virt, zor::kOpenRead);
  } catch (const zor::FileException&) {
    g_file = nullptr;
  }
  if (!g_file) return false;
  // At process exit (an assertion stop included) the stream is stopped and
  // given back before the file manager goes.
  static const bool closeAtExit = (std::atexit(BIG_StreamBuf_Close), true);
  (void)closeAtExit;
  g_stream =
      new (zor::FileMemAlloc(sizeof(zor::AsyncReadStream))) zor::AsyncReadStream(g_file, budget);
  return true;
}

void BIG_StreamBuf_Close() {
  if (g_stream) {
    if (zor::AsyncReadManager* m = Manager()) m->StopStream(g_stream);
    g_stream->~AsyncReadStream();
    zor::FileMemFree(g_stream);
    g_stream = nullptr;
  }
  if (g_file) {
    // Reads of the stopped stream may still run on the device's worker; one
    // more request queued behind them finishes after them.
    zor::FileReadRequest* last = g_file->ReadBlocks(0, 1);
    last->Wait(0);
    g_file->Device()->CancelRequest(last);
    delete g_file;
    g_file = nullptr;
  }
}

bool BIG_StreamBuf_Exists() { return g_stream != nullptr; }

void BIG_StreamBuf_Start(u32 position, u32 length) {
  zor::AsyncReadManager* m = Manager();
  if (g_stream && m) m->StartStream(g_stream, position, length);
}

void BIG_StreamBuf_SetEnd(u64 end) {
  // The stream stops, and gives its cache blocks back, as soon as the reader
  // has taken its last byte.
  zor::AsyncReadManager* m = Manager();
  if (g_stream && m) m->SetStreamEnd(g_stream, end);
}

u32 BIG_StreamBuf_Read(void* destination, u32 maximum) {
  zor::AsyncReadManager* m = Manager();
  if (!g_stream || !m) return 0;
  return m->Read(g_stream, maximum, static_cast<u8*>(destination));
}

void BIG_StreamBuf_Pump() {
  if (zor::AsyncReadManager* m = Manager()) m->Pump();
}

void BIG_StreamBuf_Stop() {
  zor::AsyncReadManager* m = Manager();
  if (g_stream && m) m->StopStream(g_stream);
}

bool BIG_StreamBuf_Exhausted() {
  zor::AsyncReadManager* m = Manager();
  if (!g_stream || !m) return true;
  if (g_stream->Failed()) return true;
  return m->IsComplete(g_stream) && !m->IsReady(g_stream, 1);
}

bool BIG_StreamBuf_IsReady(u32 n) {
  zor::AsyncReadManager* m = Manager();
  return g_stream && m && m->IsReady(g_stream, n);
}
