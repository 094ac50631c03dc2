/*
 * Implements the editor's main window: three pages of plan fields, two trees of day nodes with
 * their bands, and a live price preview. A PlanDocument enters through fill, which writes every
 * control while m_filling silences the change handlers, and leaves through document, which reads
 * the controls and the data kept on tree items. Bands and special days live on the tree items
 * under custom roles: panel edits write back into the selected item, and selecting another item
 * reloads the panel. Fields whose text does not parse keep their last good value and a red mark,
 * and checkFields refuses to save while any mark remains.
 */
#include "editor/wirepennytemf.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "common/retranslate.h"
#include "editor/editortexts.h"
#include "settings/colourswatch.h"
#include "settings/options.h"
#include "shell/helpform.h"
#include "tariff/kpppimport.h"
#include "tariff/plancheck.h"
#include "tariff/planpreview.h"
#include "tariff/planranges.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

// Lets TPalier and TZiSpeciala be held in a QVariant, which is how bands and special days are
// stored on tree items.
Q_DECLARE_METATYPE(TPalier)
Q_DECLARE_METATYPE(TZiSpeciala)

namespace {
// Data roles on tree items, placed above Qt::UserRole so they do not clash with Qt's own roles. A
// band node holds BandRole, a special-day node SpecialRole, and a weekday node neither; the code
// tells the three kinds apart by this.
enum Role {
    BandRole = Qt::UserRole + 1, // TPalier on band nodes
    SpecialRole,                 // TZiSpeciala on special-day nodes
    // The map is empty when every band field parsed; keys are kPeriodKey and kValueKey, and an
    // entry is removed as soon as its field parses again.
    InvalidRole,                 // QVariantMap key -> text of band fields that are not numbers
};

// Tab indexes of m_pages, in the order build adds the pages; checkFields and showField switch
// pages by these.
enum Page { InfoPage, DaysPage, SubscriptionPage };

// These strings are both InvalidRole map keys and key names that showField compares against, so a
// validation problem on a band's period or value reaches the matching field.
const QString kPeriodKey = QStringLiteral("Per. taxare");
const QString kValueKey = QStringLiteral("Valoare impuls");

// Entries offered in both currency lists; the lists are editable, so any other typed text is kept
// as the current text.
const char *const kCurrencies[] = {
    "EUR (Euro)",           "USD (US dollar)",         "GBP (Pound sterling)",
    "RON (Romanian Leu)",   "AUD (Australian dollar)", "CAD (Canadian dollar)",
    "CHF (Franc suisse)",   "CZK (Korun ceskych)",     "DKK (Dansk krone)",
    "EGP (Egyptian Pound)", "HUF (Magyar forint)",     "JPY (Japan Yen)",
    "MDL (Moldavian Leu)",  "NOK (Norsk krone)",       "PLN (Polski krona)",
    "SEK (Svensk krona)",   "TRY (New Turkish lira)",  "XDR (SDR)",
};

// Short alias for the editor's text lookup, used both with ID_ keys and with widget-style keys
// such as "acNew".
QString T(const char *id)
{
    return EditorText(id);
}

// Turns a label into a name for messages: every '&' mnemonic marker and any run of trailing
// asterisks are dropped, so "&Price**" becomes "Price".
QString plain(QString label)
{
    label.remove(QLatin1Char('&'));
    if (label.endsWith(QLatin1Char('*')))
        label.remove(QRegularExpression(QStringLiteral("\\*+$")));
    return label;
}

// Blanks around the number are allowed, so " 42 " gives 42, while "4.2" or "" fail; on failure
// *value is left as it was.
bool parseInteger(const QString &text, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

// A field whose text cannot be stored is framed in red; its hint says why.
void mark(QWidget *w, const QString &problem)
{
    w->setStyleSheet(
        problem.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #d03030; }"));
    // The tooltip is more than a hint: hasInvalidField and checkFields treat a non-empty tooltip
    // on m_rate, m_price or m_kb as a field that did not parse, and an empty problem clears both
    // frame and flag.
    w->setToolTip(problem);
}

// Converts a picker time to the stored time value through dt::encodeTime; milliseconds are
// dropped.
double timeOf(const QTime &t)
{
    return dt::encodeTime(t.hour(), t.minute(), t.second());
}

QTime timeFrom(double stored)
{
    // 1 (midnight at the end of the day) shows as 00:00:00, as 0 does.
    return QTime(0, 0).addSecs(dt::secondOfDay(stored) % 86400);
}

// QSpinBox holds int, so a range maximum beyond int is cut to the largest int.
QSpinBox *spin(QWidget *parent, const PlanRange::Int &range, const char *name)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(int(range.min), int(std::min<qint64>(range.max, std::numeric_limits<int>::max())));
    return s;
}

// A value read from a file may lie outside what the control offers: the control widens to show
// it, and saving names it.
void setSpin(QSpinBox *s, qint64 value, const PlanRange::Int &range)
{
    // First squeeze the stored 64-bit value into int, then widen the range so it includes that
    // value: with a range of 0..31 and a stored 40 the box becomes 0..40 and shows 40 instead of
    // clamping to 31.
    const qint64 v =
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    s->setRange(
        int(std::min<qint64>(v, range.min)),
        int(std::max<qint64>(v, std::min<qint64>(range.max, std::numeric_limits<int>::max()))));
    s->setValue(int(v));
}

// Wraps a page in a frameless scroll area so a small window scrolls instead of growing;
// widgetResizable lets the page follow the area's width.
QWidget *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// Tree text for a band: its description, or the untitled text when that is empty.
QString bandLabel(const TPalier &b)
{
    return b.Descriere.isEmpty() ? T("ID_UNTITLED") : b.Descriere;
}
} // namespace

// build must run first, since retranslate and newPlan use the widgets it creates. The clock is
// filled once at once so the status bar is not blank for the first second, and newPlan leaves a
// fresh, unmodified plan.
TWirepennyTEMF::TWirepennyTEMF(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TWirepennyTEMF"));
    setAcceptDrops(true);
    build();
    FollowLanguage(this, [this] { retranslate(); });
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TWirepennyTEMF::tick);
    timer->start(1000);
    tick();
    newPlan();
}

TWirepennyTEMF::~TWirepennyTEMF() = default;

