/*
 * Lists every connection with its tariff plan and desktop-shortcut choice through
 * ManagerRowsModel, and opens one TProprietatiConexiuneForm at a time to change a row's plan,
 * shortcut and, through the properties window, its name. Plan and shortcut choices stay in the
 * model until okCommand hands all rows to ApplyManagerRows. New and deleted entries go straight to
 * the dial-up service, after which refill reads the list again and carries pending choices over by
 * connection name. The file-scope g_assignment pointer marks the open assignment window, so a
 * second one is refused and current() can find it.
 */
#include "connections/managerconexiuniform.h"

#include "common/langtext.h"
#include "common/messagebox.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/connectpropsform.h"
#include "connections/managertexts.h"
#include "dialup/dialupservice.h"
#include "tariff/planfile.h"
#include "tariff/plantree.h"
#include "windows/fadein.h"
#include "windows/placement.h"
#include "windows/windowdrag.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// A QPointer, so it turns null by itself when the stack form in EditAssignment is destroyed; while
// it is set, EditAssignment opens no other window.
QPointer<TProprietatiConexiuneForm> g_assignment;

// Pixel widths of the connection, plan and shortcut columns; the constructor also adds them to 70
// for the first dialog width, 130+220+120+70 = 540.
constexpr int kColumnWidths[] = {130, 220, 120};
} // namespace

// ---- rows -------------------------------------------------------------------------------

ManagerRowsModel::ManagerRowsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ManagerRowsModel::setRows(QList<TManagerConexiuniObj> rows)
{
    // A full reset drops the view's current index and selection, so callers that want a selection
    // back must set it again, as refill does by name.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ManagerRowsModel::setRow(int row, const TManagerConexiuniObj &value)
{
    // A row outside the list is ignored without a signal.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = value;
    emit dataChanged(index(row, 0), index(row, 2));
}

void ManagerRowsModel::retranslate()
{
    // Only the header and column 2 change with the language: columns 0 and 1 show the stored name
    // and plan, column 2 a translated Yes or No.
    emit headerDataChanged(Qt::Horizontal, 0, 2);
    // With no rows, index(-1, 2) would be invalid, so the signal is skipped.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 2), index(int(m_rows.size()) - 1, 2));
}

int ManagerRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children, so the tree view draws plain rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ManagerRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ManagerRowsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end and every role but display give an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const TManagerConexiuniObj &r = m_rows[index.row()];
    switch (index.column()) {
    case 0:
        return r.name;
    case 1:
        return r.plan;
    default:
        // Every column after the first two shows the shortcut flag as Yes or No; columnCount keeps
        // it to three.
        return ManagerText(r.shortcut ? "ID_YES" : "ID_NO");
    }
}

QVariant ManagerRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const ids[] = {"COL_CONNECTION", "COL_TARIFF_PLAN", "COL_SHORTCUT"};
    // A section outside 0..2 gets no header text.
    return section >= 0 && section < 3 ? ManagerText(ids[section]) : QVariant();
}

// ---- manager ----------------------------------------------------------------------------

