/*
 * Turns input-script text into ScriptAction records and back. ParseScript reads the stream byte by
 * byte, capping each line at MaxScriptLineLength, and hands each line to ParseScriptLine.
 * ParseScriptLine walks the line with a LineReader cursor that reads verbs, ids, numbers and
 * quoted texts, reporting the first error with its line number. Key names and modifier names come
 * from two tables, where the first entry for a key is its canonical spelling. Texts of the text
 * verbs are converted from UTF-8 to code page 850 after a line parses, and FormatScriptAction
 * converts them back and re-quotes them.
 */
#include "input_script.h"

#include "backend.h"
#include "cp850.h"

#include <array>
#include <charconv>
#include <utility>

namespace display {

namespace {

struct KeyNameEntry {
    std::string_view name;
    int vk;
};

// The first name of a key is the one the recorder writes. The main Enter key is VK_NEWLINE on
// OS/2; VK_ENTER is the numeric pad's.
constexpr std::array<KeyNameEntry, 30> KeyNames = {{
    {"Enter", VkNewline},
    {"Escape", VkEsc},
    {"Esc", VkEsc},
    {"Tab", VkTab},
    {"Backtab", VkBacktab},
    {"Space", VkSpace},
    {"Backspace", VkBackspace},
    {"Delete", VkDelete},
    {"Insert", VkInsert},
    {"Home", VkHome},
    {"End", VkEnd},
    {"PageUp", VkPageUp},
    {"PageDown", VkPageDown},
    {"Up", VkUp},
    {"Down", VkDown},
    {"Left", VkLeft},
    {"Right", VkRight},
    {"PadEnter", VkEnter},
    {"F1", VkF1},
    {"F2", VkF1 + 1},
    {"F3", VkF1 + 2},
    {"F4", VkF1 + 3},
    {"F5", VkF1 + 4},
    {"F6", VkF1 + 5},
    {"F7", VkF1 + 6},
    {"F8", VkF1 + 7},
    {"F9", VkF1 + 8},
    {"F10", VkF1 + 9},
    {"F11", VkF1 + 10},
    {"F12", VkF1 + 11},
}};

// Folds only ASCII A-Z, so other bytes, including code page 850 letters, must match exactly;
// different lengths never match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Only these four count as blanks; any other byte, vertical tab included, belongs to a word.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Also used, together with the digit test, for the later characters of a name, so a name is
// letters, digits and '_'.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

struct ModifierName {
    std::string_view name;
    unsigned bit;
};
// In the order a chord is written.
constexpr std::array<ModifierName, 3> ModifierNames = {{
    {"Ctrl", ModCtrl},
    {"Alt", ModAlt},
    {"Shift", ModShift},
}};

// A cursor over one script line. A '#' where a token would start begins a comment; quoted
// texts may hold anything.
class LineReader {
public:
    // Keeps a view of line, so the line must outlive the reader; error is written through the
    // reference only by Fail.
    LineReader(std::string_view line, int lineNo, std::string& error)
        : s_(line), lineNo_(lineNo), error_(error) {}

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_]))
            ++pos_;
    }
    // Skipping blanks here leaves pos_ on the next token, which Quoted and WordOrQuoted rely on
    // when they look at s_[pos_] afterwards.
    bool AtEnd() {
        SkipSpace();
        return pos_ >= s_.size() || s_[pos_] == '#';
    }
    // Tells a row index from a comment: "#3" is true, while "# 3" and "#x" are false and so read
    // as comments.
    bool PeekIndex() {
        SkipSpace();
        return pos_ + 1 < s_.size() && s_[pos_] == '#' && s_[pos_ + 1] >= '0' &&
               s_[pos_ + 1] <= '9';
    }
    // Empty means nothing is left but blanks or a comment.
    std::string_view Word() { return AtEnd() ? std::string_view() : RawWord(); }
    // The next word even when it starts with '#'.
    std::string_view RawWord() {
        SkipSpace();
        std::size_t start = pos_;
        while (pos_ < s_.size() && !IsSpace(s_[pos_]))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // A number, or a name (letters, digits and '_', not starting with a digit) left in name
    // for the player to look up.
    bool Id(int& out, std::string& name, std::string_view what) {
        LineReader probe = *this;
        std::string_view w = probe.Word();
        if (!w.empty() && IsNameStart(w.front())) {
            for (char c : w)
                if (!IsNameStart(c) && !(c >= '0' && c <= '9'))
                    return Fail("expected " + std::string(what) + ", found '" + std::string(w) +
                                "'");
            pos_ = probe.pos_;
            out = 0;
            name = std::string(w);
            return true;
        }
        return Number(out, what);
    }
    // Decimal only, 0 to 0xFFFF: "70000" and "-1" are out of range, and "12x" fails because
    // from_chars stops before the end of the word.
    bool Number(int& out, std::string_view what) {
        std::string_view w = Word();
        int value = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        if (w.empty() || ec != std::errc() || end != w.data() + w.size() || value < 0 ||
            value > 0xFFFF)
            return Fail(w.empty()
                            ? "expected " + std::string(what)
                            : "expected " + std::string(what) + ", found '" + std::string(w) + "'");
        out = value;
        return true;
    }
    // Must be called with pos_ on the opening quote; a doubled quote yields one quote, so "say
    // ""hi""" reads as say "hi".
    bool Quoted(std::string& out) {
        if (AtEnd() || s_[pos_] != '"') return Fail("expected a text in double quotes");
        out.clear();
        for (++pos_; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == '"') {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                    out += '"';
                    ++pos_;
                    continue;
                }
                ++pos_;
                // The closing quote must end the token; a '#' straight after it starts a comment,
                // so "a"#note is accepted.
                if (pos_ < s_.size() && !IsSpace(s_[pos_]) && s_[pos_] != '#')
                    return Fail("unexpected text after the closing quote");
                return true;
            }
            out += s_[pos_];
        }
        return Fail("the quoted text is not closed");
    }
    // A bare word or a quoted text.
    bool WordOrQuoted(std::string& out, std::string_view what) {
        if (AtEnd()) return Fail("expected " + std::string(what));
        if (s_[pos_] == '"') return Quoted(out);
        out = std::string(Word());
        return true;
    }
    // Anything left but blanks or a comment is an error, so "close now" is rejected.
    bool Finish() {
        if (AtEnd()) return true;
        return Fail("unexpected '" + std::string(Word()) + "' at the end of the line");
    }
    // Always returns false, so callers can return Fail(...) directly.
    bool Fail(const std::string& message) {
        error_ = "line " + std::to_string(lineNo_) + ": " + message;
        return false;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    int lineNo_;
    std::string& error_;
};

