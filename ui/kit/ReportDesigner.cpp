/*
 * Edits a day-sheet report template in a tabbed dialog beside a live page preview. The constructor
 * loads the template into m_template, builds every widget, then fillWidgets copies the template
 * into the widgets while m_filling is set. Any later widget edit calls changed(), which rebuilds
 * m_template from the widgets with readWidgets and redraws through updatePreview and
 * ReportRenderer. The row buttons and moveRow first read the widgets, then change m_template
 * directly and refill the affected table. save writes m_template to its file, reject runs through
 * confirmClose, and RunReportDesigner either runs the dialog modally or passes it to the static
 * exec hook.
 */
#include "ui/kit/ReportDesigner.h"

#include "ui/kit/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// One function-local hook is shared by every designer. It starts empty, so RunReportDesigner calls
// exec() until setExecHook installs a function.
ReportDesigner::ExecHook& execHook()
{
    static ReportDesigner::ExecHook hook;
    return hook;
}

// The order 0 left, 1 centre, 2 right must match alignIndex and alignAt, because the alignment
// combo stores only the index.
const QStringList& alignNames()
{
    static const QStringList names = {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    return names;
}

// Only exact AlignHCenter or AlignRight get their own index. Any other flag, for example
// AlignJustify, shows as 左对齐.
int alignIndex(Qt::AlignmentFlag a)
{
    if (a == Qt::AlignHCenter) return 1;
    if (a == Qt::AlignRight) return 2;
    return 0;
}

// Any index other than 1 or 2 gives AlignLeft. That includes -1, which a combo reports when
// nothing is selected.
Qt::AlignmentFlag alignAt(int index)
{
    if (index == 1) return Qt::AlignHCenter;
    if (index == 2) return Qt::AlignRight;
    return Qt::AlignLeft;
}

} // namespace

// The preview pane: one page of the report drawn as a sheet of paper, scaled to
// the pane.
class ReportPagePreview : public QWidget {
public:
    // The minimum size keeps the scale in paintEvent positive at every allowed pane size.
    explicit ReportPagePreview(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewPane"));
        setMinimumSize(320, 360);
    }
    // Keeps its own copies of the page and the layout and schedules a repaint.
    void setPage(const PrintedPage& page, const QPageLayout& layout)
    {
        m_page = page;
        m_layout = layout;
        update();
    }
    const PrintedPage& page() const { return m_page; }

protected:
    // Draws a grey backdrop, then a shadow offset by 4 px, then the white sheet scaled to fit
    // inside a 14 px border. The page content is drawn last, in points multiplied by the same
    // scale.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x86, 0x8C));
        const QRectF full = m_layout.fullRect(QPageLayout::Point);
        const QRectF paint = m_layout.paintRect(QPageLayout::Point);
        // A default QPageLayout, as held before the first setPage, has an empty rect, so only the
        // grey backdrop is painted.
        if (full.isEmpty()) return;
        const qreal margin = 14;
        // Both axes must fit. For A4 portrait (about 595×842 pt) in a 600×700 pane, width gives
        // (600−28)/595≈0.96 and height gives (700−28)/842≈0.80. The result is 0.80, so the sheet
        // is about 475×672 and is centred at x≈62, y=14.
        const qreal scale = std::min((width() - 2 * margin) / full.width(), (height() - 2 * margin) / full.height());
        if (scale <= 0) return;
        const QSizeF sheet = full.size() * scale;
        const QPointF origin((width() - sheet.width()) / 2, (height() - sheet.height()) / 2);
        // The shadow is filled before the sheet, so only a 4 px strip of it stays visible to the
        // right and below.
        painter.fillRect(QRectF(origin + QPointF(4, 4), sheet), QColor(0x50, 0x50, 0x50));
        painter.fillRect(QRectF(origin, sheet), Qt::white);
        // Moves the origin to the scaled top-left of the printable area, so PaintPrintedPage draws
        // relative to the margins, not the paper edge.
        painter.translate(origin + paint.topLeft() * scale);
        PaintPrintedPage(painter, m_page, scale);
    }

private:
    PrintedPage m_page;
    QPageLayout m_layout;
};

// Affects every later RunReportDesigner call. Passing an empty function brings back the modal
// exec().
void ReportDesigner::setExecHook(ExecHook hook)
{
    execHook() = std::move(hook);
}

