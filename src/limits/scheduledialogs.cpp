/*
 * Three modal dialogs turn user input into a scheduled rule: one takes a duration as a time of
 * day, one a date and a time, and one an amount of traffic with a direction. Each dialog's OK
 * button runs its own ok(), which encodes the input, hands it to ArmScheduledAfter, ArmScheduledAt
 * or ArmScheduledTraffic, and then accepts; Cancel rejects without arming anything. In the traffic
 * dialog the bytes, KB and MB fields are kept in step: editing one of them recomputes the other
 * two through fromBytes, fromKB or fromMB, and bytes() reads the whole-number field that ok()
 * uses.
 */
#include "limits/scheduledialogs.h"

#include "common/clock.h"
#include "limits/limitrules.h"
#include "limits/limittexts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {
// Gives OK and Cancel their object names and texts but wires only Cancel. Each caller connects
// accepted to its own ok(), which must call accept() itself.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    box->button(QDialogButtonBox::Ok)->setText(LimitText("ID_OK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnAnuleaza"));
    box->button(QDialogButtonBox::Cancel)->setText(LimitText("ID_CANCEL"));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Numbers without thousands separators, in the user's decimal format.
QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Two fixed decimals without group separators, so the text still matches the KB/MB validator
// pattern, which allows no separators; for example 1536 bytes shows as 1.50 KB and 0.00 MB.
QString twoDecimals(double v)
{
    return numberLocale().toString(v, 'f', 2);
}

// Invalid, negative, infinite or NaN text reads as 0, so a half-typed or empty field never yields
// a negative byte count.
double parseAmount(const QString &text)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) && v >= 0 ? v : 0.0;
}

// Values below 2^63 are rounded to the nearest whole number with llround, so 1.5 KB gives 1536.
// The inputs that come from parseAmount are never negative.
qint64 clampBytes(double v)
{
    // 2^63 is the first double past the range.
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return qint64(std::llround(v));
}
} // namespace

