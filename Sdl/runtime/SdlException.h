#pragma once
// Exceptions of the runtime. State-machine definition errors and missing
// transitions are thrown as SdlExceptionStateMachine and caught per signal.

#include <cstdint>
#include <cstring>

class SdlExceptionBase {
public:
    SdlExceptionBase(const char* message, int32_t errorId);
    virtual ~SdlExceptionBase() = default;
    const char* message() const { return mMessage; }
    int32_t errorId() const { return mErrorId; }

    char mMessage[256];
    int32_t mErrorId;
};
