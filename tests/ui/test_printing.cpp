// Printing: the table paginator (rows per page, the tail after the last row, page
// numbers), grid pages (titles, page counter, hidden columns, orientation, fit to
// width, footer row, PDF), day-sheet report templates (built-in fallback, file
// round trip through the designer, rendered texts), the print prompt and the
// offer the day sheets make after saving.
#include "ui/kit/GridPrinter.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/PrintPrompt.h"
#include "ui/kit/ReportDesigner.h"
#include "ui/kit/ReportTemplate.h"
#include "ui/kit/TablePaginator.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace ui;

namespace {

// A grid of `rows` rows: column 0 holds "r<row>", the others "c<col>-<row>".
struct Grid {
    // The model is declared before the view, so it is built first and destroyed after the view
    // that points at it.
    QStandardItemModel model;
    QTableView view;
    // Column headers read "列<col>" so tests can find each column's heading on a printed page. The
    // width is set on the view, and the width tests vary it.
    Grid(int rows, int columns, int columnWidth = 100)
    {
        model.setColumnCount(columns);
        for (int c = 0; c < columns; ++c) model.setHeaderData(c, Qt::Horizontal, QStringLiteral("列%1").arg(c));
        setRows(rows);
        view.setModel(&model);
        for (int c = 0; c < columns; ++c) view.setColumnWidth(c, columnWidth);
    }
    // Every cell is filled. The "r<row>" texts in column 0 are what dataRowsOn counts.
    void setRows(int rows)
    {
        model.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                model.setData(model.index(r, c), c == 0 ? QStringLiteral("r%1").arg(r) : QStringLiteral("c%1-%2").arg(c).arg(r));
        }
    }
};

// Counts the texts that are an "r" followed by a digit, which is one per printed data row. For
// example, "r12" counts, while "r" alone, "列0", "c1-0" and the page counter do not.
int dataRowsOn(const QStringList& texts)
{
    int n = 0;
    for (const auto& t : texts) {
        if (t.startsWith(QLatin1Char('r')) && t.mid(1).toInt() >= 0 && t.size() > 1 && t.at(1).isDigit()) ++n;
    }
    return n;
}

// Per the titles test, the title repeats on every page and the text before the grid appears only
// on the first.
GridPrintOptions optionsWithTitle()
{
    GridPrintOptions o;
    o.title = QStringLiteral("收支流水查询");
    o.textBeforeGrid = QStringLiteral("    登记人：张丽");
    return o;
}

DaySheetReport sheetWith(int lines)
{
    DaySheetReport s;
    s.kind = DaySheetKind::Expense;
    s.date = QStringLiteral("2024-05-06");
    s.person = QStringLiteral("王刚");
    s.recorder = QStringLiteral("管理员");
    for (int i = 0; i < lines; ++i) {
        s.lines.push_back({QStringLiteral("类别%1").arg(i), engine::Money::fromUnits(10000 * (i + 1) + 2500),
                           QStringLiteral("现金"), s.date, s.person, QStringLiteral("备注%1").arg(i)});
    }
    return s;
}

// Takes the larger of left and right, so a rect with a negative width still counts. A page with no
// items gives 0.
qreal rightmostEdge(const PrintedPage& page)
{
    qreal right = 0;
    for (const auto& item : page.items) right = std::max(right, std::max(item.rect.left(), item.rect.right()));
    return right;
}

} // namespace

// One test per private slot. The _data slots feed rows to the test of the same name.
class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void paginatorSplitsRows_data();
    void paginatorSplitsRows();
    void paginatorNumbersPagesAcrossThenDown();

    void gridPagesCarryTitlesAndPageCounter();
    void hiddenColumnsAreLeftOutAndOrderFollowsTheView();
    void cellsPrintAsTheGridShowsThem();
    void landscapeGivesWiderAndFewerPages();
    void wideGridIsScaledToThePageWidth();
    void footerRowFollowsTheLastRow();
    void pdfOutputIsAPdfFile();
    void renderedPageIsTheWholeSheet();

    void capitalAmounts_data();
    void capitalAmounts();
    void templateLoadFallsBackToTheBuiltInCopy();
    void reportTextsContainTheSheet();
    void longSheetRepeatsHeadingsAndTotalsOnce();
    void headingTallerThanThePagePrintsOneLinePerPage();
    void designerSavesWhatWasEdited();
    void designerAsksBeforeDroppingChanges();

    void printPromptButtons_data();
    void printPromptButtons();
    void daySheetOfferWithoutTemplate();
    void daySheetOfferFollowsTheAnswer_data();
    void daySheetOfferFollowsTheAnswer();

    void screenshots();
};

