/*
 * Routes every file, colour and text request either to the test seam or to an installed presenter,
 * and adds the save-time steps that presenters leave out. Each Ask function checks the seam first:
 * while it is active, the request is appended to its kind's record list and answered from the
 * front of that kind's answer queue. Otherwise the request goes to the presenter of its kind, and
 * with none installed it comes back empty or as nothing. For a save, AskFileName then completes
 * the suffix and asks about replacing an existing file itself, looping until the user accepts,
 * picks a file that does not exist or cancels.
 */
#include "common/dialogs.h"

#include "common/langtext.h"
#include "common/messagebox.h"

#include <QFileInfo>

namespace {
// Built on the first call only, as a function-local static.
const LangTable &texts()
{
    static const LangTable table(
        "Dialogs", {
                       {"ID_FILE_EXISTS", "%s already exists.\\nDo you want to replace it?",
                        "%s exista deja.\\nDoriti sa il inlocuiti?"},
                   });
    return table;
}

// All seam data sits in one struct so that activate and deactivate can reset it with a single
// assignment. In the answer queues, nullopt stands for a queued cancel.
struct SeamState {
    bool active = false;
    QList<std::optional<QString>> files;
    QList<std::optional<int>> colours;
    QList<std::optional<QString>> texts;
    QList<FileRequest> fileRequests;
    QList<ColourRequest> colourRequests;
    QList<TextRequest> textRequests;
};

SeamState &seam()
{
    static SeamState s;
    return s;
}

struct Presenters {
    FileDialogPresenter file;
    ColourDialogPresenter colour;
    TextDialogPresenter text;
};

Presenters &presenters()
{
    static Presenters p;
    return p;
}

// An empty queue gives nullopt, the same as a queued cancel, so running out of answers cancels the
// request rather than failing.
template <typename T> std::optional<T> takeAnswer(QList<std::optional<T>> &queue)
{
    return queue.isEmpty() ? std::nullopt : queue.takeFirst();
}

QString presentFile(const FileRequest &request)
{
    if (seam().active) {
        seam().fileRequests.append(request);
        // A queued cancel and an exhausted queue both become the empty string, which is how the
        // file functions report a cancel.
        return takeAnswer(seam().files).value_or(QString());
    }
    // An empty std::function tests false, so with no presenter installed every file dialog is
    // cancelled.
    return presenters().file ? presenters().file(request) : QString();
}

// The suffixes the filters name: "Web pages (*.html *.htm)" gives html and htm.
QStringList filterSuffixes(const QStringList &filters)
{
    QStringList suffixes;
    for (const QString &filter : filters) {
        // lastIndexOf takes the last pair of brackets, so a description that contains brackets
        // itself still yields the pattern list. Without a well-formed pair, the whole filter is
        // read as patterns.
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
        const QString patterns =
            open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
        for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Only "*.ext" patterns with a real extension count: "*", "*.*" and "*.tar*" are
            // skipped, while "*.tar.gz" gives "tar.gz".
            if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 &&
                !pattern.mid(2).contains(QLatin1Char('*')))
                suffixes.append(pattern.mid(2));
        }
    }
    return suffixes;
}
} // namespace

QString WithDefaultSuffix(const QString &name, const QStringList &filters,
                          const QString &defaultSuffix)
{
    // An empty name means a cancel and passes through unchanged, and with no default suffix
    // nothing is ever appended.
    if (name.isEmpty() || defaultSuffix.isEmpty())
        return name;
    QStringList suffixes = filterSuffixes(filters);
    // The default suffix is tried first and then the filters' suffixes. Duplicates do no harm,
    // because the first match returns.
    suffixes.prepend(defaultSuffix);
    for (const QString &suffix : suffixes) {
        // The size test stops a bare suffix from counting as a name: with default "htm", ".htm"
        // becomes ".htm.htm". Another example: "Report.HTM" with filter "(*.html *.htm)" and
        // default "html" is kept, while "Report" becomes "Report.html".
        if (name.endsWith(QString(QLatin1Char('.') + suffix), Qt::CaseInsensitive) &&
            name.size() > suffix.size() + 1)
            return name;
    }
    return name + QLatin1Char('.') + defaultSuffix;
}

