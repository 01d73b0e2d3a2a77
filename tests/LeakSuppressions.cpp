// Leaks inside third-party ODBC drivers (not ours) that the leak checker
// would otherwise report at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:psqlodbcw.so\n"
           "leak:libsqlite3odbc\n";
}

// No test asks for a gigabyte in one block: a reader that sizes a buffer from
// a hostile length fails its test here instead of paging in the machine.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=1024";
}
