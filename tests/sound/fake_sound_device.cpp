/*
 * Turns calls on a sound buffer into text entries and a small status word that tests can inspect.
 * The device hands each new buffer to its caller but keeps a raw pointer to it, which the buffer's
 * destructor takes out again, so the device must outlive its buffers. Setters log before they
 * answer, while position and status queries leave no entry, so polling does not disturb an
 * expected call list.
 */
#include "fake_sound_device.h"

#include <algorithm>
#include <cmath>

namespace sndtest {

using namespace plat;

// Does not enter the buffer in the device's list; CreateSoundBuffer does that.
FakeSoundBuffer::FakeSoundBuffer(FakeSoundDevice* device, const SndBufferDesc& desc)
    : SndBuffer(desc), device_(device) {}

FakeSoundBuffer::~FakeSoundBuffer() { std::erase(device_->buffers, this); }

void FakeSoundBuffer::Written(u32 offset, u32 bytes) { written.emplace_back(offset, bytes); }

i32 FakeSoundBuffer::Play(u32, u32, u32 flags) {
  calls.push_back("Play " + std::to_string(flags));
  // The call is already logged here, so a refused Play still shows up in calls, but status stays
  // as it was.
  if (device_->fail_play) return device_->fail_play;
  // Keeps only the location bits and rebuilds the rest, so playing again without DSBPLAY_LOOPING
  // drops an earlier looping bit.
  status = (status & (DSBSTATUS_LOCHARDWARE | DSBSTATUS_LOCSOFTWARE)) | DSBSTATUS_PLAYING |
           ((flags & DSBPLAY_LOOPING) ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}
i32 FakeSoundBuffer::Stop() {
  calls.push_back("Stop");
  // Clears the location bits along with the playing ones, so a later Play has no placement to keep
  // unless AcquireResources runs again.
  status = 0;
  return DS_OK;
}
i32 FakeSoundBuffer::SetVolume(i32 v) {
  calls.push_back("SetVolume " + std::to_string(v));
  volume_ = v;
  return DS_OK;
}
i32 FakeSoundBuffer::SetPan(i32 p) {
  calls.push_back("SetPan " + std::to_string(p));
  return DS_OK;
}
// Distances are recorded in whole thousandths.
i32 FakeSoundBuffer::SetMinDistance(float d) {
  // Rounding gives a stable text: 0.3f is slightly above 0.3, yet is logged as 300.
  calls.push_back("SetMinDistance " + std::to_string(std::llround(d * 1000.0)));
  return DS_OK;
}
i32 FakeSoundBuffer::SetMaxDistance(float d) {
  calls.push_back("SetMaxDistance " + std::to_string(std::llround(d * 1000.0)));
  return DS_OK;
}
i32 FakeSoundBuffer::SetFrequency(u32 f) {
  calls.push_back("SetFrequency " + std::to_string(f));
  return DS_OK;
}
i32 FakeSoundBuffer::SetCurrentPosition(u32 p) {
  calls.push_back("SetCurrentPosition " + std::to_string(p));
  // Moves the play cursor only; write keeps its value.
  play = p;
  return DS_OK;
}
i32 FakeSoundBuffer::GetCurrentPosition(u32* p, u32* w) {
  if (p) *p = play;
  if (w) *w = write;
  return DS_OK;
}
i32 FakeSoundBuffer::GetStatus(u32* s) {
  *s = status;
  return DS_OK;
}
i32 FakeSoundBuffer::Set3DMode(bool on) {
  calls.push_back(on ? "Set3DMode 1" : "Set3DMode 0");
  // The attempt is logged even when the buffer was created without 3D control and the answer is an
  // error.
  return (flags() & DSBCAPS_CTRL3D) ? DS_OK : DSERR_CONTROLUNAVAIL;
}
i32 FakeSoundBuffer::SetPosition(float, float, float) {
  calls.push_back("SetPosition");
  return DS_OK;
}
i32 FakeSoundBuffer::SetRoom(i32 room) {
  calls.push_back("SetRoom " + std::to_string(room));
  return DS_OK;
}

i32 FakeSoundBuffer::AcquireResources(u32 flags) {
  // With flags of 0, a buffer with 3D control gets the hardware bit and one without it gets the
  // software bit.
  calls.push_back("AcquireResources " + std::to_string(flags));
  // A 3D buffer is placed in hardware unless software is asked for.
  status |= ((flags & DSBPLAY_LOCSOFTWARE) || !(Flags() & DSBCAPS_CTRL3D)) ? DSBSTATUS_LOCSOFTWARE
                                                                          : DSBSTATUS_LOCHARDWARE;
  return DS_OK;
}

i32 FakeSoundDevice::CreateSoundBuffer(const SndBufferDesc& desc,
                                       std::unique_ptr<SndBuffer>* buffer) {
  // A refused creation leaves *buffer untouched and adds nothing to the created lists, so those
  // count successes only.
  if (fail_create) return fail_create;
  created_sizes.push_back(desc.bufferBytes);
  created_algorithms.push_back(desc.algorithm);
  auto b = std::make_unique<FakeSoundBuffer>(this, desc);
  // The raw pointer must be taken before the move below, which empties b.
  buffers.push_back(b.get());
  *buffer = std::move(b);
  return DS_OK;
}

}  // namespace sndtest
