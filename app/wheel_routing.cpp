#include "app/tessoran_app.h"

// Installs the application-wide mouse wheel routing.
void TessoranApp::_bind_wheel_routing()
{
}
