#include "shell/crashhandler.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>

// A program that installs the crash handler and then fails the way its argument names.
namespace {
volatile int g_zero = 0;
volatile int g_one = 1;
volatile int g_never = -1;

int deepen(int depth)
{
    if (depth == g_never)
        return 0;
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    return deepen(depth + 1) + block[0];
}
} // namespace

int main(int argc, char **argv)
{
    // No core files from the tests.
    const rlimit none = {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    CrashHandler::install(argc, argv);
    if (argc < 2)
        return 0;
    const char *how = argv[1];
    if (std::strcmp(how, "segv") == 0)
        *static_cast<volatile int *>(nullptr) = 1;
    else if (std::strcmp(how, "overflow") == 0)
        return deepen(0);
    else if (std::strcmp(how, "fpe") == 0)
        g_zero = g_one / g_zero; // integer division by zero
    else if (std::strcmp(how, "ill") == 0)
        __builtin_trap();
    else if (std::strcmp(how, "abort") == 0)
        std::abort();
    else if (std::strcmp(how, "throw") == 0)
        throw std::runtime_error("the plan table ran out of rows");
    else if (std::strcmp(how, "bus") == 0) {
        // A mapping past the end of its file.
        FILE *file = std::tmpfile();
        auto *page = static_cast<volatile char *>(
            ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(file), 0));
        page[0] = 1;
    } else if (std::strcmp(how, "kill") == 0)
        std::raise(SIGSEGV);
    return 0;
}
