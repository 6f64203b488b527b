// ReportTemplate: the printed form of the expense and income day sheets.
//
// A template is a file in the data folder ("Payout.fr3" for the expense sheet,
// "Income.fr3" for the income sheet); the program carries a default copy of each
// as a resource (":/templates/..."). Users change the files with the template
// designer ("设计打印").
//
// File format: UTF-8 JSON, one object:
//
//   {
//     "format": "quorvanta-report",   // required marker
//     "version": 1,
//     "title": "支出登记单",             // printed centred at the top of every page
//     "titleFont":  {"family": "宋体", "size": 18, "bold": true, "italic": false},
//     "orientation": "portrait",        // or "landscape"; paper is A4
//     "marginMm": 15,                   // all four margins, millimetres
//     "header": {                       // fields under the title, on every page
//       "columns": 3,                   // fields per row (1..6)
//       "font": {"family": "宋体", "size": 10},
//       "fields": [ {"label": "日    期：", "value": "{date}"}, ... ]
//     },
//     "detail": {                       // one row per sheet line
//       "font": {"family": "宋体", "size": 10},
//       "columns": [ {"caption": "支出类型", "field": "recordtype",
//                     "width": 20, "align": "left"}, ... ],
//       "totalCaption": "合计:"         // the total row's caption; "" for no row
//     },
//     "summary": {                      // fields after the lines, last page
//       "columns": 2, "font": {...}, "fields": [ ... ]
//     },
//     "footer": "第&[Page]页 共&[Pages]页"  // bottom of every page
//   }
//
// Column widths are relative: the columns share the page width in proportion.
// "align" is "left", "center" or "right". Missing keys take the defaults above.
//
// Detail fields (the day sheet's line fields): "lineNo" (1, 2, ...),
// "recordtype" (category), "Rmoney" (amount, "0.00"), "BankId" (account),
// "Rdate" (date), "Customer" (person), "remark".
//
// Placeholders in the title, field values, the total caption and the footer:
//   {date} sheet date, {person} the sheet's person, {recorder} who recorded it,
//   {total} total "0.00", {totalUpper} total in capital Chinese numerals,
//   {lineCount} number of lines, {kind} "支出" or "收入", {printDate}
//   {printTime} the moment of printing; unknown placeholders print unchanged.
// "&[Page]" and "&[Pages]" give the page number and page count.
#pragma once
#include "engine/store/Money.h"
#include "ui/kit/GridPrinter.h"

#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <optional>
#include <vector>

namespace ui {

struct ReportFont {
    QString family = QStringLiteral("宋体");
    qreal size = 10;
    bool bold = false;
    bool italic = false;
    QFont toFont() const { return PrintFont(family, size, bold, italic); }
    bool operator==(const ReportFont&) const = default;
};

struct ReportField {
    QString label;
    QString value;   // with placeholders
    bool operator==(const ReportField&) const = default;
};

struct ReportColumn {
    QString caption;
    QString field;   // a detail field name
    qreal width = 10;
    Qt::AlignmentFlag align = Qt::AlignLeft;   // AlignLeft, AlignHCenter or AlignRight
    bool operator==(const ReportColumn&) const = default;
};

struct ReportBand {
    int columns = 3;
    ReportFont font;
    std::vector<ReportField> fields;
    bool operator==(const ReportBand&) const = default;
};

struct ReportTemplate {
    QString title;
    ReportFont titleFont{QStringLiteral("宋体"), 18, true, false};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal marginMm = 15;
    ReportBand header;
    ReportFont detailFont;
    std::vector<ReportColumn> columns;
    QString totalCaption = QStringLiteral("合计:");
    ReportBand summary{2, {}, {}};
    QString footer = QStringLiteral("第&[Page]页 共&[Pages]页");

