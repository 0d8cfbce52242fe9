// Process entry: no command line, no environment, no logging of our own.

#include "platform/linux/app_run.h"

int main() { return tavlo::platform::run(); }
