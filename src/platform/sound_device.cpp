/*
 * Plays DirectSound-style sound buffers through OpenAL Soft, on a real output or a loopback
 * device. A buffer keeps its samples in memory; Lock hands out a range and Unlock reports what was
 * written, on which a voice marks itself for a fresh upload at its next start or seek, while a
 * playing streamed ring queues the new bytes at once. The device owns the context, the reverb
 * effect and a list of the streamed rings, and its Pump takes back the OpenAL buffers they have
 * played. A stream calls back into its device when it is destroyed, so the device must outlive it.
 */
#include "platform/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

// Volumes are hundredths of a decibel: 0 gives a gain of 1, -2000 gives 0.1 and -10000 gives
// 0.00001. Values above 0 give more than 1, which some of the reverb gains need.
float SndVolumeToGain(i32 volume) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

// Reads desc.format without a check, so the caller must have tested it, as CreateSoundBuffer does.
// The storage is zeroed and holds at least one byte.
SndBuffer::SndBuffer(const SndBufferDesc& desc) : flags_(desc.flags) {
  data_size_ = desc.bufferBytes;
  data_.reset(new u8[data_size_ ? data_size_ : 1]());
  format_ = *desc.format;
}

SndBuffer::~SndBuffer() = default;

i32 SndBuffer::GetFormat(SndWaveFormat* format) const {
  if (!format) return DSERR_INVALIDPARAM;
  *format = format_;
  return DS_OK;
}

i32 SndBuffer::GetVolume(i32* volume) const {
  if (!volume) return DSERR_INVALIDPARAM;
  *volume = volume_;
  return DS_OK;
}

// Asks the derived class: a voice answers with its play cursor, a playing stream with a point
// kCursorLead further on.
u32 SndBuffer::WriteCursorForLock() {
  u32 play = 0, write = 0;
  GetCurrentPosition(&play, &write);
  return write;
}

