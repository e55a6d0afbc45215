// LeakSanitizer settings for programs that use the desktop backend. The system libraries below
// keep a few bytes for the whole process that they never free (fontconfig 2.14.1 while parsing
// its configuration in FcInit, D-Bus in SDL's screen saver inhibition). Their leaks are not
// reported, so a sanitizer run fails only for leaks of our own code. The linker is told to keep
// these functions (see CMakeLists.txt), since nothing calls them by name.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
