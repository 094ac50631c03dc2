/*
 * Provides the two dialogs for editing the list of programs started on connect. TPornireOnlineForm
 * reads the entries with OnlinePrograms::load into m_entries and shows one tree row per entry.
 * Rows and entries share the same index, so every add, edit and remove changes both at the same
 * position. Add and edit go through runDialog, which either calls the editEntry hook or runs a
 * TPornireOnlineParamsForm, and copies the result back only when it was accepted. Every close
 * passes through done(), which writes the list with OnlinePrograms::save; TPornireOnlineParamsForm
 * checks the program path before it accepts.
 */
#include "tools/programsforms.h"

#include "common/dialogs.h"
#include "common/messagebox.h"
#include "common/retranslate.h"
#include "tools/tooltexts.h"
#include "windows/fadein.h"
#include "windows/listwindow.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Any mode other than 1 or 2, including out-of-range values, shows the normal text.
QString modeText(int mode)
{
    return ProgramsText(mode == 1 ? "ID_MINIMIZED" : mode == 2 ? "ID_MAXIMIZED" : "ID_NORMAL");
}

// The theme is searched for an icon named after the executable's file name, so "/opt/tool/run"
// looks up "run". When the theme has none, the generic executable icon is used instead.
QIcon programIcon(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return icon;
}
} // namespace

TPornireOnlineParamsForm::TPornireOnlineParamsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPornireOnlineParamsForm"));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    root->addLayout(grid);
    m_pathCaption = new QLabel(this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("edCale"));
    m_path->setMinimumWidth(360);
    m_pathCaption->setBuddy(m_path);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("btBrowse"));
    // Without this, the browse button would become the default while it has focus, and Enter would
    // open the file chooser instead of pressing OK.
    m_browse->setAutoDefault(false);
    m_parametersCaption = new QLabel(this);
    m_parameters = new QLineEdit(this);
    m_parameters->setObjectName(QStringLiteral("edParametrii"));
    m_parametersCaption->setBuddy(m_parameters);
    m_quoteWarning = new QLabel(this);
    m_quoteWarning->setObjectName(QStringLiteral("lbQuoteWarning"));
    m_quoteWarning->setWordWrap(true);
    // The warning stays hidden until checkQuotes finds a quote that was never closed.
    m_quoteWarning->setVisible(false);
    grid->addWidget(m_pathCaption, 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_parametersCaption, 1, 0);
    grid->addWidget(m_parameters, 1, 1, 1, 2);
    grid->addWidget(m_quoteWarning, 2, 1, 1, 2);

    auto *boxes = new QHBoxLayout;
    auto *modeBox = new QGroupBox(this);
    m_modeBox = modeBox;
    auto *modeLayout = new QVBoxLayout(modeBox);
    // All three buttons sit in one group box, so Qt's auto-exclusivity among siblings lets only
    // one be checked. Index i is display mode i: 0 normal, 1 minimized, 2 maximized, as entry()
    // reads them back.
    const char *modeNames[3] = {"rbMP1", "rbMP2", "rbMP3"};
    for (int i = 0; i < 3; ++i) {
        m_mode[i] = new QRadioButton(modeBox);
        m_mode[i]->setObjectName(QString::fromLatin1(modeNames[i]));
        modeLayout->addWidget(m_mode[i]);
    }
    m_modeNote = new QLabel(modeBox);
    m_modeNote->setWordWrap(true);
    modeLayout->addWidget(m_modeNote);
    // A separate group box keeps the yes/no exclusivity apart from the mode buttons.
    auto *closeBox = new QGroupBox(this);
    m_closeBox = closeBox;
    auto *closeLayout = new QVBoxLayout(closeBox);
    m_closeYes = new QRadioButton(closeBox);
    m_closeYes->setObjectName(QStringLiteral("rbInchide1"));
    m_closeNo = new QRadioButton(closeBox);
    m_closeNo->setObjectName(QStringLiteral("rbInchide2"));
    closeLayout->addWidget(m_closeYes);
    closeLayout->addWidget(m_closeNo);
    closeLayout->addStretch(1);
    boxes->addWidget(modeBox, 3);
    boxes->addWidget(closeBox, 2);
    root->addLayout(boxes);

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

    connect(m_browse, &QPushButton::clicked, this, &TPornireOnlineParamsForm::choose);
    // The quote warning is re-evaluated on every keystroke in the parameters.
    connect(m_parameters, &QLineEdit::textChanged, this, &TPornireOnlineParamsForm::checkQuotes);
    // OK goes through the overridden accept(), which validates the path before closing.
    connect(m_ok, &QPushButton::clicked, this, &TPornireOnlineParamsForm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TPornireOnlineParamsForm::reject);
    FadeIn::attach(this, 20);
    FollowLanguage(this, [this] { retranslate(); });
    // An empty entry gives the default state: empty fields, normal mode, "no" for closing, and
    // m_chooseOnShow set. A later setEntry with a path or parameters clears that flag again.
    setEntry({});
}

