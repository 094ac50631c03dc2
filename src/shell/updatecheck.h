#pragma once

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

class HttpFetch;

// A release date as the update information file writes it: year.month.day, the month and the
// day with or without a leading zero ("2007.03.05", "2007.3.5"). Invalid when it is no date.
QDate ParseReleaseDate(const QString &text);

// "Release date" of section "Wirepenny" of an update information file; invalid when the text is
// no INI, the key is missing or its value is no date.
QDate LatestReleaseDate(const QByteArray &updateFile);

// Whether the update information file names a release newer than `ours`. A file without a
// usable date names none.
bool UpdateIsNewer(const QByteArray &updateFile, const QDate &ours);

// The check for a newer release: fetches "URLVersiuneNoua" into memory in the background. A
// newer release asks whether to open the download page; otherwise the status bar says the
// version is the latest. A completed check stores its moment in "UltimaVerificareVersiuneNoua".
// A failed fetch is reported in the status bar when the user asked for the check, and passes
// silently when the connect sequence started it.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Newer, Latest, Failed };

    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // One check at a time: a request while one runs is ignored.
    void check(bool manual);
    bool running() const { return m_running; }
    // Installs check(false) as the connect sequence's hook; the destructor removes it.
    void install();
    HttpFetch &fetcher() { return *m_fetch; }

signals:
    void finished(UpdateCheck::Outcome outcome);

private:
    HttpFetch *m_fetch;
    bool m_running = false;
    bool m_installed = false;
};
