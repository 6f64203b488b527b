// The income and expense flow: every money movement of one account or one
// person in date order, with the amount signed as it moves the account
// (expenses negative), a running balance computed while the rows are read, and
// the borrowed and lent totals of the rows listed.
//
// A flow of a busy account runs to hundreds of thousands of rows, so the result
// is compact: one small fixed-size row per movement, whose texts are offsets
// into one shared text store (texts that repeat, such as account, person and
// category names, are stored once). A window draws from it row by row.
//
// The person rule is applied here: a user who may not query others gets only
// his own lines, whatever person key the caller passes (EffectivePersonKey).
// Lines whose person or account no longer exists are not listed.
//
// Opened on one account with all people and no filters, the flow is also the
// account's books: CheckFlowBalance compares it with the account's stored
// balance, borrowed and lent totals, and CorrectAccountBalance writes the
// flow's values when the user agrees.
#pragma once
#include "engine/queries/QueryLists.h"
#include "engine/store/Money.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Database;

// Kinds of movement, by the first three characters of the record number.
enum class FlowKind : std::uint8_t { Income, Expense, Transfer, Adjustment, LentOut, RepaidIn, BorrowedIn, RepaidOut, Other };
inline constexpr int FlowToggleCount = 8; // every kind but Other may be hidden

struct FlowKindInfo {
    const char* prefix;  // "SRH"; "" for Other
    const char* text;    // shown in the kind column: "收入"
    const char* legend;  // the legend's label: " 收  入 "; "" for Other
    int red, green, blue; // the rows' background; all -1 for Other (the grid's own)
};
const FlowKindInfo& FlowKindData(FlowKind kind);
FlowKind FlowKindOfRecord(std::string_view recordId);
// The kinds in the order of the legend: income, expense, transfer,
// adjustment, lent out, repayment received, borrowed in, repayment paid.
std::array<FlowKind, FlowToggleCount> FlowLegendKinds();

struct FlowFilter {
    std::string accountKey = AllKey; // BankId or "%"
    std::string personKey = AllKey;  // userid or "%"
    PersonTie tie = PersonTie::AccountHolder;
    // Only these kinds (a fixed choice of the caller); empty: every kind.
    std::vector<FlowKind> onlyKinds;
    // Kinds hidden by the legend toggles, indexed by int(FlowKind).
    std::array<bool, FlowToggleCount> hidden{};
    // A period "yyyy-mm-dd" .. "yyyy-mm-dd"; both empty: no limit.
    std::string from, to;
    // A fixed month "yyyy年mm月" (the monthly balance's detail); empty: none.
    std::string month;

    bool anyHidden() const;
};

// One movement. Texts are references into FlowResult's text store.
struct FlowRow {
    std::int64_t amount = 0;  // Money units, signed as in the flow
    std::int64_t balance = 0; // running balance after this row, Money units
    std::int32_t date = 0;    // yyyymmdd
    FlowKind kind = FlowKind::Other;
    std::uint32_t recordId = 0, typeId = 0, recordType = 0, account = 0, remark = 0, person = 0, bankId = 0,
                  linkman = 0, piaohao = 0;
};

class FlowResult {
public:
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const FlowRow& row(std::size_t i) const { return m_rows[i]; }
    std::string_view text(std::uint32_t ref) const { return std::string_view(m_texts.data() + ref); }
    Money amount(std::size_t i) const { return Money::fromUnits(m_rows[i].amount); }
    Money balance(std::size_t i) const { return Money::fromUnits(m_rows[i].balance); }
    std::string dateText(std::size_t i) const;                 // "yyyy-mm-dd"
    const char* weekdayText(std::size_t i) const;              // "星期日" ... "星期六"
    std::string_view recordId(std::size_t i) const { return text(m_rows[i].recordId); }

    // The running balance after the last row (0 for an empty flow).
    Money endBalance() const { return empty() ? Money() : balance(size() - 1); }
    Money borrowed() const { return m_borrowed; } // borrowed in and repayments paid
    Money lent() const { return m_lent; }         // lent out and repayments received

private:
    friend class FlowReader;
    std::vector<FlowRow> m_rows;
    std::string m_texts; // NUL-terminated texts; offset 0 is the empty text
    Money m_borrowed, m_lent;
};

// The flow of filter for user (the person rule applies). Throws Error for a
// month or period that is not a date.
FlowResult RunFlowQuery(Database& db, const FlowFilter& filter, const LoggedInUser& user);

// The account's stored figures against its flow; they differ when any pair
// differs in its cents (each side rounded to two decimals).
struct FlowBalanceCheck {
    std::string bankId;
    Money flowBalance, storedBalance;
    Money flowBorrowed, storedBorrowed;
    Money flowLent, storedLent;
    bool differs() const;
};

// Whether the flow of filter is an account's whole books: one account, every
// person (after the person rule), every kind, no period and no month.
bool FlowIsWholeAccount(const FlowFilter& filter, const LoggedInUser& user);
// The comparison for a whole-account flow; nothing when filter is not one or
// the account is not there.
std::optional<FlowBalanceCheck> CheckFlowBalance(Database& db, const FlowFilter& filter, const LoggedInUser& user,
                                                 const FlowResult& flow);
// The question put to the user when check differs.
std::string FlowBalanceQuestion(const FlowBalanceCheck& check);
// Writes the flow's balance, borrowed and lent totals into the account, in one
// transaction.
void CorrectAccountBalance(Database& db, const FlowBalanceCheck& check);

} // namespace engine