    bool operator==(const ReportTemplate&) const = default;
};

// The detail fields a column can show: (field name, caption in the designer).
const std::vector<std::pair<QString, QString>>& ReportDetailFields();

QByteArray ReportTemplateToJson(const ReportTemplate& report);
// Nothing, with a reason, when the text is not a template.
std::optional<ReportTemplate> ParseReportTemplate(const QByteArray& json, QString* error = nullptr);

// The default copy carried by the program; nothing for other names.
std::optional<ReportTemplate> BuiltInReportTemplate(const QString& fileName);

struct ReportTemplateLoad {
    bool fileLoaded = false;   // the file existed in the data folder and was read
    bool builtIn = false;      // the report holds the program's default instead
    QString problem;           // why the file was not used, when it existed
    explicit operator bool() const { return fileLoaded; }
};

// Loads fileName from dataFolder into report. When the file is missing or not a
// valid template, the report receives the built-in default of that name (if
// any) and fileLoaded is false, so callers that must see the file itself (the
// day sheets offer printing only when the template file is there) can tell.
ReportTemplateLoad LoadReportTemplate(const QString& fileName, ReportTemplate& report, const QString& dataFolder);
// The same with the program's data folder.
ReportTemplateLoad LoadReportTemplate(const QString& fileName, ReportTemplate& report);
// Writes the template (atomically); false with a reason on failure.
bool SaveReportTemplate(const ReportTemplate& report, const QString& fileName, const QString& dataFolder,
                        QString* error = nullptr);
// Writes the built-in templates into the folder, each once (ShippedFiles.h);
// returns how many were written. Existing files, changed by the user or not,
// are kept, and a template the user deleted does not come back. A file that
// cannot be written puts the reason into error.
int InstallDefaultReportTemplates(const QString& dataFolder, QString* error = nullptr);

// ---- the printed day sheet ----

enum class DaySheetKind { Expense, Income };

struct DaySheetLine {
    QString category;        // recordtype
    engine::Money amount;    // Rmoney
    QString account;         // BankId (the account's short name)
    QString date;            // Rdate, "yyyy-mm-dd"
    QString person;          // Customer
    QString remark;
};

struct DaySheetReport {
    DaySheetKind kind = DaySheetKind::Expense;
    QString date;            // the sheet's date, "yyyy-mm-dd"
    QString person;          // the sheet's person box
    QString recorder;        // the logged-in user who saved it
    std::vector<DaySheetLine> lines;
    engine::Money total() const;
};

// "Payout.fr3" or "Income.fr3".
QString ReportTemplateFileName(DaySheetKind kind);
// A small sheet for the designer's preview.
DaySheetReport SampleDaySheet(DaySheetKind kind);
// The amount in capital numerals as written on vouchers: 1234.5 ->
// "壹仟贰佰叁拾肆元伍角整"; negative amounts start with "负".
QString ChineseCapitalAmount(engine::Money amount);
// Placeholders of the sheet replaced in text.
QString ExpandReportPlaceholders(const QString& text, const DaySheetReport& sheet, const QDateTime& printedAt);
// A line's value of a detail field, as printed.
QString ReportFieldValue(const DaySheetLine& line, int lineNo, const QString& field);

// A day sheet laid out by a template.
class ReportRenderer : public PrintDocument {
public:
    ReportRenderer(ReportTemplate report, DaySheetReport sheet);

    const ReportTemplate& reportTemplate() const { return m_template; }
    const DaySheetReport& sheet() const { return m_sheet; }
    // Fixes the moment printed by {printDate}/{printTime} (tests, previews).
    void setPrintTime(const QDateTime& when) { m_printedAt = when; }

    QPageLayout pageLayout() const override;
    std::vector<PrintedPage> layoutPages(const QPageLayout& layout) const override;
    using PrintDocument::layoutPages;
    QString documentTitle() const override;

private:
    ReportTemplate m_template;
    DaySheetReport m_sheet;
    QDateTime m_printedAt;
};

} // namespace ui