void TestPrinting::paginatorSplitsRows_data()
{
    // Rows 10 pt high; they may reach down to `bottom`. The expected pages are
    // "first-end" row ranges; the tail, when there is one, prints on the last.
    QTest::addColumn<int>("rows");
    QTest::addColumn<qreal>("firstTop");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<qreal>("bottom");
    QTest::addColumn<qreal>("tail");
    QTest::addColumn<QString>("pages");
    // No rows still gives one page, so the footer and page counter have somewhere to print.
    QTest::newRow("empty") << 0 << 0.0 << 0.0 << 100.0 << 0.0 << "0-0";
    QTest::newRow("empty with a tail") << 0 << 0.0 << 0.0 << 100.0 << 10.0 << "0-0";
    // Ten rows of 10 pt starting at 0 reach exactly 100, so all of them fit on one page.
    QTest::newRow("exact fit") << 10 << 0.0 << 0.0 << 100.0 << 0.0 << "0-10";
    // The same ten rows leave no room for a 10 pt tail, so the tail gets a page with no rows
    // (10-10).
    QTest::newRow("exact fit, tail on a page of its own") << 10 << 0.0 << 0.0 << 100.0 << 10.0 << "0-10 10-10";
    QTest::newRow("one row short, tail follows") << 9 << 0.0 << 0.0 << 100.0 << 10.0 << "0-9";
    // Eight rows end at 80 and the 20 pt tail ends at exactly 100, so no extra page is needed.
    QTest::newRow("tail fills the rest exactly") << 8 << 0.0 << 0.0 << 100.0 << 20.0 << "0-8";
    // A 25 pt tail would end at 105, past the bottom of 100, so it moves to a page of its own.
    QTest::newRow("tail taller than the rest") << 8 << 0.0 << 0.0 << 100.0 << 25.0 << "0-8 8-8";
    // The bottom is short of 100 by less than rounding noise, and all ten rows must still fit on
    // the page.
    QTest::newRow("rounding loses no row") << 10 << 0.0 << 0.0 << 99.9995 << 0.0 << "0-10";
    // The first page starts at 30, so (100 - 30) / 10 = 7 rows fit there. Later pages start at 0
    // and take 10 rows: 0-7, 7-17, 17-20.
    QTest::newRow("first page shorter") << 20 << 30.0 << 0.0 << 100.0 << 0.0 << "0-7 7-17 17-20";
    // Seventeen rows end exactly at the bottom of page 2, so the 10 pt tail gets a third page.
    QTest::newRow("exact fit on a later page") << 17 << 30.0 << 0.0 << 100.0 << 10.0 << "0-7 7-17 17-17";
    // The rows start below the bottom on every page, yet each page still takes one row so the
    // split always ends.
    QTest::newRow("heading taller than the page") << 3 << 150.0 << 150.0 << 100.0 << 0.0 << "0-1 1-2 2-3";
    QTest::newRow("heading taller than the page, tail") << 2 << 150.0 << 150.0 << 100.0 << 10.0 << "0-1 1-2 2-2";
    QTest::newRow("heading taller than the page, empty") << 0 << 150.0 << 150.0 << 100.0 << 10.0 << "0-0";
}

void TestPrinting::paginatorSplitsRows()
{
    QFETCH(int, rows);
    QFETCH(qreal, firstTop);
    QFETCH(qreal, top);
    QFETCH(qreal, bottom);
    QFETCH(qreal, tail);
    QFETCH(QString, pages);
    TableFlow flow;
    flow.rowHeight = 10;
    flow.firstPageRowTop = firstTop;
    flow.rowTop = top;
    flow.rowBottom = bottom;
    flow.tailHeight = tail;
    // Returns one entry per page, each holding a half-open range [first, end) and first/last
    // flags.
    const auto split = TablePaginator(QSizeF(200, 120), flow).splitRows(rows);
    QStringList ranges;
    for (std::size_t i = 0; i < split.size(); ++i) {
        ranges << QStringLiteral("%1-%2").arg(split[i].first).arg(split[i].end);
        // Only the first entry is flagged as the first page, and only the last as the last page.
        QCOMPARE(split[i].firstPage, i == 0);
        QCOMPARE(split[i].lastPage, i + 1 == split.size());
    }
    QCOMPARE(ranges.join(QLatin1Char(' ')), pages);
}

void TestPrinting::paginatorNumbersPagesAcrossThenDown()
{
    // Three rows, two per page, two column bands: the bands of a slice of rows
    // follow each other, and every footer knows the final page count.
    TableFlow flow;
    flow.rowHeight = 10;
    // With 10 pt rows and a bottom of 20, a page holds two rows, so three rows split into 0-2 and
    // 2-3.
    flow.rowBottom = 20;
    const QFont font = PrintFont(QStringLiteral("宋体"), 10);
    // The footer text uses the page macros, and 12 is its band height. Page height 100 minus 12
    // puts the band at y 88, as the check below expects.
    TablePaginator paginator(QSizeF(300, 100), flow, {QStringLiteral("第&[Page]页 共&[Pages]页"), font, 12});
    paginator.setPagesAcross(2);
    // The callback receives the page, that page's row slice and the index of the column band it
    // prints.
    auto draw = [&](PrintedPage& page, const TablePageRows& rows, int across) {
        page.addText(QRectF(0, 0, 300, 10), QStringLiteral("%1-%2 band %3").arg(rows.first).arg(rows.end).arg(across),
                     font, Qt::AlignLeft);
    };
    const auto pages = paginator.layout(3, draw);
    // Two row slices times two bands gives four pages, numbered band by band within each slice.
    QCOMPARE(pages.size(), std::size_t(4));
    const QStringList expected = {"0-2 band 0|第1页 共4页", "0-2 band 1|第2页 共4页", "2-3 band 0|第3页 共4页",
                                  "2-3 band 1|第4页 共4页"};
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(pages[p].texts().join(QLatin1Char('|')), expected[p]);
        QCOMPARE(pages[p].size, QSizeF(300, 100));
        QCOMPARE(pages[p].items.back().rect, QRectF(0, 88, 300, 12));   // the bottom band
    }

    // Without a footer text nothing is added below the table.
    const auto plain = TablePaginator(QSizeF(300, 100), flow, {QString(), font, 12}).layout(3, draw);
    // This paginator never had setPagesAcross called, so it prints one band and only the two row
    // slices.
    QCOMPARE(plain.size(), std::size_t(2));
    QCOMPARE(plain[1].texts(), QStringList{QStringLiteral("2-3 band 0")});
}