TManagerConexiuniForm::TManagerConexiuniForm(std::function<void(QWidget *)> planManager,
                                             QWidget *parent)
    : QDialog(parent), m_planManager(std::move(planManager))
{
    setObjectName(QStringLiteral("TManagerConexiuniForm"));
    auto *root = new QVBoxLayout(this);
    // Every button has autoDefault off, so Enter reaches only btnOK, the one set as default.
    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    auto *top = new QHBoxLayout;
    btnEdit = button("btnEdit");
    btnNew = button("btnNew");
    btnDelete = button("btnDelete");
    top->addWidget(btnEdit);
    top->addWidget(btnNew);
    top->addWidget(btnDelete);
    top->addStretch(1);
    root->addLayout(top);
    lbHint = new QLabel(this);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setWordWrap(true);
    root->addWidget(lbHint);

    m_model = new ManagerRowsModel(this);
    lvConexiuni = new QTreeView(this);
    lvConexiuni->setObjectName(QStringLiteral("lvConexiuni"));
    lvConexiuni->setRootIsDecorated(false);
    lvConexiuni->setUniformRowHeights(true);
    lvConexiuni->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvConexiuni->setSelectionMode(QAbstractItemView::SingleSelection);
    lvConexiuni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The menu is built by the lambda connected below, not by the view itself.
    lvConexiuni->setContextMenuPolicy(Qt::CustomContextMenu);
    lvConexiuni->setModel(m_model);
    for (int c = 0; c < 3; ++c)
        lvConexiuni->header()->resizeSection(c, kColumnWidths[c]);
    lvConexiuni->header()->setStretchLastSection(true);
    root->addWidget(lvConexiuni, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = button("btnOK");
    btnOK->setDefault(true);
    btnCancel = button("btnCancel");
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("popConexiuni"));

    connect(btnEdit, &QPushButton::clicked, this, &TManagerConexiuniForm::editCommand);
    connect(btnNew, &QPushButton::clicked, this, &TManagerConexiuniForm::newCommand);
    connect(btnDelete, &QPushButton::clicked, this, &TManagerConexiuniForm::deleteCommand);
    connect(btnOK, &QPushButton::clicked, this, &TManagerConexiuniForm::okCommand);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click edits the row; Enter stays the default button's (OK).
    connect(lvConexiuni, &QTreeView::doubleClicked, this, [this] { editCommand(); });
    // A right click on a row selects it first so the menu acts on that row; on empty space the
    // earlier selection stays, and the menu offers Edit and Delete only while a row is still
    // selected.
    connect(lvConexiuni, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = lvConexiuni->indexAt(at);
        if (index.isValid())
            selectRow(index.row());
        contextMenu(selectedRow() >= 0)->popup(lvConexiuni->viewport()->mapToGlobal(at));
    });
    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this,
            &TManagerConexiuniForm::retranslate);
    // refill must come after setModel, because it connects to the selection model the view makes
    // there.
    retranslate();
    refill();
    if (m_model->rowCount() > 0)
        selectRow(0);
    lvConexiuni->setFocus();
    // The dialog is at least 540 wide (column widths plus 70) and 320 high, or larger if its
    // layout asks for it.
    int width = 70;
    for (int w : kColumnWidths)
        width += w;
    resize(sizeHint().expandedTo(QSize(width, 320)));
}

TManagerConexiuniForm::~TManagerConexiuniForm() = default;

// Looks the button up by the object name set at creation, e.g. "btnOK"; an unknown name gives
// null.
QPushButton *TManagerConexiuniForm::button(const char *name) const
{
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

void TManagerConexiuniForm::retranslate()
{
    setWindowTitle(ManagerText("Caption"));
    btnEdit->setText(ManagerText("btnEdit"));
    btnNew->setText(ManagerText("btnNew"));
    btnDelete->setText(ManagerText("btnDelete"));
    btnOK->setText(ManagerText("btnOK"));
    btnCancel->setText(ManagerText("btnCancel"));
    lbHint->setText(ManagerText("lbHint"));
    m_model->retranslate();
}

int TManagerConexiuniForm::selectedRow() const
{
    const QModelIndex index = lvConexiuni->currentIndex();
    // A current index that is not also selected, as after a model reset, counts as no selection
    // (-1).
    return index.isValid() && lvConexiuni->selectionModel()->isRowSelected(index.row())
               ? index.row()
               : -1;
}

void TManagerConexiuniForm::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Both the current index and a row selection are set, since selectedRow needs both.
    lvConexiuni->setCurrentIndex(m_model->index(row, 0));
    lvConexiuni->selectionModel()->select(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Called directly as well, because the selectionChanged connection exists only once refill has
    // run.
    updateButtons();
}

void TManagerConexiuniForm::updateButtons()
{
    // Without a service, New and Delete stay disabled; Edit depends only on the selection.
    DialupService *service = Hooks().service;
    const bool row = selectedRow() >= 0;
    btnEdit->setEnabled(row);
    btnNew->setEnabled(service && service->offersNewEntryWizard());
    btnDelete->setEnabled(row && service && service->canDeleteEntries());
}

QMenu *TManagerConexiuniForm::contextMenu(bool rowSelected)
{
    // The menu is rebuilt on each opening so its texts and enabled states match the buttons at
    // that moment.
    m_menu->clear();
    if (rowSelected) {
        m_menu->addAction(ManagerText("btnEdit"), this, &TManagerConexiuniForm::editCommand);
        m_menu->addAction(ManagerText("btnDelete"), this, &TManagerConexiuniForm::deleteCommand)
            ->setEnabled(btnDelete->isEnabled());
    }
    m_menu->addAction(ManagerText("btnNew"), this, &TManagerConexiuniForm::newCommand)
        ->setEnabled(btnNew->isEnabled());
    return m_menu;
}

void TManagerConexiuniForm::refill()
{
    // Kept by name, because setRows resets the model and loses the selection.
    const QString selected =
        selectedRow() >= 0 ? m_model->rows().value(selectedRow()).name : QString();
    // Choices not yet applied stay with their connection.
    QList<TManagerConexiuniObj> rows = ManagerRows();
    // Each freshly read row is replaced by the old row of the same name, keeping its unapplied
    // plan and shortcut; names no longer listed drop out and new names take the freshly read
    // values.
    for (TManagerConexiuniObj &row : rows)
        for (const TManagerConexiuniObj &old : m_model->rows())
            if (old.name == row.name)
                row = old;
    m_model->setRows(rows);
    // If the selected name is gone, nothing is selected afterwards.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].name == selected)
            selectRow(i);
    // UniqueConnection keeps repeated refills from stacking the same connection.
    connect(lvConexiuni->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TManagerConexiuniForm::updateButtons, Qt::UniqueConnection);
    updateButtons();
}

void TManagerConexiuniForm::editCommand()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The name before editing shows afterwards whether the entry was renamed.
    const QString before = m_model->rows().value(row).name;
    if (!EditAssignment(row))
        return;
    // A rename in the properties reloaded the list: the rows follow it.
    if (TConnections *list = ConnectionList(); list && list->IndexOfName(before) < 0) {
        // The old name no longer in the connection list means the properties window renamed the
        // entry. The row, already holding the new name from EditAssignment, is kept, the list is
        // read again, and the kept row goes back onto the row with that name, which is then
        // selected.
        const TManagerConexiuniObj chosen = m_model->rows().value(row);
        refill();
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (m_model->rows()[i].name == chosen.name) {
                m_model->setRow(i, chosen);
                selectRow(i);
            }
    }
}

