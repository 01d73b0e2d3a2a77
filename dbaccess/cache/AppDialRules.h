#pragma once
// The application dial rules: each recognises a number by its length and
// its leading characters, removes a count of leading characters and puts a
// prefix in front. The first rule by priority that applies is the only one
// applied.

#include <map>
#include <string>
#include <vector>

#include "SDITrace/CtiLogStream.h"
#include "signals/ChangeNoticeTypes.h"

typedef std::string CTIDB_ADRName;
typedef std::string CTIDB_ADRNumBeginWith;
typedef std::string CTIDB_ADRPrefix;

struct ADRInfo {
    CTIDB_ADRName mName;
    CTIDB_ADRNumBeginWith mNumBeginWith;
    int32_t mnNumofDigitsToMatch = 0;
    int32_t mnNumofDigitsToRemove = 0;
    CTIDB_ADRPrefix mPrefix;
    int32_t mnPriority = 0;
    bool operator==(const ADRInfo&) const = default;
};

class CTIADRCache {
public:
    explicit CTIADRCache(CtiLogStream& trace) : CtiTrace(trace) {}

    bool InitAppDialRulesCache();
    void UpdateAppDialRulesCache(const std::vector<CtiADRInfo>& rules);
    bool ApplyAppDialRules(std::string& number) const;
    // A rule whose remove count is below zero or above the number's length
    // cannot be carried out: it does not apply, and the next rule is tried.
    static bool ApplyOneADR(std::string& number, const ADRInfo& rule);

    size_t size() const { return mADRMap.size(); }

private:
    void store(const std::string& pkid, const ADRInfo& rule);

    CtiLogStream& CtiTrace;
    // Keyed by pkid; mOrder walks them by priority, equal priorities in the
    // order they were stored.
    std::map<std::string, ADRInfo> mADRMap;
    std::multimap<int32_t, std::string> mOrder;
};
