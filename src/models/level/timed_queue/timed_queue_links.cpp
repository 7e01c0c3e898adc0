// Rows 282-285 of the model link table: the timed queue manager.
#include "models/runtime/models.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {282, 0x320031f3u, false, MOD_Native<TimedQueue_Messages>, "TimedQueue_Messages"},
    {283, 0x320031f6u, false, MOD_Native<TimedQueue_Init>, "TimedQueue_Init"},
    {284, 0x320031f8u, false, MOD_Native<TimedQueue_ClearPresence>, "TimedQueue_ClearPresence"},
    {285, 0x32060a17u, false, MOD_Native<TimedQueue_RewindReset>, "TimedQueue_RewindReset"},
};

}  // namespace

MOD_LINK_TABLE(TimedQueue, kRows);
