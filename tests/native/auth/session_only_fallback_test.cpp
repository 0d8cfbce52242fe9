#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "auth/session_only_fallback.h"
#include "auth/token_json.h"
#include "auth/token_store.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

struct Fixture {
    explicit Fixture(bool service_absent) {
        auto owned = std::make_unique<testing::MemoryCredentialStore>();
        durable = owned.get();
        store = std::make_unique<SessionOnlyFallbackStore>(
            std::move(owned), [this, service_absent] { ++probes; return service_absent; },
            [this](const std::string& text) { notices.push_back(text); });
    }
    testing::MemoryCredentialStore* durable;
    std::unique_ptr<SessionOnlyFallbackStore> store;
    int probes = 0;
    std::vector<std::string> notices;
};

const StoredTokens kTokens{"access", std::string("refresh"), 1'800'000'000};

TEST(SessionOnlyFallback, AWorkingKeyringIsUsedAndNeverQuestioned) {
    Fixture f(/*service_absent=*/true);
    ASSERT_TRUE(save_stored(*f.store, kTokens).ok());
    EXPECT_EQ(f.durable->secret, write_token_json(kTokens));
    EXPECT_EQ(f.probes, 0);
    EXPECT_TRUE(f.notices.empty());
    EXPECT_FALSE(f.store->session_only());
}

TEST(SessionOnlyFallback, AKeyringThatIsThereButFailsKeepsItsError) {
    // Locked, refusing or failing: the service exists, so the text the user sees stays the store's own.
    Fixture f(/*service_absent=*/false);
    f.durable->write_error = describe_secure_storage_failure(SecureStorageFailure::Unreachable, "Cannot create an item in a locked collection");
    auto saved = save_stored(*f.store, kTokens);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "keychain: Couldn't access platform secure storage: Cannot create an item in a locked collection");
    EXPECT_FALSE(f.store->session_only());
    EXPECT_TRUE(f.notices.empty());
    EXPECT_FALSE(load_stored(*f.store));
}

TEST(SessionOnlyFallback, WithoutAnySecretServiceTheSessionLivesInMemoryForThisRun) {
    Fixture f(/*service_absent=*/true);
    f.durable->write_error = "Couldn't access platform secure storage: The name org.freedesktop.secrets was not provided";
    f.durable->read_error = f.durable->write_error;
    f.durable->remove_error = f.durable->write_error;
    EXPECT_FALSE(load_stored(*f.store));  // before the sign-in: signed out, as before

    ASSERT_TRUE(save_stored(*f.store, kTokens).ok());
    EXPECT_TRUE(f.store->session_only());
    ASSERT_EQ(f.notices, std::vector<std::string>{kSessionOnlyNotice});
    EXPECT_FALSE(f.durable->secret);  // nothing went anywhere but memory
    auto loaded = load_stored(*f.store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->access_token, "access");

    // A refresh saves again: still in memory, and the user is not told twice.
    const StoredTokens renewed{"access 2", std::string("refresh 2"), 1'800'003'600};
    ASSERT_TRUE(save_stored(*f.store, renewed).ok());
    EXPECT_EQ(load_stored(*f.store)->access_token, "access 2");
    EXPECT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.probes, 1);

    // Signing out forgets it; the durable store is not asked.
    ASSERT_TRUE(clear_stored(*f.store).ok());
    EXPECT_FALSE(load_stored(*f.store));
}

}  // namespace
}  // namespace tavlo
