#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QWidget;

// Opens the help for the window `active` (the one that had the focus when F1 was pressed): the
// section of its class in the pages of the active language, or the index. The desktop's opener
// shows it; where none works, our own help window does. Without pages the user is offered the
// download page, with `notInstalled` as the question (the main program's text when empty).
void ShowHelp(QWidget *active, const QString &notInstalled = {});

// F1 in any window of ours that no shortcut takes (dialogs, modal ones included) opens the help
// for that window; lives as long as `owner`.
void InstallHelpKey(QObject *owner);

// The class name under which the help describes `window` ("TTimeSyncForm"); empty for none.
QString HelpWindowClass(const QWidget *window);

// Our own help window: the pages in a text browser with Back, Forward, Contents and Close.
// Links to other pages and sections stay in the window; web and mail links go to the desktop.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    // Shows `url` in the one help window, made when needed. A modal window that is open owns
    // it, so the help stays usable beside it.
    static THelpForm *open(const QUrl &url);
    static THelpForm *current();

    QTextBrowser *browser() const { return m_browser; }

protected:
    void changeEvent(QEvent *event) override;

private:
    explicit THelpForm(QWidget *parent);
    void retranslate();
    void followLanguage();
    void linkClicked(const QUrl &url);

    QTextBrowser *m_browser;
    QPushButton *m_back;
    QPushButton *m_forward;
    QPushButton *m_home;
    QPushButton *m_close;
};
