#pragma once

#include "windows/textfader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QWidget>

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
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    window->grab().save(name + QStringLiteral("-dark.png"));
    QApplication::setPalette(light);
    QApplication::processEvents();
}
