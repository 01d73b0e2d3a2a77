/*
 * Holds the node's devices, lines, park numbers, pickup groups and route patterns in memory and
 * finds where a dialed number leads. load() fills them from the database, and reloadLineRows()
 * later refreshes only forwards and control restrictions. Lines are also indexed by number, and
 * opens by handle; an open is kept both in its index and at its line or device, so the add and
 * remove methods change the two together. route() tries the kinds of numbers in a fixed order and
 * uses matchPattern() to weigh patterns against each other.
 */
#include "sim/SimNodeModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/dbl/Connector.h"

namespace {
const char* kDevices =
    "SELECT pkid, Name, tkModel, tkDeviceProtocol, tkClass, CtiID, AllowHotelingFlag, tkDNDOption, "
    "AllowCTIControlFlag, fkCallingSearchSpace FROM Device ORDER BY Name";
// The left joins keep lines without a partition or voice mail. The order makes load() add a
// device's lines by rising index, which is the order linesOf() later returns them in.
const char* kLines =
    "SELECT m.fkDevice, m.NumPlanIndex, m.CtiID, m.MaxNumCalls, m.BusyTrigger, m.Display, m.Label, "
    "n.pkid AS numplan, n.DNOrPattern, n.tkPatternUsage, n.tkAutoAnswer, n.AlertingName, n.AllowCTIControlFlag, "
    "p.Name AS partition, "
    "v.DirectoryNumber AS pilot, n.fkCallingSearchSpace_SharedLineAppear AS css "
    "FROM DeviceNumPlanMap m JOIN NumPlan n ON n.pkid = m.fkNumPlan "
    "LEFT JOIN RoutePartition p ON p.pkid = n.fkRoutePartition "
    "LEFT JOIN VoiceMessagingProfile f ON f.pkid = n.fkVoiceMessagingProfile "
    "LEFT JOIN VoiceMessagingPilot v ON v.pkid = f.fkVoiceMessagingPilot "
    "ORDER BY m.fkDevice, m.NumPlanIndex";
const char* kForwards = "SELECT fkNumPlan, CFADestination FROM CallForwardDynamic";
// The short form for a reload: a number missing from this result forwards nowhere.
const char* kSetForwards = "SELECT fkNumPlan, CFADestination FROM CallForwardDynamic WHERE CFADestination <> ''";
const char* kRestricted = "SELECT pkid FROM NumPlan WHERE AllowCTIControlFlag = 0";
// A park number whose node is not found is kept, with node 0.
const char* kParks =
    "SELECT n.DNOrPattern, p.Name AS partition, c.CtiID, COALESCE(d.CtiID, 0) AS node FROM CallPark c "
    "JOIN NumPlan n ON n.pkid = c.fkNumPlan LEFT JOIN RoutePartition p ON p.pkid = n.fkRoutePartition "
    "LEFT JOIN Dorvane d ON d.pkid = n.fkDorvane ORDER BY c.CtiID";
const char* kPickups =
    "SELECT g.pkid, n.DNOrPattern, p.Name AS partition FROM PickupGroup g "
    "LEFT JOIN NumPlan n ON n.pkid = g.fkNumPlan_Pickup LEFT JOIN RoutePartition p ON p.pkid = n.fkRoutePartition "
    "ORDER BY g.Name";
const char* kPickupMembers = "SELECT fkPickupGroup, fkNumPlan_Line FROM PickupGroupLineMap";
// The partitions of each calling search space, in the order it tries them.
const char* kSearchSpaces =
    "SELECT m.fkCallingSearchSpace, p.Name FROM CallingSearchSpaceMember m "
    "JOIN RoutePartition p ON p.pkid = m.fkRoutePartition ORDER BY m.fkCallingSearchSpace, m.SortOrder";
// Route patterns (pattern usage 5): numbers that leave the cluster.
const char* kRoutePatterns =
    "SELECT n.DNOrPattern, p.Name AS partition FROM NumPlan n "
    "LEFT JOIN RoutePartition p ON p.pkid = n.fkRoutePartition WHERE n.tkPatternUsage = 5 ORDER BY n.DNOrPattern";


uint32_t u32(const odbc::ResultSet& r, const char* column)
{
    return static_cast<uint32_t>(r.getLong(column));
}

// How many digit strings one element of a pattern matches: 1 a digit or
// sign, 10 for X, the digits of a bracket; 0 when the pattern is malformed.
// A pattern with '!' matches any number of digits more and is the least
// specific. '.' only marks where a number's prefix ends.
struct PatternMatch {
    bool matches = false;
    // The digits so far match the start of the pattern: more would do.
    bool prefix = false;
    double weight = 0;  // log of how many strings the pattern matches
};

// The answer when the digits run out before the pattern does: no match yet, but not ruled out.
PatternMatch morePlease()
{
    PatternMatch m;
    m.prefix = true;
    return m;
}

// Walks pattern and digits side by side. "8XXX" matches "8123" with weight 3 * log 10, about 6.9;
// "81" gives only a prefix, and "91" gives neither. A lower weight means a closer pattern.
PatternMatch matchPattern(const std::string& pattern, const std::string& digits)
{
    PatternMatch m;
    size_t d = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        // Takes up no digit, so "9.1XX" matches "9123".
        if (c == '.') continue;
        if (c == '!') {
            // One or more digits, to the end.
            if (p + 1 != pattern.size()) return PatternMatch{};
            // At least one digit must stand here: "8!" asks for more after "8" and matches from
            // "81" on.
            if (d >= digits.size()) return morePlease();
            if (digits.find_first_not_of("0123456789*#", d) != std::string::npos) return PatternMatch{};
            m.matches = true;
            // Far above what the other elements of a pattern of ordinary length add up to, so
            // "8XXX" at about 6.9 beats "8!".
            m.weight += 1e6;
            return m;
        }
        if (d >= digits.size()) return morePlease();
        const char x = digits[d++];
        if (c == 'X' || c == 'x') {
            if (!std::isdigit(static_cast<unsigned char>(x))) return PatternMatch{};
            m.weight += std::log(10.0);
        } else if (c == '[') {
            const size_t end = pattern.find(']', p);
            if (end == std::string::npos) return PatternMatch{};
            bool negate = p + 1 < end && pattern[p + 1] == '^';
            int count = 0;
            bool in = false;
            // Single characters and ranges may be mixed: "[2-57]" counts four for 2-5 and one for
            // 7, five in all. A '-' with nothing after it before the bracket closes stands for
            // itself.
            for (size_t k = p + 1 + (negate ? 1 : 0); k < end; ++k) {
                char lo = pattern[k], hi = lo;
                if (k + 2 < end && pattern[k + 1] == '-') {
                    hi = pattern[k + 2];
                    k += 2;
                }
                if (lo > hi) return PatternMatch{};
                count += hi - lo + 1;
                if (x >= lo && x <= hi) in = true;
            }
            // Fails when the digit is outside a plain set or inside a negated one; an empty set
            // counts as malformed.
            if (count == 0 || in == negate) return PatternMatch{};
            // A negated set is weighed by what it leaves of ten digits: "[^2-5]" leaves 6. The cap
            // at 9 keeps the logarithm's argument at 1 or more.
            m.weight += std::log(static_cast<double>(negate ? 10 - std::min(count, 9) : count));
            // The loop's own step then moves past the closing bracket.
            p = end;
        } else if (c != x) {
            return PatternMatch{};
        }
    }
    // Digits left over spoil the match: "81234" is one too many for "8XXX", and is no prefix
    // either.
    m.matches = d == digits.size();
    return m;
}

