#pragma once
// The custom URI scheme the page is loaded from ("tavlo-app://localhost/..."): every request is
// answered from the embedded asset table, decompressed on demand, with the content-security policy
// on HTML answers. The scheme is registered secure (the page is a secure context) and CORS-enabled.

#include <webkit2/webkit2.h>

#include <string>

#include "manifest/assets.h"

namespace tavlo::platform {

class AssetScheme {
public:
    // `table` outlives the scheme (it lives in the application context for the whole process).
    AssetScheme(const AssetTable& table, std::string content_security_policy);

    // Registers the scheme on `context`; call once, before any page loads.
    void register_on(WebKitWebContext* context);

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void answer(WebKitURISchemeRequest* request);

    const AssetTable& m_table;
    std::string m_policy;
};

}  // namespace tavlo::platform