TADDupaForm::TADDupaForm(QWidget *parent) : QDialog(parent), m_time(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("TADDupaForm"));
    setWindowTitle(LimitText("TADDupaForm"));
    m_time->setObjectName(QStringLiteral("edTimp"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Starts at zero; the editor's HH:mm:ss range keeps the duration below 24 hours.
    m_time->setTime(QTime(0, 0, 0));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(LimitText("lbDupa"), this);
    text->setObjectName(QStringLiteral("lbDupa"));
    layout->addWidget(text);
    layout->addWidget(m_time);
    auto *box = okCancel(this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &TADDupaForm::ok);
}

void TADDupaForm::ok()
{
    const QTime t = m_time->time();
    // The hour, minute and second are encoded as one time value, which ArmScheduledAfter receives
    // as the span.
    ArmScheduledAfter(dt::encodeTime(t.hour(), t.minute(), t.second()));
    accept();
}

TADLaForm::TADLaForm(QWidget *parent)
    : QDialog(parent), m_date(new QDateEdit(this)), m_time(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("TADLaForm"));
    setWindowTitle(LimitText("TADLaForm"));
    // Both editors start at the current clock time, so OK without changes names this moment.
    const QDateTime now = dt::toQDateTime(Clock::now());
    m_date->setObjectName(QStringLiteral("edData"));
    m_date->setCalendarPopup(true);
    m_date->setDate(now.date());
    m_time->setObjectName(QStringLiteral("edOra"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTime(now.time());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_date);
    layout->addWidget(m_time);
    auto *box = okCancel(this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &TADLaForm::ok);
}

void TADLaForm::ok()
{
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    // The date encoding and the time-of-day encoding are added to make the single moment
    // ArmScheduledAt receives.
    ArmScheduledAt(dt::encodeDate(d.year(), d.month(), d.day()) +
                   dt::encodeTime(t.hour(), t.minute(), t.second()));
    accept();
}

TADDupaMBForm::TADDupaMBForm(QWidget *parent)
    : QDialog(parent), m_bytes(new QLineEdit(QStringLiteral("0"), this)),
      m_kb(new QLineEdit(QStringLiteral("0"), this)),
      m_mb(new QLineEdit(QStringLiteral("0"), this)), m_direction(new QComboBox(this))
{
    setObjectName(QStringLiteral("TADDupaMBForm"));
    setWindowTitle(LimitText("TADDupaMBForm"));
    m_bytes->setObjectName(QStringLiteral("edBytes"));
    m_kb->setObjectName(QStringLiteral("edKB"));
    m_mb->setObjectName(QStringLiteral("edMB"));
    m_direction->setObjectName(QStringLiteral("cbDirectie"));
    // Allows at most 19 digits; a 19-digit number above 2^63-1 still passes here, and bytes() then
    // reports -1.
    m_bytes->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,19}")), this));
    // The locale's decimal point is escaped because it goes into the pattern, where a plain '.'
    // would match any character. The result is up to 19 digits, optionally followed by the point
    // and up to two decimals.
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    const QRegularExpression decimal(QStringLiteral("\\d{0,19}(%1\\d{0,2})?").arg(point));
    m_kb->setValidator(new QRegularExpressionValidator(decimal, this));
    m_mb->setValidator(new QRegularExpressionValidator(decimal, this));
    m_direction->addItems(
        {LimitText("ID_RECEIVED"), LimitText("ID_SENT"), LimitText("ID_RECEIVED_SENT")});
    // Indexes 0, 1 and 2 match the received, sent and both texts, and the index is the value
    // ArmScheduledTraffic gets.
    m_direction->setCurrentIndex(0);

    auto *form = new QFormLayout;
    form->addRow(LimitText("lbBytes"), m_bytes);
    form->addRow(LimitText("lbKB"), m_kb);
    form->addRow(LimitText("lbMB"), m_mb);
    form->addRow(m_direction);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *box = okCancel(this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &TADDupaMBForm::ok);
    // Only what the user types recomputes the other two fields.
    connect(m_bytes, &QLineEdit::textEdited, this, &TADDupaMBForm::fromBytes);
    connect(m_kb, &QLineEdit::textEdited, this, &TADDupaMBForm::fromKB);
    connect(m_mb, &QLineEdit::textEdited, this, &TADDupaMBForm::fromMB);
}

qint64 TADDupaMBForm::bytes() const
{
    bool ok = false;
    const qint64 v = m_bytes->text().trimmed().toLongLong(&ok);
    // -1 covers empty text, a number larger than qint64 holds, and anything else toLongLong
    // rejects.
    return ok && v >= 0 ? v : -1;
}

void TADDupaMBForm::fromBytes()
{
    // A -1 from bytes() counts as 0 here, so both other fields show 0.00.
    const double b = double(std::max<qint64>(0, bytes()));
    m_kb->setText(twoDecimals(b / 1024.0));
    m_mb->setText(twoDecimals(b / 1048576.0));
}

void TADDupaMBForm::fromAmount(double amount, double unit, QLineEdit *other, double otherUnit)
{
    // The bytes field gets the clamped, rounded product, while the other field is computed from
    // the unrounded product. For example, 2 MB gives 2097152 in bytes and 2048.00 in KB.
    const qint64 b = clampBytes(amount * unit);
    m_bytes->setText(QString::number(b));
    other->setText(twoDecimals(amount * unit / otherUnit));
}

void TADDupaMBForm::fromKB()
{
    fromAmount(parseAmount(m_kb->text()), 1024.0, m_mb, 1048576.0);
}

void TADDupaMBForm::fromMB()
{
    fromAmount(parseAmount(m_mb->text()), 1048576.0, m_kb, 1024.0);
}

void TADDupaMBForm::ok()
{
    const qint64 n = bytes();
    // With no valid byte count nothing is armed, yet the dialog still accepts.
    if (n >= 0)
        ArmScheduledTraffic(m_direction->currentIndex(), n);
    accept();
}
