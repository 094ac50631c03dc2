/*
 * Runs the connection database window, a modal dialog that lists the recorded connections through
 * ConnectionListModel. The list is filtered by a period button, the custom days and the user and
 * connection boxes, and the window shows their totals, a bar diagram and commands for
 * recalculation, deletion, export, back-up and restore. build creates the widgets once and
 * registers them by object name in m_buttons, m_labels and m_actions, where retranslate and
 * updateButtons find them. Before each showing, prepare sets the days and filters and ends with
 * pressPeriod, which calls reload to rebuild the model's filter, refit the columns and recompute
 * the totals. m_quietSelection keeps selection changes made by code from recomputing the selection
 * totals, and m_settingDays keeps the two day boxes from reacting to each other.
 */
#include "database/dbconectariform.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/format.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "common/retranslate.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "database/chartlook.h"
#include "database/connectiondb.h"
#include "database/connectionlistmodel.h"
#include "database/dboptionsform.h"
#include "database/invoicing.h"
#include "database/listcolumns.h"
#include "database/listexport.h"
#include "database/recalc.h"
#include "database/statsform.h"
#include "settings/askpassword.h"
#include "settings/settings.h"
#include "tariff/plantree.h"
#include "windows/fadein.h"
#include "windows/placement.h"

#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

QString text(const char *id)
{
    return DbListText(id);
}

// "%d" and "%s" in turn take the next argument.
QString fill(QString pattern, const QStringList &args)
{
    QString out;
    int next = 0;
    // Example: fill("%s: %d", {"A", "5"}) gives "A: 5". A marker past the end of `args` becomes
    // empty, because QStringList::value returns an empty string out of range, and any other "%x"
    // is copied as it is.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() &&
            (pattern[i + 1] == QLatin1Char('s') || pattern[i + 1] == QLatin1Char('d'))) {
            out += args.value(next++);
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

TDateTime fromQDate(const QDate &d)
{
    // Only the day is carried over; the result is the start of that day.
    return dt::encodeDate(d.year(), d.month(), d.day());
}

QDate toQDate(TDateTime t)
{
    // Any time of day in `t` is dropped.
    const dt::Date d = dt::decodeDate(t);
    return QDate(d.year, d.month, d.day);
}

// The record the online connection still rewrites: recalculation and deletion leave it alone.
int liveRecordId()
{
    // Callers get either a positive "ID" or -1: with no metered connection, or with a kept id of 0
    // or below, there is no record to leave alone.
    if (!IsMetered())
        return -1;
    const int id = MeteredConnection().KeptRecordId();
    return id > 0 ? id : -1;
}

void refreshStatistics()
{
    // The hook may be unset; the statistics are then simply not recomputed.
    if (Hooks().recomputeStatistics)
        Hooks().recomputeStatistics(Clock::now());
}

// Rows of a failed connection dark red, of a wrong password red.
class ReasonColours : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // ReasonRole carries "Motiv deconectare": 0 is ReasonConnectionFailed and 3 is
        // ReasonWrongPassword, and every other code keeps the default text colour.
        const int reason = index.data(ConnectionListModel::ReasonRole).toInt();
        if (reason == 0 || reason == 3) {
            // Dark red cannot be read on a dark base: a lighter red stands in for it there.
            const bool darkBase = option->palette.color(QPalette::Base).lightness() < 128;
            const QColor colour = reason == 3 ? QColor(255, 0, 0)
                                  : darkBase  ? QColor(235, 110, 110)
                                              : QColor(128, 0, 0);
            option->palette.setColor(QPalette::Text, colour);
            option->palette.setColor(QPalette::HighlightedText,
                                     option->palette.color(QPalette::HighlightedText));
        }
    }
};

// Each period's button: the text id for retranslate and the object name it is registered by. The
// period's int value is also the button's id in m_periods, so pressPeriod finds the button from
// the period.
const struct {
    ListPeriod period;
    const char *id;
    const char *name;
} kPeriods[] = {
    {ListPeriod::Today, "ID_TODAY", "sbAstazi"},
    {ListPeriod::LastWeek, "ID_LAST_WEEK", "sbSaptamana"},
    {ListPeriod::CurrentMonth, "ID_CURRENT_MONTH", "sbLunaCurenta"},
    {ListPeriod::LastMonth, "ID_LAST_MONTH", "sbLunaTrecuta"},
    {ListPeriod::All, "ID_ALL", "sbToate"},
    {ListPeriod::Custom, "ID_CUSTOM", "sbCustom"},
};

} // namespace

TDBConectariForm::TDBConectariForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDBConectariForm"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The widgets start without texts: prepare fills them by calling retranslate before the window
    // is shown.
    build();
    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
}

TDBConectariForm::~TDBConectariForm() = default;

void TDBConectariForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // Period buttons and the custom days.
    auto *top = new QHBoxLayout;
    // Exclusive, so checking one period button from code in pressPeriod unchecks the one before.
    m_periods = new QButtonGroup(this);
    m_periods->setExclusive(true);
    for (const auto &p : kPeriods) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(p.name));
        b->setCheckable(true);
        m_periods->addButton(b, int(p.period));
        m_buttons.insert(QByteArray(p.name), b);
        top->addWidget(b);
        // A click goes straight to pressPeriod with that button's period.
        connect(b, &QPushButton::clicked, this, [this, period = p.period] { pressPeriod(period); });
    }
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("dtpDeLa"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("dtpPanaLa"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        // Disabled until pressPeriod chooses the Custom period.
        d->setEnabled(false);
        top->addWidget(d);
    }
    // Moving one day past the other takes the other along.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // Code that sets both days itself (prepare, setCustomDays and these two handlers) raises
        // m_settingDays, so one change reloads at most once. Example: "from" moved past "to" pulls
        // "to" along, whose own handler then returns at once. The list is reloaded only while
        // Custom is chosen.
        if (m_settingDays)
            return;
        m_settingDays = true;
        if (m_to->date() < d)
            m_to->setDate(d);
        m_settingDays = false;
        if (m_period == ListPeriod::Custom)
            pressPeriod(ListPeriod::Custom);
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_settingDays)
            return;
        m_settingDays = true;
        if (m_from->date() > d)
            m_from->setDate(d);
        m_settingDays = false;
        if (m_period == ListPeriod::Custom)
            pressPeriod(ListPeriod::Custom);
    });
    top->addStretch();
    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("sbFiltru"));
    m_filterButton->setCheckable(true);
    // The two panel buttons share an exclusive group: exactly one is checked, and the filter panel
    // is shown first.
    m_filterButton->setChecked(true);
    m_diagramButton = new QToolButton(this);
    m_diagramButton->setObjectName(QStringLiteral("sbDiagrama"));
    m_diagramButton->setCheckable(true);
    // A click on the button itself shows the diagram; its arrow opens the menu that picks the
    // plotted value.
    m_diagramButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *panelGroup = new QButtonGroup(this);
    panelGroup->addButton(m_filterButton);
    panelGroup->addButton(m_diagramButton);
    auto *diagramMenu = new QMenu(this);
    auto *diagramValues = new QActionGroup(this);
    const struct {
        DiagramValue value;
        const char *name;
    } values[] = {{DiagramValue::Cost, "popDiagCost"},
                  {DiagramValue::Traffic, "popDiagTrafic"},
                  {DiagramValue::OnlineTime, "popDiagTimp"}};
    for (const auto &v : values) {
        QAction *a = diagramMenu->addAction(QString());
        a->setObjectName(QString::fromLatin1(v.name));
        a->setCheckable(true);
        // Cost starts as the checked value.
        a->setChecked(v.value == DiagramValue::Cost);
        diagramValues->addAction(a);
        m_actions.insert(QByteArray(v.name), a);
        connect(a, &QAction::triggered, this, [this, value = v.value] { setDiagramValue(value); });
    }
    m_diagramButton->setMenu(diagramMenu);
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showDiagram(false); });
    connect(m_diagramButton, &QToolButton::clicked, this, [this] { showDiagram(true); });
    m_buttons.insert("sbFiltru", m_filterButton);
    m_buttons.insert("sbDiagrama", m_diagramButton);
    top->addWidget(m_filterButton);
    top->addWidget(m_diagramButton);
    layout->addLayout(top);

    // The filter boxes, or the diagram in their place.
    m_filterPanel = new QWidget(this);
    auto *filters = new QHBoxLayout(m_filterPanel);
    filters->setContentsMargins(0, 0, 0, 0);
    auto *userCaption = new QLabel(m_filterPanel);
    m_labels.insert("lbUser", userCaption);
    m_user = new QLineEdit(m_filterPanel);
    m_user->setObjectName(QStringLiteral("edUser"));
    m_user->setClearButtonEnabled(true);
    userCaption->setBuddy(m_user);
    auto *connCaption = new QLabel(m_filterPanel);
    m_labels.insert("lbConexiune", connCaption);
    m_connection = new QComboBox(m_filterPanel);
    m_connection->setObjectName(QStringLiteral("cbConexiune"));
    m_connection->setEditable(true);
    m_connection->setInsertPolicy(QComboBox::NoInsert);
    m_connection->setMinimumContentsLength(16);
    connCaption->setBuddy(m_connection);
    filters->addWidget(userCaption);
    filters->addWidget(m_user, 1);
    filters->addSpacing(12);
    filters->addWidget(connCaption);
    filters->addWidget(m_connection, 1);
    layout->addWidget(m_filterPanel);
    // Typing restarts this single-shot timer, so the list is reloaded once typing pauses for 150
    // ms rather than at every key. reload stops the timer, so a reload done any other way also
    // cancels a pending one.
    m_filterDelay = new QTimer(this);
    m_filterDelay->setSingleShot(true);
    m_filterDelay->setInterval(150);
    connect(m_filterDelay, &QTimer::timeout, this, [this] { reload(); });
    connect(m_user, &QLineEdit::textChanged, m_filterDelay, qOverload<>(&QTimer::start));
    connect(m_connection, &QComboBox::editTextChanged, m_filterDelay, qOverload<>(&QTimer::start));

    m_chart = new QChartView(new QChart, this);
    m_chart->setObjectName(QStringLiteral("chDiagrama"));
    m_chart->chart()->legend()->hide();
    m_chart->setRenderHint(QPainter::Antialiasing);
    // Room for the title, the day captions and five value steps on a 600-pixel screen.
    m_chart->setMinimumHeight(240);
    m_chart->hide();
    // Extra height is split 2 to 5 between the diagram and the list; the filter panel keeps its
    // natural height.
    layout->addWidget(m_chart, 2);

    // The list.
    m_model = new ConnectionListModel(this);
    m_model->setDatabase(SharedDatabase());
    m_model->setColumns(VisibleColumns());
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("lvConectari"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ReasonColours(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // Shown only after a header click sorts; reload hides it again because the model then forgets
    // its sort column.
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view, 5);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Column 0 is "No.", which does not sort, and an empty list has nothing to order. Clicking
        // the column already sorted ascending sorts it descending; any other click sorts
        // ascending.
        if (section == 0 || m_model->rowCount() == 0)
            return;
        const Qt::SortOrder order =
            m_model->sortColumn() == section && m_model->sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        // The ids are taken before sorting, because the selected row numbers name other records
        // afterwards.
        const QList<int> ids = selectedIds();
        m_model->sort(section, order);
        m_view->horizontalHeader()->setSortIndicatorShown(true);
        m_view->horizontalHeader()->setSortIndicator(section, order);
        // The selection follows its records to their new rows.
        m_quietSelection = true;
        m_view->clearSelection();
        QItemSelection keep;
        for (int id : ids) {
            const int row = m_model->rowOfId(id);
            if (row >= 0)
                keep.select(m_model->index(row, 0),
                            m_model->index(row, m_model->columnCount() - 1));
        }
        m_view->selectionModel()->select(keep, QItemSelectionModel::Select);
        m_quietSelection = false;
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Runs for every change, quiet or not, so the Delete action always follows whether
        // anything is selected.
        updateButtons();
        if (!m_quietSelection)
            showSelectionTotals();
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Without a selection the row menu's commands would have nothing to act on.
        if (m_view->selectionModel()->hasSelection())
            m_rowMenu->popup(m_view->viewport()->mapToGlobal(at));
    });

    // Totals.
    auto *totals = new QGridLayout;
    // Registered by name for label(); "lbInfo" shows how many rows are selected.
    const char *const totalNames[] = {"lbCostTotal",     "lbCostTotalMA", "lbCostTotalMC",
                                      "lbTraficCaption", "lbTrafic",      "lbTimpCaption",
                                      "lbTimpOnline",    "lbInfo"};
    for (const char *name : totalNames) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        m_labels.insert(QByteArray(name), l);
    }
    // The four value labels stand out in bold and can be selected to copy the figures.
    for (const char *name : {"lbCostTotalMA", "lbCostTotalMC", "lbTrafic", "lbTimpOnline"}) {
        QFont f = label(name)->font();
        f.setBold(true);
        label(name)->setFont(f);
        label(name)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *totalsRow = new QHBoxLayout;
    totalsRow->addWidget(label("lbCostTotal"));
    totalsRow->addWidget(label("lbCostTotalMA"));
    totalsRow->addWidget(label("lbCostTotalMC"));
    totalsRow->addSpacing(16);
    totalsRow->addWidget(label("lbTraficCaption"));
    totalsRow->addWidget(label("lbTrafic"));
    totalsRow->addSpacing(16);
    totalsRow->addWidget(label("lbTimpCaption"));
    totalsRow->addWidget(label("lbTimpOnline"));
    totalsRow->addStretch();
    totalsRow->addWidget(label("lbInfo"));
    totals->addLayout(totalsRow, 0, 0);
    layout->addLayout(totals);

    // Commands.
    auto *buttons = new QHBoxLayout;
    // A generic lambda that returns the pointer it was given, so callers keep it as a QPushButton
    // or QToolButton.
    auto addButton = [&](const char *name, auto *b) {
        b->setObjectName(QString::fromLatin1(name));
        m_buttons.insert(QByteArray(name), b);
        buttons->addWidget(b);
        return b;
    };
    auto *columns = addButton("btnColoane", new QPushButton(this));
    connect(columns, &QPushButton::clicked, this, [this] {
        TDBOptionsForm form(this);
        if (form.exec() == QDialog::Accepted) {
            // The new columns come with a reload so that the widths are fitted again to the new
            // captions.
            m_model->setColumns(VisibleColumns());
            reload();
        }
    });
    auto *stats = addButton("btnStatistica", new QPushButton(this));
    connect(stats, &QPushButton::clicked, this, [this] { ShowStatistics(Clock::now(), this); });
    // A click on the button exports HTML; its menu offers CSV.
    auto *exportButton = addButton("btnExport", new QToolButton(this));
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    exportButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *exportMenu = new QMenu(this);
    QAction *csv = exportMenu->addAction(QString());
    csv->setObjectName(QStringLiteral("popExportCSV"));
    m_actions.insert("popExportCSV", csv);
    exportButton->setMenu(exportMenu);
    connect(exportButton, &QToolButton::clicked, this, [this] { exportList(false); });
    connect(csv, &QAction::triggered, this, [this] { exportList(true); });

    auto *select = addButton("btnSelecteaza", new QPushButton(this));
    auto *selectMenu = new QMenu(this);
    const struct {
        const char *name;
        QKeySequence keys;
        int period; // -1 all, -2 none
    } selections[] = {
        {"popSelAll", QKeySequence(Qt::CTRL | Qt::Key_A), -1},
        {"popSelNone", QKeySequence(Qt::CTRL | Qt::Key_N), -2},
        {"popSelCurrentMonth", QKeySequence(Qt::CTRL | Qt::Key_C), int(ListPeriod::CurrentMonth)},
        {"popSelToday", QKeySequence(Qt::CTRL | Qt::Key_T), int(ListPeriod::Today)},
        {"popSelLastWeek", QKeySequence(Qt::CTRL | Qt::Key_W), int(ListPeriod::LastWeek)},
        {"popSelLastMonth", QKeySequence(Qt::CTRL | Qt::Key_L), int(ListPeriod::LastMonth)},
    };
    for (const auto &s : selections) {
        QAction *a = selectMenu->addAction(QString());
        a->setObjectName(QString::fromLatin1(s.name));
        a->setShortcut(s.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // the keys work anywhere in the window
        m_actions.insert(QByteArray(s.name), a);
        connect(a, &QAction::triggered, this, [this, period = s.period] {
            // The shortcuts work anywhere in the window, so an empty list is checked here.
            if (m_model->rowCount() == 0)
                return;
            if (period == -1)
                selectAll();
            else if (period == -2)
                selectNone();
            else
                selectPeriod(ListPeriod(period));
        });
    }
    select->setMenu(selectMenu);

    auto *recalc = addButton("btnRecalculeaza", new QPushButton(this));
    m_recalcMenu = new QMenu(this);
    recalc->setMenu(m_recalcMenu);
    // One checkable action shared by both recalculation menus; rebuildRecalcMenus appends it to
    // each. It is owned by the form, so clearing those menus does not delete it.
    m_preview = new QAction(this);
    m_preview->setObjectName(QStringLiteral("popPreview"));
    m_preview->setCheckable(true);
    m_actions.insert("popPreview", m_preview);

    m_rowMenu = new QMenu(this);
    m_rowRecalcMenu = m_rowMenu->addMenu(QString());
    QAction *del = m_rowMenu->addAction(QString());
    del->setObjectName(QStringLiteral("popSterge"));
    // Added to the view with WidgetWithChildrenShortcut, so the Delete key acts only while the
    // list or a child of it has focus.
    del->setShortcut(QKeySequence::Delete);
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(del);
    m_actions.insert("popSterge", del);
    connect(del, &QAction::triggered, this, [this] { deleteSelected(); });

    buttons->addStretch();
    auto *backupButton = addButton("btnBackup", new QPushButton(this));
    connect(backupButton, &QPushButton::clicked, this, [this] { backup(); });
    auto *restoreButton = addButton("btnRestore", new QPushButton(this));
    connect(restoreButton, &QPushButton::clicked, this, [this] { restore(); });
    auto *close = addButton("btnInchide", new QPushButton(this));
    // As the default button, Enter closes the window.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    // The list is still empty here, so the commands that need rows start disabled.
    updateButtons();
}

QLabel *TDBConectariForm::label(const char *name) const
{
    // Returns null for a name that was never registered, as QHash::value does for a missing key.
    return m_labels.value(QByteArray(name));
}

QAbstractButton *TDBConectariForm::button(const char *name) const
{
    return m_buttons.value(QByteArray(name));
}

QAction *TDBConectariForm::action(const char *name) const
{
    return m_actions.value(QByteArray(name));
}

int TDBConectariForm::invoicingDay() const
{
    return CurrentInvoicingDay();
}

DayRange TDBConectariForm::rangeOf(ListPeriod period) const
{
    // The custom days are passed for every period, with the current moment and the invoicing day.
    return PeriodRange(period, Clock::now(), invoicingDay(), fromQDate(m_from->date()),
                       fromQDate(m_to->date()));
}

void TDBConectariForm::retranslate()
{
    // The title shows the charging period from its start to the next invoicing day, then today's
    // date followed either by the invoicing caption or by the number of days left until that day.
    const TDateTime now = Clock::now();
    const int day = invoicingDay();
    const TDateTime next = NextInvoicingDay(now, day);
    QString today = FormatShortDate(now) + QStringLiteral(", ");
    if (IsInvoicingDay(now, day))
        today += QLatin1Char(' ') + text("ID_INVOICING");
    else
        today += fill(text("ID_DAYS_UNTIL_INVOICING"),
                      {QString::number(DaysBetween(dt::dateOf(now), next))});
    setWindowTitle(fill(QStringLiteral("%s      [%s: %s - %s]   %s: %s"),
                        {text("ID_CONN_DB"), text("ID_CHARGING_PERIOD"),
                         FormatShortDate(InvoicingPeriodStart(now, day)), FormatShortDate(next),
                         text("ID_TODAY"), today}));
    for (const auto &p : kPeriods)
        button(p.name)->setText(text(p.id));
    label("lbUser")->setText(text("ID_USER_FILTER"));
    label("lbConexiune")->setText(text("ID_CONN_FILTER"));
    m_filterButton->setText(text("ID_FILTER"));
    m_diagramButton->setText(text("ID_DIAGRAM"));
    action("popDiagCost")->setText(text("ID_DIAGRAM_COST"));
    action("popDiagTrafic")->setText(text("ID_DIAGRAM_TRAFFIC"));
    action("popDiagTimp")->setText(text("ID_DIAGRAM_TIME"));
    button("btnColoane")->setText(text("ID_COLUMNS"));
    button("btnStatistica")->setText(text("ID_STATISTICS"));
    button("btnExport")->setText(text("ID_EXPORT_HTML"));
    action("popExportCSV")->setText(text("ID_EXPORT_CSV"));
    button("btnSelecteaza")->setText(text("ID_SELECT"));
    action("popSelAll")->setText(text("ID_ALL"));
    action("popSelNone")->setText(text("ID_NONE"));
    action("popSelCurrentMonth")->setText(text("ID_CURRENT_MONTH"));
    action("popSelToday")->setText(text("ID_TODAY"));
    action("popSelLastWeek")->setText(text("ID_LAST_WEEK"));
    action("popSelLastMonth")->setText(text("ID_LAST_MONTH"));
    button("btnRecalculeaza")->setText(text("ID_RECALC_BUTTON"));
    m_rowRecalcMenu->setTitle(text("ID_RECALC_COST"));
    m_preview->setText(text("ID_PREVIEW_ONLY"));
    action("popSterge")->setText(text("ID_DELETE"));
    button("btnBackup")->setText(text("ID_BACKUP_BUTTON"));
    button("btnRestore")->setText(text("ID_RESTORE_BUTTON"));
    button("btnInchide")->setText(text("ID_CLOSE"));
    label("lbCostTotal")->setText(text("ID_TOTAL_COST") + QLatin1Char(':'));
    label("lbTraficCaption")->setText(text("ID_TOTAL_TRAFFIC") + QLatin1Char(':'));
    label("lbTimpCaption")->setText(text("ID_ONLINE_TIME") + QLatin1Char(':'));
    label("lbInfo")->setText(
        fill(text("ID_SELECTED_RECORDS"), {QString::number(selectedRows().size())}));
    // Captions and cell texts follow the language; the columns keep their places.
    if (m_model->columnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    m_view->viewport()->update();
    // Rebuilt here, so the plan folder is read again at each prepare and language change.
    rebuildRecalcMenus();
    if (m_diagramShown)
        rebuildDiagram();
}

void TDBConectariForm::rebuildRecalcMenus()
{
    // The plan folder is read once for both menus.
    const PlanTree tree = BuildPlanTree(Paths::planFolder());
    for (QMenu *menu : {m_recalcMenu, m_rowRecalcMenu}) {
        // clear() drops the previous plan actions before the tree is listed again.
        menu->clear();
        // An empty plan name makes recalculate use each record's own plan.
        QAction *own = menu->addAction(text("ID_RECALCULATE"));
        own->setObjectName(QStringLiteral("popRecalculeaza"));
        connect(own, &QAction::triggered, this,
                [this] { recalculate(QString(), m_preview->isChecked()); });
        menu->addSeparator();
        for (const PlanTreeGroup &group : tree) {
            QMenu *sub = menu->addMenu(group.name);
            for (const TWPTFileInfo &plan : group.plans) {
                QAction *a = sub->addAction(PlanNodeText(plan));
                // The plan's "Nume" is kept on the action and is also captured by the lambda,
                // which passes it to recalculate.
                a->setData(plan.Nume);
                connect(a, &QAction::triggered, this,
                        [this, name = plan.Nume] { recalculate(name, m_preview->isChecked()); });
            }
        }
        menu->addSeparator();
        menu->addAction(m_preview);
    }
}

void TDBConectariForm::prepare(bool previousPeriod)
{
    // The stored placement is applied only the first time this window object is prepared; later
    // showings keep where it was left.
    if (!m_placed) {
        restorePlacement();
        m_placed = true;
    }
    const TDateTime now = Clock::now();
    const int day = invoicingDay();
    // The days are set with the boxes' reactions held back, so there is a single reload at the end
    // through pressPeriod.
    m_settingDays = true;
    // For the previous period the boxes span from the start of the last invoicing period to the
    // last invoicing day, and that span is listed as Custom. Otherwise they span the current
    // period up to today, while the Current month button is pressed.
    if (previousPeriod) {
        const TDateTime last = LastInvoicingDay(now, day);
        m_from->setDate(toQDate(InvoicingPeriodStart(last, day)));
        m_to->setDate(toQDate(last));
    } else {
        m_from->setDate(toQDate(InvoicingPeriodStart(now, day)));
        m_to->setDate(toQDate(now));
    }
    m_settingDays = false;
    {
        // Without the blockers, clearing the boxes would start the filter timer and reload once
        // more after the window opens.
        const QSignalBlocker quiet(m_connection);
        const QSignalBlocker quietUser(m_user);
        m_connection->clear();
        if (TConnections *list = ConnectionList()) {
            for (int i = 0; i < list->Count(); ++i)
                m_connection->addItem(list->Items(i).EntryName);
        }
        // No connection is chosen and the text is empty, so the list starts without a connection
        // filter.
        m_connection->setCurrentIndex(-1);
        m_connection->setEditText(QString());
        m_user->clear();
    }
    retranslate();
    pressPeriod(previousPeriod ? ListPeriod::Custom : ListPeriod::CurrentMonth);
}

void TDBConectariForm::setCustomDays(TDateTime from, TDateTime to)
{
    m_settingDays = true;
    // Reversed days are swapped. Example: from day 10 and to day 5 become 5 to 10.
    m_from->setDate(toQDate(std::min(from, to)));
    m_to->setDate(toQDate(std::max(from, to)));
    m_settingDays = false;
    if (m_period == ListPeriod::Custom)
        pressPeriod(ListPeriod::Custom);
}

void TDBConectariForm::pressPeriod(ListPeriod period)
{
    m_period = period;
    // Checking it from code lets the exclusive group uncheck the previous period's button.
    if (QAbstractButton *b = m_periods->button(int(period)))
        b->setChecked(true);
    const bool custom = period == ListPeriod::Custom;
    m_from->setEnabled(custom);
    m_to->setEnabled(custom);
    reload();
}

void TDBConectariForm::reload()
{
    // A reload that is done now makes the pending delayed one useless.
    m_filterDelay->stop();
    RecordFilter filter;
    filter.user = m_user->text();
    // currentText is the typed text of the editable box, not only an item from its list.
    filter.connection = m_connection->currentText();
    const DayRange range = rangeOf(m_period);
    // A range over all days lists without a day filter.
    filter.byPeriod = !range.all;
    filter.fromDay = range.fromDay;
    filter.toDay = range.toDay;
    // Reloading resets the model and the selection with it; the totals are recomputed below, so
    // the selection signal stays quiet.
    m_quietSelection = true;
    m_model->reload(filter);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_quietSelection = false;
    fitColumns();
    // After a reload the rows are in insertion order, so the bottom shows the last records
    // inserted.
    if (m_model->rowCount() > 0)
        m_view->scrollToBottom();
    // Lets the different-plans message appear once more for the new list.
    m_mismatchShown = false;
    // Every row listed counts: the filter boxes narrow the totals along with the list.
    showTotals(false, DayRange{true, 0, 0});
    updateButtons();
    if (m_diagramShown)
        rebuildDiagram();
}

void TDBConectariForm::fitColumns()
{
    // Caption and a sample of rows from both ends, plus 20 pixels: the whole list would read
    // every record.
    const QFontMetrics header = m_view->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = m_view->fontMetrics();
    const int rows = m_model->rowCount();
    QList<int> sample;
    // The second loop starts at max(64, rows - 64), so no row is sampled twice. Example: 100 rows
    // sample 0 to 99 once each; 1000 rows sample 0 to 63 and 936 to 999.
    for (int r = 0; r < std::min(rows, 64); ++r)
        sample.append(r);
    for (int r = std::max(64, rows - 64); r < rows; ++r)
        sample.append(r);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The width of a "W" after the caption keeps room for the sort arrow.
        int width = header.horizontalAdvance(
                        m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                    header.horizontalAdvance(QLatin1Char('W')); // room for the sort arrow
        for (int r : sample)
            width = std::max(width, cells.horizontalAdvance(
                                        m_model->index(r, c).data(Qt::DisplayRole).toString()));
        if (width > 0)
            m_view->horizontalHeader()->resizeSection(c, width + 20);
    }
}

void TDBConectariForm::updateButtons()
{
    const bool rows = m_model->rowCount() > 0;
    // These commands need at least one row; Delete needs a selection, and back-up and restore need
    // the shared database.
    for (const char *name : {"btnStatistica", "btnExport", "btnSelecteaza", "btnRecalculeaza"})
        button(name)->setEnabled(rows);
    action("popExportCSV")->setEnabled(rows);
    action("popSterge")->setEnabled(m_view->selectionModel()->hasSelection());
    button("btnBackup")->setEnabled(SharedDatabase() != nullptr);
    button("btnRestore")->setEnabled(SharedDatabase() != nullptr);
}

QList<int> TDBConectariForm::selectedRows() const
{
    QList<int> rows;
    // Selections over several columns or overlapping ranges can repeat a row, so the rows are
    // sorted and each is kept once.
    for (const QItemSelectionRange &r : m_view->selectionModel()->selection()) {
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> TDBConectariForm::selectedIds() const
{
    QList<int> ids;
    // The ids follow ascending row order.
    for (int row : selectedRows())
        ids.append(m_model->idAt(row));
    return ids;
}

void TDBConectariForm::showTotals(bool onlySelected, const DayRange &range, bool none)
{
    std::vector<bool> selected;
    // One flag per listed row, so the filter below can check a row's selection in constant time.
    if (onlySelected) {
        selected.assign(std::size_t(m_model->rowCount()), false);
        for (int row : selectedRows())
            selected[std::size_t(row)] = true;
    }
    // The model calls the filter once per row. A row counts when it passes the selection test, if
    // there is one, and falls in `range`; a range with `all` set takes every day. With `none` set
    // the totals are empty and no row is read.
    m_totals = none ? ListTotals{} : m_model->totals([&](int row) {
        if (onlySelected && !selected[std::size_t(row)])
            return false;
        return range.all || range.contains(m_model->momentAt(row));
    });
    // MA is the display currency and MC the calculation currency, as the cost fields are named.
    label("lbCostTotalMA")->setText(m_totals.displayText());
    label("lbCostTotalMC")->setText(m_totals.calculationText());
    label("lbTrafic")->setText(m_totals.trafficText());
    label("lbTimpOnline")->setText(m_totals.durationText());
    label("lbInfo")->setText(
        fill(text("ID_SELECTED_RECORDS"), {QString::number(selectedRows().size())}));
    // Once per reload: the same list would say the same again at every click.
    if (m_totals.mismatchMA && !m_mismatchShown) {
        m_mismatchShown = true;
        MsgError(text("ID_DIFFERENT_TARIFF_PLANS"));
    }
}

void TDBConectariForm::showSelectionTotals()
{
    // Called for selection changes made by the user: the totals of the selected rows, over every
    // day.
    showTotals(true, DayRange{true, 0, 0});
}

void TDBConectariForm::selectAll()
{
    // Selecting everything raises one selection signal; kept quiet so that the totals are computed
    // once, below.
    m_quietSelection = true;
    m_view->selectAll();
    m_quietSelection = false;
    showTotals(true, DayRange{true, 0, 0});
    m_view->setFocus();
}

void TDBConectariForm::selectNone()
{
    m_quietSelection = true;
    m_view->clearSelection();
    m_quietSelection = false;
    // With nothing selected, the totals come out empty.
    showTotals(true, DayRange{true, 0, 0});
}

void TDBConectariForm::selectPeriod(ListPeriod period)
{
    const DayRange range = rangeOf(period);
    m_quietSelection = true;
    m_view->clearSelection();
    QItemSelection selection;
    // The rows whose moment falls in the period's days; each is selected across all its columns.
    const QList<int> rows = m_model->rowsIn(range);
    for (int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    m_view->selectionModel()->select(selection, QItemSelectionModel::Select);
    m_quietSelection = false;
    if (!rows.isEmpty())
        m_view->scrollTo(m_model->index(*std::max_element(rows.begin(), rows.end()), 0));
    m_view->setFocus();
    // The range limits the totals to the period's days as well as to the selection.
    showTotals(true, range);
}

void TDBConectariForm::afterTableChange()
{
    // The statistics, the diagram and the command states all read the table, so each is brought up
    // to date after a write.
    refreshStatistics();
    if (m_diagramShown)
        rebuildDiagram();
    updateButtons();
}

void TDBConectariForm::recalculate(const QString &planName, bool preview)
{
    ConnectionDatabase *db = SharedDatabase();
    const QList<int> ids = selectedIds();
    if (!db || ids.isEmpty())
        return;
    RecalcPlan plan;
    // An empty name recalculates each record with its own plan.
    plan.name = planName;
    const RecalcResult result =
        RecalculateSelected(*db, ids, plan, invoicingDay(), !preview, liveRecordId());
    if (!result.ok) {
        // A plan that failed is named on its own; any other failure shows the error text.
        if (!result.failedPlan.isEmpty())
            MsgError(fill(text("ID_RECALC_PLAN_FAILED"), {result.failedPlan}));
        else
            MsgError(fill(text("ID_RECALC_FAILED"), {result.error}));
        return;
    }
    // A preview reports how many rows it covered and the totals before and after; the list is
    // neither re-read nor refreshed.
    if (preview) {
        MsgInfo(
            fill(text("ID_PREVIEW"), {planName.isEmpty() ? text("ID_OWN_PLANS") : planName,
                                      QString::number(result.rows.size()),
                                      result.before.displayText(), result.before.calculationText(),
                                      result.after.displayText(), result.after.calculationText()}));
        return;
    }
    QList<int> changed;
    for (const RecalcRow &row : result.rows)
        changed.append(row.after.id);
    // Only the recalculated records are read again; the other rows keep their cached values.
    m_model->refreshIds(changed);
    showSelectionTotals();
    afterTableChange();
}

void TDBConectariForm::deleteSelected()
{
    ConnectionDatabase *db = SharedDatabase();
    const QList<int> ids = selectedIds();
    if (!db || ids.isEmpty())
        return;
    // Nothing is deleted unless the user confirms and DeleteRecordsAllowed agrees, in that order.
    if (!AskQuestion(text("ID_ARE_YOU_SURE_ON_DELETE"), true))
        return;
    if (!DeleteRecordsAllowed())
        return;
    // Returns the ids actually deleted, so the model drops only those rows; the online
    // connection's record is passed so that it is left alone.
    const QList<int> deleted = DeleteRecords(*db, ids, liveRecordId());
    m_quietSelection = true;
    m_model->removeIds(deleted);
    m_view->clearSelection();
    m_quietSelection = false;
    // Nothing stays selected after the deletion, so the totals are cleared without reading any
    // row.
    showTotals(false, DayRange{}, true);
    afterTableChange();
    // Example: five records chosen and four deleted gives a warning that names 1, with the
    // database's last error.
    if (deleted.size() < ids.size())
        MsgWarning(fill(text("ID_DELETE_FAILED"),
                        {QString::number(ids.size() - deleted.size()), db->lastError()}));
}

void TDBConectariForm::exportList(bool csv)
{
    if (m_model->rowCount() == 0)
        return;
    // The same dialog serves both formats, with its own caption, filters and default extension.
    const QString path =
        csv ? AskSaveFileName(text("ID_EXPORT_CSV"), QString(), text("ID_CONN_DB"),
                              {text("ID_CSV_FILES"), text("ID_ALL_FILES")}, QStringLiteral("csv"))
            : AskSaveFileName(text("ID_EXPORT_HTML"), QString(), text("ID_CONN_DB"),
                              {text("ID_HTML_FILES"), text("ID_ALL_FILES")},
                              QStringLiteral("html"));
    if (path.isEmpty())
        return;
    // The total labels describe the exported list.
    showTotals(false, DayRange{true, 0, 0});
    QString error;
    if (!ExportListToFile(path, csv ? ExportFormat::Csv : ExportFormat::Html, m_model->columns(),
                          m_model->walk(), &error)) {
        MsgError(fill(text("ID_EXPORT_FAILED"), {path, error}));
        return;
    }
    // Only the HTML file is opened once written.
    if (!csv)
        OpenDocument(path, true);
}

void TDBConectariForm::backup()
{
    ConnectionDatabase *db = SharedDatabase();
    if (!db)
        return;
    // The dialog starts in the database folder with "WirepennyDB.sav" as the suggested name.
    const QString path = AskSaveFileName(
        text("ID_BACKUP_BUTTON"), Paths::databaseFolder(), QStringLiteral("WirepennyDB.sav"),
        {text("ID_BACKUP_FILES"), text("ID_ALL_FILES")}, QStringLiteral("sav"));
    if (!path.isEmpty())
        db->backup(path); // tells the user how it went
}

void TDBConectariForm::restore()
{
    ConnectionDatabase *db = SharedDatabase();
    if (!db)
        return;
    const QString path = AskOpenFileName(text("ID_RESTORE_BUTTON"), Paths::databaseFolder(),
                                         {text("ID_BACKUP_FILES"), text("ID_ALL_FILES")});
    if (path.isEmpty())
        return;
    // Runs after a successful restore only; a failed one leaves the table as it was.
    if (db->restore(path)) {
        // The remembered "ID" may name another record in the restored table.
        ForgetRememberedRecord();
    }
    if (m_period != ListPeriod::All)
        pressPeriod(m_period);
    // The statistics are recomputed whether or not the restore succeeded.
    refreshStatistics();
}

void TDBConectariForm::showDiagram(bool show)
{
    // Sets both buttons, so calling this from code leaves them in agreement; the filter panel and
    // the diagram take each other's place.
    m_filterButton->setChecked(!show);
    m_diagramButton->setChecked(show);
    m_diagramShown = show;
    m_filterPanel->setVisible(!show);
    m_chart->setVisible(show);
    if (show)
        rebuildDiagram();
}

void TDBConectariForm::setDiagramValue(DiagramValue value)
{
    m_diagramValue = value;
    const char *name = value == DiagramValue::Cost      ? "popDiagCost"
                       : value == DiagramValue::Traffic ? "popDiagTrafic"
                                                        : "popDiagTimp";
    // Keeps the checked menu item in line with the value that is plotted.
    action(name)->setChecked(true);
    if (m_diagramShown)
        rebuildDiagram();
}

void TDBConectariForm::rebuildDiagram()
{
    QChart *chart = m_chart->chart();
    chart->removeAllSeries();
    FollowPalette(chart, this);
    // The chart gives a removed axis back to us.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    const ConnectionDatabase *db = SharedDatabase();
    if (!db)
        return;
    const TDateTime today = dt::dateOf(Clock::now());
    DayRange range = rangeOf(m_period);
    // Over all days the diagram runs from January 1 of the first record's year to today. When
    // there is no first moment, or it is not before today, the current year is used.
    if (range.all) {
        const TDateTime first = db->firstMoment();
        const int year = dt::decodeDate(first > 0 && first < today ? first : today).year;
        range.fromDay = dt::encodeDate(year, 1, 1);
        range.toDay = today;
    }
    const TDateTime from = range.fromDay;
    const TDateTime to = range.toDay;
    enum class Bars { One, Weekdays, MonthDays, Years } bars = Bars::MonthDays;
    switch (m_period) {
    case ListPeriod::Today:
        bars = Bars::One;
        break;
    case ListPeriod::LastWeek:
        bars = Bars::Weekdays;
        break;
    case ListPeriod::CurrentMonth:
    case ListPeriod::LastMonth:
        bars = Bars::MonthDays;
        break;
    case ListPeriod::All:
        bars = Bars::Years;
        break;
    // Spans under one day give one bar, under seven days one bar per weekday, under 30.4375 days
    // one bar per month day, and anything longer one bar per year.
    case ListPeriod::Custom: {
        const double span = to - from;
        bars = span < 1         ? Bars::One
               : span < 7       ? Bars::Weekdays
               : span < 30.4375 ? Bars::MonthDays
                                : Bars::Years;
        break;
    }
    }
    // Cost sums the display-currency column; traffic is divided by 1048576 to get mebibytes;
    // duration, kept in days, becomes whole minutes through 24 * 60 and floor.
    auto valueOf = [&](TDateTime a, TDateTime b) {
        switch (m_diagramValue) {
        case DiagramValue::Cost:
            return db->SumCostMA(a, b);
        case DiagramValue::Traffic:
            return double(db->SumTraffic(a, b)) / 1048576.0;
        case DiagramValue::OnlineTime:
            return std::floor(db->SumDuration(a, b) * 24 * 60);
        }
        return 0.0;
    };
    auto *set = new QBarSet(QString());
    QStringList labels;
    double top = 0;
    const QStringList dayNames = DayNames();
    // Each bar covers `b` to `last` inclusive and the next bar starts the day after. Example: a
    // ten-day custom span gives eleven day bars, because both ends count.
    for (TDateTime b = from; b <= to;) {
        TDateTime last = b;
        QString caption;
        const dt::Date date = dt::decodeDate(b);
        switch (bars) {
        case Bars::One:
            caption = text("ID_TODAY");
            break;
        case Bars::Weekdays:
            caption = dayNames.value(dt::dayOfWeek(b)).left(3);
            break;
        case Bars::MonthDays:
            caption = QString::number(date.day);
            break;
        case Bars::Years:
            // A year bar ends at the year's last day or at `to`, whichever comes first, so the
            // first and last years may be partial.
            last = std::min(to, dt::encodeDate(date.year, 12, 31));
            caption = QString::number(date.year);
            break;
        }
        const double v = valueOf(b, last);
        *set << v;
        top = std::max(top, v);
        labels.append(caption);
        b = last + 1;
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    auto *y = new QValueAxis;
    // The axis reaches 10% above the tallest bar; when every value is zero it spans 0 to 1 so that
    // its range is not empty.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->applyNiceNumbers();
    // Minutes are whole numbers; cost and mebibytes show two decimals.
    y->setLabelFormat(m_diagramValue == DiagramValue::OnlineTime ? QStringLiteral("%.0f")
                                                                 : QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->setTitle(FormatShortDate(from) + QStringLiteral(" - ") + FormatShortDate(to));
}

void TDBConectariForm::restorePlacement()
{
    const TOptionsOptions &opt = Settings();
    const QRect stored(opt.getInt(QStringLiteral("DBLeft")), opt.getInt(QStringLiteral("DBTop")),
                       opt.getInt(QStringLiteral("DBWidth")),
                       opt.getInt(QStringLiteral("DBHeight")));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 by 600 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 600);
    // The stored rectangle is used only when it has a size and is smaller than the available area;
    // otherwise the window fills that area maximized.
    if (stored.width() > 0 && stored.height() > 0 && stored.width() < area.width() &&
        stored.height() < area.height()) {
        PlaceWindow(this, stored);
    } else {
        setGeometry(area);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TDBConectariForm::storePlacement()
{
    if (isMaximized())
        return; // the stored normal placement stays for the next time
    TOptionsOptions &opt = Settings();
    opt.setInt(QStringLiteral("DBLeft"), pos().x());
    opt.setInt(QStringLiteral("DBTop"), pos().y());
    opt.setInt(QStringLiteral("DBWidth"), width());
    opt.setInt(QStringLiteral("DBHeight"), height());
}

void TDBConectariForm::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar arrives here; accept and reject arrive at done, so the placement
    // is stored on every path out.
    storePlacement();
    QDialog::closeEvent(event);
}

void TDBConectariForm::done(int result)
{
    storePlacement();
    QDialog::done(result);
}

void ShowDatabaseWindow(bool previousPeriod, QWidget *parent)
{
    // QPointer becomes null once WA_DeleteOnClose deletes the window, so a closed window is built
    // anew on the next call.
    static QPointer<TDBConectariForm> form;
    // A window already showing is brought forward, without being prepared again.
    if (form && form->isVisible()) {
        form->raise();
        form->activateWindow();
        return;
    }
    if (!form) {
        form = new TDBConectariForm(parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->prepare(previousPeriod);
    // open() shows the dialog window-modal and returns at once.
    form->open();
}
