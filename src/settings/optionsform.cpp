/*
 * Builds the options window: a page list beside a tab widget whose tab bar is hidden, with nine
 * pages laid out in code and every control given an object name. The settings store reaches the
 * controls through a WidgetControlHost, and retranslate looks captions up by those same names.
 * showOptions snapshots the options, writes them into the controls and shows the window. accept_
 * reads the controls back, saves the password, applies and saves, while reject and discardIfOpen
 * restore the snapshot. A dependency table enables controls by check box state, a password lock
 * gates the Security page, and a small dialog edits the start and end times of a password period.
 */
#include "settings/optionsform.h"

#include "common/dialogs.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/retranslate.h"
#include "common/sound.h"
#include "settings/catalogue.h"
#include "settings/colourswatch.h"
#include "settings/optionstexts.h"
#include "settings/password.h"
#include "settings/settings.h"
#include "windows/fadein.h"
#include "windows/placement.h"
#include "windows/windowdrag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// Order matches the order build adds the pages, because retranslate titles page-list row i and tab
// i from entry i. Each name is also that page's scroll-area object name and its caption key, so a
// new page goes into both places at the same position.
const char *const kPages[] = {"tabOptiuniGenerale", "tabConectare", "tabDeconectare",
                              "tabLimitaCost",      "tabInterfata", "tabOS",
                              "tabOreIncluse",      "tabEngine",    "tabSecuritate"};

// A check box enables the controls that only matter while it is ticked (and itself enabled).
// Rows run in order, so a box enabled by an earlier row passes its state on. An `inverse` row
// disables its controls while the box is ticked.
struct Dependency {
    // Object name of the check box whose state decides the row.
    const char *box;
    // When set, the controls are disabled while the box is ticked and otherwise keep whatever
    // enabled state earlier rows gave them; the box's own enabled state is not consulted.
    bool inverse;
    // Object names of the controlled widgets; a name with no widget is skipped.
    std::vector<const char *> controls;
};

// Sound check box -> its file box; the file box has a "..." and a ">" button named after it.
const std::vector<std::pair<const char *, const char *>> &soundRows()
{
    // Drives both the sound rows of the dependency table and the "..." / ">" connections in build,
    // so a sound row laid out with Page::sound but missing here gets neither.
    static const std::vector<std::pair<const char *, const char *>> rows = {
        {"cbIncarcaSunetLG", "edFisierSunetLG"},
        {"cbIncarcaSunetLR", "edFisierSunetLR"},
        {"cbIncarcaSunetLS", "edFisierSunetLS"},
        {"cbIncarcaSunetOnline", "edFisierSunetOnline"},
        {"cbIncarcaSunetOffline", "edFisierSunetOffline"},
        {"cbIncarcaSunetOreIncluse", "edFisierSunetOreIncluse"},
        {"cbIncarcaSunetLaConectare", "edFisierSunetLaConectare"},
        {"cbIncarcaSunetLaDeconectare", "edFisierSunetLaDeconectare"},
        {"cbSunetLaMinimizare", "edFisierSunetLaMinimizare"},
        {"cbSunetLaMaximizare", "edFisierSunetLaMaximizare"},
    };
    return rows;
}

// For "edFisierSunetLG" this gives "edFisierSunetLGBrowse"; Page::sound names the button with the
// same function, so both sides always agree.
QString browseName(const char *edit)
{
    return QString::fromLatin1(edit) + QStringLiteral("Browse");
}
// For "edFisierSunetLG" this gives "edFisierSunetLGPlay", matching the name Page::sound gives the
// play button.
QString playName(const char *edit)
{
    return QString::fromLatin1(edit) + QStringLiteral("Play");
}

// Built once on first use; the rows are read in list order by updateDependencies and by the signal
// hookup in build.
const std::vector<Dependency> &dependencies()
{
    static const std::vector<Dependency> rows = [] {
        // Order matters: each row reads whether its box is enabled, so rows that enable a box come
        // first. With cbLimitaCostTotal unticked, cbIncarcaSunetLG is disabled, and its later
        // sound row then disables the file box and buttons even while it is ticked. The inverse
        // cbCalculareAutomataLS row runs after cbLimitaCostSesiune, so edLS is enabled only when
        // the session box allows it and the automatic box is unticked.
        std::vector<Dependency> r = {
            {"cbSincronizareCeas", false, {"edIntervalSincronizareCeas"}},
            {"cbVerificareVersiuneNoua", false, {"edIntervalVerificareVersiuneNoua"}},
            {"cbAccesareSite", false, {"edIntervalAccesareSite"}},
            {"cbPing", false, {"edPing", "lbTarget", "cbAdresaPing"}},
            {"cbLimitaCostTotal",
             false,
             {"lbLG", "edLG", "lbLR", "edLR", "cbMesajLG", "cbIncarcaSunetLG", "cbDeconecteazaLG",
              "cbMesajLR", "cbIncarcaSunetLR", "cbDeconecteazaLR"}},
            {"cbLimitaCostSesiune",
             false,
             {"lbLS", "edLS", "cbCalculareAutomataLS", "cbFormulaCalculLS", "cbMesajLS",
              "cbIncarcaSunetLS", "cbDeconecteazaLS"}},
            {"cbCalculareAutomataLS", false, {"cbFormulaCalculLS"}},
            {"cbCalculareAutomataLS", true, {"edLS"}},
            {"cbAutoReconectareXSec", false, {"edAutoReconectareXSec"}},
            {"cbADInactivitate", false, {"edVADInactivitate"}},
            {"cbEfectFade", false, {"edDurataFade", "edTreaptaFade"}},
            {"cbTransparentaOS", false, {"TrackBar1", "lbTransparent", "lbOpaque"}},
            {"cbPlugAndPlay",
             false,
             {"cbCheckConnections", "edCheckConnections", "cbCheckNewOrLostConnections",
              "edCheckNewOrLostConnections"}},
            {"cbCheckConnections", false, {"edCheckConnections"}},
            {"cbCheckNewOrLostConnections", false, {"edCheckNewOrLostConnections"}},
        };
        // The sound rows come after the rows that enable their check boxes.
        for (const auto &[box, edit] : soundRows()) {
            // Dependency holds only raw char pointers, so the Latin-1 button names live in this
            // function-static vector for as long as the program runs.
            static std::vector<QByteArray> names;
            names.push_back(browseName(edit).toLatin1());
            names.push_back(playName(edit).toLatin1());
            // The sound box enables its file box and both buttons; the two names just pushed are
            // the last two entries.
            r.push_back({box,
                         false,
                         {edit, names[names.size() - 2].constData(), names.back().constData()}});
        }
        return r;
    }();
    return rows;
}

