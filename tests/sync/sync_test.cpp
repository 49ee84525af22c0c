// Sync runs of the program against a real CalDAV server: Radicale, started by each test on a
// free port of 127.0.0.1 with a user in an htpasswd file and the password in the test HOME's
// .netrc; python3-caldav as a second client; failures with the files left as they were.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "support/screen_harness.h"

namespace {

int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A plan of a master with two sub-tasks and a task of its own.
const char* const planCsv =
    "Level,Description,Assigned to,Start,Due,ABC,Allow,Completed,Done?,Done\r\n"
    "1,Build the shed,Zo\xC3\xAB,2026-12-01,2027-01-15,A,10,4,N,\r\n"
    "2,\"Walls, north\",,2026-12-02,2027-01-05,B,6,4,N,\r\n"
    "2,Roof,,,2027-01-10,C,4,4,Y,2026-12-19\r\n"
    "1,Paint the fence,,,,,0,0,N,\r\n";

class Sync : public ::testing::Test {
  protected:
    std::string dir, url;
    int port = 0;
    pid_t server = -1;

    void SetUp() override {
        dir = makeTempDir();
        std::filesystem::create_directory(dir + "/home");
        writeFile(dir + "/users", "alice:secret\n");
        writeFile(dir + "/home/.netrc", "machine 127.0.0.1 login alice password secret\n");
        ::chmod((dir + "/home/.netrc").c_str(), 0600);
        ::setenv("HOME", (dir + "/home").c_str(), 1);
        ::unsetenv("QUILLON_PASSWORD");
        startServer();
        url = "http://127.0.0.1:" + std::to_string(port) + "/alice/plan/";
        writeFile(dir + "/plan.csv", planCsv);
        ASSERT_EQ(quillon({"--import", "csv", "plan.csv", "--output", "A.QLN"}).status, 0);
    }
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }

    void startServer() {
        port = freePort();
        writeFile(dir + "/radicale.conf",
                  "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                      "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + dir +
                      "/users\nhtpasswd_encryption = plain\n[rights]\ntype = owner_only\n"
                      "[storage]\nfilesystem_folder = " + dir + "/collections\n"
                      "[logging]\nlevel = warning\n");
        startProcess({"/usr/bin/python3", "-m", "radicale", "--config", dir + "/radicale.conf"});
    }
    // A server that answers each request as `mode` says: a fault of its own kind.
    void startFakeServer(const std::string& mode) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
        port = freePort();
        writeFile(dir + "/fake.py", fakeServer);
        startProcess({"/usr/bin/python3", dir + "/fake.py", std::to_string(port), mode});
        url = "http://127.0.0.1:" + std::to_string(port) + "/alice/plan/";
    }
    static constexpr const char* fakeServer = R"(
import http.server, sys
port, mode = int(sys.argv[1]), sys.argv[2]
head = b'<?xml version="1.0"?>'
calendar = (b'<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:response>'
            b'<D:href>/alice/plan/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>'
            b'<C:calendar/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>'
            b'</D:propstat></D:response></D:multistatus>')
def item(n):
    return (b'<D:response><D:href>/alice/plan/%d.ics</D:href><D:propstat><D:prop>'
            b'<D:getetag>"%d"</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status>'
            b'</D:propstat></D:response>' % (n, n))
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def answer(self, code, data):
        self.rfile.read(int(self.headers.get('Content-Length') or 0))
        self.send_response(code)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_PROPFIND(self):
        if self.headers.get('Depth') == '0':
            if mode == 'malformed':
                return self.answer(207, head + b'<D:multistatus xmlns:D="DAV:"><D:response>')
            if mode == 'doctype':
                return self.answer(207, head + b'<!DOCTYPE m [<!ENTITY a "aaaa">]><m>&a;</m>')
            if mode == 'huge':
                self.rfile.read(int(self.headers.get('Content-Length') or 0))
                self.send_response(207)
                self.send_header('Content-Length', str(65 << 20))
                self.end_headers()
                for _ in range(65 * 16):
                    self.wfile.write(b' ' * 65536)
                return
            return self.answer(207, head + calendar)
        if mode == 'many':
            return self.answer(207, head + b'<D:multistatus xmlns:D="DAV:">' +
                               b''.join(item(n) for n in range(32768)) + b'</D:multistatus>')
        return self.answer(207, head + b'<D:multistatus xmlns:D="DAV:"></D:multistatus>')
    def do_PUT(self):
        self.answer(412, b'')
