/*
 * The dial window: a frameless, stay-on-top panel that lists the TConnections entries, edits the
 * dial options kept in Settings and drives a TDialer. Button clicks and the entry list call into
 * the dialer, and its signals (log text, button state, hide and properties requests) flow back
 * into the widgets. Option widgets write to Settings as soon as the user changes them. They are
 * reloaded from Settings when the window opens while not dialing. Hiding tells the dialer the
 * window is gone, and later gives up the native window while nothing of it shows.
 */
#include "connections/connectform.h"

#include "common/retranslate.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/connectpropsform.h"
#include "connections/dialer.h"
#include "settings/settings.h"
#include "windows/fadein.h"
#include "windows/placement.h"
#include "windows/windowdrag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TConnectForm::TConnectForm(TConnections &list, TDialer &dialer, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_list(list), m_dialer(dialer)
{
    setObjectName(QStringLiteral("TConnectForm"));
    build();
    m_fade = FadeIn::attach(this);
    WindowDrag::install(this);
    // FollowLanguage runs retranslate at once, so every widget must already exist from build.
    FollowLanguage(this, [this] { retranslate(); });
    connect(&m_dialer, &TDialer::logAppended, this, [this](const QString &text) {
        // The cursor is moved to the end before inserting, so text lands at the end wherever the
        // user clicked, and again after, so the view follows it.
        ConnLog->moveCursor(QTextCursor::End);
        ConnLog->insertPlainText(text);
        ConnLog->moveCursor(QTextCursor::End);
    });
    connect(&m_dialer, &TDialer::buttonsChanged, this, &TConnectForm::showDialerState);
    connect(&m_dialer, &TDialer::hideRequested, this, &TConnectForm::HideWindow);
    connect(&m_dialer, &TDialer::propertiesRequested, this, &TConnectForm::PropertiesCommand);
    showDialerState();
}

TConnectForm::~TConnectForm()
{
    // The dialer is told the window is gone even when it is destroyed while shown.
    m_dialer.SetWindowVisible(false);
}

void TConnectForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // named returns QWidget*, so each result is cast back to the type just created.
    cbConexiuni = static_cast<QComboBox *>(named(new QComboBox(this), "cbConexiuni"));
    lbTelefon = static_cast<QLabel *>(named(new QLabel(this), "lbTelefon"));
    btProps = static_cast<QPushButton *>(named(new QPushButton(this), "btProps"));
    auto *top = new QHBoxLayout;
    top->addWidget(lbTelefon, 1);
    top->addWidget(btProps);
    layout->addWidget(cbConexiuni);
    layout->addLayout(top);

    ConnLog = static_cast<QPlainTextEdit *>(named(new QPlainTextEdit(this), "ConnLog"));
    ConnLog->setReadOnly(true);
    layout->addWidget(ConnLog, 1);

    auto *grid = new QGridLayout;
    lbRetries = new QLabel(this);
    edNrRetryuriConectare =
        static_cast<QLineEdit *>(named(new QLineEdit(this), "edNrRetryuriConectare"));
    lbDelay = new QLabel(this);
    edDelayReconectare = static_cast<QLineEdit *>(named(new QLineEdit(this), "edDelayReconectare"));
    lbMsec = new QLabel(this);
    grid->addWidget(lbRetries, 0, 0);
    grid->addWidget(edNrRetryuriConectare, 0, 1);
    grid->addWidget(lbDelay, 1, 0);
    grid->addWidget(edDelayReconectare, 1, 1);
    grid->addWidget(lbMsec, 1, 2);
    layout->addLayout(grid);

    cbAutoReconectare = static_cast<QCheckBox *>(named(new QCheckBox(this), "cbAutoReconectare"));
    lbLineBusy = new QLabel(this);
    layout->addWidget(cbAutoReconectare);
    layout->addWidget(lbLineBusy);
    auto *xsec = new QHBoxLayout;
    cbAutoReconectareXSec =
        static_cast<QCheckBox *>(named(new QCheckBox(this), "cbAutoReconectareXSec"));
    edAutoReconectareXSec =
        static_cast<QLineEdit *>(named(new QLineEdit(this), "edAutoReconectareXSec"));
    edAutoReconectareXSec->setMaximumWidth(40);
    lbStillNotConnected = new QLabel(this);
    xsec->addWidget(cbAutoReconectareXSec);
    xsec->addWidget(edAutoReconectareXSec);
    xsec->addWidget(lbStillNotConnected, 1);
    layout->addLayout(xsec);
    cbConectareAutomata =
        static_cast<QCheckBox *>(named(new QCheckBox(this), "cbConectareAutomata"));
    layout->addWidget(cbConectareAutomata);

    lbSecCon = static_cast<QLabel *>(named(new QLabel(this), "lbSecCon"));
    layout->addWidget(lbSecCon);
    auto *buttons = new QHBoxLayout;
    btnConnect = static_cast<QPushButton *>(named(new QPushButton(this), "btnConnect"));
    btnDeconecteaza = static_cast<QPushButton *>(named(new QPushButton(this), "btnDeconecteaza"));
    btnClose = static_cast<QPushButton *>(named(new QPushButton(this), "btnClose"));
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnDeconecteaza);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    for (QLineEdit *edit : {edNrRetryuriConectare, edDelayReconectare, edAutoReconectareXSec})
        edit->setValidator(new QIntValidator(0, 1000000000, edit));
    bindNumber(edNrRetryuriConectare, "NrRetryuriConectare");
    bindNumber(edDelayReconectare, "DelayReconectare");
    bindNumber(edAutoReconectareXSec, "VAutoReconectareXSec");
    bindCheck(cbAutoReconectare, "AutoReconectare");
    bindCheck(cbAutoReconectareXSec, "AutoReconectareXSec");
    bindCheck(cbConectareAutomata, "ConectareAutomata");
    // clicked follows only the user's clicks, so loadOptions sets the field's enabled state
    // itself.
    connect(cbAutoReconectareXSec, &QCheckBox::clicked, edAutoReconectareXSec,
            &QLineEdit::setEnabled);

    // fillConnections blocks this signal while it rebuilds the list, then calls entryCheck once.
    connect(cbConexiuni, &QComboBox::currentIndexChanged, this, [this] { entryCheck(); });
    connect(btnConnect, &QPushButton::clicked, &m_dialer, &TDialer::ConnectCommand);
    connect(btnDeconecteaza, &QPushButton::clicked, &m_dialer, &TDialer::DisconnectCommand);
    connect(btnClose, &QPushButton::clicked, this, &TConnectForm::HideWindow);
    connect(btProps, &QPushButton::clicked, this, &TConnectForm::PropertiesCommand);
    // Without an entry editor (pppd's peers are root's files) there is nothing to open.
    btProps->setEnabled(Hooks().service && Hooks().service->offersEntryEditor());
}

