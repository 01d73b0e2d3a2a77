// Remote destinations of CTI remote devices: the checks around a write, the
// writes themselves on the publisher (with the local fallback of an
// update), and the active mark's transaction ids.

#include <uuid/uuid.h>

#include <optional>

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/PreparedStatement.h"

using namespace dbdev;

namespace {

constexpr int kTimeZoneDefault = 22;
constexpr unsigned kNodeIdShift = 24;

// Sub-selects that name a CTI remote device's rows; the name is bound.
#define PLEXOR_DEVICE_BY_NAME "(SELECT pkid FROM Device WHERE my_lower(Name) = my_lower(?))"
#define PLEXOR_RDS_OF_NAMED_DEVICE \
    "(SELECT pkid FROM RemoteDestination WHERE fkDevice_CtiRD IN " PLEXOR_DEVICE_BY_NAME ")"
#define PLEXOR_RD_OF_NUMBER "(SELECT fkRemoteDestination FROM RemoteDestinationDynamic WHERE Destination = ?)"

// The other active rows of a device lose their mark to the row being written.
const char* const kClearMarksOfNamedDevice =
    "UPDATE RemoteDestinationDynamic SET IsPreferredRD = FALSE, TransactionId = 2147483647 "
    "WHERE IsPreferredRD = TRUE AND fkRemoteDestination IN " PLEXOR_RDS_OF_NAMED_DEVICE " AND Destination <> ?";
const char* const kClearMarksOfDevicePkid =
    "UPDATE RemoteDestinationDynamic SET IsPreferredRD = FALSE, TransactionId = 2147483647 "
    "WHERE IsPreferredRD = TRUE AND fkRemoteDestination IN "
    "(SELECT pkid FROM RemoteDestination WHERE fkDevice_CtiRD = ?)";

std::string newPkid()
{
    uuid_t id;
    uuid_generate(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

std::string utf8Name(const CCtiApiRemoteDestinationName& name)
{
    return dbl::util::toUTF8(static_cast<const wchar_t*>(name));
}

// Stored as a signed 32-bit integer.
long long storedTransactionId(uint32_t id) { return static_cast<int32_t>(id); }

// A write that changed no row: the transaction is undone, the code answered.
struct NothingWritten {
    uint32_t result;
    const char* what;
};

void expectRows(int changed, uint32_t result, const char* what)
{
    if (changed < 1) throw NothingWritten{result, what};
}

// One write's failure handling: roll back, map a database refusal to its
// result code, trace.
template <class Body>
void publisherWrite(dBProcs& procs, dbl::Connector* connector, const char* name, uint32_t& result, Body&& body)
{
    try {
        body();
    } catch (const NothingWritten& nothing) {
        if (connector) procs.DbRollback(*connector);
        result = nothing.result;
        traceError(procs, std::string(name) + " - " + nothing.what);
    } catch (const odbc::SQLException& e) {
        if (connector) procs.DbRollback(*connector);
        MapDbErrorCodeToCtiError(dbErrorTail(e.what()), result);
        traceError(procs, std::string(name) + " - SQL Exception" + e.what());
    } catch (...) {
        if (connector) procs.DbRollback(*connector);
        traceError(procs, std::string(name) + " - Unknown Exception");
    }
}

void traceBuilt(dBProcs& procs, const char* prefix, const odbc::PreparedStatement& statement)
{
    traceStatement(procs, std::string(prefix) + "QueryString = ", statement);
}

// The number's dynamic row belongs to a remote destination of the named device.
bool findNumber(dBProcs& procs, const CCtiApiDeviceName& deviceName, const CCtiApiRemoteDestinationNumber& number,
                dbl::Connector& connector)
{
    auto statement = connector.prepareStatement(
        "SELECT Destination AS destination FROM RemoteDestinationDynamic WHERE Destination = ? AND "
        "fkRemoteDestination IN " PLEXOR_RDS_OF_NAMED_DEVICE);
    statement->setString(1, number.c_str());
    statement->setString(2, deviceName.c_str());
    traceStatement(procs, "dBProcs::VerifyRemoteDestinationNumber", *statement);
    dbl::XResultSetPtr rows = connector.executeQuery(statement);
    bool found = false;
    while (rows && rows->next()) found = true;
    return found;
}

// The key of the named device; empty when there is none.
std::string devicePkidByName(dBProcs& procs, const char* traceName, const CCtiApiDeviceName& deviceName,
                             dbl::Connector& connector)
{
    auto statement = connector.prepareStatement("SELECT pkid AS pkid FROM Device WHERE my_lower(Name) = my_lower(?)");
    statement->setString(1, deviceName.c_str());
    traceStatement(procs, traceName, *statement);
    dbl::XResultSetPtr rows = connector.executeQuery(statement);
    std::string pkid;
    while (rows && rows->next()) pkid = rows->getString("pkid");
    return pkid;
}

std::shared_ptr<odbc::PreparedStatement> clearMarksOfDevicePkid(dbl::Connector& connector, const std::string& pkid)
{
    auto statement = connector.prepareStatement(kClearMarksOfDevicePkid);
    statement->setString(1, pkid);
    return statement;
}

std::shared_ptr<odbc::PreparedStatement> clearMarksOfNamedDevice(dbl::Connector& connector,
                                                                 const CCtiApiDeviceName& deviceName,
                                                                 const CCtiApiRemoteDestinationNumber& keptNumber)
{
    auto statement = connector.prepareStatement(kClearMarksOfNamedDevice);
    statement->setString(1, deviceName.c_str());
    statement->setString(2, keptNumber.c_str());
    return statement;
}

// The update of the number's dynamic row: new number, mark and transaction id.
std::shared_ptr<odbc::PreparedStatement> moveNumber(dbl::Connector& connector,
                                                    const CtiDbUpdateRemoteDestinationMsg& request)
{
    auto statement = connector.prepareStatement(
        "UPDATE RemoteDestinationDynamic SET Destination = ?, IsPreferredRD = ?, TransactionId = ? "
        "WHERE Destination = ? AND fkRemoteDestination IN " PLEXOR_RDS_OF_NAMED_DEVICE);
    statement->setString(1, request.mNewRemoteDestinationNumber.c_str());
    statement->setBoolean(2, request.mIsActiveRd);
    statement->setLong(3, storedTransactionId(request.mTransactionId));
    statement->setString(4, request.mRemoteDestinationNumber.c_str());
    statement->setString(5, request.mCtiRemoteDeviceName.c_str());
    return statement;
}

// Reads the transaction ids of a device's dynamic rows: the first valid id,
// else 0 once a row was seen.
void firstValidTransactionId(dBProcs& procs, const char* sqlText, const char* unknownText, const char* traceName,
                             const char* condition, const CCtiApiPKID& key, uint32_t& transactionId)
{
    guarded(procs, sqlText, unknownText, [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            std::string("SELECT RDD.TransactionId AS TransactionId FROM RemoteDestinationDynamic RDD "
                        "INNER JOIN RemoteDestination RD ON RDD.fkRemoteDestination = RD.pkid "
                        "INNER JOIN Device D ON D.pkid = RD.fkDevice_CtiRD WHERE ") + condition);
        statement->setString(1, key.c_str());
        traceStatement(procs, std::string(traceName) + " - SQL Query ", *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        while (rows && rows->next()) {
            const uint32_t id = getUnsigned(*rows, "TransactionId");
            if (dBProcs::isValidTransactionId(id)) {
                transactionId = id;
                break;
            }
            transactionId = 0;
        }
        return true;
    });
}

} // namespace

bool dBProcs::VerifyRemoteDestinationNumber(CCtiApiDeviceName deviceName, CCtiApiRemoteDestinationNumber number,
                                            dbl::Connector& connector)
{
    return guarded(*this, "dBProcs::VerifyRemoteDestinationNumber - ERROR SQLException - ",
                   "dBProcs::VerifyRemoteDestinationNumber - Unknown SQLException - ",
                   [&] { return findNumber(*this, deviceName, number, connector); });
}

bool dBProcs::CheckIfRemoteDestinationIsAssosciatedWithRDP(CtiDbAddRemoteDestinationMsg& request, uint32_t& result)
{
    return guarded(*this, "dBProcs::CheckIfRemoteDestinationIsAssosciatedWithRDP - SQL Exception",
                   "dBProcs::CheckIfRemoteDestinationIsAssosciatedWithRDP - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            "SELECT fkDevice_RemoteDestinationTemplate AS fkdevice_remotedestinationtemplate, "
            "fkDevice_CtiRD AS fkdevice_ctird FROM RemoteDestination WHERE pkid IN " PLEXOR_RD_OF_NUMBER);
        statement->setString(1, request.mRemoteDestinationNumber.c_str());
        traceStatement(*this, "dBProcs::CheckIfRemoteDestinationIsAssosciatedWithRDP", *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        bool ofProfile = false;
        while (rows && rows->next()) {
            if (rows->getString("fkdevice_remotedestinationtemplate").empty()) continue;
            ofProfile = true;
            if (!rows->getString("fkdevice_ctird").empty()) result = CTIERR_REMOTE_DESTINATION_DUPLICATE;
        }
        return ofProfile;
    });
}

bool dBProcs::queryRerouteCSSFromDb(CCtiApiDeviceName deviceName, CCtiApiPKID& rerouteCss)
{
    return guarded(*this, "dBProcs::queryRerouteCSSFromDb - ERROR SQLException - ",
                   "dBProcs::queryRerouteCSSFromDb - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            "SELECT fkCallingSearchSpace_Reroute AS fkcallingsearchspace_reroute FROM Device "
            "WHERE my_lower(Name) = my_lower(?)");
        statement->setString(1, deviceName.c_str());
        traceStatement(*this, "dBProcs::queryRerouteCSSFromDb - SQL Query <96> ", *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        const bool found = rows && rows->next();
        if (found) rerouteCss = rows->getString("fkcallingsearchspace_reroute").c_str();
        traceDetailed(*this, std::string("dBProcs::queryRerouteCSSFromDb  rerouteCSS = ") + rerouteCss.c_str() +
                                 " ctiRemoteDevice = " + deviceName.c_str() + " bResult = " + (found ? "1" : "0"));
        return found;
    });
}

