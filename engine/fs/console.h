#pragma once

// The program's own terminal, where the command line asks its questions.

namespace engine {

// True when standard input is a terminal a person can answer on.
bool stdin_is_terminal();

// Sets standard output and error up to carry the program's bytes as they are,
// so that its output is the same on every system: UTF-8 with '\n' line ends
// (on Windows no '\r' is added before each '\n', and a console shows the
// bytes as UTF-8 while the program runs). Nothing to do on POSIX systems.
void use_utf8_standard_streams();

} // namespace engine
