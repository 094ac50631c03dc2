/*
 * A modal dialog that creates or edits one dial-up entry through DialupService. The shared
 * EntryFields supply the rows, a device combo is placed between phone and credentials, and OK
 * saves before the dialog closes. load() reads the entry and its credentials into the fields and
 * keeps the entry as the base for save(), so values the form does not show survive the write.
 * Static helpers run the dialog and hand both windows to the service.
 */
#include "dialup/entryform.h"

#include "connections/connectiontexts.h"
#include "dialup/dialupservice.h"
#include "dialup/entryfields.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDialupEntryForm::TDialupEntryForm(DialupService &service, const QString &name, QWidget *parent)
    : QDialog(parent), m_service(service), m_name(name)
{
    setObjectName(QStringLiteral("TDialupEntryForm"));
    // build() must run first, since load() fills the controls it creates.
    build();
    load();
}

void TDialupEntryForm::build()
{
    setWindowTitle(ConnText(m_name.isEmpty() ? "ENTRY_NEW" : "ENTRY_EDIT"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    root->addLayout(form);
    m_fields = new EntryFields(m_service, this);
    cbDevice = new QComboBox(this);
    cbDevice->setObjectName(QStringLiteral("cbDevice"));
    // Devices are listed by name only, and the chosen device is stored by that name.
    for (const DialupDevice &d : m_service.devices())
        cbDevice->addItem(d.name);
    m_fields->addRows(form, ConnText("lbDevice"), cbDevice);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lbProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    root->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(ConnText("btOK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ConnText("btCancel"));
    root->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only when save() succeeds; otherwise it stays open showing the
        // problem.
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TDialupEntryForm::load()
{
    // Renaming belongs to the connection properties.
    m_fields->edNume->setReadOnly(!m_name.isEmpty());
    DialupEntry entry;
    DialupCredentials credentials;
    if (!m_name.isEmpty()) {
        // Results are not checked here because RunEntryEditor confirms the entry exists first; a
        // new entry starts from default-constructed values.
        m_service.readEntry(m_name, &entry);
        m_service.readCredentials(m_name, &credentials);
    }
    m_entry = entry;
    m_fields->load(m_name, entry, credentials);
    const int device = cbDevice->findText(entry.deviceName);
    // A device name not in the list falls back to the first device.
    cbDevice->setCurrentIndex(device >= 0 ? device : 0);
}

bool TDialupEntryForm::save()
{
    DialupEntry entry;
    QString why;
    if (!m_fields->read(m_entry, &entry, &why)) {
        m_problem->setText(why);
        m_problem->show();
        QApplication::beep();
        return false;
    }
    // The device comes from the combo; every other field comes through read() on top of m_entry.
    entry.deviceName = cbDevice->currentText();
    const DialupCredentials credentials = m_fields->credentials();
    bool ok = false;
    if (m_name.isEmpty()) {
        const QString name = m_fields->name();
        // validateNewName runs first so an invalid or taken name never reaches createEntry; on
        // success m_name takes the name, so a later save() writes to the created entry instead of
        // creating another.
        ok = m_service.validateNewName(name) && m_service.createEntry(name, entry, credentials);
        if (ok)
            m_name = name;
    } else {
        // Credentials are written only when the entry write succeeded.
        ok = m_service.writeEntry(m_name, entry) && m_service.writeCredentials(m_name, credentials);
    }
    if (!ok)
        QApplication::beep();
    return ok;
}

bool TDialupEntryForm::RunNewEntryWizard(DialupService &service, QWidget *parent)
{
    TDialupEntryForm form(service, QString(), parent);
    return form.exec() == QDialog::Accepted;
}

bool TDialupEntryForm::RunEntryEditor(DialupService &service, const QString &name, QWidget *parent)
{
    DialupEntry probe;
    // A missing entry returns false without opening a window.
    if (!service.readEntry(name, &probe))
        return false;
    TDialupEntryForm form(service, name, parent);
    return form.exec() == QDialog::Accepted;
}

void TDialupEntryForm::Install(DialupService &service)
{
    // The lambdas hold the service by reference, so it must outlive the installed windows; each
    // window gets the active window at the moment of the call as parent.
    service.setEntryDialogs(
        {[&service] { return RunNewEntryWizard(service, QApplication::activeWindow()); },
         [&service](const QString &name) {
             return RunEntryEditor(service, name, QApplication::activeWindow());
         }});
}
