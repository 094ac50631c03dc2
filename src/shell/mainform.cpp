#include "shell/mainform.h"

#include "common/clock.h"
#include "common/endpoints.h"
#include "common/format.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "shell/shellpictures.h"
#include "shell/shelltexts.h"
#include "windows/fadein.h"
#include "windows/placement.h"
#include "windows/speedgraph.h"
#include "windows/textfader.h"
#include "windows/windowdrag.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kWidth = 244;
constexpr int kHeight = 436;
// Corner ellipse of the outline.
constexpr qreal kCornerW = 15;
constexpr qreal kCornerH = 20;

QPainterPath outline(const QSize &size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width() + 1, size.height() + 1), kCornerW / 2,
                        kCornerH / 2);
    return path;
}
// A figure that changes every second. Every new text makes the layout ask for the label's size
// again, and QLabel lays the text out to answer (beside the layout that paints it). Here the
// answer is the widest seen so far: measured again only for a text longer in characters than any
// before or for another font, and forgotten when the texts start anew (offline, language).
class ValueLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        measure();
        return m_hint;
    }
    QSize minimumSizeHint() const override
    {
        measure();
        return m_minimum;
    }
    void forgetWidth()
    {
        m_length = -1;
        m_hint = m_minimum = QSize();
        updateGeometry();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_length = -1;
            m_hint = m_minimum = QSize();
        }
        QLabel::changeEvent(event);
    }

private:
    void measure() const
    {
        const qsizetype length = text().size();
        if (length <= m_length)
            return;
        m_length = length;
        m_hint = m_hint.expandedTo(QLabel::sizeHint());
        m_minimum = m_minimum.expandedTo(QLabel::minimumSizeHint());
    }
    mutable QSize m_hint;
    mutable QSize m_minimum;
    mutable qsizetype m_length = -1;
};

// The charging-step gauge, a flat bar: the style's progress bar (gradients, rounded outline,
// stripes) cost more to paint than all the labels of a tick, and the gauge moves every second.
class GaugeBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Plain rectangle fills only: the frame as the Mid colour under an inset Base.
        QPainter p(this);
        const QPalette &pal = palette();
        const QRect r = rect();
        const QRect inside = r.adjusted(1, 1, -1, -1);
        p.fillRect(r, pal.color(QPalette::Mid));
        p.fillRect(inside, pal.color(QPalette::Base));
        const qint64 span = qint64(maximum()) - minimum();
        if (span > 0) {
            const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, span);
            p.fillRect(
                QRect(inside.topLeft(), QSize(int(inside.width() * done / span), inside.height())),
                pal.color(QPalette::Highlight));
        }
    }
};

// QProgressBar::setValue paints the bar at once: a paint and a flush of its own, apart from the
// labels of the same tick. With its updates held the change joins the window's next paint.
void setGaugeValue(QProgressBar *gauge, int value)
{
    if (gauge->value() == value)
        return;
    gauge->setUpdatesEnabled(false);
    gauge->setValue(value);
    gauge->setUpdatesEnabled(true); // schedules the bar's update
}
} // namespace

TWirepennyMF::TWirepennyMF(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TWirepennyMF"));
    setWindowTitle(QStringLiteral("Wirepenny"));
    setFixedSize(kWidth, kHeight);
    // The backdrop covers every pixel (paintEvent): no background fill beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowIcon(ShellPictures::icon(13));
    build();
    FadeIn::attach(this);
    WindowDrag::install(this);
    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this, [this] { retranslate(); });
    retranslate();
}

TWirepennyMF::~TWirepennyMF() = default;

