/*
 * Loads application dial rules and rewrites a number by the first one that fits. The database fill
 * and the change notice both add rules through one store routine, which keeps two containers in
 * step: the rules by pkid, and an index ordering those pkids by priority. Applying walks the index
 * from the lowest priority value up, so a rule present in just one container would break the walk.
 */
#include "dbaccess/cache/AppDialRules.h"

#include "dbaccess/cache/CacheTrace.h"

using namespace dbaccess;

namespace {
const char* const kInitName = "CTIADRCache::InitAppDialRulesCache";
const char* const kQuery = "SELECT * FROM applicationdialrule  WHERE tkapplicationdialrule = 1 ORDER BY priority";
}  // namespace

// A pkid already held is first taken out of mOrder under its old priority. Without that, a rule
// moved from priority 5 to 2 would be listed, and tried, at both places. A rule stored again goes
// behind the others of its priority.
void CTIADRCache::store(const std::string& pkid, const ADRInfo& rule)
{
    auto old = mADRMap.find(pkid);
    if (old != mADRMap.end()) {
        auto range = mOrder.equal_range(old->second.mnPriority);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == pkid) {
                mOrder.erase(it);
                break;
            }
    }
    mADRMap[pkid] = rule;
    mOrder.emplace(rule.mnPriority, pkid);
}

// Returns true once one row has been stored, so an empty table gives false. Nothing is cleared
// first: rows merge by pkid into what is held.
bool CTIADRCache::InitAppDialRulesCache()
{
    traceText(CtiTrace, Level::Error, kInitName);
    traceText(CtiTrace, Level::Detailed, std::string(kInitName) + " - SQL Query is" + kQuery);
    bool result = false;
    runFillQuery(CtiTrace, kInitName, kQuery, QueryTrace::None,
                 {std::string(kInitName) + " - ERROR SQLException - ", std::string(kInitName) + " - Unknown SQLException - "},
                 everyRow([&](const odbc::ResultSet& row) {
        const std::string pkid = row.getString("pkid");
        ADRInfo rule;
        rule.mName = row.getString("name");
        rule.mNumBeginWith = row.getString("numbeginwith");
        rule.mnNumofDigitsToMatch = row.getInt("numofdigits");
        rule.mnNumofDigitsToRemove = row.getInt("digitsremoved");
        rule.mPrefix = row.getString("prefix");
        rule.mnPriority = row.getInt("priority");
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << "Row ==> " << " pkid=" << pkid << " name=" << rule.mName << " NumBeginWith=" << rule.mNumBeginWith
              << " NumDigitsToMatch=" << rule.mnNumofDigitsToMatch << " NumDigitsToRemove="
              << rule.mnNumofDigitsToRemove << " Prefix=" << rule.mPrefix << " Priority=" << rule.mnPriority;
        });
        store(pkid, rule);
        result = true;
    }));
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) { t << kInitName << " returned " << flag(result); });
    return result;
}

// Replaces the whole set, so an empty list leaves no rules. If a pkid occurs twice, the later
// entry wins.
void CTIADRCache::UpdateAppDialRulesCache(const std::vector<CtiADRInfo>& rules)
{
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "CTIADRCache::UpdateAppDialRulesCache" << " NumADRs=" << static_cast<unsigned>(rules.size());
    });
    mADRMap.clear();
    mOrder.clear();
    // The braces fill ADRInfo by position, so this order must follow the order of its fields.
    for (const CtiADRInfo& r : rules)
        store(r.mPkid.c_str(), {r.mName, r.mNumBeginWith, r.mNumDigitsToMatch, r.mNumDigitsToRemove, r.mPrefix,
                                r.mPriority});
}

// The number is changed in place, and stays as it was when false is returned.
bool CTIADRCache::ApplyAppDialRules(std::string& number) const
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIADRCache::ApplyAppDialRules" << " String to apply ADR=" << number; });
    bool applied = false;
    for (auto it = mOrder.begin(); it != mOrder.end() && !applied; ++it)
        applied = ApplyOneADR(number, mADRMap.at(it->second));
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIADRCache::ApplyAppDialRules" << " After applying ADR=" << number << " ADRApplied=" << flag(applied);
    });
    return applied;
}

// With length 8, beginning "9", remove 1 and prefix "1408", "95550100" loses its first digit and
// becomes "14085550100". A number of 7 or 9 characters is left alone, because the length must
// match exactly.
bool CTIADRCache::ApplyOneADR(std::string& number, const ADRInfo& rule)
{
    if (rule.mnNumofDigitsToMatch < 0 || number.size() != static_cast<size_t>(rule.mnNumofDigitsToMatch)) return false;
    if (number.compare(0, rule.mNumBeginWith.size(), rule.mNumBeginWith) != 0 || rule.mNumBeginWith.size() > number.size())
        return false;
    // This check keeps substr from throwing. A remove count equal to the length passes and leaves
    // just the prefix.
    if (rule.mnNumofDigitsToRemove < 0 || static_cast<size_t>(rule.mnNumofDigitsToRemove) > number.size()) return false;
    number = rule.mPrefix + number.substr(static_cast<size_t>(rule.mnNumofDigitsToRemove));
    return true;
}
