/*
 * Checks the Ask* dialog functions in three settings: with DialogSeam and MessageSeam active, with
 * presenter functions installed, and with neither. With the seams active, queued answers are used
 * in order, file and folder requests share one queue while colour, text and save answers each have
 * their own, and every request is recorded with its parameters. A queued cancel, or a queue that
 * has run dry, gives an empty result. AskSaveFileName completes the default suffix and asks its
 * own overwrite question through MessageSeam, and WithDefaultSuffix is checked on its own as well.
 */
#include "common/dialogs.h"
#include "common/messagebox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Both seams on for one test, off again afterwards whatever happens.
struct Seams {
    Seams()
    {
        DialogSeam::activate();
        MessageSeam::activate();
    }
    // Runs even when an ASSERT ends the test body early, so answers and records cannot carry over
    // into the next test.
    ~Seams()
    {
        DialogSeam::deactivate();
        MessageSeam::deactivate();
    }
};

// Creates an empty file. A failing ASSERT here returns only from this helper; the test itself goes
// on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

const QStringList kPlanFilters{QStringLiteral("Tariff plans (*.wp5)"),
                               QStringLiteral("All files (*)")};
} // namespace

TEST(DialogSeam, FileColourAndTextRequestsAreRecordedAndAnswered)
{
    const Seams seams;
    // The first and fourth file names go on the same queue, in order: the open request takes
    // "/data/Home.wp5" and the folder request later takes "/data".
    DialogSeam::setNextFileName(QStringLiteral("/data/Home.wp5"));
    DialogSeam::setNextColour(0x00FF00);
    DialogSeam::setNextText(QStringLiteral("evening"));
    DialogSeam::setNextFileName(QStringLiteral("/data"));

    EXPECT_EQ(AskOpenFileName(QStringLiteral("Open plan"), QStringLiteral("/plans"), kPlanFilters),
              QStringLiteral("/data/Home.wp5"));
    // The 255 is only the starting colour that gets recorded; the answer comes from the queue.
    EXPECT_EQ(AskColour(QStringLiteral("Graph colour"), 255), 0x00FF00);
    EXPECT_EQ(
        AskText(QStringLiteral("Reminder"), QStringLiteral("Message:"), QStringLiteral("morning")),
        QStringLiteral("evening"));
    EXPECT_EQ(AskFolder(QStringLiteral("Back-up folder"), QStringLiteral("/backups")),
              QStringLiteral("/data"));

    // Open and folder requests are recorded in the same list, in call order, so there are two
    // entries.
    const auto &files = DialogSeam::fileRequests();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].kind, FileDialogKind::Open);
    EXPECT_EQ(files[0].title, QStringLiteral("Open plan"));
    EXPECT_EQ(files[0].folder, QStringLiteral("/plans"));
    EXPECT_EQ(files[0].filters, kPlanFilters);
    EXPECT_EQ(files[1].kind, FileDialogKind::Folder);
    EXPECT_EQ(files[1].folder, QStringLiteral("/backups"));
    ASSERT_EQ(DialogSeam::colourRequests().size(), 1);
    EXPECT_EQ(DialogSeam::colourRequests()[0].title, QStringLiteral("Graph colour"));
    EXPECT_EQ(DialogSeam::colourRequests()[0].colour, 255);
    ASSERT_EQ(DialogSeam::textRequests().size(), 1);
    EXPECT_EQ(DialogSeam::textRequests()[0].prompt, QStringLiteral("Message:"));
    EXPECT_EQ(DialogSeam::textRequests()[0].text, QStringLiteral("morning"));
    EXPECT_FALSE(DialogSeam::textRequests()[0].password);
    // Answering dialogs never produces a message.
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST(DialogSeam, CancelAndUnansweredRequestsGiveNothing)
{
    const Seams seams;
    // A cancel is queued like an answer and used up in its turn.
    DialogSeam::cancelNextFile();
    DialogSeam::cancelNextColour();
    DialogSeam::cancelNextText();
    DialogSeam::setNextText(QString()); // an empty text confirmed is not a cancel
    EXPECT_TRUE(AskOpenFileName({}, {}, {}).isEmpty());
    EXPECT_FALSE(AskColour({}, 0).has_value());
    EXPECT_FALSE(AskText({}, {}).has_value());
    // The fourth argument true asks for password entry; it is the second text request, so it is
    // recorded at index 1.
    const auto empty = AskText({}, {}, QStringLiteral("x"), true);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(DialogSeam::textRequests()[1].password);
    // Nothing queued: cancelled.
    EXPECT_TRUE(AskSaveFileName({}, {}, {}, {}).isEmpty());
    // Every queue has now been used up, so these requests count as cancelled too.
    EXPECT_FALSE(AskColour({}, 0).has_value());
    EXPECT_FALSE(AskText({}, {}).has_value());
}

