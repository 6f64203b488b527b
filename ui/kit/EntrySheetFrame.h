// EntrySheetFrame: what every entry sheet of the ledger looks and behaves like.
// Toolbar (保存 修改 删除行 新增行 计算器 关闭, each with its Alt-letter), the
// title panel, the header fields (the day and the person), the grid with its
// footer, the questions before a line is deleted or unsaved lines are left,
// and the one line-editing controller of the grid. A sheet gives its look,
// its column table and its engine calls: gathering the lines, loading a day,
// saving.
#pragma once
#include "engine/ledger/DaySheet.h"
#include "ui/kit/LineEditController.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QToolBar;

namespace ui {

class DataGrid;
class GridModel;
struct GridColumn;

struct EntrySheetLook {
    QString title;                 // window title and title panel
    QFont font;                    // the sheet's font, set before anything is measured
    QString personLabel;           // the header's person field, e.g. "经 手 人："
    // Pictures of 保存, 修改, 删除行, 新增行, 计算器, 关闭.
    QVector<QIcon> icons;
    bool separatorBeforeCalculator = true;
    // Header widths: 0 fits a long date and a long name in the sheet's font.
    int dateWidth = 0;
    int personChars = 0;
    int firstColumn = 0;           // where a new line starts; the footer's "合计:"
    int sumColumn = -1;            // the footer sum
    bool titleSorting = false;     // a click on a column title sorts the lines
    bool gridMenu = false;         // the grid's context menu with 增加 and 删除
    QString deleteQuestion = QStringLiteral("确定删除当前记录？");
    // Entering this column switches to the preferred input method.
    int imeColumn = -1;
    std::function<void(QWidget*)> activateIme;
};

class EntrySheetFrame : public QWidget {
    Q_OBJECT
public:
    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    QDateEdit* dateEdit() const { return m_date; }
    QComboBox* personBox() const { return m_person; }
    LineEditController& lines() { return *m_lines; }
    const LineEditController& lines() const { return *m_lines; }
    // The grid's context menu (增加 "N1", 删除 "N2"), when the look asks for it.
    QMenu* gridMenu() const { return m_gridMenu; }
    // Toolbar actions by object name: "ToolButton1" 保存, "ToolButton6" 修改,
    // "ToolButton4" 删除行, "ToolButton8" 新增行, "ToolButton5" 计算器,
    // "ToolButton3" 关闭.
    QAction* action(const QString& objectName) const;
    // A button of the sheet's own (e.g. "导入账单"), placed after 新增行 and
    // before the calculator; its Alt+letter works inside the sheet.
    QAction* addSheetAction(const QString& caption, const QIcon& icon, const QString& objectName);

    // 保存 and 修改, the sheet's own engine calls.
    virtual bool save() = 0;
    virtual bool loadForModification() = 0;
    // 新增行: as a Down key in the grid (a new line at the end).
    void newLineCommand();
    // 删除行: deletes the current line after the question.
    void deleteLineCommand();

    // The sheet's state: new, or loaded for change (the loaded day, and the one
    // stored record it may be limited to).
    bool modifying() const { return m_modifying; }
    const QString& loadedDate() const { return m_loadedDate; }
    const QString& recordIdFilter() const { return m_recordIdFilter; }
    void setRecordIdFilter(const QString& recordId) { m_recordIdFilter = recordId.trimmed(); }
    // For the modal change of one stored record: the header day and person,
    // the record, the load; 修改 is switched off.
    void prepareRecordEdit(const QString& dateText, const QString& personName, const QString& recordId);

    // The header's day as "yyyy-mm-dd".
    QString headerDateText() const;
    // Selects a person of the box by name; false when the name is not listed.
    bool selectPerson(const QString& name);
    void focusGrid();
    bool hasUnsavedChanges() const { return m_lines->hasUnsavedChanges(); }

signals:
    // The sheet was posted into the ledger (and starts anew).
    void posted();

protected:
    EntrySheetFrame(const EntrySheetLook& look, const std::vector<GridColumn>& columns, QWidget* parent);

    // Lines worth the question before the sheet is closed.
    virtual bool hasLinesToKeep() const { return m_lines->lineCount() > 0; }
    // Closing with unsaved lines asks first, so a day's entries are never lost
    // by a stray click.
    void closeEvent(QCloseEvent* event) override;
    // An empty new sheet dated today, with one line to type into.
    void startNewSheet();
    // Before a load: the header's day becomes the loaded day.
    void beginLoad() { m_loadedDate = headerDateText(); }
    // After a load: the loaded lines, the cursor on the first one's column;
    // the sheet is modifying when any was found, else new with a line to
    // type into. Returns found.
    bool showLoadedLines(const std::vector<QVariantList>& rows, bool found, int column);
    void setModifying(bool on) { m_modifying = on; }
    // The people of the person box and of the person column, with their ids;
    // the box keeps its person when listed, else shows userName's.
    void offerPeople(const std::vector<engine::NamedId>& people, const QString& userName, int personColumn);
    // 删除行, 新增行 and the grid menu on or off (lines that belong to another
    // voucher may neither be added nor removed).
    void setLineCommandsEnabled(bool enabled);
    // A new line at the end, the cursor on its first column.
    void startNewLine();
    // The next shown column after column (after the last, the first).
    int columnAfter(int column) const;

private:
    void buildToolBar(const EntrySheetLook& look);
    void buildHeader(const EntrySheetLook& look);
    void buildGridMenu();
    void closeWindow();

    EntrySheetLook m_look;
    bool m_modifying = false;
    QString m_loadedDate;
    QString m_recordIdFilter;
    QToolBar* m_toolBar = nullptr;
    QAction* m_ownActionsBefore = nullptr;   // sheet buttons go in before this one
    QLabel* m_title = nullptr;
    QWidget* m_header = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_person = nullptr;
    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    LineEditController* m_lines = nullptr;
    QMenu* m_gridMenu = nullptr;
};

} // namespace ui
