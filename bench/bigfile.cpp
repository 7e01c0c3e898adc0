// Bigfile benchmarks:
// - opening and indexing a bigfile of 200,000 files against reading the same
//   file-table bytes and sorting the pairs with std::sort ("ratio" counter:
//   open time / plain time; goal within 1.5);
// - decoding 64 MB of speed-mode blocks through the stream reader against
//   calling lzo1x_decompress_safe on the same blocks ("ratio" counter:
//   direct time / reader time; goal at least 0.9), and against two plain
//   loops that do the work the stream reader must do besides the decoding:
//   the stored bytes copied into a staging buffer topped up to 256 KB (the
//   partial block at the end moved to the front first) and decoded from
//   there ("copy_ratio"), and the same with each refill read from the file
//   first into the next of 16 blocks of 256 KB in turn, as the stream's
//   worker reads into the blocks of the 4 MB disk cache ("read_ratio").
#include "base/bigfile/bigfile.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bigfile/big_comp.h"
#include "base/bigfile/big_stream.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "bigfile/big_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string TempFile(const char* name) {
  return "/tmp/tarvek_bench_" + std::to_string(::getpid()) + "_" + name;
}

// --- Open and index --------------------------------------------------------

constexpr u32 kFiles = 200000;
constexpr u32 kPerFat = 1000;

const std::string& IndexBigfile() {
  static std::string path = [] {
    bigtool::BigFileBuilder b;
    b.SetEntriesPerFat(kPerFat);
    u32 x = 1;
    for (u32 i = 0; i < kFiles; ++i) {
      x = x * 1664525u + 1013904223u;
      b.AddFile((x & 0x00FFFFFFu) | ((i % 200) << 24), bigtool::Bytes(4, static_cast<u8>(i)));
    }
    std::string p = TempFile("index.bf");
    b.WriteTo(p);
    return p;
  }();
  return path;
}

double TimeOpen() {
  auto t0 = Clock::now();
  BIG_Open(IndexBigfile().c_str());
  auto t1 = Clock::now();
  benchmark::DoNotOptimize(BIG_KeyToPos(0x12345));
  BIG_Close();
  return std::chrono::duration<double>(t1 - t0).count();
}

// The plain way: read every file table (following the same chain) and sort.
double TimePlain() {
  auto t0 = Clock::now();
  FILE* f = std::fopen(IndexBigfile().c_str(), "rb");
  u8 header[44];
  std::fread(header, 1, 44, f);
  u32 numFat = BIGcomp_ReadWord(header + 36);
  std::vector<LOA_tdst_SortedPair> pairs;
  pairs.reserve(kFiles);
  std::vector<u8> table;
  u8 desc[24];
  for (u32 i = 0; i < numFat; ++i) {
    std::fread(desc, 1, 24, f);
    u32 n = BIGcomp_ReadWord(desc), pos = BIGcomp_ReadWord(desc + 8);
    u32 next = BIGcomp_ReadWord(desc + 12);
    table.resize(n * 8);
    std::fseek(f, pos, SEEK_SET);
    std::fread(table.data(), 1, table.size(), f);
    for (u32 e = 0; e < n; ++e) {
      u32 key = BIGcomp_ReadWord(&table[e * 8 + 4]);
      if (key != 0xFFFFFFFFu) pairs.push_back({key, BIGcomp_ReadWord(&table[e * 8])});
    }
    if (next != 0xFFFFFFFFu) std::fseek(f, next - 24, SEEK_SET);
  }
  std::fclose(f);
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return a.ul_Key < b.ul_Key; });
  auto t1 = Clock::now();
  benchmark::DoNotOptimize(pairs.data());
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_OpenAndIndex(benchmark::State& state) {
  IndexBigfile();
  double open = 0, plain = 0;
  for (auto _ : state) {
    double a = TimeOpen(), b = TimePlain();
    open += a;
    plain += b;
    state.SetIterationTime(a);
  }
  state.counters["files"] = kFiles;
  state.counters["plain_ms"] = 1000 * plain / state.iterations();
  state.counters["ratio"] = open / plain;
}
BENCHMARK(BM_OpenAndIndex)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// --- Speed-mode decoding ---------------------------------------------------

constexpr u32 kStreamBytes = 64u << 20;
constexpr u32 kWorld = 0x3A000042u;
constexpr u32 kChunk = 0x10000;

struct StreamFixture {
  std::string path;
  bigtool::Bytes blocks;  // the stream file's data
};

const StreamFixture& Stream() {
  static StreamFixture fx = [] {
    bigtool::Bytes data(kStreamBytes);
    u32 x = 7;
    for (size_t i = 0; i < data.size(); ++i) {
      if (i % 32 == 0) x = x * 1103515245u + 12345u;
      data[i] = static_cast<u8>((x >> 20) + (i % 3));
    }
    StreamFixture f;
    f.blocks = bigtool::CompressedStreamFile(data, bigtool::BlockMode::kSingle);
    bigtool::BigFileBuilder b;
    b.AddFile(bigtool::StreamKeyFor(kWorld, false), f.blocks);
    f.path = TempFile("stream.bf");
    b.WriteTo(f.path);
    return f;
  }();
  return fx;
}

