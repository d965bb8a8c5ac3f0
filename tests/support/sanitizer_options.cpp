// Linked into every test program. fontconfig keeps its configuration until FcFini, which Qt
// never calls; that is not ours to report.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
