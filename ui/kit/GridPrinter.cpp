/*
 * Lays out what a table view shows into pages of texts, lines and filled boxes measured in points,
 * then paints those pages on a printer, a PDF file, a preview or an image. Text is measured on a
 * fixed 720 dpi image, so page breaks come out the same whatever the screen or printer. Every
 * PrintDocument output path works the same way: it calls the virtual layoutPages() for a page
 * layout and then calls PaintPrintedPage() once per page. GridPrinter collects the visible columns
 * and rows of its view, scales the widths, splits the columns into bands, and lets TablePaginator
 * call its drawPage callback for each page. A process-wide dialog hook, when set, stands in for
 * the preview and print dialogs.
 */
#include "ui/kit/GridPrinter.h"

#include "ui/kit/MessageService.h"
#include "ui/kit/TablePaginator.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtMath>

#include <algorithm>

namespace ui {

namespace {

// Text is measured on an image of 720 dots per inch: ten pixels per point, fine
// enough that hinting does not disturb the layout, and the same on every machine.
constexpr qreal kMeasureDpi = 720.0;

// The one-pixel image only carries a resolution for the font metrics. It is built once, on first
// use, as a function-local static.
const QImage& measureDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // QImage stores resolution per metre: 720 / 0.0254 = 28346.46, which rounds to 28346 dots
        // per metre.
        const int dpm = qRound(kMeasureDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

// The metrics are bound to the 720 dpi image, so their results are in those pixels: a 10 pt font
// has an em of 100 pixels.
QFontMetricsF measureMetrics(const QFont& font)
{
    return QFontMetricsF(font, &measureDevice());
}

// 72 / 720 = 0.1 points per measurement pixel, so a text 250 pixels wide measures 25 points.
constexpr qreal kPointsPerMeasurePixel = 72.0 / kMeasureDpi;

// One hook for all PrintDocument objects. An empty function means no hook, and the real dialogs
// open.
PrintDocument::DialogHook& dialogHook()
{
    static PrintDocument::DialogHook hook;
    return hook;
}

// Each grid cell prints on one row of fixed height, so line breaks cannot stay: "a\r\nb" becomes
// "a b".
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return text;
}

bool looksNumeric(const QString& text)
{
    bool ok = false;
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.toDouble(&ok);
    return ok;
}

} // namespace

// Lines and fills are skipped; the order is the order of insertion.
QStringList PrintedPage::texts() const
{
    QStringList out;
    for (const auto& item : items) {
        if (item.kind == PrintItem::Kind::Text) out << item.text;
    }
    return out;
}

void PrintedPage::addText(const QRectF& rect, const QString& text, const QFont& font, int flags)
{
    PrintItem it;
    it.kind = PrintItem::Kind::Text;
    it.rect = rect;
    it.text = text;
    it.font = font;
    it.flags = flags;
    items.push_back(it);
}

// The line is kept as a rectangle from its start to its end point; its colour stays the PrintItem
// default, black.
void PrintedPage::addLine(QPointF from, QPointF to, qreal width)
{
    PrintItem it;
    it.kind = PrintItem::Kind::Line;
    it.rect = QRectF(from, to);
    it.penWidth = width;
    items.push_back(it);
}

void PrintedPage::addFill(const QRectF& rect, const QColor& colour)
{
    PrintItem it;
    it.kind = PrintItem::Kind::Fill;
    it.rect = rect;
    it.color = colour;
    items.push_back(it);
}

QString ExpandPageMacros(QString text, int page, int pages)
{
    // "&[Pages]" first: "&[Page]" is its prefix.
    text.replace(QStringLiteral("&[Pages]"), QString::number(pages));
    // Example: "第&[Page]页 共&[Pages]页" on page 2 of 5 becomes "第2页 共5页".
    text.replace(QStringLiteral("&[Page]"), QString::number(page));
    return text;
}

void EnsurePrintFonts()
{
    // The static flag makes every call after the first return at once.
    static bool done = false;
    if (done) return;
    done = true;
    const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                               QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                              QStringLiteral("Noto Serif CJK SC")};
    for (const char* name : {"宋体", "新宋体", "SimSun", "楷体_GB2312", "楷体", "KaiTi", "仿宋_GB2312", "仿宋"}) {
        const QString family = QString::fromUtf8(name);
        // A family gets substitutes only when it has none yet, so substitutions set up elsewhere
        // are kept.
        if (QFont::substitutes(family).isEmpty()) QFont::insertSubstitutions(family, serif);
    }
    // These families take the sans list, which is tried in its own order.
    for (const char* name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"}) {
        const QString family = QString::fromUtf8(name);
        if (QFont::substitutes(family).isEmpty()) QFont::insertSubstitutions(family, sans);
    }
}