void TestPrinting::gridPagesCarryTitlesAndPageCounter()
{
    // Measure how many rows fit on the first and on a following page, then print
    // a grid that needs exactly three pages.
    Grid probe(400, 4);
    const auto probePages = GridPrinter(&probe.view, optionsWithTitle()).layoutPages();
    // Four hundred rows need at least three pages, so pages 0 and 1 are both full pages to
    // measure.
    QVERIFY(probePages.size() >= 3);
    const int first = dataRowsOn(probePages[0].texts());
    const int next = dataRowsOn(probePages[1].texts());
    QVERIFY(first > 5);
    QVERIFY(next > first);   // the text above the grid only takes room on page 1

    // One row more than the first two pages hold forces exactly one row onto a third page.
    Grid grid(first + next + 1, 4);
    GridPrinter printer(&grid.view, optionsWithTitle());
    const auto texts = printer.pageTexts();
    QCOMPARE(texts.size(), 3);
    int printedRows = 0;
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(texts[p].contains(QStringLiteral("第%1页 共3页").arg(p + 1)), qPrintable(texts[p].join('|')));
        QVERIFY(texts[p].contains(QStringLiteral("收支流水查询")));
        for (int c = 0; c < 4; ++c) QVERIFY(texts[p].contains(QStringLiteral("列%1").arg(c)));
        QCOMPARE(texts[p].contains(QStringLiteral("    登记人：张丽")), p == 0);
        printedRows += dataRowsOn(texts[p]);
    }
    // The page counter is the last text added to a page.
    QCOMPARE(texts[0].last(), QStringLiteral("第1页 共3页"));
    QCOMPARE(printedRows, first + next + 1);
    // The last row, r(first + next), lands on the third page.
    QVERIFY(texts[2].contains(QStringLiteral("r%1").arg(first + next)));

    // The macros also expand on their own, without a paginator.
    QCOMPARE(ExpandPageMacros(QStringLiteral("第&[Page]页 共&[Pages]页"), 12, 30), QStringLiteral("第12页 共30页"));
}

void TestPrinting::hiddenColumnsAreLeftOutAndOrderFollowsTheView()
{
    Grid grid(5, 4);
    grid.view.setColumnHidden(1, true);
    grid.view.horizontalHeader()->moveSection(3, 0);   // shown order: 列3 列0 列2
    // Hidden rows are left out just as hidden columns are.
    grid.view.setRowHidden(2, true);
    // value(0) gives an empty list if there is no page, so the checks below fail instead of
    // indexing out of range.
    const QStringList texts = GridPrinter(&grid.view).pageTexts().value(0);
    QVERIFY(!texts.contains(QStringLiteral("列1")));
    QVERIFY(!texts.contains(QStringLiteral("c1-0")));
    QVERIFY(!texts.contains(QStringLiteral("r2")));
    QVERIFY(texts.indexOf(QStringLiteral("列3")) < texts.indexOf(QStringLiteral("列0")));
    QVERIFY(texts.indexOf(QStringLiteral("列0")) < texts.indexOf(QStringLiteral("列2")));
    QVERIFY(texts.contains(QStringLiteral("c3-4")));
}

void TestPrinting::cellsPrintAsTheGridShowsThem()
{
    // The grid's delegate decides the text (amounts "0.00"); numbers without an
    // explicit alignment go right, check boxes print as a tick.
    class MoneyDelegate : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QString displayText(const QVariant& value, const QLocale&) const override
        {
            // Formats every value with two decimals, so 12.5 prints as "12.50". The printer takes
            // the delegate's text, not the raw value.
            return QString::number(value.toDouble(), 'f', 2);
        }
    };
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), 12.5);
    model.setData(model.index(0, 1), QStringLiteral("午餐"));
    // A checked state with no text prints as "√".
    model.setData(model.index(0, 2), Qt::Checked, Qt::CheckStateRole);
    QTableView view;
    view.setModel(&model);
    MoneyDelegate delegate;
    view.setItemDelegateForColumn(0, &delegate);
    const auto pages = GridPrinter(&view).layoutPages();
    QCOMPARE(pages.size(), std::size_t(1));
    bool sawAmount = false;
    for (const auto& item : pages[0].items) {
        if (item.text == QStringLiteral("12.50")) {
            sawAmount = true;
            // The number was given no alignment and prints right-aligned, while the string prints
            // left-aligned.
            QVERIFY(item.flags & Qt::AlignRight);
        }
        if (item.text == QStringLiteral("午餐")) QVERIFY(item.flags & Qt::AlignLeft);
    }
    QVERIFY(sawAmount);
    QVERIFY(pages[0].containsText(QStringLiteral("√")));
}

void TestPrinting::landscapeGivesWiderAndFewerPages()
{
    // Six columns of 110 pt: wider than a portrait A4 page, narrower than a
    // landscape one.
    Grid grid(150, 6, 132);
    GridPrinter printer(&grid.view, optionsWithTitle());
    // Without fitting, columns too wide for the page continue on further pages instead of
    // shrinking.
    printer.options().fitToPageWidth = false;
    const auto portrait = printer.layoutPages();
    printer.options().orientation = QPageLayout::Landscape;
    const auto landscape = printer.layoutPages();
    // A landscape page is wider and shorter than a portrait one.
    QVERIFY(landscape[0].size.width() > portrait[0].size.width());
    QVERIFY(landscape[0].size.height() < portrait[0].size.height());
    QVERIFY(!portrait[0].containsText(QStringLiteral("列5")));   // portrait splits the columns
    QVERIFY(landscape[0].containsText(QStringLiteral("列5")));
    QVERIFY2(landscape.size() < portrait.size(),
             qPrintable(QStringLiteral("%1 landscape, %2 portrait").arg(landscape.size()).arg(portrait.size())));

    // Fitted to the width, portrait must shrink the grid, landscape need not.
    printer.options().fitToPageWidth = true;
    QVERIFY(printer.widthScale() >= 1);
    printer.options().orientation = QPageLayout::Portrait;
    QVERIFY(printer.widthScale() < 1);
}

