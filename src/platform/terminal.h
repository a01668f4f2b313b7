// The terminal a command-line program runs in: whether its standard output is one and how wide,
// and Ctrl-C. The first interrupt asks the work in progress to stop, so that a rip closes the
// file in progress as a valid file and still gives its summary; a second one ends the program at
// once. Only the command line asks, and only the native build has one, so there is a POSIX body
// alone.
#pragma once

namespace pelorin::platform {

bool StandardOutputIsTerminal();

// The width of the terminal on standard output now (it may change while a rip runs); COLUMNS,
// else 80, when it does not say.
int TerminalColumns();

void WatchForInterrupt();
bool Interrupted();

}  // namespace pelorin::platform
