// Opens a web address from the page in the default browser. Only http and https are opened, and the
// browser gets the address as the parser normalised it: the text that was checked is the text opened.

#include "api/transfer_commands.h"
#include "common/url.h"
#include "contract/app_handle.h"

namespace tavlo {

Result<Json> open_external(const CommandArgs& args, CommandContext& context) {
    auto text = TRY(args.string("url"));
    auto url = parse_url(text);
    if (!url.ok())
        return fail("not a valid URL");
    if (url->scheme != "http" && url->scheme != "https")
        return fail("refusing to open a " + url->scheme + " link");
    TRY(context.app.open_url(url->serialize()));
    return Json(nullptr);
}

}  // namespace tavlo
