// WWW-Authenticate values from a camera: each input line is one header value of a 401 answer.
// The Digest challenge chosen among them must come back unchanged from the Authorization
// header built on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/digest_exchange.h>

#include "fuzz_support.h"

namespace {

/** Header values as the HTTP library hands them over: no line breaks, no zero bytes. */
std::vector<std::string> headerValues(const std::string& input)
{
    std::vector<std::string> values(1);
    for (const char c: input)
    {
        if (c == '\n' || c == '\r' || c == '\0')
            values.emplace_back();
        else
            values.back() += c;
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace detail = nx::vms_server_plugins::analytics::detail;
    fuzz::quietLog();
    const auto challenge = detail::parseDigestChallenge(headerValues(fuzz::text(data, size)));
    if (!challenge)
        return 0;

    const std::string authorization = detail::buildDigestAuthorization("admin", "fuzz-pass",
        "/cgi-bin/param.cgi?action=get&type=deviceInfo", *challenge, 1, "0A1B2C3D4E5F6071");
    if (authorization.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        fuzz::fail("line break in the Authorization header", authorization);

    // Every value the camera sent goes back escaped: read as auth-params, the header gives it.
    const auto echoed = detail::parseDigestChallenge({authorization});
    if (!echoed)
        fuzz::fail("Authorization header that does not read back", authorization);
    if (echoed->realm != challenge->realm || echoed->nonce != challenge->nonce
        || echoed->opaque != challenge->opaque)
    {
        fuzz::fail("Authorization header that changes the camera's values", authorization);
    }
    return 0;
}
