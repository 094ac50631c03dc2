/*
 * Shows the small online-status window: two LCD displays for connection and total cost coloured by
 * cost level, labels for the durations, the step left and the current speed, and a speed graph
 * with a button for its mode menu. On each show, applySettings reads the options from Settings,
 * sizes the window from the graph height, colours every part from the background option and places
 * the window. showPlanTick and showTraffic store what they get and draw it only while the window
 * is visible; their pending flags let showEvent draw what arrived while it was hidden. A right
 * click opens a menu, a left double click emits toggleRequested, and moves are stored when the
 * option asks for it.
 */
#include "windows/osform.h"

#include "common/format.h"
#include "common/langtext.h"
#include "settings/colourswatch.h"
#include "settings/settings.h"
#include "windows/placement.h"
#include "windows/speedgraph.h"
#include "windows/windowdrag.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {
// clang-format off
const LangTable &texts()
{
    static const LangTable t("TOSForm", {
        {"Caption", "Online status", "Stare online"},
        {"btnGrafic", "Graph", "Grafic"},
        {"popOnTop", "Show on top", "Mereu deasupra"},
        {"popRemember", "Remember position", "Memoreaza pozitia"},
        {"popClose", "Close", "Inchide"},
        {"popGraphBoth", "Send + Receive speed", "Viteza trimitere + primire"},
        {"popGraphSend", "Send speed (upload)", "Viteza trimitere (upload)"},
        {"popGraphReceive", "Receive speed (download)", "Viteza primire (download)"},
        {"ID_PER_SEC", "/s", "/s"},
    });
    return t;
}
// clang-format on

QString text(const char *id)
{
    return texts().text(id);
}

constexpr int kTop = 44;     // the graph's top
constexpr int kMinGraph = 8; // below this the button text no longer fits
// Upper bound for the "DigitsOS" option.
constexpr int kMaxDigits = 20;
const char *const kGraphIds[] = {"popGraphBoth", "popGraphSend", "popGraphReceive"};

QColor optionColour(const char *name)
{
    return ColourFromOption(Settings().getInt(QString::fromLatin1(name)));
}

// Black or white, whichever reads on `background`.
QColor readableOn(const QColor &background)
{
    // QColor lightness runs 0 to 255: a light grey of 200 gets black text, and navy (0, 0, 128),
    // with lightness 64, gets white.
    return background.lightness() > 140 ? QColor(Qt::black) : QColor(Qt::white);
}
} // namespace

QColor OsShade(const QColor &colour, int percent)
{
    // Each channel moves by percent of itself, clamped to 0 to 255, with integer division: 200 at
    // -5 gives 190, 200 at 20 gives 240, and 200 at 40 gives 280, clamped to 255. A channel of 0
    // stays 0 at any percent.
    const auto shade = [percent](int channel) {
        return std::clamp(channel + channel * percent / 100, 0, 255);
    };
    return QColor(shade(colour.red()), shade(colour.green()), shade(colour.blue()));
}

