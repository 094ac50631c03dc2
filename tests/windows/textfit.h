#pragma once

#include "common/langtext.h"
#include "windows/textfader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QWidget>

// The rows of a test run in both languages: a "romanian" column, one row each.
inline void AddLanguageRows()
{
    QTest::addColumn<bool>("romanian");
    QTest::newRow("English") << false;
    QTest::newRow("Romanian") << true;
}

// In a test with those rows: switches to the row's language; true for Romanian.
inline bool SwitchToRowLanguage()
{
    QFETCH(bool, romanian);
    LanguageSwitch::set(romanian ? Language::Romanian : Language::English);
    return romanian;
}

// Controls of `window` (laid out, at its current size) whose text is wider than the control:
// "objectName: text" for each. Word-wrapped labels wrap instead and are skipped.
inline QStringList ClippedTexts(QWidget *window)
{
    QStringList clipped;
    const auto check = [&](QWidget *w, const QString &text, int room) {
        if (text.isEmpty() || !w->isVisibleTo(window))
            return;
        if (w->fontMetrics().horizontalAdvance(text) > room)
            clipped << w->objectName() + QStringLiteral(": ") + text;
    };
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->wordWrap() || label->text().contains(QLatin1Char('\n')))
            continue;
        // A label for a control shows its mnemonic underlined, not as "&".
        QString text = label->text();
        if (label->buddy())
            text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
        check(label, text, label->contentsRect().width());
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Push buttons keep a margin on each side for their frame, check boxes their box.
        int room = button->width() - 8;
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            room = button->width() - button->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                   button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        check(button, button->text().remove(QLatin1Char('&')), room);
    }
    // A text fader shows its lines in turn, each on the whole width.
    for (TextFader *fader : window->findChildren<TextFader *>())
        for (const QString &line : fader->lines())
            check(fader, line, fader->width());
    return clipped;
}

// The Alt letter a text gives its control ("&File" gives "f"), empty for none; "&&" is a plain "&".
inline QString MnemonicOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}

// Alt letters of `window` as it shows now that reach more than one thing: shared by two visible
// controls (labels with a buddy, buttons, group boxes, tabs), by a control and a menu of the menu
// bar, or by two entries of one menu. One "letter: who, who" line each.
inline QStringList RepeatedMnemonics(QWidget *window)
{
    QMap<QString, QStringList> owners; // letter -> the controls and menu titles using it
    const auto add = [&](const QString &who, const QString &text) {
        const QString letter = MnemonicOf(text);
        if (!letter.isEmpty())
            owners[letter] << who + QStringLiteral(" \"") + text + QLatin1Char('"');
    };
    const auto shown = [window](QWidget *w) { return w->isVisibleTo(window); };
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() && shown(label))
            add(label->objectName().isEmpty()
                    ? QStringLiteral("label of ") + label->buddy()->objectName()
                    : label->objectName(),
                label->text());
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (shown(button))
            add(button->objectName(), button->text());
    }
    for (QGroupBox *box : window->findChildren<QGroupBox *>()) {
        if (shown(box))
            add(box->objectName(), box->title());
    }
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        if (!shown(tabs))
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i))
                add(tabs->objectName() + QStringLiteral(" tab"), tabs->tabText(i));
        }
    }
    QStringList out;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (!shown(bar))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isVisible())
                add(QStringLiteral("menu"), a->text());
        }
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it->size() > 1)
            out << it.key() + QStringLiteral(": ") + it->join(QStringLiteral(", "));
    }
    // Inside a menu only its own entries compete.
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        QMap<QString, QStringList> entries;
        for (QAction *a : menu->actions()) {
            const QString letter = MnemonicOf(a->text());
            if (a->isVisible() && !a->isSeparator() && !letter.isEmpty())
                entries[letter] << a->text();
        }
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it->size() > 1)
                out << it.key() + QStringLiteral(": menu \"") + menu->title() +
                           QStringLiteral("\": ") + it->join(QStringLiteral(", "));
        }
    }
    return out;
}

// With WIREPENNY_SHOTS set to a folder, a picture of the window for a look by eye, named
// after the window (and `part`, for one page of several). With WIREPENNY_SHOTS_DARK set too, a
// second picture under a dark palette, as a dark desktop theme gives it.
inline void SaveShot(QWidget *window, bool romanian, const QString &part = QString())
{
    const QString folder = qEnvironmentVariable("WIREPENNY_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString name = folder + QLatin1Char('/') + window->objectName() +
                         (part.isEmpty() ? QString() : QLatin1Char('-') + part) +
                         (romanian ? QStringLiteral("-ro") : QStringLiteral("-en"));
    window->grab().save(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIsEmpty("WIREPENNY_SHOTS_DARK"))
        return;
    const QPalette light = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::ToolTipText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    // Dark themes give links a light blue; Qt's own blue is for a light background.
    dark.setColor(QPalette::Link, QColor(0x5a, 0xa8, 0xf0));
    dark.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xe0));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    window->grab().save(name + QStringLiteral("-dark.png"));
    QApplication::setPalette(light);
    QApplication::processEvents();
}