// Gives direct pointers into the ring, split in two where the range passes its end. With 4096
// bytes, offset 3072 and a length of 2048, part one is 1024 bytes at 3072 and part two 1024 bytes
// at 0. One lock may be open at a time.
i32 SndBuffer::Lock(u32 offset, u32 bytes, void** part1, u32* bytes1, void** part2, u32* bytes2,
                    u32 flags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  if (locked_) return DSERR_INVALIDCALL;
  const u64 size = data_size_;
  // The whole-buffer flag wins when both flags are set, and it ignores the offset and length
  // passed in.
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = static_cast<u32>(size);
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    offset = WriteCursorForLock();
  }
  // The range must lie in the ring: a start inside it and at most one turn.
  if (size == 0 || offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  const u32 first = static_cast<u32>(std::min<u64>(bytes, size - offset));
  const u32 second = bytes - first;
  // A range that wraps needs both outputs of the second part. Every refusal comes before locked_
  // is set, so a failed Lock needs no Unlock.
  if (second && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
  *part1 = data_.get() + offset;
  *bytes1 = first;
  if (part2) *part2 = second ? data_.get() : nullptr;
  if (bytes2) *bytes2 = second;
  locked_ = true;
  lock_offset_ = offset;
  lock_part1_ = *part1;
  lock_bytes1_ = first;
  lock_part2_ = second ? data_.get() : nullptr;
  lock_bytes2_ = second;
  return DS_OK;
}

// The pointers must be those Lock gave, but the byte counts may be smaller when less was written.
// A refused call leaves the buffer locked, so the caller can try again.
i32 SndBuffer::Unlock(void* part1, u32 bytes1, void* part2, u32 bytes2) {
  if (!locked_) return DSERR_INVALIDCALL;
  if (part1 != lock_part1_ || bytes1 > lock_bytes1_) return DSERR_INVALIDPARAM;
  if (bytes2 && (part2 != lock_part2_ || bytes2 > lock_bytes2_)) return DSERR_INVALIDPARAM;
  locked_ = false;
  // Part one is reported before part two, which starts at offset 0 because it exists only after a
  // wrap. A stream depends on this order, as it extends its queue from the end onwards.
  if (bytes1) Written(lock_offset_, bytes1);
  if (bytes2) Written(0, bytes2);
  return DS_OK;
}

SndDevice::~SndDevice() = default;

namespace {

// EFX entry points (loaded from the library at run time).
struct Efx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALEFFECTFV Effectfv = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
  bool Load() {
    GenEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
    DeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
    Effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
    Effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
    Effectfv = reinterpret_cast<LPALEFFECTFV>(alGetProcAddress("alEffectfv"));
    GenSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(
        alGetProcAddress("alGenAuxiliaryEffectSlots"));
    DeleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(
        alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
    Sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
    // True only when every entry point was found, so code that has tested has_efx_ can call them
    // without a null check.
    return GenEffects && DeleteEffects && Effecti && Effectf && Effectfv && GenSlots &&
           DeleteSlots && Sloti;
  }
};

// Only 1 or 2 channels of 8 or 16 bits reach this point, as CreateSoundBuffer refuses other
// formats; the fallbacks here rely on that.
ALenum AlFormat(const SndWaveFormat& f) {
  if (f.channels == 1) return f.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return f.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class AlDevice;

// A voice: one AL buffer played by one AL source.
class AlVoice final : public SndBuffer {
 public:
  AlVoice(AlDevice* device, const SndBufferDesc& desc);
  ~AlVoice() override;
  i32 Play(u32 reserved, u32 priority, u32 flags) override;
  i32 Stop() override;
  i32 SetVolume(i32 volume) override;
  i32 SetPan(i32 pan) override;
  i32 SetFrequency(u32 frequency) override;
  i32 SetCurrentPosition(u32 position) override;
  i32 GetCurrentPosition(u32* play, u32* write) override;
  i32 GetStatus(u32* status) override;
  i32 Set3DMode(bool on) override;
  i32 SetPosition(float x, float y, float z) override;
  i32 SetVelocity(float x, float y, float z) override;
  i32 SetMinDistance(float distance) override;
  i32 SetMaxDistance(float distance) override;
  i32 SetRoom(i32 room) override;
  i32 AcquireResources(u32 flags) override {
    // Once set, software placement stays for the life of the voice: GetStatus reports it and
    // SetRoom then refuses the reverb send.
    if (flags & DSBPLAY_LOCSOFTWARE) software_ = true;
    // From now on GetStatus reports a location even while the voice is not playing.
    acquired_ = true;
    return DS_OK;
  }

 protected:
  // The range is not kept, because Upload replaces the whole OpenAL buffer anyway.
  void Written(u32, u32) override { dirty_ = true; }

 private:
  void Upload();
  AlDevice* device_;
  ALuint source_ = 0;
  ALuint buffer_ = 0;
  bool dirty_ = true;
  bool looping_ = false;
  bool software_ = false;
  bool acquired_ = false;
  bool mode3d_ = true;
  // Kept in OpenAL's axes, with z already negated, so Set3DMode can put it back unchanged.
  float position_[3] = {0, 0, 0};
};

// The streamed ring: a direct-channels source fed 1,024-byte segments.
// Everything written into the ring ahead of the play cursor is queued at
// once, so OpenAL holds the writer's whole lead: a late writer is heard
// only when it is later than that lead. The write cursor stays a fixed
// distance ahead of the play cursor, like a hardware ring's.
class AlStream final : public SndBuffer {
 public:
  static constexpr u32 kSegment = 1024;
  static constexpr u32 kCursorLead = 2 * kSegment;  // write cursor ahead of play
  AlStream(AlDevice* device, const SndBufferDesc& desc);
  ~AlStream() override;
  i32 Play(u32 reserved, u32 priority, u32 flags) override;
  i32 Stop() override;
  i32 SetVolume(i32 volume) override;
  i32 SetPan(i32) override { return DS_OK; }
  i32 SetFrequency(u32) override { return DSERR_CONTROLUNAVAIL; }
  i32 SetCurrentPosition(u32 position) override;
  i32 GetCurrentPosition(u32* play, u32* write) override;
  i32 GetStatus(u32* status) override;
  i32 Set3DMode(bool) override { return DSERR_CONTROLUNAVAIL; }
  i32 SetPosition(float, float, float) override { return DSERR_CONTROLUNAVAIL; }
  i32 SetVelocity(float, float, float) override { return DSERR_CONTROLUNAVAIL; }
  i32 SetMinDistance(float) override { return DSERR_CONTROLUNAVAIL; }
  i32 SetMaxDistance(float) override { return DSERR_CONTROLUNAVAIL; }
  i32 SetRoom(i32) override { return DSERR_CONTROLUNAVAIL; }
  void Pump();
  // Bytes queued in OpenAL and not yet played.
  u32 QueuedAhead();

 protected:
  void Written(u32 offset, u32 bytes) override;

 private:
  // Queues the ring's bytes from the end of the queue on, in segments that
  // never cross the ring's end; false when every OpenAL buffer is queued.
  bool QueueFromEnd(u32 bytes);
  void KeepPlaying();
  AlDevice* device_;
  ALuint source_ = 0;
  std::vector<ALuint> buffers_;  // every buffer of the source
  std::vector<ALuint> free_;     // those not queued
  bool playing_ = false;
  // While stopped, this is also where the next Play begins.
  u32 queued_start_ = 0;  // ring offset of the oldest queued byte
  u32 queued_end_ = 0;    // ring offset after the last queued byte
  // Needed beside the two offsets, which are equal both for an empty queue and for one holding a
  // full turn of the ring.
  u32 queued_bytes_ = 0;
  std::vector<u32> queued_sizes_;  // oldest first
  // Lets Pump drop the oldest entry by moving an index instead of shifting the vector;
  // QueueFromEnd removes the dead entries when room runs out.
  size_t queued_head_ = 0;          // first live entry of queued_sizes_
};

// Owns the ALC device and context and the reverb objects. The entries of streams_ are borrowed: a
// stream is added on creation and takes itself out through Forget in its destructor.
class AlDevice final : public SndDevice {
 public:
  AlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
      : device_(device), context_(context), loopback_(loopback) {
    // Must come first: the al* calls below, including the lookup of the EFX functions, work on the
    // current context.
    alcMakeContextCurrent(context_);
    // With this model the level falls as minimum distance over distance at a rolloff of 1: a
    // minimum of 1 heard from 4 gives a quarter. It stops falling beyond the maximum distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (alcIsExtensionPresent(device_, "ALC_EXT_EFX") && efx_.Load()) {
      // Clears an older error, so the test below speaks only for the two calls that create the
      // effect and the slot.
      alGetError();
      efx_.GenEffects(1, &effect_);
      efx_.GenSlots(1, &slot_);
      if (alGetError() == AL_NO_ERROR) {
        efx_.Effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        has_efx_ = alGetError() == AL_NO_ERROR;
      }
    }
  }
  // The reverb objects go while their context is still current; the context must then be released
  // before it is destroyed, and destroyed before the device is closed.
  ~AlDevice() override {
    alcMakeContextCurrent(context_);
    if (has_efx_) {
      efx_.DeleteSlots(1, &slot_);
      efx_.DeleteEffects(1, &effect_);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  i32 CreateSoundBuffer(const SndBufferDesc& desc, std::unique_ptr<SndBuffer>* buffer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    const SndWaveFormat* f = desc.format;
    if (!f || f->formatTag != WAVE_FORMAT_PCM || (f->channels != 1 && f->channels != 2) ||
        (f->bitsPerSample != 8 && f->bitsPerSample != 16) || f->samplesPerSec == 0 ||
        f->blockAlign != f->channels * f->bitsPerSample / 8)
      return DSERR_BADFORMAT;
    // The size must be a whole number of sample frames, so that ring offsets can wrap without
    // cutting one. For 16-bit stereo, blockAlign is 4 and 4098 bytes are refused.
    if (desc.bufferBytes < 4 || desc.bufferBytes > 0x0FFFFFFF || desc.bufferBytes % f->blockAlign)
      return DSERR_INVALIDPARAM;
    // OpenAL places mono sources in space, so a 3D buffer must have one channel. Pan control is
    // excluded because SetPan works by moving the source, which a 3D buffer does for itself.
    if ((desc.flags & DSBCAPS_CTRL3D) && (f->channels != 1 || (desc.flags & DSBCAPS_CTRLPAN)))
      return DSERR_INVALIDPARAM;
    alcMakeContextCurrent(context_);
    if (desc.flags & DSBCAPS_STREAMRING) {
      auto s = std::make_unique<AlStream>(this, desc);
      // From here on another thread's Pump may reach the stream, so it is listed only after its
      // constructor has finished.
      std::lock_guard<std::recursive_mutex> hold(mutex_);
      streams_.push_back(s.get());
      *buffer = std::move(s);
    } else {
      *buffer = std::make_unique<AlVoice>(this, desc);
    }
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_OUTOFMEMORY;
  }
  void Forget(AlStream* s) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    std::erase(streams_, s);
  }
  // Streamed rings are moved on by the renderer's thread and used by their
  // owners' threads (a movie plays on a thread of its own): their state and
  // the list of them change under this lock.
  std::recursive_mutex& Mutex() { return mutex_; }
  i32 SetListener(const SndListener& l) override {
    // DirectSound's z axis points forward and OpenAL's points backward, so z changes sign here and
    // in every other position, velocity and direction passed on.
    alListener3f(AL_POSITION, l.position[0], l.position[1], -l.position[2]);
    alListener3f(AL_VELOCITY, l.velocity[0], l.velocity[1], -l.velocity[2]);
    const float orientation[6] = {l.front[0], l.front[1], -l.front[2],
                                  l.top[0],   l.top[1],   -l.top[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    // Distances are in metres times the distance factor: the speed of sound
    // scales the other way; the rolloff applies to every source.
    rolloff_ = l.rolloffFactor;
    alDopplerFactor(std::max(0.0f, l.dopplerFactor));
    // A distance factor of 2 gives 171.65 units per second. A factor of 0 or less would make no
    // valid speed, so the earlier one stays.
    if (l.distanceFactor > 0) alSpeedOfSound(343.3f / l.distanceFactor);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_INVALIDPARAM;
  }
  // Nothing is held back: the setters pass their values to OpenAL at once.
  i32 CommitDeferredSettings() override { return DS_OK; }
  bool ReverbSupported() const override { return has_efx_; }
  i32 SetReverb(const SndReverbProperties& p) override;
  // Where HRTF cannot be chosen the call still reports success, so a caller may ask for a mode on
  // any device. Modes other than None all request HRTF on.
  i32 SetHrtf(SndHrtf mode) override {
    if (!alcIsExtensionPresent(device_, "ALC_SOFT_HRTF")) return DS_OK;
    auto reset =
        reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device_, "alcResetDeviceSOFT"));
    if (!reset) return DS_OK;
    const ALCint attrs[] = {ALC_HRTF_SOFT, mode == SndHrtf::None ? ALC_FALSE : ALC_TRUE, 0};
    if (loopback_) return DS_OK;  // a loopback device keeps its rendering format
    return reset(device_, attrs) ? DS_OK : DSERR_GENERIC;
  }
  // Each stream's Pump locks the same mutex again, which is why it has to be recursive.
  void Pump() override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    for (AlStream* s : streams_) s->Pump();
  }
  // Produces interleaved 16-bit stereo, as the loopback attributes fix it, so out needs room for 2
  // * frames values. A real output device returns false.
  bool Render(i16* out, u32 frames) {
    if (!loopback_) return false;
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render) return false;
    // Like a real output, which plays on its own thread: only the writer's
    // ticks move the streamed rings on.
    render(device_, out, static_cast<ALCsizei>(frames));
    return true;
  }
  float Rolloff() const { return rolloff_; }
  // 0 means that there is no reverb; SetRoom tests for it.
  ALuint Slot() const { return has_efx_ ? slot_ : 0; }

 private:
  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  Efx efx_;
  bool has_efx_ = false;
  ALuint effect_ = 0;
  ALuint slot_ = 0;
  float rolloff_ = 1.0f;
  std::vector<AlStream*> streams_;
  std::recursive_mutex mutex_;
};

// The argument order matters for a NaN: max(lo, v) then returns lo, so the result still lies in
// the range.
float Clamp(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }
// Converts hundredths of a decibel and caps the gain: -1000 gives about 0.316, while 1000 gives
// 3.162, which the reflections limit cuts to 3.16.
float MbGain(i32 mb, float hi) { return Clamp(SndVolumeToGain(mb), 0.0f, hi); }

// Translates EAX-style properties into the EFX reverb effect. The scalar values are clamped to the
// ranges EFX accepts, because a value outside them raises an OpenAL error and the whole call would
// report DSERR_INVALIDPARAM.
i32 AlDevice::SetReverb(const SndReverbProperties& p) {
  if (!has_efx_) return DSERR_UNSUPPORTED;
  alGetError();
  const ALuint e = effect_;
  const float size = Clamp(p.environmentSize, 1.0f, 100.0f);
  // Density grows with the cube of the room size: size 1 gives 0.0625, size 2 gives 0.5, and from
  // about 2.52 it stays at 1.
  efx_.Effectf(e, AL_EAXREVERB_DENSITY, Clamp(size * size * size / 16.0f, 0.0f, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_DIFFUSION, Clamp(p.environmentDiffusion, 0.0f, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_GAIN, MbGain(p.room, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_GAINHF, MbGain(p.roomHF, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_GAINLF, MbGain(p.roomLF, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_DECAY_TIME, Clamp(p.decayTime, 0.1f, 20.0f));
  efx_.Effectf(e, AL_EAXREVERB_DECAY_HFRATIO, Clamp(p.decayHFRatio, 0.1f, 2.0f));
  efx_.Effectf(e, AL_EAXREVERB_DECAY_LFRATIO, Clamp(p.decayLFRatio, 0.1f, 2.0f));
  efx_.Effectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, MbGain(p.reflections, 3.16f));
  efx_.Effectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, Clamp(p.reflectionsDelay, 0.0f, 0.3f));
  const float rp[3] = {p.reflectionsPan[0], p.reflectionsPan[1], -p.reflectionsPan[2]};
  efx_.Effectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, rp);
  efx_.Effectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, MbGain(p.reverb, 10.0f));
  efx_.Effectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, Clamp(p.reverbDelay, 0.0f, 0.1f));
  const float lp[3] = {p.reverbPan[0], p.reverbPan[1], -p.reverbPan[2]};
  efx_.Effectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, lp);
  efx_.Effectf(e, AL_EAXREVERB_ECHO_TIME, Clamp(p.echoTime, 0.075f, 0.25f));
  efx_.Effectf(e, AL_EAXREVERB_ECHO_DEPTH, Clamp(p.echoDepth, 0.0f, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_MODULATION_TIME, Clamp(p.modulationTime, 0.04f, 4.0f));
  efx_.Effectf(e, AL_EAXREVERB_MODULATION_DEPTH, Clamp(p.modulationDepth, 0.0f, 1.0f));
  // EAX gives air absorption in mB per metre; EFX as a gain per metre.
  efx_.Effectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF,
               Clamp(SndVolumeToGain(static_cast<i32>(p.airAbsorptionHF)), 0.892f, 1.0f));
  efx_.Effectf(e, AL_EAXREVERB_HFREFERENCE, Clamp(p.hfReference, 1000.0f, 20000.0f));
  efx_.Effectf(e, AL_EAXREVERB_LFREFERENCE, Clamp(p.lfReference, 20.0f, 1000.0f));
  efx_.Effectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, Clamp(p.roomRolloffFactor, 0.0f, 10.0f));
  efx_.Effecti(e, AL_EAXREVERB_DECAY_HFLIMIT, (p.flags & 0x20) ? AL_TRUE : AL_FALSE);
  // The slot copies the effect's values when the effect is attached, so this must follow the
  // settings above and be repeated after each change.
  efx_.Sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e));
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_INVALIDPARAM;
}

