// The sound device: secondary buffers that are locked, written and played,
// with volume in 1/100 dB, pan, frequency and an optional 3D position, and
// the result codes the sound renderer checks. One backend runs on OpenAL
// Soft; tests may put their own device behind the same interface.
#pragma once
#include <memory>

#include "platform/types.h"

namespace plat {

// Result codes.
constexpr i32 DS_OK = 0;
constexpr i32 DS_NO_VIRTUALIZATION = 0x0878000A;
constexpr i32 DSERR_INVALIDCALL = static_cast<i32>(0x88780032u);
constexpr i32 DSERR_OUTOFMEMORY = static_cast<i32>(0x8007000Eu);
constexpr i32 DSERR_GENERIC = static_cast<i32>(0x80004005u);
constexpr i32 DSERR_UNSUPPORTED = static_cast<i32>(0x80004001u);
constexpr i32 DSERR_NOINTERFACE = static_cast<i32>(0x80004002u);
constexpr i32 DSERR_NOAGGREGATION = static_cast<i32>(0x80040110u);
constexpr i32 DSERR_INVALIDPARAM = static_cast<i32>(0x80070057u);
constexpr i32 DSERR_ALLOCATED = static_cast<i32>(0x8878000Au);
constexpr i32 DSERR_CONTROLUNAVAIL = static_cast<i32>(0x8878001Eu);
constexpr i32 DSERR_PRIOLEVELNEEDED = static_cast<i32>(0x88780046u);
constexpr i32 DSERR_BADFORMAT = static_cast<i32>(0x88780064u);
constexpr i32 DSERR_NODRIVER = static_cast<i32>(0x88780078u);
constexpr i32 DSERR_ALREADYINITIALIZED = static_cast<i32>(0x88780082u);
constexpr i32 DSERR_BUFFERLOST = static_cast<i32>(0x88780096u);
constexpr i32 DSERR_OTHERAPPHASPRIO = static_cast<i32>(0x887800A0u);
constexpr i32 DSERR_UNINITIALIZED = static_cast<i32>(0x887800AAu);

// Buffer description flags.
constexpr u32 DSBCAPS_LOCHARDWARE = 0x4;
constexpr u32 DSBCAPS_LOCSOFTWARE = 0x8;
constexpr u32 DSBCAPS_CTRL3D = 0x10;
constexpr u32 DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr u32 DSBCAPS_CTRLPAN = 0x40;
constexpr u32 DSBCAPS_CTRLVOLUME = 0x80;
constexpr u32 DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr u32 DSBCAPS_LOCDEFER = 0x40000;
// Our own flag: the buffer is a ring streamed to the output in 1,024-byte
// segments (the renderer's tool buffer), not a voice of its own.
constexpr u32 DSBCAPS_STREAMRING = 0x80000000u;

constexpr u32 DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr u32 DSBLOCK_ENTIREBUFFER = 0x2;
constexpr u32 DSBPLAY_LOOPING = 0x1;
constexpr u32 DSBPLAY_LOCHARDWARE = 0x2;
constexpr u32 DSBPLAY_LOCSOFTWARE = 0x4;

constexpr u32 DSBSTATUS_PLAYING = 0x1;
constexpr u32 DSBSTATUS_BUFFERLOST = 0x2;
constexpr u32 DSBSTATUS_LOOPING = 0x4;
constexpr u32 DSBSTATUS_LOCHARDWARE = 0x8;
constexpr u32 DSBSTATUS_LOCSOFTWARE = 0x10;
constexpr u32 DSBSTATUS_TERMINATED = 0x20;

constexpr i32 DSBVOLUME_MIN = -10000;
constexpr i32 DSBVOLUME_MAX = 0;
constexpr i32 DSBPAN_LEFT = -10000;
constexpr i32 DSBPAN_RIGHT = 10000;
constexpr u32 DSBFREQUENCY_MIN = 100;
constexpr u32 DSBFREQUENCY_MAX = 200000;

constexpr u16 WAVE_FORMAT_PCM = 1;

struct SndWaveFormat {
  u16 formatTag;
  u16 channels;
  u32 samplesPerSec;
  u32 avgBytesPerSec;
  u16 blockAlign;
  u16 bitsPerSample;
  u16 cbSize;
};

struct SndBufferDesc {
  u32 size;
  u32 flags;
  u32 bufferBytes;
  u32 reserved;
  const SndWaveFormat* format;
  i32 algorithm;  // the 3D algorithm asked for (no effect here)
};

// One secondary buffer. Lock answers one or two parts of the ring from an
// offset; Unlock takes back exactly the parts Lock gave.
class SndBuffer {
 public:
  virtual ~SndBuffer();
  SndBuffer(const SndBuffer&) = delete;
  SndBuffer& operator=(const SndBuffer&) = delete;

