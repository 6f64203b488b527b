// The one error type the engine throws. Its text is what the user sees after a
// window's own lead-in ("保存失败..." and the like), so it is always readable
// Chinese or the database's own message, never a code.
#pragma once
#include <stdexcept>
#include <string>

namespace engine {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine
