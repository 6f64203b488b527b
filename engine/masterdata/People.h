// People: the members of the household, who are also the program's users
// (table UserDoc). The people list, the person card's rules, and saving and
// deleting a person.
//
// Contract:
//  - Passwords are held in clear only while a card is open; UserDoc keeps the
//    scrambled form (ScramblePassword) and lists never carry a password.
//  - A password holds only the digits 0..9 and the letters a..z, at most
//    MaxPasswordLength of them.
//  - A login code (UserCode) belongs to one person only.
//  - "HRH00000001", the built-in administrator, is never deleted and always
//    keeps advanced rights.
//  - A user without advanced rights sees and changes only their own row and
//    sets no rights; the engine applies these rules itself, whatever a window
//    sends.
//  - Saving and deleting each run in one transaction.
//  - Failures are thrown as engine::Error with a text for the user.
#pragma once
#include "engine/Edition.h"
#include "engine/shell/Session.h"

#include <string>
#include <vector>

namespace engine {

class Database;

// One row of the people list; texts trimmed.
struct PersonRow {
    std::string UserId;
    std::string UserCode;
    std::string UserName;
    std::string Relation;
    std::string Birthday;
    std::string SexId;
    bool Admin = false;
    bool Query = false;
};

// Everybody ordered by user number for a user with advanced rights; otherwise
// only the current user's own row.
std::vector<PersonRow> ListPeople(Database& db, const LoggedInUser& currentUser);

// The person card's fields; texts as typed (the save trims them).
struct PersonCard {
    std::string UserId;            // hidden id; "HRH" number
    std::string UserCode;          // "用户编号："
    std::string UserName;          // " 姓  名 ："
    std::string Password;          // "登陆密码：", in clear
    std::string Relation;          // " 关  系 ："
    std::string Birthday;          // " 生  日 ："
    std::string SexId;             // " 性  别 ：" "男" / "女"
    bool Admin = false;            // "拥有高级权限"
    bool Query = false;            // "无高级权限时是否可以查看他人数据"
    std::string PasswordQuestion;  // "密码提示问题：" (administrator only)
    std::string PasswordAnswer;    // "密码提示答案：" (administrator only)
};

// A card for a new person: a new "HRH" id is drawn at once, every other field
// empty, both rights off. Throws Error when no id can be drawn.
PersonCard NewPersonCard(Database& db);
// The stored person, password unscrambled. Throws Error when the person does
// not exist or the current user may not open another person's card.
PersonCard LoadPersonCard(Database& db, const std::string& userId, const LoggedInUser& currentUser);

// How the card shows its rights options and hint fields.
struct PersonCardLayout {
    bool adminChecked = false;       // forced value, when adminForced
    bool adminForced = false;        // the administrator / an edition without rights
    bool adminEnabled = false;       // "拥有高级权限" may be changed
    bool adminVisible = true;
    bool queryEnabled = false;       // "无高级权限时是否可以查看他人数据" may be changed
    bool queryForcedOff = false;     // query unchecked and hidden
    bool rightsLabelVisible = true;  // the explanation of advanced rights
    bool hintVisible = false;        // password question and answer, with labels
};
PersonCardLayout PersonCardOptions(const std::string& userId, const LoggedInUser& currentUser,
                                   int editionLevel = EditionLevel);
// The query box is visible only while advanced rights are not checked.
inline bool PersonQueryVisible(const PersonCardLayout& layout, bool adminChecked)
{
    return !layout.queryForcedOff && !adminChecked;
}

enum class PersonField { None, UserCode, UserName, Password };

struct PersonCardCheck {
    bool ok = true;
    std::string message;
    PersonField focus = PersonField::None;   // the field to put the focus on
};

// Characters a password may hold: "0".."9" and "a".."z".
bool IsPasswordCharacter(char c);
inline constexpr const char* PasswordCharactersMessage = "密码只能输入数字0..9和小写字母a..z";

// The user number field, when left with a non-empty text on a new person's
// card: "当前编号出现重复!请重新填写." when the trimmed number is taken, else empty.
std::string CheckNewUserCode(Database& db, const std::string& userCode);

// The OK checks in order: user number, name, password (empty, characters,
// length); then no other person may have the same user number.
PersonCardCheck CheckPersonCard(Database& db, const PersonCard& card);

// The message shown on OK when the login changed: the trimmed user number or
// password differs from the card as opened (always so for a new person,
// whose card opened with an empty number). Empty when nothing changed. The
// password itself is shown masked.
std::string LoginChangeMessage(const PersonCard& opened, const PersonCard& edited);

// Writes the card's person (new or changed) in one transaction, after
// CheckPersonCard's rules (a failing rule throws Error with its message).
// The rights are applied as PersonCardOptions describes them: forced for the
// administrator and editions without rights, kept as stored when the current
// user has no advanced rights. Columns the card does not show are kept.
void SavePersonCard(Database& db, const PersonCard& card, const LoggedInUser& currentUser,
                    int editionLevel = EditionLevel);

enum class PersonDeleteOutcome {
    Deleted,         // done; message says what went, when lines went with the person
    NeedsQuestion,   // the person has ledger lines: ask message, then call again confirmed
    Refused,         // message says why; nothing changed
};
struct PersonDeleteResult {
    PersonDeleteOutcome outcome = PersonDeleteOutcome::Refused;
    std::string message;
    int linesRemoved = 0;
    std::string backupPath;   // the backup written before the lines were removed
};

// Deletes a person. "HRH00000001" is refused ("当前用户只可以修改姓名、编号与密码等，
// 不可以删除。"). A person with ledger lines (consume_record.Customer) needs the
// question "当前人员登记有收支记录,如果删除将无法再查询到该人员的记录,是否要真的删除?"
// first: without confirmed the call changes nothing and says NeedsQuestion.
// Confirmed, the database is first backed up into backupFolder (when given;
// a failed backup throws Error and deletes nothing), then the person and all
// their ledger lines are removed in one transaction, and every stored balance
// the lines had moved (accounts, borrowed and lent totals, open items,
// contacts, prepayments, stock, used budget, loan remainders) is moved back,
// so that the balances still agree with the ledger.
PersonDeleteResult DeletePerson(Database& db, const std::string& userId, const LoggedInUser& currentUser,
                                bool confirmed, const std::string& backupFolder = {});

} // namespace engine
