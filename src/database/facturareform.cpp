/*
 * A modal dialog that shows the invoicing summary, and a function that keeps one such dialog at a
 * time. The constructor lays out five centred labels and two buttons. fill() stores the moment and
 * calls retranslate(). retranslate() sets the fixed texts and, once a moment is stored, recomputes
 * the period, amount and comparison lines through ComputeInvoicingSummary. retranslate() is also
 * handed to FollowLanguage, so the computed lines are rebuilt along with the fixed ones.
 * ShowInvoicingSummary holds the dialog in a QPointer, which lets a dialog deleted on close be
 * made again.
 */
#include "database/facturareform.h"

#include "common/clock.h"
#include "common/retranslate.h"
#include "database/dbconectariform.h"
#include "database/invoicingsummary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFacturareForm::TFacturareForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFacturareForm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(8);
    // Each label is centred and word-wrapped, and its font is grown by pointDelta points over the
    // default. The title gets +6 and the amount +8, both in bold.
    auto label = [&](const char *name, int pointDelta, bool bold) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setPointSize(f.pointSize() + pointDelta);
        f.setBold(bold);
        l->setFont(f);
        layout->addWidget(l);
        return l;
    };
    m_title = label("lbTitlu", 6, true);
    m_period = label("lbPerioadaFacturare", 1, false);
    m_pay = label("lbPlata", 0, false);
    m_amount = label("lbCat", 8, true);
    m_comparison = label("lbCuCat", 0, false);
    layout->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    m_showConnections = new QPushButton(this);
    m_showConnections->setObjectName(QStringLiteral("btnArataConectari"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnInchide"));
    m_close->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_showConnections);
    buttons->addWidget(m_close);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // The list of the same ended period.
    connect(m_showConnections, &QPushButton::clicked, this,
            [this] { ShowDatabaseWindow(true, parentWidget()); });
    // retranslate() is the only place where the texts are set, so it serves both language changes
    // and fill().
    FollowLanguage(this, [this] { retranslate(); });
    setMinimumWidth(360);
}

void TFacturareForm::fill(TDateTime now)
{
    m_now = now;
    retranslate();
}

void TFacturareForm::retranslate()
{
    setWindowTitle(SummaryText("ID_INVOICING_TITLE"));
    m_title->setText(SummaryText("ID_INVOICING_TITLE"));
    m_pay->setText(SummaryText("ID_YOU_HAVE_TO_PAY"));
    m_showConnections->setText(SummaryText("ID_SHOW_CONNECTIONS"));
    m_close->setText(SummaryText("ID_CLOSE"));
    // Until fill() runs, m_now is 0: only the fixed texts are set and the summary labels stay
    // empty.
    if (m_now == 0)
        return;
    const InvoicingSummaryTexts t = ComputeInvoicingSummary(m_now);
    m_period->setText(t.periodLine);
    m_amount->setText(t.amount);
    m_comparison->setText(t.comparison);
    // When there is no comparison, the label is hidden instead of left blank, so the layout gives
    // it no space.
    m_comparison->setVisible(!t.comparison.isEmpty());
}

void ShowInvoicingSummary(QWidget *parent)
{
    // The QPointer becomes null once WA_DeleteOnClose deletes a closed dialog, so the next call
    // builds a new one. Only the call that builds the dialog passes its parent.
    static QPointer<TFacturareForm> form;
    if (form && form->isVisible())
        return;
    if (!form) {
        form = new TFacturareForm(parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Filled on every showing, so a reused dialog shows the period that ended before this call's
    // moment.
    form->fill(Clock::now());
    // open() shows the dialog modally and returns at once, unlike exec().
    form->open();
}
