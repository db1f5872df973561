// How often a long piece of work tells its page that items are done. Every message is a wait for
// the wizard's thread and a redraw of the bar: once per item, a package of many small files spent
// more time on its bar than on its files. So the page hears of a count only when it moves the
// bar's arm by a pixel. Before the page has measured its bar, it hears of each thousandth of the
// work. Either way every item of a small piece of work is told, and always the last.
#pragma once

#include <cstdint>

// How many pixels of a bar `barLength` long are filled when `done` of `total` items are done.
inline std::int64_t BarPixelsFilled(std::int64_t barLength, std::int64_t done, std::int64_t total) {
    if (total == 0) return 0;
    return static_cast<std::int64_t>(barLength * (static_cast<double>(done) / total));
}

class ProgressSteps {
public:
    static constexpr std::int64_t kSteps = 1000;

    // Whether the page should hear that `done` of `total` items are done, on a bar `barLength`
    // pixels long (0 while not measured yet); each step is told once.
    bool Due(std::int64_t done, std::int64_t total, std::int64_t barLength) {
        const std::int64_t step = total <= 0      ? done
                                  : barLength > 0 ? BarPixelsFilled(barLength, done, total)
                                                  : done * kSteps / total;
        if (step == lastStep_) return false;
        lastStep_ = step;
        return true;
    }

private:
    std::int64_t lastStep_ = -1;
};
