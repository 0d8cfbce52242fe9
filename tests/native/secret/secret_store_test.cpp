// Against a real Secret Service: run through tests/run-with-session-bus.sh (a private session bus
// with gnome-keyring unlocked).
#include <gtest/gtest.h>

#include "auth/auth_state.h"
#include "auth/token_json.h"
#include "auth/token_store.h"
#include "platform/linux/secret_credential_store.h"

namespace tavlo {
namespace {

TEST(SecretService, StoreReadBackAndRemove) {
    SecretCredentialStore store;
    ASSERT_TRUE(store.remove().ok());
    auto empty = store.read();
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_FALSE(empty->has_value());

    const StoredTokens tokens{"access \"é\"", std::string("refresh"), 1'800'000'000};
    auto saved = save_stored(store, tokens);
    ASSERT_TRUE(saved.ok()) << saved.error();
    auto text = store.read();
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(**text, write_token_json(tokens));

    // Saving again replaces the one item rather than adding a second.
    const StoredTokens renewed{"access 2", std::nullopt, 1'800'003'600};
    ASSERT_TRUE(save_stored(store, renewed).ok());
    auto loaded = load_stored(store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->access_token, "access 2");
    EXPECT_FALSE(loaded->refresh_token);

    ASSERT_TRUE(clear_stored(store).ok());
    EXPECT_FALSE(load_stored(store));
    EXPECT_TRUE(store.remove().ok());  // removing a missing item is not an error
}

TEST(SecretService, AServiceOnTheBusIsNotAbsent) {
    // The unlocked keyring of the private session owns the name. (A bus that cannot start any secret
    // service is tested in the real window: tests/e2e/test_sign_in_without_keyring.py.)
    EXPECT_FALSE(secret_service_absent());
}

}  // namespace
}  // namespace tavlo