// Controls of the Security page that the password lock disables.
const char *const kLocked[] = {"cbSetariMultiUser",
                               "cbForceRun",
                               "lbAskFor",
                               "cbPassOnRun",
                               "cbPassOnDeleteDBRecs",
                               "cbPassOnConnect",
                               "cbPassOnShowConnectionPass",
                               "rbPassOnConnect1",
                               "rbPassOnConnect2",
                               "lbAutoDisconnect",
                               "edDisconnecIfPassWrong",
                               "lbAutoDisconnect2",
                               "lv",
                               "btnAdd",
                               "btnEdit",
                               "btnDelete"};

// A small builder: every widget is named, so the binding and the captions find it.
class Page {
public:
    // Lays widgets out on a grid owned by the page widget, one row per helper call. Column 3
    // stretches so that spanned rows keep their widgets to the left.
    Page(QWidget *page, QWidget *owner) : m_owner(owner), m_layout(new QGridLayout(page))
    {
        m_layout->setColumnStretch(3, 1);
        m_layout->setVerticalSpacing(4);
    }
    // The widget starts without a parent and gets one when a layout is installed on the page. Its
    // object name is what findChild, the settings binding and retranslate look for.
    template <class W> W *make(const char *name)
    {
        auto *w = new W;
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // Takes the next grid row, spanning four columns by default.
    QCheckBox *check(const char *name, int column = 0, int span = 4)
    {
        auto *c = make<QCheckBox>(name);
        m_layout->addWidget(c, m_row++, column, 1, span);
        return c;
    }
    // Word wrap lets long captions break across lines instead of widening the page.
    QLabel *label(const char *name, int column = 0, int span = 4)
    {
        auto *l = make<QLabel>(name);
        l->setWordWrap(true);
        m_layout->addWidget(l, m_row++, column, 1, span);
        return l;
    }
    // [box or label] [edit] [unit]
    QLineEdit *number(const char *lead, bool leadIsCheck, const char *edit, const char *unit,
                      int indent = 0)
    {
        QWidget *first = leadIsCheck ? static_cast<QWidget *>(make<QCheckBox>(lead))
                                     : static_cast<QWidget *>(make<QLabel>(lead));
        auto *e = make<QLineEdit>(edit);
        e->setMaximumWidth(90);
        auto *row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(first);
        row->addWidget(e);
        if (unit) {
            auto *u = new QLabel;
            u->setObjectName(QString::fromLatin1(unit));
            row->addWidget(u);
        }
        row->addStretch(1);
        // Only a label lead takes a buddy; a check box lead has its own shortcut.
        if (auto *l = qobject_cast<QLabel *>(first))
            l->setBuddy(e);
        m_layout->addLayout(row, m_row++, 0, 1, 4);
        return e;
    }
    // [label] [widget]
    void labelled(const char *label, QWidget *w, int indent = 0)
    {
        auto *l = make<QLabel>(label);
        l->setBuddy(w);
        auto *row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(l);
        row->addWidget(w, 1);
        m_layout->addLayout(row, m_row++, 0, 1, 4);
    }
    // [check] [file box] [...] [>]
    void sound(const char *box, const char *edit, int indent = 0)
    {
        auto *c = make<QCheckBox>(box);
        auto *e = make<QLineEdit>(edit);
        auto *browse = new QPushButton;
        browse->setObjectName(browseName(edit));
        browse->setProperty("caption", QStringLiteral("btnBrowse"));
        auto *play = new QPushButton;
        play->setObjectName(playName(edit));
        play->setProperty("caption", QStringLiteral("btnPlay"));
        for (QPushButton *b : {browse, play})
            b->setMaximumWidth(32);
        auto *row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(c);
        row->addWidget(e, 1);
        row->addWidget(browse);
        row->addWidget(play);
        m_layout->addLayout(row, m_row++, 0, 1, 4);
    }
    // Fixed 48x20 swatch with keyboard focus; build connects its clicked signal by finding every
    // ColourSwatch child.
    ColourSwatch *swatch(const char *label, const char *name)
    {
        auto *s = make<ColourSwatch>(name);
        s->setFixedSize(48, 20);
        s->setFocusPolicy(Qt::StrongFocus);
        auto *l = make<QLabel>(label);
        auto *row = new QHBoxLayout;
        row->addWidget(s);
        row->addWidget(l, 1);
        m_layout->addLayout(row, m_row++, 0, 1, 4);
        return s;
    }
    void add(QLayout *layout) { m_layout->addLayout(layout, m_row++, 0, 1, 4); }
    void add(QWidget *w) { m_layout->addWidget(w, m_row++, 0, 1, 4); }
    // A stretching row below the last one takes the spare height, so the rows stay packed at the
    // top of the page.
    void finish() { m_layout->setRowStretch(m_row, 1); }

private:
    QWidget *m_owner;
    QGridLayout *m_layout;
    // Next free grid row; each helper consumes exactly one.
    int m_row = 0;
};

// Entries start with empty text, and retranslate's setEntries fills them by index. The count here
// must match the ids listed there: 2 for cbFormulaCalculLS and 3 for cbHistMain and cbHistOS.
QComboBox *fixedCombo(const char *name, int entries)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < entries; ++i)
        c->addItem(QString());
    return c;
}

// NoInsert keeps typed text out of the list, so the choices stay a fixed set of suggestions while
// any text can be entered.
QComboBox *editableCombo(const char *name, const QStringList &choices)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->addItems(choices);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Keeps only the time of day of the TDateTime and formats it in the current locale's long time
// format.
QString longTime(TDateTime t)
{
    return QLocale().toString(dt::toQDateTime(dt::timeOf(t)).time(), QLocale::LongFormat);
}

} // namespace

// Caption of a period in the list, "start - end", both in the locale's long time format.
QString PeriodCaption(const TPasswordPeriod &p)
{
    return longTime(p.start) + QStringLiteral(" - ") + longTime(p.end);
}

// ---- The window ----

