#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The options the shell reads and writes, by their catalogue names. Seam: until the option
// store is wired in, values live in memory with the catalogue's defaults, so a run behaves like
// a first run with default settings.
class ShellOptions {
public:
    static ShellOptions &instance();

    bool getBool(const QString &name) const;
    int getInt(const QString &name) const;
    double getReal(const QString &name) const;
    QString getString(const QString &name) const;
    void set(const QString &name, const QVariant &value);
    // Saves the options; false when that failed (callers at exit ignore it).
    bool save();
    // Back to defaults (tests).
    void reset();

private:
    QVariant value(const QString &name) const;
    QHash<QString, QVariant> m_values;
};