void TestPrinting::wideGridIsScaledToThePageWidth()
{
    // Thirty columns of 150 are far wider than a page, so fitting has to shrink the grid to less
    // than half its size.
    Grid grid(10, 30, 150);
    GridPrinter printer(&grid.view, optionsWithTitle());
    QVERIFY(printer.widthScale() < 0.5);
    const auto pages = printer.layoutPages();
    QCOMPARE(pages.size(), std::size_t(1));
    for (int c = 0; c < 30; ++c) QVERIFY(pages[0].containsText(QStringLiteral("列%1").arg(c)));
    // The 0.01 margin absorbs floating-point error in the scaled column positions.
    QVERIFY(rightmostEdge(pages[0]) <= pages[0].size.width() + 0.01);
    // Scaled down, the grid's text is smaller than the title's fixed size.
    qreal cellPoints = 0;
    for (const auto& item : pages[0].items)
        if (item.text == QStringLiteral("列0")) cellPoints = item.font.pointSizeF();
    // The heading's font is scaled along with the columns, so it ends up below half of the
    // configured font size.
    QVERIFY(cellPoints > 0 && cellPoints < printer.options().fontSize * 0.5);

    // Without fitting, the columns that do not fit continue on further pages.
    printer.options().fitToPageWidth = false;
    const auto split = printer.layoutPages();
    QVERIFY(split.size() > 1);
    QVERIFY(split[0].containsText(QStringLiteral("列0")));
    QVERIFY(!split[0].containsText(QStringLiteral("列29")));
    QVERIFY(split.back().containsText(QStringLiteral("列29")));
    // The counter on the last page shows the same number as both the current page and the total.
    QVERIFY(split.back().containsText(QStringLiteral("第%1页 共%1页").arg(split.size())));
    for (const auto& page : split) QVERIFY(rightmostEdge(page) <= page.size.width() + 0.01);

    // A narrow grid is stretched to the page width, its font kept.
    Grid narrow(3, 2, 60);
    GridPrinter small(&narrow.view);
    QVERIFY(small.widthScale() > 1);
    const auto page = small.layoutPages().front();
    // Stretched, the grid ends within half a point of the page's right edge.
    QVERIFY(qAbs(rightmostEdge(page) - page.size.width()) < 0.5);
}

void TestPrinting::footerRowFollowsTheLastRow()
{
    Grid probe(400, 3);
    // Measured on the second page, which holds a full page of rows with no first-page extras.
    const int perPage = dataRowsOn(GridPrinter(&probe.view).layoutPages()[1].texts());
    // Three rows more than one page holds gives two pages, with the footer row after the last row
    // on page 2.
    Grid grid(perPage + 3, 3);
    // The footer row is given as one text per column.
    GridPrinter printer(&grid.view, {}, {QStringLiteral("合计:"), QStringLiteral("123.45")});
    auto pages = printer.layoutPages();
    QCOMPARE(pages.size(), std::size_t(2));
    QVERIFY(!pages[0].containsText(QStringLiteral("合计:")));
    QVERIFY(pages[1].containsText(QStringLiteral("合计:")));
    QVERIFY(pages[1].containsText(QStringLiteral("123.45")));

    // Rows that fill the last page exactly push the footer row onto a page of its own.
    Grid full(perPage, 3);
    GridPrinter exact(&full.view, {}, {QStringLiteral("合计:"), QStringLiteral("9.00")});
    pages = exact.layoutPages();
    QCOMPARE(pages.size(), std::size_t(2));
    QCOMPARE(dataRowsOn(pages[0].texts()), perPage);
    QVERIFY(pages[1].containsText(QStringLiteral("9.00")));
    // The page that holds only the footer row repeats the column headings.
    QVERIFY(pages[1].containsText(QStringLiteral("列0")));
}