// A buffer without 3D control is fixed relative to the listener, so moving the listener does not
// change how it sounds. Stereo data goes straight to the matching output channels instead of
// through virtual speakers.
AlVoice::AlVoice(AlDevice* device, const SndBufferDesc& desc) : SndBuffer(desc), device_(device) {
  alGenSources(1, &source_);
  alGenBuffers(1, &buffer_);
  software_ = (desc.flags & DSBCAPS_LOCSOFTWARE) != 0;
  if (!(desc.flags & DSBCAPS_CTRL3D)) {
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    if (Format().channels == 2) alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  } else {
    alSourcef(source_, AL_ROLLOFF_FACTOR, device->Rolloff());
  }
}

AlVoice::~AlVoice() {
  alSourceStop(source_);
  // OpenAL refuses to delete a buffer that a source still uses, so it is detached first.
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  alDeleteBuffers(1, &buffer_);
}

// OpenAL does not let the data of an attached buffer be replaced, so the source is stopped and
// detached, the buffer refilled and attached again. The offset is read before the stop, which
// would reset it, and is restored at the end. The source is left stopped; Play sees that and
// starts it.
void AlVoice::Upload() {
  if (!dirty_) return;
  ALint offset = 0;
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alBufferData(buffer_, AlFormat(Format()), Data(), static_cast<ALsizei>(Size()),
               static_cast<ALsizei>(Format().samplesPerSec));
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
  alSourcei(source_, AL_BYTE_OFFSET, offset);
  dirty_ = false;
}

