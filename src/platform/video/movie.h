// Full-screen movies: open a movie file, wait for its frames' times, decode
// them one by one into 32-bit BGRA buffers, and play one of its sound tracks
// through the sound device. Any container and codec libavformat and
// libavcodec read; pictures are converted with libswscale.
#pragma once
#include "platform/types.h"

namespace plat {

class SndDevice;

// Open flags: the sound track set by MovieSetSoundTrack is played (else the
// first). Other bits (preloading, the caller's own) are accepted and change
// nothing here.
constexpr u32 kMovieOpenSoundTrack = 0x4000;
// Copy formats: 32-bit B, G, R, A bytes (the low bits), every pixel.
constexpr u32 kMovieCopyBgra32 = 5;
constexpr u32 kMovieCopyFormatMask = 0xF;
// Movies larger than this on either side are refused.
constexpr u32 kMovieMaxSide = 4096;
// Volume of a sound track at its recorded level.
constexpr i32 kMovieFullVolume = 32768;

struct MoviePlayback;

struct Movie {
  u32 Width;
  u32 Height;
  u32 Frames;      // frames in the movie
  u32 FrameNum;    // the frame the next decode gives, from 1
  u32 LastFrame;   // the frame decoded last, 0 before the first
  u32 NumTracks;   // sound tracks in the file
  i32 SoundTrack;  // the sound track it plays (-1: none), with or without a device
  double FrameRate;
  MoviePlayback* playback;
};

// The device movies play their sound through; null: silent movies. Movies
// opened before keep the device they started with.
void MovieSetSoundDevice(SndDevice* device);
// The sound track (an index among the file's sound tracks) a movie opened
// with kMovieOpenSoundTrack plays; only the first of count is used.
void MovieSetSoundTrack(u32 count, const u32* tracks);
// The clock movies follow when they play no sound (seconds); null: the
// platform clock.
void MovieSetClock(double (*now)());

// Null when the file is missing, cannot be read or decoded, or its pictures
// are outside 1 to 4096 pixels a side.
Movie* MovieOpen(const char* path, u32 flags);
void MovieClose(Movie* movie);
// Volume 0 (silent) to 32768 (as recorded) of a sound track.
void MovieSetVolume(Movie* movie, u32 track, i32 volume);
i32 MovieGetVolume(const Movie* movie, u32 track);
// Non-zero while the next frame's time has not come. Feeds the sound on.
i32 MovieWait(Movie* movie);
// Decodes frame FrameNum; 0 when done, non-zero when the movie had no more
// frames (Frames is then cut to the frames it had).
i32 MovieDoFrame(Movie* movie);
// Copies the decoded frame into dest (pitch bytes a row) at (x, y), at most
// height rows; 0 when done, non-zero for a format other than BGRA 32.
i32 MovieCopyToBuffer(Movie* movie, void* dest, u32 pitch, u32 height, u32 x, u32 y, u32 flags);
// The next frame; after the last, the first again.
void MovieNextFrame(Movie* movie);
// Whether the movie plays sound (it has the track and a device); the sound
// starts with the first wait or decode, on the device set then.
bool MovieHasSound(Movie* movie);

}  // namespace plat
