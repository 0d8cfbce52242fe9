/*
 * Parses absolute URLs into a Url by the WHATWG URL rules and writes them back out as text.
 * parse_url cleans the input, takes the scheme, cuts off fragment and query, and then reads host
 * and path along one of five routes chosen by the scheme and the leading slashes. The helpers hand
 * back text already percent-encoded and normalised, so serialize() and origin() just join the
 * stored parts. Failures travel up as Result through TRY. redact_urls stands apart: it searches
 * free text for URLs and does not call the parser.
 */
#include "common/url.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unicode/uidna.h>

namespace tavlo {

namespace {

bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(unsigned char c) {
    if (is_digit(c))
        return c - '0';
    // Valid only after is_hex. Setting bit 0x20 folds upper case onto lower: 'F' (0x46) becomes
    // 'f' (0x66), giving 5 + 10 = 15.
    return (c | 0x20) - 'a' + 10;
}
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string lower(std::string_view s) { return ascii_lowercase(s); }

bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

// The Standard's percent-encode sets, each a superset of the one before it.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool needs_encoding(unsigned char c, EncodeSet set) {
    // Control bytes, DEL and every byte of a non-ASCII character are escaped in all sets, so
    // encoded text is pure ASCII. '%' is in none of them, so an escape already present stays as it
    // is: `%41` does not turn into `%2541`.
    if (c < 0x20 || c > 0x7E)
        return true;
    switch (set) {
    case EncodeSet::C0Control:
        return false;
    case EncodeSet::Fragment:
        return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
        return needs_encoding(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path:
        return needs_encoding(c, EncodeSet::Query) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
        return needs_encoding(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
               (c >= '[' && c <= '^') || c == '|';
    }
    return true;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The loop variable must be unsigned: as a signed char, bytes from 0x80 up would be negative
    // and index outside kHex. The two UTF-8 bytes of é, 0xC3 0xA9, come out as `%C3%A9`.
    for (unsigned char c : text) {
        if (needs_encoding(c, set)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string encoded(std::string_view text, EncodeSet set) {
    std::string out;
    append_encoded(out, text, set);
    return out;
}

bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
        return true;
    default:
        return false;
    }
}

bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// One part of an IPv4 address: decimal, 0x-prefixed hex, or 0-prefixed octal.
std::optional<uint64_t> parse_ipv4_number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int radix = 10;
    // The prefix picks the radix: `0x10` is 16, `010` is 8, and `08` fails because 8 is no octal
    // digit. A bare `0` is too short for either prefix and stays decimal, while `0x` leaves no
    // digits and yields 0.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.size() >= 2 && text[0] == '0') {
        text.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (unsigned char c : text) {
        int digit;
        if (radix == 16 && is_hex(c))
            digit = hex_value(c);
        else if (radix == 10 && is_digit(c))
            digit = c - '0';
        else if (radix == 8 && c >= '0' && c <= '7')
            digit = c - '0';
        else
            return std::nullopt;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFull * 256)  // far past any valid part; stops overflow
            value = 0xFFFFFFFFull * 256;
    }
    return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        // There is one part more than there are dots, so even empty text gives one empty part and
        // back() is valid for callers. The parts are views into the caller's text.
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

bool ends_in_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    if (!last.empty()) {
        bool all_digits = true;
        for (unsigned char c : last)
            all_digits = all_digits && is_digit(c);
        if (all_digits)
            return true;
    }
    return parse_ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return fail("invalid IPv4 address");
    std::vector<uint64_t> numbers;
    for (auto part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n)
            return fail("invalid IPv4 address");
        numbers.push_back(*n);
    }
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255)
            return fail("invalid IPv4 address");
    // The last number fills all the bytes the earlier parts leave over. For `1.256` there are two
    // numbers, so the limit is 256^3 and 256 is allowed; the address becomes 256 + (1 << 24),
    // written as 1.0.1.0.
    uint64_t limit = 1;
    for (size_t i = 0; i < 5 - numbers.size(); ++i)
        limit *= 256;
    if (numbers.back() >= limit)
        return fail("invalid IPv4 address");
    uint64_t address = numbers.back();
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// The Standard's IPv6 parser, answering the compressed canonical text (without brackets).
Result<std::string> parse_ipv6(std::string_view in) {
    // `piece` is the next slot to fill, and `compress` is the slot that follows the `::`, or -1
    // while none was seen. `at` answers -1 past the end, so lookahead needs no bounds check.
    std::array<uint16_t, 8> address{};
    int piece = 0;
    int compress = -1;
    size_t p = 0;
    const size_t n = in.size();
    auto at = [&](size_t i) -> int { return i < n ? static_cast<unsigned char>(in[i]) : -1; };
    auto bad = [] { return fail("invalid IPv6 address"); };
    if (at(p) == ':') {
        if (at(p + 1) != ':')
            return bad();
        p += 2;
        compress = ++piece;
    }
    while (p < n) {
        if (piece == 8)
            return bad();
        if (at(p) == ':') {
            if (compress != -1)
                return bad();
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && at(p) >= 0 && is_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0)
                return bad();
            // The digits just read as hex were the start of a dotted IPv4 tail, so step back and
            // read them again as decimal. The tail takes two slots, hence the bound of 6.
            p -= length;
            if (piece > 6)
                return bad();
            int numbers_seen = 0;
            while (p < n) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return bad();
                }
                if (at(p) < 0 || !is_digit(at(p)))
                    return bad();
                while (at(p) >= 0 && is_digit(at(p))) {
                    int number = at(p) - '0';
                    // -1 means no digit yet, which keeps a lone `0` apart from a leading zero: `0`
                    // is accepted, `01` is refused.
                    if (ipv4_piece == -1)
                        ipv4_piece = number;
                    else if (ipv4_piece == 0)
                        return bad();
                    else
                        ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255)
                        return bad();
                    ++p;
                }
                address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece;
            }
            if (numbers_seen != 4)
                return bad();
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (p >= n)
                return bad();
        } else if (p < n) {
            return bad();
        }
        address[piece++] = static_cast<uint16_t>(value);
    }
    if (compress != -1) {
        // Pieces read after the `::` sit too far left; swapping moves them to the end, last one
        // first, and zeros take their place. For `::1` the 1 lands in slot 1 with compress at 1,
        // so swaps is 1 and slots 7 and 1 change places.
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return bad();
    }

    // Compress the first longest run of two or more zero pieces.
    int best_start = -1, best_length = 1;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && address[j] == 0)
            ++j;
        // Starting from 1 with a strict comparison leaves a lone zero piece written out and lets
        // the first of two equal runs win.
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0)
            continue;
        ignore0 = false;
        if (i == best_start) {
            // The piece before already wrote its own colon, so one more makes `::`; at the very
            // start there is none yet.
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string piece_text;
        uint16_t v = address[i];
        do {
            piece_text.insert(piece_text.begin(), kHex[v & 0xF]);
            v >>= 4;
        } while (v);
        out += piece_text;
        if (i != 7)
            out += ':';
    }
    return out;
}

