// The name of the main program's single-instance socket. The program listens
// on it; a second start and the updater (a separate program) ask it questions
// there, so both compute the name by this one rule: "Quorvanta-" and the first
// 16 hex digits of the SHA-1 of the application title, "|" and the user id,
// then "-" and $QUORVANTA_INSTANCE_SUFFIX when set (tests run their own copies
// side by side with a user's).
#pragma once
#include <string>

namespace engine {

std::string InstanceServerName();

// Lower-case hex SHA-1 of data.
std::string Sha1Hex(const std::string& data);

} // namespace engine
