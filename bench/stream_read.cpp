// Sequential read of a 256 MB file through a read-ahead stream against a
// plain read() loop over the same file, in one run (warm page cache). The
// "ratio" counter is the stream's speed over the plain loop's. The stream
// reads the file in 256 KB blocks into its 4 MB cache and hands the caller
// copies out of them; "copy_ratio" is the stream's speed over a plain loop
// doing the same (read() into the 16 blocks of a 4 MB buffer in turn, each
// block copied out in the caller's 64 KB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "platform/clock.h"

namespace {

constexpr u32 kFileSize = 256u << 20;
constexpr u32 kChunk = 64u << 10;  // what a caller takes per read

std::string MakeFile() {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/tarvek-bench-stream.bin";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<u8> block(1u << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<u8>(i * 131 + 7);
  for (u32 done = 0; done < kFileSize; done += static_cast<u32>(block.size())) {
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
  }
  close(fd);
  return path;
}

double PlainSeconds(const std::string& path, std::vector<u8>& buf) {
  auto t0 = std::chrono::steady_clock::now();
  int fd = open(path.c_str(), O_RDONLY);
  u64 total = 0;
  for (;;) {
    ssize_t n = read(fd, buf.data(), kChunk);
    if (n <= 0) break;
    total += static_cast<u64>(n);
  }
  close(fd);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double BlockCopySeconds(const std::string& path, std::vector<u8>& buf) {
  constexpr size_t kBlock = 256u << 10;
  constexpr u32 kBlocks = 16;
  static std::vector<u8> cache(kBlocks * kBlock);
  auto t0 = std::chrono::steady_clock::now();
  int fd = open(path.c_str(), O_RDONLY);
  u64 total = 0;
  for (u32 next = 0;; next = (next + 1) % kBlocks) {
    u8* block = cache.data() + next * kBlock;
    ssize_t n = read(fd, block, kBlock);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n; at += kChunk) {
      const size_t take = std::min<size_t>(kChunk, static_cast<size_t>(n - at));
      std::memcpy(buf.data(), block + at, take);
      benchmark::DoNotOptimize(buf.data());
      total += take;
    }
  }
  close(fd);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double StreamSeconds(zor::File* file, std::vector<u8>& buf) {
  zor::AsyncReadManager* m = zor::AsyncReadManager::Get();
  zor::AsyncReadStream stream(file, 0x900000);
  auto t0 = std::chrono::steady_clock::now();
  m->StartStream(&stream, 0, kFileSize);
  u64 total = 0;
  while (stream.Remaining() > 0 && !stream.Failed()) {
    m->Pump();
    u32 n = m->Read(&stream, kChunk, buf.data());
    total += n;
    // Nothing ready: give the worker the processor for a moment.
    if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  m->StopStream(&stream);
  benchmark::DoNotOptimize(total);
  if (total != kFileSize) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StreamVersusPlainRead(benchmark::State& state) {
  const std::string path = MakeFile();
  zor::FileManager* fm = zor::FileManager::GetInstance();
  if (!zor::AsyncReadManager::Get()) zor::AsyncReadManager::Create(fm->DeviceOf("/exedir/"));
  std::string virtualPath = "/c" + path;
  zor::File* file = fm->Open(virtualPath.data(), zor::kOpenRead | zor::kOpenExisting);
  std::vector<u8> buf(kChunk);
  PlainSeconds(path, buf);  // warm the page cache
  double plain = 0, stream = 0, copied = 0;
  for (auto _ : state) {
    double p = PlainSeconds(path, buf);
    double s = StreamSeconds(file, buf);
    copied += BlockCopySeconds(path, buf);
    plain += p;
    stream += s;
    state.SetIterationTime(p + s);
  }
  delete file;
  unlink(path.c_str());
  double mb = static_cast<double>(kFileSize) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["plain_MBps"] = mb / plain;
  state.counters["stream_MBps"] = mb / stream;
  state.counters["copy_MBps"] = mb / copied;
  state.counters["ratio"] = plain / stream;
  state.counters["copy_ratio"] = copied / stream;

}
BENCHMARK(BM_StreamVersusPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
