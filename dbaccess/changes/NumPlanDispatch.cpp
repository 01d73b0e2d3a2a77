// Numbering-plan records go to the numbering-plan handler, which reaches the
// processes through the query process.

#include "dbaccess/changes/NumPlanChanges.h"
#include "dbaccess/changes/CTIDbChangeNotify.h"

bool CTIDbChangeNotify::ProcessDbChangeForNumPlan(CDBString& change)
{
    if (!mpProcessCTIDb)
        return false;
    dbaccess::DbNumPlanSink sink(*mpProcessCTIDb, mDb);
    return dbaccess::ProcessDbChangeForNumPlan(change, sink, CtiTrace);
}
