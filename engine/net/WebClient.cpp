// The web client: address rules, the libcurl worker thread, and the hand-over to the game thread.
//
//   1. address rules
//   2. one transfer: options, the size cap, the outcome
//   3. the worker thread
//   4. the game-thread side
#include "engine/net/Web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

std::string_view toString(WebError error) {
    switch (error) {
    case WebError::None: return "none";
    case WebError::BadAddress: return "bad address";
    case WebError::Refused: return "refused";
    case WebError::Timeout: return "timeout";
    case WebError::TooLarge: return "too large";
    case WebError::Network: return "network";
    case WebError::HttpStatus: return "http status";
    case WebError::Cancelled: return "cancelled";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer. The
    // switch has no default, so a compiler can warn when a new enumerator has no text here.
    return "?";
}

// ---- 1. address rules ----------------------------------------------------------------------------

namespace {
// Inclusive limit, in bytes: 4096 passes, 4097 is a BadAddress.
constexpr size_t kMaxAddressLength = 4096;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// from 0x80 up would be where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Runs libcurl's global set-up once per process, whichever comes first: an address check or the
// start of a worker. Both callers may run it again at no cost.
void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}
} // namespace

// Reports the first rule broken, from cheap text checks to a full parse by libcurl. On failure
// `why` is replaced by the reason, on success it is cleared, and it may be null.
WebError checkRequestAddress(std::string_view address, bool allowLoopbackHttp, std::string* why) {
    auto fail = [&](WebError e, std::string reason) {
        if (why) *why = std::move(reason);
        return e;
    };
    if (address.empty()) return fail(WebError::BadAddress, "empty address");
    if (address.size() > kMaxAddressLength)
        return fail(WebError::BadAddress, fmt::format("address of {} bytes (at most {})", address.size(), kMaxAddressLength));
    // Iterating as unsigned char lets bytes from 0x80 up through; as negative chars they would
    // count as <= 0x20. An embedded zero byte is refused here too, which matters because the text
    // later goes to libcurl as a C string and would end at that byte.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return fail(WebError::BadAddress, "control character or space in the address");
    const size_t colon = address.find("://");
    if (colon == std::string_view::npos) return fail(WebError::BadAddress, "no scheme");
    const std::string scheme = lower(address.substr(0, colon));
    if (scheme != "https" && scheme != "http") return fail(WebError::Refused, fmt::format("scheme \"{}\" is not https", scheme));

    ensureCurl();
    CURLU* url = curl_url();
    // A string_view need not end in a zero byte, which c_str() below has to provide.
    const std::string text(address);
    const CURLUcode parsed = curl_url_set(url, CURLUPART_URL, text.c_str(), 0);
    std::string host;
    if (parsed == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = lower(h);
        // curl_url_get hands over an allocated string that the caller must free; curl_free accepts
        // null, so this also covers a failed lookup.
        curl_free(h);
    }
    curl_url_cleanup(url);
    if (parsed != CURLUE_OK) return fail(WebError::BadAddress, curl_url_strerror(parsed));
    if (host.empty()) return fail(WebError::BadAddress, "no host");
    if (scheme == "http" && !(allowLoopbackHttp && isLoopbackHost(host)))
        return fail(WebError::Refused, "plain http is not allowed");
    if (why) why->clear();
    return WebError::None;
}

// ---- 2. one transfer -----------------------------------------------------------------------------

namespace {
// Everything the worker needs for one GET, held by value. The copy of the desc keeps configure()
// on the game thread from changing, or racing with, a transfer already given away.
struct Job {
    std::shared_ptr<WebRequest> request;
    std::string address;
    size_t maxBytes = 0;
    WebClientDesc desc;
    bool plainHttp = false;
};

// One running transfer. libcurl keeps raw pointers to this object and its error buffer, so it must
// not move or die before its easy handle is cleaned up; run() therefore holds it by unique_ptr.
// `cancel` points into the request, which job.request keeps alive.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    std::string body;
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::atomic<bool>* cancel = nullptr;
};

// libcurl's body callback: returning anything but the number of bytes offered ends the transfer
// with CURLE_WRITE_ERROR. With a cap of 10 and 8 bytes held, a piece of 2 fits exactly, while a
// piece of 5 adds 2, sets overCap and aborts.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    const size_t room = t.job.maxBytes - std::min(t.body.size(), t.job.maxBytes);
    if (n > room) {
        // The cap holds while receiving: keep what fits and abort the transfer.
        t.body.append(data, room);
        t.overCap = true;
        return 0;
    }
    t.body.append(data, n);
    return n;
}

// A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which outcome() turns into
// Cancelled. cancel() sets the flag without waking the worker, so a quiet transfer may notice it
// only after the poll in run() returns, up to about a second later.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    return t.cancel->load() ? 1 : 0;
}