TOptionsForm::TOptionsForm(QWidget *parent, SettingsLoad load) : QDialog(parent)
{
    // The object name doubles as the caption key of the window title in retranslate.
    setObjectName(QStringLiteral("TOptionsForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Every control must exist before the host is created on the window and its tabs.
    build();
    m_host = std::make_unique<WidgetControlHost>(this, m_tabs);
    // The settings store and its files, then the stored language.
    if (load == SettingsLoad::FromFiles)
        LoadSettings();
    // The host is installed whether or not the files were loaded; the destructor removes it only
    // if it is still this one.
    Settings().SetControlHost(m_host.get());
    if (load == SettingsLoad::FromFiles)
        LanguageSwitch::set(LanguageSwitch::stored());
    m_tabs->setCurrentIndex(0);
    // Captions come only from retranslate; build leaves every text empty.
    FollowLanguage(this, [this] { retranslate(); });
    FadeIn::attach(this);
    // Dragged also by its background, as the other windows of the program.
    WindowDrag::install(this);
}

// Clears the store's control host only while it still points at this window's host, leaving a host
// installed by another window in place. SettingsCreated() is tested before Settings() is called.
TOptionsForm::~TOptionsForm()
{
    if (SettingsCreated() && Settings().ControlHost() == m_host.get())
        Settings().SetControlHost(nullptr);
}

// The scroll area gets the page name, which showOptions and pageChanged compare against. The tab
// text stays empty until retranslate, and the inner widget is returned for Page to lay out into.
QWidget *TOptionsForm::page(const char *name)
{
    // Each page scrolls when the screen is too small for it.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    scroll->setWidget(inner);
    m_tabs->addTab(scroll, QString());
    return inner;
}

void TOptionsForm::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("lstPages"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pcOptiuni"));
    // The tab bar is hidden because the page list on the left chooses the page.
    m_tabs->tabBar()->hide();
    m_tabs->setDocumentMode(true);
    middle->addWidget(m_pageList);
    middle->addWidget(m_tabs, 1);
    outer->addLayout(middle, 1);

    // General options
    {
        Page p(page("tabOptiuniGenerale"), this);
        p.check("cbAutoStart");
        p.check("cbPornireTray");
        p.number("cbSincronizareCeas", true, "edIntervalSincronizareCeas", "lbDays");
        p.labelled("lbTimeServer", editableCombo("cbTimeServers", TimeServerChoices()), 24);
        p.number("cbVerificareVersiuneNoua", true, "edIntervalVerificareVersiuneNoua", "lbDays");
        // Also the address of "Check for a new version...", so it stays enabled.
        p.labelled("lbURLVersiuneNoua", p.make<QLineEdit>("edURLVersiuneNoua"), 24);
        p.number("cbAccesareSite", true, "edIntervalAccesareSite", "lbDays");
        p.number("cbPing", true, "edPing", "lbPingSeconds");
        p.labelled("lbTarget", editableCombo("cbAdresaPing", PingTargetChoices()), 24);
        p.labelled("lbServerCurs", p.make<QLineEdit>("edServerCurs"));
        p.label("lbRapoarte");
        p.labelled("lbServerSMTP", p.make<QLineEdit>("edServerSMTP"), 24);
        p.labelled("lbUtilizatorSMTP", p.make<QLineEdit>("edUtilizatorSMTP"), 24);
        p.check("cbContorizareDBSigura")->setMinimumWidth(0);
        p.finish();
    }
    // Connect
    {
        Page p(page("tabConectare"), this);
        p.number("lbNrRetryuriConectare", false, "edNrRetryuriConectare", nullptr);
        p.number("lbDelayReconectare", false, "edDelayReconectare", "lbMsec");
        p.check("cbAutoReconectare");
        p.number("cbAutoReconectareXSec", true, "edAutoReconectareXSec", "lbAutoReconectareXSec");
        p.check("cbConectareAutomata");
        p.sound("cbIncarcaSunetLaConectare", "edFisierSunetLaConectare");
        p.sound("cbIncarcaSunetLaDeconectare", "edFisierSunetLaDeconectare");
        p.label("lbDurataAutentificare");
        p.number("lbSecAuth", false, "edDurataAutentificare", "lbSec", 24);
        // A plain caption label used as the heading of the rows below it.
        p.label("gbOnline");
        p.check("cbBalloonTipOnline");
        p.sound("cbIncarcaSunetOnline", "edFisierSunetOnline");
        p.check("cbArataOSOnline");
        p.check("cbMinimizeazaMainWindowOnline");
        // These buttons call optional callbacks; updateCommandButtons enables each one only while
        // its callback is set.
        auto *buttons = new QHBoxLayout;
        for (const char *b : {"btnConnectionManager", "btnProgramsLaunched"}) {
            auto *button = new QPushButton;
            button->setObjectName(QString::fromLatin1(b));
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        p.add(buttons);
        p.finish();
    }
    // Disconnect
    {
        Page p(page("tabDeconectare"), this);
        p.check("cbConfirmareLaDeconectare");
        p.number("cbADInactivitate", true, "edVADInactivitate", "lbVADInactivitate");
        p.number("lbTimeoutAD", false, "edTimeoutAD", "lbSeconds");
        p.check("cbShutDownAD");
        p.label("gbOffline");
        p.check("cbBalloonTipOffline");
        p.sound("cbIncarcaSunetOffline", "edFisierSunetOffline");
        p.finish();
    }
    // Cost warning levels
    {
        Page p(page("tabLimitaCost"), this);
        // Puts the message and disconnect boxes on one indented row with the sound row below it.
        // retranslate gives every box of a family (for example cbMesajLG / LR / LS) the same
        // shared caption by prefix.
        auto reactions = [&p](const char *message, const char *sound, const char *file,
                              const char *disconnect) {
            auto *row = new QHBoxLayout;
            row->addSpacing(24);
            for (const char *n : {message, disconnect}) {
                auto *c = new QCheckBox;
                c->setObjectName(QString::fromLatin1(n));
                row->addWidget(c);
            }
            row->addStretch(1);
            p.add(row);
            p.sound(sound, file, 24);
        };
        p.check("cbLimitaCostTotal");
        p.number("lbLG", false, "edLG", nullptr, 24);
        reactions("cbMesajLG", "cbIncarcaSunetLG", "edFisierSunetLG", "cbDeconecteazaLG");
        p.number("lbLR", false, "edLR", nullptr, 24);
        reactions("cbMesajLR", "cbIncarcaSunetLR", "edFisierSunetLR", "cbDeconecteazaLR");
        p.check("cbLimitaCostSesiune");
        p.number("lbLS", false, "edLS", nullptr, 24);
        auto *formula = fixedCombo("cbFormulaCalculLS", 2);
        auto *calc = new QHBoxLayout;
        calc->addSpacing(24);
        // Built by hand rather than with p.check so that it shares its row with the formula combo.
        auto *auto_ = new QCheckBox;
        auto_->setObjectName(QStringLiteral("cbCalculareAutomataLS"));
        calc->addWidget(auto_);
        calc->addWidget(formula);
        calc->addStretch(1);
        p.add(calc);
        reactions("cbMesajLS", "cbIncarcaSunetLS", "edFisierSunetLS", "cbDeconecteazaLS");
        p.finish();
    }
    // Interface
    {
        Page p(page("tabInterfata"), this);
        p.check("cbEfectFade");
        p.number("lbDurataFade", false, "edDurataFade", "lbMsec", 24);
        p.number("lbTreaptaFade", false, "edTreaptaFade", nullptr, 24);
        p.labelled("lbHistMain", fixedCombo("cbHistMain", 3));
        p.swatch("lbSendColour", "shCuloareSendMainGraph");
        p.swatch("lbReceiveColour", "shCuloareReceiveMainGraph");
        p.sound("cbSunetLaMinimizare", "edFisierSunetLaMinimizare");
        p.sound("cbSunetLaMaximizare", "edFisierSunetLaMaximizare");
        p.finish();
    }
    // Online status
    {
        Page p(page("tabOS"), this);
        auto *grid = new QGridLayout;
        // Places a swatch and its label in two grid columns: column 0 uses grid columns 0 and 1,
        // column 1 uses 2 and 3. Grid column 3 stretches, taking the spare width.
        auto swatchAt = [grid](const char *label, const char *name, int row, int column) {
            auto *s = new ColourSwatch;
            s->setObjectName(QString::fromLatin1(name));
            s->setFixedSize(48, 20);
            s->setFocusPolicy(Qt::StrongFocus);
            auto *l = new QLabel;
            l->setObjectName(QString::fromLatin1(label));
            grid->addWidget(s, row, column * 2);
            grid->addWidget(l, row, column * 2 + 1);
        };
        swatchAt("lbCuloareOS", "shCuloareOS", 0, 0);
        swatchAt("lbCuloareDurata", "shCuloareDurata", 1, 0);
        swatchAt("lbCuloareSecundeRamase", "shCuloareSecundeRamase", 2, 0);
        swatchAt("lbCuloareVitezaCurenta", "shCuloareVitezaCurenta", 3, 0);
        swatchAt("lbCuloareCostVerde", "shCuloareCostVerdeOS", 0, 1);
        swatchAt("lbCuloareCostGalben", "shCuloareCostGalbenOS", 1, 1);
        swatchAt("lbCuloareCostRosu", "shCuloareCostRosuOS", 2, 1);
        // These labels reuse the names of the Interface page's labels, so both pages get the same
        // captions.
        swatchAt("lbSendColour", "shCuloareSendOSGraph", 3, 1);
        swatchAt("lbReceiveColour", "shCuloareReceiveOSGraph", 4, 1);
        grid->setColumnStretch(3, 1);
        p.add(grid);
        p.number("lbDigitsOS", false, "edDigitsOS", nullptr);
        p.check("cbTransparentaOS");
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("TrackBar1"));
        // 0 to 255 is the slider's range for the online status window's transparency.
        slider->setRange(0, 255);
        auto *trans = new QHBoxLayout;
        trans->addSpacing(24);
        auto *l1 = new QLabel;
        l1->setObjectName(QStringLiteral("lbTransparent"));
        auto *l2 = new QLabel;
        l2->setObjectName(QStringLiteral("lbOpaque"));
        trans->addWidget(l1);
        trans->addWidget(slider, 1);
        trans->addWidget(l2);
        p.add(trans);
        p.labelled("lbHistOS", fixedCombo("cbHistOS", 3));
        p.number("lbInaltimeGrafic", false, "edInaltimeGrafic", nullptr);
        p.check("cbSalveazaPozitieOS");
        p.check("cbOSOnTop");
        p.finish();
    }
    // Included hours
    {
        Page p(page("tabOreIncluse"), this);
        p.label("lbOreIncluse");
        p.check("cbMesajOreIncluse");
        p.sound("cbIncarcaSunetOreIncluse", "edFisierSunetOreIncluse");
        p.check("cbDeconecteazaOreIncluse");
        p.finish();
    }
    // Engine
    {
        Page p(page("tabEngine"), this);
        p.check("cbPlugAndPlay");
        p.number("cbCheckConnections", true, "edCheckConnections", "lbSeconds", 24);
        p.number("cbCheckNewOrLostConnections", true, "edCheckNewOrLostConnections", "lbSeconds",
                 24);
        // Item texts are fixed, never translated: setEntries is not called for this combo, and
        // retranslate sets text only on buttons and labels.
        auto *service = new QComboBox;
        service->setObjectName(QStringLiteral("cbServiciuDialUp"));
        service->addItems({QStringLiteral("auto"), QStringLiteral("networkmanager"),
                           QStringLiteral("pppd"), QStringLiteral("simulator")});
        p.labelled("lbServiciuDialUp", service);
        p.finish();
    }
    // Security
    {
        Page p(page("tabSecuritate"), this);
        m_password = new QLineEdit;
        m_password->setObjectName(QStringLiteral("edParola"));
        m_confirm = new QLineEdit;
        m_confirm->setObjectName(QStringLiteral("edVerParola"));
        for (QLineEdit *e : {m_password, m_confirm}) {
            e->setEchoMode(QLineEdit::Password);
            e->setMaximumWidth(220);
        }
        // Shown only while the Security page is unlocked. retranslate skips this label because
        // setting its text would replace its pixmap.
        m_unlockedMark = new QLabel;
        m_unlockedMark->setObjectName(QStringLiteral("imPassOK"));
        m_unlockedMark->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16));
        auto *boxes = new QGridLayout;
        auto *l1 = new QLabel;
        l1->setObjectName(QStringLiteral("lbParola"));
        l1->setBuddy(m_password);
        auto *l2 = new QLabel;
        l2->setObjectName(QStringLiteral("lbVerParola"));
        l2->setBuddy(m_confirm);
        boxes->addWidget(l1, 0, 0);
        boxes->addWidget(m_password, 0, 1);
        boxes->addWidget(l2, 1, 0);
        boxes->addWidget(m_confirm, 1, 1);
        boxes->addWidget(m_unlockedMark, 1, 2);
        boxes->setColumnStretch(3, 1);
        p.add(boxes);
        p.check("cbSetariMultiUser");
        p.check("cbForceRun");
        p.label("lbAskFor");
        auto *guards = new QGridLayout;
        guards->setContentsMargins(24, 0, 0, 0);
        int row = 0;
        for (const char *n : {"cbPassOnRun", "cbPassOnDeleteDBRecs", "cbPassOnShowConnectionPass",
                              "cbPassOnConnect"}) {
            auto *c = new QCheckBox;
            c->setObjectName(QString::fromLatin1(n));
            guards->addWidget(c, row++, 0, 1, 3);
        }
        // Both radio buttons end up with the same page widget as parent, so they exclude each
        // other. applySecurityLock enables the period list only while rbPassOnConnect2 is checked.
        auto *rb1 = new QRadioButton;
        rb1->setObjectName(QStringLiteral("rbPassOnConnect1"));
        auto *rb2 = new QRadioButton;
        rb2->setObjectName(QStringLiteral("rbPassOnConnect2"));
        auto *radios = new QHBoxLayout;
        radios->addSpacing(24);
        radios->addWidget(rb1);
        radios->addWidget(rb2);
        radios->addStretch(1);
        guards->addLayout(radios, row++, 0, 1, 3);
        auto *disc = new QHBoxLayout;
        disc->addSpacing(24);
        auto *ld = new QLabel;
        ld->setObjectName(QStringLiteral("lbAutoDisconnect"));
        auto *ed = new QLineEdit;
        ed->setObjectName(QStringLiteral("edDisconnecIfPassWrong"));
        ed->setMaximumWidth(70);
        ld->setBuddy(ed);
        auto *ld2 = new QLabel;
        ld2->setObjectName(QStringLiteral("lbAutoDisconnect2"));
        disc->addWidget(ld);
        disc->addWidget(ed);
        disc->addWidget(ld2);
        disc->addStretch(1);
        guards->addLayout(disc, row++, 0, 1, 3);
        p.add(guards);
        auto *listRow = new QHBoxLayout;
        listRow->addSpacing(48);
        // The list shows PasswordPeriods() and is rebuilt by fillPeriodList; its context menu is
        // handled in build.
        m_periods = new QListWidget;
        m_periods->setObjectName(QStringLiteral("lv"));
        m_periods->setMaximumHeight(90);
        m_periods->setContextMenuPolicy(Qt::CustomContextMenu);
        listRow->addWidget(m_periods, 1);
        auto *listButtons = new QVBoxLayout;
        for (const char *n : {"btnAdd", "btnEdit", "btnDelete"}) {
            auto *b = new QPushButton;
            b->setObjectName(QString::fromLatin1(n));
            listButtons->addWidget(b);
        }
        listButtons->addStretch(1);
        listRow->addLayout(listButtons);
        p.add(listRow);
        p.finish();
    }

    // OK, Cancel and "Load defaults" stay below the pages, always visible.
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QDialogButtonBox::Ok);
    auto *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // Empty text at first; retranslate captions it through the name btnLoadDefaults.
    auto *defaults = buttons->addButton(QString(), QDialogButtonBox::ResetRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    defaults->setObjectName(QStringLiteral("btnLoadDefaults"));
    ok->setDefault(true);
    outer->addWidget(buttons);
    // OK runs accept_, which may keep the window open; its bool result is not used here.
    connect(ok, &QPushButton::clicked, this, [this] { accept_(); });
    connect(cancel, &QPushButton::clicked, this, &TOptionsForm::reject);
    connect(defaults, &QPushButton::clicked, this, &TOptionsForm::loadDefaults);

    // The page list drives the pages.
    for (int i = 0; i < int(std::size(kPages)); ++i)
        m_pageList->addItem(QString());
    // List row and tab index are the same number; pageChanged moves the list back when the tab
    // changes by other means.
    connect(m_pageList, &QListWidget::currentRowChanged, m_tabs, &QTabWidget::setCurrentIndex);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TOptionsForm::pageChanged);

    // Dependencies: any box of the table re-runs the whole table.
    for (const Dependency &d : dependencies())
        if (auto *c = findChild<QCheckBox *>(QString::fromLatin1(d.box)))
            connect(c, &QCheckBox::toggled, this, &TOptionsForm::updateDependencies,
                    Qt::UniqueConnection);
    // The automatic daily level needs the red level.
    connect(findChild<QCheckBox *>(QStringLiteral("cbCalculareAutomataLS")), &QCheckBox::toggled,
            this, [this](bool on) {
                if (on)
                    findChild<QCheckBox *>(QStringLiteral("cbLimitaCostTotal"))->setChecked(true);
            });
    // Sounds: "..." chooses a file, ">" plays it.
    for (const auto &[box, edit] : soundRows()) {
        auto *e = findChild<QLineEdit *>(QString::fromLatin1(edit));
        connect(findChild<QPushButton *>(browseName(edit)), &QPushButton::clicked, this,
                [this, e] { chooseSound(e); });
        connect(findChild<QPushButton *>(playName(edit)), &QPushButton::clicked, this,
                [e] { PlaySoundFile(e->text()); });
    }
    // Colours.
    const QList<ColourSwatch *> swatches = findChildren<ColourSwatch *>();
    for (ColourSwatch *s : swatches) {
        const QString name = s->objectName();
        connect(s, &ColourSwatch::clicked, this, [this, name] { chooseColour(name); });
    }
    // Live preview of the online status window's transparency.
    auto preview = [this] {
        if (previewOnlineStatus && isVisible())
            previewOnlineStatus();
    };
    connect(findChild<QCheckBox *>(QStringLiteral("cbTransparentaOS")), &QCheckBox::toggled, this,
            preview);
    connect(findChild<QSlider *>(QStringLiteral("TrackBar1")), &QSlider::valueChanged, this,
            preview);
    // Buttons that mirror the main window's commands.
    connect(findChild<QPushButton *>(QStringLiteral("btnConnectionManager")), &QPushButton::clicked,
            this, [this] {
                if (connectionManager)
                    connectionManager();
            });
    connect(findChild<QPushButton *>(QStringLiteral("btnProgramsLaunched")), &QPushButton::clicked,
            this, [this] {
                if (programsLaunched)
                    programsLaunched();
            });

    // Security page.
    m_confirmCheck = new QTimer(this);
    m_confirmCheck->setSingleShot(true);
    m_confirmCheck->setInterval(300);
    connect(m_confirmCheck, &QTimer::timeout, this, [this] {
        m_confirmMatches = CheckPassword(m_confirm->text());
        evaluateLock(true);
    });
    // textEdited fires only on user typing. Confirm is cleared with its signals blocked, so its
    // textChanged handler does not start a hash check. Evaluating with fromConfirm false leaves
    // the password box's read-only state as it is while the user types in it.
    connect(m_password, &QLineEdit::textEdited, this, [this] {
        m_passwordEdited = true;
        {
            const QSignalBlocker block(m_confirm);
            m_confirm->clear();
        }
        m_confirmCheck->stop();
        m_confirmMatches = false;
        evaluateLock(false);
    });
    // Without an edited password, each keystroke clears the match and restarts the timer. The
    // check therefore runs 300 ms after the last keystroke, and the lock reads as not matching
    // until it does.
    connect(m_confirm, &QLineEdit::textChanged, this, [this] {
        // The hash check is slow: it runs once typing pauses. Until then the lock holds its
        // state unless the edited password decides it without a hash.
        if (m_passwordEdited) {
            evaluateLock(true);
        } else {
            m_confirmMatches = false;
            m_confirmCheck->start();
            evaluateLock(true);
        }
    });
    // Any change to these three re-runs the Security page's enable rules.
    for (const char *n : {"cbPassOnConnect", "rbPassOnConnect1", "rbPassOnConnect2"})
        connect(findChild<QAbstractButton *>(QString::fromLatin1(n)), &QAbstractButton::toggled,
                this, &TOptionsForm::applySecurityLock);
    connect(findChild<QPushButton *>(QStringLiteral("btnAdd")), &QPushButton::clicked, this,
            &TOptionsForm::addPeriod);
    connect(findChild<QPushButton *>(QStringLiteral("btnEdit")), &QPushButton::clicked, this,
            &TOptionsForm::editPeriod);
    connect(findChild<QPushButton *>(QStringLiteral("btnDelete")), &QPushButton::clicked, this,
            &TOptionsForm::deletePeriod);
    connect(m_periods, &QListWidget::itemDoubleClicked, this, &TOptionsForm::editPeriod);
    // No menu while the list is disabled; Edit and Delete appear only with a selected row.
    connect(m_periods, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!m_periods->isEnabled())
            return;
        QMenu menu(this);
        menu.addAction(OptionsText("btnAdd"), this, &TOptionsForm::addPeriod);
        if (m_periods->currentRow() >= 0) {
            menu.addAction(OptionsText("btnEdit"), this, &TOptionsForm::editPeriod);
            menu.addAction(OptionsText("btnDelete"), this, &TOptionsForm::deletePeriod);
        }
        menu.exec(m_periods->viewport()->mapToGlobal(at));
    });

    // Every callback is unset at this point, so both mirror buttons start disabled.
    updateCommandButtons();
}

