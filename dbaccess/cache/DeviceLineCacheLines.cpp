// The line half of the device/line cache: lookups, line instances from the
// phone template, voice-mail pilots with their notices, the profile lines of
// an extension-mobility login and the attribute updates of change notices.

#include <algorithm>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/DeviceRecords.h"
#include "db/dBProcsDeviceSupport.h"
#include "dbaccess/cache/CacheNotices.h"
#include "dbaccess/cache/CacheTrace.h"
#include "dbaccess/cache/DeviceLineCache.h"

using namespace dbaccess;

namespace {
// The first packet of a device's profile lines carries at most this many.
constexpr uint32_t kLinesPerPacket = 36;
// Limits of a mismatched login on a model without a call limit.
constexpr uint32_t kMismatchedMaxCalls = 2;
constexpr uint32_t kMismatchedBusyTrigger = 1;

bool sameCut(const std::string& cached, const char* given, size_t capacity)
{
    return cached.substr(0, capacity) == given;
}
}  // namespace

// ---- Lookups ---------------------------------------------------------------

bool CTIDeviceLineCache::GetLines(const CTIDB_PkID& devicePkid, PkidList& out) const
{
    out.clear();
    return mDevicePkidToDevNumPlanPkidListMap.findValue(devicePkid, out);
}

bool CTIDeviceLineCache::GetProfileLines(const CTIDB_PkID& devicePkid, ProfileLineList& out) const
{
    out.clear();
    return mDevicePkidToProfileLineInfoListMap.findValue(devicePkid, out);
}

bool CTIDeviceLineCache::GetLineInfo(const CTIDB_PkID& devNumPlanPkid, CtiDBAccessLineInfo& out) const
{
    if (mDevNumPlanPkidToLineInfoMap.findValue(devNumPlanPkid, out)) return true;
    out = CtiDBAccessLineInfo();
    return false;
}

const CTIDeviceLineCache::PkidList* CTIDeviceLineCache::findLines(const CTIDB_PkID& devicePkid) const
{
    auto it = mDevicePkidToDevNumPlanPkidListMap.find(devicePkid);
    return it == mDevicePkidToDevNumPlanPkidListMap.end() ? nullptr : &it->second;
}

const CTIDeviceLineCache::ProfileLineList* CTIDeviceLineCache::findProfileLines(const CTIDB_PkID& devicePkid) const
{
    auto it = mDevicePkidToProfileLineInfoListMap.find(devicePkid);
    return it == mDevicePkidToProfileLineInfoListMap.end() ? nullptr : &it->second;
}

const CtiDBAccessLineInfo* CTIDeviceLineCache::findLine(const CTIDB_PkID& devNumPlanPkid) const
{
    auto it = mDevNumPlanPkidToLineInfoMap.find(devNumPlanPkid);
    return it == mDevNumPlanPkidToLineInfoMap.end() ? nullptr : &it->second;
}

bool CTIDeviceLineCache::GetLineInfo(const CTIDB_Partition& partition, const CTIDB_LineDir& pattern,
                                     CtiDBAccessLineInfo& out) const
{
    auto it = mLineByNumberIndex.find({partition, pattern});
    if (it == mLineByNumberIndex.end() || it->second.empty()) return false;
    return mDevNumPlanPkidToLineInfoMap.findValue(*it->second.begin(), out);
}

bool CTIDeviceLineCache::GetDevNumPlanPkidFromLinePkid(const CTIDB_PkID& linePkid, CTIDB_PkID& out) const
{
    for (const auto& [key, line] : mDevNumPlanPkidToLineInfoMap)
        if (line.mNumPlanPkid == linePkid) {
            out = key;
            return true;
        }
    return false;
}

uint32_t CTIDeviceLineCache::GetMaxNumPlanIndexForRegularLines(const PkidList& lines) const
{
    uint32_t highest = 0;
    for (const CTIDB_PkID& pkid : lines) {
        auto it = mDevNumPlanPkidToLineInfoMap.find(pkid);
        if (it != mDevNumPlanPkidToLineInfoMap.end() && !it->second.isIntercom())
            highest = std::max(highest, it->second.mLineNPIndex);
    }
    return highest;
}