void TPornireOnlineParamsForm::retranslate()
{
    setWindowTitle(ProgramsText("ParamsCaption"));
    m_pathCaption->setText(ProgramsText("lbCale"));
    m_parametersCaption->setText(ProgramsText("lbParametrii"));
    // m_modeBox is stored as a QWidget but was created as a QGroupBox, so the cast is valid.
    static_cast<QGroupBox *>(m_modeBox)->setTitle(ProgramsText("gbMod"));
    static_cast<QGroupBox *>(m_closeBox)->setTitle(ProgramsText("gbInchide"));
    m_mode[0]->setText(ProgramsText("rbMP1"));
    m_mode[1]->setText(ProgramsText("rbMP2"));
    m_mode[2]->setText(ProgramsText("rbMP3"));
    m_modeNote->setText(ProgramsText("lbModNote"));
    m_closeYes->setText(ProgramsText("rbInchide1"));
    m_closeNo->setText(ProgramsText("rbInchide2"));
    m_ok->setText(ProgramsText("btOK"));
    m_cancel->setText(ProgramsText("btCancel"));
    // The text is set even while the warning is hidden, so it is correct whenever it appears.
    m_quoteWarning->setText(ProgramsText("ID_UNBALANCED_QUOTE"));
}

void TPornireOnlineParamsForm::setEntry(const TPornireOnlineObj &entry)
{
    m_path->setText(entry.path);
    m_parameters->setText(entry.parameters);
    // The clamp means a button is checked even for a bad value: 7 checks maximized, -1 checks
    // normal.
    m_mode[std::clamp(entry.displayMode, 0, 2)]->setChecked(true);
    (entry.closeOnDisconnect ? m_closeYes : m_closeNo)->setChecked(true);
    // The chooser opens on show only for a fully empty entry. An entry that has parameters but no
    // path does not open it.
    m_chooseOnShow = entry.path.isEmpty() && entry.parameters.isEmpty();
    // setText emits textChanged only when the text differs, so the warning is refreshed explicitly
    // here.
    checkQuotes();
}

// The path is trimmed but the parameters are kept exactly as typed. When neither the minimized nor
// the maximized button is checked, the mode is 0.
TPornireOnlineObj TPornireOnlineParamsForm::entry() const
{
    TPornireOnlineObj e;
    e.path = m_path->text().trimmed();
    e.parameters = m_parameters->text();
    e.displayMode = m_mode[1]->isChecked() ? 1 : m_mode[2]->isChecked() ? 2 : 0;
    e.closeOnDisconnect = m_closeYes->isChecked();
    return e;
}

void TPornireOnlineParamsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag is cleared first so a later show does not open the chooser again. The zero-delay
    // timer runs the chooser only after the dialog is on screen.
    if (m_chooseOnShow) {
        m_chooseOnShow = false;
        QTimer::singleShot(0, this, &TPornireOnlineParamsForm::choose);
    }
}