// Order matters here: the sheet and template are ready before the tabs are built, fillWidgets runs
// only after every widget pointer is set, and the load warning comes last on the finished dialog.
ReportDesigner::ReportDesigner(const QString& fileName, const QString& dataFolder,
                               std::optional<DaySheetReport> previewSheet, QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("设计打印 - ") + fileName);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // Only "Income.fr3", in any letter case, selects the income sample; every other file name gets
    // the expense sample. The kind is used only when no preview sheet is passed.
    const DaySheetKind kind =
        fileName.compare(QStringLiteral("Income.fr3"), Qt::CaseInsensitive) == 0 ? DaySheetKind::Income : DaySheetKind::Expense;
    m_sheet = previewSheet ? *previewSheet : SampleDaySheet(kind);

    // A missing or unreadable file still leaves a usable template in m_template. Only a non-empty
    // load.problem is reported, at the end of the constructor.
    const ReportTemplateLoad load = LoadReportTemplate(fileName, m_template, dataFolder);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("designerTabs"));
    tabs->addTab(makePageTab(), QStringLiteral("页面"));
    // makeBandTab assigns m_headerTable and m_headerColumns through its reference parameters. The
    // summary tab fills its members the same way.
    tabs->addTab(makeBandTab(m_headerTable, m_headerColumns, m_headerFont, QStringLiteral("header")),
                 QStringLiteral("表头"));
    tabs->addTab(makeDetailTab(), QStringLiteral("明细"));
    tabs->addTab(makeBandTab(m_summaryTable, m_summaryColumns, m_summaryFont, QStringLiteral("summary")),
                 QStringLiteral("表尾"));

    // updatePreview returns early while m_preview is null, so nothing can draw before this point.
    m_preview = new ReportPagePreview(this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_prevPage = new QToolButton(this);
    m_prevPage->setText(QStringLiteral("上一页"));
    m_prevPage->setObjectName(QStringLiteral("prevPageButton"));
    m_nextPage = new QToolButton(this);
    m_nextPage->setText(QStringLiteral("下一页"));
    m_nextPage->setObjectName(QStringLiteral("nextPageButton"));
    connect(m_prevPage, &QToolButton::clicked, this, [this] {
        // Clamped at page 0, so pressing repeatedly on the first page does nothing.
        m_page = std::max(0, m_page - 1);
        updatePreview();
    });
    connect(m_nextPage, &QToolButton::clicked, this, [this] {
        // previewPageCount lays out every page again. With zero pages this yields −1, which
        // updatePreview clamps back to 0.
        m_page = std::min(previewPageCount() - 1, m_page + 1);
        updatePreview();
    });
    auto* previewBox = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new QHBoxLayout;
    nav->addWidget(new QLabel(QStringLiteral("预览："), previewBox));
    nav->addStretch(1);
    nav->addWidget(m_prevPage);
    nav->addWidget(m_pageLabel);
    nav->addWidget(m_nextPage);
    previewLayout->addLayout(nav);
    previewLayout->addWidget(m_preview, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs);
    splitter->addWidget(previewBox);
    // The tabs keep their width when the dialog is resized, and all extra width goes to the
    // preview.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({560, 520});

    auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* preview = new QPushButton(QStringLiteral("打印预览(&V)"), this);
    preview->setObjectName(QStringLiteral("previewButton"));
    auto* defaults = new QPushButton(QStringLiteral("恢复默认"), this);
    defaults->setObjectName(QStringLiteral("defaultsButton"));
    // 恢复默认 is enabled only when a built-in template exists for this file name.
    defaults->setEnabled(BuiltInReportTemplate(fileName).has_value());
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    // The widgets are read first, so the preview shows unsaved edits. The file on disk plays no
    // part here.
    connect(preview, &QPushButton::clicked, this, [this] {
        readWidgets();
        ReportRenderer(m_template, m_sheet).preview(this);
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        // setReportTemplate marks the dialog modified, so closing afterwards asks whether to save.
        if (auto builtIn = BuiltInReportTemplate(m_fileName)) setReportTemplate(*builtIn);
    });
    // Closing goes through the reject override, so unsaved changes are asked about.
    connect(close, &QPushButton::clicked, this, &ReportDesigner::reject);

    auto* buttons = new QHBoxLayout;
    // Shows the full target path in native separators; the text can be selected and copied.
    auto* where = new QLabel(QDir::toNativeSeparators(filePath()), this);
    where->setObjectName(QStringLiteral("fileLabel"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(where, 1);
    buttons->addWidget(save);
    buttons->addWidget(preview);
    buttons->addWidget(defaults);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Copies the loaded template into the widgets and draws the first preview page.
    fillWidgets();
    resize(1120, 720);

    // The editor still opens, holding the defaults; the warning adds the reason the file could not
    // be read.
    if (!load.problem.isEmpty()) {
        MessageService::warning(this, QStringLiteral("打印模板无法读取，已载入默认模板：\n") + load.problem);
    }
}

ReportDesigner::~ReportDesigner() = default;

QString ReportDesigner::filePath() const
{
    return QDir(m_dataFolder).filePath(m_fileName);
}

// Builds one font row. Each widget gets an object name built from name, and each of the four
// widgets reports edits through changed().
QWidget* ReportDesigner::makeFontEditor(FontEditor& editor, const QString& name)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    editor.family = new QComboBox(box);
    editor.family->setEditable(true);
    editor.family->setObjectName(name + QStringLiteral("Family"));
    QStringList families = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体_GB2312"),
                            QStringLiteral("仿宋_GB2312")};
    // The four preset families stay at the top. System families are appended once, skipping names
    // already listed.
    for (const auto& f : QFontDatabase::families()) {
        if (!families.contains(f)) families << f;
    }
    editor.family->addItems(families);
    editor.family->setMinimumContentsLength(10);
    editor.size = new QDoubleSpinBox(box);
    editor.size->setObjectName(name + QStringLiteral("Size"));
    // QDoubleSpinBox clamps values set from outside this range. A stored size of 80 shows as 72,
    // and the next readWidgets writes 72 back.
    editor.size->setRange(4, 72);
    editor.size->setDecimals(1);
    editor.size->setSuffix(QStringLiteral(" 磅"));
    editor.bold = new QCheckBox(QStringLiteral("粗体"), box);
    editor.bold->setObjectName(name + QStringLiteral("Bold"));
    editor.italic = new QCheckBox(QStringLiteral("斜体"), box);
    editor.italic->setObjectName(name + QStringLiteral("Italic"));
    row->addWidget(editor.family, 1);
    row->addWidget(editor.size);
    row->addWidget(editor.bold);
    row->addWidget(editor.italic);
    // These signals also fire while fillWidgets sets values; changed() ignores them then because
    // m_filling is true.
    connect(editor.family, &QComboBox::currentTextChanged, this, &ReportDesigner::changed);
    connect(editor.size, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::changed);
    connect(editor.bold, &QCheckBox::toggled, this, &ReportDesigner::changed);
    connect(editor.italic, &QCheckBox::toggled, this, &ReportDesigner::changed);
    return box;
}