CTIDB_LineDir CTIDeviceLineCache::GetVMPilotGivenVMprofile(const CTIDB_PkID& profilePkid) const
{
    const CTIDB_PkID profile = isNullPkid(profilePkid) ? mDefaultVMProfilePkid : profilePkid;
    CtiDBVoiceMailProfileInfo info;
    if (mVMProfilePkidToVMProfileInfoMap.findValue(profile, info)) return info.mVMPilotDir;
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::GetVMPilotGivenVMprofile VMProfile not found" << " VMProfilePkid = " << profile;
    });
    return CTIDB_LineDir();
}

// ---- Line instances ----------------------------------------------------------

CTIDeviceLineCache::PkidList CTIDeviceLineCache::linesOf(const CTIDB_PkID& devicePkid, bool useProfileLines)
{
    PkidList lines;
    if (useProfileLines) {
        auto it = mDevicePkidToProfileLineInfoListMap.find(devicePkid);
        if (it != mDevicePkidToProfileLineInfoListMap.end())
            for (const CtiDBAccessProfileLineInfo& e : it->second) lines.push_back(e.mDevNumPlanPkid);
        return lines;
    }
    return mDevicePkidToDevNumPlanPkidListMap[devicePkid];
}

void CTIDeviceLineCache::traceInstance(const char* what, const CtiDBAccessLineInfo& line)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << what << line.mLineDir << "lineInstance =" << line.mLineInstance; });
}

namespace {
// The walk over a template's buttons: each line or intercom button is the
// next position, and the next index of its kind.
template <class OnButton>
void walkLineButtons(const CTIDeviceLineCache::ButtonList& buttons, OnButton onButton)
{
    uint32_t position = 0, nextLine = 1, nextIntercom = 1;
    for (const CtiDBAccessPhoneButtonInfo& b : buttons) {
        if (b.mPBFeature == FEATURE_LINE) {
            if (!onButton(false, nextLine++, ++position)) return;
        } else if (b.mPBFeature == FEATURE_INTERCOM) {
            if (!onButton(true, nextIntercom++, ++position)) return;
        }
    }
}
}  // namespace

void CTIDeviceLineCache::assignInstancesFromTemplate(const ButtonList& buttons, const PkidList& lines)
{
    for (const CTIDB_PkID& pkid : lines) {
        auto it = mDevNumPlanPkidToLineInfoMap.find(pkid);
        if (it != mDevNumPlanPkidToLineInfoMap.end()) it->second.mLineInstance = 0;
    }
    size_t placed = 0;
    walkLineButtons(buttons, [&](bool intercom, uint32_t index, uint32_t position) {
        if (placed >= lines.size()) return true;   // every line has its instance: no more searching
        for (const CTIDB_PkID& pkid : lines) {
            auto it = mDevNumPlanPkidToLineInfoMap.find(pkid);
            if (it == mDevNumPlanPkidToLineInfoMap.end()) continue;
            CtiDBAccessLineInfo& line = it->second;
            if (line.isIntercom() != intercom || line.mLineNPIndex != index) continue;
            line.mLineInstance = position;
            ++placed;
            traceInstance(intercom ? "CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplate - IComline ="
                                   : "CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplate - line =",
                          line);
            break;
        }
        return true;
    });
}

int CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplate(const CTIDB_PkID& templatePkid,
                                                             const CTIDB_PkID& devicePkid, bool useProfileLines)
{
    ButtonList buttons;
    if (!templatePkid.empty()) mPhoneTemplatePkidToPhoneButtonInfoMap.findValue(templatePkid, buttons);
    const bool withoutTemplate = buttons.empty();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplate - isDeviceWithoutPhoneTemplate="
          << flag(withoutTemplate);
    });
    const PkidList lines = linesOf(devicePkid, useProfileLines);
    if (lines.empty()) return 1;
    if (!withoutTemplate) {
        assignInstancesFromTemplate(buttons, lines);
        return 1;
    }
    // Intercom lines are numbered after the highest regular index.
    const uint32_t highest = GetMaxNumPlanIndexForRegularLines(lines);
    for (const CTIDB_PkID& pkid : lines) {
        auto it = mDevNumPlanPkidToLineInfoMap.find(pkid);
        if (it == mDevNumPlanPkidToLineInfoMap.end() || !it->second.isIntercom()) continue;
        it->second.mLineInstance = it->second.mLineNPIndex + highest;
        traceInstance("CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplate - IComline =", it->second);
    }
    return 1;
}

int CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplateForAddedLine(const CTIDB_PkID& templatePkid,
                                                                         const CTIDB_PkID& devicePkid,
                                                                         CtiDBAccessLineInfo& line)
{
    ButtonList buttons;
    if (!templatePkid.empty()) mPhoneTemplatePkidToPhoneButtonInfoMap.findValue(templatePkid, buttons);
    if (!buttons.empty()) {
        line.mLineInstance = 0;
        walkLineButtons(buttons, [&](bool intercom, uint32_t index, uint32_t position) {
            if (line.isIntercom() != intercom || line.mLineNPIndex != index) return true;
            line.mLineInstance = position;
            return false;
        });
    } else if (line.isIntercom()) {
        PkidList own;
        mDevicePkidToDevNumPlanPkidListMap.findValue(devicePkid, own);
        line.mLineInstance = line.mLineNPIndex + GetMaxNumPlanIndexForRegularLines(own);
    }
    traceInstance("CTIDeviceLineCache::UpdateLineInstanceUsingPhoneTemplateForAddedLine - line =", line);
    return 1;
}

int CTIDeviceLineCache::UpdatePhoneTemplateInfo(const CTIDB_PkID& templatePkid,
                                                const CtiDBAccessPhoneButtonInfo* buttons, size_t count)
{
    ButtonList& stored = mPhoneTemplatePkidToPhoneButtonInfoMap[templatePkid];
    stored.assign(buttons, buttons + count);
    std::vector<CTIDB_PkID> devices;
    for (const auto& [pkid, device] : mDevicePkidToDeviceInfoMap) devices.push_back(pkid);
    for (const CTIDB_PkID& pkid : devices) {
        const CtiDBAccessDeviceInfo device = mDevicePkidToDeviceInfoMap[pkid];
        if (device.mPhoneTemplatePkID == templatePkid) UpdateLineInstanceUsingPhoneTemplate(templatePkid, pkid, false);
        if (!device.mDBEMProfilePkId.empty() && device.mEMPhoneTemplatePkID == templatePkid)
            UpdateLineInstanceUsingPhoneTemplate(templatePkid, pkid, true);
    }
    return 1;
}

int CTIDeviceLineCache::DeletePhoneTemplateInfo(const CTIDB_PkID& templatePkid)
{
    mPhoneTemplatePkidToPhoneButtonInfoMap.erase(templatePkid);
    return 1;
}

// ---- Removal ----------------------------------------------------------------------

int CTIDeviceLineCache::DeleteLineFromDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid,
                                             bool fromProfile)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::DeleteLineFromDevice" << " DevPkid=" << devicePkid << " DevNPPkid=" << devNumPlanPkid;
    });
    if (fromProfile) {
        auto it = mDevicePkidToProfileLineInfoListMap.find(devicePkid);
        if (it != mDevicePkidToProfileLineInfoListMap.end()) {
            auto entry = std::find_if(it->second.begin(), it->second.end(), [&](const CtiDBAccessProfileLineInfo& e) {
                return e.mDevNumPlanPkid == devNumPlanPkid;
            });
            if (entry != it->second.end()) it->second.erase(entry);
        }
    } else {
        auto it = mDevicePkidToDevNumPlanPkidListMap.find(devicePkid);
        if (it != mDevicePkidToDevNumPlanPkidListMap.end()) it->second.remove(devNumPlanPkid);
    }
    eraseLine(devNumPlanPkid);
    return 1;
}

// ---- Voice mail and the line notice --------------------------------------------------

bool CTIDeviceLineCache::notifyDevice(const CTIDB_PkID&, const CtiDBAccessDeviceInfo& device,
                                      const CtiDBAccessLineInfo& line, SdlProcessBase* sender)
{
    sendLineAssociatedInfoChanged(sender, device.mDBDeviceName, line.mLineDir, line.mLinePartition,
                                  GetVMPilotGivenVMprofile(line.mVMProfilePkid));
    return true;
}

