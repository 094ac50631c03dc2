#pragma once

#include <QString>

// Where the program reaches its maker and the bank: every window, the connect sequence and the
// update check take these from here.
namespace Endpoints {

inline constexpr char kWebSite[] = "https://wirepenny.example.org/";
inline constexpr char kDownloadPage[] = "https://wirepenny.example.org/download/";
// The update information file (INI: section "Wirepenny", keys "Version" and "Release date").
inline constexpr char kUpdateFile[] = "https://wirepenny.example.org/downloads/downloads.inf";
inline constexpr char kSupportAddress[] = "support@wirepenny.example.org";
// The national bank's page of exchange rates in lei.
inline constexpr char kBankRateSource[] = "https://www.bnr.ro/Ro/Info/curs_ext.asp";

inline QString webSite()
{
    return QString::fromLatin1(kWebSite);
}

// The web address as text in messages: without the scheme and the final slash.
inline QString webSiteText()
{
    QString text = webSite();
    text.remove(QStringLiteral("https://"));
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

inline QString downloadPage()
{
    return QString::fromLatin1(kDownloadPage);
}

inline QString updateFile()
{
    return QString::fromLatin1(kUpdateFile);
}

inline QString supportAddress()
{
    return QString::fromLatin1(kSupportAddress);
}

inline QString bankRateSource()
{
    return QString::fromLatin1(kBankRateSource);
}

} // namespace Endpoints