QWidget* ReportDesigner::makePageTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_title = new QLineEdit(page);
    m_title->setObjectName(QStringLiteral("titleEdit"));
    connect(m_title, &QLineEdit::textChanged, this, &ReportDesigner::changed);
    form->addRow(QStringLiteral("标题："), m_title);
    form->addRow(QStringLiteral("标题字体："), makeFontEditor(m_titleFont, QStringLiteral("titleFont")));
    m_orientation = new QComboBox(page);
    m_orientation->setObjectName(QStringLiteral("orientationCombo"));
    // Index 0 is portrait and 1 is landscape, as fillWidgets and readWidgets assume.
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &ReportDesigner::changed);
    form->addRow(QStringLiteral("纸张方向："), m_orientation);
    m_margin = new QDoubleSpinBox(page);
    m_margin->setObjectName(QStringLiteral("marginSpin"));
    // Margins are limited to 0–50 mm, with one decimal.
    m_margin->setRange(0, 50);
    m_margin->setDecimals(1);
    m_margin->setSuffix(QStringLiteral(" 毫米"));
    connect(m_margin, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::changed);
    form->addRow(QStringLiteral("页边距："), m_margin);
    m_footer = new QLineEdit(page);
    m_footer->setObjectName(QStringLiteral("footerEdit"));
    connect(m_footer, &QLineEdit::textChanged, this, &ReportDesigner::changed);
    form->addRow(QStringLiteral("页脚："), m_footer);
    // This is help text only: the designer stores these tokens in the template unchanged.
    auto* help = new QLabel(QStringLiteral(
                                "标题、字段内容、合计标题和页脚中可用：\n"
                                "{date} 日期　{person} 人员　{recorder} 制单人\n"
                                "{total} 合计金额　{totalUpper} 金额大写　{lineCount} 笔数\n"
                                "{kind} 支出/收入　{printDate} 打印日期　{printTime} 打印时间\n"
                                "&[Page] 页码　&[Pages] 总页数"),
                            page);
    help->setObjectName(QStringLiteral("placeholderHelp"));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #505050;"));
    form->addRow(help);
    return page;
}

