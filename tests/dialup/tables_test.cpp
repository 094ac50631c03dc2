/*
 * Checks, in tables, the mapping functions the dial-up backends share: entry-name cleaning,
 * ordering and deduplication, error texts, pppd peer file and log parsing, pppd exit statuses, and
 * NetworkManager states, reasons and profiles. Each test feeds fixed inputs and compares results,
 * streaming the input with each failure so the bad row is named.
 */
#include "dialup/dialupservice.h"
#include "dialup/entrynames.h"
#include "dialup/networkmanager/nmprofile.h"
#include "dialup/networkmanager/nmreasons.h"
#include "dialup/pppd/ppplog.h"
#include "dialup/pppd/ppppeers.h"

#include <algorithm>
#include <gtest/gtest.h>

// The mappings every backend relies on, as tables.

TEST(EntryNames, CleanedUniqueAndSortedIgnoringCase)
{
    // Outer blanks are trimmed and each newline, bracket, equals sign and semicolon becomes one
    // underscore: Orange, newline, [, 3G, ], =, x, ;, y gives Orange__3G__x_y.
    EXPECT_EQ(CleanEntryName(QStringLiteral("  Orange\n[3G]=x;y ")),
              QStringLiteral("Orange__3G__x_y"));
    // A name of only blanks becomes a single underscore, never an empty name.
    EXPECT_EQ(CleanEntryName(QStringLiteral("   ")), QStringLiteral("_"));
    // Ordinary letters and inner spaces are kept.
    EXPECT_EQ(CleanEntryName(QStringLiteral("Vodafone RO")), QStringLiteral("Vodafone RO"));

    // Names pair with ids by position. Only the repeated Mobile gets a suffix, the first eight
    // characters of its id in lower case and in brackets; Home is unique and stays bare.
    const QStringList names = UniqueEntryNames(
        {QStringLiteral("Mobile"), QStringLiteral("Mobile"), QStringLiteral("Home")},
        {QStringLiteral("1b2c3d4e-aaaa-bbbb"), QStringLiteral("9F8E7D6C-0000"),
         QStringLiteral("x")});
    EXPECT_EQ(names, QStringList({QStringLiteral("Mobile [1b2c3d4e]"),
                                  QStringLiteral("Mobile [9f8e7d6c]"), QStringLiteral("Home")}));

    QStringList order{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("alpha"),
                      QStringLiteral("Gamma")};
    // EntryNameLess ignores case first, so both spellings of alpha come before beta.
    std::sort(order.begin(), order.end(), EntryNameLess);
    EXPECT_EQ(order.first().toLower(), QStringLiteral("alpha"));
    EXPECT_EQ(order[1].toLower(), QStringLiteral("alpha"));
    EXPECT_EQ(order[2], QStringLiteral("beta"));
    // The same order whatever order they came in.
    QStringList again{QStringLiteral("Gamma"), QStringLiteral("alpha"), QStringLiteral("beta"),
                      QStringLiteral("Alpha")};
    // Names equal apart from case still get a fixed order between them, so any input order sorts
    // to the same list.
    std::sort(again.begin(), again.end(), EntryNameLess);
    EXPECT_EQ(order, again);
}

TEST(RasTexts, NewCodesHaveTextsAndBackendWords)
{
    // Each of these codes has its own text rather than the generic one starting with Remote access
    // error.
    for (int code : {608, 628, 631, 635, 651, 679, 738})
        EXPECT_FALSE(RasStateText(code).startsWith(QStringLiteral("Remote access error"))) << code;
    // A failure text is the code's text followed by the backend's words in brackets.
    EXPECT_EQ(RasFailureText(676, QStringLiteral("NetworkManager: modem-busy, 23")),
              QStringLiteral("The phone line is busy. [NetworkManager: modem-busy, 23]"));
}

TEST(PppPeers, FileNamesPppdWouldList)
{
    // Dots and dashes inside a name are accepted.
    for (const char *good : {"provider", "orange-3g", "dsl.provider"})
        EXPECT_TRUE(IsPppPeerFileName(QString::fromLatin1(good))) << good;
    // Names starting with a dot or dash, backup and package-manager leftovers, and the empty name
    // are rejected.
    for (const char *bad : {".hidden", "-opt", "provider~", "provider.bak", "provider.dpkg-old",
                            "provider.dpkg-dist", ""})
        EXPECT_FALSE(IsPppPeerFileName(QString::fromLatin1(bad))) << bad;
}

