#pragma once

#include "tools/reminders.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;

// "Reminder properties": when a reminder fires, its message and whether it is active.
class TReminderObjPropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TReminderObjPropertiesForm(QWidget *parent = nullptr);

    void setEntry(const TReminderObj &entry, TDateTime now);
    // The entry as the dialog holds it; a next-connection reminder keeps `now`, the moment it
    // is saved.
    TReminderObj entry(TDateTime now) const;

private:
    void retranslate();
    void kindChanged();

    QRadioButton *m_atMoment;
    QRadioButton *m_nextConnection;
    QDateEdit *m_date;
    QTimeEdit *m_time;
    QPlainTextEdit *m_message;
    QRadioButton *m_activeYes;
    QRadioButton *m_activeNo;
    QLabel *m_messageCaption;
    QWidget *m_whenBox;
    QWidget *m_activeBox;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// "Reminder" event window: a reminder that fired. It stays on top and asks for attention.
class TEvenimentAtinsForm : public QDialog {
    Q_OBJECT
public:
    explicit TEvenimentAtinsForm(QWidget *parent = nullptr);

    void showReminder(const QString &caption, const QString &message);
    // "OK. Delete event".
    std::function<void()> deleteRequested;

private:
    void retranslate();

    QLabel *m_timeCaption;
    QLabel *m_moment;
    QPlainTextEdit *m_message;
    QPushButton *m_ok;
    QPushButton *m_delete;
};

// "Reminder": the list of reminders. Created at start-up and kept until exit; its list is the
// one the reminder check walks.
class TReminderForm : public QDialog {
    Q_OBJECT
public:
    explicit TReminderForm(QWidget *parent = nullptr);

    // Reads the list again and shows the window (or raises it).
    void open();
    // Every 2000 ms: fires the first due reminder, unless a fired one is still showing.
    void checkReminders();
    // Shows the event window for a row; the reminder becomes inactive, in the file at once.
    void fire(int row);

    ReminderList &list() { return m_list; }
    TEvenimentAtinsForm *eventWindow() const { return m_event; }
    // When the online connection came online; 0 while offline.
    std::function<TDateTime()> onlineSince;
    // The properties dialog (tests answer it through this hook; null shows the real one).
    std::function<bool(TReminderObj &entry)> editEntry;

    void add();
    void edit();
    void remove();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void fill();
    void showRow(int row);
    int selectedRow() const;
    bool runDialog(TReminderObj &entry);
    void save();
    void deleteFiredRow();

    ReminderList m_list;
    TEvenimentAtinsForm *m_event;
    int m_firedRow = -1;
    bool m_editing = false;
    QTreeWidget *m_view;
    QLabel *m_status;
    QPushButton *m_add;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_close;
    QMenu *m_popup;
    QAction *m_popAdd;
    QAction *m_popEdit;
    QAction *m_popDelete;
};
