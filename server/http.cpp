#include "server/http.hpp"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "server/record_check.hpp"

namespace scores {

namespace {

// The client's address: the peer, or behind the reverse proxy the last address it added.
std::string clientAddress(const httplib::Request& req, bool trustProxy) {
    if (trustProxy && req.has_header("X-Forwarded-For")) {
        const std::string chain = req.get_header_value("X-Forwarded-For");
        const std::size_t comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        const std::size_t first = last.find_first_not_of(' ');
        return first == std::string::npos ? req.remote_addr : last.substr(first);
    }
    return req.remote_addr;
}

// A page of an allowed origin may read the answers (CORS): the origin is echoed, never "*".
void allowOrigin(const httplib::Request& req, httplib::Response& res,
                 const std::vector<std::string>& allowed) {
    if (!req.has_header("Origin")) {
        return;
    }
    const std::string origin = req.get_header_value("Origin");
    if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) {
        return;
    }
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    res.set_header("Access-Control-Expose-Headers", "Retry-After");
}

// A browser's preflight before a request with a credential or a JSON body.
void preflight(const httplib::Request& req, httplib::Response& res,
               const std::vector<std::string>& allowed) {
    res.status = 204;
    allowOrigin(req, res, allowed);
    if (res.has_header("Access-Control-Allow-Origin")) {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    }
}

// A header's value inside the request (the first of its name), empty when absent.
std::string_view headerValue(const httplib::Request& req, const std::string& name) {
    const auto found = req.headers.find(name);
    return found == req.headers.end() ? std::string_view() : std::string_view(found->second);
}

void answer(HttpReply reply, httplib::Response& res) {
    res.status = reply.status;
    res.body = std::move(reply.body);
    res.set_header("Content-Type", "application/json");
    if (reply.retryAfter > 0) {
        res.set_header("Retry-After", std::to_string(reply.retryAfter));
    }
    if (!reply.allow.empty()) {
        res.set_header("Allow", reply.allow);
    }
    res.set_header("Cache-Control", "no-store");
}

// The library's own refusals (a body past the limit, a request line it cannot read) get the
// API's error body too.
ApiError libraryError(int status) {
    switch (status) {
        case 413:
            return {413, "body_too_large", "the body is over 256 KiB"};
        case 404:
            return {404, "not_found", "no such path"};
        case 405:
            return {405, "method_not_allowed", "this method is not served"};
        case 408:
            return {408, "timeout", "the request took too long to arrive"};
        case 414:
            return {414, "uri_too_long", "the request line is too long"};
        default:
            return {status, status >= 500 ? "internal" : "bad_request",
                    "the request could not be read"};
    }
}

}  // namespace

int runServer(const Options& options) {
    // Signals are taken by one thread; every other thread (the library's workers included)
    // inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Service service(options.service, makeRecordVerifier());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.waitForDatabaseSeconds);
    for (;;) {
        try {
            service.prepare();
            break;
        } catch (const pg::Unavailable& e) {
            if (std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "colorballs-scores: no database: %s\n", e.what());
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }

    httplib::Server server;
    const int threads = options.threads;
    // The library owns the queue it is handed and deletes it when it stops.
    server.new_task_queue = [threads] {
        return std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(threads)).release();
    };
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_read_timeout(options.readTimeoutSeconds, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(10'000);
    server.set_tcp_nodelay(true);
    int listening = -1;
    server.set_socket_options([&listening](int fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (listening < 0) {
            listening = fd;
        }
    });
    const bool trustProxy = options.trustProxy;
    const std::vector<std::string> origins = options.allowedOrigins;
    const auto handler = [&service, trustProxy, &origins](const httplib::Request& req,
                                                          httplib::Response& res) {
        if (req.method == "OPTIONS") {
            preflight(req, res, origins);
            return;
        }
        HttpRequest request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [key, value] : req.params) {
            request.query.emplace_back(key, value);
        }
        request.authorization = headerValue(req, "Authorization");
        request.contentType = headerValue(req, "Content-Type");
        request.body = req.body;
        request.address = clientAddress(req, trustProxy);
        answer(service.handle(request), res);
        allowOrigin(req, res, origins);
    };
    // Requests the library reads no body of (GET, OPTIONS) are answered before its routing,
    // which matches every path against a regular expression; the others come through the
    // routes below once their body is read.
    server.set_pre_routing_handler([&handler](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "OPTIONS") {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        handler(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    const std::string any = ".*";
    server.Get(any, handler);
    server.Post(any, handler);
    server.Put(any, handler);
    server.Delete(any, handler);
    server.Patch(any, handler);
    server.Options(any, handler);
    server.set_error_handler([&origins](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty()) {
            answer(errorReply(libraryError(res.status)), res);
        }
        allowOrigin(req, res, origins);
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            answer(errorReply({500, "internal", "the service failed on this request"}), res);
        });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.listen);
    } else if (!server.bind_to_port(options.listen, port)) {
        port = -1;
    }
    if (port < 0) {
        std::fprintf(stderr, "colorballs-scores: cannot listen on %s:%d\n", options.listen.c_str(),
                     options.port);
        return 1;
    }
    // The library listens with a backlog of 5; a burst of new connections needs more.
    if (listening >= 0) {
        ::listen(listening, SOMAXCONN);
    }

    std::thread stopper([&server, signals] {
        int signal = 0;
        do {
            sigwait(&signals, &signal);
        } while (signal == SIGPIPE);
        server.stop();
    });
    std::printf("listening on http://%s:%d\n", options.listen.c_str(), port);
    std::fflush(stdout);
    server.listen_after_bind();
    // Stopped by a signal, or the listener failed: in the second case wake the signal thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

}  // namespace scores
