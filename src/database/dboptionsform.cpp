/*
 * Builds a modal dialog with one check box per database column and keeps the boxes in step with
 * the column store. The constructor lays out the boxes and buttons and then shows the store's
 * values. The defaults button shows a default TOptions without touching the store. Only accept()
 * writes the boxes back and saves the store. Captions and button texts are set in retranslate(),
 * which runs whenever the language changes, so the buttons are created with empty text.
 */
#include "database/dboptionsform.h"

#include "common/langtext.h"
#include "common/retranslate.h"
#include "database/listcolumns.h"
#include "settings/columns.h"
#include "settings/options.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TDBOptionsForm", {
        {"ID_CAPTION", "Columns", "Coloane"},
        {"ID_CONNECT_TIME", "Connect time", "Moment conectare"},
        {"ID_DISCONNECT_TIME", "Disconnect time", "Moment deconectare"},
        {"ID_BYTES_RECEIVED", "Bytes received", "Bytes primiti"},
        {"ID_BYTES_SENT", "Bytes send", "Bytes transmisi"},
        {"ID_DEFAULTS", "Load default settings", "Setari implicite"},
        {"ID_OK", "OK", "OK"},
        {"ID_CANCEL", "Cancel", "Renunta"},
    });
    // clang-format on
    return t;
}

// The boxes take the column captions, except four that read better spelled out here.
QString boxCaption(int column)
{
    // Only these four indexes get their own text from the table above; every other column index
    // falls through to ColumnCaption.
    switch (column) {
    case 3:
        return table().text("ID_CONNECT_TIME");
    case 4:
        return table().text("ID_DISCONNECT_TIME");
    case 14:
        return table().text("ID_BYTES_RECEIVED");
    case 15:
        return table().text("ID_BYTES_SENT");
    default:
        return ColumnCaption(column);
    }
}
} // namespace

TDBOptionsForm::TDBOptionsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDBOptionsForm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Rounds up so the boxes fit in three grid columns. For 10 columns: rows = 12 / 3 = 4, box i
    // goes to row i % 4 and column i / 4, so the columns hold 4, 4 and 2 boxes, filled top to
    // bottom.
    const int rows = (kDatabaseColumnCount + 2) / 3;
    for (int i = 0; i < kDatabaseColumnCount; ++i) {
        auto *box = new QCheckBox(this);
        // An option named, say, "Bytes sent" gives the object name "cbBytessent".
        box->setObjectName(QStringLiteral("cb") + QString::fromLatin1(DatabaseColumns()[i].option)
                                                      .remove(QLatin1Char(' ')));
        grid->addWidget(box, i % rows, i / rows);
        m_boxes.append(box);
    }
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(this);
    m_defaults = buttons->addButton(QString(), QDialogButtonBox::ResetRole);
    m_defaults->setObjectName(QStringLiteral("btnImplicit"));
    m_ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDBOptionsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The defaults are only shown; the store changes on OK alone, so Cancel still undoes them.
    connect(m_defaults, &QPushButton::clicked, this, [this] {
        // A fresh TOptions knows no column options until AddColumnOptions adds them; only then can
        // ResetToDefaults set them.
        TOptions defaults;
        AddColumnOptions(defaults);
        defaults.ResetToDefaults();
        showValues(defaults);
    });
    FollowLanguage(this, [this] { retranslate(); });
    // Runs after every box is in m_boxes, because showValues indexes them by column.
    showStore();
}

void TDBOptionsForm::showStore()
{
    showValues(ColumnStore());
}

void TDBOptionsForm::showValues(const TOptions &store)
{
    // m_boxes[i] and DatabaseColumns()[i] must stay in the same order, as built in the
    // constructor.
    for (int i = 0; i < kDatabaseColumnCount; ++i)
        m_boxes[i]->setChecked(
            store.Get(QString::fromLatin1(DatabaseColumns()[i].option)).toBool());
}

void TDBOptionsForm::accept()
{
    TOptions &store = ColumnStore();
    for (int i = 0; i < kDatabaseColumnCount; ++i)
        store.Set(QString::fromLatin1(DatabaseColumns()[i].option), m_boxes[i]->isChecked());
    // The store gets all values first, so one save writes the whole set before the dialog closes.
    SaveColumnStore();
    QDialog::accept();
}

void TDBOptionsForm::retranslate()
{
    setWindowTitle(table().text("ID_CAPTION"));
    for (int i = 0; i < kDatabaseColumnCount; ++i)
        m_boxes[i]->setText(boxCaption(i));
    m_defaults->setText(table().text("ID_DEFAULTS"));
    m_ok->setText(table().text("ID_OK"));
    m_cancel->setText(table().text("ID_CANCEL"));
}
