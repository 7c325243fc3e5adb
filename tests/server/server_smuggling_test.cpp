// Request smuggling, tried as an attacker would: raw bytes whose framing a proxy and a server
// could read two ways (CL.TE, TE.CL, TE.TE, two lengths, folded lines, bare LFs), bodies a
// handler answers before reading (OPTIONS, 413, 429), a body on GET and chunked trailers,
// sent against the server directly and through a real nginx on loopback that runs the site
// of deploy/nginx/sufia.conf with upstream keep-alive. Between the attack and the attacker's
// next request another client signs up: it must get its own answer, and the attacker must
// never see its token (the leak that a desynchronised upstream connection gave).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <iterator>
#include <thread>

#include "runtime/online/OnlineApi.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

// A connection from a chosen loopback address, plain or TLS, that sends and reads raw bytes.
class Wire {
public:
    Wire(int port, const std::string& from, bool tls) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in src{}, dst{};
        src.sin_family = dst.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &src.sin_addr);
        dst.sin_port = htons(static_cast<std::uint16_t>(port));
        dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0)
            throw std::runtime_error("cannot connect from " + from);
        const timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (tls) {
            ctx_ = SSL_CTX_new(TLS_client_method());  // the test's own certificate: not verified
            ssl_ = SSL_new(ctx_);
            SSL_set_fd(ssl_, fd_);
            SSL_set_tlsext_host_name(ssl_, "localhost");
            if (SSL_connect(ssl_) != 1) throw std::runtime_error("TLS handshake failed");
        }
    }
    ~Wire() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        ::close(fd_);
    }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    void send(const std::string& s) {
        if (ssl_) SSL_write(ssl_, s.data(), static_cast<int>(s.size()));
        else ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
    }
    // Everything until the other side closes, or has sent in full an answer that says it will
    // (a proxy may linger before it closes), or 5 s of silence.
    std::string read_to_close() {
        std::string got;
        char buf[4096];
        while (!ends_with_last_answer(got)) {
            const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : static_cast<int>(::recv(fd_, buf, sizeof buf, 0));
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    static bool ends_with_last_answer(const std::string& got) {
        const auto start = got.rfind("HTTP/1.1 ");
        if (start == std::string::npos) return false;
        const auto head_end = got.find("\r\n\r\n", start);
        if (head_end == std::string::npos) return false;
        const std::string head = got.substr(start, head_end - start);
        const auto cl = head.find("Content-Length: ");
        if (head.find("Connection: close") == std::string::npos || cl == std::string::npos) return false;
        return got.size() - head_end - 4 >= std::stoul(head.substr(cl + 16));
    }
    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
};

// The status of every answer in what came back, in order.
std::vector<int> statuses(const std::string& replies) {
    std::vector<int> out;
    const std::string mark = "HTTP/1.1 ";
    for (auto at = replies.find(mark); at != std::string::npos; at = replies.find(mark, at + 1)) {
        const std::string code = replies.substr(at + mark.size(), 4);
        if (code.size() == 4 && code[3] == ' ' && std::isdigit(static_cast<unsigned char>(code[0])) &&
            std::isdigit(static_cast<unsigned char>(code[1])) && std::isdigit(static_cast<unsigned char>(code[2])))
            out.push_back(std::stoi(code));
    }
    return out;
}

int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// nginx from the Debian package, run by this test alone: its own prefix folder, its own
// self-signed certificate and free loopback ports, and the site of deploy/nginx/sufia.conf
// rendered for them by deploy/nginx/render.sh, proxying to one sufia-server.
class Nginx {
public:
    explicit Nginx(int api_port) {
        if (::access(kNginx, X_OK) != 0) throw std::runtime_error("nginx is not installed (scripts/install-deps.sh)");
        // As root nginx's workers run as nobody, who must reach the prefix and its temp folders.
        ::chmod(dir_.path.c_str(), 0755);
        const std::string d = dir_.path;
        std::string out;
        if (run({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", d + "/key.pem"},
                &out) != 0 ||
            run({"openssl", "req", "-x509", "-key", d + "/key.pem", "-out", d + "/cert.pem", "-days", "2", "-subj",
                 "/CN=localhost"},
                &out) != 0)
            throw std::runtime_error("openssl could not make a certificate");
        tls_port_ = free_port();
        const int http_port = free_port();
        const std::string api = "127.0.0.1:" + std::to_string(api_port);
        std::string site;
        if (run({"sh", SUFIA_SOURCE_DIR "/deploy/nginx/render.sh", "SERVER_NAME=localhost",
                 "LISTEN_TLS=127.0.0.1:" + std::to_string(tls_port_),
                 "LISTEN_HTTP=127.0.0.1:" + std::to_string(http_port), "CERTIFICATE=" + d + "/cert.pem",
                 "CERTIFICATE_KEY=" + d + "/key.pem", "API=" + api, "BOARDS=" + api, "METRICS_FROM=192.0.2.1"},
                &site) != 0)
            throw std::runtime_error("render.sh failed");
        std::ofstream(d + "/sufia.conf") << site;
        std::string temp;
        for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            const std::string p = d + "/" + t;
            std::filesystem::create_directory(p);
            if (const passwd* pw = ::getpwnam("nobody"); pw && ::geteuid() == 0) {
                if (::chown(p.c_str(), pw->pw_uid, 0) != 0) throw std::runtime_error("chown failed");
            }
            temp += std::string(t) + "_temp_path " + p + ";\n";
        }
        std::ofstream(d + "/nginx.conf") << (::geteuid() == 0 ? "user nobody nogroup;\n" : "") << "daemon off;\n"
                                         << "worker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d
                                         << "/error.log info;\nevents { worker_connections 256; }\nhttp {\n"
                                         << "access_log " << d << "/access.log;\n"
                                         << temp << "include " << d << "/sufia.conf;\n}\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(kNginx, "nginx", "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), "-e",
                    (d + "/error.log").c_str(), nullptr);
            ::_exit(127);
        }
        // Ready once its TLS port takes a connection.
        for (int i = 0; i < 200; ++i) {
            try {
                Wire probe(tls_port_, "127.0.0.1", true);
                return;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        throw std::runtime_error("nginx did not start: " + read_file(d + "/error.log"));
    }
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return tls_port_; }
    std::string error_log() const { return read_file(dir_.path + "/error.log"); }

