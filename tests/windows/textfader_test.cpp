#include "windows/textfader.h"

#include <QPainter>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

namespace {
// The line as drawn straight onto the window's background.
QImage drawnDirectly(const TextFader &fader, const QString &line)
{
    const qreal ratio = fader.devicePixelRatioF();
    QImage image(fader.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(fader.palette().color(QPalette::Window));
    QPainter p(&image);
    p.setFont(fader.font());
    p.setPen(fader.palette().color(QPalette::WindowText));
    p.drawText(fader.rect(), Qt::AlignCenter | Qt::TextSingleLine,
               fader.fontMetrics().elidedText(line, Qt::ElideRight, fader.width()));
    return image;
}

// Largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 256;
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])),
                                std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return largest;
}
} // namespace

class TextFaderTest : public QObject {
    Q_OBJECT
private slots:
    // The fader keeps its line as a picture; whatever changes the line's look draws it again.
    void keptPictureFollowsLineSizeAndPalette()
    {
        TextFader fader;
        fader.resize(320, 24);
        const QString first = QStringLiteral("Wirepenny meters what you spend");
        fader.setLines({first}); // one line: shown at full strength
        fader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fader));
        const QImage shot = fader.grab().toImage();
        QVERIFY(largestDifference(shot, drawnDirectly(fader, first)) <= 2);

        const QString second = QStringLiteral("Version 0.1.0 (2026.12.16)");
        fader.setLines({second});
        QVERIFY(largestDifference(fader.grab().toImage(), drawnDirectly(fader, second)) <= 2);
        QVERIFY(largestDifference(fader.grab().toImage(), shot) > 2);

        fader.resize(90, 24); // elided now
        QVERIFY(largestDifference(fader.grab().toImage(), drawnDirectly(fader, second)) <= 2);

        QPalette red = fader.palette();
        red.setColor(QPalette::WindowText, Qt::red);
        fader.setPalette(red);
        QVERIFY(largestDifference(fader.grab().toImage(), drawnDirectly(fader, second)) <= 2);

        QFont bold = fader.font();
        bold.setBold(true);
        fader.setFont(bold);
        QVERIFY(largestDifference(fader.grab().toImage(), drawnDirectly(fader, second)) <= 2);
    }

    // A line gives way to the next in one cross-fade of four steps, each a blend of the two;
    // every step is a timer event, which wakes the program and paints.
    void crossFadesToTheNextLineInFourSteps()
    {
        TextFader fader;
        fader.resize(320, 24);
        const QString first = QStringLiteral("Wirepenny meters what you spend");
        const QString second = QStringLiteral("Version 0.1.0 (2026.12.16)");
        fader.setLines({first, second});
        fader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fader));
        QVERIFY(fader.running());
        const QImage one = drawnDirectly(fader, first);
        const QImage two = drawnDirectly(fader, second);
        QVERIFY(largestDifference(fader.grab().toImage(), one) <= 2);
        QTimerEvent step(0);
        for (int i = 1; i < 4; ++i) {
            QCoreApplication::sendEvent(&fader, &step);
            QCOMPARE(fader.currentLine(), second);
            const QImage blend = fader.grab().toImage();
            QVERIFY2(largestDifference(blend, one) > 2 && largestDifference(blend, two) > 2,
                     qPrintable(QString::number(i)));
        }
        QCoreApplication::sendEvent(&fader, &step);
        QVERIFY(largestDifference(fader.grab().toImage(), two) <= 2);
        fader.hide();
        QVERIFY(!fader.running()); // nothing runs for a hidden line
    }
};

int runTextFaderTest(int argc, char **argv)
{
    TextFaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "textfader_test.moc"
