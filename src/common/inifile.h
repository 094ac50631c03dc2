#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// An INI ("profile") file with the semantics the program's files rely on: sections and keys
// compare case-insensitively, a missing or unreadable file reads as empty, writing a key keeps
// the rest of the file and its order, reals use "." whatever the locale, booleans are "1"/"0".
// Files are written in UTF-8 through a temporary file and a rename; a file that is not valid
// UTF-8 is read as Windows-1250 (plan files made on Windows).
class IniFile {
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return m_path; }
    // False when the file existed but could not be read; a missing file is not an error.
    bool readable() const { return m_readable; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    qint64 readInt64(const QString &section, const QString &key, qint64 def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    double readReal(const QString &section, const QString &key, double def = 0.0) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeReal(const QString &section, const QString &key, double value);

    void eraseSection(const QString &section);
    void eraseKey(const QString &section, const QString &key);
    void clear();

    // Writes the whole file atomically. Creates the folder when needed. False on failure, and
    // then the old file is untouched.
    bool save() const;
    QByteArray toUtf8() const;

    // "." and up to 15 significant digits, no exponent for ordinary magnitudes.
    static QString formatReal(double value);
    // Accepts "." only (and surrounding blanks); nullopt when it is not a number.
    static bool parseReal(const QString &text, double *value);
    static bool parseInt64(const QString &text, qint64 *value);

    // Windows-1250 bytes to text; used for files that are not valid UTF-8.
    static QString fromWindows1250(const QByteArray &bytes);

private:
    struct Data;
    QString m_path;
    bool m_readable = true;
    std::unique_ptr<Data> d;
};
