#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

// The program-name line: shows each of its lines for a while, then cross-fades to the next.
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
    void restartTimer();
    const QPixmap &picture(int index);
    // Each line drawn once at full strength; a fade step only blends two of them. Drawn again
    // for another size, font or palette.
    QList<QPixmap> m_pictures;
    QStringList m_lines;
    int m_index = 0;
    int m_previous = 0;
    int m_step = 0; // 0 holding m_index; 1.. cross-fading from m_previous to m_index
    int m_timer = 0;
    bool m_held = false;
};
