#pragma once

#include <QStringList>
#include <QTextStream>

// Commands of wirepenny-cli. Each takes the arguments after its own name and returns the exit
// status: 0 done, 1 the answer is "no" (problems found, plan unusable), 2 bad arguments.
int RunPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int RunDbCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int RunPriceCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// The dial-up service the program would use, with its phone book.
int RunDialupCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int RunOptionCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// Fetches the bank's exchange rates; with --plan, updates that plan's rate.
int RunRateCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// SNTP check of a time server, and setting the system clock from it.
int RunClockCommand(const QStringList &args, QTextStream &out, QTextStream &err);
