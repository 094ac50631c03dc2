/*
 * Shows the statistics of one picked day in a modal dialog: its invoicing period, the day's own
 * figures, the period's totals, averages and best days, a projection and a bar chart of cost per
 * day. Every change of day ends in update, whether it comes from the arrow buttons, the arrow
 * keys, the date picker, the quick choices or setDay; update recomputes m_stats through
 * TStats::Compute and rewrites every value label and the chart. Value labels are created once and
 * found by object name. Captions are kept with their text ids so retranslate can refill them. A
 * timer refreshes the figures each second while the dialog is shown and a connection is online.
 */
#include "database/statsform.h"

#include "common/clock.h"
#include "common/format.h"
#include "common/langtext.h"
#include "common/retranslate.h"
#include "connections/connections.h"
#include "database/chartlook.h"
#include "database/invoicing.h"
#include "windows/fadein.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {
// Each entry holds the English text and then the Romanian one; %d and %s are filled in by update.
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TStatsForm", {
        {"ID_STATISTICS", "Statistics", "Statistica"},
        {"ID_TODAY", "Today", "Astazi"},
        {"ID_A_WEEK_BEFORE", "One week before", "O saptamana inainte"},
        {"ID_A_MONTH_BEFORE", "One month before", "O luna inainte"},
        {"ID_A_YEAR_BEFORE", "One year before", "Un an inainte"},
        {"ID_CHARGING_PERIOD", "Charging period:", "Perioada de facturare:"},
        {"ID_TODAY_COLON", "Today:", "Astazi:"},
        {"ID_INVOICING", "invoicing", "facturare"},
        {"ID_DAYS_UNTIL_INVOICING", "%d days remained until invoicing",
         "%d zile ramase pana la facturare"},
        {"ID_UNTIL_NOW", "Until now (current month)", "Pana acum (luna curenta)"},
        {"ID_CONNECTIONS_CAPTION", "Connections", "Conectari"},
        {"ID_COST", "Cost", "Cost"},
        {"ID_TOTAL_COST", "Total cost", "Cost total"},
        {"ID_AVERAGE_COST", "Average cost/day", "Cost mediu/zi"},
        {"ID_RECORD", "Record", "Record"},
        {"ID_ONLINE_TIME", "Online time", "Timp online"},
        {"ID_AVERAGE_ONLINE_TIME", "Average online time/day", "Timp online mediu/zi"},
        {"ID_TRAFFIC", "Traffic", "Trafic"},
        {"ID_AVERAGE_TRAFFIC", "Average traffic/day", "Trafic mediu/zi"},
        {"ID_PROJECTED", "Projected by %s", "Estimat pana la %s"},
        {"ID_CHART_COST", "Cost per day", "Cost pe zi"},
        {"ID_OK", "OK", "OK"},
    });
    // clang-format on
    return t;
}

QString tr_(const char *id)
{
    return table().text(id);
}

TDateTime fromQDate(const QDate &d)
{
    return dt::encodeDate(d.year(), d.month(), d.day());
}

QDate toQDate(TDateTime t)
{
    const dt::Date d = dt::decodeDate(t);
    return QDate(d.year, d.month, d.day);
}

// Object names of the value labels: the constructor creates one label per name, and the layout and
// update look them up by these names, so any name used there must appear here.
const char *const kValueNames[] = {
    "lbPerioadaFacturare", "lbAstazi",       "lbConectariAstazi", "lbCostAstazi",
    "lbTimpOnlineAstazi",  "lbTraficAstazi", "lbConectari",       "lbCost",
    "lbRataCost",          "lbRecordCost",   "lbTimpOnline",      "lbRataTimpOnline",
    "lbRecordTimpOnline",  "lbTrafic",       "lbRataTrafic",      "lbRecordTrafic",
    "lbProiectie",         "Label16"};
} // namespace