// An empty search space sets no limit, and a number without a partition is reachable from any.
// Otherwise the partition must equal one name of the colon-separated list, case included.
bool inSearchSpace(const std::string& partition, const std::string& searchSpace)
{
    if (searchSpace.empty() || partition.empty()) return true;
    std::stringstream names(searchSpace);
    std::string name;
    while (std::getline(names, name, ':'))
        if (name == partition) return true;
    return false;
}
}  // namespace

std::set<SdlProcessId> SimDevice::interested() const
{
    // A set, so a process that has opened the device and several of its lines appears once.
    std::set<SdlProcessId> out(subscribers);
    for (const auto& [key, open] : opens) out.insert(open.opener);
    for (const auto& line : lines)
        for (const SimLine::Open& open : line->opens) out.insert(open.opener);
    return out;
}

// Device names are looked up without regard to case: "PhoneA" and "PHONEA" give one key. The cast
// is needed because toupper is undefined for negative char values.
std::string SimNodeModel::key(const std::string& name)
{
    std::string k(name);
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

// Search spaces and forwards are read before the rows that refer to them, and devices before
// lines, because each later step looks its values up in the maps of the earlier ones.
bool SimNodeModel::load(const std::string& connection, std::string& error)
{
    try {
        dbl::Connector db(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        std::map<std::string, std::string> searchSpaces;
        auto members = db.executeQuery(kSearchSpaces);
        while (members && members->next()) {
            // Rows come in the order the search space tries its partitions, so names are joined in
            // that order, as in "Internal:Local".
            std::string& names = searchSpaces[members->getString("fkCallingSearchSpace")];
            names += (names.empty() ? "" : ":") + members->getString("Name");
        }
        // Keeps partitions filed under an empty id from being given to devices and lines that name
        // no search space.
        searchSpaces.erase("");
        std::map<std::string, SimDevice*> byPkid;
        auto devices = db.executeQuery(kDevices);
        while (devices && devices->next()) {
            SimDevice& d = addDevice(devices->getString("Name"), u32(*devices, "tkClass"));
            d.pkid = devices->getString("pkid");
            d.model = u32(*devices, "tkModel");
            d.protocol = u32(*devices, "tkDeviceProtocol");
            d.ctiId = u32(*devices, "CtiID");
            d.hoteling = devices->getLong("AllowHotelingFlag") != 0;
            d.dndOption = u32(*devices, "tkDNDOption");
            d.ctiControllable = devices->getLong("AllowCTIControlFlag") != 0;
            // An id without members yields an empty list, which inSearchSpace() takes as no limit.
            d.searchSpace = searchSpaces[devices->getString("fkCallingSearchSpace")];
            // The pointer stays good while more devices are added, since the model holds each
            // through a unique_ptr.
            byPkid[d.pkid] = &d;
        }
        std::map<std::string, std::string> forwards;
        auto fwd = db.executeQuery(kForwards);
        while (fwd && fwd->next()) forwards[fwd->getString("fkNumPlan")] = fwd->getString("CFADestination");
        auto lines = db.executeQuery(kLines);
        while (lines && lines->next()) {
            auto owner = byPkid.find(lines->getString("fkDevice"));
            // A line whose device was not read has no owner to hang on and is left out.
            if (owner == byPkid.end()) continue;
            SimLine& l = addLine(*owner->second, lines->getString("DNOrPattern"), lines->getString("partition"));
            l.numPlanPkid = lines->getString("numplan");
            // Replaces the index addLine() gave by counting; the database's may have gaps.
            l.index = u32(*lines, "NumPlanIndex");
            l.ctiId = u32(*lines, "CtiID");
            l.maxCalls = u32(*lines, "MaxNumCalls");
            l.busyTrigger = u32(*lines, "BusyTrigger");
            l.display = lines->getString("Display");
            l.label = lines->getString("Label");
            l.patternUsage = u32(*lines, "tkPatternUsage");
            l.autoAnswer = u32(*lines, "tkAutoAnswer");
            l.alertingName = lines->getString("AlertingName");
            l.voiceMailPilot = lines->getString("pilot");
            l.forwardAll = forwards[l.numPlanPkid];
            l.restricted = lines->getLong("AllowCTIControlFlag") == 0;
            l.searchSpace = searchSpaces[lines->getString("css")];
        }
        mRoutePatterns.clear();
        auto routes = db.executeQuery(kRoutePatterns);
        while (routes && routes->next()) addRoutePattern(routes->getString("DNOrPattern"), routes->getString("partition"));
        mParks.clear();
        auto parks = db.executeQuery(kParks);
        while (parks && parks->next())
            mParks.push_back({parks->getString("DNOrPattern"), parks->getString("partition"), u32(*parks, "CtiID"),
                              u32(*parks, "node")});
        mPickups.clear();
        auto pickups = db.executeQuery(kPickups);
        while (pickups && pickups->next())
            mPickups.push_back(
                {pickups->getString("pkid"), pickups->getString("DNOrPattern"), pickups->getString("partition"), {}});
        auto pickupMembers = db.executeQuery(kPickupMembers);
        while (pickupMembers && pickupMembers->next())
            for (SimPickupGroup& g : mPickups)
                if (g.pkid == pickupMembers->getString("fkPickupGroup"))
                    g.memberNumPlans.insert(pickupMembers->getString("fkNumPlan_Line"));
        // Needs both the lines and the group members, so it comes after all the reading.
        reindex();
        // Set only once everything is read; until a load has succeeded, reloadLineRows() returns
        // without a query.
        mConnection = connection;
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Returns the lines whose forward changed. The restriction is refreshed as well, but a change in
// it alone does not put a line in the result.
std::vector<SimLine*> SimNodeModel::reloadLineRows(std::string& error)
{
    std::vector<SimLine*> changed;
    if (mConnection.empty()) return changed;
    // Only the rows that say something: a large node's lines mostly forward
    // nowhere and allow control, and reading every row again would hold
    // the router for the whole walk.
    std::unordered_map<std::string, std::string> forwards;
    std::unordered_set<std::string> restricted;
    try {
        dbl::Connector db(mConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto fwd = db.executeQuery(kSetForwards);
        while (fwd && fwd->next()) forwards[fwd->getString("fkNumPlan")] = fwd->getString("CFADestination");
        auto rows = db.executeQuery(kRestricted);
        while (rows && rows->next()) restricted.insert(rows->getString("pkid"));
    } catch (const std::exception& e) {
        // Both results are gathered before any line is touched, so a failed query leaves the lines
        // as they were.
        error = e.what();
        return changed;
    }
    for (auto& [name, d] : mDevices)
        for (auto& l : d->lines) {
            // Lines that did not come from the database, such as those the load mode adds, have no
            // row to compare with.
            if (l->numPlanPkid.empty()) continue;
            l->restricted = restricted.count(l->numPlanPkid) != 0;
            // No row means the forward is off: a line that held "2001" is emptied and reported as
            // changed.
            auto it = forwards.find(l->numPlanPkid);
            const std::string now = it == forwards.end() ? std::string() : it->second;
            if (now == l->forwardAll) continue;
            l->forwardAll = now;
            changed.push_back(l.get());
        }
    return changed;
}

// Copies the pickup group's number to its member lines. A line in no group keeps what it has.
void SimNodeModel::reindex()
{
    for (auto& [name, d] : mDevices)
        for (auto& l : d->lines)
            if (const SimPickupGroup* g = pickupGroupOf(*l)) {
                l->pickupGroupDn = g->dn;
                l->pickupGroupPartition = g->partition;
            }
}

SimDevice& SimNodeModel::addDevice(const std::string& name, uint32_t deviceClass)
{
    // A name already known, in whatever case, gives back the same device with its lines and opens;
    // only the spelling and the class are overwritten.
    auto& slot = mDevices[key(name)];
    if (!slot) slot = std::make_unique<SimDevice>();
    slot->name = name;
    slot->deviceClass = deviceClass;
    return *slot;
}

SimLine& SimNodeModel::addLine(SimDevice& device, const std::string& dn, const std::string& partition)
{
    // Held by pointer, so references to a line stay valid when the device gets more of them.
    device.lines.push_back(std::make_unique<SimLine>());
    SimLine& l = *device.lines.back();
    l.device = &device;
    l.dn = dn;
    l.partition = partition;
    // Counts from 1, while the position stored in the number index counts from 0.
    l.index = static_cast<uint32_t>(device.lines.size());
    mLinesByNumber[dn].push_back({key(device.name), device.lines.size() - 1, &l});
    return l;
}

// Sorted by device key and then by place on the device, so the result does not depend on the order
// in which the lines were added.
std::vector<SimLine*> SimNodeModel::linesOf(const std::string& dn) const
{
    auto it = mLinesByNumber.find(dn);
    if (it == mLinesByNumber.end()) return {};
    std::vector<const NumberedLine*> found;
    for (const NumberedLine& n : it->second) found.push_back(&n);
    std::sort(found.begin(), found.end(), [](const NumberedLine* a, const NumberedLine* b) {
        return a->deviceKey != b->deviceKey ? a->deviceKey < b->deviceKey : a->position < b->position;
    });
    std::vector<SimLine*> out;
    for (const NumberedLine* n : found) out.push_back(n->line);
    return out;
}

SimDevice* SimNodeModel::device(const std::string& name)
{
    auto it = mDevices.find(key(name));
    return it == mDevices.end() ? nullptr : it->second.get();
}

std::vector<SimDevice*> SimNodeModel::devices()
{
    std::vector<SimDevice*> out;
    for (auto& [name, d] : mDevices) out.push_back(d.get());
    return out;
}

std::vector<SimDevice*> SimNodeModel::phones()
{
    std::vector<SimDevice*> out;
    for (auto& [name, d] : mDevices)
        if (d->deviceClass == 1) out.push_back(d.get());
    return out;
}

// An empty partition accepts any, and the first line in the order of linesOf() is taken.
SimLine* SimNodeModel::line(const std::string& dn, const std::string& partition)
{
    for (SimLine* l : linesOf(dn))
        if (partition.empty() || l->partition == partition) return l;
    return nullptr;
}

// The given line comes first, whether its device is registered or not; the others must have a
// registered device and the same partition.
std::vector<SimLine*> SimNodeModel::appearances(SimLine& line)
{
    std::vector<SimLine*> out{&line};
    for (SimLine* l : linesOf(line.dn))
        if (l != &line && l->device->registered && l->partition == line.partition) out.push_back(l);
    return out;
}

SimLine* SimNodeModel::openedLine(const SimHandleKey& key)
{
    auto it = mLineOpens.find(key);
    return it == mLineOpens.end() ? nullptr : it->second;
}

void SimNodeModel::addLineOpen(SimLine& line, const SdlProcessId& opener, const CCtiApiLineHandle& handle)
{
    const SimHandleKey k = SimHandleKey::of(opener, handle);
    // A handle points to one line at a time. If its opener uses it again, the earlier entry must
    // go from the old line too, or that line would still list the open.
    removeLineOpen(k);
    mLineOpens[k] = &line;
    line.opens.push_back({opener, handle});
}

bool SimNodeModel::removeLineOpen(const SimHandleKey& k)
{
    auto it = mLineOpens.find(k);
    if (it == mLineOpens.end()) return false;
    auto& opens = it->second->opens;
    opens.erase(std::remove_if(opens.begin(), opens.end(),
                               [&](const SimLine::Open& o) { return SimHandleKey::of(o.opener, o.handle) == k; }),
                opens.end());
    // Comes last because k may be a reference to this entry's own key, as when forgetOpener()
    // calls, and the comparison above still reads it.
    mLineOpens.erase(it);
    return true;
}

SimDevice* SimNodeModel::openedDevice(const SimHandleKey& k)
{
    auto it = mDeviceOpens.find(k);
    return it == mDeviceOpens.end() ? nullptr : it->second;
}

void SimNodeModel::addDeviceOpen(SimDevice& device, const SimDevice::Open& open)
{
    const SimHandleKey k = SimHandleKey::of(open.opener, open.handle);
    // As for lines, a handle used again leaves its former device first.
    removeDeviceOpen(k);
    device.opens[k] = open;
    mDeviceOpens[k] = &device;
}

bool SimNodeModel::removeDeviceOpen(const SimHandleKey& k)
{
    auto it = mDeviceOpens.find(k);
    if (it == mDeviceOpens.end()) return false;
    // The device's entry goes before the index entry, since k may refer to the key that the next
    // line destroys.
    it->second->opens.erase(k);
    mDeviceOpens.erase(it);
    return true;
}

// Takes the device's handles out of the index while device.opens still lists them. Opens of its
// lines are not touched.
void SimNodeModel::clearDeviceOpens(SimDevice& device)
{
    for (const auto& [k, open] : device.opens) mDeviceOpens.erase(k);
    device.opens.clear();
}

void SimNodeModel::forgetOpener(const SdlProcessId& opener)
{
    for (auto it = mLineOpens.begin(); it != mLineOpens.end();) {
        // Fetched before the removal, which makes the current iterator invalid. Node and app alone
        // decide, so opens by any process of that application go.
        auto next = std::next(it);
        if (it->first.node == opener.nodeId() && it->first.app == opener.appId()) removeLineOpen(it->first);
        it = next;
    }
    for (auto it = mDeviceOpens.begin(); it != mDeviceOpens.end();) {
        auto next = std::next(it);
        if (it->first.node == opener.nodeId() && it->first.app == opener.appId()) removeDeviceOpen(it->first);
        it = next;
    }
    for (auto& [name, d] : mDevices) d->subscribers.erase(opener);
}

std::string SimNodeModel::searchSpaceOf(const SimLine& caller)
{
    // The conditional makes a temporary string, which the const reference keeps alive until the
    // method returns.
    const std::string& device = caller.device ? caller.device->searchSpace : std::string();
    if (caller.searchSpace.empty()) return device;
    // The line's partitions are put before the device's: "A" and "B:C" give "A:B:C".
    return device.empty() ? caller.searchSpace : caller.searchSpace + ":" + device;
}

// Tries exact lines, line patterns, park numbers, pickup groups and route patterns, in that order.
// The first kind that matches ends the search, so a line pattern wins over a route pattern even
// when that one is more specific.
SimRoute SimNodeModel::route(const std::string& digits, const std::string& searchSpace) const
{
    SimRoute r;
    if (digits.empty()) return r;
    // The closest match wins: a number as it stands, else the pattern that
    // matches the fewest numbers (a route point's "8XXX" before "8!").
    for (SimLine* l : linesOf(digits))
        if (l->patternUsage == 2 && inSearchSpace(l->partition, searchSpace)) {
            r.kind = SimRoute::Line;
            r.line = l;
            return r;
        }
    bool incomplete = false;
    double best = 0;
    for (const auto& [name, d] : mDevices)
        for (const auto& l : d->lines) {
            if (l->patternUsage != 2 || !inSearchSpace(l->partition, searchSpace)) continue;
            const PatternMatch m = matchPattern(l->dn, digits);
            incomplete = incomplete || m.prefix;
            // On equal weight the first found stays, which follows the order of the device keys.
            if (m.matches && (!r.line || m.weight < best)) {
                r.kind = SimRoute::Line;
                r.line = l.get();
                best = m.weight;
            }
        }
    if (r.line) return r;
    for (const SimParkNumber& p : mParks)
        if (p.dn == digits && inSearchSpace(p.partition, searchSpace)) {
            r.kind = SimRoute::Park;
            // Points into the model's own list, so the route must not be kept past a load() that
            // fills it anew.
            r.park = &p;
            return r;
        }
    for (const SimPickupGroup& g : mPickups)
        if (g.dn == digits && inSearchSpace(g.partition, searchSpace)) {
            r.kind = SimRoute::Pickup;
            r.pickup = &g;
            return r;
        }
    for (const SimRoutePattern& p : mRoutePatterns) {
        if (!inSearchSpace(p.partition, searchSpace)) continue;
        const PatternMatch m = matchPattern(p.pattern, digits);
        incomplete = incomplete || m.prefix;
        // No line matched if this point is reached, so best is still 0; the test for an empty
        // r.onward lets the first match in.
        if (m.matches && (!r.onward || m.weight < best)) {
            r.kind = SimRoute::Onward;
            r.onward = &p;
            best = m.weight;
        }
    }
    if (r.onward) return r;
    // Set only when nothing matched: with "8XXX" alone in the plan, "81" is incomplete, while "91"
    // is simply unknown.
    r.incomplete = incomplete;
    return r;
}

// Compares the number alone; with the same number in two partitions, the one with the lower CtiID
// is found, as the query sorts them.
const SimParkNumber* SimNodeModel::parkNumber(const std::string& dn) const
{
    for (const SimParkNumber& p : mParks)
        if (p.dn == dn) return &p;
    return nullptr;
}

// A line without a number plan id is in no group. If several groups list the line, the first by
// name is taken.
const SimPickupGroup* SimNodeModel::pickupGroupOf(const SimLine& line) const
{
    for (const SimPickupGroup& g : mPickups)
        if (!line.numPlanPkid.empty() && g.memberNumPlans.count(line.numPlanPkid)) return &g;
    return nullptr;
}
