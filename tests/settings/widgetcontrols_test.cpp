/*
 * Tests the binding between a TOptionsOptions store and real widgets, which it finds by object
 * name on a window with two tabs. One test registers options that each name a control and a tab,
 * and resets them to their defaults. It then attaches a WidgetControlHost and checks that
 * WriteToControls fills each kind of widget and that ReadFromControls brings edited values back. A
 * non-numeric entry then makes the read fail, keeps the stored value, and brings that entry's page
 * and box forward. A second test checks that SupplyScreenMetricsFromPrimaryScreen replaces preset
 * metrics with the primary screen's size and available geometry.
 */
#include "common/messagebox.h"
#include "settings/catalogue.h"
#include "settings/colourswatch.h"
#include "settings/screenmetrics.h"
#include "settings/settingsstore.h"
#include "settings/widgetcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

// The real widgets behind the option binding, in a small options-like window.
class WidgetControlsTest : public QObject {
    Q_OBJECT

private slots:
    void bindsEveryWidgetKindBothWays();
    void screenMetricsComeFromThePrimaryScreen();
};

void WidgetControlsTest::screenMetricsComeFromThePrimaryScreen()
{
    // Preset metrics, so that the comparisons below show they were replaced.
    SetScreenMetrics(ScreenMetrics{1, 2, 3, 4, 5});
    SupplyScreenMetricsFromPrimaryScreen();
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(CurrentScreenMetrics().screenWidth, screen->size().width());
    QCOMPARE(CurrentScreenMetrics().workHeight, screen->availableGeometry().height());
}