TEST(PppPeers, DeviceNumberAndUserFromTheFile)
{
    struct Case {
        const char *text;
        const char *type;
        const char *device;
        const char *number;
        const char *user;
    };
    // A GSM modem with a chat script file and *99#, a modem whose chat line dials the number after
    // ATDT, a PPPoE plugin naming its interface after nic-, and a file with no device line.
    const Case cases[] = {
        {"# GSM\n/dev/ttyUSB0 460800\nconnect \"/usr/sbin/chat -v -f /etc/chatscripts/gprs -T "
         "*99#\"\n"
         "user \"web\"\nnoauth\n",
         "modem", "/dev/ttyUSB0", "*99#", "web"},
        {"ttyACM0\nconnect '/usr/sbin/chat -v \"\" ATZ OK ATDT0800123 CONNECT'\n", "modem",
         "ttyACM0", "0800123", ""},
        {"plugin rp-pppoe.so nic-eth0\nuser \"me@isp\"\n", "pppoe", "eth0", "", "me@isp"},
        {"noauth # no device line\n", "modem", "", "", ""},
    };
    for (const Case &c : cases) {
        PppPeer peer;
        ParsePppPeerFile(QString::fromLatin1(c.text), &peer);
        // The type is modem unless a line names another kind, and dialUp is set for every file.
        EXPECT_EQ(peer.entry.deviceType, QLatin1String(c.type)) << c.text;
        EXPECT_EQ(peer.entry.deviceName, QLatin1String(c.device)) << c.text;
        EXPECT_EQ(peer.entry.localPhoneNumber, QLatin1String(c.number)) << c.text;
        EXPECT_EQ(peer.userName, QLatin1String(c.user)) << c.text;
        EXPECT_TRUE(peer.entry.dialUp);
    }
}

TEST(PppLog, LinesThatMatter)
{
    struct Case {
        const char *line;
        PppLogLine::Kind kind;
        const char *value;
        quint32 number;
    };
    // Lines that move a dial on get a kind: the Connect line also yields the interface, IP lines
    // their address, CONNECT its speed, Failed the reason in parentheses. A bare CONNECT, an abort
    // line, a script end and an empty line are Other.
    const Case cases[] = {
        {"Serial connection established.", PppLogLine::DeviceConnected, "", 0},
        {"Connect: ppp0 <--> /dev/ttyUSB0", PppLogLine::DeviceConnected, "ppp0", 0},
        {"Using interface ppp3", PppLogLine::Interface, "ppp3", 0},
        {"PAP authentication succeeded", PppLogLine::Authenticated, "", 0},
        {"CHAP authentication failed: Access denied", PppLogLine::AuthFailed, "", 0},
        {"local  IP address 10.64.64.64", PppLogLine::LocalAddress, "10.64.64.64", 0},
        {"remote IP address 10.112.112.112", PppLogLine::RemoteAddress, "10.112.112.112", 0},
        {"CONNECT 115200", PppLogLine::Speed, "", 115200},
        {"Failed (NO CARRIER)", PppLogLine::ConnectFailed, "NO CARRIER", 0},
        {"abort on (BUSY)", PppLogLine::Other, "", 0},
        {"CONNECT", PppLogLine::Other, "", 0},
        {"Script /usr/sbin/chat -v -f /etc/chatscripts/gprs finished (pid 4), status = 0x0",
         PppLogLine::Other, "", 0},
        {"", PppLogLine::Other, "", 0},
    };
    for (const Case &c : cases) {
        const PppLogLine p = ParsePppLogLine(QString::fromLatin1(c.line));
        EXPECT_EQ(p.kind, c.kind) << c.line;
        EXPECT_EQ(p.value, QLatin1String(c.value)) << c.line;
        EXPECT_EQ(p.number, c.number) << c.line;
    }
}

TEST(PppLog, ExitStatusWhileDialing)
{
    struct Case {
        int status;
        const char *failure;
        int error;
    };
    // Exit statuses while dialing. Status 8 is split by the chat failure word; both spellings of
    // the dial-tone word give 680, and an empty or unknown word gives 651.
    const Case cases[] = {
        {0, "", 629},
        {1, "", 635},
        {2, "", 633},
        {3, "", 633},
        {4, "", 608},
        {6, "", 633},
        {7, "", 633},
        {8, "BUSY", 676},
        {8, "NO CARRIER", 679},
        {8, "NO DIALTONE", 680},
        {8, "NO DIAL TONE", 680},
        {8, "NO ANSWER", 678},
        {8, "", 651},
        {8, "ERROR", 651},
        {9, "", 651},
        {10, "", 718},
        {11, "", 635},
        {15, "", 718},
        {16, "", 629},
        {17, "", 651},
        {18, "", 651},
        {19, "", 691},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PppExitError(c.status, false, QString::fromLatin1(c.failure)), c.error)
            << c.status << " " << c.failure;
    // With the second argument true, status 0 gives 628 instead of 629.
    EXPECT_EQ(PppExitError(0, true, {}), 628);
    // The words are pppd, the exit status and the failure word.
    EXPECT_EQ(PppExitWords(8, false, QStringLiteral("BUSY")), QStringLiteral("pppd: exit 8, BUSY"));
}