bool has_ace_label(std::string_view domain) {
    for (size_t start = 0; start <= domain.size();) {
        size_t dot = domain.find('.', start);
        std::string_view label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (lower(label.substr(0, 4)) == "xn--")
            return true;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return false;
}

// ICU's UTS #46 mapper with the URL Standard's settings: non-transitional, bidi and joiner rules
// checked, STD3 rules off (the host parser refuses forbidden code points itself). Made once; ICU's
// mapper is immutable and safe to share between threads.
const UIDNA* uts46_mapper() {
    static const std::unique_ptr<UIDNA, decltype(&uidna_close)> mapper = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* made = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
        return std::unique_ptr<UIDNA, decltype(&uidna_close)>(U_SUCCESS(status) ? made : nullptr, &uidna_close);
    }();
    return mapper.get();
}

// The checks the URL Standard turns off (CheckHyphens and VerifyDnsLength false); ICU reports them
// anyway, each as its own bit.
constexpr uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                        UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                                        UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// The Standard's domain to ASCII. Plain ASCII names without an encoded label only need lower case;
// the rest go through UTS #46.
Result<std::string> domain_to_ascii(const std::string& domain) {
    bool ascii = true;
    for (unsigned char c : domain)
        ascii = ascii && c < 0x80;
    if (ascii && !has_ace_label(domain))
        return lower(domain);
    const UIDNA* mapper = uts46_mapper();
    if (!mapper)
        return fail("international domain names cannot be mapped (ICU has no UTS #46 data)");
    std::string out(domain.size() * 4 + 64, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        int32_t length = uidna_nameToASCII_UTF8(mapper, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                                static_cast<int32_t>(out.size()), &info, &status);
        // On overflow ICU reports the length it needs, so the second round fits. The test that
        // this length is larger keeps the loop from repeating without growing the buffer.
        if (status == U_BUFFER_OVERFLOW_ERROR && static_cast<size_t>(length) > out.size()) {
            out.resize(static_cast<size_t>(length));
            continue;
        }
        if (U_FAILURE(status))
            return fail(std::string("invalid international domain name (") + u_errorName(status) + ")");
        if ((info.errors & ~kIgnoredIdnaErrors) != 0)
            return fail("invalid international domain name");
        out.resize(static_cast<size_t>(length));
        break;
    }
    out = lower(out);
    // Mapping can drop characters, a soft hyphen for one, so a name that was not empty can end up
    // empty.
    if (out.empty())
        return fail("empty host");
    return out;
}

