#pragma once
// A monitoring reader's copy of one status table: the info file and every
// live row's slot bytes, copied under the table's shared lock, which is
// asked with the try-once form until a deadline and held only while the
// bytes are copied. Nothing is created, resized or written; every file is
// read only when its length is the one its layout states, and read rather
// than mapped, so a file cut short meanwhile is a failed copy, not a fault.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "VTXDCAccess/StatusTable.h"

// Every record's fields after the slot header: its connection id, then its
// open status (a VtxCtiStatus).
namespace vtxrecord {
constexpr size_t kConnectionId = 20, kOpenStatus = 24;
}

enum class StatusTableRead {
    Copied,     // the info and every row
    Absent,     // no info file
    BeingMade,  // the writer is still making it (empty info, no lock yet)
    Truncated,  // a file shorter or longer than its layout
    Invalid,    // info fields the slots cannot hold
    Busy,       // the writer kept its lock past the deadline
};

const char* statusTableReadName(StatusTableRead read);

struct StatusTableRow {
    int offset = 0;
    std::vector<uint8_t> slot;  // the slot's bytes, header first
};

struct StatusTableCopy {
    StatusTableRead read = StatusTableRead::Absent;
    std::array<uint8_t, vtxinfo::kBytes> info{};
    std::vector<StatusTableRow> rows;  // live rows in offset order
    int32_t infoField(size_t at) const;
};

// The table of that base name with slots of slotBytes bytes.
StatusTableCopy copyStatusTable(const std::string& baseName, size_t slotBytes, std::chrono::milliseconds lockBound);

// A shared record lock of a lock file's byte 0, tried until the deadline:
// true when granted.
bool vtxSharedLockWithin(int fd, std::chrono::milliseconds bound);

// Whether the server runs: its status lock file exists and another process
// holds it, and its status file holds its two fields.
bool vtxPlexorRunning(int32_t& startTime, int32_t& stateId);
