// https against a server on 127.0.0.1 whose certificate nobody vouches for.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <thread>

#include "launcher/timed_request.h"

namespace launcher {
namespace {

// A self-signed certificate for 127.0.0.1, valid for an hour.
struct SelfSignedCertificate {
  // EVP_EC_gen and X509_new hand over ownership, so the destructor frees both; the members are set
  // in their declared order, key first.
  SelfSignedCertificate() : key(EVP_EC_gen("P-256")), certificate(X509_new()) {
    // X.509 counts versions from 0, so 2 means version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer equal to subject makes the certificate self-signed. Signing comes last because the
    // signature covers the fields set above.
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
  }
  ~SelfSignedCertificate() {
    X509_free(certificate);
    EVP_PKEY_free(key);
  }
  EVP_PKEY* key;
  X509* certificate;
};

TEST(TimedRequestHttpsTest, AnUntrustedCertificateIsRefusedAsAnInvalidAuthority) {
  // Declared before the server, so the key and certificate outlive it.
  SelfSignedCertificate credentials;
  httplib::SSLServer server(credentials.certificate, credentials.key);
  server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("hello", "text/plain");
  });
  // Bound before the thread starts, so the URL below can name the port.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  TimedRequestOptions options;
  options.url = "https://127.0.0.1:" + std::to_string(port) + "/hello";
  options.read_mode = ReadMode::kReadInCallingThread;
  TimedRequest request;
  request.ApplyOptions(options);
  // Run returns 1 although the handshake fails: only a busy object gives 0.
  EXPECT_EQ(request.Run(), 1);
  EXPECT_EQ(request.error_code(), kInvalidCertificateAuthority);
  EXPECT_EQ(request.body(), "");

  // Stopping the server ends listen_after_bind; without it the join would wait forever.
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace launcher
