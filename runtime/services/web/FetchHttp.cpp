// The page's requests: the browser's fetch through emscripten. Answers arrive from the
// browser's event loop between frames; they are queued and handed out from poll(), on the
// game's own step like the desktop's.

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/services/Http.h"

namespace sufia {
namespace {

class FetchHttp final : public HttpClient {
public:
    ~FetchHttp() override {
        // Answers still on their way find no one: their calls are marked and dropped.
        for (Call* c : calls_) c->owner = nullptr;
    }

    void send(HttpRequest request, Done done) override {
        const bool http = request.url.rfind("http://", 0) == 0 || request.url.rfind("https://", 0) == 0;
        if (!http) {
            finished_.push_back({std::move(done), HttpResponse{0, {}, "only http and https are spoken"}});
            return;
        }
        auto* call = new Call{this, std::move(request), std::move(done), {}, {}};
        const HttpRequest& r = call->request;
        // The header pairs stay alive with the call until the answer.
        call->header_text.emplace_back("Content-Type");
        call->header_text.emplace_back("application/json");
        for (const auto& [k, v] : r.headers) {
            call->header_text.push_back(k);
            call->header_text.push_back(v);
        }
        for (const std::string& s : call->header_text) call->headers.push_back(s.c_str());
        call->headers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, r.method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(r.timeout_ms);
        attr.requestHeaders = call->headers.data();
        if (!r.body.empty()) {
            attr.requestData = r.body.data();
            attr.requestDataSize = r.body.size();
        }
        attr.userData = call;
        attr.onsuccess = &FetchHttp::ended;
        attr.onerror = &FetchHttp::ended;
        calls_.push_back(call);
        emscripten_fetch(&attr, r.url.c_str());
    }

    void poll() override {
        auto done = std::move(finished_);
        finished_.clear();
        for (auto& [cb, res] : done)
            if (cb) cb(std::move(res));
    }

    int in_flight() const override { return static_cast<int>(calls_.size()); }

private:
    struct Call {
        FetchHttp* owner;
        HttpRequest request;
        Done done;
        std::vector<std::string> header_text;
        std::vector<const char*> headers;
    };

    static void ended(emscripten_fetch_t* fetch) {
        std::unique_ptr<Call> call(static_cast<Call*>(fetch->userData));
        HttpResponse res;
        res.status = fetch->status;  // 0 when the browser got no answer (network, CORS, time-out)
        if (res.status == 0) res.error = "no answer from the server";
        if (fetch->numBytes > kMaxBody) {
            res = HttpResponse{0, {}, "the answer is too large"};
        } else if (fetch->data && fetch->numBytes) {
            res.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
        emscripten_fetch_close(fetch);
        if (FetchHttp* self = call->owner) {
            std::erase(self->calls_, call.get());
            self->finished_.push_back({std::move(call->done), std::move(res)});
        }
    }

    std::vector<Call*> calls_;
    std::vector<std::pair<Done, HttpResponse>> finished_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() { return std::make_unique<FetchHttp>(); }

}  // namespace sufia
