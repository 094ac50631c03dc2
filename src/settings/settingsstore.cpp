/*
 * Implements the settings store: registering options, loading and saving ordinary and secure
 * options in two INI files, and moving values between the store and the options window through an
 * OptionControlHost. Controls are looked up by object name with m_host->findControl.
 * WriteToControls fills the controls, while ReadFromControls validates every value with
 * ParseOptionInput before it commits any. Both save paths refuse to write a file they could not
 * read, and they report options that writeItem refused through RefusedOptions.
 */
#include "settings/settingsstore.h"

#include "common/inifile.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/scramble.h"
#include "settings/optioncontrol.h"

#include <QFile>
#include <QLocale>
#include <limits>

namespace {
const LangTable &texts()
{
    // Built on first use; each entry holds an identifier, its English text and its text in the
    // other language.
    static const LangTable table(
        "TOptionsOptions",
        {
            {"ID_INVALID", "The inserted value is invalid!", "Valoarea introdusa este invalida!"},
        });
    return table;
}

QString localReal(double v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Uses 15 significant digits and the locale's decimal separator without grouping. In a comma
    // locale, 1234567.5 shows as "1234567,5", a form that ParseRealLenient takes back.
    return locale.toString(v, 'g', 15);
}

// The password box is never filled from or read into the store: the stored value is a hash,
// and the options window turns a newly typed password into one itself.
bool isPasswordOption(const TSettingsOption &item)
{
    return item.name == QLatin1String("Parola");
}

bool parseEditInt(const QString &text, qint64 *v)
{
    qint64 n = 0;
    // Kept to the int range. "3000000000" fits qint64 but is refused here.
    if (!IniFile::parseInt64(text, &n) || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max())
        return false;
    *v = n;
    return true;
}
} // namespace

QString InvalidValueText()
{
    return texts().text("ID_INVALID");
}

void TOptionsOptions::Add(const QString &section, const QString &name, quint16 typeCode,
                          const OptionValue &def, const QString &control, const QString &tabPage,
                          bool secure, bool keep)
{
    auto item = std::make_unique<TSettingsOption>();
    item->section = section;
    item->name = name;
    item->typeCode = typeCode;
    // The default is converted to the option's own type when it is registered, so it is stored in
    // that type.
    item->def = OptionValue::ofType(typeCode, def);
    item->keep = keep;
    item->control = control;
    item->tabPage = tabPage;
    item->secure = secure;
    appendItem(std::move(item));
}

TSettingsOption *TOptionsOptions::Item(int index) const
{
    return static_cast<TSettingsOption *>(TOptions::Item(index));
}

TSettingsOption *TOptionsOptions::Find(const QString &name) const
{
    const int i = indexOfName(name);
    // An unknown name throws rather than returning null.
    if (i < 0)
        throw OptionNotFound(name);
    return Item(i);
}

int TOptionsOptions::IndexOf(const TOption *item) const
{
    for (int i = 0; i < Count(); ++i) {
        // Matches by pointer identity against the owned items; an option from another store gives
        // -1.
        if (m_items[size_t(i)].get() == item)
            return i;
    }
    return -1;
}

QString TOptionsOptions::TabPage(int index) const
{
    const TSettingsOption *item = Item(index);
    return item ? item->tabPage : QString();
}

bool TOptionsOptions::sameName(const QString &a, const QString &b) const
{
    // Makes name matching exact and case-sensitive.
    return a == b;
}

void TOptionsOptions::Load(const QString &fileName)
{
    try {
        // Any exception while reading resets every option, rather than leaving a mix of read and
        // default values.
        const IniFile ini(fileName);
        for (int i = 0; i < Count(); ++i) {
            TSettingsOption *item = Item(i);
            // Secure options are left to LoadSecure.
            if (!item->secure)
                readItem(ini, *item, nullptr);
        }
    } catch (...) {
        ResetToDefaults();
    }
}

