/*
 * Runs HTTP transfers on one worker thread through a curl multi handle. send registers the
 * callback in the book, queues a Transfer under the mutex and wakes the worker; work prepares it,
 * drives it and posts the response to the main queue, where the book finds the callback by id.
 * cancel takes the callback out at once and leaves the id for the worker, which then drops the
 * transfer. Running transfers belong to the worker alone, so the mutex covers just the two
 * hand-over lists.
 */
#include "engine/net/curl_http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/log.hpp"
#include "engine/main_queue.hpp"

namespace engine::net {
namespace {

// libcurl's global setup has to come before its other calls, and the once_flag keeps a second
// client from repeating it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// How long the worker sleeps between looks when nothing wakes it: a bound, not a tick (new
// requests and the stop wake it at once through curl_multi_wakeup).
constexpr int kIdlePollMs = 1000;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// One request with its curl handle and header list. libcurl is given pointers to the body, the
// header list and this object, so it must stay at one address while the transfer runs; the
// unique_ptr that owns it may move.
struct CurlHttpClient::Transfer {
    RequestId id = 0;
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool tooLong = false;

    // The handle goes first because it still refers to the header list. A transfer that was not
    // prepared has both null, which curl_slist_free_all accepts.
    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }

    // libcurl may call this many times for one response, so the limit is checked against the body
    // so far plus the new piece. Returning less than it was given makes libcurl abort the
    // transfer, and tooLong lets finish tell this case from other failures.
    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer->response.body.size() + bytes > kMaxResponseBytes) {
            transfer->tooLong = true;
            return 0;  // stops the transfer
        }
        transfer->response.body.append(data, bytes);
        return bytes;
    }

    // Gets one header line at a time, line end included, which trimmed takes off. "Retry-After:
    // 30" stores 30; a date, "30s" or a negative number leaves the field as it was. The full size
    // is returned even for lines of no interest, since a smaller count would abort the transfer.
    static size_t header(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        constexpr std::string_view kRetryAfter = "retry-after:";
        if (line.size() > kRetryAfter.size()) {
            std::string lower(line.substr(0, kRetryAfter.size()));
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower == kRetryAfter) {
                const std::string_view value = trimmed(line.substr(kRetryAfter.size()));
                int seconds = -1;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), seconds);
                if (error == std::errc() && end == value.data() + value.size() && seconds >= 0) {
                    transfer->response.retryAfterSeconds = seconds;
                }
            }
        }
        return size * count;
    }

    // Sets the handle up; false when libcurl refuses.
    bool prepare() {
        easy = curl_easy_init();
        if (easy == nullptr) {
            return false;
        }
        for (const auto& [name, value] : request.headers) {
            std::string line = name + ": " + value;
            curl_slist* more = curl_slist_append(headers, line.c_str());
            // A failed append leaves the old list intact and still held by headers, so the
            // destructor frees it.
            if (more == nullptr) {
                return false;
            }
            headers = more;
        }
        // CURLOPT_TIMEOUT_MS takes 0 as no limit, so a zero or negative timeout becomes 1 ms.
        const long timeoutMs =
            static_cast<long>(std::max<std::int64_t>(request.timeout.count(), 1));
        bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
        // Plain HTTP and HTTPS only, no redirects: the address says exactly where a request goes.
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
        // Keeps libcurl from using signals for its timeouts, which do not suit a process with
        // several threads.
        ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::header) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
        // Lets work find the Transfer again from the easy handle of a finished message.
        ok = ok && curl_easy_setopt(easy, CURLOPT_PRIVATE, this) == CURLE_OK;
        if (request.method == "GET") {
            ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        } else {
            ok = ok &&
                 curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
            // POST and PUT state a length even for an empty body. CURLOPT_POSTFIELDS does not copy
            // the data, so request.body must stay unchanged until the transfer ends.
            if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
                ok = ok &&
                     curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data()) == CURLE_OK;
                ok = ok &&
                     curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<curl_off_t>(request.body.size())) == CURLE_OK;
            }
        }
        return ok;
    }

    // An HTTP error such as 404 arrives with CURLE_OK and keeps its status and body. A failed
    // transfer loses its partial body and gets status 0, so answered() is false.
    void finish(CURLcode result) {
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = static_cast<int>(status);
            return;
        }
        response.status = 0;
        response.body.clear();
        if (result == CURLE_OPERATION_TIMEDOUT) {
            response.error = kTimedOut;
        } else if (tooLong) {
            response.error = "answer too long";
        } else {
            response.error = curl_easy_strerror(result);
        }
    }
};