// The verbs whose text is program text converted between UTF-8 and code page 850; Key and
// Screenshot texts are kept as written.
bool IsTextVerb(ScriptAction::Verb v) {
    return v == ScriptAction::ExpectText || v == ScriptAction::ExpectMsgBox ||
           v == ScriptAction::Type || v == ScriptAction::Select || v == ScriptAction::Enter ||
           v == ScriptAction::Answer;
}

// The inverse of LineReader::Quoted: every quote is doubled, so a"b becomes "a""b".
std::string QuoteText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Bare when it reads back as one word, quoted otherwise.
std::string WordOrQuote(std::string_view text) {
    // An empty text is quoted as "" because a bare empty word would read back as a missing
    // argument, and a leading '#' would read back as a comment.
    bool bare = !text.empty() && text.front() != '#';
    for (char c : text)
        bare = bare && !IsSpace(c) && c != '"';
    return bare ? std::string(text) : QuoteText(text);
}

} // namespace

// Linear search, case-insensitive; aliases such as Esc map to the same code as Escape.
int KeyFromName(std::string_view name) {
    for (const auto& k : KeyNames)
        if (EqualsIgnoreCase(k.name, name)) return k.vk;
    return 0;
}

// Modifiers come out in table order whatever the bit order, so Shift and Ctrl with Tab give
// "Ctrl+Shift+Tab"; bits not in the table are ignored.
std::string KeyChord(int vk, unsigned modifiers) {
    std::string out;
    for (const auto& m : ModifierNames)
        if (modifiers & m.bit) out += std::string(m.name) + "+";
    return out + std::string(KeyName(vk));
}

// Each part before a '+' must name a modifier; repeats are OR'd, so "ctrl+CTRL+Tab" gives Ctrl and
// Tab. An empty part, as in "+Tab" or "Ctrl++Tab", matches no modifier and fails, and "Ctrl+"
// leaves an empty key name, which KeyFromName turns into 0.
bool ParseKeyChord(std::string_view text, int& vk, unsigned& modifiers) {
    modifiers = 0;
    // Every part but the last is a modifier; "+" alone would be no key at all.
    for (std::size_t plus; (plus = text.find('+')) != std::string_view::npos;) {
        std::string_view part = text.substr(0, plus);
        const ModifierName* found = nullptr;
        for (const auto& m : ModifierNames)
            if (EqualsIgnoreCase(m.name, part)) found = &m;
        if (!found) return false;
        modifiers |= found->bit;
        text.remove_prefix(plus + 1);
    }
    vk = KeyFromName(text);
    return vk != 0;
}