Result<std::string> parse_host(std::string_view text, bool special) {
    if (!text.empty() && text.front() == '[') {
        // A lone `[` fails here too, so the text below is at least two bytes long and the
        // subtraction cannot wrap.
        if (text.back() != ']')
            return fail("invalid IPv6 address");
        auto address = TRY(parse_ipv6(text.substr(1, text.size() - 2)));
        return "[" + address + "]";
    }
    if (!special) {
        for (unsigned char c : text)
            if (is_forbidden_host_code_point(c))
                return fail("invalid host");
        return encoded(text, EncodeSet::C0Control);
    }
    // Decoding comes before mapping and the forbidden check after both, so characters that appear
    // only through decoding are checked too. The IPv4 test comes last, because mapping can also
    // produce plain digits, from full-width ones for example.
    std::string domain = TRY(domain_to_ascii(percent_decode(text)));
    for (unsigned char c : domain)
        if (is_forbidden_domain_code_point(c))
            return fail("invalid host");
    if (domain.empty())
        return fail("empty host");
    if (ends_in_number(domain))
        return parse_ipv4(domain);
    return domain;
}

bool is_single_dot(std::string_view s) { return s == "." || lower(s) == "%2e"; }
bool is_double_dot(std::string_view s) {
    // The buffer handed in is already encoded and keeps existing escapes, so dots written as `%2e`
    // must be recognised in that form.
    std::string l = lower(s);
    return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// The Standard's path state over `text` (after the first slash), answering the serialised path.
std::string parse_path(std::string_view text, bool special) {
    // Each `..` removes the segment before it and does nothing at the root. Empty segments are
    // kept, so `a//b` gives `/a//b`, and empty text gives one empty segment, hence `/`.
    std::vector<std::string> segments;
    std::string buffer;
    for (size_t i = 0; i <= text.size(); ++i) {
        bool end = i == text.size();
        char c = end ? '\0' : text[i];
        if (end || c == '/' || (special && c == '\\')) {
            if (is_double_dot(buffer)) {
                if (!segments.empty())
                    segments.pop_back();
                if (end)  // "a/.." keeps a trailing slash: "a/"
                    segments.emplace_back();
            } else if (is_single_dot(buffer)) {
                if (end)
                    segments.emplace_back();
            } else {
                segments.push_back(buffer);
            }
            buffer.clear();
            if (end)
                break;
        } else {
            append_encoded(buffer, std::string_view(&c, 1), EncodeSet::Path);
        }
    }
    std::string out;
    for (const auto& s : segments) {
        out += '/';
        out += s;
    }
    return out;
}

std::string_view trim_c0_and_space(std::string_view s) {
    // Without the cast, bytes from 0x80 up are negative where char is signed and would be trimmed
    // as if they were control characters.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.remove_suffix(1);
    return s;
}

Result<void> parse_authority(std::string_view authority, Url& url, bool special) {
    std::string_view host_port = authority;
    // The last @ divides, so `a@b@host` has the user name `a%40b`. Within the credentials the
    // first colon divides, so `u:p:q` has the password `p%3Aq`.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        host_port = authority.substr(at + 1);
        size_t colon = userinfo.find(':');
        url.username = encoded(userinfo.substr(0, colon), EncodeSet::Userinfo);
        if (colon != std::string_view::npos)
            url.password = encoded(userinfo.substr(colon + 1), EncodeSet::Userinfo);
        if (host_port.empty())
            return fail("credentials without a host");
    }
    std::string_view host_text = host_port;
    std::optional<std::string_view> port_text;
    // An IPv6 host holds colons itself, so the port is looked for only after the closing bracket.
    if (!host_port.empty() && host_port.front() == '[') {
        size_t close = host_port.find(']');
        if (close == std::string_view::npos)
            return fail("invalid IPv6 address");
        host_text = host_port.substr(0, close + 1);
        std::string_view after = host_port.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return fail("invalid host");
            port_text = after.substr(1);
        }
    } else if (size_t colon = host_port.find(':'); colon != std::string_view::npos) {
        host_text = host_port.substr(0, colon);
        port_text = host_port.substr(colon + 1);
    }
    if (host_text.empty() && (special || port_text || at != std::string_view::npos))
        return fail("empty host");
    url.host = TRY(parse_host(host_text, special));
    if (port_text && !port_text->empty()) {
        uint32_t port = 0;
        for (unsigned char c : *port_text) {
            if (!is_digit(c))
                return fail("invalid port");
            port = port * 10 + (c - '0');
            if (port > 65535)
                return fail("invalid port");
        }
        if (default_port(url.scheme) != port)
            url.port = static_cast<uint16_t>(port);
    }
    return {};
}

}  // namespace