// Creates 增加, 删除, 上移 and 下移 for one table. Every button uses the same lambda, which tells the
// actions apart by the object-name suffix.
QWidget* ReportDesigner::makeRowButtons(QTableWidget* table, const QString& name)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The texts are UTF-8 literals, which is why they are converted with fromUtf8 while the
    // suffixes use fromLatin1.
    const struct {
        const char* text;
        const char* suffix;
    } buttons[] = {{"增加", "AddButton"}, {"删除", "RemoveButton"}, {"上移", "UpButton"}, {"下移", "DownButton"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), box);
        button->setObjectName(name + QString::fromLatin1(b.suffix));
        row->addWidget(button);
        const QString suffix = QString::fromLatin1(b.suffix);
        connect(button, &QPushButton::clicked, this, [this, table, suffix] {
            // Cell edits are copied into m_template first, because each branch below refills the
            // table from m_template and would otherwise drop them.
            readWidgets();
            const int current = table->currentRow();
            if (suffix == QLatin1String("AddButton")) {
                if (table == m_columnTable) {
                    // A new column starts with the remark field, relative width 10 and left
                    // alignment.
                    m_template.columns.push_back({QStringLiteral("新列"), QStringLiteral("remark"), 10, Qt::AlignLeft});
                    fillColumnTable();
                } else {
                    // Any table other than the column and header tables is treated as the summary
                    // table.
                    auto& fields = table == m_headerTable ? m_template.header.fields : m_template.summary.fields;
                    fields.push_back({QStringLiteral("新字段："), QString()});
                    fillFieldTable(table, fields);
                }
                // Selects the newly added last row.
                table->setCurrentCell(table->rowCount() - 1, 0);
                changed();
            } else if (suffix == QLatin1String("RemoveButton")) {
                // With no selection the last row is removed; with 3 rows and no selection, row 2
                // goes. An empty table returns without marking a change.
                const int row = current >= 0 ? current : table->rowCount() - 1;
                if (row < 0) return;
                if (table == m_columnTable) {
                    m_template.columns.erase(m_template.columns.begin() + row);
                    fillColumnTable();
                } else {
                    auto& fields = table == m_headerTable ? m_template.header.fields : m_template.summary.fields;
                    fields.erase(fields.begin() + row);
                    fillFieldTable(table, fields);
                }
                // The selection stays at the same index when possible. Removing row 2 of 3 leaves
                // 2 rows and selects row 1.
                if (table->rowCount() > 0) table->setCurrentCell(std::min(row, table->rowCount() - 1), 0);
                changed();
            } else {
                // moveRow calls changed() itself, so this branch does not.
                moveRow(table, suffix == QLatin1String("UpButton") ? -1 : 1);
            }
        });
    }
    row->addStretch(1);
    return box;
}

// The header and summary tabs share this builder. The created spin box and table are handed back
// through the reference parameters.
QWidget* ReportDesigner::makeBandTab(QTableWidget*& table, QSpinBox*& columns, FontEditor& font, const QString& name)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    columns = new QSpinBox(page);
    columns->setObjectName(name + QStringLiteral("ColumnsSpin"));
    // Between 1 and 6 fields per printed row.
    columns->setRange(1, 6);
    connect(columns, &QSpinBox::valueChanged, this, &ReportDesigner::changed);
    form->addRow(QStringLiteral("每行字段数："), columns);
    form->addRow(QStringLiteral("字体："), makeFontEditor(font, name + QStringLiteral("Font")));
    layout->addLayout(form);
    // Both columns are plain editable items, so any cell edit arrives through itemChanged.
    table = new QTableWidget(0, 2, page);
    table->setObjectName(name + QStringLiteral("Table"));
    table->setHorizontalHeaderLabels({QStringLiteral("标签"), QStringLiteral("内容")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 160);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(table, &QTableWidget::itemChanged, this, &ReportDesigner::changed);
    layout->addWidget(table, 1);
    layout->addWidget(makeRowButtons(table, name));
    return page;
}