TOSForm::TOSForm(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TOSForm"));
    // The window appears without taking focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);

    const auto display = [this](const char *name) {
        auto *lcd = new QLCDNumber(this);
        lcd->setObjectName(QString::fromLatin1(name));
        lcd->setSegmentStyle(QLCDNumber::Flat);
        lcd->setFrameShape(QFrame::NoFrame);
        lcd->setAutoFillBackground(true);
        lcd->setMode(QLCDNumber::Dec);
        // The form filters each child's mouse events for the menus and the double click; see
        // eventFilter.
        lcd->installEventFilter(this);
        return lcd;
    };
    m_lcdConnection = display("lcdCostConexiune");
    m_lcdTotal = display("lcdCostTotal");
    const auto value = [this](const char *name, Qt::Alignment align) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(align | Qt::AlignVCenter);
        label->installEventFilter(this);
        return label;
    };
    m_duration = value("lbDurataConexiune", Qt::AlignLeft);
    m_periodTime = value("lbDurataTotal", Qt::AlignRight);
    m_stepLeft = value("lbSecRam", Qt::AlignLeft);
    m_speed = value("lbVitezaCurenta", Qt::AlignRight);
    m_graph = new SpeedGraph(this);
    m_graph->setObjectName(QStringLiteral("ConnGraph"));
    m_graph->setMinimumSize(0, 0); // its height is the option's
    m_graph->installEventFilter(this);
    m_btnGraph = new QPushButton(this);
    m_btnGraph->setObjectName(QStringLiteral("btnGrafic"));
    m_btnGraph->setFocusPolicy(Qt::NoFocus);
    m_btnGraph->setFlat(false);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("OSPopup"));
    m_onTop = m_popup->addAction(QString());
    m_onTop->setCheckable(true);
    m_remember = m_popup->addAction(QString());
    m_remember->setCheckable(true);
    // A disconnect action, when one is given, goes between this separator and the next.
    m_disconnectSeparator = m_popup->addSeparator();
    m_popup->addSeparator();
    m_close = m_popup->addAction(QString());
    connect(m_onTop, &QAction::triggered, this, [this](bool on) {
        Settings().setBool(QStringLiteral("OSOnTop"), on);
        applySettings();
    });
    connect(m_remember, &QAction::triggered, this,
            [](bool on) { Settings().setBool(QStringLiteral("SalveazaPozitieOS"), on); });
    connect(m_close, &QAction::triggered, this, &TOSForm::toggleRequested);

    m_graphPopup = new QMenu(this);
    m_graphPopup->setObjectName(QStringLiteral("OSGraphPopup"));
    m_graphGroup = new QActionGroup(this);
    // Index i is both the value the action stores in "GraphOS" and what graphMode reads back as a
    // GraphMode, in the order of kGraphIds.
    for (int i = 0; i < 3; ++i) {
        m_graphModes[i] = m_graphPopup->addAction(QString());
        m_graphModes[i]->setCheckable(true);
        m_graphGroup->addAction(m_graphModes[i]);
        connect(m_graphModes[i], &QAction::triggered, this, [this, i] {
            Settings().setInt(QStringLiteral("GraphOS"), i);
            // Graph lines and scale change only while online; offline, only the check mark moves.
            applyGraphMode(m_online ? &m_traffic : nullptr);
        });
    }
    connect(m_btnGraph, &QPushButton::clicked, this, [this] {
        // The check mark is set from the stored option before the menu opens.
        m_graphModes[int(graphMode())]->setChecked(true);
        m_graphPopup->popup(m_btnGraph->mapToGlobal(QPoint(0, m_btnGraph->height())));
    });

    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this, &TOSForm::retranslate);
    retranslate();
    // The options apply at the first show: the store may not be loaded yet.
    resize(kWidth, 62);
    // A provisional size: applySettings sets the real one from the graph height at the first show.
    layoutChildren();
    // Starts at zero cost and zero duration until the caller's own resetDisplay or ticks arrive.
    resetDisplay(QStringLiteral("0"), QStringLiteral("0"), FormatDuration(0));

    // Dragged by anything but the button; a drag by hand snaps to the screen's edges (a window
    // manager that moves the window does its own snapping). Its moveEvent stores the place.
    auto *drag = WindowDrag::install(this);
    connect(drag, &WindowDrag::moved, this, [this] {
        if (!onWayland())
            SnapToScreenEdges(this, 5);
    });
}

TOSForm::~TOSForm() = default;

