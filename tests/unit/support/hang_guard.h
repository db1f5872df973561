// Bounds for tests that wait on other threads, so that a hang fails at once and names itself
// instead of running into ctest's time-out unseen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kvtest {

// How long a wait on another thread may take before a test calls it a hang; generous for the
// sanitizer builds on a loaded machine.
constexpr std::chrono::seconds kHangLimit{60};

// Ends the test program with one line naming what hung when the scope it guards lasts longer
// than limit: nothing else can free a thread stuck in a modal loop or a send.
class HangGuard {
public:
    explicit HangGuard(std::string what, std::chrono::seconds limit = kHangLimit)
        : what_(std::move(what)), thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "HANG: %s did not finish within %lld s\n", what_.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(nullptr);
                  std::_Exit(1);
              }
          }) {}
    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// Waits (yielding) until ready() holds; false once limit has passed. For another thread's
// step that sets a flag.
template <class Ready> bool WaitUntil(Ready ready, std::chrono::seconds limit = kHangLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace kvtest
