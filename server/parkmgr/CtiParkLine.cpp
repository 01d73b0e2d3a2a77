#include "server/parkmgr/CtiParkLine.h"

#include "server/parkmgr/CtiParkDNParser.h"

namespace parkmgr {

namespace {
constexpr uint32_t kErrorMask = 0x10800;

const char* outcomeText(CtiParkDNParser::Outcome o)
{
    switch (o) {
    case CtiParkDNParser::Outcome::EmptyPosition: return "a position admits no character";
    case CtiParkDNParser::Outcome::SetTooLarge: return "a set lists more than 20 characters";
    case CtiParkDNParser::Outcome::TooLong: return "more than 49 positions";
    case CtiParkDNParser::Outcome::TooMany: return "more than 10000 numbers";
    default: return nullptr;
    }
}
}  // namespace

std::string CtiParkLine::createKey(const std::string& partition, const std::string& number) const
{
    trace(kErrorMask, "CtiParkLine - inside createKey");
    std::string key = partition + ":" + number;
    trace(kErrorMask, "CtiParkLine - key created " + key);
    return key;
}

const CtiParkLineEntry* CtiParkLine::find(const std::string& key) const
{
    auto it = mCtiParkLineMap.find(key);
    return it == mCtiParkLineMap.end() ? nullptr : &it->second;
}

// A row the syntax rejects adds nothing, silently; a row that parses but
// cannot stand for a sound list of numbers adds nothing and says why.
void CtiParkLine::loadRow(uint32_t node, const std::string& text, const std::string& partition, uint32_t rowIdentifier)
{
    CtiParkDNParser parser(text);
    if (!parser.expanded()) {
        if (const char* why = outcomeText(parser.outcome()))
            trace(kErrorMask, "CtiParkLine - park number row " + std::to_string(rowIdentifier) + " refused: " + why);
        return;
    }
    const uint32_t count = parser.numberOfParkDNs();
    if (count > kIdentifiersPerRow)
        trace(kErrorMask, "CtiParkLine - park number row " + std::to_string(rowIdentifier) + " stands for " +
                              std::to_string(count) + " numbers: its identifiers reach those of the rows after it");
    uint32_t identifier = rowBase(rowIdentifier);
    for (uint32_t k = 0; k < count; ++k, ++identifier) {
        const std::string number = parser.next();
        CtiParkLineEntry e;
        e.mActive = true;
        e.mSdlNodeId = node;
        e.mPartition = partition.c_str();
        e.mParkDN = number.c_str();
        e.mUniqueIdentifier = identifier;
        mCtiParkLineMap[createKey(partition, number)] = e;
    }
}

}  // namespace parkmgr