QFont PrintFont(const QString& family, qreal pointSize, bool bold, bool italic)
{
    EnsurePrintFonts();
    QFont font(family);
    // Sizes below 1 point are raised to 1. Hinting is turned off so that glyph advances on paper
    // match those measured on the 720 dpi image.
    font.setPointSizeF(std::max<qreal>(pointSize, 1.0));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

qreal PrintTextWidth(const QFont& font, const QString& text)
{
    // The advance in 720 dpi pixels times 0.1 gives points.
    return measureMetrics(font).horizontalAdvance(text) * kPointsPerMeasurePixel;
}

qreal PrintLineHeight(const QFont& font)
{
    return measureMetrics(font).height() * kPointsPerMeasurePixel;
}

// A width of zero or less gives an empty text. A text that fits comes back whole; otherwise the
// width in points is turned back into measurement pixels (30 pt is 300 pixels) for elision.
QString PrintElidedText(const QFont& font, const QString& text, qreal width)
{
    if (width <= 0) return {};
    if (PrintTextWidth(font, text) <= width) return text;
    return measureMetrics(font).elidedText(text, Qt::ElideRight, width / kPointsPerMeasurePixel);
}

// Keeps one QFontMetricsF for the life of the measure, so that laying out many cells in one font
// does not build new metrics each time.
struct PrintMeasure::Impl {
    explicit Impl(const QFont& font) : metrics(font, &measureDevice()) {}
    QFontMetricsF metrics;
};

// The measure owns the Impl and deletes it in the destructor. Copying is deleted in the header, so
// only one object ever owns it.
PrintMeasure::PrintMeasure(const QFont& font) : m_impl(new Impl(font)) {}

PrintMeasure::~PrintMeasure()
{
    delete m_impl;
}

qreal PrintMeasure::width(const QString& text) const
{
    return m_impl->metrics.horizontalAdvance(text) * kPointsPerMeasurePixel;
}

qreal PrintMeasure::lineHeight() const
{
    return m_impl->metrics.height() * kPointsPerMeasurePixel;
}

// Unlike PrintElidedText, an empty text returns at once, and the fitting test is made in
// measurement pixels against the converted width.
QString PrintMeasure::elided(const QString& text, qreal width) const
{
    if (width <= 0 || text.isEmpty()) return {};
    const qreal available = width / kPointsPerMeasurePixel;
    if (m_impl->metrics.horizontalAdvance(text) <= available) return text;
    return m_impl->metrics.elidedText(text, Qt::ElideRight, available);
}

// Coordinates are multiplied by pixelsPerPoint. Fonts need their own factor, because the painter
// reads a point size through the device's logical dpi.
void PaintPrintedPage(QPainter& painter, const PrintedPage& page, qreal pixelsPerPoint)
{
    // Coordinates and font sizes are converted directly to device units instead
    // of scaling the painter, so that glyphs are rasterised at their real size.
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    // At 600 dpi, pixelsPerPoint is 600/72 = 8.33 and the logical dpi is 600, so the factor is 1
    // and a 10 pt font stays 10 pt. If a device reported 96 dpi while pixelsPerPoint was 120/72,
    // the factor would be 1.25.
    const qreal fontFactor = pixelsPerPoint * 72.0 / (deviceDpi > 0 ? deviceDpi : 72);
    auto toDevice = [pixelsPerPoint](const QRectF& r) {
        return QRectF(r.x() * pixelsPerPoint, r.y() * pixelsPerPoint, r.width() * pixelsPerPoint,
                      r.height() * pixelsPerPoint);
    };
    painter.save();
    // Fills and rules are drawn without antialiasing, so they land on whole pixels; only text is
    // smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& item : page.items) {
        switch (item.kind) {
        case PrintItem::Kind::Fill:
            painter.fillRect(toDevice(item.rect), item.color);
            break;
        case PrintItem::Kind::Line: {
            QPen pen(item.color);
            // Pens are kept at least one device pixel wide: a 0.5 pt rule at one pixel per point
            // would otherwise be half a pixel.
            pen.setWidthF(std::max<qreal>(item.penWidth * pixelsPerPoint, 1.0));
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            const QRectF r = toDevice(item.rect);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case PrintItem::Kind::Text: {
            QFont font = item.font;
            // The 0.1 floor keeps the point size above zero for tiny scales.
            font.setPointSizeF(std::max<qreal>(item.font.pointSizeF() * fontFactor, 0.1));
            painter.setFont(font);
            painter.setPen(item.color);
            painter.drawText(toDevice(item.rect), item.flags, item.text);
            break;
        }
        }
    }
    painter.restore();
}

// ---- PrintDocument ----------------------------------------------------------

void PrintDocument::setDialogHook(DialogHook hook)
{
    // Passing an empty function removes the hook.
    dialogHook() = std::move(hook);
}

QList<QStringList> PrintDocument::pageTexts() const
{
    QList<QStringList> out;
    // Lays out with the document's own pageLayout(), not any printer's setup.
    for (const auto& page : layoutPages()) out << page.texts();
    return out;
}

bool PrintDocument::printToPdf(const QString& path, QString* error) const
{
    QPdfWriter writer(path);
    const QPageLayout layout = pageLayout();
    writer.setPageLayout(layout);
    // At 600 dpi, pixelsPerPoint below is 600/72 ≈ 8.33.
    writer.setResolution(600);
    writer.setTitle(documentTitle());
    writer.setCreator(QStringLiteral("家庭Linvoral"));
    const auto pages = layoutPages(layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    const qreal ppp = writer.resolution() / 72.0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A new page is started before each page except the first; starting one before the first
        // would leave a blank first sheet.
        if (i > 0) writer.newPage();
        PaintPrintedPage(painter, pages[i], ppp);
    }
    // end() finishes the file, so a failed write can surface here as well as in begin(); both give
    // the same message.
    if (!painter.end()) {
        if (error) *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    return true;
}

// The image covers the whole sheet, margins included. An index out of range returns a blank white
// sheet.
QImage PrintDocument::renderPage(int index, int dotsPerInch) const
{
    const QPageLayout layout = pageLayout();
    const auto pages = layoutPages(layout);
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const qreal ppp = dotsPerInch / 72.0;
    QImage image(QSize(qCeil(full.width() * ppp), qCeil(full.height() * ppp)), QImage::Format_RGB32);
    const int dpm = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    if (index < 0 || index >= static_cast<int>(pages.size())) return image;
    QPainter painter(&image);
    // Page items are relative to the printable area, so the origin moves to the paint rectangle's
    // top-left corner, in device pixels.
    painter.translate(paint.topLeft() * ppp);
    PaintPrintedPage(painter, pages[index], ppp);
    painter.end();
    return image;
}

bool PrintDocument::print(QPrinter& printer) const
{
    // Uses the printer's layout, which can differ from pageLayout() after the user changes the
    // page setup in a dialog.
    const auto pages = layoutPages(printer.pageLayout());
    // With no pages there is nothing to print; the painter is never opened and the call counts as
    // a success.
    if (pages.empty()) return true;
    int first = 0;
    int last = static_cast<int>(pages.size()) - 1;
    // The printer's page numbers start at 1 and are turned into indices and clamped. With 5 pages
    // and a request for 3–9, first is 2 and last is 4, so pages 3–5 print. A to-page of 0 means up
    // to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : last, first, last);
    }
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const qreal ppp = printer.resolution() / 72.0;
    for (int i = first; i <= last; ++i) {
        if (i > first) printer.newPage();
        PaintPrintedPage(painter, pages[i], ppp);
    }
    return painter.end();
}

void PrintDocument::preview(QWidget* parent) const
{
    // While a hook is set, the hook alone runs and no printer is created.
    if (dialogHook()) {
        dialogHook()(*this, DialogKind::Preview);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    printer.setDocName(documentTitle());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + documentTitle());
    // The preview emits paintRequested whenever it needs the pages again, for example after a page
    // setup change. print() then lays out anew for the printer's current layout.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, parent](QPrinter* p) {
        if (!print(*p)) MessageService::error(parent, QStringLiteral("打印失败，请检查打印机设置。"));
    });
    dialog.resize(1000, 760);
    dialog.exec();
}

