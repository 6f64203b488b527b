/*
 * Reads, writes and renders the print templates for the expense and income day sheets.
 * ReportTemplateToJson and ParseReportTemplate convert between ReportTemplate and its JSON text;
 * the parser clamps numbers and leaves struct defaults in place for missing keys.
 * LoadReportTemplate and SaveReportTemplate tie that to a plain file name in a data folder, and
 * loading falls back to the copies compiled in as Qt resources. The day-sheet helpers supply what
 * a template can print: placeholder expansion, per-line field values and the amount in capital
 * numerals. ReportRenderer measures the bands and columns once, hands the line count to
 * TablePaginator, and draws each page's slice in its drawPage callback.
 */
#include "ui/kit/ReportTemplate.h"

#include "ui/kit/ShippedFiles.h"

#include "engine/shell/DataFolder.h"
#include "ui/kit/TablePaginator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

// The default templates are compiled into the program (resources/templates.qrc).
// The call keeps the resource object linked in from the static library.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace ui {

namespace {

// The parser rejects any JSON object whose "format" string differs from this marker.
constexpr const char* kFormatMarker = "quorvanta-report";
// Files with a higher "version" are refused; equal or lower versions, or no version at all, are
// read.
constexpr int kFormatVersion = 1;

// These two names are the only ones BuiltInReportTemplate serves and InstallDefaultReportTemplates
// copies; each must exist under ":/templates" in the resource file.
const QStringList& builtInNames()
{
    static const QStringList names = {QStringLiteral("Payout.fr3"), QStringLiteral("Income.fr3")};
    return names;
}

QJsonObject fontToJson(const ReportFont& f)
{
    QJsonObject o;
    o[QStringLiteral("family")] = f.family;
    o[QStringLiteral("size")] = f.size;
    o[QStringLiteral("bold")] = f.bold;
    o[QStringLiteral("italic")] = f.italic;
    return o;
}

// Starts from the caller's font, so a missing or non-object value returns it unchanged and each
// absent key keeps its old value. For example, {"size": 100} keeps the family and flags and clamps
// the size to 72.
ReportFont fontFromJson(const QJsonValue& v, ReportFont font)
{
    if (!v.isObject()) return font;
    const QJsonObject o = v.toObject();
    const QString family = o.value(QStringLiteral("family")).toString().trimmed();
    if (!family.isEmpty()) font.family = family;
    if (o.value(QStringLiteral("size")).isDouble())
        font.size = std::clamp(o.value(QStringLiteral("size")).toDouble(), 4.0, 72.0);
    // toBool with a default keeps the current flag when the key is missing or is not a boolean.
    font.bold = o.value(QStringLiteral("bold")).toBool(font.bold);
    font.italic = o.value(QStringLiteral("italic")).toBool(font.italic);
    return font;
}

// Only the three exact flags are expected; any other value, including combined flags, is written
// as "left".
QString alignName(Qt::AlignmentFlag a)
{
    if (a == Qt::AlignHCenter) return QStringLiteral("center");
    if (a == Qt::AlignRight) return QStringLiteral("right");
    return QStringLiteral("left");
}

// Unknown or missing names read back as left, so a load after a save always yields one of the
// three flags.
Qt::AlignmentFlag alignFromName(const QString& name)
{
    if (name == QLatin1String("center")) return Qt::AlignHCenter;
    if (name == QLatin1String("right")) return Qt::AlignRight;
    return Qt::AlignLeft;
}

QJsonObject bandToJson(const ReportBand& band)
{
    QJsonObject o;
    o[QStringLiteral("columns")] = band.columns;
    o[QStringLiteral("font")] = fontToJson(band.font);
    QJsonArray fields;
    for (const auto& f : band.fields) {
        QJsonObject fo;
        fo[QStringLiteral("label")] = f.label;
        fo[QStringLiteral("value")] = f.value;
        fields.append(fo);
    }
    o[QStringLiteral("fields")] = fields;
    return o;
}

// A band in the file replaces the default band's fields completely: an object without "fields"
// ends up with none. Columns are clamped to 1..6, so 0 becomes 1.
ReportBand bandFromJson(const QJsonValue& v, ReportBand band)
{
    if (!v.isObject()) return band;
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("columns")).isDouble())
        band.columns = std::clamp(o.value(QStringLiteral("columns")).toInt(), 1, 6);
    band.font = fontFromJson(o.value(QStringLiteral("font")), band.font);
    band.fields.clear();
    // A non-object entry becomes a field with empty label and value rather than being skipped, so
    // field positions in the grid stay stable.
    for (const auto& fv : o.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject fo = fv.toObject();
        band.fields.push_back({fo.value(QStringLiteral("label")).toString(), fo.value(QStringLiteral("value")).toString()});
    }
    return band;
}

