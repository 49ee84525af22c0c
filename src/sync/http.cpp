// HTTP requests through libcurl.
#include "sync/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cstring>

namespace caldav {

namespace {

// What the two callbacks below gather of a single answer; request() makes a new one each time, so
// no ETag or body carries over from the answer before.
struct Received {
    std::string body;
    std::string etag;
    bool tooLarge = false;
};

// libcurl hands over the body in pieces of any size, and taking fewer bytes than were offered
// makes it stop with a write error; tooLarge lets request() tell that refusal from other failures.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Received*>(user);
    const size_t n = size * count;
    // Tested before the append, so the body held never exceeds the limit, while an answer of
    // exactly maxAnswerBytes still passes.
    if (r->body.size() + n > maxAnswerBytes) {
        r->tooLarge = true;
        return 0;  // ends the transfer
    }
    r->body.append(data, n);
    return n;
}

// Called for each header line; the bytes have no terminating zero, hence the copy by length.
// Anything but n as the result would end the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Received*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    // Header names may come in any case. From `ETag: "a1"` and its line end this keeps `"a1"`,
    // quotes included; a blank value gives an empty ETag.
    if (line.size() > 5 && strncasecmp(line.c_str(), "etag:", 5) == 0) {
        std::string value = line.substr(5);
        const size_t from = value.find_first_not_of(" \t");
        const size_t to = value.find_last_not_of(" \t\r\n");
        r->etag = from == std::string::npos ? "" : value.substr(from, to - from + 1);
    }
    return n;
}

// localhost, an address of 127.0.0.0/8, or ::1; a name is not resolved to find out.
bool isLoopback(const std::string& host) {
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return host == "localhost" || host == "[::1]" || host == "::1";
}

struct UrlParts {
    std::string scheme, host, port, path;
    bool hasUser = false;
};

// User and password are only looked at here: the caller learns that there were some, not what they
// were, so they cannot slip into a message.
UrlParts splitUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (u == nullptr) throw SyncError("out of memory");
    UrlParts parts;
    // Without flags libcurl does not guess a missing scheme, so a bare host name ends here too.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        curl_url_cleanup(u);
        throw SyncError("the URL given to --sync is not a URL");
    }
    // A part the URL lacks leaves its string empty; the text belongs to libcurl and goes back
    // through curl_free, which accepts null.
    auto part = [&](CURLUPart which, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(u, which, &text, 0) == CURLUE_OK && text) out = text;
        curl_free(text);
    };
    std::string user, password;
    part(CURLUPART_SCHEME, parts.scheme);
    part(CURLUPART_HOST, parts.host);
    part(CURLUPART_PORT, parts.port);
    part(CURLUPART_PATH, parts.path);
    part(CURLUPART_USER, user);
    part(CURLUPART_PASSWORD, password);
    parts.hasUser = !user.empty() || !password.empty();
    curl_url_cleanup(u);
    return parts;
}

}  // namespace

std::string statusText(long status) {
    switch (status) {
        case 401: return "401: the user name or password was not accepted";
        case 403: return "403: the server forbids this";
        case 404: return "404: no such calendar";
        case 412: return "412: the task changed on the server meanwhile";
        case 507: return "507: the server has no room left";
        default: return std::to_string(status) + ": the server refused the request";
    }
}

// The handle is made last because a constructor that throws runs no destructor: a URL refused
// earlier leaves nothing to clean up.
Http::Http(const std::string& url, const Credentials& credentials, bool insecureHttp)
    : credentials_(credentials) {
    // Static, so the library is started once per process and later objects reuse the result.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!started) throw SyncError("the HTTP library could not be started");
    const UrlParts parts = splitUrl(url);
    server_ = parts.scheme + "://" + parts.host + (parts.port.empty() ? "" : ":" + parts.port);
    if (parts.scheme != "https" && parts.scheme != "http")
        throw SyncError(server_ + ": only http and https URLs are spoken to");
    // A password in the URL would be on the command line for every process to see; the URL
    // is not repeated in the message for the same reason.
    if (parts.hasUser)
        throw SyncError(server_ + ": no user or password in the URL; use ~/.netrc, or --user "
                                  "with QUILLON_PASSWORD or the terminal");
    if (parts.scheme == "http" && !isLoopback(parts.host) && !insecureHttp)
        throw SyncError(server_ + ": plain http sends the password unprotected; use https, or "
                                  "--insecure-http if this network is trusted");
    // The closing slash lets a resource name be appended directly: "/cal" becomes "/cal/", then
    // "/cal/x.ics".
    path_ = parts.path.empty() ? "/" : parts.path;
    if (path_.back() != '/') path_ += '/';
    curl_ = curl_easy_init();
    if (curl_ == nullptr) throw SyncError(server_ + ": the HTTP library could not be started");
}

Http::~Http() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// An HTTP error such as 404 or 412 is returned as a status for the caller to judge; SyncError
// means that no usable answer came.
HttpAnswer Http::request(const std::string& method, const std::string& path,
                         const std::string& body, const std::vector<std::string>& headers) {
    CURL* c = static_cast<CURL*>(curl_);
    // Clears the previous request's options, including pointers to its local variables, but keeps
    // the open connection; therefore every option is set again below.
    curl_easy_reset(c);
    Received received;
    const std::string url = path.rfind("http", 0) == 0 ? path : server_ + path;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back to the caller as its 3xx status.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that sends nothing for five minutes has gone away; a small server can take
    // minutes to list a calendar of thousands of tasks.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 300L);
    // This can refuse a length announced in advance; onBody counts the bytes when none is.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    if (credentials_.user.empty()) {
        curl_easy_setopt(c, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    } else {
        curl_easy_setopt(c, CURLOPT_USERNAME, credentials_.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, credentials_.password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &received);
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        // POSTFIELDS alone would make this a POST; the custom name replaces the verb, so PUT and
        // other methods share this branch. libcurl keeps only a pointer to the body, and the
        // explicit size lets it hold zero bytes.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    list = curl_slist_append(list, "Expect:");  // no waiting for a 100 Continue
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    char problem[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, problem);
    const CURLcode result = curl_easy_perform(c);
    curl_slist_free_all(list);
    // The handle outlives the freed list, so it must not keep pointing at it.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    // Comes before the general check, which would report onBody's refusal as a mere write error.
    if (received.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw SyncError(server_ + ": an answer larger than 64 MiB was refused");
    if (result != CURLE_OK) {
        std::string why = problem[0] ? problem : curl_easy_strerror(result);
        if (result == CURLE_OPERATION_TIMEDOUT) why = "no answer in time (" + why + ")";
        throw SyncError(server_ + ": " + why);
    }
    HttpAnswer answer;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(received.body);
    answer.etag = std::move(received.etag);
    return answer;
}

}  // namespace caldav
