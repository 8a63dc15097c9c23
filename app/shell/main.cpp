#include "app/shell/program_run.h"

// The command line is not read; GTK takes its own options from the environment.
int main() { return RunProgram(); }