// All amounts on the sheet go through engine::Money::format, so {total}, the Rmoney cells and the
// total row share one notation.
QString money(engine::Money m)
{
    return QString::fromStdString(m.format());
}

} // namespace

// Each name here has a matching branch in ReportFieldValue; a name added here without one prints
// as an empty cell.
const std::vector<std::pair<QString, QString>>& ReportDetailFields()
{
    static const std::vector<std::pair<QString, QString>> fields = {
        {QStringLiteral("lineNo"), QStringLiteral("序号")},
        {QStringLiteral("recordtype"), QStringLiteral("类型")},
        {QStringLiteral("Rmoney"), QStringLiteral("金额")},
        {QStringLiteral("BankId"), QStringLiteral("帐户")},
        {QStringLiteral("Rdate"), QStringLiteral("日期")},
        {QStringLiteral("Customer"), QStringLiteral("人员")},
        {QStringLiteral("remark"), QStringLiteral("备注")},
    };
    return fields;
}

// Every member is written, even when it holds the default, so a save followed by
// ParseReportTemplate gives back the same template. Any orientation other than Landscape is stored
// as "portrait".
QByteArray ReportTemplateToJson(const ReportTemplate& t)
{
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(kFormatMarker);
    root[QStringLiteral("version")] = kFormatVersion;
    root[QStringLiteral("title")] = t.title;
    root[QStringLiteral("titleFont")] = fontToJson(t.titleFont);
    root[QStringLiteral("orientation")] =
        t.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    root[QStringLiteral("marginMm")] = t.marginMm;
    root[QStringLiteral("header")] = bandToJson(t.header);
    QJsonObject detail;
    detail[QStringLiteral("font")] = fontToJson(t.detailFont);
    QJsonArray columns;
    for (const auto& c : t.columns) {
        QJsonObject co;
        co[QStringLiteral("caption")] = c.caption;
        co[QStringLiteral("field")] = c.field;
        co[QStringLiteral("width")] = c.width;
        co[QStringLiteral("align")] = alignName(c.align);
        columns.append(co);
    }
    detail[QStringLiteral("columns")] = columns;
    detail[QStringLiteral("totalCaption")] = t.totalCaption;
    root[QStringLiteral("detail")] = detail;
    root[QStringLiteral("summary")] = bandToJson(t.summary);
    root[QStringLiteral("footer")] = t.footer;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Each check fails with a user-facing message in *error when error is given. After the checks,
// every missing key keeps the ReportTemplate default and numbers are clamped rather than rejected.
std::optional<ReportTemplate> ParseReportTemplate(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = QStringLiteral("打印模板不是有效的文本格式：%1（位置 %2）").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    // For a JSON array doc.object() is empty, so the combined test below rejects arrays through
    // either condition.
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QStringLiteral("format")).toString() != QLatin1String(kFormatMarker)) {
        if (error) *error = QStringLiteral("文件不是本程序的打印模板。");
        return std::nullopt;
    }
    // A missing version defaults to kFormatVersion and so passes.
    if (root.value(QStringLiteral("version")).toInt(kFormatVersion) > kFormatVersion) {
        if (error) *error = QStringLiteral("打印模板由更新版本的程序保存，无法读取。");
        return std::nullopt;
    }
    ReportTemplate t;
    t.title = root.value(QStringLiteral("title")).toString();
    t.titleFont = fontFromJson(root.value(QStringLiteral("titleFont")), t.titleFont);
    t.orientation = root.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape")
                        ? QPageLayout::Landscape
                        : QPageLayout::Portrait;
    // Non-numeric margins keep the 15 mm default; numbers are clamped to 0..50 mm.
    if (root.value(QStringLiteral("marginMm")).isDouble())
        t.marginMm = std::clamp(root.value(QStringLiteral("marginMm")).toDouble(), 0.0, 50.0);
    t.header = bandFromJson(root.value(QStringLiteral("header")), t.header);
    const QJsonObject detail = root.value(QStringLiteral("detail")).toObject();
    t.detailFont = fontFromJson(detail.value(QStringLiteral("font")), t.detailFont);
    // Columns are taken in file order with no limit on their count; a missing "detail" object
    // yields no columns, so no table is drawn.
    for (const auto& cv : detail.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject co = cv.toObject();
        ReportColumn c;
        c.caption = co.value(QStringLiteral("caption")).toString();
        c.field = co.value(QStringLiteral("field")).toString();
        // Widths are relative weights, clamped to 1..200; a missing width keeps the default 10.
        if (co.value(QStringLiteral("width")).isDouble())
            c.width = std::clamp(co.value(QStringLiteral("width")).toDouble(), 1.0, 200.0);
        c.align = alignFromName(co.value(QStringLiteral("align")).toString());
        t.columns.push_back(c);
    }
    // Only a present key replaces the default caption, so an explicit "" survives and turns the
    // total row off.
    if (detail.contains(QStringLiteral("totalCaption")))
        t.totalCaption = detail.value(QStringLiteral("totalCaption")).toString();
    t.summary = bandFromJson(root.value(QStringLiteral("summary")), t.summary);
    if (root.contains(QStringLiteral("footer"))) t.footer = root.value(QStringLiteral("footer")).toString();
    return t;
}

