/*
 * Binds the shared-memory table template to the provider, device and line records, in the 500 by
 * 500 shape that its static_assert demands. The classes inherit its constructor, which takes the
 * process id and base name; the slot size comes from the record's kSlotBytes.
 */
#pragma once
// The server's three status tables.

#include "VTXDCAccess/StatusRecords.h"
#include "VTXDCAccess/StatusTable.h"

constexpr const char* kPlexorProviderTableName = "Global\\DVNPLEXORPROVIDERTABLEMAPFILE";
constexpr const char* kPlexorDeviceTableName = "Global\\DVNPLEXORDEVICETABLEMAPFILE";
constexpr const char* kPlexorLineTableName = "Global\\DVNPLEXORLINETABLEMAPFILE";

class PlexorProviderTable : public objectTable<PlexorProviderElement, 500, 500> {
public:
    using objectTable::objectTable;
    ~PlexorProviderTable() override = default;
};

class PlexorDeviceTable : public objectTable<PlexorDeviceElement, 500, 500> {
public:
    using objectTable::objectTable;
    ~PlexorDeviceTable() override = default;
};

class PlexorLineTable : public objectTable<PlexorLineElement, 500, 500> {
public:
    using objectTable::objectTable;
    ~PlexorLineTable() override = default;
};
