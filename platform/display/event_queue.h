// Synthetic input events and wake-ups handed to the display thread from any thread.
#pragma once

#include "backend.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace display {

class EventQueue {
public:
    void Post(const InputEvent& ev) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(ev);
        }
        cv_.notify_all();
    }
    void Wake() {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        cv_.notify_all();
    }
    // A queued event first; otherwise false (and the wake-up is used up).
    bool TryTake(InputEvent& ev, bool& woken) {
        std::lock_guard lock(mutex_);
        return TakeLocked(ev, woken);
    }
    // Waits up to timeoutMs (negative: no limit) for an event or a wake-up.
    bool Wait(InputEvent& ev, int timeoutMs) {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return !events_.empty() || woken_; };
        if (timeoutMs < 0)
            cv_.wait(lock, ready);
        else
            cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        bool woken = false;
        return TakeLocked(ev, woken);
    }

private:
    bool TakeLocked(InputEvent& ev, bool& woken) {
        if (!events_.empty()) {
            ev = events_.front();
            events_.pop_front();
            return true;
        }
        woken = woken_;
        woken_ = false;
        return false;
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<InputEvent> events_;
    bool woken_ = false;
};

} // namespace display
