// The TCP socket where the process has no descriptor left: a connect reports its failure
// at once, with no lock held, so that its completion may close the socket.
#include "host/TcpSocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace {

// Lowers the soft descriptor limit to the lowest free descriptor, so that no new one
// opens, until it goes.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &mSaved);
        const int lowest = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
        if (lowest >= 0) ::close(lowest);
        rlimit lowered = mSaved;
        lowered.rlim_cur = static_cast<rlim_t>(lowest);
        mActive = lowest >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &mSaved); }
    bool active() const { return mActive; }

private:
    rlimit mSaved{};
    bool mActive = false;
};

TEST(TcpSocketTest, AConnectWithoutDescriptorsReportsAtOnceAndItsCompletionMayClose) {
    host::TcpSocket socket;
    std::string error;
    bool reported = false;
    bool started = false;
    {
        NoFreeDescriptors limit;
        ASSERT_TRUE(limit.active());
        started = socket.BeginConnect("127.0.0.1", 9, [&](const std::string& e) {
            reported = true;
            error = e;
            socket.Close();
        });
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(reported) << "no thread runs it later";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(socket.IsOpen());
}

}  // namespace
