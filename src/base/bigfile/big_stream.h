// Speed mode: the files of a world or a text bank come one after the other
// from one prepared stream file of the bigfile instead of their own entries.
//
// A stream file is an ordinary entry whose key derives from the key being
// loaded; its data is a chain of compressed blocks that decode to records
// {u32 length L, u32 unused, u32 key, L bytes}. The stream is fetched in the
// background by the bigfile's read-ahead stream, decoded block by block into
// a 1 MB decode buffer and handed out in order.
#pragma once
#include "platform/types.h"

constexpr u32 BIG_kDecodeBufferSize = 0x100000;
constexpr u32 BIG_kStagingSize = 0x41800;
constexpr u32 BIG_kStreamFirstChunk = 0x20000;
constexpr u32 BIG_kStreamRefill = 0x40000;
constexpr i32 LOA_kSpeedModeOn = 2;

extern i32 LOA_gi_SpeedMode;     // 0 plain reads, 2 speed mode
extern i32 BIG_gi_ReadSize;      // size of the decode buffer while streaming
extern u32 BIG_si_BinFileSize;   // compressed bytes of the stream still to fetch
extern u8 LOA_gb_StreamStarted;  // a stream has started at least once

u32 LOA_StreamKeyBits(u32 key);
void LOA_BeginSpeedMode(u32 key, i32 flag);
void LOA_EndSpeedMode();
// *out points at the next size bytes of decoded stream data inside the
// decode buffer (valid until the next stream read). Always 1.
i32 BIG_SpeedMode_freadStream(u8** out, u32 size);
u32 GetDataFromStreamingBuffer(u32 minimum, void* destination, u32 maximum);

// The stream key and position chosen by the last LOA_BeginSpeedMode.
u32 BIG_LastStreamKey();
u32 BIG_StreamPosition();

// Synchronous speed-mode read (BIG_fread in speed mode): copies the next
// size bytes of the decoded stream into buffer. Always 1.
i32 BIG_SpeedMode_freadSync(void* buffer, u32 size);
