// Link previews: what is read from a page, the notes, the fetch itself and the cache.

#include <atomic>

#include <gtest/gtest.h>

#include "api/link_preview_cache.h"
#include "api/link_preview_html.h"
#include "transfers_test_support.h"

namespace tavlo::testing {
namespace {

// Turns an absent field into JSON null, so a missing value and an empty string stay different in
// comparisons.
Json field(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Json fields_of(std::string_view html) {
    auto f = extract_preview_fields(html);
    return {{"title", field(f.title)}, {"description", field(f.description)}, {"site_name", field(f.site_name)}};
}

// Each case isolates one rule of the extraction: which source wins, how tags and quotes are
// matched, or in what order text is trimmed and decoded. A null expectation means the field must
// be absent.
TEST(TransfersPreviewHtml, Extraction) {
    // The padding puts the key 606 bytes into the tag, past the stretch in which it is looked for,
    // so a tag that is otherwise valid yields no title.
    const std::string far_key = "<meta " + std::string(600, ' ') + "name=\"og:title\" content=\"Too far\">";
    // Entities get a second pass for escaped angle brackets: `&amp;lt;F&amp;gt;` first gives
    // `&lt;F&gt;`, then `<F>`, while the unknown `&copy;` stays as written. Trimming comes before
    // decoding, so a title of just `&nbsp;` is not blank when it is trimmed and survives. In the
    // last case the literal is split after `\xff` because the B would otherwise be read as another
    // hex digit.
    struct Case {
        std::string name;
        std::string html;
        Json title, description, site_name;
    } cases[] = {
        {"og wins over twitter in either order",
         R"(<meta name="twitter:title" content="Tw"><meta property="og:title" content="Og">)", "Og", nullptr, nullptr},
        {"twitter when og is missing", R"(<title>T</title><meta name="twitter:title" content="Tw">)", "Tw", nullptr, nullptr},
        {"title element in capitals", "<HTML><HEAD><TITLE>\n  Upper Case  \n</TITLE></HEAD>", "Upper Case", nullptr, nullptr},
        {"title element with attributes", R"(<title data-x="1">Attr</title>)", "Attr", nullptr, nullptr},
        {"empty title is none", "<title>   </title>", nullptr, nullptr, nullptr},
        {"unclosed title is none", "<title>Open", nullptr, nullptr, nullptr},
        {"description order", R"(<meta name="description" content="Plain"><meta name="twitter:description" content="Tw">)",
         nullptr, "Tw", nullptr},
        {"single quotes when double quoted content is blank",
         R"(<meta property="og:title" content="  " content='Single'>)", "Single", nullptr, nullptr},
        {"single-quoted key", R"(<meta property='og:site_name' content='Site'>)", nullptr, nullptr, "Site"},
        {"content before the key", R"(<meta content="Before" property="og:description">)", nullptr, "Before", nullptr},
        {"key letter case matters", R"(<META property="og:title" content="No"><meta property="OG:TITLE" content="No">)",
         nullptr, nullptr, nullptr},
        {"key beyond the window", far_key, nullptr, nullptr, nullptr},
        {"entities, escaped ones once more",
         R"(<meta property="og:title" content="A &amp; B &quot;C&quot; &#39;D&apos; &lt;E&gt; &amp;lt;F&amp;gt; &copy;">)",
         "A & B \"C\" 'D' <E> <F> &copy;", nullptr, nullptr},
        {"nbsp decoded after trimming", R"(<meta property="og:title" content="&nbsp;">)", " ", nullptr, nullptr},
        {"trimmed before decoding", "<title> &amp; x\u00a0</title>", "& x", nullptr, nullptr},
        {"later meta when the first is empty",
         R"(<meta property="og:title" content=""><meta property="og:title" content="Second">)", "Second", nullptr, nullptr},
        {"invalid bytes become replacement characters", "<title>A\xff" "B</title>", "A\xEF\xBF\xBD" "B", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fields_of(c.html), (Json{{"title", c.title}, {"description", c.description}, {"site_name", c.site_name}}))
            << c.name;
    }
}

TEST(TransfersPreviewHtml, CutNeverSplitsACharacter) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    std::string text(kPreviewHtmlBytes - 1, 'a');
    text += euro;
    // The limit falls after the first of the euro sign's three bytes, so the cut moves back to the
    // last whole character, one byte short of the limit.
    EXPECT_EQ(cut_at_char_boundary(text, kPreviewHtmlBytes).size(), kPreviewHtmlBytes - 1);
    EXPECT_EQ(cut_at_char_boundary("abc", 10), "abc");
    // With no whole character inside the limit, nothing is left.
    EXPECT_EQ(cut_at_char_boundary(euro, 2), "");

    // A page whose 120,000th byte falls inside a character: the title that straddles the cut is
    // not seen, and nothing fails.
    std::string page = "<title>" + std::string(kPreviewHtmlBytes - 8, 'x') + euro + "</title>";
    // `<title>` takes 7 bytes and the filler the limit minus 8, so the euro sign starts at the
    // last byte within the limit. The cut drops it along with the closing tag, and an unclosed
    // title counts as none.
    EXPECT_EQ(fields_of(page)["title"], nullptr);
    std::string short_page = "<title>" + std::string(100, 'x') + euro + "</title>";
    EXPECT_EQ(fields_of(short_page)["title"], std::string(100, 'x') + euro);
}

// A web page served through the fake transport, counting fetches.
struct Page {
    int status = 200;
    std::string body;
    // The page is copied when it becomes the transport's responder. Sharing the counter lets the
    // test read, through its own copy, the fetches made through the other.
    std::shared_ptr<std::atomic<int>> fetches = std::make_shared<std::atomic<int>>(0);
    ScriptedTransport::Answer operator()(const HttpRequest&) const {
        ++*fetches;
        return HttpResponse{status, {}, body, ""};
    }
};

// Records a failure but returns null instead of stopping, so the caller's own comparisons still
// run and show which address was affected.
Json preview(TestContext& test, std::string_view url) {
    auto result = call_command(test, "link_preview", {{"url", url}});
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? *result : Json();
}

TEST(TransfersLinkPreview, FetchesOnceAndReadsThePage) {
    TestContext test;
    test.sign_in();
    Page page{.body = R"(<meta property="og:title" content="Quarter"><meta property="og:site_name" content="News">)"};
    test.http.responder = page;
    const std::string url = "https://www.www.news.example/fetch-once";
    const Json expected = {{"url", url},       {"host", "news.example"}, {"title", "Quarter"},
                           {"description", nullptr}, {"site_name", "News"}, {"note", nullptr}};
    EXPECT_EQ(preview(test, url), expected);
    EXPECT_EQ(preview(test, url), expected);
    EXPECT_EQ(*page.fetches, 1);

    const auto& request = test.http.requests[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, url);
    EXPECT_EQ(request.timeout, std::chrono::seconds(8));
    EXPECT_EQ(request.max_redirects, 10);
    EXPECT_EQ(request.schemes, AllowedSchemes::HttpAndHttps);
    EXPECT_EQ(request.user_agent, "Mozilla/5.0 (compatible; TavloBot/1.0; +https://" + test.hosts.site_host + ")");
    EXPECT_EQ(header(request, "authorization"), "") << "no credentials go to web pages";

    // Another spelling of the same address is another entry.
    preview(test, url + "/");
    // The trailing slash causes a second fetch, so addresses are not normalised before the cache
    // is searched.
    EXPECT_EQ(*page.fetches, 2);
}

TEST(TransfersLinkPreview, NotesAreCachedToo) {
    struct Case {
        std::string url;
        ScriptedTransport::Answer answer;
        std::string note;
        std::string host;
    };
    // A 404 page's own title is ignored in favour of the note. A site name alone is not enough for
    // a preview. The flag on a transport failure picks the note: false reads as unreachable, true,
    // for a body that broke off, as a page without information.
    const Case cases[] = {
        {"https://www.gone.example/a", HttpResponse{404, {}, "<title>Not Found</title>", ""}, "The site responded 404.", "gone.example"},
        {"https://down.example/a", HttpFailure{"could not connect", false}, "This site could not be reached for a preview.",
         "down.example"},
        {"https://bare.example/a", HttpResponse{200, {}, R"(<meta property="og:site_name" content="Only">)", ""},
         "This page publishes no preview information.", "bare.example"},
        {"https://broken.example/a", HttpFailure{"connection reset while reading the body", true},
         "This page publishes no preview information.", "broken.example"},
        {"not a url", HttpResponse{200, {}, "<title>never fetched</title>", ""}, "This site could not be reached for a preview.", ""},
        {"file:///etc/hostname", HttpResponse{200, {}, "<title>never fetched</title>", ""},
         "This site could not be reached for a preview.", ""},
    };
    for (const auto& c : cases) {
        // There is no sign-in here, so previews must work without a session.
        TestContext test;
        test.http.answers = {c.answer};
        const Json first = preview(test, c.url);
        EXPECT_EQ(first["note"], c.note) << c.url;
        EXPECT_EQ(first["host"], c.host) << c.url;
        EXPECT_EQ(first["title"], nullptr) << c.url;
        // The count is taken after the first call instead of being fixed at one, because an
        // unusable address may send no request at all. For those, the queued title would show up
        // in the result if the page were fetched.
        const size_t requests = test.http.requests.size();
        EXPECT_EQ(preview(test, c.url), first);
        EXPECT_EQ(test.http.requests.size(), requests) << "answered from the cache: " << c.url;
    }
}

TEST(TransfersLinkPreview, StopsReadingAfterTheSearchedPart) {
    TestContext test;
    size_t offered = 0;
    test.http.responder = [&offered](const HttpRequest& request) -> ScriptedTransport::Answer {
        request.on_head(200, {});
        // The title element is 18 bytes long, so each chunk is exactly 16 KiB and the first one
        // already holds all that the preview needs.
        const std::string chunk = "<title>Big</title>" + std::string(16 * 1024 - 18, ' ');
        for (int i = 0; i < 1000; ++i) {  // a 16 MB page
            // Counted before the chunk is offered, so the refused one is included in the total.
            offered += chunk.size();
            // A false return is the reader's way of stopping the transfer; without it the loop
            // would offer all thousand chunks.
            if (!request.on_body_chunk(chunk))
                break;
        }
        return HttpResponse{200, {}, "", request.url};
    };
    EXPECT_EQ(preview(test, "https://huge.example/page")["title"], "Big");
    // The slack is two chunks. With the limit at 120,000 bytes, eight chunks (131,072) cover it
    // and nine (147,456) still pass, but ten (163,840) do not.
    EXPECT_LT(offered, kPreviewHtmlBytes + 32 * 1024);
}

TEST(TransfersPreviewCache, KeepsABoundedNumberOfEntries) {
    LinkPreviewCache cache(2);
    cache.store("a", 1);
    cache.store("b", 2);
    // Replacing a value does not renew the entry's age. `a` therefore remains older than `b` and
    // is the one dropped when `c` arrives, although it was written last.
    cache.store("a", 10);  // a replacement is no new entry
    cache.store("c", 3);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_FALSE(cache.find("a").has_value()) << "the oldest entry makes room";
    EXPECT_EQ(cache.find("b"), Json(2));
    EXPECT_EQ(cache.find("c"), Json(3));
}

}  // namespace
}  // namespace tavlo::testing
