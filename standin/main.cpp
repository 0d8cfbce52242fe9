// tavlo-standin: the local stand-in for the hosted service on the local build's fixed loopback ports,
// for running the app against it by hand. Stops on Ctrl-C or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/release.h"
#include "standin/standin.h"

int main(int argc, char** argv) {
    using tavlo::standin::Role;
    tavlo::standin::Options options;
    options.ports = {{Role::SignIn, 47810}, {Role::Api, 47811}, {Role::Objects, 47812}, {Role::Site, 47813},
                     {Role::Release, 47814}};
    // What the user's own browser opens (the local build's sign-in page and site origins).
    options.page_ports = {{Role::SignIn, 47815}, {Role::Site, 47816}};
    const char* release_folder = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--cert") == 0)
            options.cert_file = argv[i + 1];
        else if (std::strcmp(argv[i], "--key") == 0)
            options.key_file = argv[i + 1];
        else if (std::strcmp(argv[i], "--release") == 0)
            release_folder = argv[i + 1];
    }

    // Block the stop signals before any server thread starts, so only sigwait below sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    tavlo::standin::Standin standin(options);
    // Routes slowed down for the whole run, to try the app on a slow service (standin.h).
    const char* delay_spec = std::getenv("TAVLO_STANDIN_DELAY");
    auto delays = tavlo::standin::parse_route_delays(delay_spec ? delay_spec : "");
    if (!delays) {
        std::fprintf(stderr, "TAVLO_STANDIN_DELAY: %s\n", delays.error().c_str());
        return EXIT_FAILURE;
    }
    for (auto& delay : *delays) {
        std::printf("Answers to %s %s wait %lld ms.\n", std::string(tavlo::standin::role_name(delay.role)).c_str(),
                    delay.pattern.c_str(), static_cast<long long>(delay.delay.count()));
        standin.delay(std::move(delay));
    }
    if (auto started = standin.start(); !started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        return EXIT_FAILURE;
    }
    // A release made by scripts/publish-standin-release.sh, offered to the app's updater.
    if (release_folder) {
        if (auto published = tavlo::standin::publish_release_folder(standin, release_folder); published)
            std::printf("Publishing the release in %s on the release host.\n", release_folder);
        else
            std::fprintf(stderr, "%s\n", published.error().c_str());
    }
    std::printf("Tavlo stand-in running on 127.0.0.1:\n"
                "  sign-in  %s (the browser's sign-in page: %s)\n  API      %s\n  objects  %s\n"
                "  site     %s (for the browser: %s)\n  release  %s\n"
                "Start a local build of the app (TAVLO_SERVICE=local) and press \"Sign in\": the browser\n"
                "step is answered by the sign-in host above as the sample user. Stop with Ctrl-C.\n",
                standin.base_url(Role::SignIn).c_str(), standin.page_url(Role::SignIn).c_str(),
                standin.base_url(Role::Api).c_str(), standin.base_url(Role::Objects).c_str(),
                standin.base_url(Role::Site).c_str(), standin.page_url(Role::Site).c_str(),
                standin.base_url(Role::Release).c_str());
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    standin.stop();
    return EXIT_SUCCESS;
}