// Creates actions, menus, toolbar, the three pages and the status bar; nearly every visible text
// is left empty here and set by retranslate.
void TWirepennyTEMF::build()
{
    // Commands.
    const auto action = [this](const char *name, const QKeySequence &key, auto slot) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // New and Open first ask about unsaved changes; answering Cancel, or a failed save, leaves the
    // current plan untouched.
    m_new = action("acNew", QKeySequence::New, [this] {
        if (confirmDiscard())
            newPlan();
    });
    m_open = action("acOpen", QKeySequence::Open, [this] {
        if (!confirmDiscard())
            return;
        // An empty path means the dialog was cancelled, so nothing is opened.
        const QString path = AskOpenFileName(T("ID_OPEN_TITLE"), Paths::planFolder(),
                                             {T("ID_FILTER_PLANS"), T("ID_FILTER_ALL")});
        if (!path.isEmpty())
            openFile(path);
    });
    m_import = action("acImportKppp", {}, [this] { importKppp(); });
    m_save = action("acSave", QKeySequence::Save, [this] { save(); });
    m_saveAs =
        action("acSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAs(); });
    m_exit = action("acExit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    m_help = action("acHelp", QKeySequence(Qt::Key_F1), [this] { showHelp(); });
    m_english = action("acEnglish", {}, [] { LanguageSwitch::set(Language::English); });
    m_romana = action("acRomana", {}, [] { LanguageSwitch::set(Language::Romanian); });
    // The group makes the two language actions exclusive; which one shows checked is set in
    // retranslate from the active language.
    auto *languages = new QActionGroup(this);
    for (QAction *a : {m_english, m_romana}) {
        a->setCheckable(true);
        languages->addAction(a);
    }
    m_addBand = action("acAddBand", QKeySequence(Qt::Key_Insert), [this] { addBand(); });
    m_addSpecial = action("acAddSpecial", QKeySequence(Qt::SHIFT | Qt::Key_Insert),
                          [this] { addSpecialDay(); });
    m_delete = action("acDelete", QKeySequence(Qt::Key_Delete), [this] { deleteSelected(); });
    // These actions are also added to both trees; with this context their Insert and Delete
    // shortcuts act only while focus is in a tree, leaving those keys to text fields elsewhere.
    for (QAction *a : {m_addBand, m_addSpecial, m_delete})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    m_fileMenu = menuBar()->addMenu(QString());
    m_fileMenu->addActions({m_new, m_open, m_import});
    m_fileMenu->addSeparator();
    m_fileMenu->addActions({m_save, m_saveAs});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exit);
    m_languageMenu = menuBar()->addMenu(QString());
    m_languageMenu->addActions({m_english, m_romana});
    m_helpMenu = menuBar()->addMenu(QString());
    m_helpMenu->addAction(m_help);

    auto *bar = addToolBar(QStringLiteral("commands"));
    bar->setObjectName(QStringLiteral("tbCommands"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({m_new, m_open, m_save, m_saveAs, m_help});
    m_languageButton = bar->addAction(QString());
    m_languageButton->setObjectName(QStringLiteral("acLanguage"));
    // The toolbar's button opens a menu of its own with the same two entries.
    auto *languageButtonMenu = new QMenu(this);
    languageButtonMenu->addActions({m_english, m_romana});
    m_languageButton->setMenu(languageButtonMenu);
    // Clicking the button itself also pops up its menu at the cursor, so the whole button opens
    // the language choice.
    connect(m_languageButton, &QAction::triggered, this,
            [languageButtonMenu] { languageButtonMenu->popup(QCursor::pos()); });
    bar->addAction(m_exit);

    // Window body.
    auto *central = new QWidget(this);
    // Top to bottom: bold title, file information line, then the page tabs, which take all spare
    // height through stretch 1.
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(8, 6, 8, 4);
    m_title = new QLabel(central);
    m_title->setObjectName(QStringLiteral("lbTitlu"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    root->addWidget(m_title);
    m_info = new QLabel(central);
    m_info->setObjectName(QStringLiteral("lbInfoFisier"));
    m_info->setTextFormat(Qt::PlainText);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(m_info);
    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("pcMain"));
    // Info and subscription pages scroll as a whole; the days page puts only its side panel in a
    // scroll area.
    m_pages->addTab(scrolled(buildInfoPage()), QString());
    m_pages->addTab(buildDaysPage(), QString());
    m_pages->addTab(scrolled(buildSubscriptionPage()), QString());
    root->addWidget(m_pages, 1);
    setCentralWidget(central);

    // The status bar holds the credit text on the left and, on the right, the clock that tick
    // updates.
    m_credit = new QLabel(this);
    statusBar()->addWidget(m_credit, 1);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("lbCeas"));
    statusBar()->addPermanentWidget(m_clock);
}

// Builds the general fields, the charging type choice and the currency group, and connects their
// edits either to setModified or to handlers that keep linked fields in step.
QWidget *TWirepennyTEMF::buildInfoPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const auto line = [page](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto label = [page](QWidget *buddy) {
        auto *l = new QLabel(page);
        l->setBuddy(buddy);
        return l;
    };
    m_provider = line("edProvider");
    m_description = line("edDescriere");
    m_author = line("edRealizator");
    m_comments = new QPlainTextEdit(page);
    m_comments->setObjectName(QStringLiteral("mComentarii"));
    // Tab moves focus on instead of inserting a tab character, so the form can be crossed by
    // keyboard.
    m_comments->setTabChangesFocus(true);
    m_comments->setMaximumHeight(80);
    m_lbProvider = label(m_provider);
    m_lbDescriere = label(m_description);
    m_lbRealizator = label(m_author);
    m_lbComentarii = label(m_comments);
    grid->addWidget(m_lbProvider, 0, 0);
    grid->addWidget(m_provider, 0, 1);
    grid->addWidget(m_lbDescriere, 1, 0);
    grid->addWidget(m_description, 1, 1);
    grid->addWidget(m_lbRealizator, 2, 0);
    grid->addWidget(m_author, 2, 1);
    grid->addWidget(m_lbComentarii, 3, 0, Qt::AlignTop);
    grid->addWidget(m_comments, 3, 1);

    // The two radio buttons share a parent and so exclude each other; only m_perSecond's toggle is
    // connected, which fires whenever either is chosen.
    m_typeBox = new QGroupBox(page);
    auto *types = new QHBoxLayout(m_typeBox);
    m_perSecond = new QRadioButton(m_typeBox);
    m_perSecond->setObjectName(QStringLiteral("rbTipAbonament1"));
    m_perKB = new QRadioButton(m_typeBox);
    m_perKB->setObjectName(QStringLiteral("rbTipAbonament2"));
    types->addWidget(m_perSecond);
    types->addWidget(m_perKB);
    types->addStretch();
    grid->addWidget(m_typeBox, 4, 0, 1, 2);

    m_currencyBox = new QGroupBox(page);
    auto *cur = new QGridLayout(m_currencyBox);
    // Editable list of the fixed currencies; NoInsert keeps typed text out of the list while it
    // still becomes the current text.
    const auto currencyList = [this](const char *name) {
        auto *c = new QComboBox(m_currencyBox);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        for (const char *text : kCurrencies)
            c->addItem(QString::fromLatin1(text));
        c->setMinimumContentsLength(20);
        return c;
    };
    m_displayCurrency = currencyList("cbMA");
    m_displayDecimals = spin(m_currencyBox, PlanRange::kDecimals, "edZecimaleMA");
    m_lbMA = new QLabel(m_currencyBox);
    m_lbMA->setBuddy(m_displayCurrency);
    m_lbDecimalsMA = new QLabel(m_currencyBox);
    cur->addWidget(m_lbMA, 0, 0);
    cur->addWidget(m_displayCurrency, 0, 1, 1, 3);
    cur->addWidget(m_displayDecimals, 0, 4);
    cur->addWidget(m_lbDecimalsMA, 0, 5);
    m_different = new QCheckBox(m_currencyBox);
    m_different->setObjectName(QStringLiteral("cbMCdifMA"));
    cur->addWidget(m_different, 1, 0, 1, 6);
    m_calcCurrency = currencyList("cbMC");
    m_calcDecimals = spin(m_currencyBox, PlanRange::kDecimals, "edZecimaleMC");
    m_lbDecimalsMC = new QLabel(m_currencyBox);
    cur->addWidget(m_calcCurrency, 2, 1, 1, 3);
    cur->addWidget(m_calcDecimals, 2, 4);
    cur->addWidget(m_lbDecimalsMC, 2, 5);
    m_lbRate = new QLabel(m_currencyBox);
    m_oneCalc = new QLineEdit(m_currencyBox);
    m_oneCalc->setObjectName(QStringLiteral("ed1MC"));
    // Read-only and skipped by focus: it only shows "1 " plus the calculation currency's code, set
    // by calcCurrencyChanged.
    m_oneCalc->setReadOnly(true);
    m_oneCalc->setFocusPolicy(Qt::NoFocus);
    m_equals = new QLabel(QStringLiteral("="), m_currencyBox);
    m_rate = new QLineEdit(m_currencyBox);
    m_rate->setObjectName(QStringLiteral("edParitate"));
    m_lbRate->setBuddy(m_rate);
    m_displayCode = new QLabel(m_currencyBox);
    m_displayCode->setObjectName(QStringLiteral("lbMA"));
    cur->addWidget(m_lbRate, 3, 0);
    cur->addWidget(m_oneCalc, 3, 1);
    cur->addWidget(m_equals, 3, 2);
    cur->addWidget(m_rate, 3, 3);
    cur->addWidget(m_displayCode, 3, 4, 1, 2);
    m_includeVat = new QCheckBox(m_currencyBox);
    m_includeVat->setObjectName(QStringLiteral("cbIncludeTVA"));
    m_vat = spin(m_currencyBox, PlanRange::kVat, "edTVA");
    m_vat->setSuffix(QStringLiteral(" %"));
    // Capped at twice its natural width so the grid column does not stretch it.
    m_vat->setMaximumWidth(m_vat->sizeHint().width() * 2);
    cur->addWidget(m_includeVat, 4, 0);
    cur->addWidget(m_vat, 4, 1);
    m_takeRate = new QCheckBox(m_currencyBox);
    m_takeRate->setObjectName(QStringLiteral("cbIaCurs"));
    cur->addWidget(m_takeRate, 5, 0, 1, 6);
    cur->setColumnStretch(3, 1);
    grid->addWidget(m_currencyBox, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    // Line edits report textEdited only for user typing, so fill's setText calls do not count; the
    // comments box has only textChanged, and setModified's m_filling check covers fill there.
    const auto changed = [this] { setModified(); };
    for (QLineEdit *e : {m_provider, m_description, m_author})
        connect(e, &QLineEdit::textEdited, this, changed);
    connect(m_comments, &QPlainTextEdit::textChanged, this, changed);
    connect(m_perSecond, &QRadioButton::toggled, this, [this] { typeChanged(); });
    connect(m_displayCurrency, &QComboBox::currentTextChanged, this,
            [this] { displayCurrencyChanged(); });
    connect(m_calcCurrency, &QComboBox::currentTextChanged, this,
            [this] { calcCurrencyChanged(); });
    // With a single currency, the calculation decimals copy the display decimals as they change.
    connect(m_displayDecimals, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_different->isChecked())
            m_calcDecimals->setValue(v);
        setModified();
    });
    connect(m_calcDecimals, &QSpinBox::valueChanged, this, changed);
    connect(m_different, &QCheckBox::toggled, this, [this] { differentCurrencyToggled(); });
    // m_goodRate keeps the last text that parsed, so document can still be built while the field
    // shows bad text; the red mark stops a save until the text parses.
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString &text) {
        double v = 0;
        const bool ok = ParseRealLenient(text, &v);
        if (ok)
            m_goodRate = v;
        mark(m_rate, ok ? QString() : T("ID_NOT_A_NUMBER").arg(text));
        setModified();
    });
    // The VAT percentage can be edited only while VAT is included, but its value is stored in the
    // document either way.
    connect(m_includeVat, &QCheckBox::toggled, this, [this](bool on) {
        m_vat->setEnabled(on);
        setModified();
    });
    connect(m_vat, &QSpinBox::valueChanged, this, changed);
    connect(m_takeRate, &QCheckBox::toggled, this, changed);
    return page;
}