void setUp(Transfer& t) {
    CURL* e = t.easy;
    const WebClientDesc& d = t.job.desc;
    curl_easy_setopt(e, CURLOPT_URL, t.job.address.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Requests are few and far between: no idle connection is kept open after one.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    // Governs the first request only; redirects have their own list below, so even a loopback http
    // server can redirect only to https.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t.job.plainHttp ? "http,https" : "https");
    // With maxRedirects at 0 nothing is followed, and a 302 ends as an ordinary reply, since
    // outcome() fails only statuses from 400 up.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, d.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(d.maxRedirects));
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, d.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, d.totalTimeoutMs);
    // Ends a reply early when its announced length already passes the cap. writeBody still counts
    // the real bytes, because a reply may announce no length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.job.maxBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate's name match the host, on top of the chain check above.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!d.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, d.caFile.c_str());
    // Loopback requests go direct even when the environment names a proxy.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, d.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default; without this line progress() would never run and
    // cancel() could not stop a transfer.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Lets run() get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
}

// Turns libcurl's end code into a WebResult. It reads from the easy handle, so it must run before
// curl_easy_cleanup, and it copies the final address because that string belongs to the handle.
WebResult outcome(Transfer& t, CURLcode code) {
    WebResult r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    char* final = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &final) == CURLE_OK && final) r.finalAddress = final;
    r.bytesReceived = t.body.size();
    const std::string detail = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    switch (code) {
    case CURLE_OK:
        // libcurl counts a 404 as a completed transfer, so the status has to be checked here.
        if (status >= 400) {
            r.error = WebError::HttpStatus;
            r.errorText = fmt::format("HTTP {}", status);
        }
        break;
    case CURLE_OPERATION_TIMEDOUT:
        r.error = WebError::Timeout;
        r.errorText = detail;
        break;
    case CURLE_FILESIZE_EXCEEDED:
        r.error = WebError::TooLarge;
        r.errorText = fmt::format("reply larger than {} bytes", t.job.maxBytes);
        break;
    case CURLE_WRITE_ERROR:
        // A write error has two sources; overCap tells writeBody's own abort from a real failure.
        r.error = t.overCap ? WebError::TooLarge : WebError::Network;
        r.errorText = t.overCap ? fmt::format("reply larger than {} bytes", t.job.maxBytes) : detail;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        r.error = WebError::Refused;
        r.errorText = fmt::format("redirect to a forbidden address refused ({})", detail);
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        r.error = WebError::Cancelled;
        r.errorText = "cancelled";
        break;
    default:
        r.error = WebError::Network;
        r.errorText = detail;
        break;
    }
    // Only a successful reply hands over its body; a partial one is dropped, though bytesReceived
    // still tells its size.
    if (r.error == WebError::None) r.body = std::move(t.body);
    return r;
}

// Carries a result across threads. The worker never writes into the request itself, because the
// game thread reads m_done and m_result without a lock.
struct Finished {
    std::shared_ptr<WebRequest> request;
    WebResult result;
};
} // namespace

// ---- 3. the worker thread ------------------------------------------------------------------------

struct WebClient::Worker {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> incoming;         // guarded by mutex
    std::vector<Finished> finished;   // guarded by mutex
    int unfinished = 0;               // given and not yet in `finished`; guarded by mutex
    bool stopping = false;            // guarded by mutex
    // Used by the worker thread while it runs; other threads may only call curl_multi_wakeup on
    // it.
    CURLM* multi = nullptr;
    std::thread thread;

    // The multi handle must exist before the thread starts, since run() uses it at once.
    Worker() {
        ensureCurl();
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }
    // The order matters: set the flag, wake the worker out of its poll, join, and only then free
    // the multi handle that run() still uses.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void give(Job job) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(job));
            ++unfinished;
        }
        // A wakeup sent while the worker is not polling makes its next poll return at once, so a
        // job queued just then is not left waiting.
        curl_multi_wakeup(multi);
    }

    // Storing the result and lowering the count under one lock means that whoever sees
    // `unfinished` at 0 also finds every result in `finished`. Takes the mutex itself, so it must
    // not be called with it held.
    void finish(std::shared_ptr<WebRequest> request, WebResult result) {
        std::lock_guard lock(mutex);
        finished.push_back({std::move(request), std::move(result)});
        --unfinished;
        if (unfinished == 0) idle.notify_all();
    }

    void run() {
        std::vector<std::unique_ptr<Transfer>> live;
        for (;;) {
            std::deque<Job> taken;
            {
                // The lock covers only the swap; finish() below takes the same non-recursive
                // mutex.
                std::lock_guard lock(mutex);
                if (stopping) break;
                taken.swap(incoming);
            }
            for (Job& job : taken) {
                auto t = std::make_unique<Transfer>();
                // Must come before the move, which empties job.request. The flag's address stays
                // valid because only the shared pointer moves.
                t->cancel = &job.request->m_cancel;
                t->job = std::move(job);
                t->easy = curl_easy_init();
                if (!t->easy) {
                    finish(t->job.request, {.error = WebError::Network, .errorText = "no transfer handle"});
                    continue;
                }
                setUp(*t);
                curl_multi_add_handle(multi, t->easy);
                live.push_back(std::move(t));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            // Each completed transfer is reported once. Its code is read before the handle is
            // removed, because removal invalidates `msg`; the null `easy` then marks the entry for
            // erase_if.
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                WebResult r = outcome(*t, msg->data.result);
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
                finish(t->job.request, std::move(r));
            }
            std::erase_if(live, [](const std::unique_ptr<Transfer>& t) { return t->easy == nullptr; });
            // Sleeps until there is socket activity, a libcurl timer, a wakeup or 1000 ms, so an
            // idle worker does not spin.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Shutting down: whatever is still running or waiting ends as cancelled.
        for (auto& t : live) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            finish(t->job.request, {.error = WebError::Cancelled, .errorText = "the web client shut down"});
        }
        // Picks up jobs queued after the loop's last swap, so that `unfinished` still comes down
        // to 0.
        std::deque<Job> rest;
        {
            std::lock_guard lock(mutex);
            rest.swap(incoming);
        }
        for (Job& job : rest) finish(job.request, {.error = WebError::Cancelled, .errorText = "the web client shut down"});
    }
};