bool dBProcs::CheckIfDuplicateUpdateRemoteDestinationRequest(CtiDbUpdateRemoteDestinationMsg& request)
{
    return guarded(*this, "dBProcs::CheckIfDuplicateUpdateRemoteDestinationRequest - SQL Exception",
                   "dBProcs::CheckIfDuplicateUpdateRemoteDestinationRequest - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            "SELECT RDD.Destination AS destination, RDD.IsPreferredRD AS isPreferredRd FROM RemoteDestination RD "
            "INNER JOIN RemoteDestinationDynamic RDD ON RDD.fkRemoteDestination = RD.pkid "
            "WHERE RD.pkid IN " PLEXOR_RD_OF_NUMBER " AND RD.fkDevice_CtiRD IN " PLEXOR_DEVICE_BY_NAME);
        statement->setString(1, request.mRemoteDestinationNumber.c_str());
        statement->setString(2, request.mCtiRemoteDeviceName.c_str());
        traceStatement(*this, "dBProcs::CheckIfDuplicateUpdateRemoteDestinationRequest", *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        const std::string newNumber = request.mNewRemoteDestinationNumber.c_str();
        bool duplicate = false;
        while (rows && rows->next()) {
            if (rows->getString("destination") == newNumber && rows->getBoolean("isPreferredRd") == request.mIsActiveRd)
                duplicate = true;
        }
        return duplicate;
    });
}

