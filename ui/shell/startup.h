// The start-up sequence of the program.
#pragma once

namespace ui {

int RunProgram(int argc, char** argv);

} // namespace ui
