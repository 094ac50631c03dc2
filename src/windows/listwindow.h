#pragma once

class QDialog;
class QLabel;
class QPushButton;
class QTreeWidget;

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
