/*
 * Connects the main window's limit controls to the rules. The constructor builds the
 * "Disconnect..." menu, the countdown and the info popup, wires the buttons, and installs the
 * object as the rules' window sink; the destructor removes it only while it is still installed.
 * The rules call back through the LimitWindows overrides. Menu clicks go through entryTriggered,
 * which may run a dialog, and then toggle, which clears the other entries' marks on checking and
 * disarms a rule on unchecking.
 */
#include "limits/limitwindowlayer.h"

#include "common/messagebox.h"
#include "common/retranslate.h"
#include "limits/allowanceforms.h"
#include "limits/allowances.h"
#include "limits/disconnectform.h"
#include "limits/infoform.h"
#include "limits/limitrules.h"
#include "limits/limittexts.h"
#include "limits/scheduledialogs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace {
// Text and style sheet are written only when they differ from what the label shows; a colour other
// than Red or Black keeps the label's current style sheet.
void applyAllowance(QLabel *label, const AllowanceLabel &a)
{
    if (!label)
        return;
    if (label->text() != a.text)
        label->setText(a.text);
    // "Black" is the theme's own text colour, so the label stays readable on a dark theme.
    // A style sheet set again restyles the label even when it is the same: set on change only.
    QString sheet = label->styleSheet();
    if (a.colour == AllowanceLabel::Colour::Red)
        sheet = QStringLiteral("color: red;");
    else if (a.colour == AllowanceLabel::Colour::Black)
        sheet.clear();
    if (sheet != label->styleSheet())
        label->setStyleSheet(sheet);
}
} // namespace

LimitWindowLayer::LimitWindowLayer(const LimitWidgets &widgets, QWidget *parent)
    : QObject(parent), m_widgets(widgets), m_parent(parent),
      m_countdown(new TDisconnectForm(parent)), m_info(new TInfoForm(parent)),
      m_menu(new QMenu(parent))
{
    // The object names double as text identifiers: the language hook below looks each entry's text
    // up by its name.
    const char *names[] = {"popAD1", "popAD2", "popAD3"};
    for (int i = 0; i < 3; ++i) {
        m_entries[i] = m_menu->addAction(QString());
        m_entries[i]->setObjectName(QLatin1String(names[i]));
        m_entries[i]->setCheckable(true);
        connect(m_entries[i], &QAction::triggered, this, [this, i] { entryTriggered(Entry(i)); });
    }
    m_menu->addSeparator();
    QAction *options = m_options = m_menu->addAction(QString());
    options->setObjectName(QStringLiteral("popADOptiuni"));
    // Without an options window to open, the entry stays disabled.
    options->setEnabled(bool(m_widgets.openOptions));
    connect(options, &QAction::triggered, this, [this] {
        if (m_widgets.openOptions)
            m_widgets.openOptions();
    });
    FollowLanguage(m_menu, [this, options] {
        for (int i = 0; i < 3; ++i)
            m_entries[i]->setText(LimitText(m_entries[i]->objectName().toLatin1().constData()));
        options->setText(LimitText("popADOptiuni"));
    });

    if (QPushButton *b = m_widgets.disconnectButton) {
        // The menu opens just below the button's left corner, on a click and on a right-click
        // alike.
        auto popUp = [this, b] { m_menu->popup(b->mapToGlobal(QPoint(0, b->height()))); };
        connect(b, &QPushButton::clicked, this, popUp);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, popUp);
    }
    if (m_widgets.todayButton)
        connect(m_widgets.todayButton, &QPushButton::clicked, this,
                [this] { ShowTodayAllocatedCost(m_parent); });
    if (m_widgets.totalButton)
        connect(m_widgets.totalButton, &QPushButton::clicked, this,
                [this] { ShowTotalAllocatedCost(m_parent); });
    // Installed last, once the forms and the menu exist, so any rule that fires finds them.
    SetLimitWindows(this);
}

LimitWindowLayer::~LimitWindowLayer()
{
    // Another layer may have been installed since; if so, it is left in place.
    if (CurrentLimitWindows() == this)
        SetLimitWindows(nullptr);
}

void LimitWindowLayer::setOpenOptions(std::function<void()> open)
{
    m_widgets.openOptions = std::move(open);
    m_options->setEnabled(bool(m_widgets.openOptions));
}