QLabel *TWirepennyMF::addValue(const char *name, Qt::Alignment align)
{
    auto *l = new ValueLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    m_values.insert(QByteArray(name), l);
    l->setAlignment(align);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void TWirepennyMF::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 8);
    root->setSpacing(3);

    // The menu bar has the whole width: the Romanian titles are long.
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setStyleSheet(QStringLiteral(
        "QMenuBar { spacing: 0px; font-size: 8pt; } QMenuBar::item { padding: 2px 4px; }"));
    root->addWidget(m_menuBar);

    // Program-name fader with the Minimize button at its right.
    auto *top = new QHBoxLayout;
    m_fader = new TextFader(this);
    m_fader->setObjectName(QStringLiteral("lbNumeProgram"));
    connect(m_fader, &TextFader::clicked, this, &TWirepennyMF::aboutClicked);
    top->addWidget(m_fader, 1);
    m_btnMinimize = new QToolButton(this);
    m_btnMinimize->setObjectName(QStringLiteral("btnMinimizare"));
    m_btnMinimize->setText(QStringLiteral("_"));
    m_btnMinimize->setAutoRaise(true);
    connect(m_btnMinimize, &QToolButton::clicked, this, &TWirepennyMF::minimizeClicked);
    top->addWidget(m_btnMinimize);
    root->addLayout(top);

    m_btnWhoIs = new QPushButton(this);
    m_btnWhoIs->setObjectName(QStringLiteral("btnWhoIs"));
    m_btnWhoIs->setFlat(true);
    connect(m_btnWhoIs, &QPushButton::clicked, this, &TWirepennyMF::whoIsClicked);
    root->addWidget(m_btnWhoIs);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int row = 0;
    const auto addRow = [&](const char *caption, const char *value) {
        auto *c = new QLabel(this);
        m_captions.append({c, caption});
        grid->addWidget(c, row, 0);
        grid->addWidget(addValue(value), row, 1);
        ++row;
    };
    addRow("capOraConectare", "lbOraConectare");
    addRow("capDurataConexiune", "lbDurataConexiune");
    addRow("capCostConexiune", "lbCostConexiune");
    addRow("capCostTotal", "lbCostTotal");
    addRow("capImpulsuri", "lbImpulsuri");
    root->addLayout(grid);

    // Charging step gauge with the included time drawn over it.
    m_gauge = new GaugeBar(this);
    m_gauge->setObjectName(QStringLiteral("gSecRam"));
    m_gauge->setTextVisible(false);
    m_gauge->setRange(0, 1);
    m_gauge->setValue(0);
    m_gauge->setFixedHeight(16);
    auto *gaugeLayout = new QHBoxLayout(m_gauge);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *included = addValue("lbOreIncluseRam", Qt::AlignCenter);
    gaugeLayout->addWidget(included);
    root->addWidget(m_gauge);
    auto *step = new QHBoxLayout;
    step->addWidget(addValue("lbSecRam", Qt::AlignLeft | Qt::AlignVCenter));
    step->addWidget(addValue("lbIntervalTaxare"));
    root->addLayout(step);

    auto *alloc = new QGridLayout;
    alloc->setVerticalSpacing(1);
    m_btnCSAlocat = new QPushButton(this);
    m_btnCSAlocat->setObjectName(QStringLiteral("btnCSAlocat"));
    m_btnCTAlocat = new QPushButton(this);
    m_btnCTAlocat->setObjectName(QStringLiteral("btnCTAlocat"));
    m_btnAutodeconectare = new QPushButton(this);
    m_btnAutodeconectare->setObjectName(QStringLiteral("btnAutodeconectare"));
    int arow = 0;
    for (auto [button, value] :
         {std::pair{m_btnCSAlocat, "lbCSAlocat"}, std::pair{m_btnCTAlocat, "lbCTAlocat"},
          std::pair{m_btnAutodeconectare, "lbAutodeconectare"}}) {
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 0 2px;"));
        // Enabled once the limits layer takes them over.
        button->setEnabled(false);
        alloc->addWidget(button, arow, 0);
        alloc->addWidget(addValue(value), arow, 1);
        ++arow;
    }
    root->addLayout(alloc);

    auto *traffic = new QGridLayout;
    traffic->setVerticalSpacing(1);
    m_stateImage = new QLabel(this);
    m_stateImage->setObjectName(QStringLiteral("imConnectState"));
    m_stateImage->setFixedSize(16, 16);
    auto *speedCaption = new QLabel(this);
    m_captions.append({speedCaption, "capVitezaConectare"});
    // Image, caption and speed share one row of their own, so the caption is never cut.
    auto *speedRow = new QHBoxLayout;
    speedRow->setSpacing(4);
    speedRow->addWidget(m_stateImage);
    speedRow->addWidget(speedCaption);
    speedRow->addStretch(1);
    speedRow->addWidget(addValue("lbVitezaConectare"));
    traffic->addLayout(speedRow, 0, 0, 1, 2);
    int trow = 1;
    for (auto [caption, value] :
         {std::pair{"capTransfer", "lbTransfer"}, std::pair{"capVitezaCurenta", "lbVitezaCurenta"},
          std::pair{"capVitezaMedie", "lbVitezaMedie"}}) {
        auto *c = new QLabel(this);
        m_captions.append({c, caption});
        if (qstrcmp(value, "lbTransfer") == 0) {
            // Three byte counts with their thousands grow wider than the room beside the
            // caption after a few minutes online: the figures get a row of their own.
            traffic->addWidget(c, trow++, 0, 1, 2);
            traffic->addWidget(addValue(value), trow++, 0, 1, 2);
            continue;
        }
        traffic->addWidget(c, trow, 0);
        traffic->addWidget(addValue(value), trow, 1);
        ++trow;
    }
    root->addLayout(traffic);

    m_graph = new SpeedGraph(this);
    m_graph->setObjectName(QStringLiteral("ConnGraph"));
    root->addWidget(m_graph, 1);
    auto *graphRow = new QHBoxLayout;
    m_btnGrafic = new QPushButton(this);
    m_btnGrafic->setObjectName(QStringLiteral("btnGrafic"));
    m_btnGrafic->setFlat(true);
    connect(m_btnGrafic, &QPushButton::clicked, this, [this] {
        if (m_graphPopup)
            m_graphPopup->popup(m_btnGrafic->mapToGlobal(QPoint(0, m_btnGrafic->height())));
    });
    graphRow->addWidget(m_btnGrafic);
    graphRow->addWidget(addValue("lbGraphMaxLimit", Qt::AlignLeft | Qt::AlignVCenter), 1);
    graphRow->addWidget(addValue("lbCeas"));
    root->addLayout(graphRow);

    // The status line gets the whole width: the price text of a band can be long.
    QLabel *status = addValue("lbStatusBar", Qt::AlignLeft | Qt::AlignVCenter);
    status->setFont(font());
    status->setWordWrap(false);
    status->setMinimumWidth(10);
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->setFrameShape(QFrame::StyledPanel);
    status->setContentsMargins(3, 0, 3, 0);
    root->addWidget(status);
}

