#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/file/async_read_manager.h"
#include "base/file/disk_cache.h"
#include "base/file/file_manager.h"
#include "base/file/fault_device.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace async_read_test {

namespace {

constexpr u32 kBlock = 256 * 1024;

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  u32 x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 23);
  }
  return s;
}

class AsyncReadTest : public ::testing::Test {
 protected:
  AsyncReadTest() : fm_(new zor::FileManager(zor::FileManager::NoRoots{})) {
    zor::DiskCache* cache = zor::DiskCache::GetInstance();
    if (cache->BlockCount() != 16 || cache->BlockSize() != kBlock)
      cache->Configure(zor::DiskCache::kDefaultTotal, zor::DiskCache::kDefaultBlockSize);
    device_ = new test::FaultDevice();
    fm_->Mount("/disks/", device_);
    fm_->MountAlias("/c/", "/disks/c:/");
  }
  ~AsyncReadTest() override {
    // The device gives back every request it still holds when it goes.
    fm_.reset();
    EXPECT_EQ(zor::DiskCache::GetInstance()->ReferencedBlocks(), 0u);
  }

  zor::File* OpenFile(const std::string& name, const std::string& bytes) {
    test::WriteFile(dir_ / name, bytes);
    std::string path = "/c" + (dir_ / name);
    return fm_->Open(path.data(), zor::kOpenRead | zor::kOpenExisting);
  }

  // Reads the stream to its end through pumps and reads of at most chunk
  // bytes; gives up (and fails the test) after two seconds.
  std::string Drain(zor::AsyncReadManager& m, zor::AsyncReadStream& s, u32 chunk) {
    std::string out;
    std::vector<u8> buf(chunk);
    u64 deadline = plat::CounterNow() + 2 * plat::CounterFrequency();
    while (s.Remaining() > 0) {
      m.Pump();
      u32 n = m.Read(&s, chunk, buf.data());
      out.append(reinterpret_cast<char*>(buf.data()), n);
      if (n == 0) {
        if (s.Failed()) break;  // what came before the failure is read
        if (plat::CounterNow() > deadline) {
          ADD_FAILURE() << "stream stalled";
          break;
        }
        plat::SleepMs(1);
      }
    }
    return out;
  }

  test::TempDir dir_;
  std::unique_ptr<zor::FileManager> fm_;
  test::FaultDevice* device_;
};

// The threaded cases, also run under ThreadSanitizer.
using AsyncReadStressTest = AsyncReadTest;

TEST(DiskCacheTest, LookupAcquireReleaseAndPurge) {
  zor::DiskCache cache;
  cache.Configure(4 * 128, 128);
  ASSERT_EQ(cache.BlockCount(), 4u);
  auto* fileA = reinterpret_cast<const zor::File*>(0x1000);
  auto* fileB = reinterpret_cast<const zor::File*>(0x2000);
  EXPECT_EQ(cache.Lookup(fileA, 0), nullptr);
  std::vector<zor::DiskCacheBlock*> held;
  for (u32 i = 0; i < 4; ++i) {
    zor::DiskCacheBlock* b = cache.Acquire(fileA, i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % 64, 0u);
    held.push_back(b);
  }
  // Every block is referenced: nothing more can be had.
  EXPECT_EQ(cache.Acquire(fileB, 0), nullptr);
  // The same key gives the same block, with one more reference.
  EXPECT_EQ(cache.Acquire(fileA, 2), held[2]);
  EXPECT_EQ(held[2]->references, 2u);
  for (auto* b : held) cache.ReleaseBlock(b);
  cache.ReleaseBlock(held[2]);
  // Least recently used first: block 0 of file A is given up first.
  EXPECT_EQ(cache.Lookup(fileA, 1), held[1]);
  cache.ReleaseBlock(held[1]);
  zor::DiskCacheBlock* reused = cache.Acquire(fileB, 7);
  EXPECT_EQ(reused, held[0]);
  EXPECT_EQ(cache.Lookup(fileA, 0), nullptr);
  cache.ReleaseBlock(reused);
  // The reused block went to the most recently used end: the next new key
  // takes the least recently used one, block 3 of file A.
  zor::DiskCacheBlock* next = cache.Acquire(fileB, 8);
  EXPECT_EQ(next, held[3]);
  cache.ReleaseBlock(next);
  cache.Purge(fileA);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(cache.Lookup(fileA, i), nullptr);
  zor::DiskCacheBlock* b = cache.Lookup(fileB, 7);
  EXPECT_NE(b, nullptr);
  cache.ReleaseBlock(b);
  cache.Configure(0, 0);
  EXPECT_EQ(cache.BlockCount(), 0u);
}

