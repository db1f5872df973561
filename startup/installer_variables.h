// Installer variables: upper-case words between '%' signs that header texts, CONFIG.SYS lines,
// object definitions and messages use for facts known only at run time.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

inline constexpr std::size_t kVariableCount = 16;
// Room of the path buffers (%USERPATH% and the %WIN...PATH% family), terminator included:
// a destination (DestinationDirMax of install_choices.h, which the start-up does not include)
// and its terminator. The wizard checks the two agree where it stores the destination.
inline constexpr std::size_t kPathValueSize = 400;
// Room of the values the update check fills in, terminator included.
inline constexpr std::size_t kWebValueSize = 256;

struct VariableEntry {
    std::string_view name; // the whole word, both '%' included
    std::string_view initialValue;
    std::size_t valueSize; // buffer room with terminator; 0: unlimited
    bool fixed;            // nobody changes it
};

// The table in its fixed order: a value inserted for one variable is scanned again for every
// variable behind it, but not for itself or those before it.
extern const std::array<VariableEntry, kVariableCount> kVariableEntries;

// The values. Writers (start-up, the wizard, the update thread) and readers run on different
// threads; each access takes the lock, so a reader sees a value whole.
class VariableTable {
public:
    VariableTable();

    // Sets a value, cut to its buffer's room; false for unknown names and fixed entries.
    bool Set(std::string_view name, std::string_view value);
    std::string Value(std::string_view name) const;
    std::array<std::string, kVariableCount> Values() const;
    void ResetToInitialValues();

private:
    mutable std::mutex mutex_;
    std::array<std::string, kVariableCount> values_;
};

// The program's one table.
VariableTable& Variables();

// Every occurrence of name in text replaced by value, left to right, without overlap; the
// inserted value is not searched again. An empty name replaces nothing. The result grows as
// needed, it is never cut.
std::string ReplaceAll(std::string_view text, std::string_view name, std::string_view value);

// Every variable of the table replaced, in table order. Words between '%' signs that are not
// in the table stay as they are.
std::string ExpandVariables(std::string_view text, const VariableTable& table);
std::string ExpandVariables(std::string_view text);