private:
    static constexpr const char* kNginx = "/usr/sbin/nginx";
    TempDir dir_;
    int tls_port_ = 0;
    pid_t pid_ = -1;
};

// A sign-up of its own smuggled inside the attack: answered as a request, it would hand the
// attacker a token, or leave an extra answer on a kept-alive upstream connection.
const std::string kSmuggled = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}";
const std::string kNext =
    "GET /v1/boards/daily-2002-02-02/top HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 203.0.113.9\r\nConnection: close\r\n\r\n";
const std::string kSignUp = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

std::string hex(std::size_t n) {
    char b[20];
    std::snprintf(b, sizeof b, "%zx", n);
    return b;
}
std::string len(const std::string& s) { return std::to_string(s.size()); }

struct Attack {
    const char* name;
    std::string bytes;
    std::vector<int> direct;  // what the server itself answers to the attack and the next request
    int exhaust = 0;          // requests sent first, to use up the address's rate limit
};

std::vector<Attack> attacks() {
    const std::string post = "POST /v1/plays HTTP/1.1\r\nHost: x\r\n";
    const std::string te_body = "0\r\n\r\n" + kSmuggled;
    const std::string chunk = hex(kSmuggled.size()) + "\r\n" + kSmuggled + "\r\n0\r\n\r\n";
    return {
        {"CL.TE", post + "Content-Length: " + len(te_body) + "\r\nTransfer-Encoding: chunked\r\n\r\n" + te_body, {400}},
        {"TE.CL", post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk, {400}},
        {"TE.TE: a second coding",
         post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n" + chunk,
         {400}},
        {"TE.TE: a space before the colon",
         post + "Content-Length: " + len(te_body) + "\r\nTransfer-Encoding : chunked\r\n\r\n" + te_body,
         {400}},
        {"TE.TE: xchunked",
         post + "Content-Length: " + len(te_body) + "\r\nTransfer-Encoding: xchunked\r\n\r\n" + te_body,
         {501}},
        {"two lengths", post + "Content-Length: 0\r\nContent-Length: " + len(kSmuggled) + "\r\n\r\n" + kSmuggled, {400}},
        {"a folded length",
         "GET /v1/boards/time/top HTTP/1.1\r\nHost: x\r\nX-Fold: a\r\n Content-Length: " + len(kSmuggled) + "\r\n\r\n" +
             kSmuggled,
         {400}},
        {"a bare LF",
         "GET /v1/boards/time/top HTTP/1.1\r\nHost: x\r\nX: y\nContent-Length: " + len(kSmuggled) + "\r\n\r\n" + kSmuggled,
         {400}},
        // Answered before any handler reads a body: the body is still read, never served.
        {"OPTIONS with a body",
         "OPTIONS /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: " + len(kSmuggled) + "\r\n\r\n" + kSmuggled,
         {204, 200}},
        {"a body on GET",
         "GET /v1/boards/time/top HTTP/1.1\r\nHost: x\r\nContent-Length: " + len(kSmuggled) + "\r\n\r\n" + kSmuggled,
         {200, 200}},
        {"a 429 with a body",
         "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: " + len(kSmuggled) + "\r\n\r\n" + kSmuggled,
         {429, 429},
         12},
        {"a 413 with the rest sent anyway",
         "POST /v1/results HTTP/1.1\r\nHost: x\r\nContent-Length: 5000000\r\n\r\n" + kSmuggled,
         {413}},
        {"chunked with trailers",
         post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\nX-Trailer: 1\r\nX-Other: " +
             kSmuggled.substr(0, kSmuggled.find('\r')) + "\r\n\r\n",
         {401, 200}},
        // The control: two honest requests in one write are two answers.
        {"honest pipelining",
         "GET /v1/boards/time/top HTTP/1.1\r\nHost: x\r\n\r\nGET /v1/boards/daily-2001-01-01/top HTTP/1.1\r\nHost: "
         "x\r\n\r\n",
         {200, 200, 200}},
    };
}

