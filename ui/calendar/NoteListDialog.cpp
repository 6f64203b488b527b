/*
 * Lists a given set of notes in a grid and filters them as the user types. search() rebuilds the
 * grid rows and m_shown together; m_shown is a parallel copy of the notes let through, so a grid
 * row index is also an index into m_shown. choose() reads the chosen note's date and subject from
 * there and accepts. ChooseNote loads the logged-in user's notes through the engine and runs the
 * dialog modally.
 */
#include "ui/calendar/NoteListDialog.h"

#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/calendar/NoteDialogs.h"
#include "ui/kit/Text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

std::vector<GridColumn> noteColumns()
{
    // The hidden user-id column comes first; each row built in search() lists its values in this
    // same column order.
    return {GridColumn::hiddenField(QStringLiteral("NUserId")), GridColumn::text(QStringLiteral("NDate"), QStringLiteral("日期"), 12),
            GridColumn::text(QStringLiteral("NSubject"), QStringLiteral("主题"), 28),
            GridColumn::text(QStringLiteral("NMatter"), QStringLiteral("内容"), 60),
            GridColumn::text(QStringLiteral("UserName"), QStringLiteral("填写人"), 10),
            GridColumn::text(QStringLiteral("NType"), QStringLiteral("类型"), 6)};
}

// A text of several lines on the one line of a grid cell.
QString oneLine(const std::string& text)
{
    QString s = Utf8(text);
    // CRLF is replaced first so that a Windows line break becomes one space, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

NoteListDialog::NoteListDialog(std::vector<engine::Note> notes, QWidget* parent)
    : ListDialogFrame(noteColumns(), parent), m_notes(std::move(notes))
{
    setObjectName(QStringLiteral("FPDAmx"));
    setWindowTitle(QStringLiteral("记事本明细"));

    auto* searchRow = new QWidget;
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("ESearch"));
    m_search->setMinimumWidth(240);
    m_subjectsOnly = new QCheckBox(QStringLiteral("只搜索标题"));
    m_subjectsOnly->setObjectName(QStringLiteral("CBSubjectsOnly"));
    auto* label = new QLabel(QStringLiteral("快速检索："));
    label->setBuddy(m_search);
    row->addWidget(label);
    row->addWidget(m_search);
    row->addWidget(m_subjectsOnly);
    row->addStretch(1);
    addAbove(searchRow);

    addButton(QStringLiteral("选  择"), QStringLiteral("BChoose"), [this] { choose(); }, true);
    addButton(QStringLiteral("取  消"), QStringLiteral("BCancel"), [this] { reject(); });
    // Activating a row does the same as the choose button.
    setRowAction([this] { choose(); });

    connect(m_search, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_subjectsOnly, &QCheckBox::clicked, this, [this] { search(); });
    // Fills the grid before the dialog is sized and shown.
    search();
    fitToColumns(440);
}

void NoteListDialog::search()
{
    const std::string text = Std(m_search->text());
    const bool subjectsOnly = m_subjectsOnly->isChecked();
    // m_shown is rebuilt together with the rows, so both keep the same order.
    m_shown.clear();
    std::vector<QVariantList> rows;
    for (const engine::Note& n : m_notes) {
        if (!engine::NoteMatchesSearch(n, text, subjectsOnly)) continue;
        m_shown.push_back(n);
        rows.push_back({Utf8(n.NUserId), Utf8(n.NDate), Utf8(n.NSubject), oneLine(n.NMatter), Utf8(n.UserName),
                        Utf8(n.NType)});
    }
    setRows(rows);
}

void NoteListDialog::choose()
{
    const int row = currentRow();
    // With no current row, or an index past the filtered list, nothing is chosen and the dialog
    // stays open.
    if (row < 0 || row >= static_cast<int>(m_shown.size())) return;
    // An NDate that is not in yyyy-MM-dd form gives an invalid date.
    m_chosenDate = QDate::fromString(Utf8(m_shown[row].NDate), QStringLiteral("yyyy-MM-dd"));
    m_chosenSubject = Utf8(m_shown[row].NSubject);
    accept();
}

bool ChooseNote(engine::Session& session, QDate& date, QString& subject, QWidget* parent)
{
    std::vector<engine::Note> notes;
    if (!RunEngineAction(parent, [&] { notes = engine::ListNotes(session.connection(), session.CurrentUser.UserId); },
                         QStringLiteral("读取记事失败...")))
        return false;
    // With no notes, false comes back without the dialog being shown, the same as for a failed
    // read or a cancel.
    if (notes.empty()) return false;
    NoteListDialog dialog(std::move(notes), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    date = dialog.chosenDate();
    subject = dialog.chosenSubject();
    return true;
}

} // namespace ui
