#pragma once

// What the program does before its event loop runs, shared by `main` and the
// start-up benchmark so that both start the same way.

#include <memory>

class QApplication;
class TessoranApp;

namespace startup {

// Builds the application object. When no window system can start (a display
// that cannot be opened, a platform plugin that cannot be loaded), writes two
// lines saying why to standard error and ends the program with status 1.
// `argc` must outlive the application.
std::unique_ptr<QApplication> make_application(int& argc, char** argv);

// Applies the dark theme and builds the main window, not yet shown. The
// window is the application's root: closing destroys it, and that ends the
// event loop.
TessoranApp* make_main_window(QApplication& app);

} // namespace startup
