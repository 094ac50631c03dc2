/*
 * A non-modal, four-page set-up wizard, kept as a single window that Open creates or brings back.
 * build lays the pages into a stacked widget in the order of the Page enum, and records every
 * label and button with its text id so retranslate can relabel them. Each forward slot checks the
 * current page's choice and fills the next page. The amount and currency are stored when leaving
 * step 1, and the entry, plan and day are read live from the widgets. finish packs them all into a
 * FirstRunChoice, applies it, emits applied and closes.
 */
#include "connections/primapornireform.h"

#include "common/dialogs.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/firstrun.h"
#include "connections/wizardtexts.h"
#include "dialup/dialupservice.h"
#include "settings/settings.h"
#include "tariff/plancopy.h"
#include "tariff/planfile.h"
#include "tariff/plantree.h"
#include "tariff/tarif.h"
#include "windows/fadein.h"
#include "windows/placement.h"
#include "windows/windowdrag.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Guarded pointer to the only wizard window; it turns null by itself once the dialog is deleted,
// so Open then builds a fresh one.
QPointer<TPrimaPornireForm> g_form;
} // namespace

TPrimaPornireForm::TPrimaPornireForm(Links links, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_links(std::move(links))
{
    setObjectName(QStringLiteral("TPrimaPornireForm"));
    // Closing deletes the window, which clears g_form; state never survives a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // build must run before retranslate, because retranslate walks the m_texts list that build
    // fills.
    build();
    retranslate();
    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this,
            &TPrimaPornireForm::retranslate);
    m_fade = FadeIn::attach(this);
    WindowDrag::install(this);
    // The classic size at least; larger where the texts need it.
    resize(sizeHint().expandedTo(QSize(373, 328)));
}

TPrimaPornireForm::~TPrimaPornireForm() = default;

// Null when no wizard window exists at the moment.
TPrimaPornireForm *TPrimaPornireForm::current()
{
    return g_form.data();
}

// links and parent are used only when a window is created; an existing window keeps the Links it
// was built with.
TPrimaPornireForm *TPrimaPornireForm::Open(Links links, QWidget *parent)
{
    if (!g_form)
        g_form = new TPrimaPornireForm(std::move(links), parent);
    TPrimaPornireForm *form = g_form;
    // Only a hidden window is reset to step 1; a visible one keeps its page and is just raised and
    // activated.
    if (!form->isVisible()) {
        form->showPage(AmountPage);
        CentreWindow(form);
        form->show();
        form->edLR->setFocus();
        // Cleared every time the window is shown, not on OK, so a wizard closed without OK still
        // counts as offered.
        Settings().setBool(QStringLiteral("PornirePrimaData"), false);
    }
    form->raise();
    form->activateWindow();
    return form;
}