// ---- 4. the game-thread side ---------------------------------------------------------------------

WebClient::WebClient(Engine&) : m_worker(std::make_unique<Worker>()) {}

WebClient::~WebClient() {
    {
        std::lock_guard lock(m_worker->mutex);
        for (Job& job : m_worker->incoming) job.request->cancel();
    }
    // Joins the worker, and must stay outside the block above: ~Worker locks the same mutex and
    // then destroys it.
    m_worker.reset();
}

void WebClient::configure(WebClientDesc desc) {
    // Works on each field in its own type and logs only when the value changes: a totalTimeoutMs
    // of 50 becomes 100, a maxRedirects of -1 becomes 0.
    auto clampField = [](auto& value, auto lo, auto hi, const char* name) {
        using T = std::decay_t<decltype(value)>;
        const T fixed = std::clamp(value, static_cast<T>(lo), static_cast<T>(hi));
        if (fixed != value) {
            logWarning("web: {} = {} is outside {}..{}; using {}", name, value, lo, hi, fixed);
            value = fixed;
        }
    };
    clampField(desc.connectTimeoutMs, 100L, 60000L, "connectTimeoutMs");
    clampField(desc.totalTimeoutMs, 100L, 300000L, "totalTimeoutMs");
    clampField(desc.maxBytes, size_t{1}, size_t{64} << 20, "maxBytes");
    clampField(desc.maxRedirects, 0, 10, "maxRedirects");
    m_desc = std::move(desc);
}

std::shared_ptr<WebRequest> WebClient::get(std::string address, WebGetOptions options) {
    auto request = std::make_shared<WebRequest>();
    request->m_address = address;
    // A caller can lower the cap but not raise it: with a client cap of 1 MiB, asking for 4 MiB
    // gives 1 MiB and asking for 64 KiB gives 64 KiB.
    request->m_maxBytes = options.maxBytes == 0 ? m_desc.maxBytes : std::min(options.maxBytes, m_desc.maxBytes);
    // Counted before the check, because refused requests also pass through deliverFinished(),
    // which takes one off for each.
    ++m_pending;
    std::string why;
    const WebError refused = checkRequestAddress(address, m_desc.allowLoopbackHttp, &why);
    if (refused != WebError::None) {
        logWarning("web: request for \"{}\" refused: {}", address.substr(0, 200), why);
        // Goes straight into `finished` rather than through finish(): this request was never given
        // to the worker, so `unfinished` must not drop.
        std::lock_guard lock(m_worker->mutex);
        m_worker->finished.push_back({request, {.error = refused, .errorText = why}});
        return request;
    }
    ++m_sent;
    // The first five characters tell "http:" from "https". This must be read before the address is
    // moved into the job.
    const bool plainHttp = lower(address.substr(0, 5)) == "http:";
    m_worker->give({.request = request, .address = std::move(address), .maxBytes = request->m_maxBytes,
                    .desc = m_desc, .plainHttp = plainHttp});
    return request;
}

bool WebClient::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_worker->mutex);
    return m_worker->idle.wait_for(lock, timeout, [&] { return m_worker->unfinished == 0; });
}

// Takes the whole batch under the lock and applies it without, so the worker is held up only for a
// swap. After construction, m_result and m_done are written only here, on the game thread.
void WebClient::deliverFinished() {
    std::vector<Finished> done;
    {
        std::lock_guard lock(m_worker->mutex);
        done.swap(m_worker->finished);
    }
    for (Finished& f : done) {
        WebRequest& r = *f.request;
        // A cancel that came too late for the worker still ends the request as cancelled.
        if (r.m_cancel.load() && f.result.error == WebError::None)
            f.result = {.error = WebError::Cancelled, .errorText = "cancelled"};
        r.m_result = std::move(f.result);
        r.m_done = true;
        --m_pending;
    }
}

void WebClient::onPhase(FramePhase phase, float) {
    if (phase == FramePhase::Input) deliverFinished();
}

} // namespace engine