// Builds the subscription fields; whether the included-time spins or the included-KB field show is
// decided later by typeChanged.
QWidget *TWirepennyTEMF::buildSubscriptionPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // Fields keep their natural width instead of stretching across the page.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    const auto label = [page](QWidget *buddy) {
        auto *l = new QLabel(page);
        l->setBuddy(buddy);
        return l;
    };
    m_invoiceDay = spin(page, PlanRange::kInvoicingDay, "sbInvoiceDay");
    m_price = new QLineEdit(page);
    m_price->setObjectName(QStringLiteral("edPretAbonament"));
    m_hours = spin(page, PlanRange::kIncludedHours, "sbOre");
    m_minutes = spin(page, PlanRange::kIncludedMinutes, "sbMin");
    m_seconds = spin(page, PlanRange::kIncludedSeconds, "sbSec");
    m_kb = new QLineEdit(page);
    m_kb->setObjectName(QStringLiteral("edKBInclusi"));
    m_lbInvoiceDay = label(m_invoiceDay);
    m_lbPrice = label(m_price);
    m_lbHours = label(m_hours);
    m_lbMinutes = label(m_minutes);
    m_lbSeconds = label(m_seconds);
    m_lbKB = label(m_kb);
    form->addRow(m_lbInvoiceDay, m_invoiceDay);
    form->addRow(m_lbPrice, m_price);
    form->addRow(m_lbHours, m_hours);
    form->addRow(m_lbMinutes, m_minutes);
    form->addRow(m_lbSeconds, m_seconds);
    form->addRow(m_lbKB, m_kb);
    m_notePrice = new QLabel(page);
    m_notePrice->setWordWrap(true);
    form->addRow(m_notePrice);
    m_noteKB = new QLabel(page);
    m_noteKB->setWordWrap(true);
    form->addRow(m_noteKB);

    const auto changed = [this] { setModified(); };
    for (QSpinBox *s : {m_invoiceDay, m_hours, m_minutes, m_seconds})
        connect(s, &QSpinBox::valueChanged, this, changed);
    // As with the rate: the last parsable price stays in m_goodPrice while the typed text is
    // flagged.
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString &text) {
        double v = 0;
        const bool ok = ParseRealLenient(text, &v);
        if (ok)
            m_goodPrice = v;
        mark(m_price, ok ? QString() : T("ID_NOT_A_NUMBER").arg(text));
        setModified();
    });
    // Included KB must be a whole number: "1.5" fails parseInteger, keeps the previous m_goodKB
    // and marks the field.
    connect(m_kb, &QLineEdit::textEdited, this, [this](const QString &text) {
        qint64 v = 0;
        const bool ok = parseInteger(text, &v);
        if (ok)
            m_goodKB = v;
        mark(m_kb, ok ? QString() : T("ID_NOT_AN_INTEGER").arg(text));
        setModified();
    });
    return page;
}

