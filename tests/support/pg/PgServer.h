#pragma once
// The PostgreSQL server of tests and benchmarks lives in support/.
#include "support/pg/PgServer.h"