bool CTIDeviceLineCache::GenerateLineAssociatedInfoChangedNotify(const CTIDB_PkID& devNumPlanPkid,
                                                                  SdlProcessBase* sender)
{
    traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::GenerateLineAssociatedInfoChangedNotify");
    CtiDBAccessLineInfo line;
    if (!mDevNumPlanPkidToLineInfoMap.findValue(devNumPlanPkid, line)) return false;
    bool found = false;
    for (const auto& [devicePkid, own] : mDevicePkidToDevNumPlanPkidListMap) {
        CtiDBAccessDeviceInfo device;
        if (!mDevicePkidToDeviceInfoMap.findValue(devicePkid, device)) continue;
        if (device.mDBEMProfilePkId.empty()) {
            if (std::find(own.begin(), own.end(), devNumPlanPkid) == own.end()) continue;
            found = notifyDevice(devicePkid, device, line, sender);
            break;   // a line of a device's own is on that device only
        }
        ProfileLineList profile;
        mDevicePkidToProfileLineInfoListMap.findValue(devicePkid, profile);
        if (std::any_of(profile.begin(), profile.end(),
                        [&](const CtiDBAccessProfileLineInfo& e) { return e.mDevNumPlanPkid == devNumPlanPkid; }))
            found = notifyDevice(devicePkid, device, line, sender);
    }
    return found;
}

bool CTIDeviceLineCache::UpdateVMProfile(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& profilePkid,
                                         SdlProcessBase* sender)
{
    std::vector<CTIDB_PkID> changed;
    for (auto& [key, line] : mDevNumPlanPkidToLineInfoMap) {
        if (line.mNumPlanPkid != numPlanPkid) continue;
        traceLine(CtiTrace, Level::Detailed,
                  [&](CtiLogStream& t) { t << "CTIDeviceLineCache::UpdateVMProfile update" << " DNMPPkid = " << key; });
        if (line.isIntercom()) continue;
        line.mVMProfilePkid = profilePkid;
        changed.push_back(key);
    }
    for (const CTIDB_PkID& key : changed) GenerateLineAssociatedInfoChangedNotify(key, sender);
    return !changed.empty();
}

void CTIDeviceLineCache::notifyLinesOfProfile(const CTIDB_PkID& profilePkid, bool defaultLines, SdlProcessBase* sender)
{
    std::vector<CTIDB_PkID> keys;
    for (const auto& [key, line] : mDevNumPlanPkidToLineInfoMap)
        if (defaultLines ? !line.isIntercom() && isNullPkid(line.mVMProfilePkid) : line.mVMProfilePkid == profilePkid)
            keys.push_back(key);
    for (const CTIDB_PkID& key : keys) GenerateLineAssociatedInfoChangedNotify(key, sender);
}

int CTIDeviceLineCache::UpdateVMPilotForVMProfile(const CTIDB_PkID& profilePkid, const CTIDB_PkID& pilotPkid,
                                                  const CTIDB_LineDir& pilotDN, bool isDefault, SdlProcessBase* sender)
{
    const bool cached = mVMProfilePkidToVMProfileInfoMap.contains(profilePkid);
    mVMProfilePkidToVMProfileInfoMap[profilePkid] = {pilotDN, pilotPkid};
    if (cached) notifyLinesOfProfile(profilePkid, false, sender);
    if (isDefault) mDefaultVMProfilePkid = profilePkid;
    if (mDefaultVMProfilePkid == profilePkid) notifyLinesOfProfile(profilePkid, true, sender);
    return 0;
}

int CTIDeviceLineCache::UpdateVMPilot(const CTIDB_PkID& pilotPkid, const CTIDB_LineDir& pilotDN,
                                      SdlProcessBase* sender)
{
    std::vector<CTIDB_PkID> profiles;
    for (const auto& [pkid, profile] : mVMProfilePkidToVMProfileInfoMap)
        if (profile.mVMPilotPkid == pilotPkid) profiles.push_back(pkid);
    for (const CTIDB_PkID& pkid : profiles) UpdateVMPilotForVMProfile(pkid, pilotPkid, pilotDN, false, sender);
    return 0;
}

bool CTIDeviceLineCache::DeleteVMProfile(const CTIDB_PkID& profilePkid)
{
    return mVMProfilePkidToVMProfileInfoMap.eraseIt(profilePkid);
}

// ---- Profile lines of an extension-mobility login ---------------------------------------

