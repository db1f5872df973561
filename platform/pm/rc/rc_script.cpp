// Reading OS/2 resource scripts: the statements DLGTEMPLATE/DIALOG with their controls,
// BITMAP, POINTER and ICON, over the preprocessor's tokens.
#include "rc_script.h"

#include "rc_preprocessor.h"
#include "rc_symbols.h"

#include "os2_pm.h"

#include <algorithm>
#include <stdexcept>

namespace rc {

namespace {

namespace fs = std::filesystem;

// Recursive-descent parser: pos_ indexes tokens_, readers consume through Next, and each finished
// dialog, bitmap or pointer is appended to out_.
class Parser {
public:
    // Moves the tokens and their folders out of pre but keeps pre's defines by reference, so pre
    // must outlive the parser.
    Parser(Preprocessor& pre, ResourceScript& out)
        : out_(out), defines_(pre.defines), tokens_(std::move(pre.tokens)),
          baseDirs_(std::move(pre.baseDirs)) {}

    void Parse() {
        while (Peek().kind != Tok::End)
            Statement();
    }

private:
    // Past the end this returns a shared default Token, whose kind is End and whose where is
    // empty, so lookahead never indexes out of range.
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
        // Messages carry the location of the token not yet consumed; at the end that location is
        // empty, so "end of script: " is used in its place.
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
        // Bits named after NOT, for the caller to remove from a style: "NOT WS_TABSTOP" gives set
        // 0 and clear WS_TABSTOP.
        std::uint32_t clear = 0;
    };

    // Expands a #define by swapping its tokens in as the input, reading one expression and
    // restoring the saved tokens and position; only set is returned, and tokens left over in the
    // define are ignored. Defines win over built-in names of the same spelling. A define that
    // names itself, such as "#define A A", stops once depth passes 32. An unknown name throws with
    // its own location, because Peek already points past it.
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

    // Unary operators bind tighter than binary ones: NOT moves its operand into clear, ~
    // complements set, and unary minus wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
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
            // The parenthesised value keeps its clear bits, so "(NOT WS_GROUP)" still clears.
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

    // Binary operators have no precedence and apply left to right: "1 | 2 + 4" is (1|2)+4 = 7, and
    // "6 - 2 | 1" is 5. Clear bits from each term accumulate, whatever the operator.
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

    // Memory and load options after a resource id are accepted and ignored.
    void SkipOptions() {
        static const std::set<std::string> words = {"LOADONCALL",  "PRELOAD",  "MOVEABLE", "FIXED",
                                                    "DISCARDABLE", "SEGALIGN", "IMPURE",   "PURE"};
        while (Peek().kind == Tok::Ident && words.count(Peek().text))
            Next();
    }

    // Reads PRESPARAMS and CTLDATA clauses in any order, repeated, until another token appears. Of
    // PRESPARAMS only a string given for PP_FONTNAMESIZE is kept, as the font. With ctlData null,
    // as for dialogs, CTLDATA is read and dropped.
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
                    // isLong is read before Number consumes the token, so only the expression's
                    // first token decides the width. Values are stored little-endian: "CTLDATA
                    // 0x1234, 5L" yields bytes 34 12 05 00 00 00.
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

    // Names a predefined class by the low 16 bits of its atom: 3 gives "#3", 0x25 gives "#37".
    static std::string ClassName(std::uint32_t atom) { return "#" + std::to_string(atom & 0xFFFF); }

    // Defaults for a control keyword: the class atom, the style the plain statement gets, and
    // whether a text operand comes before the id.
    struct Keyword {
        const char* name;
        std::uint32_t classAtom;
        std::uint32_t style;
        bool hasText;
    };

    // Linear search of a fixed table, in which each style includes WS_VISIBLE; null means the word
    // is no known control.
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

    // The generic CONTROL form takes text, id, rectangle and class, given as a string or an atom
    // number, and an optional style replaces the default 0. A keyword form takes its class and
    // style from KeywordOf, and an optional style is OR'd onto that default. Text given as a
    // number becomes "#n".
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
                // LTEXT with style "NOT WS_GROUP" keeps SS_TEXT | DT_LEFT | DT_TOP | WS_VISIBLE
                // and drops WS_GROUP.
                c.style = (c.style | v.set) & ~v.clear;
            }
        }
        Extras(c.font, &c.ctlData);
        dlg.controls.push_back(std::move(c));
    }

    // Casts each value to signed, so "-5" (0xFFFFFFFB) becomes -5.
    void Rect(std::int32_t& x, std::int32_t& y, std::int32_t& cx, std::int32_t& cy) {
        x = static_cast<std::int32_t>(Number());
        Comma();
        y = static_cast<std::int32_t>(Number());
        Comma();
        cx = static_cast<std::int32_t>(Number());
        Comma();
        cy = static_cast<std::int32_t>(Number());
    }

    // Reads DIALOG "title", id, x, y, cx, cy [, style [, frame flags]] and then its controls
    // between BEGIN and END. Without a style the dialog gets FS_DLGBORDER; a style that is given
    // replaces it.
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
        // Border styles add the matching frame flags to any flags given explicitly, so style
        // FS_SIZEBORDER yields FCF_SIZEBORDER even when there is no third operand.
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

    // pos_ is saved before Text consumes the string, so baseDirs_[at] is the folder of the file
    // holding it, and a relative name resolves beside that file. The absolute form goes into the
    // dependencies.
    fs::path FileOperand() {
        std::size_t at = pos_;
        std::string name = Text();
        fs::path p(name);
        if (p.is_relative()) p = baseDirs_[at] / p;
        out_.dependencies.insert(fs::absolute(p));
        return p;
    }

    // Skips a statement this reader ignores: tokens up to the first BEGIN or {, then the block
    // with nesting counted. BEGIN and { open a level, END and } close one, in any mix; "BEGIN a
    // BEGIN b END END" runs depth 1, 2, 1, 0.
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
        // One template id covers either a single DIALOG or a BEGIN/END block of dialogs, each of
        // which gets that id.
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
            // BITMAP goes to bitmaps; POINTER and ICON both go to pointers.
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
            // Steps back so that Fail reports the location of the unknown word itself.
            --pos_;
            Fail("unknown statement " + t.text);
        }
    }

    ResourceScript& out_;
    const std::map<std::string, std::vector<Token>>& defines_;
    std::vector<Token> tokens_;
    std::vector<fs::path> baseDirs_;
    std::size_t pos_ = 0;
};

} // namespace

// The preprocessor's file set is copied before parsing, because FileOperand then adds bitmap and
// pointer files to the same set.
ResourceScript ReadResourceScript(const fs::path& file, const std::vector<fs::path>& includeDirs) {
    ResourceScript script;
    Preprocessor pre(includeDirs);
    pre.ReadFile(file, "");
    script.dependencies = pre.dependencies;
    Parser parser(pre, script);
    parser.Parse();
    return script;
}

} // namespace rc