void TOptionsForm::retranslate()
{
    setWindowTitle(OptionsText("TOptionsForm"));
    // Page titles go to both the list row and the hidden tab, by index.
    for (int i = 0; i < int(std::size(kPages)); ++i) {
        m_pageList->item(i)->setText(OptionsText(kPages[i]));
        m_tabs->setTabText(i, OptionsText(kPages[i]));
    }
    // Every named control whose name has a caption gets it; the reaction boxes share theirs.
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all) {
        QString id = w->property("caption").toString();
        if (id.isEmpty())
            id = w->objectName();
        if (id.isEmpty())
            continue;
        // Collapses a reaction box name to its family key: "cbMesajLR" becomes "cbMesaj" and
        // "cbIncarcaSunetOreIncluse" becomes "cbIncarcaSunet". The four connect/online/offline
        // sound boxes are excluded and keep their own captions.
        for (const char *prefix : {"cbMesaj", "cbIncarcaSunet", "cbDeconecteaza"}) {
            const QString p = QString::fromLatin1(prefix);
            if (id.startsWith(p) && id != QLatin1String("cbIncarcaSunetLaConectare") &&
                id != QLatin1String("cbIncarcaSunetLaDeconectare") &&
                id != QLatin1String("cbIncarcaSunetOnline") &&
                id != QLatin1String("cbIncarcaSunetOffline"))
                id = p;
        }
        const QByteArray key = id.toLatin1();
        const QString text = OptionsText(key.constData());
        // A text equal to its key is read as no caption, so that widget is left alone; the key
        // "OK" is exempt because its caption can equal its key.
        if (text == id && id != QLatin1String("OK"))
            continue; // no caption of that name
        // Only buttons and labels take captions; edits, combos, sliders and swatches are skipped.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
        else if (auto *l = qobject_cast<QLabel *>(w); l && l != m_unlockedMark)
            l->setText(text);
    }
    m_unlockedMark->setToolTip(OptionsText("imPassOK"));
    for (const auto &[box, edit] : soundRows()) {
        findChild<QPushButton *>(browseName(edit))->setToolTip(OptionsText("HINT_BROWSE"));
        findChild<QPushButton *>(playName(edit))->setToolTip(OptionsText("HINT_PLAY"));
    }
    // Keys are "HINT_" plus the edit name, for example "HINT_edServerSMTP".
    for (const char *edit : {"edServerSMTP", "edUtilizatorSMTP"})
        findChild<QLineEdit *>(QString::fromLatin1(edit))
            ->setPlaceholderText(OptionsText(QStringLiteral("HINT_") + QString::fromLatin1(edit)));
    // Sets item texts in order, item 0 first; the combo must already hold that many entries (see
    // fixedCombo).
    auto setEntries = [this](const char *combo, std::initializer_list<const char *> ids) {
        auto *c = findChild<QComboBox *>(QString::fromLatin1(combo));
        int i = 0;
        for (const char *id : ids)
            c->setItemText(i++, OptionsText(id));
    };
    setEntries("cbFormulaCalculLS", {"ID_STATIC_FORMULA", "ID_DYNAMIC_FORMULA"});
    setEntries("cbHistMain", {"ID_GRAPH_SUM", "ID_GRAPH_SEND", "ID_GRAPH_RECEIVE"});
    setEntries("cbHistOS", {"ID_GRAPH_SUM", "ID_GRAPH_SEND", "ID_GRAPH_RECEIVE"});
    // The page list is as wide as its longest title.
    int width = 0;
    for (int i = 0; i < m_pageList->count(); ++i)
        width =
            qMax(width, m_pageList->fontMetrics().horizontalAdvance(m_pageList->item(i)->text()));
    m_pageList->setFixedWidth(width + 32);
    // Period captions use the locale's time format, so they are rebuilt on a language change.
    fillPeriodList();
}

