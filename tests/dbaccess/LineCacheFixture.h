#pragma once
// A device/line cache filled by hand: devices, lines and templates put in
// with the cache's own additions, so each test shows its case in a few rows.

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "db/dBProcs.h"
#include "dbaccess/cache/DeviceLineCache.h"

namespace linecache {

// Button features of a template.
constexpr uint32_t kLine = 9, kIntercom = 23, kSpeedDial = 2;

class LineCacheTest : public ::testing::Test {
protected:
    LineCacheTest() : cache(nullptr, locale, procs) {}

    void templ(const std::string& pkid, const std::vector<uint32_t>& features)
    {
        std::vector<CtiDBAccessPhoneButtonInfo> buttons;
        for (size_t i = 0; i < features.size(); ++i)
            buttons.push_back({pkid + "-b" + std::to_string(i), static_cast<uint32_t>(i + 1), features[i], ""});
        cache.UpdatePhoneTemplateInfo(pkid, buttons.data(), buttons.size());
    }
    CtiDBAccessDeviceInfo& device(const std::string& pkid, const std::string& templatePkid = "", uint32_t ctiId = 1)
    {
        CtiDBAccessDeviceInfo d;
        d.mDBDeviceName = "SEP" + pkid;
        d.mPhoneTemplatePkID = templatePkid;
        d.mDBDeviceId = ctiId;
        cache.AddDevice(pkid, d);
        devices[pkid] = d;
        return devices[pkid];
    }
    static CtiDBAccessLineInfo lineRecord(const std::string& linePkid, const std::string& dn, uint32_t index,
                                          bool intercom = false, const std::string& partition = "PT")
    {
        CtiDBAccessLineInfo l;
        l.mNumPlanPkid = linePkid;
        l.mLineDir = dn;
        l.mLineNPIndex = index;
        l.mDNUsage = intercom ? 1 : 0;
        l.mLinePartition = partition;
        l.mLinePartitionPkid = partition + "-pkid";
        return l;
    }
    // An own line of the device under the key "<device>/<line pkid>".
    std::string line(const std::string& devicePkid, const std::string& linePkid, const std::string& dn,
                     uint32_t index, bool intercom = false, const std::string& partition = "PT")
    {
        const std::string key = devicePkid + "/" + linePkid;
        cache.AddLine(devicePkid, key, lineRecord(linePkid, dn, index, intercom, partition), false);
        return key;
    }
    uint32_t instance(const std::string& key)
    {
        CtiDBAccessLineInfo l;
        cache.GetLineInfo(key, l);
        return l.mLineInstance;
    }

    dBProcs procs;
    CTILocaleUtil locale;
    CTIDeviceLineCache cache;
    std::map<std::string, CtiDBAccessDeviceInfo> devices;
};

}  // namespace linecache
