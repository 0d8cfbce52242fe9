#pragma once
// The single-instance plugin. GApplication keeps the application unique on the session bus under the
// configured identifier (the shell registers it so); a later launch registers as a remote instance,
// hands its activation or its URIs to the running one and exits without opening a window. Here the
// running instance answers every later launch, with or without URIs, by focusing the window "main".

#include <functional>

#include "platform/linux/shell.h"

namespace tavlo::platform {

class SingleInstancePlugin final : public ShellPlugin {
public:
    using Callback = std::function<void(Shell&)>;

    // The default callback asks the window "main" to take the focus.
    SingleInstancePlugin();
    explicit SingleInstancePlugin(Callback callback);

    std::string_view name() const override { return "single-instance"; }
    void on_activate(Shell& shell) override;
    void on_open(Shell& shell, std::span<const std::string> uris) override;

private:
    Callback m_callback;
};

}  // namespace tavlo::platform
