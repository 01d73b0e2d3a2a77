#pragma once
// The device and line handles one session has opened. Handles are counters
// any client can guess, so a request is passed on only when it names one of
// these.

#include <cstdint>
#include <set>
#include <utility>

#include "server/session/CTIHandlerRequests.h"

class SessionHandles {
public:
    void add(const CtiNamedHandle& h)
    {
        if (Set* s = setOf(h.kind)) s->insert({h.first, h.second});
    }
    void remove(const CtiNamedHandle& h)
    {
        if (Set* s = setOf(h.kind)) s->erase({h.first, h.second});
    }
    // A request that names no handle names none of another session's.
    bool owns(const CtiNamedHandle& h) const
    {
        if (h.kind == CtiHandleKind::None) return true;
        const Set& s = h.kind == CtiHandleKind::Device ? mDevices : mLines;
        return s.count({h.first, h.second}) != 0;
    }
    size_t devices() const { return mDevices.size(); }
    size_t lines() const { return mLines.size(); }

private:
    typedef std::set<std::pair<uint32_t, uint32_t>> Set;
    Set* setOf(CtiHandleKind kind)
    {
        switch (kind) {
        case CtiHandleKind::Device: return &mDevices;
        case CtiHandleKind::Line: return &mLines;
        case CtiHandleKind::None: break;
        }
        return nullptr;
    }
    Set mDevices;
    Set mLines;
};
