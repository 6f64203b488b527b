// GridPrinter: printing of what a grid window shows, and the page machinery that
// the day-sheet reports share with it.
//
// Everything printed is first laid out into PrintedPage objects: lists of texts,
// lines and filled boxes in points (1/72 inch) relative to the printable area of
// the page. The same pages are then painted on a printer, a PDF file, a preview
// or an image, and tests read the texts of each page without any printer.
//
// Grid printing follows the query windows' convention: a centred page title on
// every page, an optional text above the grid (the query conditions) on the
// first page, the column titles repeated on every page, an optional footer row of
// sums after the last row, and a centred page footer in which "&[Page]" and
// "&[Pages]" become the page number and the page count ("第&[Page]页 共&[Pages]页").
// Only visible columns print, in the order the user arranged them. With
// fit-to-width a grid wider than the page is scaled down (widths and fonts) and a
// narrower one is stretched to the page width; without it the columns that do not
// fit continue on further pages.
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;
class QTableView;
class QWidget;

namespace ui {

// One thing drawn on a page. Fonts carry their size in points of the page.
struct PrintItem {
    enum class Kind { Text, Line, Fill };
    Kind kind = Kind::Text;
    QRectF rect;        // Line: from rect.topLeft() to rect.bottomRight()
    QString text;
    QFont font;
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    qreal penWidth = 0.5;
};

struct PrintedPage {
    QSizeF size;        // printable area in points
    std::vector<PrintItem> items;
    // The texts drawn on the page, in drawing order.
    QStringList texts() const;
    bool containsText(const QString& text) const { return texts().contains(text); }

    void addText(const QRectF& rect, const QString& text, const QFont& font, int flags);
    void addLine(QPointF from, QPointF to, qreal width);
    void addFill(const QRectF& rect, const QColor& colour);
};

// "&[Page]" and "&[Pages]" replaced by the page number and the page count.
QString ExpandPageMacros(QString text, int page, int pages);

// Makes the Windows font names used by the program ("宋体", "楷体_GB2312", "黑体")
// resolve to installed CJK fonts. Safe to call repeatedly.
void EnsurePrintFonts();
// A font for page layout: family, size in points, weight.
QFont PrintFont(const QString& family, qreal pointSize, bool bold = false, bool italic = false);
// Text measurement in points, independent of any screen or printer.
qreal PrintTextWidth(const QFont& font, const QString& text);
qreal PrintLineHeight(const QFont& font);
QString PrintElidedText(const QFont& font, const QString& text, qreal width);

// The same measurements with the metrics of one font kept, for laying out many
// texts in that font.
class PrintMeasure {
public:
    explicit PrintMeasure(const QFont& font);
    ~PrintMeasure();
    PrintMeasure(const PrintMeasure&) = delete;
    PrintMeasure& operator=(const PrintMeasure&) = delete;
    qreal width(const QString& text) const;
    qreal lineHeight() const;
    QString elided(const QString& text, qreal width) const;

private:
    struct Impl;
    Impl* m_impl;
};

// Paints one page; pixelsPerPoint maps the page's points to the device (for a
// printer: its resolution / 72).
void PaintPrintedPage(QPainter& painter, const PrintedPage& page, qreal pixelsPerPoint);

// Something that can be laid out into pages: a grid or a day-sheet report.
// The output functions are shared.
class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    // The page size, orientation and margins the document asks for.
    virtual QPageLayout pageLayout() const = 0;
    virtual std::vector<PrintedPage> layoutPages(const QPageLayout& layout) const = 0;
    // Window title of the preview.
    virtual QString documentTitle() const = 0;

    std::vector<PrintedPage> layoutPages() const { return layoutPages(pageLayout()); }
    // Per page, the texts drawn.
    QList<QStringList> pageTexts() const;
    int pageCount() const { return static_cast<int>(layoutPages().size()); }
    // Writes a PDF file; false with a reason when the file cannot be written.
    bool printToPdf(const QString& path, QString* error = nullptr) const;
    // One page as a picture on white paper (the whole sheet with its margins).
    QImage renderPage(int index, int dotsPerInch = 120) const;
    // Lays out for the printer's current page setup and prints the pages in the
    // printer's page range. False when printing could not start.
    bool print(QPrinter& printer) const;
    // The print preview (QPrintPreviewDialog); the user prints from there and may
    // change the page setup, which lays the document out again.
    void preview(QWidget* parent = nullptr) const;
    // The print dialog, then printing. False when cancelled or printing failed.
    bool printDirect(QWidget* parent = nullptr) const;

    // Tests replace the preview and print dialogs: while a hook is set, preview()
    // and printDirect() call it instead of opening a dialog (printDirect then
    // returns true).
    enum class DialogKind { Preview, Print };
    using DialogHook = std::function<void(const PrintDocument& document, DialogKind kind)>;
    static void setDialogHook(DialogHook hook);
};

struct GridPrintOptions {
    QString title;                          // page header centre text
    QString textBeforeGrid;                 // above the grid, first page
    QString footerText = QStringLiteral("第&[Page]页 共&[Pages]页");
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool fitToPageWidth = true;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF marginsMm = QMarginsF(15, 15, 15, 15);
    QString fontFamily = QStringLiteral("宋体");
    qreal fontSize = 10;                    // grid cells and titles, before scaling
    qreal titleFontSize = 16;               // page title
};

class GridPrinter : public PrintDocument {
public:
    // footerRow: the grid's footer texts (sums) per model column; empty for none.
    explicit GridPrinter(QTableView* view, GridPrintOptions options = {}, QStringList footerRow = {});

    GridPrintOptions& options() { return m_options; }
    const GridPrintOptions& options() const { return m_options; }
    void setFooterRow(const QStringList& texts) { m_footerRow = texts; }

    QPageLayout pageLayout() const override;
    std::vector<PrintedPage> layoutPages(const QPageLayout& layout) const override;
    using PrintDocument::layoutPages;
    QString documentTitle() const override { return m_options.title; }

    // The factor applied to column widths and grid fonts on the given page layout:
    // below 1 when the grid was shrunk to fit, above 1 when stretched, 1 without
    // fit-to-width.
    qreal widthScale(const QPageLayout& layout) const;
    qreal widthScale() const { return widthScale(pageLayout()); }

private:
    struct Column {
        int modelColumn = 0;
        QString title;
        qreal width = 0;   // points at the unscaled print font
    };
    std::vector<Column> visibleColumns() const;

    QTableView* m_view;
    GridPrintOptions m_options;
    QStringList m_footerRow;
};

// The query windows' print action: page title, text above the grid, orientation,
// fit to page width, footer with the page counter; opens the print preview.
void PreviewGrid(QWidget* parent, QTableView* view, const QString& title, const QString& textBeforeGrid,
                 QPageLayout::Orientation orientation, const QStringList& footerRow = {});

} // namespace ui
