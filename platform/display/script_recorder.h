// OS2_RECORD: writes the actions a person performs as script lines, one per action, flushed at
// once so that a run that ends abruptly still leaves a usable script.
#pragma once

#include "input_script.h"

#include <filesystem>
#include <fstream>
#include <mutex>

namespace display {

class ScriptRecorder {
public:
    explicit ScriptRecorder(const std::filesystem::path& path);
    bool Ok() const { return ok_; }
    // Any thread.
    void Record(const ScriptAction& action);
    void Comment(std::string_view text);

private:
    std::mutex mutex_;
    std::ofstream out_;
    bool ok_;
};

} // namespace display
