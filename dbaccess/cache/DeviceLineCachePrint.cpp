// The device/line cache's text dump: each table under its heading, one line
// per entry in map order, for a look at a running cache's contents.

#include <fstream>

#include "dbaccess/cache/CacheTrace.h"
#include "dbaccess/cache/DeviceLineCache.h"
#include "platform/dbl/DblUtil.h"

using dbaccess::flag;

namespace {

void heading(std::ostream& out, const char* table) { out << " Printing " << table << " ...\n"; }

// The key goes before the bracket and the fields inside it. The stream holds plain chars, so the
// login user id is turned into UTF-8 first, and the locale is cast to int so that it prints as a
// number.
void putDevice(std::ostream& out, const CTIDB_PkID& pkid, const CtiDBAccessDeviceInfo& d)
{
    out << pkid << " ( " << d.mDBDeviceName << ", " << d.mDBDeviceId << ", " << dbl::util::toUTF8(d.mDBLoginUserId)
        << ", " << d.mDBEMProfilePkId << ", " << d.mDBEMBase << ", " << static_cast<int>(d.mDeviceUserLocale) << ", "
        << flag(d.mbDBDeviceRestricted) << " ) \n";
}

// Values are written bare, parted by single spaces, so an empty field shows up as two spaces in a
// row and a label may hold spaces itself. Count columns from the left only as far as the label.
void putLine(std::ostream& out, const CTIDB_PkID& key, const CtiDBAccessLineInfo& l)
{
    out << key << "  " << l.mLineDir << ' ' << l.mLinePartitionPkid << ' ' << l.mLinePartition << ' '
        << l.mDBLineCFwdAllCSS << ' ' << l.mLineInstance << ' ' << l.mMaxNumCalls << ' ' << l.mLineIdNumber << ' '
        << l.mLabel << ' ' << l.mVMProfilePkid << "\n";
}

}  // namespace

void CTIDeviceLineCache::printDevices(std::ostream& out) const
{
    heading(out, "mDeviceNameToDevicePkidMap");
    for (const auto& [name, pkid] : mDeviceNameToDevicePkidMap) out << name << "  " << pkid << "\n";
    heading(out, "mDevicePkidToDeviceInfoMap");
    for (const auto& [pkid, device] : mDevicePkidToDeviceInfoMap) putDevice(out, pkid, device);
    heading(out, "mDevicePkidToDevNumPlanPkidListMap");
    // A device takes one line however many lines it has. Each item is followed by a comma, the
    // last one too, and a device with an empty list prints just its pkid and the colon.
    for (const auto& [pkid, lines] : mDevicePkidToDevNumPlanPkidListMap) {
        out << pkid << " : ";
        for (const CTIDB_PkID& line : lines) out << line << ", ";
        out << "\n";
    }
    heading(out, "mDevicePkidToProfileLineInfoListMap");
    for (const auto& [pkid, lines] : mDevicePkidToProfileLineInfoListMap) {
        out << pkid << " : ";
        for (const CtiDBAccessProfileLineInfo& e : lines)
            out << "( " << e.mDevNumPlanPkid << ", " << e.mLineIdNumber << ", " << e.mMaxNumCalls << ", "
                << e.mBusyTrigger << "), ";
        out << "\n";
    }
}

void CTIDeviceLineCache::printLinesAndVoiceMail(std::ostream& out) const
{
    heading(out, "mDevNumPlanPkidToLineInfoMap");
    for (const auto& [key, line] : mDevNumPlanPkidToLineInfoMap) putLine(out, key, line);
    // This is a single value and not a table, so it goes out without a heading, between the two
    // maps.
    out << " Default VMProfilePkid = " << mDefaultVMProfilePkid << "\n";
    heading(out, "mVMProfilePkidToVMProfileInfoMap");
    for (const auto& [pkid, profile] : mVMProfilePkidToVMProfileInfoMap)
        out << pkid << ' ' << profile.mVMPilotDir << ' ' << profile.mVMPilotPkid << "\n";
}

bool CTIDeviceLineCache::Print(const std::string& fileName) const
{
    // trunc drops the text of an earlier dump, so the file shows one state of the cache.
    std::ofstream out(fileName, std::ios::trunc);
    if (!out) return true;
    printDevices(out);
    printLinesAndVoiceMail(out);
    // sizeof is fixed when the code is compiled, so this number stays the same however many
    // entries the maps hold.
    out << "\n\n Size of Device Line Cache =  " << sizeof(*this) << "\n";
    return true;
}