// Runs every attack from an address of its own, a sign-up from another between the attack
// and the attacker's next request. A desynchronised upstream connection shows as a race
// between the proxy's requests on it, so the rounds through a proxy are repeated.
void attack_round(int port, bool tls, bool through_proxy, int round) {
    int n = 0;
    for (const Attack& a : attacks()) {
        SCOPED_TRACE(a.name);
        ++n;
        const std::string at = std::to_string(round) + "." + std::to_string(n);
        const std::string attacker = "127.2." + at, victim = "127.3." + at;
        for (int i = 0; i < a.exhaust; ++i) {
            Wire e(port, attacker, tls);
            e.send("GET /v1/results/1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            e.read_to_close();
        }
        // The sign-up follows the attack at once, as another client's request would on a
        // busy proxy, and takes the upstream connection the attack leaves behind.
        Wire w(port, attacker, tls), v(port, victim, tls);
        w.send(a.bytes);
        v.send(kSignUp);
        const std::string signed_up = v.read_to_close();
        w.send(kNext);
        const std::string got = w.read_to_close();

        // The one who signed up got its own answer, and only that.
        ASSERT_EQ(statuses(signed_up), std::vector<int>{201}) << signed_up;
        const auto body = json::parse(signed_up.substr(signed_up.find("\r\n\r\n") + 4), nullptr, false);
        ASSERT_TRUE(body.is_object() && body.contains("token")) << signed_up;
        const std::string token = body["token"].get<std::string>();
        // The attacker never sees it, nor any token: its smuggled sign-up is never answered.
        EXPECT_EQ(got.find(token), std::string::npos) << got;
        EXPECT_EQ(got.find("\"token\""), std::string::npos) << got;
        if (!through_proxy) {
            EXPECT_EQ(statuses(got), a.direct) << got;
        }
    }
}

void attack_all(int port, bool tls, bool through_proxy, int rounds) {
    for (int round = 0; round < rounds; ++round) attack_round(port, tls, through_proxy, round);
}


// The proxy must pass every result the API takes: one it cut short at its own bound would be
// refused with nginx's page in place of the API's answer.
TEST(ServerSmuggling, TheProxyTakesEveryBodyTheApiTakes) {
    std::ifstream conf(SUFIA_SOURCE_DIR "/deploy/nginx/sufia.conf");
    const std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    const auto at = text.find("client_max_body_size ");
    ASSERT_NE(at, std::string::npos);
    const std::size_t kib = std::stoul(text.substr(at + 21));
    EXPECT_EQ(text[text.find_first_not_of("0123456789", at + 21)], 'k');
    EXPECT_GE(kib * 1024, online::kMaxResultBodyBytes);
}

TEST(ServerSmuggling, DirectNoRequestReceivesAnothersReply) {
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0",
                          "--burst-per-address", "10", "--rate-per-address", "0.1", "--signup-burst", "100"},
                         dir.path + "/server.log");
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();
    attack_all(port, false, false, 1);
    // Without --trust-proxy the client's own X-Forwarded-For is never its address.
    for (const json& e : log_events(server.log(), "request")) EXPECT_NE(e.value("addr", ""), "203.0.113.9");
}

