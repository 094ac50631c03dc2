#pragma once

#include "tools/onlineprograms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "Program properties": one program of the list.
class TPornireOnlineParamsForm : public QDialog {
    Q_OBJECT
public:
    explicit TPornireOnlineParamsForm(QWidget *parent = nullptr);

    void setEntry(const TPornireOnlineObj &entry);
    TPornireOnlineObj entry() const;
    // The file chooser; a new entry (empty path) opens it as soon as the dialog shows.
    void choose();
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void checkQuotes();

    QLineEdit *m_path;
    QLineEdit *m_parameters;
    QLabel *m_pathCaption;
    QLabel *m_parametersCaption;
    QLabel *m_quoteWarning;
    QLabel *m_modeNote;
    QPushButton *m_browse;
    QRadioButton *m_mode[3];
    QRadioButton *m_closeYes;
    QRadioButton *m_closeNo;
    QWidget *m_modeBox;
    QWidget *m_closeBox;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_chooseOnShow = false;
};

// "Programs launched on connect": the list kept in "WPAppLau.dat". Read when the window opens,
// written when it closes.
class TPornireOnlineForm : public QDialog {
    Q_OBJECT
public:
    explicit TPornireOnlineForm(QWidget *parent = nullptr);

    // Loads the list and shows the window modally; saves it when it closes.
    void open();
    const QList<TPornireOnlineObj> &entries() const { return m_entries; }
    // The properties dialog (tests answer it through this hook; null shows the real one).
    std::function<bool(TPornireOnlineObj &entry)> editEntry;

    void add();
    void edit();
    void remove();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void load();
    void fill();
    void showRow(int row);
    bool runDialog(TPornireOnlineObj &entry);
    int selectedRow() const;

    QList<TPornireOnlineObj> m_entries;
    QTreeWidget *m_list;
    QLabel *m_status;
    QPushButton *m_add;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_ok;
    QMenu *m_popup;
    QAction *m_popEdit;
    QAction *m_popDelete;
    bool m_editing = false;
    bool m_unsaved = false;
    bool m_toldUnsaved = false;
};