// Returns the first matching entry, so VkEsc is named "Escape", not "Esc".
std::string_view KeyName(int vk) {
    for (const auto& k : KeyNames)
        if (k.vk == vk) return k.name;
    return {};
}

// Builds the action in a local, so out is written only on success; verbs are compared
// case-sensitively, unlike key names.
bool ParseScriptLine(std::string_view line, int lineNo, ScriptAction& out, std::string& error) {
    error.clear();
    LineReader r(line, lineNo, error);
    // A blank or comment-only line: false with error left empty.
    if (r.AtEnd()) return false;
    ScriptAction a;
    a.line = lineNo;
    std::string verb(r.Word());
    bool ok = true;
    if (verb == "wait") {
        if (r.AtEnd()) return r.Fail("expected a dialog id or 'msgbox' after 'wait'");
        // Looks ahead on a copy so the word can still be read as an id when it is not "msgbox"; an
        // id named msgbox therefore always reads as the msgbox form.
        LineReader probe = r;
        if (probe.Word() == "msgbox") {
            r.Word();
            a.verb = ScriptAction::WaitMsgBox;
        } else {
            a.verb = ScriptAction::Wait;
            ok = r.Id(a.id, a.idName, "a dialog id after 'wait'");
        }
    } else if (verb == "expect") {
        std::string what(r.Word());
        if (what == "text") {
            a.verb = ScriptAction::ExpectText;
            ok = r.Id(a.id, a.idName, "a control id after 'expect text'") && r.Quoted(a.text);
        } else if (what == "msgbox") {
            a.verb = ScriptAction::ExpectMsgBox;
            ok = r.Quoted(a.text);
        } else if (what == "checked" || what == "unchecked" || what == "enabled" ||
                   what == "disabled") {
            a.verb = what == "checked"     ? ScriptAction::ExpectChecked
                     : what == "unchecked" ? ScriptAction::ExpectUnchecked
                     : what == "enabled"   ? ScriptAction::ExpectEnabled
                                           : ScriptAction::ExpectDisabled;
            ok = r.Id(a.id, a.idName, "a control id after 'expect " + what + "'");
        } else {
            return r.Fail(what.empty() ? "expected what to expect after 'expect'"
                                       : "unknown expectation 'expect " + what + "'");
        }
    } else if (verb == "click") {
        a.verb = ScriptAction::Click;
        ok = r.Id(a.id, a.idName, "a control id after 'click'");
    } else if (verb == "type" || verb == "enter") {
        a.verb = verb == "type" ? ScriptAction::Type : ScriptAction::Enter;
        ok = r.Id(a.id, a.idName, "a control id after '" + verb + "'") && r.Quoted(a.text);
    } else if (verb == "select") {
        // After the id, '#' with a digit picks a row by number; anything else must be a quoted
        // text.
        ok = r.Id(a.id, a.idName, "a control id after 'select'");
        if (ok && r.PeekIndex()) {
            a.verb = ScriptAction::SelectIndex;
            // Drops the '#'; PeekIndex guaranteed a digit next, so no sign is possible, and "#12"
            // gives 12 while "#3a" or a number too large for int fails.
            std::string_view w = r.RawWord().substr(1);
            auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), a.index);
            if (ec != std::errc() || end != w.data() + w.size())
                return r.Fail("expected a row number after '#', found '#" + std::string(w) + "'");
        } else if (ok) {
            a.verb = ScriptAction::Select;
            ok = r.Quoted(a.text);
        }
    } else if (verb == "key") {
        a.verb = ScriptAction::Key;
        // A chord is a single word, so modifiers and key may not be separated by blanks.
        std::string_view name = r.Word();
        if (name.empty()) return r.Fail("expected a key name after 'key'");
        if (!ParseKeyChord(name, a.key, a.modifiers))
            return r.Fail("unknown key '" + std::string(name) + "'");
        // Stores the canonical spelling, so "shift+ctrl+tab" is kept as "Ctrl+Shift+Tab".
        a.text = KeyChord(a.key, a.modifiers);
    } else if (verb == "answer") {
        a.verb = ScriptAction::Answer;
        ok = r.WordOrQuoted(a.text, "a button text after 'answer'");
    } else if (verb == "close") {
        a.verb = ScriptAction::Close;
    } else if (verb == "exit") {
        a.verb = ScriptAction::Exit;
    } else if (verb == "screenshot") {
        a.verb = ScriptAction::Screenshot;
        ok = r.WordOrQuoted(a.text, "a file name after 'screenshot'");
    } else {
        return r.Fail("unknown action '" + verb + "'");
    }
    // Finish runs only after the verb's arguments, and the text is converted only once the whole
    // line is known to be good.
    if (!ok || !r.Finish()) return false;
    if (IsTextVerb(a.verb)) a.text = Utf8ToCp850(a.text);
    out = std::move(a);
    return true;
}

