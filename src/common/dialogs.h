#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The common dialogs (file, colour, text input) as the domain and the windows ask for them.
// The window layer installs presenters that show the real dialogs; tests fill the seam below
// instead. Without either (command-line programs, domain tests) every dialog is cancelled.

enum class FileDialogKind { Open, Save, Folder };

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString folder;        // where the dialog starts
    QString fileName;      // the name proposed in a save dialog
    QStringList filters;   // "Tariff plans (*.wp5)", "All files (*)"
    QString defaultSuffix; // save: added to a name that does not end in a filter's suffix
    // Save: the file really written for a chosen name, when the caller decides it (instead of
    // the default suffix); the overwrite question names that file.
    std::function<QString(const QString &)> finalName;
};

struct ColourRequest {
    QString title;
    int colour = 0; // as the settings keep colours: R + 256 x G + 65536 x B
};

struct TextRequest {
    QString title;
    QString prompt;
    QString text;
    bool password = false; // the typed characters are masked
};

// An existing file to open; empty when cancelled.
QString AskOpenFileName(const QString &title, const QString &folder, const QStringList &filters);
// A file to write. The name gets `defaultSuffix` when it has none of the filters' suffixes;
// when the resulting file exists the user is asked (our question, under the final name) whether
// to replace it, and "No" opens the dialog again. Empty when cancelled.
QString AskSaveFileName(const QString &title, const QString &folder, const QString &fileName,
                        const QStringList &filters, const QString &defaultSuffix = {});
// An existing folder; empty when cancelled.
QString AskFolder(const QString &title, const QString &folder);
// The general form of the three above.
QString AskFileName(const FileRequest &request);

// A colour in the settings' form; nothing when cancelled.
std::optional<int> AskColour(const QString &title, int colour);
// A line of text; nothing when cancelled (an empty text confirmed is an empty string).
std::optional<QString> AskText(const QString &title, const QString &prompt,
                               const QString &text = {}, bool password = false);

// `name` with ".suffix" appended unless it already ends in the default suffix or in a suffix
// that one of the filters names ("*.htm"); matched without regard to case.
QString WithDefaultSuffix(const QString &name, const QStringList &filters,
                          const QString &defaultSuffix);

// Presenters return the chosen path (empty: cancelled), the colour or the text. The file
// presenter must not ask about overwriting: the caller does.
using FileDialogPresenter = std::function<QString(const FileRequest &)>;
using ColourDialogPresenter = std::function<std::optional<int>(const ColourRequest &)>;
using TextDialogPresenter = std::function<std::optional<QString>(const TextRequest &)>;
void SetFileDialogPresenter(FileDialogPresenter presenter);
void SetColourDialogPresenter(ColourDialogPresenter presenter);
void SetTextDialogPresenter(TextDialogPresenter presenter);

// Test seam: while active no dialog is shown; every request is recorded and answered from the
// queued answers of its kind, in order. A request with no answer left is cancelled.
namespace DialogSeam {
void activate();
void deactivate();
bool active();
void setNextFileName(const QString &path);
void cancelNextFile();
void setNextColour(int colour);
void cancelNextColour();
void setNextText(const QString &text);
void cancelNextText();
const QList<FileRequest> &fileRequests();
const QList<ColourRequest> &colourRequests();
const QList<TextRequest> &textRequests();
void clear();
} // namespace DialogSeam
