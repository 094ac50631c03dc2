#pragma once

#include "settings/options.h"

class OptionControlHost;

// An option of the settings store: bound to an options-window control and its tab page (by
// object name; empty when set by program code only) and maybe kept in the secure file.
struct TSettingsOption : TOption {
    QString control;
    QString tabPage;
    bool secure = false;
};

// The settings store: the option catalogue with exact-name lookup. Ordinary options live in
// "WPOpt.dat", secure ones in "WPSec.dat" (texts scrambled). Read options with the typed
// accessors at the moment they are needed; there is no cached copy anywhere.
class TOptionsOptions : public TOptions {
public:
    void Add(const QString &section, const QString &name, quint16 typeCode, const OptionValue &def,
             const QString &control, const QString &tabPage, bool secure, bool keep);

    TSettingsOption *Item(int index) const;
    // The first option of that name; OptionNotFound when there is none.
    TSettingsOption *Find(const QString &name) const;
    int IndexOf(const TOption *item) const;
    QString TabPage(int index) const;

    // Ordinary options only. Reals are always written with ".".
    void Load(const QString &fileName) override;
    bool Save(const QString &fileName) const override;
    // Secure options only; texts are scrambled in the file.
    void LoadSecure(const QString &fileName);
    bool SaveSecure(const QString &fileName) const;

    // Typed reads by exact key; OptionNotFound for an unknown key.
    int getInt(const QString &name) const { return Get(name).toInt(); }
    qint64 getInt64(const QString &name) const { return Get(name).toInt64(); }
    bool getBool(const QString &name) const { return Get(name).toBool(); }
    double getReal(const QString &name) const { return Get(name).toReal(); }
    QString getString(const QString &name) const { return Get(name).toString(); }
    TDateTime getDateTime(const QString &name) const { return Get(name).toDateTime(); }
    // Typed writes; Set converts to the option's own type.
    void setInt(const QString &name, qint64 v) { Set(name, OptionValue(v)); }
    void setBool(const QString &name, bool v) { Set(name, OptionValue(v)); }
    void setReal(const QString &name, double v) { Set(name, OptionValue(v)); }
    void setString(const QString &name, const QString &v) { Set(name, OptionValue(v)); }
    void setDateTime(const QString &name, TDateTime v) { Set(name, OptionValue::dateTime(v)); }

    // Control binding. The host outlives the store or is detached with nullptr.
    void SetControlHost(OptionControlHost *host) { m_host = host; }
    OptionControlHost *ControlHost() const { return m_host; }
    // Values into the bound controls; a control that fails is brought to the front, the walk
    // goes on. The password ("Parola") is never bound: its box stays the window's business.
    void WriteToControls();
    // One option's value into its control, when the window is there.
    void WriteToControl(const QString &name);
    // Values out of the controls. On the first value that does not convert or pass its check:
    // sets the invalid-input flag, warns (ID_INVALID, or the check's reason), focuses the
    // control and stops, storing nothing.
    // True when all were read and stored.
    bool ReadFromControls();
    bool InvalidInput() const { return m_invalidInput; }
    // Shows the option's tab page and focuses its control when the window is visible.
    void FocusOption(const TOption *item);

protected:
    bool sameName(const QString &a, const QString &b) const override;

private:
    bool writeToControl(const TSettingsOption &item);
    bool readFromControl(const TSettingsOption &item, OptionValue *value, QString *why);

    OptionControlHost *m_host = nullptr;
    bool m_invalidInput = false;
};

// Text typed for an option of that type code, as the options window and the command line
// take it: whole numbers, reals with "." or the locale's separator, booleans as 0/1/true/false,
// texts without line breaks. False when it does not convert.
bool ParseOptionInput(quint16 typeCode, const QString &text, OptionValue *value);
// The same for one option: a whole number must also lie within the option's range, a text must
// pass the option's check. `why`, when given, gets the check's reason (empty for a value that
// does not convert or lies outside the range).
bool ParseOptionInput(const TOption &item, const QString &text, OptionValue *value,
                      QString *why = nullptr);

// The message of the invalid-input warning in the active language.
QString InvalidValueText();
