// The shared data grid: footer sums, typed editors and their refusals, Enter
// navigation, title sorting, find, row colours, and the spreadsheet export of
// what the grid shows.
#include "support/Typing.h"
#include "ui/kit/CalculatorPopup.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/ExportGridToFile.h"
#include "ui/kit/GridEditors.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MessageService.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <memory>

using namespace ui;

namespace {

// Columns of an expense-like sheet.
enum Col { RecordId, Category, Amount, Account, Day, Qty, Memo, Seq, ColumnCount };

// The columns must stay in the same order as the Col enum, because the tests index cells by those
// enumerators. RecordId is hidden and Seq is read-only, and the Enter-navigation, footer, find and
// export tests all rely on those two being skipped. Account accepts only the three listed names.
std::vector<GridColumn> sheetColumns()
{
    GridColumn id = GridColumn::text(QStringLiteral("recordid"), QStringLiteral("单号"));
    id.hidden = true;
    return {
        id,
        GridColumn::text(QStringLiteral("recordtype"), QStringLiteral("支出类型"), 20).withEllipsis(),
        GridColumn::money(QStringLiteral("Rmoney"), QStringLiteral("支出金额"), 12),
        GridColumn::text(QStringLiteral("BankId"), QStringLiteral("支出帐户"), 14)
            .withPickList({QStringLiteral("现金"), QStringLiteral("工商银行"), QStringLiteral("招商银行信用卡")}),
        GridColumn::date(QStringLiteral("Rdate"), QStringLiteral("支出日期"), 12),
        GridColumn::integer(QStringLiteral("qty"), QStringLiteral("数量"), 6),
        GridColumn::text(QStringLiteral("remark"), QStringLiteral("备  注"), 22),
        GridColumn::integer(QStringLiteral("seq"), QStringLiteral("序号"), 6).asReadOnly(),
    };
}

// Opens the xlsx read-only with libzip, stats the entry to learn its size, reads that many bytes
// and decodes them as UTF-8. It returns an empty string when the archive cannot be opened or the
// entry is missing.
QString readZipEntry(const QString& path, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            data.resize(static_cast<qsizetype>(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    // The archive is closed on every path that opened it, whether or not the entry was found.
    zip_close(z);
    return QString::fromUtf8(data);
}

// &amp; is replaced last. Otherwise text such as "&amp;lt;" would first become "&lt;" and then
// wrongly turn into "<".
QString unescapeXml(QString s)
{
    return s.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// isString is set for shared-string cells (t="s"), whose value is then the looked-up text.
// Otherwise value is the raw <v> text, for example "-3" for a number.
struct SheetCell {
    bool isString = false;
    QString value;
};

// Cell reference ("B3") -> what a spreadsheet reader sees.
QMap<QString, SheetCell> readSheet(const QString& path)
{
    // Builds the shared-string table in file order, so that a cell's numeric value can be used as
    // an index into it.
    QStringList strings;
    const QString shared = readZipEntry(path, "xl/sharedStrings.xml");
    static const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"));
    static const QRegularExpression t(QStringLiteral("<t[^>]*>([^<]*)</t>"));
    for (auto it = si.globalMatch(shared); it.hasNext();) {
        const QString item = it.next().captured(1);
        QString text;
        // An item made of several rich-text runs is joined into the one text a reader would show.
        for (auto jt = t.globalMatch(item); jt.hasNext();) text += unescapeXml(jt.next().captured(1));
        strings << text;
    }
    QMap<QString, SheetCell> cells;
    const QString sheet = readZipEntry(path, "xl/worksheets/sheet1.xml");
    // Captures the cell reference, the attribute text and the optional body. A self-closing cell
    // has no body and so reads as an empty value.
    static const QRegularExpression c(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(?:/>|>(.*?)</c>)"));
    static const QRegularExpression v(QStringLiteral("<v>([^<]*)</v>"));
    for (auto it = c.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        SheetCell cell;
        cell.value = v.match(m.captured(3)).captured(1);
        if (m.captured(2).contains(QStringLiteral("t=\"s\""))) {
            cell.isString = true;
            // The cell's <v> holds an index into the shared strings. QStringList::value returns an
            // empty string when the index is out of range.
            cell.value = strings.value(cell.value.toInt());
        }
        cells.insert(m.captured(1), cell);
    }
    return cells;
}

using testsupport::editorLine;
using testsupport::typeText;

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT

private:
    // The model and the grid are owned here so that makeSheet and cleanup control the order in
    // which they are destroyed.
    std::unique_ptr<GridModel> m_model;
    std::unique_ptr<DataGrid> m_grid;

    void makeSheet(const std::vector<QVariantList>& rows)
    {
        // The old grid is destroyed before its model is replaced, so the grid never holds a
        // pointer to a model that has already been freed.
        m_grid.reset();
        m_model = std::make_unique<GridModel>(sheetColumns());
        m_model->setRows(rows);
        m_grid = std::make_unique<DataGrid>();
        m_grid->setModel(m_model.get());
        m_grid->resize(1000, 360);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        m_grid->activateWindow();
        // An active, focused window is needed because the tests send key clicks straight to the
        // viewport.
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        m_grid->setFocus();
    }

    QModelIndex at(int row, int column) const { return m_model->index(row, column); }

    // Opens the cell's editor, types text over its content and presses Enter.
    void typeInto(int row, int column, const QString& text)
    {
        m_grid->setCurrentIndex(at(row, column));
        // Editing needs the current index set first. editorLine then finds the QLineEdit inside
        // whichever compound editor opened.
        m_grid->edit(at(row, column));
        QWidget* editor = m_grid->activeEditor();
        QVERIFY(editor);
        QLineEdit* line = editorLine(editor);
        QVERIFY(line);
        line->selectAll();
        // Clearing the editor's text first makes the typed text replace the cell's content instead
        // of being added to it.
        line->del();
        if (!text.isEmpty()) typeText(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        // The editor closes after Enter commits, and QTRY waits in case that happens later in the
        // event loop.
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
    }

    // Amounts are 100, 20.5 and -3, which sum to 117.50. Qty values are 1, 2 and 10. Row 1 has an
    // empty memo.
    static std::vector<QVariantList> threeLines()
    {
        return {
            {QStringLiteral("XFH00000001"), QStringLiteral("早餐"), QStringLiteral("100"), QStringLiteral("现金"),
             QDate(2009, 3, 1), 1, QStringLiteral("豆浆 油条"), 1},
            {QStringLiteral("XFH00000002"), QStringLiteral("午餐"), QStringLiteral("20.5"), QStringLiteral("工商银行"),
             QDate(2009, 3, 1), 2, QString(), 2},
            {QStringLiteral("XFH00000003"), QStringLiteral("交通"), QStringLiteral("-3"), QStringLiteral("现金"),
             QDate(2009, 3, 2), 10, QStringLiteral("地铁 晚餐后"), 3},
        };
    }

private slots:
    // Runs after every test slot. The grid is reset before the model for the same reason as in
    // makeSheet.
    void cleanup()
    {
        m_grid.reset();
        m_model.reset();
    }

    void modelConvertsAndRefusesTypedValues()
    {
        GridModel model(sheetColumns());
        const int r = model.appendRow();
        QVERIFY(model.isEmpty(r, Amount));
        QVERIFY(model.setData(model.index(r, Amount), QStringLiteral(" 12.34 ")));
        // Money keeps four decimal places, so 12.34 is 123400 units, and 12.345 stored through
        // setValue becomes 123450.
        QCOMPARE(model.money(r, Amount), engine::Money::fromUnits(123400));
        // Typed amounts have at most two decimals; the program's own values
        // (stored with four) are shown rounded.
        QVERIFY(!model.setData(model.index(r, Amount), QStringLiteral("12.345")));
        // setData is the user's path and refuses more than two decimals, whether the value is text
        // or a double. setValue is the program's path and accepts four.
        QVERIFY(!model.setData(model.index(r, Amount), 0.00005));
        QCOMPARE(model.money(r, Amount), engine::Money::fromUnits(123400));
        QVERIFY(model.setValue(r, Amount, QStringLiteral(" 12.345 ")));
        QCOMPARE(model.money(r, Amount), engine::Money::fromUnits(123450));
        // 12.345 is stored in full but displayed rounded half up to 12.35.
        QCOMPARE(model.text(r, Amount), QStringLiteral("12.35"));
        QVERIFY(!model.setData(model.index(r, Amount), QStringLiteral("12,5")));
        QCOMPARE(model.money(r, Amount), engine::Money::fromUnits(123450));
        // An emptied amount is stored as empty, not as zero, so isEmpty becomes true again.
        QVERIFY(model.setData(model.index(r, Amount), QString()));   // emptied, not 0
        QVERIFY(model.isEmpty(r, Amount));

        QVERIFY(model.setData(model.index(r, Day), QStringLiteral("2009-3-5")));
        QCOMPARE(model.text(r, Day), QStringLiteral("2009-03-05"));
        // An impossible date is refused and the earlier normalised day is kept.
        QVERIFY(!model.setData(model.index(r, Day), QStringLiteral("2009-02-30")));
        QCOMPARE(model.date(r, Day), QDate(2009, 3, 5));

        QVERIFY(!model.setData(model.index(r, Account), QStringLiteral("农业银行")));
        // Pick-list text is trimmed before it is matched, and it is stored without the surrounding
        // blanks.
        QVERIFY(model.setData(model.index(r, Account), QStringLiteral(" 工商银行 ")));
        QCOMPARE(model.text(r, Account), QStringLiteral("工商银行"));
        QVERIFY(!model.setData(model.index(r, Seq), 5));                 // read-only column
        QVERIFY(model.setValue(r, Seq, 5));                               // the window's own code may
        QCOMPARE(model.integer(r, Seq), 5);
        QVERIFY(!(model.flags(model.index(r, Seq)) & Qt::ItemIsEditable));

        // Field-name lookup ignores case ("RMONEY" finds "Rmoney") and returns -1 for an unknown
        // name.
        QCOMPARE(model.columnIndex(QStringLiteral("RMONEY")), int(Amount));
        QCOMPARE(model.columnIndex(QStringLiteral("nothing")), -1);
        QCOMPARE(model.headerData(Amount, Qt::Horizontal, GridRole::ColumnType).toInt(), int(ColumnType::Money));
        QVERIFY(!model.isRowEmpty(r));
        // Missing values count as empty, and so does text made only of blanks.
        QVERIFY(model.isRowEmpty(model.appendRow({QString(), QStringLiteral("  ")})));
    }

    void footerFollowsEditsRowsAndColumns()
    {
        makeSheet(threeLines());
        m_grid->setFooterText(Category, QStringLiteral("合计:"));
        m_grid->setFooterSum(Amount);
        m_grid->setFooterCount(Qty);
        m_grid->setFooterText(RecordId, QStringLiteral("hidden"));
        // The footer on the hidden RecordId column is set on purpose, to show that hidden columns
        // display nothing even when given text.
        QVERIFY(m_grid->footerWidget()->isVisible());

        QStringList texts = m_grid->footerTexts();
        QCOMPARE(texts.size(), int(ColumnCount));
        QCOMPARE(texts[Category], QStringLiteral("合计:"));
        QCOMPARE(texts[Amount], QStringLiteral("117.50"));
        // Count counts rows, not values: 3 here, whereas summing Qty would give 13.
        QCOMPARE(texts[Qty], QStringLiteral("3"));
        QCOMPARE(texts[RecordId], QString());   // hidden columns show no footer

        // An edit through the cell editor.
        typeInto(1, Amount, QStringLiteral("12.34"));
        QCOMPARE(m_model->text(1, Amount), QStringLiteral("12.34"));
        // 100 + 12.34 - 3 = 109.34.
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("109.34"));
        // Stored amounts of four decimals are summed exactly.
        m_model->setValue(1, Amount, QStringLiteral("12.345"));
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("109.35"));   // 100 + 12.345 - 3 = 109.345
        m_model->setValue(2, Amount, QStringLiteral("-3.0049"));
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("109.34"));   // 109.3401

        // 109.3401 + 0.66 = 110.0001, shown as 110.00. Qty becomes 4 even though the new row has
        // no quantity, because count counts rows.
        m_model->appendRow({QString(), QStringLiteral("晚餐"), QStringLiteral("0.66")});
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("110.00"));
        QCOMPARE(m_grid->footerText(Qty), QStringLiteral("4"));
        // Removing the 100 row leaves 10.0001, shown as 10.00.
        m_model->removeRows(0, 1);
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("10.00"));
        m_grid->setRowHidden(0, true);   // rows filtered out of view do not count
        // With the 12.345 row hidden, only -3.0049 + 0.66 = -2.3449 remains, shown as -2.34. Qty
        // counts 2 visible rows.
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("-2.34"));
        QCOMPARE(m_grid->footerText(Qty), QStringLiteral("2"));