http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler).serve_forever()
)";

    void startProcess(const std::vector<std::string>& args) {
        server = ::fork();
        if (server == 0) {
            const int log = ::open((dir + "/radicale.log").c_str(), O_WRONLY | O_CREAT, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Polled, not waited for: ready as soon as it takes a connection, given up after a
        // bounded number of tries or when it ended.
        for (int attempt = 0; attempt < 3000 && !accepts(port); ++attempt) {
            ASSERT_EQ(::waitpid(server, nullptr, WNOHANG), 0) << readFile(dir + "/radicale.log");
            std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(accepts(port)) << readFile(dir + "/radicale.log");
    }

    ProcessResult quillon(std::vector<std::string> args) {
        args.insert(args.begin(), QUILLON_BINARY);
        return runProgram(args, dir);
    }
    ProcessResult sync(const std::string& file) {
        ProcessResult r = quillon({"--sync", url, file});
        EXPECT_EQ(r.status, 0) << r.stderrText;
        return r;
    }
    std::string csv(const std::string& file) {
        ProcessResult r = quillon({"--export", "csv", file});
        EXPECT_EQ(r.status, 0) << r.stderrText;
        return r.stdoutText;
    }
    // Edits a task file as the program would leave it: the tasks through the JSON export, a
    // Python program working on the list of tasks `t`.
    void edit(const std::string& file, const std::string& program) {
        ASSERT_EQ(quillon({"--export", "json", "--output", "edit.json", file}).status, 0);
        ProcessResult r = python("import json\nd = json.load(open('edit.json'))\nt = d['tasks']\n" +
                                 program + "\njson.dump(d, open('edit.json', 'w'))\n");
        ASSERT_EQ(r.status, 0) << r.stderrText;
        r = quillon({"--import", "json", "edit.json", "--output", file});
        ASSERT_EQ(r.status, 0) << r.stderrText;
    }
    ProcessResult python(const std::string& program) {
        return runProgram({"/usr/bin/python3", "-c", program}, dir);
    }
    // The outline as levels and descriptions: "1Shed|2Walls".
    std::string descriptions(const std::string& file) {
        ProcessResult r = quillon({"--export", "json", "--output", "list.json", file});
        EXPECT_EQ(r.status, 0) << r.stderrText;
        ProcessResult p = python("import json\nd = json.load(open('list.json'))\n"
                                 "print('|'.join(str(x['level']) + x['description'] for x in d['tasks']))");
        return p.stdoutText.empty() ? "" : p.stdoutText.substr(0, p.stdoutText.size() - 1);
    }
};

TEST_F(Sync, TwoTaskFilesHoldTheSameTasksThroughTheServer) {
    ProcessResult r = sync("A.QLN");
    EXPECT_NE(r.stdoutText.find("4 sent, 0 received"), std::string::npos) << r.stdoutText;
    // B is made from the server: the same outline, order and values.
    r = sync("B.QLN");
    EXPECT_NE(r.stdoutText.find("B.QLN made from http://127.0.0.1:"), std::string::npos);
    EXPECT_EQ(csv("B.QLN"), csv("A.QLN"));
    // A sync with nothing new sends nothing and leaves the bytes of the task file alone.
    const std::string before = readFile(dir + "/A.QLN");
    r = sync("A.QLN");
    EXPECT_NE(r.stdoutText.find("0 sent, 0 received, 0 deleted here, 0 deleted there"),
              std::string::npos) << r.stdoutText;
    EXPECT_EQ(readFile(dir + "/A.QLN"), before);

    // A: the roof renamed, the fence moved to the top, the walls deleted.
    edit("A.QLN", "t[2]['description'] = 'Roof tiles'\nfence = t.pop(3)\ndel t[1]\nt.insert(0, fence)");
    // B: a task added under the shed, and the fence's times changed.
    edit("B.QLN", "t.insert(3, dict(t[2], description='Gutter', done=False, doneDate=None))\n"
                  "t[4]['allow'] = 2");
    r = sync("A.QLN");
    EXPECT_NE(r.stdoutText.find("1 deleted there"), std::string::npos) << r.stdoutText;
    r = sync("B.QLN");
    EXPECT_NE(r.stdoutText.find("1 deleted here"), std::string::npos) << r.stdoutText;
    sync("A.QLN");
    EXPECT_EQ(descriptions("A.QLN"), "1Paint the fence|1Build the shed|2Roof tiles|2Gutter");
    EXPECT_EQ(csv("B.QLN"), csv("A.QLN"));
    // A moved task was sent as a change: the server holds four to-dos, not a new one.
    int todos = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir + "/collections/collection-root/alice/plan"))
        todos += f.path().extension() == ".ics";
    EXPECT_EQ(todos, 4);
}

