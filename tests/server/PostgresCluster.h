#pragma once

#include "support/TempDirectory.h"

#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// A throw-away PostgreSQL server of the test's own: a cluster made by initdb
// in a temporary directory, listening only on 127.0.0.1 on a free port (no
// Unix socket), stopped and removed with the object. PostgreSQL refuses to
// run as root, so a test run as root runs its programs as `nobody`, who owns
// the directory. Connections need the cluster's own random password, so no
// other local user can reach the superuser while the tests run.
class PostgresCluster {
public:
    PostgresCluster()
    {
        handOverDirectory(directory_.path());
        const std::string passwordFile = directory_.file("password");
        directory_.write("password", password_ + "\n");
        handOverDirectory(passwordFile);
        run({bin("initdb"), "-D", dataDirectory(), "-U", user, "-A", "scram-sha-256", "--pwfile=" + passwordFile,
            "-E", "UTF8", "--no-locale", "--no-sync"});
        std::filesystem::remove(passwordFile);
        startOnAFreePort();
    }
    ~PostgresCluster()
    {
        if (running_)
            halt();
        started().erase(this);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Starts the server again on the port it had (pg_ctl waits until it accepts connections).
    void start()
    {
        if (port_ == 0)
            port_ = freePort();
        run({bin("pg_ctl"), "-D", dataDirectory(), "-l", directory_.file("server.log"), "-w", "-t", "120", "-o",
            "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -c unix_socket_directories=''",
            "start"});
        running_ = true;
        stopsIfTheTestProgramDies(this);
    }
    // Shuts the server down as an administrator would (the sessions are ended, what was committed stays).
    void stop()
    {
        run({bin("pg_ctl"), "-D", dataDirectory(), "-m", "fast", "-w", "stop"});
        running_ = false;
    }
    // The libpq connection string for `database`.
    std::string connection(const std::string& database) const
    {
        return "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + user + " password=" + password_
            + " dbname=" + database + " connect_timeout=10";
    }
    // A new empty database, named for the first time in this process; its connection string.
    std::string newDatabase()
    {
        static std::atomic<int> made{0};
        const std::string name = "board" + std::to_string(++made);
        run({bin("createdb"), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", user, name});
        return connection(name);
    }

private:
    static constexpr const char* user = "hoverline";
    static constexpr const char* unprivileged = "nobody";

    static constexpr int portDraws = 3;
    static constexpr int passwordBytes = 16;

    // Hex digits of bytes from the system's random source.
    static std::string randomPassword()
    {
        std::random_device source;
        std::string hex;
        constexpr const char* digits = "0123456789abcdef";
        for (int byte = 0; byte < passwordBytes; ++byte) {
            const unsigned value = source() & 0xFFu;
            hex += digits[value >> 4];
            hex += digits[value & 0xFu];
        }
        return hex;
    }

    void halt() const { runQuietly({bin("pg_ctl"), "-D", dataDirectory(), "-m", "immediate", "-w", "stop"}); }

    static std::set<PostgresCluster*>& started()
    {
        static std::set<PostgresCluster*> clusters;
        return clusters;
    }
    // A test program ended by an exception no one caught (in a thread, say)
    // destroys nothing: its servers and their files would outlive it.
    static void stopsIfTheTestProgramDies(PostgresCluster* cluster)
    {
        static const std::terminate_handler previous = std::set_terminate([] {
            for (const auto* left : started()) {
                if (left->running_)
                    left->halt();
                std::error_code ignored;
                std::filesystem::remove_all(left->directory_.path(), ignored);
            }
            previous ? previous() : std::abort();
        });
        started().insert(cluster);
    }

    // Another program may take the free port before the server does: then another port.
    void startOnAFreePort()
    {
        for (int draw = 1;; ++draw)
            try {
                start();
                return;
            } catch (const std::runtime_error&) {
                if (draw == portDraws)
                    throw;
                port_ = 0;
            }
    }

    static std::string bin(const std::string& program) { return std::string(HOVERLINE_POSTGRES_BIN) + "/" + program; }
    std::string dataDirectory() const { return directory_.file("data"); }

    // Gives `path` to `nobody` when the test runs as root, so initdb can read and write it.
    static void handOverDirectory(const std::string& path)
    {
        if (::geteuid() != 0)
            return;
        const passwd* account = ::getpwnam(unprivileged);
        if (account == nullptr || ::chown(path.c_str(), account->pw_uid, account->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + path + " to " + unprivileged);
    }

    static int freePort()
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error(std::string("no free port on 127.0.0.1: ") + std::strerror(errno));
        ::close(probe);
        return ntohs(address.sin_port);
    }

    // Runs `arguments` (as `nobody` when root) and waits for it; throws with its output when it fails.
    void run(std::vector<std::string> arguments) const
    {
        if (runQuietly(arguments) != 0)
            throw std::runtime_error("PostgreSQL could not be run: " + arguments.front() + " failed:\n"
                + directory_.read("commands.log") + directory_.read("server.log"));
    }

    int runQuietly(std::vector<std::string> arguments) const
    {
        if (::geteuid() == 0)
            arguments.insert(arguments.begin(), {"/usr/sbin/runuser", "-u", unprivileged, "--"});
        const std::string log = directory_.file("commands.log");
        const pid_t child = ::fork();
        if (child == 0) {
            const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
            if (::chdir(directory_.path().c_str()) != 0)
                ::_exit(126);
            ::setenv("PGPASSWORD", password_.c_str(), 1);
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDirectory directory_;
    std::string password_ = randomPassword();
    int port_ = 0;
    bool running_ = false;
};
