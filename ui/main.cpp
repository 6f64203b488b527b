// Entry of the program: hands over to the start-up sequence.
#include "ui/shell/ProgramStart.h"

int main(int argc, char** argv)
{
    return ui::RunProgram(argc, argv);
}
