#pragma once
// Device-family API classes: device requests, responses and events.

#include "CtiInterface/CtiApiClasses_Device.h"
#include "CtiInterface/CtiApiFields_Device.h"

CTI_API_DEVICE_CLASSES(CTI_API_DECLARE_CLASS)
