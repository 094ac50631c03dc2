/*
 * OptionValue is a tagged value (empty, integer, boolean, real, date-time or text) with lenient
 * conversions between kinds. TOptions keeps TOption items in insertion order, each with section,
 * name, type code, default, current value and a keep flag. Add coerces the default to the item's
 * type and indexes the name both case-folded and as written; all lookups by name are
 * case-insensitive. Load reads each item from an INI file and falls back to the default for bad
 * values. Save writes each item back and reports refusals. ResetToDefaults differs from ResetAll
 * only by sparing items marked keep.
 */
#include "settings/options.h"

#include "common/filebounds.h"
#include "common/inifile.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace OptType {
bool isInteger(quint16 code)
{
    return code == SmallInt || code == Integer;
}

bool isReal(quint16 code)
{
    return code == Single || code == Real || code == DateTime;
}

bool isPersisted(quint16 code)
{
    return isInteger(code) || isReal(code) || code == Boolean || code == Text;
}
} // namespace OptType

// Tagged DateTime rather than Real, so operator== treats a date-time and a plain real holding the
// same number as different.
OptionValue OptionValue::dateTime(TDateTime v)
{
    OptionValue o;
    o.m_kind = Kind::DateTime;
    o.m_real = v;
    return o;
}

// An empty value stays empty whatever the type, and unknown type codes pass the value through
// unchanged. DateTime is tested before isReal because isReal also matches it.
OptionValue OptionValue::ofType(quint16 typeCode, const OptionValue &v)
{
    if (v.isEmpty())
        return v;
    if (OptType::isInteger(typeCode))
        return OptionValue(v.toInt64());
    if (typeCode == OptType::DateTime)
        return dateTime(v.toReal());
    if (OptType::isReal(typeCode))
        return OptionValue(v.toReal());
    if (typeCode == OptType::Boolean)
        return OptionValue(v.toBool());
    if (typeCode == OptType::Text)
        return OptionValue(v.toString());
    return v;
}

qint64 OptionValue::toInt64() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Boolean:
        return m_int;
    case Kind::Real:
    case Kind::DateTime:
        // 9.2e18 sits just under the qint64 limit, so llround cannot overflow; NaN, infinity and
        // larger magnitudes give 0. 2.5 rounds to 3.
        if (!std::isfinite(m_real) || std::fabs(m_real) > 9.2e18)
            return 0;
        return qint64(std::llround(m_real));
    case Kind::Text: {
        qint64 v = 0;
        // Integer text is tried first; real text such as "12.6" then rounds to 13.
        if (IniFile::parseInt64(m_text, &v))
            return v;
        double r = 0;
        if (ParseRealLenient(m_text, &r) && std::fabs(r) < 9.2e18)
            return qint64(std::llround(r));
        return 0;
    }
    case Kind::Empty:
        break;
    }
    return 0;
}

int OptionValue::toInt() const
{
    const qint64 v = toInt64();
    // Out-of-range values give 0 rather than being truncated, e.g. 3000000000 becomes 0.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return 0;
    return int(v);
}

double OptionValue::toReal() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Boolean:
        return double(m_int);
    case Kind::Real:
    case Kind::DateTime:
        return std::isfinite(m_real) ? m_real : 0.0;
    case Kind::Text: {
        double r = 0;
        return ParseRealLenient(m_text, &r) ? r : 0.0;
    }
    case Kind::Empty:
        break;
    }
    return 0;
}

bool OptionValue::toBool() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Boolean:
        return m_int != 0;
    case Kind::Real:
    case Kind::DateTime:
        return m_real != 0;
    case Kind::Text: {
        const QString t = m_text.trimmed();
        // Only "true", in any case, or text that reads as a non-zero number counts as true.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return toInt64() != 0;
    }
    case Kind::Empty:
        break;
    }
    return false;
}

