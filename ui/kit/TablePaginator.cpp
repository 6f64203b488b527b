/*
 * Splits a table's rows into page slices and lays them out as printed pages with footers.
 * splitRows walks the rows using the TableFlow geometry. layout then calls the caller's draw
 * function for each slice and each band across and adds the footer, whose page count is known
 * because all slices were counted first. AddTableRules draws the grid lines of a drawn table.
 */
#include "ui/kit/TablePaginator.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Rows that reach the limit to within this many points still fit: sums of
// heights must not lose a row to rounding.
constexpr qreal kFitTolerance = 0.001;

} // namespace

TablePaginator::TablePaginator(QSizeF pageSize, TableFlow flow, PageFooter footer)
    : m_pageSize(pageSize), m_flow(flow), m_footer(std::move(footer))
{
}

std::vector<TablePageRows> TablePaginator::splitRows(int rowCount) const
{
    const TableFlow& f = m_flow;
    std::vector<TablePageRows> pages;
    int next = 0;
    while (true) {
        const qreal top = pages.empty() ? f.firstPageRowTop : f.rowTop;
        // With rowHeight 80, top 100 and rowBottom 500, (500 - 100 + 0.001) / 80 floors to 5 rows;
        // at least one row is taken even when none fits, and a zero row height puts all remaining
        // rows on one page.
        const int fit = f.rowHeight > 0
                            ? std::max(1, static_cast<int>(std::floor((f.rowBottom - top + kFitTolerance) / f.rowHeight)))
                            : std::max(1, rowCount - next);
        const int remaining = rowCount - next;
        // This is the last slice; with zero rows it is reached at once, giving a single page with
        // an empty range.
        if (remaining <= fit) {
            pages.push_back({next, rowCount, pages.empty(), true});
            const qreal used = top + remaining * f.rowHeight;
            // With 3 rows left from top 100 at height 80, used is 340; a tail of 200 would end at
            // 540, past 500, so it moves to an extra page with the empty range [rowCount,
            // rowCount). A page without rows keeps its tail even when it does not fit.
            if (f.tailHeight > 0 && remaining > 0 && used + f.tailHeight > f.rowBottom + kFitTolerance) {
                // The tail does not fit below the last row: a page of its own.
                pages.back().lastPage = false;
                pages.push_back({rowCount, rowCount, false, true});
            }
            return pages;
        }
        pages.push_back({next, next + fit, pages.empty(), false});
        next += fit;
    }
}

std::vector<PrintedPage> TablePaginator::layout(int rowCount, const DrawPage& draw) const
{
    const auto slices = splitRows(rowCount);
    // Each slice yields m_across pages, so the total is known before drawing and can fill
    // "&[Pages]".
    const int pageCount = static_cast<int>(slices.size()) * m_across;
    const qreal W = m_pageSize.width();
    const QRectF footerRect(0, m_pageSize.height() - m_footer.height, W, m_footer.height);
    std::vector<PrintedPage> pages;
    pages.reserve(pageCount);
    for (const auto& rows : slices) {
        for (int across = 0; across < m_across; ++across) {
            PrintedPage page;
            page.size = m_pageSize;
            draw(page, rows, across);
            if (!m_footer.text.isEmpty()) {
                // Pages are numbered in output order, bands included: with two bands, the first
                // slice gives pages 1 and 2.
                const int pageNo = static_cast<int>(pages.size()) + 1;
                const QString text =
                    PrintElidedText(m_footer.font, ExpandPageMacros(m_footer.text, pageNo, pageCount), W);
                // The footer is elided to the page width, and an expansion that comes out empty
                // adds nothing.
                if (!text.isEmpty()) page.addText(footerRect, text, m_footer.font, Qt::AlignHCenter | Qt::AlignVCenter);
            }
            pages.push_back(std::move(page));
        }
    }
    return pages;
}

void AddTableRules(PrintedPage& page, const std::vector<qreal>& rowEdges, const std::vector<qreal>& columnEdges,
                   qreal width, std::size_t spanEnd, qreal spanStop)
{
    if (rowEdges.empty()) return;
    for (std::size_t i = 0; i < rowEdges.size(); ++i) {
        // The first and last row edges are drawn at 0.9 and the inner ones at 0.4.
        const bool outer = i == 0 || i + 1 == rowEdges.size();
        page.addLine(QPointF(0, rowEdges[i]), QPointF(width, rowEdges[i]), outer ? 0.9 : 0.4);
    }
    for (std::size_t k = 0; k < columnEdges.size(); ++k) {
        const bool outer = k == 0 || k + 1 == columnEdges.size();
        // With spanEnd 3, column edges 1 and 2 stop at spanStop; edge 0 is never shortened.
        const bool spanned = k > 0 && k < spanEnd;
        page.addLine(QPointF(columnEdges[k], rowEdges.front()),
                     QPointF(columnEdges[k], spanned ? spanStop : rowEdges.back()), outer ? 0.9 : 0.4);
    }
}

} // namespace ui
