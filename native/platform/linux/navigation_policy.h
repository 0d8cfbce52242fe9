#pragma once
// Where the web view may go. The main frame stays on the application's own origin; subframes load
// only from the origins the page's content-security policy admits as frame sources; an http(s) link
// the user follows out of the page, or a new window it asks for, opens in the system browser instead;
// everything else (file: drops, other schemes) is refused.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavlo::platform {

using UrlOpener = std::function<Result<void>(const std::string& url)>;

enum class NavigationVerdict { Allow, Refuse, OpenExternally };
enum class Initiator { Script, User };

// The decisions, apart from WebKit so they can be read (and tested) as a table.
class NavigationRules {
public:
    // `page_origin` like "tavlo-app://localhost"; `content_security_policy` the page's policy text.
    NavigationRules(std::string page_origin, std::string_view content_security_policy);

    // A navigation of some frame (WebKit does not say which one at this stage).
    NavigationVerdict navigation(std::string_view url, Initiator initiator) const;
    // A request for a new window.
    NavigationVerdict new_window(std::string_view url) const;
    // Whether the main frame may commit a document from `url`.
    bool main_frame_document(std::string_view url) const;

private:
    bool is_page_url(std::string_view url) const;
    bool is_admitted_frame(std::string_view url) const;

    std::string m_page_origin;
    std::vector<std::string> m_frame_origins;  // "https://host[:port]" from frame-src
    std::vector<std::string> m_frame_schemes;  // "data", "https" from scheme sources like "data:"
};

// Connects the rules to a web view's "decide-policy", "create" and "load-changed" signals.
class NavigationPolicy {
public:
    NavigationPolicy(NavigationRules rules, UrlOpener open_external, std::string start_page_url);
    void attach(WebKitWebView* view);

private:
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    void apply(NavigationVerdict verdict, WebKitPolicyDecision* decision, const std::string& url);

    NavigationRules m_rules;
    UrlOpener m_open_external;
    std::string m_start_page_url;
};

// "scheme://host[:port]" of an absolute URL (default ports left out), or empty when it has none.
std::string origin_of(std::string_view url);

}  // namespace tavlo::platform
