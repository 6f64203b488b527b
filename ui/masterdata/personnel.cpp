/*
 * Lists the household's people in a read-only grid and routes add, change, delete and export from
 * the toolbar, the grid's pop-up menu and double clicks to the engine. Every data step uses
 * Sysvalue()'s connection and current user, and an engine error is shown as a message instead of
 * escaping. Add and change both build a TFzhycard and hand it to openCard, which gives the card a
 * saver bound to that connection and user and, once the dialog is accepted, lists again and
 * reselects the edited person. reload replaces the model's rows whole, so callers restore the
 * selection afterwards by user id or by row position.
 */
#include "ui/masterdata/personnel.h"

#include "engine/Error.h"
#include "engine/maintenance/BackupDB.h"
#include "engine/masterdata/People.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/ExportGridToFile.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/FormKit.h"
#include "ui/masterdata/zhycard.h"
#include "ui/app/Session.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Resources.h"
#include "ui/kit/Text.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

TFpersonnel::TFpersonnel(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(Str(43));
    setFont(ProgramFont());

    m_toolBar = NewFormToolBar(this);
    QVector<QIcon> icons;
    LoadImageListResources(icons, QStringLiteral("BMP_SAVE,BMP_MODIF,BMP_DEL,BMP_EXCEL,BMP_EXIT"));
    // Pads the list to five entries so that icons[0] to icons[4] below always exist; a missing
    // image becomes an empty icon instead of an index past the end.
    icons.resize(5);
    auto* add = AddFormAction(m_toolBar, this, QStringLiteral("增加(&S)"), icons[0], QStringLiteral("TBAdd"));
    auto* change = AddFormAction(m_toolBar, this, QStringLiteral("修改(&U)"), icons[1], QStringLiteral("TBChange"));
    auto* del = AddFormAction(m_toolBar, this, QStringLiteral("删除(&D)"), icons[2], QStringLiteral("TBDelete"));
    auto* exportAction =
        AddFormAction(m_toolBar, this, QStringLiteral("导出到Excel(&E)"), icons[3], QStringLiteral("TBExport"));
    m_toolBar->addSeparator();
    auto* closeAction = AddFormAction(m_toolBar, this, QStringLiteral("关闭(&C)"), icons[4], QStringLiteral("TBClose"));

    // The hidden userid column comes first so the column order matches the Column enum (ColUserId
    // is 0) and the six values each row gets in reload.
    GridColumn id = GridColumn::hiddenField(QStringLiteral("userid"));
    m_model = new GridModel({id, GridColumn::text(QStringLiteral("UserCode"), QStringLiteral("用户编号"), 16),
                             GridColumn::text(QStringLiteral("UserName"), QStringLiteral("姓  名"), 32),
                             GridColumn::text(QStringLiteral("Relation"), QStringLiteral("关  系"), 32),
                             GridColumn::text(QStringLiteral("Birthday"), QStringLiteral("生  日"), 16),
                             GridColumn::text(QStringLiteral("Sexid"), QStringLiteral("性  别"), 10)},
                            this);
    // The grid never edits: both the model and the view refuse it, and every change goes through
    // the person card.
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_popup = new QMenu(this);
    auto* pmChange = m_popup->addAction(QStringLiteral("修改记录"));
    pmChange->setObjectName(QStringLiteral("PMChange"));
    auto* pmAdd = m_popup->addAction(QStringLiteral("增加记录"));
    pmAdd->setObjectName(QStringLiteral("PMAdd"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the request's position is in viewport coordinates, so it is mapped from
    // the viewport, not from the grid itself, to place the menu under the mouse.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);

    connect(add, &QAction::triggered, this, &TFpersonnel::addPerson);
    connect(pmAdd, &QAction::triggered, this, &TFpersonnel::addPerson);
    connect(change, &QAction::triggered, this, &TFpersonnel::changePerson);
    connect(pmChange, &QAction::triggered, this, &TFpersonnel::changePerson);
    // The double click's index is dropped; changePerson works on the current row, which the click
    // has already made current.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { changePerson(); });
    connect(del, &QAction::triggered, this, &TFpersonnel::deletePerson);
    connect(exportAction, &QAction::triggered, this, &TFpersonnel::exportList);
    connect(closeAction, &QAction::triggered, this, [this] { CloseForm(this); });

    // Fills the grid at construction so it has rows before it is first shown; showEvent lists
    // again on every showing.
    reload();
    setFocusProxy(m_grid);
}

// findChild searches all descendants, so the pop-up actions are found too, the menu being a child
// of this widget; the result is nullptr when no action has that name.
QAction* TFpersonnel::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TFpersonnel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Listed afresh each time the window is shown.
    const QString current = currentUserId();
    reload();
    // When the person is no longer listed, selectPerson returns false and the selection reload
    // left stays.
    if (!current.isEmpty()) selectPerson(current);
}

void TFpersonnel::reload()
{
    std::vector<QVariantList> rows;
    // When ListPeople throws, rows stays empty, so the grid is emptied by setRows below rather
    // than keeping the old rows.
    try {
        for (const auto& p : engine::ListPeople(Sysvalue().connection(), Sysvalue().CurrentUser))
            rows.push_back({Utf8(p.UserId), Utf8(p.UserCode), Utf8(p.UserName), Utf8(p.Relation), Utf8(p.Birthday),
                            Utf8(p.SexId)});
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
    }
    m_model->setRows(rows);
    // A first row is chosen only when nothing is current, on ColUserCode because the id column is
    // hidden.
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_model->index(0, ColUserCode));
}

