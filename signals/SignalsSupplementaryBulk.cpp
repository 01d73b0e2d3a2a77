/*
 * Computes the data size that the two bulk subscription signals state, and registers the family
 * and lets its names cross links. The stated size leaves out the length word of each device name,
 * so it is smaller than the bytes written.
 */
#include "signals/SignalsSupplementaryBulk.h"


namespace {
// The length word of a device name that the data size leaves out.
constexpr uint32_t kNameLengthWord = 4;
}  // namespace

uint32_t CtiBulkDeviceRegistrationSubUnsubReq::statedDataSize() const
{
    uint32_t n = kHeaderSize + static_cast<uint32_t>(CtiSig::Field<CtiBulkDeviceRegistrationSubUnsubReqMsg>::kLeast);
    // Each entry adds its name and the four-byte subscription type: two names of 15 characters add
    // 2 * (15 + 4) = 38 to the header and the 24 fixed bytes.
    for (const SubUnsubToDVNReqInfo& e : mSubUnsubReqMsg.mSubUnsubDeviceList)
        n += static_cast<uint32_t>(e.mDeviceName.mString.size()) + sizeof(uint32_t);
    return n;
}

uint32_t CtiBulkDeviceRegistrationSubUnsubRes::statedDataSize() const
{
    uint32_t n = kHeaderSize + static_cast<uint32_t>(CtiSig::Field<CtiBulkDeviceRegistrationSubUnsubResMsg>::kLeast);
    // The entry's least size already includes the name's length word, so that word is taken off
    // again.
    for (const SubUnsubToDVNResInfo& e : mSubUnsubResMsg.mSubUnsubDeviceList)
        n += static_cast<uint32_t>(e.mDeviceName.mString.size() + CtiSig::Field<SubUnsubToDVNResInfo>::kLeast) -
             kNameLengthWord;
    return n;
}

CTI_REGISTER(CtiBulkDeviceRegistrationSubUnsubReq);
CTI_REGISTER(CtiBulkDeviceRegistrationSubUnsubRes);
CTI_REGISTER(CtiReportDeviceRegisterInd);

const std::vector<const char*>& bulkRegistrationSignalNames()
{
    static const std::vector<const char*> names = {CtiBulkDeviceRegistrationSubUnsubReq::myType.name(),
                                                   CtiBulkDeviceRegistrationSubUnsubRes::myType.name(),
                                                   CtiReportDeviceRegisterInd::myType.name()};
    return names;
}

bool bulkRegistrationFamilyCrossesLinks()
{
    static const bool done = allowCrossingNames(bulkRegistrationSignalNames(), "call control registrar");
    return done;
}