void dBProcs::QueryTransactionIDInfoFromDevicePkid(CCtiApiPKID devicePkid, uint32_t& transactionId)
{
    firstValidTransactionId(*this, "CTIDeviceLineCache::QueryTransactionIDInfoFromDevicePkid - ERROR SQLException - ",
                            "CTIDeviceLineCache::QueryTransactionIDInfoFromDevicePkid - Unknown Exception",
                            "CTIDeviceLineCache::QueryTransactionIDInfoFromDevicePkid", "D.pkid = ?", devicePkid,
                            transactionId);
}

void dBProcs::QueryTransactionIDInfoFromRdPkid(CCtiApiPKID rdPkid, uint32_t& transactionId)
{
    firstValidTransactionId(*this, "dBProcs::QueryTransactionIDInfoFromRdPkid - ERROR SQLException - ",
                            "CTIDeviceLineCache::QueryTransactionIDInfoFromRdPkid - Unknown Exception",
                            "CTIDeviceLineCache::QueryTransactionIDInfoFromRdPkid",
                            "D.pkid IN (SELECT fkDevice_CtiRD FROM RemoteDestination WHERE pkid = ?)", rdPkid,
                            transactionId);
}

bool dBProcs::ReadDeviceRdInfoByDevicePkidFromDB(CCtiApiPKID devicePkid, std::vector<CtiDBRemoteDestinationInfo>& list,
                                                 dbl::Connector& connector)
{
    return guarded(*this, "ReadDeviceRdInfoByDevicePkidFromDB ::dBProcs::open - SQLException - ",
                   "ReadDeviceRdInfoByDevicePkidFromDB dBProcs::open - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::ReadDeviceRdInfoByDevicePkidFromDB");
        auto statement = connector.prepareStatement(
            "SELECT RD.Name AS RemoteDestinationName, RDD.IsPreferredRD AS IsActiveRD, "
            "RDD.pkid AS RemoteDestinationDynamicPkid, RDD.Destination AS RemoteDestinationNumber, "
            "RD.pkid AS RemoteDestinationPkid FROM RemoteDestination RD "
            "INNER JOIN RemoteDestinationDynamic RDD ON RDD.fkRemoteDestination = RD.pkid WHERE RD.fkDevice_CtiRD = ?");
        statement->setString(1, devicePkid.c_str());
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        if (!rows || !rows->next()) {
            traceDetailed(*this, "ReadDeviceRdInfoByDevicePkidFromDB ::zero rows returned in query");
            return false;
        }
        list.clear();
        do {
            CtiDBRemoteDestinationInfo info;
            info.mRdPkid = rows->getString("RemoteDestinationPkid").c_str();
            info.mRdDPkid = rows->getString("RemoteDestinationDynamicPkid").c_str();
            info.mRdInfo.isActiveRD = rows->getBoolean("IsActiveRD");
            info.mRdInfo.remoteDestinationNumber = rows->getString("RemoteDestinationNumber").c_str();
            setWide(info.mRdInfo.remoteDestinationName, rows->getString("RemoteDestinationName"));
            list.push_back(info);
        } while (rows->next());
        return true;
    });
}