void TPrimaPornireForm::build()
{
    QList<QPair<QObject *, const char *>> &texts = m_texts;
    // Each id is a string literal, so keeping its pointer in m_texts stays valid for the window's
    // whole life; the id also names the widget.
    const auto label = [&texts](QWidget *parent, const char *id, bool wrap = false) {
        auto *l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(id));
        l->setWordWrap(wrap);
        texts.append({l, id});
        return l;
    };
    const auto button = [&texts](QWidget *parent, const char *id) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QString::fromLatin1(id));
        texts.append({b, id});
        return b;
    };
    const auto title = [&label](QWidget *parent, const char *id) {
        QLabel *l = label(parent, id);
        QFont f = l->font();
        f.setBold(true);
        // Titles are 1.3 times the base size, e.g. a 9 pt font becomes 11.7 pt.
        f.setPointSizeF(f.pointSizeF() * 1.3);
        l->setFont(f);
        return l;
    };
    // left may be null, as on step 1, which has no back button; the stretch keeps the forward
    // button at the right edge.
    const auto buttonRow = [](QVBoxLayout *page, QPushButton *left, QPushButton *right) {
        auto *row = new QHBoxLayout;
        if (left)
            row->addWidget(left);
        row->addStretch(1);
        row->addWidget(right);
        page->addLayout(row);
    };

    auto *root = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages);

    // Step 1: the monthly amount.
    auto *amount = new QWidget(m_pages);
    auto *a = new QVBoxLayout(amount);
    a->addWidget(title(amount, "lbStep1"));
    a->addWidget(label(amount, "lbQuestion1", true));
    a->addWidget(label(amount, "lbQuestion2"));
    edLR = new QLineEdit(amount);
    edLR->setObjectName(QStringLiteral("edLR"));
    edLR->setMaxLength(64);
    // Currencies are codes: what is typed is shown in capitals.
    connect(edLR, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only for user edits, not for the setText below, so this handler does
        // not call itself again.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end; restoring it keeps typing in the middle of the
            // text in place.
            const int at = edLR->cursorPosition();
            edLR->setText(upper);
            edLR->setCursorPosition(at);
        }
    });
    a->addWidget(edLR);
    a->addWidget(label(amount, "lbExamples"));
    a->addSpacing(8);
    a->addWidget(label(amount, "lbNote1", true));
    a->addWidget(label(amount, "lbNote2", true));
    a->addStretch(1);
    a->addWidget(label(amount, "lbContinue1", true));
    QPushButton *step2 = button(amount, "btnStep2");
    connect(step2, &QPushButton::clicked, this, &TPrimaPornireForm::toEntryPage);
    buttonRow(a, nullptr, step2);
    // Pages are added in Page enum order, so a stack index equals a Page value; page(), back() and
    // m_forward all rely on this.
    m_pages->addWidget(amount);

    // Step 2: the dial-up entry.
    auto *entry = new QWidget(m_pages);
    auto *e = new QVBoxLayout(entry);
    e->addWidget(title(entry, "lbStep2"));
    e->addWidget(label(entry, "lbEntry", true));
    lvConexiuni = new QListWidget(entry);
    lvConexiuni->setObjectName(QStringLiteral("lvConexiuni"));
    e->addWidget(lvConexiuni, 1);
    lbNoEntry = label(entry, "lbNoEntry", true);
    e->addWidget(lbNoEntry);
    auto *entryButtons = new QHBoxLayout;
    btnNewConnection = button(entry, "btnNewConnection");
    btnProperties = button(entry, "btnProperties");
    entryButtons->addWidget(btnNewConnection);
    entryButtons->addWidget(btnProperties);
    entryButtons->addStretch(1);
    e->addLayout(entryButtons);
    connect(btnNewConnection, &QPushButton::clicked, this, &TPrimaPornireForm::newConnection);
    connect(btnProperties, &QPushButton::clicked, this, &TPrimaPornireForm::entryProperties);
    // Double-click acts like the step-3 button; toPlanPage checks the page itself.
    connect(lvConexiuni, &QListWidget::itemDoubleClicked, this, [this] { toPlanPage(); });
    QPushButton *back1 = button(entry, "btnStep1");
    QPushButton *step3 = button(entry, "btnStep3");
    connect(back1, &QPushButton::clicked, this, &TPrimaPornireForm::back);
    connect(step3, &QPushButton::clicked, this, &TPrimaPornireForm::toPlanPage);
    buttonRow(e, back1, step3);
    m_pages->addWidget(entry);

    // Step 3: the entry's plan and its invoicing day.
    auto *plan = new QWidget(m_pages);
    auto *p = new QVBoxLayout(plan);
    p->addWidget(title(plan, "lbStep3"));
    p->addWidget(label(plan, "lbPlan", true));
    m_plans = new PlanTreeModel(this);
    m_plans->setDecorations(style()->standardIcon(QStyle::SP_DirIcon),
                            style()->standardIcon(QStyle::SP_FileIcon));
    tvPlanuri = new QTreeView(plan);
    tvPlanuri->setObjectName(QStringLiteral("tvPlanuri"));
    tvPlanuri->setHeaderHidden(true);
    tvPlanuri->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPlanuri->setModel(m_plans);
    p->addWidget(tvPlanuri, 1);
    // Connected after setModel because setModel replaces the view's selection model; an earlier
    // connection would watch the old one.
    connect(tvPlanuri->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TPrimaPornireForm::planSelected);
    auto *dayRow = new QHBoxLayout;
    QLabel *dayLabel = label(plan, "lbInvoicingDay");
    sbZiFacturare = new QSpinBox(plan);
    sbZiFacturare->setObjectName(QStringLiteral("sbZiFacturare"));
    sbZiFacturare->setRange(1, 31);
    dayLabel->setBuddy(sbZiFacturare);
    dayRow->addWidget(dayLabel);
    dayRow->addWidget(sbZiFacturare);
    dayRow->addStretch(1);
    btnNewPlan = button(plan, "btnNewPlan");
    connect(btnNewPlan, &QPushButton::clicked, this, &TPrimaPornireForm::newPlanFromSelected);
    dayRow->addWidget(btnNewPlan);
    p->addLayout(dayRow);
    QPushButton *back2 = button(plan, "btnBack2");
    QPushButton *step4 = button(plan, "btnStep4");
    connect(back2, &QPushButton::clicked, this, &TPrimaPornireForm::back);
    connect(step4, &QPushButton::clicked, this, &TPrimaPornireForm::toSummaryPage);
    buttonRow(p, back2, step4);
    m_pages->addWidget(plan);

    // Step 4: what was found, where to go next.
    auto *summary = new QWidget(m_pages);
    auto *s = new QVBoxLayout(summary);
    s->addWidget(title(summary, "lbStep4"));
    Memo1 = new QPlainTextEdit(summary);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    s->addWidget(Memo1, 1);
    s->addWidget(label(summary, "Memo2", true));
    auto *access = new QHBoxLayout;
    access->addWidget(label(summary, "lbAccess"));
    btnPlanManager = button(summary, "btnPlanManager");
    access->addWidget(btnPlanManager);
    access->addWidget(label(summary, "lbAnd"));
    btnConnectionManager = button(summary, "btnConnectionManager");
    access->addWidget(btnConnectionManager);
    access->addStretch(1);
    s->addLayout(access);
    s->addWidget(label(summary, "lbSetUp"));
    auto *menus = new QHBoxLayout;
    menus->addWidget(label(summary, "lbPlanManagerMenu"));
    menus->addWidget(label(summary, "lbConnectionManagerMenu"));
    menus->addStretch(1);
    s->addLayout(menus);
    // Windows not built yet stay disabled.
    btnPlanManager->setEnabled(bool(m_links.planManager));
    btnConnectionManager->setEnabled(bool(m_links.connectionManager));
    connect(btnPlanManager, &QPushButton::clicked, this, [this] {
        if (m_links.planManager)
            m_links.planManager(this);
        // The tree is reloaded after the plan manager returns, so the plan page shows the plans as
        // they are now.
        m_plans->reload();
    });
    connect(btnConnectionManager, &QPushButton::clicked, this, [this] {
        if (m_links.connectionManager)
            m_links.connectionManager(this);
        // The summary is rebuilt after the connection manager returns, from the current entry and
        // plan selections.
        Memo1->setPlainText(
            DetectedConnectionLines(ConnectionList(), selectedEntry(), selectedPlan())
                .join(QLatin1Char('\n')));
    });
    QPushButton *back3 = button(summary, "btnBack3");
    btnOK = button(summary, "btnOK");
    connect(back3, &QPushButton::clicked, this, &TPrimaPornireForm::back);
    connect(btnOK, &QPushButton::clicked, this, &TPrimaPornireForm::finish);
    buttonRow(s, back3, btnOK);
    m_pages->addWidget(summary);

    // Order matches the page indices: m_forward[i] is the forward button of page i, which showPage
    // uses.
    m_forward = {step2, step3, step4, btnOK};
    for (QPushButton *b : m_forward)
        b->setDefault(true);
}