QString OptionValue::toString() const
{
    switch (m_kind) {
    case Kind::Integer:
        return QString::number(m_int);
    case Kind::Boolean:
        return m_int ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Real:
    case Kind::DateTime:
        return IniFile::formatReal(m_real);
    case Kind::Text:
        return m_text;
    case Kind::Empty:
        break;
    }
    return {};
}

bool OptionValue::operator==(const OptionValue &other) const
{
    // The kinds must match, so Integer 1 and Boolean true differ, and two empty values are equal.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Boolean:
        return m_int == other.m_int;
    case Kind::Real:
    case Kind::DateTime:
        return m_real == other.m_real;
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::Empty:
        break;
    }
    return true;
}

int VariantToInt(const OptionValue &v)
{
    return v.toInt();
}

qint64 VariantToInt64(const OptionValue &v)
{
    return v.toInt64();
}

double VariantToReal(const OptionValue &v)
{
    return v.toReal();
}

// Tries the INI format first, then the current locale with group separators rejected, then a comma
// swapped for a dot. For example, "1,5" under a dot-decimal locale fails the locale parse because
// its comma is a group separator, then reads as 1.5.
bool ParseRealLenient(const QString &text, double *value)
{
    if (IniFile::parseReal(text, value))
        return true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok) {
        // A decimal comma written under another locale.
        QString dotted = t;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        // More than one separator is ambiguous, so "1,234.5" is rejected.
        if (dotted.count(QLatin1Char('.')) != 1)
            return false;
        return IniFile::parseReal(dotted, value);
    }
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

OptionNotFound::OptionNotFound(const QString &name)
    : std::runtime_error(QStringLiteral("Optiune negasita: %1").arg(name).toStdString()),
      m_name(name)
{
}

void TOptions::Add(const QString &section, const QString &name, quint16 typeCode,
                   const OptionValue &def, bool keep)
{
    // No duplicate check: a second item with an equal name is also added, Get finds the first, and
    // Set updates both.
    auto item = std::make_unique<TOption>();
    item->section = section;
    item->name = name;
    item->typeCode = typeCode;
    item->def = OptionValue::ofType(typeCode, def);
    item->keep = keep;
    appendItem(std::move(item));
}

void TOptions::appendItem(std::unique_ptr<TOption> item)
{
    // Count() before the push is the new item's index. The written spelling maps to the first item
    // sharing its fold: after "Abc" and then "ABC", "ABC" maps to index 0, matching the
    // first-match rule of the lookups.
    QList<int> &sameFold = m_byName[item->name.toCaseFolded()];
    sameFold.append(Count());
    if (!m_byWrittenName.contains(item->name))
        m_byWrittenName.insert(item->name, sameFold.first());
    m_items.push_back(std::move(item));
}

TOption *TOptions::Item(int index) const
{
    // Out-of-range indices give nullptr rather than throwing.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)].get();
}

bool TOptions::sameName(const QString &a, const QString &b) const
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int TOptions::indexOfName(const QString &name) const
{
    // The fast path is confirmed with sameName, because Qt's case-insensitive compare and
    // toCaseFolded need not agree on every character.
    if (const auto written = m_byWrittenName.constFind(name);
        written != m_byWrittenName.constEnd() && sameName(m_items[size_t(*written)]->name, name))
        return *written;
    const auto found = m_byName.constFind(name.toCaseFolded());
    if (found != m_byName.constEnd()) {
        for (const int i : *found) {
            if (sameName(m_items[size_t(i)]->name, name))
                return i;
        }
    }
    // Names the folding tells apart but the comparison would not.
    for (int i = 0; i < Count(); ++i) {
        if (sameName(m_items[size_t(i)]->name, name))
            return i;
    }
    return -1;
}

OptionValue TOptions::Get(const QString &name) const
{
    const int i = indexOfName(name);
    // Unknown names throw OptionNotFound; Set, by contrast, silently does nothing for them.
    if (i < 0)
        throw OptionNotFound(name);
    return m_items[size_t(i)]->value;
}

