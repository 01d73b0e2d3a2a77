#include "db/dBProcs.h"

void dBProcs::traceDetail(const std::string& text)
{
    CtiTrace.mSdiTraceDetailed = true;
    CtiTrace << text;
    WriteTraceToFile(CtiTrace);
}

void dBProcs::traceError(const std::string& text)
{
    CtiTrace.mSdiTraceError = true;
    CtiTrace << text;
    WriteTraceToFile(CtiTrace);
}
