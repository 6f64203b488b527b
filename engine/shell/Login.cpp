/*
 * Checks a login code and password against UserDoc and reads the administrator's password hint,
 * unscrambling stored passwords before they are compared or returned.
 */
#include "engine/shell/Login.h"
#include "engine/store/TextRules.h"

#include "engine/Edition.h"
#include "engine/store/PasswordScrambler.h"
#include "engine/store/Database.h"

namespace engine {

LoginCheck CheckLogin(Database& db, const std::string& code, const std::string& password)
{
    LoginCheck check;
    Statement q(db, "select UserPassword, userid, UserName, UserCode, admin, sexid, query from UserDoc"
                    " where UserCode = :code order by rowid");
    q.bind(":code", code);
    // No matching row leaves the default outcome, NoSuchUser. A wrong password returns before any
    // user field is filled.
    if (!q.step()) return check;
    if (UnscramblePassword(q.text(0)) != password) {
        check.outcome = LoginOutcome::WrongPassword;
        return check;
    }
    check.outcome = LoginOutcome::Ok;
    check.user.UserId = q.text(1);
    check.user.UserName = Trimmed(q.text(2));
    check.user.UserCode = q.text(3);
    check.user.IsAdmin = q.int64(4) != 0;
    check.user.SexId = Trimmed(q.text(5));
    check.user.CanQuery = q.int64(6) != 0;
    return check;
}

AdminHint LoadAdminHint(Database& db)
{
    AdminHint hint;
    Statement q(db, "select UserPassword, UserCode, pasask, pasans from UserDoc where userid = :id");
    q.bind(":id", AdminUserId);
    if (!q.step()) return hint;
    const std::string stored = q.text(0);
    // A blank stored password counts as none, so code and password stay empty.
    if (!Trimmed(stored).empty()) {
        hint.hasPassword = true;
        hint.code = q.text(1);
        hint.password = UnscramblePassword(stored);
    }
    hint.question = Trimmed(q.text(2));
    // An answer is only returned together with a question.
    if (!hint.question.empty()) hint.answer = Trimmed(q.text(3));
    return hint;
}

} // namespace engine
