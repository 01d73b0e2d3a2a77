#pragma once
// What the status-table tests share: a private root whose shared-memory
// objects of the three tables are removed at the end, raw views of those
// objects, a capture of the SDI trace with the binding installed, and a
// child process that serves commands (the lock belongs to a process).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SDITrace/SDIBase.h"
#include "SDITrace/SDIGOFSingleton.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxTrace.h"
#include "tests/serviceability/pi/PiTestSupport.h"

namespace vtxtest {

using pitest::Child;
using pitest::fileBytes;
using pitest::u32;

// A private root; every shared-memory object of the three tables under it
// is removed when it ends.
class TableRoot {
public:
    TableRoot() = default;
    ~TableRoot()
    {
        plexor::test::ScopedEnv at("PLEXOR_ROOT", mRoot.path().c_str());
        for (const char* base : {kPlexorProviderTableName, kPlexorDeviceTableName, kPlexorLineTableName}) {
            ::shm_unlink(plexorShmName(std::string(base) + "INFOFILE").c_str());
            for (int i = 0; i < 4; ++i) ::shm_unlink(plexorShmName(base + std::to_string(i)).c_str());
        }
    }
    std::string file(const std::string& absolute) const { return mRoot.file(absolute); }
    const std::string& path() const { return mRoot.path(); }

private:
    pitest::PrivateRoot mRoot;
};

// The bytes of a shared-memory object (its name as the table resolved it).
inline std::vector<uint8_t> shmBytes(const std::string& name)
{
    std::vector<uint8_t> out;
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return out;
    struct stat st {};
    ::fstat(fd, &st);
    out.resize(static_cast<size_t>(st.st_size));
    if (!out.empty() && ::pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) out.clear();
    ::close(fd);
    return out;
}

inline int32_t i32(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(u32(b, at)); }

inline std::string text(const std::vector<uint8_t>& b, size_t at, size_t n)
{
    if (at + n > b.size()) return "<out>";
    return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), n));
}

// True when every byte of a field after its text is zero.
inline bool zeroTail(const std::vector<uint8_t>& b, size_t at, size_t n)
{
    const size_t len = text(b, at, n).size();
    for (size_t k = at + len; k < at + n; ++k)
        if (b[k] != 0) return false;
    return true;
}

// Writes a 32-bit value into a shared-memory object at an offset.
inline bool poke(const std::string& name, size_t at, int32_t value)
{
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) return false;
    const bool ok = ::pwrite(fd, &value, sizeof value, static_cast<off_t>(at)) == sizeof value;
    ::close(fd);
    return ok;
}

// The SDI trace's lines while it lives, with the binding installed.
class SdiCapture : public SDIBase {
public:
    SdiCapture() : SDIBase("vtxtest", 0) { SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, this); }
    bool writef(const SDILine& l, const char* format, va_list args) override
    {
        char line[4096];
        vsnprintf(line, sizeof line, format, args);
        std::lock_guard<std::mutex> guard(mLock);
        mLines.push_back({static_cast<int>(l.mask), line});
        return true;
    }
    bool has(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (const auto& l : mLines)
            if (l.second.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<int, std::string>> lines()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mLines;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mLines.clear();
    }

private:
    std::mutex mLock;
    std::vector<std::pair<int, std::string>> mLines;
};

// The SDI capture (installed once per process) and the binding for one test.
class Traced {
public:
    Traced() : sdi(capture())
    {
        sdi.clear();
        installVtxTraceBinding();
    }
    ~Traced() { releaseVtxTraceBinding(); }
    static SdiCapture& capture()
    {
        static SdiCapture* c = new SdiCapture;
        return *c;
    }
    SdiCapture& sdi;
};

}  // namespace vtxtest