// Builds the tab pair of trees for weekdays and special days, the side panel that edits the
// selected node, and the preview group; panel edits are written straight back into the selected
// tree item.
QWidget *TWirepennyTEMF::buildDaysPage()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    m_dayTabs = new QTabWidget(page);
    m_dayTabs->setObjectName(QStringLiteral("pcZile"));
    // Both trees get the same custom menu, the same selection handler and the three tree actions,
    // whose shortcuts work there because the actions are added to the tree.
    const auto tree = [this](const char *name) {
        auto *t = new QTreeWidget(m_dayTabs);
        t->setObjectName(QLatin1String(name));
        t->setHeaderHidden(true);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        t->addActions({m_addBand, m_addSpecial, m_delete});
        connect(t, &QTreeWidget::customContextMenuRequested, this,
                [this, t](const QPoint &pos) { treeMenu(t, pos); });
        connect(t, &QTreeWidget::currentItemChanged, this, [this] { treeSelectionChanged(); });
        return t;
    };
    m_week = tree("tvNorm");
    m_special = tree("tvSpec");
    m_dayTabs->addTab(m_week, QString());
    m_dayTabs->addTab(m_special, QString());
    // Switching tabs changes which tree selectedItem reads, so the panels and the commands are
    // refreshed as well.
    connect(m_dayTabs, &QTabWidget::currentChanged, this, [this] { treeSelectionChanged(); });
    row->addWidget(m_dayTabs, 2);

    auto *side = new QWidget(page);
    auto *right = new QVBoxLayout(side);
    right->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    const auto button = [side](const char *name) {
        auto *b = new QPushButton(side);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_btnAddBand = button("btnAddBand");
    m_btnAddSpecial = button("btnAddSpecial");
    m_btnDelete = button("btnDelete");
    connect(m_btnAddBand, &QPushButton::clicked, this, [this] { addBand(); });
    connect(m_btnAddSpecial, &QPushButton::clicked, this, [this] { addSpecialDay(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    buttons->addWidget(m_btnAddBand);
    buttons->addWidget(m_btnAddSpecial);
    buttons->addWidget(m_btnDelete);
    buttons->addStretch();
    right->addLayout(buttons);

    m_bandBox = new QGroupBox(side);
    m_bandBox->setObjectName(QStringLiteral("gbInterval"));
    auto *band = new QGridLayout(m_bandBox);
    m_bandDesc = new QLineEdit(m_bandBox);
    m_bandDesc->setObjectName(QStringLiteral("edDescriereInterval"));
    m_start = new QTimeEdit(m_bandBox);
    m_start->setObjectName(QStringLiteral("dtpInceput"));
    m_end = new QTimeEdit(m_bandBox);
    m_end->setObjectName(QStringLiteral("dtpSfarsit"));
    for (QTimeEdit *t : {m_start, m_end})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Period and value are free text rather than spin boxes, so text that does not parse can be
    // kept on the band as invalid until it is corrected.
    m_period = new QLineEdit(m_bandBox);
    m_period->setObjectName(QStringLiteral("edPerTaxare"));
    m_value = new QLineEdit(m_bandBox);
    m_value->setObjectName(QStringLiteral("edValoareImpuls"));
    m_colour = new ColourSwatch(m_bandBox);
    m_colour->setObjectName(QStringLiteral("shCuloare"));
    m_colour->setMinimumSize(40, 20);
    m_colourButton = new QPushButton(QStringLiteral("..."), m_bandBox);
    m_colourButton->setObjectName(QStringLiteral("btnCuloare"));
    m_lbBandDesc = new QLabel(m_bandBox);
    m_lbBandDesc->setBuddy(m_bandDesc);
    m_lbStart = new QLabel(m_bandBox);
    m_lbStart->setBuddy(m_start);
    m_lbEnd = new QLabel(m_bandBox);
    m_lbEnd->setBuddy(m_end);
    m_lbEvery = new QLabel(m_bandBox);
    m_lbEvery->setBuddy(m_period);
    m_lbUnit = new QLabel(m_bandBox);
    m_lbCharge = new QLabel(m_bandBox);
    m_lbColour = new QLabel(m_bandBox);
    m_lbColour->setBuddy(m_colourButton);
    band->addWidget(m_lbBandDesc, 0, 0);
    band->addWidget(m_bandDesc, 0, 1, 1, 3);
    band->addWidget(m_lbStart, 1, 0);
    band->addWidget(m_start, 1, 1);
    band->addWidget(m_lbEnd, 1, 2);
    band->addWidget(m_end, 1, 3);
    band->addWidget(m_lbEvery, 2, 0);
    band->addWidget(m_period, 2, 1);
    band->addWidget(m_lbUnit, 2, 2, 1, 2);
    band->addWidget(m_lbCharge, 3, 0);
    band->addWidget(m_value, 3, 1);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colour);
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();
    band->addWidget(m_lbColour, 4, 0);
    band->addLayout(colourRow, 4, 1, 1, 3);
    band->setColumnStretch(1, 1);
    band->setColumnStretch(3, 1);
    right->addWidget(m_bandBox);

    m_specialBox = new QGroupBox(side);
    m_specialBox->setObjectName(QStringLiteral("gbZiSpeciala"));
    auto *specialGrid = new QGridLayout(m_specialBox);
    m_specDesc = new QLineEdit(m_specialBox);
    m_specDesc->setObjectName(QStringLiteral("edDescriereZi"));
    m_date = new QDateEdit(m_specialBox);
    m_date->setObjectName(QStringLiteral("dtpData"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_everyYear = new QCheckBox(m_specialBox);
    m_everyYear->setObjectName(QStringLiteral("cbFiecareAn"));
    m_lbSpecDesc = new QLabel(m_specialBox);
    m_lbSpecDesc->setBuddy(m_specDesc);
    m_lbDate = new QLabel(m_specialBox);
    m_lbDate->setBuddy(m_date);
    specialGrid->addWidget(m_lbSpecDesc, 0, 0);
    specialGrid->addWidget(m_specDesc, 0, 1);
    specialGrid->addWidget(m_lbDate, 1, 0);
    specialGrid->addWidget(m_date, 1, 1);
    specialGrid->addWidget(m_everyYear, 2, 1);
    specialGrid->setColumnStretch(1, 1);
    right->addWidget(m_specialBox);

    // What a connection would cost under the plan as it stands, saved or not.
    m_previewBox = new QGroupBox(side);
    m_previewBox->setObjectName(QStringLiteral("gbPreview"));
    auto *preview = new QGridLayout(m_previewBox);
    m_moment = new QDateTimeEdit(m_previewBox);
    m_moment->setObjectName(QStringLiteral("dtpPreviewMoment"));
    m_moment->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_moment->setCalendarPopup(true);
    m_moment->setDateTime(dt::toQDateTime(Clock::now()));
    m_length = new QTimeEdit(m_previewBox);
    m_length->setObjectName(QStringLiteral("dtpPreviewLength"));
    m_length->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_length->setTime(QTime(1, 0));
    m_bytes = new QSpinBox(m_previewBox);
    m_bytes->setObjectName(QStringLiteral("sbPreviewKB"));
    m_bytes->setRange(0, std::numeric_limits<int>::max());
    m_bytes->setValue(1024);
    m_lbMoment = new QLabel(m_previewBox);
    m_lbMoment->setBuddy(m_moment);
    m_lbLength = new QLabel(m_previewBox);
    m_lbLength->setBuddy(m_length);
    m_lbBytes = new QLabel(m_previewBox);
    m_lbBytes->setBuddy(m_bytes);
    m_preview = new QLabel(m_previewBox);
    m_preview->setObjectName(QStringLiteral("lbPreview"));
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview->addWidget(m_lbMoment, 0, 0);
    preview->addWidget(m_moment, 0, 1);
    preview->addWidget(m_lbLength, 0, 2);
    preview->addWidget(m_length, 0, 3);
    preview->addWidget(m_lbBytes, 0, 4);
    preview->addWidget(m_bytes, 0, 5);
    preview->addWidget(m_preview, 1, 0, 1, 6);
    preview->setColumnStretch(1, 1);
    right->addWidget(m_previewBox);
    right->addStretch();
    // Single-shot with zero delay: many changes in one event pass restart it, but refreshPreview
    // runs once, after that pass.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(0);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { refreshPreview(); });
    const auto previewChanged = [this] { m_previewTimer->start(); };
    connect(m_moment, &QDateTimeEdit::dateTimeChanged, this, previewChanged);
    connect(m_length, &QTimeEdit::timeChanged, this, previewChanged);
    connect(m_bytes, &QSpinBox::valueChanged, this, previewChanged);
    // The side panel scrolls and takes three parts of the width to the trees' two.
    row->addWidget(scrolled(side), 3);

    // Every band field goes through bandEdited, which rebuilds the whole band from the panel; the
    // time pickers use timeChanged, so showBand's own writes are held back by m_filling.
    connect(m_bandDesc, &QLineEdit::textEdited, this, [this] { bandEdited(); });
    connect(m_start, &QTimeEdit::timeChanged, this, [this] { bandEdited(); });
    connect(m_end, &QTimeEdit::timeChanged, this, [this] { bandEdited(); });
    connect(m_period, &QLineEdit::textEdited, this, [this] { bandEdited(); });
    connect(m_value, &QLineEdit::textEdited, this, [this] { bandEdited(); });
    connect(m_colourButton, &QPushButton::clicked, this, [this] { chooseColour(); });
    connect(m_colour, &ColourSwatch::clicked, this, [this] { chooseColour(); });
    connect(m_specDesc, &QLineEdit::textEdited, this, [this] { specialEdited(); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { specialEdited(); });
    connect(m_everyYear, &QCheckBox::toggled, this, [this] { specialEdited(); });
    // Enter on a node goes to its fields.
    for (QTreeWidget *t : {m_week, m_special})
        connect(t, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
            if (item->data(0, BandRole).isValid())
                m_bandDesc->setFocus();
            else if (item->data(0, SpecialRole).isValid())
                m_specDesc->setFocus();
        });
    return page;
}

// Rewrites every visible text in the active language, relabels tree nodes whose text comes from
// the language (weekday names, bands, untitled special days), then refreshes the title line and
// the preview.
void TWirepennyTEMF::retranslate()
{
    // The title text carries a literal "%s" that is replaced by the version, not a %1 argument.
    m_title->setText(T("ID_TITLE").replace(QLatin1String("%s"), Identity::version()));
    m_fileMenu->setTitle(T("mnFile"));
    m_languageMenu->setTitle(T("mnLanguage"));
    m_helpMenu->setTitle(T("mnHelp"));
    m_new->setText(T("acNew"));
    m_open->setText(T("acOpen"));
    m_import->setText(T("acImportKppp"));
    m_save->setText(T("acSave"));
    m_saveAs->setText(T("acSaveAs"));
    m_exit->setText(T("acExit"));
    m_help->setText(T("acHelp"));
    m_languageButton->setText(T("acLanguage"));
    m_english->setText(T("acEnglish"));
    m_romana->setText(T("acRomana"));
    (LanguageSwitch::current() == Language::Romanian ? m_romana : m_english)->setChecked(true);
    m_addBand->setText(T("acAddBand"));
    m_addSpecial->setText(T("acAddSpecial"));
    m_delete->setText(T("acDelete"));
    m_btnAddBand->setText(T("acAddBand"));
    m_btnAddSpecial->setText(T("acAddSpecial"));
    m_btnDelete->setText(T("acDelete"));
    m_pages->setTabText(InfoPage, T("tsInfo"));
    m_pages->setTabText(DaysPage, T("tsDays"));
    m_pages->setTabText(SubscriptionPage, T("tsSubscription"));
    m_dayTabs->setTabText(0, T("tsWeekDays"));
    m_dayTabs->setTabText(1, T("tsSpecialDays"));

    m_lbProvider->setText(T("lbProvider"));
    m_lbDescriere->setText(T("lbDescriere"));
    m_lbRealizator->setText(T("lbRealizator"));
    m_lbComentarii->setText(T("lbComentarii"));
    m_typeBox->setTitle(T("gbTip"));
    m_perSecond->setText(T("rbTipAbonament1"));
    m_perKB->setText(T("rbTipAbonament2"));
    m_currencyBox->setTitle(T("gbMoneda"));
    m_lbMA->setText(T("lbMA"));
    m_lbDecimalsMA->setText(T("lbZecimale"));
    m_lbDecimalsMC->setText(T("lbZecimale"));
    m_different->setText(T("cbMCdifMA"));
    m_lbRate->setText(T("lbParitate"));
    m_includeVat->setText(T("cbIncludeTVA"));
    m_takeRate->setText(T("cbIaCurs"));

    m_lbInvoiceDay->setText(T("lbInvoiceDay"));
    m_lbPrice->setText(T("lbPretAbonament"));
    m_lbHours->setText(T("lbOre"));
    m_lbMinutes->setText(T("lbMin"));
    m_lbSeconds->setText(T("lbSec"));
    m_lbKB->setText(T("lbKBInclusi"));
    m_notePrice->setText(T("lbNotePrice"));
    m_noteKB->setText(T("lbNoteKB"));

    m_bandBox->setTitle(T("gbInterval"));
    m_lbBandDesc->setText(T("lbBandDesc"));
    m_lbStart->setText(T("lbInceput"));
    m_lbEnd->setText(T("lbSfarsit"));
    m_lbEvery->setText(T("lbEvery"));
    // The unit label follows the charging type, as in typeChanged.
    m_lbUnit->setText(m_perKB->isChecked() ? T("ID_KB_TRANSFERRED") : T("ID_SECONDS"));
    m_lbCharge->setText(T("lbCharge"));
    m_lbColour->setText(T("lbCuloare"));
    m_specialBox->setTitle(T("gbSpecial"));
    m_lbSpecDesc->setText(T("lbSpecDesc"));
    m_lbDate->setText(T("lbData"));
    m_everyYear->setText(T("cbFiecareAn"));

    // Weekday nodes are positional: node d shows ID_DAY_d for d from 0 to 6.
    for (int d = 0; d < m_week->topLevelItemCount() && d < 7; ++d)
        m_week->topLevelItem(d)->setText(
            0, T(QStringLiteral("ID_DAY_%1").arg(d).toLatin1().constData()));
    const auto relabel = [](QTreeWidgetItem *item) {
        if (item->data(0, BandRole).isValid())
            item->setText(0, bandLabel(item->data(0, BandRole).value<TPalier>()));
    };
    for (QTreeWidget *t : {m_week, m_special})
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = t->topLevelItem(i);
            if (top->data(0, SpecialRole).isValid() &&
                top->data(0, SpecialRole).value<TZiSpeciala>().Descriere.isEmpty())
                top->setText(0, T("ID_UNTITLED"));
            for (int j = 0; j < top->childCount(); ++j)
                relabel(top->child(j));
        }
    m_previewBox->setTitle(T("gbPreview"));
    m_lbMoment->setText(T("lbPreviewMoment"));
    m_lbLength->setText(T("lbPreviewLength"));
    m_lbBytes->setText(T("lbPreviewKB"));
    m_credit->setText(T("ID_CREDIT"));
    updateTitle();
    // refreshPreview needs the days page built; m_previewTimer being set is the sign that it is.
    if (m_previewTimer)
        refreshPreview();
}

// The info line shows the full path, the window title only the file name; Qt puts its modified
// mark where "[*]" stands when the window is modified.
void TWirepennyTEMF::updateTitle()
{
    const QString name = m_untitled ? T("ID_UNTITLED") : m_file;
    m_info->setText(T("ID_INFO").arg(name));
    const QString shown = m_untitled ? T("ID_UNTITLED") : QFileInfo(m_file).fileName();
    setWindowTitle(shown + QStringLiteral("[*] - WirepennyTE"));
}

void TWirepennyTEMF::setModified(bool modified)
{
    // Ignored while fill or a panel load writes controls, so loading never marks the plan changed.
    if (m_filling)
        return;
    setWindowModified(modified);
    // Each real change restarts the preview timer, so the preview follows the edited, unsaved
    // plan.
    if (m_previewTimer)
        m_previewTimer->start();
}

// Adds the seven weekday roots in order; their index is the day index that fill, document and
// showField rely on.
void TWirepennyTEMF::addWeekdayNodes()
{
    for (int d = 0; d < 7; ++d) {
        auto *item = new QTreeWidgetItem(m_week);
        item->setText(0, T(QStringLiteral("ID_DAY_%1").arg(d).toLatin1().constData()));
    }
}

QTreeWidgetItem *TWirepennyTEMF::addBandNode(QTreeWidgetItem *owner, const TPalier &band)
{
    auto *item = new QTreeWidgetItem(owner);
    item->setData(0, BandRole, QVariant::fromValue(band));
    item->setText(0, bandLabel(band));
    return item;
}

// Special days are always top-level nodes of m_special, and their bands become their children.
QTreeWidgetItem *TWirepennyTEMF::addSpecialNode(const TZiSpeciala &day)
{
    auto *item = new QTreeWidgetItem(m_special);
    item->setData(0, SpecialRole, QVariant::fromValue(day));
    item->setText(0, day.Descriere.isEmpty() ? T("ID_UNTITLED") : day.Descriere);
    return item;
}

// Loads a whole document into the controls. m_filling is held throughout so no handler marks the
// plan modified or overwrites linked fields. Afterwards the handlers are run once by hand so
// derived labels, enabled states and visibility match the new data, and the window ends
// unmodified.
void TWirepennyTEMF::fill(const PlanDocument &doc)
{
    m_filling = true;
    m_week->clear();
    m_special->clear();
    m_provider->setText(doc.provider);
    m_description->setText(doc.description);
    m_author->setText(doc.author);
    m_comments->setPlainText(doc.comments);
    (doc.type == PlanType::Traffic ? m_perKB : m_perSecond)->setChecked(true);
    m_different->setChecked(doc.differentCurrency);
    // The calculation currency is set directly, to the display value when there is only one
    // currency, because displayCurrencyChanged returns early while filling.
    m_calcCurrency->setCurrentText(doc.differentCurrency ? doc.calcCurrency : doc.displayCurrency);
    m_displayCurrency->setCurrentText(doc.displayCurrency);
    setSpin(m_displayDecimals, doc.displayDecimals, PlanRange::kDecimals);
    setSpin(m_calcDecimals, doc.differentCurrency ? doc.calcDecimals : doc.displayDecimals,
            PlanRange::kDecimals);
    // With one currency the stored rate is ignored and 1 is shown.
    m_goodRate = doc.differentCurrency ? doc.rate : 1.0;
    // Written with 15 significant digits in the locale's format, so the decimal mark matches what
    // ParseRealLenient is given when the user edits it.
    m_rate->setText(QLocale().toString(m_goodRate, 'g', 15));
    m_includeVat->setChecked(doc.includeVat);
    setSpin(m_vat, doc.vat, PlanRange::kVat);
    m_vat->setEnabled(doc.includeVat);
    m_takeRate->setChecked(doc.takeRate);
    setSpin(m_invoiceDay, doc.invoiceDay, PlanRange::kInvoicingDay);
    m_goodPrice = doc.subscriptionPrice;
    m_price->setText(QLocale().toString(doc.subscriptionPrice, 'g', 15));
    setSpin(m_hours, doc.includedHours, PlanRange::kIncludedHours);
    setSpin(m_minutes, doc.includedMinutes, PlanRange::kIncludedMinutes);
    setSpin(m_seconds, doc.includedSeconds, PlanRange::kIncludedSeconds);
    m_goodKB = doc.includedKB;
    m_kb->setText(QString::number(doc.includedKB));
    // Clears red marks left from the previous plan; the new texts all come from stored numbers.
    for (QWidget *w : {static_cast<QWidget *>(m_rate), static_cast<QWidget *>(m_price),
                       static_cast<QWidget *>(m_kb)})
        mark(w, {});
    addWeekdayNodes();
    // Bands are attached under weekday node d in their file order.
    for (int d = 0; d < 7; ++d)
        for (const TPalier &b : doc.days[d])
            addBandNode(m_week->topLevelItem(d), b);
    // specialBands is indexed like specialDays; value(i) gives an empty list when a day has no
    // entry.
    for (qsizetype i = 0; i < doc.specialDays.size(); ++i) {
        QTreeWidgetItem *day = addSpecialNode(doc.specialDays[i]);
        for (const TPalier &b : doc.specialBands.value(i))
            addBandNode(day, b);
    }
    // The handlers below run with m_filling cleared and call setModified, which is why
    // setWindowModified(false) comes after them.
    m_filling = false;
    displayCurrencyChanged();
    calcCurrencyChanged();
    differentCurrencyToggled();
    typeChanged();
    treeSelectionChanged();
    setWindowModified(false);
    refreshPreview();
}

void TWirepennyTEMF::newPlan()
{
    // NewPlanDocument is given the active language's default currency text.
    fill(NewPlanDocument(T("ID_DEFAULT_CURRENCY")));
    m_file.clear();
    m_untitled = true;
    updateTitle();
    m_dayTabs->setCurrentIndex(0);
    m_pages->setCurrentIndex(InfoPage);
    m_provider->setFocus();
}

// Reads into a local document first, so a refused file leaves the current plan and its name as
// they were. NotValid and IncompatibleVersion show an error and return false; any other status
// loads the plan.
bool TWirepennyTEMF::openFile(const QString &path)
{
    PlanDocument doc;
    const PlanDocumentRead read = ReadPlanDocument(path, doc);
    if (read.status == PlanDocumentRead::NotValid) {
        MsgError(T("ID_FILE_NOT_VALID").arg(path));
        return false;
    }
    if (read.status == PlanDocumentRead::IncompatibleVersion) {
        MsgError(T("ID_INCOMPATIBLE_FILE_VERSION")
                     .arg(read.version, QString::fromLatin1(kPlanFormatVersion)));
        return false;
    }
    fill(doc);
    // Kept absolute, so later saves and the removal test in writeTo compare full paths.
    m_file = QFileInfo(path).absoluteFilePath();
    m_untitled = false;
    updateTitle();
    m_pages->setCurrentIndex(InfoPage);
    return true;
}

void TWirepennyTEMF::startWith(const QString &path)
{
    // Only the first call counts.
    if (m_started)
        return;
    m_started = true;
    // A file that cannot be opened leaves the new plan prepared; nothing is created.
    if (!path.isEmpty())
        openFile(path);
}

// Builds a document from the controls and tree data without checking them: text fields that did
// not parse give their last good value, and flagged bands give the fields they last held.
PlanDocument TWirepennyTEMF::document() const
{
    PlanDocument d;
    d.provider = m_provider->text();
    d.description = m_description->text();
    d.author = m_author->text();
    d.comments = m_comments->toPlainText();
    d.type = m_perKB->isChecked() ? PlanType::Traffic : PlanType::Time;
    d.displayCurrency = m_displayCurrency->currentText();
    d.displayDecimals = m_displayDecimals->value();
    d.differentCurrency = m_different->isChecked();
    // With one currency the calculation currency, decimals and rate mirror the display side and 1.
    d.calcCurrency = d.differentCurrency ? m_calcCurrency->currentText() : d.displayCurrency;
    d.calcDecimals = d.differentCurrency ? m_calcDecimals->value() : d.displayDecimals;
    d.rate = d.differentCurrency ? m_goodRate : 1.0;
    d.includeVat = m_includeVat->isChecked();
    d.vat = m_vat->value();
    d.takeRate = m_takeRate->isChecked();
    d.invoiceDay = m_invoiceDay->value();
    d.subscriptionPrice = m_goodPrice;
    // Only the included amount for the chosen charging type is read; the others stay as a
    // default-constructed PlanDocument has them.
    if (d.type == PlanType::Time) {
        d.includedHours = m_hours->value();
        d.includedMinutes = m_minutes->value();
        d.includedSeconds = m_seconds->value();
    } else {
        d.includedKB = m_goodKB;
    }
    const auto bands = [](const QTreeWidgetItem *owner) {
        TPalierList list;
        for (int i = 0; i < owner->childCount(); ++i)
            list.append(owner->child(i)->data(0, BandRole).value<TPalier>());
        return list;
    };
    // Weekday roots map to days[0..6] by position.
    for (int i = 0; i < 7 && i < m_week->topLevelItemCount(); ++i)
        d.days[i] = bands(m_week->topLevelItem(i));
    for (int i = 0; i < m_special->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *day = m_special->topLevelItem(i);
        d.specialDays.append(day->data(0, SpecialRole).value<TZiSpeciala>());
        d.specialBands.append(bands(day));
    }
    return d;
}

// Yes/no form of the first checks of checkFields: a red rate counts only with two currencies, a
// red KB field only for traffic charging, a red price always, and any band with entries in
// InvalidRole.
bool TWirepennyTEMF::hasInvalidField() const
{
    if (!m_rate->toolTip().isEmpty() && m_different->isChecked())
        return true;
    if (!m_price->toolTip().isEmpty() || (!m_kb->toolTip().isEmpty() && m_perKB->isChecked()))
        return true;
    for (QTreeWidget *t : {m_week, m_special})
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                if (!t->topLevelItem(i)->child(j)->data(0, InvalidRole).toMap().isEmpty())
                    return true;
    return false;
}

// Returns true only when the document may be written. Fields whose typed text did not parse are
// checked first, in page order, then ValidatePlanDocument's first problem. Each refusal brings the
// offending control into view, focuses it and shows one error.
bool TWirepennyTEMF::checkFields(const PlanDocument &doc)
{
    // Texts that are not numbers first: they are named as typed.
    const auto invalid = [this](QWidget *w, int page, QLabel *label) {
        m_pages->setCurrentIndex(page);
        w->setFocus();
        MsgError(T("ID_FIELD_INVALID").arg(plain(label->text()), w->toolTip()));
        return false;
    };
    if (m_different->isChecked() && !m_rate->toolTip().isEmpty())
        return invalid(m_rate, InfoPage, m_lbRate);
    if (!m_price->toolTip().isEmpty())
        return invalid(m_price, SubscriptionPage, m_lbPrice);
    if (m_perKB->isChecked() && !m_kb->toolTip().isEmpty())
        return invalid(m_kb, SubscriptionPage, m_lbKB);
    // Tab 0 is the weekday tree and tab 1 the special-day tree, matching m_dayTabs.
    for (int tab = 0; tab < 2; ++tab) {
        QTreeWidget *t = tab == 0 ? m_week : m_special;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = t->topLevelItem(i);
            for (int j = 0; j < top->childCount(); ++j) {
                const QVariantMap bad = top->child(j)->data(0, InvalidRole).toMap();
                if (bad.isEmpty())
                    continue;
                m_pages->setCurrentIndex(DaysPage);
                m_dayTabs->setCurrentIndex(tab);
                t->setCurrentItem(top->child(j));
                // When both band fields are bad, the period is reported first.
                const bool period = bad.contains(kPeriodKey);
                QLineEdit *field = period ? m_period : m_value;
                field->setFocus();
                // The message name joins the owning node's text, " / ", the band label, ": " and
                // the field's label without mnemonic or asterisks.
                const QString name = top->text(0) + QStringLiteral(" / ") + top->child(j)->text(0) +
                                     QStringLiteral(": ") +
                                     plain((period ? m_lbEvery : m_lbCharge)->text());
                MsgError(T("ID_FIELD_INVALID").arg(name, field->toolTip()));
                return false;
            }
        }
    }
    // Only the first problem is shown; its section and key are turned into a control by showField.
    const QList<PlanProblem> problems = ValidatePlanDocument(doc);
    if (problems.isEmpty())
        return true;
    showField(problems.first().section, problems.first().key);
    MsgError(T("ID_FIELD_INVALID").arg(problems.first().key, problems.first().text()));
    return false;
}

// Brings the control for a validation problem into view. Info and Abonament sections look the key
// up in the table; day sections pick a tree node from the numbers after underscores and then a
// panel field by key. An unknown key or index leaves focus where it was.
void TWirepennyTEMF::showField(const QString &section, const QString &key)
{
    const QHash<QString, QPair<QWidget *, int>> fields = {
        {QStringLiteral("Provider"), {m_provider, InfoPage}},
        {QStringLiteral("Descriere"), {m_description, InfoPage}},
        {QStringLiteral("Realizator"), {m_author, InfoPage}},
        {QStringLiteral("Comentarii"), {m_comments, InfoPage}},
        {QStringLiteral("Moneda afisare"), {m_displayCurrency, InfoPage}},
        {QStringLiteral("ZecimaleMA"), {m_displayDecimals, InfoPage}},
        {QStringLiteral("Moneda calcul"), {m_calcCurrency, InfoPage}},
        {QStringLiteral("ZecimaleMC"), {m_calcDecimals, InfoPage}},
        {QStringLiteral("Paritate"), {m_rate, InfoPage}},
        {QStringLiteral("TVA"), {m_vat, InfoPage}},
        {QStringLiteral("Zi facturare"), {m_invoiceDay, SubscriptionPage}},
        {QStringLiteral("Pret abonament"), {m_price, SubscriptionPage}},
        {QStringLiteral("Ore incluse"), {m_hours, SubscriptionPage}},
        {QStringLiteral("Minute incluse"), {m_minutes, SubscriptionPage}},
        {QStringLiteral("Secunde incluse"), {m_seconds, SubscriptionPage}},
        {QStringLiteral("KB inclusi"), {m_kb, SubscriptionPage}},
    };
    if (section == QLatin1String("Info") || section == QLatin1String("Abonament")) {
        const auto f = fields.value(key);
        if (f.first) {
            m_pages->setCurrentIndex(f.second);
            f.first->setFocus();
        }
        return;
    }
    // "Luni_2", "ZiSpeciala_1", "ZiSpeciala_1_0".
    m_pages->setCurrentIndex(DaysPage);
    const QStringList parts = section.split(QLatin1Char('_'));
    QTreeWidgetItem *item = nullptr;
    // A first part found in PlanKeys::daySections is a weekday whose position gives the weekday
    // node; anything else with an index is taken as a special day.
    const int day = int(PlanKeys::daySections().indexOf(parts.first()));
    if (day >= 0) {
        m_dayTabs->setCurrentIndex(0);
        item = m_week->topLevelItem(day);
        if (item && parts.size() > 1)
            item = item->child(parts[1].toInt());
    } else if (parts.size() > 1) {
        m_dayTabs->setCurrentIndex(1);
        item = m_special->topLevelItem(parts[1].toInt());
        if (item && parts.size() > 2)
            item = item->child(parts[2].toInt());
    }
    if (!item)
        return;
    // Setting the current item fires treeSelectionChanged, which loads the node into the panel
    // before a field is focused.
    currentTree()->setCurrentItem(item);
    QWidget *field = nullptr;
    if (key == QLatin1String("Descriere"))
        field = item->data(0, SpecialRole).isValid() ? m_specDesc : m_bandDesc;
    else if (key == QLatin1String("Inceput"))
        field = m_start;
    else if (key == QLatin1String("Sfarsit"))
        field = m_end;
    else if (key == kValueKey)
        field = m_value;
    else if (key == kPeriodKey)
        field = m_period;
    else if (key == QLatin1String("Culoare"))
        field = m_colourButton;
    else if (key == QLatin1String("Data"))
        field = m_date;
    if (field)
        field->setFocus();
}

// An untitled plan goes through Save As; otherwise the current file is rewritten with the same
// checks.
bool TWirepennyTEMF::save()
{
    if (m_untitled)
        return saveAs();
    return writeTo(m_file);
}

bool TWirepennyTEMF::saveAs()
{
    const PlanDocument doc = document();
    // Checked before the name is asked, so a field that cannot be saved costs no dialog.
    if (!checkFields(doc))
        return false;
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.title = T("ID_SAVE_TITLE");
    request.folder = m_untitled ? Paths::planFolder() : QFileInfo(m_file).absolutePath();
    // Proposes the current file's name as PlanSaveTarget maps it, in the current file's folder.
    request.fileName = m_untitled ? QString() : QFileInfo(PlanSaveTarget(m_file)).fileName();
    request.filters = {T("ID_FILTER_PLANS"), T("ID_FILTER_ALL")};
    // finalName lets the dialog apply PlanSaveTarget to the chosen name.
    request.finalName = [](const QString &chosen) { return PlanSaveTarget(chosen); };
    const QString path = AskFileName(request);
    if (path.isEmpty())
        return false;
    return writeTo(path);
}

// Checks the fields, shows up to 15 of CheckPlan's warnings and lets the user save anyway or stop,
// writes to PlanSaveTarget(chosen), and on success makes that file current and clears the modified
// mark. Every failure returns false and keeps the current name.
bool TWirepennyTEMF::writeTo(const QString &chosen)
{
    const PlanDocument doc = document();
    if (!checkFields(doc))
        return false;
    const QStringList problems = CheckPlan(ToPlanData(doc));
    if (!problems.isEmpty()) {
        constexpr int kShown = 15;
        // With 20 problems, lines holds the first 15 and one more line counting the other 5.
        QStringList lines = problems.mid(0, kShown);
        if (problems.size() > kShown)
            lines << T("ID_AND_MORE").arg(problems.size() - kShown);
        if (!AskWarningChoice(T("ID_PLAN_PROBLEMS").arg(lines.join(QLatin1Char('\n'))),
                              T("ID_SAVE_ANYWAY"), T("ID_CANCEL")))
            return false;
    }
    const QString target = PlanSaveTarget(chosen);
    QString error;
    if (!WritePlanDocument(doc, target, &error)) {
        MsgError(T("ID_SAVE_FAILED").arg(target, error));
        return false;
    }
    // An opened file of the older extension gives way to the one just written beside it.
    if (!m_untitled && m_file != target &&
        m_file.endsWith(QLatin1String(".wpt"), Qt::CaseInsensitive) &&
        PlanSaveTarget(m_file) == target)
        QFile::remove(m_file);
    // m_file changes only after a successful write, which the removal test above relies on to
    // still see the old name.
    m_file = QFileInfo(target).absoluteFilePath();
    m_untitled = false;
    setWindowModified(false);
    updateTitle();
    return true;
}

// Returns true when the caller may drop the current plan: nothing unsaved, the user chose Discard,
// or the chosen save succeeded. Cancel or a failed save returns false.
bool TWirepennyTEMF::confirmDiscard()
{
    if (!isWindowModified())
        return true;
    const QString name = m_untitled ? T("ID_UNTITLED") : QFileInfo(m_file).fileName();
    switch (AskSaveChanges(T("ID_SAVE_CHANGES").arg(name))) {
    case SaveAnswer::Save:
        return save();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        return false;
    }
    return false;
}

void TWirepennyTEMF::closeRequest()
{
    if (!isWindowModified()) {
        // Also ends a message box or dialog that is open now.
        QCoreApplication::exit(0);
        return;
    }
    // With unsaved changes, close goes through closeEvent and its question; posting it runs the
    // close from the event loop rather than inside the signal handler.
    QTimer::singleShot(0, this, [this] { close(); });
}

// Close, Exit and the window manager all arrive here; ignoring the event keeps the window and the
// program running.
void TWirepennyTEMF::closeEvent(QCloseEvent *event)
{
    if (confirmDiscard())
        event->accept();
    else
        event->ignore();
}

// Accepts the drag if any of its addresses is an existing local file; otherwise the drop is
// refused.
void TWirepennyTEMF::dragEnterEvent(QDragEnterEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
            event->acceptProposedAction();
            return;
        }
}

void TWirepennyTEMF::dropEvent(QDropEvent *event)
{
    // The first local file dropped; folders and remote addresses are not plans.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            continue;
        event->acceptProposedAction();
        const QString path = url.toLocalFile();
        // Posted so the question and the open run after the drop has finished, not inside the
        // drag's event handling.
        QTimer::singleShot(0, this, [this, path] {
            if (confirmDiscard())
                openFile(path);
        });
        return;
    }
}

