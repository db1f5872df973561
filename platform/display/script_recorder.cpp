/*
 * Writes each recorded action or comment to the file as one line, flushed at once. A mutex keeps
 * lines from several threads from interleaving. ok_ starts as whether the file opened, truncated,
 * and once a write fails it stays false.
 */
#include "script_recorder.h"

namespace display {

ScriptRecorder::ScriptRecorder(const std::filesystem::path& path)
    : out_(path, std::ios::out | std::ios::trunc | std::ios::binary), ok_(out_.good()) {}

void ScriptRecorder::Record(const ScriptAction& action) {
    std::lock_guard lock(mutex_);
    out_ << FormatScriptAction(action) << '\n' << std::flush;
    ok_ = ok_ && out_.good();
}

void ScriptRecorder::Comment(std::string_view text) {
    std::lock_guard lock(mutex_);
    // A comment is one line whatever it was given.
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    out_ << "# " << line << '\n' << std::flush;
    ok_ = ok_ && out_.good();
}

} // namespace display