uint32_t dBProcs::AddRemoteDestination(CtiDbAddRemoteDestinationMsg& request)
{
    uint32_t result = CTIERR_UNSPECIFIED;
    std::optional<dbl::ConnectorPub> publisher;
    publisherWrite(*this, nullptr, "dBProcs::AddRemoteDestination", result, [&] {
        publisher.emplace(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    });
    if (!publisher) return result;
    publisherWrite(*this, &*publisher, "dBProcs::AddRemoteDestination", result, [&] {
        dbl::ConnectorPub& c = *publisher;
        // Nothing is written for a device that does not exist.
        const std::string device = devicePkidByName(*this, "dBProcs::AddRemoteDestination", request.mCtiRemoteDeviceName, c);
        if (device.empty()) throw NothingWritten{CTIERR_INVALID_DEVICE, "no such device"};
        const std::string rdPkid = newPkid();
        auto s1 = clearMarksOfDevicePkid(c, device);
        traceBuilt(*this, "dBProcs::UpdateRemoteDestinationDynamic - ", *s1);
        auto s2 = c.prepareStatement(
            "INSERT INTO RemoteDestination (pkid, Name, tkTimeZone, fkDevice_CtiRD) VALUES (?, ?, ?, ?)");
        s2->setString(1, rdPkid);
        s2->setString(2, utf8Name(request.mRemoteDestinationName));
        s2->setInt(3, kTimeZoneDefault);
        s2->setString(4, device);
        traceBuilt(*this, "dBProcs::AddRemoteDestination - ", *s2);
        // The dynamic row comes with the remote destination, in the same transaction.
        auto s3 = c.prepareStatement(
            "INSERT INTO RemoteDestinationDynamic (pkid, fkRemoteDestination, Destination, IsPreferredRD, TransactionId) "
            "VALUES (?, ?, ?, ?, ?)");
        s3->setString(1, newPkid());
        s3->setString(2, rdPkid);
        s3->setString(3, request.mRemoteDestinationNumber.c_str());
        s3->setBoolean(4, request.mIsActiveRd);
        s3->setLong(5, storedTransactionId(request.mTransactionId));
        traceBuilt(*this, "dBProcs::AddRemoteDestination - ", *s3);
        c.beginTransaction();
        if (request.mIsActiveRd) c.executeUpdate(s1);
        expectRows(c.executeUpdate(s2), CTIERR_INVALID_DEVICE, "no remote destination inserted");
        expectRows(c.executeUpdate(s3), CTIERR_UNSPECIFIED, "no number inserted");
        c.commitTransaction();
        result = 0;
        traceDetailed(*this, "dBProcs::AddRemoteDestination -Row Inserted");
    });
    return result;
}

uint32_t dBProcs::AssociateRemoteDestinationToCtiRemoteDevice(CtiDbAddRemoteDestinationMsg& request)
{
    const char* name = "dBProcs::AssociateRemoteDestinationToCtiRemoteDevice";
    uint32_t result = CTIERR_UNSPECIFIED;
    std::optional<dbl::ConnectorPub> publisher;
    publisherWrite(*this, nullptr, name, result, [&] { publisher.emplace(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION); });
    if (!publisher) return result;
    publisherWrite(*this, &*publisher, name, result, [&] {
        dbl::ConnectorPub& c = *publisher;
        // An unknown device would otherwise take the number with an empty key.
        const std::string device = devicePkidByName(*this, name, request.mCtiRemoteDeviceName, c);
        if (device.empty()) throw NothingWritten{CTIERR_INVALID_DEVICE, "no such device"};
        auto s1 = clearMarksOfDevicePkid(c, device);
        traceBuilt(*this, name, *s1);
        auto s2 = c.prepareStatement("UPDATE RemoteDestination SET fkDevice_CtiRD = ?, Name = ? WHERE pkid IN "
                                     PLEXOR_RD_OF_NUMBER);
        s2->setString(1, device);
        s2->setString(2, utf8Name(request.mRemoteDestinationName));
        s2->setString(3, request.mRemoteDestinationNumber.c_str());
        traceBuilt(*this, name, *s2);
        auto s3 = c.prepareStatement(
            "UPDATE RemoteDestinationDynamic SET IsPreferredRD = ?, TransactionId = ? WHERE Destination = ? AND "
            "fkRemoteDestination IN (SELECT pkid FROM RemoteDestination WHERE fkDevice_CtiRD = ?)");
        s3->setBoolean(1, request.mIsActiveRd);
        s3->setLong(2, storedTransactionId(request.mTransactionId));
        s3->setString(3, request.mRemoteDestinationNumber.c_str());
        s3->setString(4, device);
        traceBuilt(*this, name, *s3);
        c.beginTransaction();
        if (request.mIsActiveRd) c.executeUpdate(s1);
        expectRows(c.executeUpdate(s2), CTIERR_REMOTE_DESTINATION_NOT_FOUND, "no remote destination holds the number");
        expectRows(c.executeUpdate(s3), CTIERR_REMOTE_DESTINATION_NOT_FOUND, "no remote destination holds the number");
        c.commitTransaction();
        result = 0;
        traceDetailed(*this, std::string(name) + "Row Updated");
    });
    return result;
}

void dBProcs::UpdateRemoteDestinationPub(CtiDbUpdateRemoteDestinationMsg& request, uint32_t& result,
                                         dbl::ConnectorPub& c)
{
    const char* name = "dBProcs::UpdateRemoteDestination - ";
    publisherWrite(*this, &c, "dBProcs::UpdateRemoteDestination", result, [&] {
        auto s1 = clearMarksOfNamedDevice(c, request.mCtiRemoteDeviceName, request.mRemoteDestinationNumber);
        traceBuilt(*this, name, *s1);
        auto s2 = c.prepareStatement("UPDATE RemoteDestination SET Name = ? WHERE pkid IN " PLEXOR_RD_OF_NUMBER
                                     " AND fkDevice_CtiRD IN " PLEXOR_DEVICE_BY_NAME);
        s2->setString(1, utf8Name(request.mRemoteDestinationName));
        s2->setString(2, request.mRemoteDestinationNumber.c_str());
        s2->setString(3, request.mCtiRemoteDeviceName.c_str());
        traceBuilt(*this, name, *s2);
        auto s3 = moveNumber(c, request);
        traceBuilt(*this, name, *s3);
        c.beginTransaction();
        if (request.mIsActiveRd) c.executeUpdate(s1);
        c.executeUpdate(s2);
        c.executeUpdate(s3);
        c.commitTransaction();
        result = 0;
        traceDetailed(*this, std::string(name) + " Tables updated  ");
    });
}

uint32_t dBProcs::UpdateRemoteDestination(CtiDbUpdateRemoteDestinationMsg& request)
{
    uint32_t result = CTIERR_UNSPECIFIED;
    std::optional<dbl::ConnectorPub> publisher;
    bool found = false;
    try {
        publisher.emplace(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        found = findNumber(*this, request.mCtiRemoteDeviceName, request.mRemoteDestinationNumber, *publisher);
    } catch (const std::exception& e) {
        // A publisher out of reach refuses the write like one without permission.
        publisher.reset();
        result = CTIERR_DB_NO_PERMISSION;
        traceError(std::string("dBProcs::UpdateRemoteDestination - publisher not reached - ") + e.what());
    }
    if (publisher) {
        if (!found) return CTIERR_REMOTE_DESTINATION_NOT_FOUND;
        UpdateRemoteDestinationPub(request, result, *publisher);
    }
    if (result != CTIERR_DB_NO_PERMISSION) return result;

    std::optional<dbl::Connector> local;
    publisherWrite(*this, nullptr, "dBProcs::UpdateRemoteDestinationSub", result,
                   [&] { local.emplace(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION); });
    if (!local) return result;
    if (!VerifyRemoteDestinationNumber(request.mCtiRemoteDeviceName, request.mRemoteDestinationNumber, *local))
        return CTIERR_REMOTE_DESTINATION_NOT_FOUND;
    UpdateRemoteDestinationSub(request, result, *local);
    return result;
}

void dBProcs::UpdateRemoteDestinationSub(CtiDbUpdateRemoteDestinationMsg& request, uint32_t& result, dbl::Connector& c)
{
    const char* name = "dBProcs::UpdateRemoteDestinationSub - ";
    publisherWrite(*this, &c, "dBProcs::UpdateRemoteDestinationSub", result, [&] {
        const std::string newName = utf8Name(request.mRemoteDestinationName);
        auto check = c.prepareStatement("SELECT Name AS rdname FROM RemoteDestination WHERE pkid IN " PLEXOR_RD_OF_NUMBER
                                        " AND fkDevice_CtiRD IN " PLEXOR_DEVICE_BY_NAME);
        check->setString(1, request.mRemoteDestinationNumber.c_str());
        check->setString(2, request.mCtiRemoteDeviceName.c_str());
        traceBuilt(*this, name, *check);
        dbl::XResultSetPtr rows = c.executeQuery(check);
        while (rows && rows->next()) {
            // A rename writes the static row, which only the publisher takes.
            if (rows->getString("rdname") != newName) {
                result = CTIERR_DB_NO_PERMISSION;
                return;
            }
        }
        auto a = clearMarksOfNamedDevice(c, request.mCtiRemoteDeviceName, request.mRemoteDestinationNumber);
        auto b = moveNumber(c, request);
        traceBuilt(*this, name, *a);
        traceBuilt(*this, name, *b);
        c.beginTransaction();
        if (request.mIsActiveRd) c.executeUpdate(a);
        c.executeUpdate(b);
        c.commitTransaction();
        result = 0;
        traceDetailed(*this, std::string(name) + " Tables updated  ");
    });
}

uint32_t dBProcs::RemoveRemoteDestination(CtiDbRemoveRemoteDestinationMsg& request)
{
    uint32_t result = CTIERR_UNSPECIFIED;
    std::optional<dbl::ConnectorPub> publisher;
    publisherWrite(*this, nullptr, "dBProcs::RemoveRemoteDestination", result,
                   [&] { publisher.emplace(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION); });
    if (!publisher) return result;
    if (VerifyRemoteDestinationNumber(request.mCtiRemoteDeviceName, request.mRemoteDestinationNumber, *publisher))
        RemoveRemoteDestinationPub(request, result, *publisher);
    else
        result = CTIERR_REMOTE_DESTINATION_NOT_FOUND;
    return result;
}

void dBProcs::RemoveRemoteDestinationPub(CtiDbRemoveRemoteDestinationMsg& request, uint32_t& result,
                                         dbl::ConnectorPub& c)
{
    publisherWrite(*this, &c, "dBProcs::RemoveRemoteDestination", result, [&] {
        // The owner is part of the delete itself, so a row that changed hands
        // since the check stays.
        auto statement = c.prepareStatement("DELETE FROM RemoteDestination WHERE pkid IN " PLEXOR_RD_OF_NUMBER
                                            " AND fkDevice_CtiRD IN " PLEXOR_DEVICE_BY_NAME);
        statement->setString(1, request.mRemoteDestinationNumber.c_str());
        statement->setString(2, request.mCtiRemoteDeviceName.c_str());
        traceBuilt(*this, "dBProcs::RemoveRemoteDestination - ", *statement);
        c.beginTransaction();
        expectRows(c.executeUpdate(statement), CTIERR_REMOTE_DESTINATION_NOT_FOUND,
                   "the number is no remote destination of the device");
        c.commitTransaction();
        result = 0;
        traceDetailed(*this, "dBProcs::RemoveRemoteDestination - SUCCESSRows Deleted");
    });
}

void dBProcs::ResetIsActiveRd(CtiDbResetIsActiveRdMsg& indication)
{
    guarded(*this, "dBProcs::ResetIsActiveRd - SQL Exception", "dBProcs::ResetIsActiveRd - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            "UPDATE RemoteDestinationDynamic SET IsPreferredRD = FALSE, TransactionId = 0 WHERE IsPreferredRD = TRUE "
            "AND TransactionId = ? AND fkRemoteDestination IN " PLEXOR_RDS_OF_NAMED_DEVICE);
        statement->setLong(1, storedTransactionId(indication.mTransactionId));
        statement->setString(2, indication.mDeviceName.c_str());
        traceBuilt(*this, "dBProcs::ResetIsActiveRd - ", *statement);
        connector.executeUpdate(statement);
        traceDetailed(*this, "dBProcs::ResetIsActiveRd -  Tables updated  ");
        return true;
    });
}