// What Acquire says of the block it gives: one already cached for the key,
// or a free one given the key, whose contents the caller must read. Blocks
// taken for other keys, purged or forgotten are not cached any more.
TEST(DiskCacheTest, AcquireTellsACachedBlockFromANewOne) {
  auto* fileA = reinterpret_cast<const zor::File*>(0x1000);
  auto* fileB = reinterpret_cast<const zor::File*>(0x2000);
  enum Op { kAcquire, kRelease, kPurgeA, kForget };
  struct Step {
    Op op;
    const zor::File* file;
    u32 index;
    bool cached;  // for kAcquire: what Acquire says
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"a new key, then the same key again",
       {{kAcquire, fileA, 0, false}, {kAcquire, fileA, 0, true}, {kRelease, fileA, 0, false},
        {kRelease, fileA, 0, false}, {kAcquire, fileA, 0, true}}},
      {"same index of another file",
       {{kAcquire, fileA, 3, false}, {kRelease, fileA, 3, false}, {kAcquire, fileB, 3, false}}},
      {"a block given to other keys loses its own",
       {{kAcquire, fileA, 0, false}, {kRelease, fileA, 0, false}, {kAcquire, fileA, 1, false},
        {kRelease, fileA, 1, false}, {kAcquire, fileB, 0, false}, {kRelease, fileB, 0, false},
        // Two blocks: block A/0's was the least recently used and went to B/0.
        {kAcquire, fileA, 1, true}, {kRelease, fileA, 1, false}, {kAcquire, fileA, 0, false}}},
      {"purged keys",
       {{kAcquire, fileA, 5, false}, {kRelease, fileA, 5, false}, {kAcquire, fileB, 5, false},
        {kRelease, fileB, 5, false}, {kPurgeA, nullptr, 0, false}, {kAcquire, fileA, 5, false},
        {kRelease, fileA, 5, false}, {kAcquire, fileA, 5, true}}},
      {"a forgotten block",
       {{kAcquire, fileA, 2, false}, {kForget, fileA, 2, false}, {kRelease, fileA, 2, false},
        {kAcquire, fileA, 2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zor::DiskCache cache;
    cache.Configure(2 * 128, 128);
    std::map<std::pair<const zor::File*, u32>, zor::DiskCacheBlock*> held;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& st = c.steps[i];
      switch (st.op) {
        case kAcquire: {
          bool cached = !st.cached;
          zor::DiskCacheBlock* b = cache.Acquire(st.file, st.index, &cached);
          ASSERT_NE(b, nullptr);
          EXPECT_EQ(cached, st.cached);
          EXPECT_EQ(b->file, st.file);
          EXPECT_EQ(b->index, st.index);
          // A block given a new key claims none of its old bytes; the
          // reader fills it.
          if (!cached) {
            EXPECT_EQ(b->validBytes, 0u);
          }
          b->validBytes = 128;
          // The key is found again, and holds the one block.
          zor::DiskCacheBlock* again = cache.Lookup(st.file, st.index);
          EXPECT_EQ(again, b);
          cache.ReleaseBlock(again);
          held[{st.file, st.index}] = b;
          break;
        }
        case kRelease:
          cache.ReleaseBlock(held[{st.file, st.index}]);
          break;
        case kPurgeA:
          cache.Purge(fileA);
          break;
        case kForget:
          cache.Forget(held[{st.file, st.index}]);
          break;
      }
    }
  }
}

TEST_F(AsyncReadTest, BlockReadsStopAtTheEndOfTheFile) {
  std::string data = Pattern(kBlock + 1000);
  std::unique_ptr<zor::File> f(OpenFile("a.bin", data));
  zor::FileReadRequest* r = f->ReadBlocks(0, 4);
  ASSERT_TRUE(r->Wait(0));
  EXPECT_EQ(r->State(), zor::kRequestDone);
  ASSERT_EQ(r->BlockCount(), 2u);  // short read at the end: fewer blocks
  EXPECT_EQ(r->BlockAt(0)->validBytes, kBlock);
  EXPECT_EQ(r->BlockAt(1)->validBytes, 1000u);
  EXPECT_TRUE(std::string(reinterpret_cast<char*>(r->BlockAt(1)->data), 1000) == data.substr(kBlock));
  device_->CancelRequest(r);
  // A second read of the same blocks comes from the cache.
  u32 reads = device_->Reads();
  zor::FileReadRequest* again = f->ReadBlocks(1, 1);
  ASSERT_TRUE(again->Wait(0));
  EXPECT_EQ(device_->Reads(), reads);
  device_->CancelRequest(again);

  // A file that ends on a block boundary: the block behind its end is read
  // empty, and the request ends there without an error.
  std::unique_ptr<zor::File> whole(OpenFile("whole.bin", Pattern(kBlock)));
  zor::FileReadRequest* past = whole->ReadBlocks(0, 3);
  ASSERT_TRUE(past->Wait(0));
  EXPECT_EQ(past->State(), zor::kRequestDone);
  ASSERT_EQ(past->BlockCount(), 2u);
  EXPECT_EQ(past->BlockAt(0)->validBytes, kBlock);
  EXPECT_EQ(past->BlockAt(1)->validBytes, 0u);
  device_->CancelRequest(past);
}

TEST_F(AsyncReadTest, AFullCacheFailsTheRequest) {
  std::unique_ptr<zor::File> f(OpenFile("big.bin", Pattern(17 * kBlock)));
  zor::FileReadRequest* all = f->ReadBlocks(0, 16);
  ASSERT_TRUE(all->Wait(0));
  EXPECT_EQ(all->State(), zor::kRequestDone);
  EXPECT_EQ(zor::DiskCache::GetInstance()->ReferencedBlocks(), 16u);
  zor::FileReadRequest* more = f->ReadBlocks(16, 1);
  ASSERT_TRUE(more->Wait(0));
  EXPECT_EQ(more->State(), zor::kRequestFailed);
  EXPECT_EQ(more->BlockCount(), 0u);
  device_->CancelRequest(more);
  device_->CancelRequest(all);
  // The worker gives retired requests back when it next looks for work.
  zor::FileReadRequest* last = f->ReadBlocks(0, 1);
  ASSERT_TRUE(last->Wait(0));
  device_->CancelRequest(last);
  zor::FileReadRequest* flush = f->ReadBlocks(0, 1);
  ASSERT_TRUE(flush->Wait(0));
  EXPECT_EQ(device_->RetiredCount(), 0u);
  device_->CancelRequest(flush);
}

TEST_F(AsyncReadTest, WriteRequestsStoreTheirBlocks) {
  test::WriteFile(dir_ / "out.bin", "");
  std::string path = "/c" + (dir_ / "out.bin");
  std::unique_ptr<zor::File> f(fm_->Open(path.data(), zor::kOpenAlways));
  zor::DiskCache* cache = zor::DiskCache::GetInstance();
  // Block 1 first: the file grows with a gap that reads back as zeros.
  zor::DiskCacheBlock* blocks[2] = {cache->Acquire(f.get(), 1), cache->Acquire(f.get(), 0)};
  std::memcpy(blocks[0]->data, "second", 6);
  blocks[0]->validBytes = 6;
  std::memcpy(blocks[1]->data, "first", 5);
  blocks[1]->validBytes = 5;
  zor::FileWriteRequest* w = f->WriteBlocks(blocks, 2);
  ASSERT_TRUE(w->Wait(0));
  EXPECT_EQ(w->State(), zor::kRequestDone);
  device_->CancelRequest(w);
  f.reset();
  std::string bytes = test::ReadFile(dir_ / "out.bin");
  ASSERT_EQ(bytes.size(), kBlock + 6);
  EXPECT_EQ(bytes.substr(0, 5), "first");
  EXPECT_EQ(bytes.substr(5, kBlock - 5), std::string(kBlock - 5, '\0'));
  EXPECT_EQ(bytes.substr(kBlock), "second");
}

struct CallbackCount {
  std::atomic<int> calls{0};
  static void Hit(void* arg, zor::FileRequest*) { static_cast<CallbackCount*>(arg)->calls++; }
};

TEST_F(AsyncReadTest, CancellingPendingAndRunningRequests) {
  std::unique_ptr<zor::File> f(OpenFile("c.bin", Pattern(3 * kBlock)));
  CallbackCount running, pending;
  device_->CloseGate();
  zor::FileReadRequest* first = f->ReadBlocksWithCallback(0, 1, &CallbackCount::Hit, &running);
  device_->WaitForReader();  // first is running, held at the gate
  zor::FileReadRequest* second = f->ReadBlocksWithCallback(1, 1, &CallbackCount::Hit, &pending);
  EXPECT_EQ(second->State(), zor::kRequestPending);
  device_->CancelRequest(second);  // deleted by the worker without running
  device_->CancelRequest(first);   // retired: no callback, deleted once done
  EXPECT_EQ(device_->RetiredCount(), 1u);
  device_->OpenGate();
  // Wait until the worker has moved past both.
  zor::FileReadRequest* probe = f->ReadBlocks(2, 1);
  ASSERT_TRUE(probe->Wait(0));
  device_->CancelRequest(probe);
  EXPECT_EQ(device_->Reads(), 2u);  // blocks 0 and 2, never block 1
  EXPECT_EQ(running.calls, 0);
  EXPECT_EQ(pending.calls, 0);
  EXPECT_EQ(device_->PendingCount(), 0u);
}

TEST_F(AsyncReadTest, ClosingAFileWaitsForItsRunningReadAndFailsItsQueuedOnes) {
  zor::File* f = OpenFile("k.bin", Pattern(2 * kBlock));
  CallbackCount queued;
  device_->CloseGate();
  zor::FileReadRequest* first = f->ReadBlocks(0, 1);
  device_->WaitForReader();
  zor::FileReadRequest* second = f->ReadBlocksWithCallback(1, 1, &CallbackCount::Hit, &queued);
  device_->CancelRequest(first);  // retired while it runs on the file
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    delete f;
    closed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(closed.load());  // the close waits for the running read
  device_->OpenGate();
  closer.join();
  ASSERT_TRUE(second->Wait(0));
  EXPECT_TRUE(second->HasFailed());
  EXPECT_EQ(queued.calls, 1);       // its owner learns of the failure
  EXPECT_EQ(device_->Reads(), 1u);  // the closed file is not read again
  device_->CancelRequest(second);
}

TEST_F(AsyncReadTest, WaitWithATimeLimitGivesUp) {
  std::unique_ptr<zor::File> f(OpenFile("w.bin", Pattern(1000)));
  device_->CloseGate();
  zor::FileReadRequest* r = f->ReadBlocks(0, 1);
  for (u32 limit : {1u, 5u}) EXPECT_FALSE(r->Wait(limit)) << limit;
  device_->OpenGate();
  EXPECT_TRUE(r->Wait(0));
  device_->CancelRequest(r);
}

// The worker calls back once the request's blocks are settled, with the
// request's lock free: an owner that gives blocks back through that lock
// while holding its own (which the callback takes) can never wait on it.
struct LockProbe {
  std::atomic<int> calls{0};
  std::atomic<bool> got{false};
  static void Hit(void* arg, zor::FileRequest* r) {
    auto* self = static_cast<LockProbe*>(arg);
    self->calls++;
    // Another thread goes through the request's lock (an index past the
    // blocks gives nothing back); it would wait for ever were it held here.
    std::thread other([r, self] {
      r->ReleaseBlockAt(r->BlockCount());
      self->got = true;
    });
    other.join();
  }
};

TEST_F(AsyncReadTest, TheCallbackRunsWithoutTheRequestsLock) {
  std::unique_ptr<zor::File> f(OpenFile("l.bin", Pattern(kBlock + 10)));
  device_->FailBlock(1);
  LockProbe done, failed;
  zor::FileReadRequest* good = f->ReadBlocksWithCallback(0, 1, &LockProbe::Hit, &done);
  zor::FileReadRequest* bad = f->ReadBlocksWithCallback(1, 1, &LockProbe::Hit, &failed);
  ASSERT_TRUE(good->Wait(0));
  ASSERT_TRUE(bad->Wait(0));
  EXPECT_EQ(good->State(), zor::kRequestDone);
  EXPECT_EQ(bad->State(), zor::kRequestFailed);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(failed.calls, 1);
  EXPECT_TRUE(done.got);
  EXPECT_TRUE(failed.got);
  ASSERT_EQ(good->BlockCount(), 1u);
  EXPECT_NE(good->BlockAt(0), nullptr);  // the probe gave nothing back
  device_->CancelRequest(good);
  device_->CancelRequest(bad);
}

TEST_F(AsyncReadTest, AClearedOrReplacedCallbackIsNotCalled) {
  std::unique_ptr<zor::File> f(OpenFile("cb.bin", Pattern(3 * kBlock)));
  CallbackCount cleared, replaced, instead;
  device_->CloseGate();
  zor::FileReadRequest* first = f->ReadBlocksWithCallback(0, 1, &CallbackCount::Hit, &cleared);
  device_->WaitForReader();  // running, held at the gate
  zor::FileReadRequest* second = f->ReadBlocksWithCallback(1, 1, &CallbackCount::Hit, &replaced);
  first->ClearCallback();
  second->SetCallback(&CallbackCount::Hit, &instead);
  device_->OpenGate();
  ASSERT_TRUE(first->Wait(0));
  ASSERT_TRUE(second->Wait(0));
  EXPECT_EQ(first->State(), zor::kRequestDone);
  EXPECT_EQ(cleared.calls, 0);
  EXPECT_EQ(replaced.calls, 0);
  EXPECT_EQ(instead.calls, 1);
  device_->CancelRequest(first);
  device_->CancelRequest(second);
}

// Streams stopped and restarted while their reads complete on the worker,
// from two threads at once: the stop gives blocks back under the manager's
// lock while the worker's completions take that lock. Everything comes back
// to the budget and the cache, and nothing waits on the other for ever.
TEST_F(AsyncReadStressTest, StreamsStoppedWhileTheirReadsComplete) {
  std::string data = Pattern(20 * kBlock + 99);
  std::unique_ptr<zor::File> fa(OpenFile("sa.bin", data));
  std::unique_ptr<zor::File> fb(OpenFile("sb.bin", data));
  zor::AsyncReadManager m(device_);
  // Wide read-ahead: every pump queues several blocks under the manager's
  // lock while the worker completes the ones before.
  zor::AsyncReadStream sa(fa.get(), 16 * kBlock), sb(fb.get(), 8 * kBlock);
  std::atomic<int> wrong{0};
  auto churn = [&](zor::AsyncReadStream* s, u32 chunk, u32 seed) {
    std::vector<u8> buf(chunk);
    for (u32 round = 0; round < 1000; ++round) {
      const u32 start = (round * 7919u + seed) % (5 * kBlock);
      m.StartStream(s, start, static_cast<u32>(data.size()));
      u32 got = 0;
      // A few pumps and reads, then a stop wherever the reads stand.
      for (u32 step = 0; step < (round % 5) + 1; ++step) {
        m.Pump();
        u32 n = m.Read(s, chunk, buf.data());
        if (n && std::memcmp(buf.data(), data.data() + start + got, n) != 0) wrong++;
        got += n;
      }
      if (round % 4 == 1) {
        // Shortening the end before the stop takes the same lock path.
        m.SetStreamEnd(s, start + got + 1);
      }
      m.StopStream(s);
    }
  };
  std::thread other(churn, &sb, 4099u, 17u);
  churn(&sa, 70001u, 3u);
  other.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(m.StreamCount(), 0u);
  EXPECT_EQ(m.FreeBudget(), m.TotalBudget());
  // Let the worker give back what the stopped requests still hold; the
  // fixture then finds no block referenced.
  zor::FileReadRequest* probe = fa->ReadBlocks(0, 1);
  ASSERT_TRUE(probe->Wait(0));
  device_->CancelRequest(probe);
  zor::FileReadRequest* flush = fa->ReadBlocks(0, 1);
  ASSERT_TRUE(flush->Wait(0));
  device_->CancelRequest(flush);
}

TEST_F(AsyncReadTest, AStreamStartsInsideABlock) {
  std::string data = Pattern(3 * kBlock);
  std::unique_ptr<zor::File> f(OpenFile("s.bin", data));
  zor::AsyncReadManager m(device_);
  EXPECT_EQ(m.StreamLimit(), 12u);
  zor::AsyncReadStream s(f.get(), 0x300000);
  m.StartStream(&s, 300000, 100000);
  EXPECT_EQ(s.NextBlock(), 1u);
  EXPECT_EQ(s.Ready(), -37856);
  EXPECT_EQ(m.Read(&s, 100, nullptr), 0u);  // nothing requested yet
  EXPECT_TRUE(Drain(m, s, 100000) == data.substr(300000, 100000));
  // The last byte stops the stream.
  EXPECT_EQ(s.End(), 0u);
  EXPECT_EQ(m.StreamCount(), 0u);
  EXPECT_EQ(m.FreeBudget(), m.TotalBudget());
}

TEST_F(AsyncReadTest, StreamsReadAcrossBlocksInOddPieces) {
  std::string a = Pattern(5 * kBlock + 333);
  std::string b = a.substr(1000) + "tail";
  std::unique_ptr<zor::File> fa(OpenFile("a.bin", a));
  std::unique_ptr<zor::File> fb(OpenFile("b.bin", b));
  zor::AsyncReadManager m(device_);
  zor::AsyncReadStream sa(fa.get(), 0x900000), sb(fb.get(), 0x100000);
  m.StartStream(&sa, 7, static_cast<u32>(a.size()));
  m.StartStream(&sb, 0, static_cast<u32>(b.size()));
  std::string outA, outB;
  std::vector<u8> buf(99991);
  u64 deadline = plat::CounterNow() + 5 * plat::CounterFrequency();
  while ((sa.Remaining() || sb.Remaining()) && plat::CounterNow() < deadline) {
    m.Pump();
    // Never more requests in flight than the per-stream limit.
    EXPECT_LE(sa.RequestCount(), 12u);
    u32 n = m.Read(&sa, 99991, buf.data());
    outA.append(reinterpret_cast<char*>(buf.data()), n);
    n = m.Read(&sb, 4096, buf.data());
    outB.append(reinterpret_cast<char*>(buf.data()), n);
  }
  // The first stream asked for more than the file holds: it ends at the end
  // of the file.
  EXPECT_TRUE(outA == a.substr(7));
  EXPECT_TRUE(outB == b);
  EXPECT_EQ(m.FreeBudget(), m.TotalBudget());
}

// The sound engine's threads and the main thread read their own streams
// through the one manager at the same time.
TEST_F(AsyncReadTest, ThreadsReadTheirOwnStreamsAtOnce) {
  std::string a = Pattern(9 * kBlock + 77);
  std::string b = a.substr(4321) + "other";
  std::unique_ptr<zor::File> fa(OpenFile("a.bin", a));
  std::unique_ptr<zor::File> fb(OpenFile("b.bin", b));
  zor::AsyncReadManager m(device_);
  zor::AsyncReadStream sa(fa.get(), 0x900000), sb(fb.get(), 0x900000);
  auto read = [&](zor::AsyncReadStream* s, const std::string* data, u32 chunk, std::string* out) {
    for (int round = 0; round < 3; ++round) {
      m.StartStream(s, 0, static_cast<u32>(data->size()));
      *out = Drain(m, *s, chunk);
      if (*out != *data) return;
    }
  };
  std::string outA, outB;
  std::thread other(read, &sb, &b, 4093u, &outB);
  read(&sa, &a, 65536u, &outA);
  other.join();
  EXPECT_TRUE(outA == a);
  EXPECT_TRUE(outB == b);
  EXPECT_EQ(m.FreeBudget(), m.TotalBudget());
  EXPECT_EQ(m.StreamCount(), 0u);
}

TEST_F(AsyncReadTest, ReadingMoreThanIsReadyKeepsThePlace) {
  std::string data = Pattern(2 * kBlock);
  std::unique_ptr<zor::File> f(OpenFile("r.bin", data));
  zor::AsyncReadManager m(device_);
  zor::AsyncReadStream s(f.get(), kBlock);  // one block ahead at a time
  m.StartStream(&s, 10, 2 * kBlock - 10);
  m.Pump();
  u64 deadline = plat::CounterNow() + 2 * plat::CounterFrequency();
  while (!m.IsReady(&s, 1) && plat::CounterNow() < deadline) plat::SleepMs(1);
  ASSERT_TRUE(m.IsReady(&s, kBlock - 10));
  EXPECT_FALSE(m.IsReady(&s, kBlock));
  std::vector<u8> buf(3 * kBlock);
  u32 n = m.Read(&s, 100, buf.data());
  EXPECT_EQ(n, 100u);
  n = m.Read(&s, 3 * kBlock, buf.data() + 100);
  EXPECT_EQ(n, kBlock - 110);  // what was ready, not more
  EXPECT_TRUE(std::string(reinterpret_cast<char*>(buf.data()), kBlock - 10) == data.substr(10, kBlock - 10));
  EXPECT_TRUE(Drain(m, s, 5000) == data.substr(kBlock));

  // Without a budget the stream still moves, a block at a time.
  zor::AsyncReadStream none(f.get(), 0);
  m.StartStream(&none, 0, 2 * kBlock);
  m.Pump();
  EXPECT_EQ(none.RequestCount(), 1u);
  EXPECT_TRUE(Drain(m, none, 70000) == data);
}

TEST_F(AsyncReadTest, StoppingReleasesEverything) {
  std::unique_ptr<zor::File> f(OpenFile("x.bin", Pattern(8 * kBlock)));
  zor::AsyncReadManager m(device_);
  zor::AsyncReadStream s(f.get(), 0x900000);
  m.StartStream(&s, 0, 8 * kBlock);
  device_->CloseGate();  // the reads stay in flight
  m.Pump();
  EXPECT_GT(s.InFlight(), 0u);
  EXPECT_LT(m.FreeBudget(), m.TotalBudget());
  m.StopStream(&s);
  device_->OpenGate();
  EXPECT_EQ(m.FreeBudget(), m.TotalBudget());
  EXPECT_EQ(s.End(), 0u);
  EXPECT_EQ(s.InFlight(), 0u);
  EXPECT_TRUE(m.IsComplete(&s));
  // Let the worker finish and give back what the stopped requests hold.
  zor::FileReadRequest* probe = f->ReadBlocks(0, 1);
  ASSERT_TRUE(probe->Wait(0));
  device_->CancelRequest(probe);
  zor::FileReadRequest* flush = f->ReadBlocks(0, 1);
  ASSERT_TRUE(flush->Wait(0));
  device_->CancelRequest(flush);
  // Restarting the same stream works from scratch.
  m.StartStream(&s, 5, 10);
  std::string out = Drain(m, s, 100);
  EXPECT_EQ(out.size(), 10u);
}

TEST_F(AsyncReadTest, AFailingDeviceEndsTheStreamWithAnError) {
  std::string data = Pattern(4 * kBlock);
  std::unique_ptr<zor::File> f(OpenFile("bad.bin", data));
  device_->FailBlock(2);
  zor::FileReadRequest* r = f->ReadBlocks(1, 2);
  ASSERT_TRUE(r->Wait(0));
  EXPECT_EQ(r->State(), zor::kRequestFailed);
  // The failed request holds no block, not even the one read before the
  // bad one.
  EXPECT_EQ(r->BlockCount(), 0u);
  EXPECT_EQ(zor::DiskCache::GetInstance()->ReferencedBlocks(), 0u);
  device_->CancelRequest(r);

  zor::AsyncReadManager m(device_);
  zor::AsyncReadStream s(f.get(), 0x300000);
  m.StartStream(&s, 0, 4 * kBlock);
  std::string out = Drain(m, s, 70000);
  EXPECT_TRUE(s.Failed());
  EXPECT_TRUE(m.IsComplete(&s));
  // Everything before the bad block came, nothing after it.
  EXPECT_TRUE(out == data.substr(0, 2 * kBlock));
  m.StopStream(&s);
  EXPECT_EQ(m.FreeBudget(), m.TotalBudget());
  // The failed block is not kept in the cache: it is read again next time.
  EXPECT_EQ(zor::DiskCache::GetInstance()->Lookup(f.get(), 2), nullptr);
}

TEST_F(AsyncReadTest, AFileCutShortUnderAStreamEndsItWithAnError) {
  std::string data = Pattern(3 * kBlock);
  std::unique_ptr<zor::File> f(OpenFile("cut.bin", data));
  zor::AsyncReadManager m(device_);
  zor::AsyncReadStream s(f.get(), 0x300000);
  device_->CloseGate();
  m.StartStream(&s, 0, 3 * kBlock);
  // The file shrinks after the stream has taken its length.
  test::WriteFile(dir_ / "cut.bin", data.substr(0, kBlock + 5));
  device_->OpenGate();
  std::string out = Drain(m, s, 65536);
  EXPECT_TRUE(s.Failed());
  EXPECT_TRUE(out == data.substr(0, kBlock + 5));
  m.StopStream(&s);
}

}  // namespace

}  // namespace async_read_test
