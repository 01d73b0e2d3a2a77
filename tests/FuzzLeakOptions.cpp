// The leak check of a fuzz target also reads pointers kept in poisoned
// memory. The signal pool poisons the blocks it keeps, and the links that
// chain them lie inside those blocks: a check made while the pool holds
// blocks (libFuzzer's, after an input) would otherwise find them unreached
// and report every kept block as a leak.
extern "C" const char* __lsan_default_options()
{
    return "use_poisoned=1";
}