bool TManagerConexiuniForm::EditAssignment(int row)
{
    // Refused while another assignment window is open, or for a row outside the list.
    if (g_assignment || row < 0 || row >= m_model->rowCount())
        return false;
    const TManagerConexiuniObj before = m_model->rows()[row];
    // Lives on the stack; g_assignment turns null when it goes out of scope.
    TProprietatiConexiuneForm form(before, m_planManager, this);
    g_assignment = &form;
    const bool ok = form.exec() == QDialog::Accepted;
    // Read even after a cancel, so a rename done through Properties is not lost.
    const TManagerConexiuniObj chosen = form.row();
    // A rename counts even when the window was cancelled: the row shows the new name.
    TManagerConexiuniObj current = before;
    // E.g. before {A, plan P, shortcut yes}, renamed to B and cancelled: the row becomes {B, P,
    // yes} and the method returns true because the name changed.
    current.name = chosen.name;
    if (ok)
        current = chosen;
    m_model->setRow(row, current);
    return ok || current.name != before.name;
}

void TManagerConexiuniForm::newCommand()
{
    DialupService *service = Hooks().service;
    // A wizard that returns false leaves the list as it is.
    if (!service || !service->runNewEntryWizard())
        return;
    // The rows before the wizard, to find the new entry by name afterwards.
    const QList<TManagerConexiuniObj> before = m_model->rows();
    // The connection list looks for new or lost entries before refill reads the rows.
    if (TConnections *list = ConnectionList())
        list->CheckNewOrLostConnections();
    refill();
    // The new entry is the one selected.
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const QString name = m_model->rows()[i].name;
        // Each row whose name was not there before gets selected in turn; with several new rows,
        // the last one stays selected, since selection is single.
        if (std::none_of(before.begin(), before.end(),
                         [&](const TManagerConexiuniObj &r) { return r.name == name; }))
            selectRow(i);
    }
}

