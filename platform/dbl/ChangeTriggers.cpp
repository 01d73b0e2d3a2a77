#include "platform/dbl/ChangeTriggers.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "platform/dbl/SchemaLoader.h"
#include "platform/dbl/SqlText.h"

namespace dbl {
namespace detail {
extern const std::string_view kWatchedTables;
extern const std::string_view kChangesSqlite;
extern const std::string_view kChangesPostgres;
}

namespace {

bool isName(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// One column's value in the record form, from a row variable ("NEW"/"OLD").
std::string valueOf(const std::string& row, const WatchedColumn& column)
{
    const std::string c = row + "." + column.name;
    if (column.flag)
        return "CASE WHEN " + c + " IS NULL THEN 'NULL' WHEN lower(CAST(" + c
               + " AS TEXT)) IN ('1', 't', 'true') THEN 't' ELSE 'f' END";
    return "CASE WHEN " + c + " IS NULL THEN 'NULL' ELSE replace(replace(replace(CAST(" + c
           + " AS TEXT), '&', '&amp;'), '<', '&lt;'), '>', '&gt;') END";
}

std::string imageOf(const std::string& row, const WatchedTable& table)
{
    if (table.columns.empty())
        return "''";
    std::string image;
    for (const WatchedColumn& column : table.columns) {
        if (!image.empty())
            image += " || ";
        image += "'<" + column.name + ">' || " + valueOf(row, column) + " || '</" + column.name + ">'";
    }
    return image;
}

const char* kSqliteNow = "CAST(strftime('%s', 'now') AS INTEGER)";
const char* kPostgresNow = "CAST(floor(extract(epoch FROM clock_timestamp())) AS BIGINT)";

std::string subscribed(const WatchedTable& t)
{
    return "EXISTS (SELECT 1 FROM PlexorChangeClient WHERE tablename = " + sql::quoteLiteral(t.name) + ")";
}

// SQLite keeps every trigger's parse tree in each connection's schema, so
// its images are one json_object call each: a column costs a name and a
// cast there, not the escaping expressions, which the reader applies.
std::string sqliteImageOf(const std::string& row, const WatchedTable& table)
{
    if (table.columns.empty())
        return "''";
    std::string image = "json_object(";
    for (const WatchedColumn& column : table.columns) {
        if (image.back() != '(')
            image += ", ";
        image += "'" + column.name + "', "
                 + (column.flag ? valueOf(row, column) : "CAST(" + row + "." + column.name + " AS TEXT)");
    }
    return image + ")";
}

// The pending rows of a change are written once, for every table, by the
// change table's own trigger.
const char* kSqlitePendingTrigger =
    "CREATE TRIGGER plexorchange_pending AFTER INSERT ON PlexorChange FOR EACH ROW BEGIN "
    "INSERT INTO PlexorChangePending (changeid, client) SELECT NEW.id, client FROM PlexorChangeClient "
    "WHERE tablename = NEW.tablename; END";

void sqliteTriggers(const WatchedTable& t, std::vector<std::string>& out)
{
    struct Kind {
        const char* suffix;
        const char* event;
        const char* action;
        bool oldImage, newImage;
    };
    const Kind kinds[] = {{"i", "INSERT", "I", false, true}, {"u", "UPDATE", "U", true, true},
                          {"d", "DELETE", "D", true, false}};
    const std::string name = sql::quoteLiteral(t.name);
    for (const Kind& k : kinds) {
        std::string s = "CREATE TRIGGER plexorchange_" + t.name + "_" + k.suffix + " AFTER " + k.event + " ON " + t.name
                        + " FOR EACH ROW WHEN " + subscribed(t) + " BEGIN "
                        + "INSERT INTO PlexorChange (tablename, action, changetime, oldimage, newimage) VALUES ("
                        + name + ", '" + k.action + "', " + kSqliteNow + ", "
                        + (k.oldImage ? sqliteImageOf("OLD", t) : std::string("NULL")) + ", "
                        + (k.newImage ? sqliteImageOf("NEW", t) : std::string("''")) + "); END";
        out.push_back(s);
    }
}

void postgresTriggers(const WatchedTable& t, std::vector<std::string>& out)
{
    const std::string name = sql::quoteLiteral(t.name);
    const std::string function = "plexorchange_" + t.name;
    out.push_back("CREATE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql AS $plexor$ "
                  "DECLARE act TEXT; oldi TEXT; newi TEXT := ''; cid BIGINT; "
                  "BEGIN "
                  "IF NOT " + subscribed(t) + " THEN RETURN NULL; END IF; "
                  "IF TG_OP = 'INSERT' THEN act := 'I'; ELSIF TG_OP = 'UPDATE' THEN act := 'U'; ELSE act := 'D'; END IF; "
                  "IF TG_OP <> 'INSERT' THEN oldi := " + imageOf("OLD", t) + "; END IF; "
                  "IF TG_OP <> 'DELETE' THEN newi := " + imageOf("NEW", t) + "; END IF; "
                  "INSERT INTO PlexorChange (tablename, action, changetime, oldimage, newimage) VALUES ("
                  + name + ", act, " + kPostgresNow + ", oldi, newi) RETURNING id INTO cid; "
                  "INSERT INTO PlexorChangePending (changeid, client) SELECT cid, client FROM PlexorChangeClient "
                  "WHERE tablename = " + name + "; "
                  "RETURN NULL; END $plexor$");
    out.push_back("CREATE TRIGGER " + function + " AFTER INSERT OR UPDATE OR DELETE ON " + t.name
                  + " FOR EACH ROW EXECUTE FUNCTION " + function + "()");
}

// A JSON object of names and texts (or nulls), as json_object writes one,
// read in the record form; false when it is not one.
class JsonImage {
public:
    explicit JsonImage(const std::string& text) : mText(text) {}

    bool read(std::string& out)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return atEnd();
        do {
            std::string name, value;
            if (!text(name) || !isName(name) || !take(':') || !valueText(value))
                return false;
            out += "<" + name + ">";
            for (char c : value)
                out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
            out += "</" + name + ">";
        } while (take(','));
        return take('}') && atEnd();
    }

private:
    void blanks()
    {
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt])))
            ++mAt;
    }
    bool take(char c)
    {
        blanks();
        if (mAt >= mText.size() || mText[mAt] != c)
            return false;
        ++mAt;
        return true;
    }
    bool atEnd()
    {
        blanks();
        return mAt == mText.size();
    }
    bool valueText(std::string& out)
    {
        blanks();
        if (mText.compare(mAt, 4, "null") == 0) {
            mAt += 4;
            out = "NULL";
            return true;
        }
        return text(out);
    }
    bool hex4(uint32_t& unit)
    {
        if (mText.size() - mAt < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = mText[mAt++];
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'a' && c <= 'f')                   ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')                   ? c - 'A' + 10
                                                                         : -1;
            if (digit < 0)
                return false;
            unit = unit * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }
    static void utf8(uint32_t code, std::string& out)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool escape(std::string& out)
    {
        if (mAt >= mText.size())
            return false;
        const char c = mText[mAt++];
        const char* plain = "\"\\/bfnrt";
        const char* meant = "\"\\/\b\f\n\r\t";
        if (const char* at = std::strchr(plain, c); at && c != '\0') {
            out += meant[at - plain];
            return true;
        }
        uint32_t unit = 0;
        if (c != 'u' || !hex4(unit))
            return false;
        if (unit >= 0xD800 && unit < 0xDC00) {
            uint32_t low = 0;
            if (mText.compare(mAt, 2, "\\u") != 0)
                return false;
            mAt += 2;
            if (!hex4(low) || low < 0xDC00 || low >= 0xE000)
                return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            return false;
        }
        utf8(unit, out);
        return true;
    }
    bool text(std::string& out)
    {
        if (!take('"'))
            return false;
        while (mAt < mText.size()) {
            const char c = mText[mAt++];
            if (c == '"')
                return true;
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else {
                out += c;
            }
        }
        return false;
    }

    const std::string& mText;
    size_t mAt = 0;
};

} // namespace

