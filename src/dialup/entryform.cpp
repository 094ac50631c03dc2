#include "dialup/entryform.h"

#include "connections/connectiontexts.h"
#include "dialup/dialupservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TDialupEntryForm::TDialupEntryForm(DialupService &service, const QString &name, QWidget *parent)
    : QDialog(parent), m_service(service), m_name(name)
{
    setObjectName(QStringLiteral("TDialupEntryForm"));
    build();
    load();
}

void TDialupEntryForm::build()
{
    setWindowTitle(ConnText(m_name.isEmpty() ? "ENTRY_NEW" : "ENTRY_EDIT"));
    auto *form = new QFormLayout(this);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edNume = edit("edNume");
    edTelefon = edit("edTelefon");
    cbSetariZonale = new QCheckBox(ConnText("cbSetariZonale"), this);
    cbSetariZonale->setObjectName(QStringLiteral("cbSetariZonale"));
    cbTara = new QComboBox(this);
    cbTara->setObjectName(QStringLiteral("cbTara"));
    edCodTara = edit("edCodTara");
    edPrefixZona = edit("edPrefixZona");
    edTelefonCanonic = edit("edTelefonCanonic");
    edTelefonCanonic->setReadOnly(true);
    cbDevice = new QComboBox(this);
    cbDevice->setObjectName(QStringLiteral("cbDevice"));
    edUser = edit("edUser");
    edParola = edit("edParola");
    edParola->setEchoMode(QLineEdit::Password);

    form->addRow(ConnText("lbNume"), edNume);
    form->addRow(ConnText("lbTelefon"), edTelefon);
    form->addRow(QString(), cbSetariZonale);
    form->addRow(ConnText("lbTara"), cbTara);
    form->addRow(ConnText("lbCodTara"), edCodTara);
    form->addRow(ConnText("lbPrefixZona"), edPrefixZona);
    form->addRow(QString(), edTelefonCanonic);
    form->addRow(ConnText("lbDevice"), cbDevice);
    form->addRow(ConnText("lbUser"), edUser);
    form->addRow(ConnText("lbParola"), edParola);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(ConnText("btOK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ConnText("btCancel"));
    form->addRow(buttons);

    for (const DialupCountry &c : m_service.countries())
        cbTara->addItem(c.name, c.id);
    for (const DialupDevice &d : m_service.devices())
        cbDevice->addItem(d.name);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit *e : {edTelefon, edCodTara, edPrefixZona})
        connect(e, &QLineEdit::textChanged, this, &TDialupEntryForm::updateCanonical);
    connect(cbSetariZonale, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{cbTara, edCodTara, edPrefixZona, edTelefonCanonic})
            w->setEnabled(on);
        updateCanonical();
    });
    connect(cbTara, &QComboBox::activated, this, [this](int index) {
        // A chosen country brings its code.
        const QList<DialupCountry> countries = m_service.countries();
        if (index >= 0 && index < countries.size())
            edCodTara->setText(QString::number(countries[index].code));
    });
}

void TDialupEntryForm::load()
{
    edNume->setText(m_name);
    edNume->setReadOnly(!m_name.isEmpty()); // renaming belongs to the connection properties
    DialupEntry entry;
    DialupCredentials credentials;
    if (!m_name.isEmpty()) {
        m_service.readEntry(m_name, &entry);
        m_service.readCredentials(m_name, &credentials);
    }
    edTelefon->setText(entry.localPhoneNumber);
    cbSetariZonale->setChecked(entry.useCountryAndAreaCodes);
    const int country = cbTara->findData(entry.countryId);
    cbTara->setCurrentIndex(country);
    edCodTara->setText(entry.countryCode ? QString::number(entry.countryCode) : QString());
    edPrefixZona->setText(entry.areaCode);
    const int device = cbDevice->findText(entry.deviceName);
    cbDevice->setCurrentIndex(device >= 0 ? device : 0);
    edUser->setText(credentials.userName);
    edParola->setText(credentials.password);
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbTara, edCodTara, edPrefixZona, edTelefonCanonic})
        w->setEnabled(entry.useCountryAndAreaCodes);
    updateCanonical();
}

void TDialupEntryForm::updateCanonical()
{
    edTelefonCanonic->setText(CanonicalPhoneNumber(cbSetariZonale->isChecked(), edCodTara->text(),
                                                   edPrefixZona->text(), edTelefon->text()));
}

bool TDialupEntryForm::save()
{
    DialupEntry entry;
    entry.useCountryAndAreaCodes = cbSetariZonale->isChecked();
    entry.countryId = cbTara->currentIndex() >= 0 ? cbTara->currentData().toInt() : 0;
    bool numeric = false;
    entry.countryCode = edCodTara->text().trimmed().toInt(&numeric);
    if (!numeric)
        entry.countryCode = 1;
    entry.areaCode = edPrefixZona->text();
    entry.localPhoneNumber = edTelefon->text();
    entry.deviceName = cbDevice->currentText();
    const DialupCredentials credentials{edUser->text(), edParola->text()};
    bool ok = false;
    if (m_name.isEmpty()) {
        const QString name = edNume->text().trimmed();
        ok = m_service.validateNewName(name) && m_service.createEntry(name, entry, credentials);
        if (ok)
            m_name = name;
    } else {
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
    if (!service.readEntry(name, &probe))
        return false;
    TDialupEntryForm form(service, name, parent);
    return form.exec() == QDialog::Accepted;
}

void TDialupEntryForm::Install(DialupService &service)
{
    service.setEntryDialogs(
        {[&service] { return RunNewEntryWizard(service, QApplication::activeWindow()); },
         [&service](const QString &name) {
             return RunEntryEditor(service, name, QApplication::activeWindow());
         }});
}