void TPrimaPornireForm::retranslate()
{
    setWindowTitle(WizardText("Caption"));
    for (const auto &[object, id] : m_texts) {
        if (auto *l = qobject_cast<QLabel *>(object))
            l->setText(WizardText(id));
        else if (auto *b = qobject_cast<QPushButton *>(object))
            b->setText(WizardText(id));
    }
    // On a language switch while the summary is shown, its detected lines are rebuilt; other pages
    // get them rebuilt by toSummaryPage.
    if (page() == SummaryPage)
        Memo1->setPlainText(
            DetectedConnectionLines(ConnectionList(), selectedEntry(), selectedPlan())
                .join(QLatin1Char('\n')));
}

int TPrimaPornireForm::page() const
{
    return m_pages->currentIndex();
}

void TPrimaPornireForm::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Only the front page's forward button is the default one, so Enter goes forward.
    for (int i = 0; i < m_forward.size(); ++i)
        m_forward[i]->setDefault(i == page);
    // Each page focuses its main input; on step 1 the whole amount is selected so typing replaces
    // it.
    switch (page) {
    case AmountPage:
        edLR->setFocus();
        edLR->selectAll();
        break;
    case EntryPage:
        lvConexiuni->setFocus();
        break;
    case PlanPage:
        tvPlanuri->setFocus();
        break;
    case SummaryPage:
        btnOK->setFocus();
        break;
    }
}

// On failure the wizard stays on step 1 and keeps the old m_amount and m_currency; finish uses the
// values stored here.
bool TPrimaPornireForm::toEntryPage()
{
    const std::optional<MonthlyAmount> amount = ParseMonthlyAmount(edLR->text());
    if (!amount) {
        MsgWarning(WizardText("ID_INVALID"));
        edLR->setFocus();
        return false;
    }
    m_amount = amount->amount;
    m_currency = amount->currency;
    // Passing the current selection keeps the chosen entry when the user goes back to step 1 and
    // forward again.
    fillEntries(selectedEntry());
    showPage(EntryPage);
    return true;
}