TEST(DialogSeam, WithoutSeamOrPresenterEveryDialogIsCancelled)
{
    // With no seam and no presenter, every dialog is cancelled.
    EXPECT_TRUE(AskOpenFileName(QStringLiteral("t"), {}, {}).isEmpty());
    EXPECT_FALSE(AskColour(QStringLiteral("t"), 1).has_value());
    EXPECT_FALSE(AskText(QStringLiteral("t"), {}).has_value());

    QList<FileRequest> seen;
    // The presenter receives the full request. Its lambda captures seen by reference, so it has to
    // be reset before seen goes out of scope.
    SetFileDialogPresenter([&seen](const FileRequest &r) {
        seen.append(r);
        return QStringLiteral("/picked");
    });
    SetColourDialogPresenter(
        [](const ColourRequest &r) { return std::optional<int>(r.colour + 1); });
    SetTextDialogPresenter(
        [](const TextRequest &r) { return std::optional<QString>(r.text + QLatin1Char('x')); });
    EXPECT_EQ(AskOpenFileName(QStringLiteral("t"), QStringLiteral("/f"), {}),
              QStringLiteral("/picked"));
    EXPECT_EQ(AskColour({}, 1), 2);
    EXPECT_EQ(AskText({}, {}, QStringLiteral("a")), QStringLiteral("ax"));
    // An empty function removes each presenter, so later tests fall back to cancel and nothing is
    // left holding seen.
    SetFileDialogPresenter({});
    SetColourDialogPresenter({});
    SetTextDialogPresenter({});
    // Only the open request reached the file presenter.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].folder, QStringLiteral("/f"));
}

TEST(DialogSeam, SaveAsksOurOwnOverwriteQuestionUnderTheFinalName)
{
    const Seams seams;
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Home.wp5"));
    touch(existing);

    // "Home" becomes "Home.wp5", which exists: asked under that name; No shows the dialog
    // again at the same place, where a new name is taken without a question.
    DialogSeam::setNextFileName(dir.filePath(QStringLiteral("Home")));
    // This second name is used when the dialog is shown again after No; "Office.wp5" does not
    // exist, so no question is asked for it.
    DialogSeam::setNextFileName(dir.filePath(QStringLiteral("Office")));
    // The answer No to the overwrite question about "Home.wp5".
    MessageSeam::queueAnswer(false);
    EXPECT_EQ(AskSaveFileName(QStringLiteral("Save plan"), dir.path(), QStringLiteral("New"),
                              kPlanFilters, QStringLiteral("wp5")),
              dir.filePath(QStringLiteral("Office.wp5")));
    // Exactly one question was shown, because only the completed "Home.wp5" already exists.
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::QuestionWarning);
    EXPECT_TRUE(MessageSeam::shown()[0].text.contains(existing));
    const auto &files = DialogSeam::fileRequests();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].kind, FileDialogKind::Save);
    EXPECT_EQ(files[0].fileName, QStringLiteral("New"));
    EXPECT_EQ(files[1].folder, dir.path());
    // The dialog is shown again at the same folder, with the completed name filled in.
    EXPECT_EQ(files[1].fileName, QStringLiteral("Home.wp5"));

    // Yes replaces; a cancel after No gives nothing.
    MessageSeam::clear();
    DialogSeam::setNextFileName(existing);
    MessageSeam::queueAnswer(true);
    // The name already ends in ".wp5", so the question is about that same file, and Yes returns
    // it.
    EXPECT_EQ(AskSaveFileName({}, dir.path(), {}, kPlanFilters, QStringLiteral("wp5")), existing);
    DialogSeam::setNextFileName(existing);
    MessageSeam::queueAnswer(false);
    // After No the dialog is shown again with nothing queued, which cancels, so the result is
    // empty; two questions have been shown since clear.
    EXPECT_TRUE(AskSaveFileName({}, dir.path(), {}, kPlanFilters, QStringLiteral("wp5")).isEmpty());
    EXPECT_EQ(MessageSeam::shown().size(), 2);
}

