#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

// The three dialogs of the "Disconnect..." menu. Each is created for one call and ends with
// Accepted on OK; while online, OK also arms the scheduled rule of the online connection.

// "After ...": a duration under 24 hours from now.
class TADDupaForm : public QDialog {
    Q_OBJECT
public:
    explicit TADDupaForm(QWidget *parent = nullptr);
    void ok();

private:
    QTimeEdit *m_time;
};

// "At ...": a date and a time of day.
class TADLaForm : public QDialog {
    Q_OBJECT
public:
    explicit TADLaForm(QWidget *parent = nullptr);
    void ok();

private:
    QDateEdit *m_date;
    QTimeEdit *m_time;
};

// "After ... MB ...": an amount of traffic in three linked fields and its direction.
class TADDupaMBForm : public QDialog {
    Q_OBJECT
public:
    explicit TADDupaMBForm(QWidget *parent = nullptr);
    void ok();
    // The bytes field as a whole number from 0 to 2^63-1; -1 when it holds none.
    qint64 bytes() const;

private:
    void fromBytes();
    void fromKB();
    void fromMB();
    void fromAmount(double amount, double unit, QLineEdit *other, double otherUnit);

    QLineEdit *m_bytes;
    QLineEdit *m_kb;
    QLineEdit *m_mb;
    QComboBox *m_direction;
};
