// The stored form of user passwords: a reversible scramble through two code
// tables of 36 characters. Passwords are lower-cased before scrambling, so a
// password typed with capitals never matches at login. Characters outside
// table A (lower-case letters and digits) are dropped. A password of more than
// MaxPasswordLength recognised characters cannot be stored: the scramble then
// gives the empty text, and callers must refuse such a password beforehand.
#pragma once
#include <string>

namespace engine {

inline constexpr int MaxPasswordLength = 28;

std::string ScramblePassword(const std::string& password);
std::string UnscramblePassword(const std::string& stored);
// Number of characters of the password that table A recognises.
int RecognisedPasswordLength(const std::string& password);

} // namespace engine
