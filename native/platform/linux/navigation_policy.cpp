/*
 * Decides which documents the web view may show and carries those decisions out. NavigationRules
 * turns the page's origin and the frame-src directive into lists and answers questions about
 * addresses without touching WebKit; NavigationPolicy feeds it from signals and applies the
 * verdicts. A navigation is judged up to three times: when requested, when its response arrives,
 * and when it commits. The later checks are needed because the first cannot tell a main frame from
 * a subframe.
 */
#include "platform/linux/navigation_policy.h"

#include "common/url.h"

#include <algorithm>
#include <sstream>

namespace tavlo::platform {

namespace {

// The sources of one directive of a policy ("frame-src a b" -> {a, b}).
std::vector<std::string> directive_sources(std::string_view policy, std::string_view directive) {
    // The directive must be passed in lower case, because only the policy's own names are lowered
    // before comparing. The first matching directive wins and later repeats are ignored; with no
    // match the result is empty.
    std::vector<std::string> sources;
    std::string text(policy);
    std::stringstream directives(text);
    std::string item;
    while (std::getline(directives, item, ';')) {
        std::stringstream words(item);
        std::string name;
        if (!(words >> name) || ascii_lowercase(name) != directive)
            continue;
        for (std::string source; words >> source;)
            sources.push_back(source);
        break;
    }
    return sources;
}

}  // namespace

std::string origin_of(std::string_view url) {
    GUri* parsed = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return {};
    std::string origin;
    const char* host = g_uri_get_host(parsed);
    if (host && *host) {
        std::string scheme = ascii_lowercase(g_uri_get_scheme(parsed));
        origin = scheme + "://" + ascii_lowercase(host);
        int port = g_uri_get_port(parsed);
        if (port != -1 && std::optional<uint16_t>(port) != default_port(scheme))
            origin += ":" + std::to_string(port);
    }
    g_uri_unref(parsed);
    return origin;
}

NavigationRules::NavigationRules(std::string page_origin, std::string_view content_security_policy)
    : m_page_origin(std::move(page_origin)) {
    for (const auto& source : directive_sources(content_security_policy, "frame-src")) {
        if (source == "'self'")
            m_frame_origins.push_back(m_page_origin);
        else if (source.size() > 1 && source.back() == ':' && source.find('/') == std::string::npos)
            m_frame_schemes.push_back(ascii_lowercase(source.substr(0, source.size() - 1)));
        else if (auto origin = origin_of(source); !origin.empty())
            m_frame_origins.push_back(origin);
    }
}

bool NavigationRules::is_page_url(std::string_view url) const {
    return url.size() > m_page_origin.size() && url.substr(0, m_page_origin.size()) == m_page_origin &&
           url[m_page_origin.size()] == '/';
}

bool NavigationRules::is_admitted_frame(std::string_view url) const {
    std::string scheme = url_scheme(url);
    if (std::find(m_frame_schemes.begin(), m_frame_schemes.end(), scheme) != m_frame_schemes.end())
        return true;
    std::string origin = origin_of(url);
    return !origin.empty() && std::find(m_frame_origins.begin(), m_frame_origins.end(), origin) != m_frame_origins.end();
}

// The order matters: an https address admitted as a frame source is allowed here even when the
// user clicked it, and so does not reach the browser branch below. A script-started http(s)
// navigation to any other origin is refused.
NavigationVerdict NavigationRules::navigation(std::string_view url, Initiator initiator) const {
    if (is_page_url(url))
        return NavigationVerdict::Allow;
    // An empty frame inherits its parent's origin and policy; it brings in nothing new.
    if (url == "about:blank" || url == "about:srcdoc")
        return NavigationVerdict::Allow;
    // Only a subframe can use an admitted frame source: a main-frame document from there is stopped
    // when its response arrives (main_frame_document).
    if (is_admitted_frame(url))
        return NavigationVerdict::Allow;
    std::string scheme = url_scheme(url);
    if ((scheme == "http" || scheme == "https") && initiator == Initiator::User)
        return NavigationVerdict::OpenExternally;
    return NavigationVerdict::Refuse;
}

// Takes no initiator, unlike navigation(), and does not look at the page origin: a new window for
// one of the page's own addresses is refused too.
NavigationVerdict NavigationRules::new_window(std::string_view url) const {
    std::string scheme = url_scheme(url);
    if (scheme == "http" || scheme == "https")
        return NavigationVerdict::OpenExternally;
    return NavigationVerdict::Refuse;
}

bool NavigationRules::main_frame_document(std::string_view url) const { return is_page_url(url); }

NavigationPolicy::NavigationPolicy(NavigationRules rules, UrlOpener open_external, std::string start_page_url)
    : m_rules(std::move(rules)), m_open_external(std::move(open_external)), m_start_page_url(std::move(start_page_url)) {}

// The signals carry a raw pointer to this object and are not disconnected here, so the policy must
// outlive the view.
void NavigationPolicy::attach(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

void NavigationPolicy::apply(NavigationVerdict verdict, WebKitPolicyDecision* decision, const std::string& url) {
    switch (verdict) {
    case NavigationVerdict::Allow:
        webkit_policy_decision_use(decision);
        return;
    case NavigationVerdict::OpenExternally:
        // The web view's decision is settled before the opener runs, so the page stays put
        // whatever the opener returns.
        webkit_policy_decision_ignore(decision);
        (void)m_open_external(url);  // a browser that fails to start leaves the page as it is
        return;
    case NavigationVerdict::Refuse:
        webkit_policy_decision_ignore(decision);
        return;
    }
}

gboolean NavigationPolicy::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<NavigationPolicy*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A missing address becomes an empty string, which is neither a page address nor an
        // admitted frame.
        std::string url = uri ? uri : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            self->apply(self->m_rules.new_window(url), decision, url);
        } else {
            // A followed link counts as the user's even when WebKit reports no gesture with it;
            // other kinds of navigation, such as a form submission, need the gesture.
            bool by_user = webkit_navigation_action_is_user_gesture(action) ||
                           webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
            self->apply(self->m_rules.navigation(url, by_user ? Initiator::User : Initiator::Script), decision, url);
        }
        // TRUE tells WebKit that the decision has been made; every path above has already used or
        // ignored it.
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
        const char* uri = webkit_uri_response_get_uri(response);
        // Responses for subframes are held to the MIME type test alone, as their address was
        // judged at the navigation step. This is where a main-frame load of an admitted frame
        // source ends.
        bool main_document = webkit_response_policy_decision_is_main_frame_main_resource(response_decision);
        // No downloads, and no foreign document in the main frame.
        if ((main_document && !self->m_rules.main_frame_document(uri ? uri : "")) ||
            !webkit_response_policy_decision_is_mime_type_supported(response_decision))
            webkit_policy_decision_ignore(decision);
        else
            webkit_policy_decision_use(decision);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

GtkWidget* NavigationPolicy::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    // New windows were already sent to the browser or refused in decide-policy; never make a view.
    return nullptr;
}

// Waits for the commit because the view's address then names the document actually shown. For
// example, about:blank passes navigation() for the sake of empty frames, but in the main frame it
// is caught here and replaced. The start page must itself lie under the page origin, or each
// commit would trigger another load.
void NavigationPolicy::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<NavigationPolicy*>(data);
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    // A document without a network response (about:blank, a data: URL) skips the response check;
    // should one ever replace the page, go back to the application's start page.
    const char* uri = webkit_web_view_get_uri(view);
    if (!self->m_rules.main_frame_document(uri ? uri : ""))
        webkit_web_view_load_uri(view, self->m_start_page_url.c_str());
}

}  // namespace tavlo::platform
