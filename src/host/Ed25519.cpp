/*
 * Makes Ed25519 key pairs and signs or verifies messages with them through OpenSSL. SignFile and
 * VerifyFile load whole files into memory and hand the bytes to Sign and Verify, which parse the
 * PEM key on each call, so no key is kept in between. OpenSSL objects sit in unique_ptr types that
 * release them on every return path. Failures end in Fail, which fills the optional error text and
 * returns false.
 */
#include "host/Ed25519.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "host/FileIo.h"

namespace host {
namespace {

// Signed files (packages, bundles) stay below the package size limit.
constexpr uint64_t kMaxSignedFileSize = 0x7FFFFFFF;

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

bool Fail(std::string* error, std::string_view what) {
    if (error) {
        *error = std::string(what);
        // Takes the oldest entry in this thread's OpenSSL queue, which is usually nearest to the
        // cause.
        const unsigned long code = ERR_get_error();
        if (code != 0) {
            char text[256];
            ERR_error_string_n(code, text, sizeof text);
            *error += ": ";
            *error += text;
        }
    }
    // The queue outlives the call, so leftover entries would otherwise show up in the text of a
    // later, unrelated failure.
    ERR_clear_error();
    return false;
}

// Keys are never encrypted here; refusing a pass phrase keeps OpenSSL from prompting on a terminal.
int NoPassphrase(char*, int, int, void*) { return -1; }

Pkey ReadKey(std::string_view pem, bool isPrivate) {
    // The cap also keeps the size within int for the cast below.
    if (pem.size() > 64 * 1024) return nullptr;
    // The BIO reads the caller's bytes in place without copying them, so pem must stay valid until
    // the key is parsed.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr)
                              : PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr);
    return Pkey(key);
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer; the text is copied out because that buffer goes
    // away with the BIO.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

}  // namespace

bool Ed25519::GenerateKeyPair(std::string& privatePem, std::string& publicPem, std::string* error) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        return Fail(error, "key generation failed");
    }
    Pkey key(raw);
    Bio priv(BIO_new(BIO_s_mem()));
    Bio pub(BIO_new(BIO_s_mem()));
    // The null cipher writes the private key unencrypted, which is the form ReadKey can load,
    // since it refuses pass phrases.
    if (!priv || !pub ||
        PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1) {
        return Fail(error, "cannot write the key pair as PEM");
    }
    // The outputs are assigned only after both writes have succeeded, so a failure leaves the
    // caller's strings as they were.
    privatePem = BioText(priv.get());
    publicPem = BioText(pub.get());
    return true;
}

bool Ed25519::Sign(std::string_view privatePem, std::span<const uint8_t> message, std::vector<uint8_t>& signature,
                   std::string* error) {
    Pkey key = ReadKey(privatePem, true);
    if (!key) return Fail(error, "cannot read the private key");
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return Fail(error, "the private key is not an Ed25519 key");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    // In and out value: it gives OpenSSL the room in the buffer and comes back as the length
    // written, which is then checked.
    size_t size = kSignatureSize;
    signature.assign(kSignatureSize, 0);
    // Ed25519 signs the message itself in one pass: no digest is named.
    if (!md || EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(md.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
        size != kSignatureSize) {
        // Leaves no zero-filled or partial signature behind. The earlier key errors return before
        // the vector is touched.
        signature.clear();
        return Fail(error, "signing failed");
    }
    return true;
}

bool Ed25519::Verify(std::string_view publicPem, std::span<const uint8_t> message, std::span<const uint8_t> signature,
                     std::string* error) {
    // The cheap length check comes before any key parsing.
    if (signature.size() != kSignatureSize) return Fail(error, "a signature must be 64 bytes");
    Pkey key = ReadKey(publicPem, false);
    if (!key) return Fail(error, "cannot read the public key");
    // Any other key type would verify with another algorithm; only Ed25519 is trusted.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return Fail(error, "the public key is not an Ed25519 key");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return Fail(error, "cannot start verification");
    }
    // OpenSSL returns 1 for a match, 0 for a mismatch and may return a negative value on other
    // errors, so the test is against 1 and not for nonzero.
    if (EVP_DigestVerify(md.get(), signature.data(), signature.size(), message.data(), message.size()) != 1) {
        return Fail(error, "signature does not match");
    }
    return true;
}

bool Ed25519::SignFile(const std::string& file, std::string_view privatePem, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!FileIo::ReadFile(file, kMaxSignedFileSize, bytes, readError)) return Fail(error, readError);
    std::vector<uint8_t> signature;
    // Sign has already filled in the error, so it is passed on as it is.
    if (!Sign(privatePem, bytes, signature, error)) return false;
    std::string writeError;
    if (!FileIo::WriteAtomic(SignaturePath(file), signature, writeError)) return Fail(error, writeError);
    return true;
}

bool Ed25519::VerifyFile(const std::string& file, std::string_view publicPem, std::string* error,
                         const std::string& signatureFile) {
    const std::string sigPath = signatureFile.empty() ? SignaturePath(file) : signatureFile;
    std::vector<uint8_t> signature;
    std::string readError;
    // The size limit turns away a signature file of more than 64 bytes before its content is read;
    // a shorter one is read and then refused by the length check in Verify. Reading it first also
    // means that a missing signature costs no load of the large file.
    if (!FileIo::ReadFile(sigPath, kSignatureSize, signature, readError)) {
        return Fail(error, readError.empty() ? "cannot read " + sigPath : readError);
    }
    std::vector<uint8_t> bytes;
    if (!FileIo::ReadFile(file, kMaxSignedFileSize, bytes, readError)) return Fail(error, readError);
    return Verify(publicPem, bytes, signature, error);
}

}  // namespace host