// Updates the code shown after the rate; with one currency it also makes the calculation currency
// follow and resets the rate to 1.
void TWirepennyTEMF::displayCurrencyChanged()
{
    // Returns early during fill, which calls it afterwards.
    if (m_filling)
        return;
    const QString text = m_displayCurrency->currentText();
    m_displayCode->setText(CurrencyCode(text));
    if (!m_different->isChecked()) {
        // m_filling silences setModified in the handler the combo write triggers;
        // calcCurrencyChanged is then called directly.
        m_filling = true;
        m_calcCurrency->setCurrentText(text);
        // Written with setText, which does not fire the rate's textEdited handler, so m_goodRate
        // and the mark are reset here instead.
        m_rate->setText(QStringLiteral("1"));
        m_filling = false;
        m_goodRate = 1;
        mark(m_rate, {});
        calcCurrencyChanged();
    }
    setModified();
}

void TWirepennyTEMF::calcCurrencyChanged()
{
    // Shows "1 " followed by CurrencyCode of the calculation currency's text.
    m_oneCalc->setText(QStringLiteral("1 ") + CurrencyCode(m_calcCurrency->currentText()));
    setModified();
}

// Enables the calculation currency and rate rows only with two currencies; going back to one
// copies the display currency and decimals over, except during fill, which sets them itself.
void TWirepennyTEMF::differentCurrencyToggled()
{
    const bool on = m_different->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_calcCurrency, m_calcDecimals, m_lbDecimalsMC, m_lbRate,
                                          m_oneCalc, m_equals, m_rate, m_displayCode})
        w->setEnabled(on);
    if (!on && !m_filling) {
        // One currency: the calculation currency follows the display currency.
        m_calcCurrency->setCurrentText(m_displayCurrency->currentText());
        m_calcDecimals->setValue(m_displayDecimals->value());
    }
    setModified();
}