// Must run again after the callbacks change; showOptions calls it each time the window opens.
void TOptionsForm::updateCommandButtons()
{
    findChild<QPushButton *>(QStringLiteral("btnConnectionManager"))
        ->setEnabled(bool(connectionManager));
    findChild<QPushButton *>(QStringLiteral("btnProgramsLaunched"))
        ->setEnabled(bool(programsLaunched));
}

// Runs the rows in order. A row counts as on only when its box is ticked and enabled relative to
// the window (isEnabledTo), which is how an earlier row's disabling reaches later rows. Example:
// with cbCalculareAutomataLS ticked, edLS is disabled; unticked, edLS keeps whatever the
// cbLimitaCostSesiune row set.
void TOptionsForm::updateDependencies()
{
    for (const Dependency &d : dependencies()) {
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(d.box));
        if (!box)
            continue;
        const bool on = box->isEnabledTo(this) && box->isChecked();
        for (const char *name : d.controls) {
            QWidget *w = findChild<QWidget *>(QString::fromLatin1(name));
            if (!w)
                continue;
            if (d.inverse)
                w->setEnabled(w->isEnabledTo(this) && !box->isChecked());
            else
                w->setEnabled(on);
        }
    }
}

// Work done only when opening: snapshot, controls filled, password boxes reset, lock, size. A call
// while already visible only switches page and brings the window forward.
void TOptionsForm::showOptions(const QString &pageName)
{
    if (!isVisible()) {
        // Restored by close_ when the window is cancelled.
        m_snapshot = TakeOptionsSnapshot();
        m_closing = false;
        Settings().WriteToControls();
        updateDependencies();
        // The password boxes start empty; the lock is evaluated on what is stored.
        m_passwordEdited = false;
        m_confirmMatches = false;
        m_confirmCheck->stop();
        {
            const QSignalBlocker b1(m_password), b2(m_confirm);
            m_password->clear();
            m_confirm->clear();
        }
        fillPeriodList();
        evaluateLock(true);
        updateCommandButtons();
        // Remembered so that leaving the Online status page, and closing, put that window back as
        // it was.
        m_statusWasVisible = onlineStatusVisible && onlineStatusVisible();
        // Fits the screen it opens on.
        if (QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // At most 920x580, shrunk to the available area less a margin: an 800x560 area gives
            // 784x520.
            resize(qMin(920, area.width() - 16), qMin(580, area.height() - 40));
        }
        CentreWindow(this);
        // Application modal: the program's other windows take no input while options are open.
        setWindowModality(Qt::ApplicationModal);
        show();
    }
    if (!pageName.isEmpty()) {
        // Matched against the scroll areas' names; the indexOf test accepts only a page itself,
        // not a deeper child with that name. An unknown name leaves the current page.
        if (QWidget *w = m_tabs->findChild<QWidget *>(pageName); w && m_tabs->indexOf(w) >= 0)
            m_tabs->setCurrentWidget(w);
    }
    // Called directly because setCurrentWidget emits no currentChanged when the page is already
    // current, so the status window is still shown when opening on its page.
    pageChanged(m_tabs->currentIndex());
    raise();
    activateWindow();
}

