// The entry points of later work (the pending.cpp files) report every call
// here: a listener set by a test sees the call as one line of text and may
// give the result in place of the neutral one.
#pragma once
#include "platform/types.h"

// Returns true and sets *result to answer the call; false keeps the neutral
// result.
using PLAT_tdpfn_PendingListener = bool (*)(const char* call, double* result);
extern PLAT_tdpfn_PendingListener PLAT_gpfn_PendingListener;

// Formats the call and hands it to the listener; the listener's result, or
// neutral when there is none or it does not answer.
double PLAT_PendingCall(double neutral, const char* format, ...) __attribute__((format(printf, 2, 3)));
