#include "history/Retry.h"

#include <thread>

// Once `stopping` is set (the program closes) one more attempt is made at once, and no pause.
bool Retry::Run(const std::function<bool()>& attempt, int attempts, const std::atomic<bool>& stopping,
                const std::function<void()>& beforeAgain) {
    std::chrono::milliseconds pause = FirstPause;
    for (int done = 1;; ++done) {
        if (attempt())
            return true;
        if (done >= attempts)
            return false;
        if (stopping) {
            attempts = done + 1;
        } else {
            std::this_thread::sleep_for(pause);
            pause *= 2;
        }
        if (beforeAgain)
            beforeAgain();
    }
}