bool PrintDocument::printDirect(QWidget* parent) const
{
    if (dialogHook()) {
        dialogHook()(*this, DialogKind::Print);
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    printer.setDocName(documentTitle());
    // Preselects pages 1 to the page count, and at least 1 for an empty document. pageCount() lays
    // out the document once more to get it.
    printer.setFromTo(1, std::max(1, pageCount()));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印 - ") + documentTitle());
    if (dialog.exec() != QDialog::Accepted) return false;
    if (!print(printer)) {
        MessageService::error(parent, QStringLiteral("打印失败，请检查打印机设置。"));
        return false;
    }
    return true;
}

// ---- GridPrinter ------------------------------------------------------------

GridPrinter::GridPrinter(QTableView* view, GridPrintOptions options, QStringList footerRow)
    : m_view(view), m_options(std::move(options)), m_footerRow(std::move(footerRow))
{
}

QPageLayout GridPrinter::pageLayout() const
{
    // Margins are given in millimetres; page size and orientation come from the options as they
    // are.
    return QPageLayout(m_options.pageSize, m_options.orientation, m_options.marginsMm, QPageLayout::Millimeter);
}

// Header sections are walked in visual order, so columns print in the order the user arranged
// them. Hidden and zero-width sections are skipped.
std::vector<GridPrinter::Column> GridPrinter::visibleColumns() const
{
    std::vector<Column> out;
    if (!m_view || !m_view->model()) return out;
    const QAbstractItemModel* model = m_view->model();
    const QHeaderView* header = m_view->horizontalHeader();
    const int dpi = m_view->logicalDpiX() > 0 ? m_view->logicalDpiX() : 96;
    const QFont viewFont = m_view->font();
    qreal viewPoints = viewFont.pointSizeF();
    // A font sized in pixels is converted to points (12 px at 96 dpi is 9 pt). If the size is
    // still unknown, 9 pt is assumed.
    if (viewPoints <= 0) viewPoints = viewFont.pixelSize() * 72.0 / dpi;
    if (viewPoints <= 0) viewPoints = 9;
    // A column keeps the room it has on screen relative to its font: what fits
    // in the grid fits on paper at the print font.
    const qreal factor = 72.0 / dpi * m_options.fontSize / viewPoints;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical)) continue;
        const int px = header->sectionSize(logical);
        if (px <= 0) continue;
        Column c;
        c.modelColumn = logical;
        c.title = singleLine(model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
        c.width = px * factor;
        out.push_back(c);
    }
    return out;
}

