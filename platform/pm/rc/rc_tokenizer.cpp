// Splitting resource-script lines into tokens.
#include "rc_tokenizer.h"

#include <cctype>
#include <stdexcept>

namespace rc {

// Scans the line once, left to right; each branch advances i past what it consumed, so each
// character ends up in one token or is skipped as space.
std::vector<Token> Tokenize(const std::string& line, const std::string& where) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            for (;;) {
                // A string must close on its own line. Both "" and \" inside it give one quote,
                // while other backslashes stay as written: "a""b\"c" yields a"b"c.
                if (i >= line.size()) throw std::runtime_error(where + "unterminated string");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                    s += '"';
                    i += 2;
                    continue;
                }
                s += line[i++];
            }
            out.push_back({Tok::String, s, 0, false, where});
        } else if (std::isdigit(c)) {
            std::size_t start = i;
            // The run also takes letters, so 0x1F and 10L each form one token before they are
            // checked.
            while (i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])))
                ++i;
            std::string n = line.substr(start, i - start);
            // Only the last character marks a long: "10UL" is long, "10LU" is not. All trailing L
            // and U letters are then stripped.
            bool isLong = !n.empty() && (n.back() == 'L' || n.back() == 'l');
            while (!n.empty() &&
                   (n.back() == 'L' || n.back() == 'l' || n.back() == 'U' || n.back() == 'u'))
                n.pop_back();
            std::size_t used = 0;
            unsigned long v = 0;
            try {
                // Base 0 follows C prefixes, so "0x1F" is 31 and "010" is 8. A value out of range,
                // or leftover letters as in "12ab", fails.
                v = std::stoul(n, &used, 0);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != n.size()) throw std::runtime_error(where + "bad number " + n);
            out.push_back({Tok::Number, n, static_cast<std::uint32_t>(v), isLong, where});
        } else if (std::isalpha(c) || c == '_') {
            std::size_t start = i;
            while (i < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                ++i;
            out.push_back({Tok::Ident, line.substr(start, i - start), 0, false, where});
        } else {
            // Each other character is its own token, so "<=" gives two.
            out.push_back({Tok::Punct, std::string(1, static_cast<char>(c)), 0, false, where});
            ++i;
        }
    }
    return out;
}

} // namespace rc
