#pragma once

class QDialog;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// Layouts several windows share.

// A frameless window draws its own edge: a raised panel filling the window. Returns the panel's
// layout, with the given margins.
QVBoxLayout *BuildFramedPanel(QWidget *window, int left, int top, int right, int bottom);

// The layout the list windows share: a list of rows (one column stretched, the others sized to
// their contents) over a status line that shows only when there is something to say; Add, Edit
// and Delete on the left of the button row and the closing button, the default one, on the
// right. The window keeps the parts; it names them for its texts and connects them.
struct ListWindowParts {
    QTreeWidget *list = nullptr;
    QLabel *status = nullptr;
    QPushButton *add = nullptr;
    QPushButton *edit = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *close = nullptr;
};

ListWindowParts BuildListWindow(QDialog *window, const char *listName, const char *closeName,
                                int columns, int stretchedColumn);