std::optional<uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

Result<Url> parse_url(std::string_view raw) {
    std::string input;
    // Tabs and line breaks are dropped even from the middle of the input, so a URL wrapped across
    // lines still parses.
    for (char c : trim_c0_and_space(raw))
        if (c != '\t' && c != '\n' && c != '\r')
            input += c;

    Url url;
    url.scheme = url_scheme(input);
    if (url.scheme.empty())
        return fail("not an absolute URL");
    // url_scheme only changes letter case, so the scheme's length is also the position of its
    // colon.
    const size_t colon = url.scheme.size();
    const bool special = is_special_scheme(url.scheme);
    std::string_view rest = std::string_view(input).substr(colon + 1);

    // Query and fragment end every earlier component, so split them off first.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        // The fragment goes first, because a `?` behind the `#` belongs to it: `?a#b?c` has the
        // query `a` and the fragment `b?c`. A bare `?` or `#` stores an empty but present value.
        url.fragment = encoded(rest.substr(hash + 1), EncodeSet::Fragment);
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query = encoded(rest.substr(question + 1), special ? EncodeSet::SpecialQuery : EncodeSet::Query);
        rest = rest.substr(0, question);
    }

    auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
    // Takes its argument by reference and shortens it to what follows the authority, so the path
    // must be read after this call.
    auto take_authority = [&](std::string_view& text) {
        size_t end = 0;
        while (end < text.size() && !is_slash(text[end]))
            ++end;
        std::string_view authority = text.substr(0, end);
        text = text.substr(end);
        return authority;
    };
    auto path_after_first_slash = [&](std::string_view text) {
        if (!text.empty() && is_slash(text.front()))
            text.remove_prefix(1);
        return parse_path(text, special);
    };

    if (url.scheme == "file") {
        size_t slashes = 0;
        while (slashes < rest.size() && is_slash(rest[slashes]))
            ++slashes;
        url.host = "";
        if (slashes >= 2) {
            rest.remove_prefix(2);
            std::string_view authority = take_authority(rest);
            if (!authority.empty()) {
                auto host = TRY(parse_host(authority, true));
                url.host = host == "localhost" ? "" : host;
            }
        }
        url.path = path_after_first_slash(rest);
    } else if (special) {
        // Browsers accept any number of slashes (and backslashes) before the host.
        while (!rest.empty() && is_slash(rest.front()))
            rest.remove_prefix(1);
        TRY(parse_authority(take_authority(rest), url, true));
        url.path = path_after_first_slash(rest);
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        TRY(parse_authority(take_authority(rest), url, false));
        url.path = rest.empty() ? std::string() : path_after_first_slash(rest);
    } else if (rest.starts_with("/")) {
        url.path = path_after_first_slash(rest);
    } else {
        // Without a slash after the colon there is no host and the rest is not split into
        // segments, as in `mailto:a@b`.
        url.opaque_path = true;
        url.path = encoded(rest, EncodeSet::C0Control);
        if (!url.query && !url.fragment)
            while (!url.path.empty() && url.path.back() == ' ')
                url.path.pop_back();
    }
    return url;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::optional<uint16_t> Url::port_or_default() const { return port ? port : default_port(scheme); }

