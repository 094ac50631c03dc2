#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

// The program-name line: fades through its lines in turn.
class TextFader : public QWidget {
    Q_OBJECT
public:
    explicit TextFader(QWidget *parent = nullptr);
    void setLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }
    QString currentLine() const { return m_lines.value(m_index); }
    // A held fader shows its line still; a window that fades in holds its faders until opaque.
    void setHeld(bool held);
    bool running() const { return m_timer != 0; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTimer();
    // The current line drawn once at full strength; each fade step only blends it. Drawn
    // again for another line, size, font or palette.
    QPixmap m_picture;
    QString m_pictureLine;
    QStringList m_lines;
    int m_index = 0;
    int m_step = 0; // 0..kSteps: fading in, holding, fading out
    int m_timer = 0;
    bool m_held = false;
};