void TManagerConexiuniForm::deleteCommand()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString name = m_model->rows()[row].name;
    // Checked before asking, so the user is not asked to confirm a delete that cannot happen;
    // DeleteEntry can still report InUse later.
    if (EntryInUse(name)) {
        MsgWarning(FillFormat(ManagerText("ID_IN_USE_DELETE"), {name}));
        return;
    }
    if (!AskWarning(FillFormat(ManagerText("ID_ARE_YOU_SURE"), {name}), false))
        return;
    switch (DeleteEntry(name)) {
    case EntryChange::Done:
        refill();
        // Keeps the same position, or the last row when the deleted one was last: deleting index 4
        // of 5 rows leaves 4, and min(4, 3) = 3. An empty list gives -1, which selectRow ignores.
        selectRow(std::min(row, m_model->rowCount() - 1));
        return;
    case EntryChange::InUse:
        MsgWarning(FillFormat(ManagerText("ID_IN_USE_DELETE"), {name}));
        return;
    case EntryChange::InvalidName:
    case EntryChange::Refused:
    case EntryChange::Unsupported:
        MsgWarning(FillFormat(ManagerText("ID_DELETE_REFUSED"), {name}));
        return;
    }
}

void TManagerConexiuniForm::okCommand()
{
    // Only here are plan and shortcut choices applied; Cancel rejects and drops them, though
    // creations, deletions and renames have already been done.
    ApplyManagerRows(m_model->rows());
    accept();
}

bool OpenConnectionManager(QWidget *parent, std::function<void(QWidget *)> planManager)
{
    // A new manager is built for each opening and destroyed when it closes.
    TManagerConexiuniForm form(std::move(planManager), parent);
    // With no parent, null is passed as the screen.
    CentreWindow(&form, parent ? parent->screen() : nullptr);
    return form.exec() == QDialog::Accepted;
}

// ---- assignment -------------------------------------------------------------------------

