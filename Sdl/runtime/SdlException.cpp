#include "Sdl/runtime/SdlException.h"

#include <cstdio>

SdlExceptionBase::SdlExceptionBase(const char* message, int32_t errorId) : mErrorId(errorId)
{
    std::snprintf(mMessage, sizeof mMessage, "%s", message ? message : "");
}
