#include "app/tessoran_app.h"

// Applies the program's icon when icon files are found beside the program.
void TessoranApp::_set_window_icon()
{
}
