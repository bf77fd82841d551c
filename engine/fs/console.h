#pragma once

// The program's own terminal, where the command line asks its questions.

namespace engine {

// True when standard input is a terminal a person can answer on.
bool stdin_is_terminal();

} // namespace engine
