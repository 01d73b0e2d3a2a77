#include "signals/ccvalues/DVNString.h"

#include <strings.h>

bool CiDVNString::operator==(const CiDVNString& o) const
{
    return strcasecmp(c_str(), o.c_str()) == 0;
}