// Any error discards all actions read so far; blank and comment lines give no action but still
// advance the line number.
std::vector<ScriptAction> ParseScript(std::istream& in, std::string& error) {
    std::vector<ScriptAction> actions;
    error.clear();
    std::string line;
    for (int lineNo = 1;; ++lineNo) {
        // Read by hand so that a line without an end (a device, a binary file) stops at the cap.
        line.clear();
        bool any = false;
        // A '\r' before '\n' stays in the line, but IsSpace treats it as a blank, so CRLF scripts
        // parse.
        for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
            any = true;
            if (c == '\n') break;
            // The check comes before appending, so a line of exactly MaxScriptLineLength bytes is
            // accepted and only one more byte fails.
            if (line.size() == MaxScriptLineLength) {
                error = "line " + std::to_string(lineNo) + ": longer than " +
                        std::to_string(MaxScriptLineLength) + " bytes";
                return {};
            }
            line += static_cast<char>(c);
        }
        // Only an immediate end of input stops the loop, so a last line without '\n' is still
        // parsed and a final '\n' adds no extra line.
        if (!any) break;
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        ScriptAction a;
        if (ParseScriptLine(line, lineNo, a, error)) {
            // Once the program has ended, no line can be played.
            if (!actions.empty() && actions.back().verb == ScriptAction::Exit) {
                error = "line " + std::to_string(lineNo) + ": nothing can follow 'exit' (line " +
                        std::to_string(actions.back().line) + ")";
                return {};
            }
            actions.push_back(std::move(a));
        } else if (!error.empty())
            return {};
    }
    return actions;
}

std::string FormatScriptAction(const ScriptAction& a) {
    // Writes the id by the name the script used when it had one, so a named id stays named.
    std::string id = a.idName.empty() ? std::to_string(a.id) : a.idName;
    std::string text = IsTextVerb(a.verb) ? Cp850ToUtf8(a.text) : a.text;
    switch (a.verb) {
    case ScriptAction::Wait:
        return "wait " + id;
    case ScriptAction::WaitMsgBox:
        return "wait msgbox";
    case ScriptAction::ExpectText:
        return "expect text " + id + " " + QuoteText(text);
    case ScriptAction::ExpectMsgBox:
        return "expect msgbox " + QuoteText(text);
    case ScriptAction::ExpectChecked:
        return "expect checked " + id;
    case ScriptAction::ExpectUnchecked:
        return "expect unchecked " + id;
    case ScriptAction::ExpectEnabled:
        return "expect enabled " + id;
    case ScriptAction::ExpectDisabled:
        return "expect disabled " + id;
    case ScriptAction::Click:
        return "click " + id;
    case ScriptAction::Type:
        return "type " + id + " " + QuoteText(text);
    case ScriptAction::Select:
        return "select " + id + " " + QuoteText(text);
    case ScriptAction::SelectIndex:
        return "select " + id + " #" + std::to_string(a.index);
    case ScriptAction::Enter:
        return "enter " + id + " " + QuoteText(text);
    case ScriptAction::Key:
        // A key code with no name falls back to the text stored at parse time.
        return "key " + (KeyName(a.key).empty() ? a.text : KeyChord(a.key, a.modifiers));
    case ScriptAction::Answer:
        return "answer " + WordOrQuote(text);
    case ScriptAction::Close:
        return "close";
    case ScriptAction::Screenshot:
        return "screenshot " + WordOrQuote(text);
    case ScriptAction::Exit:
        return "exit";
    }
    // Reached only for a verb value outside the enumeration.
    return {};
}

} // namespace display