// Time plans show hours, minutes and seconds; traffic plans show included KB, its note and the
// preview's data amount. The band unit label changes with it.
void TWirepennyTEMF::typeChanged()
{
    const bool kb = m_perKB->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_lbHours, m_hours, m_lbMinutes, m_minutes,
                                                       m_lbSeconds, m_seconds})
        w->setVisible(!kb);
    for (QWidget *w : std::initializer_list<QWidget *>{m_lbKB, m_kb, m_noteKB})
        w->setVisible(kb);
    m_lbUnit->setText(kb ? T("ID_KB_TRANSFERRED") : T("ID_SECONDS"));
    m_lbBytes->setVisible(kb);
    m_bytes->setVisible(kb);
    setModified();
}

QTreeWidget *TWirepennyTEMF::currentTree() const
{
    // Tab 0 of m_dayTabs holds the weekday tree.
    return m_dayTabs->currentIndex() == 0 ? m_week : m_special;
}

QTreeWidgetItem *TWirepennyTEMF::selectedItem() const
{
    // The result is the visible tree's current item, or null when it has none.
    QTreeWidgetItem *item = currentTree()->currentItem();
    return item && item->isSelected() ? item : currentTree()->currentItem();
}

// Shows the band panel for a band node and the special-day panel for a special node, neither for a
// weekday node or no selection, loads the node into the shown panel and updates the commands.
void TWirepennyTEMF::treeSelectionChanged()
{
    QTreeWidgetItem *item = selectedItem();
    const bool band = item && item->data(0, BandRole).isValid();
    const bool special = item && item->data(0, SpecialRole).isValid();
    m_bandBox->setVisible(band);
    m_specialBox->setVisible(special);
    if (band)
        showBand(item);
    if (special) {
        // m_filling is saved and restored rather than cleared, since this can run while fill holds
        // it, for example when fill clears the trees.
        const bool was = m_filling;
        m_filling = true;
        const TZiSpeciala day = item->data(0, SpecialRole).value<TZiSpeciala>();
        m_specDesc->setText(day.Descriere);
        m_date->setDate(dt::toQDateTime(day.Data).date());
        m_everyYear->setChecked(day.FiecareAn);
        m_filling = was;
    }
    updateTreeCommands();
}

