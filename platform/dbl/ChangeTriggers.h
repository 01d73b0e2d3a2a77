#pragma once
// The change-notification side of the configuration schema: the watched
// tables with the columns their change records carry (db/schema's declared
// list), and the triggers that append a row to the change table for every
// insert, update and delete of such a table. The triggers differ by driver;
// read through recordImage, both give the same images:
//   old image (updates and deletes)  "<col>value</col>..."
//   new image (inserts and updates)  "<col>value</col>..."; empty on a delete
// with "<", ">" and "&" escaped in values, an SQL NULL as the text NULL, and
// flag columns as t or f. PostgreSQL's triggers write that form; SQLite's
// write a JSON object of the columns' texts, which costs each connection
// far less schema memory.

#include <string>
#include <vector>

#include "platform/dbl/Connector.h"

namespace dbl {

struct WatchedColumn {
    std::string name;   // the element name, as the handlers read it
    bool flag = false;  // written t or f
};

struct WatchedTable {
    std::string name;   // lower case, as subscribed
    std::vector<WatchedColumn> columns;
};

class ChangeTriggers {
public:
    static const std::vector<WatchedTable>& watchedTables();
    // Null when the table is not watched (names compared as given).
    static const WatchedTable* find(const std::string& table);

    // The change tables and every watched table's triggers, in one transaction.
    static void install(Connector& connector);
    // The statements install runs, for one driver.
    static std::vector<std::string> statements(DriverKind driver);

    // A stored image in the record form: a JSON object of texts and nulls
    // becomes its elements; any other text (the record form itself, an
    // empty image) is returned as stored, and so is a malformed object.
    static std::string recordImage(const std::string& stored);

    // Reads the declared list; throws std::invalid_argument on a malformed line.
    static std::vector<WatchedTable> parse(const std::string& list);
};

} // namespace dbl
