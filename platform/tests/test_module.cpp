// Exports one unmangled, default-visible C function that always returns 42.
extern "C" __attribute__((visibility("default"))) int test_module_answer() { return 42; }