// Loads a band into the panel; fields recorded as invalid get their typed text and red mark back,
// so bad text survives moving to another node and back.
void TWirepennyTEMF::showBand(QTreeWidgetItem *item)
{
    const bool was = m_filling;
    m_filling = true;
    const TPalier b = item->data(0, BandRole).value<TPalier>();
    const QVariantMap bad = item->data(0, InvalidRole).toMap();
    m_bandDesc->setText(b.Descriere);
    m_start->setTime(timeFrom(b.Inceput));
    m_end->setTime(timeFrom(b.Sfarsit));
    // bad.value falls back to the stored number when the field has no invalid entry.
    m_period->setText(bad.value(kPeriodKey, QString::number(b.PerTaxare)).toString());
    m_value->setText(bad.value(kValueKey, QLocale().toString(b.ValoareImpuls, 'g', 15)).toString());
    mark(m_period,
         bad.contains(kPeriodKey)
             ? T("ID_NOT_A_PERIOD").arg(m_period->text(), PlanRange::text(PlanRange::kPeriod))
             : QString());
    mark(m_value, bad.contains(kValueKey) ? T("ID_NOT_A_NUMBER").arg(m_value->text()) : QString());
    m_colour->setColour(ColourFromOption(b.Culoare));
    m_filling = was;
}

// Rebuilds the selected band from every panel field on any single change: good numbers replace the
// stored ones and clear that field's invalid entry, while bad text is recorded in InvalidRole and
// leaves the stored number unchanged.
void TWirepennyTEMF::bandEdited()
{
    if (m_filling)
        return;
    QTreeWidgetItem *item = selectedItem();
    if (!item || !item->data(0, BandRole).isValid())
        return;
    TPalier b = item->data(0, BandRole).value<TPalier>();
    QVariantMap bad = item->data(0, InvalidRole).toMap();
    b.Descriere = m_bandDesc->text();
    // A stored end of exactly one day stays as it is until the picker changes.
    if (dt::secondOfDay(b.Inceput) % 86400 != m_start->time().msecsSinceStartOfDay() / 1000)
        b.Inceput = timeOf(m_start->time());
    if (dt::secondOfDay(b.Sfarsit) % 86400 != m_end->time().msecsSinceStartOfDay() / 1000)
        b.Sfarsit = timeOf(m_end->time());
    qint64 period = 0;
    // The period must be a whole number inside PlanRange::kPeriod; a number outside it is flagged
    // just like text.
    if (parseInteger(m_period->text(), &period) && PlanRange::kPeriod.contains(period)) {
        b.PerTaxare = qint32(period);
        bad.remove(kPeriodKey);
        mark(m_period, {});
    } else {
        bad.insert(kPeriodKey, m_period->text());
        mark(m_period,
             T("ID_NOT_A_PERIOD").arg(m_period->text(), PlanRange::text(PlanRange::kPeriod)));
    }
    double value = 0;
    if (ParseRealLenient(m_value->text(), &value)) {
        b.ValoareImpuls = value;
        bad.remove(kValueKey);
        mark(m_value, {});
    } else {
        bad.insert(kValueKey, m_value->text());
        mark(m_value, T("ID_NOT_A_NUMBER").arg(m_value->text()));
    }
    // Both roles are written back each time, and the tree label follows the description.
    item->setData(0, BandRole, QVariant::fromValue(b));
    item->setData(0, InvalidRole, bad);
    item->setText(0, bandLabel(b));
    setModified();
}

