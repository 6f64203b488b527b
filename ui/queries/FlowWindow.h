// The income and expense flow window ("收支流水查询"): every movement of one
// account or one person in date order with its running balance, each row on
// its kind's colour, eight legend toggles that hide kinds, a period, a search
// over every column, and "修改" opening the entry form that owns the row.
// Opened from the menu on the accounts, it also checks the account's stored
// balance against its flow and offers to correct it.
//
// Modes: Account ("Fbalanced_0", the account list), Person ("Fbalanced_1",
// the person choice), and the modal Month and AccountDetail (ShowFlowModal).
// The grid reads its rows from the query result as they are drawn, so a flow
// of hundreds of thousands of rows costs little more than the result itself.
#pragma once
#include "engine/queries/FlowQuery.h"
#include "ui/kit/ListWindowFrame.h"
#include "ui/queries/FlowOpeners.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace ui {

class RowSourceModel;

class FlowWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column {
        ColRweek, ColRecordId, ColRdate, ColKind, ColRecordType, ColRmoney, ColBalance, ColShortName, ColRemark,
        ColUserName, ColLinkman, ColPiaohao, ColTypeId, ColBankId, ColumnCount
    };

    // Toolbar actions by object name: "TBRefresh", "TBModify", "TBCalc",
    // "TBExport", "TBPrint", "TBClose". Header: "CBPerson", "RBLinePerson",
    // "RBHolder", "CBAccount", "CBPeriod", "DEStart", "DEEnd", the toggles
    // "TGSRH", "TGXFH", ... (by prefix), "EDFind".
    FlowWindow(engine::Session& session, FlowMode mode, QWidget* parent = nullptr);

    // The modal openings' fixed choices, applied before the first query.
    void fixMonth(const QString& monthText, const QString& personName, bool byHolder, const QStringList& kinds);
    void fixAccount(const QString& shortName);
    // Hides the period box and the date pickers (modal openings).
    void hidePeriod();

    FlowMode mode() const { return m_mode; }
    RowSourceModel* flowModel() const { return m_flowModel; }
    const engine::FlowResult* result() const { return m_result.get(); }
    // The flow row behind a shown grid row, or -1.
    int flowRow(int gridRow) const;

    // Runs the query with the header's choices (and checks the balance when
    // the window is the menu's account flow).
    void runQuery();

protected:
    std::vector<QVariantList> loadRows() override { return {}; }

private:
    void buildHeader();
    engine::FlowFilter currentFilter() const;
    void checkBalance(const engine::FlowFilter& filter);
    void modifyCurrent();
    void setPeriod(bool on);

    engine::Session& m_session;
    FlowMode m_mode;
    RowSourceModel* m_flowModel = nullptr;
    std::shared_ptr<const engine::FlowResult> m_result;
    std::vector<engine::FlowKind> m_fixedKinds;
    QString m_fixedMonth;
    bool m_ready = false; // the first query has run: changes re-run it

    QWidget* m_personPanel = nullptr;
    QWidget* m_accountPanel = nullptr;
    QComboBox* m_person = nullptr;
    QRadioButton* m_byLine = nullptr;
    QRadioButton* m_byHolder = nullptr;
    QComboBox* m_account = nullptr;
    QCheckBox* m_period = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    std::array<QToolButton*, engine::FlowToggleCount> m_toggles{};
    QLineEdit* m_find = nullptr;
};

// "Fbalanced_0" ... "Fbalanced_3".
QString FlowWindowName(FlowMode mode);

} // namespace ui
