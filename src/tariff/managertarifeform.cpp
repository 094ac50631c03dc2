/*
 * The plan manager dialog. It lists the plans of the plan folder in a tree from PlanTreeModel,
 * shows the selected plan's information in read-only fields, and keeps a default-plan combo that
 * is written to Settings only when OK is pressed. Selection changes drive showSelection. The
 * commands (edit, new, delete, set default) run from the buttons, the context menu and the keys
 * the event filter catches. Editing goes through the EditorLauncher, which runs apart from the
 * dialog. Its finished signal calls editorEnded, which calls refill to read the folder again.
 */
#include "tariff/managertarifeform.h"

#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "common/retranslate.h"
#include "settings/settings.h"
#include "tariff/editorlauncher.h"
#include "tariff/planfile.h"
#include "tariff/plantree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// clang-format off
const LangTable &table()
{
    // Each row holds an id and two texts, and T() looks a text up by its id. ID_ARE_YOU_SURE uses
    // "%s", which deleteSelected replaces by hand. ID_DELETE_FAILED uses %1 and %2, which are
    // filled with arg().
    static const LangTable t("TManagerTarifeForm", {
        {"Caption", "Tariff plan Manager", "Manager planuri tarifare"},
        {"lbTv", "&Tariff plans", "&Planuri tarifare"},
        {"lbTarifImplicit", "Default &plan", "Plan &implicit"},
        {"lbProvider", "Provider", "Furnizor"},
        {"lbDescriere", "Subscription", "Abonament"},
        {"lbRealizator", "Author", "Autor"},
        {"lbComentarii", "Comments", "Comentarii"},
        {"cbIaCurs", "Automatically get currency rate when connected", "Preia automat cursul valutar la conectare"},
        {"btnEdit", "&Edit", "&Editare"},
        {"btnView", "&More", "&Detalii"},
        {"btnNew", "Create &new", "Creeaza &nou"},
        {"btnDelete", "&Delete", "&Sterge"},
        {"popDefault", "&Set as default", "&Seteaza ca implicit"},
        {"btOK", "OK", "OK"},
        {"btAnuleaza", "Cancel", "Anuleaza"},
        {"ID_ARE_YOU_SURE", "Are you sure you want to delete the\\n%s tariff plan file?", "Sigur doriti sa stergeti fisierul\\nplan tarifar %s?"},
        {"ID_DELETE_FAILED", "The tariff plan file %1 could not be deleted:\\n%2", "Fisierul plan tarifar %1 nu a putut fi sters:\\n%2"},
    });
    return t;
}
// clang-format on

QString T(const char *id)
{
    return table().text(id);
}

// A QPointer turns null once the launcher object is destroyed, so PlanEditorLauncher then returns
// null and the form opened with it disables editing.
QPointer<EditorLauncher> g_launcher;

} // namespace

void SetPlanEditorLauncher(EditorLauncher *launcher)
{
    g_launcher = launcher;
}

EditorLauncher *PlanEditorLauncher()
{
    return g_launcher;
}