void TOptions::Set(const QString &name, const OptionValue &value)
{
    // Scans every item and converts the value to each matching item's type.
    for (const auto &item : m_items) {
        if (sameName(item->name, name))
            item->value = OptionValue::ofType(item->typeCode, value);
    }
}

void TOptions::readItem(const IniFile &ini, TOption &item, QString (*textFilter)(const QString &))
{
    const quint16 code = item.typeCode;
    if (OptType::isInteger(code)) {
        // Values outside the item's [min, max] fall back to the default rather than being clamped.
        const qint64 v = ini.readInt64(item.section, item.name, item.def.toInt64());
        item.value = v >= item.min && v <= item.max ? OptionValue(v) : item.def;
    } else if (OptType::isReal(code)) {
        const QString text = ini.readString(item.section, item.name);
        double v = 0;
        // Reals are read as text so both INI and locale formats parse; a date-time must also be a
        // calendar moment, otherwise the default is used.
        if (!ParseRealLenient(text, &v) || (code == OptType::DateTime && !IsCalendarMoment(v)))
            v = item.def.toReal();
        item.value = code == OptType::DateTime ? OptionValue::dateTime(v) : OptionValue(v);
    } else if (code == OptType::Boolean) {
        item.value = OptionValue(ini.readBool(item.section, item.name, item.def.toBool()));
    } else if (code == OptType::Text) {
        const QString def = item.def.toString();
        // The filter is applied both to the default passed to the reader and to the text it
        // returns; Load passes none.
        const QString stored =
            ini.readString(item.section, item.name, textFilter ? textFilter(def) : def);
        item.value = OptionValue(textFilter ? textFilter(stored) : stored);
    } else {
        // Item types that are not integer, real, boolean or text always load their default.
        item.value = item.def;
    }
}

bool TOptions::writeItem(IniFile &ini, const TOption &item, QString (*textFilter)(const QString &))
{
    const quint16 code = item.typeCode;
    if (OptType::isInteger(code))
        return ini.writeInteger(item.section, item.name, item.value.toInt64());
    if (OptType::isReal(code))
        return ini.writeReal(item.section, item.name, item.value.toReal());
    if (code == OptType::Boolean)
        return ini.writeBool(item.section, item.name, item.value.toBool());
    if (code == OptType::Text)
        return ini.writeString(item.section, item.name,
                               textFilter ? textFilter(item.value.toString())
                                          : item.value.toString());
    // Unhandled types write nothing and count as success.
    return true;
}

void TOptions::noteRefused(const TOption &item) const
{
    m_refused.append(item.name);
    qWarning("Option %s not saved: its value holds a line break", qUtf8Printable(item.name));
}

void TOptions::Load(const QString &fileName)
{
    try {
        const IniFile ini(fileName);
        for (const auto &item : m_items)
            readItem(ini, *item, nullptr);
    } catch (...) {
        ResetAll();
    }
}

bool TOptions::Save(const QString &fileName) const
{
    // Cleared first so RefusedOptions reflects only this save.
    clearRefused();
    try {
        IniFile ini(fileName);
        if (!ini.readable())
            return false; // writing now would drop what the file holds besides our keys
        for (const auto &item : m_items) {
            // A refused item does not stop the loop; the remaining items are still written.
            if (!writeItem(ini, *item, nullptr))
                noteRefused(*item);
        }
        // Fails if the file write fails or any item was refused.
        return ini.save() && RefusedOptions().isEmpty();
    } catch (...) {
        return false;
    }
}

void TOptions::ResetAll()
{
    // Restores every item, including items marked keep.
    for (const auto &item : m_items)
        item->value = item->def;
}

void TOptions::ResetToDefaults()
{
    for (const auto &item : m_items) {
        if (!item->keep)
            item->value = item->def;
    }
}
