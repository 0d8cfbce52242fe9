// The first status query of a run answers from the store read started at start-up; later ones read
// the store as before, and nothing read goes into the token cache.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "auth/session_commands.h"
#include "auth/token_json.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

using testing::TestContext;

const CommandArgs kNoArgs{"test", Json::object()};

// Counts reads and can hold them until the test lets them go.
class GatedStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read() override {
        std::unique_lock lock(m_mutex);
        ++reads;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return open; });
        return secret;
    }
    Result<void> write(const std::string& value) override {
        std::lock_guard lock(m_mutex);
        secret = value;
        return {};
    }
    Result<void> remove() override {
        std::lock_guard lock(m_mutex);
        secret.reset();
        return {};
    }
    void release() {
        std::lock_guard lock(m_mutex);
        open = true;
        m_changed.notify_all();
    }
    void wait_for_reads(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return reads >= count; });
    }
    int read_count() {
        std::lock_guard lock(m_mutex);
        return reads;
    }

    std::optional<std::string> secret;
    bool open = true;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int reads = 0;
};

std::string tokens_expiring_at(uint64_t expires_at) {
    return write_token_json(StoredTokens{"access", std::string("refresh"), expires_at});
}

Json signed_in_until(uint64_t expires_at) { return Json{{"signedIn", true}, {"expiresAt", expires_at}}; }
const Json kSignedOut{{"signedIn", false}, {"expiresAt", nullptr}};

class EarlyRead : public ::testing::Test {
protected:
    TestContext t;
    GatedStore store;
    CommandContext context{t.app, t.auth, t.http, store, t.clock, t.executor, t.hosts};
};

TEST_F(EarlyRead, FirstStatusWaitsForTheEarlyReadAndLaterOnesReadAgain) {
    store.secret = tokens_expiring_at(100);
    store.open = false;
    t.auth.first_status_read.start(store, t.executor, t.auth.session.generation());
    store.wait_for_reads(1);

    auto first = std::async(std::launch::async, [&] { return auth_status(kNoArgs, context); });
    EXPECT_EQ(first.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    store.release();
    EXPECT_EQ(*first.get(), signed_in_until(100));
    EXPECT_EQ(store.read_count(), 1);  // the early read answered it
    EXPECT_FALSE(t.auth.tokens.get());  // and the cache stays empty

    // Later calls see the store as it is now, one read each.
    store.secret = tokens_expiring_at(200);
    EXPECT_EQ(*auth_status(kNoArgs, context), signed_in_until(200));
    store.secret.reset();
    EXPECT_EQ(*auth_status(kNoArgs, context), kSignedOut);
    EXPECT_EQ(store.read_count(), 3);
    EXPECT_FALSE(t.auth.tokens.get());
}

TEST_F(EarlyRead, StartsOnceAndIsNotNeeded) {
    // Without an early read (a later launch never starts one) the status reads the store itself.
    store.secret = tokens_expiring_at(100);
    EXPECT_EQ(*auth_status(kNoArgs, context), signed_in_until(100));
    EXPECT_EQ(store.read_count(), 1);

    t.auth.first_status_read.start(store, t.executor, t.auth.session.generation());
    t.auth.first_status_read.start(store, t.executor, t.auth.session.generation());
    t.executor.join_all();
    EXPECT_EQ(store.read_count(), 2);
}

TEST_F(EarlyRead, AnOutdatedOrOverriddenReadIsNotUsed) {
    // A session that began or ended after the read started: the first status reads the store again.
    store.secret = tokens_expiring_at(100);
    t.auth.first_status_read.start(store, t.executor, t.auth.session.generation());
    t.executor.join_all();
    t.auth.session.transition([&] { t.auth.session.advance(); });
    store.secret.reset();
    EXPECT_EQ(*auth_status(kNoArgs, context), kSignedOut);
    EXPECT_EQ(store.read_count(), 2);
}

TEST_F(EarlyRead, TheCacheStillWinsAndTheReadIsDropped) {
    store.secret = tokens_expiring_at(100);
    t.auth.first_status_read.start(store, t.executor, t.auth.session.generation());
    t.executor.join_all();
    t.sign_in();  // a sign-in completed through a deep link before the page asked
    const uint64_t cached_expiry = t.auth.tokens.get()->expires_at;
    EXPECT_EQ(*auth_status(kNoArgs, context), signed_in_until(cached_expiry));
    t.auth.tokens.set(std::nullopt);
    store.secret.reset();
    EXPECT_EQ(*auth_status(kNoArgs, context), kSignedOut);  // not the dropped early answer
}

TEST_F(EarlyRead, AnUnreachableStoreReadsAsSignedOut) {
    t.credentials.read_error = "Couldn't access platform secure storage: locked";
    t.auth.first_status_read.start(t.credentials, t.executor, t.auth.session.generation());
    EXPECT_EQ(*auth_status(kNoArgs, t.context), kSignedOut);
}

}  // namespace
}  // namespace tavlo
