/*
 * Turns a list of park numbers into the answers to one park request. The caller passes the whole
 * list and the request; the list is cut into pages, and each page goes to the request's sender
 * with the request's enumeration handle, so that the requester can put them together. The more
 * flag is false on the last page only. Nothing is kept between calls, so the list must stay
 * unchanged until the call returns.
 */
#include "dbaccess/query/DbParkPages.h"

#include <algorithm>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "signals/SignalsZQStationLinePark.h"

namespace dbaccess {

namespace {
constexpr uint32_t kParkPage = CtiCallParkRetrieveParkDNRes::kPage;
constexpr uint32_t kParkTraceMask = 0x0FFFFFFF;

void sendPage(SdlProcessBase& sender, const SdlSignal& request, const std::vector<DbParkNumber>& parks, size_t from,
              size_t count, uint32_t result)
{
    // The cast is unchecked: the signal must be the one whose id parkRequestSignalId() gives, as
    // the query process's state table ensures.
    const auto& req = static_cast<const CtiCallParkRetrieveParkDNReq&>(request);
    CtiCallParkRetrieveParkDNRes page;
    page.mEnumerationHandle = req.mEnumerationHandle;
    SdlSystemLog* log = sdlRuntime().systemLog();
    // The caller keeps count within kParkPage and from + count within the list; neither is checked
    // here.
    for (size_t i = 0; i < count; ++i) {
        const DbParkNumber& park = parks[from + i];
        page.mParkDNList[i] = park.parkDN.c_str();
        page.mPartitionList[i] = park.partition.c_str();
        page.mNodeIdList[i] = park.nodeId;
        page.mUniqueIdentifierList[i] = park.uniqueId;
        if (log)
            log->appTracef(nullptr, kParkTraceMask,
                           "ProcessCTIDatabase::initializing_CtiCallParkRetrieveParkDNReq(): NodeId = %d, parkDN = %s "
                           "partition=%s",
                           static_cast<int>(park.nodeId), park.parkDN.c_str(), park.partition.c_str());
    }
    page.mNumDevices = static_cast<uint32_t>(count);
    // With 120 numbers in pages of 50, the pages start at 0, 50 and 100, and the sums 50, 100 and
    // 120 give true, true and false.
    page.mbMore = from + count < parks.size();
    page.mResult = result;
    sender.output(page, request.mSenderPid);
}
}  // namespace

uint32_t parkRequestSignalId() { return CtiCallParkRetrieveParkDNReq::myType.id; }

void sendParkPages(SdlProcessBase& sender, const SdlSignal& request, const std::vector<DbParkNumber>& parks,
                   uint32_t result)
{
    // The loop below would send nothing for an empty list and leave the request unanswered. A
    // failed read also comes this way, with its error in result.
    if (parks.empty()) {
        sendPage(sender, request, parks, 0, 0, result);
        return;
    }
    // The requester may ask for smaller pages but not larger ones: 45 numbers asked for by 20 go
    // as 20, 20 and 5, while a request for 80 gets pages of 50.
    const uint32_t asked = static_cast<const CtiCallParkRetrieveParkDNReq&>(request).mNumDevices;
    // A page that could hold nothing would never end the list.
    const size_t perPage = asked == 0 ? kParkPage : std::min(asked, kParkPage);
    for (size_t from = 0; from < parks.size(); from += perPage)
        sendPage(sender, request, parks, from, std::min(perPage, parks.size() - from), result);
}

}  // namespace dbaccess