i32 AlVoice::Play(u32, u32, u32 flags) {
  Upload();
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  if (flags & DSBPLAY_LOCSOFTWARE) software_ = true;
  alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // Starting a source that already plays would rewind it. This way a second Play only updates the
  // loop flag, and a paused voice goes on from where it was.
  if (state != AL_PLAYING) alSourcePlay(source_);
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

// Pauses instead of stopping, because an OpenAL stop would lose the position and the next Play
// must continue from it.
i32 AlVoice::Stop() {
  alSourcePause(source_);
  return DS_OK;
}

i32 AlVoice::SetVolume(i32 volume) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  alSourcef(source_, AL_GAIN, SndVolumeToGain(volume));
  return DS_OK;
}

// A pan is placed as a relative direction at which OpenAL Soft's stereo
// panning gives the far side the pan's attenuation, 10^(-|pan|/2000) of the
// near side. The table holds the far/near level ratio its stereo decoder
// gives at sin(azimuth) = 0, 0.05, ... 0.9 (measured on a 16-bit loopback
// device); a ratio between two rows is placed by linear interpolation.
double PanSine(double ratio) {
  // A ratio of 0.5 lies between rows 5 (0.52286) and 6 (0.45381): (0.5 - 0.45381) / 0.06905 is
  // 0.669, so the result is 0.05 * (6 - 0.669), about 0.267.
  static constexpr double kRatio[] = {1.0,     0.88278, 0.77752, 0.68353, 0.59910,
                                      0.52286, 0.45381, 0.39100, 0.33360, 0.28117,
                                      0.23324, 0.18934, 0.14927, 0.11283, 0.07980,
                                      0.05087, 0.02569, 0.00550, 0.0};
  constexpr int kRows = sizeof(kRatio) / sizeof(kRatio[0]);
  // The ratios fall from row to row, so the first one not above the input closes the interval. An
  // input of 1 gives exactly 0, and the final 0.0 row catches every other ratio down to 0.
  for (int i = 1; i < kRows; ++i)
    if (ratio >= kRatio[i])
      return 0.05 * (i - (ratio - kRatio[i]) / (kRatio[i - 1] - kRatio[i]));
  return 0.05 * (kRows - 1);
}

