// The floor the resident program is measured against: a bare Qt program with a tray icon and
// a one-second timer that sets a label, and nothing else. bench/footprint runs it beside
// Wirepenny under the same X server and reports Wirepenny's figures as ratios to it.
//   footprint_floor [shown|hidden]
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("FootprintFloor"));
    QApplication::setQuitOnLastWindowClosed(false);
    const bool shown = argc < 2 || qstrcmp(argv[1], "hidden") != 0;

    QPixmap square(16, 16);
    square.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(square)};
    tray.show();

    QLabel label;
    label.setWindowTitle(QStringLiteral("FootprintFloor"));
    label.setMinimumSize(200, 40);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &label, [&label] {
        label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
    tick.start(1000);
    if (shown)
        label.show();
    return QApplication::exec();
}