TEST(ServerSmuggling, ThroughNginxNoRequestReceivesAnothersReply) {
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0", "--trust-proxy",
                          "--burst-per-address", "10", "--rate-per-address", "0.1", "--signup-burst", "100"},
                         dir.path + "/server.log");
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();
    Nginx nginx(port);
    attack_all(nginx.port(), true, true, 5);

    // The proxy's address for the client is the one the server takes; what the client wrote is not.
    bool saw_attacker = false;
    for (const json& e : log_events(server.log(), "request")) {
        EXPECT_NE(e.value("addr", ""), "203.0.113.9");
        saw_attacker = saw_attacker || e.value("addr", "").rfind("127.2.0.", 0) == 0;
    }
    EXPECT_TRUE(saw_attacker) << server.log();
    // Metrics stay closed to the world, and a plain GET goes through.
    Wire m(nginx.port(), "127.0.0.1", true);
    m.send("GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statuses(m.read_to_close()), std::vector<int>{403});
    Wire h(nginx.port(), "127.0.0.1", true);
    h.send("GET /healthz HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statuses(h.read_to_close()), std::vector<int>{200}) << nginx.error_log();
}

TEST(ServerSmuggling, BehindAProxyOnlyTheLastHopOfTheLastForwardedForCounts) {
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0", "--trust-proxy"},
                         dir.path + "/server.log");
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();
    const struct {
        const char* path;
        std::string headers;
        const char* addr;
    } cases[] = {
        {"/v1/results/1", "X-Forwarded-For: 9.9.9.9, 198.51.100.7\r\n", "198.51.100.7"},
        {"/v1/results/2", "X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-For: 9.9.9.9,2001:db8::8\r\n", "2001:db8::8"},
        {"/v1/results/3", "X-Forwarded-For: 9.9.9.9, <script>\r\n", "127.0.0.1"},
        {"/v1/results/4", "", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        Wire w(port, "127.0.0.1", false);
        w.send(std::string("GET ") + c.path + " HTTP/1.1\r\nHost: x\r\n" + c.headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(statuses(w.read_to_close()), std::vector<int>{404}) << c.path;
    }
    // The server logs a request after its answer is sent, so the last line may still be coming.
    const auto logged = [&] {
        std::size_t n = 0;
        for (const auto& c : cases)
            for (const json& e : log_events(server.log(), "request")) n += e.value("path", "") == c.path;
        return n;
    };
    for (int i = 0; i < 100 && logged() < std::size(cases); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& c : cases) {
        bool found = false;
        for (const json& e : log_events(server.log(), "request"))
            if (e.value("path", "") == c.path) {
                found = true;
                EXPECT_EQ(e.value("addr", ""), c.addr) << c.path;
            }
        EXPECT_TRUE(found) << c.path;
    }
}

}  // namespace
}  // namespace sufia::server::test