bool TOSForm::onWayland()
{
    // Any platform name starting with "wayland" counts.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

int TOSForm::graphHeight()
{
    // With no primary screen the limit is 400. Otherwise it is the screen's available height less
    // the 45 pixels the window adds around the graph, but never under kMinGraph. With 1040
    // available the limit is 995, so an option of 3 gives 8 and an option of 2000 gives 995.
    int limit = 400;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        limit = std::max(kMinGraph, screen->availableGeometry().height() - 45);
    return std::clamp(Settings().getInt(QStringLiteral("InaltimeGraphOS")), kMinGraph, limit);
}

void TOSForm::setDisconnectAction(QAction *action)
{
    // The previous action is removed first, so the menu holds at most the latest one.
    if (m_disconnect)
        m_popup->removeAction(m_disconnect);
    m_disconnect = action;
    if (action) {
        const QList<QAction *> actions = m_popup->actions();
        // actions.value(at + 1) is the entry right after the separator, and insertAction puts the
        // new action before it. When there is no such entry, value gives null and insertAction
        // appends.
        const int at = actions.indexOf(m_disconnectSeparator);
        m_popup->insertAction(actions.value(at + 1), action);
    }
}

void TOSForm::retranslate()
{
    setWindowTitle(text("Caption"));
    m_btnGraph->setText(text("btnGrafic"));
    m_onTop->setText(text("popOnTop"));
    m_remember->setText(text("popRemember"));
    m_close->setText(text("popClose"));
    for (int i = 0; i < 3; ++i)
        m_graphModes[i]->setText(text(kGraphIds[i]));
}

void TOSForm::applySettings()
{
    const TOptionsOptions &opt = Settings();
    const int h = graphHeight();
    // The window is as tall as the graph plus 45: the 44 rows above the graph and a 1-pixel bottom
    // edge. A graph of 60 gives a height of 105.
    setFixedSize(kWidth, h + 45);
    layoutChildren();

    m_background = optionColour("CuloareOS");
    // The border is five percent darker than the background.
    m_border = OsShade(m_background, -5);
    QPalette window = palette();
    window.setColor(QPalette::Window, m_background);
    setPalette(window);
    setAutoFillBackground(true);

    // Both displays: lit segments by cost level, the background colour behind them.
    setCostColour(m_lcdConnection, m_connectionLevel);
    setCostColour(m_lcdTotal, m_totalLevel);

    const auto labelColour = [](QLabel *label, const QColor &colour) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    };
    labelColour(m_duration, optionColour("CuloareDurataOS"));
    labelColour(m_periodTime, optionColour("CuloareDurataOS"));
    labelColour(m_stepLeft, optionColour("CuloareSecundeRamaseOS"));
    labelColour(m_speed, optionColour("CuloareVitezaCurentaOS"));

    QPalette graph = m_graph->palette();
    graph.setColor(QPalette::Base, OsShade(m_background, -5));
    graph.setColor(QPalette::Text, readableOn(m_background));
    m_graph->setPalette(graph);
    m_graph->setLineColor(1, optionColour("CuloareSendOSGraph"));
    m_graph->setLineColor(2, optionColour("CuloareReceiveOSGraph"));

    // The button: lighter than the window, black text; pressed darker, lighter under the pointer.
    const QColor face = OsShade(m_background, 20);
    // The top and left borders take a lighter shade than the rest, giving the button a raised
    // edge.
    m_btnGraph->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: black; border: 1px solid %2;"
                       " border-top-color: %3; border-left-color: %3; padding: 0px; }"
                       "QPushButton:hover { background: %4; }"
                       "QPushButton:pressed { background: %5; }")
            .arg(face.name(), OsShade(m_background, -30).name(), OsShade(m_background, 15).name(),
                 OsShade(m_background, 40).name(), OsShade(m_background, -5).name()));

    // After the digit count changes, setDisplay redraws each display's stored text with the new
    // count.
    const int digits = std::clamp(opt.getInt(QStringLiteral("DigitsOS")), 1, kMaxDigits);
    for (QLCDNumber *lcd : {m_lcdConnection, m_lcdTotal}) {
        lcd->setProperty("digits", digits);
        setDisplay(lcd, lcd->property("text").toString());
    }

    // Translucency; a value under 30 would all but hide the window, so 30 is the least.
    if (opt.getBool(QStringLiteral("TransparentaOS")))
        setWindowOpacity(std::clamp(opt.getInt(QStringLiteral("VTransparentaOS")), 30, 255) /
                         255.0);
    else
        setWindowOpacity(1.0);

    m_onTop->setChecked(opt.getBool(QStringLiteral("OSOnTop")));
    m_remember->setChecked(opt.getBool(QStringLiteral("SalveazaPozitieOS")));
    m_graphModes[int(graphMode())]->setChecked(true);

    // Wayland places windows itself and keeps none on top.
    if (!onWayland()) {
        const bool onTop = opt.getBool(QStringLiteral("OSOnTop"));
        // Set only when it differs, because setting a window flag hides a shown window; the window
        // is then shown again.
        if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop) {
            const bool shown = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            if (shown)
                show();
        }
        // Wholly on a screen, whatever was stored or whichever screen has gone since.
        m_placing = true;
        PlaceWindow(this, QPoint(opt.getInt(QStringLiteral("OSStanga")),
                                 opt.getInt(QStringLiteral("OSSus"))));
        m_placing = false;
    }
    update();
}

void TOSForm::layoutChildren()
{
    // h is the graph height, because applySettings makes the window h + 45 tall.
    const int h = height() - 45;
    // Two displays side by side with 2-pixel margins: the first starts at x 2, the second at 4 +
    // half.
    const int half = (kWidth - 6) / 2;
    m_lcdConnection->setGeometry(2, 2, half, 20);
    m_lcdTotal->setGeometry(4 + half, 2, half, 20);
    m_duration->setGeometry(3, 22, half - 1, 11);
    m_periodTime->setGeometry(4 + half, 22, half - 1, 11);
    // The step left is short ("60 sec.", "12.50 KB"); the speed gets the wider part.
    const int step = 62;
    m_stepLeft->setGeometry(3, 33, step, 11);
    m_speed->setGeometry(5 + step, 33, kWidth - step - 8, 11);
    const int button = 46;
    // The button is 46 wide and sits 2 pixels from the right edge. It is one pixel taller than the
    // graph, so it reaches the window's bottom: 44 + h + 1 equals the height.
    m_graph->setGeometry(2, kTop, kWidth - button - 5, h);
    m_btnGraph->setGeometry(kWidth - button - 2, kTop, button, h + 1);
}