bool TOptionsOptions::Save(const QString &fileName) const
{
    // Cleared first, so RefusedOptions lists only this save's refusals.
    clearRefused();
    try {
        IniFile ini(fileName);
        if (!ini.readable())
            return false; // writing now would drop what the file holds besides our keys
        for (int i = 0; i < Count(); ++i) {
            const TSettingsOption *item = Item(i);
            if (!item->secure) {
                if (!writeItem(ini, *item, nullptr))
                    noteRefused(*item);
            } else {
                ini.eraseKey(item->section, item->name); // never leave a secret here
            }
        }
        // False when the write failed or any option was refused, even though the other options
        // were still written.
        return ini.save() && RefusedOptions().isEmpty();
    } catch (...) {
        return false;
    }
}

void TOptionsOptions::LoadSecure(const QString &fileName)
{
    try {
        const IniFile ini(fileName);
        for (int i = 0; i < Count(); ++i) {
            TSettingsOption *item = Item(i);
            if (item->secure)
                readItem(ini, *item, &ScrambleText);
        }
    } catch (...) {
        // values read so far stay
    }
}

bool TOptionsOptions::SaveSecure(const QString &fileName) const
{
    clearRefused();
    try {
        IniFile ini(fileName);
        if (!ini.readable())
            return false; // writing now would drop what the file holds besides our keys
        // The password hash (and an old clear password until its first check) is the user's
        // alone, whatever mode an older build left on the file; the save keeps that mode.
        if (QFile::exists(fileName))
            QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
        for (int i = 0; i < Count(); ++i) {
            const TSettingsOption *item = Item(i);
            if (item->secure && !writeItem(ini, *item, &ScrambleText))
                noteRefused(*item);
        }
        return ini.save() && RefusedOptions().isEmpty();
    } catch (...) {
        return false;
    }
}

void TOptionsOptions::WriteToControl(const QString &name)
{
    // Find throws for an unknown name; an option without a bound control is skipped.
    if (const TSettingsOption *item = Find(name); item && !item->control.isEmpty())
        writeToControl(*item);
}

bool TOptionsOptions::writeToControl(const TSettingsOption &item)
{
    // No host, no widget of that name, or a widget class without an adapter all give false, and
    // the caller treats that as a failure.
    OptionControl *c = m_host ? m_host->findControl(item.control) : nullptr;
    if (!c)
        return false;
    const OptionValue &v = item.value;
    switch (c->kind()) {
    case OptionControl::Kind::Edit:
        // Integers are shown as plain digits, reals in locale form, and anything else as text.
        if (OptType::isInteger(item.typeCode))
            c->setText(QString::number(v.toInt64()));
        else if (OptType::isReal(item.typeCode))
            c->setText(localReal(v.toReal()));
        else
            c->setText(v.toString());
        return true;
    case OptionControl::Kind::CheckBox:
    case OptionControl::Kind::RadioButton:
        c->setChecked(v.toBool());
        return true;
    case OptionControl::Kind::ComboBox:
        // For a text option on a fixed list, the entry with the same text is selected; findText
        // gives -1 when it is absent, which clears the selection. Other combos store the item
        // index.
        if (item.typeCode == OptType::Text) {
            if (c->isFixedList())
                c->setCurrentIndex(c->findText(v.toString()));
            else
                c->setText(v.toString());
        } else {
            c->setCurrentIndex(v.toInt());
        }
        return true;
    case OptionControl::Kind::TrackBar:
        c->setPosition(v.toInt());
        return true;
    case OptionControl::Kind::ColourSwatch:
        c->setColour(v.toInt());
        return true;
    }
    // Reached only for a kind the switch does not handle.
    return false;
}

void TOptionsOptions::WriteToControls()
{
    for (int i = 0; i < Count(); ++i) {
        const TSettingsOption *item = Item(i);
        if (item->control.isEmpty() || isPasswordOption(*item))
            continue;
        if (!writeToControl(*item))
            FocusOption(item);
    }
}

bool ParseOptionInput(const TOption &item, const QString &text, OptionValue *value, QString *why)
{
    if (why)
        why->clear();
    // The check's reason, also for a line break: it says what the option takes.
    if (item.textCheck && item.typeCode == OptType::Text) {
        // Only text options with a check are tested; a non-empty reason rejects the input.
        if (const QString reason = item.textCheck(text); !reason.isEmpty()) {
            if (why)
                *why = reason;
            return false;
        }
    }
    // A number outside the option's range is refused like one that does not convert.
    return ParseOptionInput(item.typeCode, text, value) &&
           (!OptType::isInteger(item.typeCode) ||
            (value->toInt64() >= item.min && value->toInt64() <= item.max));
}

