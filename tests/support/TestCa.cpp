/*
 * Builds a one-off PKI for TLS tests with OpenSSL: a self-signed authority, a server certificate
 * it signs, and a second authority with the same name but its own key. The helpers share one
 * order: newKey makes a P-256 key, newCertificate fills the common fields, newAuthority or
 * newServerCertificate sets issuer and extensions and signs, and writePem stores the result. Every
 * OpenSSL step that can fail goes through check, which throws std::runtime_error naming the step;
 * the unique_ptr aliases free keys and certificates on every path, thrown ones included.
 */
#include "support/TestCa.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace vidmora::test {
namespace {

// Deleters so that Key and Cert free their OpenSSL objects with the matching free function.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test CA: ") + what + " failed");
    }
}

// P-256 keys are made in a millisecond, so every test may have its own authority.
Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// The context names the issuer and the subject, which the key identifier extensions need; the
// value string uses the OpenSSL configuration syntax.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

void setName(X509_NAME* name, const char* commonName) {
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                     0) == 1,
          "certificate name");
}

// A certificate for `key` named `commonName`, valid from an hour ago for thirty days, with a
// random serial; the caller adds extensions and signs it.
Cert newCertificate(EVP_PKEY* key, const char* commonName) {
    Cert cert(X509_new());
    check(cert != nullptr, "certificate allocation");
    // Version numbers are counted from zero, so 2 makes an X.509 v3 certificate, which extensions
    // require.
    X509_set_version(cert.get(), 2);
    BIGNUM* serial = BN_new();
    // 63 random bits give a serial that is never negative and fits in eight bytes.
    check(serial != nullptr && BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1,
          "serial number");
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Starting an hour back lets a check pass even on a clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    setName(X509_get_subject_name(cert.get()), commonName);
    return cert;
}

Cert newAuthority(EVP_PKEY* key, const char* commonName) {
    Cert cert = newCertificate(key, commonName);
    // Issuer equals subject and the signature uses the certificate's own key, so the authority is
    // self-signed.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key, EVP_sha256()) > 0, "signing the authority");
    return cert;
}

Cert newServerCertificate(EVP_PKEY* key, X509* ca, EVP_PKEY* caKey) {
    Cert cert = newCertificate(key, "localhost");
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca));
    addExtension(cert.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), ca, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), ca, NID_ext_key_usage, "serverAuth");
    // The alternative names cover both ways a test may reach the server, by IP and by host name.
    addExtension(cert.get(), ca, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(cert.get(), ca, NID_subject_key_identifier, "hash");
    // keyid:always takes the authority's subject key identifier, which newAuthority adds, and
    // fails when the issuer lacks one.
    addExtension(cert.get(), ca, NID_authority_key_identifier, "keyid:always");
    check(X509_sign(cert.get(), caKey, EVP_sha256()) > 0, "signing the server certificate");
    return cert;
}

// The file is closed even when writing failed, and only then does check throw, so no handle is
// left open; the PEM writers return 1 on success.
template <typename Write> void writePem(const std::filesystem::path& path, Write write) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    check(file != nullptr, ("creating " + path.string()).c_str());
    const bool written = write(file) == 1;
    const bool closed = std::fclose(file) == 0;
    check(written && closed, ("writing " + path.string()).c_str());
}

void writeCertificate(const std::filesystem::path& path, X509* cert) {
    writePem(path, [cert](std::FILE* file) { return PEM_write_X509(file, cert); });
}

void writeKey(const std::filesystem::path& path, EVP_PKEY* key) {
    writePem(path, [key](std::FILE* file) {
        return PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

} // namespace

// All keys and certificates are made first and written after, so a failed step throws before any
// file is written; the folder is created up front.
TestCa::TestCa(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);

    Key caKey = newKey();
    Cert ca = newAuthority(caKey.get(), "Vidmora Test CA");
    Key serverKey = newKey();
    Cert server = newServerCertificate(serverKey.get(), ca.get(), caKey.get());
    // Same name as the real authority, other key: only the signature tells them apart.
    Key otherKey = newKey();
    Cert other = newAuthority(otherKey.get(), "Vidmora Test CA");

    writeCertificate(caFile(), ca.get());
    writeCertificate(certFile(), server.get());
    writeKey(keyFile(), serverKey.get());
    writeCertificate(otherCaFile(), other.get());
}

} // namespace vidmora::test