void TConnectForm::retranslate()
{
    setWindowTitle(ConnText("CAPTION"));
    btProps->setText(ConnText("btProps"));
    lbRetries->setText(ConnText("lbRetries"));
    lbDelay->setText(ConnText("lbDelay"));
    lbMsec->setText(ConnText("lbMsec"));
    cbAutoReconectare->setText(ConnText("cbAutoReconectare"));
    lbLineBusy->setText(ConnText("lbLineBusy"));
    cbAutoReconectareXSec->setText(ConnText("cbAutoReconectareXSec"));
    lbStillNotConnected->setText(ConnText("lbStillNotConnected"));
    cbConectareAutomata->setText(ConnText("cbConectareAutomata"));
    btnDeconecteaza->setText(ConnText("btnDeconecteaza"));
    btnClose->setText(ConnText("btnClose"));
    // btnConnect's caption comes from the dialer and is refreshed here with the rest.
    showDialerState();
    // Its classic size, grown where a language's texts need more: nothing is clipped.
    resize(size().expandedTo(QSize(257, 398)).expandedTo(sizeHint()));
}

void TConnectForm::bindCheck(QCheckBox *box, const char *option)
{
    const QString name = QString::fromLatin1(option);
    // clicked, not toggled: setChecked in loadOptions does not write the value back.
    connect(box, &QCheckBox::clicked, this, [name](bool on) { Settings().setBool(name, on); });
}

void TConnectForm::bindNumber(QLineEdit *edit, const char *option)
{
    const QString name = QString::fromLatin1(option);
    // textEdited fires for typing only, not for setText in loadOptions. Text that is not a number,
    // such as an empty field, leaves the setting unchanged.
    connect(edit, &QLineEdit::textEdited, this, [name](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok)
            Settings().setInt(name, value);
    });
}

