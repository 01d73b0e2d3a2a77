// Clearing what an earlier run of this node left in the database. The
// certificate-tracking and remote-destination procedures own these
// clean-ups; until they are wired here, each leaves a trace line.

#include "db/dBProcs.h"
#include "db/dBProcsStartup.h"

void dBProcsStartup::cleanupCertTrackState(dBProcs& procs)
{
    procs.traceLine(false, [](CtiLogStream& t) { t << "dBProcs::open - CleanupCertTrackState not wired in"; });
}

void dBProcsStartup::cleanupIsActiveRd(dBProcs& procs)
{
    procs.traceLine(false, [](CtiLogStream& t) { t << "dBProcs::open - CleanupIsActiveRd not wired in"; });
}
