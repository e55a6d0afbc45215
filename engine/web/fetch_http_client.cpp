/*
 * Turns each request into one browser fetch and its outcome into an answer on the main queue.
 * Sending books the callback under a new id and parks the request's texts in a pending entry,
 * which the fetch reaches through its user data. One callback handles success and failure alike:
 * it builds the response, posts it, closes the fetch and drops the entry. Cancelling and
 * destruction clear the user data before closing, which tells that callback to do nothing.
 */
#include "engine/web/fetch_http_client.hpp"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/main_queue.hpp"

namespace engine::web {

// What one fetch needs kept alive until the browser is done with it: the request's texts (the
// browser reads them while it sends) and the way back to the client.
struct FetchHttpClient::Pending {
    FetchHttpClient* client = nullptr;
    net::RequestId id = 0;
    net::HttpRequest request;
    std::vector<const char*> headerPointers;
    emscripten_fetch_t* fetch = nullptr;
};

namespace {

// Seconds from the retry-after header, or -1 when the header is absent or its value does not start
// with a digit, as with a date. "Retry-After: 120" gives 1, 12, then 120.
int retryAfterOf(emscripten_fetch_t* fetch) {
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) {
        return -1;
    }
    std::string headers(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
    // Header names are case-insensitive, so all is lowered before the search; digits are
    // unaffected.
    std::transform(headers.begin(), headers.end(), headers.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = headers.find("retry-after:");
    if (at == std::string::npos) {
        return -1;
    }
    std::size_t i = at + std::strlen("retry-after:");
    while (i < headers.size() && headers[i] == ' ') {
        ++i;
    }
    int seconds = 0;
    bool digits = false;
    // The bound stops before an eighth significant digit, so the result stays below 10,000,000 and
    // the int cannot overflow.
    while (i < headers.size() && std::isdigit(static_cast<unsigned char>(headers[i])) &&
           seconds < 1'000'000) {
        seconds = seconds * 10 + (headers[i] - '0');
        digits = true;
        ++i;
    }
    return digits ? seconds : -1;
}

}  // namespace

FetchHttpClient::FetchHttpClient(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {}

FetchHttpClient::~FetchHttpClient() {
    // Closing a fetch under way aborts it; its callbacks find no client any more.
    for (auto& [id, pending] : pending_) {
        if (pending->fetch != nullptr) {
            pending->fetch->userData = nullptr;
            emscripten_fetch_close(pending->fetch);
        }
    }
}

net::RequestId FetchHttpClient::send(net::HttpRequest request, Done done) {
    const net::RequestId id = book_->add(std::move(done));
    auto pending = std::make_unique<Pending>();
    pending->client = this;
    pending->id = id;
    pending->request = std::move(request);
    for (const auto& [name, value] : pending->request.headers) {
        // These point into the strings the entry now owns, hence after the move: name and value
        // alternate and a null ends the list, so two headers make five pointers.
        pending->headerPointers.push_back(name.c_str());
        pending->headerPointers.push_back(value.c_str());
    }
    pending->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, pending->request.method.c_str(),
                 sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = pending->headerPointers.data();
    if (!pending->request.body.empty()) {
        attr.requestData = pending->request.body.data();
        attr.requestDataSize = pending->request.body.size();
    }
    // A count of zero or less becomes 1, because zero would mean no time limit.
    attr.timeoutMSecs =
        static_cast<unsigned long>(std::max<long long>(pending->request.timeout.count(), 1));
    attr.userData = pending.get();
    const auto finished = [](emscripten_fetch_t* fetch) {
        auto* state = static_cast<Pending*>(fetch->userData);
        if (state == nullptr) {
            return;  // cancelled: whoever cancelled it closed it
        }
        net::HttpResponse response;
        response.status = fetch->status;
        // An HTTP error such as 404 has a nonzero status, so it keeps its body and retry time;
        // status 0 means no usable answer, and error says why.
        if (fetch->status != 0) {
            const auto bytes = static_cast<std::size_t>(fetch->numBytes);
            if (bytes > net::kMaxResponseBytes) {
                response.status = 0;
                response.error = "answer too long";
            } else {
                response.body.assign(fetch->data, bytes);
                response.retryAfterSeconds = retryAfterOf(fetch);
            }
        } else {
            response.error = "no answer (offline, refused or timed out)";
        }
        // Copied out first, since the erase below destroys the entry that state points to.
        FetchHttpClient* client = state->client;
        const net::RequestId id = state->id;
        postAnswer(*client->queue_, client->book_, id, std::move(response));
        emscripten_fetch_close(fetch);
        client->pending_.erase(id);
    };
    attr.onsuccess = finished;
    attr.onerror = finished;
    Pending* raw = pending.get();
    // The entry is in the map before the fetch starts, so the callback finds it there; raw stays
    // valid because the map holds only the owning pointer.
    pending_.emplace(id, std::move(pending));
    raw->fetch = emscripten_fetch(&attr, raw->request.url.c_str());
    return id;
}

void FetchHttpClient::cancel(net::RequestId id) {
    // Told first, even for an id without an entry: a finished fetch has left the map while its
    // answer may still wait in the queue.
    book_->cancel(id);
    auto found = pending_.find(id);
    if (found == pending_.end()) {
        return;
    }
    if (emscripten_fetch_t* fetch = found->second->fetch) {
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }
    pending_.erase(found);
}

}  // namespace engine::web