i32 AlVoice::SetPan(i32 pan) {
  if (Flags() & DSBCAPS_CTRL3D) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  const double sine = PanSine(std::pow(10.0, -std::abs(pan) / 2000.0));
  const double side = pan < 0 ? -1.0 : 1.0;
  alSource3f(source_, AL_POSITION, static_cast<float>(side * sine), 0.0f,
             static_cast<float>(-std::sqrt(1.0 - sine * sine)));
  return DS_OK;
}

// The rate becomes a pitch relative to the recorded one: 22050 on 44100 Hz data gives 0.5. A
// frequency of 0 restores the recorded rate.
i32 AlVoice::SetFrequency(u32 frequency) {
  if (frequency == 0) frequency = Format().samplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  alSourcef(source_, AL_PITCH,
            static_cast<float>(frequency) / static_cast<float>(Format().samplesPerSec));
  return DS_OK;
}

i32 AlVoice::SetCurrentPosition(u32 position) {
  if (position >= Size()) return DSERR_INVALIDPARAM;
  // Comes before the seek, so that the offset is set on a source with the current data attached.
  Upload();
  // Rounds down to a whole frame: with 4-byte frames, 1003 becomes 1000.
  alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(position - position % Format().blockAlign));
  return DS_OK;
}

// Both cursors are the same, since a voice plays from an uploaded copy and has no region that is
// unsafe to write.
i32 AlVoice::GetCurrentPosition(u32* play, u32* write) {
  ALint offset = 0;
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  const u32 pos = static_cast<u32>(std::max(0, offset)) % Size();
  if (play) *play = pos;
  if (write) *write = pos;
  return DS_OK;
}