        // The shown texts follow the columns the user moved.
        m_grid->horizontalHeader()->moveSection(m_grid->horizontalHeader()->visualIndex(Qty), 1);
        // Visual position 0 is the hidden RecordId, so moving Qty to visual 1 makes it the first
        // shown column. The hidden column leaves ColumnCount - 1 texts.
        const QStringList shown = m_grid->visibleFooterTexts();
        QCOMPARE(shown.value(0), QStringLiteral("2"));
        QCOMPARE(shown.value(1), QStringLiteral("合计:"));
        QCOMPARE(shown.size(), int(ColumnCount) - 1);

        // The footer sits under the rows, across the width of the viewport.
        const QRect footer = m_grid->footerWidget()->geometry();
        const QRect viewport = m_grid->viewport()->geometry();
        // The footer overlays the bottom of the viewport rather than sitting below it, which is
        // why the next test checks that rows scroll clear of it.
        QCOMPARE(footer.bottom(), viewport.bottom());
        QVERIFY(footer.right() >= viewport.right());
    }

    void lastRowScrollsAboveTheFooter()
    {
        std::vector<QVariantList> rows;
        for (int i = 0; i < 60; ++i) rows.push_back({QString(), QStringLiteral("行%1").arg(i), QString::number(i)});
        makeSheet(rows);
        m_grid->setFooterSum(Amount);
        // The amounts 0 to 59 sum to 59 × 60 / 2 = 1770.
        QCOMPARE(m_grid->footerText(Amount), QStringLiteral("1770.00"));
        // The footer's top is converted to viewport coordinates so it can be compared with
        // visualRect, which is given in viewport coordinates.
        const int footerTop = m_grid->footerWidget()->geometry().top() - m_grid->viewport()->geometry().top();
        // Going to the last row, back up to the middle and then down again checks both scrolling
        // directions against the footer.
        for (int row : {59, 30, 59}) {
            m_grid->setCurrentIndex(at(row, Amount));
            QVERIFY2(m_grid->visualRect(at(row, Amount)).bottom() < footerTop,
                     qPrintable(QStringLiteral("row %1 under the footer").arg(row)));
        }
        QScrollBar* vs = m_grid->verticalScrollBar();
        vs->setValue(vs->maximum());
        QVERIFY(m_grid->visualRect(at(59, Amount)).bottom() < footerTop);
    }

    void footerSumsPlainNumbersOfOtherModels()
    {
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), 1.25);
        model.setData(model.index(1, 0), 2);
        DataGrid grid;
        grid.setModel(&model);
        grid.setFooterSum(0);
        // Plain doubles from a model that is not a GridModel are summed too (1.25 + 2 = 3.25), and
        // the sum follows dataChanged (1.25 + 10.5 = 11.75).
        QCOMPARE(grid.footerText(0), QStringLiteral("3.25"));
        model.setData(model.index(1, 0), 10.5);
        QCOMPARE(grid.footerText(0), QStringLiteral("11.75"));
    }

    void pickListRefusesUnknownNames()
    {
        makeSheet(threeLines());
        ScriptedAnswerer answers;
        typeInto(0, Account, QStringLiteral("农业银行"));
        QCOMPARE(m_model->text(0, Account), QStringLiteral("现金"));
        QCOMPARE(answers.messages().size(), size_t(1));
        QVERIFY2(answers.lastText().contains(QStringLiteral("农业银行")) &&
                     answers.lastText().contains(QStringLiteral("不在可选列表中")),
                 qPrintable(answers.lastText()));
        QCOMPARE(answers.messages().back().caption, QStringLiteral("信息提示:"));
        // After a refusal the cursor stays in the refused cell, so the user can correct the value
        // there.
        QCOMPARE(m_grid->currentIndex(), at(0, Account));   // stays in the cell

        typeInto(0, Account, QStringLiteral("工商银行"));
        QCOMPARE(m_model->text(0, Account), QStringLiteral("工商银行"));
        // An accepted pick-list value adds no further message.
        QCOMPARE(answers.messages().size(), size_t(1));

        // Quietly, as the entry sheets want for accounts and people.
        m_grid->setQuietPickListRefusal(true);
        QSignalSpy refused(m_grid.get(), &DataGrid::valueRefused);
        typeInto(0, Account, QStringLiteral("不存在"));
        QCOMPARE(m_model->text(0, Account), QStringLiteral("工商银行"));
        QCOMPARE(answers.messages().size(), size_t(1));
        QCOMPARE(refused.size(), 1);
        // In quiet mode no message is shown and the refusal is reported only through valueRefused.
        // The column is the signal's second argument.
        QCOMPARE(refused.first().at(1).toInt(), int(Account));
    }

    void pickListChoiceFromTheList()
    {
        makeSheet(threeLines());
        QVERIFY(m_grid->openCellPopup(at(1, Account)));
        auto* combo = qobject_cast<QComboBox*>(m_grid->activeEditor());
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        // Row 2 of the combo's list is assumed to be the third pick-list name, "招商银行信用卡".
        const QModelIndex item = combo->model()->index(2, 0);
        combo->view()->setCurrentIndex(item);
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, combo->view()->visualRect(item).center());
        // The click on the list item both commits the value and closes the editor.
        QTRY_COMPARE(m_model->text(1, Account), QStringLiteral("招商银行信用卡"));
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
    }

    void numbersAndDatesAreParsedOrRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // cell text afterwards
        QTest::addColumn<QString>("message");   // empty: accepted silently
        // The cell's starting text for the Amount rows, taken from row 0 of threeLines. The Qty
        // and Day rows fall back to that row's 1 and 2009-03-01.
        const QString old = QStringLiteral("100.00");
        QTest::newRow("letters") << int(Amount) << "12a" << old << "\"12a\"不是合法的数值！";
        QTest::newRow("thousands separator") << int(Amount) << "1,000" << old << "\"1,000\"不是合法的数值！";
        QTest::newRow("two signs") << int(Amount) << "--5" << old << "\"--5\"不是合法的数值！";
        QTest::newRow("blanks around") << int(Amount) << " 7.5 " << "7.50" << "";
        QTest::newRow("negative") << int(Amount) << "-0.12" << "-0.12" << "";
        QTest::newRow("three decimals") << int(Amount) << "-0.125" << old << "\"-0.125\"不是合法的数值！";
        QTest::newRow("below a cent") << int(Amount) << "0.00005" << old << "\"0.00005\"不是合法的数值！";
        QTest::newRow("trailing zeros") << int(Amount) << "1.230" << "1.23" << "";
        QTest::newRow("emptied") << int(Amount) << "" << "" << "";
        QTest::newRow("integer with point") << int(Qty) << "3.5" << "1" << "\"3.5\"不是合法的数值！";
        QTest::newRow("integer") << int(Qty) << "42" << "42" << "";
        // 2009 is not a leap year, so its 29 February is refused, while 2008's is accepted in the
        // row after.
        QTest::newRow("no such day") << int(Day) << "2009-02-29" << "2009-03-01"
                                     << "\"2009-02-29\"不是合法的日期！请按 yyyy-mm-dd 填写。";
        QTest::newRow("short date") << int(Day) << "2008-2-29" << "2008-02-29" << "";
        // An eight-digit day with no separators is accepted and shown in the dashed form.
        QTest::newRow("compact date") << int(Day) << "20090401" << "2009-04-01" << "";
    }

    void numbersAndDatesAreParsedOrRefused()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        makeSheet(threeLines());
        ScriptedAnswerer answers;
        typeInto(0, column, typed);
        QCOMPARE(m_model->text(0, column), shown);
        if (message.isEmpty()) {
            QVERIFY2(answers.messages().empty(), qPrintable(answers.lastText()));
        } else {
            // A refusal shows exactly one message, and the cursor stays in the cell.
            QCOMPARE(answers.texts(), QStringList{message});
            QCOMPARE(m_grid->currentIndex(), at(0, column));
        }
    }

    void aStoredAmountLeftUnchangedIsNotRefused()
    {
        makeSheet(threeLines());
        ScriptedAnswerer answers;
        // setValue keeps all four decimals, 123456 units, which the user could not type.
        m_model->setValue(0, Amount, QStringLiteral("12.3456"));   // stored before amounts were kept to cents
        m_grid->setCurrentIndex(at(0, Amount));
        m_grid->edit(at(0, Amount));
        QLineEdit* line = editorLine(m_grid->activeEditor());
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("12.3456"));
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
        // Enter on untouched text is not checked against the two-decimal rule, and the stored
        // four-decimal value survives unchanged.
        QVERIFY2(answers.messages().empty(), qPrintable(answers.lastText()));
        QCOMPARE(m_model->money(0, Amount), engine::Money::fromUnits(123456));
    }

    void typingIntoACellStartsItsEditor()
    {
        makeSheet(threeLines());
        m_grid->setCurrentIndex(at(1, Amount));
        // The first key opens the editor, which takes the focus and the rest.
        QTest::keyClick(m_grid->viewport(), Qt::Key_4, {}, 0);
        QVERIFY(qobject_cast<MoneyEdit*>(m_grid->activeEditor()));
        QCOMPARE(QApplication::focusWidget(), m_grid->activeEditor()->focusProxy());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5.6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
        // "4" followed by "5.6" gives 45.6, which replaces the old 20.5, and Enter moves on to
        // Account.
        QCOMPARE(m_model->text(1, Amount), QStringLiteral("45.60"));   // typed over, not appended
        QCOMPARE(m_grid->currentIndex(), at(1, Account));
        m_grid->setCurrentIndex(at(1, Memo));
        // A letter key with no modifier types a lowercase "o", and together with "k" the memo
        // becomes "ok".
        QTest::keyClick(m_grid->viewport(), Qt::Key_O);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
        QCOMPARE(m_model->text(1, Memo), QStringLiteral("ok"));
    }

    void unchangedEditorWritesNothing()
    {
        makeSheet(threeLines());
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        typeInto(0, Amount, QStringLiteral("100.00"));
        typeInto(1, Memo, QString());   // empty stays empty
        // Committing text equal to what is stored, or empty over empty, must not emit dataChanged.
        QCOMPARE(changed.size(), 0);
    }

    void enterMovesThroughEditableCells()
    {
        makeSheet(threeLines());
        QSignalSpy wantsRow(m_grid.get(), &DataGrid::newRowRequested);
        m_grid->setCurrentIndex(at(0, Category));
        // Hidden RecordId and read-only Seq are skipped.
        const int expected[] = {Amount, Account, Day, Qty, Memo};
        for (int col : expected) {
            QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
            QCOMPARE(m_grid->currentIndex(), at(0, col));
        }
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
        // After Memo, the last editable column, Enter wraps to the first editable column of the
        // next row.
        QCOMPARE(m_grid->currentIndex(), at(1, Category));

        // Enter in an editor stores the value and moves on.
        typeInto(1, Amount, QStringLiteral("8"));
        QCOMPARE(m_model->text(1, Amount), QStringLiteral("8.00"));
        QCOMPARE(m_grid->currentIndex(), at(1, Account));

        // After the last cell of the last row the window is asked for a line.
        m_grid->setCurrentIndex(at(2, Memo));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
        QCOMPARE(wantsRow.size(), 1);
        // The grid only asks for a new row. If nobody adds one, the cursor stays where it was.
        QCOMPARE(m_grid->currentIndex(), at(2, Memo));   // nobody appended one
        connect(m_grid.get(), &DataGrid::newRowRequested, m_model.get(), [this] { m_model->appendRow(); });
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
        QCOMPARE(m_model->rowCount(), 4);
        // The handler runs synchronously inside the key press, so the grid can move straight into
        // the new row 3.
        QCOMPARE(m_grid->currentIndex(), at(3, Category));

        // Rows filtered out of view are skipped.
        m_grid->setRowHidden(1, true);
        m_grid->setCurrentIndex(at(0, Memo));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), at(2, Category));
        m_grid->setRowHidden(1, false);

        // Moved columns are walked in the order shown.
        QHeaderView* h = m_grid->horizontalHeader();
        h->moveSection(h->visualIndex(Memo), h->visualIndex(Amount));
        m_grid->setCurrentIndex(at(0, Category));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
        // Memo was moved to Amount's visual position, so after Category the walk visits Memo and
        // then Amount.
        QCOMPARE(m_grid->currentIndex(), at(0, Memo));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), at(0, Amount));
    }

    void downOnTheLastRowAsksForALine()
    {
        makeSheet({});
        QSignalSpy wantsRow(m_grid.get(), &DataGrid::newRowRequested);
        QTest::keyClick(m_grid->viewport(), Qt::Key_Down);   // off by default
        QCOMPARE(wantsRow.size(), 0);
        m_grid->setAppendRowsOnDown(true);
        connect(m_grid.get(), &DataGrid::newRowRequested, m_model.get(), [this] { m_model->appendRow(); });
        // On an empty sheet, Down asks for a row and lands on Category, the first editable visible
        // column.
        QTest::keyClick(m_grid->viewport(), Qt::Key_Down);   // empty sheet
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_grid->currentIndex(), at(0, Category));
        m_grid->setCurrentIndex(at(0, Day));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Down);   // keeps the column
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_grid->currentIndex(), at(1, Day));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Up);
        QTest::keyClick(m_grid->viewport(), Qt::Key_Down);   // not the last row: just moves
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_grid->currentIndex(), at(1, Day));
        // Two requests in all. The Down from a row that is not last only moves the cursor.
        QCOMPARE(wantsRow.size(), 2);
    }

    void rowLeaveGuardKeepsTheCursor()
    {
        makeSheet(threeLines());
        int asked = 0;
        bool allow = false;
        // The guard receives the row being left and refuses to leave row 1 until allow is set.
        m_grid->setRowLeaveGuard([&](int row) {
            ++asked;
            return allow || row != 1;
        });
        m_grid->setCurrentIndex(at(1, Memo));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Return);   // end of row
        QCOMPARE(m_grid->currentIndex(), at(1, Memo));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Down);
        QCOMPARE(m_grid->currentIndex(), at(1, Memo));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(at(0, Amount)).center());
        QCOMPARE(m_grid->currentIndex(), at(1, Memo));
        QTest::keyClick(m_grid->viewport(), Qt::Key_Left);   // within the row: no question
        QCOMPARE(m_grid->currentIndex(), at(1, Qty));
        // Enter at the end of the row, Down and the click on row 0 each ask once and are refused.
        // The Left move within the row does not ask.
        QCOMPARE(asked, 3);
        QVERIFY(!m_grid->canLeaveCurrentRow());
        allow = true;
        QTest::keyClick(m_grid->viewport(), Qt::Key_Down);
        QCOMPARE(m_grid->currentIndex(), at(2, Qty));
    }

    void ellipsisColumnRaisesThePicker()
    {
        makeSheet(threeLines());
        QSignalSpy spy(m_grid.get(), &DataGrid::ellipsisClicked);
        // Category is the column with the ellipsis button.
        const QRect cell = m_grid->visualRect(at(1, Category));
        // As a window system delivers a double click: press, release, double click.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(spy.size(), 1);
        // The signal carries the row and then the column.
        QCOMPARE(spy.last().at(0).toInt(), 1);
        QCOMPARE(spy.last().at(1).toInt(), int(Category));
        QVERIFY(m_grid->activeEditor() == nullptr);   // never typed into
        QTest::keyClicks(m_grid->viewport(), QStringLiteral("z"));
        // Typing a key in that cell also raises the picker instead of opening an editor.
        QCOMPARE(spy.size(), 2);
        // The button drawn at the right of the current cell.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        // A click 4 pixels in from the current cell's right edge hits the drawn button. QTRY
        // allows the signal to arrive later.
        QTRY_COMPARE(spy.size(), 3);
        // Raising the picker never changes the cell by itself.
        QCOMPARE(m_model->text(1, Category), QStringLiteral("午餐"));
    }

    void calculatorArithmetic_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        // Operators apply left to right with no precedence: 12 + 3 gives 15, and × 2 gives 30.
        QTest::newRow("left to right") << "12+3×2=" << "30";
        QTest::newRow("division") << "10÷4=" << "2.5";
        QTest::newRow("binary noise hidden") << "0.1+0.2=" << "0.3";
        QTest::newRow("negative result") << "7-10=" << "-3";
        // A second operator replaces the first, so the keys work out as 2 × 3.
        QTest::newRow("operator replaced") << "2+×3=" << "6";
        // Continuing after = chains on from the result: 5 × 4 = 20.
        QTest::newRow("continue after equals") << "2+3=×4=" << "20";
        // ← removes the last digit (123 becomes 12), then + 1 gives 13.
        QTest::newRow("backspace") << "123←+1=" << "13";
        QTest::newRow("clear") << "99C5+5=" << "10";
        QTest::newRow("division by zero") << "5÷0=" << "除数不能为零";
        QTest::newRow("recovers after error") << "5÷0=3+4=" << "7";
    }

    void calculatorArithmetic()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        CalculatorPopup calc;
        // Each character is pressed as its own key string, including the symbols ×, ÷, ← and C.
        for (const QChar k : keys) calc.press(QString(k));
        QCOMPARE(calc.state().display(), display);
    }

    void calculatorWritesResultIntoTheCell()
    {
        makeSheet(threeLines());
        QVERIFY(m_grid->openCellPopup(at(2, Amount)));
        auto* edit = qobject_cast<MoneyEdit*>(m_grid->activeEditor());
        QVERIFY(edit);
        QTRY_VERIFY(edit->calculator() && edit->calculator()->isVisible());
        // The calculator starts from the cell's value, -3.
        QCOMPARE(edit->calculator()->state().display(), QStringLiteral("-3"));   // starts from the cell
        for (const QChar k : QStringLiteral("×2.5+15=")) edit->calculator()->press(QString(k));
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
        // -3 × 2.5 = -7.5, and + 15 gives 7.5, which is 75000 units. The = key commits the result
        // and closes the editor.
        QCOMPARE(m_model->money(2, Amount), engine::Money::fromUnits(75000));
        QCOMPARE(m_model->text(2, Amount), QStringLiteral("7.50"));
    }

    void calendarWritesTheDayIntoTheCell()
    {
        makeSheet(threeLines());
        QVERIFY(m_grid->openCellPopup(at(0, Day)));
        auto* edit = qobject_cast<DateEdit*>(m_grid->activeEditor());
        QVERIFY(edit);
        QTRY_VERIFY(edit->calendar() && edit->calendar()->isVisible());
        QCOMPARE(edit->calendar()->selectedDate(), QDate(2009, 3, 1));
        // The signal is emitted directly, standing in for a click on a day. That alone writes the
        // date and closes the editor.
        emit edit->calendar()->clicked(QDate(2009, 3, 17));
        QTRY_VERIFY(m_grid->activeEditor() == nullptr);
        QCOMPARE(m_model->date(0, Day), QDate(2009, 3, 17));
    }

    void titleClickSortsByType()
    {
        makeSheet({
            {QStringLiteral("a"), QStringLiteral("中国"), QStringLiteral("20"), {}, QDate(2009, 1, 3), 9, QStringLiteral("9")},
            {QStringLiteral("b"), QStringLiteral("北京"), QStringLiteral("-5"), {}, QDate(2008, 12, 31), 100, QStringLiteral("100")},
            {QStringLiteral("c"), QStringLiteral("安徽"), QStringLiteral("3"), {}, {}, 10, QStringLiteral("10")},
            {QStringLiteral("d"), QStringLiteral("重庆"), {}, {}, QDate(2009, 1, 1), {}, QStringLiteral("b")},
        });
        auto column = [this](int col) {
            QStringList out;
            for (int r = 0; r < m_model->rowCount(); ++r) out << m_model->text(r, col);
            return out;
        };
        m_grid->setCurrentIndex(at(0, Memo));   // the "9" line
        QHeaderView* h = m_grid->horizontalHeader();
        auto clickTitle = [&](int col) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
        };

        clickTitle(Qty);
        // Qty sorts as numbers with the empty cell first; as text, "100" would come before "9".
        QCOMPARE(column(Qty), (QStringList{"", "9", "10", "100"}));
        QCOMPARE(m_grid->sortOrder(), Qt::AscendingOrder);
        // The cursor follows its row through the sort and stays on the line whose memo is "9".
        QCOMPARE(m_model->text(m_grid->currentIndex().row(), Memo), QStringLiteral("9"));   // cursor stays on its line
        clickTitle(Qty);
        // The second click on the same title reverses the order, and the empty cell goes last.
        QCOMPARE(column(Qty), (QStringList{"100", "10", "9", ""}));
        QCOMPARE(m_grid->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(h->sortIndicatorSection(), int(Qty));

        clickTitle(Memo);   // text: "10" before "9"
        QCOMPARE(column(Memo), (QStringList{"10", "100", "9", "b"}));
        clickTitle(Amount);
        // Money sorts numerically, with the empty cell first.
        QCOMPARE(column(Amount), (QStringList{"", "-5.00", "3.00", "20.00"}));
        clickTitle(Day);
        QCOMPARE(column(Day), (QStringList{"", "2008-12-31", "2009-01-01", "2009-01-03"}));
        clickTitle(Category);   // pinyin: an, bei, chong, zhong
        QCOMPARE(column(Category), (QStringList{"安徽", "北京", "重庆", "中国"}));
        // Rows move as a whole.
        QCOMPARE(m_model->text(0, RecordId), QStringLiteral("c"));

        // Loading new rows drops the sort column and its indicator, so the next title click starts
        // ascending again.
        m_model->setRows(threeLines());   // a new query: its own order, no indicator
        QVERIFY(!h->isSortIndicatorShown());
        QCOMPARE(m_grid->sortColumn(), -1);
        clickTitle(Category);
        QCOMPARE(m_grid->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(column(Category), (QStringList{"交通", "午餐", "早餐"}));   // jiao, wu, zao

        m_grid->setTitleSorting(false);
        clickTitle(Qty);
        // With title sorting off, clicking a title leaves the row order unchanged.
        QCOMPARE(column(Category), (QStringList{"交通", "午餐", "早餐"}));
    }

    void findSearchesShownCellsAndWraps()
    {
        makeSheet(threeLines());
        m_model->setValue(1, Memo, QStringLiteral("午饭 晚餐"));
        m_grid->setCurrentIndex(at(0, Category));
        // "晚餐" in row 1 memo, and in row 2 memo; rows are searched in order.
        QVERIFY(m_grid->findText(QStringLiteral("晚餐")));
        QCOMPARE(m_grid->currentIndex(), at(1, Memo));
        QVERIFY(m_grid->findText(QStringLiteral("晚餐")));
        QCOMPARE(m_grid->currentIndex(), at(2, Memo));
        QVERIFY(m_grid->findText(QStringLiteral("晚餐")));   // wraps
        QCOMPARE(m_grid->currentIndex(), at(1, Memo));
        // Find matches displayed text, so the stored "100" is found as "100.00".
        QVERIFY(m_grid->findText(QStringLiteral("100.00")));   // shown amounts
        QCOMPARE(m_grid->currentIndex(), at(0, Amount));
        // A hidden column is not searched, and a failed find leaves the cursor where it was.
        QVERIFY(!m_grid->findText(QStringLiteral("XFH00000002")));   // hidden column
        QCOMPARE(m_grid->currentIndex(), at(0, Amount));

        // Through the bar: Ctrl+F, type, Enter.
        QTest::keyClick(m_grid->viewport(), Qt::Key_F, Qt::ControlModifier);
        QWidget* bar = m_grid->findBar();
        QVERIFY(bar && bar->isVisible());
        auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("findEdit"));
        auto* status = bar->findChild<QLabel*>(QStringLiteral("findStatus"));
        QVERIFY(edit && status);
        typeText(edit, QStringLiteral("交通"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), at(2, Category));
        // A successful search from the bar clears the status text.
        QCOMPARE(status->text(), QString());
        edit->clear();
        typeText(edit, QStringLiteral("没有这个"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(status->text(), QStringLiteral("未找到"));
        QCOMPARE(m_grid->currentIndex(), at(2, Category));
        // Escape in the bar's edit hides the bar.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
    }

    void rowColoursArePainted()
    {
        makeSheet(threeLines());
        m_grid->setRowBackground([](int row) { return row == 1 ? QColor(240, 220, 230) : QColor(); });
        m_grid->setRowForeground([](int row) { return row == 1 ? QColor(Qt::black) : QColor(); });
        // The cursor is put on row 0 so that row 1 is not painted with the selection colour.
        m_grid->setCurrentIndex(at(0, Category));
        const QImage image = m_grid->viewport()->grab().toImage();
        // An empty cell is sampled at its centre so that no text pixel gets in the way of the
        // colour check.
        const QRect coloured = m_grid->visualRect(at(1, Memo));   // an empty cell
        const QRect plain = m_grid->visualRect(at(2, Qty));
        QCOMPARE(QColor(image.pixel(coloured.center())), QColor(240, 220, 230));
        // The pixel is taken 3 pixels inside the cell so it lies clear of the grid lines.
        QVERIFY(QColor(image.pixel(plain.left() + 3, plain.top() + 3)) != QColor(240, 220, 230));
    }

    void currentCellSurvivesModelReset()
    {
        makeSheet(threeLines());
        m_grid->setCurrentIndex(at(2, Memo));
        m_grid->setColumnHidden(Qty, true);
        m_grid->setColumnWidth(Memo, 321);
        QHeaderView* h = m_grid->horizontalHeader();
        h->moveSection(h->visualIndex(Memo), 1);
        m_model->setRows(threeLines());
        // After a model reset the current cell is restored to the same row and column.
        QCOMPARE(m_grid->currentIndex(), at(2, Memo));
        // The columns stay as the user and the window arranged them.
        QVERIFY(m_grid->isColumnHidden(RecordId));
        QVERIFY(m_grid->isColumnHidden(Qty));
        QCOMPARE(m_grid->columnWidth(Memo), 321);
        // Hidden columns, widths and the visual order survive the reset.
        QCOMPARE(h->visualIndex(Memo), 1);
        m_model->setRows({threeLines().front()});
        // With only one row left, the row is clamped to 0 while the column is kept.
        QCOMPARE(m_grid->currentIndex(), at(0, Memo));
    }

    void gridFontIsChineseCapable()
    {
        DataGrid grid;
        QCOMPARE(grid.font().family(), QStringLiteral("宋体"));
        QCOMPARE(grid.font().pointSize(), 12);
        const QFontInfo info(grid.font());
        // The resolved family must be a CJK-capable one, and the glyph for 支 must be present.
        QVERIFY2(info.family().contains(QStringLiteral("CJK")), qPrintable(info.family()));
        QVERIFY(QFontMetrics(grid.font()).inFont(QChar(0x652F)));   // 支
    }

    void exportWritesWhatTheGridShows()
    {
        makeSheet(threeLines());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Sorting ascending on Amount puts the rows in the order -3, 20.5, 100.
        m_grid->sortByTitle(Amount);   // -3, 20.5, 100
        QHeaderView* h = m_grid->horizontalHeader();
        h->moveSection(h->visualIndex(Memo), h->visualIndex(Category));   // 备注 shown first
        m_grid->setColumnHidden(Qty, true);
        m_grid->setCurrentIndex(at(1, Account));
        const QModelIndex before = m_grid->currentIndex();

        ScriptedAnswerer answers;
        // The queued name has no extension, and the export writes "流水.xlsx".
        answers.queueFile(dir.filePath(QStringLiteral("流水")));
        QVERIFY(ExportGridToFile(m_grid.get(), m_grid.get(), QStringLiteral("收支流水")));
        // Exporting does not move the grid's cursor.
        QCOMPARE(m_grid->currentIndex(), before);
        QCOMPARE(answers.fileRequests().size(), size_t(1));
        QCOMPARE(answers.fileRequests().front().filter, QStringLiteral("Excel 工作表(*.xlsx)"));
        QCOMPARE(answers.fileRequests().front().kind, FileDialogRequest::Kind::Save);
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("导出成功，共 3 条记录。")), qPrintable(answers.lastText()));

        const QString file = dir.filePath(QStringLiteral("流水.xlsx"));
        QVERIFY(QFile::exists(file));
        const auto cells = readSheet(file);
        // The header row follows the visual order shown on screen and leaves out the hidden
        // RecordId and Qty.
        const QStringList titles = {"备  注", "支出类型", "支出金额", "支出帐户", "支出日期", "序号"};
        for (int c = 0; c < titles.size(); ++c) {
            const QString ref = QString(QChar('A' + c)) + QStringLiteral("1");
            QCOMPARE(cells.value(ref).value, titles[c]);
        }
        QVERIFY(!cells.contains(QStringLiteral("G1")));   // 单号 and 数量 are hidden
        // No cell anywhere may carry a hidden value or a hidden title.
        for (const auto& cell : cells) {
            QVERIFY(!cell.value.startsWith(QStringLiteral("XFH")));
            QVERIFY(cell.value != QStringLiteral("单号") && cell.value != QStringLiteral("数量"));
        }
        // Rows in the sorted order shown, amounts as numbers.
        QCOMPARE(cells.value("B2").value, QStringLiteral("交通"));
        QCOMPARE(cells.value("C2").isString, false);
        // Amounts are written as numbers in their shortest form ("-3", "20.5", "100"), not as
        // shared strings.
        QCOMPARE(cells.value("C2").value, QStringLiteral("-3"));
        QCOMPARE(cells.value("B3").value, QStringLiteral("午餐"));
        QCOMPARE(cells.value("C3").value, QStringLiteral("20.5"));
        // The empty memo produces no cell at all.
        QVERIFY(!cells.contains(QStringLiteral("A3")));   // empty remark
        QCOMPARE(cells.value("C4").value, QStringLiteral("100"));
        QCOMPARE(cells.value("E4").value, QStringLiteral("2009-03-01"));
        // Days are written as text cells, while Seq is written as a number.
        QCOMPARE(cells.value("E4").isString, true);
        QCOMPARE(cells.value("F4").isString, false);
        QCOMPARE(cells.value("F4").value, QStringLiteral("1"));
    }

    void exportReportsFailuresAndCancel()
    {
        makeSheet(threeLines());
        ScriptedAnswerer answers;
        // An empty file name means the save dialog was cancelled: the export returns false and
        // shows no message.
        answers.queueFile(QString());   // dialog cancelled
        QVERIFY(!ExportGridToFile(m_grid.get(), m_grid.get(), QStringLiteral("x")));
        QVERIFY(answers.messages().empty());

        answers.queueFile(QStringLiteral("/no/such/folder/x.xlsx"));
        QVERIFY(!ExportGridToFile(m_grid.get(), m_grid.get(), QStringLiteral("x")));
        QCOMPARE(answers.messages().size(), size_t(1));
        // A failed write shows one message that names the path.
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("导出失败...\n")) &&
                     answers.lastText().contains(QStringLiteral("/no/such/folder/x.xlsx")),
                 qPrintable(answers.lastText()));

        // A name without extension that exists as .xlsx: asked before replacing.
        QTemporaryDir dir;
        QFile existing(dir.filePath(QStringLiteral("old.xlsx")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
        existing.close();
        answers.clear();
        answers.queueFile(dir.filePath(QStringLiteral("old")));
        answers.queueAnswer(MessageAnswer::Cancel);
        QVERIFY(!ExportGridToFile(m_grid.get(), m_grid.get(), QStringLiteral("x")));
        QVERIFY(answers.lastText().contains(QStringLiteral("已经存在")));
        // Answering Cancel to the replace question leaves the 4-byte "keep" file untouched.
        QCOMPARE(QFileInfo(existing).size(), 4);
    }

    void longExportKeepsEveryRow()
    {
        GridModel model({GridColumn::integer("n", "序号"), GridColumn::money("m", "金额"), GridColumn::text("t", "名称")});
        // All 12000 rows are appended inside one bulk load.
        model.beginBulkLoad();
        for (int i = 0; i < 12000; ++i) model.appendRow({i + 1, QVariant::fromValue(engine::Money::fromUnits(i * 100)), QStringLiteral("第%1行").arg(i + 1)});
        model.endBulkLoad();
        DataGrid grid;
        grid.setModel(&model);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("long.xlsx"));
        // WriteGridToXlsx returns the number of data rows written.
        QCOMPARE(WriteGridToXlsx(&grid, &grid, file, QStringLiteral("Sheet1")), 12000);
        const auto cells = readSheet(file);
        QCOMPARE(cells.value("A12001").value, QStringLiteral("12000"));
        // The last row has i = 11999, so 1199900 units make 119.99. Row 12001 because row 1 holds
        // the titles.
        QCOMPARE(cells.value("B12001").value, QStringLiteral("119.99"));
        QCOMPARE(cells.value("C12001").value, QStringLiteral("第12000行"));
    }

    // Renders a sheet with its footer and an open pick list, and one with an
    // open calendar, for a person to look at (saved when QUORVANTA_SHOT_DIR is
    // set).
    void pictureWithOpenEditors()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("支出登记单"));
        window.resize(1000, 330);
        auto* grid = new DataGrid(&window);
        grid->setGeometry(8, 8, 984, 314);
        GridModel model(sheetColumns());
        model.setRows(threeLines());
        model.appendRow({QString(), QStringLiteral("日用品"), QStringLiteral("56.8"), QStringLiteral("招商银行信用卡"),
                         QDate(2009, 3, 2), 2, QStringLiteral("洗衣液"), 4});
        grid->setModel(&model);
        grid->setFooterText(Category, QStringLiteral("合计:"));
        grid->setFooterSum(Amount);
        grid->setRowBackground([](int row) { return row == 2 ? QColor(240, 220, 230) : QColor(); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Grabs the window and, when a popup is visible, draws it at its offset from the window.
        // The image grows to fit the popup, and any uncovered area stays grey.
        auto compose = [&](QWidget* popup) {
            QRect area(QPoint(0, 0), window.size());
            QPoint popupAt;
            if (popup && popup->isVisible()) {
                popupAt = popup->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
                area = area.united(QRect(popupAt, popup->size()));
            }
            QImage image(area.size(), QImage::Format_RGB32);
            image.fill(QColor(160, 160, 160));
            QPainter p(&image);
            p.drawPixmap(0, 0, window.grab());
            if (popup && popup->isVisible()) p.drawPixmap(popupAt, popup->grab());
            return image;
        };

        // The drop-down button drawn in the current cell, before any editor opens.
        grid->setCurrentIndex(model.index(0, Amount));
        const QImage plain = compose(nullptr);

        QVERIFY(grid->openCellPopup(model.index(1, Account)));
        auto* combo = qobject_cast<QComboBox*>(grid->activeEditor());
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        QWidget* listPopup = combo->view()->window();
        const QImage pick = compose(listPopup);
        // 117.50 from threeLines plus the added 56.8 gives 174.30.
        QCOMPARE(grid->footerText(Amount), QStringLiteral("174.30"));
        combo->hidePopup();
        // The list is hidden first, and then Escape closes the editor without committing a choice.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
        QTRY_VERIFY(grid->activeEditor() == nullptr);

        QVERIFY(grid->openCellPopup(model.index(3, Day)));
        auto* date = qobject_cast<DateEdit*>(grid->activeEditor());
        QVERIFY(date);
        QTRY_VERIFY(date->popup() && date->popup()->isVisible());
        const QImage calendar = compose(date->popup());
        // The calendar must open either below the editor or above it, each within 1 pixel, so it
        // never covers the cell.
        QVERIFY(date->popup()->mapToGlobal(QPoint(0, 0)).y() >= date->mapToGlobal(QPoint(0, date->height())).y() - 1 ||
                date->popup()->mapToGlobal(QPoint(0, date->popup()->height())).y() <= date->mapToGlobal(QPoint(0, 0)).y() + 1);

        const QString out = qEnvironmentVariable("QUORVANTA_SHOT_DIR");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            const QImage panels[] = {plain, pick, calendar};
            int height = 0;
            for (const QImage& i : panels) height += i.height() + 10;
            // The three panels are stacked with 10-pixel gaps on a white image as wide as the
            // window.
            QImage both(window.width(), height, QImage::Format_RGB32);
            both.fill(Qt::white);
            QPainter p(&both);
            int y = 0;
            for (const QImage& i : panels) {
                p.drawImage(0, y, i);
                y += i.height() + 10;
            }
            p.end();
            QVERIFY(both.save(QDir(out).filePath(QStringLiteral("datagrid.png"))));
        }
    }
};

QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
