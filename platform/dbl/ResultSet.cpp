/*
 * Holds a query's rows in memory and walks them with a cursor that starts before the first row, so
 * next() must return true before a value is read. Reads by name are turned into column numbers by
 * findColumn, and the typed reads all go through cell(), which checks cursor and column and notes
 * whether the value was NULL.
 */
#include "platform/dbl/ResultSet.h"

#include <cctype>
#include <climits>

#include "platform/dbl/DblUtil.h"

namespace odbc {
namespace {

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

ResultSet::ResultSet(std::vector<std::string> columnNames, std::vector<Row> rows)
    : mNames(std::move(columnNames)), mRows(std::move(rows))
{
    // For columns "Name" and "NAME" both spellings find column 1; the second can be read by its
    // number only.
    for (size_t i = 0; i < mNames.size(); ++i)
        mIndex.emplace(lowerAscii(mNames[i]), static_cast<int>(i + 1));   // the first of equal names wins
}

bool ResultSet::next()
{
    // The cursor stops at the row count: with two rows it goes from -1 to 0, 1 and 2, and further
    // calls stay at 2 and return false.
    if (!isAfterLast())
        ++mCursor;
    return !isAfterLast();
}

std::string ResultSet::getColumnName(int column) const
{
    if (column < 1 || column > getColumnCount())
        throw SQLException("Column index " + std::to_string(column) + " out of range", "07009");
    return mNames[column - 1];
}

int ResultSet::findColumn(const std::string& name) const
{
    const auto it = mIndex.find(lowerAscii(name));
    if (it == mIndex.end())
        throw SQLException("Column not found: " + name, "S0022");
    return it->second;
}

// The reference points into mRows and lives as long as the result set. isNull() comes through here
// too, so it also changes what wasNull() reports.
const std::optional<std::string>& ResultSet::cell(int column) const
{
    if (mCursor < 0 || isAfterLast())
        throw SQLException("No current row", "24000");
    if (column < 1 || column > getColumnCount())
        throw SQLException("Column index " + std::to_string(column) + " out of range", "07009");
    const auto& value = mRows[mCursor][column - 1];
    mWasNull = !value.has_value();
    return value;
}

std::string ResultSet::getString(int column) const
{
    const auto& value = cell(column);
    return value ? *value : std::string();
}

long long ResultSet::getLong(int column) const
{
    const auto& value = cell(column);
    if (!value)
        return 0;
    long long number = 0;
    if (!dbl::util::parseInteger(*value, number))
        throw SQLException("Column " + mNames[column - 1] + " does not hold an integer", "22018");
    return number;
}

int ResultSet::getInt(int column) const
{
    // A NULL arrives as 0 and passes; 2147483648 fits getLong but throws 22003 here.
    const long long number = getLong(column);
    if (number < INT_MIN || number > INT_MAX)
        throw SQLException("Column " + mNames[column - 1] + " holds an integer out of range", "22003");
    return static_cast<int>(number);
}

bool ResultSet::getBoolean(int column) const
{
    const auto& value = cell(column);
    if (!value)
        return false;
    // Empty text counts as false, while any word or number not listed, such as "2", throws.
    const std::string v = lowerAscii(*value);
    if (v == "1" || v == "t" || v == "true" || v == "y" || v == "yes")
        return true;
    if (v == "0" || v == "f" || v == "false" || v == "n" || v == "no" || v.empty())
        return false;
    throw SQLException("Column " + mNames[column - 1] + " does not hold a boolean", "22018");
}

bool ResultSet::isNull(int column) const { return !cell(column).has_value(); }

} // namespace odbc
