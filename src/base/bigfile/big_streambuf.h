// The bigfile's read-ahead stream: the streaming buffer that the file
// manager's stream manager fills in the background, opened on the bigfile
// by BIG_Open with 3 MB of read-ahead. One stream at a time.
#pragma once
#include "platform/types.h"

bool BIG_StreamBuf_Open(const char* path, u32 budget);
void BIG_StreamBuf_Close();
bool BIG_StreamBuf_Exists();
// Starts streaming length bytes from position (a running stream is stopped
// first); the stream ends early at the end of the file.
void BIG_StreamBuf_Start(u32 position, u32 length);
// Moves the end of the running stream (position counted from the file start).
void BIG_StreamBuf_SetEnd(u64 end);
// Copies up to maximum bytes that have arrived; may return 0.
u32 BIG_StreamBuf_Read(void* destination, u32 maximum);
// Lets the stream manager issue further reads.
void BIG_StreamBuf_Pump();
void BIG_StreamBuf_Stop();
// True when the stream can deliver nothing more (stopped or at its end).
bool BIG_StreamBuf_Exhausted();
// True when at least n bytes have arrived and wait to be read.
bool BIG_StreamBuf_IsReady(u32 n);
