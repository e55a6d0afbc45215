/*
 * Sends real HTTP requests through CurlHttpClient to a small server process on the loopback
 * address and checks what comes back. Each request goes from send() to the client's worker, which
 * posts the answer to a MainQueue; the callback runs only when the test thread calls runReady() on
 * that queue. The tests therefore pump the queue themselves, through exchange() or pumpUntil(), or
 * hold off on purpose to see that nothing runs early. The last test uses OfflineHttpClient
 * instead, which delivers its failures through the same kind of queue.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/main_queue.hpp"
#include "engine/net/curl_http_client.hpp"
#include "tests/engine_net/peer_process.hpp"

namespace {

using engine::MainQueue;
using engine::net::CurlHttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
using Clock = std::chrono::steady_clock;

// The main thread's part: runs what the worker posted until `done` holds or `limit` passes.
template <class Done>
bool pumpUntil(MainQueue& queue, Done done, std::chrono::milliseconds limit) {
    // done is tested before the deadline, so a condition met by the last runReady() still counts.
    // Callbacks run on the calling thread, inside runReady().
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        queue.runReady();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CurlHttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(peer_.firstLine().empty()) << "the test server did not start";
        base_ = "http://127.0.0.1:" + peer_.firstLine();
    }

    HttpResponse exchange(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client_->send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_TRUE(pumpUntil(
            *queue_, [&] { return answer.has_value(); }, std::chrono::seconds(10)));
        // When no answer came in time, the default response lets the caller's checks fail normally
        // instead of throwing on an empty optional.
        return answer.value_or(HttpResponse{});
    }

    // Members are destroyed in reverse order: the client goes before the queue, and the server
    // last, so the client is gone before the process it talks to is stopped.
    PeerProcess peer_{{"python3", COLORBALLS_HTTP_PEER}};
    std::string base_;
    std::shared_ptr<MainQueue> queue_ = std::make_shared<MainQueue>();
    std::unique_ptr<CurlHttpClient> client_ = std::make_unique<CurlHttpClient>(queue_);
};

TEST_F(CurlHttpClientTest, RequestsReachTheServerAndAnswersComeBackWhole) {
    struct Case {
        const char* method;
        std::string body;
    };
    const Case cases[] = {
        {"GET", ""},
        {"POST", R"({"score":120,"nickname":"민수"})"},
        {"PUT", "plain text"},
        {"DELETE", ""},
        {"POST", std::string(100'000, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        HttpRequest request;
        request.method = c.method;
        request.url = base_ + "/echo";
        request.body = c.body;
        request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}};
        const HttpResponse r = exchange(request);
        ASSERT_EQ(r.status, 200) << r.error;
        EXPECT_TRUE(r.error.empty());
        const auto echoed = nlohmann::json::parse(r.body);
        EXPECT_EQ(echoed["method"], c.method);
        EXPECT_EQ(echoed["body"], c.body);
        EXPECT_EQ(echoed["headers"]["authorization"], "Bearer abc");
        EXPECT_EQ(echoed["headers"]["content-type"], "application/json");
    }
}

TEST_F(CurlHttpClientTest, StatusAndRetryHintArePassedOnAsAnswered) {
    for (const int status : {201, 400, 404, 409, 429, 503}) {
        SCOPED_TRACE(status);
        HttpRequest request;
        request.url = base_ + "/status/" + std::to_string(status);
        const HttpResponse r = exchange(request);
        EXPECT_EQ(r.status, status);
        EXPECT_TRUE(r.answered());
        EXPECT_EQ(r.ok(), status < 300);
        EXPECT_EQ(r.body, "status " + std::to_string(status));
        EXPECT_EQ(r.retryAfterSeconds, 7);
    }
}

TEST_F(CurlHttpClientTest, AnswersRunOnlyWhenTheMainThreadTakesThem) {
    bool called = false;
    HttpRequest request;
    request.url = base_ + "/echo";
    client_->send(request, [&](HttpResponse) { called = true; });
    // A request counts as in flight from send() on; the count is back to 0 once runReady() has
    // delivered the answer.
    EXPECT_EQ(client_->inFlight(), 1u);
    // However long the worker has had, nothing runs until the main queue is run.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(called);
    // With called still false, a filled queue shows that the worker has finished and merely handed
    // the answer over.
    EXPECT_FALSE(queue_->empty());
    queue_->runReady();
    EXPECT_TRUE(called);
    EXPECT_EQ(client_->inFlight(), 0u);
}

TEST_F(CurlHttpClientTest, FailuresComeBackAsUnansweredWithAReason) {
    // A port that was free a moment ago: nothing listens there.
    std::string closedPort;
    {
        // The inner scope ends this second server before its port is used. The destructor waits
        // for the process, so nothing holds the port by then.
        PeerProcess other{{"python3", COLORBALLS_HTTP_PEER}};
        closedPort = other.firstLine();
    }
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds timeout;
        std::string error;  // empty: any reason
    };
    // The "too long" case asks for one byte more than kMaxResponseBytes, the smallest size that
    // has to be turned down.
    const Case cases[] = {
        {"timeout", base_ + "/slow/3000", std::chrono::milliseconds(200), engine::net::kTimedOut},
        {"refused", "http://127.0.0.1:" + closedPort + "/echo", std::chrono::seconds(5), ""},
        {"too long", base_ + "/big/" + std::to_string(engine::net::kMaxResponseBytes + 1),
         std::chrono::seconds(5), "answer too long"},
        {"other scheme", "file:///etc/passwd", std::chrono::seconds(5), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.url = c.url;
        request.timeout = c.timeout;
        const auto started = Clock::now();
        const HttpResponse r = exchange(request);
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.answered());
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(r.error, c.error);
        }
        // Three seconds is less than the 5 s timeout of the last three cases, so they must fail by
        // their own cause and not by waiting it out.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    }
    // A large answer below the bound still arrives.
    HttpRequest big;
    big.url = base_ + "/big/1000000";
    EXPECT_EQ(exchange(big).body.size(), 1'000'000u);
}

TEST_F(CurlHttpClientTest, CancelledAndOrphanedRequestsNeverCallBack) {
    int calls = 0;
    HttpRequest slow;
    slow.url = base_ + "/slow/400";
    const auto cancelled = client_->send(slow, [&](HttpResponse) { ++calls; });
    client_->cancel(cancelled);
    EXPECT_EQ(client_->inFlight(), 0u);
    // An answer already posted but not yet taken is dropped as well.
    HttpRequest quick;
    quick.url = base_ + "/echo";
    const auto posted = client_->send(quick, [&](HttpResponse) { ++calls; });
    const auto limit = Clock::now() + std::chrono::seconds(5);
    // Polls empty() rather than calling runReady(), since running the queue would deliver the
    // answer that has to be still waiting when it is cancelled.
    while (queue_->empty() && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(queue_->empty());
    client_->cancel(posted);
    // A request cut short by the client's end: the destructor returns at once.
    client_->send(slow, [&](HttpResponse) { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto before = Clock::now();
    client_.reset();
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(300));
    // The test's own shared_ptr keeps the queue alive after the client is gone. Calls still in it
    // run here without a client and must not reach the callbacks.
    queue_->runReady();
    EXPECT_EQ(calls, 0);
}

TEST_F(CurlHttpClientTest, ACallbackMaySendTheNextRequest) {
    std::vector<int> statuses;
    HttpRequest first;
    first.url = base_ + "/status/202";
    client_->send(first, [&](HttpResponse r) {
        statuses.push_back(r.status);
        HttpRequest second;
        second.url = base_ + "/status/204";
        // Sent from inside runReady(), while the first answer is being delivered. Its own answer
        // can only come later, which fixes the order 202, 204.
        client_->send(second, [&](HttpResponse r2) { statuses.push_back(r2.status); });
    });
    ASSERT_TRUE(pumpUntil(
        *queue_, [&] { return statuses.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(statuses, (std::vector<int>{202, 204}));
}

TEST(OfflineHttpClientTest, FailsEveryRequestInTheNextRun) {
    auto queue = std::make_shared<MainQueue>();
    engine::net::OfflineHttpClient client(queue, "offline");
    std::optional<HttpResponse> answer;
    // The failure is not handed back inside send() but waits for the queue, so a caller sees the
    // same order of events as with the real client.
    client.send(HttpRequest{}, [&](HttpResponse r) { answer = std::move(r); });
    EXPECT_FALSE(answer.has_value());
    queue->runReady();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->error, "offline");
    EXPECT_FALSE(answer->answered());
}

}  // namespace
