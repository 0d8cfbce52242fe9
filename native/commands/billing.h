#pragma once
// Billing: wallet, plans, ledger and receipts, payment intents, saved-card payment, card set-up and
// removal, overage. Thin service calls; every decision is the service's.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

Result<Json> billing_wallet(const CommandArgs& args, CommandContext& context);
Result<Json> billing_plans(const CommandArgs& args, CommandContext& context);
Result<Json> billing_ledger(const CommandArgs& args, CommandContext& context);
Result<Json> billing_receipt(const CommandArgs& args, CommandContext& context);
Result<Json> billing_card_remove(const CommandArgs& args, CommandContext& context);
Result<Json> billing_wallet_setup_intent(const CommandArgs& args, CommandContext& context);
Result<Json> billing_purchase_intent(const CommandArgs& args, CommandContext& context);
Result<Json> billing_agents_quote(const CommandArgs& args, CommandContext& context);
Result<Json> billing_agents_purchase_intent(const CommandArgs& args, CommandContext& context);
Result<Json> billing_pay_saved_card(const CommandArgs& args, CommandContext& context);
Result<Json> billing_overage_preview(const CommandArgs& args, CommandContext& context);
Result<Json> billing_overage_confirm(const CommandArgs& args, CommandContext& context);

}  // namespace tavlo
