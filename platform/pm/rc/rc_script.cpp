// Reading OS/2 resource scripts: a small preprocessor (#include, #define, #ifdef), a tokenizer
// and the statements DLGTEMPLATE/DIALOG with their controls, BITMAP, POINTER and ICON.
#include "rc_script.h"

#include "os2_pm.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rc {

namespace {

namespace fs = std::filesystem;

// The system's symbolic values a script may use.
const std::map<std::string, std::uint32_t>& Builtins() {
#define E(n)                                                                                       \
    { #n, static_cast < std::uint32_t>((std::uintptr_t)(n)) }
    static const std::map<std::string, std::uint32_t> table = {
        E(WS_VISIBLE),
        E(WS_DISABLED),
        E(WS_CLIPCHILDREN),
        E(WS_CLIPSIBLINGS),
        E(WS_PARENTCLIP),
        E(WS_SAVEBITS),
        E(WS_SYNCPAINT),
        E(WS_MINIMIZED),
        E(WS_MAXIMIZED),
        E(WS_ANIMATE),
        E(WS_GROUP),
        E(WS_TABSTOP),
        E(WS_MULTISELECT),
        E(WC_FRAME),
        E(WC_COMBOBOX),
        E(WC_BUTTON),
        E(WC_MENU),
        E(WC_STATIC),
        E(WC_ENTRYFIELD),
        E(WC_LISTBOX),
        E(WC_SCROLLBAR),
        E(WC_TITLEBAR),
        E(WC_MLE),
        E(WC_SPINBUTTON),
        E(WC_CONTAINER),
        E(WC_SLIDER),
        E(WC_VALUESET),
        E(WC_NOTEBOOK),
        E(FS_ICON),
        E(FS_ACCELTABLE),
        E(FS_SHELLPOSITION),
        E(FS_TASKLIST),
        E(FS_NOBYTEALIGN),
        E(FS_NOMOVEWITHOWNER),
        E(FS_SYSMODAL),
        E(FS_DLGBORDER),
        E(FS_BORDER),
        E(FS_SCREENALIGN),
        E(FS_MOUSEALIGN),
        E(FS_SIZEBORDER),
        E(FS_AUTOICON),
        E(FCF_TITLEBAR),
        E(FCF_SYSMENU),
        E(FCF_MENU),
        E(FCF_SIZEBORDER),
        E(FCF_MINBUTTON),
        E(FCF_MAXBUTTON),
        E(FCF_MINMAX),
        E(FCF_VERTSCROLL),
        E(FCF_HORZSCROLL),
        E(FCF_DLGBORDER),
        E(FCF_BORDER),
        E(FCF_SHELLPOSITION),
        E(FCF_TASKLIST),
        E(FCF_NOBYTEALIGN),
        E(FCF_NOMOVEWITHOWNER),
        E(FCF_ICON),
        E(FCF_ACCELTABLE),
        E(FCF_SYSMODAL),
        E(FCF_SCREENALIGN),
        E(FCF_MOUSEALIGN),
        E(FCF_HIDEBUTTON),
        E(FCF_HIDEMAX),
        E(FCF_CLOSEBUTTON),
        E(FCF_AUTOICON),
        E(FCF_STANDARD),
        E(BS_PUSHBUTTON),
        E(BS_CHECKBOX),
        E(BS_AUTOCHECKBOX),
        E(BS_RADIOBUTTON),
        E(BS_AUTORADIOBUTTON),
        E(BS_3STATE),
        E(BS_AUTO3STATE),
        E(BS_USERBUTTON),
        E(BS_BITMAP),
        E(BS_ICON),
        E(BS_HELP),
        E(BS_SYSCOMMAND),
        E(BS_DEFAULT),
        E(BS_NOPOINTERFOCUS),
        E(BS_NOBORDER),
        E(BS_NOCURSORSELECT),
        E(BS_AUTOSIZE),
        E(SS_TEXT),
        E(SS_GROUPBOX),
        E(SS_ICON),
        E(SS_BITMAP),
        E(SS_FGNDRECT),
        E(SS_HALFTONERECT),
        E(SS_BKGNDRECT),
        E(SS_FGNDFRAME),
        E(SS_HALFTONEFRAME),
        E(SS_BKGNDFRAME),
        E(SS_SYSICON),
        E(SS_AUTOSIZE),
        E(DT_LEFT),
        E(DT_CENTER),
        E(DT_RIGHT),
        E(DT_TOP),
        E(DT_VCENTER),
        E(DT_BOTTOM),
        E(DT_HALFTONE),
        E(DT_MNEMONIC),
        E(DT_WORDBREAK),
        E(DT_ERASERECT),
        E(DT_UNDERSCORE),
        E(DT_STRIKEOUT),
        E(ES_LEFT),
        E(ES_CENTER),
        E(ES_RIGHT),
        E(ES_AUTOSCROLL),
        E(ES_MARGIN),
        E(ES_AUTOTAB),
        E(ES_READONLY),
        E(ES_COMMAND),
        E(ES_UNREADABLE),
        E(ES_AUTOSIZE),
        E(LS_MULTIPLESEL),
        E(LS_OWNERDRAW),
        E(LS_NOADJUSTPOS),
        E(LS_HORZSCROLL),
        E(LS_EXTENDEDSEL),
        E(CBS_SIMPLE),
        E(CBS_DROPDOWN),
        E(CBS_DROPDOWNLIST),
        E(MLS_WORDWRAP),
        E(MLS_BORDER),
        E(MLS_VSCROLL),
        E(MLS_HSCROLL),
        E(MLS_READONLY),
        E(MLS_IGNORETAB),
        E(MLS_DISABLEUNDO),
        E(SLS_HORIZONTAL),
        E(SLS_VERTICAL),
        E(SLS_CENTER),
        E(SLS_BOTTOM),
        E(SLS_TOP),
        E(SLS_LEFT),
        E(SLS_RIGHT),
        E(SLS_SNAPTOINCREMENT),
        E(SLS_BUTTONSLEFT),
        E(SLS_BUTTONSBOTTOM),
        E(SLS_BUTTONSRIGHT),
        E(SLS_BUTTONSTOP),
        E(SLS_HOMELEFT),
        E(SLS_HOMEBOTTOM),
        E(SLS_HOMERIGHT),
        E(SLS_HOMETOP),
        E(SLS_PRIMARYSCALE1),
        E(SLS_PRIMARYSCALE2),
        E(SLS_READONLY),
        E(SLS_RIBBONSTRIP),
        E(SLS_OWNERDRAW),
        E(CCS_EXTENDSEL),
        E(CCS_MULTIPLESEL),
        E(CCS_SINGLESEL),
        E(CCS_AUTOPOSITION),
        E(CCS_VERIFYPOINTERS),
        E(CCS_READONLY),
        E(CCS_MINIRECORDCORE),
        E(PP_FONTNAMESIZE),
        E(PP_FOREGROUNDCOLOR),
        E(PP_BACKGROUNDCOLOR),
        E(DID_OK),
        E(DID_CANCEL),
    };
#undef E
    return table;
}

enum class Tok { Ident, Number, String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::uint32_t value = 0;
    bool isLong = false; // a number written with an L suffix
    std::string where;
};

class Reader {
public:
    Reader(const std::vector<fs::path>& includeDirs, ResourceScript& out)
        : includeDirs_(includeDirs), out_(out) {}

    void ReadFile(const fs::path& file, const std::string& from) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error(from + "cannot open " + file.string());
        out_.dependencies.insert(fs::absolute(file));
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
            bool on = std::find(active.begin(), active.end(), false) == active.end();
            if (!t.empty() && t[0] == '#') {
                std::istringstream d(t.substr(1));
                std::string dir;
                d >> dir;
                std::string rest;
                std::getline(d, rest);
                rest = Trim(rest);
                if (dir == "ifdef" || dir == "ifndef") {
                    bool def = defines_.count(rest) > 0;
                    active.push_back(dir == "ifdef" ? def : !def);
                } else if (dir == "if") {
                    active.push_back(rest != "0");
                } else if (dir == "else") {
                    if (active.empty()) throw std::runtime_error(where + "#else without #if");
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
                    defines_[name] = Tokenize(Trim(value), where);
                } else if (dir == "include") {
                    std::string name = rest;
                    if (name.size() >= 2 && (name[0] == '"' || name[0] == '<'))
                        name = name.substr(1, name.size() - 2);
                    ReadFile(FindInclude(file.parent_path(), name, where), where);
                } else if (dir == "undef") {
                    defines_.erase(rest);
                } // #pragma and others are ignored
                continue;
            }
            if (!on) continue;
            for (Token& tk : Tokenize(line, where)) {
                tk.where = where;
                tokens_.push_back(tk);
            }
            baseDirs_.resize(tokens_.size(), file.parent_path());
        }
    }

