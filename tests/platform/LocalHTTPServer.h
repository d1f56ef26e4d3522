#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A one-connection HTTP server on 127.0.0.1: it reads one request whole, then answers with
// the given status and body, or never answers at all.
class LocalHTTPServer {
public:
    LocalHTTPServer(int status, std::string body, bool answers = true, std::string headers = "")
        : m_headers(std::move(headers))
        , m_status(status)
        , m_body(std::move(body))
        , m_answers(answers)
    {
        // The server is on this machine: no proxy of the environment may stand between.
        for (const char* variable : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            unsetenv(variable);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LocalHTTPServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }

    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Complete once the request was answered: the requester has returned by then.
    std::string request() const
    {
        std::lock_guard locker(m_requestLock);
        return m_request;
    }

private:
    // Waits for readable data while the test goes on; false once the test is over.
    bool waitReadable(int socket)
    {
        pollfd poller { socket, POLLIN, 0 };
        while (!m_stop) {
            if (poll(&poller, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        if (!waitReadable(m_listener))
            return;
        int connection = accept(m_listener, nullptr, nullptr);
        std::string request;
        while (!requestComplete(request) && waitReadable(connection)) {
            char buffer[4096];
            ssize_t count = read(connection, buffer, sizeof buffer);
            if (count <= 0)
                break;
            request.append(buffer, size_t(count));
        }
        {
            std::lock_guard locker(m_requestLock);
            m_request = request;
        }
        if (m_answers) {
            std::string answer = "HTTP/1.1 " + std::to_string(m_status) + " Status\r\nContent-Length: "
                + std::to_string(m_body.size()) + "\r\nConnection: close\r\n" + m_headers + "\r\n" + m_body;
            (void)!write(connection, answer.data(), answer.size());
        } else {
            while (!m_stop)
                waitReadable(connection);
        }
        close(connection);
    }

    static bool requestComplete(const std::string& request)
    {
        size_t headerEnd = request.find("\r\n\r\n");
        if (headerEnd == std::string::npos)
            return false;
        size_t lengthAt = request.find("Content-Length: ");
        if (lengthAt == std::string::npos || lengthAt > headerEnd)
            return true;
        size_t length = std::stoul(request.substr(lengthAt + 16));
        return request.size() >= headerEnd + 4 + length;
    }

    std::string m_headers;
    int m_status;
    std::string m_body;
    bool m_answers;
    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_requestLock;
    std::string m_request;
    std::thread m_thread;
};

// The body of a request the server received.
inline std::string bodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

// The multipart boundary a request declares.
inline std::string boundaryOf(const std::string& request)
{
    size_t at = request.find("boundary=") + 9;
    return request.substr(at, request.find("\r\n", at) - at);
}
