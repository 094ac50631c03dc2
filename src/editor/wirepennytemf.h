#pragma once

#include "tariff/plandocument.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ColourSwatch;

// The tariff plan editor's window: the plan's information, its weekday and special-day bands
// and its subscription on three pages; the plan in memory is what the controls and the band
// nodes hold. Saving validates every field first and writes the whole file in one step.
class TWirepennyTEMF : public QMainWindow {
    Q_OBJECT
public:
    explicit TWirepennyTEMF(QWidget *parent = nullptr);
    ~TWirepennyTEMF() override;

    // Prepares a new, untitled plan.
    void newPlan();
    // Opens a plan file; false (with the message shown) leaves the plan in memory as it was.
    bool openFile(const QString &path);
    // What the command line asks for on the first showing: a file, or a new plan.
    void startWith(const QString &path);

    // The plan as the controls hold it. Fields whose text is not a number keep their last
    // good value here; `invalidField` tells whether there is one.
    PlanDocument document() const;
    bool hasInvalidField() const;

    bool isUntitled() const { return m_untitled; }
    const QString &currentFile() const { return m_file; }
    bool isModified() const { return isWindowModified(); }

    // The commands, as the menu and the toolbar run them. Save and saveAs return whether the
    // plan was written.
    bool save();
    bool saveAs();
    // Makes an untitled, modified plan of a KPPP rule file; false (with the reasons shown)
    // leaves the plan as it was.
    bool importKpppFile(const QString &path);
    // Asks whether to save a modified plan; false when the user cancelled (or the save failed).
    bool confirmDiscard();

    // A close request from outside (SIGTERM, the session's end): an unmodified plan ends the
    // program at once, a modified one asks as Exit does.
    void closeRequest();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void build();
    QWidget *buildInfoPage();
    QWidget *buildDaysPage();
    QWidget *buildSubscriptionPage();
    void retranslate();
    void updateTitle();
    void setModified(bool modified = true);

    void fill(const PlanDocument &doc);
    void addWeekdayNodes();
    QTreeWidgetItem *addBandNode(QTreeWidgetItem *owner, const TPalier &band);
    QTreeWidgetItem *addSpecialNode(const TZiSpeciala &day);

    bool writeTo(const QString &chosen);
    // Shows and focuses the first field that cannot be saved and names it; false when there is
    // one.
    bool checkFields(const PlanDocument &doc);
    void showField(const QString &section, const QString &key);

    // Reactions.
    void displayCurrencyChanged();
    void calcCurrencyChanged();
    void differentCurrencyToggled();
    void typeChanged();
    void treeSelectionChanged();
    void showBand(QTreeWidgetItem *item);
    void bandEdited();
    void specialEdited();
    void chooseColour();
    void addBand();
    void addSpecialDay();
    void deleteSelected();
    void treeMenu(QTreeWidget *tree, const QPoint &pos);
    void updateTreeCommands();
    void showHelp();
    void importKppp();
    void tick();
    void refreshPreview();

public:
    // The preview's text now (tests).
    QString previewText() const;

private:
    QTreeWidget *currentTree() const;
    QTreeWidgetItem *selectedItem() const;

    QString m_file;
    bool m_untitled = true;
    bool m_filling = false; // controls being filled: no reactions, no modified state
    bool m_started = false;

    QAction *m_new = nullptr;
    QAction *m_open = nullptr;
    QAction *m_import = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_help = nullptr;
    QAction *m_english = nullptr;
    QAction *m_romana = nullptr;
    QAction *m_addBand = nullptr;
    QAction *m_addSpecial = nullptr;
    QAction *m_delete = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_languageButton = nullptr;

    QLabel *m_title = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_credit = nullptr;
    QTabWidget *m_pages = nullptr;

    // Plan information.
    QLabel *m_lbProvider = nullptr;
    QLabel *m_lbDescriere = nullptr;
    QLabel *m_lbRealizator = nullptr;
    QLabel *m_lbComentarii = nullptr;
    QLineEdit *m_provider = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_author = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    QGroupBox *m_typeBox = nullptr;
    QRadioButton *m_perSecond = nullptr;
    QRadioButton *m_perKB = nullptr;
    QGroupBox *m_currencyBox = nullptr;
    QLabel *m_lbMA = nullptr;
    QComboBox *m_displayCurrency = nullptr;
    QSpinBox *m_displayDecimals = nullptr;
    QLabel *m_lbDecimalsMA = nullptr;
    QCheckBox *m_different = nullptr;
    QComboBox *m_calcCurrency = nullptr;
    QSpinBox *m_calcDecimals = nullptr;
    QLabel *m_lbDecimalsMC = nullptr;
    QLabel *m_lbRate = nullptr;
    QLineEdit *m_oneCalc = nullptr; // "1 EUR"
    QLabel *m_equals = nullptr;
    QLineEdit *m_rate = nullptr;
    QLabel *m_displayCode = nullptr;
    QCheckBox *m_includeVat = nullptr;
    QSpinBox *m_vat = nullptr;
    QCheckBox *m_takeRate = nullptr;

    // Subscription.
    QLabel *m_lbInvoiceDay = nullptr;
    QLabel *m_lbPrice = nullptr;
    QLabel *m_lbHours = nullptr;
    QLabel *m_lbMinutes = nullptr;
    QLabel *m_lbSeconds = nullptr;
    QLabel *m_lbKB = nullptr;
    QLabel *m_notePrice = nullptr;
    QLabel *m_noteKB = nullptr;
    QSpinBox *m_invoiceDay = nullptr;
    QLineEdit *m_price = nullptr;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    QLineEdit *m_kb = nullptr;

    // Days.
    QTabWidget *m_dayTabs = nullptr;
    QTreeWidget *m_week = nullptr;
    QTreeWidget *m_special = nullptr;
    QPushButton *m_btnAddBand = nullptr;
    QPushButton *m_btnAddSpecial = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QGroupBox *m_bandBox = nullptr;
    QLabel *m_lbBandDesc = nullptr;
    QLabel *m_lbStart = nullptr;
    QLabel *m_lbEnd = nullptr;
    QLabel *m_lbEvery = nullptr;
    QLabel *m_lbUnit = nullptr;
    QLabel *m_lbCharge = nullptr;
    QLabel *m_lbColour = nullptr;
    QLineEdit *m_bandDesc = nullptr;
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QLineEdit *m_period = nullptr;
    QLineEdit *m_value = nullptr;
    ColourSwatch *m_colour = nullptr;
    QPushButton *m_colourButton = nullptr;
    QGroupBox *m_specialBox = nullptr;
    QLabel *m_lbSpecDesc = nullptr;
    QLabel *m_lbDate = nullptr;
    QLineEdit *m_specDesc = nullptr;
    QDateEdit *m_date = nullptr;
    QCheckBox *m_everyYear = nullptr;

    // Price preview.
    QGroupBox *m_previewBox = nullptr;
    QLabel *m_lbMoment = nullptr;
    QLabel *m_lbLength = nullptr;
    QLabel *m_lbBytes = nullptr;
    QDateTimeEdit *m_moment = nullptr;
    QTimeEdit *m_length = nullptr;
    QSpinBox *m_bytes = nullptr;
    QLabel *m_preview = nullptr;
    QTimer *m_previewTimer = nullptr;

    // The last good value of each numeric text field (plan level).
    double m_goodRate = 1;
    double m_goodPrice = 0;
    qint64 m_goodKB = 0;
};
