/*
 * Turns a table view's shown columns and rows, in on-screen order, into an engine::ExportTable and
 * writes it as an xlsx file. ExportGridToFile asks for the path and reports the result.
 * WriteGridToXlsx runs gather and then engine::WriteXlsx. gather picks each cell's kind through
 * kindOf and its value through cellOf. For large grids, one progress dialog covers both stages:
 * gathering fills its first half, writing the second. The last folder written to is kept in a
 * function-local static for the rest of the process.
 */
#include "ui/kit/ExportGridToFile.h"

#include "engine/Error.h"
#include "ui/kit/GridColumn.h"
#include "ui/kit/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>

#include <functional>
#include <memory>

namespace ui {

namespace {

// At this many model rows or more, a cancellable progress dialog is shown.
constexpr int kProgressFromRows = 10000;

enum class CellKind { Text, Money, Number, Check };

CellKind kindOf(const QAbstractItemModel* model, int column)
{
    const QVariant t = model->headerData(column, Qt::Horizontal, GridRole::ColumnType);
    // Columns without a type, and date columns, export as text.
    if (!t.isValid()) return CellKind::Text;
    switch (static_cast<ColumnType>(t.toInt())) {
    case ColumnType::Money: return CellKind::Money;
    case ColumnType::Integer: return CellKind::Number;
    case ColumnType::Check: return CellKind::Check;
    case ColumnType::Date:
    case ColumnType::Text: return CellKind::Text;
    }
    return CellKind::Text;
}

bool isNumeric(const QVariant& v)
{
    // Only these built-in number types count as numeric; strings and any other type go to the text
    // path in cellOf.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

engine::ExportCell cellOf(const QModelIndex& index, CellKind kind)
{
    const QVariant edit = index.data(Qt::EditRole);
    // A Money value becomes a number whatever the column's kind, before the check-column rule is
    // tried.
    if (edit.metaType() == QMetaType::fromType<engine::Money>())
        return engine::ExportCell::number(edit.value<engine::Money>().toDouble());
    if (kind == CellKind::Check) {
        const QVariant state = index.data(Qt::CheckStateRole);
        // The check state role wins when the model gives one; otherwise the edit value is read as
        // a bool.
        const bool on = state.isValid() ? state.toInt() == Qt::Checked : edit.toBool();
        return engine::ExportCell::text(on ? "是" : "否");
    }
    // Every kind except Check exports a numeric edit value as a number; in a text column, an int 7
    // becomes the number 7.
    if ((kind == CellKind::Money || kind == CellKind::Number || kind == CellKind::Text) && isNumeric(edit))
        return engine::ExportCell::number(edit.toDouble());
    const QString shown = index.data(Qt::DisplayRole).toString();
    // An empty display text becomes a default-constructed cell.
    if (shown.isEmpty()) return {};
    if (kind == CellKind::Money || kind == CellKind::Number) {
        // A model that hands amounts over as text: a number when it reads as one.
        if (const auto m = engine::Money::parse(shown.toStdString())) return engine::ExportCell::number(m->toDouble());
    }
    return engine::ExportCell::text(shown.toStdString());
}

// Gathers the table; progress(done) returning false stops (nullopt then).
std::unique_ptr<engine::ExportTable> gather(const QTableView* grid, const std::function<bool(int)>& progress)
{
    auto table = std::make_unique<engine::ExportTable>();
    const QAbstractItemModel* model = grid->model();
    // Without a model, the table has no columns and no rows.
    if (!model) return table;
    const QHeaderView* hh = grid->horizontalHeader();
    std::vector<int> columns;
    std::vector<CellKind> kinds;
    for (int v = 0; v < hh->count(); ++v) {
        // Columns are walked in visual order and mapped back to model columns, so a column dragged
        // to the front is exported first. Hidden columns are skipped.
        const int c = hh->logicalIndex(v);
        if (grid->isColumnHidden(c)) continue;
        columns.push_back(c);
        kinds.push_back(kindOf(model, c));
        engine::ExportColumn col;
        col.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
        col.format = kinds.back() == CellKind::Money ? engine::ExportColumn::NumberFormat::Money
                                                     : engine::ExportColumn::NumberFormat::General;
        table->columns.push_back(std::move(col));
    }
    const QHeaderView* vh = grid->verticalHeader();
    const int rowCount = model->rowCount(grid->rootIndex());
    table->rows.reserve(static_cast<std::size_t>(rowCount));
    // Rows are bounded by both the header's count and the model's row count, and hidden rows are
    // skipped.
    for (int v = 0; v < vh->count() && v < rowCount; ++v) {
        const int r = vh->logicalIndex(v);
        if (grid->isRowHidden(r)) continue;
        std::vector<engine::ExportCell> row;
        row.reserve(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            row.push_back(cellOf(model->index(r, columns[i], grid->rootIndex()), kinds[i]));
        table->rows.push_back(std::move(row));
        // progress is called every 500 visual rows: at v = 499 it gets 500. A false result drops
        // the partial table.
        if (progress && v % 500 == 499 && !progress(v + 1)) return nullptr;
    }
    return table;
}

QString safeFileName(QString name)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    // Each of the listed characters becomes '_', and the result is trimmed: "a/b" becomes "a_b".
    for (QChar& c : name)
        if (bad.contains(c)) c = QLatin1Char('_');
    return name.trimmed();
}

QString& lastFolder()
{
    // Empty until the first export; it then lives for the rest of the process.
    static QString folder;
    return folder;
}

} // namespace

engine::ExportTable GridExportTable(const QTableView* grid)
{
    // With no progress function, gather cannot stop early here, so it always returns a table.
    return *gather(grid, {});
}

int WriteGridToXlsx(QWidget* parent, const QTableView* grid, const QString& path, const QString& sheetName)
{
    // The dialog's range is twice the model's row count, hidden rows included.
    const int rows = grid && grid->model() ? grid->model()->rowCount(grid->rootIndex()) : 0;
    std::unique_ptr<QProgressDialog> dialog;
    if (rows >= kProgressFromRows) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在导出数据，请稍候……"), QStringLiteral("取消"), 0,
                                                   rows * 2, parent);
        dialog->setWindowTitle(QStringLiteral("导出到Excel"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setValue(0);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorGuard {
        // The guard restores the cursor on every return path, including when WriteXlsx throws.
        ~CursorGuard() { QApplication::restoreOverrideCursor(); }
    } cursor;

    std::function<bool(int)> gatherProgress;
    if (dialog) {
        // The lambda captures dialog by reference and is set only when the dialog exists.
        gatherProgress = [&](int done) {
            dialog->setValue(done);
            return !dialog->wasCanceled();
        };
    }
    const std::unique_ptr<engine::ExportTable> table = gather(grid, gatherProgress);
    // A cancel during gathering returns -1.
    if (!table) return -1;

    engine::ExportProgress writeProgress;
    if (dialog) {
        writeProgress = [&](std::size_t done, std::size_t) {
            // The write's progress is shifted by rows, so it fills the dialog's second half.
            dialog->setValue(rows + static_cast<int>(done));
            return !dialog->wasCanceled();
        };
    }
    if (!engine::WriteXlsx(path.toStdString(), *table, sheetName.toStdString(), writeProgress)) return -1;
    if (dialog) dialog->setValue(rows * 2);
    // The result counts the rows actually written, which can be fewer than rows when some are
    // hidden.
    return static_cast<int>(table->rows.size());
}

bool ExportGridToFile(QWidget* parent, QTableView* grid, const QString& defaultName)
{
    if (!grid || !grid->model()) return false;
    if (lastFolder().isEmpty()) lastFolder() = QDir::homePath();
    // A name that is empty after cleaning falls back to "导出". The cleaned name also becomes the
    // sheet's name, whatever path the user picks.
    const QString name = safeFileName(defaultName).isEmpty() ? QStringLiteral("导出") : safeFileName(defaultName);
    QString path = MessageService::saveFile(parent, QStringLiteral("导出到Excel"),
                                            QStringLiteral("Excel 工作表(*.xlsx)"),
                                            QDir(lastFolder()).filePath(name + QStringLiteral(".xlsx")));
    if (path.isEmpty()) return false;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".xlsx");
        // The dialog asked about the name typed, not about this one.
        if (QFileInfo::exists(path) &&
            !MessageService::confirm(parent, QStringLiteral("文件“%1”已经存在，是否覆盖？").arg(path)))
            return false;
    }
    try {
        const int written = WriteGridToXlsx(parent, grid, path, name);
        if (written < 0) return false;
        // The folder is remembered only after a successful write.
        lastFolder() = QFileInfo(path).absolutePath();
        MessageService::information(parent,
                                    QStringLiteral("导出成功，共 %1 条记录。\n%2").arg(written).arg(QDir::toNativeSeparators(path)));
        return true;
    } catch (const engine::Error& e) {
        MessageService::error(parent, QStringLiteral("导出失败...\n") + QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace ui