    void Parse() {
        while (Peek().kind != Tok::End)
            Statement();
    }

private:
    static std::string Trim(const std::string& s) {
        std::size_t a = s.find_first_not_of(" \t\r");
        std::size_t b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }

    static std::string StripComments(const std::string& s) {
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
                while (i < s.size() && s[i] != '\n')
                    ++i;
                out += '\n';
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                i += 2;
                while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                    if (s[i] == '\n') out += '\n';
                    ++i;
                }
                ++i;
            } else {
                out += c;
            }
        }
        return out;
    }

    fs::path FindInclude(const fs::path& dir, const std::string& name, const std::string& where) {
        if (fs::exists(dir / name)) return dir / name;
        for (const fs::path& d : includeDirs_)
            if (fs::exists(d / name)) return d / name;
        throw std::runtime_error(where + "include file not found: " + name);
    }

    static std::vector<Token> Tokenize(const std::string& line, const std::string& where) {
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
                while (i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])))
                    ++i;
                std::string n = line.substr(start, i - start);
                bool isLong = !n.empty() && (n.back() == 'L' || n.back() == 'l');
                while (!n.empty() &&
                       (n.back() == 'L' || n.back() == 'l' || n.back() == 'U' || n.back() == 'u'))
                    n.pop_back();
                std::size_t used = 0;
                unsigned long v = 0;
                try {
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
                out.push_back({Tok::Punct, std::string(1, static_cast<char>(c)), 0, false, where});
                ++i;
            }
        }
        return out;
    }

    const Token& Peek(std::size_t ahead = 0) {
        static const Token end;
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end;
    }
    Token Next() {
        Token t = Peek();
        if (pos_ < tokens_.size()) ++pos_;
        return t;
    }
    [[noreturn]] void Fail(const std::string& msg) {
        const Token& t = Peek();
        throw std::runtime_error((t.where.empty() ? std::string("end of script: ") : t.where) +
                                 msg);
    }
    bool IsPunct(const char* p) { return Peek().kind == Tok::Punct && Peek().text == p; }
    bool IsWord(const char* w) { return Peek().kind == Tok::Ident && Peek().text == w; }
    void Comma() {
        if (!IsPunct(",")) Fail("',' expected");
        Next();
    }
    bool OptionalComma() {
        if (!IsPunct(",")) return false;
        Next();
        return true;
    }
    bool IsBegin() { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() { return IsWord("END") || IsPunct("}"); }
    void Begin() {
        if (!IsBegin()) Fail("BEGIN expected");
        Next();
    }

    // A value: numbers and names joined by |, + and -; NOT names a flag to clear.
    struct Value {
        std::uint32_t set = 0;
        std::uint32_t clear = 0;
    };

    std::uint32_t Symbol(const Token& t, int depth) {
        if (depth > 32) Fail("macro nesting too deep at " + t.text);
        auto d = defines_.find(t.text);
        if (d != defines_.end()) {
            std::vector<Token> saved;
            saved.swap(tokens_);
            std::size_t savedPos = pos_;
            tokens_ = d->second;
            pos_ = 0;
            Value v = Expr(depth + 1);
            tokens_.swap(saved);
            pos_ = savedPos;
            return v.set;
        }
        auto b = Builtins().find(t.text);
        if (b != Builtins().end()) return b->second;
        throw std::runtime_error(t.where + "unknown name " + t.text);
    }

    Value Term(int depth) {
        Value v;
        if (IsWord("NOT")) {
            Next();
            Value inner = Term(depth);
            v.clear = inner.set;
            return v;
        }
        if (IsPunct("~")) {
            Next();
            v.set = ~Term(depth).set;
            return v;
        }
        if (IsPunct("-")) {
            Next();
            v.set = static_cast<std::uint32_t>(-static_cast<std::int64_t>(Term(depth).set));
            return v;
        }
        if (IsPunct("(")) {
            Next();
            v = Expr(depth);
            if (!IsPunct(")")) Fail("')' expected");
            Next();
            return v;
        }
        Token t = Next();
        if (t.kind == Tok::Number)
            v.set = t.value;
        else if (t.kind == Tok::Ident)
            v.set = Symbol(t, depth);
        else
            Fail("value expected");
        return v;
    }

    Value Expr(int depth = 0) {
        Value v = Term(depth);
        while (IsPunct("|") || IsPunct("+") || IsPunct("-")) {
            std::string op = Next().text;
            Value r = Term(depth);
            if (op == "|")
                v.set |= r.set;
            else if (op == "+")
                v.set += r.set;
            else
                v.set -= r.set;
            v.clear |= r.clear;
        }
        return v;
    }

    std::uint32_t Number() { return Expr().set; }

    std::string Text() {
        if (Peek().kind != Tok::String) Fail("text in double quotes expected");
        return Next().text;
    }

    void SkipOptions() {
        static const std::set<std::string> words = {"LOADONCALL",  "PRELOAD",  "MOVEABLE", "FIXED",
                                                    "DISCARDABLE", "SEGALIGN", "IMPURE",   "PURE"};
        while (Peek().kind == Tok::Ident && words.count(Peek().text))
            Next();
    }

    void Extras(std::string& font, std::vector<std::uint8_t>* ctlData) {
        for (;;) {
            if (IsWord("PRESPARAMS")) {
                Next();
                std::uint32_t id = Number();
                Comma();
                if (Peek().kind == Tok::String) {
                    std::string v = Next().text;
                    if (id == PP_FONTNAMESIZE) font = v;
                } else {
                    Number();
                }
                while (OptionalComma()) {
                    if (Peek().kind == Tok::String)
                        Next();
                    else
                        Number();
                }
            } else if (IsWord("CTLDATA")) {
                Next();
                do {
                    bool isLong = Peek().kind == Tok::Number && Peek().isLong;
                    std::uint32_t v = Number();
                    if (ctlData) {
                        ctlData->push_back(static_cast<std::uint8_t>(v));
                        ctlData->push_back(static_cast<std::uint8_t>(v >> 8));
                        if (isLong) {
                            ctlData->push_back(static_cast<std::uint8_t>(v >> 16));
                            ctlData->push_back(static_cast<std::uint8_t>(v >> 24));
                        }
                    }
                } while (OptionalComma());
            } else {
                return;
            }
        }
    }

    static std::string ClassName(std::uint32_t atom) { return "#" + std::to_string(atom & 0xFFFF); }

    struct Keyword {
        const char* name;
        std::uint32_t classAtom;
        std::uint32_t style;
        bool hasText;
    };

    const Keyword* KeywordOf(const std::string& w) {
        static const std::uint32_t vis = WS_VISIBLE, tab = WS_TABSTOP;
        static const Keyword table[] = {
            {"PUSHBUTTON", 3, BS_PUSHBUTTON | tab | vis, true},
            {"DEFPUSHBUTTON", 3, BS_PUSHBUTTON | BS_DEFAULT | tab | vis, true},
            {"CHECKBOX", 3, BS_CHECKBOX | tab | vis, true},
            {"AUTOCHECKBOX", 3, BS_AUTOCHECKBOX | tab | vis, true},
            {"RADIOBUTTON", 3, BS_RADIOBUTTON | tab | vis, true},
            {"AUTORADIOBUTTON", 3, BS_AUTORADIOBUTTON | tab | vis, true},
            {"LTEXT", 5, SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP | vis, true},
            {"CTEXT", 5, SS_TEXT | DT_CENTER | DT_TOP | WS_GROUP | vis, true},
            {"RTEXT", 5, SS_TEXT | DT_RIGHT | DT_TOP | WS_GROUP | vis, true},
            {"GROUPBOX", 5, SS_GROUPBOX | WS_GROUP | vis, true},
            {"ENTRYFIELD", 6, ES_LEFT | tab | vis, true},
            {"COMBOBOX", 2, CBS_SIMPLE | tab | vis, true},
            {"MLE", 10, MLS_BORDER | tab | vis, true},
            {"ICON", 5, SS_ICON | vis, true},
            {"LISTBOX", 7, tab | vis, false},
            {"CONTAINER", 0x25, tab | vis, false},
            {"SLIDER", 0x26, tab | vis, false},
        };
        for (const Keyword& k : table)
            if (w == k.name) return &k;
        return nullptr;
    }

    void Control(DialogDef& dlg) {
        Token kw = Next();
        ControlDef c;
        if (kw.text == "CONTROL") {
            c.text = Peek().kind == Tok::String ? Text() : "#" + std::to_string(Number());
            Comma();
            c.id = Number();
            Comma();
            Rect(c.x, c.y, c.cx, c.cy);
            Comma();
            if (Peek().kind == Tok::String)
                c.className = Text();
            else
                c.className = ClassName(Number());
            if (OptionalComma()) {
                Value v = Expr();
                c.style = v.set & ~v.clear;
            }
        } else {
            const Keyword* k = KeywordOf(kw.text);
            if (!k) Fail("unknown control " + kw.text);
            c.className = ClassName(k->classAtom);
            if (k->hasText) {
                c.text = Peek().kind == Tok::String ? Text() : "#" + std::to_string(Number());
                Comma();
            }
            c.id = Number();
            Comma();
            Rect(c.x, c.y, c.cx, c.cy);
            c.style = k->style;
            if (OptionalComma()) {
                Value v = Expr();
                c.style = (c.style | v.set) & ~v.clear;
            }
        }
        Extras(c.font, &c.ctlData);
        dlg.controls.push_back(std::move(c));
    }

    void Rect(std::int32_t& x, std::int32_t& y, std::int32_t& cx, std::int32_t& cy) {
        x = static_cast<std::int32_t>(Number());
        Comma();
        y = static_cast<std::int32_t>(Number());
        Comma();
        cx = static_cast<std::int32_t>(Number());
        Comma();
        cy = static_cast<std::int32_t>(Number());
    }

    void Dialog(std::uint32_t templateId) {
        if (!IsWord("DIALOG")) Fail("DIALOG expected");
        Next();
        DialogDef d;
        d.id = templateId;
        d.title = Text();
        Comma();
        Number(); // the dialog's own window id; the template id names it
        Comma();
        Rect(d.x, d.y, d.cx, d.cy);
        d.style = FS_DLGBORDER;
        if (OptionalComma()) {
            Value v = Expr();
            d.style = v.set & ~v.clear;
            if (OptionalComma()) d.frameFlags = Number();
        }
        if (d.style & FS_DLGBORDER) d.frameFlags |= FCF_DLGBORDER;
        if (d.style & FS_BORDER) d.frameFlags |= FCF_BORDER;
        if (d.style & FS_SIZEBORDER) d.frameFlags |= FCF_SIZEBORDER;
        if (d.style & FS_SYSMODAL) d.frameFlags |= FCF_SYSMODAL;
        Extras(d.font, nullptr);
        Begin();
        while (!IsEnd()) {
            if (Peek().kind == Tok::End) Fail("END expected");
            Control(d);
        }
        Next();
        out_.dialogs.push_back(std::move(d));
    }

    fs::path FileOperand() {
        std::size_t at = pos_;
        std::string name = Text();
        fs::path p(name);
        if (p.is_relative()) p = baseDirs_[at] / p;
        out_.dependencies.insert(fs::absolute(p));
        return p;
    }

    void SkipBlock() {
        while (!IsBegin()) {
            if (Peek().kind == Tok::End) Fail("BEGIN expected");
            Next();
        }
        int depth = 0;
        do {
            if (IsBegin()) ++depth;
            if (IsEnd()) --depth;
            if (Peek().kind == Tok::End) Fail("END expected");
            Next();
        } while (depth > 0);
    }

    void Statement() {
        Token t = Next();
        if (t.kind != Tok::Ident) Fail("statement expected");
        if (t.text == "DLGTEMPLATE") {
            std::uint32_t id = Number();
            SkipOptions();
            if (IsBegin()) {
                Next();
                while (!IsEnd()) {
                    if (Peek().kind == Tok::End) Fail("END expected");
                    Dialog(id);
                }
                Next();
            } else {
                Dialog(id);
            }
        } else if (t.text == "BITMAP" || t.text == "POINTER" || t.text == "ICON") {
            FileDef f;
            f.id = Number();
            SkipOptions();
            f.path = FileOperand();
            (t.text == "BITMAP" ? out_.bitmaps : out_.pointers).push_back(f);
        } else if (t.text == "STRINGTABLE" || t.text == "ACCELTABLE" || t.text == "MENU" ||
                   t.text == "RCDATA" || t.text == "MESSAGETABLE" || t.text == "HELPTABLE" ||
                   t.text == "HELPSUBTABLE") {
            SkipBlock();
        } else {
            --pos_;
            Fail("unknown statement " + t.text);
        }
    }

    std::vector<fs::path> includeDirs_;
    ResourceScript& out_;
    std::map<std::string, std::vector<Token>> defines_;
    std::vector<Token> tokens_;
    std::vector<fs::path> baseDirs_;
    std::size_t pos_ = 0;
};

} // namespace

ResourceScript ReadResourceScript(const fs::path& file, const std::vector<fs::path>& includeDirs) {
    ResourceScript script;
    Reader reader(includeDirs, script);
    reader.ReadFile(file, "");
    reader.Parse();
    return script;
}

} // namespace rc