TEST(NmReasons, DeviceStatesAndFailures)
{
    // Device states mapped to dial states; -1 marks a state with no dial state, both below and
    // above the mapped ones.
    const std::pair<quint32, int> states[] = {{40, 1},  {50, 2},  {60, 5},   {70, 3},
                                              {80, 14}, {90, 18}, {100, -1}, {30, -1}};
    for (auto [nm, ras] : states)
        EXPECT_EQ(NmDeviceStateToRas(nm), ras) << nm;

    // Device reasons mapped onto dial errors; a reason not in the table, such as 1 or 99, gives
    // 8193.
    const std::pair<quint32, int> reasons[] = {
        {23, 676}, {24, 680}, {30, 680}, {33, 680}, {25, 679}, {26, 678}, {7, 691},   {34, 691},
        {46, 691}, {47, 691}, {59, 691}, {12, 651}, {27, 651}, {29, 651}, {57, 651},  {14, 718},
        {13, 629}, {5, 738},  {6, 738},  {15, 738}, {17, 738}, {35, 633}, {36, 633},  {43, 633},
        {45, 633}, {48, 633}, {52, 633}, {38, 623}, {39, 631}, {1, 8193}, {99, 8193},
    };
    for (auto [reason, ras] : reasons)
        EXPECT_EQ(NmDeviceReasonToRas(reason), ras) << reason;
    // Active-connection reasons use their own table: 9 and 10 give 691, 6 falls to 8193.
    EXPECT_EQ(NmActiveReasonToRas(9), 691);
    EXPECT_EQ(NmActiveReasonToRas(10), 691);
    EXPECT_EQ(NmActiveReasonToRas(6), 8193);
    // A known reason is named with its number; an unknown one gives the number only.
    EXPECT_EQ(NmDeviceReasonWords(23), QStringLiteral("NetworkManager: modem-busy, 23"));
    EXPECT_EQ(NmDeviceReasonWords(999), QStringLiteral("NetworkManager: 999"));
}

TEST(NmProfiles, WhichProfilesAreEntries)
{
    // Builds settings with a connection section of the given type and, if asked, one extra
    // section.
    auto settings = [](const char *type, QVariantMap extra = {},
                       const char *extraSetting = nullptr) {
        NmSettings s;
        s[QStringLiteral("connection")] = {{QStringLiteral("id"), QStringLiteral("x")},
                                           {QStringLiteral("uuid"), QStringLiteral("u-1")},
                                           {QStringLiteral("type"), QString::fromLatin1(type)}};
        if (extraSetting)
            s[QString::fromLatin1(extraSetting)] = extra;
        return s;
    };
    const NmProfile gsm = ParseNmProfile(
        QStringLiteral("/p/1"), settings("gsm",
                                         {{QStringLiteral("number"), QStringLiteral("*99#")},
                                          {QStringLiteral("username"), QStringLiteral("web")}},
                                         "gsm"));
    // A GSM profile is listed as a dial-up modem entry, with the number and user taken from its
    // gsm section.
    EXPECT_TRUE(gsm.listed());
    EXPECT_TRUE(gsm.entry.dialUp);
    EXPECT_EQ(gsm.entry.deviceType, QStringLiteral("modem"));
    EXPECT_EQ(gsm.entry.localPhoneNumber, QStringLiteral("*99#"));
    EXPECT_EQ(gsm.userName, QStringLiteral("web"));

    EXPECT_EQ(ParseNmProfile({}, settings("cdma", {}, "cdma")).entry.deviceType,
              QStringLiteral("modem"));
    // Bluetooth is listed for the dun type but not for panu.
    EXPECT_TRUE(
        ParseNmProfile({}, settings("bluetooth", {{QStringLiteral("type"), QStringLiteral("dun")}},
                                    "bluetooth"))
            .listed());
    EXPECT_FALSE(
        ParseNmProfile({}, settings("bluetooth", {{QStringLiteral("type"), QStringLiteral("panu")}},
                                    "bluetooth"))
            .listed());
    EXPECT_EQ(ParseNmProfile({}, settings("pppoe", {}, "pppoe")).entry.deviceType,
              QStringLiteral("pppoe"));
    EXPECT_EQ(ParseNmProfile({}, settings("adsl", {}, "adsl")).entry.deviceType,
              QStringLiteral("adsl"));
    // Plain Ethernet is not listed.
    EXPECT_FALSE(ParseNmProfile({}, settings("802-3-ethernet")).listed());

    // A Wi-Fi profile marked metered is listed, but not as dial-up.
    NmSettings hotspot = settings("802-11-wireless");
    hotspot[QStringLiteral("connection")][QStringLiteral("metered")] = 1;
    const NmProfile metered = ParseNmProfile({}, hotspot);
    EXPECT_TRUE(metered.listed());
    EXPECT_FALSE(metered.entry.dialUp);

    // Settings without a connection section are not listed.
    NmSettings broken;
    broken[QStringLiteral("gsm")] = {};
    EXPECT_FALSE(ParseNmProfile({}, broken).listed());
}