void TWirepennyMF::retranslate()
{
    forgetValueWidths();
    for (auto [label, id] : m_captions)
        label->setText(MainText(id) + QLatin1Char(':'));
    m_btnMinimize->setToolTip(MainText("btnMinimizare"));
    m_btnCSAlocat->setText(MainText("btnCSAlocat"));
    m_btnCTAlocat->setText(MainText("btnCTAlocat"));
    m_btnAutodeconectare->setText(MainText("btnAutodeconectare"));
    m_btnGrafic->setText(MainText("btnGrafic"));
    m_fader->setLines({MainText("ID_SLOGAN"),
                       QStringLiteral("%1: %2  (%3)")
                           .arg(MainText("ID_VERSION"), Identity::version(),
                                FormatShortDate(Identity::releaseMoment())),
                       MainText("ID_MAKER_NOTICE"), Endpoints::webSiteText()});
    if (m_offline && m_resetDone)
        resetDisplay(m_zeroCost, m_periodCost); // the rest texts in the new language
}

QLabel *TWirepennyMF::label(const char *name) const
{
    if (QLabel *value = m_values.value(QByteArray::fromRawData(name, qstrlen(name))))
        return value;
    return findChild<QLabel *>(QString::fromLatin1(name));
}

void TWirepennyMF::setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

