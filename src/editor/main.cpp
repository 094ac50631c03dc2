/*
 * Reads the command line, then builds the Qt application and shows the plan editor window. Options
 * count only until a "--": help and version print to stdout and return 0, and an unknown dash
 * option prints the usage to stderr and returns 2. Every other word becomes part of one file path.
 * That path is given to the window once the event loop runs. A termination signal and the
 * session's save request both go through the window, so unsaved changes are asked about before the
 * program ends.
 */
#include "common/dialogpresenter.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "common/messagepresenter.h"
#include "editor/wirepennytemf.h"
#include "shell/termsignal.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>

namespace {
const char *const kUsage = "usage: wirepenny-te [--help] [--version] [FILE]\n"
                           "\n"
                           "Edits Wirepenny tariff plan files (.wp5; older .wpt files are saved\n"
                           "as .wp5). Without FILE a new plan is prepared.\n"
                           "\n"
                           "  --help      show this text and end\n"
                           "  --version   show the version and end\n";
} // namespace

int main(int argc, char **argv)
{
    QStringList words;
    // Cleared by "--"; after it, even words that start with '-' are taken as pieces of the path.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        // fromLocal8Bit decodes each argument in the system's encoding, so paths with non-ASCII
        // letters keep them.
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && arg == QLatin1String("--version")) {
            std::printf("wirepenny-te %s\n", qPrintable(Identity::version()));
            return 0;
        } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            std::fprintf(stderr, "wirepenny-te: unknown option \"%s\"\n%s", argv[i], kUsage);
            return 2;
        } else {
            words << arg;
        }
    }
    // A path given in pieces (a caller that did not quote its blanks) is one path.
    const QString file =
        words.join(QLatin1Char(' ')).trimmed().isEmpty() ? QString() : words.join(QLatin1Char(' '));

    // Built only after the options are read, so help, version and a bad option end the program
    // before any window or display is needed.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("WirepennyTE"));
    QApplication::setApplicationDisplayName(QStringLiteral("WirepennyTE"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setDesktopFileName(QStringLiteral("wirepenny-te"));
    InstallMessagePresenter(QStringLiteral("WirepennyTE"));
    InstallDialogPresenters();
    LanguageSwitch::set(LanguageSwitch::stored());

    TWirepennyTEMF window;
    TermSignal term;
    // On a termination signal, closeRequest quits at once if nothing is unsaved and otherwise goes
    // through the normal close question.
    QObject::connect(&term, &TermSignal::received, &window, [&window] { window.closeRequest(); });
    // The session's end asks as Exit does; an answer of Cancel keeps the session going.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &manager) {
                         // An unmodified plan needs nothing from the session; returning without
                         // cancel or release lets the session end.
                         if (!window.isModified())
                             return;
                         if (!manager.allowsInteraction() || !window.confirmDiscard())
                             manager.cancel();
                         else
                             manager.release();
                     });
    window.resize(900, 560);
    window.show();
    // Runs on the first pass of the event loop, after the window is shown; startWith ignores any
    // call after its first.
    QTimer::singleShot(0, &window, [&window, file] { window.startWith(file); });
    return app.exec();
}