// setChecked and setText emit neither clicked nor textEdited, so loading writes nothing back to
// Settings.
void TConnectForm::loadOptions()
{
    edNrRetryuriConectare->setText(
        QString::number(Settings().getInt(QStringLiteral("NrRetryuriConectare"))));
    edDelayReconectare->setText(
        QString::number(Settings().getInt(QStringLiteral("DelayReconectare"))));
    cbAutoReconectare->setChecked(Settings().getBool(QStringLiteral("AutoReconectare")));
    const bool xsec = Settings().getBool(QStringLiteral("AutoReconectareXSec"));
    cbAutoReconectareXSec->setChecked(xsec);
    edAutoReconectareXSec->setEnabled(xsec);
    edAutoReconectareXSec->setText(
        QString::number(Settings().getInt(QStringLiteral("VAutoReconectareXSec"))));
    cbConectareAutomata->setChecked(Settings().getBool(QStringLiteral("ConectareAutomata")));
}

void TConnectForm::fillConnections(const QString &selected)
{
    {
        // Blocked so that clear and each addItem do not run entryCheck for passing indexes.
        const QSignalBlocker block(cbConexiuni);
        cbConexiuni->clear();
        for (int i = 0; i < m_list.Count(); ++i)
            cbConexiuni->addItem(m_list.Items(i).EntryName);
        const int at = cbConexiuni->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An unknown or empty name selects the first entry. With no entries nothing is selected,
        // and entryCheck then clears lbTelefon.
        cbConexiuni->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Run outside the blocker, once, even when the index stayed the same.
    entryCheck();
}

void TConnectForm::entryCheck()
{
    const QString name = cbConexiuni->currentText();
    // The dialer learns the selection first; its EntryCheck text fills the label below.
    m_dialer.SetSelectedName(name);
    lbTelefon->setText(name.isEmpty() ? QString() : m_dialer.EntryCheck(name));
}

void TConnectForm::showDialerState()
{
    // All button states come from the dialer; this runs on buttonsChanged and on each retranslate.
    btnConnect->setEnabled(m_dialer.ConnectEnabled());
    btnConnect->setText(m_dialer.ConnectCaption());
    btnDeconecteaza->setEnabled(m_dialer.DisconnectEnabled());
    lbSecCon->setVisible(m_dialer.SecondsVisible());
    lbSecCon->setText(m_dialer.SecondsText());
}

void TConnectForm::ShowDialWindow(TConnection &c)
{
    fillConnections(c.EntryName);
    if (!isVisible()) {
        // While dialing, the options, buttons and counter are left as they are. Otherwise each
        // opening starts from the saved options and a reset dialer.
        if (!IsDialing()) {
            loadOptions();
            m_dialer.ResetDialButtons();
            m_dialer.ResetDialSeconds();
            m_dialer.StopConnectTimer();
        }
        // Centred only when it is being shown, not when already open.
        CentreWindow(this);
        m_dialer.SetWindowVisible(true);
        show();
    }
    // Raised and activated on every call, also when already shown.
    raise();
    activateWindow();
    // Once the window is fully shown (the fade-in has ended): dial at once when so configured.
    m_fade->whenOpaque([this] { m_dialer.AutoConnect(); });
}

void TConnectForm::HideWindow()
{
    // Only hidden: the object lives on, and ShowDialWindow shows it again.
    hide();
}

void TConnectForm::hideEvent(QHideEvent *event)
{
    m_dialer.SetWindowVisible(false);
    QWidget::hideEvent(event);
    // Hidden, the window gives back its native window and with it the picture of its whole area
    // kept in shared memory: the program then stays in the tray for hours. Showing it again
    // makes them anew. Not while a window of its own (the entry's properties) still shows.
    QTimer::singleShot(0, this, [this] {
        // Deferred to the event loop. Nothing is destroyed if the window was shown again meanwhile
        // or never got a native window.
        if (isVisible() || !testAttribute(Qt::WA_WState_Created))
            return;
        // An open child window, such as the properties form, keeps the native window.
        const QList<QWidget *> children = findChildren<QWidget *>();
        for (const QWidget *w : children) {
            if (w->isWindow() && w->isVisible())
                return;
        }
        // destroy() frees only the native window; the widget and its children remain.
        destroy();
    });
}

void TConnectForm::PropertiesCommand()
{
    const QString name = cbConexiuni->currentText();
    if (name.isEmpty())
        return;
    // The entry's properties; a rename there shows under the new name.
    QString now;
    // now receives the entry's name after saving, which may differ from name.
    if (TConnectPropsForm::Show(name, this, &now) == TConnectPropsForm::Saved)
        fillConnections(now);
}

void TConnectForm::keyPressEvent(QKeyEvent *event)
{
    // Escape hides the window like the Close button; every other key goes to QWidget.
    if (event->key() == Qt::Key_Escape) {
        HideWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}