  i32 Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2,
           u32 flags);
  i32 Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2);
  i32 GetFormat(SndWaveFormat* format) const;
  u32 Size() const { return static_cast<u32>(data_size_); }

  virtual i32 Play(u32 reserved, u32 priority, u32 flags) = 0;
  virtual i32 Stop() = 0;
  virtual i32 Restore() { return DS_OK; }
  virtual i32 SetVolume(i32 volume) = 0;
  virtual i32 GetVolume(i32* volume) const;
  virtual i32 SetPan(i32 pan) = 0;
  virtual i32 SetFrequency(u32 frequency) = 0;
  virtual i32 SetCurrentPosition(u32 position) = 0;
  virtual i32 GetCurrentPosition(u32* play, u32* write) = 0;
  virtual i32 GetStatus(u32* status) = 0;
  // 3D control (DSBCAPS_CTRL3D buffers only); positions are left-handed.
  virtual i32 Set3DMode(bool on) = 0;
  virtual i32 SetPosition(float x, float y, float z) = 0;
  virtual i32 SetVelocity(float x, float y, float z) = 0;
  virtual i32 SetMinDistance(float distance) = 0;
  virtual i32 SetMaxDistance(float distance) = 0;
  // Send to the reverb room: the room level in 1/100 dB, -10000 and below
  // no send.
  virtual i32 SetRoom(i32 room) = 0;
  // Places a deferred buffer before it plays (DSBPLAY_LOCSOFTWARE asks for
  // software); GetStatus then reports the placement.
  virtual i32 AcquireResources(u32 /*flags*/) { return DS_OK; }

 protected:
  SndBuffer(const SndBufferDesc& desc);
  // The bytes [offset, offset + bytes) of the ring were written.
  virtual void Written(u32 offset, u32 bytes) = 0;
  u32 WriteCursorForLock();
  u8* Data() { return data_.get(); }
  const SndWaveFormat& Format() const { return format_; }
  u32 Flags() const { return flags_; }
  i32 volume_ = 0;

 private:
  std::unique_ptr<u8[]> data_;
  size_t data_size_ = 0;
  SndWaveFormat format_{};
  u32 flags_ = 0;
  bool locked_ = false;
  void* lock_part1_ = nullptr;
  void* lock_part2_ = nullptr;
  u32 lock_bytes1_ = 0;
  u32 lock_bytes2_ = 0;
  u32 lock_offset_ = 0;
};

// The listener's 3D properties (left-handed).
struct SndListener {
  float position[3];
  float velocity[3];
  float front[3];
  float top[3];
  float distanceFactor;
  float rolloffFactor;
  float dopplerFactor;
};

// Reverb properties of the one room (EAX 3 listener values).
struct SndReverbProperties {
  u32 environment;
  float environmentSize;
  float environmentDiffusion;
  i32 room;
  i32 roomHF;
  i32 roomLF;
  float decayTime;
  float decayHFRatio;
  float decayLFRatio;
  i32 reflections;
  float reflectionsDelay;
  float reflectionsPan[3];
  i32 reverb;
  float reverbDelay;
  float reverbPan[3];
  float echoTime;
  float echoDepth;
  float modulationTime;
  float modulationDepth;
  float airAbsorptionHF;
  float hfReference;
  float lfReference;
  float roomRolloffFactor;
  u32 flags;
};

enum class SndHrtf { None, Light, Full };

class SndDevice {
 public:
  virtual ~SndDevice();
  virtual i32 CreateSoundBuffer(const SndBufferDesc& desc, std::unique_ptr<SndBuffer>* buffer) = 0;
  virtual i32 SetListener(const SndListener& listener) = 0;
  // Applies the deferred 3D settings.
  virtual i32 CommitDeferredSettings() = 0;
  // Reverb: supported at all, then its properties.
  virtual bool ReverbSupported() const = 0;
  virtual i32 SetReverb(const SndReverbProperties& properties) = 0;
  virtual i32 SetHrtf(SndHrtf mode) = 0;
  // Moves the streamed rings on (called by the renderer before it reads a
  // ring's cursors; a device with its own thread may do nothing).
  virtual void Pump() {}

 protected:
  SndDevice() = default;
};

// The OpenAL Soft device: the default output, or a loopback device at the
// given rate (16-bit stereo) whose output the caller renders.
std::unique_ptr<SndDevice> OpenAlSoundDevice(i32* result);
std::unique_ptr<SndDevice> OpenAlLoopbackDevice(u32 rate, i32* result);
// Renders frames of a loopback device (16-bit stereo) into out.
bool OpenAlRenderLoopback(SndDevice* device, i16* out, u32 frames);

// 1/100 dB to gain: 10^(v / 2000).
float SndVolumeToGain(i32 volume);

}  // namespace plat