void TPornireOnlineParamsForm::choose()
{
    const QString current = m_path->text().trimmed();
    // The chooser starts in the folder of a path that contains "/", so "/opt/tool/run" opens
    // "/opt/tool". A bare name or an empty field starts in /usr/bin.
    const QString folder = current.contains(QLatin1Char('/')) ? QFileInfo(current).absolutePath()
                                                              : QStringLiteral("/usr/bin");
    const QString chosen =
        AskOpenFileName(ProgramsText("ID_CHOOSE_PROGRAM"), folder, {ProgramsText("ID_FILTER_ALL")});
    // An empty result means the chooser was cancelled, and the field is left as it was.
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void TPornireOnlineParamsForm::checkQuotes()
{
    bool balanced = true;
    // Only the balanced flag is used; the split arguments are discarded. An unbalanced quote warns
    // but does not block accept().
    OnlinePrograms::splitParameters(m_parameters->text(), &balanced);
    m_quoteWarning->setVisible(!balanced);
}

void TPornireOnlineParamsForm::accept()
{
    const QString path = m_path->text().trimmed();
    // Both refusals keep the dialog open and put the focus back on the path, so the user can
    // correct it.
    if (path.isEmpty()) {
        MsgError(ProgramsText("ID_NO_PROGRAM"));
        m_path->setFocus();
        return;
    }
    // A bare name that is not found in PATH, or a path that names no executable, resolves to empty
    // and is refused.
    if (OnlinePrograms::resolveProgram(path).isEmpty()) {
        MsgError(ProgramsText("ID_NOT_A_PROGRAM").arg(path));
        m_path->setFocus();
        return;
    }
    QDialog::accept();
}

TPornireOnlineForm::TPornireOnlineForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPornireOnlineForm"));
    const ListWindowParts parts = BuildListWindow(this, "lvPrograme", "btOK", 3, 0);
    m_list = parts.list;
    m_status = parts.status;
    m_add = parts.add;
    m_edit = parts.edit;
    m_delete = parts.remove;
    m_ok = parts.close;
    // Context-menu events arrive at the viewport, not the tree widget, so the filter is installed
    // there.
    m_list->viewport()->installEventFilter(this);

    m_popup = new QMenu(this);
    // The action texts stay empty until retranslate() fills them.
    m_popEdit = m_popup->addAction(QString(), this, &TPornireOnlineForm::edit);
    m_popDelete = m_popup->addAction(QString(), this, &TPornireOnlineForm::remove);

    connect(m_add, &QPushButton::clicked, this, &TPornireOnlineForm::add);
    connect(m_edit, &QPushButton::clicked, this, &TPornireOnlineForm::edit);
    connect(m_delete, &QPushButton::clicked, this, &TPornireOnlineForm::remove);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click edits the current row, through the same selection check as the Edit button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { edit(); });
    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
    resize(640, 360);
}

void TPornireOnlineForm::retranslate()
{
    setWindowTitle(ProgramsText("Caption"));
    m_list->setHeaderLabels(
        {ProgramsText("COL_PROGRAM"), ProgramsText("COL_MODE"), ProgramsText("COL_CLOSE")});
    m_add->setText(ProgramsText("btAdd"));
    m_edit->setText(ProgramsText("btEdit"));
    m_delete->setText(ProgramsText("btDelete"));
    m_ok->setText(ProgramsText("btOK"));
    m_popEdit->setText(ProgramsText("popEdit"));
    m_popDelete->setText(ProgramsText("popDelete"));
    // The mode and yes/no columns hold translated text, so every row is rebuilt.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        showRow(i);
}

void TPornireOnlineForm::open()
{
    // A window that is already open is only brought to the front. Its unsaved changes are not
    // replaced by a reload.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // After a failed save, m_unsaved keeps the list in memory instead of reloading the file.
    // exec() blocks until the window closes, and done() saves.
    if (!m_unsaved)
        load();
    exec();
}

void TPornireOnlineForm::load()
{
    m_entries = OnlinePrograms::load(OnlinePrograms::filePath());
    // A fresh read clears any earlier save-failure message.
    m_status->setVisible(false);
    fill();
}

