// The WebDAV and CalDAV requests of a sync (RFC 4918, 4791, 6578) and their multistatus
// answers, read with expat.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sync/http.h"

namespace caldav {

// The most resources an answer may list.
constexpr size_t maxItems = 32767;

// One resource of a multistatus answer.
struct DavItem {
    std::string href;
    long status = 200;  // of the resource, or of its properties
    std::string etag, calendarData;
    bool isCalendar = false, isCollection = false;
    bool hasSyncToken = false;  // the collection keeps sync tokens (RFC 6578)
};

struct Multistatus {
    std::vector<DavItem> items;
    std::string syncToken;
};

// False with a message for what is no multistatus document, or lists more than maxItems.
bool parseMultistatus(const std::string& xml, Multistatus& out, std::string& error);

// The collection as the server holds it, after the requests that needed to be made.
struct Listing {
    std::map<std::string, std::string> etags;  // href to ETag, the resources that are there
    std::vector<std::string> removed;          // hrefs gone since the token (a delta only)
    bool delta = false;                        // only what changed since the token
    std::string syncToken;
};

class Calendar {
  public:
    explicit Calendar(Http& http) : http_(http) {}
    // Makes the collection when it is not there. True when it was made now.
    bool ensureExists();
    // What is in the collection: the changes since `token` where the server keeps sync tokens
    // and the token is still good, else every resource with its ETag.
    Listing list(const std::string& token);
    // The calendar data of the hrefs, with their ETags (href to item).
    std::map<std::string, DavItem> fetch(const std::vector<std::string>& hrefs);
    // PUT: `etag` empty makes a new resource (If-None-Match: *), else it replaces that version
    // (If-Match). Gives the new ETag, empty when the server did not say.
    std::string put(const std::string& href, const std::string& ics, const std::string& etag);
    void remove(const std::string& href, const std::string& etag);

  private:
    Http& http_;
    bool hasSyncToken_ = false;
    [[noreturn]] void fail(const std::string& what, long status);
    Multistatus multistatus(const std::string& method, const std::string& path,
                            const std::string& depth, const std::string& body, long& status);
};

}  // namespace caldav
