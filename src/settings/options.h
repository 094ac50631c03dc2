#pragma once

#include "common/datetime.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

class IniFile;

// Type codes of an option (the numbers the settings files were designed around). Any other
// code is kept in memory but never read from or written to a file.
namespace OptType {
inline constexpr quint16 SmallInt = 2;
inline constexpr quint16 Integer = 3;
inline constexpr quint16 Single = 4;
inline constexpr quint16 Real = 5;
inline constexpr quint16 DateTime = 7;
inline constexpr quint16 Boolean = 11;
inline constexpr quint16 Text = 256;

bool isInteger(quint16 code);
bool isReal(quint16 code); // also the date-time code
bool isPersisted(quint16 code);
} // namespace OptType

// A tagged option value: empty, integer, real, boolean, text or date-time.
class OptionValue {
public:
    enum class Kind { Empty, Integer, Real, Boolean, Text, DateTime };

    OptionValue() = default;
    OptionValue(int v) : m_kind(Kind::Integer), m_int(v) {}
    OptionValue(qint64 v) : m_kind(Kind::Integer), m_int(v) {}
    OptionValue(double v) : m_kind(Kind::Real), m_real(v) {}
    OptionValue(bool v) : m_kind(Kind::Boolean), m_int(v ? 1 : 0) {}
    OptionValue(const QString &v) : m_kind(Kind::Text), m_text(v) {}
    OptionValue(const char *v) : m_kind(Kind::Text), m_text(QString::fromUtf8(v)) {}
    static OptionValue dateTime(TDateTime v);

    // The value converted to the kind that a type code stores.
    static OptionValue ofType(quint16 typeCode, const OptionValue &v);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }

    // Conversions never throw: a value that does not convert gives 0 / false / "".
    int toInt() const;
    qint64 toInt64() const;
    double toReal() const;
    bool toBool() const;
    QString toString() const;
    TDateTime toDateTime() const { return toReal(); }

    // Same kind and same value (reals compared exactly).
    bool operator==(const OptionValue &other) const;

private:
    Kind m_kind = Kind::Empty;
    qint64 m_int = 0;
    double m_real = 0;
    QString m_text;
};

// The conversion helpers of the option readers: 0 when the value does not convert.
int VariantToInt(const OptionValue &v);
qint64 VariantToInt64(const OptionValue &v);
double VariantToReal(const OptionValue &v);

// Reals in settings files are written with "."; reading also accepts the current locale's
// decimal separator, so files written by other versions or under another locale still load.
bool ParseRealLenient(const QString &text, double *value);

// Raised for an option name that no option has: a programming error, not caught locally.
class OptionNotFound : public std::runtime_error {
public:
    explicit OptionNotFound(const QString &name);
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

struct TOption {
    QString section;
    QString name;
    quint16 typeCode = 0;
    OptionValue value;
    OptionValue def;
    bool keep = false;
    // Integer options: a stored value outside reads as the default, as text that is not a
    // number does. Every integer option has one, at most the 32-bit range.
    qint64 min = std::numeric_limits<qint32>::min();
    qint64 max = std::numeric_limits<qint32>::max();
    // Text options the program hands to the network: a text it could not use is refused at
    // input (the options window, the command line). Empty when the text is fine, else why not,
    // in the active language. None: any text on one line.
    QString (*textCheck)(const QString &text) = nullptr;

    virtual ~TOption() = default;
};

// The plain store: an ordered list of options looked up by name ignoring letter case.
// Used for the column choice of the database window.
class TOptions {
public:
    TOptions() = default;
    virtual ~TOptions() = default;
    TOptions(const TOptions &) = delete;
    TOptions &operator=(const TOptions &) = delete;

    // The value stays empty until the next Load or reset.
    void Add(const QString &section, const QString &name, quint16 typeCode, const OptionValue &def,
             bool keep = false);

    int Count() const { return int(m_items.size()); }
    TOption *Item(int index) const;

    // Value of the first option with that name; OptionNotFound when there is none.
    OptionValue Get(const QString &name) const;
    // Writes every option with that name; an unknown name is ignored.
    void Set(const QString &name, const OptionValue &value);

    // A missing file reads as empty; anything going wrong resets the values.
    virtual void Load(const QString &fileName);
    // True when the file was written with every option. A failed save leaves the old file
    // untouched. An option whose value the file refuses (a text with a line break) keeps its
    // stored value while the others are written; the save then answers false and
    // `RefusedOptions` names it.
    virtual bool Save(const QString &fileName) const;
    // The options the last save refused, by name.
    const QStringList &RefusedOptions() const { return m_refused; }

    void ResetAll();
    void ResetToDefaults();

protected:
    virtual bool sameName(const QString &a, const QString &b) const;
    void appendItem(std::unique_ptr<TOption> item);
    int indexOfName(const QString &name) const;
    // Reads / writes one option by its type code; texts pass through `textFilter` (the
    // scrambler for the secure file).
    static void readItem(const IniFile &ini, TOption &item, QString (*textFilter)(const QString &));
    // False when the file refused the value; then `noteRefused` names it.
    static bool writeItem(IniFile &ini, const TOption &item,
                          QString (*textFilter)(const QString &));
    void clearRefused() const { m_refused.clear(); }
    void noteRefused(const TOption &item) const;

    std::vector<std::unique_ptr<TOption>> m_items;

private:
    mutable QStringList m_refused;
    // Positions of the options by their case-folded name, in list order: the windows and the
    // one-second display read options by name many times a second. Names as written go
    // straight to the first option of their folded name (folding costs more than the lookup).
    QHash<QString, QList<int>> m_byName;
    QHash<QString, int> m_byWrittenName;
};
