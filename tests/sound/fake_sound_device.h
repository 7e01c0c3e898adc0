// A sound device that keeps buffers in memory and records the calls made
// on them; cursors move only when the test steps them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_device.h"

namespace sndtest {

// Declared ahead because each buffer points back to the device defined further down.
class FakeSoundDevice;

// Owned by whoever receives it from CreateSoundBuffer; tests reach it through a cast or the
// device's list, and their pointer dies with it.
class FakeSoundBuffer final : public plat::SndBuffer {
 public:
  FakeSoundBuffer(FakeSoundDevice* device, const plat::SndBufferDesc& desc);
  ~FakeSoundBuffer() override;
  i32 Play(u32, u32, u32 flags) override;
  i32 Stop() override;
  i32 SetVolume(i32 volume) override;
  i32 SetPan(i32 pan) override;
  i32 SetFrequency(u32 frequency) override;
  i32 SetCurrentPosition(u32 position) override;
  i32 GetCurrentPosition(u32* play, u32* write) override;
  i32 GetStatus(u32* status) override;
  i32 Set3DMode(bool on) override;
  i32 SetPosition(float x, float y, float z) override;
  // Leaves no entry in calls, unlike SetPosition, so a test cannot see velocity updates here.
  i32 SetVelocity(float, float, float) override { return plat::DS_OK; }
  i32 SetMinDistance(float d) override;
  i32 SetMaxDistance(float d) override;
  i32 SetRoom(i32 room) override;
  i32 AcquireResources(u32 flags) override;

  const u8* Bytes() { return Data(); }
  u32 flags() const { return Flags(); }
  // One entry per logged call, in order, as the name followed by its value, such as "SetVolume
  // -600"; SetPosition is logged without its coordinates.
  std::vector<std::string> calls;
  // Tests may set these directly to play the hardware's part. No method of this class changes
  // write.
  u32 play = 0, write = 0, status = 0;
  // Offset and byte count of each reported write; a write made in several steps gives one pair,
  // such as (0, 200000).
  std::vector<std::pair<u32, u32>> written;

 protected:
  void Written(u32 offset, u32 bytes) override;

 private:
  // Not owned; used for fail_play and by the destructor, so it must still be valid then.
  FakeSoundDevice* device_;
};

class FakeSoundDevice final : public plat::SndDevice {
 public:
  i32 CreateSoundBuffer(const plat::SndBufferDesc& desc,
                        std::unique_ptr<plat::SndBuffer>* buffer) override;
  i32 SetListener(const plat::SndListener& l) override {
    listeners.push_back(l);
    return plat::DS_OK;
  }
  i32 CommitDeferredSettings() override { return plat::DS_OK; }
  bool ReverbSupported() const override { return reverb; }
  i32 SetReverb(const plat::SndReverbProperties& p) override {
    reverbs.push_back(p);
    return plat::DS_OK;
  }
  i32 SetHrtf(plat::SndHrtf mode) override {
    hrtf.push_back(mode);
    return plat::DS_OK;
  }
  bool reverb = true;
  // While not 0, CreateSoundBuffer returns this and creates nothing.
  i32 fail_create = 0;
  i32 fail_play = 0;  // what Play answers when not 0
  std::vector<plat::SndListener> listeners;
  std::vector<FakeSoundBuffer*> buffers;  // live ones
  // Grows with each creation and, unlike buffers, keeps its entries after the buffers are gone, so
  // sizes can be checked in creation order.
  std::vector<u32> created_sizes;
  std::vector<i32> created_algorithms;  // the 3D algorithm each buffer was asked with
  std::vector<plat::SndReverbProperties> reverbs;
  std::vector<plat::SndHrtf> hrtf;
};

}  // namespace sndtest
