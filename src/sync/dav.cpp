// WebDAV requests and multistatus answers.
#include "sync/dav.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>

namespace caldav {

namespace {

// The parser is created with a space as separator, so expat reports an element as its namespace, a
// space and its local name, such as "DAV: href". Whatever prefix the server chose is gone by then,
// and is() compares against these two strings.
const char davNs[] = "DAV:";
const char calNs[] = "urn:ietf:params:xml:ns:caldav";

// Reads a multistatus document as expat hands it over, element by element.
struct Reader {
    Multistatus& out;
    std::string error;
    std::vector<std::string> path;  // the open elements, "namespace name"
    // Character data since the last start or end tag. Expat may deliver one value in several
    // pieces, so onText appends and end() takes the whole at the closing tag.
    std::string text;
    DavItem item;
    bool inResponse = false, inPropstat = false;
    long propstatStatus = 0;
    bool hasResponseStatus = false;
    DavItem props;  // the properties of the propstat being read
    bool anyGood = false;
    // First nonzero propstat status of the current response. It matters only when no propstat
    // succeeded and the response has no status of its own.
    long firstStatus = 0;

    explicit Reader(Multistatus& o) : out(o) {}

    // The length is compared first, so name[n] lies inside the string and a longer local name
    // can't match. For "DAV: href", n is 4 and the size must be 4 + 1 + 4 = 9.
    static bool is(const std::string& name, const char* ns, const char* local) {
        const size_t n = std::strlen(ns);
        return name.size() == n + 1 + std::strlen(local) && name.compare(0, n, ns) == 0 &&
               name[n] == ' ' && name.compare(n + 1, std::string::npos, local) == 0;
    }
    // Valid inside end() because the closing element stays on the path until the branches are
    // done. The root has no parent and gets an empty string, which matches no name.
    const std::string& parent() const {
        static const std::string none;
        return path.size() >= 2 ? path[path.size() - 2] : none;
    }

    // Opening a response or propstat resets its state, so nothing carries over from the one
    // before. The collection and calendar elements count by their mere presence, so they are noted
    // here and not at the closing tag.
    void start(const std::string& name) {
        path.push_back(name);
        text.clear();
        if (is(name, davNs, "response")) {
            item = DavItem{};
            inResponse = true;
            hasResponseStatus = anyGood = false;
            firstStatus = 0;
        } else if (inResponse && is(name, davNs, "propstat")) {
            inPropstat = true;
            props = DavItem{};
            propstatStatus = 0;
        } else if (inPropstat && is(name, davNs, "collection")) {
            props.isCollection = true;
        } else if (inPropstat && is(name, calNs, "calendar")) {
            props.isCalendar = true;
        }
    }

    // "HTTP/1.1 404 Not Found" has its first space at 8; strtol reads 404 from there and stops at
    // the next space. A line without a space, or without a number after it, gives 0.
    static long statusOf(const std::string& line) {
        const size_t space = line.find(' ');
        return space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    }

