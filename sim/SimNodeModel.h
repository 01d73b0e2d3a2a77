#pragma once
// The node's model: its devices with their lines, stations and
// registrations, the park numbers and pickup groups, read from the
// configuration database; what the server opened on them; and the calls
// between its lines. Every stand-in process works on this one model, on the
// router's thread.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CtiInterface/CtiInterface_Handles.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "sim/SimCallModel.h"

// A handle as its opener gave it: the opener's node and application beside
// the two words, so two servers' handles never meet.
struct SimHandleKey {
    uint32_t node = 0, app = 0, high = 0, low = 0;
    auto operator<=>(const SimHandleKey&) const = default;
    static SimHandleKey of(const SdlProcessId& opener, uint32_t high, uint32_t low)
    {
        return SimHandleKey{opener.nodeId(), opener.appId(), high, low};
    }
    static SimHandleKey of(const SdlProcessId& opener, const CCtiApiLineHandle& h)
    {
        return of(opener, h.mCtiHandlerId, h.mApiLineId);
    }
    static SimHandleKey of(const SdlProcessId& opener, const CCtiApiDeviceHandle& h)
    {
        return of(opener, h.mCtiHandlerId, h.mApiDeviceId);
    }
};

struct SimDevice;

// One line of a device: a directory number at a button.
struct SimLine {
    SimDevice* device = nullptr;
    std::string numPlanPkid;
    std::string dn;
    std::string partition;
    std::string alertingName;
    std::string display;
    std::string label;
    uint32_t index = 0;
    uint32_t ctiId = 0;
    uint32_t maxCalls = 4;
    uint32_t busyTrigger = 2;
    uint32_t patternUsage = 2;
    uint32_t autoAnswer = 0;
    std::string voiceMailPilot;
    // CTI control of the number is not allowed, as the database holds it.
    bool restricted = false;
    // Forward all as the database holds it, or as a request set it.
    std::string forwardAll;
    std::string forwardBusy;
    std::string forwardNoAnswer;
    // The message-waiting lamp, and the voice messages it tells of, as the
    // last indication for the number set them.
    bool messageWaiting = false;
    uint32_t newVoiceMessages = 0;
    uint32_t oldVoiceMessages = 0;
    std::string pickupGroupDn;
    std::string pickupGroupPartition;
    uint32_t autoAccept = 0;
    // The partitions the line's calling search space reaches, in its order,
    // ':'-separated; empty when the line has none.
    std::string searchSpace;
    // Who opened the line, by the opener's local line handle.
    struct Open {
        SdlProcessId opener;
        CCtiApiLineHandle handle;
    };
    std::vector<Open> opens;
};

struct SimDevice {
    std::string pkid;
    std::string name;
    uint32_t model = 0;
    uint32_t protocol = 0;
    uint32_t deviceClass = 1;
    uint32_t ctiId = 0;
    uint32_t dndOption = 0;
    bool hoteling = false;
    bool ctiControllable = true;
    // The partitions the device's calling search space reaches, as a line's.
    std::string searchSpace;
    std::vector<std::unique_ptr<SimLine>> lines;

    // Registration at this node.
    bool registered = false;
    SdlProcessId station;
    uint32_t loginStatus = 0;
    // Processes that subscribed to the device's registration.
    std::set<SdlProcessId> subscribers;
    // Third-party opens and first-party registrations, by handle.
    struct Open {
        SdlProcessId opener;
        CCtiApiDeviceHandle handle;
        uint32_t requestType = 0;
    };
    std::map<SimHandleKey, Open> opens;

    // Every process that holds something of the device: its subscribers,
    // its openers and its lines' openers, once each.
    std::set<SdlProcessId> interested() const;
};

struct SimParkNumber {
    std::string dn;
    std::string partition;
    uint32_t ctiId = 0;
    // The call-control node whose number it is; 0 when none is named.
    uint32_t node = 0;
};

struct SimPickupGroup {
    std::string pkid;
    std::string dn;
    std::string partition;
    std::set<std::string> memberNumPlans;
};

// A route pattern: numbers that leave the cluster through it.
struct SimRoutePattern {
    std::string pattern;
    std::string partition;
};

