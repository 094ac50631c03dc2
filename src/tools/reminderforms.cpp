/*
 * Provides the reminder list window, the properties dialog for one reminder and the always-on-top
 * window that shows a reminder when it becomes due. TReminderForm holds a ReminderList whose items
 * share their index with the tree rows. The list is loaded at construction and on open(), and
 * saved when the window hides and right after a reminder fires or is deleted. checkReminders asks
 * m_list.check for a due row; fire() marks it inactive, saves, shows it in the event window and
 * remembers the row in m_firedRow. The event window's delete button removes that reminder, and
 * only one event is shown at a time.
 */
#include "tools/reminderforms.h"

#include "common/clock.h"
#include "common/messagebox.h"
#include "common/retranslate.h"
#include "tools/tooltexts.h"
#include "windows/fadein.h"
#include "windows/listwindow.h"
#include "windows/placement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The date part is split through dt::decodeDate into year, month and day for the QDateEdit.
QDate toQDate(TDateTime t)
{
    const dt::Date d = dt::decodeDate(t);
    return QDate(d.year, d.month, d.day);
}

// Hours, minutes and seconds are taken through dt::decodeTime; anything finer is not carried into
// the QTime.
QTime toQTime(TDateTime t)
{
    const dt::Time x = dt::decodeTime(t);
    return QTime(x.hour, x.minute, x.second);
}
} // namespace

TReminderObjPropertiesForm::TReminderObjPropertiesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TReminderObjPropertiesForm"));
    auto *root = new QVBoxLayout(this);
    auto *when = new QGroupBox(this);
    m_whenBox = when;
    auto *whenLayout = new QVBoxLayout(when);
    auto *atRow = new QHBoxLayout;
    m_atMoment = new QRadioButton(when);
    m_atMoment->setObjectName(QStringLiteral("rbMA1"));
    m_date = new QDateEdit(when);
    m_date->setObjectName(QStringLiteral("dtpData"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(when);
    m_time->setObjectName(QStringLiteral("dtpTimp"));
    // Showing seconds lets the seconds of a stored time survive an edit through entry().
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    atRow->addWidget(m_atMoment);
    atRow->addWidget(m_date);
    atRow->addWidget(m_time);
    atRow->addStretch(1);
    whenLayout->addLayout(atRow);
    m_nextConnection = new QRadioButton(when);
    m_nextConnection->setObjectName(QStringLiteral("rbMA2"));
    whenLayout->addWidget(m_nextConnection);
    root->addWidget(when);

    m_messageCaption = new QLabel(this);
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("mmEveniment"));
    // Tab moves the focus on instead of inserting a tab into the message.
    m_message->setTabChangesFocus(true);
    m_message->setMinimumSize(360, 90);
    m_messageCaption->setBuddy(m_message);
    root->addWidget(m_messageCaption);
    root->addWidget(m_message, 1);

    auto *active = new QGroupBox(this);
    m_activeBox = active;
    auto *activeLayout = new QHBoxLayout(active);
    m_activeYes = new QRadioButton(active);
    m_activeYes->setObjectName(QStringLiteral("rbActiv1"));
    m_activeNo = new QRadioButton(active);
    m_activeNo->setObjectName(QStringLiteral("rbActiv2"));
    activeLayout->addWidget(m_activeYes);
    activeLayout->addWidget(m_activeNo);
    activeLayout->addStretch(1);
    root->addWidget(active);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    root->addLayout(buttons);

    // The two kind buttons are exclusive, so toggling either one also toggles m_atMoment, and this
    // one connection covers both.
    connect(m_atMoment, &QRadioButton::toggled, this, &TReminderObjPropertiesForm::kindChanged);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    FadeIn::attach(this, 20);
    FollowLanguage(this, [this] { retranslate(); });
}