QPushButton *TWirepennyMF::button(const char *name) const
{
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

void TWirepennyMF::forgetValueWidths()
{
    for (QLabel *value : std::as_const(m_values))
        static_cast<ValueLabel *>(value)->forgetWidth();
}

void TWirepennyMF::resetDisplay(const QString &zeroCost, const QString &periodCost)
{
    forgetValueWidths();
    m_offline = true;
    m_resetDone = true;
    m_viewPending = false;
    m_trafficPending = false;
    m_scaleText.clear();
    m_zeroCost = zeroCost;
    m_periodCost = periodCost;
    const QString zeroTime = QStringLiteral("00:00:00");
    const QString zeroTraffic = QStringLiteral("0 / 0 (0)");
    const QString zeroSeconds = QStringLiteral("0 ") + MainText("ID_SEC");
    const std::pair<const char *, QString> rest[] = {
        {"lbOraConectare", zeroTime},
        {"lbDurataConexiune", zeroTime},
        {"lbCostConexiune", zeroCost},
        {"lbCostTotal", periodCost},
        {"lbImpulsuri", QStringLiteral("0")},
        {"lbSecRam", zeroSeconds},
        {"lbIntervalTaxare", zeroSeconds},
        {"lbAutodeconectare", MainText("ID_NA")},
        {"lbVitezaConectare", QStringLiteral("0 bps")},
        {"lbTransfer", zeroTraffic},
        {"lbVitezaCurenta", zeroTraffic},
        {"lbVitezaMedie", zeroTraffic},
        {"lbGraphMaxLimit", QStringLiteral("0 ") + MainText("ID_KB")},
    };
    for (const auto &[name, text] : rest)
        label(name)->setText(text);
    label("lbOreIncluseRam")->hide();
    m_gauge->setRange(0, 1);
    m_gauge->setValue(0);
    m_btnWhoIs->setText(MainText("ID_OFFLINE"));
    m_graph->setLineVisible(1, false);
    m_graph->setLineVisible(2, false);
    m_graph->clear();
    const QString green = QStringLiteral("color: rgb(0, 128, 0);");
    label("lbCostConexiune")->setStyleSheet(green);
    label("lbCostTotal")->setStyleSheet(green);
}

void TWirepennyMF::setStatusText(const QString &text)
{
    label("lbStatusBar")->setText(text);
    label("lbStatusBar")->setToolTip(text);
}

void TWirepennyMF::displayTick(int stateImage)
{
    m_stateImageWanted = stateImage;
    if (isVisible())
        applyClock();
}

void TWirepennyMF::applyClock()
{
    const TDateTime now = Clock::now();
    setText(label("lbCeas"), DayNames().value(dt::dayOfWeek(now)).left(2) + QStringLiteral(", ") +
                                 FormatTimeOfDay(now));
    if (m_stateImageWanted >= 0 && m_stateImageWanted != m_lastStateImage) {
        m_lastStateImage = m_stateImageWanted;
        m_stateImage->setPixmap(
            ShellPictures::picture(m_lastStateImage, 16, {}, devicePixelRatioF()));
    }
}

void TWirepennyMF::closeEvent(QCloseEvent *event)
{
    if (!m_closeQuery || m_closeQuery())
        event->accept();
    else
        event->ignore();
}

void TWirepennyMF::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_backdrop = QPixmap();
    // Handled after the state change has settled: hiding inside it confuses some platforms.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, &TWirepennyMF::systemMinimized, Qt::QueuedConnection);
}

void TWirepennyMF::mousePressEvent(QMouseEvent *event)
{
    // Left presses outside the named controls drag the window (WindowDrag); a right click
    // there opens a popup menu.
    if (event->button() == Qt::RightButton) {
        const bool overGraph = m_graph->geometry().contains(event->position().toPoint());
        QMenu *menu = overGraph ? m_graphPopup.data() : m_mainPopup.data();
        if (menu)
            menu->popup(event->globalPosition().toPoint());
        event->accept();
    }
}

void TWirepennyMF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What came while the window was hidden shows at once.
    if (m_viewPending)
        applyPlanTick();
    if (m_trafficPending)
        applyTraffic();
    applyClock();
    // A screen removed while the window was hidden in the tray must not strand it.
    KeepOnScreen(this);
}

void TWirepennyMF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_backdrop = QPixmap();
    setMask(QRegion(outline(size()).toFillPolygon().toPolygon()));
}

void TWirepennyMF::paintEvent(QPaintEvent *event)
{
    // Every label that changes repaints the window beneath it: the antialiased outline with its
    // gradient is drawn once, on the window colour the system would fill in first (the mask
    // cuts the corners), and from then on copied rectangle by rectangle of what changed. A plain
    // copy of opaque pixels: blending the whole changed area cost more than the labels on it.
    const qreal ratio = devicePixelRatioF();
    if (m_backdrop.isNull() || m_backdrop.devicePixelRatio() != ratio) {
        m_backdrop = QPixmap(size() * ratio);
        m_backdrop.setDevicePixelRatio(ratio);
        m_backdrop.fill(palette().color(QPalette::Window));
        QPainter b(&m_backdrop);
        b.setRenderHint(QPainter::Antialiasing);
        const QPalette pal = palette();
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, pal.color(QPalette::Window).lighter(104));
        g.setColorAt(1, pal.color(QPalette::Window).darker(106));
        b.fillPath(outline(size()), g);
        b.setPen(QPen(pal.color(QPalette::Mid), 1.5));
        b.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kCornerW / 2,
                          kCornerH / 2);
    }
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &dirty : event->region())
        p.drawPixmap(dirty, m_backdrop,
                     QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
}