bool TFpersonnel::selectPerson(const QString& userId)
{
    const int row = m_model->findRow(ColUserId, userId);
    if (row < 0) return false;
    // setCurrentIndex moves the current cell, while selectRow highlights the whole row under the
    // single-row selection.
    m_grid->setCurrentIndex(m_model->index(row, ColUserCode));
    m_grid->selectRow(row);
    return true;
}

QString TFpersonnel::currentUserId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) return {};
    // The id is trimmed before use as a key; one made only of blanks comes back empty and counts
    // as no selection.
    return m_model->text(current.row(), ColUserId).trimmed();
}

void TFpersonnel::openCard(TFzhycard& card)
{
    auto& db = Sysvalue().connection();
    const engine::TuserLog user = Sysvalue().CurrentUser;
    // The saver takes the connection by reference and a copy of the user as it was when the card
    // opened; the card calls it when it saves.
    card.setSaver([&db, user](const engine::PersonCard& c) { engine::SavePersonCard(db, c, user); });
    // A cancelled card changes nothing, so the list is left as it is.
    if (card.exec() != QDialog::Accepted) return;
    reload();
    // For a new person this is the id NewPersonCard gave the card, so the new row becomes current.
    selectPerson(Utf8(card.editedCard().UserId));
}

void TFpersonnel::addPerson()
{
    auto& db = Sysvalue().connection();
    engine::PersonCard person;
    try {
        // When no new card can be made, the reason is shown and no dialog opens.
        person = engine::NewPersonCard(db);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    TFzhycard card(db, person, Sysvalue().CurrentUser, engine::EditionLevel, this);
    openCard(card);
}

void TFpersonnel::changePerson()
{
    const QString userId = currentUserId();
    // With no current row (as in an empty list) the command adds a person instead.
    if (userId.isEmpty()) {
        addPerson();
        return;
    }
    auto& db = Sysvalue().connection();
    engine::PersonCard person;
    try {
        person = engine::LoadPersonCard(db, Std(userId), Sysvalue().CurrentUser);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        // The person may no longer be readable, so the list is refreshed to show what the database
        // now holds.
        reload();
        return;
    }
    TFzhycard card(db, person, Sysvalue().CurrentUser, engine::EditionLevel, this);
    openCard(card);
}

void TFpersonnel::deletePerson()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) return;
    auto& db = Sysvalue().connection();
    const engine::TuserLog user = Sysvalue().CurrentUser;
    // The row position is kept before reload so the selection can stay near the deleted person.
    const int row = m_grid->currentIndex().row();
    QString done;
    try {
        // The first call passes false and either deletes, refuses, or asks (NeedsQuestion) before
        // going further.
        engine::PersonDeleteResult r = engine::DeletePerson(db, Std(userId), user, false);
        if (r.outcome == engine::PersonDeleteOutcome::NeedsQuestion) {
            // Declining the question ends here with nothing deleted and the list untouched.
            if (!MessageService::confirm(this, Utf8(r.message))) return;
            // The person's ledger lines go too: the data is backed up first.
            const std::string backups = engine::BackupFolder(Sysvalue().dataFolder(), Sysvalue().settings());
            r = engine::DeletePerson(db, Std(userId), user, true, backups);
        }
        // A refusal shows its message and skips the reload, as nothing was deleted.
        if (r.outcome == engine::PersonDeleteOutcome::Refused) {
            MessageService::information(this, Utf8(r.message));
            return;
        }
        done = Utf8(r.message);
    } catch (const engine::Error& e) {
        MessageService::information(this, Utf8(e.what()));
        return;
    }
    reload();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), ColUserCode));
    // The result message comes after the reload, so the grid already shows the deletion while it
    // is open.
    if (!done.isEmpty()) MessageService::information(this, done);
}

void TFpersonnel::exportList()
{
    ExportGridToFile(this, m_grid, windowTitle());
}

} // namespace ui