// Printable width over the sum of column widths. A4 portrait with 15 mm margins gives 180 mm ≈
// 510.2 pt; columns totalling 680 pt get a scale of 0.75.
qreal GridPrinter::widthScale(const QPageLayout& layout) const
{
    if (!m_options.fitToPageWidth) return 1.0;
    qreal total = 0;
    for (const auto& c : visibleColumns()) total += c.width;
    if (total <= 0) return 1.0;
    return layout.paintRect(QPageLayout::Point).width() / total;
}

std::vector<PrintedPage> GridPrinter::layoutPages(const QPageLayout& layout) const
{
    const QSizeF pageSize = layout.paintRect(QPageLayout::Point).size();
    const qreal W = pageSize.width();
    const qreal H = pageSize.height();
    const auto columns = visibleColumns();
    const QAbstractItemModel* model = m_view ? m_view->model() : nullptr;

    const qreal scale = widthScale(layout);
    // Fonts and padding shrink with the scale but never grow: at 0.75 the grid font is 7.5 pt,
    // while a stretched grid only widens its columns.
    const qreal fontScale = std::min<qreal>(1.0, scale);
    const QFont titleFont = PrintFont(m_options.fontFamily, m_options.titleFontSize, true);
    const QFont textFont = PrintFont(m_options.fontFamily, m_options.fontSize);
    const QFont gridFont = PrintFont(m_options.fontFamily, m_options.fontSize * fontScale);
    const PrintMeasure gridMeasure(gridFont);
    const qreal pad = 3.0 * fontScale;
    const qreal rowH = gridMeasure.lineHeight() + 2 * pad;
    // Bands of zero height vanish when there is no title or no text above the grid; the 8 and 6
    // points are spacing below them.
    const qreal titleH = m_options.title.isEmpty() ? 0 : PrintLineHeight(titleFont) + 8;
    const qreal beforeH = m_options.textBeforeGrid.isEmpty() ? 0 : PrintLineHeight(textFont) + 6;
    const qreal footerH = PrintLineHeight(textFont) + 6;
    const qreal gap = 4;

    // Column widths on paper, and the bands of columns that share a page.
    std::vector<qreal> widths;
    for (const auto& c : columns) widths.push_back(c.width * scale);
    std::vector<std::pair<int, int>> bands;   // [first, last) in columns
    // With fit-to-width everything shares one band. Without it, each band takes as many columns as
    // fit on a page.
    if (m_options.fitToPageWidth || columns.empty()) {
        bands.emplace_back(0, static_cast<int>(columns.size()));
    } else {
        int start = 0;
        qreal used = 0;
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            // A column wider than the page is cut to the page width, so it fills a band on its
            // own.
            const qreal w = std::min(widths[i], W);
            widths[i] = w;
            // A new band starts when the next column would overflow the page. The i > start test
            // keeps at least one column in each band, and 0.01 absorbs rounding. With W = 510 and
            // widths 200, 200, 150, the bands are [0,2) and [2,3).
            if (i > start && used + w > W + 0.01) {
                bands.emplace_back(start, i);
                start = i;
                used = 0;
            }
            used += w;
        }
        bands.emplace_back(start, static_cast<int>(columns.size()));
    }

    // Rows that print: the visible ones in the view's order.
    std::vector<int> rows;
    // Rows are taken in model row order, leaving out those the view hides. The paginator's row
    // indices point into this list.
    if (model) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (!m_view->isRowHidden(r)) rows.push_back(r);
        }
    }
    bool hasFooter = false;
    for (const auto& c : columns) {
        // The footer row is indexed by model column, and it prints only when some printed column
        // has a non-empty footer text.
        if (c.modelColumn < m_footerRow.size() && !m_footerRow.at(c.modelColumn).isEmpty()) hasFooter = true;
    }

    // The column titles repeat on every page, the text above the grid takes room
    // on the first page only, and the footer row must follow the last data row.
    TableFlow flow;
    // Later pages start their rows below the title, the gap and the column titles; the first page
    // also leaves room for the text above the grid. rowBottom keeps the page footer clear, and
    // tailHeight is one row when a sums row must follow.
    flow.rowHeight = rowH;
    flow.rowTop = titleH + gap + rowH;
    flow.firstPageRowTop = titleH + beforeH + gap + rowH;
    flow.rowBottom = H - footerH - gap;
    flow.tailHeight = hasFooter ? rowH : 0;
    TablePaginator paginator(pageSize, flow, {m_options.footerText, textFont, footerH});
    // Each band is one page across, and drawPage gets its index as across.
    paginator.setPagesAcross(static_cast<int>(bands.size()));

    // Display values go through the view's styled delegate, so texts print as the grid formats
    // them. A cell with no text that is checked prints "√"; an unchecked one prints nothing.
    auto cellText = [&](int row, int column) {
        const QModelIndex idx = model->index(row, column);
        const QVariant value = model->data(idx, Qt::DisplayRole);
        QString text;
        if (value.isValid()) {
            if (auto* delegate = qobject_cast<QStyledItemDelegate*>(m_view->itemDelegateForIndex(idx)))
                text = delegate->displayText(value, m_view->locale());
            else
                text = value.toString();
        }
        if (text.isEmpty()) {
            const QVariant check = model->data(idx, Qt::CheckStateRole);
            if (check.isValid() && check.toInt() == Qt::Checked) text = QStringLiteral("√");
        }
        return singleLine(text);
    };
    // A model alignment keeps only its horizontal part and is always centred vertically. Without
    // one, numeric display types are right-aligned and everything else is left-aligned.
    auto cellAlign = [&](int row, int column) -> int {
        const QModelIndex idx = model->index(row, column);
        const QVariant a = model->data(idx, Qt::TextAlignmentRole);
        if (a.isValid()) return (a.toInt() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        switch (model->data(idx, Qt::DisplayRole).typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
    };

    const QColor shade(0xE8, 0xE8, 0xE8);
    // Called once per page with the slice of rows and the column band; y runs down from the top of
    // the printable area.
    auto drawPage = [&](PrintedPage& page, const TablePageRows& slice, int across) {
        const auto& band = bands[across];
        auto text = [&](const QRectF& r, const QString& t, const QFont& f, int flags) { page.addText(r, t, f, flags); };
        auto fill = [&](const QRectF& r) { page.addFill(r, shade); };

        qreal y = 0;
        if (titleH > 0) {
            text(QRectF(0, 0, W, titleH), PrintElidedText(titleFont, m_options.title, W), titleFont,
                 Qt::AlignHCenter | Qt::AlignVCenter);
            y = titleH;
        }
        if (slice.firstPage && beforeH > 0) {
            text(QRectF(0, y, W, beforeH), PrintElidedText(textFont, m_options.textBeforeGrid, W), textFont,
                 Qt::AlignLeft | Qt::AlignVCenter);
            y += beforeH;
        }
        y += gap;

        // Column x positions of this band.
        std::vector<qreal> xs{0};
        // Running sums of the band's widths: widths 100 and 150 give xs {0, 100, 250} and a grid
        // width of 250.
        for (int c = band.first; c < band.second; ++c) xs.push_back(xs.back() + widths[c]);
        const qreal gridW = xs.back();
        const qreal gridTop = y;

        auto rowTexts = [&](qreal top, auto&& textOf, auto&& alignOf) {
            for (int c = band.first; c < band.second; ++c) {
                const int k = c - band.first;
                const qreal w = widths[c];
                // Each cell is inset by pad on both sides and its text elided to the inner width.
                // Narrow columns get width 0, which elides to nothing, so no item is added.
                const QRectF r(xs[k] + pad, top, std::max<qreal>(w - 2 * pad, 0), rowH);
                const QString t = gridMeasure.elided(textOf(c), r.width());
                if (!t.isEmpty()) text(r, t, gridFont, alignOf(c));
            }
        };

        // Column titles.
        if (gridW > 0) fill(QRectF(0, y, gridW, rowH));
        rowTexts(y, [&](int c) { return columns[c].title; },
                 [](int) { return int(Qt::AlignHCenter | Qt::AlignVCenter); });
        y += rowH;
        // Collects the y of every horizontal rule: the grid top, below the titles, then below each
        // row.
        std::vector<qreal> rules{gridTop, y};

        for (int r = slice.first; r < slice.end; ++r) {
            const int row = rows[r];
            rowTexts(y, [&](int c) { return cellText(row, columns[c].modelColumn); },
                     [&](int c) { return cellAlign(row, columns[c].modelColumn); });
            y += rowH;
            rules.push_back(y);
        }
        // The sums row prints only on the last page, after the last data row. Texts that parse as
        // numbers are right-aligned.
        if (slice.lastPage && hasFooter) {
            if (gridW > 0) fill(QRectF(0, y, gridW, rowH));
            auto footerOf = [&](int c) {
                const int m = columns[c].modelColumn;
                return m < m_footerRow.size() ? singleLine(m_footerRow.at(m)) : QString();
            };
            rowTexts(y, footerOf, [&](int c) {
                return int((looksNumeric(footerOf(c)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            });
            y += rowH;
            rules.push_back(y);
        }

        // Rules: thin inside, a little stronger round the grid.
        if (gridW > 0) AddTableRules(page, rules, xs, gridW);
    };
    // The paginator is given the number of printing rows; the slices it passes to drawPage index
    // into rows.
    return paginator.layout(static_cast<int>(rows.size()), drawPage);
}

void PreviewGrid(QWidget* parent, QTableView* view, const QString& title, const QString& textBeforeGrid,
                 QPageLayout::Orientation orientation, const QStringList& footerRow)
{
    // All other options keep their defaults: A4, 15 mm margins, a 10 pt grid font and the
    // page-counter footer.
    GridPrintOptions options;
    options.title = title;
    options.textBeforeGrid = textBeforeGrid;
    options.orientation = orientation;
    options.fitToPageWidth = true;
    GridPrinter printer(view, options, footerRow);
    printer.preview(parent);
}

} // namespace ui
