/*
 * Turns page calls into update work and keeps the updates that the page refers to by number. A
 * check stores what it found under a new number and answers with a description; later calls look
 * that number up, do the slow part on the executor and answer when it ends. Downloaded bytes stay
 * in the held update between a download and an install. The commands share one state object: a
 * mutex guards its table, a flag admits one download or install at a time, and each held update
 * has a mutex for its package.
 */
#include "platform/linux/updater_plugin.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "contract/call_channel.h"
#include "platform/linux/updater_install.h"
#include "update/minisign.h"
#include "update/release_manifest.h"
#include "update/update_client.h"

namespace tavlo::platform {

namespace {

// One update the page holds a handle to.
struct HeldUpdate {
    explicit HeldUpdate(AvailableUpdate u) : update(std::move(u)) {}
    // Const, so it can be read without the mutex, which is there for `package`.
    const AvailableUpdate update;
    std::mutex mutex;
    std::optional<std::string> package;  // verified bytes, once downloaded
};

// The tests run in order, so `rid` is read only once it is known to exist. Negative numbers are
// refused before the unsigned read, where -1 would become 18446744073709551615.
Result<uint64_t> rid_of(const Json& args) {
    if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_integer() || args["rid"].get<int64_t>() < 0)
        return fail("invalid args `rid`: expected a resource id");
    return args["rid"].get<uint64_t>();
}

Json describe(uint64_t rid, const AvailableUpdate& update) {
    return Json{{"rid", rid},
                {"currentVersion", update.current_version},
                {"version", update.version},
                {"date", update.date.empty() ? Json() : Json(update.date)},
                {"body", update.body.empty() ? Json() : Json(update.body)}};
}

Json download_event(const char* name, Json data = Json()) {
    Json event = {{"event", name}};
    if (!data.is_null())
        event["data"] = std::move(data);
    return event;
}

}  // namespace

// Commands and executor tasks hold shared pointers to this, so it outlives the plugin object while
// they still need it.
struct UpdaterPlugin::State {
    State(UpdaterSettings s, MinisignPublicKey k, SemanticVersion c, std::string c_text, UpdaterServices sv)
        : settings(std::move(s)), key(k), current(std::move(c)), current_text(std::move(c_text)), services(std::move(sv)) {}

    UpdaterSettings settings;
    MinisignPublicKey key;
    SemanticVersion current;
    std::string current_text;
    UpdaterServices services;

    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<HeldUpdate>> updates;
    // Counts up and is not reused, so the number of a closed handle does not come to name a later
    // update. Guarded by `mutex`, like the table.
    uint64_t next_rid = 1;
    // One download or install at a time: a second press must not start a second install.
    std::atomic<bool> busy{false};

    // Hands out shared ownership: a close during a download only drops the table's entry, and the
    // task keeps its update.
    std::shared_ptr<HeldUpdate> find(uint64_t rid) {
        std::lock_guard lock(mutex);
        auto it = updates.find(rid);
        return it == updates.end() ? nullptr : it->second;
    }

    Result<std::string> download(HeldUpdate& held, CallChannel& channel) {
        // The callbacks refer to `channel`, which must stay alive until the download returns. An
        // unknown length is sent as null.
        DownloadObserver observer;
        observer.started = [&](std::optional<uint64_t> length) {
            channel.send(download_event("Started", {{"contentLength", length ? Json(*length) : Json()}}));
        };
        observer.progress = [&](size_t chunk) { channel.send(download_event("Progress", {{"chunkLength", chunk}})); };
        observer.finished = [&] { channel.send(download_event("Finished")); };
        return download_update(services.http, held.update, key, observer);
    }

    Result<void> install(const std::string& package, const InstallLayout& layout, const AvailableUpdate& update) {
        TRY(install_update_package(layout, update.parsed_version, package, services.install));
        return {};
    }
};

UpdaterPlugin::UpdaterPlugin(std::shared_ptr<State> state) : m_state(std::move(state)) {}
UpdaterPlugin::~UpdaterPlugin() = default;

Result<std::unique_ptr<UpdaterPlugin>> UpdaterPlugin::create(const AppConfig& config, const PackageInfo& package,
                                                             UpdaterServices services) {
    UpdaterSettings settings = TRY(updater_settings(config));
    auto key = minisign_public_key_from_setting(settings.pubkey);
    if (!key)
        return fail("updater settings are unusable: " + key.error());
    for (const auto& endpoint : settings.endpoints)
        if (!endpoint.starts_with("https://"))
            return fail("updater settings are unusable: the endpoint " + endpoint + " is not https");
    auto state = std::make_shared<State>(std::move(settings), *key, package.version, config.version, std::move(services));
    return std::unique_ptr<UpdaterPlugin>(new UpdaterPlugin(std::move(state)));
}