// Rebuilds the entry list and selects the row whose text equals selected. With duplicates the last
// one wins, and with no match row 0 is chosen. An empty list has no current row, shows lbNoEntry
// and disables Properties.
void TPrimaPornireForm::fillEntries(const QString &selected)
{
    lvConexiuni->clear();
    TConnections *list = ConnectionList();
    // A null connection list yields an empty list rather than an error.
    for (int i = 0; list && i < list->Count(); ++i)
        lvConexiuni->addItem(list->Items(i).EntryName);
    int row = 0;
    for (int i = 0; i < lvConexiuni->count(); ++i)
        if (lvConexiuni->item(i)->text() == selected)
            row = i;
    if (lvConexiuni->count() > 0)
        lvConexiuni->setCurrentRow(row);
    const bool none = lvConexiuni->count() == 0;
    lbNoEntry->setVisible(none);
    DialupService *service = Hooks().service;
    // New connection is offered only when a dial-up service exists and reports an entry wizard.
    btnNewConnection->setEnabled(service && service->offersNewEntryWizard());
    btnProperties->setEnabled(!none && bool(m_links.connectionProperties));
}

QString TPrimaPornireForm::selectedEntry() const
{
    const QListWidgetItem *item = lvConexiuni->currentItem();
    return item ? item->text() : QString();
}

// After the service's new-entry wizard succeeds, the connection list is refreshed and the entry
// not seen before is selected.
void TPrimaPornireForm::newConnection()
{
    DialupService *service = Hooks().service;
    if (!service || !service->runNewEntryWizard())
        return;
    TConnections *list = ConnectionList();
    // The snapshot must come before CheckNewOrLostConnections, which brings the list up to date;
    // taken after it, no new name could be found.
    const QStringList before = [list] {
        QStringList names;
        for (int i = 0; list && i < list->Count(); ++i)
            names << list->Items(i).EntryName;
        return names;
    }();
    if (list)
        list->CheckNewOrLostConnections();
    // The new entry is the one to pick.
    QString added;
    // If several entries appear, the last new one is picked; if none, the previous selection is
    // kept.
    for (int i = 0; list && i < list->Count(); ++i)
        if (!before.contains(list->Items(i).EntryName))
            added = list->Items(i).EntryName;
    fillEntries(added.isEmpty() ? selectedEntry() : added);
    lvConexiuni->setFocus();
}

// Opens the entry's properties, then refreshes the list; the int returned by the link is not used.
void TPrimaPornireForm::entryProperties()
{
    const QString name = selectedEntry();
    if (name.isEmpty() || !m_links.connectionProperties)
        return;
    m_links.connectionProperties(name);
    // A rename shows under its new name.
    TConnections *list = ConnectionList();
    const int row = lvConexiuni->currentRow();
    // If the old name is gone, the entry at the same row is taken as the renamed one, e.g. "Home"
    // at row 2 renamed to "Home2": IndexOfName("Home") is -1, so Items(2) is selected.
    fillEntries(list && list->IndexOfName(name) < 0 && row >= 0 && row < list->Count()
                    ? list->Items(row).EntryName
                    : name);
}

// The page check matters because a double-click in the entry list also calls this; plans are
// reloaded on every visit.
bool TPrimaPornireForm::toPlanPage()
{
    if (page() != EntryPage)
        return false;
    m_plans->reload();
    tvPlanuri->expandAll();
    // The entry's plan, else the default plan.
    QString plan;
    TConnections *list = ConnectionList();
    if (list && !selectedEntry().isEmpty()) {
        TConnection &c = list->FindByName(selectedEntry());
        if (c.Tariff && PlanExists(c.Tariff->PlanName()))
            plan = c.Tariff->PlanName();
    }
    if (plan.isEmpty())
        plan = DefaultPlanName();
    // The plan of the selected entry wins if that plan exists; otherwise the default plan's name
    // is used.
    selectPlan(plan);
    showPage(PlanPage);
    return true;
}

// An unknown name leaves the tree selection unchanged, but planSelected still runs to sync the
// button and the day.
void TPrimaPornireForm::selectPlan(const QString &name)
{
    const QModelIndex index = m_plans->indexOfPlan(name);
    if (index.isValid()) {
        tvPlanuri->expand(index.parent());
        tvPlanuri->setCurrentIndex(index);
        tvPlanuri->scrollTo(index);
    }
    // Called directly because setCurrentIndex to an index that is already current emits no
    // currentChanged.
    planSelected();
}

