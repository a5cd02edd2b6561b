/*
 * Signs messages and files with Ed25519 keys and checks that verification accepts only the
 * matching key, content and signature. The first test works on bytes in memory, the second on a
 * file with its signature stored separately. Both start from the key pair in the source tree and
 * first prove the good case, so that a later refusal comes from the one thing that was changed.
 */
#include "host/Ed25519.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "PackageFixture.h"
#include "support/SourceTree.h"

namespace hosttest {
namespace {

using host::Ed25519;

// Returns the PEM text itself, because the signing functions take a key as text and not as a path.
std::string KeyText(const char* file) {
    const fs::path keys = testsupport::SourceDir() / "tests" / "keys";
    const std::vector<uint8_t> bytes = ReadAll(keys / file);
    return std::string(bytes.begin(), bytes.end());
}

// A valid key of another type, to show that only Ed25519 keys are taken.
std::string EcPublicKeyPem() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text must be copied before BIO_free.
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

// The first verification must succeed, or the refusals below would prove nothing.
TEST(Ed25519Test, SignsAndVerifiesAndRefusesAnyChange) {
    const std::string privatePem = KeyText("test-ed25519.pem");
    const std::string publicPem = KeyText("test-ed25519.pub.pem");
    ASSERT_FALSE(privatePem.empty());
    ASSERT_FALSE(publicPem.empty());
    const std::vector<uint8_t> message = Bytes("update bundle bytes");
    std::vector<uint8_t> signature;
    ASSERT_TRUE(Ed25519::Sign(privatePem, message, signature));
    ASSERT_EQ(signature.size(), Ed25519::kSignatureSize);
    EXPECT_TRUE(Ed25519::Verify(publicPem, message, signature));

    std::string otherPrivate, otherPublic;
    ASSERT_TRUE(Ed25519::GenerateKeyPair(otherPrivate, otherPublic));
    std::vector<uint8_t> tamperedMessage = message;
    // One bit changes and the length stays: the last letter "s" (0x73) becomes "r" (0x72).
    tamperedMessage.back() ^= 1;
    std::vector<uint8_t> tamperedSignature = signature;
    tamperedSignature[10] ^= 0x80;
    // One byte less than the full size, 63 instead of 64, with the rest unchanged.
    const std::vector<uint8_t> shortSignature(signature.begin(), signature.end() - 1);

    struct Case {
        const char* what;
        std::string key;
        std::vector<uint8_t> message;
        std::vector<uint8_t> signature;
    };
    // Each row replaces one of key, message and signature and keeps the other two valid, so its
    // refusal has a single cause.
    const Case cases[] = {
        {"changed message", publicPem, tamperedMessage, signature},
        {"changed signature", publicPem, message, tamperedSignature},
        {"short signature", publicPem, message, shortSignature},
        {"another key", otherPublic, message, signature},
        {"a private key where the public one belongs", privatePem, message, signature},
        {"garbage key", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", message, signature},
        {"key of another type", EcPublicKeyPem(), message, signature},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refusal must also give a reason; error is declared inside the loop, so a text from an
        // earlier row cannot pass for it.
        EXPECT_FALSE(Ed25519::Verify(c.key, c.message, c.signature, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    // A fresh pair works the same way.
    std::vector<uint8_t> otherSignature;
    ASSERT_TRUE(Ed25519::Sign(otherPrivate, message, otherSignature));
    EXPECT_TRUE(Ed25519::Verify(otherPublic, message, otherSignature));
    // The signature is good for the other pair, so this refusal shows that it is bound to its key.
    EXPECT_FALSE(Ed25519::Verify(publicPem, message, otherSignature));
    std::string error;
    // A public key cannot sign. The output vector is not read after this.
    EXPECT_FALSE(Ed25519::Sign(publicPem, message, otherSignature, &error));
    EXPECT_FALSE(error.empty());
}

// The file is changed and restored between the steps, so their order matters: each verification
// depends on what the last write left on disk.
TEST(Ed25519Test, SignsFilesIntoDetachedSignatures) {
    TempDir dir("ed25519");
    const std::string privatePem = KeyText("test-ed25519.pem");
    const std::string publicPem = KeyText("test-ed25519.pub.pem");
    const std::string file = dir / "content.lumo3";
    WriteAll(file, Bytes("package bytes"));
    ASSERT_TRUE(Ed25519::SignFile(file, privatePem));
    EXPECT_EQ(fs::file_size(Ed25519::SignaturePath(file)), Ed25519::kSignatureSize);
    EXPECT_TRUE(Ed25519::VerifyFile(file, publicPem));

    // The copy serves twice: it is passed as an explicit signature path, and it later supplies the
    // good bytes for the overlong signature.
    const std::string moved = dir / "elsewhere.sig";
    fs::copy_file(Ed25519::SignaturePath(file), moved);
    EXPECT_TRUE(Ed25519::VerifyFile(file, publicPem, nullptr, moved));

    std::string error;
    // The added "!" leaves the stored signature behind the content. The error text is checked to
    // tell a mismatch from a file or key that could not be read.
    WriteAll(file, Bytes("package bytes!"));
    EXPECT_FALSE(Ed25519::VerifyFile(file, publicPem, &error));
    EXPECT_NE(error.find("does not match"), std::string::npos) << error;

    std::vector<uint8_t> longSignature = ReadAll(moved);
    longSignature.push_back(0);
    WriteAll(Ed25519::SignaturePath(file), longSignature);
    // The signed content is put back, so that only the extra signature byte, 65 instead of 64, can
    // cause the refusal.
    WriteAll(file, Bytes("package bytes"));
    EXPECT_FALSE(Ed25519::VerifyFile(file, publicPem));
    // With the content still correct, the absent signature alone must make verification fail.
    fs::remove(Ed25519::SignaturePath(file));
    EXPECT_FALSE(Ed25519::VerifyFile(file, publicPem, &error));
    EXPECT_FALSE(Ed25519::SignFile(dir / "missing", privatePem, &error));
}

}  // namespace
}  // namespace hosttest
