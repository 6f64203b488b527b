/*
 * Reads, checks, saves and deletes the household's people in table UserDoc. ListPeople and
 * LoadPersonCard enforce the rights rule on reading, and LoadPersonCard unscrambles the password
 * for the card. CheckPersonCard validates in a fixed order and is run again by SavePersonCard
 * inside its transaction. The save then settles the rights from the stored row and from
 * PersonCardOptions, scrambles the password, and inserts or updates the row. DeletePerson refuses
 * in stages, asks first when consume_record lines exist, backs up, then removes the lines and the
 * person in one transaction.
 */
#include "engine/masterdata/People.h"
#include "engine/store/TextRules.h"

#include "engine/Error.h"
#include "engine/ledger/LedgerReversal.h"
#include "engine/maintenance/BackupRestore.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/Database.h"
#include "engine/store/RecordNumber.h"

#include <ctime>

namespace engine {

namespace {

// Shared by CheckNewUserCode and CheckPersonCard, so both checks show the same text for a taken
// number.
constexpr const char* kDuplicateCode = "当前编号出现重复!请重新填写.";
constexpr const char* kOthersNeedRights = "没有高级权限的用户只能查看和修改自己的资料！";

// Free texts are stored with one blank appended, so an empty one is " ".
std::string stored(const std::string& s)
{
    // For example "  甲 " is stored as "甲 " and an empty field as " ".
    return Trimmed(s) + " ";
}

bool personExists(Database& db, const std::string& userId)
{
    Statement q(db, "select count(*) from UserDoc where userid=:userid");
    q.bind(":userid", userId);
    // Guarding with step() means a missing result row reads as "not found" rather than reading a
    // column from no row.
    return q.step() && q.int64(0) > 0;
}

bool userCodeUsedByOther(Database& db, const std::string& code, const std::string& userId)
{
    // The card's own userid is excluded, so saving a person with an unchanged number does not
    // count as a duplicate.
    Statement q(db, "select count(UserCode) as ct from UserDoc where UserCode=:UserCode and userid<>:userid");
    q.bind(":UserCode", code).bind(":userid", userId);
    return q.step() && q.int64(0) > 0;
}

PersonCardCheck refuse(PersonField field, std::string message)
{
    // Only a refusal carries a focus field; a passing check keeps ok true and PersonField::None.
    PersonCardCheck c;
    c.ok = false;
    c.focus = field;
    c.message = std::move(message);
    return c;
}

} // namespace

std::vector<PersonRow> ListPeople(Database& db, const LoggedInUser& currentUser)
{
    std::string sql = "select userid,UserCode,UserName,Relation,Birthday,Sexid,admin,query from UserDoc";
    // The placeholder exists only in the restricted query, so it is bound under the same condition
    // below.
    if (!currentUser.IsAdmin) sql += " where userid=:userid";
    sql += " order by UserCode";
    Statement q(db, sql);
    if (!currentUser.IsAdmin) q.bind(":userid", currentUser.UserId);
    std::vector<PersonRow> rows;
    while (q.step()) {
        PersonRow r;
        r.UserId = q.text(0);
        r.UserCode = Trimmed(q.text(1));
        r.UserName = Trimmed(q.text(2));
        r.Relation = Trimmed(q.text(3));
        r.Birthday = Trimmed(q.text(4));
        r.SexId = Trimmed(q.text(5));
        // Any nonzero stored value counts as set.
        r.Admin = q.int64(6) != 0;
        r.Query = q.int64(7) != 0;
        rows.push_back(std::move(r));
    }
    return rows;
}

PersonCard NewPersonCard(Database& db)
{
    PersonCard card;
    // The id exists before the first save, but no UserDoc row does, so SavePersonCard will choose
    // the insert.
    card.UserId = NextRecordNumber(db, "HRH");
    return card;
}

PersonCard LoadPersonCard(Database& db, const std::string& userId, const LoggedInUser& currentUser)
{
    // The rights check comes before the query, so a user without rights is refused the same way
    // whether or not the other id exists.
    if (!currentUser.IsAdmin && userId != currentUser.UserId) throw Error(kOthersNeedRights);
    Statement q(db, "select userid,UserCode,UserName,UserPassword,Relation,Birthday,sexid,admin,query,pasask,pasans"
                    " from UserDoc where userid=:userid");
    q.bind(":userid", userId);
    if (!q.step()) throw Error("人员资料不存在，可能已被删除。");
    PersonCard card;
    card.UserId = q.text(0);
    card.UserCode = Trimmed(q.text(1));
    card.UserName = Trimmed(q.text(2));
    card.Password = UnscramblePassword(q.text(3));
    card.Relation = Trimmed(q.text(4));
    card.Birthday = Trimmed(q.text(5));
    card.SexId = Trimmed(q.text(6));
    card.Admin = q.int64(7) != 0;
    card.Query = q.int64(8) != 0;
    card.PasswordQuestion = Trimmed(q.text(9));
    card.PasswordAnswer = Trimmed(q.text(10));
    return card;
}

PersonCardLayout PersonCardOptions(const std::string& userId, const LoggedInUser& currentUser, int editionLevel)
{
    PersonCardLayout l;
    l.adminEnabled = currentUser.IsAdmin;
    l.queryEnabled = currentUser.IsAdmin;
    // The built-in administrator always shows advanced rights checked and locked, has the query
    // option off, and is the only card with the password hint fields.
    if (userId == AdminUserId) {
        l.adminChecked = true;
        l.adminForced = true;
        l.adminEnabled = false;
        l.queryEnabled = false;
        l.queryForcedOff = true;
        l.hintVisible = true;
    }
    // Runs after the administrator block, so in a low edition the administrator keeps hintVisible
    // while every card hides and forces the rights.
    if (editionLevel <= 1) {
        l.adminChecked = true;
        l.adminForced = true;
        l.adminEnabled = false;
        l.adminVisible = false;
        l.queryEnabled = false;
        l.queryForcedOff = true;
        l.rightsLabelVisible = false;
    }
    return l;
}

bool IsPasswordCharacter(char c)
{
    // Upper-case letters and symbols are refused: "Ab1" fails on 'A'.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

std::string CheckNewUserCode(Database& db, const std::string& userCode)
{
    const std::string code = Trimmed(userCode);
    // An empty number gives no message here; CheckPersonCard reports it on OK.
    if (code.empty()) return {};
    Statement q(db, "select count(UserCode) as ct from UserDoc where UserCode=:UserCode");
    q.bind(":UserCode", code);
    // Unlike CheckPersonCard, no row is excluded, because a new person's id is not stored yet.
    return q.step() && q.int64(0) > 0 ? kDuplicateCode : "";
}

PersonCardCheck CheckPersonCard(Database& db, const PersonCard& card)
{
    const std::string code = Trimmed(card.UserCode);
    if (code.empty()) return refuse(PersonField::UserCode, "用户编号不能为空,请确定用户编号!");
    if (Trimmed(card.UserName).empty()) return refuse(PersonField::UserName, "姓名不能为空,请确定姓名!");
    const std::string password = Trimmed(card.Password);
    if (password.empty()) return refuse(PersonField::Password, "登陆密码不能为空,请确定登陆密码!");
    for (char c : password)
        if (!IsPasswordCharacter(c)) return refuse(PersonField::Password, PasswordCharactersMessage);
    // The limit is measured with RecognisedPasswordLength, not with the raw byte count.
    if (RecognisedPasswordLength(password) > MaxPasswordLength)
        return refuse(PersonField::Password,
                      "登陆密码最多只能有" + std::to_string(MaxPasswordLength) + "个字符,请重新填写登陆密码!");
    // Login finds a person by number; a second person with the same number
    // could never log in.
    if (userCodeUsedByOther(db, code, card.UserId)) return refuse(PersonField::UserCode, kDuplicateCode);
    return {};
}

std::string LoginChangeMessage(const PersonCard& opened, const PersonCard& edited)
{
    const std::string code = Trimmed(edited.UserCode);
    const std::string password = Trimmed(edited.Password);
    // Both sides are trimmed, so opened "01" and edited " 01 " with the same password count as
    // unchanged.
    if (code == Trimmed(opened.UserCode) && password == Trimmed(opened.Password)) return {};
    return "您已经改变了当前用户的登陆编号和登陆密码，请牢记您的编号与密码。\n" + Trimmed(edited.UserName)
        + " 的登陆编号为：" + code + " 登陆密码为：" + std::string(password.size(), '*');
}

void SavePersonCard(Database& db, const PersonCard& card, const LoggedInUser& currentUser, int editionLevel)
{
    if (Trimmed(card.UserId).empty()) throw Error("人员编号为空，不能保存。");
    // The duplicate check and the write run in the same transaction, so the check sees the state
    // the write changes.
    Transaction tx(db);
    const PersonCardCheck check = CheckPersonCard(db, card);
    if (!check.ok) throw Error(check.message);

    bool exists = false;
    bool storedAdmin = false;
    bool storedQuery = false;
    {
        Statement q(db, "select admin,query from UserDoc where userid=:userid");
        q.bind(":userid", card.UserId);
        if (q.step()) {
            exists = true;
            storedAdmin = q.int64(0) != 0;
            storedQuery = q.int64(1) != 0;
        }
    }
    if (exists && !currentUser.IsAdmin && card.UserId != currentUser.UserId) throw Error(kOthersNeedRights);

    bool admin = card.Admin;
    bool query = card.Query;
    // For a new person nothing is stored, so both rights stay false: a user without rights can
    // only create people without rights.
    if (!currentUser.IsAdmin) {
        // Rights are not the user's to give: keep what is stored.
        admin = storedAdmin;
        query = storedQuery;
    }
    const PersonCardLayout layout = PersonCardOptions(card.UserId, currentUser, editionLevel);
    // Applied after the stored-rights rule, so the forced values win for the administrator and in
    // low editions.
    if (layout.adminForced) admin = layout.adminChecked;
    if (layout.queryForcedOff) query = false;

    const std::string password = ScramblePassword(Trimmed(card.Password));
    // A password that scrambles to nothing is refused rather than stored empty.
    if (password.empty()) throw Error("登陆密码无法保存，请重新填写登陆密码!");

    // The update names only the card's columns, so any other UserDoc columns keep their values.
    const char* sql = exists
        ? "update UserDoc set UserCode=:UserCode,UserName=:UserName,UserPassword=:UserPassword,Relation=:Relation,"
          "Birthday=:Birthday,admin=:admin,sexid=:sexid,pasask=:pasask,pasans=:pasans,query=:query"
          " where userid=:userid"
        : "insert into UserDoc(userid,UserCode,UserName,UserPassword,Relation,Birthday,admin,sexid,pasask,pasans,query)"
          " values(:userid,:UserCode,:UserName,:UserPassword,:Relation,:Birthday,:admin,:sexid,:pasask,:pasans,:query)";
    Statement w(db, sql);
    w.bind(":userid", card.UserId)
        .bind(":UserCode", Trimmed(card.UserCode))
        .bind(":UserName", Trimmed(card.UserName))
        .bind(":UserPassword", password)
        .bind(":Relation", stored(card.Relation))
        .bind(":Birthday", stored(card.Birthday))
        .bindYesNo(":admin", admin)
        .bind(":sexid", stored(card.SexId))
        .bind(":pasask", stored(card.PasswordQuestion))
        .bind(":pasans", stored(card.PasswordAnswer))
        .bindYesNo(":query", query);
    w.exec();
    tx.commit();
}

PersonDeleteResult DeletePerson(Database& db, const std::string& userId, const LoggedInUser& currentUser,
                                bool confirmed, const std::string& backupFolder)
{
    PersonDeleteResult r;
    // Each early return keeps the default Refused outcome and changes nothing. The order is
    // administrator, then rights, then existence.
    if (userId == AdminUserId) {
        r.message = "当前用户只可以修改姓名、编号与密码等，不可以删除。";
        return r;
    }
    if (!currentUser.IsAdmin && userId != currentUser.UserId) {
        r.message = kOthersNeedRights;
        return r;
    }
    if (!personExists(db, userId)) {
        r.message = "人员资料不存在，可能已被删除。";
        return r;
    }
    bool hasLines = false;
    {
        // Only existence matters here, so one row is enough.
        Statement q(db, "select Customer from consume_record where Customer=:Customer limit 1");
        q.bind(":Customer", userId);
        hasLines = q.step();
    }
    // The caller shows the message and calls again with confirmed set; a person without lines is
    // deleted without a question.
    if (hasLines && !confirmed) {
        r.outcome = PersonDeleteOutcome::NeedsQuestion;
        r.message = "当前人员登记有收支记录,如果删除将无法再查询到该人员的记录,是否要真的删除?";
        return r;
    }
    // The person's lines go for good: keep the household's data as it was
    // before, so that a mistaken deletion can be restored.
    if (hasLines && !backupFolder.empty()) r.backupPath = BackupDatabase(db.path(), backupFolder, std::time(nullptr));

    Transaction tx(db);
    // Every balance the removed lines had moved is moved back with them.
    r.linesRemoved = RemoveLedgerLines(db, {"Customer=:person", [&userId](Statement& st) { st.bind(":person", userId); }});
    Statement delPerson(db, "delete from UserDoc where userid=:userid");
    delPerson.bind(":userid", userId).exec();
    tx.commit();
    r.outcome = PersonDeleteOutcome::Deleted;
    // A person deleted without lines gets Deleted with an empty message.
    if (r.linesRemoved > 0) {
        r.message = "已删除该人员及其" + std::to_string(r.linesRemoved) + "条收支记录。";
        if (!r.backupPath.empty()) r.message += "\n删除前的数据已备份到：" + r.backupPath;
    }
    return r;
}

} // namespace engine