void TestPrinting::pdfOutputIsAPdfFile()
{
    QTemporaryDir dir;
    Grid grid(80, 4);
    GridPrinter printer(&grid.view, optionsWithTitle());
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    QString error;
    QVERIFY2(printer.printToPdf(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("%PDF-"));
    QVERIFY(data.contains("%%EOF"));
    // Counts page objects by "/Type /Page" followed by a newline, a carriage return or a space, so
    // "/Type /Pages" is not counted. The count must equal the printer's page count.
    QCOMPARE(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "),
             printer.pageCount());

    // The warning has to be declared before the call that emits it, or QTest treats it as
    // unexpected output.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!printer.printToPdf(dir.filePath(QStringLiteral("missing/folder/grid.pdf")), &error));
    // The error text names the path that could not be written.
    QVERIFY(error.contains(QStringLiteral("missing")));
}

void TestPrinting::renderedPageIsTheWholeSheet()
{
    Grid grid(10, 3);
    GridPrinter printer(&grid.view, optionsWithTitle());
    const QImage image = printer.renderPage(0, 72);
    QCOMPARE(image.size(), QSize(595, 842));   // A4 in points
    // The margins stay white; ink lies inside the printable area.
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    int dark = 0;
    for (int y = 42; y < 200; ++y)
        for (int x = 42; x < 553; ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    // More than 100 dark pixels show that the title and rows drew ink inside the area.
    QVERIFY(dark > 100);
}

void TestPrinting::capitalAmounts_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("零元整");
    // 12340000 units are 1234 元. Nothing follows the 元, so the text ends with 整.
    QTest::newRow("yuan") << qint64(12340000) << QStringLiteral("壹仟贰佰叁拾肆元整");
    QTest::newRow("jiao") << qint64(12345000) << QStringLiteral("壹仟贰佰叁拾肆元伍角整");
    // 120500 units are 12.05 元. The zero jiao becomes 零 before 伍分, and no 整 is added because fen
    // are present.
    QTest::newRow("fen after zero jiao") << qint64(120500) << QStringLiteral("壹拾贰元零伍分");
    QTest::newRow("cents only") << qint64(500) << QStringLiteral("伍分");
    // 10010000 units are 1001 元. The run of zeros between the thousands and the ones prints as a
    // single 零.
    QTest::newRow("inner zeros") << qint64(10010000) << QStringLiteral("壹仟零壹元整");
    QTest::newRow("ten thousands") << qint64(1000010000) << QStringLiteral("壹拾万零壹元整");
    // 100000001 元 has an empty 万 group. It collapses into one 零 between 亿 and 壹元.
    QTest::newRow("empty wan group") << qint64(1000000010000) << QStringLiteral("壹亿零壹元整");
    // 1000000 元 keeps its 万 even though every digit after it is zero.
    QTest::newRow("wan before zeros") << qint64(10000000000) << QStringLiteral("壹佰万元整");
    // 10055 units are 1.0055 元, which rounds to 1.01 元.
    QTest::newRow("rounded to fen") << qint64(10055) << QStringLiteral("壹元零壹分");
    // A negative amount is written as its absolute value with 负 in front.
    QTest::newRow("negative") << qint64(-35600) << QStringLiteral("负叁元伍角陆分");
}

void TestPrinting::capitalAmounts()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);
    QCOMPARE(ChineseCapitalAmount(engine::Money::fromUnits(units)), text);
}

