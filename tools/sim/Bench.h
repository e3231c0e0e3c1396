#pragma once
// The benchmarks of wildscope-sim: the hunt frame with an extra herd, and the loads (start-up to
// the first menu frame, each hunt scene cold and warm) with the longest frame of each.
#include "engine/core/Engine.h"

namespace sim {

struct FrameBench {
    int level = 5;
    int animals = 0; // extra herd animals walking the level
    int frames = 600;
};
// Prints the median, 90th percentile and longest frame, and the median per extra animal.
int runFrameBench(engine::Engine& engine, const FrameBench& bench);

// Prints start-up to the first menu frame, then for each hunt scene an asynchronous load with an
// empty navigation cache and one with it warm: total time, frames, and the longest frame.
int runLoadBench(engine::Engine& engine);

} // namespace sim