TEST_F(Sync, AChangeOnBothSidesKeepsBoth) {
    sync("A.QLN");
    sync("B.QLN");
    edit("A.QLN", "t[3]['description'] = 'Paint the fence green'");
    edit("B.QLN", "t[3]['description'] = 'Paint the fence red'");
    sync("A.QLN");
    ProcessResult r = sync("B.QLN");
    EXPECT_NE(r.stdoutText.find("\"Paint the fence green\" changed on both sides; the server's "
                                "copy is beside it"),
              std::string::npos)
        << r.stdoutText;
    EXPECT_EQ(descriptions("B.QLN"), "1Build the shed|2Walls, north|2Roof|1Paint the fence red|"
                                     "1Paint the fence green (server's copy)");
    sync("A.QLN");
    EXPECT_EQ(csv("A.QLN"), csv("B.QLN"));
}

TEST_F(Sync, ASecondClientAddsChangesAndDeletes) {
    sync("A.QLN");
    // The UID of the shed, from the sync state beside the task file.
    const std::string state = readFile(dir + "/A.QLN.sync");
    const size_t shed = state.find("Build the shed");
    const size_t line = state.rfind("\ntask\t", shed) + 6;
    const std::string shedUid = state.substr(line, state.find('\t', line) - line);
    ProcessResult r = python(
        "import caldav\n"
        "client = caldav.DAVClient('" + url + "', username='alice', password='secret')\n"
        "cal = caldav.Calendar(client=client, url='" + url + "')\n"
        "cal.save_todo('BEGIN:VCALENDAR\\r\\nVERSION:2.0\\r\\nPRODID:-//other//EN\\r\\n"
        "BEGIN:VTODO\\r\\nUID:phone-1\\r\\nSUMMARY:Buy nails\\r\\nRELATED-TO:" + shedUid + "\\r\\n"
        "PRIORITY:5\\r\\nEND:VTODO\\r\\nEND:VCALENDAR\\r\\n')\n"
        "cal.save_todo('BEGIN:VCALENDAR\\r\\nVERSION:2.0\\r\\nPRODID:-//other//EN\\r\\n"
        "BEGIN:VTODO\\r\\nUID:phone-2\\r\\nSUMMARY:Call Anna\\r\\nDESCRIPTION:About the roof\\r\\n"
        "CATEGORIES:Calls\\r\\nEND:VTODO\\r\\nEND:VCALENDAR\\r\\n')\n"
        "for todo in cal.todos(include_completed=True):\n"
        "    s = str(todo.vobject_instance.vtodo.summary.value)\n"
        "    if s == 'Roof':\n"
        "        todo.delete()\n"
        "    elif s == 'Paint the fence':\n"
        "        todo.vobject_instance.vtodo.summary.value = 'Paint the gate'\n"
        "        todo.save()\n"
        "print('ok')\n");
    ASSERT_EQ(r.stdoutText, "ok\n") << r.stderrText;
    r = sync("A.QLN");
    EXPECT_NE(r.stdoutText.find("3 received, 1 deleted here"), std::string::npos) << r.stdoutText;
    EXPECT_EQ(descriptions("A.QLN"),
              "1Build the shed|2Walls, north|2Buy nails|1Paint the gate|1Call Anna");
    // What this side changes reaches the other client, and what this program does not hold of
    // its to-do stays.
    edit("A.QLN", "t[4]['description'] = 'Call Anna today'");
    sync("A.QLN");
    r = python("import caldav\n"
               "client = caldav.DAVClient('" + url + "', username='alice', password='secret')\n"
               "cal = caldav.Calendar(client=client, url='" + url + "')\n"
               "print(sorted(str(t.vobject_instance.vtodo.summary.value) for t in cal.todos()))\n"
               "anna = [t.vobject_instance.vtodo for t in cal.todos() if t.vobject_instance.vtodo.uid.value == 'phone-2'][0]\n"
               "print(anna.summary.value, '/', anna.description.value, '/', anna.categories.value)\n");
    EXPECT_EQ(r.stdoutText,
              "['Build the shed', 'Buy nails', 'Call Anna today', 'Paint the gate', 'Walls, north']\n"
              "Call Anna today / About the roof / ['Calls']\n")
        << r.stderrText;
}