// Copies all three panel fields into the selected special day; the date is stored through
// dt::encodeDate.
void TWirepennyTEMF::specialEdited()
{
    if (m_filling)
        return;
    QTreeWidgetItem *item = selectedItem();
    if (!item || !item->data(0, SpecialRole).isValid())
        return;
    TZiSpeciala day = item->data(0, SpecialRole).value<TZiSpeciala>();
    day.Descriere = m_specDesc->text();
    const QDate d = m_date->date();
    day.Data = dt::encodeDate(d.year(), d.month(), d.day());
    day.FiecareAn = m_everyYear->isChecked();
    item->setData(0, SpecialRole, QVariant::fromValue(day));
    item->setText(0, day.Descriere.isEmpty() ? T("ID_UNTITLED") : day.Descriere);
    setModified();
}

void TWirepennyTEMF::chooseColour()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item || !item->data(0, BandRole).isValid())
        return;
    TPalier b = item->data(0, BandRole).value<TPalier>();
    // A cancelled colour dialog gives no value and changes nothing.
    const std::optional<int> colour = AskColour(T("ID_COLOUR_TITLE"), b.Culoare);
    if (!colour)
        return;
    b.Culoare = *colour;
    item->setData(0, BandRole, QVariant::fromValue(b));
    m_colour->setColour(ColourFromOption(b.Culoare));
    setModified();
}

// Adds a band under the selected weekday or special day, or under the parent of a selected band.
// It starts where the owner's last band ends, or at 0 when that end is 1 or more: a last Sfarsit
// of 0.5 gives Inceput 0.5.
void TWirepennyTEMF::addBand()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item)
        return;
    QTreeWidgetItem *owner = item->parent() ? item->parent() : item;
    TPalier band;
    // A new band is charged by the minute until the user says otherwise.
    band.PerTaxare = 60;
    if (owner->childCount() > 0) {
        const TPalier last =
            owner->child(owner->childCount() - 1)->data(0, BandRole).value<TPalier>();
        band.Inceput = last.Sfarsit >= 1.0 ? 0.0 : last.Sfarsit;
    }
    QTreeWidgetItem *node = addBandNode(owner, band);
    owner->setExpanded(true);
    // Selecting the new node loads it into the panel before focus moves there.
    currentTree()->setCurrentItem(node);
    m_bandDesc->setFocus();
    setModified();
}

// Switches to the special-day tab, adds a day dated today that does not repeat yearly, and selects
// it for editing.
void TWirepennyTEMF::addSpecialDay()
{
    m_pages->setCurrentIndex(DaysPage);
    m_dayTabs->setCurrentIndex(1);
    TZiSpeciala day;
    day.Data = dt::dateOf(Clock::now());
    day.FiecareAn = false;
    QTreeWidgetItem *node = addSpecialNode(day);
    m_special->setCurrentItem(node);
    m_specDesc->setFocus();
    setModified();
}

void TWirepennyTEMF::deleteSelected()
{
    QTreeWidgetItem *item = selectedItem();
    // Weekday nodes stay: the file's day sections follow their places.
    if (!item || (!item->data(0, BandRole).isValid() && !item->data(0, SpecialRole).isValid()))
        return;
    // Deleting the item also deletes its child bands; the selection handler then reloads the
    // panels for whatever became current.
    delete item;
    treeSelectionChanged();
    setModified();
}

// Add band needs any node; add special day only on the special tab; delete only on a band or
// special day. The buttons copy the actions' states, and the add-special button is hidden on the
// weekday tab.
void TWirepennyTEMF::updateTreeCommands()
{
    QTreeWidgetItem *item = selectedItem();
    const bool band = item && item->data(0, BandRole).isValid();
    const bool special = item && item->data(0, SpecialRole).isValid();
    const bool week = m_dayTabs->currentIndex() == 0;
    m_addBand->setEnabled(item != nullptr);
    m_addSpecial->setEnabled(!week);
    m_delete->setEnabled(band || special);
    m_btnAddBand->setEnabled(m_addBand->isEnabled());
    m_btnAddSpecial->setEnabled(m_addSpecial->isEnabled());
    m_btnDelete->setEnabled(m_delete->isEnabled());
    m_btnAddSpecial->setVisible(!week);
}

void TWirepennyTEMF::treeMenu(QTreeWidget *tree, const QPoint &pos)
{
    // A right-click selects the node under the cursor; on empty space in the special tree it
    // clears the selection so only add special day is offered, and on empty weekday space no menu
    // opens.
    if (QTreeWidgetItem *item = tree->itemAt(pos))
        tree->setCurrentItem(item);
    else if (tree == m_special)
        tree->setCurrentItem(nullptr);
    updateTreeCommands();
    // Built for each click from the window's actions, so their enabled states and shortcuts show
    // in the menu.
    QMenu menu(this);
    QTreeWidgetItem *item = tree->currentItem();
    if (tree == m_week) {
        if (!item)
            return;
        menu.addAction(m_addBand);
        if (item->data(0, BandRole).isValid())
            menu.addAction(m_delete);
    } else if (!item) {
        menu.addAction(m_addSpecial);
    } else {
        menu.addAction(m_delete);
        menu.addAction(m_addBand);
        if (item->data(0, SpecialRole).isValid())
            menu.addAction(m_addSpecial);
    }
    menu.exec(tree->viewport()->mapToGlobal(pos));
}

void TWirepennyTEMF::showHelp()
{
    // The shared help: the editor's section in the active language (English when that one is
    // missing), our own help window when the desktop has no opener for it.
    ShowHelp(this, T("ID_HELP_NOT_INSTALLED"));
}

void TWirepennyTEMF::tick()
{
    // Shows Clock::now's time in the locale's long format, once a second from the constructor's
    // timer.
    const QTime now = dt::toQDateTime(Clock::now()).time();
    m_clock->setText(QLocale().toString(now, QLocale::LongFormat));
}

void TWirepennyTEMF::importKppp()
{
    // Like Open, asks about unsaved changes first; the file dialog starts in the home folder.
    if (!confirmDiscard())
        return;
    const QString path = AskOpenFileName(T("ID_IMPORT_TITLE"), QDir::homePath(),
                                         {T("ID_FILTER_KPPP"), T("ID_FILTER_ALL")});
    if (path.isEmpty())
        return;
    importKpppFile(path);
}

bool TWirepennyTEMF::importKpppFile(const QString &path)
{
    const KpppImport imported = ImportKpppRules(path, dt::decodeDate(Clock::now()).year);
    // A refused import lists every error and leaves the current plan untouched.
    if (!imported.ok) {
        MsgError(T("ID_IMPORT_REFUSED").arg(imported.errors.join(QLatin1Char('\n'))));
        return false;
    }
    // A new plan, not saved yet: Save asks for its name.
    fill(imported.doc);
    m_file.clear();
    m_untitled = true;
    updateTitle();
    // Marked modified after fill cleared the mark, so closing asks to save the imported plan.
    setModified();
    m_pages->setCurrentIndex(InfoPage);
    // Rules that could not be carried over are listed once the plan is shown.
    if (!imported.leftOut.isEmpty())
        MsgWarning(T("ID_IMPORT_LEFT_OUT").arg(imported.leftOut.join(QLatin1Char('\n'))));
    return true;
}

// Prices one connection under the plan as now edited, unsaved and possibly invalid, from the
// chosen moment with the chosen length and data amount. Shows either the first moment no band
// covers or the band name, impulse count and both cost texts.
void TWirepennyTEMF::refreshPreview()
{
    const QDateTime moment = m_moment->dateTime();
    const TDateTime from = dt::fromQDateTime(moment);
    // Length in whole seconds; the time picker stops at 23:59:59, so at most 86399.
    const qint64 seconds = m_length->time().msecsSinceStartOfDay() / 1000;
    const PricePreview p =
        PreviewPrice(ToPlanData(document()), from, seconds, quint64(m_bytes->value()) * 1024);
    if (!p.covered) {
        const QDateTime at = dt::toQDateTime(p.uncovered);
        // dayOfWeek runs from 1 to 7, so minus one gives the ID_DAY_ index 0 to 6 used by the
        // weekday nodes.
        m_preview->setText(T("ID_PREVIEW_GAP")
                               .arg(T(QStringLiteral("ID_DAY_%1")
                                          .arg(at.date().dayOfWeek() - 1)
                                          .toLatin1()
                                          .constData()),
                                    at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        return;
    }
    m_preview->setText(T("ID_PREVIEW")
                           .arg(p.band.isEmpty() ? T("ID_UNTITLED") : p.band,
                                QString::number(p.impulses), p.costText, p.costMAText));
}

QString TWirepennyTEMF::previewText() const
{
    // Returns the preview text exactly as shown.
    return m_preview->text();
}