// Where a dialed number leads. A number that leads nowhere yet but would
// with more digits is incomplete.
struct SimRoute {
    enum Kind { None, Line, Park, Pickup, Onward } kind = None;
    SimLine* line = nullptr;
    const SimParkNumber* park = nullptr;
    const SimPickupGroup* pickup = nullptr;
    const SimRoutePattern* onward = nullptr;
    bool incomplete = false;
};

class SimNodeModel {
public:
    // Reads the node's devices, lines, park numbers and pickup groups; false
    // with the reason when the database cannot be read.
    bool load(const std::string& connection, std::string& error);
    // Forward all and the CTI restriction as the database holds them now,
    // read again: the lines read from the database whose forward changed
    // since (none without one).
    std::vector<SimLine*> reloadLineRows(std::string& error);
    bool hasDatabase() const { return !mConnection.empty(); }

    SimDevice* device(const std::string& name);
    std::vector<SimDevice*> devices();
    // A line by its number and partition (empty partition: the first line
    // of that number).
    SimLine* line(const std::string& dn, const std::string& partition = std::string());
    // The line an opener opened under this local handle.
    SimLine* openedLine(const SimHandleKey& key);
    void addLineOpen(SimLine& line, const SdlProcessId& opener, const CCtiApiLineHandle& handle);
    bool removeLineOpen(const SimHandleKey& key);
    // The device an opener opened under this handle.
    SimDevice* openedDevice(const SimHandleKey& key);
    // An open of the device under the opener's handle (one of the same
    // handle before it goes); an open gone; every open of the device gone.
    void addDeviceOpen(SimDevice& device, const SimDevice::Open& open);
    bool removeDeviceOpen(const SimHandleKey& key);
    void clearDeviceOpens(SimDevice& device);
    // Forgets every open of a process (its node went, or it cleaned up).
    void forgetOpener(const SdlProcessId& opener);

    // The numbering plan: a number is reached when its partition is in the
    // search space (':'-separated names; empty reaches every partition), a
    // number without partition from every search space.
    SimRoute route(const std::string& digits, const std::string& searchSpace) const;
    // The search space of a call made at the line: the line's partitions,
    // then its device's; empty (every partition) when neither has one.
    static std::string searchSpaceOf(const SimLine& caller);
    const std::vector<SimRoutePattern>& routePatterns() const { return mRoutePatterns; }
    void addRoutePattern(const std::string& pattern, const std::string& partition)
    {
        mRoutePatterns.push_back({pattern, partition});
    }
    const std::vector<SimParkNumber>& parkNumbers() const { return mParks; }
    const SimParkNumber* parkNumber(const std::string& dn) const;
    const std::vector<SimPickupGroup>& pickupGroups() const { return mPickups; }
    const SimPickupGroup* pickupGroupOf(const SimLine& line) const;

    // Where a call to the line rings: the line, then every other line of
    // its number and partition on a registered device.
    std::vector<SimLine*> appearances(SimLine& line);

    // Devices the stand-in registers when it starts: the phones (class 1).
    std::vector<SimDevice*> phones();
    size_t deviceCount() const { return mDevices.size(); }

    // The calls between the node's lines.
    SimCallModel& calls() { return mCalls; }

    // For tests that build a model without a database.
    SimDevice& addDevice(const std::string& name, uint32_t deviceClass = 1);
    SimLine& addLine(SimDevice& device, const std::string& dn, const std::string& partition);

private:
    static std::string key(const std::string& name);
    void reindex();
    // The lines of a number in the order a walk over the devices finds them.
    std::vector<SimLine*> linesOf(const std::string& dn) const;

    // Each number's lines, with where each stands in the devices' order, so
    // that a call is routed without a walk over every device.
    struct NumberedLine {
        std::string deviceKey;
        size_t position = 0;
        SimLine* line = nullptr;
    };
    std::unordered_map<std::string, std::vector<NumberedLine>> mLinesByNumber;

    std::string mConnection;
    std::map<std::string, std::unique_ptr<SimDevice>> mDevices;
    std::map<SimHandleKey, SimLine*> mLineOpens;
    // Each device open's device, so that a request's handle is found
    // without a walk over every device.
    std::map<SimHandleKey, SimDevice*> mDeviceOpens;
    std::vector<SimParkNumber> mParks;
    std::vector<SimPickupGroup> mPickups;
    std::vector<SimRoutePattern> mRoutePatterns;
    SimCallModel mCalls{*this};
};