void TestPrinting::templateLoadFallsBackToTheBuiltInCopy()
{
    QTemporaryDir dir;
    ReportTemplate report;
    // Missing file: the built-in copy, but the caller learns the file was absent.
    ReportTemplateLoad load = LoadReportTemplate(QStringLiteral("Payout.fr3"), report, dir.path());
    QVERIFY(!load.fileLoaded);
    QVERIFY(load.builtIn);
    QVERIFY(load.problem.isEmpty());
    QCOMPARE(report.title, QStringLiteral("支出登记单"));
    QVERIFY(!report.columns.empty());

    load = LoadReportTemplate(QStringLiteral("Income.fr3"), report, dir.path());
    QVERIFY(load.builtIn);
    QCOMPARE(report.title, QStringLiteral("收入登记单"));
    QCOMPARE(report.columns[1].caption, QStringLiteral("收入类型"));

    // Installing writes both defaults once and keeps files that exist.
    QCOMPARE(InstallDefaultReportTemplates(dir.path()), 2);
    QCOMPARE(InstallDefaultReportTemplates(dir.path()), 0);
    load = LoadReportTemplate(QStringLiteral("Payout.fr3"), report, dir.path());
    QVERIFY(load.fileLoaded);
    QVERIFY(!load.builtIn);

    // A damaged file: the reason, and the built-in copy to fall back on.
    {
        QFile f(dir.filePath(QStringLiteral("Payout.fr3")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes a document that breaks off mid-value, so parsing the file fails.
        f.write("{ \"format\": \"quorvanta-report\", \"title\": ");
    }
    // Reset so that the title check below proves the fallback filled the template again.
    report = ReportTemplate{};
    load = LoadReportTemplate(QStringLiteral("Payout.fr3"), report, dir.path());
    QVERIFY(!load.fileLoaded);
    QVERIFY(load.builtIn);
    QVERIFY(!load.problem.isEmpty());
    QCOMPARE(report.title, QStringLiteral("支出登记单"));

    // Only plain names in the data folder are read; an unknown name has no default.
    QVERIFY(!LoadReportTemplate(QStringLiteral("../Payout.fr3"), report, dir.path()).builtIn);
    load = LoadReportTemplate(QStringLiteral("Other.fr3"), report, dir.path());
    QVERIFY(!load.fileLoaded && !load.builtIn);
}

void TestPrinting::reportTextsContainTheSheet()
{
    DaySheetReport sheet = sheetWith(3);
    // Braces in a remark must print as they are and not be taken as a placeholder.
    sheet.lines[1].remark = QStringLiteral("{total} 不是占位符");
    ReportRenderer renderer(*BuiltInReportTemplate(QStringLiteral("Payout.fr3")), sheet);
    // A fixed print time keeps the printed timestamp predictable.
    renderer.setPrintTime(QDateTime(QDate(2024, 5, 7), QTime(8, 30, 0)));
    const auto texts = renderer.pageTexts();
    QCOMPARE(texts.size(), 1);
    const QStringList& t = texts[0];
    for (const auto& s : {"支出登记单", "日    期：2024-05-06", "支 出 人：王刚", "类别0", "类别2", "1.25", "2.25",
                          "3.25", "合计:", "6.75", "金额大写：陆元柒角伍分", "制 单 人：管理员",
                          "打印时间：2024-05-07 08:30:00", "第1页 共1页", "{total} 不是占位符"}) {
        QVERIFY2(t.contains(QString::fromUtf8(s)), s);
    }
    // The total row puts the total after the caption.
    QVERIFY(t.indexOf(QStringLiteral("合计:")) < t.indexOf(QStringLiteral("6.75")));
    // {kind} becomes 支出 and {lineCount} becomes 3, while an unknown name stays as written.
    QCOMPARE(ExpandReportPlaceholders(QStringLiteral("{kind}{lineCount}笔{unknown}"), sheet, {}),
             QStringLiteral("支出3笔{unknown}"));
}

void TestPrinting::longSheetRepeatsHeadingsAndTotalsOnce()
{
    const DaySheetReport sheet = sheetWith(90);
    ReportRenderer renderer(*BuiltInReportTemplate(QStringLiteral("Payout.fr3")), sheet);
    // Ninety lines need at least two pages.
    const auto texts = renderer.pageTexts();
    QVERIFY(texts.size() >= 2);
    const int n = texts.size();
    int lines = 0;
    for (int p = 0; p < n; ++p) {
        QVERIFY(texts[p].contains(QStringLiteral("支出登记单")));
        QVERIFY(texts[p].contains(QStringLiteral("支出金额")));
        QVERIFY(texts[p].contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(n)));
        // The title and the column caption repeat on each page, but the total row appears only on
        // the last.
        QCOMPARE(texts[p].contains(QStringLiteral("合计:")), p == n - 1);
        for (const auto& s : texts[p]) if (s.startsWith(QStringLiteral("类别"))) ++lines;
    }
    // Each of the 90 lines is printed exactly once across the pages.
    QCOMPARE(lines, 90);
    QVERIFY(texts.last().contains(QString::fromStdString(sheet.total().format())));
}

void TestPrinting::headingTallerThanThePagePrintsOneLinePerPage()
{
    // A template whose heading leaves no room for a line still prints every line,
    // one per page, and no page without a line when nothing follows the last.
    ReportTemplate report = *BuiltInReportTemplate(QStringLiteral("Payout.fr3"));
    // One column, a 72 pt font and six extra fields make the heading taller than the page.
    report.header.columns = 1;
    report.header.font.size = 72;
    for (int i = 0; i < 6; ++i) report.header.fields.push_back({QStringLiteral("备注："), QStringLiteral("{person}")});
    // With no total row and no summary, nothing follows the last line, so no page is left without
    // a line: two lines give two pages.
    report.totalCaption.clear();
    report.summary.fields.clear();
    const auto texts = ReportRenderer(report, sheetWith(2)).pageTexts();
    QCOMPARE(texts.size(), 2);
    for (int p = 0; p < 2; ++p) {
        QVERIFY(texts[p].contains(QStringLiteral("类别%1").arg(p)));
        QVERIFY(texts[p].contains(QStringLiteral("第%1页 共2页").arg(p + 1)));
    }
}

void TestPrinting::designerSavesWhatWasEdited()
{
    QTemporaryDir dir;
    ScriptedAnswerer answers;
    // The sheet is used only to fill the designer's preview.
    ReportDesigner designer(QStringLiteral("Payout.fr3"), dir.path(), sheetWith(2));
    QVERIFY(!designer.isModified());
    // No file exists in the folder yet, so the designer starts from the built-in template.
    QCOMPARE(designer.reportTemplate(), *BuiltInReportTemplate(QStringLiteral("Payout.fr3")));

    auto* title = designer.findChild<QLineEdit*>(QStringLiteral("titleEdit"));
    QVERIFY(title);
    title->setText(QStringLiteral("家庭支出单"));
    QVERIFY(designer.isModified());
    QVERIFY(designer.previewPages()[0].containsText(QStringLiteral("家庭支出单")));   // live preview

    auto* columns = designer.findChild<QTableWidget*>(QStringLiteral("columnsTable"));
    QVERIFY(columns);
    // In row 1, cell 2 edits the column width and cell 3 its alignment. Index 2 comes back as
    // Qt::AlignRight.
    qobject_cast<QDoubleSpinBox*>(columns->cellWidget(1, 2))->setValue(33);
    qobject_cast<QComboBox*>(columns->cellWidget(1, 3))->setCurrentIndex(2);
    columns->item(1, 0)->setText(QStringLiteral("用途"));
    // Selecting row 1 before the up button moves that column to row 0, where the checks below find
    // it.
    columns->setCurrentCell(1, 0);
    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("columnsUpButton")), Qt::LeftButton);
    // The add button appends one column, so the saved template has one more column than the
    // built-in copy.
    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("columnsAddButton")), Qt::LeftButton);
    auto* header = designer.findChild<QTableWidget*>(QStringLiteral("headerTable"));
    header->item(0, 0)->setText(QStringLiteral("记账日："));
    designer.findChild<QDoubleSpinBox*>(QStringLiteral("detailFontSize"))->setValue(12);
    // Index 1 of the orientation box is Landscape.
    designer.findChild<QComboBox*>(QStringLiteral("orientationCombo"))->setCurrentIndex(1);

    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    // Saving shows no message and clears the modified flag.
    QVERIFY(answers.messages().empty());
    QVERIFY(!designer.isModified());

    ReportTemplate loaded;
    QVERIFY(LoadReportTemplate(QStringLiteral("Payout.fr3"), loaded, dir.path()).fileLoaded);
    // Everything edited survives the round trip through the file.
    QCOMPARE(loaded, designer.reportTemplate());
    QCOMPARE(loaded.title, QStringLiteral("家庭支出单"));
    QCOMPARE(loaded.columns[0].caption, QStringLiteral("用途"));   // moved up
    QCOMPARE(loaded.columns[0].width, 33.0);
    QCOMPARE(loaded.columns[0].align, Qt::AlignRight);
    QCOMPARE(loaded.columns[0].field, QStringLiteral("recordtype"));
    QCOMPARE(loaded.columns.size(), BuiltInReportTemplate(QStringLiteral("Payout.fr3"))->columns.size() + 1);
    QCOMPARE(loaded.header.fields[0].label, QStringLiteral("记账日："));
    QCOMPARE(loaded.detailFont.size, 12.0);
    QCOMPARE(loaded.orientation, QPageLayout::Landscape);

    // A second designer opens the saved file, not the default.
    ReportDesigner again(QStringLiteral("Payout.fr3"), dir.path());
    QCOMPARE(again.reportTemplate(), loaded);
    QVERIFY(answers.unanswered().isEmpty());
}

