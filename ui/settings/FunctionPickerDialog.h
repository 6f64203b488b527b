// FunctionPickerDialog ("可选择功能"): the functions of the default menu that a
// person's menu does not hold yet, one per row by name; the menu maintenance
// window adds the chosen one to the menu it edits.
#pragma once
#include "engine/shell/MenuModel.h"
#include "ui/kit/ListDialogFrame.h"

#include <optional>
#include <vector>

namespace engine {
class Session;
}

namespace ui {

class FunctionPickerDialog : public ListDialogFrame {
    Q_OBJECT
public:
    explicit FunctionPickerDialog(std::vector<engine::MenuNode> functions, QWidget* parent = nullptr);

    const std::vector<engine::MenuNode>& functions() const { return m_functions; }
    // The function chosen ("确 定", a double click or Enter); set after Accepted.
    const std::optional<engine::MenuNode>& chosen() const { return m_chosen; }

private:
    void choose();

    std::vector<engine::MenuNode> m_functions;
    std::optional<engine::MenuNode> m_chosen;
};

// Lets the user pick a function of the default menu that menu does not hold.
// Nothing left to pick: says "没有可以添加的功能！" and returns nothing, as it
// does when the user cancels or the list cannot be read.
std::optional<engine::MenuNode> PickFunction(engine::Session& session, const std::vector<engine::MenuNode>& menu,
                                             QWidget* parent);

} // namespace ui