TStatsForm::TStatsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TStatsForm"));
    setModal(true);
    for (const char *name : kValueNames) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_labels.insert(QByteArray(name), l);
    }
    // Captions are stored with their id for retranslate; the projection caption is also kept apart
    // because its text holds a date and is set by update.
    auto caption = [this](const char *id) {
        auto *l = new QLabel(this);
        m_captions.append({QByteArray(id), l});
        if (qstrcmp(id, "ID_PROJECTED") == 0)
            m_projectedCaption = l;
        return l;
    };

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("<"), this);
    m_back->setObjectName(QStringLiteral("btnInapoi"));
    m_forward = new QPushButton(QStringLiteral(">"), this);
    m_forward->setObjectName(QStringLiteral("btnInainte"));
    m_back->setFixedWidth(32);
    m_forward->setFixedWidth(32);
    m_picker = new QDateEdit(this);
    m_picker->setObjectName(QStringLiteral("dtp1"));
    m_picker->setCalendarPopup(true);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("ComboBox1"));
    top->addWidget(m_back);
    top->addWidget(m_picker, 1);
    top->addWidget(m_forward);
    top->addWidget(m_choice, 1);
    layout->addLayout(top);
    // Label16 is the heading above the figures: the quick choice's name or the picked date, set in
    // update.
    QLabel *day = m_labels.value("Label16");
    QFont big = day->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    day->setFont(big);
    day->setAlignment(Qt::AlignCenter);
    layout->addWidget(day);

    auto *head = new QGridLayout;
    head->addWidget(caption("ID_CHARGING_PERIOD"), 0, 0);
    head->addWidget(m_labels.value("lbPerioadaFacturare"), 0, 1);
    head->addWidget(caption("ID_TODAY_COLON"), 1, 0);
    head->addWidget(m_labels.value("lbAstazi"), 1, 1);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    auto *groups = new QHBoxLayout;
    // Each row pairs a caption with its right-aligned value label; the stretch row below keeps the
    // rows at the top of the box.
    auto addRows = [&](QGroupBox *box,
                       std::initializer_list<std::pair<const char *, const char *>> rows) {
        auto *grid = new QGridLayout(box);
        int r = 0;
        for (const auto &[id, name] : rows) {
            grid->addWidget(caption(id), r, 0);
            QLabel *value = m_labels.value(QByteArray(name));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(value, r++, 1);
        }
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(r, 1);
    };
    auto *todayBox = new QGroupBox(this);
    todayBox->setObjectName(QStringLiteral("gbAstazi"));
    addRows(todayBox, {{"ID_CONNECTIONS_CAPTION", "lbConectariAstazi"},
                       {"ID_COST", "lbCostAstazi"},
                       {"ID_ONLINE_TIME", "lbTimpOnlineAstazi"},
                       {"ID_TRAFFIC", "lbTraficAstazi"}});
    auto *periodBox = new QGroupBox(this);
    periodBox->setObjectName(QStringLiteral("gbPanaAcum"));
    addRows(periodBox, {{"ID_CONNECTIONS_CAPTION", "lbConectari"},
                        {"ID_TOTAL_COST", "lbCost"},
                        {"ID_AVERAGE_COST", "lbRataCost"},
                        {"ID_RECORD", "lbRecordCost"},
                        {"ID_ONLINE_TIME", "lbTimpOnline"},
                        {"ID_AVERAGE_ONLINE_TIME", "lbRataTimpOnline"},
                        {"ID_RECORD", "lbRecordTimpOnline"},
                        {"ID_TRAFFIC", "lbTrafic"},
                        {"ID_AVERAGE_TRAFFIC", "lbRataTrafic"},
                        {"ID_RECORD", "lbRecordTrafic"},
                        {"ID_PROJECTED", "lbProiectie"}});
    groups->addWidget(todayBox, 2);
    groups->addWidget(periodBox, 3);
    layout->addLayout(groups);

    m_chart = new QChartView(new QChart, this);
    m_chart->setObjectName(QStringLiteral("chDays"));
    m_chart->setMinimumHeight(160);
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->chart()->legend()->hide();
    layout->addWidget(m_chart, 1);

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    connect(m_back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_forward, &QPushButton::clicked, this, [this] { step(1); });
    // m_updating is set while setDay moves the picker, so one change of day runs update once, from
    // setDay, instead of twice.
    connect(m_picker, &QDateEdit::dateChanged, this, [this] {
        if (!m_updating)
            update();
    });
    // activated fires only on a user's choice, not on the setCurrentIndex calls in step, update
    // and retranslate, so those do not loop back into choose.
    connect(m_choice, qOverload<int>(&QComboBox::activated), this,
            [this](int entry) { choose(entry); });

    m_liveTimer = new QTimer(this);
    m_liveTimer->setInterval(1000);
    // The live connection's figures change while it is online, so the shown day is recomputed each
    // second; while offline the figures stay as computed.
    connect(m_liveTimer, &QTimer::timeout, this, [this] {
        if (IsOnline())
            update();
    });

    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
    resize(620, 560);
}

void TStatsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Started here and stopped in hideEvent, so a hidden dialog does no periodic work.
    m_liveTimer->start();
}

void TStatsForm::hideEvent(QHideEvent *event)
{
    m_liveTimer->stop();
    QDialog::hideEvent(event);
}

QLabel *TStatsForm::label(const char *name) const
{
    return m_labels.value(QByteArray(name));
}

void TStatsForm::setDay(TDateTime day)
{
    m_updating = true;
    m_picker->setDate(toQDate(day));
    m_updating = false;
    update();
}

TDateTime TStatsForm::day() const
{
    return fromQDate(m_picker->date());
}

void TStatsForm::step(int days)
{
    // The selection is cleared first; update selects an entry again when the new day matches a
    // quick choice.
    m_choice->setCurrentIndex(-1);
    setDay(day() + days);
}

void TStatsForm::choose(int entry)
{
    const QDate now = toQDate(Clock::now());
    // Entries follow the order of the combo: 1 is a week back, 2 a month, 3 a year, and anything
    // else is today. From 31 March, a month back is 28 or 29 February, because QDate::addMonths
    // clamps the day.
    const QDate picked = entry == 1   ? now.addDays(-7)
                         : entry == 2 ? now.addMonths(-1)
                         : entry == 3 ? now.addYears(-1)
                                      : now;
    setDay(fromQDate(picked));
}

void TStatsForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Arrow keys that reach the dialog step the day, Left and Down back, Right and Up forward;
    // other keys go to QDialog.
    case Qt::Key_Left:
    case Qt::Key_Down:
        step(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
        step(1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TStatsForm::retranslate()
{
    setWindowTitle(tr_("ID_STATISTICS"));
    for (const auto &[id, caption] : m_captions) {
        // The projection caption is skipped here: update gives it its text with the period end
        // filled in.
        if (caption != m_projectedCaption)
            caption->setText(tr_(id.constData()));
    }
    // The group boxes have no members of their own; each is reached as the parent of a label laid
    // out in it, and its title is set as a property.
    m_labels.value("lbConectariAstazi")->parentWidget()->setProperty("title", tr_("ID_TODAY"));
    m_labels.value("lbConectari")->parentWidget()->setProperty("title", tr_("ID_UNTIL_NOW"));
    // Clearing the combo loses its selection, so the index is saved and set again after the
    // translated items are added.
    const int current = m_choice->currentIndex();
    m_choice->clear();
    m_choice->addItems({tr_("ID_TODAY"), tr_("ID_A_WEEK_BEFORE"), tr_("ID_A_MONTH_BEFORE"),
                        tr_("ID_A_YEAR_BEFORE")});
    m_choice->setCurrentIndex(current);
    m_ok->setText(tr_("ID_OK"));
    // update also rewrites the translated parts of the value labels, so the figures are refreshed
    // in the new language.
    if (day() > 0)
        update();
}

void TStatsForm::update()
{
    const TDateTime picked = day();
    const QDate now = toQDate(Clock::now());
    const QDate pickedDate = toQDate(picked);
    // Names the picked day when it is today or exactly a week, a month or a year before today; any
    // other day gets entry -1, which clears the combo and shows the date instead.
    int entry = -1;
    if (pickedDate == now)
        entry = 0;
    else if (pickedDate == now.addDays(-7))
        entry = 1;
    else if (pickedDate == now.addMonths(-1))
        entry = 2;
    else if (pickedDate == now.addYears(-1))
        entry = 3;
    static const char *const kEntryIds[] = {"ID_TODAY", "ID_A_WEEK_BEFORE", "ID_A_MONTH_BEFORE",
                                            "ID_A_YEAR_BEFORE"};
    label("Label16")->setText(entry >= 0 ? tr_(kEntryIds[entry]) : FormatShortDate(picked));
    m_choice->setCurrentIndex(entry);

    // false: the live connection is counted in the figures.
    m_stats.Compute(false, picked);
    const TStats &s = m_stats;
    label("lbPerioadaFacturare")
        ->setText(FormatShortDate(s.PeriodStart) + QStringLiteral(" - ") +
                  FormatShortDate(s.PeriodEnd));
    QString today = FormatShortDate(picked) + QStringLiteral(", ");
    // An invoicing day shows that word instead of a count; otherwise the number of days to the
    // next invoicing day fills %d.
    if (IsInvoicingDay(picked))
        today += QLatin1Char(' ') + tr_("ID_INVOICING");
    else
        today += tr_("ID_DAYS_UNTIL_INVOICING")
                     .replace(QLatin1String("%d"),
                              QString::number(DaysBetween(picked, NextInvoicingDay(picked))));
    label("lbAstazi")->setText(today);
    label("lbConectariAstazi")->setText(s.CountText(s.TodayCount));
    label("lbCostAstazi")->setText(s.CostText(s.TodayCostMA, true));
    label("lbTimpOnlineAstazi")->setText(s.DurationText(s.TodayDuration));
    label("lbTraficAstazi")->setText(s.TrafficText(s.TodayTrafficMB));
    label("lbConectari")->setText(s.CountText(s.PeriodCount));
    label("lbCost")->setText(s.CostText(s.PeriodCostMA, true));
    label("lbRataCost")->setText(s.CostText(s.AverageCostMA(), true));
    label("lbRecordCost")->setText(s.RecordCostText(true));
    label("lbTimpOnline")->setText(s.DurationText(s.PeriodDuration));
    label("lbRataTimpOnline")->setText(s.DurationText(s.AverageDuration()));
    label("lbRecordTimpOnline")->setText(s.RecordDurationText());
    label("lbTrafic")->setText(s.TrafficText(s.PeriodTrafficMB));
    label("lbRataTrafic")->setText(s.TrafficText(s.AverageTrafficMB()));
    label("lbRecordTrafic")->setText(s.RecordTrafficText());
    m_projectedCaption->setText(
        tr_("ID_PROJECTED").replace(QLatin1String("%s"), FormatShortDate(s.PeriodEnd)));
    label("lbProiectie")->setText(s.CostText(s.ProjectedCostMA(), true));
    fillChart();
}

void TStatsForm::fillChart()
{
    QChart *chart = m_chart->chart();
    // removeAllSeries deletes the old series together with its bar set.
    chart->removeAllSeries();
    FollowPalette(chart, this);
    // The chart gives a removed axis back to us.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto *set = new QBarSet(tr_("ID_CHART_COST"));
    QStringList days;
    double top = 0;
    // One bar per day from the period start to the picked day, each labeled with its day of the
    // month.
    for (TDateTime d = m_stats.PeriodStart; d <= dt::dateOf(m_stats.Moment); d += 1) {
        const DayTotals &t = m_stats.Days[std::size_t(dt::decodeDate(d).day - 1)];
        // A slot counts only when it was filled for this very date; otherwise the bar is 0, as for
        // a day without connections or a slot that another date with the same day number filled.
        const double cost = t.date == d ? t.costMA : 0.0;
        *set << cost;
        top = qMax(top, cost);
        days.append(QString::number(dt::decodeDate(d).day));
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(days);
    auto *y = new QValueAxis;
    // The range leaves 10% headroom above the highest bar; with no cost at all it is 0 to 1, so
    // the axis is never empty.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    // The chart is short: three value steps keep their labels readable.
    y->setTickCount(3);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The title repeats the projection shown among the figures above.
    chart->setTitle(
        tr_("ID_PROJECTED").replace(QLatin1String("%s"), FormatShortDate(m_stats.PeriodEnd)) +
        QStringLiteral(": ") + m_stats.CostText(m_stats.ProjectedCostMA(), true));
}

void ShowStatistics(TDateTime moment, QWidget *parent)
{
    static QPointer<TStatsForm> form;
    // An open dialog is left as it is, still on the day it shows.
    if (form && form->isVisible())
        return;
    if (!form) {
        // WA_DeleteOnClose frees the dialog once it is closed, and the QPointer then reads null,
        // so the next call builds a new one.
        form = new TStatsForm(parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->setDay(moment);
    // open shows the dialog window-modal and returns at once.
    form->open();
}