GraphMode TOSForm::graphMode() const
{
    // A stored value outside 0 to 2 is clamped into that range.
    return GraphMode(std::clamp(Settings().getInt(QStringLiteral("GraphOS")), 0, 2));
}

void TOSForm::setDisplay(QLCDNumber *display, const QString &digits)
{
    // Digits are added past "DigitsOS" rather than an amount cut.
    const int wanted = display->property("digits").toInt();
    // The digit count is the larger of the option (at least 1) and the text length: with the
    // option at 6, "1234.56789" gets 10 digits and "0.25" gets 6.
    const int count = std::max<int>(std::max(wanted, 1), int(digits.size()));
    // Nothing is redrawn when both the text and the count are unchanged.
    if (display->property("text").toString() == digits && display->digitCount() == count)
        return;
    // The text is kept on the display so applySettings can redraw it with a new digit count.
    display->setProperty("text", digits);
    display->setDigitCount(count);
    display->display(digits);
}

void TOSForm::setText(QLabel *label, const QString &text)
{
    // Skips setText when the label already shows this text.
    if (label->text() != text)
        label->setText(text);
}

void TOSForm::setCostColour(QLCDNumber *display, CostLevel level)
{
    // Red and Orange pick their own options; any other level uses the green option.
    const char *option = level == CostLevel::Red      ? "CuloareCostRosuOS"
                         : level == CostLevel::Orange ? "CuloareCostGalbenOS"
                                                      : "CuloareCostVerdeOS";
    QPalette p = display->palette();
    p.setColor(QPalette::WindowText, optionColour(option));
    // The display's background takes the window colour, so the display blends into the form.
    p.setColor(QPalette::Window, m_background);
    p.setColor(QPalette::Light, OsShade(m_background, -10));
    p.setColor(QPalette::Dark, OsShade(m_background, -10));
    display->setPalette(p);
}

QLabel *TOSForm::label(const char *name) const
{
    return findChild<QLabel *>(QString::fromLatin1(name));
}

void TOSForm::resetDisplay(const QString &zeroDigits, const QString &periodDigits,
                           const QString &periodTime)
{
    // Returns to the offline state: traffic is zeroed, pending draws are dropped, both levels are
    // green, and the graph is emptied with both lines hidden until the next showTraffic.
    m_online = false;
    m_traffic = {};
    m_viewPending = false;
    m_speedPending = false;
    m_connectionLevel = CostLevel::Green;
    m_totalLevel = CostLevel::Green;
    setCostColour(m_lcdConnection, m_connectionLevel);
    setCostColour(m_lcdTotal, m_totalLevel);
    setDisplay(m_lcdConnection, zeroDigits);
    setDisplay(m_lcdTotal, periodDigits);
    m_duration->setText(FormatDuration(0));
    m_periodTime->setText(periodTime);
    m_stepLeft->clear();
    m_speed->setText(QStringLiteral("0 KB") + text("ID_PER_SEC"));
    m_graph->clear();
    m_graph->setLineVisible(1, false);
    m_graph->setLineVisible(2, false);
    m_graph->setMaximum(0);
}

void TOSForm::showPlanTick(const PlanTickView &view, const QString &periodTime)
{
    // The view is kept and drawn only while the window is visible; otherwise showEvent draws the
    // latest one.
    m_view = view;
    m_viewPeriodTime = periodTime;
    m_viewPending = true;
    if (isVisible())
        applyPlanTick();
}

void TOSForm::applyPlanTick()
{
    m_viewPending = false;
    const PlanTickView &view = m_view;
    // The connection display has only two levels, red or green, from one flag; the total display
    // takes whatever level the view gives.
    const CostLevel connection = view.connectionCostRed ? CostLevel::Red : CostLevel::Green;
    if (connection != m_connectionLevel)
        setCostColour(m_lcdConnection, m_connectionLevel = connection);
    if (view.totalLevel != m_totalLevel)
        setCostColour(m_lcdTotal, m_totalLevel = view.totalLevel);
    setDisplay(m_lcdConnection, view.connectionCostDigits);
    setDisplay(m_lcdTotal, view.totalCostDigits);
    setText(m_duration, view.duration);
    setText(m_periodTime, m_viewPeriodTime);
    setText(m_stepLeft, view.stepLeft);
}

