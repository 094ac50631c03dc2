// Defaults of the sanitizer runtime, compiled into every program of the sanitizer build so that a
// report always fails the run, whoever starts the program. ASAN_OPTIONS and UBSAN_OPTIONS still
// override them.

extern "C" {

const char *__asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:"
           "detect_stack_use_after_return=0:print_summary=1";
}

const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:print_summary=1";
}

// Leaks inside system libraries the program cannot free (font, desktop bus and GPU caches held
// until exit) are not ours.
const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libwayland-client.so\n";
}

} // extern "C"