void TOptionsForm::pageChanged(int index)
{
    // Signals blocked so syncing the list does not echo back into the tab widget.
    if (m_pageList->currentRow() != index) {
        const QSignalBlocker block(m_pageList);
        m_pageList->setCurrentRow(index);
    }
    // Nothing to show or hide while closed or without the callback.
    if (!isVisible() || !showOnlineStatus)
        return;
    // The "Online status" page shows that window while it is the page in front.
    const bool onStatusPage =
        m_tabs->widget(index) && m_tabs->widget(index)->objectName() == QLatin1String("tabOS");
    // The Online status page shows that window. Any other page hides it, unless it was visible
    // before the options window opened.
    if (onStatusPage)
        showOnlineStatus(true);
    else if (!m_statusWasVisible)
        showOnlineStatus(false);
}

// Gathers the password boxes and stored-password state into SecurityLockState and lets
// SecurityPageUnlocked decide. Only confirm-side calls (fromConfirm true) change whether the
// password box is read-only.
void TOptionsForm::evaluateLock(bool fromConfirm)
{
    SecurityLockState s;
    s.hasPassword = HasPassword();
    s.passwordEdited = m_passwordEdited;
    s.password = m_password->text();
    s.confirm = m_confirm->text();
    s.confirmIsStoredPassword = m_confirmMatches;
    m_unlocked = SecurityPageUnlocked(s);
    // The password box is editable only on an unlocked page; editing it does not change that.
    if (fromConfirm)
        m_password->setReadOnly(!m_unlocked);
    applySecurityLock();
}