void TestPrinting::designerAsksBeforeDroppingChanges()
{
    QTemporaryDir dir;
    ScriptedAnswerer answers;
    ReportDesigner designer(QStringLiteral("Income.fr3"), dir.path());
    designer.show();
    // Any edit, here the footer text, marks the template as modified.
    designer.findChild<QLineEdit*>(QStringLiteral("footerEdit"))->setText(QStringLiteral("&[Page]/&[Pages]"));
    auto* close = designer.findChild<QPushButton*>(QStringLiteral("closeButton"));

    // Cancel answers the save question by keeping the window open.
    answers.queueAnswer(MessageAnswer::Cancel);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(designer.isVisible());
    QCOMPARE(answers.lastText(), QStringLiteral("打印模板已修改，是否保存？"));

    // No closes the window without writing the file.
    answers.queueAnswer(MessageAnswer::No);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!designer.isVisible());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Income.fr3"))));

    ReportDesigner second(QStringLiteral("Income.fr3"), dir.path());
    second.show();
    second.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("收入单"));
    // The answer is queued before close(), which asks the same question as the close button. Yes
    // saves before closing.
    answers.queueAnswer(MessageAnswer::Yes);
    second.close();
    QVERIFY(!second.isVisible());
    ReportTemplate loaded;
    QVERIFY(LoadReportTemplate(QStringLiteral("Income.fr3"), loaded, dir.path()).fileLoaded);
    QCOMPARE(loaded.title, QStringLiteral("收入单"));
    QVERIFY(answers.unanswered().isEmpty());
}

void TestPrinting::printPromptButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    // The print button answers Yes, the design button Ok, and the cancel button or closing the
    // window No.
    QTest::newRow("打印") << QStringLiteral("printButton") << int(MessageAnswer::Yes);
    QTest::newRow("设计打印") << QStringLiteral("designButton") << int(MessageAnswer::Ok);
    QTest::newRow("取消") << QStringLiteral("cancelButton") << int(MessageAnswer::No);
    QTest::newRow("closed") << QString() << int(MessageAnswer::No);
}

void TestPrinting::printPromptButtons()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    PrintPromptDialog box(nullptr, QStringLiteral("单据存盘成功，是否需要打印？"), QStringLiteral("信息提示:"));
    QCOMPARE(box.windowTitle(), QStringLiteral("信息提示:"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("messageLabel"))->text(), QStringLiteral("单据存盘成功，是否需要打印？"));
    box.show();
    if (button.isEmpty()) {
        box.close();
    } else {
        auto* b = box.findChild<QPushButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QVERIFY(!box.isVisible());
    QCOMPARE(int(box.answer()), answer);
}

void TestPrinting::daySheetOfferWithoutTemplate()
{
    QTemporaryDir dir;
    ScriptedAnswerer answers;
    int dialogs = 0;
    // The hook counts print dialogs instead of showing them.
    PrintDocument::setDialogHook([&](const PrintDocument&, PrintDocument::DialogKind) { ++dialogs; });
    // With no template file in the folder, only the saved message is shown and the print question
    // is never asked.
    QCOMPARE(OfferDaySheetPrint(nullptr, sheetWith(1), dir.path()), DaySheetPrintOutcome::SavedMessage);
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("记录保存成功！")});

    // A damaged template: saved, and the user is told why nothing printed.
    answers.clear();
    QFile f(dir.filePath(QStringLiteral("Payout.fr3")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a template");
    f.close();
    // A damaged file adds a second message naming the template, and no print dialog opens.
    QCOMPARE(OfferDaySheetPrint(nullptr, sheetWith(1), dir.path()), DaySheetPrintOutcome::SavedMessage);
    QCOMPARE(answers.texts().size(), 2);
    QCOMPARE(answers.texts()[0], QStringLiteral("记录保存成功！"));
    QVERIFY(answers.texts()[1].contains(QStringLiteral("Payout.fr3")));
    QCOMPARE(dialogs, 0);
    // The hook is cleared so later tests get real dialogs again.
    PrintDocument::setDialogHook({});
}

void TestPrinting::daySheetOfferFollowsTheAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("outcome");
    QTest::newRow("打印") << int(MessageAnswer::Yes) << int(DaySheetPrintOutcome::Previewed);
    QTest::newRow("设计打印") << int(MessageAnswer::Ok) << int(DaySheetPrintOutcome::Designed);
    QTest::newRow("取消") << int(MessageAnswer::No) << int(DaySheetPrintOutcome::Declined);
    // With nothing queued, the prompt gets none of the answers that print or design, and the sheet
    // counts as declined.
    QTest::newRow("unanswered") << -1 << int(DaySheetPrintOutcome::Declined);
}

