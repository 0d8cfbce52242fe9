// The stand-in's billing as the demo uses it, through the real commands over HTTPS: the ledger
// pages by cursor, a saved-card payment pays once per request id and moves the wallet and the
// ledger, and receipt links open a page on the site host.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

// Runs a command through its table entry, as the page would reach it. An unknown name comes back
// as a failed result, so the caller's ok check reports it.
Result<Json> call(StandinContext& live, const char* name, const Json& args) {
    const CommandSpec* spec = find_command(name);
    if (!spec)
        return fail("no command");
    return spec->handler(CommandArgs(name, args), live.context);
}

// Returns a value, so it cannot use the ASSERT macros, which return void. After a failure the
// caller gets an empty object, whose missing nextCursor reads as null and ends the paging loop.
Json ledger(StandinContext& live, const char* filter, int limit, const Json& cursor) {
    auto page = call(live, "billing_ledger", {{"filter", filter}, {"limit", limit}, {"cursor", cursor}});
    EXPECT_TRUE(page.ok()) << (page.ok() ? "" : page.error());
    return page.ok() ? *page : Json::object();
}

TEST(BillingStandin, LedgerPagesFollowTheCursorWithoutRepeatsAndKeepTheBalanceChain) {
    StandinContext live;
    live.sign_in();
    std::set<std::string> seen;
    // A null cursor asks for the first page.
    Json cursor = nullptr;
    // Declared outside the loop so that the last entry of one page is also checked against the
    // first of the next. It starts as null, which skips the check for the very first entry.
    Json previous;
    int pages = 0;
    do {
        Json page = ledger(live, "all", 25, cursor);
        for (const auto& entry : page["entries"]) {
            // insert reports false for an id already in the set, so an entry repeated on a later
            // page fails here.
            EXPECT_TRUE(seen.insert(entry["id"].get<std::string>()).second) << entry["id"];
            // Newest first: each balance is the older one plus that entry's change.
            if (previous.is_object()) {
                // For example, a balance of 40 after a change of -3 means that the older entry
                // must show 43.
                EXPECT_EQ(previous["balanceAfter"].get<int>() - previous["deltaAgents"].get<int>(),
                          entry["balanceAfter"].get<int>())
                    << previous["id"] << " after " << entry["id"];
            }
            previous = entry;
        }
        cursor = page["nextCursor"];
        // The cap of 10 ends the test even if the cursor never becomes null.
        ++pages;
    } while (!cursor.is_null() && pages < 10);
    // With 25 entries a page, a second page and more than 25 distinct ids prove that the cursor
    // was really followed.
    EXPECT_GE(pages, 2);
    EXPECT_GT(seen.size(), 25u);

    auto wallet = call(live, "billing_wallet", Json::object());
    ASSERT_TRUE(wallet.ok());
    // The newest ledger entry and the wallet have to agree on the current balance.
    EXPECT_EQ(ledger(live, "all", 1, nullptr)["entries"][0]["balanceAfter"], (*wallet)["balance"]);

    const Json usage = ledger(live, "usage", 100, nullptr);  // kept: a loop over a temporary's member dangles
    for (const auto& entry : usage["entries"]) {
        // The usage filter also lets refunds through, as they give back what usage took.
        const std::string type = entry["type"];
        EXPECT_TRUE(type == "usage" || type == "refund") << type;
    }
    // A limit of 0 is answered with an empty page and no cursor, not with an error.
    Json empty = ledger(live, "all", 0, nullptr);
    EXPECT_EQ(empty["entries"], Json::array());
    EXPECT_TRUE(empty["nextCursor"].is_null());
}

TEST(BillingStandin, SavedCardPaymentPaysOncePerRequestAndMovesWalletAndLedger) {
    StandinContext live;
    live.sign_in();
    auto before = call(live, "billing_wallet", Json::object());
    ASSERT_TRUE(before.ok());
    // A bundle is priced by its plan, so quantity is null. Both calls below send this same object,
    // and with it the same requestId.
    const Json order = {{"kind", "bundle"}, {"planKey", "analyst"}, {"quantity", nullptr}, {"requestId", "req-analyst-1"}};
    auto paid = call(live, "billing_pay_saved_card", order);
    auto again = call(live, "billing_pay_saved_card", order);
    ASSERT_TRUE(paid.ok() && again.ok());
    EXPECT_EQ((*paid)["status"], "succeeded");
    // The repeat gets the first payment's answer back, not an error about a duplicate.
    EXPECT_EQ(*again, *paid);

    auto after = call(live, "billing_wallet", Json::object());
    ASSERT_TRUE(after.ok());
    // Two calls were made, but the balance rises by 15 once, not by 30.
    EXPECT_EQ((*after)["balance"].get<int>(), (*before)["balance"].get<int>() + 15);
    Json newest = ledger(live, "purchases", 1, nullptr)["entries"][0];
    EXPECT_EQ(newest["deltaAgents"], 15);
    // Amounts are in cents, so this is 499.00.
    EXPECT_EQ(newest["amountCents"], 49900);
    EXPECT_EQ(newest["balanceAfter"], (*after)["balance"]);

    auto receipt = call(live, "billing_receipt", {{"entryId", newest["id"]}});
    ASSERT_TRUE(receipt.ok());
    const std::string url = (*receipt)["url"];
    EXPECT_EQ(url.rfind(live.standin.base_url(standin::Role::Site) + "/receipts/", 0), 0u) << url;

    ASSERT_TRUE(call(live, "billing_card_remove", Json::object()).ok());
    // The new requestId matters: under the old one the stored success could be answered again. A
    // missing card is a status in a successful answer, so the page can react to it without
    // handling an error.
    auto no_card = call(live, "billing_pay_saved_card", {{"kind", "agents"}, {"quantity", 2}, {"requestId", "req-2"}});
    ASSERT_TRUE(no_card.ok());
    EXPECT_EQ((*no_card)["status"], "no_card");
}

}  // namespace
}  // namespace tavlo::testing