void TOSForm::showTraffic(const TrafficView &t)
{
    // The first traffic after resetDisplay also shows the mode's lines and sets the scale.
    const bool first = !m_online;
    m_online = true;
    m_traffic = t;
    if (first)
        applyGraphMode(&m_traffic);
    m_graph->addPoint(t.sentLast, t.receivedLast);
    const GraphMode mode = graphMode();
    // The reading follows the mode: in Both, 3 sent plus 5 received gives 8.
    const qint64 current = mode == GraphMode::Send      ? t.sentLast
                           : mode == GraphMode::Receive ? t.receivedLast
                                                        : t.sentLast + t.receivedLast;
    const qint64 peak = graphPeak(mode, t);
    // The scale is set to the peak only when the newest reading equals the peak graphPeak reports
    // for the mode.
    if (current == peak)
        m_graph->setMaximum(peak);
    m_speedPending = true;
    if (isVisible())
        applySpeed();
}

void TOSForm::applySpeed()
{
    m_speedPending = false;
    const GraphMode mode = graphMode();
    const qint64 current = mode == GraphMode::Send ? m_traffic.sentLast
                           : mode == GraphMode::Receive
                               ? m_traffic.receivedLast
                               : m_traffic.sentLast + m_traffic.receivedLast;
    // The speed is read from the stored traffic, so showEvent can draw it after the window was
    // hidden.
    setText(m_speed, FormatKB(current, 1, true) + text("ID_PER_SEC"));
}

void TOSForm::applyGraphMode(const TrafficView *online)
{
    const GraphMode mode = graphMode();
    m_graphModes[int(mode)]->setChecked(true);
    if (!online)
        return;
    m_graph->setLineVisible(1, mode != GraphMode::Receive);
    m_graph->setLineVisible(2, mode != GraphMode::Send);
    m_graph->setMaximum(graphPeak(mode, *online));
}

void TOSForm::popupAt(const QPoint &global, bool overGraph)
{
    // The checks are refreshed from the settings before each popup, since the options can change
    // between popups.
    m_onTop->setChecked(Settings().getBool(QStringLiteral("OSOnTop")));
    m_remember->setChecked(Settings().getBool(QStringLiteral("SalveazaPozitieOS")));
    m_graphModes[int(graphMode())]->setChecked(true);
    (overGraph ? m_graphPopup : m_popup)->popup(global);
}

bool TOSForm::eventFilter(QObject *watched, QEvent *event)
{
    // Displays, labels and the graph: right button menus, double click the command.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The displays and labels open the main menu; only the graph opens the graph-mode
            // menu.
            const bool display = watched == m_lcdConnection || watched == m_lcdTotal;
            popupAt(mouse->globalPosition().toPoint(), !display && watched == m_graph);
            // Returning true keeps the click from reaching the child.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            emit toggleRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TOSForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // This handles clicks on the form's own area, outside the filtered children; the graph
        // menu opens when the point lies within the graph's rectangle.
        popupAt(event->globalPosition().toPoint(),
                m_graph->geometry().contains(event->position().toPoint()));
        return;
    }
    QWidget::mousePressEvent(event);
}

void TOSForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit toggleRequested();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TOSForm::showEvent(QShowEvent *event)
{
    // The options are read on every show, so changes made while the window was hidden take effect.
    applySettings();
    // What came while the window was hidden shows at once.
    if (m_viewPending)
        applyPlanTick();
    if (m_speedPending)
        applySpeed();
    QWidget::showEvent(event);
}

void TOSForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Only moves made while the window is visible are stored; moves made while applySettings
    // places the window are not.
    if (!m_placing && isVisible())
        rememberPosition();
}

void TOSForm::rememberPosition()
{
    TOptionsOptions &opt = Settings();
    // Nothing is stored on Wayland, or while "SalveazaPozitieOS" is off.
    if (onWayland() || !opt.getBool(QStringLiteral("SalveazaPozitieOS")))
        return;
    opt.setInt(QStringLiteral("OSStanga"), x());
    opt.setInt(QStringLiteral("OSSus"), y());
}

void TOSForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setPen(m_border);
    // Shrunk by one pixel on the right and bottom so the 1-pixel border lies inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