// Every failure names the server and the problem, exits with 2 and leaves both files alone.
TEST_F(Sync, FailuresLeaveTheFilesAsTheyWere) {
    sync("A.QLN");
    edit("A.QLN", "t[0]['description'] = 'Changed here'");
    const std::string file = readFile(dir + "/A.QLN"), state = readFile(dir + "/A.QLN.sync");
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    const int closed = freePort();
    struct Case {
        std::vector<std::string> args;
        const char* netrc;
        const char* message;
    } cases[] = {
        {{"--sync", url, "A.QLN"}, "machine 127.0.0.1 login alice password wrong\n",
         "401: the user name or password was not accepted"},
        {{"--sync", server + "/bob/plan/", "C.QLN"}, nullptr, "403"},
        {{"--sync", "http://127.0.0.1:" + std::to_string(closed) + "/alice/plan/", "A.QLN"},
         nullptr, "http://127.0.0.1:"},
        {{"--sync", "http://calendar.example/alice/plan/", "A.QLN"}, nullptr,
         "http://calendar.example: plain http sends the password unprotected"},
        {{"--sync", "http://alice:secret@127.0.0.1:" + std::to_string(port) + "/alice/plan/", "A.QLN"},
         nullptr, "no user or password in the URL"},
        {{"--sync", server + "/alice/other/", "A.QLN"}, nullptr,
         "A.QLN is synchronised with http://127.0.0.1:"},
    };
    for (const Case& c : cases) {
        if (c.netrc) writeFile(dir + "/home/.netrc", c.netrc);
        ProcessResult r = quillon(c.args);
        writeFile(dir + "/home/.netrc", "machine 127.0.0.1 login alice password secret\n");
        EXPECT_EQ(r.status, 2) << c.message << ": " << r.stdoutText;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << c.message << " / " << r.stderrText;
        EXPECT_EQ(r.stderrText.find("secret"), std::string::npos) << r.stderrText;
        EXPECT_EQ(readFile(dir + "/A.QLN"), file) << c.message;
        EXPECT_EQ(readFile(dir + "/A.QLN.sync"), state) << c.message;
        EXPECT_FALSE(std::filesystem::exists(dir + "/C.QLN")) << c.message;
    }
    // The password from the environment, with --user, does the same as .netrc.
    writeFile(dir + "/home/.netrc", "");
    ::setenv("QUILLON_PASSWORD", "secret", 1);
    ProcessResult r = quillon({"--sync", url, "--user", "alice", "A.QLN"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stdoutText.find("1 sent"), std::string::npos) << r.stdoutText;
}

// Answers no server should give: each is refused, naming the server, with nothing written.
TEST_F(Sync, BadAnswersAreRefused) {
    const struct {
        const char* mode;
        const char* message;
    } cases[] = {
        {"malformed", "the answer is not well-formed XML"},
        {"doctype", "the answer holds a document type"},
        {"huge", "an answer larger than 64 MiB was refused"},
        {"many", "the answer lists more than 32767 items"},
        {"conflict", "412: the task changed on the server meanwhile"},
    };
    const std::string file = readFile(dir + "/A.QLN");
    for (const auto& c : cases) {
        startFakeServer(c.mode);
        ProcessResult r = quillon({"--sync", url, "A.QLN"});
        EXPECT_EQ(r.status, 2) << c.mode;
        EXPECT_NE(r.stderrText.find("quillon: http://127.0.0.1:" + std::to_string(port) + ": "),
                  std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << c.mode << ": " << r.stderrText;
        EXPECT_EQ(readFile(dir + "/A.QLN"), file) << c.mode;
        EXPECT_FALSE(std::filesystem::exists(dir + "/A.QLN.sync")) << c.mode;
    }
}

}  // namespace
