#pragma once

#include <QDialog>

class DialupService;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// Our own new-entry wizard and entry editor for backends without system windows: the
// entry's name (new entries only), phone number with the regional settings, device and
// credentials, written through the dial-up service.
class TDialupEntryForm : public QDialog {
    Q_OBJECT
public:
    // An empty name creates a new entry; otherwise the entry of that name is edited.
    TDialupEntryForm(DialupService &service, const QString &name, QWidget *parent = nullptr);

    // The windows as the service offers them: modal, true when an entry was created / saved.
    static bool RunNewEntryWizard(DialupService &service, QWidget *parent = nullptr);
    static bool RunEntryEditor(DialupService &service, const QString &name,
                               QWidget *parent = nullptr);
    // Installs both on the service.
    static void Install(DialupService &service);

    // Saves the fields; false (with a beep) when the service refuses.
    bool save();

private:
    void build();
    void load();
    void updateCanonical();

    DialupService &m_service;
    QString m_name;
    QLineEdit *edNume = nullptr;
    QLineEdit *edTelefon = nullptr;
    QCheckBox *cbSetariZonale = nullptr;
    QComboBox *cbTara = nullptr;
    QLineEdit *edCodTara = nullptr;
    QLineEdit *edPrefixZona = nullptr;
    QLineEdit *edTelefonCanonic = nullptr;
    QComboBox *cbDevice = nullptr;
    QLineEdit *edUser = nullptr;
    QLineEdit *edParola = nullptr;
};
