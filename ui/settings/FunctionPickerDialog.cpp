/*
 * Picks one function from a list of menu nodes. The dialog shows one caption per row in the order
 * of the vector it keeps, so a row number is an index into it; choosing by the button, a double
 * click or Enter copies that node and accepts. PickFunction first asks the engine for the
 * functions the given menu lacks, stops with nothing when the read fails or nothing is left, and
 * otherwise runs the dialog modally and returns its choice.
 */
#include "ui/settings/FunctionPickerDialog.h"

#include "engine/shell/MenuMaintenance.h"
#include "engine/shell/Session.h"
#include "ui/app/EngineAction.h"
#include "ui/kit/MessageService.h"
#include "ui/kit/Text.h"

#include <QPushButton>

namespace ui {

FunctionPickerDialog::FunctionPickerDialog(std::vector<engine::MenuNode> functions, QWidget* parent)
    : ListDialogFrame({GridColumn::text(QStringLiteral("MName"), QStringLiteral("功能名称"), 30)}, parent),
      m_functions(std::move(functions))
{
    setObjectName(QStringLiteral("Fgnlist"));
    setWindowTitle(QStringLiteral("可选择功能"));

    std::vector<QVariantList> rows;
    // Row i shows m_functions[i]; choose relies on this order.
    for (const auto& f : m_functions) rows.push_back({Utf8(f.caption)});
    setRows(rows);

    addButton(QStringLiteral("确 定"), QStringLiteral("BOk"), [this] { choose(); }, true);
    addButton(QStringLiteral("取 消"), QStringLiteral("BCancel"), [this] { reject(); });
    setRowAction([this] { choose(); });
    fitToColumns(420);
}

void FunctionPickerDialog::choose()
{
    const int row = currentRow();
    // No current row (-1) or a row past the list leaves the dialog open with nothing chosen.
    if (row < 0 || row >= static_cast<int>(m_functions.size())) return;
    m_chosen = m_functions[static_cast<std::size_t>(row)];
    accept();
}

std::optional<engine::MenuNode> PickFunction(engine::Session& session, const std::vector<engine::MenuNode>& menu,
                                             QWidget* parent)
{
    std::vector<engine::MenuNode> functions;
    // A failed read is shown with this text and gives nothing; no dialog opens.
    if (!RunEngineAction(parent, [&] { functions = engine::PickableFunctions(session.connection(), menu); },
                         QStringLiteral("读取功能列表失败...")))
        return std::nullopt;
    if (functions.empty()) {
        MessageService::information(parent, QStringLiteral("没有可以添加的功能！"));
        return std::nullopt;
    }
    FunctionPickerDialog dialog(std::move(functions), parent);
    // Cancelled or closed: nothing. Accepted always follows a stored choice.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

} // namespace ui