QWidget* ReportDesigner::makeDetailTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("字体："), makeFontEditor(m_detailFont, QStringLiteral("detailFont")));
    m_totalCaption = new QLineEdit(page);
    m_totalCaption->setObjectName(QStringLiteral("totalCaptionEdit"));
    // Leaving the caption empty means no total row is printed.
    m_totalCaption->setPlaceholderText(QStringLiteral("留空则不打印合计行"));
    connect(m_totalCaption, &QLineEdit::textChanged, this, &ReportDesigner::changed);
    form->addRow(QStringLiteral("合计行标题："), m_totalCaption);
    layout->addLayout(form);
    // Only the caption column holds plain items. Field, width and alignment are cell widgets that
    // addColumnRow creates.
    m_columnTable = new QTableWidget(0, 4, page);
    m_columnTable->setObjectName(QStringLiteral("columnsTable"));
    m_columnTable->setHorizontalHeaderLabels(
        {QStringLiteral("标题"), QStringLiteral("字段"), QStringLiteral("宽度"), QStringLiteral("对齐")});
    m_columnTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_columnTable->setColumnWidth(1, 150);
    m_columnTable->setColumnWidth(2, 80);
    m_columnTable->setColumnWidth(3, 90);
    m_columnTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columnTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_columnTable->verticalHeader()->setDefaultSectionSize(30);
    connect(m_columnTable, &QTableWidget::itemChanged, this, &ReportDesigner::changed);
    layout->addWidget(m_columnTable, 1);
    layout->addWidget(makeRowButtons(m_columnTable, QStringLiteral("columns")));
    auto* note = new QLabel(QStringLiteral("宽度为相对值：各列按比例分配纸张宽度。"), page);
    note->setStyleSheet(QStringLiteral("color: #505050;"));
    layout->addWidget(note);
    return page;
}

// Saves and restores m_filling instead of clearing it. When called from inside fillWidgets, the
// flag therefore stays set until fillWidgets ends.
void ReportDesigner::fillFieldTable(QTableWidget* table, const std::vector<ReportField>& fields)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    // Setting the row count to 0 first discards the old items, so every row is rebuilt from
    // fields.
    table->setRowCount(0);
    table->setRowCount(static_cast<int>(fields.size()));
    for (int r = 0; r < static_cast<int>(fields.size()); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(fields[r].label));
        table->setItem(r, 1, new QTableWidgetItem(fields[r].value));
    }
    m_filling = wasFilling;
}

void ReportDesigner::addColumnRow(int row, const ReportColumn& column)
{
    m_columnTable->setItem(row, 0, new QTableWidgetItem(column.caption));
    auto* field = new QComboBox(m_columnTable);
    // Each entry shows "caption (name)" but stores the bare name as item data; readWidgets reads
    // that data, not the text.
    for (const auto& [name, caption] : ReportDetailFields()) field->addItem(caption + QStringLiteral(" (") + name + ')', name);
    int index = field->findData(column.field);
    if (index < 0) {
        // A field this version does not know prints empty; keep it as it is.
        field->addItem(column.field, column.field);
        index = field->count() - 1;
    }
    field->setCurrentIndex(index);
    connect(field, &QComboBox::currentIndexChanged, this, &ReportDesigner::changed);
    m_columnTable->setCellWidget(row, 1, field);
    auto* width = new QDoubleSpinBox(m_columnTable);
    // The width is relative and limited to 1–200; stored values outside the range are clamped on
    // display.
    width->setRange(1, 200);
    width->setDecimals(1);
    width->setValue(column.width);
    connect(width, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::changed);
    m_columnTable->setCellWidget(row, 2, width);
    auto* align = new QComboBox(m_columnTable);
    align->addItems(alignNames());
    align->setCurrentIndex(alignIndex(column.align));
    connect(align, &QComboBox::currentIndexChanged, this, &ReportDesigner::changed);
    m_columnTable->setCellWidget(row, 3, align);
}

