#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

// The list of changes shipped with the program, newest first, under a header naming the
// version and its release date. Frameless; dragged by any point but its button.
class TWhatsNewForm : public QDialog {
    Q_OBJECT
public:
    explicit TWhatsNewForm(QWidget *parent = nullptr);
    ~TWhatsNewForm() override;

    // Opens the window modally and destroys it when closed; ignored while one is open.
    static void open(QWidget *parent);
    static bool isOpen();

    QString headerText() const;
    QTextBrowser *browser() const { return m_view; }
    QPushButton *okButton() const { return m_ok; }
    // Loads the change log; a missing or unreadable file leaves one line saying so.
    bool loadChangeLog(const QString &path);

private:
    void retranslate();

    QLabel *m_header;
    QTextBrowser *m_view;
    QPushButton *m_ok;
    QString m_path;
};
