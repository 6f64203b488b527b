// Importing day sheets from a UTF-8 CSV file with the header
//   date,category,amount,account,person,remark
// (date "yyyy-mm-dd"; category the caption of a leaf category, or a path
// "parent/leaf" where captions repeat; account the short name; person the
// name). A file that is not UTF-8 ("文件不是UTF-8编码", a GBK file for
// instance) or that holds control characters other than tab and line ends is
// refused with the line where that happens. Every line goes through the same checks and the same posting as a
// sheet entered by hand, one new day sheet per date. The file is all or
// nothing: any bad line, or a line refused by a blocking budget, leaves the
// database exactly as it was.
#pragma once
#include "engine/ledger/DaySheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

// One record of a CSV text: its fields and the file line it starts on.
struct CsvRecord {
    int lineNumber = 0;
    std::vector<std::string> fields;
};

// RFC 4180 fields: separated by commas, optionally quoted with double quotes,
// a doubled quote inside quotes standing for one, line breaks allowed inside
// quotes; CRLF or LF line ends; a UTF-8 byte-order mark is skipped. Empty lines
// are skipped. Throws Error for an unterminated quoted field.
std::vector<CsvRecord> ParseCsv(std::string_view text);

struct CsvImportOptions {
    SheetKind kind = SheetKind::Expense;
    LoggedInUser user;          // the running user (recorder)
    std::string today;      // empty: the system clock
    std::string nowTime;
};

struct CsvLineProblem {
    int lineNumber = 0;
    std::string message;
};

struct CsvImportResult {
    bool posted = false;                  // true: every line was committed
    std::vector<CsvLineProblem> problems; // why nothing was posted
    std::vector<std::string> warnings;    // budget warnings of posted lines
    int linesPosted = 0;
    int sheetsPosted = 0;
};

extern const char* const CsvHeader; // "date,category,amount,account,person,remark"

// Checks and posts the CSV text. Problems of the input are returned, not
// thrown; a database failure throws Error (and changes nothing either).
CsvImportResult ImportDaySheetsCsv(Database& db, std::string_view csvText, const CsvImportOptions& options);

// The user a command runs as: the login code's person, or the built-in
// administrator when the code is empty. Throws Error for an unknown code.
LoggedInUser LoadLedgerUser(Database& db, const std::string& userCode);

} // namespace engine