QString TPrimaPornireForm::selectedPlan() const
{
    const TWPTFileInfo *plan = m_plans->planAt(tvPlanuri->currentIndex());
    // An index that holds no plan, or no current index, gives an empty name, which the callers
    // treat as no plan chosen.
    return plan ? plan->Nume : QString();
}

void TPrimaPornireForm::planSelected()
{
    const QString plan = selectedPlan();
    btnNewPlan->setEnabled(!plan.isEmpty());
    if (plan.isEmpty())
        return;
    const int day = PlanInvoicingDay(plan);
    // A day below 1 falls back to 31, e.g. a plan returning 0 shows day 31 in the spin box.
    sbZiFacturare->setValue(day >= 1 ? day : 31);
}

void TPrimaPornireForm::newPlanFromSelected()
{
    const QString source = selectedPlan();
    if (source.isEmpty())
        return;
    // Not null here: selectedPlan just read a plan from this same index, or it would have returned
    // empty.
    const TWPTFileInfo *info = m_plans->planAt(tvPlanuri->currentIndex());
    const std::optional<QString> typed =
        AskText(WizardText("ID_NEW_PLAN"),
                FillFormat(WizardText("ID_NEW_PLAN_NAME"), {PlanNodeText(*info)}));
    if (!typed)
        return;
    // The typed name is trimmed before the copy, and every message shows the trimmed form.
    const QString name = typed->trimmed();
    switch (CopyPlan(source, name)) {
    case PlanCopyResult::Done:
        m_plans->reload();
        tvPlanuri->expandAll();
        selectPlan(name);
        tvPlanuri->setFocus();
        return;
    case PlanCopyResult::InvalidName:
        MsgWarning(FillFormat(WizardText("ID_PLAN_NAME_INVALID"), {name}));
        return;
    case PlanCopyResult::Taken:
        MsgWarning(FillFormat(WizardText("ID_PLAN_NAME_TAKEN"), {name}));
        return;
    // A missing source and a failed write share one message, which names the target file path.
    case PlanCopyResult::NoSource:
    case PlanCopyResult::WriteFailed:
        MsgWarning(FillFormat(WizardText("ID_PLAN_COPY_FAILED"), {PlanFilePath(name)}));
        return;
    }
}

// Leaving step 3 needs a plan selected; the summary text is built fresh on each arrival.
bool TPrimaPornireForm::toSummaryPage()
{
    if (page() != PlanPage)
        return false;
    if (selectedPlan().isEmpty()) {
        MsgWarning(WizardText("ID_SELECT_A_TARIFF_PLAN"));
        tvPlanuri->setFocus();
        return false;
    }
    Memo1->setPlainText(DetectedConnectionLines(ConnectionList(), selectedEntry(), selectedPlan())
                            .join(QLatin1Char('\n')));
    showPage(SummaryPage);
    return true;
}

// Steps back one page; on step 1 it does nothing.
void TPrimaPornireForm::back()
{
    if (page() > AmountPage)
        showPage(page() - 1);
}

void TPrimaPornireForm::finish()
{
    FirstRunChoice choice;
    choice.amount = {m_amount, m_currency};
    choice.entry = selectedEntry();
    choice.plan = selectedPlan();
    choice.invoicingDay = sbZiFacturare->value();
    // Relabelling a plan's own prices needs the user's word; No leaves the file as it is.
    if (CurrencyChangeNeedsConsent(choice.plan, m_currency)) {
        const QString code = CurrencyCode(m_currency).trimmed();
        TPlanData data;
        ReadPlanFile(PlanFilePath(choice.plan), data);
        choice.writeCurrency = AskWarning(FillFormat(WizardText("ID_CURRENCY_CONSENT"),
                                                     {choice.plan, data.MonedaCalcul, code, code}),
                                          false);
    }
    // Applied even when some plan files fail; those files are listed one per line, and applied is
    // still emitted.
    const FirstRunOutcome outcome = ApplyFirstRun(choice, ConnectionList());
    if (!outcome.failedFiles.isEmpty())
        MsgWarning(FillFormat(WizardText("ID_PLAN_WRITE_FAILED"),
                              {outcome.failedFiles.join(QLatin1Char('\n'))}));
    emit applied();
    // With WA_DeleteOnClose, accept also deletes the window, so the next Open starts at step 1
    // with empty fields.
    accept();
}
