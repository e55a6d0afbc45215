#pragma once

#include <memory>
#include <unordered_map>

#include "engine/net/http_client.hpp"

namespace engine::web {

// The page's HTTP client on the browser's fetch: the browser makes the request and calls back
// on the page's thread between frames; the answer then waits in the main queue for the start
// of the next frame, as on the desktop. The service must allow the page's origin (CORS).
class FetchHttpClient final : public net::HttpClient {
  public:
    explicit FetchHttpClient(std::shared_ptr<MainQueue> queue);
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    net::RequestId send(net::HttpRequest request, Done done) override;
    void cancel(net::RequestId id) override;
    std::size_t inFlight() const override { return book_->size(); }

    struct Pending;

  private:
    std::shared_ptr<MainQueue> queue_;
    std::shared_ptr<net::AnswerBook> book_ = std::make_shared<net::AnswerBook>();
    // The fetches under way, by request id.
    std::unordered_map<net::RequestId, std::unique_ptr<Pending>> pending_;
};

}  // namespace engine::web