void dBProcs::CleanupIsActiveRd()
{
    guarded(*this, "dBProcs::CleanupIsActiveRd - ERROR SQLException - ", "dBProcs::CleanupIsActiveRd - Unknown Exception",
            [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            "SELECT RDD.TransactionId AS TransactionId, RDD.pkid AS RemoteDestinationPkid FROM RemoteDestinationDynamic RDD "
            "INNER JOIN RemoteDestination RD ON RD.pkid = RDD.fkRemoteDestination "
            "WHERE RD.fkDevice_CtiRD IS NOT NULL AND RDD.TransactionId <> 0");
        traceStatement(*this, "dBProcs::CleanupIsActiveRd - SQL Query ", *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        while (rows && rows->next()) {
            uint32_t id = getUnsigned(*rows, "TransactionId");
            if ((id >> kNodeIdShift) != static_cast<uint32_t>(mNodeId)) continue;
            std::string pkid = rows->getString("RemoteDestinationPkid");
            ResetActiveRd(pkid, id, connector);
        }
        return true;
    });
}

void dBProcs::ResetActiveRd(std::string& dynamicPkid, uint32_t& transactionId, dbl::Connector& connector)
{
    guarded(*this, "dBProcs::ResetActiveRd - SQL Exception", "dBProcs::ResetActiveRd - Unknown Exception", [&] {
        auto statement = connector.prepareStatement(
            "UPDATE RemoteDestinationDynamic SET IsPreferredRD = FALSE, TransactionId = 0 "
            "WHERE pkid = ? AND IsPreferredRD = TRUE AND TransactionId = ?");
        statement->setString(1, dynamicPkid);
        statement->setLong(2, storedTransactionId(transactionId));
        traceBuilt(*this, "dBProcs::ResetActiveRd - ", *statement);
        connector.executeUpdate(statement);
        traceDetailed(*this, "dBProcs::ResetActiveRd -  Tables updated  ");
        return true;
    });
}

void dBProcs::DbRollback(dbl::Connector& connector)
{
    try {
        connector.rollbackTransaction();
        traceError("dBProcs::dbRollback - Rollback successful");
    } catch (const odbc::SQLException& e) {
        traceError(std::string("dBProcs::dbRollback - SQL Exception") + e.what());
    } catch (...) {
        traceError("dBProcs::dbRollback - Rollback Failed");
    }
}
