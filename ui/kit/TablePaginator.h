// TablePaginator: the page rule of every printed table (the grid printer, the
// day-sheet report).
//
// A table prints as rows of one height under a heading that repeats on every
// page. A page takes as many rows as fit between where its rows start and the
// rows' bottom limit, at least one, so that a heading taller than the page
// still ends. What must follow the last row on the same page (a sum row, a
// summary) stays below it; when it does not fit there it gets a page of its own,
// with the heading and no rows. A table without rows prints one page.
//
// The document draws each page (heading, rows, what follows the last row); the
// paginator then adds the page footer, whose "&[Page]" and "&[Pages]" are known
// only once every page has been counted.
#pragma once
#include "ui/kit/GridPrinter.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace ui {

// Where the rows of a table may go, in points from the top of the printable area.
struct TableFlow {
    qreal rowHeight = 0;
    qreal firstPageRowTop = 0;   // the first page: below the heading and what prints only there
    qreal rowTop = 0;            // the following pages: below the heading
    qreal rowBottom = 0;         // rows and the tail end above this
    qreal tailHeight = 0;        // what must follow the last row on its page; 0 for nothing
};

// The rows one page of a table holds: [first, end).
struct TablePageRows {
    int first = 0;
    int end = 0;
    bool firstPage = false;
    bool lastPage = false;   // the page that carries the tail
    bool operator==(const TablePageRows&) const = default;
};

// The bottom band of every page. The text may hold "&[Page]" and "&[Pages]";
// an empty text prints nothing.
struct PageFooter {
    QString text;
    QFont font;
    qreal height = 0;
};

class TablePaginator {
public:
    // Draws one page: the heading, the given rows and, on the last page, the
    // tail. `across` counts the pages side by side that show one slice of rows
    // (0 unless the table is split into column bands).
    using DrawPage = std::function<void(PrintedPage& page, const TablePageRows& rows, int across)>;

    TablePaginator(QSizeF pageSize, TableFlow flow, PageFooter footer = {});

    // A table wider than the page prints each slice of rows on `count` pages
    // side by side, one per band of columns; they follow each other before the
    // next slice of rows.
    void setPagesAcross(int count) { m_across = count < 1 ? 1 : count; }

    std::vector<TablePageRows> splitRows(int rowCount) const;
    // The pages of a table of rowCount rows, footers included.
    std::vector<PrintedPage> layout(int rowCount, const DrawPage& draw) const;

private:
    QSizeF m_pageSize;
    TableFlow m_flow;
    PageFooter m_footer;
    int m_across = 1;
};

// The rules of a table drawn on a page: a horizontal rule from x 0 to width at
// each row edge, a vertical rule at each column edge from the first row edge to
// the last; the outer ones a little stronger than those inside. The inner column
// edges before spanEnd stop at spanStop instead (a caption spanning those
// columns in the bottom row).
void AddTableRules(PrintedPage& page, const std::vector<qreal>& rowEdges, const std::vector<qreal>& columnEdges,
                   qreal width, std::size_t spanEnd = 0, qreal spanStop = 0);

} // namespace ui
