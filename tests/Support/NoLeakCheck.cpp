// Linked into test programs that open SDL2 windows or GL contexts: the drivers' libraries leave
// allocations LeakSanitizer cannot attribute, and several entries of a test's environment do not all
// reach the discovered cases, so leak checking is turned off here instead.
extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }
