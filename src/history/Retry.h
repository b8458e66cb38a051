#pragma once

#include <atomic>
#include <chrono>
#include <functional>

// A write that meets another program's lock or a passing fault (a backup tool, a slow disk) is
// tried again a few times, with growing pauses, before it is given up: one busy moment costs
// nothing. The pauses are spent on the writing thread, so later writes keep their order.
struct Retry {
    static constexpr int Attempts = 4;
    static constexpr std::chrono::milliseconds FirstPause{500}; // doubled after each attempt

    // Runs `attempt` until it succeeds, at most `attempts` times; `beforeAgain` runs before each
    // new attempt. Once `stopping` is set, one last attempt follows without a pause. True when
    // one succeeded.
    static bool Run(const std::function<bool()>& attempt, int attempts, const std::atomic<bool>& stopping,
                    const std::function<void()>& beforeAgain = {});
};
