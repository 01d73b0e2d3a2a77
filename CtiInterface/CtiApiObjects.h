#pragma once
// Every CCtiApi class.

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "CtiInterface/CtiInterface_Provider.h"
