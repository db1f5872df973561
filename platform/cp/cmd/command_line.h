// Text of command lines: variable expansion, words, quotes and redirection. Quotes keep what
// they enclose together: no blank, '>' or '<' inside them separates or redirects.
#pragma once

#include "ascii_case.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmd {

// The longest command line after expansion; longer lines are refused (a SET that doubles a
// variable in a loop would otherwise grow without bound).
constexpr std::size_t kMaxLineLength = 8191;

// Session environment, keyed by upper-case name.
using Environment = std::map<std::string, std::string>;

bool IsBlank(char c);
std::string_view TrimLeft(std::string_view text);
std::string_view Trim(std::string_view text);

// %0..%9 from args (missing ones empty), %% as %, %NAME% from env (undefined ones empty).
// A '%' that starts nothing stays. Nothing when the result is longer than kMaxLineLength.
std::optional<std::string> ExpandBatchLine(std::string_view line,
                                           const std::vector<std::string>& args,
                                           const Environment& env);

struct Redirection {
    std::string target; // as written, quotes removed
    bool append = false;
};

struct CommandText {
    std::string text; // the command without its redirection
    std::optional<Redirection> output;
    std::string error; // set for what we refuse: '<', '|', '&', or '>' without a target
};

CommandText SplitRedirection(std::string_view line);

// The next word at pos (blanks outside quotes end it; the quotes stay in it); pos moves past
// the word and the blanks behind it.
std::string NextWord(std::string_view text, std::size_t& pos);
std::vector<std::string> SplitWords(std::string_view text);
std::string Unquote(std::string_view word);

} // namespace cmd
