// The receivables and payables window in its two modes. Mode 1
// ("应收应付查询"): money lent and receivables above, money borrowed and
// payables below. Mode 2 ("预收预付查询"): advance receipts above, advance
// payments below. Each row shows the amount, what was paid back and the
// balance, with their sums under the grid; the filters are the person, the
// overdue items (mode 1) and settled items ("查看所有"). A double click or
// "查看明细" opens the detail of the line. Read-only.
#pragma once
#include "engine/loans/ReceivablesQuery.h"
#include "ui/kit/ListWindowFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace engine {
class Session;
}

namespace ui {

class ReceivablesWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column {
        ColRecordId, ColRecordType, ColTypeId, ColAmount, ColPayje, ColBalance, ColBankId, ColRdate, ColPaydate,
        ColUserId, ColCustomer, ColTreeNodeID, ColRemark, ColLinkman, ColumnCount
    };

    // Toolbar actions by object name: "TBRefresh", "TBCalc", "TBDetail",
    // "TBExport" and "TBPrint" (each with a menu for the two pages), "TBClose".
    // Filters: "CBPerson", "CBLink" (hidden in this edition), "CBOverdue"
    // (mode 1), "CBViewAll".
    ReceivablesWindow(engine::Session& session, engine::ReceivablesMode mode, QWidget* parent = nullptr);

    engine::ReceivablesMode mode() const { return m_mode; }
    QComboBox* personBox() const { return m_person; }
    QCheckBox* overdueBox() const { return m_overdue; }
    QCheckBox* viewAllBox() const { return m_viewAll; }

protected:
    std::vector<QVariantList> loadRows() override;
    std::vector<QVariantList> loadLowerRows() override { return m_lowerRows; }

private:
    void buildFilters();
    void showDetail(DataGrid* grid);

    engine::Session& m_session;
    engine::ReceivablesMode m_mode;
    QComboBox* m_person = nullptr;
    QComboBox* m_link = nullptr;
    QCheckBox* m_overdue = nullptr;
    QCheckBox* m_viewAll = nullptr;
    std::vector<QVariantList> m_lowerRows;
};

// "FloanQuery1" / "FloanQuery2".
QString ReceivablesWindowName(engine::ReceivablesMode mode);

} // namespace ui
