// An HTTP server on 127.0.0.1 for tests of the request queue, on a thread of its own.
// "/echo" answers 200 with the method, a blank and the body; "/status/<code>" answers
// that status (with the body "s<code>" unless the status has none); "/body" answers 200
// with the bytes given by `SetBody`; "/drop" reads the request and closes without an
// answer; "/hold" keeps the connection open and never answers; "/late" answers 200
// "late" once the test says so. It counts the requests by path.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Answers every "/late" request so far.
    void AnswerLate();
    void SetBody(std::string body);

    uint16_t port() const { return mPort; }
    std::string Url(std::string_view path) const;
    int Count(const std::string& path);

private:
    void Serve();
    void Handle(int fd);

    int mListen = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mLock;
    std::map<std::string, int> mCounts;  // under mLock
    std::string mBody;                   // under mLock
    std::vector<int> mHeld;
    std::vector<int> mLate;  // under mLock
};

}  // namespace testsupport