void TReminderObjPropertiesForm::retranslate()
{
    setWindowTitle(ReminderText("PropCaption"));
    static_cast<QGroupBox *>(m_whenBox)->setTitle(ReminderText("gbWhen"));
    m_atMoment->setText(ReminderText("rbMA1"));
    m_nextConnection->setText(ReminderText("rbMA2"));
    m_messageCaption->setText(ReminderText("lbMessage"));
    static_cast<QGroupBox *>(m_activeBox)->setTitle(ReminderText("gbActive"));
    m_activeYes->setText(ReminderText("rbActiv1"));
    m_activeNo->setText(ReminderText("rbActiv2"));
    m_ok->setText(ReminderText("btOK"));
    m_cancel->setText(ReminderText("btCancel"));
}

void TReminderObjPropertiesForm::setEntry(const TReminderObj &entry, TDateTime now)
{
    // For a next-connection reminder the date and time fields show the current moment, not the
    // stored values, and kindChanged disables them.
    const bool next = entry.kind == TReminderObj::NextConnection;
    (next ? m_nextConnection : m_atMoment)->setChecked(true);
    m_date->setDate(toQDate(next ? now : entry.date));
    m_time->setTime(toQTime(next ? now : entry.time));
    m_message->setPlainText(entry.message);
    (entry.active ? m_activeYes : m_activeNo)->setChecked(true);
    // setChecked on a button that is already checked emits no toggled signal, so the enabled state
    // is set explicitly.
    kindChanged();
}

TReminderObj TReminderObjPropertiesForm::entry(TDateTime now) const
{
    TReminderObj r;
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    // Only the at-moment kind takes the edited date and time. A next-connection reminder stores
    // now, whatever the fields hold.
    if (m_atMoment->isChecked()) {
        r.kind = TReminderObj::AtMoment;
        r.date = dt::encodeDate(d.year(), d.month(), d.day());
        r.time = dt::encodeTime(t.hour(), t.minute(), t.second());
    } else {
        r.kind = TReminderObj::NextConnection;
        r.date = dt::dateOf(now);
        r.time = dt::timeOf(now);
    }
    r.message = m_message->toPlainText();
    r.active = m_activeYes->isChecked();
    return r;
}

void TReminderObjPropertiesForm::kindChanged()
{
    const bool at = m_atMoment->isChecked();
    m_date->setEnabled(at);
    m_time->setEnabled(at);
}

TEvenimentAtinsForm::TEvenimentAtinsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TEvenimentAtinsForm"));
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    m_timeCaption = new QLabel(this);
    m_moment = new QLabel(this);
    m_moment->setObjectName(QStringLiteral("lbMomentActivare"));
    QFont bold = m_moment->font();
    bold.setBold(true);
    m_moment->setFont(bold);
    head->addWidget(m_timeCaption);
    head->addWidget(m_moment, 1);
    root->addLayout(head);
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("mmEveniment"));
    m_message->setReadOnly(true);
    m_message->setTabChangesFocus(true);
    m_message->setMinimumSize(340, 100);
    root->addWidget(m_message, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_ok->setDefault(true);
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("btDelete"));
    m_delete->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_delete);
    root->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The hook, when set, runs before the window closes. Without it, Delete only closes the
    // window, the same as OK.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (deleteRequested)
            deleteRequested();
        accept();
    });
    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
}

void TEvenimentAtinsForm::retranslate()
{
    setWindowTitle(ReminderText("EventCaption"));
    m_timeCaption->setText(ReminderText("lbEventTime"));
    m_ok->setText(ReminderText("btEventOK"));
    m_delete->setText(ReminderText("btEventDelete"));
}

void TEvenimentAtinsForm::showReminder(const QString &caption, const QString &message)
{
    m_moment->setText(caption);
    m_message->setPlainText(message);
    // The size is fitted to this message first, so the window is centred at its final size.
    adjustSize();
    CentreWindow(this);
    show();
    raise();
    activateWindow();
    // OK takes the focus, so Enter closes the window without deleting; m_delete is not
    // auto-default.
    m_ok->setFocus();
    // Where the compositor does not hand over the focus (Wayland), the taskbar asks for it.
    if (!isActiveWindow())
        QApplication::alert(this);
}