// Names outside builtInNames are refused before any resource path is built from them.
std::optional<ReportTemplate> BuiltInReportTemplate(const QString& fileName)
{
    if (!builtInNames().contains(fileName)) return std::nullopt;
    // The resources must be registered before the ":/templates" path can be opened.
    initTemplateResources();
    QFile file(QStringLiteral(":/templates/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The compiled-in copy goes through the same parser, so a broken resource yields nothing as
    // well.
    return ParseReportTemplate(file.readAll());
}

// The outcome falls into four cases: file read (fileLoaded), file missing but built-in found
// (builtIn, no problem), file present but unreadable or invalid (problem set, built-in used if
// any), or nothing found, in which case report is left untouched.
ReportTemplateLoad LoadReportTemplate(const QString& fileName, ReportTemplate& report, const QString& dataFolder)
{
    ReportTemplateLoad result;
    // Only a plain file name in the data folder: never a path elsewhere.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName || fileName == QLatin1String("..")) {
        result.problem = QStringLiteral("打印模板文件名不正确：") + fileName;
        return result;
    }
    QFile file(QDir(dataFolder).filePath(fileName));
    if (file.exists()) {
        // An existing file that cannot be opened still falls through to the built-in copy below,
        // with the reason kept in problem.
        if (!file.open(QIODevice::ReadOnly)) {
            result.problem = QStringLiteral("无法读取打印模板：") + file.fileName();
        } else {
            QString error;
            if (auto parsed = ParseReportTemplate(file.readAll(), &error)) {
                report = std::move(*parsed);
                result.fileLoaded = true;
                return result;
            }
            // The parser's message follows the full path on a new line.
            result.problem = file.fileName() + QStringLiteral("\n") + error;
        }
    }
    // Reached both when the file is missing and when it failed; a missing file leaves problem
    // empty.
    if (auto builtIn = BuiltInReportTemplate(fileName)) {
        report = std::move(*builtIn);
        result.builtIn = true;
    }
    return result;
}

ReportTemplateLoad LoadReportTemplate(const QString& fileName, ReportTemplate& report)
{
    return LoadReportTemplate(fileName, report, QString::fromStdString(engine::DefaultDataFolder()));
}

bool SaveReportTemplate(const ReportTemplate& report, const QString& fileName, const QString& dataFolder,
                        QString* error)
{
    // The same plain-name rule as loading, so a template is only ever written inside dataFolder.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName || fileName == QLatin1String("..")) {
        if (error) *error = QStringLiteral("打印模板文件名不正确：") + fileName;
        return false;
    }
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(dataFolder)) {
        if (error) *error = QStringLiteral("无法创建文件夹：") + dataFolder;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the previous template intact.
    QSaveFile file(QDir(dataFolder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    file.write(ReportTemplateToJson(report));
    // A failed write makes commit fail as well, so the single check covers both steps.
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

int InstallDefaultReportTemplates(const QString& dataFolder, QString* error)
{
    // Registers the resources before InstallShippedFiles reads from ":/templates".
    initTemplateResources();
    return InstallShippedFiles(dataFolder, QStringLiteral(":/templates"), builtInNames(), QString(), error);
}

// ---- day sheet --------------------------------------------------------------

engine::Money DaySheetReport::total() const
{
    // Starts from a default-constructed Money and adds every line's amount in order.
    engine::Money sum;
    for (const auto& line : lines) sum += line.amount;
    return sum;
}

QString ReportTemplateFileName(DaySheetKind kind)
{
    // Any kind other than Expense maps to the income template.
    return kind == DaySheetKind::Expense ? QStringLiteral("Payout.fr3") : QStringLiteral("Income.fr3");
}

// Fixed content, independent of stored data, so the designer's preview looks the same every time;
// the expense sample has three lines and the income sample two.
DaySheetReport SampleDaySheet(DaySheetKind kind)
{
    DaySheetReport s;
    s.kind = kind;
    s.date = QStringLiteral("2009-03-18");
    s.person = QStringLiteral("张丽");
    s.recorder = QStringLiteral("张丽");
    if (kind == DaySheetKind::Expense) {
        s.lines = {
            {QStringLiteral("餐饮"), engine::Money::fromUnits(356000), QStringLiteral("现金"), s.date, s.person, QStringLiteral("午餐")},
            {QStringLiteral("交通费"), engine::Money::fromUnits(120000), QStringLiteral("交通卡"), s.date, s.person, QString()},
            {QStringLiteral("日用品"), engine::Money::fromUnits(1288000), QStringLiteral("工资卡"), s.date, QStringLiteral("王刚"), QStringLiteral("超市")},
        };
    } else {
        s.lines = {
            {QStringLiteral("工资"), engine::Money::fromUnits(52000000), QStringLiteral("工资卡"), s.date, s.person, QStringLiteral("三月工资")},
            {QStringLiteral("利息"), engine::Money::fromUnits(125600), QStringLiteral("存折"), s.date, s.person, QString()},
        };
    }
    return s;
}

// Converts the yuan part digit by digit, then appends jiao and fen. Example: an amount whose value
// in hundredths is 123450 gives yuan 1234, jiao 5, fen 0; the loop builds 壹仟贰佰叁拾肆, then 元, 伍角 and
// 整.
QString ChineseCapitalAmount(engine::Money amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("兆"),
                                     QStringLiteral("万兆")};
    // Rounds to two decimals and divides the units by 100 to get hundredths; the remaining code
    // splits that value into yuan, jiao and fen.
    std::int64_t cents = amount.roundTo(2).units() / 100;
    if (cents == 0) return QStringLiteral("零元整");
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    const std::int64_t yuan = cents / 100;
    const int jiao = static_cast<int>((cents / 10) % 10);
    const int fen = static_cast<int>(cents % 10);

    QString out = negative ? QStringLiteral("负") : QString();
    if (yuan > 0) {
        const QString text = QString::number(yuan);
        const int len = text.size();
        bool zeroPending = false;
        bool groupHasDigit = false;
        QString words;
        // Digits are read from the left; pos counts places from the right, so pos % 4 picks 拾/佰/仟
        // and pos / 4 picks the group word. A run of zeros yields one 零, and only when a non-zero
        // digit follows: 1005 gives 壹仟零伍 and 10000 gives 壹万.
        for (int i = 0; i < len; ++i) {
            const int pos = len - 1 - i;
            const int d = text.at(i).digitValue();
            if (d == 0) {
                zeroPending = true;
            } else {
                if (zeroPending && !words.isEmpty()) words += digits.at(0);
                zeroPending = false;
                words += digits.at(d) + units[pos % 4];
                groupHasDigit = true;
            }
            // At the end of each group of four the group word is added only when the group held a
            // non-zero digit, so in 100000000 the empty 万 group is skipped and only 亿 appears.
            if (pos % 4 == 0) {
                if (groupHasDigit && pos > 0) words += groups[std::min(pos / 4, 4)];
                groupHasDigit = false;
            }
        }
        out += words + QStringLiteral("元");
    }
    // Whole amounts end in 整; for example 10.05 yields 壹拾元零伍分, where 零 stands for the missing jiao
    // only because a yuan part precedes it.
    if (jiao == 0 && fen == 0) return out + QStringLiteral("整");
    if (jiao > 0) out += digits.at(jiao) + QStringLiteral("角");
    else if (yuan > 0) out += digits.at(0);
    if (fen > 0) out += digits.at(fen) + QStringLiteral("分");
    else out += QStringLiteral("整");
    return out;
}

// Copies the text between matches and replaces each {name} with a value from the sheet or the
// print time. Unknown names are copied unchanged with their braces, and "&[Page]" does not match
// the pattern, so it passes through too.
QString ExpandReportPlaceholders(const QString& text, const DaySheetReport& sheet, const QDateTime& printedAt)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        if (name == QLatin1String("date")) out += sheet.date;
        else if (name == QLatin1String("person")) out += sheet.person;
        else if (name == QLatin1String("recorder")) out += sheet.recorder;
        else if (name == QLatin1String("total")) out += money(sheet.total());
        else if (name == QLatin1String("totalUpper")) out += ChineseCapitalAmount(sheet.total());
        else if (name == QLatin1String("lineCount")) out += QString::number(sheet.lines.size());
        else if (name == QLatin1String("kind"))
            out += sheet.kind == DaySheetKind::Expense ? QStringLiteral("支出") : QStringLiteral("收入");
        else if (name == QLatin1String("printDate")) out += printedAt.toString(QStringLiteral("yyyy-MM-dd"));
        else if (name == QLatin1String("printTime")) out += printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else out += m.captured(0);
    }
    // Appends the text after the last match, or the whole text when nothing matched.
    out += text.mid(last);
    return out;
}

