/*
 * Runs the real QMessageBox presenter under Qt Test. CreateMessageBox is checked for title,
 * stay-on-top flag, icon, buttons, default and escape buttons for each kind. After
 * InstallMessagePresenter, the Ask and Msg helpers open modal boxes. Each test answers a box by
 * starting a zero-delay timer just before the blocking call. The timer fires inside the box's own
 * event loop and clicks a button or presses Escape. Every test clears the presenter hooks it
 * relied on before it ends.
 */
#include "common/langtext.h"
#include "common/messagepresenter.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class MessagePresenterTest : public QObject {
    Q_OBJECT
private slots:
    void boxes_data();
    void boxes();
    void answersComeFromTheClickedButton();
    void buttonsSpeakTheActiveLanguage();
    void choiceButtonsSayWhatTheyDo();
};

void MessagePresenterTest::boxes_data()
{
    // Kinds and icons are stored as ints in the data table and cast back in boxes().
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("defaultYes");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("question");
    QTest::newRow("info") << int(MsgKind::Info) << true << int(QMessageBox::Information) << false;
    QTest::newRow("warning") << int(MsgKind::Warning) << true << int(QMessageBox::Warning) << false;
    QTest::newRow("error") << int(MsgKind::Error) << true << int(QMessageBox::Critical) << false;
    QTest::newRow("question yes") << int(MsgKind::Question) << true << int(QMessageBox::Question)
                                  << true;
    QTest::newRow("question no") << int(MsgKind::Question) << false << int(QMessageBox::Question)
                                 << true;
    // A warning question shows the warning icon but still offers Yes and No, with No as the
    // default.
    QTest::newRow("warning question")
        << int(MsgKind::QuestionWarning) << false << int(QMessageBox::Warning) << true;
}

void MessagePresenterTest::boxes()
{
    QFETCH(int, kind);
    QFETCH(bool, defaultYes);
    QFETCH(int, icon);
    QFETCH(bool, question);
    const auto box = CreateMessageBox(MsgKind(kind), QStringLiteral("Line 1\nLine 2"), defaultYes);
    QCOMPARE(box->windowTitle(), QStringLiteral("Wirepenny"));
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->text(), QStringLiteral("Line 1\nLine 2"));
    // Question boxes map Escape to No, so dismissing one never counts as Yes. Plain boxes have a
    // single OK button, which is the default.
    if (question) {
        QCOMPARE(box->buttons().size(), 2);
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        QAbstractButton *no = box->button(QMessageBox::No);
        QVERIFY(yes && no);
        QCOMPARE(box->defaultButton(), defaultYes ? yes : no);
        QCOMPARE(box->escapeButton(), no);
    } else {
        QCOMPARE(box->buttons().size(), 1);
        QVERIFY(box->button(QMessageBox::Ok));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    }
}

void MessagePresenterTest::answersComeFromTheClickedButton()
{
    InstallMessagePresenter();
    QStringList seen;
    // Answers the next box: the default button first, then No, then Escape.
    const auto answerWith = [&seen](int how) {
        // Queued before the blocking call: the zero timer only runs once the modal box's event
        // loop is spinning. By then the box is the active modal widget; without the timer the call
        // below would never return.
        QTimer::singleShot(0, [&seen, how] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // QVERIFY inside the lambda only leaves the lambda, so a missing box shows up as a
            // failure of the outer check.
            QVERIFY(box);
            seen.append(box->text());
            if (how == 0)
                box->defaultButton()->click();
            else if (how == 1)
                box->button(QMessageBox::No)->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
    };
    answerWith(0);
    QVERIFY(AskQuestion(QStringLiteral("Download now?")));
    answerWith(0);
    // AskWarning defaults to No, so clicking the default answers false.
    QVERIFY(!AskWarning(QStringLiteral("Disconnect?")));
    answerWith(1);
    QVERIFY(!AskQuestion(QStringLiteral("Sure?")));
    answerWith(2);
    QVERIFY(!AskQuestion(QStringLiteral("Escape?")));
    // MsgInfo is modal too and must be answered, here through its OK default.
    answerWith(0);
    MsgInfo(QStringLiteral("Done"));
    SetMessagePresenter({});
    QCOMPARE(seen, (QStringList{QStringLiteral("Download now?"), QStringLiteral("Disconnect?"),
                                QStringLiteral("Sure?"), QStringLiteral("Escape?"),
                                QStringLiteral("Done")}));
}

void MessagePresenterTest::buttonsSpeakTheActiveLanguage()
{
    LanguageSwitch::set(Language::Romanian);
    const auto box = CreateMessageBox(MsgKind::Question, QStringLiteral("?"), true);
    // The language is switched back before the texts are read. This shows the button texts are
    // fixed when the box is created; the '&' marks the mnemonic letter.
    LanguageSwitch::set(Language::English);
    QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Da"));
    QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("&Nu"));
}

// AskWarningChoice puts the caller's texts on the Yes and No buttons of a warning box, with No as
// the default. Escape counts as No.
void MessagePresenterTest::choiceButtonsSayWhatTheyDo()
{
    InstallMessagePresenter();
    QStringList buttons;
    const auto answerWith = [&buttons](bool accept) {
        QTimer::singleShot(0, [&buttons, accept] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->buttons().size(), 2);
            buttons = {box->button(QMessageBox::Yes)->text(),
                       box->button(QMessageBox::No)->text()};
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            if (accept)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
    };
    const QString save = QStringLiteral("Save &anyway");
    const QString cancel = QStringLiteral("Cancel");
    answerWith(true);
    QVERIFY(AskWarningChoice(QStringLiteral("Problems"), save, cancel));
    QCOMPARE(buttons, (QStringList{save, cancel}));
    answerWith(false);
    QVERIFY(!AskWarningChoice(QStringLiteral("Problems"), save, cancel));
    // Clears the choice, message and save-question hooks so no real dialog is used by later tests.
    SetChoicePresenter({});
    SetMessagePresenter({});
    SetSaveQuestionPresenter({});
}

// QTEST_MAIN creates the application the boxes need. The moc include is required because Q_OBJECT
// is declared in this .cpp file.
QTEST_MAIN(MessagePresenterTest)
#include "messagepresenter_test.moc"
