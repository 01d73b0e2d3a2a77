#pragma once
// The numbering plan's change records: a changed line number, park number
// or pickup-group number told to the processes that keep state about it.
// The handler runs on the change task's thread and reaches the processes
// through a sink, which the query process fills.

#include <cstdint>
#include <string>

#include "SDITrace/CtiLogStream.h"
#include "platform/CDBString.h"

class SdlSignal;
class Db;
class dBProcs;

namespace dbaccess {

class NumPlanSink {
public:
    virtual ~NumPlanSink() = default;
    // Sent to the local process of that name.
    virtual void send(const SdlSignal& signal, const char* process) = 0;
    // The next park number request reads the numbers anew.
    virtual void requestParkNumberRead() = 0;
    // The partition's name; empty when no partition has the key.
    virtual std::string partitionName(const std::string& pkid) = 0;
};

// Sends through the query process, so it is the sender; looks partitions up
// with its procedures.
class DbNumPlanSink : public NumPlanSink {
public:
    DbNumPlanSink(Db& db, dBProcs& procs) : mDb(db), mProcs(procs) {}
    void send(const SdlSignal& signal, const char* process) override;
    void requestParkNumberRead() override;
    std::string partitionName(const std::string& pkid) override;

private:
    Db& mDb;
    dBProcs& mProcs;
};

// True when handled; false for an unknown action and a deleted number that
// is neither a pickup group nor a park number.
bool ProcessDbChangeForNumPlan(const CDBString& record, NumPlanSink& sink, CtiLogStream& trace);

}  // namespace dbaccess