TProprietatiConexiuneForm::TProprietatiConexiuneForm(const TManagerConexiuniObj &row,
                                                     std::function<void(QWidget *)> planManager,
                                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_row(row),
      m_planManager(std::move(planManager))
{
    setObjectName(QStringLiteral("TProprietatiConexiuneForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a frame from the window manager the window draws its own edge.
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    outer->addWidget(panel);
    auto *root = new QVBoxLayout(panel);

    lbConexiune = new QLabel(panel);
    lbConexiune->setObjectName(QStringLiteral("lbConexiune"));
    QFont bold = lbConexiune->font();
    bold.setBold(true);
    lbConexiune->setFont(bold);
    root->addWidget(lbConexiune);
    lbPlan = new QLabel(panel);
    root->addWidget(lbPlan);
    // The tree shows folders and plans with the style's folder and file icons, filled before it is
    // attached to the view.
    m_plans = new PlanTreeModel(this);
    m_plans->setDecorations(style()->standardIcon(QStyle::SP_DirIcon),
                            style()->standardIcon(QStyle::SP_FileIcon));
    m_plans->reload();
    tv = new QTreeView(panel);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setModel(m_plans);
    // Lets the lbPlan label's mnemonic move focus to the tree.
    lbPlan->setBuddy(tv);
    root->addWidget(tv, 1);

    auto *shortcut = new QHBoxLayout;
    lbShortcut = new QLabel(panel);
    rbShortcut1 = new QRadioButton(panel);
    rbShortcut1->setObjectName(QStringLiteral("rbShortcut1"));
    rbShortcut2 = new QRadioButton(panel);
    rbShortcut2->setObjectName(QStringLiteral("rbShortcut2"));
    shortcut->addWidget(lbShortcut);
    shortcut->addWidget(rbShortcut1);
    shortcut->addWidget(rbShortcut2);
    shortcut->addStretch(1);
    root->addLayout(shortcut);

    // Same as the manager's buttons, but made inside the panel; autoDefault off so only btnOK
    // answers Enter.
    const auto button = [panel](const char *name) {
        auto *b = new QPushButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    auto *tools = new QHBoxLayout;
    btnProperties = button("btnProperties");
    btnPlanManager = button("btnPlanManager");
    tools->addWidget(btnProperties);
    tools->addWidget(btnPlanManager);
    tools->addStretch(1);
    root->addLayout(tools);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = button("btnOK");
    btnOK->setDefault(true);
    btnCancel = button("btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // The plan manager is a window of its own: offered only while it exists.
    btnPlanManager->setEnabled(bool(m_planManager));
    // Properties works through the dial-up service, so it is off without one.
    btnProperties->setEnabled(Hooks().service != nullptr);
    connect(btnOK, &QPushButton::clicked, this, &TProprietatiConexiuneForm::okCommand);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnProperties, &QPushButton::clicked, this,
            &TProprietatiConexiuneForm::propertiesCommand);
    connect(btnPlanManager, &QPushButton::clicked, this, [this] {
        // The selected plan is remembered before the plan manager runs, the tree is reloaded, and
        // the plan is selected again by name; selectPlan does nothing if that name is gone.
        const QString plan = selectedPlan();
        if (m_planManager)
            m_planManager(this);
        m_plans->reload();
        tv->expandAll();
        selectPlan(plan);
    });
    connect(tv, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // Only a node that planAt resolves to a plan confirms the window; any other node keeps the
        // view's default double-click behaviour.
        if (m_plans->planAt(index))
            okCommand();
    });

    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this,
            &TProprietatiConexiuneForm::retranslate);
    retranslate();
    tv->expandAll();
    // A plan name not found in the tree leaves no plan selected, so OK is refused until one is
    // chosen.
    selectPlan(m_row.plan);
    (m_row.shortcut ? rbShortcut1 : rbShortcut2)->setChecked(true);
    tv->setFocus();

    // Fades in by a fixed 20 a step; dragged by anything but its controls.
    FadeIn::attach(this, 20);
    WindowDrag::install(this);
    // At least 322 by 408, or larger if the layout needs it.
    resize(sizeHint().expandedTo(QSize(322, 408)));
    // Centred on the parent's frame, then placed through PlaceWindow; with no parent it stays
    // where the system puts it.
    if (parent) {
        QRect frame = frameGeometry();
        frame.moveCenter(parent->frameGeometry().center());
        PlaceWindow(this, frame.topLeft());
    }
}

TProprietatiConexiuneForm::~TProprietatiConexiuneForm() = default;

TProprietatiConexiuneForm *TProprietatiConexiuneForm::current()
{
    // Null whenever no assignment window is open.
    return g_assignment.data();
}

void TProprietatiConexiuneForm::retranslate()
{
    setWindowTitle(AssignText("Caption"));
    // The name is shown as is, not translated, and may have been changed by propertiesCommand.
    lbConexiune->setText(m_row.name);
    lbPlan->setText(AssignText("lbPlan"));
    lbShortcut->setText(AssignText("lbShortcut"));
    rbShortcut1->setText(AssignText("rbShortcut1"));
    rbShortcut2->setText(AssignText("rbShortcut2"));
    btnProperties->setText(AssignText("btnProperties"));
    btnPlanManager->setText(AssignText("btnPlanManager"));
    btnOK->setText(AssignText("btnOK"));
    btnCancel->setText(AssignText("btnCancel"));
}

QString TProprietatiConexiuneForm::selectedPlan() const
{
    // planAt gives null for a node that is not a plan or an invalid index, and then the result is
    // an empty string.
    const TWPTFileInfo *plan = m_plans->planAt(tv->currentIndex());
    return plan ? plan->Nume : QString();
}

void TProprietatiConexiuneForm::selectPlan(const QString &name)
{
    const QModelIndex index = m_plans->indexOfPlan(name);
    if (!index.isValid())
        return;
    tv->expand(index.parent());
    tv->setCurrentIndex(index);
    tv->scrollTo(index);
}

TManagerConexiuniObj TProprietatiConexiuneForm::row() const
{
    TManagerConexiuniObj out = m_row;
    // With no plan selected, the row keeps its previous plan; the name comes from m_row, so it
    // carries any rename.
    if (!selectedPlan().isEmpty())
        out.plan = selectedPlan();
    // The constructor always checks one of the two buttons, so rbShortcut1 alone settles the flag.
    out.shortcut = rbShortcut1->isChecked();
    return out;
}

void TProprietatiConexiuneForm::okCommand()
{
    // A folder or nothing selected counts as no plan.
    if (selectedPlan().isEmpty()) {
        MsgWarning(AssignText("ID_SELECT_A_TARIFF_PLAN"));
        tv->setFocus();
        return;
    }
    accept();
}

void TProprietatiConexiuneForm::propertiesCommand()
{
    QString name;
    // When the properties window is already open nothing changes; otherwise a name it reports that
    // differs from the row's becomes the row's name, which row() later hands back to
    // EditAssignment as a rename.
    if (TConnectPropsForm::Show(m_row.name, this, &name) == TConnectPropsForm::AlreadyOpen)
        return;
    if (name != m_row.name) {
        m_row.name = name;
        lbConexiune->setText(name);
    }
}
