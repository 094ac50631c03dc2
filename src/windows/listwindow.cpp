/*
 * Builds layouts several windows share: a raised frame filling a frameless window, and the list
 * window's tree, status line and button row. The parts are created on the window, which owns them.
 */
#include "windows/listwindow.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QPushButton *button(QDialog *window, const char *name)
{
    auto *b = new QPushButton(window);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so Enter goes only to the closing button, which is made the default.
    b->setAutoDefault(false);
    return b;
}
} // namespace

QVBoxLayout *BuildFramedPanel(QWidget *window, int left, int top, int right, int bottom)
{
    auto *outer = new QVBoxLayout(window);
    // No outer margins, so the panel fills the window to its edge.
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(window);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    outer->addWidget(panel);
    auto *root = new QVBoxLayout(panel);
    root->setContentsMargins(left, top, right, bottom);
    return root;
}

ListWindowParts BuildListWindow(QDialog *window, const char *listName, const char *closeName,
                                int columns, int stretchedColumn)
{
    ListWindowParts p;
    auto *root = new QVBoxLayout(window);
    p.list = new QTreeWidget(window);
    p.list->setObjectName(QLatin1String(listName));
    p.list->setRootIsDecorated(false);
    p.list->setColumnCount(columns);
    p.list->setUniformRowHeights(true);
    // The last section does not stretch by itself; only stretchedColumn does. With 3 columns and
    // stretchedColumn 1, columns 0 and 2 fit their contents and column 1 takes the rest. A
    // stretchedColumn outside 0 to columns minus 1 leaves no column stretched.
    p.list->header()->setStretchLastSection(false);
    for (int c = 0; c < columns; ++c)
        p.list->header()->setSectionResizeMode(
            c, c == stretchedColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    root->addWidget(p.list, 1);
    p.status = new QLabel(window);
    p.status->setObjectName(QStringLiteral("lbStatusBar"));
    p.status->setWordWrap(true);
    // Hidden until the window has a status to show.
    p.status->setVisible(false);
    root->addWidget(p.status);

    auto *buttons = new QHBoxLayout;
    p.add = button(window, "btAdd");
    p.edit = button(window, "btEdit");
    p.remove = button(window, "btDelete");
    p.close = button(window, closeName);
    p.close->setDefault(true);
    buttons->addWidget(p.add);
    buttons->addWidget(p.edit);
    buttons->addWidget(p.remove);
    buttons->addStretch(1);
    buttons->addWidget(p.close);
    root->addLayout(buttons);
    return p;
}
