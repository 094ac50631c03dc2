#pragma once

#include <QColor>
#include <QFrame>

// Colours as the settings store keeps them: R + 256 x G + 65536 x B.
QColor ColourFromOption(int value);
int OptionFromColour(const QColor &colour);

// A framed rectangle filled with a colour setting; clicking it emits clicked() so the window
// can open a colour dialog.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

signals:
    void clicked();
    void colourChanged(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_colour = Qt::black;
};
