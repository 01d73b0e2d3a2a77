#pragma once
// What the cache process's handlers share: the processes they answer, the
// result codes, and the two levels of their own trace lines.

#include <cstdint>

#include "dbaccess/cache/CTIDbAccess.h"
#include "dbaccess/cache/CacheTrace.h"

namespace dbaccess {

inline constexpr const char* kManagerProcess = "Plexor";
inline constexpr const char* kQueryProcess = "Db";
inline constexpr const char* kDeviceLineMgrProcess = "CTIDeviceLineMgr";

// The server's category at the application level of the system log.
constexpr unsigned kCacheAppTraceMask = 0x40800;

constexpr uint32_t kCacheGeneralFailure = 0x8CCC0000;
constexpr uint32_t kCacheUserUnknown = 0x8CCC005F;

// A signal's login id as the caches key it.
inline CTIDB_LoginUserId loginIdOf(const CCtiApiLoginUserId& id)
{
    return CTIDB_LoginUserId(static_cast<const wchar_t*>(id), id.length());
}

}  // namespace dbaccess

template <class Build>
void CTIDbAccess::traceDetailed(Build&& build)
{
    dbaccess::traceLine(CtiTrace, dbaccess::Level::Detailed, build);
}

template <class Build>
void CTIDbAccess::traceError(Build&& build)
{
    dbaccess::traceLine(CtiTrace, dbaccess::Level::Error, build);
}