// Rebuilds every row, including its combo and spin-box cell widgets, from m_template.columns.
void ReportDesigner::fillColumnTable()
{
    const bool wasFilling = m_filling;
    m_filling = true;
    m_columnTable->setRowCount(0);
    m_columnTable->setRowCount(static_cast<int>(m_template.columns.size()));
    for (int r = 0; r < static_cast<int>(m_template.columns.size()); ++r) addColumnRow(r, m_template.columns[r]);
    m_filling = wasFilling;
}

// m_filling stays true for the whole run, so none of the many value changes trigger changed(). It
// is reset before a single preview update.
void ReportDesigner::fillWidgets()
{
    m_filling = true;
    auto setFont = [](FontEditor& e, const ReportFont& f) {
        e.family->setCurrentText(f.family);
        e.size->setValue(f.size);
        e.bold->setChecked(f.bold);
        e.italic->setChecked(f.italic);
    };
    m_title->setText(m_template.title);
    setFont(m_titleFont, m_template.titleFont);
    m_orientation->setCurrentIndex(m_template.orientation == QPageLayout::Landscape ? 1 : 0);
    m_margin->setValue(m_template.marginMm);
    m_footer->setText(m_template.footer);
    m_headerColumns->setValue(m_template.header.columns);
    setFont(m_headerFont, m_template.header.font);
    fillFieldTable(m_headerTable, m_template.header.fields);
    setFont(m_detailFont, m_template.detailFont);
    m_totalCaption->setText(m_template.totalCaption);
    fillColumnTable();
    m_summaryColumns->setValue(m_template.summary.columns);
    setFont(m_summaryFont, m_template.summary.font);
    fillFieldTable(m_summaryTable, m_template.summary.fields);
    m_filling = false;
    updatePreview();
}

// Builds a fresh ReportTemplate from the widgets alone. Members this function does not set keep
// their default-constructed values, not the values that were loaded.
void ReportDesigner::readWidgets()
{
    auto readFont = [](const FontEditor& e) {
        ReportFont f;
        const QString family = e.family->currentText().trimmed();
        // An empty or whitespace-only family falls back to 宋体.
        f.family = family.isEmpty() ? QStringLiteral("宋体") : family;
        f.size = e.size->value();
        f.bold = e.bold->isChecked();
        f.italic = e.italic->isChecked();
        return f;
    };
    auto readFields = [](const QTableWidget* table) {
        std::vector<ReportField> fields;
        for (int r = 0; r < table->rowCount(); ++r) {
            const auto* label = table->item(r, 0);
            const auto* value = table->item(r, 1);
            // A missing cell item is read as an empty string.
            fields.push_back({label ? label->text() : QString(), value ? value->text() : QString()});
        }
        return fields;
    };
    ReportTemplate t;
    t.title = m_title->text();
    t.titleFont = readFont(m_titleFont);
    t.orientation = m_orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    t.marginMm = m_margin->value();
    t.footer = m_footer->text();
    t.header.columns = m_headerColumns->value();
    t.header.font = readFont(m_headerFont);
    t.header.fields = readFields(m_headerTable);
    t.detailFont = readFont(m_detailFont);
    t.totalCaption = m_totalCaption->text();
    for (int r = 0; r < m_columnTable->rowCount(); ++r) {
        ReportColumn c;
        const auto* caption = m_columnTable->item(r, 0);
        c.caption = caption ? caption->text() : QString();
        // A row without its cell widget keeps the ReportColumn defaults for that value.
        if (auto* field = qobject_cast<QComboBox*>(m_columnTable->cellWidget(r, 1))) c.field = field->currentData().toString();
        if (auto* width = qobject_cast<QDoubleSpinBox*>(m_columnTable->cellWidget(r, 2))) c.width = width->value();
        if (auto* align = qobject_cast<QComboBox*>(m_columnTable->cellWidget(r, 3))) c.align = alignAt(align->currentIndex());
        t.columns.push_back(c);
    }
    t.summary.columns = m_summaryColumns->value();
    t.summary.font = readFont(m_summaryFont);
    t.summary.fields = readFields(m_summaryTable);
    m_template = std::move(t);
}

// Ignores edits made while widgets are being filled. Otherwise it syncs m_template, adds " *" to
// the title on the first edit only, and redraws the preview.
void ReportDesigner::changed()
{
    if (m_filling) return;
    readWidgets();
    if (!m_modified) {
        m_modified = true;
        setWindowTitle(QStringLiteral("设计打印 - ") + m_fileName + QStringLiteral(" *"));
    }
    updatePreview();
}