namespace {
QString costStyle(bool red, CostLevel level)
{
    if (red || level == CostLevel::Red)
        return QStringLiteral("color: rgb(255, 0, 0);");
    if (level == CostLevel::Orange)
        return QStringLiteral("color: rgb(255, 128, 0);");
    return QStringLiteral("color: rgb(0, 128, 0);");
}
} // namespace

void TWirepennyMF::showConnected(const QString &name, const QString &timeConnected)
{
    m_offline = false;
    m_btnWhoIs->setText(name);
    label("lbOraConectare")->setText(timeConnected);
}

void TWirepennyMF::showPlanTick(const PlanTickView &v)
{
    m_offline = false;
    m_view = v;
    m_viewPending = true;
    if (isVisible())
        applyPlanTick();
}

void TWirepennyMF::applyPlanTick()
{
    m_viewPending = false;
    const PlanTickView &v = m_view;
    setText(label("lbOraConectare"), v.timeConnected);
    setText(label("lbDurataConexiune"), v.duration);
    setText(label("lbImpulsuri"), v.impulses);
    const int maximum = std::max(1, v.gaugeMaximum);
    if (m_gauge->maximum() != maximum)
        m_gauge->setRange(0, maximum);
    setGaugeValue(m_gauge, std::min(v.gaugePosition, maximum));
    setText(label("lbSecRam"), v.stepLeft);
    setText(label("lbIntervalTaxare"), v.stepLength);
    QLabel *included = label("lbOreIncluseRam");
    setText(included, v.includedLeft);
    if (included->isHidden() == v.includedVisible)
        included->setVisible(v.includedVisible);
    QLabel *cost = label("lbCostConexiune");
    const QString costSheet = costStyle(v.connectionCostRed, CostLevel::Green);
    if (cost->styleSheet() != costSheet)
        cost->setStyleSheet(costSheet);
    setText(cost, v.connectionCost);
    QLabel *total = label("lbCostTotal");
    const QString totalSheet = costStyle(false, v.totalLevel);
    if (total->styleSheet() != totalSheet)
        total->setStyleSheet(totalSheet);
    setText(total, v.totalCostText);
}

void TWirepennyMF::showTraffic(const TrafficView &t, GraphMode mode)
{
    m_offline = false;
    m_graph->addPoint(t.sentLast, t.receivedLast);
    // The scale follows a new peak of the mode's own line.
    const qint64 peak = graphPeak(mode, t);
    const qint64 current = mode == GraphMode::Send      ? t.sentLast
                           : mode == GraphMode::Receive ? t.receivedLast
                                                        : t.sentLast + t.receivedLast;
    if (current == peak) {
        m_graph->setMaximum(peak);
        // Its label is set with the others; a peak passed while hidden is not lost.
        m_scaleText = FormatKB(peak, 2, true);
    }
    m_traffic = t;
    m_trafficPending = true;
    if (isVisible())
        applyTraffic();
}

void TWirepennyMF::applyTraffic()
{
    m_trafficPending = false;
    const TrafficView &t = m_traffic;
    if (!m_scaleText.isEmpty())
        setText(label("lbGraphMaxLimit"), m_scaleText);
    m_scaleText.clear();
    setText(label("lbTransfer"), trafficTriple(t.sentTotal, t.receivedTotal));
    setText(label("lbVitezaCurenta"), trafficTriple(t.sentLast, t.receivedLast));
    setText(label("lbVitezaMedie"), averageTriple(t.sentTotal, t.receivedTotal, t.secondsOnline));
    setText(label("lbVitezaConectare"),
            QString::number(t.connectSpeedBps) + QStringLiteral(" bps"));
}

void TWirepennyMF::applyGraphMode(GraphMode mode, const TrafficView *online)
{
    if (!online)
        return; // offline the mode is only remembered
    m_graph->setLineVisible(1, mode != GraphMode::Receive);
    m_graph->setLineVisible(2, mode != GraphMode::Send);
    const qint64 peak = graphPeak(mode, *online);
    m_graph->setMaximum(peak);
    m_scaleText.clear();
    label("lbGraphMaxLimit")->setText(FormatKB(peak, 2, true) + MainText("ID_PER_SEC"));
}

void TWirepennyMF::setGraphColours(const QColor &send, const QColor &receive)
{
    m_graph->setLineColor(1, send);
    m_graph->setLineColor(2, receive);
}