void UpdaterPlugin::register_commands(PluginCommands& commands) {
    std::shared_ptr<State> state = m_state;

    commands.add("updater", "check", [state](Json, Resolver resolve) {
        state->services.executor.spawn([state, resolve] {
            auto found = check_for_update(state->services.http, state->settings.endpoints, state->current, kUpdateTarget);
            if (!found) {
                resolve(fail(found.error()));
                return;
            }
            if (!found->has_value()) {
                resolve(Json());
                return;
            }
            AvailableUpdate update = std::move(**found);
            // `current` serves the comparison, while this text from the configuration is what the
            // page is shown.
            update.current_version = state->current_text;
            uint64_t rid = 0;
            {
                // The number and its entry are made under one lock, so checks that end together
                // get different handles. The entry is stored before the answer goes out, so the
                // page can use the number at once.
                std::lock_guard lock(state->mutex);
                rid = state->next_rid++;
                state->updates.emplace(rid, std::make_shared<HeldUpdate>(update));
            }
            resolve(describe(rid, update));
        });
    });

    // download, install and download_and_install share one road: find the update, claim the one
    // install slot, then work on the executor; the channel ends before the answer goes out.
    auto run = [state](Json args, Resolver resolve, bool download, bool install) {
        auto rid = rid_of(args);
        if (!rid) {
            resolve(fail(rid.error()));
            return;
        }
        std::shared_ptr<CallChannel> channel;
        if (download) {
            auto named = CallChannel::from_args(state->services.app, args);
            if (!named) {
                resolve(fail(named.error()));
                return;
            }
            channel = *named;
        }
        auto held = state->find(*rid);
        if (!held) {
            resolve(fail("the update handle " + std::to_string(*rid) + " is not valid (closed or never made)"));
            return;
        }
        // Also tells the task below whether to install: it stays empty for a plain download.
        std::optional<InstallLayout> layout;
        if (install) {
            // Refused before anything is downloaded: a build folder is never replaced.
            auto found = install_layout_of(state->services.running_executable());
            if (!found) {
                resolve(fail(found.error()));
                return;
            }
            layout = *found;
        }
        // exchange returns the old value, so of two calls arriving together only one sees false
        // and goes on. It comes after the other checks because only the task frees the slot; a
        // refusal after this point would leave it taken.
        if (state->busy.exchange(true)) {
            resolve(fail("an update is already being downloaded or installed"));
            return;
        }
        state->services.executor.spawn([state, held, channel, layout, download, resolve] {
            // An inner function, so that TRY and the returns leave only it and the steps below
            // still run after a failure.
            auto outcome = [&]() -> Result<void> {
                std::lock_guard lock(held->mutex);
                if (download)
                    held->package = TRY(state->download(*held, *channel));
                if (layout) {
                    // Reached by an install without an earlier download, or by a second install,
                    // since the first dropped the package.
                    if (!held->package)
                        return fail("the update has not been downloaded yet");
                    auto installed = state->install(*held->package, *layout, held->update);
                    // Installed or not, the package (up to the download cap) is not kept: the page
                    // may hold the handle for the rest of the run, and a new check downloads afresh.
                    held->package.reset();
                    TRY(installed);
                }
                return {};
            }();
            // Freed before the answer, so a page that reacts to it with another call does not find
            // the slot still taken.
            state->busy.store(false);
            if (channel)
                channel->close();
            resolve(outcome ? Result<Json>(Json()) : Result<Json>(fail(outcome.error())));
        });
    };
    commands.add("updater", "download", [run](Json args, Resolver resolve) { run(std::move(args), resolve, true, false); });
    commands.add("updater", "install", [run](Json args, Resolver resolve) { run(std::move(args), resolve, false, true); });
    commands.add("updater", "download_and_install",
                 [run](Json args, Resolver resolve) { run(std::move(args), resolve, true, true); });

    commands.add("resources", "close", [state](Json args, Resolver resolve) {
        auto rid = rid_of(args);
        if (!rid) {
            resolve(fail(rid.error()));
            return;
        }
        std::lock_guard lock(state->mutex);
        // erase returns the number removed, so closing a handle twice gives an error the second
        // time.
        if (state->updates.erase(*rid) == 0) {
            resolve(fail("the resource " + std::to_string(*rid) + " is not open"));
            return;
        }
        resolve(Json());
    });
}

}  // namespace tavlo::platform
