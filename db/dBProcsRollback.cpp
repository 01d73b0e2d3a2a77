#include "db/dBProcs.h"

void dBProcs::DbRollback(dbl::Connector& connector)
{
    try {
        connector.rollbackTransaction();
        // The success goes out at the error level too, beside the failure it follows.
        traceError("dBProcs::dbRollback - Rollback successful");
    } catch (const odbc::SQLException& e) {
        traceError(std::string("dBProcs::dbRollback - SQL Exception") + e.what());
    } catch (...) {
        traceError("dBProcs::dbRollback - Rollback Failed");
    }
}
