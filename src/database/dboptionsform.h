#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class TOptions;
class QPushButton;

// The column window of the database list: one box per column of the column store.
class TDBOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TDBOptionsForm(QWidget *parent = nullptr);

    // The boxes show the store's values.
    void showStore();
    QCheckBox *box(int column) const { return m_boxes.value(column); }

    // OK: the boxes go into the store, which is saved, and the window closes accepted.
    void accept() override;

private:
    void retranslate();
    void showValues(const TOptions &store);

    QList<QCheckBox *> m_boxes;
    QPushButton *m_defaults;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
