// HTTP Digest authentication of the camera requests: the challenge parser, the Authorization
// header and the process-wide challenge cache. http_post and https_post (utils.h) run the
// exchange over the transport of camera_transport.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nx::vms_server_plugins::analytics {

namespace detail {

/** One Digest challenge as the camera sent it (quoted values unescaped). */
struct DigestChallenge
{
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm;
    std::string qop; //< The whole qop text as sent.
};

/**
 * The Digest challenge among the WWW-Authenticate header values of one answer (each value may
 * hold several challenges): the first Digest one with the MD5 algorithm (named or implied),
 * else the first Digest one; std::nullopt when there is none. Scheme and parameter names are
 * compared ignoring case; values are tokens or quoted strings with backslash escapes. Parsing
 * stops at the first malformed element, keeping what came before it.
 */
std::optional<DigestChallenge> parseDigestChallenge(const std::vector<std::string>& headerValues);

/** MD5 of the bytes as 32 lower-case hexadecimal digits; empty if OpenSSL fails. */
std::string md5(const std::string& text);

/** Value of the parameter `key` of the Digest challenge in one WWW-Authenticate value. */
std::string extractFieldValue(const std::string& text, const std::string& key);

/** 16 upper-case hexadecimal digits from the OpenSSL random generator. */
std::string generate_cnonce();

/** The qop answered to a challenge: "auth" when several are offered, else the one given. */
std::string chooseQop(const std::string& qop);

/**
 * Authorization header value for a GET of `path` built from `challenge`, with the given nonce
 * count and client nonce (the latter used only when the challenge has a qop). Every value
 * taken from the camera is written back as a quoted string, escaped.
 */
std::string buildDigestAuthorization(
    const std::string& login,
    const std::string& password,
    const std::string& path,
    const DigestChallenge& challenge,
    unsigned int nonceCount,
    const std::string& cnonce);

} // namespace detail

namespace test_support {

/** Forgets the Digest challenge and closes idle camera connections, as after loading. */
void resetDigestChallengeCache();

} // namespace test_support

} // namespace nx::vms_server_plugins::analytics
