#pragma once

#include "common/datetime.h"

#include <QString>
#include <array>

// One row of the table "WirepennyDB": one metered connection. Field order is the column order.
struct TConnectionRecord {
    int id = 0;
    QString user;
    QString conexiune;
    qint64 vitezaConectare = 0; // bits per second reported by the dial-up service
    TDateTime momentConectare = 0;
    TDateTime momentDeconectare = 0;
    TDateTime durata = 0; // days
    QString fisierTarif;
    int impulsuri = 0;
    double costMC = 0;
    double costMA = 0;
    QString monedaCalcul;
    QString monedaAfisare;
    int zecimaleMC = 0;
    int zecimaleMA = 0;
    qint64 vitezaMedie = 0;
    qint64 vitezaMaxima = 0;
    qint64 vitezaMedieSend = 0;
    qint64 vitezaMaximaSend = 0;
    qint64 vitezaMedieReceive = 0;
    qint64 vitezaMaximaReceive = 0;
    qint64 bytesPrimiti = 0;
    qint64 bytesTransmisi = 0;
    qint64 traficTotal = 0;
    QString ipClient;
    QString ipServer;
    int motivDeconectare = 0; // see DisconnectReason
    QString comentarii;
    int tag = 0;
    TDateTime timestamp = 0; // moment of the write; finds the "ID" of a fresh record

    bool operator==(const TConnectionRecord &) const = default;
};

// Codes of "Motiv deconectare".
enum DisconnectReason {
    ReasonConnectionFailed = 0,
    ReasonConnectionLost = 1,
    ReasonNormalDisconnect = 2,
    ReasonWrongPassword = 3,
};

enum class FieldType { Int32, Int64, Double, DateTime, Text };

struct FieldDef {
    const char *name;
    FieldType type;
    int width; // characters, for text fields
};

inline constexpr int kFieldCount = 30;
// The columns of "WirepennyDB" in table order; "ID" first.
extern const std::array<FieldDef, kFieldCount> kConnectionFields;
