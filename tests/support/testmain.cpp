#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

// Domain tests run with a core application (for timers and events) and start from an empty
// WIREPENNY_HOME.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString home = QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"));
    if (!home.isEmpty())
        QDir(home).removeRecursively();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
