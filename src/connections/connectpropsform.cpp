/*
 * Provides a modal "connection properties" dialog for one phone-book entry, read and written
 * through DialupService. Show allows only one dialog at a time through the g_open pointer, runs it
 * with exec, and reports the entry's name afterwards, since a save may rename it. The constructor
 * lays out the EntryFields rows, a show-password box, a hidden problem label and the buttons, then
 * calls load. load fills the fields and enables Save only if the entry could be read. save checks
 * the fields, renames through RenameEntry, writes the entry, and then writes the credentials only
 * when the user edited them. Each refusal leaves its reason in the problem label and keeps the
 * dialog open.
 */
#include "connections/connectpropsform.h"

#include "common/langtext.h"
#include "connections/connectionhooks.h"
#include "connections/connectiontexts.h"
#include "connections/entryops.h"
#include "connections/managertexts.h"
#include "dialup/entryfields.h"
#include "settings/askpassword.h"
#include "windows/placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A QPointer resets itself to null when the form it tracks is destroyed. The stack-held form in
// Show therefore clears it on return, and the next Show can open a dialog again.
QPointer<TConnectPropsForm> g_open;
} // namespace

TConnectPropsForm::TConnectPropsForm(DialupService &service, const QString &name, QWidget *parent)
    : QDialog(parent), m_service(service), m_name(name)
{
    setObjectName(QStringLiteral("TConnectPropsForm"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_fields = new EntryFields(service, this);
    m_fields->addRows(form);
    // "Show" sits beside the password.
    cbArataParola = new QCheckBox(this);
    cbArataParola->setObjectName(QStringLiteral("cbArataParola"));
    form->addRow(QString(), cbArataParola);
    root->addLayout(form);
    lbProblem = new QLabel(this);
    lbProblem->setObjectName(QStringLiteral("lbProblem"));
    lbProblem->setWordWrap(true);
    lbProblem->setForegroundRole(QPalette::Text);
    QFont bold = lbProblem->font();
    bold.setBold(true);
    lbProblem->setFont(bold);
    lbProblem->hide();
    root->addWidget(lbProblem);
    auto *buttons = new QHBoxLayout;
    btnProperties = new QPushButton(this);
    btnProperties->setObjectName(QStringLiteral("btnProperties"));
    btnProperties->setAutoDefault(false);
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnProperties);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // Renaming is the service's: a backend without it keeps the name fixed.
    m_fields->edNume->setReadOnly(!service.canRenameEntries());
    btnProperties->setEnabled(service.offersEntryEditor());
    // m_edited is set only while the dialog is visible, and load resets it after filling the
    // fields. Filling the fields on load does not count as a user edit, so save writes the
    // credentials only after real typing.
    connect(m_fields, &EntryFields::credentialsEdited, this, [this] {
        if (isVisible())
            m_edited = true;
    });
    connect(cbArataParola, &QCheckBox::toggled, this, &TConnectPropsForm::showPasswordToggled);
    // done(Saved) runs only when save succeeded; on failure the dialog stays open with the reason
    // shown.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (save())
            done(Saved);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    // Runs the service's own entry editor. When that editor reports a change, load rereads the
    // entry, so any unsaved typing in the fields is replaced.
    connect(btnProperties, &QPushButton::clicked, this, [this] {
        // The entry's own editor (device and the rest); what it saved is read again.
        if (m_service.runEntryEditor(m_name))
            load();
    });
    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this,
            &TConnectPropsForm::retranslate);
    // Runs while m_readOk is still false, so it first puts up the read-failure text. load, which
    // follows, replaces that text or clears it.
    retranslate();
    load();
    // Keeps the dialog at least 360 pixels wide, even when the layout's size hint is narrower.
    resize(sizeHint().expandedTo(QSize(360, 0)));
}

TConnectPropsForm::~TConnectPropsForm() = default;

TConnectPropsForm *TConnectPropsForm::current()
{
    return g_open.data();
}

// Returns AlreadyOpen (0) when a dialog is already open, when no service is hooked, or when the
// name is empty. finalName is set to the given name first, so it holds a usable name even on those
// early returns.
int TConnectPropsForm::Show(const QString &name, QWidget *parent, QString *finalName)
{
    if (finalName)
        *finalName = name;
    DialupService *service = Hooks().service;
    if (g_open || !service || name.isEmpty())
        return AlreadyOpen;
    TConnectPropsForm form(*service, name, parent);
    // g_open is set before exec, so current() and any nested Show call made during the dialog's
    // event loop see the open form.
    g_open = &form;
    CentreWindow(&form, parent ? parent->screen() : nullptr);
    const int result = form.exec();
    // openingName returns m_name, which save changes after a successful rename, so the caller
    // learns the new name.
    if (finalName)
        *finalName = form.openingName();
    // Any exec result other than Saved maps to Cancelled; this includes QDialog's Rejected (0)
    // from Escape or the close box, which would otherwise read as AlreadyOpen.
    return result == Saved ? Saved : Cancelled;
}