// lineNo is supplied by the caller (the renderer passes index + 1), and text fields are trimmed.
// Unknown field names give an empty string, which the renderer skips, leaving a blank cell.
QString ReportFieldValue(const DaySheetLine& line, int lineNo, const QString& field)
{
    if (field == QLatin1String("lineNo")) return QString::number(lineNo);
    if (field == QLatin1String("recordtype")) return line.category.trimmed();
    if (field == QLatin1String("Rmoney")) return money(line.amount);
    if (field == QLatin1String("BankId")) return line.account.trimmed();
    if (field == QLatin1String("Rdate")) return line.date.trimmed();
    if (field == QLatin1String("Customer")) return line.person.trimmed();
    if (field == QLatin1String("remark")) return line.remark.trimmed();
    return {};
}

// ---- rendering --------------------------------------------------------------

ReportRenderer::ReportRenderer(ReportTemplate report, DaySheetReport sheet)
    : m_template(std::move(report)), m_sheet(std::move(sheet)), m_printedAt(QDateTime::currentDateTime())
{
}

// A4 paper in the template's orientation, with the same margin on all four sides in millimetres.
QPageLayout ReportRenderer::pageLayout() const
{
    const qreal m = m_template.marginMm;
    return QPageLayout(QPageSize(QPageSize::A4), m_template.orientation, QMarginsF(m, m, m, m),
                       QPageLayout::Millimeter);
}

