// Reads the server's status tables as the node's real-time information
// service does: copies the files read-only under the shared lock and
// decodes the rows from their bytes at the stated offsets.
//
//   plexor-vtxreader provider|device|line     the info and every live row
//
// Lines: "info files F elements E registered R unregistered U rejected J
// top T change C size S creator I", then per live row "row OFFSET seq N ..."
// with the record's fields, then "end".

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "VTXDCAccess/StatusRecords.h"
#include "VTXDCAccess/StatusTableReader.h"
#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxBytes.h"

namespace {

constexpr std::chrono::milliseconds kLockBound(5000);

using vtxbytes::ld32;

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

void row(const std::string& kind, const uint8_t* s, int offset)
{
    std::printf("row %d seq %d change %d conn %d status %d reason %d ltime %d act %d", offset, ld32(s, 4), ld32(s, 12),
                ld32(s, 20), ld32(s, 24), ld32(s, 28), ld32(s, 32), ld32(s, 36));
    if (kind == "provider")
        std::printf(" ipaddr %s app '%s' ip '%s' ipv6 '%s' ipv6full '%s' user '%s'\n", ip(s, 40).c_str(),
                    text(s, 44, 130).c_str(), text(s, 304, 16).c_str(), text(s, 320, 55).c_str(),
                    text(s, 375, 55).c_str(), text(s, 560, 130).c_str());
    else if (kind == "device")
        std::printf(" rtpaddr %s device '%s' rtp '%s' media %d node '%s' nodeaddr %s\n", ip(s, 40).c_str(),
                    text(s, 44, 130).c_str(), text(s, 174, 16).c_str(), s[190], text(s, 191, 16).c_str(),
                    ip(s, 208).c_str());
    else
        std::printf(" device '%s' dn '%s'\n", text(s, 40, 130).c_str(), text(s, 170, 16).c_str());
}

int tables(const std::string& kind, const char* base, size_t slot)
{
    const StatusTableCopy table = copyStatusTable(base, slot, kLockBound);
    switch (table.read) {
    case StatusTableRead::Copied: break;
    case StatusTableRead::Absent:
    case StatusTableRead::BeingMade:
    case StatusTableRead::Truncated: std::printf("no table\nend\n"); return 1;
    case StatusTableRead::Busy: std::printf("no lock\nend\n"); return 1;
    case StatusTableRead::Invalid: break;
    }
    using namespace vtxinfo;
    std::printf("info files %d elements %d registered %d unregistered %d rejected %d top %d change %d size %d creator %d\n",
                table.infoField(kNumberofFiles), table.infoField(kNumberofTotalElements), table.infoField(kRegistered),
                table.infoField(kUnregistered), table.infoField(kRejected), table.infoField(kTopSequenceNumber),
                table.infoField(kTopChangeNumber), table.infoField(kSizeOfTable), table.infoField(kCreatorId));
    for (const StatusTableRow& r : table.rows) row(kind, r.slot.data(), r.offset);
    std::printf("end\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "provider") return tables(kind, kPlexorProviderTableName, PlexorProviderElement::kSlotBytes);
    if (kind == "device") return tables(kind, kPlexorDeviceTableName, PlexorDeviceElement::kSlotBytes);
    if (kind == "line") return tables(kind, kPlexorLineTableName, PlexorLineElement::kSlotBytes);
    std::fprintf(stderr, "usage: plexor-vtxreader provider|device|line\n");
    return 2;
}
