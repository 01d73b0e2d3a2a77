/*
 * Cuts SQL text into code, quoted text and comments, so that a semicolon, a marker or a function
 * name counts only where it stands in code. scan() does the cutting, and splitStatements,
 * replaceMarkers and renameFunction each treat the pieces in a visitor of their own. quoteLiteral
 * stands apart and turns plain text into a literal.
 */
#include "platform/dbl/SqlText.h"

#include <cctype>

namespace dbl::sql {
namespace {

enum class Piece { Code, Quoted, Comment };

// Calls visit(piece, text) for consecutive pieces of the statement.
template <typename Visit>
void scan(std::string_view s, Visit visit)
{
    size_t i = 0;
    // Code is not passed on at once: it gathers from codeStart until a quote, a comment or the end
    // of the text flushes it. An empty stretch gives no piece.
    size_t codeStart = 0;
    const auto flushCode = [&](size_t end) {
        if (end > codeStart)
            visit(Piece::Code, s.substr(codeStart, end - codeStart));
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            flushCode(i);
            size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == c) {
                    // A doubled quote is part of the text, so 'it''s' is one piece. A quote that
                    // is never closed runs to the end.
                    if (j + 1 < s.size() && s[j + 1] == c) { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
            visit(Piece::Quoted, s.substr(i, j - i));
            i = codeStart = j;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            flushCode(i);
            // The newline is left out of the comment and begins the next code piece, so it still
            // parts the words around it.
            size_t j = s.find('\n', i);
            j = (j == std::string_view::npos) ? s.size() : j;
            visit(Piece::Comment, s.substr(i, j - i));
            i = codeStart = j;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            flushCode(i);
            size_t j = s.find("*/", i + 2);
            j = (j == std::string_view::npos) ? s.size() : j + 2;
            visit(Piece::Comment, s.substr(i, j - i));
            i = codeStart = j;
        } else {
            ++i;
        }
    }
    flushCode(s.size());
}

bool blankOnly(const std::string& s)
{
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

std::vector<std::string> splitStatements(std::string_view script)
{
    std::vector<std::string> out;
    std::string current;
    const auto finish = [&] {
        // Drops what lies between two semicolons in a row or after the last one when it is only
        // blanks or comments.
        if (!blankOnly(current))
            out.push_back(current);
        current.clear();
    };
    scan(script, [&](Piece piece, std::string_view text) {
        if (piece == Piece::Comment) {
            current += ' ';
            return;
        }
        if (piece == Piece::Quoted) {
            current += text;
            return;
        }
        for (char c : text) {
            if (c == ';')
                finish();
            else
                current += c;
        }
    });
    // The last statement needs no semicolon after it.
    finish();
    return out;
}

std::string replaceMarkers(std::string_view statement, const std::function<std::string(int)>& render)
{
    std::string out;
    int index = 0;
    scan(statement, [&](Piece piece, std::string_view text) {
        if (piece != Piece::Code) {
            out += text;
            return;
        }
        for (char c : text) {
            if (c == '?')
                out += render(++index);
            else
                out += c;
        }
    });
    return out;
}

std::string renameFunction(std::string_view statement, std::string_view from, std::string_view to)
{
    std::string out;
    scan(statement, [&](Piece piece, std::string_view text) {
        if (piece != Piece::Code) {
            out += text;
            return;
        }
        size_t i = 0;
        while (i < text.size()) {
            // A name must start at a word boundary and fit in what is left, which also keeps
            // text[i + k] in range. For the name "lower", "my_lower(x)" is not matched because an
            // underscore stands before it.
            const bool starts = (i == 0 || !nameChar(text[i - 1])) && text.size() - i >= from.size();
            bool match = starts;
            for (size_t k = 0; match && k < from.size(); ++k)
                match = std::tolower(static_cast<unsigned char>(text[i + k]))
                        == std::tolower(static_cast<unsigned char>(from[k]));
            if (match) {
                size_t j = i + from.size();
                // Only a call is renamed: "lower (x)" matches past the blank, but a column named
                // "lower" or a longer name such as "lower2(" does not.
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                    ++j;
                match = j < text.size() && text[j] == '(';
            }
            if (match) {
                out += to;
                // Skips the old name alone; the blanks and the parenthesis are copied by the next
                // rounds. The new name is not scanned again, so it may contain the old one.
                i += from.size();
            } else {
                out += text[i++];
            }
        }
    });
    return out;
}

std::string quoteLiteral(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        // Doubles each single quote, so it's becomes 'it''s' and scan() reads it back as one
        // quoted piece.
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

} // namespace dbl::sql
