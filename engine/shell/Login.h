// Checking a login against the people table, and the administrator's password
// hint. The login code is matched exactly and always as data: a code holding a
// quote character is just a code.
#pragma once
#include "engine/shell/Session.h"

#include <string>

namespace engine {

class Database;

enum class LoginOutcome { Ok, NoSuchUser, WrongPassword };

struct LoginCheck {
    LoginOutcome outcome = LoginOutcome::NoSuchUser;
    LoggedInUser user; // filled when outcome is Ok
};

// code is taken as given (the dialog trims it); the password is compared with
// the unscrambled stored one exactly, letter case included.
LoginCheck CheckLogin(Database& db, const std::string& code, const std::string& password);

struct AdminHint {
    bool hasPassword = false;   // a stored password exists
    std::string code;           // the administrator's login code
    std::string password;       // unscrambled
    std::string question;       // trimmed; empty when none is set
    std::string answer;         // trimmed
};

AdminHint LoadAdminHint(Database& db);

} // namespace engine
