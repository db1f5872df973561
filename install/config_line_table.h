// CONFIG.SYS in memory while the editor works on it: its lines without line ends, the path it was
// read from, which every "<CFRemLine>" and "<CFAddLine>" record names, and those records, kept
// until the new file is in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ConfigLineTable {
public:
    std::string path;

    // Any number of lines of any length: a line is never split and a file never cut short. The
    // texts live in one buffer and each line costs a few bytes, so a file of millions of short
    // lines stays small in memory.
    std::size_t Size() const { return lines_.size(); }
    std::string_view Line(std::size_t i) const { return View(lines_[i]); }
    // Whether line i was put in by this edit (added, or rewritten in place).
    bool IsNew(std::size_t i) const { return lines_[i].isNew; }

    void Clear();
    // Takes the file's bytes as the table's lines. A line ends at LF; CRs before the LF belong
    // to the line end, and a CR inside a line ends a line too, so nothing after it is lost. A
    // last line without a line end counts.
    void Load(std::string content);
    // Both record what they do: "<CFAddLine>", and "<CFRemLine>" for the replaced text.
    void Append(std::string_view text);
    void Replace(std::size_t i, std::string_view text);
    // Takes out every line the predicate holds for, keeping the order of the others and
    // recording each removal; one pass over the table.
    template <class Predicate> void RemoveIf(Predicate removes) {
        // Counted first so the records grow once, with room for the additions after them, not
        // by doubling: a file of millions of equal lines would otherwise need twice their room.
        std::size_t removed = 0;
        for (const Ref& line : lines_)
            removed += removes(View(line)) ? 1 : 0;
        if (removed == 0) return;
        if (records_.capacity() < records_.size() + removed)
            records_.reserve(records_.size() + removed + kRoomForAddedLines);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (removes(View(lines_[i]))) {
                records_.push_back({lines_[i].offset, lines_[i].length, false});
                continue;
            }
            lines_[kept++] = lines_[i];
        }
        lines_.resize(kept);
    }

    // The changes in the order they were made: added (true) or removed, and the line's text.
    struct Change {
        bool added;
        std::string_view text;
    };
    std::size_t ChangeCount() const { return records_.size(); }
    Change ChangeAt(std::size_t i) const {
        const Ref& r = records_[i];
        return {r.isNew != 0, View(r)};
    }

    // Lines the header may add without the tables being enlarged for them.
    static constexpr std::size_t kRoomForAddedLines = 1024;

    // The largest file the table takes: its offsets are 32 bits wide, and what the header adds
    // is far below the rest of that range.
    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

private:
    struct Ref {
        std::uint32_t offset;
        std::uint32_t length : 31;
        std::uint32_t isNew : 1;
    };
    std::string_view View(const Ref& r) const {
        return std::string_view(text_).substr(r.offset, r.length);
    }
    Ref Store(std::string_view text, bool isNew);

    std::string text_;
    std::vector<Ref> lines_;
    std::vector<Ref> records_; // isNew: an addition
};

// Reads the file; 0, or 1 (and an empty path) when it cannot be opened or is too large.
int LoadConfigFile(ConfigLineTable& table, const char* path);

// Writes the lines back with CR LF. The new content goes into a temporary file of a name no
// other run uses, beside the old file, which it then replaces whole: on any failure the old file
// stays as it was and the result is 1. Leftover temporaries of earlier runs are removed first.
int SaveConfigFile(ConfigLineTable& table, const char* path);

// Removes the temporaries that a run ended between writing and replacing left beside the file.
// Where that run had already replaced it, nothing else would ever look at them again.
void RemoveConfigTemporaries(const char* path);

// The header's three CONFIG.SYS fields applied in order: whole lines, SET entries, list entries.
void ApplyConfigEntries(ConfigLineTable& table, const std::string& configLines,
                        const std::string& setEntries, const std::string& listEntries);

// The edits; each records what it takes out and puts in.
void RemoveEqualLines(ConfigLineTable& table, const std::string& line);
void AddConfigLine(ConfigLineTable& table, const std::string& line);
void SetVariableLine(ConfigLineTable& table, const std::string& name, const std::string& value,
                     int mode);
void AppendToListLine(ConfigLineTable& table, const std::string& name, const std::string& value);

// Writes the recorded changes to the install log, in order.
void WriteConfigRecords(const ConfigLineTable& table);
