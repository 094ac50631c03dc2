#pragma once

#include "dialup/dialupservice.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

// The fields of a dial-up entry that its windows share: name, phone number with the regional
// settings (country, country code, zone prefix and the resulting number) and the credentials.
// Our new-entry wizard and editor and the connection properties window all build on it.
class EntryFields : public QObject {
    Q_OBJECT
public:
    // The controls are made as children of `parent`; the countries come from the service.
    EntryFields(DialupService &service, QWidget *parent);

    // Adds the rows to a form: the name first, then the phone and regional settings, then the
    // credentials. `extra` (the device) goes between phone and credentials when given.
    void addRows(QFormLayout *form, const QString &extraLabel = {}, QWidget *extra = nullptr);
    void retranslate();

    void load(const QString &name, const DialupEntry &entry, const DialupCredentials &credentials);
    // `base` with the typed values; the device stays as in `base`. False, with the reason, when
    // a value cannot be stored: a country code that is not a number, or none under the
    // regional settings.
    bool read(const DialupEntry &base, DialupEntry *entry, QString *why) const;
    DialupCredentials credentials() const;
    QString name() const;

    QLineEdit *edNume = nullptr;
    QLineEdit *edTelefon = nullptr;
    QCheckBox *cbSetariZonale = nullptr;
    QComboBox *cbTara = nullptr;
    QLineEdit *edCodTara = nullptr;
    QLineEdit *edPrefixZona = nullptr;
    QLineEdit *edTelefonCanonic = nullptr;
    QLineEdit *edUser = nullptr;
    QLineEdit *edParola = nullptr;

signals:
    // The user changed the user name or the password.
    void credentialsEdited();

private:
    void updateCanonical();
    void regionalChanged(bool on);

    DialupService &m_service;
    QList<DialupCountry> m_countries;
    QList<QPair<QWidget *, const char *>> m_labels;
};