int ShowConnectionProperties(const QString &name, QWidget *parent)
{
    return TConnectPropsForm::Show(name, parent);
}

// Only the read-failure problem is rebuilt in the new language; any other problem text stays as it
// was shown.
void TConnectPropsForm::retranslate()
{
    setWindowTitle(PropsText("Caption"));
    m_fields->retranslate();
    cbArataParola->setText(PropsText("cbArataParola"));
    btnProperties->setText(PropsText("btnProperties"));
    btnSave->setText(PropsText("btnSave"));
    btnCancel->setText(PropsText("btnCancel"));
    if (!m_readOk)
        showProblem(FillFormat(PropsText("ID_READ_FAILED"), {m_name}));
}

// Clears the entry and credentials first, so that a failed read leaves default values rather than
// those of an earlier load. The credentials are read only when the entry read succeeded.
void TConnectPropsForm::load()
{
    m_entry = DialupEntry{};
    m_credentials = DialupCredentials{};
    m_readOk = m_service.readEntry(m_name, &m_entry);
    m_credentialsRead = m_readOk && m_service.readCredentials(m_name, &m_credentials);
    m_fields->load(m_name, m_entry, m_credentials);
    m_edited = false;
    // Unchecks the show box and calls the handler directly, which masks the password again even
    // when the box was already unchecked and no toggled signal fires.
    cbArataParola->setChecked(false);
    showPasswordToggled(false);
    // Saving what could not be read would write empty values over the entry.
    btnSave->setEnabled(m_readOk);
    if (!m_readOk) {
        QApplication::beep();
        showProblem(FillFormat(PropsText("ID_READ_FAILED"), {m_name}));
    } else {
        showProblem({});
    }
}

QString TConnectPropsForm::problem() const
{
    // Returns an empty string whenever the label is hidden, which showProblem ensures for an empty
    // text.
    return lbProblem->isHidden() ? QString() : lbProblem->text();
}

// An empty text hides the label. Any other text shows the label and beeps.
void TConnectPropsForm::showProblem(const QString &text)
{
    lbProblem->setText(text);
    lbProblem->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        QApplication::beep();
}

// Unchecking always masks the password. Checking is undone when ShowConnectionPasswordAllowed
// refuses. The QSignalBlocker stops that uncheck from calling this handler again.
void TConnectPropsForm::showPasswordToggled(bool on)
{
    QLineEdit *password = m_fields->edParola;
    if (!on) {
        password->setEchoMode(QLineEdit::Password);
        return;
    }
    // The password prompt guards it when so configured; without a prompt it stays hidden.
    if (!ShowConnectionPasswordAllowed()) {
        const QSignalBlocker block(cbArataParola);
        cbArataParola->setChecked(false);
        return;
    }
    // When the stored password could not be read and the user has not typed one, the field shows a
    // notice in place of the password.
    if (!m_credentialsRead && !m_edited)
        password->setText(PropsText("ID_ERROR_SHOW_PASS"));
    password->setEchoMode(QLineEdit::Normal);
}

// Works in order: check the field values, rename, write the entry, then write the credentials. A
// step that fails leaves the earlier steps done. For example, a rename followed by a failed entry
// write keeps the new name in m_name.
bool TConnectPropsForm::save()
{
    if (!m_readOk)
        return false;
    const QString newName = m_fields->name();
    DialupEntry entry;
    QString why;
    if (!m_fields->read(m_entry, &entry, &why)) {
        showProblem(why);
        // Focus goes to the country-code field whenever EntryFields::read refuses the values.
        m_fields->edCodTara->setFocus();
        return false;
    }
    if (newName != m_name) {
        switch (RenameEntry(m_name, newName)) {
        case EntryChange::Done:
            m_name = newName;
            break;
        case EntryChange::InvalidName:
            showProblem(FillFormat(PropsText("ID_NAME_REFUSED"), {newName}));
            m_fields->edNume->setFocus();
            return false;
        case EntryChange::InUse:
            showProblem(PropsText("ID_IN_USE_RENAME"));
            return false;
        case EntryChange::Refused:
            showProblem(PropsText("ID_RENAME_REFUSED"));
            return false;
        case EntryChange::Unsupported:
            showProblem(PropsText("ID_RENAME_UNSUPPORTED"));
            return false;
        }
    }
    if (!m_service.writeEntry(m_name, entry)) {
        showProblem(PropsText("ID_WRITE_FAILED"));
        return false;
    }
    // Keeps the last written entry as the base that the next read of the fields starts from.
    m_entry = entry;
    // Credentials only when the user changed them: an unread password is never written back.
    if (m_edited) {
        if (!m_service.writeCredentials(m_name, m_fields->credentials())) {
            showProblem(PropsText("ID_CREDENTIALS_FAILED"));
            return false;
        }
        m_edited = false;
    }
    showProblem({});
    return true;
}
