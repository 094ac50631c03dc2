#pragma once

#include <QDialog>
#include <functional>

class FadeIn;
class PlanTreeModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeView;

// "Welcome to Wirepenny!": the set-up wizard of a first run, reopened by "Set-up wizard..." and
// after the options' defaults are loaded. Four pages: the monthly amount with its currency,
// the dial-up entry, the entry's tariff plan with its invoicing day, and what was found. OK sets
// up the levels, the default plan and the entry's plan; closing it any other way changes nothing.
class TPrimaPornireForm : public QDialog {
    Q_OBJECT
public:
    // Windows the wizard opens; an empty one leaves its button disabled.
    struct Links {
        std::function<void(QWidget *parent)> planManager;
        std::function<void(QWidget *parent)> connectionManager;
        std::function<int(const QString &entry)> connectionProperties;
    };

    explicit TPrimaPornireForm(Links links, QWidget *parent = nullptr);
    ~TPrimaPornireForm() override;

    // Creates the window when there is none; a hidden one comes back on step 1 with the amount
    // focused. Clears "PornirePrimaData": the wizard is offered once.
    static TPrimaPornireForm *Open(Links links, QWidget *parent = nullptr);
    static TPrimaPornireForm *current();

    enum Page { AmountPage = 0, EntryPage, PlanPage, SummaryPage };
    int page() const;
    // The page buttons, as the keyboard and the mouse reach them. Each refuses to leave a page
    // whose choice is not valid (with a message) and returns false then.
    bool toEntryPage();
    bool toPlanPage();
    bool toSummaryPage();
    void back();
    // OK: applies everything and closes.
    void finish();

    QLineEdit *amountEdit() const { return edLR; }
    QListWidget *entryList() const { return lvConexiuni; }
    QTreeView *planTree() const { return tvPlanuri; }
    QSpinBox *invoicingDay() const { return sbZiFacturare; }
    QPlainTextEdit *detected() const { return Memo1; }
    QString selectedEntry() const;
    QString selectedPlan() const;
    void selectPlan(const QString &name);
    // "New plan from this one...": asks for a name and copies the selected plan.
    void newPlanFromSelected();

signals:
    // OK applied the choices (the shell refreshes its status line and the options' fields).
    void applied();

private:
    void build();
    void retranslate();
    void showPage(int page);
    void fillEntries(const QString &selected);
    void newConnection();
    void entryProperties();
    void planSelected();

    Links m_links;
    FadeIn *m_fade = nullptr;
    QStackedWidget *m_pages = nullptr;
    PlanTreeModel *m_plans = nullptr;
    double m_amount = 0;
    QString m_currency;

    QLineEdit *edLR = nullptr;
    QListWidget *lvConexiuni = nullptr;
    QLabel *lbNoEntry = nullptr;
    QPushButton *btnNewConnection = nullptr;
    QPushButton *btnProperties = nullptr;
    QTreeView *tvPlanuri = nullptr;
    QSpinBox *sbZiFacturare = nullptr;
    QPushButton *btnNewPlan = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnPlanManager = nullptr;
    QPushButton *btnConnectionManager = nullptr;
    QPushButton *btnOK = nullptr;
    QList<QPushButton *> m_forward; // the default button of each page
    // Every text of the window by its identifier, so a language switch re-translates it.
    QList<QPair<QObject *, const char *>> m_texts;
};
