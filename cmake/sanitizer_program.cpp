// The sanitizer build of the windowed program: the GL driver unloads its modules before the
// exit-time leak check, so what they keep cannot be told from ours by name. The unit tests,
// which run our code without a driver, keep the leak check.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