// Uses the expanded title; when it is blank after trimming, the name falls back to a fixed name
// chosen by the sheet's kind.
QString ReportRenderer::documentTitle() const
{
    const QString title = ExpandReportPlaceholders(m_template.title, m_sheet, m_printedAt).trimmed();
    if (!title.isEmpty()) return title;
    return m_sheet.kind == DaySheetKind::Expense ? QStringLiteral("支出登记单") : QStringLiteral("收入登记单");
}

// All positions are in points inside the paint rectangle. Band heights and column edges are
// computed once, TablePaginator decides which lines go on each page, and drawPage draws one page
// from its slice.
std::vector<PrintedPage> ReportRenderer::layoutPages(const QPageLayout& layout) const
{
    const ReportTemplate& t = m_template;
    const QSizeF pageSize = layout.paintRect(QPageLayout::Point).size();
    const qreal W = pageSize.width();
    const qreal H = pageSize.height();
    auto expand = [&](const QString& s) { return ExpandReportPlaceholders(s, m_sheet, m_printedAt); };

    const QFont titleFont = t.titleFont.toFont();
    const QFont headerFont = t.header.font.toFont();
    const QFont detailFont = t.detailFont.toFont();
    const QFont summaryFont = t.summary.font.toFont();
    const QFont footerFont = t.header.font.toFont();
    const PrintMeasure detailMeasure(detailFont);
    const qreal pad = 3;
    const QString title = expand(t.title);
    // An empty title takes no height, so the header band starts at the top of the page.
    const qreal titleH = title.trimmed().isEmpty() ? 0 : PrintLineHeight(titleFont) + 10;
    const qreal headerRowH = PrintLineHeight(headerFont) + 6;
    const int headerCols = std::max(1, t.header.columns);
    // Rounds up: 5 fields in 3 columns need 2 rows; no fields need 0 rows.
    const int headerRows = static_cast<int>((t.header.fields.size() + headerCols - 1) / headerCols);
    const qreal rowH = PrintLineHeight(detailFont) + 2 * pad;
    const qreal summaryRowH = PrintLineHeight(summaryFont) + 6;
    const int summaryCols = std::max(1, t.summary.columns);
    const int summaryRows = static_cast<int>((t.summary.fields.size() + summaryCols - 1) / summaryCols);
    const qreal footerH = t.footer.isEmpty() ? 0 : PrintLineHeight(footerFont) + 6;
    const qreal gap = 6;
    const bool totalRow = !t.totalCaption.isEmpty();

    // Columns share the page width in proportion to their widths.
    qreal weights = 0;
    for (const auto& c : t.columns) weights += c.width;
    std::vector<qreal> xs{0};
    // xs holds the column edges. Weights 20, 10, 10 on a 480 pt wide page give edges 0, 240, 360,
    // 480. If every weight is 0, every edge stays at 0.
    for (const auto& c : t.columns) xs.push_back(xs.back() + (weights > 0 ? W * c.width / weights : 0));
    const bool hasColumns = !t.columns.empty();

    // With header rows, tableTop ends up a full gap below them (half here, half on the next line);
    // without header rows only half a gap is left. Example: titleH 0 and two 20 pt header rows
    // give bandTop 43 and tableTop 46.
    const qreal bandTop = titleH + headerRows * headerRowH + (headerRows > 0 ? gap : 0) / 2;
    const qreal tableTop = bandTop + gap / 2;
    const qreal bottom = H - footerH - gap;
    // tailH is the height the total row and summary take below the last line; it is given to the
    // paginator so they can stay on the last line's page.
    const qreal tailH = (totalRow && hasColumns ? rowH : 0) + (summaryRows > 0 ? gap + summaryRows * summaryRowH : 0);
    const qreal headRowH = hasColumns ? rowH : 0;

    // The heading repeats on every page; the total row and the summary follow the
    // last line on its page.
    TableFlow flow;
    flow.rowHeight = rowH;
    // Lines start under the column heading; the first page uses the same top as the following
    // ones.
    flow.firstPageRowTop = flow.rowTop = tableTop + headRowH;
    flow.rowBottom = bottom;
    flow.tailHeight = tailH;
    const TablePaginator paginator(pageSize, flow, {expand(t.footer), footerFont, footerH});

    const QColor shade(0xE8, 0xE8, 0xE8);
    // Called once per page with the range slice.first to slice.end of sheet lines; lastPage
    // decides whether the total row and summary are drawn.
    auto drawPage = [&](PrintedPage& page, const TablePageRows& slice, int) {
        const bool lastPage = slice.lastPage;
        auto text = [&](const QRectF& r, const QString& s, const QFont& f, int flags) {
            // Detail cells are elided through detailMeasure, built once from the detail font;
            // other fonts measure each string. Text that elides to nothing is not added to the
            // page.
            const QString shown = f == detailFont ? detailMeasure.elided(s, r.width()) : PrintElidedText(f, s, r.width());
            if (!shown.isEmpty()) page.addText(r, shown, f, flags);
        };
        auto line = [&](QPointF a, QPointF b, qreal width) { page.addLine(a, b, width); };
        auto fill = [&](const QRectF& r) { page.addFill(r, shade); };
        // Lays the band's fields row by row, cols per row, each cell an equal share of the width,
        // less 4 pt between cells; each value is expanded and printed after its label.
        auto fields = [&](const ReportBand& band, int cols, qreal top, qreal rowHeight, const QFont& font) {
            const qreal cellW = W / cols;
            for (std::size_t i = 0; i < band.fields.size(); ++i) {
                const int r = static_cast<int>(i) / cols;
                const int c = static_cast<int>(i) % cols;
                const auto& f = band.fields[i];
                text(QRectF(c * cellW, top + r * rowHeight, cellW - 4, rowHeight), f.label + expand(f.value), font,
                     Qt::AlignLeft | Qt::AlignVCenter);
            }
        };

        // Title with a double rule under it, as on a printed voucher.
        if (titleH > 0) {
            text(QRectF(0, 0, W, titleH - 6), title, titleFont, Qt::AlignHCenter | Qt::AlignVCenter);
            // The rules extend 12 pt beyond each end of the title text but never exceed the page
            // width.
            const qreal tw = std::min(W, PrintTextWidth(titleFont, title) + 24);
            const qreal x0 = (W - tw) / 2;
            line(QPointF(x0, titleH - 5), QPointF(x0 + tw, titleH - 5), 0.8);
            line(QPointF(x0, titleH - 3), QPointF(x0 + tw, titleH - 3), 0.8);
        }
        fields(t.header, headerCols, titleH, headerRowH, headerFont);

        qreal y = tableTop;
        std::vector<qreal> rules;
        if (hasColumns) {
            // rules collects the y position of every horizontal line, from the heading's top to
            // the last row's bottom, for AddTableRules.
            rules.push_back(y);
            fill(QRectF(0, y, W, rowH));
            for (std::size_t c = 0; c < t.columns.size(); ++c)
                text(QRectF(xs[c] + pad, y, xs[c + 1] - xs[c] - 2 * pad, rowH), t.columns[c].caption, detailFont,
                     Qt::AlignHCenter | Qt::AlignVCenter);
            y += rowH;
            rules.push_back(y);
            // i is the index into the sheet's lines, so line numbers keep counting across pages.
            for (int i = slice.first; i < slice.end; ++i) {
                const auto& ln = m_sheet.lines[i];
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    const auto& col = t.columns[c];
                    text(QRectF(xs[c] + pad, y, xs[c + 1] - xs[c] - 2 * pad, rowH),
                         ReportFieldValue(ln, i + 1, col.field), detailFont, col.align | Qt::AlignVCenter);
                }
                y += rowH;
                rules.push_back(y);
            }
            // The total row: the caption spans the columns before the first amount
            // column, the total stands under every amount column.
            qreal totalTop = -1;
            std::size_t spanEnd = 0;
            // The total row exists only on the last page and only when the caption is non-empty.
            if (lastPage && totalRow) {
                totalTop = y;
                std::size_t firstAmount = t.columns.size();
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    if (t.columns[c].field == QLatin1String("Rmoney")) {
                        firstAmount = c;
                        break;
                    }
                }
                // When the first amount column is column 0, the caption goes into column 1 alone;
                // with just one column there is no room and no caption is drawn.
                const std::size_t captionFrom = firstAmount == 0 ? 1 : 0;
                const std::size_t captionTo = firstAmount == 0 ? std::min<std::size_t>(2, t.columns.size())
                                                               : firstAmount;
                if (captionFrom < captionTo) {
                    text(QRectF(xs[captionFrom] + pad, y, xs[captionTo] - xs[captionFrom] - 2 * pad, rowH),
                         expand(t.totalCaption), detailFont, Qt::AlignLeft | Qt::AlignVCenter);
                    // spanEnd stays 0 unless the caption starts at the left edge. For example,
                    // columns lineNo, recordtype, Rmoney put the caption across columns 0 and 1
                    // and set spanEnd to 2.
                    if (captionFrom == 0) spanEnd = captionTo;
                }
                for (std::size_t c = 0; c < t.columns.size(); ++c) {
                    if (t.columns[c].field != QLatin1String("Rmoney")) continue;
                    text(QRectF(xs[c] + pad, y, xs[c + 1] - xs[c] - 2 * pad, rowH), money(m_sheet.total()),
                         detailFont, t.columns[c].align | Qt::AlignVCenter);
                }
                // firstAmount equal to the column count means the search found no Rmoney column.
                if (firstAmount == t.columns.size()) {
                    // No amount column: the total goes at the right end of the row.
                    text(QRectF(W / 2, y, W / 2 - pad, rowH), money(m_sheet.total()), detailFont,
                         Qt::AlignRight | Qt::AlignVCenter);
                    spanEnd = t.columns.size();
                }
                y += rowH;
                rules.push_back(y);
            }
            // Inside the caption's span the column rules stop above the total row.
            AddTableRules(page, rules, xs, W, spanEnd, totalTop);
        }
        // The summary starts one gap below the last row drawn, which is the total row when there
        // is one.
        if (lastPage && summaryRows > 0) {
            y += gap;
            fields(t.summary, summaryCols, y, summaryRowH, summaryFont);
        }
    };
    // The paginator receives only the line count; drawPage reads the lines from m_sheet by index.
    return paginator.layout(static_cast<int>(m_sheet.lines.size()), drawPage);
}

} // namespace ui