// Qt::Window makes the list a top-level window of its own rather than a dialog tied to its parent.
TReminderForm::TReminderForm(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TReminderForm"));
    m_event = new TEvenimentAtinsForm(parent);
    // The delete button of the event window removes the reminder whose row fire() stored in
    // m_firedRow.
    m_event->deleteRequested = [this] { deleteFiredRow(); };
    const ListWindowParts parts = BuildListWindow(this, "lvReminder", "btClose", 3, 1);
    m_view = parts.list;
    m_status = parts.status;
    m_add = parts.add;
    m_edit = parts.edit;
    m_delete = parts.remove;
    m_close = parts.close;
    m_view->viewport()->installEventFilter(this);
    m_popup = new QMenu(this);
    m_popAdd = m_popup->addAction(QString(), this, &TReminderForm::add);
    m_popEdit = m_popup->addAction(QString(), this, &TReminderForm::edit);
    m_popDelete = m_popup->addAction(QString(), this, &TReminderForm::remove);

    connect(m_add, &QPushButton::clicked, this, &TReminderForm::add);
    connect(m_edit, &QPushButton::clicked, this, &TReminderForm::edit);
    connect(m_delete, &QPushButton::clicked, this, &TReminderForm::remove);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this] { edit(); });
    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
    resize(640, 360);
    // The list is read here, so checkReminders has items before the window is ever opened.
    m_list.load(ReminderList::filePath(), Clock::now());
}

void TReminderForm::retranslate()
{
    setWindowTitle(ReminderText("Caption"));
    m_view->setHeaderLabels(
        {ReminderText("COL_TIME"), ReminderText("COL_MESSAGE"), ReminderText("COL_ACTIVE")});
    m_add->setText(ReminderText("btAdd"));
    m_edit->setText(ReminderText("btEdit"));
    m_delete->setText(ReminderText("btDelete"));
    m_close->setText(ReminderText("btClose"));
    m_popAdd->setText(ReminderText("popAdd"));
    m_popEdit->setText(ReminderText("popEdit"));
    m_popDelete->setText(ReminderText("popDelete"));
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        showRow(i);
}

void TReminderForm::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // What the file holds, unless the last save failed (then the list in memory is newer).
    if (!m_status->isVisible())
        m_list.load(ReminderList::filePath(), Clock::now());
    // The window is shown without exec() and does not block. Saving happens in hideEvent.
    fill();
    show();
}

void TReminderForm::fill()
{
    m_view->clear();
    for (int i = 0; i < m_list.items.size(); ++i) {
        new QTreeWidgetItem(m_view);
        showRow(i);
    }
    if (!m_list.items.isEmpty())
        m_view->setCurrentItem(m_view->topLevelItem(0));
}

void TReminderForm::showRow(int row)
{
    QTreeWidgetItem *item = m_view->topLevelItem(row);
    if (!item || row >= m_list.items.size())
        return;
    const TReminderObj &r = m_list.items[row];
    item->setText(0, ReminderCaption(r));
    // The column shows the message as one line; the tooltip carries the full text.
    item->setText(1, ReminderMessageLine(r));
    item->setToolTip(1, r.message);
    item->setText(2, ReminderText(r.active ? "ID_YES" : "ID_NO"));
}

int TReminderForm::selectedRow() const
{
    QTreeWidgetItem *item = m_view->currentItem();
    return item && item->isSelected() ? m_view->indexOfTopLevelItem(item) : -1;
}

