#include "signals/SignalsDbAccessInit.h"

CTI_REGISTER(CtiDbAccessInitCache);
CTI_REGISTER(CtiDbAccessInitComplete);