QString AskFileName(const FileRequest &request)
{
    // Open and folder requests go straight through; only a save needs the suffix and the overwrite
    // question.
    if (request.kind != FileDialogKind::Save)
        return presentFile(request);
    // Taken as a copy, because a "No" changes the folder and name that the next dialog starts
    // from.
    FileRequest ask = request;
    for (;;) {
        const QString chosen = presentFile(ask);
        if (chosen.isEmpty())
            return {};
        // A caller's finalName replaces the suffix rule entirely, and the path it gives is the one
        // checked and returned.
        const QString path = ask.finalName
                                 ? ask.finalName(chosen)
                                 : WithDefaultSuffix(chosen, ask.filters, ask.defaultSuffix);
        const QFileInfo info(path);
        if (!info.exists())
            return path;
        // Asked here rather than by the dialog, so the question names the file really written.
        if (AskWarning(texts().text("ID_FILE_EXISTS").replace(QLatin1String("%s"), path), false))
            return path;
        // After a "No", the dialog reopens in the final file's folder with that file's name
        // proposed.
        ask.folder = info.absolutePath();
        ask.fileName = info.fileName();
    }
}

QString AskOpenFileName(const QString &title, const QString &folder, const QStringList &filters)
{
    // Braces fill FileRequest in member order: kind, title, folder, fileName, filters,
    // defaultSuffix, finalName.
    return AskFileName({FileDialogKind::Open, title, folder, {}, filters, {}, {}});
}

QString AskSaveFileName(const QString &title, const QString &folder, const QString &fileName,
                        const QStringList &filters, const QString &defaultSuffix)
{
    return AskFileName({FileDialogKind::Save, title, folder, fileName, filters, defaultSuffix, {}});
}

QString AskFolder(const QString &title, const QString &folder)
{
    return AskFileName({FileDialogKind::Folder, title, folder, {}, {}, {}, {}});
}

std::optional<int> AskColour(const QString &title, int colour)
{
    const ColourRequest request{title, colour};
    if (seam().active) {
        seam().colourRequests.append(request);
        return takeAnswer(seam().colours);
    }
    // With no presenter installed the colour counts as cancelled and is not returned unchanged.
    return presenters().colour ? presenters().colour(request) : std::nullopt;
}

std::optional<QString> AskText(const QString &title, const QString &prompt, const QString &text,
                               bool password)
{
    const TextRequest request{title, prompt, text, password};
    if (seam().active) {
        seam().textRequests.append(request);
        return takeAnswer(seam().texts);
    }
    return presenters().text ? presenters().text(request) : std::nullopt;
}

void SetFileDialogPresenter(FileDialogPresenter presenter)
{
    // The new presenter is used from the next request on; an empty function uninstalls it.
    presenters().file = std::move(presenter);
}

void SetColourDialogPresenter(ColourDialogPresenter presenter)
{
    presenters().colour = std::move(presenter);
}

void SetTextDialogPresenter(TextDialogPresenter presenter)
{
    presenters().text = std::move(presenter);
}

namespace DialogSeam {
void activate()
{
    // Starts from a fresh state, dropping answers and records left over from an earlier
    // activation.
    seam() = SeamState{};
    seam().active = true;
}

void deactivate()
{
    // Resetting also clears active, so later requests go to the presenters again.
    seam() = SeamState{};
}

bool active()
{
    return seam().active;
}

void setNextFileName(const QString &path)
{
    // Each kind has its own queue, so a file answer is never used for a colour or text request.
    seam().files.append(path);
}

void cancelNextFile()
{
    seam().files.append(std::nullopt);
}

void setNextColour(int colour)
{
    seam().colours.append(colour);
}

void cancelNextColour()
{
    seam().colours.append(std::nullopt);
}

void setNextText(const QString &text)
{
    seam().texts.append(text);
}

void cancelNextText()
{
    seam().texts.append(std::nullopt);
}

// Always the same list object; its contents grow with each request and are emptied by clear,
// activate and deactivate.
const QList<FileRequest> &fileRequests()
{
    return seam().fileRequests;
}

const QList<ColourRequest> &colourRequests()
{
    return seam().colourRequests;
}

const QList<TextRequest> &textRequests()
{
    return seam().textRequests;
}

void clear()
{
    // Clears only the records. Queued answers and the active flag stay, so a test can check one
    // step's requests and carry on.
    seam().fileRequests.clear();
    seam().colourRequests.clear();
    seam().textRequests.clear();
}
} // namespace DialogSeam