void WidgetControlsTest::bindsEveryWidgetKindBothWays()
{
    MessageSeam::activate();
    QWidget window;
    auto *tabs = new QTabWidget(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(tabs);
    auto *pageA = new QWidget;
    pageA->setObjectName(QStringLiteral("tabA"));
    auto *pageB = new QWidget;
    pageB->setObjectName(QStringLiteral("tabB"));
    tabs->addTab(pageA, QStringLiteral("A"));
    tabs->addTab(pageB, QStringLiteral("B"));
    auto *la = new QVBoxLayout(pageA);
    auto *lb = new QVBoxLayout(pageB);
    // Names a widget and adds it to a page's layout; the binding finds controls by these names,
    // which match the control names passed to Add below.
    auto named = [](QWidget *w, const char *name, QBoxLayout *l) {
        w->setObjectName(QString::fromLatin1(name));
        l->addWidget(w);
        return w;
    };
    auto *check = static_cast<QCheckBox *>(named(new QCheckBox, "cbOn", la));
    auto *radio = static_cast<QRadioButton *>(named(new QRadioButton, "rbOne", la));
    auto *slider = static_cast<QSlider *>(named(new QSlider(Qt::Horizontal), "TrackBar1", la));
    // A range of 0 to 255, so that both the default 160 and the later 12 fit.
    slider->setRange(0, 255);
    auto *swatch = static_cast<ColourSwatch *>(named(new ColourSwatch, "shColour", la));
    auto *spin = static_cast<QSpinBox *>(named(new QSpinBox, "edDigits", la));
    spin->setRange(0, 20);
    auto *edit = static_cast<QLineEdit *>(named(new QLineEdit, "edInterval", lb));
    auto *server = static_cast<QComboBox *>(named(new QComboBox, "cbServer", lb));
    // Editable, so the Text default, which is not among the items, can still be shown as the
    // current text.
    server->setEditable(true);
    server->addItems({QStringLiteral("pool.ntp.org"), QStringLiteral("time.nist.gov")});
    auto *graph = static_cast<QComboBox *>(named(new QComboBox, "cbGraph", lb));
    graph->addItems({QStringLiteral("both"), QStringLiteral("send"), QStringLiteral("receive")});

    TOptionsOptions store;
    auto add = [&store](const char *name, quint16 type, const OptionValue &def, const char *ctl,
                        const char *tab) {
        // Every option goes into section "S", with its control name and its page's object name.
        store.Add(QStringLiteral("S"), QString::fromLatin1(name), type, def,
                  QString::fromLatin1(ctl), QString::fromLatin1(tab), false, false);
    };
    add("On", OptType::Boolean, true, "cbOn", "tabA");
    add("One", OptType::Boolean, true, "rbOne", "tabA");
    add("Opacity", OptType::Integer, 160, "TrackBar1", "tabA");
    // Colour packs red in the low byte, green in the next and blue in the third: 26 + 256*140 +
    // 65536*255 is shown as QColor(26, 140, 255).
    add("Colour", OptType::Integer, 26 + 256 * 140 + 65536 * 255, "shColour", "tabA");
    add("Digits", OptType::Integer, 10, "edDigits", "tabA");
    add("Interval", OptType::Integer, 5, "edInterval", "tabB");
    add("Server", OptType::Text, "my.own.server", "cbServer", "tabB");
    // On this non-editable combo box an Integer option is the item index: the default 2 selects
    // the third item.
    add("Graph", OptType::Integer, 2, "cbGraph", "tabB");
    // Every option takes its default before anything is written to the controls.
    store.ResetAll();
    WidgetControlHost host(&window, tabs);
    // The host links the store to this window and its tabs; a failed read uses them later to bring
    // the right page forward.
    store.SetControlHost(&host);

    store.WriteToControls();
    QVERIFY(check->isChecked());
    QVERIFY(radio->isChecked());
    QCOMPARE(slider->value(), 160);
    QCOMPARE(swatch->colour(), QColor(26, 140, 255));
    QCOMPARE(spin->value(), 10);
    // An Integer bound to a line edit is written as its decimal text.
    QCOMPARE(edit->text(), QStringLiteral("5"));
    QCOMPARE(server->currentText(), QStringLiteral("my.own.server"));
    QCOMPARE(graph->currentIndex(), 2);

    check->setChecked(false);
    slider->setValue(12);
    swatch->setColour(QColor(1, 2, 3));
    spin->setValue(4);
    edit->setText(QStringLiteral("30"));
    // Selecting item 1 replaces the typed default, so the stored text becomes item 1's text.
    server->setCurrentIndex(1);
    graph->setCurrentIndex(0);
    // True here because every control holds a valid value.
    QVERIFY(store.ReadFromControls());
    QCOMPARE(store.getBool(QStringLiteral("On")), false);
    QCOMPARE(store.getInt(QStringLiteral("Opacity")), 12);
    // Packed the same way as above: QColor(1, 2, 3) reads back as 1 + 512 + 196608 = 197121.
    QCOMPARE(store.getInt(QStringLiteral("Colour")), 1 + 256 * 2 + 65536 * 3);
    QCOMPARE(store.getInt(QStringLiteral("Digits")), 4);
    QCOMPARE(store.getInt(QStringLiteral("Interval")), 30);
    QCOMPARE(store.getString(QStringLiteral("Server")), QStringLiteral("time.nist.gov"));
    QCOMPARE(store.getInt(QStringLiteral("Graph")), 0);

    // A bad number brings its page to the front and focuses the box.
    window.show();
    // The window must be exposed and active, or the focus check further down could not succeed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Page A goes to the front, so finding page B current afterwards shows that the failing read
    // switched pages.
    tabs->setCurrentIndex(0);
    edit->setText(QStringLiteral("thirty"));
    // Non-numeric text for an Integer option makes the whole read return false and sets
    // InvalidInput.
    QVERIFY(!store.ReadFromControls());
    QVERIFY(store.InvalidInput());
    QCOMPARE(tabs->currentWidget(), pageB);
    // Focus arrives through the event loop, so QTRY_VERIFY polls for it.
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(MessageSeam::shown().size(), 1);
    // Interval still holds the 30 from the earlier good read.
    QCOMPARE(store.getInt(QStringLiteral("Interval")), 30);
    MessageSeam::deactivate();
}

QTEST_MAIN(WidgetControlsTest)
#include "widgetcontrols_test.moc"
