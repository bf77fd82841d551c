#include "app/tessoran_app.h"

// Shows the first-run notice unless it was accepted before.
void TessoranApp::_show_disclaimer_if_needed()
{
}
