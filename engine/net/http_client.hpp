#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class MainQueue;
}

namespace engine::net {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The whole exchange, connection included; past it the request fails with kTimedOut.
    std::chrono::milliseconds timeout{10'000};
};

struct HttpResponse {
    int status = 0;  // the HTTP status; 0 when no answer came
    std::string body;
    // Why no answer came (kTimedOut, or the transport's own words); empty when one came.
    std::string error;
    // The Retry-After header's seconds, or -1 when there was none.
    int retryAfterSeconds = -1;

    bool answered() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

inline constexpr const char* kTimedOut = "timed out";
// Answers are read up to this size; a longer one fails (the service never sends such).
inline constexpr std::size_t kMaxResponseBytes = 4u << 20;

using RequestId = std::uint64_t;

// HTTP requests made away from the frame. send() returns at once; the answer comes through
// `done` on the main thread, in a later frame (through the runtime's main queue), never inside
// send(). Every request ends in exactly one call of `done` unless it is cancelled first or the
// client is destroyed, after which its `done` never runs. Main thread only.
class HttpClient {
  public:
    using Done = std::function<void(HttpResponse)>;

    virtual ~HttpClient() = default;
    virtual RequestId send(HttpRequest request, Done done) = 0;
    // Its `done` never runs; the transfer is stopped. Nothing for an id already answered.
    virtual void cancel(RequestId id) = 0;
    // Requests sent whose `done` has not run yet (and not cancelled).
    virtual std::size_t inFlight() const = 0;
};

// The main thread's side of a client: the callbacks of the requests not answered yet. Answers
// are delivered through a weak reference to it, so one arriving after the client is gone finds
// nothing to call.
class AnswerBook {
  public:
    RequestId add(HttpClient::Done done);
    // Runs and forgets the callback of `id`; nothing when it was cancelled or answered.
    void answer(RequestId id, HttpResponse response);
    // Forgets the callback of `id`; false when there was none.
    bool cancel(RequestId id);
    std::size_t size() const { return waiting_.size(); }

  private:
    RequestId next_ = 0;
    std::unordered_map<RequestId, HttpClient::Done> waiting_;
};

// Posts `response` for request `id` to `queue`, to be answered from `book` on the main thread
// if the book and the request are still there then.
void postAnswer(MainQueue& queue, std::weak_ptr<AnswerBook> book, RequestId id,
                HttpResponse response);

// A client without a network: every request fails in the next frame with `reason`.
class OfflineHttpClient final : public HttpClient {
  public:
    OfflineHttpClient(std::shared_ptr<MainQueue> queue, std::string reason);
    RequestId send(HttpRequest request, Done done) override;
    void cancel(RequestId id) override;
    std::size_t inFlight() const override { return book_->size(); }

  private:
    std::shared_ptr<MainQueue> queue_;
    std::string reason_;
    std::shared_ptr<AnswerBook> book_ = std::make_shared<AnswerBook>();
};

}  // namespace engine::net