void TestPrinting::daySheetOfferFollowsTheAnswer()
{
    QFETCH(int, answer);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    QCOMPARE(InstallDefaultReportTemplates(dir.path()), 2);
    ScriptedAnswerer answers;
    if (answer >= 0) answers.queueAnswer(MessageAnswer(answer));

    QStringList previewed;
    QString designed;
    // Replaces the preview dialog and keeps the first page's texts.
    PrintDocument::setDialogHook([&](const PrintDocument& doc, PrintDocument::DialogKind kind) {
        QCOMPARE(kind, PrintDocument::DialogKind::Preview);
        previewed = doc.pageTexts().value(0);
    });
    // Records which template the designer would open instead of running it.
    ReportDesigner::setExecHook([&](ReportDesigner& d) { designed = d.filePath(); });

    DaySheetReport sheet = sheetWith(2);
    sheet.kind = DaySheetKind::Income;
    QCOMPARE(int(OfferDaySheetPrint(nullptr, sheet, dir.path())), outcome);
    // Both hooks are cleared before the checks, so a failing check cannot leave them installed for
    // later tests.
    PrintDocument::setDialogHook({});
    ReportDesigner::setExecHook({});

    QCOMPARE(answers.messages().size(), std::size_t(1));
    QCOMPARE(answers.messages()[0].caption, QStringLiteral("信息提示:"));
    QCOMPARE(answers.messages()[0].text, QStringLiteral("单据存盘成功，是否需要打印？"));
    QCOMPARE(!previewed.isEmpty(), outcome == int(DaySheetPrintOutcome::Previewed));
    if (!previewed.isEmpty()) {
        QVERIFY(previewed.contains(QStringLiteral("收入登记单")));
        QVERIFY(previewed.contains(QStringLiteral("类别1")));
        // 3.50 is the total of the two lines, 1.25 + 2.25.
        QVERIFY(previewed.contains(QStringLiteral("3.50")));
    }
    // An income sheet opens the income template in the given folder.
    QCOMPARE(designed, outcome == int(DaySheetPrintOutcome::Designed) ? QDir(dir.path()).filePath(QStringLiteral("Income.fr3"))
                                                                      : QString());
}

void TestPrinting::screenshots()
{
    const QString folder = qEnvironmentVariable("QUORVANTA_SHOTS_DIR");
    if (folder.isEmpty()) QSKIP("QUORVANTA_SHOTS_DIR not set");
    QDir().mkpath(folder);

    QStandardItemModel model(0, 6);
    const QStringList titles = {QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("收入金额"),
                                QStringLiteral("支出金额"), QStringLiteral("帐户"), QStringLiteral("备注")};
    model.setHorizontalHeaderLabels(titles);
    const QStringList kinds = {QStringLiteral("餐饮"), QStringLiteral("工资"), QStringLiteral("交通费"),
                               QStringLiteral("日用品"), QStringLiteral("水电煤气")};
    for (int r = 0; r < 60; ++r) {
        QList<QStandardItem*> row;
        // Every fifth row, starting at row 1, is an income row.
        const bool income = r % 5 == 1;
        row << new QStandardItem(QDate(2024, 5, 1).addDays(r / 3).toString(QStringLiteral("yyyy-MM-dd")))
            << new QStandardItem(kinds[r % 5])
            << new QStandardItem(income ? QStringLiteral("5200.00") : QString())
            << new QStandardItem(income ? QString() : QString::number(12.5 + r * 3.1, 'f', 2))
            << new QStandardItem(r % 2 ? QStringLiteral("现金") : QStringLiteral("工资卡"))
            << new QStandardItem(r % 4 == 0 ? QStringLiteral("周末采购，含超市和菜场的零星开支") : QString());
        row[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.appendRow(row);
    }
    QTableView view;
    view.setModel(&model);
    const int widths[] = {100, 110, 100, 100, 90, 260};
    for (int c = 0; c < 6; ++c) view.setColumnWidth(c, widths[c]);
    GridPrintOptions options;
    options.title = QStringLiteral("收支流水查询");
    options.textBeforeGrid = QStringLiteral("    登记人：张丽");
    // The footer row gives one text per column, with an empty text where a column has no total.
    GridPrinter grid(&view, options, {QStringLiteral("合计:"), QString(), QStringLiteral("62400.00"), QStringLiteral("3177.60")});
    QVERIFY(grid.renderPage(0, 110).save(QDir(folder).filePath(QStringLiteral("print_grid.png"))));

    ReportRenderer payout(*BuiltInReportTemplate(QStringLiteral("Payout.fr3")), SampleDaySheet(DaySheetKind::Expense));
    QVERIFY(payout.renderPage(0, 110).save(QDir(folder).filePath(QStringLiteral("print_payout.png"))));

    QTemporaryDir dir;
    ReportDesigner designer(QStringLiteral("Payout.fr3"), dir.path());
    designer.resize(1180, 740);
    designer.findChild<QTabWidget*>(QStringLiteral("designerTabs"))->setCurrentIndex(2);   // the columns
    designer.show();
    // The tables settle their scroll bars once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QCoreApplication::processEvents();
    QVERIFY(designer.grab().save(QDir(folder).filePath(QStringLiteral("designer.png"))));

    PrintPromptDialog box(nullptr, QStringLiteral("单据存盘成功，是否需要打印？"), QStringLiteral("信息提示:"));
    box.show();
    QVERIFY(box.grab().save(QDir(folder).filePath(QStringLiteral("print_prompt.png"))));
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
