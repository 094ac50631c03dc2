#pragma once

#include <QLabel>

// A web or mail address shown as a link: underlined in the palette's link colour at rest, not
// underlined under the pointer. Reachable by Tab; a click, Enter or Space activates it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);
    bool hovered() const { return m_hovered; }
    // After a click the link shows the visited colour until the pointer leaves it.
    void markVisited();

signals:
    void activated();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    bool m_hovered = false;
    bool m_visited = false;
};
