// The web client over https against a local server whose certificate is made here: the
// certificate check, and redirects that must stay on https.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

#include "engine/net/Web.h"
#include "net/NetTestServer.h"
#include "support/TestFolder.h"

namespace {

using engine::WebError;

// A self-signed certificate for 127.0.0.1, written as PEM files.
bool makeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    // The version field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from one minute ago to one hour ahead, in seconds relative to now. The early start
    // keeps a small clock difference from making the certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, so extension values are worked out
    // against itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) return false;
        // X509_add_ext stores its own copy, so the extension is still ours to free. Position -1
        // appends it.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field and extension set above; a later
    // change would invalidate it. X509_sign returns the signature's length, or 0 on failure.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* c = std::fopen(certFile.c_str(), "wb");
    FILE* k = std::fopen(keyFile.c_str(), "wb");
    // The chain stops at the first failure, so nothing is written unless signing worked and both
    // files opened. No cipher is given, so the key is stored unencrypted and can be loaded without
    // a password.
    ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// An https server that listens on its own thread. Handlers are added through server() before
// start(), and url() gives a usable address only after start() has stored the port.
class TlsServer {
public:
    TlsServer(const std::filesystem::path& cert, const std::filesystem::path& key)
        : m_server(cert.c_str(), key.c_str()) {}
    ~TlsServer() {
        // The thread is joinable only if start() got as far as launching it. Otherwise there is no
        // listener to stop.
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }
    httplib::SSLServer& server() { return m_server; }
    void start() {
        ASSERT_TRUE(m_server.is_valid());
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        // The port is bound before the thread starts, so it is known here. The loop below then
        // holds the test back until the server reports that it is running.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

// The order of the members matters. The folder exists before the two paths into it are formed, and
// makeCertificate() runs before the TLS server is constructed from those files. Destruction goes
// the other way, so the folder is removed last, after both servers have ended.
struct HttpsTest : ::testing::Test {
    testing_support::ScopedTestFolder temp{"ws-net"};
    std::filesystem::path cert = temp.path() / "cert.pem", key = temp.path() / "key.pem";
    bool made = makeCertificate(cert, key);
    engine::Engine engine;
    engine::WebClient& web = engine.subsystem<engine::WebClient>();
    TlsServer tls{cert, key};
    net_test::TestServer plain;

    void SetUp() override {
        // A failed assertion here keeps the test body from running, so a certificate problem shows
        // up as such and not as a network error.
        ASSERT_TRUE(made);
        tls.server().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"version":1})", "application/json");
        });
        tls.server().Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
            // The address is built when a request comes in, by which time start() has set the
            // port.
            res.set_redirect(tls.url("/config.json"));
        });
        tls.server().Get("/downgrade", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(plain.url("/config.json"));
        });
        plain.server().Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
            // Counts arrivals, so a test can prove that the plain server was never asked.
            ++plain.hits;
            res.set_content("{}", "application/json");
        });
        tls.start();
        plain.start();
    }
    // The server's certificate is self-signed, so the same file serves as the root to check it
    // against.
    void trust() { web.configure({.totalTimeoutMs = 4000, .caFile = cert.string()}); }
};

TEST_F(HttpsTest, TrustedCertificateGivesTheReply) {
    trust();
    auto request = web.get(tls.url("/config.json"));
    ASSERT_TRUE(net_test::finish(engine, web, *request));
    EXPECT_TRUE(request->ok()) << request->result().errorText;
    EXPECT_EQ(request->result().body, R"({"version":1})");
}

TEST_F(HttpsTest, AnUntrustedCertificateIsRefused) {
    // The system store does not know the test's certificate.
    web.configure({.totalTimeoutMs = 4000});
    auto request = web.get(tls.url("/config.json"));
    ASSERT_TRUE(net_test::finish(engine, web, *request));
    // The failed certificate check surfaces as a network error, and no part of the reply reaches
    // the caller.
    EXPECT_EQ(request->result().error, WebError::Network) << request->result().errorText;
    EXPECT_TRUE(request->result().body.empty());
}

TEST_F(HttpsTest, RedirectsStayOnHttps) {
    trust();
    auto moved = web.get(tls.url("/moved"));
    ASSERT_TRUE(net_test::finish(engine, web, *moved));
    EXPECT_TRUE(moved->ok()) << moved->result().errorText;
    // The final address is the redirect's target, which shows that the redirect was followed and
    // not merely reported.
    EXPECT_EQ(moved->result().finalAddress, tls.url("/config.json"));

    // Down to plain http: refused, even to a loopback server a test could reach.
    engine::WebClientDesc desc = web.desc();
    // The description was copied from the client, so the root certificate set by trust() stays in
    // force. With loopback http allowed, the step from https down to http is the reason left for a
    // refusal.
    desc.allowLoopbackHttp = true;
    web.configure(desc);
    auto downgrade = web.get(tls.url("/downgrade"));
    ASSERT_TRUE(net_test::finish(engine, web, *downgrade));
    EXPECT_EQ(downgrade->result().error, WebError::Refused) << downgrade->result().errorText;
    EXPECT_EQ(plain.hits.load(), 0);
}

} // namespace
