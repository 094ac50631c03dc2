#pragma once

#include <QDir>
#include <cstdio>
#include <cstdlib>

// Empties the scratch home a test starts from. ctest sets WIREPENNY_HOME for every test; run by
// hand without it, an empty path would name the current folder and the test would work on the
// user's own files, so the test stops instead.
inline void ClearTestHome()
{
    const QString home = qEnvironmentVariable("WIREPENNY_HOME");
    if (home.isEmpty()) {
        std::fputs("WIREPENNY_HOME is not set: run this test through ctest\n", stderr);
        std::exit(2);
    }
    QDir(home).removeRecursively();
}