bool ParseOptionInput(quint16 typeCode, const QString &text, OptionValue *value)
{
    if (OptType::isInteger(typeCode)) {
        qint64 n = 0;
        // Numbers outside the int range are refused, then ofType converts the value to the
        // option's integer type.
        if (!parseEditInt(text, &n))
            return false;
        *value = OptionValue::ofType(typeCode, OptionValue(n));
        return true;
    }
    if (OptType::isReal(typeCode)) {
        double r = 0;
        // Accepts "." or the locale's decimal separator.
        if (!ParseRealLenient(text, &r))
            return false;
        *value = OptionValue::ofType(typeCode, OptionValue(r));
        return true;
    }
    if (typeCode == OptType::Boolean) {
        // Trimmed and case-insensitive: " TRUE " passes, "yes" fails.
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true"))
            *value = OptionValue(true);
        else if (t == QLatin1String("0") || t == QLatin1String("false"))
            *value = OptionValue(false);
        else
            return false;
        return true;
    }
    if (typeCode == OptType::Text) {
        // A line break would end the INI line and start keys of its own.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
            text.contains(QChar(0x2028)) || text.contains(QChar(0x2029)) ||
            text.contains(QChar(0x85)) || text.contains(QChar(0)))
            return false;
        *value = OptionValue(text);
        return true;
    }
    // Any other type code cannot be typed in.
    return false;
}

bool TOptionsOptions::readFromControl(const TSettingsOption &item, OptionValue *value, QString *why)
{
    OptionControl *c = m_host ? m_host->findControl(item.control) : nullptr;
    if (!c) {
        *value = item.value; // a control the window does not have keeps the stored value
        return true;
    }
    switch (c->kind()) {
    case OptionControl::Kind::Edit:
        return ParseOptionInput(item, c->text(), value, why);
    case OptionControl::Kind::CheckBox:
    case OptionControl::Kind::RadioButton:
        *value = OptionValue::ofType(item.typeCode, OptionValue(c->checked()));
        return true;
    case OptionControl::Kind::ComboBox:
        if (item.typeCode == OptType::Text)
            return ParseOptionInput(item, c->text(), value, why);
        *value = OptionValue::ofType(item.typeCode, OptionValue(c->currentIndex()));
        return true;
    case OptionControl::Kind::TrackBar:
        *value = OptionValue::ofType(item.typeCode, OptionValue(c->position()));
        return true;
    case OptionControl::Kind::ColourSwatch:
        *value = OptionValue::ofType(item.typeCode, OptionValue(c->colour()));
        return true;
    }
    *value = item.value;
    return true;
}

bool TOptionsOptions::ReadFromControls()
{
    // Reset on every call, so InvalidInput reflects only the latest attempt.
    m_invalidInput = false;
    // Read into a scratch list first: nothing is stored unless every value converts.
    std::vector<std::pair<TSettingsOption *, OptionValue>> read;
    for (int i = 0; i < Count(); ++i) {
        TSettingsOption *item = Item(i);
        if (item->control.isEmpty() || isPasswordOption(*item))
            continue;
        OptionValue v;
        QString why;
        if (!readFromControl(*item, &v, &why)) {
            m_invalidInput = true;
            // The check's own reason is preferred over the generic message.
            MsgWarning(why.isEmpty() ? InvalidValueText() : why);
            FocusOption(item);
            return false;
        }
        read.emplace_back(item, std::move(v));
    }
    // Reached only when every bound control converted, so the store changes all at once or not at
    // all.
    for (auto &[item, v] : read)
        item->value = std::move(v);
    return true;
}

void TOptionsOptions::FocusOption(const TOption *option)
{
    // For a hidden window nothing is switched or focused.
    if (!m_host || !m_host->isVisible())
        return;
    const int i = IndexOf(option);
    if (i < 0)
        return;
    const TSettingsOption *item = Item(i);
    if (!item->tabPage.isEmpty())
        m_host->showTabPage(item->tabPage);
    // The tab page is still shown when the control is missing or cannot take focus, as with colour
    // swatches.
    if (OptionControl *c = m_host->findControl(item->control); c && c->canFocus())
        c->setFocus();
}
