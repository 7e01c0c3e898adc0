// The renderer's device-holding single objects that a device reset walks.
#pragma once
#include "gfx/pcrender/pc_effect_mgr.h"
#include "gfx/pcrender/pc_occlusion_mgr.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "gfx/pcrender/shadow_mgr.h"