void TPornireOnlineForm::fill()
{
    m_list->clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        // Rows are created empty first; showRow then fills row i from m_entries[i].
        new QTreeWidgetItem(m_list);
        showRow(i);
    }
    if (!m_entries.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void TPornireOnlineForm::showRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    // A row beyond either the tree or m_entries is ignored.
    if (!item || row >= m_entries.size())
        return;
    const TPornireOnlineObj &e = m_entries[row];
    item->setText(0, OnlinePrograms::caption(e));
    // The tooltip repeats the caption so long paths with parameters can be read in full when the
    // column cuts them off.
    item->setToolTip(0, OnlinePrograms::caption(e));
    item->setIcon(0, programIcon(e.path));
    item->setText(1, modeText(e.displayMode));
    item->setText(2, ProgramsText(e.closeOnDisconnect ? "ID_YES" : "ID_NO"));
}

int TPornireOnlineForm::selectedRow() const
{
    QTreeWidgetItem *item = m_list->currentItem();
    // A current item that has been deselected does not count, so Edit, Delete and the popup then
    // do nothing and -1 is returned.
    return item && item->isSelected() ? m_list->indexOfTopLevelItem(item) : -1;
}

bool TPornireOnlineForm::runDialog(TPornireOnlineObj &entry)
{
    // exec() runs a nested event loop, so a second add or edit could start while a dialog is
    // already open; m_editing refuses it. Callers pass a copy and use it only when true is
    // returned.
    if (m_editing)
        return false;
    m_editing = true;
    bool ok = false;
    if (editEntry) {
        ok = editEntry(entry);
    } else {
        TPornireOnlineParamsForm dialog(this);
        dialog.setEntry(entry);
        ok = dialog.exec() == QDialog::Accepted;
        if (ok)
            entry = dialog.entry();
    }
    m_editing = false;
    return ok;
}

void TPornireOnlineForm::add()
{
    TPornireOnlineObj entry;
    // The new entry goes to the end of both m_entries and the tree, at the same index.
    if (!runDialog(entry))
        return; // a cancelled new row is not kept
    m_entries.append(entry);
    auto *item = new QTreeWidgetItem(m_list);
    showRow(int(m_entries.size()) - 1);
    m_list->setCurrentItem(item);
}

void TPornireOnlineForm::edit()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Editing works on a copy, so a cancelled dialog leaves m_entries untouched.
    TPornireOnlineObj entry = m_entries[row];
    if (runDialog(entry)) {
        m_entries[row] = entry;
        showRow(row);
    }
}

void TPornireOnlineForm::remove()
{
    const int row = selectedRow();
    if (row < 0 || !AskQuestion(ProgramsText("ID_ARE_YOU_SURE"), false))
        return;
    // Removing the same index from both keeps the rows aligned with m_entries.
    m_entries.removeAt(row);
    delete m_list->takeTopLevelItem(row);
}

void TPornireOnlineForm::done(int result)
{
    // OK, Escape and closing the window all end here, so every close attempts the save.
    if (!OnlinePrograms::save(OnlinePrograms::filePath(), m_entries)) {
        // The list stays in memory (the next opening shows it, not the file) and the window
        // stays open once, so the failure is seen.
        m_unsaved = true;
        m_status->setText(ProgramsText("ID_SAVE_FAILED").arg(OnlinePrograms::filePath()));
        m_status->setVisible(true);
        // Trace: on the first failed save, m_toldUnsaved is set and the window stays open. On the
        // second failed close it is reset and the window closes, while m_unsaved stays true for
        // the next open().
        if (!m_toldUnsaved) {
            m_toldUnsaved = true;
            return;
        }
    } else {
        m_unsaved = false;
        m_status->setVisible(false);
    }
    // Reset so that a later session with another failing save again keeps the window open once.
    m_toldUnsaved = false;
    QDialog::done(result);
}

bool TPornireOnlineForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is consumed even when no row is selected, so no menu appears at all in that case.
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        const bool any = selectedRow() >= 0;
        m_popEdit->setVisible(any);
        m_popDelete->setVisible(any);
        if (any)
            m_popup->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
