/*
 * Checks the factories that build real Qt dialogs from request values: file, colour, input and
 * save-question dialogs. Each factory returns an object whose state is read back directly, and no
 * dialog is ever executed. Button texts depend on the program language when the dialog is created,
 * so the language is switched to Romanian just for the call and set back to English straight
 * after, before the checks run.
 */
#include "common/dialogpresenter.h"
#include "common/langtext.h"
#include "common/messagepresenter.h"

#include <QPushButton>
#include <QtTest>

// The dialogs are built and inspected, never shown.
class DialogPresenterTest : public QObject {
    Q_OBJECT
private slots:
    void fileDialogs();
    void colourDialogStartsAtTheOptionColour();
    void inputDialogMasksPasswords();
    void saveQuestionHasThreeAnswers();
};

void DialogPresenterTest::fileDialogs()
{
    const QStringList filters{QStringLiteral("Tariff plans (*.wp5)"),
                              QStringLiteral("All files (*)")};
    const QString folder = QDir::tempPath();
    {
        // The suffix "wp5" is passed in the request, but the dialog's own default suffix must stay
        // empty.
        const auto d = CreateFileDialog({FileDialogKind::Save,
                                         QStringLiteral("Save plan"),
                                         folder,
                                         QStringLiteral("Home"),
                                         filters,
                                         QStringLiteral("wp5"),
                                         {}});
        QCOMPARE(d->windowTitle(), QStringLiteral("Save plan"));
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
        // Compared as absolute paths so that any normalisation done by the dialog cannot cause a
        // mismatch.
        QCOMPARE(d->directory().absolutePath(), QDir(folder).absolutePath());
        QCOMPARE(d->nameFilters(), filters);
        // Our question, under the final name, replaces the dialog's own.
        QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
        // The name is completed with the suffix afterwards by the caller, so the overwrite
        // question can show the completed name.
        QVERIFY(d->defaultSuffix().isEmpty());
    }
    {
        const auto d = CreateFileDialog(
            {FileDialogKind::Open, QStringLiteral("Open"), folder, {}, filters, {}, {}});
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
        // Open accepts only one file, and only one that already exists.
        QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
    }
    {
        const auto d = CreateFileDialog(
            {FileDialogKind::Folder, QStringLiteral("Folder"), folder, {}, {}, {}, {}});
        QCOMPARE(d->fileMode(), QFileDialog::Directory);
        QVERIFY(d->testOption(QFileDialog::ShowDirsOnly));
    }
}

void DialogPresenterTest::colourDialogStartsAtTheOptionColour()
{
    // 0x0080FF in the settings' form is red 255, green 128, blue 0.
    const auto d = CreateColourDialog({QStringLiteral("Colour"), 255 + 256 * 128});
    QCOMPARE(d->windowTitle(), QStringLiteral("Colour"));
    QCOMPARE(d->currentColor(), QColor(255, 128, 0));
}

void DialogPresenterTest::inputDialogMasksPasswords()
{
    const auto plain = CreateInputDialog(
        {QStringLiteral("Reminder"), QStringLiteral("Text:"), QStringLiteral("hello"), false});
    QCOMPARE(plain->windowTitle(), QStringLiteral("Reminder"));
    QCOMPARE(plain->labelText(), QStringLiteral("Text:"));
    QCOMPARE(plain->textValue(), QStringLiteral("hello"));
    QCOMPARE(plain->textEchoMode(), QLineEdit::Normal);
    // Empty title, prompt and text are allowed; true as the last value selects password echo.
    const auto secret = CreateInputDialog({{}, {}, {}, true});
    QCOMPARE(secret->textEchoMode(), QLineEdit::Password);

    // Its buttons speak the program's language, not Qt's.
    LanguageSwitch::set(Language::Romanian);
    // The buttons keep the Romanian texts after the language is switched back, because they are
    // fixed when the dialog is created.
    const auto romanian = CreateInputDialog({{}, QStringLiteral("Adresa:"), {}, false});
    LanguageSwitch::set(Language::English);
    QStringList buttons;
    for (const QPushButton *b : romanian->findChildren<QPushButton *>())
        buttons << b->text();
    // Sorted because the order of findChildren is not something the test relies on.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Anuleaza"), QStringLiteral("OK")}));
}

void DialogPresenterTest::saveQuestionHasThreeAnswers()
{
    LanguageSwitch::set(Language::Romanian);
    // The second argument chooses which button is the default.
    const auto box = CreateSaveQuestionBox(QStringLiteral("Save?"), SaveAnswer::Save);
    LanguageSwitch::set(Language::English);
    QCOMPARE(box->buttons().size(), 3);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
    // Escape maps to Cancel, so closing the box without a choice reads as Cancel.
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(box->button(QMessageBox::Save)->text(), QStringLiteral("&Salveaza"));
    // Before any click, SaveAnswerOf reports Cancel.
    QCOMPARE(SaveAnswerOf(*box), SaveAnswer::Cancel); // not answered yet

    const auto discard = CreateSaveQuestionBox(QStringLiteral("Save?"), SaveAnswer::Discard);
    QCOMPARE(discard->defaultButton(), discard->button(QMessageBox::Discard));
    // click() records the pressed button without the box ever being shown.
    discard->button(QMessageBox::Discard)->click();
    QCOMPARE(SaveAnswerOf(*discard), SaveAnswer::Discard);
}

// QTEST_MAIN supplies main with the application object the widgets need; the moc include is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(DialogPresenterTest)
#include "dialogpresenter_test.moc"
