// Call forward all on a line and the voice-mail pilot it may point to.

#include <strings.h>

#include "db/dBProcs.h"

namespace {

// A number beginning with "+" is stored with a backslash before it.
std::string escapedNumber(const char* dn)
{
    // A null pointer becomes an empty string. "+4420" becomes "\+4420", while "4420" is returned
    // as it is. A number that already has its backslash also stays unchanged, since its first
    // character is no longer "+".
    std::string number = dn ? dn : "";
    return !number.empty() && number[0] == '+' ? "\\" + number : number;
}

// The line by number and partition: fkroutepartition NULL without one.
const char* linePartitionCondition(bool withPartition)
{
    // In SQL a comparison with NULL by "=" does not match, so a line without a partition needs IS
    // NULL. The two texts differ in their number of markers: bind the second value just when
    // withPartition is true.
    return withPartition ? "dnorpattern = ? AND fkroutepartition = ?" : "dnorpattern = ? AND fkroutepartition IS NULL";
}

// Stores an empty value as NULL rather than as empty text, so a calling search space left out of
// the message clears the reference in the row.
void bindTextOrNull(odbc::PreparedStatement& stmt, int index, const DVNString& value)
{
    if (value.isEmpty())
        stmt.setNull(index);
    else
        stmt.setString(index, value.c_str());
}

}  // namespace

// Works in three steps: the partition name is turned into its key, the voice-mail flag is worked
// out from the line's pilot, and then all forwarding columns are written in one UPDATE.
bool dBProcs::updateForwardRecord(const DbFwdUpdtMsg& msg)
{
    // The escaped form is used for the flag lookup and for the update, so both address the same
    // numplan row.
    const std::string number = escapedNumber(msg.dn.c_str());
    const std::string where = std::string(" Partition=") + msg.dnPartition.c_str() + " Pattern=" + number +
                              " FwdAllDN=" + msg.CFAdn.c_str();
    const std::string failed = "dBProcs::updateForwardRecord -  FwdAll update FAILED for " + where;

    std::string partitionPkid;
    // An unknown partition name has to end the call here. With an empty key the condition below
    // would become IS NULL, and the update would hit a line of the same number that has no
    // partition.
    if (!msg.dnPartition.isEmpty() && !RoutePartitionNameToPkid(msg.dnPartition.c_str(), partitionPkid)) {
        traceError(failed);
        return false;
    }
    // The result of the lookup is not checked. When it finds no row, for instance because the line
    // has no voice-mail profile, the flag keeps this false and the forwarding itself is still
    // written.
    bool vmEnabled = false;
    getCFAVMEnabledFlag(number, partitionPkid, msg.CFAdn.c_str(), vmEnabled);

    const bool updated = runProcedure("dBProcs::updateForwardRecord", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // Markers 1 to 4 belong to the SET list, 5 and 6 to the line condition. Marker 6 exists
        // just when there is a partition key, so the condition text and the last binding must test
        // the same thing.
        auto stmt = c.prepareStatement(
            std::string("UPDATE callforwarddynamic SET cfadestination = ?, fkcallingsearchspace_cfa = ?,"
                        " fkcallingsearchspace_scfa = ?, cfavoicemailenabled = ?"
                        " WHERE fknumplan IN (SELECT pkid FROM numplan WHERE ") +
            linePartitionCondition(!partitionPkid.empty()) + ")");
        stmt->setString(1, msg.CFAdn.c_str());
        bindTextOrNull(*stmt, 2, msg.CFAcss);
        bindTextOrNull(*stmt, 3, msg.sCFAcss);
        stmt->setBoolean(4, vmEnabled);
        stmt->setString(5, number);
        if (!partitionPkid.empty()) stmt->setString(6, partitionPkid);
        traceQuery("dBProcs::updateForwardRecord", *stmt);
        // No changed row counts as a failure. That covers an unknown number as well as a line that
        // has no callforwarddynamic row.
        return c.executeUpdate(stmt) > 0;
    });
    if (!updated) {
        traceError(failed);
        return false;
    }
    traceDetail("dBProcs::updateForwardRecord -  FwdAll updated for " + where);
    return true;
}

// Tells three cases apart. Without a row it returns false and leaves vmEnabled alone; with a
// profile but no pilot number it returns true and clears the flag; with a pilot the flag depends
// on whether the destination is that pilot.
bool dBProcs::getCFAVMEnabledFlag(const std::string& dn, const std::string& partitionPkid, const std::string& cfaDn,
                                  bool& vmEnabled)
{
    return runProcedure("dBProcs::getCFAVMEnabledFlag", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // The pilot is outer-joined, so a profile without one still gives a row, with an empty
        // number. The profile is inner-joined, so a line without a profile gives none.
        auto stmt = c.prepareStatement(
            std::string("SELECT vmp.directorynumber AS VMPltDirectoryNumber FROM numplan np"
                        " JOIN callforwarddynamic cfd ON cfd.fknumplan = np.pkid"
                        " JOIN voicemessagingprofile vm ON vm.pkid = np.fkvoicemessagingprofile"
                        " LEFT OUTER JOIN voicemessagingpilot vmp ON vmp.pkid = vm.fkvoicemessagingpilot"
                        " WHERE np.") +
            (partitionPkid.empty() ? "dnorpattern = ? AND np.fkroutepartition IS NULL"
                                   : "dnorpattern = ? AND np.fkroutepartition = ?"));
        stmt->setString(1, dn);
        if (!partitionPkid.empty()) stmt->setString(2, partitionPkid);
        traceQuery("dBProcs::getCFAVMEnabledFlag", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (!rs || !rs->next()) return false;
        const std::string pilot = rs->getString("VMPltDirectoryNumber");
        if (pilot.empty()) {
            vmEnabled = false;
            traceDetail("dBProcs::getCFAVMEnabledFlag -  VM Pilot not enabled");
            return true;
        }
        // The texts must be equal as a whole: with pilot 5000 a destination of 5000 sets the flag,
        // and 50001 clears it.
        vmEnabled = cfaDn == pilot;
        traceDetail("dBProcs::getCFAVMEnabledFlag -  VM Pilot=" + pilot + " CFA DN=" + cfaDn +
                    (vmEnabled ? " - CFA VM Flag enabled" : " - CFA VM Flag disabled"));
        return true;
    });
}

