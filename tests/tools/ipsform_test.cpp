// "Info IPs & Hosts".
#include "common/langtext.h"
#include "settings/settings.h"
#include "tools/ipsform.h"

#include <QHostInfo>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QtTest>

// Drives TIPsForm with no connection info and with a given link, reading its labels and buttons by
// object name.
class IpsFormTest : public QObject {
    Q_OBJECT

    template <typename T> static T *child(QWidget *w, const char *name)
    {
        // qFatal ends the run naming the missing control, instead of a later null dereference.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

private slots:
    // Frees settings after each test so the language and other values do not carry over.
    void cleanup() { FreeSettings(); }

    void offlineShowsAnInterfaceAddress()
    {
        // Empty info: the form shows the offline state.
        auto *w = new TIPsForm({});
        w->show();
        QCOMPARE(child<QLabel>(w, "lbHostLocal")->text(), QHostInfo::localHostName());
        const QString local = child<QLabel>(w, "lbIPClient")->text();
        QCOMPARE(local, TIPsForm::firstLocalAddress());
        // The machine may have no non-loopback address, in which case the label is empty.
        if (!local.isEmpty()) {
            const QHostAddress a(local);
            QVERIFY(!a.isNull());
            QVERIFY(!a.isLoopback());
            QVERIFY(QNetworkInterface::allAddresses().contains(a));
        }
        QCOMPARE(child<QLabel>(w, "lbIPServer")->text(), QStringLiteral("unavailable (offline)"));
        auto *host = child<QLabel>(w, "lbHostServer");
        QVERIFY(!host->isVisible());
        // The lookup button hides itself and reveals the host label; offline there is nothing to
        // resolve.
        child<QPushButton>(w, "btnLookup")->click();
        QVERIFY(host->isVisible());
        QVERIFY(!child<QPushButton>(w, "btnLookup")->isVisible());
        QCOMPARE(host->text(), QStringLiteral("unavailable (offline)"));
        w->close();
    }

    void onlineShowsTheLinkAndLooksUpItsServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << "127.0.0.1"
                               << "localhost";
        QTest::newRow("no reverse name") << "192.0.2.1"
                                         << ">> error <<";
        QTest::newRow("no address") << "0.0.0.0.0"
                                    << ">> error <<";
    }
    void onlineShowsTheLinkAndLooksUpItsServer()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        auto *w = new TIPsForm({true, QStringLiteral("10.64.1.2"), server});
        w->show();
        QCOMPARE(child<QLabel>(w, "lbIPClient")->text(), QStringLiteral("10.64.1.2"));
        QCOMPARE(child<QLabel>(w, "lbIPServer")->text(), server);
        child<QPushButton>(w, "btnLookup")->click();
        auto *host = child<QLabel>(w, "lbHostServer");
        // Reverse lookups can be slow, hence the 20 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(host->text() != QStringLiteral("looking up..."), 20000);
        if (expected == QStringLiteral("localhost"))
            QVERIFY2(host->text().startsWith(expected), qPrintable(host->text()));
        else
            QCOMPARE(host->text(), expected);
        w->close();
    }

    void okClosesAtOnceDuringALookup()
    {
        // The QPointer becomes null once the form is deleted.
        QPointer<TIPsForm> w =
            new TIPsForm({true, QStringLiteral("10.0.0.2"), QStringLiteral("192.0.2.7")});
        w->show();
        child<QPushButton>(w, "btnLookup")->click();
        child<QPushButton>(w, "btOK")->click();
        QVERIFY(!w || !w->isVisible());
        QTRY_VERIFY(!w); // destroyed; a late answer finds nothing
        // Waits so that a late lookup answer arrives after the form is gone.
        QTest::qWait(200);
    }

    void romanianTexts()
    {
        LanguageSwitch::set(Language::Romanian);
        auto *w = new TIPsForm({});
        QCOMPARE(child<QLabel>(w, "lbIPServer")->text(),
                 QStringLiteral("indisponibil (deconectat)"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Info IP-uri si gazde"));
        // Switching back retranslates the labels of the existing form.
        LanguageSwitch::set(Language::English);
        QCOMPARE(child<QLabel>(w, "lbIPServer")->text(), QStringLiteral("unavailable (offline)"));
        delete w;
    }
};

QTEST_MAIN(IpsFormTest)
#include "ipsform_test.moc"
