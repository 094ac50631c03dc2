/*
 * Builds the two modal allowance windows, today's and the period's, from one class that picks its
 * object names and captions by kind and fills three value labels from DailyAllowanceFigures or
 * TotalAllowanceFigures. ShowTodayAllocatedCost and ShowTotalAllocatedCost both go through
 * showOnce. It keeps a guarded pointer for each form type, so a request while a window of that
 * type is open returns at once. The form lives on the stack only while exec runs and is destroyed
 * when it returns.
 */
#include "limits/allowanceforms.h"

#include "limits/allowances.h"
#include "limits/limittexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

AllowanceForm::AllowanceForm(Kind kind, QWidget *parent)
    : LimitPopupWindow(false, parent), m_kind(kind), m_allowance(new QLabel(this)),
      m_used(new QLabel(this)), m_reachedIn(new QLabel(this))
{
    const bool today = kind == Kind::Today;
    setObjectName(QLatin1String(today ? "TCSAForm" : "TCTAForm"));
    setWindowTitle(LimitText(today ? "TCSAForm" : "TCTAForm"));
    setModal(true);
    m_allowance->setObjectName(QLatin1String(today ? "lbCSAlocat" : "lbCTAlocat"));
    m_used->setObjectName(QLatin1String(today ? "lbCSCurenta" : "lbCTCurent"));
    m_reachedIn->setObjectName(QLatin1String(today ? "lbCSAtinsIn" : "lbCTAtinsIn"));
    auto *grid = new QGridLayout(this);
    // The first row's caption reuses the window's title text, so the allowance row is labelled
    // with the form's own name.
    const char *captions[] = {today ? "TCSAForm" : "TCTAForm", today ? "lbCSCurenta" : "lbCTCurent",
                              today ? "lbCSAtinsIn" : "lbCTAtinsIn"};
    QLabel *values[] = {m_allowance, m_used, m_reachedIn};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(LimitText(captions[i]) + QLatin1Char(':'), this), i, 0);
        grid->addWidget(values[i], i, 1);
    }
    auto *ok = new QPushButton(LimitText("ID_OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    grid->addWidget(ok, 3, 0, 1, 2, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The values are filled once, here; they stay as they are while the window is open unless
    // refresh is called again.
    refresh();
}

void AllowanceForm::refresh()
{
    const AllowanceFigures f =
        m_kind == Kind::Today ? DailyAllowanceFigures() : TotalAllowanceFigures();
    m_allowance->setText(f.allowance);
    m_used->setText(f.used);
    // Not red: the theme's text colour, readable on a dark theme too.
    m_used->setStyleSheet(f.usedRed ? QStringLiteral("color: red;") : QString());
    m_reachedIn->setText(f.reachedIn);
}

namespace {
template <class Form> void showOnce(QWidget *parent)
{
    // Each template instance has its own static, so TCSAForm and TCTAForm are guarded apart.
    // QPointer turns null when the stack form is destroyed after exec returns, which lets the next
    // call open a new one.
    static QPointer<Form> open;
    if (open)
        return;
    Form form(parent);
    // Set before exec, because exec runs a nested event loop in which a second request can arrive
    // and must see this window open.
    open = &form;
    form.exec();
}
} // namespace

void ShowTodayAllocatedCost(QWidget *parent)
{
    showOnce<TCSAForm>(parent);
}

void ShowTotalAllocatedCost(QWidget *parent)
{
    showOnce<TCTAForm>(parent);
}
