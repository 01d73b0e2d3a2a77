#pragma once
// Reading SQL text as tokens that matter to the layer: quoted texts, quoted
// names and comments are passed over whole, so nothing inside them is ever
// taken for a statement end, a parameter marker or a function name.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbl::sql {

// Statements of a script, split at ';' outside quotes and comments; comments
// are dropped and empty statements left out.
std::vector<std::string> splitStatements(std::string_view script);

// The text with every parameter marker '?' replaced by what `render` gives
// for it (called with the marker's index, counted from 1).
std::string replaceMarkers(std::string_view statement, const std::function<std::string(int)>& render);

// The text with the name `from` (any letter case, outside quotes, directly
// followed by '(' after optional blanks) written as `to`.
std::string renameFunction(std::string_view statement, std::string_view from, std::string_view to);

// A text as an SQL literal: single quotes, inner quotes doubled.
std::string quoteLiteral(std::string_view text);

} // namespace dbl::sql