CurlHttpClient::CurlHttpClient(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {
    initialiseCurlOnce();
    multi_ = curl_multi_init();
    if (multi_ == nullptr) {
        logError("network requests are off: libcurl could not be set up");
        return;
    }
    // Started last, because work reads multi_ without a lock.
    worker_ = std::thread([this] { work(); });
}

CurlHttpClient::~CurlHttpClient() {
    // The flag is set before the wake, so the worker sees it when its poll returns. The join must
    // come before curl_multi_cleanup, as the worker uses the multi handle until it ends.
    stopping_ = true;
    wake();
    if (worker_.joinable()) {
        worker_.join();
    }
    incoming_.clear();
    if (multi_ != nullptr) {
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    }
}

void CurlHttpClient::wake() {
    if (multi_ != nullptr) {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
}

RequestId CurlHttpClient::send(HttpRequest request, Done done) {
    const RequestId id = book_->add(std::move(done));
    // Without a multi handle the failure still goes through the queue, so done does not run inside
    // send.
    if (multi_ == nullptr) {
        HttpResponse failed;
        failed.error = "no network client";
        postAnswer(*queue_, book_, id, std::move(failed));
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    wake();
    return id;
}

void CurlHttpClient::cancel(RequestId id) {
    // Taking the callback out silences even an answer already posted. An id no longer in the book
    // stops here and does not reach cancelled_.
    if (!book_->cancel(id) || multi_ == nullptr) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        cancelled_.insert(id);
    }
    wake();
}

void CurlHttpClient::work() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> running;
    const std::weak_ptr<AnswerBook> book = book_;
    // The easy handle has to leave the multi handle before erase destroys the Transfer and cleans
    // it up. An id that is not running is ignored, such as one cancelled after its transfer
    // finished.
    const auto drop = [&](RequestId id) {
        auto found = running.find(id);
        if (found != running.end()) {
            curl_multi_remove_handle(multi, found->second->easy);
            running.erase(found);
        }
    };
    while (!stopping_) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        std::unordered_set<RequestId> gone;
        {
            std::lock_guard lock(mutex_);
            fresh.swap(incoming_);
            gone.swap(cancelled_);
        }
        for (auto& transfer : fresh) {
            // Both lists were swapped under one lock, so a request sent and cancelled between two
            // turns is in both and is dropped before libcurl sees it.
            if (gone.count(transfer->id) != 0) {
                continue;
            }
            if (!transfer->prepare() || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                HttpResponse failed;
                failed.error = "the request could not be made";
                postAnswer(*queue_, book, transfer->id, std::move(failed));
                continue;
            }
            const RequestId id = transfer->id;
            running.emplace(id, std::move(transfer));
        }
        for (RequestId id : gone) {
            drop(id);
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            if (done == nullptr) {
                continue;
            }
            done->finish(message->data.result);
            // Copied out because drop destroys done and its id.
            const RequestId id = done->id;
            postAnswer(*queue_, book, id, std::move(done->response));
            drop(id);
        }
        // Returns when a socket is ready, a wake arrives or the bound passes. A wake sent before
        // the poll begins still ends it at once, so a request queued after the swap is not left
        // waiting.
        curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    // On stopping, handles are detached before the map destroys their transfers; no answers are
    // posted for them.
    for (auto& [id, transfer] : running) {
        curl_multi_remove_handle(multi, transfer->easy);
    }
}

}  // namespace engine::net
