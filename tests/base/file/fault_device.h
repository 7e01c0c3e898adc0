// A file device for tests: reads of chosen blocks fail, and reads can be held
// at a gate until the test opens it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "base/file/win32_file_device.h"

namespace test {

class FaultDevice : public zor::Win32FileDevice {
 public:
  // Reads of these block indices fail with a device error.
  void FailBlock(u32 index) {
    std::lock_guard<std::mutex> g(m_);
    failing_.insert(index);
  }
  // While closed, every read waits at the gate.
  void CloseGate() {
    std::lock_guard<std::mutex> g(m_);
    gateOpen_ = false;
  }
  void OpenGate() {
    {
      std::lock_guard<std::mutex> g(m_);
      gateOpen_ = true;
    }
    cv_.notify_all();
  }
  // Blocks until a read is waiting at the gate.
  void WaitForReader() {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [this] { return waiting_ > 0; });
  }
  u32 Reads() const { return reads_.load(); }

 protected:
  zor::File* MakeFile(int handle) override { return new FaultFile(this, handle); }

 private:
  class FaultFile : public zor::File {
   public:
    FaultFile(FaultDevice* d, int handle) : zor::File(d, handle), owner_(d) {}
    // A read of this file that the worker runs ends before its own part goes.
    ~FaultFile() override { Device()->ForgetFile(this); }
    i64 ReadAt(u64 position, void* buffer, u32 size) override {
      owner_->reads_++;
      {
        std::unique_lock<std::mutex> g(owner_->m_);
        owner_->waiting_++;
        owner_->cv_.notify_all();
        owner_->cv_.wait(g, [this] { return owner_->gateOpen_; });
        owner_->waiting_--;
        if (owner_->failing_.count(static_cast<u32>(position / owner_->BlockSize()))) return -1;
      }
      return zor::File::ReadAt(position, buffer, size);
    }

   private:
    FaultDevice* owner_;
  };

  std::mutex m_;
  std::condition_variable cv_;
  std::set<u32> failing_;
  bool gateOpen_ = true;
  int waiting_ = 0;
  std::atomic<u32> reads_{0};
};

}  // namespace test