void TOptionsForm::applySecurityLock()
{
    // Locked: every listed control is disabled, the mark hidden, and the early return skips the
    // finer rules below.
    for (const char *name : kLocked)
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(m_unlocked);
    m_unlockedMark->setVisible(m_unlocked);
    if (!m_unlocked)
        return;
    // Unlocked: the connect-password controls follow cbPassOnConnect, and the period list and its
    // buttons also need rbPassOnConnect2.
    const bool onConnect = findChild<QCheckBox *>(QStringLiteral("cbPassOnConnect"))->isChecked();
    const bool inPeriods =
        findChild<QRadioButton *>(QStringLiteral("rbPassOnConnect2"))->isChecked();
    for (const char *n : {"rbPassOnConnect1", "rbPassOnConnect2", "lbAutoDisconnect",
                          "edDisconnecIfPassWrong", "lbAutoDisconnect2"})
        findChild<QWidget *>(QString::fromLatin1(n))->setEnabled(onConnect);
    for (const char *n : {"lv", "btnAdd", "btnEdit", "btnDelete"})
        findChild<QWidget *>(QString::fromLatin1(n))->setEnabled(onConnect && inPeriods);
}

// Returns false and keeps the window open when the passwords differ or the controls are refused.
// After ReadFromControls succeeds the window always closes, even if the password or settings
// failed to save, which is reported by message only.
bool TOptionsForm::accept_()
{
    // A new password counts only when typed twice alike; a typo must not lock the user out.
    if (m_passwordEdited && m_password->text() != m_confirm->text()) {
        m_tabs->setCurrentWidget(m_tabs->findChild<QWidget *>(QStringLiteral("tabSecuritate")));
        MsgWarning(OptionsText("ID_PASSWORDS_DIFFER"));
        m_confirm->setFocus();
        return false;
    }
    // The stored password decides a pending check of the Confirm box now.
    if (m_confirmCheck->isActive()) {
        m_confirmCheck->stop();
        m_confirmMatches = CheckPassword(m_confirm->text());
        evaluateLock(true);
    }
    // The store may refuse a control's value; the window then stays open and nothing is applied or
    // saved.
    if (!Settings().ReadFromControls())
        return false;
    // The password is set only after the other settings were accepted, so a refused form changes
    // no password.
    if (m_passwordEdited && !SetPassword(m_password->text()))
        MsgWarning(OptionsText("ID_PASSWORD_NOT_SAVED"));
    // Set before applySettings runs; close_ sets it again.
    m_closing = true;
    if (applySettings)
        applySettings();
    if (!SaveSettings())
        MsgError(OptionsText("ID_SETTINGS_NOT_SAVED"));
    close_(false);
    return true;
}

// While hidden, this is the plain dialog reject. While shown, Cancel, Escape and closing all
// discard the edits.
void TOptionsForm::reject()
{
    if (!isVisible()) {
        QDialog::reject();
        return;
    }
    close_(true);
}

// Cancels an open window the same way Cancel does; does nothing when it is hidden.
void TOptionsForm::discardIfOpen()
{
    if (isVisible())
        close_(true);
}

// With restore, the snapshot goes back and is re-applied, undoing any live preview. The password
// boxes are cleared with signals blocked so no lock evaluation runs.
void TOptionsForm::close_(bool restore)
{
    if (restore) {
        RestoreOptionsSnapshot(m_snapshot);
        if (applySettings)
            applySettings();
    }
    m_confirmCheck->stop();
    {
        const QSignalBlocker b1(m_password), b2(m_confirm);
        m_password->clear();
        m_confirm->clear();
    }
    // The online status window as it was before the window was shown.
    if (onlineStatusVisible && showOnlineStatus && onlineStatusVisible() != m_statusWasVisible)
        showOnlineStatus(m_statusWasVisible);
    m_closing = true;
    hide();
    // Rejected when restoring, Accepted otherwise.
    setResult(restore ? QDialog::Rejected : QDialog::Accepted);
}

