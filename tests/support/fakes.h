/*
 * Replaces the app, network, credential store, clock and executor with in-memory versions that a
 * test can script and inspect. A test sets public fields such as answers or write_error, runs a
 * command with TestContext's context, then reads what was recorded. The methods lock because tasks
 * run on real threads, but direct field access does not, so call join_all before reading fields
 * that tasks may still change.
 */
#pragma once
// Fakes of the platform services, shared by the native tests.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "auth/auth_state.h"
#include "auth/credential_store.h"
#include "common/clock.h"
#include "common/http.h"
#include "common/service_hosts.h"
#include "contract/app_handle.h"
#include "contract/command_context.h"
#include "contract/executor.h"

namespace tavlo::testing {

struct EmittedEvent {
    std::string name;
    Json payload;
};

// Records events and opened URLs; answers save panels from a queue (nothing queued = cancelled).
class RecordingApp final : public AppHandle {
public:
    Result<void> emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(m_mutex);
        events.push_back({std::string(event), payload});
        return {};
    }
    void focus_main_window() override {
        std::lock_guard lock(m_mutex);
        ++focus_requests;
    }
    Result<void> open_url(const std::string& url) override {
        std::lock_guard lock(m_mutex);
        // Recorded before the error check, so a failed attempt is listed too.
        opened_urls.push_back(url);
        if (open_url_error)
            return fail(*open_url_error);
        return {};
    }
    Result<std::optional<std::string>> ask_save_location(const std::string& suggested_name) override {
        std::lock_guard lock(m_mutex);
        save_suggestions.push_back(suggested_name);
        if (save_answers.empty())
            return std::optional<std::string>{};
        // A queued nullopt cancels one panel, which allows a cancel between two real answers.
        auto answer = save_answers.front();
        save_answers.pop_front();
        return answer;
    }
    // Runs the work on the calling thread before returning, and without the lock, so the work may
    // call back into this object.
    void post_to_main(std::function<void()> work) override { work(); }
    bool chosen_in_open_panel(const std::string& path) const override {
        std::lock_guard lock(m_mutex);
        // An unset chosen_files accepts every path, but an empty set accepts none.
        return !chosen_files || chosen_files->contains(path);
    }

    // Returns copies in the order of emission, so the caller can go through them while other
    // threads still emit.
    std::vector<EmittedEvent> events_named(std::string_view name) const {
        std::lock_guard lock(m_mutex);
        std::vector<EmittedEvent> out;
        for (const auto& e : events)
            if (e.name == name)
                out.push_back(e);
        return out;
    }

    // Mutable so that the const methods can lock it.
    mutable std::mutex m_mutex;
    std::vector<EmittedEvent> events;
    std::vector<std::string> opened_urls;
    std::optional<std::string> open_url_error;
    std::vector<std::string> save_suggestions;
    std::deque<std::optional<std::string>> save_answers;
    int focus_requests = 0;
    // The files chosen in the open panel; unset, every path counts as chosen.
    std::optional<std::set<std::string>> chosen_files;
};

// Records every request and answers from a script (or a function), never touching the network.
class ScriptedTransport final : public HttpTransport {
public:
    using Answer = std::variant<HttpResponse, HttpFailure>;

    std::variant<HttpResponse, HttpFailure> send(const HttpRequest& request) override {
        std::unique_lock lock(m_mutex);
        requests.push_back(request);
        // With nothing scripted, a request succeeds with the JSON text null.
        Answer answer = HttpResponse{200, {}, "null", request.url};
        if (responder) {
            // A responder takes precedence over the queue and runs unlocked, so it may block or
            // read requests while other threads send. State shared between its calls needs its own
            // lock.
            lock.unlock();
            answer = responder(request);
        } else if (!answers.empty()) {
            // Each queued answer serves one request, in the order the requests arrive.
            answer = answers.front();
            answers.pop_front();
        }
        // Honour streaming callers the way a real transport would.
        if (auto* response = std::get_if<HttpResponse>(&answer)) {
            // With a queued or default answer the lock is still held here, so a callback must not
            // call send again. A failure skips the callbacks and goes straight back.
            if (request.on_head)
                request.on_head(response->status, response->headers);
            if (request.on_body_chunk) {
                request.on_body_chunk(response->body);
                // The body has been handed over as one chunk; clearing it keeps a streaming caller
                // from getting it twice.
                response->body.clear();
            }
        }
        return answer;
    }

    static HttpResponse json(int status, std::string body) { return HttpResponse{status, {{"content-type", "application/json"}}, std::move(body), ""}; }

    std::mutex m_mutex;
    std::vector<HttpRequest> requests;
    std::deque<Answer> answers;
    std::function<Answer(const HttpRequest&)> responder;
};

// Holds a single secret. A set error is checked before the secret is touched, so a failed write or
// remove leaves the old value, and the error repeats until the test clears it.
class MemoryCredentialStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read() override {
        std::lock_guard lock(m_mutex);
        if (read_error)
            return fail(*read_error);
        // Nothing stored is a success with an empty optional, not an error.
        return secret;
    }
    Result<void> write(const std::string& value) override {
        std::lock_guard lock(m_mutex);
        if (write_error)
            return fail(*write_error);
        secret = value;
        return {};
    }
    Result<void> remove() override {
        std::lock_guard lock(m_mutex);
        if (remove_error)
            return fail(*remove_error);
        secret.reset();
        return {};
    }

    std::mutex m_mutex;
    std::optional<std::string> secret;
    std::optional<std::string> read_error, write_error, remove_error;
};

// Time stands still until the test assigns now, so expiry can be tested without waiting.
class FixedClock final : public Clock {
public:
    explicit FixedClock(int64_t now = 1'800'000'000) : now(now) {}
    int64_t now_unix_seconds() const override { return now; }
    int64_t now;
};

// Runs each task on its own thread and lets the test wait for all of them.
class ThreadExecutor final : public Executor {
public:
    // Destroying a std::thread that was not joined would end the process.
    ~ThreadExecutor() override { join_all(); }
    void spawn(std::function<void()> task) override {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back(std::move(task));
    }
    void join_all() {
        // A task may spawn others while it is being joined, so passes repeat until one finds no
        // threads.
        for (;;) {
            std::vector<std::thread> threads;
            {
                std::lock_guard lock(m_mutex);
                // Moving the threads out lets the joins run without the lock; otherwise a task
                // calling spawn would wait for the lock while join_all waited for the task.
                threads.swap(m_threads);
            }
            if (threads.empty())
                return;
            for (auto& t : threads)
                t.join();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

// A complete command context made of fakes. `sign_in()` stores tokens that stay valid for a day.
struct TestContext {
    RecordingApp app;
    AuthState auth;
    ScriptedTransport http;
    MemoryCredentialStore credentials;
    FixedClock clock;
    // Members are destroyed in reverse order, so the executor joins its threads while the services
    // declared above it still exist.
    ThreadExecutor executor;
    ServiceHosts hosts{"127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9"};  // tests with a stand-in set its ports
    // Declared last because its initializer uses the members above.
    CommandContext context{app, auth, http, credentials, clock, executor, hosts};

    void sign_in(std::string access_token = "test-access-token") {
        // Expiry follows the fake clock: with the default time it is 1,800,000,000 + 86,400 =
        // 1,800,086,400. Only auth is filled; the credential store stays as it was.
        auth.tokens.set(StoredTokens{std::move(access_token), std::string("test-refresh-token"),
                                     static_cast<uint64_t>(clock.now + 86'400)});
    }
};

}  // namespace tavlo::testing
