/*
 * Runs the three window-helper test classes under one QApplication and returns the sum of their
 * failure counts as the exit status.
 */
#include <QApplication>
#include <QtTest>

int runFadeInTest(int argc, char **argv);
int runWindowDragTest(int argc, char **argv);
int runTextFaderTest(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = runFadeInTest(argc, argv);
    failed += runWindowDragTest(argc, argv);
    failed += runTextFaderTest(argc, argv);
    return failed;
}
