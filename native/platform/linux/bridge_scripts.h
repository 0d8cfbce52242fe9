#pragma once
// The two user scripts behind window.__TAVLO_BRIDGE__, both injected into the top frame only.
//
// The page-world script defines the bridge object the page calls. It cannot reach the native message
// handler: that handler exists only in an isolated script world, where the relay script forwards the
// page's requests as DOM events of the top document. Frames get neither script, so an iframe of any
// kind (cross-origin, sandboxed, data:) has no path to a command.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tavlo::platform {

// The isolated world the native handler and the relay live in, and the handler's name there.
inline constexpr const char* kBridgeWorld = "tavlo-bridge";
inline constexpr const char* kBridgeHandler = "tavloIpc";

// Injected into the page's own (main) world. The bridge object also names the site-icon service's
// origin, a build setting the page cannot know by itself.
std::string page_bridge_script(std::string_view favicon_origin);

// Injected into kBridgeWorld.
std::string_view relay_script();

// Injects `source` at document start into the top frame only, in `world` (nullptr: the page's own
// world). The bridge, link interception and the window buttons' theme script all go in this way.
void add_top_frame_script(WebKitUserContentManager* content, std::string_view source, const char* world);

}  // namespace tavlo::platform
