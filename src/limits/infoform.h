#pragma once

#include "limits/popupwindow.h"

class QLabel;

// The information popup of the limit rules: a title, three lines and OK.
class TInfoForm : public LimitPopupWindow {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget *parent = nullptr);
    // Dropped while the popup is showing.
    void ShowInfoPopup(const QString &title, const QString &line1, const QString &line2,
                       const QString &line3 = {});

private:
};
