/*
 * Keeps callbacks by request id and routes answers to them through the main queue. postAnswer
 * carries a response over, AnswerBook::answer takes the callback out and runs it, and cancel
 * erases the entry, so a later answer for that id finds nothing. OfflineHttpClient takes the same
 * path with a ready-made failure.
 */
#include "engine/net/http_client.hpp"

#include "engine/main_queue.hpp"

namespace engine::net {

RequestId AnswerBook::add(HttpClient::Done done) {
    // The counter is raised before use, so the first id is 1.
    const RequestId id = ++next_;
    waiting_.emplace(id, std::move(done));
    return id;
}

void AnswerBook::answer(RequestId id, HttpResponse response) {
    auto found = waiting_.find(id);
    if (found == waiting_.end()) {
        return;
    }
    // Forgotten before the call, so the callback may send or cancel requests of its own.
    HttpClient::Done done = std::move(found->second);
    waiting_.erase(found);
    if (done) {
        done(std::move(response));
    }
}

bool AnswerBook::cancel(RequestId id) {
    return waiting_.erase(id) != 0;
}

void postAnswer(MainQueue& queue, std::weak_ptr<AnswerBook> book, RequestId id,
                HttpResponse response) {
    // mutable lets the call move the response out of its capture, which suits a call that runs
    // once.
    queue.post([book = std::move(book), id, response = std::move(response)]() mutable {
        if (const std::shared_ptr<AnswerBook> live = book.lock()) {
            live->answer(id, std::move(response));
        }
    });
}

OfflineHttpClient::OfflineHttpClient(std::shared_ptr<MainQueue> queue, std::string reason)
    : queue_(std::move(queue)), reason_(std::move(reason)) {}

RequestId OfflineHttpClient::send(HttpRequest /*request*/, Done done) {
    const RequestId id = book_->add(std::move(done));
    HttpResponse failed;
    failed.error = reason_;
    postAnswer(*queue_, book_, id, std::move(failed));
    return id;
}

void OfflineHttpClient::cancel(RequestId id) {
    book_->cancel(id);
}

}  // namespace engine::net
