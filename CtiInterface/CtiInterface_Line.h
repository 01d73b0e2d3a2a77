#pragma once
// Line-family API classes: line, line-call and call requests, responses and
// events.

#include "CtiInterface/CtiApiClasses_Line.h"
#include "CtiInterface/CtiApiFields_Line.h"

CTI_API_LINE_CLASSES(CTI_API_DECLARE_CLASS)
