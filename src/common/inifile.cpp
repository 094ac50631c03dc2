#include "common/inifile.h"

#include "common/privatefolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
// SimpleIni with its own order of names (below): the library's members are compiled here.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {
// The order SimpleIni keeps section and key names in. The same names are the same as with its
// own case-insensitive order (ASCII letters folded, every other byte as it is), but shorter
// names come first and names of one length compare from their last character: the sections of
// a plan ("ZiSpeciala_12_5", "ZiSpeciala_12_6") share long beginnings, and each of the many
// look-ups would walk them again. The file keeps its own order (the order read or added), not
// this one.
struct NameOrder {
    static unsigned char folded(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a')
                                    : static_cast<unsigned char>(c);
    }
    bool operator()(const char *a, const char *b) const
    {
        const size_t n = std::strlen(a);
        const size_t m = std::strlen(b);
        if (n != m)
            return n < m;
        for (size_t i = n; i-- > 0;) {
            if (a[i] == b[i])
                continue;
            const unsigned char x = folded(a[i]);
            const unsigned char y = folded(b[i]);
            if (x != y)
                return x < y;
        }
        return false;
    }
};
} // namespace

struct IniFile::Data {
    using Ini = CSimpleIniTempl<char, NameOrder, SI_ConvertA<char>>;
    Ini ini{true, false, false}; // UTF-8, no duplicate keys, no multi-line values
};

namespace {
// A name or value as the UTF-8 text SimpleIni takes; short ASCII text without a copy on the heap.
class Utf8 {
public:
    explicit Utf8(const QString &s)
    {
        if (s.size() < qsizetype(sizeof m_buf)) {
            qsizetype i = 0;
            for (; i < s.size() && s.at(i).unicode() < 0x80; ++i)
                m_buf[i] = char(s.at(i).unicode());
            if (i == s.size()) {
                m_buf[i] = '\0';
                return;
            }
        }
        m_long = s.toStdString();
        m_text = m_long.c_str();
    }
    Utf8(const Utf8 &) = delete;
    Utf8 &operator=(const Utf8 &) = delete;
    const char *c_str() const { return m_text; }

private:
    char m_buf[64];
    std::string m_long;
    const char *m_text = m_buf;
};

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: most of every file.
        quint64 word = 0;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            continue;
        }
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int more = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (*p & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}
} // namespace

namespace {
bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return false;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    if (blank(value.front()) || blank(value.back()))
        return true;
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
           value.endsWith(QLatin1Char('"'));
}

