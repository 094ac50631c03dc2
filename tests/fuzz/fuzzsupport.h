#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz harnesses. Each harness defines LLVMFuzzerTestOneInput; libFuzzer drives it
// (scripts/fuzz), or replaymain.cpp runs it once for every file of a corpus (CTest).

namespace fuzz {

// The application object some readers expect, made once.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "wirepenny-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance()
                                       ? nullptr
                                       : new QCoreApplication(argc, argv);
    (void)app;
}

// A private folder of this process for the files the readers open; WIREPENNY_HOME points into
// it so nothing of the user's is read or written.
inline const QString &workFolder()
{
    struct Folder {
        QString path = QDir::tempPath() + QStringLiteral("/wirepenny-fuzz-") +
                       QString::number(QCoreApplication::applicationPid());
        Folder()
        {
            QDir().mkpath(path);
            qputenv("WIREPENNY_HOME", QFile::encodeName(path + QStringLiteral("/home")));
        }
        ~Folder() { QDir(path).removeRecursively(); }
    };
    static const Folder folder;
    return folder.path;
}

// Writes the input to a file of the work folder and returns its path.
inline QString inputFile(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = workFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

// A broken promise of the code under test: reported like a crash.
[[noreturn]] inline void finding(const char *what)
{
    fprintf(stderr, "fuzz finding: %s\n", what);
    abort();
}

} // namespace fuzz
