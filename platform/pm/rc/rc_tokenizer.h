// Resource-script tokens: names, numbers (with an L suffix noted), strings ("" and \" stand
// for a quote) and single punctuation characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

enum class Tok { Ident, Number, String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::uint32_t value = 0;
    bool isLong = false; // a number written with an L suffix
    std::string where;   // "file:line: ", for messages
};

// The tokens of one line; throws std::runtime_error naming where on a faulty one.
std::vector<Token> Tokenize(const std::string& line, const std::string& where);

} // namespace rc
