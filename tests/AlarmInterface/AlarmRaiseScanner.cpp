/*
 * Reads C++ source as text, without compiling it, and lists the alarms it raises with place,
 * catalog, name and parameters. readSourceTree loads the sources, and scan gives them to a
 * Scanner, which wraps each in a File: the text with comments blanked, plus the brace pairs that
 * tell which function holds a position. The Scanner first collects the helpers that fill parameter
 * vectors, since the later pass looks them up. It then finds raising calls and passes them to
 * raiseAt, which resolves the name, if need be through callers in all files. Functions are known
 * by bare name only, without class or namespace.
 */
#include "AlarmRaiseScanner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace alarmscan {
namespace {

// Functions through which the code raises alarms, and the catalog each
// raises into. A new raise function (or a new AlarmInterface instance that
// calls send directly) is added here, so the test reads its raises.
struct RaiseFunction {
    const char* callee;
    const char* catalog;
    // Set for "raise", so that a free call such as the C library's raise(sig) is not taken for an
    // alarm.
    bool memberOnly;    // matched only as x->callee( or x.callee(
    int paramNameArg;   // >= 0: that argument is the one parameter's name, raised as a String
};
constexpr RaiseFunction kRaiseFunctions[] = {
    {"raiseAlarm", "PlexorAlarmCatalog", false, -1},
    {"raise", "PlexorAlarmCatalog", true, -1},
    {"authlog", "IMSAlarmCatalog", false, 1},
};

// Receivers of AlarmInterface::send and the catalog each was made for.
struct SendReceiver {
    // Compared with the last identifier before the -> or the dot, so
    // a->pPlexorAlarmInstance->send( is matched too.
    const char* receiver;
    const char* catalog;
};
constexpr SendReceiver kSendReceivers[] = {
    {"pGenericAlarmInstance", "GenericAlarmCatalog"},
    {"pPlexorAlarmInstance", "PlexorAlarmCatalog"},
};

// Spellings typeOf accepts inside a static_cast. The comparison is exact and is made after a
// leading std:: is dropped, so std::uint32_t is found as uint32_t; a type not listed here counts
// as String.
struct TypeName {
    const char* cpp;
    AlarmValue::ParamType type;
};
constexpr TypeName kTypeNames[] = {
    {"int", AlarmValue::Int},          {"int32_t", AlarmValue::Int},         {"short", AlarmValue::Int},
    {"unsigned", AlarmValue::UnsignedInt}, {"unsigned int", AlarmValue::UnsignedInt},
    {"uint32_t", AlarmValue::UnsignedInt}, {"uint16_t", AlarmValue::UnsignedInt},
    {"long", AlarmValue::Long},        {"long int", AlarmValue::Long},       {"int64_t", AlarmValue::Long},
    {"unsigned long", AlarmValue::UnsignedLong}, {"uint64_t", AlarmValue::UnsignedLong},
    {"size_t", AlarmValue::UnsignedLong}, {"float", AlarmValue::Float},   {"double", AlarmValue::Float},
    {"bool", AlarmValue::Boolean},     {"void*", AlarmValue::Ptr},
};

// The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte in a source
// can be.
bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Comments become spaces (line ends kept), literals stay.
std::string stripComments(const std::string& t)
{
    // The result keeps the length of the input, so an index or a line counted in it also holds for
    // the original text.
    std::string out = t;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            if (c == '"' && i > 0 && t[i - 1] == 'R') {  // raw string R"x(...)x"
                const size_t open = t.find('(', i);
                if (open == std::string::npos) break;
                // The delimiter between the quote and the parenthesis is part of the end mark: for
                // R"x(...)x" the text searched for is )x". Backslashes mean nothing in there,
                // hence the branch apart from ordinary literals.
                const std::string end = ")" + t.substr(i + 1, open - i - 1) + "\"";
                const size_t close = t.find(end, open);
                i = close == std::string::npos ? t.size() : close + end.size() - 1;
                continue;
            }
            for (++i; i < t.size() && t[i] != c; ++i)
                if (t[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            for (; i < t.size() && t[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const size_t end = t.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? t.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
            --i;
        }
    }
    return out;
}

// Index past a literal that starts at i.
size_t skipLiteral(const std::string& t, size_t i)
{
    // The character at i must be the opening quote, and the index returned is that of the closing
    // one: for "ab" starting at 0 it is 3. Callers rely on this, as their own ++i then moves past
    // the literal. An unterminated literal gives an index at or beyond the end of the text, which
    // ends their loops.
    const char q = t[i];
    for (++i; i < t.size() && t[i] != q; ++i)
        if (t[i] == '\\') ++i;
    return i;
}

// The index of the bracket that closes the one at open; npos when none.
size_t matchForward(const std::string& t, size_t open)
{
    // One counter serves all three kinds of bracket, and the one at open raises it to 1. In
    // f(a[1], {2}) the search from the first parenthesis goes 1, 2, 1, 2, 1, 0 and stops at the
    // last character.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            i = skipLiteral(t, i);
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) return i;
        }
    }
    return std::string::npos;
}