double TimeReader() {
  BIG_Open(Stream().path.c_str());
  auto t0 = Clock::now();
  LOA_BeginSpeedMode(kWorld, 0);
  u64 sum = 0;
  for (u32 done = 0; done < kStreamBytes; done += kChunk) sum += LOA_FetchBuffer(kChunk)[0];
  LOA_EndSpeedMode();
  auto t1 = Clock::now();
  benchmark::DoNotOptimize(sum);
  BIG_Close();
  return std::chrono::duration<double>(t1 - t0).count();
}

// Decodes (or copies) the block at p into out with liblzo2 alone; the
// block's bytes with its header, or 0 at the end mark.
u32 DecodeBlock(const u8* p, std::vector<u8>& out, u64* sum) {
  const u32 d = BIGcomp_ReadWord(p);
  if (d == 0) return 0;
  const u32 s = BIGcomp_ReadWord(p + 4) & 0x7FFFFFFF;
  lzo_uint n = out.size();
  if (s < d)
    lzo1x_decompress_safe(p + 8, s, out.data(), &n, nullptr);
  else
    std::copy(p + 8, p + 8 + s, out.data());
  *sum += out[0];
  return 8 + s;
}

double TimeDirect() {
  const bigtool::Bytes& b = Stream().blocks;
  static std::vector<u8> out(0x20000);
  auto t0 = Clock::now();
  const u8* p = b.data();
  u64 sum = 0;
  for (;;) {
    const u32 s = DecodeBlock(p, out, &sum);
    if (s == 0) break;
    p += s;
  }
  auto t1 = Clock::now();
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(t1 - t0).count();
}

// The plain form of the reader's work: refills of the staging buffer behind
// the partial block left from the last one, every complete block decoded.
// With a file, each refill's bytes are first read from it into the next
// block of a 4 MB cache and copied from there.
double TimeStaged(bool fromFile) {
  const bigtool::Bytes& b = Stream().blocks;
  constexpr u32 kRefill = BIG_kStreamRefill;
  constexpr u32 kCacheBlocks = 16;
  static std::vector<u8> staging(BIG_kStagingSize), cache(kCacheBlocks * kRefill), out(0x20000);
  u32 next = 0;
  u64 fileAt = 0;
  int fd = -1;
  if (fromFile) {
    BIG_Open(Stream().path.c_str());
    fileAt = BIG_KeyToPos(bigtool::StreamKeyFor(kWorld, false)) + 4u;
    BIG_Close();
    fd = ::open(Stream().path.c_str(), O_RDONLY);
  }
  auto t0 = Clock::now();
  size_t fetched = 0;
  u32 fill = 0, at = 0;
  u64 sum = 0;
  for (;;) {
    if (fill - at < 8 || fill - at < 8 + (BIGcomp_ReadWord(&staging[at + 4]) & 0x7FFFFFFF)) {
      if (fetched == b.size()) break;
      const u32 t = fill - at;
      std::memmove(staging.data(), staging.data() + at, t);
      // Topped up to the refill size, as the reader does: a block is at
      // most that long, so what is left of one always fits beside it.
      const u32 n = static_cast<u32>(std::min<size_t>(kRefill - t, b.size() - fetched));
      const u8* from = b.data() + fetched;
      if (fromFile) {
        u8* block = cache.data() + static_cast<size_t>(next) * kRefill;
        next = (next + 1) % kCacheBlocks;
        if (::pread(fd, block, n, static_cast<off_t>(fileAt + fetched)) != static_cast<ssize_t>(n)) break;
        from = block;
      }
      std::memcpy(staging.data() + t, from, n);
      fetched += n;
      fill = t + n;
      at = 0;
      continue;
    }
    const u32 s = DecodeBlock(&staging[at], out, &sum);
    if (s == 0) break;
    at += s;
  }
  auto t1 = Clock::now();
  if (fd >= 0) ::close(fd);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_SpeedModeDecode(benchmark::State& state) {
  Stream();
  LOA_gb_DynamicLoading = 1;
  double reader = 0, direct = 0, copied = 0, read = 0;
  for (auto _ : state) {
    double a = TimeReader(), b = TimeDirect();
    reader += a;
    direct += b;
    copied += TimeStaged(false);
    read += TimeStaged(true);
    state.SetIterationTime(a);
  }
  state.SetBytesProcessed(static_cast<i64>(state.iterations()) * kStreamBytes);
  state.counters["direct_ms"] = 1000 * direct / state.iterations();
  state.counters["copy_ms"] = 1000 * copied / state.iterations();
  state.counters["read_ms"] = 1000 * read / state.iterations();
  state.counters["ratio"] = direct / reader;
  state.counters["copy_ratio"] = copied / reader;
  state.counters["read_ratio"] = read / reader;
}
BENCHMARK(BM_SpeedModeDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  BIG_InitStreaming();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(IndexBigfile().c_str());
  std::remove(Stream().path.c_str());
  return 0;
}
