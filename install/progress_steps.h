// How often the extraction tells the wizard's page that members are done. Every message is a
// wait for the wizard's thread and a redraw of the bar: once per member, a package of many
// small files spent more time on its bar than on its files. So the page hears of a member only
// when it brings the package to its next thousandth (a bar has fewer pixels than that), which
// for packages of up to a thousand members is every one, and always of the last.
#pragma once

#include <cstdint>

class ProgressSteps {
public:
    static constexpr std::int64_t kSteps = 1000;

    // Whether the page should hear of `done` of `total` members; each step is told once.
    bool Due(std::int64_t done, std::int64_t total) {
        const std::int64_t step = total > 0 ? done * kSteps / total : done;
        if (step == lastStep_) return false;
        lastStep_ = step;
        return true;
    }

private:
    std::int64_t lastStep_ = -1;
};
