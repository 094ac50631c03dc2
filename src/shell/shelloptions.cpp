/*
 * Keeps the shell's option values in one process-wide map that falls back to a fixed table of
 * defaults by name. Every typed getter reads through value(), so a name never set returns its
 * default, and a name absent from both converts an invalid QVariant to false, 0, 0.0 or an empty
 * string.
 */
#include "shell/shelloptions.h"

namespace {
// The shell's options and their catalogue defaults.
QVariant defaultOf(const QString &name)
{
    // A function-local static, so the table is built once, on first lookup.
    static const QHash<QString, QVariant> defaults = {
        {QStringLiteral("PornireTray"), true},
        {QStringLiteral("PornirePrimaData"), true},
        {QStringLiteral("PassOnRun"), false},
        {QStringLiteral("GraphMain"), 0},
        {QStringLiteral("LimitaCostTotal"), false},
        {QStringLiteral("LimitaGalbena"), 0.0},
        {QStringLiteral("LimitaRosie"), 0.0},
        {QStringLiteral("ConfirmareLaDeconectare"), true},
        {QStringLiteral("UltimaDeschidereDB"), 0.0},
        {QStringLiteral("IncarcaSunetLaMaximizare"), true},
        {QStringLiteral("FisierSunetLaMaximizare"), QString()},
        {QStringLiteral("IncarcaSunetLaMinimizare"), true},
        {QStringLiteral("FisierSunetLaMinimizare"), QString()},
    };
    return defaults.value(name);
}
} // namespace

ShellOptions &ShellOptions::instance()
{
    static ShellOptions o;
    return o;
}

QVariant ShellOptions::value(const QString &name) const
{
    const auto it = m_values.constFind(name);
    // A value that has been set wins even when it equals the default; after reset() every name
    // reads its default again.
    return it != m_values.cend() ? *it : defaultOf(name);
}

bool ShellOptions::getBool(const QString &name) const
{
    return value(name).toBool();
}

int ShellOptions::getInt(const QString &name) const
{
    return value(name).toInt();
}

double ShellOptions::getReal(const QString &name) const
{
    return value(name).toDouble();
}

QString ShellOptions::getString(const QString &name) const
{
    return value(name).toString();
}

void ShellOptions::set(const QString &name, const QVariant &value)
{
    // Replaces any earlier value stored under the same name.
    m_values.insert(name, value);
}

bool ShellOptions::save()
{
    return true;
}

void ShellOptions::reset()
{
    m_values.clear();
}
