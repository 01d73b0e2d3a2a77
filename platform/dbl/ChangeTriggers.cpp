#include "platform/dbl/ChangeTriggers.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "platform/dbl/SchemaLoader.h"
#include "platform/dbl/SqlText.h"

namespace dbl {
namespace detail {
extern const std::string kWatchedTables;
extern const std::string kChangesSqlite;
extern const std::string kChangesPostgres;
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
                        + (k.oldImage ? imageOf("OLD", t) : std::string("NULL")) + ", "
                        + (k.newImage ? imageOf("NEW", t) : std::string("''")) + "); "
                        // The change just written holds the highest id: SQLite has one writer at a time.
                        + "INSERT INTO PlexorChangePending (changeid, client) SELECT (SELECT max(id) FROM PlexorChange), "
                          "client FROM PlexorChangeClient WHERE tablename = "
                        + name + "; END";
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

} // namespace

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
    static const std::vector<WatchedTable> tables = parse(detail::kWatchedTables);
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