QString unquoted(const char *stored)
{
    QString v = QString::fromUtf8(stored);
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

// A stored value without the quotes `unquoted` removes.
std::string_view unquotedBytes(const char *stored)
{
    std::string_view v(stored);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal ("-12.5", "+3", ".5", "0.000694444444444444"): digits with at most one "."
// and an optional sign, as every real this program writes looks. Read without Qt's general
// parser, which costs most of the time of reading a large plan; both round correctly. Anything
// else (blanks, exponents, other digits) is left to the general parser.
bool parsePlainDecimal(std::string_view t, double *value)
{
    if (t.size() >= 64) // left to the general parser, as long texts always were
        return false;
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    const std::string_view body = !t.empty() && t.front() == '-' ? t.substr(1) : t;
    bool digits = false;
    bool point = false;
    for (const char c : body) {
        if (isDigit(c))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// A plain whole number ("-12", "007"), read without Qt's general parser. Anything else,
// including a number too large, is left to it.
bool parsePlainInteger(std::string_view t, qint64 *value)
{
    const std::string_view body = !t.empty() && t.front() == '-' ? t.substr(1) : t;
    if (body.empty())
        return false;
    for (const char c : body) {
        if (!isDigit(c))
            return false;
    }
    qint64 v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return false;
    *value = v;
    return true;
}

// The text of a QString when it is all ASCII and short, for the plain parsers above.
std::string_view asciiOf(QStringView text, char (&buf)[64])
{
    if (text.size() >= qsizetype(sizeof buf))
        return {};
    qsizetype n = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return {};
        buf[n++] = char(c.unicode());
    }
    return std::string_view(buf, size_t(n));
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path), d(std::make_unique<Data>())
{
    d->ini.SetSpaces(false);
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readable = false;
        return;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!isValidUtf8(bytes))
        bytes = fromWindows1250(bytes).toUtf8();
    if (d->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0)
        m_readable = false;
}

IniFile::IniFile(const QString &path, Replace) : m_path(path), d(std::make_unique<Data>())
{
    d->ini.SetSpaces(false);
    m_changed = true;
}

IniFile::~IniFile() = default;

std::unique_ptr<IniFile> IniFile::fromBytes(const QByteArray &bytes)
{
    auto file = std::make_unique<IniFile>(QString());
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (!isValidUtf8(text))
        text = fromWindows1250(text).toUtf8();
    if (file->d->ini.LoadData(text.constData(), size_t(text.size())) < 0)
        file->m_readable = false;
    return file;
}

bool IniFile::hasSection(const QString &section) const
{
    return d->ini.GetSection(Utf8(section).c_str()) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return d->ini.GetValue(Utf8(section).c_str(), Utf8(key).c_str(), nullptr) != nullptr;
}

QStringList IniFile::sections() const
{
    Data::Ini::TNamesDepend names;
    d->ini.GetAllSections(names);
    names.sort(Data::Ini::Entry::LoadOrder());
    QStringList out;
    for (const auto &n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    Data::Ini::TNamesDepend names;
    d->ini.GetAllKeys(Utf8(section).c_str(), names);
    names.sort(Data::Ini::Entry::LoadOrder());
    QStringList out;
    for (const auto &n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const char *v = d->ini.GetValue(Utf8(section).c_str(), Utf8(key).c_str(), nullptr);
    return v ? unquoted(v) : def;
}

IniFile::Section IniFile::section(const QString &name) const
{
    Section s;
    s.m_keys = d->ini.GetSection(Utf8(name).c_str());
    return s;
}

const char *IniFile::Section::value(const char *key) const
{
    if (!m_keys)
        return nullptr;
    const auto *keys = static_cast<const Data::Ini::TKeyVal *>(m_keys);
    const auto it = keys->find(Data::Ini::Entry(key));
    return it == keys->end() ? nullptr : it->second;
}

QString IniFile::Section::readString(const char *key, const QString &def) const
{
    const char *v = value(key);
    return v ? unquoted(v) : def;
}

namespace {
// A number from a stored value (nullptr: none): a plain spelling read the quick way, any other
// as the general parser reads it, `def` when neither reads it.
template <class T>
T readNumber(const char *stored, T def, bool (*plain)(std::string_view, T *),
             bool (*general)(const QString &, T *))
{
    if (!stored)
        return def;
    T v{};
    if (plain(unquotedBytes(stored), &v))
        return v;
    return general(unquoted(stored), &v) ? v : def;
}
} // namespace

qint64 IniFile::Section::readInt64(const char *key, qint64 def) const
{
    return readNumber<qint64>(value(key), def, parsePlainInteger, parseInt64);
}

bool IniFile::Section::readBool(const char *key, bool def) const
{
    return readInt64(key, def ? 1 : 0) != 0;
}

double IniFile::Section::readReal(const char *key, double def) const
{
    return readNumber<double>(value(key), def, parsePlainDecimal, parseReal);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const qint64 v = readInt64(section, key, def);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return def;
    return int(v);
}

qint64 IniFile::readInt64(const QString &section, const QString &key, qint64 def) const
{
    qint64 v = 0;
    return parseInt64(readString(section, key), &v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInt64(section, key, def ? 1 : 0) != 0;
}

double IniFile::readReal(const QString &section, const QString &key, double def) const
{
    double v = 0;
    return parseReal(readString(section, key), &v) ? v : def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!validName(section, true) || !validName(key) || !validValue(value))
        return false;
    const QString stored = needsQuotes(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
    if (d->ini.SetValue(Utf8(section).c_str(), Utf8(key).c_str(), Utf8(stored).c_str()) < 0)
        return false;
    m_changed = true;
    return true;
}

namespace {
bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// `IniFile::validName` of a key given as UTF-8, without making a QString of a plain one.
bool validKey(const char *key)
{
    const std::string_view k(key);
    for (const char c : k) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return IniFile::validName(QString::fromUtf8(k.data(), qsizetype(k.size())));
    }
    if (k.empty() || isAsciiSpace(k.front()) || isAsciiSpace(k.back()) || k.front() == '#' ||
        k.front() == ';' || k.front() == '[')
        return false;
    return std::none_of(k.begin(), k.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '='; });
}

// `IniFile::formatReal` as bytes into `buf` (kRealBytes long), its length returned. Every real
// written so far came from QString::number(value, 'g', 15), which rounds a value exactly halfway
// between two 15-digit texts away from zero and writes minus zero as "0"; std::to_chars writes
// the same text otherwise, at a fraction of the cost. A value whose 16th digit is a 5 may be such
// a tie and goes the old way.
constexpr size_t kRealBytes = 32;

size_t formatRealBytes(double value, char *buf)
{
    if (!std::isfinite(value) || value == 0) {
        buf[0] = '0';
        return 1;
    }
    char digits[kRealBytes];
    const auto sixteen =
        std::to_chars(digits, digits + kRealBytes, value, std::chars_format::scientific, 15);
    if (*(std::find(digits, sixteen.ptr, 'e') - 1) != '5')
        return size_t(
            std::to_chars(buf, buf + kRealBytes, value, std::chars_format::general, 15).ptr - buf);
    // 'g' with 15 digits, as the general format does; QString::number never uses the locale.
    const QString text = QString::number(value, 'g', 15);
    size_t n = 0;
    for (const QChar c : text)
        buf[n++] = char(c.unicode()); // at most 22: sign, 15 digits, ".", "e-308"
    return n;
}
} // namespace

IniFile::SectionWriter IniFile::writeSection(const QString &name)
{
    SectionWriter w;
    w.m_file = this;
    w.m_valid = validName(name, true);
    if (w.m_valid)
        w.m_name = name.toUtf8();
    return w;
}

bool IniFile::SectionWriter::write(const char *key, const char *value)
{
    if (!m_valid || !validKey(key))
        return false;
    if (m_file->d->ini.SetValue(m_name.constData(), key, value) < 0)
        return false;
    m_file->m_changed = true;
    return true;
}

bool IniFile::SectionWriter::writeString(const char *key, const QString &value)
{
    // Plain short text straight into a buffer; anything else as `IniFile::writeString` does it.
    char buf[256];
    size_t n = 0;
    bool plain = !needsQuotes(value) && value.size() < qsizetype(sizeof buf);
    for (qsizetype i = 0; plain && i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        plain = c >= 0x20 && c < 0x80;
        buf[n++] = char(c);
    }
    if (plain) {
        buf[n] = '\0';
        return write(key, buf);
    }
    if (!validValue(value))
        return false;
    const QString stored = needsQuotes(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
    return write(key, stored.toUtf8().constData());
}

bool IniFile::SectionWriter::writeInteger(const char *key, qint64 value)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf - 1, value).ptr;
    *end = '\0';
    return write(key, buf);
}

bool IniFile::SectionWriter::writeBool(const char *key, bool value)
{
    return write(key, value ? "1" : "0");
}

bool IniFile::SectionWriter::writeReal(const char *key, double value)
{
    char buf[kRealBytes + 1];
    buf[formatRealBytes(value, buf)] = '\0';
    return write(key, buf);
}

bool IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeReal(const QString &section, const QString &key, double value)
{
    return writeString(section, key, formatReal(value));
}

QString IniFile::readNamed(const QString &section, const QString &name, const QString &def) const
{
    const QString key = IniKeyFromName(name);
    if (hasKey(section, key))
        return readString(section, key, def);
    if (key != name) {
        // Written before names were encoded: the key is the name as it was.
        for (const QString &k : keys(section)) {
            if (k == name)
                return readString(section, k, def);
        }
    }
    return def;
}

bool IniFile::writeNamed(const QString &section, const QString &name, const QString &value)
{
    return writeString(section, IniKeyFromName(name), value);
}

void IniFile::eraseSection(const QString &section)
{
    if (d->ini.Delete(Utf8(section).c_str(), nullptr))
        m_changed = true;
}

void IniFile::eraseKey(const QString &section, const QString &key)
{
    if (d->ini.Delete(Utf8(section).c_str(), Utf8(key).c_str()))
        m_changed = true;
}

void IniFile::clear()
{
    d->ini.Reset();
    m_changed = true;
}

bool IniFile::validName(const QString &name, bool section)
{
    if (name.isEmpty())
        return section; // the keys before the first section header
    if (!name.isValidUtf16())
        return false;
    const QChar first = name.front();
    const QChar last = name.back();
    if (first.isSpace() || last.isSpace() || first == QChar(0xFEFF))
        return false;
    // A key line starting so is a comment or a section; in a section header only "]" ends early.
    if (!section &&
        (first == QLatin1Char('#') || first == QLatin1Char(';') || first == QLatin1Char('[')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
        if (section ? c == QLatin1Char(']') : c == QLatin1Char('='))
            return false;
    }
    return true;
}

bool IniFile::validValue(const QString &value)
{
    if (!value.isValidUtf16())
        return false;
    for (const QChar c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    }
    return true;
}

QByteArray IniFile::toUtf8() const
{
    std::string out;
    d->ini.Save(out, false);
    return QByteArray::fromStdString(out);
}

bool IniFile::save() const
{
    m_error.clear();
    const QFileInfo info(m_path);
    if (!m_changed && m_readable && info.exists())
        return true;
    if (info.isDir()) {
        m_error = QStringLiteral("it is a folder");
        return false;
    }
    if (!MakePrivatePath(info.absolutePath())) {
        m_error = QStringLiteral("the folder %1 cannot be created").arg(info.absolutePath());
        return false;
    }
    const bool existed = info.exists();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // A new file is the user's alone (settings, the password hash); an existing one keeps the
    // mode its owner gave it, which the rename carries over.
    if (!existed && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

QString IniFile::formatReal(double value)
{
    char buf[kRealBytes];
    return QString::fromLatin1(buf, qsizetype(formatRealBytes(value, buf)));
}

bool IniFile::parseReal(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    char buf[64];
    if (parsePlainDecimal(asciiOf(t, buf), value))
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok); // C locale: "." only
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool IniFile::parseInt64(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    char buf[64];
    if (parsePlainInteger(asciiOf(t, buf), value))
        return true;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16); // hexadecimal as the Windows readers accept it
    else
        v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

QString IniFile::fromWindows1250(const QByteArray &bytes)
{
    // The upper half of code page 1250; 0 marks bytes the code page leaves undefined.
    static constexpr char16_t kHigh[128] = {
        0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160,
        0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
        0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
        0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
        0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
        0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
        0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
        0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
        0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.append(QChar(char16_t(b)));
        else if (const char16_t u = kHigh[b - 0x80])
            out.append(QChar(u));
        else
            out.append(QChar::ReplacementCharacter);
    }
    return out;
}

QString IniKeyFromName(const QString &name)
{
    QString key;
    key.reserve(name.size() + 8);
    const auto escape = [&key](char16_t u) {
        key += QLatin1Char('%');
        key += QString::number(u, 16).rightJustified(2, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        const bool edge = i == 0 || i == name.size() - 1;
        if (u >= 'A' && u <= 'Z') {
            key += QLatin1Char('^');
            key += QChar(char16_t(u - 'A' + 'a'));
        } else if (u < 0x20 || u == 0x7F || u == '^' || u == '%' || u == '=' || u == '[' ||
                   u == ']' || u == ';' || u == '#' || (edge && u == ' ')) {
            escape(u);
        } else {
            key += QChar(u);
        }
    }
    return key;
}

namespace {
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}
} // namespace

QString NameFromIniKey(const QString &key)
{
    QString name;
    name.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == QLatin1Char('^') && i + 1 < key.size()) {
            name += key.at(++i).toUpper();
        } else if (c == QLatin1Char('%') && i + 2 < key.size() && isHexDigit(key.at(i + 1)) &&
                   isHexDigit(key.at(i + 2))) {
            name += QChar(char16_t(key.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 2;
        } else {
            name += c;
        }
    }
    return name;
}

QString EscapeLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString UnescapeLines(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\\') || i + 1 == line.size()) {
            out += c;
            continue;
        }
        const QChar next = line.at(i + 1);
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            out += c; // not one of ours: kept as it stands
            continue;
        }
        ++i;
    }
    return out;
}