TEST(DialogSeam, DefaultSuffixRule)
{
    const QStringList web{QStringLiteral("Web pages (*.html *.htm)")};
    struct Case {
        const char *name;
        QStringList filters;
        const char *suffix;
        const char *expected;
    } cases[] = {
        {"plan", kPlanFilters, "wp5", "plan.wp5"},
        {"plan.wp5", kPlanFilters, "wp5", "plan.wp5"},
        {"plan.WP5", kPlanFilters, "wp5", "plan.WP5"},
        {"Tarif 2.0", kPlanFilters, "wp5", "Tarif 2.0.wp5"}, // a dot is not a suffix
        {"report.htm", web, "html", "report.htm"},
        {"report.txt", web, "html", "report.txt.html"},
        {"/dir.d/report", web, "html", "/dir.d/report.html"},
        {"name", {}, "", "name"},
    };
    // The suffix is added unless the name already ends in an extension from one of the filters,
    // and that match ignores case. "plan.WP5" and "report.htm" stay as they are. "report.txt" and
    // "Tarif 2.0" get the suffix, because ".txt" and ".0" are not in the filters. A dot in a
    // folder name does not count as an extension. An empty suffix leaves the name unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(
            WithDefaultSuffix(QString::fromUtf8(c.name), c.filters, QString::fromUtf8(c.suffix)),
            QString::fromUtf8(c.expected))
            << c.name;
}

TEST(MessageSeam, SaveQuestionTakesItsOwnQueue)
{
    // Starts the seam with one true already on the Yes/No queue.
    MessageSeam::activate({true});
    MessageSeam::queueSaveAnswer(SaveAnswer::Discard);
    EXPECT_EQ(AskSaveChanges(QStringLiteral("Save the plan?")), SaveAnswer::Discard);
    EXPECT_TRUE(AskQuestion(QStringLiteral("Yes/No"), false)); // the Yes/No queue is untouched
    // The save queue is empty here and the answer is Cancel, the same as the default passed in.
    EXPECT_EQ(AskSaveChanges(QStringLiteral("again"), SaveAnswer::Cancel), SaveAnswer::Cancel);
    // All three calls are recorded, the Yes/No question among them.
    ASSERT_EQ(MessageSeam::shown().size(), 3);
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::SaveQuestion);
    EXPECT_EQ(MessageSeam::shown()[0].text, QStringLiteral("Save the plan?"));
    MessageSeam::deactivate();

    // An installed presenter decides the answer in place of the default.
    SetSaveQuestionPresenter([](const QString &, SaveAnswer) { return SaveAnswer::Save; });
    EXPECT_EQ(AskSaveChanges(QStringLiteral("x"), SaveAnswer::Cancel), SaveAnswer::Save);
    SetSaveQuestionPresenter({});
    // With no seam and no presenter, the default passed in is returned.
    EXPECT_EQ(AskSaveChanges(QStringLiteral("x"), SaveAnswer::Discard), SaveAnswer::Discard);
}