bool CTIDeviceLineCache::UpdateDeviceProfileLinesForEMLoginLogout(const CTIDB_PkID& devicePkid,
                                                                   const std::vector<CtiDBLineInfo>& lines,
                                                                   uint32_t linesSentSoFar)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateDeviceProfileLinesForEMLoginLogout" << " Pkid=" << devicePkid;
    });
    CtiDBAccessDeviceInfo device;
    if (!mDevicePkidToDeviceInfoMap.findValue(devicePkid, device)) return false;
    ProfileLineList list;
    auto existing = mDevicePkidToProfileLineInfoListMap.find(devicePkid);
    if (existing != mDevicePkidToProfileLineInfoListMap.end()) {
        if (linesSentSoFar <= kLinesPerPacket)
            mDevicePkidToProfileLineInfoListMap.erase(existing);   // a first packet starts the list again
        else
            list = existing->second;
    }
    DeviceStaticInfo model;
    mStaticInfoUtil.GetDeviceStaticInfo(device.mDBDeviceType, device.mProduct, ConvertToDBProtocolType(device.mProtocol),
                                        model);
    const uint32_t modelMax = model.mMaxCallsSupported;
    if (lines.empty()) return true;
    for (const CtiDBLineInfo& element : lines) {
        CtiDBAccessLineInfo line = lineRecordFrom(element);
        if (device.mDBMismatchedLoginFlag) {
            if (modelMax == 0) {
                line.mMaxNumCalls = kMismatchedMaxCalls;
                line.mBusyTrigger = kMismatchedBusyTrigger;
            } else if (modelMax < line.mMaxNumCalls) {
                line.mMaxNumCalls = modelMax;
                if (modelMax < line.mBusyTrigger) line.mBusyTrigger = modelMax;
            }
        }
        const CTIDB_PkID key = element.mDevNumPlanPkid.c_str();
        storeLine(key, line);
        list.push_back({key, dbdev::profileLineId(line.mLineNPIndex, device.mDBEMBase, device.mDBDeviceId, line.mDNUsage),
                        element.mLineInfo.maxNumCalls, element.mLineInfo.busyTrigger});
    }
    mDevicePkidToProfileLineInfoListMap[devicePkid] = list;
    UpdateLineInstanceUsingPhoneTemplate(device.mEMPhoneTemplatePkID, devicePkid, true);
    return true;
}

// ---- Attribute updates ------------------------------------------------------------------

template <class Pick, class Change>
bool CTIDeviceLineCache::updateLines(Pick pick, Change change)
{
    std::vector<std::pair<CTIDB_PkID, CtiDBAccessLineInfo>> picked;
    for (const auto& [key, line] : mDevNumPlanPkidToLineInfoMap)
        if (pick(line)) picked.emplace_back(key, line);
    for (auto& [key, line] : picked) {
        change(line);
        storeLine(key, line);
    }
    return !picked.empty();
}

bool CTIDeviceLineCache::UpdatePickupGroupInfo(CCtiApiCtiLineDir oldDN, CCtiApiPartition oldPartition,
                                               CCtiApiCtiLineDir newDN, CCtiApiPartition newPartition)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdatePickupGroupInfo" << " oldDN=" << oldDN.c_str() << " newDN=" << newDN.c_str();
    });
    return updateLines(
        [&](const CtiDBAccessLineInfo& l) {
            return sameCut(l.mPickupGroupDN, oldDN.c_str(), CCtiApiCtiLineDir::maxSize()) &&
                   sameCut(l.mPickupGroupPartition, oldPartition.c_str(), CCtiApiPartition::maxSize());
        },
        [&](CtiDBAccessLineInfo& l) {
            l.mPickupGroupDN = newDN.c_str();
            l.mPickupGroupPartition = newPartition.c_str();
        });
}

bool CTIDeviceLineCache::UpdatePGInfoForLine(const CTIDB_PkID& linePkid, CCtiApiCtiLineDir dn,
                                             CCtiApiPartition partition)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::UpdatePGInfoForLine" << " linePkid=" << linePkid; });
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mNumPlanPkid == linePkid; },
                       [&](CtiDBAccessLineInfo& l) {
                           l.mPickupGroupDN = dn.c_str();
                           l.mPickupGroupPartition = partition.c_str();
                       });
}

bool CTIDeviceLineCache::UpdateLineParitionInfo(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& partitionPkid,
                                                const CTIDB_Partition& partitionName)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdateLineParitionInfo" << " linePkid=" << numPlanPkid << " partition=" << partitionName;
    });
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mNumPlanPkid == numPlanPkid; },
                       [&](CtiDBAccessLineInfo& l) {
                           l.mLinePartitionPkid = partitionPkid;
                           l.mLinePartition = partitionName;
                       });
}

