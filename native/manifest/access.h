#pragma once
// The access-control authority: decides, for every call a page makes, whether it may run. Plugin
// commands ("plugin:<plugin>|<command>") need a row of the allowed table for the calling window and
// origin; the application's own commands (any other name) pass only from the application's own page.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavlo {

enum class CallOrigin {
    Local,   // the application's own page, served from the embedded assets
    Remote,  // any other page (another origin, a data: or sandboxed frame, a navigated-away page)
};

// A wildcard pattern ('*' any run, '?' one character) matched against a whole label; compiled once.
class LabelPattern {
public:
    explicit LabelPattern(std::string_view pattern);
    bool matches(std::string_view label) const;
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    bool m_has_wildcard = false;
};

struct CommandGrant {
    CallOrigin context = CallOrigin::Local;
    std::string remote_url_pattern;  // only for Remote grants
    std::vector<LabelPattern> windows;
    std::vector<LabelPattern> webviews;
};

struct CallSite {
    std::string_view window_label;   // e.g. "main"
    std::string_view webview_label;  // may be empty
    CallOrigin origin = CallOrigin::Local;
    std::string_view page_url;  // the calling page's URL (used for Remote grants)
};

class AccessAuthority {
public:
    // The compiled table of the application's one capability.
    static AccessAuthority compiled();

    // Empty when the call may go on (to its plugin, or to the command router for an own command);
    // otherwise the refusal text naming the command.
    Result<void> check(std::string_view command, const CallSite& site) const;

    // Plugin command keys are "plugin:<plugin>|<command>"; anything else is an own command.
    static bool is_plugin_command(std::string_view command);

    const std::map<std::string, std::vector<CommandGrant>, std::less<>>& allowed() const { return m_allowed; }
    const std::map<std::string, std::vector<CommandGrant>, std::less<>>& denied() const { return m_denied; }

private:
    std::map<std::string, std::vector<CommandGrant>, std::less<>> m_allowed;
    std::map<std::string, std::vector<CommandGrant>, std::less<>> m_denied;
};

// The refusal text for a command ("<command> not allowed ...").
std::string not_allowed_text(std::string_view command);

}  // namespace tavlo
