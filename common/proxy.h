// The machine's HTTP proxy, handed to Java as system properties.
#pragma once

#include "launch_config.h"

void discoverProxy(LaunchConfig& config);

// The rules that turn WinINet's proxy texts into VM options; either text may
// be none.
void applyProxySettings(LaunchConfig& config, const char* proxyList, const char* bypassList);
