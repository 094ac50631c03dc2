#include "common/dialogpresenter.h"
#include "common/identity.h"
#include "common/messagepresenter.h"
#include "common/soundplayer.h"
#include "settings/autostart.h"
#include "shell/application.h"
#include "shell/commandline.h"
#include "shell/crashhandler.h"
#include "shell/instancechannel.h"
#include "shell/reportdialogs.h"

#include <QApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    // Answered before anything else: they need no display and touch no running instance.
    switch (commandLine.action) {
    case CommandLine::Action::Version:
        std::printf("%s\n", qPrintable(Identity::versionLine()));
        return 0;
    case CommandLine::Action::Help:
        std::fputs(qPrintable(CommandLine::usage()), stdout);
        return 0;
    case CommandLine::Action::BadOption:
        std::fprintf(stderr, "wirepenny: unknown option \"%s\"\n%s", qPrintable(arguments.first()),
                     qPrintable(CommandLine::usage()));
        return 2;
    default:
        break;
    }
    // From here on a crash leaves a report, offered for sending at the next start.
    CrashHandler::install(argc, argv);

    // A second instance shows nothing, needs no display and ends with status 0: it only
    // forwards a dial request.
    const QString windowClass = QStringLiteral("TWirepennyMF");
    if (const RuntimeFolder folder = PrivateRuntimeFolder(); !folder.ok()) {
        // Without a folder only we can enter, another user could pose as the running instance.
        std::fprintf(stderr, "wirepenny: no private folder for the instance socket: %s\n",
                     qPrintable(folder.problem));
        return 1;
    }
    if (InstanceChannel::isRunning(windowClass, 500)) {
        if (commandLine.action == CommandLine::Action::Dial)
            InstanceChannel::send(windowClass, {WM_DIAL_CONNECTION, commandLine.index});
        return 0;
    }
    if (InstanceChannel::isLocked(windowClass)) {
        // A program runs on these files; its socket may answer a moment later (it is starting,
        // or listening again).
        if (commandLine.action == CommandLine::Action::Dial) {
            for (int i = 0; i < 10; ++i) {
                if (InstanceChannel::send(windowClass, {WM_DIAL_CONNECTION, commandLine.index},
                                          500))
                    return 0;
                QThread::msleep(300);
            }
        }
        std::fprintf(stderr, "wirepenny: Wirepenny already runs on these files\n");
        return 0;
    }

    ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wirepenny"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wirepenny"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setDesktopFileName(QStringLiteral("wirepenny"));
    // The program lives in the tray: hiding the last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallMessagePresenter();
    InstallDialogPresenters();
    InstallReportDialogs();
    InstallSoundPlayer(&app);
    InstallStartupEntriesWriter();

    WirepennyApp wirepenny(commandLine);
    const int status = wirepenny.start();
    if (status != WirepennyApp::Continue)
        return status;
    return QApplication::exec();
}
