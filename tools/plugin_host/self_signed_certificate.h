// A self-signed certificate for a server on 127.0.0.1: the one of the relay plugin-host puts
// between the library and an HTTPS camera, and the tests' fake camera's.
#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace plugin_host {

struct EvpPkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct X509Free { void operator()(X509* p) const { X509_free(p); } };

struct SelfSignedCertificate
{
    std::unique_ptr<EVP_PKEY, EvpPkeyFree> key;
    std::unique_ptr<X509, X509Free> certificate;
};

/**
 * A fresh EC P-256 key and a certificate for it, valid for a week, naming 127.0.0.1 as its
 * common name and its IP address; it is its own authority. Throws std::runtime_error when
 * OpenSSL cannot make it.
 */
SelfSignedCertificate makeLoopbackCertificate();

/** Writes the certificate and its key as PEM files; throws std::runtime_error on failure. */
void writePemFiles(const SelfSignedCertificate& certificate, const std::string& certificatePath,
    const std::string& keyPath);

} // namespace plugin_host
