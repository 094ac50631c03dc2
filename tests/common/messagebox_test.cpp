/*
 * Tests the message helpers in two modes. While MessageSeam is active, each box is recorded with
 * its kind and text, and questions are answered from a queue of answers, then from their default
 * once the queue is empty. While the seam is off, an installed presenter receives kind, text and
 * default answer and returns the answer. Asked mirrors those presenter arguments.
 */
#include "common/messagebox.h"

#include <gtest/gtest.h>

namespace {
struct Asked {
    MsgKind kind;
    QString text;
    bool defaultYes;
};
} // namespace

TEST(MessageSeam, RecordsBoxesAndAnswersInOrder)
{
    // Queued answers are used in order, ahead of each question's default.
    MessageSeam::activate({false, true});
    MsgInfo(QStringLiteral("info"));
    EXPECT_FALSE(AskQuestion(QStringLiteral("first"))); // queued No
    EXPECT_TRUE(AskWarning(QStringLiteral("second")));  // queued Yes
    // The queue is empty now, so the defaults apply: Yes for AskQuestion and No for AskWarning.
    EXPECT_TRUE(AskQuestion(QStringLiteral("third")));  // default Yes
    EXPECT_FALSE(AskWarning(QStringLiteral("fourth"))); // default No
    MessageSeam::queueAnswer(true);
    // An answer queued later still overrides an explicit default of No.
    EXPECT_TRUE(AskQuestion(QStringLiteral("fifth"), false));
    MsgError(QStringLiteral("error"));

    // AskWarning is recorded as QuestionWarning, unlike MsgWarning.
    const MsgKind kinds[] = {MsgKind::Info,     MsgKind::Question,        MsgKind::QuestionWarning,
                             MsgKind::Question, MsgKind::QuestionWarning, MsgKind::Question,
                             MsgKind::Error};
    const auto &shown = MessageSeam::shown();
    ASSERT_EQ(shown.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(shown[i].kind, kinds[i]) << i;
    EXPECT_EQ(shown[1].text, QStringLiteral("first"));
    EXPECT_EQ(shown[6].text, QStringLiteral("error"));

    // Empties the record without turning the seam off.
    MessageSeam::clear();
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    MessageSeam::deactivate();
}

TEST(MessageSeam, PresenterGetsTheBoxWhenTheSeamIsOff)
{
    QList<Asked> asked;
    SetMessagePresenter([&asked](MsgKind kind, const QString &text, bool defaultYes) {
        asked.append({kind, text, defaultYes});
        // Answering the opposite of the default shows that the answer came from the presenter, not
        // from a fallback.
        return !defaultYes;
    });
    MsgWarning(QStringLiteral("careful"));
    EXPECT_TRUE(AskWarning(QStringLiteral("Disconnect?")));
    EXPECT_FALSE(AskQuestion(QStringLiteral("Download?")));

    // The seam takes precedence over an installed presenter.
    MessageSeam::activate();
    // The default Yes is answered by the seam, and nothing is added to asked, which is why asked
    // ends with three entries.
    EXPECT_TRUE(AskQuestion(QStringLiteral("unseen")));
    MessageSeam::deactivate();
    SetMessagePresenter({});

    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, MsgKind::Warning);
    EXPECT_EQ(asked[1].kind, MsgKind::QuestionWarning);
    EXPECT_FALSE(asked[1].defaultYes);
    EXPECT_EQ(asked[2].text, QStringLiteral("Download?"));
    EXPECT_TRUE(asked[2].defaultYes);
}
