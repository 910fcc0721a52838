#include "self_signed_certificate.h"

#include <stdexcept>
#include <utility>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace plugin_host {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
struct ExtensionFree { void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); } };

} // namespace

SelfSignedCertificate makeLoopbackCertificate()
{
    SelfSignedCertificate result;
    result.key.reset(EVP_EC_gen("P-256"));
    result.certificate.reset(X509_new());
    X509* const cert = result.certificate.get();
    if (!result.key || !cert)
        throw std::runtime_error("cannot create a key or a certificate");

    // The version is stored counting from zero, so 2 means X.509 v3, which extensions need.
    // Validity starts an hour in the past, so a clock slightly behind still accepts it, and ends
    // seven days from now.
    bool ok = X509_set_version(cert, 2) == 1
        && ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1
        && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr
        && X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600) != nullptr
        && X509_set_pubkey(cert, result.key.get()) == 1;

    X509_NAME* name = X509_get_subject_name(cert);
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
        reinterpret_cast<const unsigned char*>(kLoopback), -1, -1, 0) == 1
        && X509_set_issuer_name(cert, name) == 1;

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer and subject. "hash" below is computed from the subject's
    // public key, so the key must be set by now.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_subject_key_identifier, "hash"},
        {NID_subject_alt_name, "IP:127.0.0.1"},
    };
    for (const auto& [nid, value]: extensions)
    {
        std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
            X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        // X509_add_ext() appends a copy, so the unique_ptr still frees its own extension.
        ok = ok && extension && X509_add_ext(cert, extension.get(), -1) == 1;
    }
    // X509_sign() returns the signature's size, not 1, hence the test for more than zero.
    ok = ok && X509_sign(cert, result.key.get(), EVP_sha256()) > 0;
    if (!ok)
        throw std::runtime_error("cannot sign a certificate");
    return result;
}

void writePemFiles(const SelfSignedCertificate& certificate, const std::string& certificatePath,
    const std::string& keyPath)
{
    std::unique_ptr<BIO, BioFree> certFile(BIO_new_file(certificatePath.c_str(), "w"));
    bool ok = certFile && PEM_write_bio_X509(certFile.get(), certificate.certificate.get()) == 1;
    std::unique_ptr<BIO, BioFree> keyFile(BIO_new_file(keyPath.c_str(), "w"));
    // With no cipher given, the key is written unencrypted and loads without a passphrase.
    ok = ok && keyFile
        && PEM_write_bio_PrivateKey(
            keyFile.get(), certificate.key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (!ok)
        throw std::runtime_error("cannot write the certificate");
}

} // namespace plugin_host
