// Compiles the shared fakes once, so a broken header shows up in every build.
#include "support/fakes.h"