std::string Url::host_and_port() const {
    if (!host)
        return "";
    return port ? *host + ":" + std::to_string(*port) : *host;
}

std::string Url::origin() const {
    // Other schemes, ftp and file among them, give the word `null` even when they have a host.
    if (!host || !(scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss"))
        return "null";
    return scheme + "://" + host_and_port();
}

std::string Url::serialize() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty())
                out += ":" + password;
            out += "@";
        }
        out += host_and_port();
    } else if (!opaque_path && path.starts_with("//")) {
        out += "/.";
    }
    out += path;
    if (query)
        out += "?" + *query;
    if (fragment)
        out += "#" + *fragment;
    return out;
}

std::string Url::redacted() const {
    Url copy = *this;
    copy.username.clear();
    copy.password.clear();
    copy.query.reset();
    copy.fragment.reset();
    return copy.serialize();
}

QueryPairs Url::query_pairs() const { return query ? form_decode(*query) : QueryPairs{}; }

std::string redact_urls(std::string_view text) {
    std::string out;
    size_t i = 0;
    auto starts_url = [&](size_t at) {
        std::string head = lower(text.substr(at, 8));
        return head.starts_with("http://") || head.starts_with("https://");
    };
    auto ends_token = [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '\'' || c == '<' || c == '>' || c == ')';
    };
    while (i < text.size()) {
        if (!starts_url(i)) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !ends_token(text[end]))
            ++end;
        std::string_view token = text.substr(i, end - i);
        size_t scheme_end = token.find("://") + 3;
        size_t cut = token.find_first_of("?#", scheme_end);
        std::string_view kept = token.substr(0, cut);
        size_t authority_end = kept.find_first_of("/\\", scheme_end);
        std::string_view authority = kept.substr(scheme_end, authority_end == std::string_view::npos
                                                                 ? std::string_view::npos
                                                                 : authority_end - scheme_end);
        size_t at = authority.rfind('@');
        out += kept.substr(0, scheme_end);
        out += at == std::string_view::npos ? kept.substr(scheme_end) : kept.substr(scheme_end + at + 1);
        i = end;
    }
    return out;
}

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = to_lower(c);
    return out;
}

std::string url_scheme(std::string_view text) {
    size_t colon = 0;
    // An empty result means no scheme. Only the syntax is checked, so `localhost:8080` yields
    // `localhost`, and parse_url then treats `8080` as an opaque path.
    if (text.empty() || !is_alpha(text[0]))
        return {};
    while (colon < text.size() &&
           (is_alpha(text[colon]) || is_digit(text[colon]) || text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))
        ++colon;
    if (colon >= text.size() || text[colon] != ':')
        return {};
    return ascii_lowercase(text.substr(0, colon));
}

}  // namespace tavlo
