// Leaks inside third-party ODBC drivers (not ours) that the leak checker
// would otherwise report at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:psqlodbcw.so\n"
           "leak:libsqlite3odbc\n";
}
