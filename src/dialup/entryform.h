#pragma once

#include "dialup/dialupservice.h"

#include <QDialog>

class EntryFields;
class QComboBox;
class QLabel;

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

    DialupService &m_service;
    QString m_name;
    DialupEntry m_entry;
    EntryFields *m_fields = nullptr;
    QComboBox *cbDevice = nullptr;
    QLabel *m_problem = nullptr;
};
