#pragma once

#include "dialup/dialupservice.h"

#include <QDialog>

class EntryFields;
class QCheckBox;
class QLabel;
class QPushButton;

// "Connection properties": the phone-book entry itself (name, phone and regional settings,
// user name and password), written through the dial-up service when saved.
class TConnectPropsForm : public QDialog {
    Q_OBJECT
public:
    enum Result { AlreadyOpen = 0, Saved = 1, Cancelled = 2 };

    TConnectPropsForm(DialupService &service, const QString &name, QWidget *parent = nullptr);
    ~TConnectPropsForm() override;

    // The properties of `name`, modal: Saved, Cancelled, or AlreadyOpen when one is open.
    // `finalName` receives the entry's name afterwards (a rename may have changed it).
    static int Show(const QString &name, QWidget *parent = nullptr, QString *finalName = nullptr);
    static TConnectPropsForm *current();

    // Save: false, with the reason in the window, when something was refused.
    bool save();
    QString openingName() const { return m_name; }
    QString problem() const;
    EntryFields &fields() { return *m_fields; }
    QCheckBox *showPassword() const { return cbArataParola; }
    QPushButton *saveButton() const { return btnSave; }

private:
    void load();
    void showProblem(const QString &text);
    void showPasswordToggled(bool on);
    void retranslate();

    DialupService &m_service;
    QString m_name;
    DialupEntry m_entry;
    DialupCredentials m_credentials;
    bool m_readOk = false;
    bool m_credentialsRead = false;
    bool m_edited = false;
    EntryFields *m_fields = nullptr;
    QCheckBox *cbArataParola = nullptr;
    QLabel *lbProblem = nullptr;
    QPushButton *btnProperties = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The properties window of an entry: 1 saved, 2 cancelled, 0 already open.
int ShowConnectionProperties(const QString &name, QWidget *parent = nullptr);