bool TReminderForm::runDialog(TReminderObj &entry)
{
    // A nested dialog already running refuses a second one. Callers pass a copy and use it only
    // when true is returned.
    if (m_editing)
        return false;
    m_editing = true;
    bool ok = false;
    if (editEntry) {
        ok = editEntry(entry);
    } else {
        TReminderObjPropertiesForm dialog(this);
        // Now is read separately for setEntry and entry(), so a next-connection reminder gets the
        // moment OK was pressed.
        dialog.setEntry(entry, Clock::now());
        ok = dialog.exec() == QDialog::Accepted;
        if (ok)
            entry = dialog.entry(Clock::now());
    }
    m_editing = false;
    return ok;
}

void TReminderForm::add()
{
    TReminderObj r;
    const TDateTime now = Clock::now();
    // A new reminder starts at the current date and time, so its fields open on now.
    r.date = dt::dateOf(now);
    r.time = dt::timeOf(now);
    if (!runDialog(r))
        return; // a cancelled new row is not kept
    m_list.items.append(r);
    auto *item = new QTreeWidgetItem(m_view);
    showRow(int(m_list.items.size()) - 1);
    m_view->setCurrentItem(item);
}

void TReminderForm::edit()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    TReminderObj r = m_list.items[row];
    // The dialog's event loop can shrink the list meanwhile, for example through deleteFiredRow,
    // so the row is checked again before writing.
    if (runDialog(r) && row < m_list.items.size()) {
        m_list.items[row] = r;
        showRow(row);
    }
}

void TReminderForm::remove()
{
    const int row = selectedRow();
    if (row < 0 || !AskQuestion(ReminderText("ID_ARE_YOU_SURE"), false))
        return;
    m_list.items.removeAt(row);
    delete m_view->takeTopLevelItem(row);
    // The event window still names a row: keep it pointing at the same reminder.
    if (m_firedRow == row)
        m_firedRow = -1;
    else if (m_firedRow > row)
        --m_firedRow;
}

void TReminderForm::hideEvent(QHideEvent *event)
{
    // Every way of hiding the window writes the list.
    save();
    QDialog::hideEvent(event);
}

void TReminderForm::save()
{
    if (m_list.save(ReminderList::filePath())) {
        m_status->setVisible(false);
        return;
    }
    m_status->setText(ReminderText("ID_SAVE_FAILED").arg(ReminderList::filePath()));
    // The visible status line is the mark that open() checks to keep the in-memory list after a
    // failed save.
    m_status->setVisible(true);
}

void TReminderForm::checkReminders()
{
    if (m_event->isVisible())
        return; // the next one waits until this one is closed
    // Without an onlineSince hook, 0 is passed. A row of -1 means nothing is due.
    const int row = m_list.check(Clock::now(), onlineSince ? onlineSince() : 0);
    if (row >= 0)
        fire(row);
}

void TReminderForm::fire(int row)
{
    // A reminder that comes due while another is shown is not fired here; a later checkReminders
    // call picks it up once the window is closed. A stale row is ignored.
    if (m_event->isVisible() || row < 0 || row >= m_list.items.size())
        return;
    TReminderObj &r = m_list.items[row];
    r.active = false;
    // Saved at once: a restart must not fire it again.
    save();
    // When the list is open, its row is refreshed so the active column shows the reminder as
    // inactive.
    if (isVisible())
        showRow(row);
    m_firedRow = row;
    m_event->showReminder(ReminderCaption(r), r.message);
}

void TReminderForm::deleteFiredRow()
{
    // The fired row may already be gone, through remove() or because the list was reloaded, so its
    // index is checked.
    if (m_firedRow < 0 || m_firedRow >= m_list.items.size())
        return;
    m_list.items.removeAt(m_firedRow);
    delete m_view->takeTopLevelItem(m_firedRow);
    m_firedRow = -1;
    // Saved at once, as fire() does, so the deletion survives a restart even when the list window
    // is never opened.
    save();
}

bool TReminderForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::ContextMenu) {
        // Unlike the programs list, the menu opens even with nothing selected, since Add needs no
        // row; only Edit and Delete are hidden then.
        const bool any = selectedRow() >= 0;
        m_popEdit->setVisible(any);
        m_popDelete->setVisible(any);
        m_popup->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
