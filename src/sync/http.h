// The calendar server spoken to over HTTP with libcurl: one connection kept open for the whole
// run, certificates verified, credentials from ~/.netrc or given by the caller, answers bounded.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace caldav {

// A failure of the run, told as it stands: the server's name and the problem.
struct SyncError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An answer larger than this is refused.
constexpr size_t maxAnswerBytes = size_t(64) << 20;

struct HttpAnswer {
    long status = 0;
    std::string body;
    std::string etag;
};

struct Credentials {
    std::string user;      // empty: ~/.netrc, as curl reads it
    std::string password;  // never written, printed or logged
};

class Http {
  public:
    // Refuses (SyncError) a URL that is not http or https, that holds a user or password, or
    // that is plain http to anything but a loopback address unless `insecureHttp`.
    Http(const std::string& url, const Credentials& credentials, bool insecureHttp);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // scheme://host[:port], the name every message gives the server by.
    const std::string& server() const { return server_; }
    // The path of the URL, ending in a slash.
    const std::string& collectionPath() const { return path_; }

    // One request to a path of the server (or the full URL); SyncError when no answer came or
    // it was too large.
    HttpAnswer request(const std::string& method, const std::string& path, const std::string& body,
                       const std::vector<std::string>& headers);

  private:
    void* curl_ = nullptr;
    std::string server_, path_;
    Credentials credentials_;
};

// What an HTTP status means for the user, for the messages.
std::string statusText(long status);

}  // namespace caldav