// fillWidgets suppresses changed(), so the modified flag and title mark are set here explicitly.
void ReportDesigner::setReportTemplate(const ReportTemplate& report)
{
    m_template = report;
    fillWidgets();
    m_modified = true;
    setWindowTitle(QStringLiteral("设计打印 - ") + m_fileName + QStringLiteral(" *"));
}

// Each call lays out the whole report from scratch.
std::vector<PrintedPage> ReportDesigner::previewPages() const
{
    return ReportRenderer(m_template, m_sheet).layoutPages();
}

int ReportDesigner::previewPageCount() const
{
    return static_cast<int>(previewPages().size());
}

// The page layout is computed once and reused for the page split and for painting. m_page is
// clamped, so shrinking the report keeps it valid; page index 3 with 2 pages left becomes 1.
void ReportDesigner::updatePreview()
{
    if (!m_preview) return;
    ReportRenderer renderer(m_template, m_sheet);
    const QPageLayout layout = renderer.pageLayout();
    const auto pages = renderer.layoutPages(layout);
    m_page = std::clamp(m_page, 0, std::max(0, static_cast<int>(pages.size()) - 1));
    // With no pages, a blank page is shown and the label reads "第1页 共0页".
    m_preview->setPage(pages.empty() ? PrintedPage{} : pages[m_page], layout);
    m_pageLabel->setText(QStringLiteral("第%1页 共%2页").arg(m_page + 1).arg(pages.size()));
    m_prevPage->setEnabled(m_page > 0);
    m_nextPage->setEnabled(m_page + 1 < static_cast<int>(pages.size()));
}

// Does nothing without a selection or at either end. Otherwise it swaps the entries in m_template,
// refills the table, keeps the moved row selected and reports the change.
void ReportDesigner::moveRow(QTableWidget* table, int delta)
{
    const int row = table->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= table->rowCount()) return;
    if (table == m_columnTable) {
        std::swap(m_template.columns[row], m_template.columns[target]);
        fillColumnTable();
    } else {
        auto& fields = table == m_headerTable ? m_template.header.fields : m_template.summary.fields;
        std::swap(fields[row], fields[target]);
        fillFieldTable(table, fields);
    }
    table->setCurrentCell(target, 0);
    changed();
}

// Reads the widgets so the file gets the current edits. On failure, the modified flag and title
// stay as they were.
bool ReportDesigner::save()
{
    readWidgets();
    QString error;
    if (!SaveReportTemplate(m_template, m_fileName, m_dataFolder, &error)) {
        MessageService::error(this, QStringLiteral("保存失败...\n") + error);
        return false;
    }
    m_modified = false;
    m_saved = true;
    setWindowTitle(QStringLiteral("设计打印 - ") + m_fileName);
    return true;
}

// Returns true when the dialog may close.
bool ReportDesigner::confirmClose()
{
    if (!m_modified) return true;
    switch (MessageService::ask(this, QStringLiteral("信息提示:"), QStringLiteral("打印模板已修改，是否保存？"),
                                MessageIcon::Question, MessageButtons::YesNoCancel)) {
    // A failed save keeps the dialog open, with the error already shown.
    case MessageAnswer::Yes: return save();
    case MessageAnswer::No: return true;
    // Cancel, or any other answer, keeps the dialog open.
    default: return false;
    }
}

// QDialog also routes Escape and the window close button through reject, so every way of closing
// asks first.
void ReportDesigner::reject()
{
    if (!confirmClose()) return;
    QDialog::reject();
}

// The optional preview sheet is copied into the designer, so the caller's sheet is not changed.
bool RunReportDesigner(QWidget* parent, const QString& fileName, const QString& dataFolder,
                       const DaySheetReport* previewSheet)
{
    ReportDesigner designer(fileName, dataFolder,
                            previewSheet ? std::optional<DaySheetReport>(*previewSheet) : std::nullopt, parent);
    // With a hook installed, the hook alone decides what happens to the dialog. The designer is
    // destroyed when this function returns, right after wasSaved is read.
    if (execHook()) execHook()(designer);
    else designer.exec();
    return designer.wasSaved();
}

} // namespace ui
