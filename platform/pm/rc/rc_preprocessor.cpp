// The resource-script preprocessor.
#include "rc_preprocessor.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rc {

namespace fs = std::filesystem;

namespace {

// Strips spaces, tabs and carriage returns from both ends; a string of only those gives an empty
// string.
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    std::size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string StripComments(const std::string& s) {
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            out += c;
            if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            // The loop stops on the newline, and the for loop's increment then skips it, so the
            // newline is added here.
            while (i < s.size() && s[i] != '\n')
                ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n') out += '\n';
                ++i;
            }
            // This moves i onto the closing slash, and the for loop's increment steps past it; an
            // unclosed comment just runs to the end of the text.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Reads the whole file, strips comments, then handles directives line by line and appends the
// tokens of active lines to tokens; from prefixes errors with the location of the including line.
void Preprocessor::ReadFile(const fs::path& file, const std::string& from) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(from + "cannot open " + file.string());
    dependencies.insert(fs::absolute(file));
    std::stringstream ss;
    ss << in.rdbuf();
    std::string src = StripComments(ss.str());
    std::istringstream lines(src);
    std::string line;
    int lineNo = 0;
    std::vector<bool> active; // #if nesting
    while (std::getline(lines, line)) {
        ++lineNo;
        std::string where = file.filename().string() + ":" + std::to_string(lineNo) + ": ";
        std::string t = Trim(line);
        // A line counts only when every enclosing conditional is true.
        bool on = std::find(active.begin(), active.end(), false) == active.end();
        if (!t.empty() && t[0] == '#') {
            std::istringstream d(t.substr(1));
            std::string dir;
            d >> dir;
            std::string rest;
            std::getline(d, rest);
            rest = Trim(rest);
            // Conditionals are tracked even in inactive regions so that their nesting stays
            // balanced.
            if (dir == "ifdef" || dir == "ifndef") {
                bool def = defines.count(rest) > 0;
                active.push_back(dir == "ifdef" ? def : !def);
            } else if (dir == "if") {
                // No expression is evaluated: only the literal text 0 is false, so #if FOO is
                // true.
                active.push_back(rest != "0");
            } else if (dir == "else") {
                if (active.empty()) throw std::runtime_error(where + "#else without #if");
                // Flipping the innermost level alone does not activate a line while an outer level
                // is false.
                active.back() = !active.back();
            } else if (dir == "endif") {
                if (active.empty()) throw std::runtime_error(where + "#endif without #if");
                active.pop_back();
            } else if (!on) {
            } else if (dir == "define") {
                std::istringstream r(rest);
                std::string name;
                r >> name;
                std::string value;
                std::getline(r, value);
                // The value is tokenized once, when it is defined; a name with no value maps to an
                // empty token list.
                defines[name] = Tokenize(Trim(value), where);
            } else if (dir == "include") {
                std::string name = rest;
                if (name.size() >= 2 && (name[0] == '"' || name[0] == '<'))
                    name = name.substr(1, name.size() - 2);
                // Nested files are read recursively into the same tokens, defines and
                // dependencies.
                ReadFile(FindInclude(file.parent_path(), name, where), where);
            } else if (dir == "undef") {
                defines.erase(rest);
            } // #pragma and others are ignored
            continue;
        }
        if (!on) continue;
        for (Token& tk : Tokenize(line, where)) {
            tk.where = where;
            tokens.push_back(tk);
        }
        // baseDirs stays parallel to tokens, giving each new token the directory of the file it
        // came from.
        baseDirs.resize(tokens.size(), file.parent_path());
    }
}

// Looks in the including file's directory first, then in each -I directory in order, and throws if
// none has the file.
fs::path Preprocessor::FindInclude(const fs::path& dir, const std::string& name,
                                   const std::string& where) {
    if (fs::exists(dir / name)) return dir / name;
    for (const fs::path& d : includeDirs_)
        if (fs::exists(d / name)) return d / name;
    throw std::runtime_error(where + "include file not found: " + name);
}

} // namespace rc
