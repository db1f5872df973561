/*
 * Text helpers the command session parses with: trimming where only space and tab count as blanks,
 * %-expansion of batch lines, splitting off an output redirection, and word splitting that keeps
 * quoted blanks inside a word. Words keep their quotes, and Unquote strips them where a plain name
 * is needed.
 */
#include "command_line.h"

namespace cmd {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// %% gives %, %0 to %9 give the argument or nothing, %NAME% gives the upper-cased variable or
// nothing, and a % with no closing % is kept: with args {x.cmd, a}, "%1-%2%%" gives "a-%". Returns
// nullopt as soon as the result grows past kMaxLineLength.
std::optional<std::string> ExpandBatchLine(std::string_view line,
                                           const std::vector<std::string>& args,
                                           const Environment& env) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%' || i + 1 >= line.size()) {
            out += c;
        } else if (line[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (line[i + 1] >= '0' && line[i + 1] <= '9') {
            std::size_t n = std::size_t(line[i + 1] - '0');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            if (close == std::string_view::npos) {
                out += c;
            } else {
                auto it = env.find(cp::AsciiUpper(line.substr(i + 1, close - i - 1)));
                if (it != env.end()) out += it->second;
                i = close;
            }
        }
        if (out.size() > kMaxLineLength) return std::nullopt;
    }
    return out;
}

// Outside quotes '<', '|' and '&' are rejected, and '>' or '>>' takes the next word as the target,
// with its quotes removed. Only one redirection is allowed. For ECHO hi >>"a b.log" the text is
// "ECHO hi " with its blank kept, and the target a b.log is opened for appending.
CommandText SplitRedirection(std::string_view line) {
    CommandText result;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '>' && c != '<' && c != '|' && c != '&')) {
            result.text += c;
            continue;
        }
        if (c != '>') {
            result.error = "'";
            result.error += c;
            result.error += "' is not supported in this command processor.";
            return result;
        }
        Redirection r;
        if (i + 1 < line.size() && line[i + 1] == '>') {
            r.append = true;
            ++i;
        }
        std::size_t pos = i + 1;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        // The target ends at a blank or at a further redirection sign outside quotes.
        std::string word;
        bool inQuotes = false;
        for (; pos < line.size(); ++pos) {
            char d = line[pos];
            if (d == '"') {
                inQuotes = !inQuotes;
                continue;
            }
            if (!inQuotes && (IsBlank(d) || d == '>' || d == '<' || d == '|' || d == '&')) break;
            word += d;
        }
        if (word.empty() || result.output) {
            result.error = "The syntax of the command is incorrect.";
            return result;
        }
        r.target = word;
        result.output = r;
        // Resumes the scan at the character that ended the target.
        i = pos - 1;
    }
    return result;
}

// Blanks are skipped after the word as well, so pos ends at the next word; callers take the rest
// of the line from there. The word keeps its quotes, and an empty result means the text has run
// out.
std::string NextWord(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::string word;
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') quoted = !quoted;
        if (!quoted && IsBlank(c)) break;
        word += c;
    }
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return word;
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (true) {
        std::string word = NextWord(text, pos);
        if (word.empty()) break;
        words.push_back(std::move(word));
    }
    return words;
}

// Every quote is removed wherever it stands, so a"b"c gives abc.
std::string Unquote(std::string_view word) {
    std::string out;
    for (char c : word)
        if (c != '"') out += c;
    return out;
}

} // namespace cmd
