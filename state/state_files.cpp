#include "state/state_files.h"

// Written by the state-files work; placeholder so the tree builds meanwhile.