void LimitWindowLayer::ShowCountdown(const QString &title, const QString &line1,
                                     const QString &line2, int seconds, const QString &line3)
{
    m_countdown->ShowCountdown(title, line1, line2, seconds, line3);
}

void LimitWindowLayer::ShowInfoPopup(const QString &title, const QString &line1,
                                     const QString &line2, const QString &line3)
{
    m_info->ShowInfoPopup(title, line1, line2, line3);
}

void LimitWindowLayer::ScheduledRuleFired(bool traffic)
{
    if (traffic) {
        m_entries[AfterTraffic]->setChecked(false);
    } else {
        m_entries[After]->setChecked(false);
        m_entries[At]->setChecked(false);
    }
    setNotAvailable();
}

void LimitWindowLayer::OnlinePeriodEnded()
{
    m_countdown->connectionEnded();
}

void LimitWindowLayer::setNotAvailable()
{
    if (m_widgets.remaining)
        m_widgets.remaining->setText(LimitText("ID_NA"));
}

void LimitWindowLayer::entryTriggered(Entry e)
{
    // The action flipped its own mark; the toggle decides.
    QAction *a = m_entries[e];
    // Qt has already flipped the checkable action when triggered fires, so the mark goes back to
    // its state before the click: an unchecked entry reads true here, so wasChecked is false and
    // it returns to unchecked.
    const bool wasChecked = !a->isChecked();
    a->setChecked(wasChecked);
    // A checked entry is unchecked through toggle, without a dialog.
    if (wasChecked) {
        toggle(e);
        return;
    }
    std::unique_ptr<QDialog> dialog;
    switch (e) {
    case After:
        dialog = std::make_unique<TADDupaForm>(m_parent);
        break;
    case At:
        dialog = std::make_unique<TADLaForm>(m_parent);
        break;
    case AfterTraffic:
        dialog = std::make_unique<TADDupaMBForm>(m_parent);
        break;
    }
    // The dialog is destroyed when this method returns; only an accepted dialog changes the mark,
    // so Cancel leaves the entry unchecked.
    const int result = m_runDialog ? m_runDialog(dialog.get()) : dialog->exec();
    if (result == QDialog::Accepted)
        toggle(e);
}

void LimitWindowLayer::toggle(Entry e)
{
    // While offline, the mark stays as entryTriggered restored it.
    if (!OnlineLimitConnection()) {
        MsgWarning(LimitText("ID_OPT_MAY_BE_USED_ONLY_WHEN_ONLINE"));
        return;
    }
    QAction *a = m_entries[e];
    a->setChecked(!a->isChecked());
    if (!a->isChecked()) {
        // The After and At entries share the scheduled-time rule, so either one disarms it; the
        // remaining label then reads "n.a.".
        if (e == AfterTraffic)
            DisarmScheduledTraffic();
        else
            DisarmScheduledTime();
        setNotAvailable();
        return;
    }
    // Only the marks of the others go; a rule they armed stays armed.
    for (int i = 0; i < 3; ++i) {
        if (i != e)
            m_entries[i]->setChecked(false);
    }
}

void LimitWindowLayer::refreshAllowanceLabels()
{
    // Today is recorded before the labels are drawn, so AllowanceDayChanged reports no change
    // until the next day.
    MarkAllowancesRefreshed();
    applyAllowance(m_widgets.todayLabel, DailyAllowanceLabel());
    applyAllowance(m_widgets.totalLabel, TotalAllowanceLabel());
}

void LimitWindowLayer::updateRemaining()
{
    const LimitConnection *c = OnlineLimitConnection();
    if (!c || !m_widgets.remaining)
        return;
    const QString text = RemainingToDisconnectionText(*c);
    // An empty text means no rule is armed; the label then keeps its last text, such as "n.a.".
    if (!text.isEmpty())
        m_widgets.remaining->setText(text);
}

void LimitWindowLayer::displayTick()
{
    // While online, the plan's allowances are recomputed on a new day; while offline, only the
    // labels are redrawn, and their refresh records the day.
    if (OnlineLimitConnection())
        RefreshAllowancesAtDayChange();
    else if (AllowanceDayChanged())
        refreshAllowanceLabels();
}
