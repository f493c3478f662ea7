#include "proxy.h"

void discoverProxy(LaunchConfig&) {}
