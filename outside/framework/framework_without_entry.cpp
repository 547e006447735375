// A framework library that lacks its entry, for the start-up shell's tests.

extern "C" int RunSomethingElse() { return 0; }
