/*
 * Builds Qt dialogs for file, colour and text requests and installs the presenters that show them.
 * The Create functions only set the dialogs up. InstallDialogPresenters registers lambdas that run
 * each dialog modally over the active window and turn the answer into the caller's form. A refusal
 * becomes an empty path or no value.
 */
#include "common/dialogpresenter.h"

#include "common/messagepresenter.h"
#include "settings/colourswatch.h"

#include <QApplication>

std::unique_ptr<QFileDialog> CreateFileDialog(const FileRequest &request, QWidget *parent)
{
    // The title and starting folder go straight into the QFileDialog constructor.
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder);
    switch (request.kind) {
    case FileDialogKind::Open:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The caller asks under the final name, after the default suffix is added.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    case FileDialogKind::Folder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Name filters are skipped for a folder choice, since only folders are shown there.
    if (!request.filters.isEmpty() && request.kind != FileDialogKind::Folder)
        dialog->setNameFilters(request.filters);
    // Preselects a suggested name, for example the default name in a save dialog.
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

std::unique_ptr<QColorDialog> CreateColourDialog(const ColourRequest &request, QWidget *parent)
{
    // The stored colour option is turned into a QColor here and back into an option by the
    // presenter.
    auto dialog = std::make_unique<QColorDialog>(ColourFromOption(request.colour), parent);
    dialog->setWindowTitle(request.title);
    return dialog;
}

std::unique_ptr<QInputDialog> CreateInputDialog(const TextRequest &request, QWidget *parent)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(request.title);
    dialog->setLabelText(request.prompt);
    dialog->setTextValue(request.text);
    dialog->setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    // Qt's own "Cancel" would stay English in a Romanian program.
    dialog->setOkButtonText(AnswerText("ID_OK"));
    dialog->setCancelButtonText(AnswerText("ID_CANCEL"));
    return dialog;
}

void InstallDialogPresenters()
{
    SetFileDialogPresenter([](const FileRequest &request) {
        // activeWindow may be null, and the dialog then has no parent; the unique_ptr deletes it
        // when the lambda returns.
        const auto dialog = CreateFileDialog(request, QApplication::activeWindow());
        // A cancelled dialog, or one with no file chosen, gives an empty string.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        return dialog->selectedFiles().first();
    });
    SetColourDialogPresenter([](const ColourRequest &request) -> std::optional<int> {
        const auto dialog = CreateColourDialog(request, QApplication::activeWindow());
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        // Only an accepted dialog yields a value, converted back with OptionFromColour.
        return OptionFromColour(dialog->selectedColor());
    });
    SetTextDialogPresenter([](const TextRequest &request) -> std::optional<QString> {
        const auto dialog = CreateInputDialog(request, QApplication::activeWindow());
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        // Only an accepted dialog yields a value; the text is returned as typed, even when empty.
        return dialog->textValue();
    });
}
