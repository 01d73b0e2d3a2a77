// Reads the server's status tables as the node's real-time information
// service does: maps the files read-only under the shared lock and decodes
// the rows from their bytes at the stated offsets.
//
//   plexor-vtxreader provider|device|line     the info and every live row
//
// Lines: "info files F elements E registered R unregistered U rejected J
// top T change C size S creator I", then per live row "row OFFSET seq N ..."
// with the record's fields, then "end".

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Sdl/runtime/PlexorRoot.h"
#include "VTXDCAccess/VtxFileLock.h"

namespace {

struct Mapping {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ~Mapping()
    {
        if (bytes != nullptr) ::munmap(const_cast<uint8_t*>(bytes), size);
    }
    // Maps a shared-memory object read-only when it has exactly size bytes.
    bool map(const std::string& name, size_t want)
    {
        const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) != want) {
            ::close(fd);
            return false;
        }
        void* m = ::mmap(nullptr, want, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (m == MAP_FAILED) return false;
        bytes = static_cast<const uint8_t*>(m);
        size = want;
        return true;
    }
};

int32_t i32(const uint8_t* b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}

std::string text(const uint8_t* b, size_t at, size_t n)
{
    return std::string(reinterpret_cast<const char*>(b + at), strnlen(reinterpret_cast<const char*>(b + at), n - 1));
}

std::string ip(const uint8_t* b, size_t at)
{
    char out[32];
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", b[at], b[at + 1], b[at + 2], b[at + 3]);
    return out;
}

void row(const char* kind, const uint8_t* s, int offset)
{
    std::printf("row %d seq %d change %d conn %d status %d reason %d ltime %d act %d", offset, i32(s, 4), i32(s, 12),
                i32(s, 20), i32(s, 24), i32(s, 28), i32(s, 32), i32(s, 36));
    if (std::strcmp(kind, "provider") == 0)
        std::printf(" ipaddr %s app '%s' ip '%s' ipv6 '%s' ipv6full '%s' user '%s'\n", ip(s, 40).c_str(),
                    text(s, 44, 130).c_str(), text(s, 304, 16).c_str(), text(s, 320, 55).c_str(),
                    text(s, 375, 55).c_str(), text(s, 560, 130).c_str());
    else if (std::strcmp(kind, "device") == 0)
        std::printf(" rtpaddr %s device '%s' rtp '%s' media %d node '%s' nodeaddr %s\n", ip(s, 40).c_str(),
                    text(s, 44, 130).c_str(), text(s, 174, 16).c_str(), s[190], text(s, 191, 16).c_str(),
                    ip(s, 208).c_str());
    else
        std::printf(" device '%s' dn '%s'\n", text(s, 40, 130).c_str(), text(s, 170, 16).c_str());
}

int tables(const char* kind, const char* base, size_t slot)
{
    const std::string lockPath = plexorPath("/dev/shm/" + std::string(base) + "LOCKID");
    Mapping info;
    if (!info.map(plexorShmName(std::string(base) + "INFOFILE"), 72)) {
        std::printf("no table\nend\n");
        return 1;
    }
    vtxdbFileLock* lock = mmfInfo::vtxdbOpenLock(lockPath.c_str());
    if (lock == nullptr || !mmfInfo::vtxdbLock(lock)) {
        std::printf("no lock\nend\n");
        mmfInfo::vtxdbCloseLock(lock);
        return 1;
    }
    const uint8_t* in = info.bytes;
    std::printf("info files %d elements %d registered %d unregistered %d rejected %d top %d change %d size %d creator %d\n",
                i32(in, 8), i32(in, 12), i32(in, 16), i32(in, 20), i32(in, 24), i32(in, 32), i32(in, 56), i32(in, 60),
                i32(in, 68));
    const int files = i32(in, 8);
    if (i32(in, 60) == 500 && files >= 0 && files <= 500) {
        const size_t size = 16 + 500 * slot;
        for (int f = 0; f < files; ++f) {
            Mapping data;
            if (!data.map(plexorShmName(base + std::to_string(f)), size)) break;
            const int begin = i32(data.bytes, 4), end = i32(data.bytes, 8);
            if (begin < 1 || end < begin || end - begin >= 500) break;
            for (int offset = begin; offset <= end; ++offset) {
                const uint8_t* s = data.bytes + 12 + static_cast<size_t>(offset - begin) * slot;
                if (s[8] == 0) row(kind, s, offset);
            }
        }
    }
    mmfInfo::vtxdbUnlock(lock);
    mmfInfo::vtxdbCloseLock(lock);
    std::printf("end\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "provider") return tables("provider", "Global\\DVNPLEXORPROVIDERTABLEMAPFILE", 692);
    if (kind == "device") return tables("device", "Global\\DVNPLEXORDEVICETABLEMAPFILE", 212);
    if (kind == "line") return tables("line", "Global\\DVNPLEXORLINETABLEMAPFILE", 188);
    std::fprintf(stderr, "usage: plexor-vtxreader provider|device|line\n");
    return 2;
}