    // The order of the branches matters. A status or sync-token inside a propstat is tested before
    // the same name outside one: the inner sync-token only shows that the collection has that
    // property, while the one directly under multistatus is the token kept for the listing.
    void end() {
        const std::string name = path.back();
        if (inResponse && is(name, davNs, "href") && is(parent(), davNs, "response")) {
            item.href = text;
        } else if (inPropstat && is(name, davNs, "status") && is(parent(), davNs, "propstat")) {
            propstatStatus = statusOf(text);
        } else if (inResponse && !inPropstat && is(name, davNs, "status")) {
            item.status = statusOf(text);
            hasResponseStatus = true;
        } else if (inPropstat && is(name, davNs, "getetag")) {
            props.etag = text;
        } else if (inPropstat && is(name, calNs, "calendar-data")) {
            props.calendarData = text;
        } else if (inPropstat && is(name, davNs, "sync-token")) {
            props.hasSyncToken = true;
        } else if (is(name, davNs, "sync-token") && is(parent(), davNs, "multistatus")) {
            out.syncToken = text;
        } else if (inPropstat && is(name, davNs, "propstat")) {
            inPropstat = false;
            if (firstStatus == 0) firstStatus = propstatStatus;
            // A server groups the properties it found and those it lacks into separate propstats,
            // so only a 2xx group may add to the item. Empty values don't overwrite what an
            // earlier good group supplied.
            if (propstatStatus / 100 == 2) {
                anyGood = true;
                if (!props.etag.empty()) item.etag = props.etag;
                if (!props.calendarData.empty()) item.calendarData = std::move(props.calendarData);
                item.isCalendar = item.isCalendar || props.isCalendar;
                item.isCollection = item.isCollection || props.isCollection;
                item.hasSyncToken = item.hasSyncToken || props.hasSyncToken;
            }
        } else if (inResponse && is(name, davNs, "response")) {
            inResponse = false;
            // The response's own status wins. Otherwise one good propstat makes it 200, so 404
            // followed by 200 gives 200; a single 403 gives 403; no status at all counts as 200.
            if (!hasResponseStatus) item.status = anyGood ? 200 : firstStatus ? firstStatus : 200;
            out.items.push_back(std::move(item));
        }
        path.pop_back();
        text.clear();
    }
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char**) {
    static_cast<Reader*>(user)->start(name);
}
void XMLCALL onEnd(void* user, const XML_Char*) { static_cast<Reader*>(user)->end(); }
// The text expat passes is not null-terminated, so the length must be used.
void XMLCALL onText(void* user, const XML_Char* s, int len) {
    static_cast<Reader*>(user)->text.append(s, size_t(len));
}

// The doctype handler receives the Reader as its user pointer, so it finds the parser to stop
// through this variable. Both variables are shared by all parses, so two must not run at once.
XML_Parser current = nullptr;
bool sawDoctype = false;
// A document type could define entities; a server's answer has no need of one.
void XMLCALL onDoctype(void*, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    sawDoctype = true;
    // XML_FALSE makes the stop final: XML_Parse then returns an error, and sawDoctype tells that
    // case from malformed XML.
    XML_StopParser(current, XML_FALSE);
}

// Works through the input once, character by character, so the ampersands it inserts are not
// escaped again.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

const char xmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

}  // namespace

// Sets error only when it returns false. In that case out can still hold the items read before the
// failure.
bool parseMultistatus(const std::string& xml, Multistatus& out, std::string& error) {
    out = Multistatus{};
    Reader reader(out);
    XML_Parser p = XML_ParserCreateNS("UTF-8", ' ');
    if (p == nullptr) {
        error = "out of memory";
        return false;
    }
    current = p;
    sawDoctype = false;
    XML_SetUserData(p, &reader);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    XML_SetStartDoctypeDeclHandler(p, onDoctype);
    // The items are counted as they come, so that a flood is cut short.
    bool ok = true;
    const size_t chunk = 1 << 16;
    // The test is <= so that an empty body still reaches expat once, as a final chunk of length 0,
    // and is reported as an error. A body of 100000 bytes goes in as 65536 and then 34464, the
    // second marked last.
    for (size_t at = 0; ok && at <= xml.size(); at += chunk) {
        const size_t n = std::min(chunk, xml.size() - at);
        const bool last = at + n >= xml.size();
        ok = XML_Parse(p, xml.data() + at, int(n), last) == XML_STATUS_OK;
        if (out.items.size() > maxItems) {
            XML_ParserFree(p);
            error = "the answer lists more than 32767 items";
            return false;
        }
        if (last) break;
    }
    // The message needs the parser's error code and line number, so it is built before the parser
    // is freed.
    if (!ok) {
        error = sawDoctype ? "the answer holds a document type, which is not accepted"
                           : std::string("the answer is not well-formed XML (") +
                                 XML_ErrorString(XML_GetErrorCode(p)) + " at line " +
                                 std::to_string(XML_GetCurrentLineNumber(p)) + ")";
    }
    XML_ParserFree(p);
    current = nullptr;
    if (!ok) return false;
    // A multistatus without responses is a valid answer, so having no items is an error only when
    // the word appears nowhere in the body, as with some other well-formed document.
    if (reader.path.empty() && out.items.empty() && xml.find("multistatus") == std::string::npos) {
        error = "the answer is no WebDAV multistatus";
        return false;
    }
    return true;
}

namespace {

// A server may name a resource by its whole URL; it is known here by its path.
std::string pathOf(const std::string& href) {
    const size_t scheme = href.find("://");
    if (scheme == std::string::npos || href.find('/') < scheme) return href;
    const size_t path = href.find('/', scheme + 3);
    return path == std::string::npos ? "/" : href.substr(path);
}

}  // namespace

// Never returns; callers rely on the throw and go on as if the status were good.
void Calendar::fail(const std::string& what, long status) {
    throw SyncError(http_.server() + ": " + what + ": " + statusText(status));
}

// A status other than 207 is handed back with an empty result instead of thrown, because callers
// act on some of them: 404 leads to creating the calendar, and 400, 403 or 409 to listing without
// a token. A 207 that can't be parsed does throw.
Multistatus Calendar::multistatus(const std::string& method, const std::string& path,
                                  const std::string& depth, const std::string& body,
                                  long& status) {
    HttpAnswer a = http_.request(method, path, body,
                                 {"Depth: " + depth, "Content-Type: application/xml; charset=utf-8"});
    status = a.status;
    Multistatus m;
    if (a.status != 207) return m;
    std::string error;
    if (!parseMultistatus(a.body, m, error))
        throw SyncError(http_.server() + ": " + method + " " + path + ": " + error);
    return m;
}

// Gives true when the calendar had to be made. It also records whether the collection offers a
// sync token, which decides the request list() sends, so it belongs before list().
bool Calendar::ensureExists() {
    const std::string ask = std::string(xmlHead) +
                            "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:sync-token/>"
                            "</D:prop></D:propfind>";
    long status = 0;
    Multistatus m = multistatus("PROPFIND", http_.collectionPath(), "0", ask, status);
    bool made = false;
    if (status == 404) {
        const std::string make =
            std::string(xmlHead) +
            "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop>"
            "<C:supported-calendar-component-set><C:comp name=\"VTODO\"/>"
            "</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>";
        HttpAnswer a = http_.request("MKCALENDAR", http_.collectionPath(), make,
                                     {"Content-Type: application/xml; charset=utf-8"});
        if (a.status != 201) fail("making the calendar " + http_.collectionPath(), a.status);
        made = true;
        // Asked again because the properties of the new calendar, its sync token among them, are
        // known only from the server; this also replaces the 404 in status.
        m = multistatus("PROPFIND", http_.collectionPath(), "0", ask, status);
    }
    if (status != 207) fail("reading " + http_.collectionPath(), status);
    if (m.items.empty() || !m.items[0].isCalendar)
        throw SyncError(http_.server() + ": " + http_.collectionPath() + " is not a calendar");
    hasSyncToken_ = m.items[0].hasSyncToken;
    return made;
}

Listing Calendar::list(const std::string& token) {
    Listing out;
    const std::string& self = http_.collectionPath();
    auto keep = [&](const DavItem& item) {
        const std::string href = pathOf(item.href);
        // The collection can appear in its own listing. The sync report doesn't ask for the
        // resource type, so there the comparison with self has to catch it.
        if (href.empty() || href == self || item.isCollection) return;
        // A sync report names a deleted resource with status 404.
        if (item.status == 404) {
            out.removed.push_back(href);
        } else if (item.status / 100 == 2) {
            out.etags[href] = item.etag;
        }
    };
    if (hasSyncToken_) {
        // A given token is tried first and an empty one second; with no token there is a single
        // try.
        std::vector<std::string> tries{token};
        if (!token.empty()) tries.push_back("");
        for (size_t i = 0; i < tries.size(); ++i) {
            const std::string ask =
                std::string(xmlHead) + "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
                xmlEscape(tries[i]) +
                "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop>"
                "</D:sync-collection>";
            long status = 0;
            Multistatus m = multistatus("REPORT", self, "0", ask, status);
            if (status == 207) {
                // Follows the token that worked, not the one passed in: after falling back to the
                // empty token the result is a full listing, not a set of changes.
                out.delta = !tries[i].empty();
                out.syncToken = m.syncToken;
                for (const DavItem& item : m.items) keep(item);
                return out;
            }
            // A token the server no longer knows: everything again, from no token.
            if (i + 1 == tries.size() || (status != 403 && status != 409 && status != 400))
                fail("listing " + self, status);
            out = Listing{};
        }
    }
    const std::string ask = std::string(xmlHead) +
                            "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:getetag/><D:resourcetype/>"
                            "</D:prop></D:propfind>";
    long status = 0;
    Multistatus m = multistatus("PROPFIND", self, "1", ask, status);
    if (status != 207) fail("listing " + self, status);
    for (const DavItem& item : m.items) keep(item);
    // This listing is complete, so a deleted resource shows by its absence from etags.
    out.removed.clear();
    return out;
}

// Asks in batches, so 1200 hrefs make requests of 500, 500 and 200, and none make no request. An
// href the server doesn't answer with 2xx is missing from the map, which is keyed by path even
// when the server sends whole URLs.
std::map<std::string, DavItem> Calendar::fetch(const std::vector<std::string>& hrefs) {
    std::map<std::string, DavItem> out;
    const size_t batch = 500;
    for (size_t from = 0; from < hrefs.size(); from += batch) {
        std::string ask = std::string(xmlHead) +
                          "<C:calendar-multiget xmlns:D=\"DAV:\" "
                          "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop><D:getetag/>"
                          "<C:calendar-data/></D:prop>";
        for (size_t i = from; i < hrefs.size() && i < from + batch; ++i)
            ask += "<D:href>" + xmlEscape(hrefs[i]) + "</D:href>";
        ask += "</C:calendar-multiget>";
        long status = 0;
        Multistatus m = multistatus("REPORT", http_.collectionPath(), "1", ask, status);
        if (status != 207) fail("fetching tasks", status);
        for (DavItem& item : m.items)
            if (item.status / 100 == 2) out[pathOf(item.href)] = std::move(item);
    }
    return out;
}

// An empty etag means a new resource: "If-None-Match: *" has the server refuse if one already
// exists. Otherwise If-Match has it refuse when the resource changed since that etag. A refusal
// ends in fail().
std::string Calendar::put(const std::string& href, const std::string& ics,
                          const std::string& etag) {
    HttpAnswer a = http_.request("PUT", href, ics,
                                 {"Content-Type: text/calendar; charset=utf-8",
                                  etag.empty() ? "If-None-Match: *" : "If-Match: " + etag});
    if (a.status != 201 && a.status != 204 && a.status != 200) fail("sending " + href, a.status);
    return a.etag;
}

// With an empty etag the deletion is unconditional. 404 counts as success, since the resource is
// already gone.
void Calendar::remove(const std::string& href, const std::string& etag) {
    std::vector<std::string> headers;
    if (!etag.empty()) headers.push_back("If-Match: " + etag);
    HttpAnswer a = http_.request("DELETE", href, "", headers);
    if (a.status != 204 && a.status != 200 && a.status != 404) fail("deleting " + href, a.status);
}

}  // namespace caldav
