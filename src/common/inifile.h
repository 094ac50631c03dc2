#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// An INI ("profile") file with the semantics the program's files rely on: sections and keys
// compare case-insensitively, a missing or unreadable file reads as empty, writing a key keeps
// the rest of the file and its order, reals use "." whatever the locale, booleans are "1"/"0".
// Files are written in UTF-8 through a temporary file and a rename; a file that is not valid
// UTF-8 is read as Windows-1250 (plan files made on Windows).
//
// Writes refuse what would not read back as written: a value holding CR, LF or NUL (it would
// inject keys and sections), and a section or key name that the format reads differently. A
// value with surrounding blanks, or one that is itself wrapped in double quotes, is stored in
// quotes; one pair of surrounding quotes is removed on reading, as the Windows readers do.
class IniFile {
public:
    explicit IniFile(const QString &path);
    // Starts empty whatever the file holds: for writers that replace the whole file, which
    // `save` then writes even when nothing was added.
    struct Replace {};
    IniFile(const QString &path, Replace);
    ~IniFile();
    // The same reading of text held in memory (a downloaded file); it has no path to save to.
    static std::unique_ptr<IniFile> fromBytes(const QByteArray &bytes);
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

    // One section read key after key, the section looked up once: for files of many sections
    // (plans). Keys are given as UTF-8 literals. Reads as the functions above do. Valid while
    // the file is not changed.
    class Section {
    public:
        bool exists() const { return m_keys != nullptr; }
        QString readString(const char *key, const QString &def = {}) const;
        qint64 readInt64(const char *key, qint64 def = 0) const;
        bool readBool(const char *key, bool def = false) const;
        double readReal(const char *key, double def = 0.0) const;

    private:
        friend class IniFile;
        const char *value(const char *key) const;
        const void *m_keys = nullptr;
    };
    Section section(const QString &name) const;

    // False, and nothing written, when the name or the value is refused (see above).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, qint64 value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeReal(const QString &section, const QString &key, double value);

    // Keys written into one section after another, the section's name checked and converted
    // once: for writers of many sections (plans). Keys are given as UTF-8 literals. Writes and
    // refuses as the functions above do.
    class SectionWriter {
    public:
        bool writeString(const char *key, const QString &value);
        bool writeInteger(const char *key, qint64 value);
        bool writeBool(const char *key, bool value);
        bool writeReal(const char *key, double value);

    private:
        friend class IniFile;
        bool write(const char *key, const char *value);
        IniFile *m_file = nullptr;
        QByteArray m_name;
        bool m_valid = false;
    };
    SectionWriter writeSection(const QString &name);

    // Keys made from outside names (connection names, plan names): the name goes through
    // `IniKeyFromName`, so names with INI syntax or differing only in letter case each keep
    // their own value. A file written before the encoding still reads: a name whose encoded key
    // is missing finds a key spelled exactly like the name.
    QString readNamed(const QString &section, const QString &name, const QString &def = {}) const;
    bool writeNamed(const QString &section, const QString &name, const QString &value);

    void eraseSection(const QString &section);
    void eraseKey(const QString &section, const QString &key);
    void clear();

    // Writes the whole file atomically. Creates the folder when needed. False on failure, and
    // then the old file is untouched. Nothing changed since reading: the file is left as it is.
    bool save() const;
    // Why the last save failed ("No space left on device"); empty after a good one.
    const QString &errorString() const { return m_error; }
    QByteArray toUtf8() const;

    // "." and up to 15 significant digits, no exponent for ordinary magnitudes.
    static QString formatReal(double value);
    // Accepts "." only (and surrounding blanks); nullopt when it is not a number.
    static bool parseReal(const QString &text, double *value);
    static bool parseInt64(const QString &text, qint64 *value);

    // Windows-1250 bytes to text; used for files that are not valid UTF-8.
    static QString fromWindows1250(const QByteArray &bytes);

    // A section or key name reads back as written: no line break or NUL, no surrounding blanks;
    // a key is not empty, holds no "=" and does not start with "#", ";" or "["; a section name
    // holds no "]".
    static bool validName(const QString &name, bool section = false);
    // A value reads back as written: no CR, LF or NUL, and valid text.
    static bool validValue(const QString &value);

private:
    struct Data;
    QString m_path;
    bool m_readable = true;
    bool m_changed = false;
    mutable QString m_error;
    std::unique_ptr<Data> d;
};

// The key for an outside name: ASCII capitals become "^" and the small letter, INI syntax
// characters, control characters, "^", "%" and blanks at either end become "%" and two small hex
// digits. Keys hold no capitals, so names differing only in case stay apart in a file whose keys
// compare ignoring case. `NameFromIniKey` reverses it.
QString IniKeyFromName(const QString &name);
QString NameFromIniKey(const QString &key);

// One line for a text of several lines (reminder messages): a backslash is doubled, a line feed
// becomes a backslash and "n", a carriage return a backslash and "r". `UnescapeLines` reverses
// it; a backslash before any other character stays as it is.
QString EscapeLines(const QString &text);
QString UnescapeLines(const QString &line);