// Finds the line by its key if the request has one, otherwise by number and partition name,
// otherwise by number among the lines without a partition. A key therefore overrides any number
// sent with it.
bool dBProcs::QueryCFWCSS(const DbQueryCFWCSSMsg& request, DbQueryCFWCSSResMsg& answer)
{
    answer.bResult = false;
    const bool found = runProcedure("dBProcs::QueryCFWCSS", [&] {
        const bool byPkid = !request.szPkid.isEmpty();
        const bool withPartition = !request.dnPartition.isEmpty();
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // callforwarddynamic is outer-joined, so a line without a forwarding row is still found
        // and answers with its key and policy. The partition is matched by name within the query,
        // which saves a separate key lookup.
        auto stmt = c.prepareStatement(
            std::string("SELECT cfd.fkcallingsearchspace_cfa AS npcfacss, cfd.fkcallingsearchspace_scfa AS npcfascss,"
                        " np.tkcfacssactivationpolicy AS CFACSSActivationPolicy, np.pkid AS numplanPkid"
                        " FROM numplan np LEFT OUTER JOIN callforwarddynamic cfd ON cfd.fknumplan = np.pkid"
                        " LEFT OUTER JOIN routepartition rp ON np.fkroutepartition = rp.pkid WHERE ") +
            (byPkid          ? "np.pkid = ?"
             : withPartition ? "np.dnorpattern = ? AND rp.name = ?"
                             : "np.dnorpattern = ? AND np.fkroutepartition IS NULL"));
        if (byPkid) {
            stmt->setString(1, request.szPkid.c_str());
        } else {
            // Numbers are stored with the backslash, so the request's number has to be brought
            // into that form before it is compared.
            stmt->setString(1, escapedNumber(request.dn.c_str()));
            if (withPartition) stmt->setString(2, request.dnPartition.c_str());
        }
        traceQuery("dBProcs::QueryCFWCSS", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (!rs || !rs->next()) return false;
        answer.FWDCSS = rs->getString("npcfacss").c_str();
        answer.FWDsCSS = rs->getString("npcfascss").c_str();
        answer.LinePkid = rs->getString("numplanPkid").c_str();
        answer.tkCFACSSActivationPolicy = rs->getInt("CFACSSActivationPolicy");
        // Set after the columns have been read, so an exception on the way leaves bResult at the
        // false it was given at the start.
        answer.bResult = true;
        return true;
    });
    // Copied back whether or not a line was found, so that a failed answer can also be matched to
    // its request.
    answer.dnPartition = request.dnPartition;
    answer.dn = request.dn;
    answer.mLocalLineHandle = request.mLocalLineHandle;
    traceDetail(std::string("dBProcs::QueryCFWCSS  fwdCSS= ") + answer.FWDCSS.c_str() + " fwdsCSS= " +
                answer.FWDsCSS.c_str() + " actPolicy= " + std::to_string(answer.tkCFACSSActivationPolicy) +
                " linePkid= " + answer.LinePkid.c_str());
    return found;
}

// Without a row the result is false and number keeps the caller's value.
bool dBProcs::GetVMPilotNumberUsingPkid(CCtiApiString_CaseSensitive<40u> pilotPkid,
                                        CCtiApiString_CaseSensitive<49u>& number)
{
    traceDetail(std::string("dBProcs::GetVMPilotNumberUsingPkid VMPPkid= ") + pilotPkid.c_str());
    return runProcedureWith("GetVMPilotNumberUsingPkid  - SQLException - ",
                            "GetVMPilotNumberUsingPkid - Unknown Exception", [] {}, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement("SELECT directorynumber AS VMPilotDir FROM voicemessagingpilot WHERE pkid = ?");
        stmt->setString(1, pilotPkid.c_str());
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (!rs || !rs->next()) return false;
        const std::string pilot = rs->getString("VMPilotDir");
        // The column can hold the word NULL as text, in upper or lower case. It is turned into an
        // empty number so that the word is not taken for something to dial.
        number = strcasecmp(pilot.c_str(), "NULL") == 0 ? "" : pilot.c_str();
        traceDetail(std::string("GetVMPilotNumberUsingPkid ::returned in query VMPilotDir= ") + number.c_str());
        return true;
    });
}
