#pragma once
// The web context every view of the application shares: persistent website data under the XDG data
// folder of the application identifier (local storage survives restarts), the page's own URI scheme,
// and the web process sandbox wherever the machine can provide it.

#include <webkit2/webkit2.h>

#include <string>

#include "platform/linux/asset_scheme.h"

namespace tavlo::platform {

enum class Sandbox { Off, On };

// bubblewrap and xdg-dbus-proxy are what WebKitGTK's sandbox needs.
Sandbox sandbox_available();

// A new context (owned by the caller) with the scheme registered on it.
WebKitWebContext* make_web_context(const std::string& identifier, AssetScheme& scheme, Sandbox sandbox);

}  // namespace tavlo::platform