// Asks first, then resets the store. The first-run wizard may run before the controls are
// refilled, so the controls show anything it sets. The password itself is not changed here.
void TOptionsForm::loadDefaults()
{
    if (!AskWarning(OptionsText("ID_ALL_SETTINGS_WILL_BE_LOST"), false))
        return;
    Settings().ResetToDefaults();
    if (openFirstRunWizard)
        openFirstRunWizard();
    Settings().WriteToControls();
    // The period list is part of the protection: only an unlocked page may empty it.
    if (m_unlocked)
        PasswordPeriods().clear();
    fillPeriodList();
    updateDependencies();
    applySecurityLock();
}

void TOptionsForm::chooseSound(QLineEdit *box)
{
    // An empty box opens with no folder, since the path of an empty name says nothing about the
    // file. Otherwise the dialog starts in the current file's folder with its name filled in. A
    // cancelled dialog returns an empty path and leaves the box unchanged.
    const QFileInfo current(box->text());
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.folder = box->text().isEmpty() ? QString() : current.absolutePath();
    request.fileName = current.fileName();
    request.filters = {OptionsText("ID_WAVE_FILES")};
    const QString path = AskFileName(request);
    if (!path.isEmpty())
        box->setText(path);
}

void TOptionsForm::chooseColour(const QString &swatchName)
{
    // Looked up by name on each click; the swatch colour is converted to the option's integer form
    // for the dialog and the answer converted back.
    auto *swatch = findChild<ColourSwatch *>(swatchName);
    if (!swatch)
        return;
    const std::optional<int> colour = AskColour(QString(), OptionFromColour(swatch->colour()));
    if (!colour)
        return;
    swatch->setColour(ColourFromOption(*colour));
    // Online status colours show at once.
    QWidget *page = swatch;
    // Walks up to the "tabOS" scroll area; only swatches on that page trigger the preview, and the
    // Interface page's graph colours do not.
    while (page && page->objectName() != QLatin1String("tabOS"))
        page = page->parentWidget();
    if (page && previewOnlineStatus)
        previewOnlineStatus();
}

void TOptionsForm::fillPeriodList()
{
    // Keeps the selected row when it still exists: with row 2 selected in a list of three,
    // deleting it leaves two rows, and nothing is selected.
    const int row = m_periods->currentRow();
    m_periods->clear();
    for (const TPasswordPeriod &p : PasswordPeriods())
        m_periods->addItem(PeriodCaption(p));
    if (row >= 0 && row < m_periods->count())
        m_periods->setCurrentRow(row);
}

// Returns false for a row out of range or a cancelled dialog, changing nothing. runDialog, when
// set, runs the dialog in place of exec(); only an Accepted result writes the period back.
bool TOptionsForm::editPeriodAt(int row)
{
    QList<TPasswordPeriod> &list = PasswordPeriods();
    if (row < 0 || row >= list.size())
        return false;
    TlvSecuritateObjPropertiesForm dialog(this);
    dialog.setPeriod(list[row]);
    const int result = runDialog ? runDialog(&dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    list[row] = dialog.period();
    fillPeriodList();
    return true;
}

// Appends a default period and opens it for editing at once: with three periods the new one is row
// 3. Cancelling removes it again, so nothing is added unless accepted.
void TOptionsForm::addPeriod()
{
    if (!m_periods->isEnabled())
        return;
    PasswordPeriods().append(TPasswordPeriod{});
    const int row = int(PasswordPeriods().size()) - 1;
    fillPeriodList();
    m_periods->setCurrentRow(row);
    if (!editPeriodAt(row)) {
        PasswordPeriods().removeAt(row);
        fillPeriodList();
    }
}

// With no selection the row is -1, which editPeriodAt refuses.
void TOptionsForm::editPeriod()
{
    if (m_periods->isEnabled())
        editPeriodAt(m_periods->currentRow());
}

void TOptionsForm::deletePeriod()
{
    const int row = m_periods->currentRow();
    // Needs an enabled list and a row inside PasswordPeriods(); otherwise nothing is asked.
    if (!m_periods->isEnabled() || row < 0 || row >= PasswordPeriods().size())
        return;
    if (!AskWarning(OptionsText("ID_ARE_YOU_SURE_YOU_WANT_TO_DELETE"), true))
        return;
    PasswordPeriods().removeAt(row);
    fillPeriodList();
}

// ---- Period dialog ----

TlvSecuritateObjPropertiesForm::TlvSecuritateObjPropertiesForm(QWidget *parent) : QDialog(parent)
{
    // The object name is also the key of the dialog's title.
    setObjectName(QStringLiteral("TlvSecuritateObjPropertiesForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *form = new QFormLayout(this);
    auto *t1 = new QTimeEdit(this);
    t1->setObjectName(QStringLiteral("dtpTimp1"));
    auto *t2 = new QTimeEdit(this);
    t2->setObjectName(QStringLiteral("dtpTimp2"));
    // A locale whose long time format contains an 'a' (AM/PM marker) gets 12-hour editors; all
    // other locales get 24-hour ones.
    for (QTimeEdit *t : {t1, t2})
        t->setDisplayFormat(QLocale()
                                    .timeFormat(QLocale::LongFormat)
                                    .contains(QLatin1Char('a'), Qt::CaseInsensitive)
                                ? QStringLiteral("hh:mm:ss AP")
                                : QStringLiteral("HH:mm:ss"));
    auto *l1 = new QLabel(this);
    auto *l2 = new QLabel(this);
    form->addRow(l1, t1);
    form->addRow(l2, t2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Title and captions follow the active language; the OK and Cancel texts come from the options
    // captions.
    FollowLanguage(this, [this, l1, l2, buttons] {
        setWindowTitle(OptionsText("TlvSecuritateObjPropertiesForm"));
        l1->setText(OptionsText("lbTimp1"));
        l2->setText(OptionsText("lbTimp2"));
        buttons->button(QDialogButtonBox::Ok)->setText(OptionsText("btnOK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(OptionsText("btnCancel"));
    });
}

// Seconds since midnight of each end are added to 00:00; for example 48600 seconds shows as
// 13:30:00.
void TlvSecuritateObjPropertiesForm::setPeriod(const TPasswordPeriod &p)
{
    findChild<QTimeEdit *>(QStringLiteral("dtpTimp1"))
        ->setTime(QTime(0, 0).addSecs(dt::secondOfDay(p.start)));
    findChild<QTimeEdit *>(QStringLiteral("dtpTimp2"))
        ->setTime(QTime(0, 0).addSecs(dt::secondOfDay(p.end)));
}

// Hour, minute and second go back through dt::encodeTime, so the edited times come back in the
// TDateTime form the period stores.
TPasswordPeriod TlvSecuritateObjPropertiesForm::period() const
{
    const auto toDays = [](const QTime &t) {
        return dt::encodeTime(t.hour(), t.minute(), t.second());
    };
    return {toDays(findChild<QTimeEdit *>(QStringLiteral("dtpTimp1"))->time()),
            toDays(findChild<QTimeEdit *>(QStringLiteral("dtpTimp2"))->time())};
}