std::string ChangeTriggers::recordImage(const std::string& stored)
{
    const size_t first = stored.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || stored[first] != '{')
        return stored;
    std::string image;
    return JsonImage(stored).read(image) ? image : stored;
}

std::vector<WatchedTable> ChangeTriggers::parse(const std::string& list)
{
    std::vector<WatchedTable> tables;
    std::istringstream lines(list);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        WatchedTable table;
        if (!(words >> table.name))
            continue;
        std::string word;
        while (words >> word) {
            WatchedColumn column;
            column.flag = word.back() == '!';
            column.name = column.flag ? word.substr(0, word.size() - 1) : word;
            if (!isName(column.name))
                throw std::invalid_argument("watched tables, line " + std::to_string(number) + ": bad column " + word);
            table.columns.push_back(column);
        }
        if (!isName(table.name))
            throw std::invalid_argument("watched tables, line " + std::to_string(number) + ": bad table " + table.name);
        tables.push_back(std::move(table));
    }
    return tables;
}

const std::vector<WatchedTable>& ChangeTriggers::watchedTables()
{
    static const std::vector<WatchedTable> tables = parse(std::string(detail::kWatchedTables));
    return tables;
}

const WatchedTable* ChangeTriggers::find(const std::string& table)
{
    for (const WatchedTable& t : watchedTables())
        if (t.name == table)
            return &t;
    return nullptr;
}

std::vector<std::string> ChangeTriggers::statements(DriverKind driver)
{
    if (driver == DriverKind::Other)
        throw odbc::SQLException("Change notification needs SQLite or PostgreSQL", "HYC00");
    const bool sqlite = driver == DriverKind::SQLite;
    std::vector<std::string> out = sql::splitStatements(sqlite ? detail::kChangesSqlite : detail::kChangesPostgres);
    if (sqlite)
        out.push_back(kSqlitePendingTrigger);
    for (const WatchedTable& t : watchedTables()) {
        if (sqlite)
            sqliteTriggers(t, out);
        else
            postgresTriggers(t, out);
        out.push_back("INSERT INTO PlexorChangeTable (tablename) VALUES (" + sql::quoteLiteral(t.name) + ")");
    }
    return out;
}

void ChangeTriggers::install(Connector& connector)
{
    SchemaLoader::runStatements(connector, statements(connector.driverKind()));
}

} // namespace dbl
