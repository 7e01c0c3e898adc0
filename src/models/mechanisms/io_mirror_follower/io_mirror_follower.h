// The mirror follower: every frame each of its target objects takes the
// place and the sight of its source object (10 pairs, then 24 more).
#pragma once
#include "models/runtime/models.h"

constexpr u32 IOMIRROR_C_Sources = 4;        // object[10]
constexpr u32 IOMIRROR_C_MoreSources = 48;   // object[24]
constexpr u32 IOMIRROR_C_Targets = 148;      // object[10]
constexpr u32 IOMIRROR_C_MoreTargets = 192;  // object[24]
constexpr i32 IOMIRROR_C_NbPairs = 10, IOMIRROR_C_NbMorePairs = 24;

extern const MOD_tdst_Model IOMIRROR_gst_Model;

int IO_MirrorFollower_fn_Update();
