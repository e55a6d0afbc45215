#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/net/http_client.hpp"

namespace engine::net {

// The desktop's HTTP client on libcurl: one worker thread drives every transfer (a curl multi
// handle) and posts each answer to the main queue. The main thread only hands requests over and
// takes answers, so no frame waits for the network. Destroying the client stops the worker at
// once: transfers under way are dropped and their callbacks never run.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(std::shared_ptr<MainQueue> queue);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    RequestId send(HttpRequest request, Done done) override;
    void cancel(RequestId id) override;
    std::size_t inFlight() const override { return book_->size(); }

    // False when libcurl could not be set up: every request then fails in the next frame.
    bool working() const { return multi_ != nullptr; }

  private:
    struct Transfer;
    void work();
    void wake();

    std::shared_ptr<MainQueue> queue_;
    std::shared_ptr<AnswerBook> book_ = std::make_shared<AnswerBook>();
    void* multi_ = nullptr;  // CURLM*, used by the worker (and curl_multi_wakeup)
    std::mutex mutex_;       // guards the hand-over lists below
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::unordered_set<RequestId> cancelled_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace engine::net
