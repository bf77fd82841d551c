#pragma once

// What the program does before its event loop runs, shared by `main` and the
// start-up benchmark so that both start the same way.

class QApplication;
class TessoranApp;

namespace startup {

// When no window-system integration can be loaded, writes the two-line
// message to standard error and returns true: the program must end with 1.
bool report_missing_platform(int argc, char** argv);

// Applies the dark theme and builds the main window, not yet shown. The
// window is the application's root: closing destroys it, and that ends the
// event loop.
TessoranApp* make_main_window(QApplication& app);

} // namespace startup