bool CTIDeviceLineCache::UpdatePartition(const CTIDB_PkID& partitionPkid, const CTIDB_Partition& partitionName)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::UpdatePartition" << " partitionPkid=" << partitionPkid << " name=" << partitionName;
    });
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mLinePartitionPkid == partitionPkid; },
                       [&](CtiDBAccessLineInfo& l) { l.mLinePartition = partitionName; });
}

bool CTIDeviceLineCache::UpdateCallFwdCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::UpdateCallFwdCSS" << " linePkid=" << linePkid; });
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mNumPlanPkid == linePkid; },
                       [&](CtiDBAccessLineInfo& l) { l.mDBLineCFwdAllCSS = css; });
}

bool CTIDeviceLineCache::UpdateCallFwdsCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::UpdateCallFwdsCSS" << " linePkid=" << linePkid; });
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mNumPlanPkid == linePkid; },
                       [&](CtiDBAccessLineInfo& l) { l.mDBLineCFwdAllsCSS = css; });
}

bool CTIDeviceLineCache::UpdateActivationPolicy(const CTIDB_PkID& linePkid, uint32_t policy)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::UpdateActivationPolicy" << " linePkid=" << linePkid; });
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mNumPlanPkid == linePkid; },
                       [&](CtiDBAccessLineInfo& l) { l.mtkCFACSSActivationPolicy = policy; });
}

bool CTIDeviceLineCache::UpdateLineRestriction(const CTIDB_PkID& linePkid, bool restricted)
{
    return updateLines([&](const CtiDBAccessLineInfo& l) { return l.mNumPlanPkid == linePkid; },
                       [&](CtiDBAccessLineInfo& l) { l.mDBDNRestricted = restricted; });
}

bool CTIDeviceLineCache::UpdateRecordingInfo(const CTIDB_PkID& devNumPlanPkid, uint32_t recordingFlag)
{
    auto it = mDevNumPlanPkidToLineInfoMap.find(devNumPlanPkid);
    if (it == mDevNumPlanPkidToLineInfoMap.end()) return false;
    it->second.mRecordingFlag = recordingFlag;
    return true;
}

bool CTIDeviceLineCache::UpdateSpeeddial(const CTIDB_PkID& linePkid, CCtiApiCtiLineDir dn, CCtiApiLineDirName name,
                                         CCtiApiUnicodeLineDirName unicodeName)
{
    CTIDB_PkID key;
    if (!GetDevNumPlanPkidFromLinePkid(linePkid, key)) return false;
    CtiDBAccessLineInfo& line = mDevNumPlanPkidToLineInfoMap[key];
    line.mIntercomDBSpeeddialDN = dn.c_str();
    line.mIntercomDBSpeeddialName = name.c_str();
    line.mUnicodeIntercomDBSpeeddialName = static_cast<const wchar_t*>(unicodeName);
    return true;
}

int CTIDeviceLineCache::UpdateIntercomDefDev(const CTIDB_PkID& linePkid, const CTIDB_PkID& devicePkid,
                                             const CTIDB_PkID& newDefaultDevicePkid)
{
    CtiDBAccessDeviceInfo device;
    if (devicePkid.empty() || !mDevicePkidToDeviceInfoMap.findValue(devicePkid, device)) return 1;
    const bool loggedIn = !device.mDBEMProfilePkId.empty();
    if (loggedIn)
        traceText(CtiTrace, Level::Detailed,
                  "CTIDeviceLineCache::UpdateIntercomDefDev - EM device with change in EMProfile lines def Device");
    for (const CTIDB_PkID& key : linesOf(devicePkid, loggedIn)) {
        auto it = mDevNumPlanPkidToLineInfoMap.find(key);
        if (it == mDevNumPlanPkidToLineInfoMap.end() || it->second.mNumPlanPkid != linePkid) continue;
        it->second.mIntercomDefDevPkID = newDefaultDevicePkid;
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << (loggedIn ? "UpdateIntercomDefDev - EM device changed EMProfile with lines new def Device"
                           : "UpdateIntercomDefDev - device changed with lines new def Device")
              << " dev=" << devicePkid << " newDev=" << newDefaultDevicePkid << " linePkid=" << linePkid;
        });
        break;
    }
    return 1;
}
