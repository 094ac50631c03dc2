/*
 * Checks WindowDrag on a frameless window through simulated mouse events. A left press on the
 * label or on bare window space must start a by-hand drag: the window then follows the mouse
 * offset and emits moved once, and releasing the button ends the drag. Presses on the button or
 * line edit, and right-button presses, must leave dragging off. Each test builds a fresh Window
 * and waits until it is exposed before sending events.
 */
#include "windows/windowdrag.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// The offscreen platform cannot move windows itself (startSystemMove fails, as on X11 without
// a window manager), so these drags take the path by hand.
class WindowDragTest : public QObject {
    Q_OBJECT

    struct Window {
        QWidget widget{nullptr, Qt::Window | Qt::FramelessWindowHint};
        QLabel *label = new QLabel(QStringLiteral("Drag me"), &widget);
        QPushButton *button = new QPushButton(QStringLiteral("Button"), &widget);
        QLineEdit *edit = new QLineEdit(&widget);
        // Members are built in declaration order, so the drag is installed after the three
        // children exist.
        WindowDrag *drag = WindowDrag::install(&widget);
        Window()
        {
            auto *layout = new QVBoxLayout(&widget);
            layout->addWidget(label);
            layout->addWidget(button);
            layout->addWidget(edit);
            widget.resize(200, 150);
            widget.move(100, 100);
            widget.show();
        }
    };

private slots:
    void labelAndEmptySpaceDrag_data()
    {
        QTest::addColumn<bool>("onLabel");
        QTest::newRow("label") << true;
        QTest::newRow("empty space") << false;
    }

    void labelAndEmptySpaceDrag()
    {
        QFETCH(bool, onLabel);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
        QWidget *target = onLabel ? static_cast<QWidget *>(w.label) : &w.widget;
        // The point sits three pixels in from the bottom-right corner, where no child is meant to
        // cover the window, so the press lands on the window itself.
        const QPoint at =
            onLabel ? QPoint(5, 5) : QPoint(w.widget.width() - 3, w.widget.height() - 3);
        const QPoint start = w.widget.pos();
        QSignalSpy moved(w.drag, &WindowDrag::moved);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QVERIFY(w.drag->draggingByHand());
        QTest::mouseMove(target, at + QPoint(30, 20));
        // QTRY_COMPARE polls because the new position may show only after pending events are
        // processed.
        QTRY_COMPARE(w.widget.pos(), start + QPoint(30, 20));
        // One mouse move should give exactly one moved signal.
        QCOMPARE(moved.count(), 1);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(30, 20));
        QVERIFY(!w.drag->draggingByHand());
    }

    void controlsKeepTheirPresses()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
        QSignalSpy clicked(w.button, &QPushButton::clicked);
        // The click must still reach the button, which clicked counting one confirms.
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!w.drag->draggingByHand());
        QTest::mousePress(w.edit, Qt::LeftButton);
        QVERIFY(!w.drag->draggingByHand());
        QTest::mouseRelease(w.edit, Qt::LeftButton);
        // The right button on the label, which drags with the left button, must not start a drag.
        QTest::mousePress(w.label, Qt::RightButton);
        QVERIFY(!w.drag->draggingByHand());
        QTest::mouseRelease(w.label, Qt::RightButton);
    }
};

int runWindowDragTest(int argc, char **argv)
{
    WindowDragTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "windowdrag_test.moc"