i32 AlVoice::GetStatus(u32* status) {
  if (!status) return DSERR_INVALIDPARAM;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  u32 s = 0;
  if (state == AL_PLAYING) {
    s |= DSBSTATUS_PLAYING;
    if (looping_) s |= DSBSTATUS_LOOPING;
  }
  if (state == AL_PLAYING || acquired_)
    s |= ((Flags() & DSBCAPS_CTRL3D) && !software_) ? DSBSTATUS_LOCHARDWARE
                                                     : DSBSTATUS_LOCSOFTWARE;
  *status = s;
  return DS_OK;
}

// With 3D off, the source sits at the listener itself; the last position stays stored and returns
// when 3D is switched on.
i32 AlVoice::Set3DMode(bool on) {
  if (!(Flags() & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
  mode3d_ = on;
  alSourcei(source_, AL_SOURCE_RELATIVE, on ? AL_FALSE : AL_TRUE);
  if (on)
    alSource3f(source_, AL_POSITION, position_[0], position_[1], position_[2]);
  else
    alSource3f(source_, AL_POSITION, 0, 0, 0);
  return DS_OK;
}

i32 AlVoice::SetPosition(float x, float y, float z) {
  if (!(Flags() & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
  position_[0] = x;
  position_[1] = y;
  position_[2] = -z;
  // While 3D is off the position is only remembered; sending it now would move a source that is
  // meant to stay at the listener.
  if (mode3d_) alSource3f(source_, AL_POSITION, x, y, -z);
  return DS_OK;
}

i32 AlVoice::SetVelocity(float x, float y, float z) {
  if (!(Flags() & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
  alSource3f(source_, AL_VELOCITY, x, y, -z);
  return DS_OK;
}

i32 AlVoice::SetMinDistance(float distance) {
  if (!(Flags() & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
  // Written as a negated comparison so that a NaN is refused as well.
  if (!(distance > 0)) return DSERR_INVALIDPARAM;
  alSourcef(source_, AL_REFERENCE_DISTANCE, distance);
  return DS_OK;
}

i32 AlVoice::SetMaxDistance(float distance) {
  if (!(Flags() & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
  if (!(distance > 0)) return DSERR_INVALIDPARAM;
  alSourcef(source_, AL_MAX_DISTANCE, distance);
  return DS_OK;
}

i32 AlVoice::SetRoom(i32 room) {
  // Only a 3D buffer placed in hardware sends to the reverb.
  if (!(Flags() & DSBCAPS_CTRL3D) || software_) return DSERR_CONTROLUNAVAIL;
  // The send is only switched on or off: a room value above DSBVOLUME_MIN connects the slot, and
  // its size does not scale the level.
  const ALuint slot = device_->Slot();
  if (!slot) return DSERR_UNSUPPORTED;
  alSource3i(source_, AL_AUXILIARY_SEND_FILTER,
             room > DSBVOLUME_MIN ? static_cast<ALint>(slot) : AL_EFFECTSLOT_NULL, 0,
             AL_FILTER_NULL);
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

AlStream::AlStream(AlDevice* device, const SndBufferDesc& desc) : SndBuffer(desc), device_(device) {
  alGenSources(1, &source_);
  // Enough buffers for the whole ring in segments, and one for a ring end
  // that cuts a segment.
  buffers_.resize(Size() / kSegment + 2);
  alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  free_ = buffers_;
  // Live entries never outnumber the buffers, so with this room QueueFromEnd can always compact
  // the list before it would have to grow.
  queued_sizes_.reserve(buffers_.size() * 2);
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
}

AlStream::~AlStream() {
  // Leaves the device's list first, so a Pump on the renderer's thread cannot reach a stream whose
  // source is being deleted.
  device_->Forget(this);
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
}

bool AlStream::QueueFromEnd(u32 bytes) {
  while (bytes > 0) {
    if (free_.empty()) return false;
    // In a 4096-byte ring with the queue's end at 3584, 1536 bytes become a segment of 512 up to
    // the ring's end and one of 1024 from offset 0.
    const u32 n = std::min({kSegment, Size() - queued_end_, bytes});
    const ALuint buffer = free_.back();
    free_.pop_back();
    // OpenAL copies the bytes here, so writing the same part of the ring again later does not
    // change what is already queued.
    alBufferData(buffer, AlFormat(Format()), Data() + queued_end_, static_cast<ALsizei>(n),
                 static_cast<ALsizei>(Format().samplesPerSec));
    alSourceQueueBuffers(source_, 1, &buffer);
    if (queued_head_ > 0 && queued_sizes_.size() == queued_sizes_.capacity()) {
      queued_sizes_.erase(queued_sizes_.begin(), queued_sizes_.begin() + static_cast<long>(queued_head_));
      queued_head_ = 0;
    }
    queued_sizes_.push_back(n);
    queued_bytes_ += n;
    queued_end_ = (queued_end_ + n) % Size();
    bytes -= n;
  }
  return true;
}

// A source that has used up its queue stops and does not resume when buffers are added; it has to
// be started again. An empty queue is left alone until there is something to play.
void AlStream::KeepPlaying() {
  if (!playing_ || queued_bytes_ == 0) return;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(source_);  // ran dry: go on
}

// Extends the queue by what was just written. While stopped nothing is queued, since the bytes
// already lie in the ring and Play picks up from there.
void AlStream::Written(u32 offset, u32 bytes) {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  if (!playing_ || bytes == 0) return;
  const u32 size = Size();
  if (queued_bytes_ == 0) {
    // Nothing left to play: the queue starts again where the writer is.
    queued_start_ = queued_end_ = offset;
  } else {
    // In an 8192-byte ring with the queue's end at 2048, a write of 2048 at 1024 gives 7168, more
    // than half the ring: 1024 bytes lie behind the end, and the other 1024 are new. A write of
    // 1024 at 3072 gives 1024, a gap, so 2048 bytes are queued.
    const u32 from = (offset + size - queued_end_) % size;  // bytes from the queue's end
    if (from > size / 2) {
      // Already queued (written again behind the queue's end): only what
      // goes past the end is new.
      const u32 behind = size - from;
      if (bytes <= behind) return;
      bytes -= behind;
    } else {
      bytes += from;  // a gap: the ring's bytes in it are played as they are
    }
  }
  // Never lets the queue pass one full turn, beyond which it would hold the same ring bytes twice.
  QueueFromEnd(std::min(bytes, size - queued_bytes_));
  KeepPlaying();
}

// Takes played buffers back and moves the queue's start past them. It queues no new data, which
// only Written and Play do. The buffers leave before KeepPlaying, because a restarted source
// begins at the first buffer still in its queue.
void AlStream::Pump() {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  if (!playing_) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed && queued_head_ < queued_sizes_.size(); ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    free_.push_back(buffer);
    const u32 n = queued_sizes_[queued_head_++];
    queued_start_ = (queued_start_ + n) % Size();
    queued_bytes_ -= n;
  }
  if (queued_head_ == queued_sizes_.size()) {
    queued_sizes_.clear();
    queued_head_ = 0;
  }
  KeepPlaying();
}

// OpenAL counts the byte offset from the first buffer still queued, so Pump runs first to make
// that buffer match queued_start_. With 2048 bytes queued and an offset of 500, 1548 are left. The
// min keeps the subtraction from going below 0.
u32 AlStream::QueuedAhead() {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  Pump();
  ALint offset = 0;
  if (playing_ && queued_bytes_) alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  const u32 played = std::min(queued_bytes_, static_cast<u32>(std::max(0, offset)));
  return queued_bytes_ - played;
}

i32 AlStream::Play(u32, u32, u32) {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  if (playing_) return DS_OK;
  playing_ = true;
  // The queue is empty here, so its end must meet its start before the first bytes are added.
  queued_end_ = queued_start_;
  // The part before the write cursor is committed: it plays as it is.
  QueueFromEnd(kCursorLead);
  alSourcePlay(source_);
  return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

i32 AlStream::Stop() {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  if (!playing_) return DS_OK;
  u32 play = 0;
  // Read while the source still plays, because the stop and the detach below discard its offset.
  GetCurrentPosition(&play, nullptr);
  alSourceStop(source_);
  // Detaching from a stopped source releases its whole queue, which is why all the buffers count
  // as free afterwards.
  alSourcei(source_, AL_BUFFER, 0);
  free_ = buffers_;
  queued_sizes_.clear();
  queued_head_ = 0;
  queued_bytes_ = 0;
  playing_ = false;
  // Both ends rest on the frame that was playing, so the next Play goes on from there.
  queued_start_ = queued_end_ = play - play % Format().blockAlign;
  return DS_OK;
}

i32 AlStream::SetVolume(i32 volume) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  alSourcef(source_, AL_GAIN, SndVolumeToGain(volume));
  return DS_OK;
}

// Stop sets the start to the old play position, so the new one is stored after it and before the
// restart.
i32 AlStream::SetCurrentPosition(u32 position) {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  if (position >= Size()) return DSERR_INVALIDPARAM;
  const bool was = playing_;
  Stop();
  queued_start_ = queued_end_ = position - position % Format().blockAlign;
  if (was) Play(0, 0, DSBPLAY_LOOPING);
  return DS_OK;
}

i32 AlStream::GetCurrentPosition(u32* play, u32* write) {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  const u32 ahead = QueuedAhead();
  // Counts back from the queue's end: in an 8192-byte ring with the end at 1024 and 2048 bytes
  // ahead, play is 7168 and write wraps to 1024. With nothing queued, the play cursor rests at the
  // end.
  const u32 at = (queued_end_ + Size() - ahead) % Size();
  if (play) *play = at;
  if (write) *write = playing_ ? (at + kCursorLead) % Size() : at;
  return DS_OK;
}

i32 AlStream::GetStatus(u32* status) {
  std::lock_guard<std::recursive_mutex> hold(device_->Mutex());
  if (!status) return DSERR_INVALIDPARAM;
  *status = playing_ ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_LOCSOFTWARE) : 0;
  return DS_OK;
}

// Takes over the opened device: it is closed here when no context can be made, and otherwise
// passes to the AlDevice. The result pointer may be null.
std::unique_ptr<SndDevice> Finish(ALCdevice* device, const ALCint* attrs, bool loopback,
                                  i32* result) {
  if (!device) {
    if (result) *result = DSERR_NODRIVER;
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context) {
    alcCloseDevice(device);
    if (result) *result = DSERR_NODRIVER;
    return nullptr;
  }
  if (result) *result = DS_OK;
  return std::make_unique<AlDevice>(device, context, loopback);
}

}  // namespace

std::unique_ptr<SndDevice> OpenAlSoundDevice(i32* result) {
  // One auxiliary send per source is enough, since SetRoom uses only send 0.
  const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
  return Finish(alcOpenDevice(nullptr), attrs, false, result);
}

std::unique_ptr<SndDevice> OpenAlLoopbackDevice(u32 rate, i32* result) {
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!open) {
    if (result) *result = DSERR_NODRIVER;
    return nullptr;
  }
  // Fixes the output as 16-bit stereo at the given rate, with limiter and HRTF off so that neither
  // alters the rendered mix.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_SHORT_SOFT,
                          ALC_FREQUENCY,
                          static_cast<ALCint>(rate),
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_MAX_AUXILIARY_SENDS,
                          1,
                          0};
  return Finish(open(nullptr), attrs, true, result);
}

// A null device, or one of another class, fails the cast and gives false.
bool OpenAlRenderLoopback(SndDevice* device, i16* out, u32 frames) {
  auto* d = dynamic_cast<AlDevice*>(device);
  return d && d->Render(out, frames);
}

}  // namespace plat
