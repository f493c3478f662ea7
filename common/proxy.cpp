#include "proxy.h"

void applyProxySettings(LaunchConfig&, const char*, const char*) {}