// Splits at commas outside brackets and literals: a, f(b, c), "x,y" gives three trimmed parts.
// Empty input gives no parts, but a trailing comma gives an empty last one, which tableColumn has
// to pass over.
std::vector<std::string> splitArgs(const std::string& inside)
{
    std::vector<std::string> args;
    int depth = 0;
    std::string cur;
    for (size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (c == '"' || c == '\'') {
            const size_t end = skipLiteral(inside, i);
            cur += inside.substr(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        if (c == ',' && depth == 0) {
            args.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!trim(cur).empty() || !args.empty()) args.push_back(trim(cur));
    return args;
}

// Contents of the string literals in an expression, without quotes and with escapes left as
// written. A conditional such as up ? "A" : "B" yields both, which is how one raise can carry
// several alarm names.
std::vector<std::string> literalsOf(const std::string& e)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < e.size(); ++i)
        if (e[i] == '"') {
            const size_t end = skipLiteral(e, i);
            out.push_back(e.substr(i + 1, end - i - 1));
            i = end;
        }
    return out;
}

bool isIdentifier(const std::string& e)
{
    return !e.empty() && !std::isdigit(static_cast<unsigned char>(e[0])) &&
           std::all_of(e.begin(), e.end(), isIdent);
}

// A parameter declaration ("const char* name") rather than an argument.
bool isDeclaration(const std::string& arg)
{
    // Needs a type followed by a space, * or & and then a name, so a lone identifier passed as an
    // argument does not match. callsOf uses this to drop the definitions and prototypes of the
    // function it looks for.
    static const std::regex decl(R"(^(const\s+)?[A-Za-z_][\w:<>]*(\s*[*&]+\s*|\s+)[A-Za-z_]\w*(\s*=.*)?$)");
    return std::regex_match(arg, decl);
}

// Works from the spelling alone: static_cast<std::uint32_t>(n) is UnsignedInt, 5u is UnsignedInt,
// -3 is Int, and a plain variable is String whatever its declared type.
AlarmValue::ParamType typeOf(const std::string& expression)
{
    const std::string e = trim(expression);
    if (e.rfind("static_cast<", 0) == 0) {
        const size_t close = e.find('>');
        // 12 is the length of "static_cast<".
        std::string t = trim(e.substr(12, close - 12));
        if (t.rfind("std::", 0) == 0) t = t.substr(5);
        // Brings "void *" to the form "void*" used in kTypeNames.
        t = std::regex_replace(t, std::regex(R"(\s+\*)"), "*");
        for (const TypeName& n : kTypeNames)
            if (t == n.cpp) return n.type;
        return AlarmValue::String;
    }
    if (e == "true" || e == "false") return AlarmValue::Boolean;
    static const std::regex number(R"(^-?(0[xX][0-9a-fA-F]+|[0-9]+)([uUlL]*)$)");
    std::smatch m;
    if (std::regex_match(e, m, number)) {
        std::string suffix = m[2];
        std::transform(suffix.begin(), suffix.end(), suffix.begin(), ::tolower);
        if (suffix == "u") return AlarmValue::UnsignedInt;
        if (suffix == "l") return AlarmValue::Long;
        if (suffix == "ul" || suffix == "lu") return AlarmValue::UnsignedLong;
        return AlarmValue::Int;
    }
    // Texts and anything whose type the scanner cannot see: numbers are
    // written with a cast at the raise so that their type shows.
    return AlarmValue::String;
}

struct Function {
    std::string name;
    std::vector<std::string> params;  // parameter names
    size_t bodyOpen = 0, bodyClose = 0;
};

// Turns A::B::f into f, since calls are searched for by the bare name.
std::string lastComponent(const std::string& qualified)
{
    const size_t at = qualified.rfind("::");
    return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

// Takes the last identifier once a default value and array brackets are cut off: "const char* name
// = nullptr" gives name, "int a[4]" gives a. tableColumn uses it for struct members as well.
std::string paramName(const std::string& decl)
{
    std::string d = decl;
    const size_t eq = d.find('=');
    if (eq != std::string::npos) d = d.substr(0, eq);
    d = trim(d);
    size_t e = d.size();
    while (e > 0 && d[e - 1] == ']') e = d.rfind('[', e - 1);
    size_t b = e;
    while (b > 0 && isIdent(d[b - 1])) --b;
    return d.substr(b, e - b);
}

// One source prepared for searching. All positions handed around by the Scanner are indexes into
// the text kept here, so they are meaningful only together with the File they came from.
class File {
public:
    File(const SourceFile& f) : path(f.path), text(stripComments(f.text))
    {
        std::vector<size_t> stack;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                // In 1'000 the quote stands between two hex digits. Taken as the start of a
                // character literal, it would swallow the braces up to the next quote and spoil
                // the pairing.
                if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])) &&
                    i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])))
                    continue;  // digit separator
                i = skipLiteral(text, i);
            } else if (c == '{') {
                stack.push_back(i);
            } else if (c == '}' && !stack.empty()) {
                braces.emplace_back(stack.back(), i);
                stack.pop_back();
            }
        }
        // Pairs are stored as they close, inner ones first. enclosing needs them in order of their
        // opening brace, both to stop early and to let the innermost match win.
        std::sort(braces.begin(), braces.end());
    }

    int lineOf(size_t pos) const { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n')); }

    // The innermost named function whose body holds pos.
    bool enclosing(size_t pos, Function& out) const
    {
        // With pairs sorted by opening brace, a later pair that still holds pos lies deeper, so
        // each hit replaces the one before. Blocks that functionAt rejects, such as an if or a
        // loop, leave the outer function in place. When nothing matches, out stays untouched.
        const std::pair<size_t, size_t>* best = nullptr;
        for (const auto& b : braces) {
            if (b.first > pos) break;
            if (b.second < pos) continue;
            Function f;
            if (functionAt(b.first, f)) {
                best = &b;
                out = f;
            }
        }
        return best != nullptr;
    }

    std::string path;
    std::string text;
    std::vector<std::pair<size_t, size_t>> braces;

private:
    // Decides whether the brace at open starts a function body by reading backwards from it. For
    // "void A::f(int n) const {" it drops const, finds the closing parenthesis, walks to its
    // partner and reads A::f, giving name f and parameter n. A struct, namespace, else or
    // initialiser brace has no parenthesis before it and is refused.
    bool functionAt(size_t open, Function& f) const
    {
        size_t e = open;
        static const char* const kTrailing[] = {"const", "override", "noexcept", "final", "mutable"};
        // Repeats until a pass removes nothing, because the qualifiers can be combined, as in
        // "const noexcept override". The isIdent test keeps a longer word that merely ends in one
        // of them intact.
        for (bool more = true; more;) {
            while (e > 0 && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
            more = false;
            for (const char* w : kTrailing) {
                const size_t n = std::char_traits<char>::length(w);
                if (e >= n && text.compare(e - n, n, w) == 0 && (e == n || !isIdent(text[e - n - 1]))) {
                    e -= n;
                    more = true;
                }
            }
        }
        if (e == 0 || text[e - 1] != ')') return false;
        int depth = 0;
        size_t p = e - 1;
        for (;; --p) {
            if (text[p] == ')') ++depth;
            if (text[p] == '(' && --depth == 0) break;
            // Must come before the --p of the loop: p is unsigned and would wrap around at the
            // start of the text.
            if (p == 0) return false;
        }
        size_t n = p;
        while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
        size_t b = n;
        while (b > 0 && (isIdent(text[b - 1]) || text[b - 1] == ':' || text[b - 1] == '~')) --b;
        const std::string name = lastComponent(text.substr(b, n - b));
        // Control statements look just like functions at this point. The empty name stands for
        // lambdas, where a ] precedes the parenthesis; code in a lambda is thus credited to the
        // named function around it.
        static const std::set<std::string> kStatements = {"if", "for", "while", "switch", "catch", "return", ""};
        if (kStatements.count(name)) return false;
        f.name = name;
        for (const std::string& a : splitArgs(text.substr(p + 1, e - 1 - p - 1))) f.params.push_back(paramName(a));
        f.bodyOpen = open;
        f.bodyClose = matchForward(text, open);
        return true;
    }
};

// One call found in a File, with its arguments already split and trimmed. The positions refer to
// that File's text.
struct Call {
    size_t at;       // start of the callee
    size_t open;     // its '('
    size_t close;    // its ')'
    std::vector<std::string> args;
};

// Calls of callee in a file (as a whole word); member calls only when asked.
std::vector<Call> callsOf(const File& f, const std::string& callee, bool memberOnly)
{
    std::vector<Call> calls;
    for (size_t at = f.text.find(callee); at != std::string::npos; at = f.text.find(callee, at + 1)) {
        const size_t end = at + callee.size();
        // With the check for the parenthesis below, this makes the match a whole word: looking for
        // "raise" finds neither "raiseAlarm(" nor "fooraise(".
        if (at > 0 && isIdent(f.text[at - 1])) continue;
        size_t open = end;
        while (open < f.text.size() && f.text[open] == ' ') ++open;
        if (open >= f.text.size() || f.text[open] != '(') continue;
        // Blanks before the parenthesis are accepted for ordinary calls but not for member calls.
        if (open != end && memberOnly) continue;
        const bool member = (at >= 2 && f.text.compare(at - 2, 2, "->") == 0) || (at >= 1 && f.text[at - 1] == '.');
        if (memberOnly && !member) continue;
        const size_t close = matchForward(f.text, open);
        if (close == std::string::npos) continue;
        Call c{at, open, close, splitArgs(f.text.substr(open + 1, close - open - 1))};
        // A first argument that reads as a declaration means this is the function's own head, not
        // a use of it.
        if (!c.args.empty() && isDeclaration(c.args[0])) continue;
        calls.push_back(std::move(c));
    }
    return calls;
}

class Scanner {
public:
    explicit Scanner(const std::vector<SourceFile>& sources)
    {
        for (const SourceFile& s : sources) files.emplace_back(s);
        // Has to run after all files are loaded and before run(), as a helper may be defined in a
        // different file from the raise that uses it.
        findParamHelpers();
    }

    // Meant for one call per Scanner: the result is moved out at the end.
    ScanResult run()
    {
        for (const File& f : files) {
            for (const RaiseFunction& r : kRaiseFunctions)
                for (const Call& c : callsOf(f, r.callee, r.memberOnly)) raiseAt(f, c, r.catalog, 0, 1, r.paramNameArg);
            for (const Call& c : callsOf(f, "send", true)) {
                // send is a common method name, so a call counts only when its second argument
                // mentions AlarmDefStruct::.
                if (c.args.size() < 2 || c.args[1].find("AlarmDefStruct::") == std::string::npos) continue;
                // callsOf was asked for member calls only, so either a dot or -> is certain to
                // stand before the name, and stepping back 1 or 2 characters lands on the end of
                // the receiver.
                size_t b = c.at - (f.text[c.at - 1] == '.' ? 1 : 2);
                size_t e = b;
                while (b > 0 && isIdent(f.text[b - 1])) --b;
                const std::string receiver = f.text.substr(b, e - b);
                const char* catalog = nullptr;
                for (const SendReceiver& s : kSendReceivers)
                    if (receiver == s.receiver) catalog = s.catalog;
                // An unknown receiver is reported rather than dropped, so that a new instance
                // cannot go unnoticed. For get()->send( the receiver is empty and is reported as
                // well. Calls inside a raise function are exempt.
                if (catalog == nullptr) {
                    if (!isForwarder(f, c)) unreadable(f, c, "an AlarmInterface whose catalog the scanner does not know ('" +
                                                                 receiver + "'): add it to kSendReceivers");
                    continue;
                }
                raiseAt(f, c, catalog, 0, 2, -1);
            }
        }
        return std::move(result);
    }

private:
    // A raise inside a raise function hands on its caller's alarm.
    bool isForwarder(const File& f, const Call& c) const
    {
        Function fn;
        if (!f.enclosing(c.at, fn)) return false;
        for (const RaiseFunction& r : kRaiseFunctions)
            if (fn.name == r.callee) return true;
        return fn.name == "send";
    }

    void unreadable(const File& f, const Call& c, const std::string& why)
    {
        result.unreadable.push_back(f.path + ":" + std::to_string(f.lineOf(c.at)) + ": " + why);
    }

    // Records one raise. nameArg is the index of the alarm name and firstParam that of the first
    // parameter argument; a paramNameArg of 0 or more replaces the latter, and only that argument
    // is then read for parameters.
    void raiseAt(const File& f, const Call& c, const char* catalog, size_t nameArg, size_t firstParam, int paramNameArg)
    {
        if (c.args.size() <= nameArg) return;
        std::vector<std::string> names;
        std::string why;
        Function fn;
        const bool inFunction = f.enclosing(c.at, fn);
        if (inFunction && isIdentifier(c.args[nameArg])) {
            const auto p = std::find(fn.params.begin(), fn.params.end(), c.args[nameArg]);
            // Here the name is a parameter of a raise function that passes it on. The calls of
            // that outer function are scanned in their own right, so resolving the name here would
            // count those alarms twice.
            if (p != fn.params.end() && isForwarder(f, c)) return;
        }
        // Names found before a failure are discarded with the local vector: a raise is either
        // recorded with all its names or listed as unreadable.
        if (!resolveNames(f, c.at, c.args[nameArg], names, why, 0)) {
            unreadable(f, c, why);
            return;
        }
        std::vector<ScannedParam> params;
        if (paramNameArg >= 0) {
            if (c.args.size() > static_cast<size_t>(paramNameArg))
                for (const std::string& n : literalsOf(c.args[paramNameArg])) params.push_back({n, AlarmValue::String});
        } else {
            for (size_t i = firstParam; i < c.args.size(); ++i) {
                // A bare identifier is taken for a vector filled earlier in the function, so the
                // code before the call is searched. Other arguments, such as {AlarmValue("Port",
                // 5u)}, carry their values inline.
                if (isIdentifier(c.args[i]) && inFunction)
                    collectVector(f, fn, c, c.args[i], params);
                else
                    collectValues(c.args[i], params);
            }
        }
        // A raise with two possible names becomes two entries that share place, catalog and
        // parameters.
        for (const std::string& n : names)
            result.raises.push_back({f.path + ":" + std::to_string(f.lineOf(c.at)), catalog, n, params});
    }

    // The alarm names an argument can carry.
    bool resolveNames(const File& f, size_t at, const std::string& expression, std::vector<std::string>& names,
                      std::string& why, int depth)
    {
        // Tries three sources in turn: literals in the expression, the arguments callers pass for
        // a parameter, and a column of a table. Names are appended, so recursive calls gather into
        // the same list.
        const std::string e = trim(expression);
        const auto lits = literalsOf(e);
        if (!lits.empty()) {
            names.insert(names.end(), lits.begin(), lits.end());
            return true;
        }
        // Depths 0 to 3 may still look at callers. The limit also ends the search when a function
        // passes its own parameter back to itself. Literals are checked first, so one found at
        // depth 4 still counts.
        if (depth > 3) {
            why = "alarm name '" + e + "' passed through too many calls";
            return false;
        }
        Function fn;
        if (isIdentifier(e) && f.enclosing(at, fn)) {
            const auto p = std::find(fn.params.begin(), fn.params.end(), e);
            if (p != fn.params.end()) {
                const size_t index = static_cast<size_t>(p - fn.params.begin());
                bool any = false;
                // Callers are sought in all files, and those with too few arguments, for instance
                // of a shorter overload, are passed over. One caller whose argument cannot be
                // resolved fails the whole name.
                for (const File& g : files)
                    for (const Call& c : callsOf(g, fn.name, false)) {
                        if (c.args.size() <= index) continue;
                        if (!resolveNames(g, c.at, c.args[index], names, why, depth + 1)) return false;
                        any = true;
                    }
                if (!any) why = "no caller of " + fn.name + " passes its alarm name '" + e + "'";
                return any;
            }
        }
        static const std::regex field(R"(^[A-Za-z_]\w*(\.|->)([A-Za-z_]\w*)$)");
        std::smatch m;
        if (std::regex_match(e, m, field) && tableColumn(f, m[2], names)) return true;
        why = "alarm name '" + e + "' is neither a literal, a parameter its callers fill, nor a table column";
        return false;
    }

    // The literals of one field in the initialisers of a table of structs.
    bool tableColumn(const File& f, const std::string& fieldName, std::vector<std::string>& names) const
    {
        // For struct Row { int level; const char* name; } and Row rows[] = {{1, "A"}, {2, "B"}},
        // the field name has index 1, and cell 1 of the rows gives A and B. Struct and table must
        // be in the same file as the raise.
        static const std::regex structHead(R"(struct\s+(\w+)\s*\{)");
        bool found = false;
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), structHead), end; it != end; ++it) {
            const std::string type = (*it)[1];
            // The pattern ends in the brace, so the last matched character is the opening one that
            // matchForward needs.
            const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
            const size_t close = matchForward(f.text, open);
            std::vector<std::string> members;
            std::stringstream body(f.text.substr(open + 1, close - open - 1));
            for (std::string decl; std::getline(body, decl, ';');)
                if (!trim(decl).empty()) members.push_back(paramName(decl));
            const auto m = std::find(members.begin(), members.end(), fieldName);
            if (m == members.end()) continue;
            const size_t index = static_cast<size_t>(m - members.begin());
            // Kept in a named variable because the regex iterator refers to it for as long as it
            // runs. The optional group tells an array from a single object.
            const std::regex instance("\\b" + type + R"(\s+\w+\s*(\[\s*\])?\s*=\s*\{)");
            for (std::sregex_iterator i(f.text.begin(), f.text.end(), instance); i != end; ++i) {
                const size_t o = static_cast<size_t>(i->position(0) + i->length(0) - 1);
                const std::string inside = f.text.substr(o + 1, matchForward(f.text, o) - o - 1);
                const bool array = (*i)[1].matched;
                // A single object gets its braces back so that it passes through the loop as a
                // table of one row.
                std::vector<std::string> rows = array ? splitArgs(inside) : std::vector<std::string>{"{" + inside + "}"};
                for (const std::string& row : rows) {
                    // Skips the empty part left by a trailing comma and rows not written as a
                    // braced list.
                    if (row.size() < 2 || row.front() != '{') continue;
                    const auto cells = splitArgs(row.substr(1, row.size() - 2));
                    if (cells.size() <= index) continue;
                    for (const std::string& l : literalsOf(cells[index])) names.push_back(l);
                    found = true;
                }
            }
        }
        return found;
    }

    // Finds values constructed by name anywhere in the text, including those inside push_back( or
    // a braced list.
    static void collectValues(const std::string& text, std::vector<ScannedParam>& params)
    {
        static const std::string kMaker = "AlarmValue(";
        for (size_t at = text.find(kMaker); at != std::string::npos; at = text.find(kMaker, at + 1)) {
            if (at > 0 && isIdent(text[at - 1])) continue;
            const size_t open = at + kMaker.size() - 1;
            addValue(splitArgs(text.substr(open + 1, matchForward(text, open) - open - 1)), params);
        }
    }

    static void addValue(const std::vector<std::string>& args, std::vector<ScannedParam>& params)
    {
        if (args.size() < 2) return;
        const auto names = literalsOf(args[0]);
        // The name must be exactly one literal that begins the argument; anything else is ignored.
        // The count is tested first, which guarantees that front() is not called on an empty
        // string.
        if (names.size() != 1 || trim(args[0]).front() != '"') return;
        // (name, text, unused, display name) keeps a long text whole.
        params.push_back({names[0], args.size() == 4 ? AlarmValue::String : typeOf(args[1])});
    }

    // Parameters gathered into a vector before the raise: its initialiser,
    // emplace_back and push_back, and helpers that fill it.
    void collectVector(const File& f, const Function& fn, const Call& c, const std::string& var,
                       std::vector<ScannedParam>& params)
    {
        // The search starts at the function body and moves up to the end of the latest
        // raise-function call before this one. In a function that builds and raises twice, the
        // second raise thus does not pick up the values of the first.
        size_t from = fn.bodyOpen;
        for (const RaiseFunction& r : kRaiseFunctions)
            for (const Call& other : callsOf(f, r.callee, r.memberOnly))
                if (other.close < c.at && other.close > from) from = other.close;
        const std::string window = f.text.substr(from, c.at - from);
        // Values are appended by form: constructed ones, then emplace_back, then helpers. The list
        // therefore need not follow the order in the source.
        collectValues(window, params);
        const std::string emplace = var + ".emplace_back(";
        for (size_t at = window.find(emplace); at != std::string::npos; at = window.find(emplace, at + 1)) {
            const size_t open = at + emplace.size() - 1;
            addValue(splitArgs(window.substr(open + 1, matchForward(window, open) - open - 1)), params);
        }
        // A call of a known helper adds all the parameters that helper can fill, whatever branches
        // it has inside.
        for (const auto& [helper, helperParams] : paramHelpers)
            for (size_t at = window.find(helper + "("); at != std::string::npos; at = window.find(helper + "(", at + 1))
                if (at == 0 || !isIdent(window[at - 1])) params.insert(params.end(), helperParams.begin(), helperParams.end());
    }

    // Functions that take a std::vector<AlarmValue>& and fill it. The
    // pattern is matched only on the head around each mention of the type:
    // matched over whole files it took a minute of the suite's run.
    void findParamHelpers()
    {
        static const std::string kType = "std::vector<AlarmValue>";
        static const std::regex head(R"((\w+)\s*\(([^()]*std::vector<AlarmValue>\s*&\s*(\w+)[^()]*)\)\s*(const)?\s*\{)");
        for (const File& f : files) {
            const std::string& t = f.text;
            size_t lastStart = std::string::npos;
            for (size_t k = t.find(kType); k != std::string::npos; k = t.find(kType, k + 1)) {
                // The nearest parenthesis before the type must open and the nearest after it must
                // close; otherwise the mention is not in a plain parameter list and the regex is
                // not tried.
                const size_t open = t.find_last_of("()", k);
                const size_t close = t.find_first_of("()", k);
                if (open == std::string::npos || t[open] != '(' || close == std::string::npos || t[close] != ')') continue;
                size_t start = open;
                while (start > 0 && std::isspace(static_cast<unsigned char>(t[start - 1]))) --start;
                const size_t nameEnd = start;
                while (start > 0 && isIdent(t[start - 1])) --start;
                const size_t brace = t.find('{', close);
                // lastStart stops a head that mentions the type twice from being examined twice.
                if (start == nameEnd || start == lastStart || brace == std::string::npos) continue;
                lastStart = start;
                std::smatch m;
                const std::string headText = t.substr(start, brace + 1 - start);
                if (!std::regex_match(headText, m, head)) continue;
                const std::string body = t.substr(brace, matchForward(t, brace) - brace + 1);
                std::vector<ScannedParam> filled;
                collectValues(body, filled);
                // Group 3 is the name the helper gives its vector parameter, so only emplace_back
                // on that vector counts.
                const std::string emplace = std::string(m[3]) + ".emplace_back(";
                for (size_t at = body.find(emplace); at != std::string::npos; at = body.find(emplace, at + 1)) {
                    const size_t o = at + emplace.size() - 1;
                    addValue(splitArgs(body.substr(o + 1, matchForward(body, o) - o - 1)), filled);
                }
                if (!filled.empty()) paramHelpers[m[1]] = filled;
            }
        }
    }

    std::vector<File> files;
    std::map<std::string, std::vector<ScannedParam>> paramHelpers;
    ScanResult result;
};

}  // namespace

// The Scanner lives for this one call, which suits run() giving its result away.
ScanResult scan(const std::vector<SourceFile>& files) { return Scanner(files).run(); }

// Returns the .cpp and .h files below root with paths relative to it. A root that cannot be opened
// makes the iterator throw filesystem_error.
std::vector<SourceFile> readSourceTree(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Depth 0 means directly under root: tests or build-x there is not entered, while
            // src/tests is. Directories beginning with a dot are left out at every depth.
            if (it.depth() == 0 && (name == "tests" || name == "bench" || name.rfind("build", 0) == 0))
                it.disable_recursion_pending();
            if (name[0] == '.') it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.push_back({fs::relative(it->path(), root).string(), text.str()});
    }
    // Directory iteration has no defined order, so sorting keeps the order of the results the same
    // from one machine to the next.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

}  // namespace alarmscan
