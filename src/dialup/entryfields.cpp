/*
 * Builds the controls for a dial-up entry's name, phone number, regional settings and credentials
 * as children of one parent widget, and moves values between them and DialupEntry /
 * DialupCredentials. Signals keep a read-only preview of the number current with the checkbox,
 * country code, zone prefix and phone field, and a country picked in the combo fills in its code.
 * load() fills every control; read() lays the typed values over a base entry and refuses a country
 * code it cannot store.
 */
#include "dialup/entryfields.h"

#include "connections/connectiontexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

EntryFields::EntryFields(DialupService &service, QWidget *parent)
    : QObject(parent), m_service(service), m_countries(service.countries())
{
    const auto edit = [parent](const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edNume = edit("edNume");
    edTelefon = edit("edTelefon");
    cbSetariZonale = new QCheckBox(parent);
    cbSetariZonale->setObjectName(QStringLiteral("cbSetariZonale"));
    cbTara = new QComboBox(parent);
    cbTara->setObjectName(QStringLiteral("cbTara"));
    // m_countries is copied once in the initializer list and the combo rows are added in the same
    // order, so a combo index is also an index into m_countries, which the activated handler below
    // relies on.
    for (const DialupCountry &c : std::as_const(m_countries))
        cbTara->addItem(c.name, c.id);
    edCodTara = edit("edCodTara");
    // A country code is a number: the preview and what is stored never differ.
    edCodTara->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), edCodTara));
    edPrefixZona = edit("edPrefixZona");
    edTelefonCanonic = edit("edTelefonCanonic");
    edTelefonCanonic->setReadOnly(true);
    // The preview is computed, never typed; ClickFocus keeps it out of the tab order while still
    // letting the user select and copy it.
    edTelefonCanonic->setFocusPolicy(Qt::ClickFocus);
    edUser = edit("edUser");
    edParola = edit("edParola");
    edParola->setEchoMode(QLineEdit::Password);

    // textChanged also fires on setText, so load() and a chosen country refresh the preview, not
    // only typing.
    for (QLineEdit *e : {edTelefon, edCodTara, edPrefixZona})
        connect(e, &QLineEdit::textChanged, this, &EntryFields::updateCanonical);
    connect(cbSetariZonale, &QCheckBox::toggled, this, &EntryFields::regionalChanged);
    // activated fires only on a user's choice, not on setCurrentIndex in load(), so loading an
    // entry never overwrites its stored code.
    connect(cbTara, &QComboBox::activated, this, [this](int index) {
        // A chosen country brings its code.
        if (index >= 0 && index < m_countries.size())
            edCodTara->setText(QString::number(m_countries[index].code));
    });
    // textEdited ignores setText, unlike textChanged, so load() never emits credentialsEdited.
    for (QLineEdit *e : {edUser, edParola})
        connect(e, &QLineEdit::textEdited, this, &EntryFields::credentialsEdited);
    // The regional controls start disabled and the preview is computed once.
    regionalChanged(false);
}

void EntryFields::addRows(QFormLayout *form, const QString &extraLabel, QWidget *extra)
{
    // Each labelled row keeps its label with its text id so retranslate() can set the text again;
    // the checkbox and the preview get rows without a label.
    const auto row = [this, form](const char *id, QWidget *field) {
        auto *label = new QLabel(form->parentWidget());
        label->setObjectName(QString::fromLatin1(id));
        label->setBuddy(field);
        m_labels.append({label, id});
        form->addRow(label, field);
    };
    row("lbNume", edNume);
    row("lbTelefon", edTelefon);
    form->addRow(QString(), cbSetariZonale);
    row("lbTara", cbTara);
    row("lbCodTara", edCodTara);
    row("lbPrefixZona", edPrefixZona);
    form->addRow(QString(), edTelefonCanonic);
    if (extra)
        form->addRow(extraLabel, extra);
    row("lbUser", edUser);
    row("lbParola", edParola);
    // Called here so the new labels have their text at once.
    retranslate();
}

void EntryFields::retranslate()
{
    for (const auto &[label, id] : std::as_const(m_labels))
        static_cast<QLabel *>(label)->setText(ConnText(id));
    cbSetariZonale->setText(ConnText("cbSetariZonale"));
}

void EntryFields::load(const QString &name, const DialupEntry &entry,
                       const DialupCredentials &credentials)
{
    edNume->setText(name);
    cbSetariZonale->setChecked(entry.useCountryAndAreaCodes);
    // findData gives -1 for a country id not in the list, which leaves no country selected; read()
    // then keeps the base's countryId.
    cbTara->setCurrentIndex(cbTara->findData(entry.countryId));
    // A country code of 0 shows as an empty field.
    edCodTara->setText(entry.countryCode ? QString::number(entry.countryCode) : QString());
    edPrefixZona->setText(entry.areaCode);
    edTelefon->setText(entry.localPhoneNumber);
    edUser->setText(credentials.userName);
    edParola->setText(credentials.password);
    // Called explicitly because setChecked emits toggled only when the state actually changes.
    regionalChanged(entry.useCountryAndAreaCodes);
}

bool EntryFields::read(const DialupEntry &base, DialupEntry *entry, QString *why) const
{
    // Starting from base keeps every field the form does not show, such as the device.
    DialupEntry out = base;
    out.useCountryAndAreaCodes = cbSetariZonale->isChecked();
    if (cbTara->currentIndex() >= 0)
        out.countryId = cbTara->currentData().toInt();
    const QString code = edCodTara->text().trimmed();
    bool numeric = false;
    // The validator allows only digits, so conversion fails only on an empty field. Traces: "49"
    // stores 49; "" with the regional settings off keeps the base's code, and with them on makes
    // read() fail.
    const int number = code.toInt(&numeric);
    if (numeric && number >= 0) {
        out.countryCode = number;
    } else if (out.useCountryAndAreaCodes || !code.isEmpty()) {
        // Under the regional settings the code is dialed: storing a made-up one would dial it.
        if (why)
            *why = ConnText("ID_COUNTRY_CODE_NEEDED");
        return false;
    }
    out.areaCode = edPrefixZona->text().trimmed();
    out.localPhoneNumber = edTelefon->text().trimmed();
    *entry = out;
    // Reached only on success, so *entry is changed only then.
    return true;
}

DialupCredentials EntryFields::credentials() const
{
    // Not trimmed, so spaces in a password are kept.
    return {edUser->text(), edParola->text()};
}

QString EntryFields::name() const
{
    return edNume->text().trimmed();
}

void EntryFields::updateCanonical()
{
    // Recomputed from the raw texts and the checkbox state each time any of them changes.
    edTelefonCanonic->setText(CanonicalPhoneNumber(cbSetariZonale->isChecked(), edCodTara->text(),
                                                   edPrefixZona->text(), edTelefon->text()));
}

void EntryFields::regionalChanged(bool on)
{
    // The preview is disabled with the regional fields and recomputed because it depends on the
    // checkbox.
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbTara, edCodTara, edPrefixZona, edTelefonCanonic})
        w->setEnabled(on);
    updateCanonical();
}
