// The desktop's requests: libcurl's multi interface, driven from poll() with no wait, so a
// frame never blocks on the network.

#include <curl/curl.h>

#include <map>
#include <memory>

#include "runtime/services/Http.h"

namespace sufia {
namespace {

// Each request is an easy handle paired with a Call in calls_. send() only registers the pair;
// poll() moves the transfers along, queues the ended ones in finished_ and runs their callbacks,
// so nothing progresses unless poll() keeps being called.
class CurlHttp final : public HttpClient {
public:
    CurlHttp() {
        // The static runs libcurl's global set-up once per process. If it failed, multi_ stays
        // null and send() answers with an error.
        static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (ready) multi_ = curl_multi_init();
    }
    // Requests still under way are dropped without their callbacks. Each easy handle leaves the
    // multi handle before it is cleaned up, and its header list is freed only after that.
    ~CurlHttp() override {
        for (auto& [easy, call] : calls_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(call->headers);
        }
        if (multi_) curl_multi_cleanup(multi_);
    }

    void send(HttpRequest request, Done done) override {
        CURL* easy = multi_ ? curl_easy_init() : nullptr;
        if (!easy) {
            // The failure is queued too, so the callback runs from poll() and not inside send().
            finished_.push_back({std::move(done), HttpResponse{0, {}, "no network library"}});
            return;
        }
        // The Call lives on the heap because libcurl keeps pointers to it and its body; moving the
        // unique_ptr into the map leaves that address unchanged.
        auto call = std::make_unique<Call>();
        call->request = std::move(request);
        call->done = std::move(done);
        const HttpRequest& r = call->request;
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        // Only the two protocols the service speaks, no redirects, no signals (threads).
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout_ms));
        // Connecting may use at most 4000 ms of the total: a time-out of 10000 gives 4000 here,
        // one of 2500 gives 2500.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(r.timeout_ms, 4000)));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttp::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, call.get());
        if (r.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
            // libcurl does not copy these bytes, so the body must stay unchanged in the Call until
            // the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
            call->headers = curl_slist_append(call->headers, "Content-Type: application/json");
        }
        for (const auto& [k, v] : r.headers) call->headers = curl_slist_append(call->headers, (k + ": " + v).c_str());
        if (call->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, call->headers);
        curl_multi_add_handle(multi_, easy);
        calls_.emplace(easy, std::move(call));
    }

    void poll() override {
        if (multi_ && !calls_.empty()) {
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                CURL* easy = m->easy_handle;
                auto it = calls_.find(easy);
                if (it == calls_.end()) continue;
                HttpResponse res;
                // An HTTP error such as 404 is still CURLE_OK here: it arrives as a status with
                // its body, and error stays empty.
                if (m->data.result == CURLE_OK && !it->second->too_big) {
                    long code = 0;
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
                    res.status = static_cast<int>(code);
                    res.body = std::move(it->second->body);
                } else {
                    // The flag is asked first because libcurl reports a transfer ended by write()
                    // only as a general write error.
                    res.error = it->second->too_big ? "the answer is too large" : curl_easy_strerror(m->data.result);
                }
                finished_.push_back({std::move(it->second->done), std::move(res)});
                // Removing the handle invalidates m, so its result is read above. The map entry
                // goes last, since the header list is still reached through it.
                curl_multi_remove_handle(multi_, easy);
                curl_easy_cleanup(easy);
                curl_slist_free_all(it->second->headers);
                calls_.erase(it);
            }
        }
        // Callbacks last, outside libcurl, so one may send the next request.
        auto done = std::move(finished_);
        // The queue is emptied before the callbacks run: an answer queued by a send() inside one
        // waits for the next poll() and does not disturb this loop.
        finished_.clear();
        for (auto& [cb, res] : done)
            if (cb) cb(std::move(res));
    }

    // An ended request whose callback has yet to run is no longer counted.
    int in_flight() const override { return static_cast<int>(calls_.size()); }

private:
    struct Call {
        HttpRequest request;
        Done done;
        std::string body;
        bool too_big = false;
        curl_slist* headers = nullptr;
    };
    static std::size_t write(char* data, std::size_t size, std::size_t n, void* self) {
        auto* call = static_cast<Call*>(self);
        const std::size_t bytes = size * n;
        // A chunk that would pass the limit is refused whole; a body of exactly kMaxBody bytes
        // still fits.
        if (call->body.size() + bytes > kMaxBody) {
            call->too_big = true;
            return 0;  // ends the transfer
        }
        call->body.append(data, bytes);
        return bytes;
    }

    CURLM* multi_ = nullptr;
    std::map<CURL*, std::unique_ptr<Call>> calls_;
    std::vector<std::pair<Done, HttpResponse>> finished_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() { return std::make_unique<CurlHttp>(); }

}  // namespace sufia