TManagerTarifeForm::TManagerTarifeForm(EditorLauncher *launcher, QWidget *parent)
    : QDialog(parent), m_launcher(launcher)
{
    setObjectName(QStringLiteral("TManagerTarifeForm"));
    // The dialog owns the model. It gives the model the folder and file icons from the current
    // style for its group and plan nodes.
    m_model = new PlanTreeModel(this);
    m_model->setDecorations(style()->standardIcon(QStyle::SP_DirIcon),
                            style()->standardIcon(QStyle::SP_FileIcon));
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tv"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter routes the tree's key presses to eventFilter, which handles Insert, Delete and
    // the Menu key before the tree does.
    m_tree->installEventFilter(this);
    m_lbTree = new QLabel(this);
    // The buddy lets the label's mnemonic move focus to the tree. The same is done for the default
    // combo below.
    m_lbTree->setBuddy(m_tree);

    m_default = new QComboBox(this);
    m_default->setObjectName(QStringLiteral("cbTarifImplicit"));
    m_lbDefault = new QLabel(this);
    m_lbDefault->setBuddy(m_default);

    const auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    m_provider = field("edProvider");
    m_description = field("edDescriere");
    m_author = field("edRealizator");
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("mComentarii"));
    m_comments->setReadOnly(true);
    m_comments->setTabChangesFocus(true);
    // Shows the plan's setting; it is changed in the editor, not here.
    m_takeRate = new QCheckBox(this);
    m_takeRate->setObjectName(QStringLiteral("cbIaCurs"));
    // Mouse clicks pass through the box and, with no focus, the keyboard cannot toggle it, so it
    // only mirrors the plan's IaCurs.
    m_takeRate->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_takeRate->setFocusPolicy(Qt::NoFocus);
    m_lbProvider = new QLabel(this);
    m_lbDescriere = new QLabel(this);
    m_lbRealizator = new QLabel(this);
    m_lbComentarii = new QLabel(this);

    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // An auto-default button becomes the default while it has focus. Turning that off leaves
        // OK, set as default below, as the only button Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    m_edit = button("btnEdit");
    m_view = button("btnView");
    m_new = button("btnNew");
    m_delete = button("btnDelete");
    m_setDefault = button("btnDefault");
    m_ok = button("btOK");
    m_ok->setDefault(true);
    m_cancel = button("btAnuleaza");

    m_menu = new QMenu(this);
    // The action starts with no text; retranslate gives it the same text as the Set-as-default
    // button.
    m_popDefault = m_menu->addAction(QString());
    m_popDefault->setObjectName(QStringLiteral("popDefault"));

    auto *root = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(m_lbTree);
    left->addWidget(m_tree, 1);
    auto *defaults = new QHBoxLayout;
    defaults->addWidget(m_lbDefault);
    defaults->addWidget(m_default, 1);
    left->addLayout(defaults);
    root->addLayout(left, 0, 0);

    auto *info = new QFormLayout;
    info->addRow(m_lbProvider, m_provider);
    info->addRow(m_lbDescriere, m_description);
    info->addRow(m_lbRealizator, m_author);
    info->addRow(m_lbComentarii, m_comments);
    info->addRow(m_takeRate);
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {m_edit, m_view, m_new, m_delete, m_setDefault})
        commands->addWidget(b);
    commands->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(info, 1);
    right->addLayout(commands);
    root->addLayout(right, 0, 1);
    root->setColumnStretch(0, 2);
    root->setColumnStretch(1, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    root->addLayout(bottom, 1, 0, 1, 2);

    // The tree has a selection model only after setModel, so this connection must follow it.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showSelection(); });
    // Activating a group node does nothing; only plan nodes open in the editor.
    connect(m_tree, &QTreeView::activated, this, [this](const QModelIndex &index) {
        if (m_model->planAt(index))
            editSelected();
    });
    // The menu opens only over a plan node. It makes that node current first, so
    // setSelectedAsDefault acts on the node that was right-clicked.
    connect(m_tree, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_tree->indexAt(pos);
        if (!m_model->planAt(index))
            return;
        m_tree->setCurrentIndex(index);
        m_menu->exec(m_tree->viewport()->mapToGlobal(pos));
    });
    connect(m_popDefault, &QAction::triggered, this, [this] { setSelectedAsDefault(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editSelected(); });
    // More runs the same command as Edit.
    connect(m_view, &QPushButton::clicked, this, [this] { editSelected(); });
    connect(m_new, &QPushButton::clicked, this, [this] { createNew(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(m_setDefault, &QPushButton::clicked, this, [this] { setSelectedAsDefault(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without a launcher nothing reports the editor's end, and showSelection keeps New, Edit and
    // More disabled.
    if (m_launcher)
        connect(m_launcher, &EditorLauncher::finished, this,
                [this](const QString &path) { editorEnded(path); });

    // The widget texts are set only in retranslate.
    FollowLanguage(this, [this] { retranslate(); });
    // The combo is still empty here, so refill takes the chosen default from DefaultPlanName().
    refill();
    resize(760, 440);
}

void TManagerTarifeForm::retranslate()
{
    setWindowTitle(T("Caption"));
    m_lbTree->setText(T("lbTv"));
    m_lbDefault->setText(T("lbTarifImplicit"));
    m_lbProvider->setText(T("lbProvider"));
    m_lbDescriere->setText(T("lbDescriere"));
    m_lbRealizator->setText(T("lbRealizator"));
    m_lbComentarii->setText(T("lbComentarii"));
    m_takeRate->setText(T("cbIaCurs"));
    m_edit->setText(T("btnEdit"));
    m_view->setText(T("btnView"));
    m_new->setText(T("btnNew"));
    m_delete->setText(T("btnDelete"));
    m_setDefault->setText(T("popDefault"));
    m_popDefault->setText(T("popDefault"));
    m_ok->setText(T("btOK"));
    m_cancel->setText(T("btAnuleaza"));
}

// On later calls the combo's current text is kept, so a default chosen but not yet stored with OK
// survives a reload. The selection is read before the model reloads.
void TManagerTarifeForm::refill(const QString &plan)
{
    // The default chosen here and not stored yet stays chosen.
    const QString chosen = m_default->count() > 0 ? m_default->currentText() : DefaultPlanName();
    const QString selected = plan.isEmpty() ? selectedPlan() : plan;
    m_model->reload();
    QStringList names;
    ListPlanNames(Paths::planFolder(), names);
    m_default->clear();
    m_default->addItems(names);
    // If the chosen name is no longer listed, for example after its file was deleted, indexOf
    // gives -1. The combo then shows nothing, and accept stores nothing.
    m_default->setCurrentIndex(int(names.indexOf(chosen)));
    // A single top-level group is opened so its plans are visible at once.
    if (m_model->rowCount() == 1)
        m_tree->expand(m_model->index(0, 0));
    if (!selected.isEmpty())
        selectPlan(selected);
    // This runs even when nothing was selected, so fields left from an earlier plan are cleared.
    showSelection();
    m_tree->setFocus();
}

QString TManagerTarifeForm::selectedPlan() const
{
    // planAt gives null for a group node or an invalid index, and the name is then empty.
    const TWPTFileInfo *plan = m_model->planAt(m_tree->currentIndex());
    return plan ? plan->Nume : QString();
}

void TManagerTarifeForm::selectPlan(const QString &name)
{
    const QModelIndex index = m_model->indexOfPlan(name);
    if (!index.isValid())
        return;
    // The parent group is expanded so the selected plan node can be seen.
    m_tree->expand(index.parent());
    m_tree->setCurrentIndex(index);
}

void TManagerTarifeForm::showSelection()
{
    const TWPTFileInfo *plan = m_model->planAt(m_tree->currentIndex());
    // With no plan selected the information fields are disabled, and the lines below empty them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_provider, m_description, m_author,
                                                       m_comments, m_takeRate})
        w->setEnabled(plan != nullptr);
    m_provider->setText(plan ? plan->Provider : QString());
    m_description->setText(plan ? plan->Descriere : QString());
    m_author->setText(plan ? plan->Realizator : QString());
    m_comments->setPlainText(plan ? plan->Comentarii : QString());
    m_takeRate->setChecked(plan && plan->IaCurs);
    for (QPushButton *b : {m_edit, m_view, m_delete, m_setDefault})
        b->setEnabled(plan != nullptr);
    // New needs only the launcher. Without one, Edit and More stay disabled even on a plan, while
    // Delete and Set default still work.
    m_new->setEnabled(m_launcher != nullptr);
    if (!m_launcher) {
        m_edit->setEnabled(false);
        m_view->setEnabled(false);
    }
}

// An empty path asks the launcher for a new plan, as createNew does. A launch that fails shows the
// launcher's error text.
void TManagerTarifeForm::launch(const QString &path)
{
    if (!m_launcher)
        return;
    QString error;
    if (!m_launcher->launch(path, &error))
        MsgError(error);
}

void TManagerTarifeForm::editSelected()
{
    const QString name = selectedPlan();
    if (!name.isEmpty())
        launch(PlanFilePath(name));
}

void TManagerTarifeForm::createNew()
{
    launch(QString());
}

void TManagerTarifeForm::deleteSelected()
{
    const TWPTFileInfo *plan = m_model->planAt(m_tree->currentIndex());
    if (!plan)
        return;
    // The name is copied before the question, because the plan pointer comes from the model, which
    // refill reloads.
    const QString name = plan->Nume;
    if (!AskWarning(T("ID_ARE_YOU_SURE").replace(QLatin1String("%s"), PlanNodeText(*plan)), false))
        return;
    QFile file(PlanFilePath(name));
    if (!file.remove())
        MsgError(T("ID_DELETE_FAILED").arg(file.fileName(), file.errorString()));
    refill();
}

void TManagerTarifeForm::setSelectedAsDefault()
{
    const QString name = selectedPlan();
    if (!name.isEmpty())
        m_default->setCurrentIndex(
            m_default->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TManagerTarifeForm::accept()
{
    // With no item chosen the stored default is left as it was. Cancel goes to reject, which
    // stores nothing, so a default chosen and then cancelled is dropped.
    if (m_default->currentIndex() >= 0)
        Settings().setString(QStringLiteral("TarifImplicit"), m_default->currentText());
    QDialog::accept();
}

void TManagerTarifeForm::editorEnded(const QString &path)
{
    // The plan may have been saved under another name: read the folder again and select the
    // edited plan when it is still there.
    refill(PlanNameOfFile(path));
    // Only an open dialog is brought to the front; the editor may end after the dialog has closed.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

bool TManagerTarifeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Insert:
            createNew();
            return true;
        case Qt::Key_Delete:
            deleteSelected();
            return true;
        case Qt::Key_Menu:
            // The Menu key opens the same menu at the centre of the current plan node. It is
            // consumed even on a group, where no menu opens.
            if (m_model->planAt(m_tree->currentIndex()))
                m_menu->exec(m_tree->viewport()->mapToGlobal(
                    m_tree->visualRect(m_tree->currentIndex()).center()));
            return true;
        default:
            break;
        }
    }
    // Any other key or object goes to the base class.
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack for the modal exec. The launcher may be null, and the dialog then
// disables editing.
void ShowPlanManager(QWidget *parent)
{
    TManagerTarifeForm form(PlanEditorLauncher(), parent);
    form.exec();
}
