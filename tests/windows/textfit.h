#pragma once

#include "windows/textfader.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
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
        // A label with a buddy shows its "&" as an underline.
        QString text = label->text();
        if (label->buddy())
            text.remove(QLatin1Char('&'));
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

// With WIREPENNY_SHOTS set to a folder, a picture of the window for a look by eye.
inline void SaveShot(QWidget *window, bool romanian)
{
    const QString folder = qEnvironmentVariable("WIREPENNY_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + window->objectName() +
                        (romanian ? QStringLiteral("-ro.png") : QStringLiteral("-en.png")));
}
