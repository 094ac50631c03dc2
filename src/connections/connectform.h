#pragma once

#include <QWidget>

class FadeIn;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TConnection;
class TConnections;
class TDialer;

// "Connect to the Internet": the hidden dialing window, shown when the user asks to connect.
// It shows the dialer's state and forwards its commands; the logic lives in TDialer.
class TConnectForm : public QWidget {
    Q_OBJECT
public:
    TConnectForm(TConnections &list, TDialer &dialer, QWidget *parent = nullptr);
    ~TConnectForm() override;

    // Opens the window on a connection; dials at once when automatic connect is on.
    void ShowDialWindow(TConnection &c);
    // Hides the window (Escape and "Close" do the same).
    void HideWindow();
    // The Properties command: the entry's editor, then the entry check again.
    void PropertiesCommand();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void retranslate();
    void fillConnections(const QString &selected);
    void entryCheck();
    void loadOptions();
    void showDialerState();
    void bindCheck(QCheckBox *box, const char *option);
    void bindNumber(QLineEdit *edit, const char *option);

    TConnections &m_list;
    TDialer &m_dialer;
    FadeIn *m_fade = nullptr;

    QComboBox *cbConexiuni = nullptr;
    QLabel *lbTelefon = nullptr;
    QPushButton *btProps = nullptr;
    QPlainTextEdit *ConnLog = nullptr;
    QLabel *lbRetries = nullptr;
    QLineEdit *edNrRetryuriConectare = nullptr;
    QLabel *lbDelay = nullptr;
    QLineEdit *edDelayReconectare = nullptr;
    QLabel *lbMsec = nullptr;
    QCheckBox *cbAutoReconectare = nullptr;
    QLabel *lbLineBusy = nullptr;
    QCheckBox *cbAutoReconectareXSec = nullptr;
    QLineEdit *edAutoReconectareXSec = nullptr;
    QLabel *lbStillNotConnected = nullptr;
    QCheckBox *cbConectareAutomata = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnDeconecteaza = nullptr;
    QPushButton *btnClose = nullptr;
    QLabel *lbSecCon = nullptr;
};
